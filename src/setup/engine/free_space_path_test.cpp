/*
 * Checks free_space_path against a table of share, verbatim, device and local folder texts,
 * reporting each failing case with its input.
 */
#include "setup/engine/free_space_path.h"

#include <gtest/gtest.h>

namespace {

// The cases cover both separators, a lowercase unc prefix, and a trailing separator already
// present, which is left as it is. They also cover near misses such as UNCX and a cut-off \\?\UN,
// which must come back unchanged.
TEST(FreeSpacePath, ASharePathGetsTheTrailingBackslashItNeeds) {
  struct Case {
    const char* folder;
    const char* want;
  } cases[] = {
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"\\\\server\\share\\Games\\Zordelo", "\\\\server\\share\\Games\\Zordelo\\"},
      {"//server/share/Games/Zordelo", "//server/share/Games/Zordelo\\"},
      {"\\\\?\\UNC\\server\\share\\Zordelo", "\\\\?\\UNC\\server\\share\\Zordelo\\"},
      {"\\\\?\\unc\\server\\share", "\\\\?\\unc\\server\\share\\"},
      // Already there, with either separator.
      {"\\\\server\\share\\Zordelo\\", "\\\\server\\share\\Zordelo\\"},
      {"\\\\server\\share\\Zordelo/", "\\\\server\\share\\Zordelo/"},
      // Not a share: as it is.
      {"C:\\Games\\Zordelo", "C:\\Games\\Zordelo"},
      {"C:", "C:"},
      {"Zordelo", "Zordelo"},
      {"\\Games\\Zordelo", "\\Games\\Zordelo"},
      {"", ""},
      {"\\\\?\\C:\\Games\\Zordelo", "\\\\?\\C:\\Games\\Zordelo"},
      {"\\\\.\\C:\\Games", "\\\\.\\C:\\Games"},
      {"\\\\?\\UNCX\\server", "\\\\?\\UNCX\\server"},
      {"\\\\?\\UN", "\\\\?\\UN"},
  };
  // Streaming c.folder names the failing input, since EXPECT_EQ alone prints only the two outputs.
  for (const Case& c : cases) EXPECT_EQ(free_space_path(c.folder), c.want) << c.folder;
}

}  // namespace
