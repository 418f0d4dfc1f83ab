// Which navigations of the web view's top frame may go ahead. The installer shows exactly one
// document: the page it hands over as text. The web view's own load of that text is the one
// navigation let through; every later one (a reload, a link, `location`, history, a form) is
// cancelled, whatever started it, so the page is never replaced, reloaded or left while an
// install job writes. (A file dropped on the web view is no navigation: the runtime raises a
// request for a new window for it, which the web view refuses.)
#pragma once

#include <cstdint>
#include <optional>

namespace navigation_lock {

enum class Stage {
  BeforePage,   // the page text has not been handed over yet
  PageAsked,    // handed over; its load has not started
  PageLoading,  // its load has started: the page stays
};

struct NavigationLock {
  Stage stage = Stage::BeforePage;
  std::optional<uint64_t> page_navigation;  // the id of the page's own load, once it has started
};

// To be called right before the page text is handed to the web view.
void page_requested(NavigationLock& lock);

// Decides one top-frame navigation, given its id, as it starts, in the order they start. True
// only for the first one after page_requested (the page's own load); false, cancel it, for any
// before it and for every one after it.
bool allow_navigation(NavigationLock& lock, uint64_t navigation_id);

// Whether a navigation (by the id its completion reports) is the page's own load.
bool is_page_load(const NavigationLock& lock, uint64_t navigation_id);

}  // namespace navigation_lock
