// What the web view does when its runtime fails: which creation failures are tried once more,
// and which process failures take the page with them. The runtime's numbers are passed as plain
// integers, so that these decisions build without <windows.h>.
#pragma once

#include <cstdint>

namespace webview_failures {

// HRESULT_FROM_WIN32(ERROR_INVALID_STATE): the user data folder is in use by a browser process
// started with other options or by another runtime version; another attempt with the same
// folder fails the same way.
inline constexpr uint32_t kInvalidState = 0x8007139F;

// Whether creation starts again from a fresh environment after attempt (counted from 1) of
// creating the environment or the controller failed with hresult: once, unless kInvalidState.
bool retry_creation(int attempt, uint32_t hresult);

// Whether a process failure of this kind (COREWEBVIEW2_PROCESS_FAILED_KIND) has taken the page:
// the browser process (the web view is closed for good) or the page's renderer (an error page
// stands in its place). The runtime recovers from the other kinds itself, and an unresponsive
// renderer may still come back.
bool page_lost(int32_t process_failed_kind);

}  // namespace webview_failures
