// How long a path Windows takes from a program that has not opted into long paths (ours carry no
// manifest, so they never have): MAX_PATH, 260 UTF-16 units with the terminating NUL, for a
// file, and 12 fewer for a folder, which must leave room for an 8.3 name. A path with the
// extended-length prefix "\\?\" is not held to either.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr size_t kMaxPath = 260;

// Whether a file path (UTF-8, as Windows will resolve it) is at most kMaxPath - 1 = 259 UTF-16
// units long, or extended-length.
bool file_path_fits(std::string_view full_path);

// Whether a folder path (UTF-8, as Windows will resolve it) is at most kMaxPath - 12 - 1 = 247
// UTF-16 units long, or extended-length.
bool folder_path_fits(std::string_view full_path);

// Whether the install location, as Windows will resolve it (a relative one joined to the
// current folder), can be made as a folder and can take every file of the payload: the
// location and the location joined with Zordelo.exe and with uninstall.exe, the longer name.
bool install_location_fits(std::string_view full_location);
