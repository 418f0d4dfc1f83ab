"""scripts/wine-run.sh, the CTest emulator of the Windows tests: it keeps the prefix's wineserver
until --stop, and when a program fails without writing anything it says how it ended and what its
server was doing, so that a run that fails that way can be understood from CTest's log alone."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

WINE_RUN = os.path.join(harness.SOURCE, "scripts", "wine-run.sh")


class WineRun(unittest.TestCase):
    def setUp(self):
        template = harness.ensure_template()
        os.makedirs(harness.RUNS, exist_ok=True)
        self.state = tempfile.mkdtemp(prefix="wine-run-", dir=harness.RUNS)
        self.addCleanup(shutil.rmtree, self.state, True)
        harness.clone_tree(template, os.path.join(self.state, "prefix"))
        for name in os.listdir(template):
            if name.endswith(".reg"):
                os.remove(os.path.join(self.state, "prefix", name))
                shutil.copy2(os.path.join(template, name), os.path.join(self.state, "prefix", name))
        self.addCleanup(self.run_script, "--stop", self.state)

    def run_script(self, *args, timeout=300):
        env = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        return subprocess.run([WINE_RUN, *args], cwd=self.state, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)

    def report(self, r):
        m = re.search(r"wine-run\.sh: cmd /c exit 3 ended with exit status 3 after \d+ ms and wrote nothing\.\n"
                      r"  wineserver of (.*): (.*) before the program started; now (.*)\.\n", r.stderr)
        self.assertIsNotNone(m, r.stderr)
        self.assertEqual(m.group(1), os.path.join(self.state, "prefix"))
        return m.group(2), m.group(3)

    def test_a_silent_failure_is_reported_with_its_server(self):
        r = self.run_script(self.state, "cmd", "/c", "exit 3")
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stdout, "")
        before, now = self.report(r)
        started = re.fullmatch(r"started for it \(pid (\d+)\)", before)
        self.assertIsNotNone(started, before)
        self.assertEqual(now, f"running (pid {started.group(1)})", "the server is kept")

        r = self.run_script(self.state, "cmd", "/c", "exit 3")
        before, now = self.report(r)
        self.assertEqual(before, f"already running (pid {started.group(1)})")
        self.assertEqual(now, f"running (pid {started.group(1)})")

        self.assertEqual(self.run_script("--stop", self.state).returncode, 0)
        r = self.run_script(self.state, "cmd", "/c", "exit 3")
        before, _ = self.report(r)
        self.assertRegex(before, r"^started for it \(pid \d+\)$")
        self.assertNotEqual(before, f"started for it (pid {started.group(1)})", "--stop ended the first server")

    def test_output_and_success_pass_through_without_a_report(self):
        cases = [
            (("cmd", "/c", "echo out& echo err>&2& exit 4"), 4, "out", "err"),
            (("cmd", "/c", "echo fine"), 0, "fine", ""),
            (("cmd", "/c", "exit 0"), 0, "", ""),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = self.run_script(self.state, *args)
                self.assertEqual(r.returncode, status)
                self.assertEqual(r.stdout.replace("\r\n", "\n").strip(), out)
                self.assertEqual(r.stderr.replace("\r\n", "\n").strip(), err)

    def test_a_process_left_behind_does_not_hold_the_callers_output(self):
        # Wine's desktop and console helpers keep the standard error of the program that started
        # them for as long as the desktop lives; a child that inherits both outputs and sleeps
        # stands in for them. The caller's pipes must close when the program ends, with all that
        # it wrote, long before the child's 600 s are over.
        lingering = os.path.join(harness.FIXTURES, "lingering.exe")
        r = self.run_script(self.state, lingering, "7", "300000", "70000", "600", timeout=240)
        self.assertEqual(r.returncode, 7)
        self.assertRegex(r.stdout, r"^child=\d+\n")
        self.assertEqual(r.stdout.split("\n", 1)[1], "o" * 300000)
        self.assertEqual(r.stderr, "e" * 70000)


if __name__ == "__main__":
    unittest.main(verbosity=2)
