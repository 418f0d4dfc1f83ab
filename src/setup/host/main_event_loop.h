// What the installer's main event loop does with each event it handles itself: the system's
// close request for the window, the host events (page-call scripts and the quit token), the start
// of an install job, and what becomes of the web view's page. The loop's owner carries out the
// action that each event gives.
#pragma once

#include <optional>
#include <string>

// The host event that ends the loop, posted for the page's "close" and "launch".
inline constexpr const char* kQuitToken = "__quit";

struct LoopEvent {
  enum class Kind {
    CloseRequest,    // the system's close request for the window
    HostEvent,       // a text from the host-event queue
    InstallStarted,  // the page-message handler has started an install job
    PageLoaded,      // the page's own load has completed
    PageLoadFailed,  // the page's own load has completed without success
    PageLost,        // the web view's browser process or the page's renderer has failed
    PageNotShown,    // a web view could not be made (again): the page cannot be shown
  } kind = Kind::HostEvent;
  std::string text;  // the host event's text
  int view = 0;      // the page events: which web view of the run (1, 2) they come from
};

// The loop's state. Once exit_code is set the loop has ended; later events are handed a state
// they cannot change.
struct LoopState {
  bool building = true;  // a web view is being made; its owner clears this once it exists
  int view = 1;          // the web view of the run whose page events count
  std::optional<int> exit_code;
  bool install_running = false;
  std::optional<bool> install_succeeded;  // once a done or fail call has come
  std::string outcome_call;               // that call, to be shown again
  bool page_lost = false;                 // no page to evaluate calls in
  bool web_view_failed = false;           // a process of the web view has failed in this run
  bool page_shown_again = false;
};

struct LoopAction {
  enum class Kind {
    Nothing,        // (also: a page call whose page is gone, dropped)
    Keep,           // hand the event in again once the web view exists
    Evaluate,       // evaluate script in the page
    End,            // end the process with exit_code, at once
    FailureBox,     // show the WebView2 failure box, then end the process with exit_code
    ShowPageAgain,  // replace the web view by a new one with the page; PageNotShown if that fails
  } kind = Kind::Nothing;
  std::string script;
};

// Handles one event.
// - A close request or exactly "__quit" ends the loop, also while a web view is being made
//   (no install job can run then), with code 0; after a process failure of the web view, with
//   1 when the install job had failed.
// - Other host events wait while a web view is being made; a done or fail call records the
//   install's outcome; every call is evaluated in the page, unless the page is gone.
// - A lost page is shown again in a new web view (once per run) as soon as no install job runs,
//   and the outcome, if there is one, is called again in it once it has loaded; while an install
//   job runs it is not disturbed. A page that cannot be shown, or whose own load fails, gives the
//   failure box, after which the process ends with 0 when the install succeeded and 1 otherwise.
// - Page events of a web view that has been replaced count no more.
LoopAction handle_loop_event(LoopState& state, const LoopEvent& event);
