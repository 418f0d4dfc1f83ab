"""The windowed installer (setup.exe without arguments) under Wine and Xvfb, against our stand-in
WebView2 runtime: the window, what the runtime is handed, each page message played from a
scenario, the folder pickers, the fatal errors, and the WebView2 check and bootstrap.

Each test runs setup.exe in its own prefix, copied into a folder of its own beside copies of
planted.exe named like the tools (reg.exe, taskkill.exe, curl.exe, powershell.exe, cmd.exe), as
an earlier download could have left them: none of them may ever start. The tools that the
installer should reach are where it looks: a recording front for Wine's reg.exe in the prefix's
system folder, the stand-in powershell.exe in the system folder's WindowsPowerShell\\v1.0 (see
harness.Prefix), and a PATH folder of the run's own with curl.exe where a test wants a download
to work. Nothing else of ours is on PATH, so "no curl.exe" means none at all. The stand-in
runtime records what the installer hands it and every script evaluated, and plays the real
runtime's failures on request (creation failing once or for good, a creation that never
completes, a failed page load, a browser process that dies); the tests read those records back.
What only the real runtime and the real curl.exe do (the runtime reading
WEBVIEW2_DEFAULT_BACKGROUND_COLOR, curl enforcing its time limits) is shown here by what they are
handed."""
import base64
import json
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

TITLE = "Zordeló telepítő"
PICKER_TITLE = "Telepítési hely"
CLIENT_KEY_TAIL = "\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
QUERIES = [["query", root + CLIENT_KEY_TAIL, "/v", "pv"]
           for root in ("HKLM\\SOFTWARE\\WOW6432Node", "HKLM\\SOFTWARE", "HKCU\\SOFTWARE")]
BRIDGE = ("Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> "
          "window.chrome.webview.postMessage(s) }) });")
BROWSER_ARGUMENTS = ("--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
                     "--autoplay-policy=no-user-gesture-required")
DOWNLOAD_ADDRESS = "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
DOWNLOAD_LIMITS = ["--connect-timeout", "30", "--speed-limit", "1024", "--speed-time", "60", "--max-time", "300"]
PAGE_URI_PREFIX = "data:text/html;charset=utf-8;base64,"
BACKGROUND_VARIABLE = "WEBVIEW2_DEFAULT_BACKGROUND_COLOR"
BOOTSTRAPPER = "MicrosoftEdgeWebview2Setup.exe"
RUNTIME_FOLDER = os.path.join(harness.FIXTURES, "webview2_runtime", "120.0.2210.91")
FATAL_EXIT = 3
GAME = harness.read_bytes(harness.game_input())
UNINSTALLER = harness.read_bytes(harness.UNINSTALL)


def js_string(text):
    """A JSON string literal as the installer writes it (non-ASCII kept, '/' not escaped)."""
    return json.dumps(text, ensure_ascii=False)


def post(**fields):
    """A scenario line that posts a page message as the page writes it."""
    return "post " + json.dumps(fields, ensure_ascii=False, separators=(",", ":"))


def expected_page(default_location):
    with open(os.path.join(harness.SOURCE, "assets", "page.html"), encoding="utf-8") as f:
        template = f.read()
    hero = base64.b64encode(harness.read_bytes(os.path.join(harness.SOURCE, "assets", "hero.jpg"))).decode("ascii")
    location = js_string(default_location).replace("<", "\\u003c")
    return template.replace("%%HERO%%", hero).replace("%%VERSION%%", "0.1.0").replace("%%DIR_JSON%%", location)


class InstallerRun:
    """One run of setup.exe in its own prefix, with a scenario for the stand-in runtime."""

    def __init__(self, screen, runtime_registered=True, curl=False, scenario=(), extra_env=None):
        self.prefix = harness.Prefix(display=screen.display if screen else None)
        self.app = os.path.join(self.prefix.root, "app")
        os.makedirs(self.app)
        self.setup = os.path.join(self.app, "setup.exe")
        shutil.copyfile(harness.SETUP, self.setup)
        self.prefix.plant_beside(self.app)
        self.tools = os.path.join(self.prefix.root, "tools")
        os.makedirs(self.tools)
        if curl:
            shutil.copyfile(os.path.join(harness.FIXTURES, "curl.exe"), os.path.join(self.tools, "curl.exe"))
        self.prefix.plant_system_tool("reg.exe")
        if runtime_registered:
            self.register_runtime("HKCU\\SOFTWARE")
        scenario_file = os.path.join(self.prefix.root, "scenario.txt")
        with open(scenario_file, "w", encoding="utf-8") as f:
            f.write("\n".join(scenario) + "\n")
        self.env = {
            "WINEPATH": harness.unix_to_windows_z(self.tools),  # only these stand-ins are on PATH
            "ZORDELO_WV2_SCENARIO": harness.unix_to_windows_z(scenario_file),
            "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": harness.unix_to_windows_z(RUNTIME_FOLDER),
            "ZORDELO_CURL_SOURCE": harness.unix_to_windows_z(os.path.join(harness.FIXTURES, "standin_bootstrapper.exe")),
            **(extra_env or {}),
        }
        self.env = {name: value for name, value in self.env.items() if value is not None}  # None: not set
        self.stderr = tempfile.TemporaryFile(dir=self.prefix.root)
        self.process = None

    def register_runtime(self, root, version="120.0.2210.91"):
        r = self.prefix.wine_tool("reg", "add", root + CLIENT_KEY_TAIL, "/v", "pv", "/t", "REG_SZ", "/d", version, "/f")
        assert r.returncode == 0, r.stdout

    def start(self, *args):
        self.process = self.prefix.start(self.setup, args, env=self.env, stderr=self.stderr)
        return self

    def wait(self, timeout=120):
        """(exit status, standard error text) once setup.exe has ended."""
        self.process.wait(timeout=timeout)
        self.stderr.seek(0)
        return self.process.returncode, self.stderr.read().decode("utf-8", "replace")

    def records(self, tool=None):
        return [r for r in self.prefix.standin_log() if tool is None or r.get("tool") == tool]

    def runtime_events(self, event):
        return [r for r in self.records("webview2") if r.get("event") == event]

    def scripts(self):
        return [r["script"] for r in self.runtime_events("execute_script")]

    def position(self, event, **fields):
        """Index of the first runtime record of the event (with the given fields) in the log."""
        for i, r in enumerate(self.records()):
            if r.get("tool") == "webview2" and r.get("event") == event and all(r.get(k) == v for k, v in fields.items()):
                return i
        return -1

    def reg_queries(self):
        return [r["argv"][1:] for r in self.records("reg") if r["argv"][1:2] == ["query"]]

    def wait_for_record(self, predicate, timeout=60, while_running=True):
        """Whether a record matching predicate arrives in time; with while_running, stops waiting
        once setup.exe has ended (records of programs it started may still come later)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(predicate(r) for r in self.records()):
                return True
            if while_running and self.process and self.process.poll() is not None:
                break
            time.sleep(0.1)
        return any(predicate(r) for r in self.records())

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()
        self.prefix.close()


class GraphicalInstaller(unittest.TestCase):
    x = None  # the suite's X server

    @classmethod
    def setUpClass(cls):
        harness.ensure_template()
        cls.x = harness.XServer().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)

    def xdotool(self, *args):
        return self.x.xdotool(*map(str, args)).stdout

    def windows(self, title):
        """The visible windows titled exactly title."""
        return self.x.visible_windows("^" + re.escape(title) + "$")

    def setUp(self):
        self.runs = []  # the installer runs of this test, for a report when a window is missing

    def wait_for_windows(self, title, timeout=60):
        """The windows named title once there is one; fails, with what each run of this test was
        doing, when none showed within timeout seconds."""
        found = harness.wait_until(lambda: self.windows(title), timeout)
        if not found:
            self.fail(f"no window named {title!r} within {timeout} s\n" + "\n".join(map(self.run_report, self.runs)))
        return found

    def run_report(self, run):
        """What one installer run is doing: running or its exit status, the end of its standard
        error, the windows on the screen, the prefix's Wine processes and the load."""
        # read without moving the offset that a running setup.exe shares
        fd = run.stderr.fileno()
        size = os.fstat(fd).st_size
        stderr = os.pread(fd, min(size, 2000), max(0, size - 2000))
        return self.x.no_window_report(run.prefix, run.process) + "\nits standard error: " + repr(stderr)

    def installer(self, display=True, **kwargs):
        # One Wine desktop on the screen at a time: the explorer of an earlier run that has ended
        # lives on for a moment, and while it quits, the windows of the next run's desktop have
        # been seen to close at once. Its server is ended (its files stay for the test to read).
        for earlier in self.runs:
            if earlier.process is not None and earlier.process.poll() is not None:
                earlier.prefix.stop_wineserver()
        run = InstallerRun(self.x if display else None, **kwargs)
        self.addCleanup(run.close)  # stops the run's wineserver while the X server still exists
        self.runs.append(run)
        return run

    def temp_folder(self, run):
        return f"C:\\users\\{run.prefix.user}\\Temp\\"

    def unix(self, run, windows_path):
        return run.prefix.to_unix(windows_path)

    def assert_ends(self, run, status, timeout=120):
        code, err = run.wait(timeout)
        self.assertEqual(code, status, f"stderr: {err}")
        self.assertEqual(run.records("planted"), [], "a tool beside setup.exe was started")
        return err

    def installer_window(self, timeout=60):
        windows = self.wait_for_windows(TITLE, timeout=timeout)
        self.assertEqual(len(windows), 1, "exactly one installer window")
        return windows[0]

    def send_close_request(self, window):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--window", window, "alt+F4")

    # --- window, web view, and a runtime registered for the user only --------------------------

    def test_window_web_view_and_per_user_runtime(self):
        run = self.installer(curl=True).start()
        window = self.installer_window()
        self.assertEqual(self.x.window_name(window), TITLE)
        x, y, width, height = self.x.window_geometry(window)
        # At 96 DPI: the 820 x 540 content plus the frame that the styles would have, all of it
        # given to the web view.
        self.assertGreaterEqual(width, 820)
        self.assertGreater(height, 540, "the caption's height is added")
        screen_width, screen_height = self.x.screen_size()
        centred = ((screen_width - width) // 2, (screen_height - height) // 2)
        # The window is shown where it was made and then centred; the X server may show it
        # before it has the move (seen once: at 0, 0).
        harness.wait_until(lambda: self.x.window_geometry(window)[:2] == centred, 10)
        self.assertEqual(self.x.window_geometry(window)[:2], centred, "centred on the whole screen")
        self.assertTrue(run.wait_for_record(lambda r: r.get("event") == "navigate"))

        # Only the per-user key holds a version: three queries in order, and no download.
        self.assertEqual(run.reg_queries(), QUERIES)
        self.assertEqual(run.records("curl"), [])
        self.assertEqual(run.records("bootstrapper"), [])

        [environment] = run.runtime_events("environment")
        self.assertEqual(environment["arguments"], BROWSER_ARGUMENTS)
        self.assertEqual(environment["user_data_folder"], self.temp_folder(run) + "ZordeloSetup-wv")
        self.assertEqual(environment["apartment"], "sta")
        [background] = run.runtime_events("background")
        self.assertEqual((background["a"], background["r"], background["g"], background["b"]), (255, 5, 7, 10))
        self.assertEqual([r["script"] for r in run.runtime_events("add_script")], [BRIDGE])
        [navigate] = run.runtime_events("navigate")
        self.assertEqual(navigate["scripts_before"], [BRIDGE], "bridge registered before the page loads")
        self.assertGreaterEqual(navigate["handlers_before"], 1)
        settings = navigate["settings"]
        self.assertEqual({k: settings[k] for k in ("IsStatusBarEnabled", "AreDefaultContextMenusEnabled",
                                                    "IsZoomControlEnabled", "AreDevToolsEnabled")},
                         {"IsStatusBarEnabled": False, "AreDefaultContextMenusEnabled": True,
                          "IsZoomControlEnabled": False, "AreDevToolsEnabled": False})
        with open(self.unix(run, navigate["page_file"]), encoding="utf-8") as f:
            page = f.read()
        self.assertEqual(page, expected_page(f"C:\\users\\{run.prefix.user}\\AppData\\Local\\Programs\\Zordelo"))
        # The page's own load as the real runtime reports it: a data URL of the page's UTF-8 bytes.
        self.assertTrue(run.wait_for_record(lambda r: r.get("event") == "navigation_completed"))
        [navigation] = run.runtime_events("navigation")
        self.assertTrue(navigation["uri"].startswith(PAGE_URI_PREFIX), navigation["uri"][:80])
        self.assertEqual(base64.b64decode(navigation["uri"][len(PAGE_URI_PREFIX):]).decode("utf-8"), page)
        self.assertFalse(navigation["cancelled"])

        # The system's close request ends the installer with 0.
        self.send_close_request(window)
        self.assert_ends(run, 0, timeout=30)

    # --- page messages ----------------------------------------------------------------------------

    def test_unknown_and_malformed_messages_are_ignored(self):
        ignored = [post(cmd="Close"), post(cmd="close "), "post [\"close\"]", "post \"close\"",
                   'post {"cmd":"close"}x', "postjson " + json.dumps({"cmd": "close"}), post(cmd=1), "post "]
        run = self.installer(scenario=[*ignored, "sleep 1000", post(cmd="close")]).start()
        self.assert_ends(run, 0)
        played = [r["line"] for r in run.runtime_events("scenario")]
        self.assertEqual(played[-1], post(cmd="close").rstrip(), "still running when the real close came")
        self.assertEqual(run.scripts(), [])

    def test_minimise_and_drag(self):
        run = self.installer(scenario=[post(cmd="drag"), "sleep 500", post(cmd="min"), "sleep 3000", "close"])
        run.start()
        window = self.installer_window()
        # Without a window manager, Wine shows a minimised window as a small title bar at the
        # bottom left of the screen.
        deadline = time.monotonic() + 30
        while self.x.window_geometry(window)[2] >= 820 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertLess(self.x.window_geometry(window)[2], 820, "minimised")
        self.assertIsNone(run.process.poll(), "the drag and the minimise left the installer running")
        self.assert_ends(run, 0)

    def test_install_reports_progress_then_done(self):
        run = self.installer(scenario=[
            post(cmd="install", dir="  C:\\Games  ", desktop=False, start=True),
            "wait done(",
            "sleep 300",
            "close",
        ]).start()
        self.assert_ends(run, 0)
        scripts = run.scripts()
        location = "C:\\Games\\Zordelo"
        self.assertGreaterEqual(len(scripts), 5, scripts)
        self.assertEqual(scripts[0], 'progress(2,"Előkészítés…")')
        self.assertEqual(scripts[-2:], ['progress(100,"Kész")', "done(" + js_string(location) + ")"])
        percents = []
        for script in scripts[:-1]:
            match = re.fullmatch(r'progress\((0|[1-9][0-9]*),"[^"\\]*"\)', script)
            self.assertIsNotNone(match, script)
            percents.append(int(match.group(1)))
        self.assertEqual(percents, sorted(percents), "progress calls arrive in order")
        self.assertIn(88, percents)
        self.assertIn(94, percents)
        installed = self.unix(run, location)
        self.assertEqual(harness.read_bytes(os.path.join(installed, "Zordelo.exe")), GAME)
        self.assertEqual(harness.read_bytes(os.path.join(installed, "uninstall.exe")), UNINSTALLER)
        entry = run.prefix.reg_query(harness.UNINSTALL_KEY)
        self.assertIsNotNone(entry)
        self.assertEqual(entry["InstallLocation"], ("REG_SZ", location))
        [powershell] = run.records("powershell")  # the shortcut script: start menu only
        self.assertIn("if($false){$t+=Join-Path ([Environment]::GetFolderPath('Desktop'))", powershell["script"])
        self.assertIn("if($true){$t+=Join-Path ([Environment]::GetFolderPath('Programs'))", powershell["script"])

    def test_install_makes_the_shortcut_when_path_lost_powershells_folder(self):
        # PATH holds neither WindowsPowerShell\v1.0 nor any stand-in PowerShell; the shortcut
        # is still made by the PowerShell of the system folder.
        run = self.installer(scenario=[post(cmd="install", dir="C:\\Games", desktop=False, start=True),
                                       "wait done(", "sleep 300", "close"])
        run.prefix.drop_powershell_from_path()
        run.start()
        self.assert_ends(run, 0)
        self.assertEqual(run.scripts()[-1], "done(" + js_string("C:\\Games\\Zordelo") + ")")
        [powershell] = run.records("powershell")
        self.assertEqual((powershell["action"], powershell["exit"]), ("shortcuts", 0))
        self.assertEqual(powershell["exe"].lower(), "c:\\windows\\system32\\windowspowershell\\v1.0\\powershell.exe")
        shortcut = harness.read_shortcut(os.path.join(run.prefix.programs, harness.SHORTCUT_NAME))
        self.assertEqual(shortcut["target"], "C:\\Games\\Zordelo\\Zordelo.exe")
        self.assertFalse(os.path.exists(os.path.join(run.prefix.desktop, harness.SHORTCUT_NAME)))

    def place_game(self, run, folder):
        """Puts the stand-in game into the run's folder as Zordelo.exe."""
        os.makedirs(self.unix(run, folder))
        shutil.copyfile(os.path.join(harness.FIXTURES, "Zordelo.exe"), os.path.join(self.unix(run, folder), "Zordelo.exe"))

    def test_launch_starts_the_game_in_its_folder_and_ends(self):
        run = self.installer(scenario=[post(cmd="launch", dir="C:\\Launch Here")])
        self.place_game(run, "C:\\Launch Here")
        run.start()
        self.assert_ends(run, 0)
        self.assertTrue(run.wait_for_record(lambda r: r.get("tool") == "game", timeout=30, while_running=False))
        [game] = run.records("game")
        self.assertEqual(game["cwd"], "C:\\Launch Here")
        self.assertEqual(game["argv"], ["C:\\Launch Here\\Zordelo.exe"])

    def test_the_game_gets_its_own_default_error_mode(self):
        # Wine passes no error mode on to children, so the game's creation flags are read from
        # Wine's relay trace: the system's default error mode instead of the installer's, which
        # turns the system's error boxes off; no other flag but those for the handle list and the
        # environment block.
        run = self.installer(scenario=[post(cmd="launch", dir="C:\\Launch Here")],
                             extra_env={"WINEDEBUG": "-all,+relay"})
        run.prefix.enable_relay(["CreateProcessW"])
        self.place_game(run, "C:\\Launch Here")
        run.start()
        err = self.assert_ends(run, 0)
        self.assertTrue(run.wait_for_record(lambda r: r.get("tool") == "game", timeout=30, while_running=False))
        starts = [args for _, args in harness.relay_calls_in(err, ["CreateProcessW"])]
        game = [args for args in starts if "Launch Here" in args[0]]
        self.assertEqual(len(game), 1, starts)
        flags = int(game[0][-5], 16)
        # EXTENDED_STARTUPINFO_PRESENT and CREATE_UNICODE_ENVIRONMENT aside
        self.assertEqual(flags & ~(0x00080000 | 0x00000400), 0x04000000, hex(flags))
        # The WebView2 check's reg runs keep the installer's mode.
        self.assertTrue(all(int(args[-5], 16) & 0x04000000 == 0 for args in starts if args not in game), starts)

    def test_launch_without_a_game_still_ends(self):
        run = self.installer(scenario=[post(cmd="launch", dir="C:\\Nothing")]).start()
        self.assert_ends(run, 0)
        self.assertEqual(run.records("game"), [])

    def test_close_during_install_ends_at_once(self):
        # The page's close message, and the system's close request.
        for closing in (post(cmd="close"), "close"):
            with self.subTest(closing=closing):
                run = self.installer(scenario=[post(cmd="install", dir="C:\\Cut"), "wait progress(2,", closing])
                run.start()
                self.assert_ends(run, 0, timeout=60)
                self.assertEqual(run.scripts(), ['progress(2,"Előkészítés…")'], "no done or fail after the end")

    def test_failing_location_reports_fail(self):
        run = self.installer(scenario=[post(cmd="install", dir="C:\\blocker\\sub"), "wait fail(", "close"])
        with open(self.unix(run, "C:\\blocker"), "wb") as f:
            f.write(b"a file where a folder should go")
        run.start()
        self.assert_ends(run, 0)
        scripts = run.scripts()
        self.assertRegex(scripts[-1], r'^fail\("A mappa nem hozható létre: .+ \(os error \d+\)"\)$')
        self.assertFalse(any(s.startswith("done(") for s in scripts))

    def test_install_with_u0000_in_dir_fails_as_an_invalid_name(self):
        # Windows would take the folder as "C:\Games", cut short at U+0000.
        run = self.installer(scenario=[post(cmd="install", dir="C:\\Games\x00\\Zordelo"), "wait fail(", "sleep 500",
                                       "close"])
        run.start()
        self.assert_ends(run, 0)
        [script] = run.scripts()
        self.assertRegex(script, r'^fail\("A mappa nem hozható létre: [^"]+ \(os error 123\)"\)$')
        self.assertFalse(os.path.exists(self.unix(run, "C:\\Games")), "no folder made from the cut-short text")
        self.assertEqual([r for r in run.records("reg") if r["argv"][1:2] != ["query"]], [])
        self.assertEqual(run.records("powershell"), [])

    def test_launch_with_u0000_in_dir_starts_nothing_and_ends(self):
        # The game lies in the folder before U+0000: a host that cut the text there would start it.
        run = self.installer(scenario=[post(cmd="launch", dir="C:\\Launch Here\x00\\elsewhere")])
        self.place_game(run, "C:\\Launch Here")
        run.start()
        self.assert_ends(run, 0)
        self.assertFalse(run.wait_for_record(lambda r: r.get("tool") == "game", timeout=3, while_running=False),
                         "the game in the folder before U+0000 is not started")

    # --- the page stays the page ------------------------------------------------------------------

    LATER_NAVIGATIONS = [
        ("reload", "about:blank"),
        ("link", "https://example.com/"),
        ("script", "https://example.com/other"),
        ("history", "about:blank"),
    ]
    DROPPED = "file:///C:/users/Public/Downloads/level.html"
    NEW_WINDOWS = ["https://example.com/popup", "about:blank"]

    def later_navigation_lines(self):
        return ([f"navigate {kind} {uri}" for kind, uri in self.LATER_NAVIGATIONS] + [f"drop {self.DROPPED}"] +
                [f"newwindow {uri}" for uri in self.NEW_WINDOWS])

    def assert_page_locked(self, run, drop_asks_for_a_window=False):
        navigations = run.runtime_events("navigation")
        self.assertEqual([(n["kind"], n["cancelled"], n["document"]) for n in navigations],
                         [("page", False, 1)] + [(kind, True, 1) for kind, _ in self.LATER_NAVIGATIONS],
                         "the page's own load goes ahead, every later navigation is cancelled")
        self.assertEqual([n["uri"] for n in navigations[1:]], [uri for _, uri in self.LATER_NAVIGATIONS])
        # Every navigation completes, the cancelled ones without success; none of them ends the
        # installer as a failed page load would.
        completed = run.runtime_events("navigation_completed")
        self.assertEqual([(c["id"], c["success"]) for c in completed],
                         [(n["id"], not n["cancelled"]) for n in navigations])
        # A dropped file is no navigation: where external drops cannot be turned off it asks for a
        # new window, which is refused like any other.
        [drop] = run.runtime_events("drop")
        self.assertEqual((drop["uri"], drop["refused"]), (self.DROPPED, not drop_asks_for_a_window))
        asked = ([self.DROPPED] if drop_asks_for_a_window else []) + self.NEW_WINDOWS
        windows = run.runtime_events("new_window")
        self.assertEqual([(w["uri"], w["handled"], w["window_given"], w["opened"]) for w in windows],
                         [(uri, True, False, False) for uri in asked], "handled, and no window opens")

    def test_reload_drop_link_and_new_windows_leave_the_install_in_the_one_page(self):
        run = self.installer(scenario=[
            post(cmd="install", dir="C:\\Locked", desktop=True, start=True),
            "wait progress(2,",
            *self.later_navigation_lines(),
            "wait done(",
            "sleep 300",
            "close",
        ]).start()
        self.installer_window()
        self.assert_ends(run, 0)
        self.assertEqual([r["value"] for r in run.runtime_events("accelerator_keys")], [False])
        self.assertEqual([r["value"] for r in run.runtime_events("external_drop")], [False])
        [navigate] = run.runtime_events("navigate")
        self.assertEqual((navigate["navigation_handlers_before"], navigate["new_window_handlers_before"]), (1, 1))
        self.assertFalse(navigate["settings"]["AreBrowserAcceleratorKeysEnabled"])
        self.assert_page_locked(run)
        executed = run.runtime_events("execute_script")
        self.assertEqual(executed[0]["script"], 'progress(2,"Előkészítés…")')
        self.assertEqual(executed[-1]["script"], "done(" + js_string("C:\\Locked\\Zordelo") + ")")
        self.assertEqual({r["document"] for r in executed}, {1}, "every page call reached the one page")
        self.assertEqual(harness.read_bytes(os.path.join(self.unix(run, "C:\\Locked\\Zordelo"), "Zordelo.exe")), GAME)

    def test_runtime_without_settings3_and_controller4_starts_and_keeps_the_lock(self):
        run = self.installer(
            scenario=[*self.later_navigation_lines(), "sleep 500", "close"],
            extra_env={"ZORDELO_WV2_NO_SETTINGS3": "1", "ZORDELO_WV2_NO_CONTROLLER4": "1"}).start()
        self.installer_window()
        self.assert_ends(run, 0)
        self.assertEqual(run.runtime_events("accelerator_keys"), [])
        self.assertEqual(run.runtime_events("external_drop"), [])
        self.assertEqual(run.runtime_events("scenario")[-1]["line"], "close", "the installer ran to the close request")
        self.assert_page_locked(run, drop_asks_for_a_window=True)

    def pick_in_dialog(self, dialog, folder):
        """Types a folder into a picker's file-name box and confirms it; None cancels."""
        self.xdotool("windowraise", dialog)
        self.xdotool("windowfocus", "--sync", dialog)
        if folder is None:
            self.xdotool("key", "--window", dialog, "Escape")
            return
        _, _, width, height = self.x.window_geometry(dialog)
        self.xdotool("mousemove", "--window", dialog, int(width * 0.65), height - 48)
        self.xdotool("click", 1)
        self.xdotool("type", "--delay", 20, folder)
        self.xdotool("key", "Return")

    def wait_for_pickers(self, count, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pickers = self.windows(PICKER_TITLE)
            if len(pickers) == count:
                return pickers
            time.sleep(0.1)
        self.fail(f"expected {count} folder pickers, saw {len(self.windows(PICKER_TITLE))}")

    def test_two_pickers_each_report_their_pick(self):
        # Two clicks a second apart: under Wine 8, two pickers created at the very same moment
        # can make one CoCreateInstance fail (E_FAIL), and that picker then silently never opens.
        run = self.installer(scenario=[
            post(cmd="browse"), "sleep 1000", post(cmd="browse"), "wait setDir(", "wait setDir(", "sleep 300", "close"])
        for folder in ("C:\\Picks\\One", "C:\\Picks\\ZORDELO"):
            os.makedirs(self.unix(run, folder))
        run.start()
        self.installer_window()
        self.pick_in_dialog(self.wait_for_pickers(2)[-1], "C:\\Picks\\One")
        self.pick_in_dialog(self.wait_for_pickers(1)[0], "C:\\Picks\\ZORDELO")
        self.assert_ends(run, 0)
        self.assertEqual([s for s in run.scripts() if s.startswith("setDir(")],
                         ['setDir("C:\\\\Picks\\\\One\\\\Zordelo")', 'setDir("C:\\\\Picks\\\\ZORDELO")'])

    def test_cancelled_picker_posts_nothing(self):
        run = self.installer(scenario=[
            post(cmd="browse"), "sleep 1000", post(cmd="browse"), "wait setDir(", "sleep 1500", "close"])
        os.makedirs(self.unix(run, "C:\\Picks\\Two"))
        run.start()
        self.installer_window()
        self.pick_in_dialog(self.wait_for_pickers(2)[-1], None)
        self.pick_in_dialog(self.wait_for_pickers(1)[0], "C:\\Picks\\Two")
        self.assert_ends(run, 0)
        self.assertEqual([s for s in run.scripts() if s.startswith("setDir(")],
                         ['setDir("C:\\\\Picks\\\\Two\\\\Zordelo")'])

    # --- unrecoverable errors ---------------------------------------------------------------------

    def test_web_view_failure_outside_the_runtime_is_fatal(self):
        # The runtime runs, but registering the bridge script fails: no failure box for that.
        run = self.installer(extra_env={"ZORDELO_WV2_FAIL": "script"}).start()
        err = self.assert_ends(run, FATAL_EXIT)
        self.assertRegex(err, r"(?m)^webview: bridge script registration failed .+")

    def test_window_failure_is_fatal(self):
        run = self.installer(display=False).start()  # no X display: the system refuses the window
        err = self.assert_ends(run, FATAL_EXIT)
        self.assertRegex(err, r"(?m)^ablak: .+")
        self.assertEqual(run.records("webview2"), [])

    # --- WebView2 check and bootstrap -------------------------------------------------------------

    def test_no_runtime_and_no_curl_shows_the_failure_box(self):
        run = self.installer(runtime_registered=False).start()
        boxes = self.wait_for_windows(TITLE)
        self.assertEqual(len(boxes), 1)
        self.assertEqual(self.x.window_name(boxes[0]), TITLE)
        self.assertIsNone(run.process.poll(), "waits for the box to be dismissed")
        self.assertEqual(run.reg_queries(), QUERIES + QUERIES)
        self.xdotool("windowfocus", "--sync", boxes[0])
        self.xdotool("key", "Return")
        self.assert_ends(run, 1, timeout=30)
        self.assertEqual(run.records("webview2"), [], "no web view, so no installer window was made")
        self.assertEqual(run.records("bootstrapper"), [])

    def test_download_and_bootstrapper_provide_the_runtime(self):
        run = self.installer(runtime_registered=False, curl=True, scenario=["sleep 500", "close"]).start()
        self.installer_window()
        self.assert_ends(run, 0)
        target = self.temp_folder(run) + BOOTSTRAPPER
        [curl] = run.records("curl")
        # The existing arguments in their order, then the time limits. The stand-in only records
        # them: only the real curl.exe enforces them.
        self.assertEqual(curl["argv"][1:], ["-L", "-s", "-o", target, DOWNLOAD_ADDRESS, *DOWNLOAD_LIMITS])
        [bootstrapper] = run.records("bootstrapper")
        self.assertEqual(bootstrapper["exe"], target)
        self.assertEqual(bootstrapper["argv"][1:], ["/silent", "/install"])
        # First check: nothing anywhere; second: the per-user key that the bootstrapper wrote.
        self.assertEqual(run.reg_queries(), QUERIES + QUERIES)
        order = [r["tool"] for r in run.records() if r["tool"] in ("curl", "bootstrapper", "webview2")]
        self.assertEqual(order[:3], ["curl", "bootstrapper", "webview2"])
        self.assertTrue(os.path.isfile(self.unix(run, target)), "the downloaded bootstrapper stays")

    def test_a_bootstrapper_that_leaves_a_child_running_still_shows_the_window(self):
        # The real bootstrapper can leave its updater running with our pipes as its output; the
        # stand-in leaves a child for 300 s. The window must come once the bootstrapper has ended.
        run = self.installer(runtime_registered=False, curl=True, scenario=["sleep 500", "close"],
                             extra_env={"ZORDELO_BOOTSTRAP_LINGER": "300"}).start()
        self.installer_window(timeout=90)
        self.assert_ends(run, 0)
        children = run.records("bootstrapper-child")
        self.assertEqual([c["event"] for c in children], ["start"], "the child still runs")
        self.assertEqual(run.reg_queries(), QUERIES + QUERIES)

    def test_old_bootstrapper_runs_when_the_download_fails(self):
        # No curl.exe, but a bootstrapper from an earlier run lies in the temporary folder; it
        # registers only the absent-runtime marker, so the runtime stays missing: it is looked for
        # again and again for two minutes before the box comes.
        run = self.installer(runtime_registered=False, extra_env={"ZORDELO_BOOTSTRAP_VERSION": "0.0.0.0"})
        target = self.temp_folder(run) + BOOTSTRAPPER
        shutil.copyfile(os.path.join(harness.FIXTURES, "standin_bootstrapper.exe"), self.unix(run, target))
        run.start()
        self.assertTrue(run.wait_for_record(lambda r: r.get("tool") == "bootstrapper"))
        ran = time.monotonic()
        self.assertTrue(harness.wait_until(lambda: len(run.reg_queries()) >= 4 * len(QUERIES), 60),
                        "the runtime is looked for again after the bootstrapper has run")
        self.assertEqual(self.windows(TITLE), [], "no box while the wait lasts")
        boxes = self.wait_for_windows(TITLE, timeout=200)
        waited = time.monotonic() - ran
        self.assertEqual(len(boxes), 1)
        self.assertGreater(waited, 100, "the box came only after the wait")
        self.xdotool("windowfocus", "--sync", boxes[0])
        self.xdotool("key", "Return")
        self.assert_ends(run, 1, timeout=30)
        [bootstrapper] = run.records("bootstrapper")
        self.assertEqual(bootstrapper["argv"][1:], ["/silent", "/install"])
        queries = run.reg_queries()
        self.assertEqual(queries, QUERIES * (len(queries) // len(QUERIES)), "whole checks, each of the three keys")
        self.assertEqual(run.records("webview2"), [])

    def test_a_runtime_registered_after_the_bootstrapper_has_ended_still_shows_the_window(self):
        # The stand-in bootstrapper ends at once and has a child of its own register the runtime
        # three seconds later, as the real one run with /silent /install has been seen to do.
        run = self.installer(runtime_registered=False, curl=True, scenario=["sleep 500", "close"],
                             extra_env={"ZORDELO_BOOTSTRAP_DELAY": "3"}).start()
        self.installer_window(timeout=90)
        self.assert_ends(run, 0)
        [bootstrapper] = run.records("bootstrapper")
        self.assertEqual(bootstrapper["argv"][1:], ["/silent", "/install"])
        order = [r.get("event") or r["tool"] for r in run.records() if r["tool"] in ("bootstrapper", "bootstrapper-child")
                 or r.get("event") == "environment"]
        self.assertEqual(order, ["bootstrapper", "start", "registered", "environment"])
        queries = run.reg_queries()
        # The first check, then at least one after the bootstrapper that still found nothing,
        # then the one that found the per-user key.
        self.assertGreaterEqual(len(queries), 3 * len(QUERIES), queries)
        self.assertEqual(queries, QUERIES * (len(queries) // len(QUERIES)))

    # --- a runtime that is there but cannot be used ----------------------------------------------

    def failure_box_beside_the_window(self, run):
        """The failure box that shows while the installer window is already there (both carry the
        installer's title; the box is the smaller one)."""
        found = harness.wait_until(
            lambda: [w for w in self.windows(TITLE) if self.x.window_geometry(w)[2] < 800], 60) or []
        seen = [(w, self.x.window_geometry(w)) for w in self.windows(TITLE)]
        if len(found) != 1:
            self.fail(f"one failure box; windows {seen}\n" + self.run_report(run))
        self.assertIsNone(run.process.poll(), "waits for the box to be dismissed")
        return found[0]

    def dismiss(self, box):
        self.xdotool("windowfocus", "--sync", box)
        self.xdotool("key", "--window", box, "Return")

    def assert_failure_box(self, run, diagnostic):
        self.dismiss(self.failure_box_beside_the_window(run))
        err = self.assert_ends(run, 1, timeout=30)
        self.assertRegex(err, r"(?m)^webview: " + diagnostic)
        return err

    def test_a_runtime_that_cannot_be_used_gets_the_failure_box(self):
        # A runtime version folder without the library.
        no_library = os.path.join(tempfile.mkdtemp(prefix="zordelo-no-runtime-"), "120.0.2210.91")
        os.makedirs(no_library)
        self.addCleanup(shutil.rmtree, os.path.dirname(no_library), True)
        cases = [
            # The check finds "pv", but the lookup finds no runtime library: no EBWebView value.
            ("lookup", {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": None}, r"finding the WebView2 runtime failed .+0x80070002"),
            ("library", {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": harness.unix_to_windows_z(no_library)},
             r"LoadLibrary .+EmbeddedBrowserWebView\.dll failed"),
        ]
        for name, env, diagnostic in cases:
            with self.subTest(name):
                run = self.installer(extra_env=env).start()
                self.assert_failure_box(run, diagnostic)
                self.assertEqual(run.runtime_events("environment"), [])

    def test_creation_failing_twice_gets_the_failure_box(self):
        cases = [
            ("environment", 2, 0, r"environment creation failed \(HRESULT 0x80004005\)"),
            ("controller", 2, 2, r"controller creation failed \(HRESULT 0x80004005\)"),
            # The user data folder is held by a browser process of another runtime version.
            ("controller-invalid-state", 1, 1, r"controller creation failed \(HRESULT 0x8007139F\)"),
        ]
        for fail, environments, controllers, diagnostic in cases:
            with self.subTest(fail):
                run = self.installer(extra_env={"ZORDELO_WV2_FAIL": fail}).start()
                self.assert_failure_box(run, diagnostic)
                self.assertEqual(len(run.runtime_events("environment")), environments)
                self.assertEqual(len(run.runtime_events("controller")), controllers)
                self.assertEqual(run.runtime_events("navigate"), [])

    def test_creation_failing_once_shows_the_window(self):
        for fail in ("environment-once", "controller-once"):
            with self.subTest(fail):
                run = self.installer(scenario=["sleep 500", "close"], extra_env={"ZORDELO_WV2_FAIL": fail}).start()
                self.installer_window()
                self.assert_ends(run, 0)
                self.assertEqual([e["result"] for e in run.runtime_events("environment")][-1], "0x00000000")
                self.assertEqual(len(run.runtime_events("environment")), 2, "the second from a fresh environment")
                self.assertEqual(len(run.runtime_events("navigate")), 1)

    def test_a_creation_that_never_completes_can_still_be_closed(self):
        run = self.installer(extra_env={"ZORDELO_WV2_FAIL": "controller-hang"}).start()
        window = self.installer_window()
        self.assertTrue(run.wait_for_record(lambda r: r.get("event") == "controller"))
        [controller] = run.runtime_events("controller")
        self.assertEqual(controller["result"], "hang")
        self.send_close_request(window)
        self.assert_ends(run, 0, timeout=15)
        self.assertEqual(run.runtime_events("navigate"), [])

    def test_a_page_that_does_not_load_gets_the_failure_box(self):
        run = self.installer(extra_env={"ZORDELO_WV2_FAIL": "page"}).start()
        self.assert_failure_box(run, "the page did not load")
        [completed] = run.runtime_events("navigation_completed")
        self.assertFalse(completed["success"])

    # --- a process of the runtime fails -----------------------------------------------------------

    def test_browser_failure_mid_install_shows_the_outcome_on_a_new_page(self):
        location = "C:\\Crash\\Zordelo"
        run = self.installer(scenario=[
            post(cmd="install", dir="C:\\Crash", desktop=True, start=True),
            "wait progress(2,",
            "processfailed 0",
            "wait done(",
            "sleep 300",
            "close",
        ]).start()
        self.installer_window()
        self.assert_ends(run, 0)
        # The install was not disturbed.
        installed = self.unix(run, location)
        self.assertEqual(harness.read_bytes(os.path.join(installed, "Zordelo.exe")), GAME)
        self.assertIsNotNone(run.prefix.reg_query(harness.UNINSTALL_KEY))
        # The dead web view was closed, a second one made, and the outcome called in its page once
        # that had loaded; nothing was evaluated in a web view without its page.
        [failed] = run.runtime_events("process_failed")
        self.assertEqual((failed["kind"], failed["view"]), (0, 1))
        self.assertEqual([c["view"] for c in run.runtime_events("close")], [1])
        self.assertEqual([n["view"] for n in run.runtime_events("navigate")], [1, 2])
        executed = run.runtime_events("execute_script")
        self.assertEqual([e["closed"] for e in executed], [False] * len(executed))
        self.assertEqual(executed[0]["script"], 'progress(2,"Előkészítés…")')
        self.assertEqual([(e["script"], e["document"]) for e in executed if e["view"] == 2],
                         [("done(" + js_string(location) + ")", 1)])
        self.assertLess(run.position("navigation_completed", view=2), run.position("execute_script", view=2))

    def test_browser_failure_mid_install_without_a_new_web_view_shows_the_box(self):
        # The install fails (a file where its folder should go) while the browser process is
        # gone, and no new web view can be made: the box tells it, and the exit code is 1.
        run = self.installer(scenario=[
            post(cmd="install", dir="C:\\blocker\\sub"),
            "wait progress(2,",
            "processfailed 0",
        ], extra_env={"ZORDELO_WV2_FAIL": "environment-later"})
        with open(self.unix(run, "C:\\blocker"), "wb") as f:
            f.write(b"a file where a folder should go")
        run.start()
        self.installer_window()
        self.assert_failure_box(run, r"environment creation failed \(HRESULT 0x80004005\)")
        self.assertEqual([e["result"] for e in run.runtime_events("environment")],
                         ["0x00000000", "0x80004005", "0x80004005"])
        self.assertFalse(any(e["script"].startswith("fail(") for e in run.runtime_events("execute_script")))

    def test_renderer_failure_without_an_install_shows_the_page_again(self):
        # The scenario stays playing, so that the new page does not start it over.
        run = self.installer(scenario=["processfailed 1", "sleep 60000"]).start()
        window = self.installer_window()
        self.assertTrue(run.wait_for_record(lambda r: r.get("event") == "navigation_completed" and r.get("view") == 2))
        self.assertIsNone(run.process.poll(), "the installer goes on with the new page")
        self.send_close_request(window)
        self.assert_ends(run, 0)
        self.assertEqual([c["view"] for c in run.runtime_events("close")], [1])
        self.assertEqual(run.scripts(), [], "no outcome to show")

    # --- the environment the runtime, the tools and the game get ----------------------------------

    def test_the_background_colour_reaches_the_runtime_but_not_a_tool_or_the_game(self):
        location = "C:\\Colour\\Zordelo"
        run = self.installer(scenario=[
            post(cmd="install", dir="C:\\Colour", desktop=True, start=True),
            "wait done(",
            post(cmd="launch", dir=location),
        ]).start()
        self.assert_ends(run, 0)
        self.assertTrue(run.wait_for_record(lambda r: r.get("tool") == "game", timeout=30, while_running=False))
        [environment] = run.runtime_events("environment")
        [controller] = run.runtime_events("controller")
        self.assertEqual((environment["background_env"], controller["background_env"]), ("FF05070A", "FF05070A"))
        [powershell] = run.records("powershell")
        self.assertEqual(powershell["env"], {BACKGROUND_VARIABLE: None})
        [game] = run.records("game")
        self.assertEqual(game["env"], {BACKGROUND_VARIABLE: None})

    def test_silent_mode_runs_no_provisioning_tool(self):
        run = self.installer(runtime_registered=False, curl=True).start("--silent", "C:\\Quiet")
        self.assert_ends(run, 0)
        self.assertFalse(any("EdgeUpdate" in arg for r in run.records("reg") for arg in r["argv"]))
        self.assertEqual(run.records("curl"), [])
        self.assertEqual(run.records("bootstrapper"), [])
        self.assertEqual(run.records("webview2"), [])
        self.assertTrue(os.path.isfile(os.path.join(self.unix(run, "C:\\Quiet\\Zordelo"), "Zordelo.exe")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
