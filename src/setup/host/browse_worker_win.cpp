/*
 * Lets the user pick an install folder. pick_folder opens a single-threaded COM apartment around
 * show_dialog, which creates the common open dialog, prepares it for file-system folders, and
 * shows it without an owner. It then copies out the chosen item's file-system path. Splitting
 * show_dialog out makes its ComRefs release the dialog and the item before CoUninitialize runs.
 * run_browse_worker normalises the picked path and posts it through the proxy, or posts nothing
 * when no folder came back.
 */
#include "setup/host/browse_worker_win.h"

#include <objbase.h>
#include <shobjidl.h>
#include <windows.h>

#include "common/win_text_win.h"
#include "setup/host/install_location.h"
#include "setup/host/page_calls_win.h"

namespace {

// {DC1C5A9C-E88A-4DDE-A5A1-60F82A20AEF7}, the system's common open dialog.
constexpr CLSID kFileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};

// Holds one COM reference and releases it when destroyed. Copying is deleted so a reference is
// never released twice.
template <class T>
struct ComRef {
  T* p = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p) p->Release();
  }
  // Gives the address of the held pointer as the out-parameter of a COM call that fills it.
  T** put() { return &p; }
  T* operator->() const { return p; }
};

std::optional<std::wstring> show_dialog(const std::wstring& title) {
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(kFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFileOpenDialog),
                              reinterpret_cast<void**>(dialog.put()))))
    return std::nullopt;
  if (!prepare_folder_picker(dialog.p, title)) return std::nullopt;
  // No owner: the installer window stays usable while the picker is open.
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;  // also a cancel
  ComRef<IShellItem> item;
  if (FAILED(dialog->GetResult(item.put()))) return std::nullopt;
  wchar_t* path = nullptr;
  // The shell allocates the path string, so it is copied into a std::wstring and then freed with
  // CoTaskMemFree.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::wstring out(path);
  CoTaskMemFree(path);
  return out;
}

}  // namespace

bool prepare_folder_picker(IFileOpenDialog* dialog, const std::wstring& title) {
  FILEOPENDIALOGOPTIONS options = 0;
  // File-system folders only: the dialog itself refuses a library or another virtual place,
  // which has no path to install into.
  return SUCCEEDED(dialog->GetOptions(&options)) &&
         SUCCEEDED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)) &&
         SUCCEEDED(dialog->SetTitle(title.c_str()));
}

std::optional<std::wstring> pick_folder(const std::wstring& title) {
  // S_FALSE (already initialised on this thread) also counts as success, so each successful call
  // is still matched by the CoUninitialize below.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init)) return std::nullopt;
  std::optional<std::wstring> picked = show_dialog(title);
  CoUninitialize();
  return picked;
}

void run_browse_worker(const EventLoopProxy& proxy) {
  const std::optional<std::wstring> picked = pick_folder(L"Telepítési hely");
  // A cancel or failure posts nothing, so the page keeps its current folder.
  if (!picked) return;
  set_folder(proxy, normalise_install_location(from_wide(*picked)));
}
