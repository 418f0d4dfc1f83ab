#include "setup/webview/navigation_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace navigation_lock;

// A run of events against one lock: 'p' hands the page over, 'n' is a navigation starting
// (ids 1, 2, ... in order). The expected text has 'a' (allowed) or 'c' (cancelled) per
// navigation, in order.
std::string decisions(const std::string& events) {
  NavigationLock lock;
  std::string out;
  uint64_t id = 0;
  for (char e : events) {
    if (e == 'p')
      page_requested(lock);
    else
      out += allow_navigation(lock, ++id) ? 'a' : 'c';
  }
  return out;
}

TEST(NavigationLock, OnlyThePagesOwnLoadGoesAhead) {
  const struct {
    const char* events;
    const char* expected;
    const char* what;
  } cases[] = {
      {"pn", "a", "the page's load"},
      {"pnnnn", "accc", "a reload, a link, a script, history after it"},
      {"n", "c", "nothing handed over: nothing of ours"},
      {"nnpn", "cca", "navigations before the page do not use up its load"},
      {"ppn", "a", "handing over twice still lets one load through"},
      {"pnpn", "ac", "a later hand-over does not reopen the lock"},
      {"", "", "no navigation"},
  };
  for (const auto& c : cases) EXPECT_EQ(decisions(c.events), c.expected) << c.what << " (" << c.events << ")";
}

TEST(NavigationLock, StaysLockedForever) {
  NavigationLock lock;
  page_requested(lock);
  ASSERT_TRUE(allow_navigation(lock, 7));
  for (uint64_t i = 0; i < 1000; ++i) ASSERT_FALSE(allow_navigation(lock, 8 + i)) << i;
  EXPECT_EQ(lock.stage, Stage::PageLoading);
}

TEST(NavigationLock, KnowsThePagesOwnLoadByItsId) {
  NavigationLock lock;
  EXPECT_FALSE(allow_navigation(lock, 3));  // before the page: cancelled, and not the page's
  EXPECT_FALSE(is_page_load(lock, 3));
  page_requested(lock);
  EXPECT_FALSE(is_page_load(lock, 4)) << "asked for, not started";
  ASSERT_TRUE(allow_navigation(lock, 4));
  EXPECT_FALSE(allow_navigation(lock, 5));
  EXPECT_TRUE(is_page_load(lock, 4));
  // A cancelled navigation completes too (unsuccessfully); it is not the page's load.
  EXPECT_FALSE(is_page_load(lock, 3));
  EXPECT_FALSE(is_page_load(lock, 5));
  EXPECT_FALSE(is_page_load(lock, 0));
}

}  // namespace
