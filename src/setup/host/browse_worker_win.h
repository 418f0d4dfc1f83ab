// The folder picker behind the page's "Tallózás" button.
#pragma once

#include <shobjidl.h>

#include <optional>
#include <string>

#include "setup/host/host_events_win.h"

// Puts the common item dialog into pick-folders mode for file-system folders only
// (FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM, on top of its own options) and titles it;
// false when the dialog refuses any of it.
bool prepare_folder_picker(IFileOpenDialog* dialog, const std::wstring& title);

// Shows the system's folder picker (common item dialog, prepared as above)
// titled title, with no owner window, no initial folder and no filters, inside
// a single-threaded COM apartment that lasts as long as the dialog. The chosen
// folder's file-system path; none when the user cancels or the dialog cannot be
// shown or yields no file-system path.
std::optional<std::wstring> pick_folder(const std::wstring& title);

// The browse worker, run on its own thread: picks a folder titled "Telepítési
// hely" and posts the setDir call with the normalised pick through proxy; posts
// nothing when nothing was picked.
void run_browse_worker(const EventLoopProxy& proxy);
