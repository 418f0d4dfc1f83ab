/*
 * Drives handle_loop_event through tables of event sequences. Each run is checked for the scripts
 * it evaluates, the other actions in order, and the exit code left in the state. run starts from a
 * fresh LoopState with building off unless asked, so view 1 counts as existing. The last test
 * steps the state by hand to mimic the owner setting building while it makes a new web view.
 */
#include "setup/host/main_event_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = LoopEvent::Kind;
using Act = LoopAction::Kind;

// Host events, close requests and install notices keep the default view 0; the handler compares
// the view only for page events.
LoopEvent host(std::string text) { return {Kind::HostEvent, std::move(text)}; }
LoopEvent close_request() { return {Kind::CloseRequest, ""}; }
LoopEvent install_started() { return {Kind::InstallStarted, ""}; }
LoopEvent loaded(int view) { return {Kind::PageLoaded, "", view}; }
LoopEvent load_failed(int view) { return {Kind::PageLoadFailed, "", view}; }
LoopEvent lost(int view) { return {Kind::PageLost, "", view}; }
LoopEvent not_shown() { return {Kind::PageNotShown, ""}; }

struct LoopRun {
  std::vector<std::string> evaluated;
  std::vector<Act> actions;  // every action other than Nothing and Evaluate, in order
  std::optional<int> exit_code;
};

// The events handed in one after the other to a loop whose web view exists (or, with building,
// is still being made).
LoopRun run(const std::vector<LoopEvent>& events, bool building = false) {
  LoopState state;
  state.building = building;
  LoopRun out;
  for (const LoopEvent& e : events) {
    const LoopAction a = handle_loop_event(state, e);
    // Evaluate is recorded apart because its script matters; Nothing is left out, so each case
    // lists only the actions that change something.
    if (a.kind == Act::Evaluate)
      out.evaluated.push_back(a.script);
    else if (a.kind != Act::Nothing)
      out.actions.push_back(a.kind);
  }
  out.exit_code = state.exit_code;
  return out;
}

struct Case {
  const char* name;
  std::vector<LoopEvent> events;
  std::vector<std::string> evaluated;
  std::vector<Act> actions;
  std::optional<int> exit_code;
};

void expect_runs(const std::vector<Case>& cases, bool building = false) {
  for (const Case& c : cases) {
    // Each failure is tagged with the case's name, since one test runs many cases.
    SCOPED_TRACE(c.name);
    const LoopRun r = run(c.events, building);
    EXPECT_EQ(r.evaluated, c.evaluated);
    EXPECT_EQ(r.actions, c.actions);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

TEST(MainEventLoop, EventsInOrderUntilTheEnd) {
  // In "only the exact token quits", the near misses are ordinary host events that page_call_kind
  // finds to be Other, so each is evaluated and the loop goes on. In the failed-install case
  // web_view_failed stays false, so the close still exits with 0.
  expect_runs({
      {"calls are evaluated in order and the loop waits",
       {host("progress(2,\"x\")"), host("done(\"C:\\\\Z\")")},
       {"progress(2,\"x\")", "done(\"C:\\\\Z\")"},
       {},
       std::nullopt},
      {"two calls before the quit token are both evaluated",
       {host("a()"), host("b()"), host("__quit")},
       {"a()", "b()"},
       {Act::End},
       0},
      {"nothing after the quit token", {host("__quit"), host("c()"), close_request()}, {}, {Act::End}, 0},
      {"close request ends the loop",
       {host("a()"), close_request(), host("b()"), host("__quit")},
       {"a()"},
       {Act::End},
       0},
      {"only the exact token quits",
       {host("__quit "), host(" __quit"), host("__QUIT"), host("__qui"), host("\"__quit\""), host("")},
       {"__quit ", " __quit", "__QUIT", "__qui", "\"__quit\"", ""},
       {},
       std::nullopt},
      {"a failed install still ends with 0 when the web view never failed",
       {install_started(), host("fail(\"x\")"), host("__quit")},
       {"fail(\"x\")"},
       {Act::End},
       0},
      {"the page's own load completing changes nothing",
       {loaded(1), host("a()"), close_request()},
       {"a()"},
       {Act::End},
       0},
  });
}

TEST(MainEventLoop, WhileTheWebViewIsMadeOnlyAClosePassesAndItEndsAtOnce) {
  // With building set, an end passes before the Keep check, while the view-1 page events and
  // PageNotShown are kept; run has no owner to hand kept events in again.
  expect_runs(
      {
          {"a close request ends at once with 0", {close_request()}, {}, {Act::End}, 0},
          {"so does the quit token", {host("__quit")}, {}, {Act::End}, 0},
          {"other events are kept for later",
           {host("a()"), loaded(1), lost(1), load_failed(1), not_shown()},
           {},
           {Act::Keep, Act::Keep, Act::Keep, Act::Keep, Act::Keep},
           std::nullopt},
          {"kept events, then a close", {host("a()"), close_request(), host("b()")}, {}, {Act::Keep, Act::End}, 0},
      },
      /*building=*/true);
}

TEST(MainEventLoop, TheRuntimeFailingWithoutAnInstall) {
  // Trace of "shown again only once": lost(1) recovers to view 2 and sets page_shown_again; after
  // loaded(2), lost(2) calls recover again, which now gives FailureBox with no outcome, so the
  // exit code is 1.
  expect_runs({
      {"the page's own load fails: the box, exit 1", {load_failed(1)}, {}, {Act::FailureBox}, 1},
      {"no web view could be made: the box, exit 1", {not_shown()}, {}, {Act::FailureBox}, 1},
      {"a lost page is shown again at once; a close then ends with 0",
       {lost(1), loaded(2), host("setDir(\"D:\\\\Zordelo\")"), close_request()},
       {"setDir(\"D:\\\\Zordelo\")"},
       {Act::ShowPageAgain, Act::End},
       0},
      {"shown again only once: the second loss gives the box",
       {lost(1), loaded(2), lost(2)},
       {},
       {Act::ShowPageAgain, Act::FailureBox},
       1},
      {"the new web view cannot be made", {lost(1), not_shown()}, {}, {Act::ShowPageAgain, Act::FailureBox}, 1},
      {"the page shown again fails to load", {lost(1), load_failed(2)}, {}, {Act::ShowPageAgain, Act::FailureBox}, 1},
      {"nothing after the box", {load_failed(1), host("a()"), close_request(), lost(1)}, {}, {Act::FailureBox}, 1},
  });
}

TEST(MainEventLoop, AnInstallIsNeverCutShortByTheWebViewAndItsOutcomeIsShown) {
  // In the first case the progress calls after the loss are dropped because page_lost is set. The
  // done call records success and, with the page lost, gives ShowPageAgain. loaded(2) then replays
  // it, so "done" is evaluated once. In the fail case web_view_failed is set and the install
  // failed, so the quit exits with 1.
  expect_runs({
      {"done: the page comes back with the done call; close ends with 0",
       {install_started(), host("progress(2,\"a\")"), lost(1), host("progress(40,\"b\")"), host("progress(100,\"c\")"),
        host("done(\"C:\\\\Z\")"), loaded(2), close_request()},
       {"progress(2,\"a\")", "done(\"C:\\\\Z\")"},
       {Act::ShowPageAgain, Act::End},
       0},
      {"fail: the page comes back with the fail call; close ends with 1",
       {install_started(), lost(1), host("fail(\"m\")"), loaded(2), host("__quit")},
       {"fail(\"m\")"},
       {Act::ShowPageAgain, Act::End},
       1},
      {"done but no page: the box, exit 0",
       {install_started(), lost(1), host("done(\"C:\\\\Z\")"), not_shown()},
       {},
       {Act::ShowPageAgain, Act::FailureBox},
       0},
      {"fail and no page: the box, exit 1",
       {install_started(), lost(1), host("fail(\"m\")"), not_shown()},
       {},
       {Act::ShowPageAgain, Act::FailureBox},
       1},
      {"the page lost after the outcome: shown again with it",
       {install_started(), host("done(\"C:\\\\Z\")"), lost(1), loaded(2)},
       {"done(\"C:\\\\Z\")", "done(\"C:\\\\Z\")"},
       {Act::ShowPageAgain},
       std::nullopt},
      {"lost twice during the install: shown again once, when it ends",
       {install_started(), lost(1), lost(1), host("done(\"C:\\\\Z\")"), loaded(2), close_request()},
       {"done(\"C:\\\\Z\")"},
       {Act::ShowPageAgain, Act::End},
       0},
      {"a close while the install runs without a page still ends at once",
       {install_started(), lost(1), close_request(), host("done(\"C:\\\\Z\")")},
       {},
       {Act::End},
       0},
      {"the page shown again is lost too: the box with the outcome",
       {install_started(), lost(1), host("done(\"C:\\\\Z\")"), loaded(2), lost(2)},
       {"done(\"C:\\\\Z\")"},
       {Act::ShowPageAgain, Act::FailureBox},
       0},
  });
}

TEST(MainEventLoop, EventsOfAReplacedWebViewCountNoMore) {
  // After lost(1) the state's view is 2, so the later view-1 events are dropped. a() is not
  // evaluated because page_lost is still set; only after loaded(2) clears it is b() evaluated.
  expect_runs({
      {"the old view's late loss and load do nothing",
       {lost(1), lost(1), load_failed(1), loaded(1), host("a()"), loaded(2), host("b()")},
       {"b()"},
       {Act::ShowPageAgain},
       std::nullopt},
      {"events of a view not made yet count neither",
       {lost(2), load_failed(3), host("a()")},
       {"a()"},
       {},
       std::nullopt},
  });
}

// Shows that loaded(2) arriving while the new web view is being made is kept, not lost. Once
// building is cleared, the same event replays the done call recorded during the install.
TEST(MainEventLoop, TheNewWebViewsEventsWaitWhileItIsMade) {
  LoopState state;
  state.building = false;
  ASSERT_EQ(handle_loop_event(state, install_started()).kind, Act::Nothing);
  ASSERT_EQ(handle_loop_event(state, lost(1)).kind, Act::Nothing);
  // The done call records success and, with the page lost, gives ShowPageAgain, which moves the
  // view to 2.
  ASSERT_EQ(handle_loop_event(state, host("done(\"C:\\\\Z\")")).kind, Act::ShowPageAgain);
  state.building = true;  // as the loop's owner does while it makes the new web view
  EXPECT_EQ(handle_loop_event(state, loaded(2)).kind, Act::Keep);
  // A late view-1 event is dropped even while building, because the view check comes before the
  // building check.
  EXPECT_EQ(handle_loop_event(state, lost(1)).kind, Act::Nothing) << "the old view's";
  state.building = false;
  const LoopAction again = handle_loop_event(state, loaded(2));
  EXPECT_EQ(again.kind, Act::Evaluate);
  EXPECT_EQ(again.script, "done(\"C:\\\\Z\")");
  // The replay has not ended the loop, so exit_code stays unset.
  EXPECT_FALSE(state.exit_code);
}

}  // namespace
