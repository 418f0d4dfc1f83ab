/*
 * Makes sure the WebView2 runtime is present before the installer continues, ending the process
 * when it cannot be. ensure_webview2_runtime passes provide_runtime a hidden-process runner, the
 * bootstrapper's temporary path as text, a file-existence check on that path, and a tick-count
 * clock with a sleep. Only a false answer leads to the failure box and exit status 1.
 */
#include "setup/webview/webview2_provisioning_win.h"

#include <windows.h>

#include "common/console_tools_win.h"
#include "common/temp_path_win.h"
#include "common/win_text_win.h"
#include "setup/webview/webview2_provisioning.h"

namespace {

// Keeps only the exit code and output of run_hidden's result; a tool that could not be started
// passes on as nullopt.
std::optional<ToolRun> run_tool_hidden(const std::string& program, const std::vector<std::string>& args) {
  const std::optional<ToolResult> result = run_hidden(program, args);
  if (!result) return std::nullopt;
  return ToolRun{result->exit_code, result->out};
}

}  // namespace

void ensure_webview2_runtime() {
  // The bootstrapper path in two forms: the path itself for the existence test, and its text
  // (unpaired surrogates replaced) for the command lines.
  const std::wstring path = temp_path(kBootstrapperFileName);
  const std::string path_text = from_wide(path);

  // GetTickCount64 counts milliseconds since boot and does not wrap, so elapsed waits stay correct
  // across long uptimes.
  const WaitClock clock{[] { return std::chrono::milliseconds(GetTickCount64()); },
                        [](std::chrono::milliseconds pause) { Sleep(static_cast<DWORD>(pause.count())); }};
  const bool present = provide_runtime(
      run_tool_hidden, path_text, [&path] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; },
      clock);
  if (present) return;
  show_webview2_failure_box();
  // Reached only after the box has been dismissed.
  ExitProcess(1);
}

void show_webview2_failure_box() {
  MessageBoxW(nullptr, to_wide(runtime_missing_text()).c_str(), to_wide(runtime_missing_caption()).c_str(),
              MB_OK | MB_ICONERROR);
}
