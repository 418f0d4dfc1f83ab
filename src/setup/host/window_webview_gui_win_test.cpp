// The web view layer against the stand-in WebView2 runtime (tests/fixtures/webview2_runtime),
// inside a real installer window on an Xvfb screen under Wine. The stand-in records what it is
// handed as JSON lines; these tests read them back.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/system_win.h"
#include "common/win_text_win.h"
#include "setup/host/installer_window_win.h"
#include "setup/webview/webview_win.h"

namespace {

using nlohmann::json;

// The exact script the web view must register as its only document-start script. It is compared
// character for character below, in the add_script record and in scripts_before. defineProperty
// with no writable or configurable flag leaves window.ipc read-only and impossible to redefine,
// and the frozen object keeps postMessage from being replaced.
const std::string kBridge =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> "
    "window.chrome.webview.postMessage(s) }) });";

// A Unix path of the build as Wine's Z: path.
std::wstring wine_path(const std::string& unix_path) {
  // Wine shows the Unix root as drive Z:, so "/tmp/b/rt" becomes "Z:\tmp\b\rt" once every slash is
  // turned into a backslash.
  std::wstring out = L"Z:" + to_wide(unix_path);
  for (auto& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

// Built once, during static initialisation, from the build-time folder macro. Every StandinRun
// points WEBVIEW2_BROWSER_EXECUTABLE_FOLDER here unless a test overrides it.
const std::wstring kRuntimeFolder = wine_path(ZORDELO_WV2_STANDIN_FOLDER);

// Tests use this so the web view's callbacks and the scenario's events can run on this thread. It
// checks done before each round, so it returns at once when done is already true. It stops quietly
// at the deadline, so callers assert on the result afterwards.
void pump_until(const std::function<bool()>& done, DWORD timeout_ms = 5000) {
  // The 64-bit tick count does not wrap around, so the deadline comparison stays valid however
  // long the machine has been up.
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  MSG msg;
  while (!done() && GetTickCount64() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // A short nap between polls keeps the loop from spinning when no messages are queued.
    Sleep(5);
  }
}

// The predicate is never true, so this always pumps for the whole time. Callers use it to let late
// records arrive, which lets them show that nothing further was reported.
void pump_for(DWORD ms) {
  pump_until([] { return false; }, ms);
}

// These change the environment of this whole process, so a value set by one test stays for the
// next unless StandinRun clears it. A null value removes the variable.
void set_env(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }
void clear_env(const wchar_t* name) { SetEnvironmentVariableW(name, nullptr); }

// Binary mode writes "\n" as it is. Without it the scenario and page bytes would gain carriage
// returns. A failed open or write goes unnoticed.
void write_file(const std::wstring& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// When the file does not exist, the copy from rdbuf writes nothing and the result is "". In that
// case records() yields no records instead of failing.
std::string read_file(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own log, scenario and data folder names, and a clean environment.
struct StandinRun {
  // dir is per test name under the temp folder. log, scenario and data all live inside it.
  std::wstring dir, log, scenario, data;
  // CreateDirectoryW fails harmlessly when the folder is left from an earlier run. The data folder
  // is reused as it is.
  explicit StandinRun(const std::string& name) {
    dir = temp_folder() + L"wv-" + to_wide(name);
    CreateDirectoryW(dir.c_str(), nullptr);
    log = dir + L"\\standin.jsonl";
    scenario = dir + L"\\scenario.txt";
    data = dir + L"\\ZordeloSetup-wv";
    // Without this, records of an earlier run with the same name would be read back along with
    // this run's records.
    DeleteFileW(log.c_str());
    set_env(L"ZORDELO_STANDIN_LOG", log);
    set_env(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kRuntimeFolder);
    // Scenario, fault and old-runtime switches set by an earlier test in this process would
    // otherwise change how this run's runtime behaves.
    for (const wchar_t* v : {L"ZORDELO_WV2_SCENARIO", L"ZORDELO_WV2_FAIL", L"ZORDELO_WV2_NO_CONTROLLER2",
                             L"ZORDELO_WV2_NO_CONTROLLER4", L"ZORDELO_WV2_NO_SETTINGS3"})
      clear_env(v);
  }
  // Re-reads and parses the whole log on every call, so each call sees everything written so far.
  // A line that is not valid JSON throws and fails the test. Blank lines are skipped.
  std::vector<json> records() const {
    std::vector<json> out;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out.push_back(json::parse(line));
    return out;
  }
  // value with a default skips records that have no "event" field, where operator[] or at would
  // fail on them.
  std::vector<json> events(const std::string& event) const {
    std::vector<json> out;
    for (auto& r : records())
      if (r.value("event", "") == event) out.push_back(r);
    return out;
  }
  // Index of the first record of the event in the log, or -1.
  int position(const std::string& event) const {
    // Linear scan. The result is used only to compare the order of two events, with -1 when an
    // event is absent.
    const auto all = records();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].value("event", "") == event) return static_cast<int>(i);
    return -1;
  }
};

// Web view events that collect the page messages in got.
WebViewEvents messages_to(std::vector<std::string>& got) {
  // got is captured by reference, so it must outlive every message the web view can still deliver.
  // The other handlers are left empty.
  WebViewEvents events;
  events.on_message = [&got](const std::string& text) { got.push_back(text); };
  return events;
}

HWND make_window() {
  // The window's own callback is a no-op here. EXPECT rather than ASSERT, because gtest's fatal
  // assertions need a void function. Callers then ASSERT on the returned handle.
  const WindowOutcome made = create_installer_window([] {});
  EXPECT_TRUE(made.error.empty()) << made.error;
  if (made.window) centre_window(made.window);
  return made.window;
}

// Base64 text decoded by the system's own decoder.
std::string base64_decoded(const std::string& text) {
  // First call with a null buffer only reports the needed size. The second call fills the buffer
  // and may report fewer bytes, hence the resize. A failing first call yields a marker text that
  // makes any comparison fail readably.
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr))
    return "(not Base64)";
  std::string bytes(size, '\0');
  CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr);
  bytes.resize(size);
  return bytes;
}

// A page with non-ASCII text and a size that is not a round number.
std::string sample_page() {
  // 2000 paragraphs of multi-byte UTF-8 make a large page whose byte length differs from its
  // character count. The length, file and Base64 checks below therefore catch any re-encoding or
  // truncation.
  std::string page = "<!doctype html><html lang=\"hu\"><meta charset=\"utf-8\"><title>Zordeló telepítő</title><body>";
  for (int i = 0; i < 2000; ++i) page += "<p>Telepítés – " + std::to_string(i) + " ✓ őű</p>";
  return page + "</body></html>";
}

TEST(WebView, CreationHandsTheRuntimeEverythingInOrder) {
  StandinRun run("create");
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  const std::string page = sample_page();
  // The colour arguments 5, 7, 10 must come back as r, g, b with alpha 255. In hex that is 05, 07,
  // 0A behind FF, giving "FF05070A".
  const WebViewOutcome made = create_webview(window, run.data, page, 5, 7, 10, {});
  ASSERT_TRUE(made.error.empty()) << made.error;
  ASSERT_NE(made.view, nullptr);

  const auto environment = run.events("environment");
  // Exactly one environment and one controller: a successful creation makes no retry.
  ASSERT_EQ(environment.size(), 1u);
  const json& e = environment[0];
  EXPECT_EQ(e["first_arg"], true);
  EXPECT_EQ(e["kind"], 1);  // a fixed-version folder, from WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
  EXPECT_EQ(e["user_data_folder"], from_wide(run.data));
  EXPECT_EQ(e["apartment"], "sta");
  EXPECT_EQ(
      e["arguments"],
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required");
  // The user's UI language by its locale name: the system reads it back as that language.
  const std::string language = e["language"].get<std::string>();
  EXPECT_FALSE(language.empty());
  EXPECT_EQ(LANGIDFROMLCID(LocaleNameToLCID(to_wide(language).c_str(), LOCALE_ALLOW_NEUTRAL_NAMES)),
            GetUserDefaultUILanguage())
      << language;
  EXPECT_EQ(e["target_version"], "89.0.774.44");
  EXPECT_EQ(e["single_sign_on"], false);
  EXPECT_EQ(e["task_allocated"], true);
  EXPECT_EQ(e["identity"], true);
  EXPECT_EQ(e["later_options"], json::array());
  // The colour from the first frame: in the environment, where the runtime reads it, before the
  // environment and the controller are made. Eight hex digits, alpha first.
  EXPECT_EQ(e["background_env"], "FF05070A");

  const auto controller = run.events("controller");
  ASSERT_EQ(controller.size(), 1u);
  EXPECT_EQ(controller[0]["parent"], true);
  EXPECT_EQ(controller[0]["parent_title"], "Zordeló telepítő");
  EXPECT_EQ(controller[0]["background_env"], "FF05070A");

  const auto background = run.events("background");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0]["a"], 255);
  EXPECT_EQ(background[0]["r"], 5);
  EXPECT_EQ(background[0]["g"], 7);
  EXPECT_EQ(background[0]["b"], 10);

  // Only the last bounds record is checked, since the bounds may be set more than once. They must
  // cover the whole client area from its top-left corner.
  RECT client{};
  GetClientRect(window, &client);
  const auto bounds = run.events("bounds");
  ASSERT_FALSE(bounds.empty());
  EXPECT_EQ(bounds.back()["left"], 0);
  EXPECT_EQ(bounds.back()["top"], 0);
  EXPECT_EQ(bounds.back()["right"], client.right);
  EXPECT_EQ(bounds.back()["bottom"], client.bottom);
  ASSERT_FALSE(run.events("visible").empty());
  EXPECT_EQ(run.events("visible").back()["value"], true);

  const auto scripts = run.events("add_script");
  ASSERT_EQ(scripts.size(), 1u);  // the bridge and nothing else
  EXPECT_EQ(scripts[0]["script"], kBridge);

  const auto navigate = run.events("navigate");
  ASSERT_EQ(navigate.size(), 1u);
  const json& n = navigate[0];
  // length is the page's byte count. The page file must also read back byte for byte, so the UTF-8
  // text survives the hand-over.
  EXPECT_EQ(n["length"], page.size());
  EXPECT_EQ(read_file(to_wide(n["page_file"].get<std::string>())), page);
  EXPECT_EQ(n["scripts_before"], json::array({kBridge}));  // registered (and completed) before the page
  // One message, completion and process-failure handler each must already be registered when the
  // page is handed over. Otherwise early events of the page's load could be missed.
  EXPECT_EQ(n["handlers_before"], 1);
  EXPECT_EQ(n["completed_handlers_before"], 1);
  EXPECT_EQ(n["process_failed_handlers_before"], 1);
  const json& s = n["settings"];
  EXPECT_EQ(s["IsStatusBarEnabled"], false);
  EXPECT_EQ(s["AreDefaultContextMenusEnabled"], true);
  EXPECT_EQ(s["IsZoomControlEnabled"], false);
  EXPECT_EQ(s["AreDevToolsEnabled"], false);
  EXPECT_EQ(s["IsScriptEnabled"], true);
  EXPECT_EQ(s["IsWebMessageEnabled"], true);
  EXPECT_EQ(s["AreDefaultScriptDialogsEnabled"], true);
  EXPECT_EQ(s["AreHostObjectsAllowed"], true);
  EXPECT_EQ(s["IsBuiltInErrorPageEnabled"], true);

  // Order: environment, controller, colour, bridge, page.
  EXPECT_LT(run.position("environment"), run.position("controller"));
  EXPECT_LT(run.position("controller"), run.position("background"));
  EXPECT_LT(run.position("background"), run.position("add_script"));
  EXPECT_LT(run.position("add_script"), run.position("navigate"));

  // The page's own load, reported as the real runtime reports it: a data URL of the page.
  pump_until([&] { return !run.events("navigation").empty(); });
  const auto navigation = run.events("navigation");
  ASSERT_EQ(navigation.size(), 1u);
  const std::string uri = navigation[0]["uri"].get<std::string>();
  const std::string prefix = "data:text/html;charset=utf-8;base64,";
  // The decoded payload must equal the page exactly, which proves the data URL carries the page
  // unchanged.
  ASSERT_EQ(uri.substr(0, prefix.size()), prefix);
  EXPECT_EQ(base64_decoded(uri.substr(prefix.size())), page);
  EXPECT_EQ(navigation[0]["cancelled"], false);
  DestroyWindow(window);
}

TEST(WebView, ScriptsReachThePageAndPageMessagesReachTheHandlerInOrder) {
  StandinRun run("messages");
  // Scenario lines: post sends a string, postjson sends a non-string message (which the web view
  // drops), wait holds until a script containing the text is executed, and "post " sends an empty
  // string, which must still arrive as "".
  write_file(run.scenario,
             "# the page's first messages\n"
             "post {\"cmd\":\"drag\"}\n"
             "postjson {\"cmd\":\"min\"}\n"
             "post második üzenet ✓\n"
             "wait done(\n"
             "post after the done call\n"
             "post \n");
  set_env(L"ZORDELO_WV2_SCENARIO", run.scenario);
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  std::vector<std::string> got;
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, messages_to(got));
  ASSERT_TRUE(made.error.empty()) << made.error;

  pump_until([&] { return got.size() >= 2; });
  // The extra pumping shows the third string message is held back by the wait, not merely slow.
  pump_for(100);
  // The non-string message is dropped; the scenario now waits for a done call.
  ASSERT_EQ(got, (std::vector<std::string>{"{\"cmd\":\"drag\"}", "második üzenet ✓"}));

  evaluate_script(made.view, "progress(5,\"Kicsomagolás…\")");
  evaluate_script(made.view, "done(\"C:\\\\Users\\\\u\\\\Zordelo\")");
  pump_until([&] { return got.size() >= 4; });
  EXPECT_EQ(got, (std::vector<std::string>{"{\"cmd\":\"drag\"}", "második üzenet ✓", "after the done call", ""}));

  const auto executed = run.events("execute_script");
  // Scripts are recorded verbatim and in the order evaluate_script was called.
  ASSERT_EQ(executed.size(), 2u);
  EXPECT_EQ(executed[0]["script"], "progress(5,\"Kicsomagolás…\")");
  EXPECT_EQ(executed[1]["script"], "done(\"C:\\\\Users\\\\u\\\\Zordelo\")");
  pump_until([&] { return !run.events("scenario_end").empty(); });
  EXPECT_EQ(run.events("scenario_end").size(), 1u);
  DestroyWindow(window);
}

TEST(WebView, BoundsFocusAndMovesFollowTheWindow) {
  StandinRun run("follow");
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  ASSERT_TRUE(made.error.empty()) << made.error;
  // The bounds, move and focus checks below rely on attach_webview linking the window to the web
  // view.
  attach_webview(window, made.view);
  pump_for(50);

  // SWP_NOMOVE makes the 0, 0 position ignored, so only the size changes.
  SetWindowPos(window, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump_for(50);
  RECT client{};
  GetClientRect(window, &client);
  auto bounds = run.events("bounds");
  ASSERT_FALSE(bounds.empty());
  EXPECT_EQ(bounds.back()["right"], client.right);
  EXPECT_EQ(bounds.back()["bottom"], client.bottom);
  EXPECT_EQ(client.right, 700);  // the whole window is client area

  ShowWindow(window, SW_MAXIMIZE);
  pump_for(100);
  GetClientRect(window, &client);
  bounds = run.events("bounds");
  EXPECT_EQ(bounds.back()["right"], client.right);
  EXPECT_EQ(bounds.back()["bottom"], client.bottom);
  // Restored before the move test, so the move below happens on a normal-sized window.
  ShowWindow(window, SW_RESTORE);
  pump_for(50);

  // Counted first, so only moves caused by the SetWindowPos below can make the count grow.
  const size_t moves = run.events("parent_moved").size();
  SetWindowPos(window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump_for(50);
  EXPECT_GT(run.events("parent_moved").size(), moves);

  // Focus is cleared first, so focusing the window afterwards is a real change that must produce a
  // new focus record.
  SetFocus(nullptr);
  const size_t focus = run.events("focus").size();
  SetForegroundWindow(window);
  SetFocus(window);
  pump_for(50);
  const auto focused = run.events("focus");
  ASSERT_GT(focused.size(), focus);
  EXPECT_EQ(focused.back()["reason"], 0);  // programmatic: the page's last focused element
  DestroyWindow(window);
}

TEST(WebView, RuntimeFoundThroughTheRegistry) {
  StandinRun run("registry");
  // With the folder variable gone, only the registry can lead create_webview to a runtime.
  clear_env(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  HWND window = make_window();
  ASSERT_NE(window, nullptr);

  // Nothing registered: the runtime's "file not found".
  WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  EXPECT_EQ(made.view, nullptr);
  EXPECT_NE(made.error.find("0x80070002"), std::string::npos) << made.error;

  // A per-user Beta runtime, in the 32-bit registry view as EdgeUpdate writes it.
  const std::wstring key = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
  HKEY h = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &h, nullptr),
      ERROR_SUCCESS);
  // REG_SZ data is sized in bytes and includes the terminating null.
  const DWORD bytes = static_cast<DWORD>((kRuntimeFolder.size() + 1) * sizeof(wchar_t));
  ASSERT_EQ(RegSetValueExW(h, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(kRuntimeFolder.c_str()), bytes),
            ERROR_SUCCESS);
  RegCloseKey(h);

  made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  EXPECT_TRUE(made.error.empty()) << made.error;
  EXPECT_NE(made.view, nullptr);
  const auto environment = run.events("environment");
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_EQ(environment[0]["kind"], 0);  // the installed runtime
  EXPECT_EQ(run.events("navigate").size(), 1u);
  // Removed again so later tests in the same Wine prefix do not find a runtime through the
  // registry.
  RegDeleteKeyExW(HKEY_CURRENT_USER, key.c_str(), KEY_WOW64_32KEY, 0);
  DestroyWindow(window);
}

TEST(WebView, RuntimeFailuresBecomeErrorsAfterOneMoreAttempt) {
  struct Case {
    const wchar_t* fail;
    const char* step;
    const char* hresult;
    // How many environment and controller creations the runtime saw. 2 means one more attempt was
    // made, and a controller failure retries from a fresh environment too.
    size_t environments, controllers;
    bool runtime_unusable;
  } cases[] = {
      {L"environment", "environment creation", "0x80004005", 2, 0, true},
      {L"controller", "controller creation", "0x80004005", 2, 2, true},
      // The folder is held by another browser process: another attempt cannot help.
      {L"controller-invalid-state", "controller creation", "0x8007139F", 1, 1, true},
      {L"script", "bridge script registration", "0x80004005", 1, 1, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own folder and log, named after its fault switch.
    StandinRun run("fail-" + from_wide(c.fail));
    set_env(L"ZORDELO_WV2_FAIL", c.fail);
    HWND window = make_window();
    ASSERT_NE(window, nullptr);
    const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
    EXPECT_EQ(made.view, nullptr) << c.step;
    EXPECT_NE(made.error.find(c.step), std::string::npos) << made.error;
    EXPECT_NE(made.error.find(c.hresult), std::string::npos) << made.error;
    EXPECT_EQ(made.runtime_unusable, c.runtime_unusable) << c.step;
    EXPECT_EQ(run.events("environment").size(), c.environments) << c.step;
    EXPECT_EQ(run.events("controller").size(), c.controllers) << c.step;
    EXPECT_TRUE(run.events("navigate").empty()) << c.step;  // no page without a working bridge
    DestroyWindow(window);
  }

  // A runtime folder without the library.
  StandinRun run("fail-folder");
  // A folder that does not exist, so loading the runtime's library fails before any environment is
  // made.
  set_env(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", temp_folder() + L"no-such-runtime");
  HWND window = make_window();
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  EXPECT_EQ(made.view, nullptr);
  EXPECT_NE(made.error.find("LoadLibrary"), std::string::npos) << made.error;
  EXPECT_TRUE(made.runtime_unusable);
  DestroyWindow(window);
}

// The stand-in counts creation attempts per process: one test each.
void expect_second_attempt_succeeds(const wchar_t* fail, const std::vector<std::string>& environment_results,
                                    const std::vector<std::string>& controller_results) {
  StandinRun run("once-" + from_wide(fail));
  set_env(L"ZORDELO_WV2_FAIL", fail);
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  EXPECT_TRUE(made.error.empty()) << made.error;
  EXPECT_NE(made.view, nullptr);
  std::vector<std::string> environments, controllers;
  for (const json& r : run.events("environment")) environments.push_back(r["result"]);
  for (const json& r : run.events("controller")) controllers.push_back(r["result"]);
  EXPECT_EQ(environments, environment_results);
  EXPECT_EQ(controllers, controller_results);
  EXPECT_EQ(run.events("navigate").size(), 1u);
  DestroyWindow(window);
}

TEST(WebView, EnvironmentFailingOnceSucceedsAtTheSecondAttempt) {
  // Two environment attempts, failure then success, and a single controller made from the second.
  expect_second_attempt_succeeds(L"environment-once", {"0x80004005", "0x00000000"}, {"0x00000000"});
}

TEST(WebView, ControllerFailingOnceSucceedsFromAFreshEnvironment) {
  // The second controller is made from a new environment, so two environments both succeed around
  // one failed and one successful controller.
  expect_second_attempt_succeeds(L"controller-once", {"0x00000000", "0x00000000"}, {"0x80004005", "0x00000000"});
}

// What the web view reports of its page, collected as the runtime's handlers call it.
struct PageReports {
  std::vector<bool> loads;
  int lost = 0;
  WebViewEvents events() {
    // Fields in WebViewEvents order: no message handler, the page's load result, and a count of
    // lost processes. this is captured, so the reports must outlive the web view.
    return {{}, [this](bool succeeded) { loads.push_back(succeeded); }, [this] { ++lost; }};
  }
};

TEST(WebView, ThePagesOwnLoadAndTheProcessesThatTakeThePageAreReported) {
  struct Case {
    const char* name;
    const wchar_t* fail;
    const char* scenario;
    std::vector<bool> loads;
    int lost;
  } cases[] = {
      {"loaded; cancelled navigations and recovered processes report nothing",
       nullptr,
       "navigate reload about:blank\nnavigate link https://example.com/\nprocessfailed 2\nprocessfailed 3\n"
       "processfailed 4\nprocessfailed 6\nprocessfailed 9\n",
       {true},
       0},
      {"the page's renderer, then the browser process: lost once",
       nullptr,
       "processfailed 1\nprocessfailed 0\n",
       {true},
       1},
      {"the browser process", nullptr, "processfailed 0\n", {true}, 1},
      {"the page's own load fails", L"page", "", {false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case index keeps each case's folder and log apart.
    StandinRun run(std::string("report-") + std::to_string(&c - cases));
    if (c.fail) set_env(L"ZORDELO_WV2_FAIL", c.fail);
    write_file(run.scenario, c.scenario);
    set_env(L"ZORDELO_WV2_SCENARIO", run.scenario);
    HWND window = make_window();
    ASSERT_NE(window, nullptr);
    PageReports reports;
    const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, reports.events());
    ASSERT_TRUE(made.error.empty()) << made.error;
    // The page-failure case has an empty scenario, so it also stops once the first load result
    // arrives.
    pump_until([&] { return !run.events("scenario_end").empty() || (c.fail && !reports.loads.empty()); });
    // Extra time lets any late, unexpected load or lost report show up before the counts are
    // compared.
    pump_for(200);
    EXPECT_EQ(reports.loads, c.loads);
    EXPECT_EQ(reports.lost, c.lost);
    DestroyWindow(window);
  }
}

TEST(WebView, AClosedWebViewEvaluatesNothing) {
  StandinRun run("closed");
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  ASSERT_TRUE(made.error.empty()) << made.error;
  evaluate_script(made.view, "progress(5,\"a\")");
  close_webview(made.view);
  // Issued after close_webview, and it must not reach the runtime.
  evaluate_script(made.view, "progress(6,\"b\")");
  pump_for(50);
  EXPECT_EQ(run.events("close").size(), 1u);
  const auto executed = run.events("execute_script");
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0]["script"], "progress(5,\"a\")");
  DestroyWindow(window);
}

TEST(WebView, OldRuntimeWithoutController2StillWorks) {
  StandinRun run("old");
  set_env(L"ZORDELO_WV2_NO_CONTROLLER2", L"1");
  HWND window = make_window();
  ASSERT_NE(window, nullptr);
  const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, {});
  EXPECT_TRUE(made.error.empty()) << made.error;
  EXPECT_NE(made.view, nullptr);
  // Without Controller2 no background colour is set, yet creation still succeeds and the page is
  // still handed over.
  EXPECT_TRUE(run.events("background").empty());
  EXPECT_EQ(run.events("navigate").size(), 1u);
  DestroyWindow(window);
}

// The lock: the page's own load goes ahead, every later top-frame navigation is cancelled and
// no new window opens, whatever started them (a dropped file asks for one where external drops
// cannot be turned off); scripts keep reaching the one page.
const char kLaterNavigations[] =
    "navigate reload about:blank\n"
    "drop file:///C:/Users/u/Downloads/level.html\n"
    "navigate link https://example.com/\n"
    "navigate script https://example.com/other\n"
    "navigate history about:blank\n"
    "newwindow https://example.com/popup\n"
    "newwindow about:blank\n"
    "post after\n";

// Checks the navigation, drop and new-window records of a run that played kLaterNavigations;
// on a runtime without Controller4 the drop asks for a new window first.
void expect_page_locked(const StandinRun& run, bool drop_asks_for_a_window) {
  const auto navigations = run.events("navigation");
  // The page's own load plus the four navigate lines. The drop and the new-window requests are not
  // navigations.
  ASSERT_EQ(navigations.size(), 5u);
  EXPECT_EQ(navigations[0]["kind"], "page");
  EXPECT_EQ(navigations[0]["cancelled"], false);
  // Every navigation, including the cancelled ones, is reported against the same, first document.
  EXPECT_EQ(navigations[0]["document"], 1);
  const char* kinds[] = {"reload", "link", "script", "history"};
  for (size_t i = 1; i < navigations.size(); ++i) {
    EXPECT_EQ(navigations[i]["kind"], kinds[i - 1]);
    EXPECT_EQ(navigations[i]["handlers"], 1) << kinds[i - 1];
    EXPECT_EQ(navigations[i]["cancelled"], true) << kinds[i - 1];
    EXPECT_EQ(navigations[i]["document"], 1) << kinds[i - 1];
  }
  const auto drops = run.events("drop");
  ASSERT_EQ(drops.size(), 1u);
  // The drop is refused outright only when it does not turn into a new-window request.
  EXPECT_EQ(drops[0]["refused"], !drop_asks_for_a_window);
  std::vector<std::string> asked;
  for (const json& w : run.events("new_window")) asked.push_back(w["uri"]);
  std::vector<std::string> expected = {"https://example.com/popup", "about:blank"};
  // On an old runtime the dropped file's URI comes first among the new-window requests, matching
  // its place in the scenario.
  if (drop_asks_for_a_window) expected.insert(expected.begin(), "file:///C:/Users/u/Downloads/level.html");
  EXPECT_EQ(asked, expected);
  const auto windows = run.events("new_window");
  for (const json& w : windows) {
    EXPECT_EQ(w["handlers"], 1);
    EXPECT_EQ(w["handled"], true);
    EXPECT_EQ(w["window_given"], false);
    EXPECT_EQ(w["opened"], false);
  }
}

// A current runtime takes both settings; one without Settings3 and Controller4 keeps its browser
// keys and external drops, and the lock alone holds the page there.
TEST(WebView, BrowserKeysAndExternalDropsOffWhereTheRuntimeHasThemAndThePageLockedAlways) {
  const struct {
    const char* name;
    bool old_runtime;
  } runtimes[] = {{"lock", false}, {"lock-old", true}};
  for (const auto& runtime : runtimes) {
    SCOPED_TRACE(runtime.name);
    StandinRun run(runtime.name);
    write_file(run.scenario, kLaterNavigations);
    set_env(L"ZORDELO_WV2_SCENARIO", run.scenario);
    if (runtime.old_runtime) {
      set_env(L"ZORDELO_WV2_NO_SETTINGS3", L"1");
      set_env(L"ZORDELO_WV2_NO_CONTROLLER4", L"1");
    }
    HWND window = make_window();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> got;
    const WebViewOutcome made = create_webview(window, run.data, "<p>x</p>", 5, 7, 10, messages_to(got));
    ASSERT_TRUE(made.error.empty()) << made.error;
    // "after" is the scenario's last line, so it arrives only once every earlier navigation and
    // window request has been played.
    pump_until([&] { return !got.empty(); });
    ASSERT_EQ(got, std::vector<std::string>{"after"});
    evaluate_script(made.view, "done(\"C:\\\\x\")");
    pump_for(50);

    // A current runtime must be told false exactly once for each setting. An old one gets no such
    // call at all.
    const json off = runtime.old_runtime ? json::array() : json::array({false});
    json keys = json::array(), drops = json::array();
    for (const json& r : run.events("accelerator_keys")) keys.push_back(r["value"]);
    for (const json& r : run.events("external_drop")) drops.push_back(r["value"]);
    EXPECT_EQ(keys, off);
    EXPECT_EQ(drops, off);
    EXPECT_EQ(run.events("background").size(), 1u);  // Controller2 either way
    // Both handlers and the settings are in place before the page is handed over.
    const auto navigate = run.events("navigate");
    ASSERT_EQ(navigate.size(), 1u);
    EXPECT_EQ(navigate[0]["navigation_handlers_before"], 1);
    EXPECT_EQ(navigate[0]["new_window_handlers_before"], 1);
    // An old runtime cannot turn its browser keys off, so its settings still report them as
    // enabled.
    EXPECT_EQ(navigate[0]["settings"]["AreBrowserAcceleratorKeysEnabled"], runtime.old_runtime);
    if (!runtime.old_runtime) {
      EXPECT_LT(run.position("external_drop"), run.position("navigate"));
    }
    expect_page_locked(run, runtime.old_runtime);
    const auto executed = run.events("execute_script");
    ASSERT_EQ(executed.size(), 1u);
    // The script ran in the first document, so the page was never replaced.
    EXPECT_EQ(executed[0]["document"], 1);
    DestroyWindow(window);
  }
}

}  // namespace
