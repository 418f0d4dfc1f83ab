#include "setup/webview/webview_failures.h"

#include <gtest/gtest.h>

namespace {

using namespace webview_failures;

TEST(WebViewFailures, CreationIsTriedOnceMoreUnlessTheFolderIsHeldElsewhere) {
  const struct {
    int attempt;
    uint32_t hresult;
    bool retry;
    const char* what;
  } cases[] = {
      {1, 0x80004005, true, "E_FAIL: the runtime could not start"},
      {1, 0x800700AA, true, "the folder's previous browser process has not ended yet"},
      {1, 0x80070005, true, "E_ACCESSDENIED"},
      {1, 0x8007139F, false, "ERROR_INVALID_STATE: only another folder would help"},
      {2, 0x80004005, false, "the second failure is final"},
      {2, 0x8007139F, false, "ERROR_INVALID_STATE on the second attempt"},
      {3, 0x80004005, false, "never a third attempt"},
  };
  for (const auto& c : cases) EXPECT_EQ(retry_creation(c.attempt, c.hresult), c.retry) << c.what;
  EXPECT_EQ(kInvalidState, 0x8007139Fu);
}

TEST(WebViewFailures, OnlyTheBrowserAndThePagesRendererTakeThePage) {
  const struct {
    int32_t kind;
    bool lost;
  } cases[] = {
      {0, true},    // browser process exited: the web view is closed
      {1, true},    // the page's renderer exited: an error page instead of ours
      {2, false},   // renderer unresponsive: reported while it hangs, may come back
      {3, false},   // a frame's renderer: not the top document
      {4, false},   // utility
      {5, false},   // sandbox helper
      {6, false},   // GPU: recreated by the runtime
      {7, false},   // plug-in
      {8, false},   // plug-in broker
      {9, false},   // unknown
      {10, false},  // a kind a later runtime may add
      {-1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(page_lost(c.kind), c.lost) << c.kind;
}

}  // namespace
