/*
 * Thin wrappers over Win32 queries and process-wide settings. prepare_process applies the three
 * settings in turn and ignores whether the DLL search change took effect.
 */
#include "common/system_win.h"

#include <windows.h>

#include <cstdlib>

#include "common/io_error.h"
#include "common/win_text_win.h"

std::string io_error_text(uint32_t code) {
  wchar_t* buf = nullptr;
  // The system allocates buf, which is then released with LocalFree. IGNORE_INSERTS leaves
  // placeholders such as %1 unexpanded. n excludes the terminator. An unknown code gives an empty
  // message that is still framed with the code.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string message = n && buf ? from_wide(std::wstring_view(buf, n)) : std::string();
  if (buf) LocalFree(buf);
  return io_error_frame(message, code);
}

std::wstring temp_folder() {
  using GetTempPath2W_t = DWORD(WINAPI*)(DWORD, LPWSTR);
  auto get = reinterpret_cast<GetTempPath2W_t>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buf[MAX_PATH + 2];
  // Both functions return the length without the terminator, or the size needed when the buffer is
  // too small. With room for MAX_PATH+2 units, any n above MAX_PATH+1 means the path did not fit.
  const DWORD n = get ? get(MAX_PATH + 2, buf) : GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return std::wstring(buf, n);
}

std::optional<std::wstring> own_exe_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // The buffer grows 260, 520, 1040, and so on up to 33280; a name that still fills 33280 gives
    // none.
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    // A truncated name fills the buffer (and Wine does not terminate it): grow and retry.
    if (n < buf.size()) return buf.substr(0, n);
    if (buf.size() >= 32768) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

std::wstring system_folder() {
  wchar_t buf[MAX_PATH + 1];
  // A result above MAX_PATH is the size needed rather than a length, so it yields empty.
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
  return n && n <= MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

void fail_without_system_error_boxes() {
  // ORed onto the current mode, so flags already set, such as SEM_NOGPFAULTERRORBOX, are kept.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool search_dlls_in_system_folder_only() {
  // Looked up at run time: Windows 7 has it only with KB2533623.
  using SetDefaultDllDirectories_t = BOOL(WINAPI*)(DWORD);
  const auto set = reinterpret_cast<SetDefaultDllDirectories_t>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  // Short-circuits when the lookup failed, so a null pointer is never called.
  return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void end_abnormally_without_message_box() { _set_error_mode(_OUT_TO_STDERR); }

void prepare_process() {
  fail_without_system_error_boxes();
  search_dlls_in_system_folder_only();
  end_abnormally_without_message_box();
}
