/*
 * Both decisions take plain integers, so they can be tested without the runtime.
 */
#include "setup/webview/webview_failures.h"

namespace webview_failures {

// Attempt 1 with E_FAIL gives true; attempt 2 gives false.
bool retry_creation(int attempt, uint32_t hresult) { return attempt == 1 && hresult != kInvalidState; }

bool page_lost(int32_t process_failed_kind) {
  constexpr int32_t kBrowserProcessExited = 0, kRenderProcessExited = 1;
  return process_failed_kind == kBrowserProcessExited || process_failed_kind == kRenderProcessExited;
}

}  // namespace webview_failures
