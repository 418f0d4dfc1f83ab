/*
 * Checks resolved paths against the MAX_PATH limits, lets an extended-length prefix pass, and
 * checks an install location as a folder and with both payload file names joined.
 */
#include "setup/engine/path_limits.h"

#include "common/product.h"
#include "common/text.h"
#include "common/winpath.h"

namespace {

bool extended_length(std::string_view path) { return path.starts_with("\\\\?\\"); }

bool fits(std::string_view path, size_t limit) {
  // The +1 counts the terminating NUL, e.g. 259 units + 1 = 260 ≤ kMaxPath fits.
  return extended_length(path) || text::utf8_to_utf16(path).size() + 1 <= limit;
}

}  // namespace

bool file_path_fits(std::string_view full_path) { return fits(full_path, kMaxPath); }

bool folder_path_fits(std::string_view full_path) { return fits(full_path, kMaxPath - 12); }

bool install_location_fits(std::string_view full_location) {
  return folder_path_fits(full_location) && file_path_fits(winpath::join(full_location, product::kGameExe)) &&
         file_path_fits(winpath::join(full_location, product::kUninstallerExe));
}
