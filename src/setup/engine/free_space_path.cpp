#include "setup/engine/free_space_path.h"

#include "common/text.h"
#include "common/winpath.h"

namespace {

bool is_share_path(std::string_view p) {
  if (p.size() < 2 || !winpath::is_separator(p[0]) || !winpath::is_separator(p[1])) return false;
  // "\\?\" and "\\.\" begin a verbatim or device path, which names a share only as "\\?\UNC\".
  if (p.size() >= 4 && (p[2] == '?' || p[2] == '.') && winpath::is_separator(p[3]))
    return p.size() >= 8 && p[2] == '?' && text::equals_ascii_nocase(p.substr(4, 3), "UNC") &&
           winpath::is_separator(p[7]);
  return true;
}

}  // namespace

std::string free_space_path(std::string_view folder) {
  std::string out(folder);
  if (is_share_path(folder) && !winpath::is_separator(folder.back())) out += '\\';
  return out;
}
