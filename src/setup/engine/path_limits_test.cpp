#include "setup/engine/path_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "C:\" followed by enough of `unit` to make `length` UTF-16 units in all.
std::string drive_path(size_t length, const std::string& unit = "a", size_t units_per_char = 1) {
  std::string out = "C:\\";
  for (size_t n = 3; n < length; n += units_per_char) out += unit;
  return out;
}

TEST(PathLimits, BothSidesOfEachLimit) {
  struct Case {
    const char* what;
    std::string path;
    bool file, folder, location;
  } cases[] = {
      // Folders: 247 units and the NUL leave room for an 8.3 name under MAX_PATH (260).
      {"247", drive_path(247), true, true, false},
      {"248", drive_path(248), true, false, false},
      // Files: 259 units and the NUL.
      {"259", drive_path(259), true, false, false},
      {"260", drive_path(260), false, false, false},
      // The location takes "\uninstall.exe" (14 units) at most: 245 is the longest.
      {"245", drive_path(245), true, true, true},
      {"246", drive_path(246), true, true, false},
      // Ending in a backslash, the location takes one unit more before the join adds none.
      {"245 and \\", drive_path(245) + "\\", true, true, true},
      {"246 and \\", drive_path(246) + "\\", true, true, false},
      // UTF-16 units are counted, not bytes or characters: é is one unit (two bytes), U+1F600
      // two (four bytes).
      {"245 with \u00e9", drive_path(245, "\u00e9"), true, true, true},
      {"246 with \u00e9", drive_path(246, "\u00e9"), true, true, false},
      {"245 with U+1F600", drive_path(245, "\xF0\x9F\x98\x80", 2), true, true, true},
      {"247 with U+1F600", drive_path(247, "\xF0\x9F\x98\x80", 2), true, true, false},
      {"249 with U+1F600", drive_path(249, "\xF0\x9F\x98\x80", 2), true, false, false},
      {"261 with U+1F600", drive_path(261, "\xF0\x9F\x98\x80", 2), false, false, false},
      // An extended-length path has neither limit; other prefixes and slashes do not make one.
      {"\\\\?\\ and 600", "\\\\?\\" + drive_path(600), true, true, true},
      {"\\\\.\\ and 600", "\\\\.\\" + drive_path(600), false, false, false},
      {"//?/ and 600", "//?/" + drive_path(600), false, false, false},
      {"\\\\server\\share and 246", "\\\\server\\share\\" + std::string(246 - 15, 'a'), true, true, false},
      {"\\\\server\\share and 245", "\\\\server\\share\\" + std::string(245 - 15, 'a'), true, true, true},
      {"empty", "", true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_path_fits(c.path), c.file) << c.what;
    EXPECT_EQ(folder_path_fits(c.path), c.folder) << c.what;
    EXPECT_EQ(install_location_fits(c.path), c.location) << c.what;
  }
}

TEST(PathLimits, TheFixtureLengthsAreWhatTheyClaim) {
  EXPECT_EQ(drive_path(247).size(), 247u);
  EXPECT_EQ(drive_path(246, "\u00e9").size(), 3u + 2 * 243);
  EXPECT_EQ(drive_path(245, "\xF0\x9F\x98\x80", 2).size(), 3u + 4 * 121);
}

}  // namespace
