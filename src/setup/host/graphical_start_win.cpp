#include "setup/host/graphical_start_win.h"

#include <windows.h>

#include <deque>

#include "common/product.h"
#include "common/system_win.h"
#include "common/temp_path_win.h"
#include "setup/host/fatal_error_win.h"
#include "setup/host/host_events_win.h"
#include "setup/host/install_location_win.h"
#include "setup/host/installer_window_win.h"
#include "setup/host/main_event_loop.h"
#include "setup/host/page_assets_win.h"
#include "setup/host/page_message_handler_win.h"
#include "setup/host/page_template.h"
#include "setup/webview/webview2_provisioning_win.h"
#include "setup/webview/webview_win.h"

namespace {

// The main event loop's state on the main thread, and what it needs to make the web view
// again. Events that arrive while a web view is being made (its creation pumps messages) are
// kept, and handed in again in order once it exists.
struct MainLoop {
  LoopState state;
  HWND window = nullptr;
  EventLoopProxy proxy;
  std::string page;
  std::wstring data_folder;
  WebView* view = nullptr;
  std::deque<LoopEvent> kept;
};

MainLoop& main_loop() {
  static MainLoop loop;
  return loop;
}

// Ends the process outright with code. A browse or install worker may still run
// and may hold a lock of the C runtime or the loader at that moment; ExitProcess
// would stop it and then run the DLL detach and runtime clean-up, which can wait
// on such a lock for ever. Nothing of ours is buffered: the install job writes
// its files with WriteFile directly.
[[noreturn]] void end_process(UINT code) {
  TerminateProcess(GetCurrentProcess(), code);
  ExitProcess(code);  // not reached: ending the own process does not return
}

void handle(const LoopEvent& event);

// What the web view reports from inside the runtime's handlers is handled after them, through
// the host-event queue; each report names the web view it comes from.
WebViewEvents web_view_events(int view) {
  MainLoop& loop = main_loop();
  const EventLoopProxy proxy = loop.proxy;
  auto later = [proxy, view](LoopEvent::Kind kind) {
    post_host_task(proxy, [kind, view] { handle({kind, "", view}); });
  };
  return {make_page_message_handler(proxy, loop.window,
                                    [] {
                                      handle({LoopEvent::Kind::InstallStarted, ""});
                                    }),
          [later](bool succeeded) { later(succeeded ? LoopEvent::Kind::PageLoaded : LoopEvent::Kind::PageLoadFailed); },
          [later] { later(LoopEvent::Kind::PageLost); }};
}

// Makes the web view with the page in the window. Events meanwhile are kept (a close request
// ends the process at once); the kept ones are handed in once it exists.
WebViewOutcome make_web_view() {
  MainLoop& loop = main_loop();
  loop.state.building = true;
  const WebViewOutcome made = create_webview(loop.window, loop.data_folder, loop.page, kBackground.r, kBackground.g,
                                             kBackground.b, web_view_events(loop.state.view));
  loop.state.building = false;
  if (made.view) {
    loop.view = made.view;
    attach_webview(loop.window, made.view);
  }
  return made;
}

void hand_in_kept_events() {
  MainLoop& loop = main_loop();
  while (!loop.kept.empty()) {
    const LoopEvent event = std::move(loop.kept.front());
    loop.kept.pop_front();
    handle(event);
  }
}

// The page was lost with its web view: a new web view in the window, with the page.
void show_page_again() {
  MainLoop& loop = main_loop();
  close_webview(loop.view);
  loop.view = nullptr;
  const WebViewOutcome made = make_web_view();
  if (!made.view) {
    write_diagnostic("webview", made.error);
    handle({LoopEvent::Kind::PageNotShown, ""});
    return;
  }
  hand_in_kept_events();
}

void handle(const LoopEvent& event) {
  MainLoop& loop = main_loop();
  const LoopAction action = handle_loop_event(loop.state, event);
  switch (action.kind) {
    case LoopAction::Kind::Nothing:
      return;
    case LoopAction::Kind::Keep:
      loop.kept.push_back(event);
      return;
    case LoopAction::Kind::Evaluate:
      evaluate_script(loop.view, action.script);
      return;
    case LoopAction::Kind::ShowPageAgain:
      show_page_again();
      return;
    case LoopAction::Kind::FailureBox:
      if (event.kind == LoopEvent::Kind::PageLoadFailed) write_diagnostic("webview", "the page did not load");
      if (event.kind == LoopEvent::Kind::PageLost || event.kind == LoopEvent::Kind::HostEvent)
        write_diagnostic("webview", "the page was lost again with a process of the runtime");
      // The box runs its own message loop: events meanwhile find the loop ended.
      show_webview2_failure_box();
      end_process(static_cast<UINT>(*loop.state.exit_code));
    case LoopAction::Kind::End:
      // Ended: the process ends at once, without waiting for worker threads.
      end_process(static_cast<UINT>(*loop.state.exit_code));
  }
}

[[noreturn]] void run_main_loop() {
  hand_in_kept_events();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Nothing of ours posts WM_QUIT; should the thread's queue end anyway, the
  // installer ends as after a close request.
  end_process(0);
}

}  // namespace

void graphical_start() {
  ensure_webview2_runtime();

  MainLoop& loop = main_loop();
  declare_dpi_awareness();
  const std::optional<EventLoopProxy> proxy = create_host_event_queue([](std::string text) {
    handle({LoopEvent::Kind::HostEvent, std::move(text)});
  });
  if (!proxy) fatal_error("ablak", io_error_text(GetLastError()));
  loop.proxy = *proxy;

  const WindowOutcome window = create_installer_window([] { handle({LoopEvent::Kind::CloseRequest, ""}); });
  if (!window.window) fatal_error("ablak", window.error);
  if (!centre_window(window.window)) fatal_error("ablak", io_error_text(GetLastError()));
  loop.window = window.window;

  loop.page = fill_page_template(page_template_text(), hero_image_bytes(), default_install_location());
  loop.data_folder = temp_path("ZordeloSetup-wv");

  const WebViewOutcome made = make_web_view();
  if (!made.view) {
    // A runtime that is there but cannot be used is told like a missing one.
    if (!made.runtime_unusable) fatal_error("webview", made.error);
    write_diagnostic("webview", made.error);
    handle({LoopEvent::Kind::PageNotShown, ""});
  }
  run_main_loop();
}
