// Small questions to the system: error texts, folders, the own file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The I/O error text of a Windows error code: the system's message in the default language,
// trimmed, then " (os error N)".
std::string io_error_text(uint32_t code);

// The user's temporary folder as Windows reports it (GetTempPath2W where kernel32 has it, else
// GetTempPathW); it ends in a backslash. Empty when the system gives none.
std::wstring temp_folder();

// Full path of the running program's own file; none when it cannot be read.
std::optional<std::wstring> own_exe_path();

// The Windows system folder (GetSystemDirectoryW); empty when the system gives none.
std::wstring system_folder();

// Adds SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX to the process error mode, so that asking
// for a drive without a medium (an empty card reader) fails with an error instead of showing a
// system box that waits for a click; children inherit the mode.
void fail_without_system_error_boxes();

// Makes the system folder the only place where a DLL named without a path is looked for, for the
// whole process (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)): also for the DLLs
// that Windows components (the folder picker, COM, the web view) load by bare name on the
// program's behalf. The program's own folder, usually a download folder where anything can lie
// under a system DLL's name, the current folder and PATH are no longer searched. A load that
// names its own folders (LoadLibraryExW with LOAD_LIBRARY_SEARCH_* flags) is not affected. False
// when the system lacks the function (Windows 7 without KB2533623) or refuses.
bool search_dlls_in_system_folder_only();

// Sends the C runtime's message about an abnormal end (abort, and so an uncaught exception) to
// standard error, which a windowed program does not have, instead of a message box that waits
// for a click: an unattended silent run ends at once.
void end_abnormally_without_message_box();

// Called first thing by both programs: fail_without_system_error_boxes,
// search_dlls_in_system_folder_only, end_abnormally_without_message_box.
void prepare_process();
