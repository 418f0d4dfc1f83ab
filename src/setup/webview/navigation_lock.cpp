/*
 * Moves a NavigationLock one way only, from BeforePage to PageAsked to PageLoading, lets only the
 * first navigation after the hand-over through, and keeps its id.
 */
#include "setup/webview/navigation_lock.h"

namespace navigation_lock {

void page_requested(NavigationLock& lock) {
  if (lock.stage == Stage::BeforePage) lock.stage = Stage::PageAsked;
}

bool allow_navigation(NavigationLock& lock, uint64_t navigation_id) {
  if (lock.stage != Stage::PageAsked) return false;
  lock.stage = Stage::PageLoading;
  lock.page_navigation = navigation_id;
  return true;
}

bool is_page_load(const NavigationLock& lock, uint64_t navigation_id) { return lock.page_navigation == navigation_id; }

}  // namespace navigation_lock
