// The folder picker's options, read back from the system's own common item dialog (which Wine
// makes only with a display).
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include "setup/host/browse_worker_win.h"

namespace {

TEST(BrowseWorker, ThePickerTakesFileSystemFoldersOnly) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IFileOpenDialog* dialog = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER,
                                         __uuidof(IFileOpenDialog), reinterpret_cast<void**>(&dialog))));
  FILEOPENDIALOGOPTIONS before = 0, after = 0;
  ASSERT_TRUE(SUCCEEDED(dialog->GetOptions(&before)));
  EXPECT_TRUE(prepare_folder_picker(dialog, L"Telepítési hely"));
  ASSERT_TRUE(SUCCEEDED(dialog->GetOptions(&after)));
  EXPECT_EQ(after & (FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM), unsigned{FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM});
  EXPECT_EQ(after & before, before) << "the dialog's own options stay";
  dialog->Release();
  CoUninitialize();
}

}  // namespace
