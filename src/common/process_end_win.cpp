#include "common/process_end_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <vector>

namespace {

bool same_name(std::wstring_view a, const wchar_t* b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// The ids of the processes running from image_name, this one left out; none when the system
// gives no list.
std::vector<DWORD> processes_named(std::wstring_view image_name) {
  std::vector<DWORD> ids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ProcessID != GetCurrentProcessId() && same_name(image_name, entry.szExeFile))
      ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

}  // namespace

bool wait_until_no_process_named(std::wstring_view image_name, uint32_t timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    const std::vector<DWORD> ids = processes_named(image_name);
    if (ids.empty()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    const DWORD left = static_cast<DWORD>(deadline - now);
    std::vector<HANDLE> handles;
    for (const DWORD id : ids)
      if (const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, id)) handles.push_back(h);
    // A process that has ended can stay in the list while anyone holds a handle to it; its
    // signalled handle is what says that it is gone.
    const bool all_open = handles.size() == ids.size() && handles.size() <= MAXIMUM_WAIT_OBJECTS;
    const DWORD waited =
        all_open ? WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, left) : WAIT_FAILED;
    for (const HANDLE h : handles) CloseHandle(h);
    if (all_open) return waited < WAIT_OBJECT_0 + handles.size();
    Sleep(left < 100 ? left : 100);
  }
}
