/*
 * Carries texts and work items from any thread to the thread that made the queue, through a hidden
 * message-only window. Each post puts its payload on the heap and passes the pointer as the
 * message's LPARAM. The window procedure takes ownership back and runs either the text handler or
 * the work item. The text handler is allocated once and kept in the window's user data.
 */
#include "setup/host/host_events_win.h"

#include <memory>

namespace {

constexpr UINT kHostEventMessage = WM_APP + 0x5A;
constexpr UINT kHostTaskMessage = WM_APP + 0x5B;
constexpr wchar_t kClassName[] = L"ZordeloHostEvents";

LRESULT CALLBACK host_event_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kHostEventMessage) {
    // The text goes into a unique_ptr before the handler is looked up, so it is freed even when no
    // handler is set.
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lparam));
    auto* handler = reinterpret_cast<std::function<void(std::string)>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (handler && text) (*handler)(std::move(*text));
    return 0;
  }
  if (msg == kHostTaskMessage) {
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    if (work && *work) (*work)();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

std::optional<EventLoopProxy> create_host_event_queue(std::function<void(std::string)> handle_event) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = host_event_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // a second queue reuses the class
  // The HWND_MESSAGE parent makes a message-only window: it is never shown and only receives
  // posted messages.
  HWND hwnd = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return std::nullopt;
  // The handler lives as long as the process: the queue is never torn down.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(new std::function<void(std::string)>(std::move(handle_event))));
  return EventLoopProxy{hwnd};
}

bool post_host_event(const EventLoopProxy& proxy, std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  if (!proxy.target || !PostMessageW(proxy.target, kHostEventMessage, 0, reinterpret_cast<LPARAM>(owned.get())))
    return false;
  // The payload is released only after PostMessageW has succeeded; on failure no message carries
  // it, and the unique_ptr frees it here.
  owned.release();  // the queue's window owns it now
  return true;
}

bool post_host_task(const EventLoopProxy& proxy, std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  if (!proxy.target || !PostMessageW(proxy.target, kHostTaskMessage, 0, reinterpret_cast<LPARAM>(owned.get())))
    return false;
  owned.release();  // the queue's window owns it now
  return true;
}
