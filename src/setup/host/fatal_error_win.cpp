/*
 * Reports an error as one "what: detail" line on the process's standard error handle; for fatal
 * errors it then ends the process with kFatalExitStatus and runs no clean-up.
 */
#include "setup/host/fatal_error_win.h"

#include <windows.h>

#include <string>

void write_diagnostic(std::string_view what, std::string_view detail) {
  const std::string line = std::string(what) + ": " + std::string(detail) + "\n";
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  // GetStdHandle gives null when the process has no standard error and INVALID_HANDLE_VALUE on
  // failure; in both cases nothing is written.
  if (err && err != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

void fatal_error(std::string_view what, std::string_view detail) {
  write_diagnostic(what, detail);
  TerminateProcess(GetCurrentProcess(), kFatalExitStatus);
  ExitProcess(kFatalExitStatus);  // not reached: TerminateProcess of the own process does not return
}
