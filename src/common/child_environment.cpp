/*
 * Walks a Windows environment block entry by entry, copying each entry whose name differs from the
 * given one and noting whether any matched. With no match it returns none; otherwise the kept
 * entries are closed with one more U+0000.
 */
#include "common/child_environment.h"

namespace {

// Folds only the ASCII letters a to z; every other character is compared as it stands.
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool same_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The name of one NAME=VALUE entry: up to its first '='.
std::u16string_view entry_name(std::u16string_view entry) { return entry.substr(0, entry.find(u'=')); }

}  // namespace

std::optional<std::u16string> environment_without(std::u16string_view block, std::u16string_view name) {
  std::u16string kept;
  bool dropped = false;
  size_t at = 0;
  while (at < block.size() && block[at] != u'\0') {
    size_t end = block.find(u'\0', at);
    // A last entry without its U+0000 runs to the view's end; at then passes the size, so the loop
    // stops there.
    if (end == std::u16string_view::npos) end = block.size();
    const std::u16string_view entry = block.substr(at, end - at);
    if (same_name(entry_name(entry), name))
      dropped = true;
    else
      (kept += entry) += u'\0';
    at = end + 1;
  }
  if (!dropped) return std::nullopt;
  kept += u'\0';
  if (kept.size() == 1) kept += u'\0';  // an empty block is two U+0000
  return kept;
}
