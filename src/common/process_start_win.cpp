/*
 * Starts a child process that inherits only the given standard handles, with this process's
 * environment minus one variable. The three handles are filtered through handles_to_inherit. An
 * attribute list built in a local byte buffer names exactly the handles that remain.
 * child_environment supplies an edited environment block, or none when nothing needs removing.
 * Once the attribute list is initialized, it is deleted on every return path.
 * inheritable_std_handle makes the inheritable copies that callers pass in as in, out and err.
 */
#include "common/process_start_win.h"

#include <cstdint>
#include <cwchar>
#include <vector>

#include "common/child_environment.h"
#include "common/inherited_handles.h"

namespace {

// This process's environment without the variables meant for it alone; none when it holds
// none of them, and the child simply inherits.
std::optional<std::wstring> child_environment() {
  wchar_t* own = GetEnvironmentStringsW();
  if (!own) return std::nullopt;
  // The block is a run of NUL-terminated strings closed by an empty one, and the loop stops on
  // that empty one. For "A=1\0\0", end stops at index 4, so the view below spans 5 units and
  // includes the closing NUL.
  const wchar_t* end = own;
  while (*end) end += wcslen(end) + 1;
  const std::optional<std::u16string> kept = environment_without(
      std::u16string_view(reinterpret_cast<const char16_t*>(own), static_cast<size_t>(end - own) + 1),
      kWebViewBackgroundVariable);
  // Freed before the result is checked; kept is its own string, so nothing below reads the system
  // block.
  FreeEnvironmentStringsW(own);
  if (!kept) return std::nullopt;
  // wchar_t is 16 bits on Windows, so each char16_t unit copies across unchanged.
  return std::wstring(kept->begin(), kept->end());
}

}  // namespace

std::optional<PROCESS_INFORMATION> start_with_std_handles(const std::wstring& app, std::wstring command_line,
                                                          DWORD flags, const wchar_t* working_folder, HANDLE in,
                                                          HANDLE out, HANDLE err) {
  std::vector<HANDLE> inherited;
  for (const uintptr_t h : handles_to_inherit(
           {reinterpret_cast<uintptr_t>(in), reinterpret_cast<uintptr_t>(out), reinterpret_cast<uintptr_t>(err)}))
    inherited.push_back(reinterpret_cast<HANDLE>(h));

  STARTUPINFOEXW startup{};
  // The plain size at first; it is raised to the extended size only when an attribute list is
  // attached, always together with EXTENDED_STARTUPINFO_PRESENT.
  startup.StartupInfo.cb = sizeof(STARTUPINFOW);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;

  // The list refers to `inherited`, which outlives CreateProcessW.
  std::vector<unsigned char> list_memory;
  if (!inherited.empty()) {
    SIZE_T size = 0;
    // With a null list this call only reports the size it needs and returns failure by design, so
    // only size is checked.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) return std::nullopt;
    list_memory.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return std::nullopt;
    // The byte count is handles times sizeof(HANDLE): three handles on 64-bit give 24.
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list);
      return std::nullopt;
    }
    startup.lpAttributeList = list;
    startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  std::optional<std::wstring> environment = child_environment();
  // The block is UTF-16, which CreateProcessW reads correctly only with this flag.
  if (environment) flags |= CREATE_UNICODE_ENVIRONMENT;

  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(app.c_str(), command_line.data(), nullptr, nullptr, !inherited.empty(), flags,
                     environment ? environment->data() : nullptr, working_folder, &startup.StartupInfo, &process);
  // Deleted whether or not the start succeeded, since the list is no longer needed once
  // CreateProcessW has returned.
  if (startup.lpAttributeList) DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (!started) return std::nullopt;
  return process;
}

HANDLE inheritable_std_handle(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  // The copy is inheritable and has the same access; the original standard handle stays as it was.
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}
