/*
 * Implements the unpacker's file operations with Win32 calls and hands them out as a FileSinkOps
 * table. An open file travels between operations as a HANDLE cast to uintptr_t, which
 * create_or_truncate produces and write and close consume. create_or_truncate asks retry_open
 * after each failed open, sleeping kOpenRetryPauseMs between attempts and measuring time from the
 * first try.
 */
#include "setup/engine/file_sink_win.h"

#include <windows.h>

#include <algorithm>

#include "common/system_win.h"
#include "common/win_text_win.h"
#include "setup/engine/free_space_path.h"
#include "setup/engine/open_retry.h"

namespace {

constexpr DWORD kRefusingAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A read-only file cannot be opened for writing, and CREATE_ALWAYS of a hidden or system file
// fails with ERROR_ACCESS_DENIED; the file is written anew with ordinary attributes anyway.
void clear_refusing_attributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & kRefusingAttributes))
    return;
  // READONLY|ARCHIVE keeps ARCHIVE; READONLY alone leaves nothing, so FILE_ATTRIBUTE_NORMAL is
  // set. A failure here is not checked, and CreateFileW then reports the error.
  const DWORD kept = attributes & ~kRefusingAttributes;
  SetFileAttributesW(path.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
}

// Whether something other than a folder lies at path; when even its attributes are refused, the
// answer is yes.
bool file_is_there(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // GetLastError is read straight after the failing call, before anything else can overwrite it.
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_ACCESS_DENIED;
  return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileOpenResult create_or_truncate(const std::string& path) {
  const std::wstring wide = to_wide(path);
  // Done once before the loop; retries do not clear attributes again.
  clear_refusing_attributes(wide);
  const ULONGLONG first_attempt = GetTickCount64();
  for (;;) {
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return {true, reinterpret_cast<uintptr_t>(h), {}};
    const DWORD error = GetLastError();
    // Access denied is treated as a file in use only when a non-folder lies at the path. The
    // elapsed time is a difference of GetTickCount64 values, which do not wrap in practice.
    if (!retry_open(error, GetTickCount64() - first_attempt, error == ERROR_ACCESS_DENIED && file_is_there(wide)))
      return {false, 0, io_error_text(error)};
    Sleep(kOpenRetryPauseMs);
  }
}

FileWriteResult write(uintptr_t file, std::span<const uint8_t> bytes) {
  DWORD written = 0;
  // WriteFile takes a DWORD count, so each call writes at most 1 GiB: a 3 GiB span asks for
  // 1073741824 bytes, and written tells the caller how far it got.
  const DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
  if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(), n, &written, nullptr))
    return {0, io_error_text(GetLastError())};
  return {written, {}};
}

void close(uintptr_t file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

std::optional<uint64_t> free_space(const std::string& folder) {
  ULARGE_INTEGER available{};
  // Only the bytes available to the caller are asked for; the total and overall-free outputs are
  // left null.
  if (!GetDiskFreeSpaceExW(to_wide(free_space_path(folder)).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

uint64_t existing_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A missing file, refused attributes or a folder all count as size 0.
  if (!GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  // High and low halves combine: high 1 and low 0 give 4294967296.
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace

FileSinkOps win32_file_sink() {
  // The disk-full text is formatted once, when the table is built.
  return {create_or_truncate, write, close, free_space, existing_size, io_error_text(ERROR_DISK_FULL)};
}
