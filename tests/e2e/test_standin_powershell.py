"""The stand-in powershell.exe that the end-to-end suites put where Windows keeps PowerShell: it
carries out exactly the installer's shortcut script and the uninstaller's shortcut-removal script
(shortcuts made and deleted in Wine's Desktop and Start-menu Programs folders) and refuses every
other script."""
import base64
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import FIXTURES, Prefix  # noqa: E402
from test_silent_install import shortcut_script  # noqa: E402

POWERSHELL = os.path.join(FIXTURES, "powershell.exe")
REMOVAL = ("foreach($d in 'Desktop','Programs'){ Remove-Item -Force -ErrorAction SilentlyContinue "
           "(Join-Path ([Environment]::GetFolderPath($d)) 'Zordeló.lnk') }")


def encoded(script):
    return base64.b64encode(script.encode("utf-16-le")).decode("ascii")


class StandinPowerShell(unittest.TestCase):
    def setUp(self):
        self.p = Prefix()
        self.addCleanup(self.p.close)
        self.desktop_lnk = os.path.join(self.p.desktop, harness.SHORTCUT_NAME)
        self.programs_lnk = os.path.join(self.p.programs, harness.SHORTCUT_NAME)

    def powershell(self, script):
        return self.recorded_run(["-NoProfile", "-ExecutionPolicy", "Bypass", "-EncodedCommand", encoded(script)])

    def recorded_run(self, args):
        """Exit code and the log line of one run."""
        before = len(self.p.standin_log())
        r = self.p.run(POWERSHELL, args)
        log = self.p.standin_log()
        self.assertEqual(len(log), before + 1, f"the stand-in's record after one run (exit {r.returncode}, "
                                               f"stderr {r.stderr[-300:]!r})")
        return r.returncode, log[-1]

    def install_game(self, folder):
        os.makedirs(folder)
        with open(os.path.join(folder, "Zordelo.exe"), "wb") as f:
            f.write(harness.read_bytes(harness.game_input()))

    def test_shortcut_script_makes_the_wanted_shortcuts_with_their_four_properties(self):
        folder = os.path.join(self.p.drive_c, "Games", "O'Brien és Társa", "Zordelo")
        self.install_game(folder)
        location = self.p.to_windows(folder)
        exe = location + "\\Zordelo.exe"
        for desktop, start in ((False, False), (False, True), (True, True)):
            with self.subTest(desktop=desktop, start=start):
                code, log = self.powershell(shortcut_script(location, exe, desktop, start))
                self.assertEqual((code, log["action"]), (0, "shortcuts"))
                self.assertEqual(os.path.exists(self.desktop_lnk), desktop)
                self.assertEqual(os.path.exists(self.programs_lnk), start)
        for lnk in (self.desktop_lnk, self.programs_lnk):
            info = harness.read_shortcut(lnk)
            self.assertEqual(info["target"], exe)
            self.assertEqual(info["working_dir"], location)
            self.assertEqual((info["icon_location"], info["icon_index"]), (exe, 0))
            self.assertEqual(info["description"], "Zordeló")

    def test_removal_script_deletes_both_shortcuts_and_ignores_missing_ones(self):
        folder = os.path.join(self.p.drive_c, "Zordelo")
        self.install_game(folder)
        location = self.p.to_windows(folder)
        self.assertEqual(self.powershell(shortcut_script(location, location + "\\Zordelo.exe", True, True))[0], 0)
        os.chmod(self.desktop_lnk, 0o444)
        code, log = self.powershell(REMOVAL)
        self.assertEqual((code, log["action"], log["script"]), (0, "remove", REMOVAL))
        self.assertFalse(os.path.exists(self.desktop_lnk))
        self.assertFalse(os.path.exists(self.programs_lnk))
        self.assertEqual(self.powershell(REMOVAL)[0], 0)  # nothing left to remove

    def test_any_other_script_is_recorded_and_refused(self):
        location = "C:\\Zordelo"
        good = shortcut_script(location, location + "\\Zordelo.exe", True, False)
        others = [
            "Write-Output hello",
            "",
            good + " ",
            good.replace("$true", "1", 1),
            good.replace("'Zordeló.lnk'", "'Zordelo.lnk'", 1),
            good.replace("TargetPath='C:\\Zordelo\\Zordelo.exe'", "TargetPath='C:\\Zordelo\\Other.exe'"),
            shortcut_script("C:\\O'Brien", "C:\\O'Brien\\Zordelo.exe").replace("O''Brien", "O'Brien"),
            REMOVAL.replace("Programs", "Startup"),
        ]
        for script in others:
            with self.subTest(script=script[:60]):
                code, log = self.powershell(script)
                self.assertEqual((code, log["action"], log["script"]), (1, "refused", script))
        self.assertFalse(os.path.exists(self.desktop_lnk))
        code, log = self.recorded_run(["-Command", "Get-Date"])
        self.assertEqual((code, log["action"]), (1, "refused"))


class StandinRecord(unittest.TestCase):
    """The record that every stand-in appends its line to (tests/fixtures/fixture_log.h), seen
    through the PowerShell stand-in with the removal script."""

    def setUp(self):
        self.p = Prefix()
        self.addCleanup(self.p.close)
        self.args = ["-NoProfile", "-ExecutionPolicy", "Bypass", "-EncodedCommand", encoded(REMOVAL)]

    def test_a_record_held_by_another_process_is_waited_for(self):
        # Another stand-in holds the record for as long as one write takes; on a loaded machine
        # that can be seconds. Here a holder keeps it for five.
        with open(self.p.log_path, "wb"):
            pass
        holder = self.p.start(os.path.join(FIXTURES, "file_holder.exe"), [self.p.to_windows(self.p.log_path), "5"])
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        # held once a second holder can no longer open it (exit 1); no cmd, so no path is read as code
        held = harness.wait_until(lambda: self.p.run(os.path.join(FIXTURES, "file_holder.exe"),
                                                     [self.p.to_windows(self.p.log_path), "0"]).returncode == 1, 60)
        self.assertTrue(held, "file_holder.exe did not take the record")
        r = self.p.run(POWERSHELL, self.args)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        log = self.p.standin_log()
        self.assertEqual([(e["tool"], e["action"]) for e in log], [("powershell", "remove")])
        self.assertEqual(holder.wait(timeout=60), 0)

    def test_a_line_still_being_written_is_not_read(self):
        # A test reads the record while programs append to it; a reader can see one write half
        # done. Seen once: the web view stand-in's line cut inside a string.
        with open(self.p.log_path, "wb") as f:
            f.write(b'{"tool":"curl"}\n{"tool":"webview2","event":"navi')
        self.assertEqual(self.p.standin_log(), [{"tool": "curl"}])
        with open(self.p.log_path, "ab") as f:
            f.write(b'gate"}\n')
        self.assertEqual(self.p.standin_log(), [{"tool": "curl"}, {"tool": "webview2", "event": "navigate"}])

    def test_a_line_that_cannot_be_appended_is_reported_beside_the_record(self):
        # The record's name is taken by a folder: the line goes to a file of its own beside it
        # and to the stand-in's standard error, and reading the record fails with it.
        self.p.log_path = os.path.join(self.p.root, "record-folder")
        os.mkdir(self.p.log_path)
        r = self.p.run(POWERSHELL, self.args)
        self.assertEqual(r.returncode, 0, "the stand-in still does its work")
        self.assertIn(b"fixture_log: could not append to " + self.p.to_windows(self.p.log_path).encode(), r.stderr)
        self.assertEqual(len(self.p.unwritten_records()), 1)
        with self.assertRaisesRegex(AssertionError, r"a stand-in could not record its run: .*\"tool\":\"powershell\""):
            self.p.standin_log()


if __name__ == "__main__":
    unittest.main()
