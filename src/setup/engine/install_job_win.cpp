/*
 * Connects the install job's effects to this Windows system. Tools run hidden, waits and sleeps
 * are real, folders and the embedded payload go to disk, and reports go to the given sink. Paths
 * are resolved through GetFullPathNameW for the length check.
 */
#include "setup/engine/install_job_win.h"

#include <windows.h>

#include <utility>

#include "common/console_tools_win.h"
#include "common/process_end_win.h"
#include "common/system_win.h"
#include "common/win_text_win.h"
#include "setup/engine/folder_tree_win.h"
#include "setup/engine/unpack_payload_win.h"

namespace {

// GetFullPathNameW: the path joined to the current folder and normalised as every file function
// does it; the path unchanged when that fails.
std::string full_path(const std::string& path) {
  const std::wstring wide = to_wide(path);
  // 32768 units is the largest path buffer. GetFullPathNameW returns the length without the NUL,
  // or the size needed when the buffer is too small, so n ≥ size means it did not fit.
  std::wstring full(32768, L'\0');
  const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  return from_wide(full);
}

}  // namespace

InstallEffects system_install_effects(ProgressSink report) {
  InstallEffects fx;
  fx.run_tool = [](const std::string& program, const std::vector<std::string>& args) -> std::optional<uint32_t> {
    const auto result = run_hidden(program, args);
    if (!result) return std::nullopt;
    return result->exit_code;
  };
  fx.sleep = [](uint32_t ms) { Sleep(ms); };
  fx.wait_for_exit = [](const std::string& image_name, uint32_t ms) {
    (void)wait_until_no_process_named(to_wide(image_name), ms);
  };
  fx.make_folders = create_folder_tree;
  fx.unpack = unpack_payload;
  fx.report = std::move(report);
  fx.full_path = full_path;
  fx.name_too_long_error = io_error_text(ERROR_FILENAME_EXCED_RANGE);
  return fx;
}
