/*
 * Decides what the main loop does with each event, working only on a LoopState that the caller
 * keeps; the caller carries out the returned action and sets building while it makes a web view.
 * The first End or FailureBox sets exit_code, and from then on every event is ignored. A lost page
 * is recovered by raising the view number, so events of the old web view are filtered out. The
 * last done or fail call is replayed once the new page has loaded.
 */
#include "setup/host/main_event_loop.h"

#include "setup/host/page_calls.h"

namespace {

LoopAction end_with(LoopState& state, LoopAction::Kind how) {
  if (how == LoopAction::Kind::FailureBox)
    state.exit_code = state.install_succeeded == true ? 0 : 1;
  else  // a close ends with 0 as always; once the web view has failed, it carries a failed install
    state.exit_code = state.web_view_failed && state.install_succeeded == false ? 1 : 0;
  return {how, {}};
}

// The page is gone and no install job runs: show it once more in a new web view, or give up.
LoopAction recover(LoopState& state) {
  if (state.page_shown_again) return end_with(state, LoopAction::Kind::FailureBox);
  state.page_shown_again = true;
  ++state.view;
  return {LoopAction::Kind::ShowPageAgain, {}};
}

}  // namespace

LoopAction handle_loop_event(LoopState& state, const LoopEvent& event) {
  using Kind = LoopEvent::Kind;
  if (state.exit_code) return {};
  if (event.kind == Kind::CloseRequest || (event.kind == Kind::HostEvent && event.text == kQuitToken))
    return end_with(state, LoopAction::Kind::End);
  if (event.kind == Kind::InstallStarted) {
    state.install_running = true;
    return {};
  }
  const bool page_event =
      event.kind == Kind::PageLoaded || event.kind == Kind::PageLoadFailed || event.kind == Kind::PageLost;
  // Page events with another view number, from a replaced web view or one not yet made, are
  // dropped before the building check, so they are never kept.
  if (page_event && event.view != state.view) return {};
  if (state.building) return {LoopAction::Kind::Keep, {}};

  switch (event.kind) {
    case Kind::HostEvent: {
      const PageCallKind call = page_call_kind(event.text);
      if (call == PageCallKind::Done || call == PageCallKind::Fail) {
        state.install_running = false;
        state.install_succeeded = call == PageCallKind::Done;
        state.outcome_call = event.text;
        if (state.page_lost) return recover(state);
      }
      if (state.page_lost) return {};
      return {LoopAction::Kind::Evaluate, event.text};
    }
    case Kind::PageLoaded:
      state.page_lost = false;
      if (state.page_shown_again && !state.outcome_call.empty())
        return {LoopAction::Kind::Evaluate, state.outcome_call};
      return {};
    case Kind::PageLost:
      state.page_lost = true;
      state.web_view_failed = true;
      if (state.install_running) return {};
      return recover(state);
    case Kind::PageLoadFailed:
    case Kind::PageNotShown:
      return end_with(state, LoopAction::Kind::FailureBox);
    case Kind::CloseRequest:
    case Kind::InstallStarted:
      break;  // handled above
  }
  return {};
}
