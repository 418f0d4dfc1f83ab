// The folder text that GetDiskFreeSpaceExW is asked about.
#pragma once

#include <string>
#include <string_view>

// A share path (\\server\share\..., also \\?\UNC\server\share\... and with '/' for '\') gets a
// trailing backslash, without which GetDiskFreeSpaceExW does not take a share; every other
// folder text is returned as it is.
std::string free_space_path(std::string_view folder);
