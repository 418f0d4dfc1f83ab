// The installer's one web view: a WebView2 controller inside the installer window, showing the
// page from its text, with the page-message bridge and the message route to the host.
//
// Everything here runs on the window's thread, which must be a single-threaded apartment with a
// message loop: WebView2 delivers completions and page messages through that loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

struct WebView;  // opaque; lives until the process ends

// Called on the window's thread for every page message that arrives as a text, in order.
using PageMessageHandler = std::function<void(const std::string& text_utf8)>;

// What the web view reports, on the window's thread, from inside the runtime's own event
// handlers: a receiver must not run a message loop or show a dialog there (the runtime does not
// expect to be re-entered); it posts anything of that kind to run afterwards.
struct WebViewEvents {
  PageMessageHandler on_message;
  std::function<void(bool succeeded)> on_page_load_ended;  // the page's own load has completed
  std::function<void()> on_page_lost;                      // the browser process or the page's renderer has failed
};

// view is set on success; otherwise error holds the failure (HRESULT and step), and
// runtime_unusable says that it was the runtime's: none usable was found, its library did not
// load, or the environment or the controller could not be created, after one more attempt
// from a fresh environment (none after HRESULT_FROM_WIN32(ERROR_INVALID_STATE)).
struct WebViewOutcome {
  WebView* view = nullptr;
  std::string error;
  bool runtime_unusable = false;
};

// Finds and starts the WebView2 runtime, with WEBVIEW2_DEFAULT_BACKGROUND_COLOR set in this
// process's environment to the opaque colour (r, g, b) so that the runtime paints it from the
// first frame; creates the web view as a child of window covering its client area with that
// background colour, applies the settings (status bar off, context menu on, zoom off, developer
// tools off, browser keys and external drops off where the runtime has them), locks the web view
// to the page (its own load goes ahead, every later top-frame navigation is cancelled, no new
// window opens), watches the page's own load and the runtime's processes, registers the
// page-message bridge script and the message route, and starts loading page_html_utf8. Blocks
// while pumping the thread's messages until the web view exists and the page load has been
// started; a wait that never ends is left only by the process ending (a close request).
WebViewOutcome create_webview(HWND window, const std::wstring& user_data_folder, const std::string& page_html_utf8,
                              uint8_t r, uint8_t g, uint8_t b, WebViewEvents events);

// Closes the web view whose page is lost, before a new one takes its place: its window goes, the
// runtime releases its handlers, and it evaluates no more scripts.
void close_webview(WebView* view);

// Starts the evaluation of a script in the page's main frame and returns at once; the result
// and any failure are ignored.
void evaluate_script(WebView* view, const std::string& script_utf8);

// For the window layer: the web view's rectangle within its parent's client area; pass the
// keyboard focus into the page; tell the web view that its parent window has moved.
void set_webview_bounds(WebView* view, const RECT& bounds);
void focus_webview(WebView* view);
void notify_webview_moved(WebView* view);
