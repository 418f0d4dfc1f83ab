"""scripts/wine-run.sh, the CTest emulator of the Windows tests: it keeps the prefix's wineserver
until --stop, and when a program fails without writing anything it says how it ended and what its
server was doing, so that a run that fails that way can be understood from CTest's log alone."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

WINE_RUN = os.path.join(harness.SOURCE, "scripts", "wine-run.sh")


class StateFolder(unittest.TestCase):
    """Each test has a state folder of its own with a clone of the test prefix, as CTest gives."""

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

    def run_script(self, *args, timeout=300, env=None):
        env = {**{k: v for k, v in os.environ.items() if not k.startswith("WINE")}, **(env or {})}
        return subprocess.run([WINE_RUN, *args], cwd=self.state, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)


class WineRun(StateFolder):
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


class Preloader(unittest.TestCase):
    """Every Windows process starts through Wine's preloader, a program started by another one too.
    The preloader reserves the address ranges that Wine needs before anything else is mapped.
    Without it Wine's loader (at 0x7d000000) reserves them only after the C library's heap has
    been placed at a random point in the gigabyte above the loader, which holds the shared user
    data page at 0x7ffe0000: about one start in a few thousand then fails ("failed to map the
    shared user data"), and a tool that an installer runs is quietly missing."""

    def test_programs_and_their_children_run_under_the_preloader(self):
        p = harness.Prefix()
        self.addCleanup(p.close)
        held = os.path.join(p.scratch, "held.txt")
        with open(held, "w") as f:
            f.write("held")
        holder = os.path.join(harness.FIXTURES, "file_holder.exe")
        p.start(os.path.join(harness.FIXTURES, "launcher.exe"), [p.to_windows(holder)],
                env={"ZORDELO_LAUNCH_CMDLINE": f'"{p.to_windows(holder)}" "{p.to_windows(held)}" 60'})

        def programs():
            found = {}
            for pid, command in harness.wine_processes(p.prefix):
                name = "launcher" if "launcher.exe" in command else "holder" if "file_holder.exe" in command else None
                if name:
                    found[name] = pid
            return found if len(found) == 2 else None

        found = harness.wait_until(programs, 60)
        self.assertIsNotNone(found, harness.wine_processes(p.prefix))
        processes = harness.wine_processes(p.prefix)
        for pid, command in processes:
            if "wineserver" in command:
                continue
            with self.subTest(command=command):
                try:
                    exe = os.readlink(f"/proc/{pid}/exe")
                except OSError:
                    continue  # ended meanwhile
                self.assertTrue(os.path.basename(exe).startswith("wine64-preloader"),
                                f"{command} runs as {exe}; Debian's package wine64-preloader is missing?")
        self.assertTrue({pid for pid, _ in processes} >= set(found.values()), processes)


def desktops_and_holders(prefix):
    """The command lines of the prefix's running desktops (explorer /desktop) and desktop holders."""
    return [c for _, c in harness.wine_processes(prefix) if "explorer.exe /desktop" in c or c.endswith(" hold")]


class DesktopStaysOpen(StateFolder):
    """A desktop made ready for a program on a screen stays open after the program that made it
    ready has ended, until the next program has a window on it. The wineserver closes a desktop
    one second after its last program other than explorer ends; the next program would then start
    a desktop of its own and wait only ten seconds for it, which a busy machine does not always
    meet. Once that program has a window, the desktop ends with it: two Wine desktops on one
    screen take each other's windows."""

    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)

    def assert_desktop_and_holder(self, prefix, what):
        time.sleep(4)  # well past the server's one second
        running = desktops_and_holders(prefix)
        self.assertEqual(len([c for c in running if "explorer.exe /desktop" in c]), 1, f"{what}: {running}")
        self.assertEqual(len([c for c in running if c.endswith(" hold")]), 1, f"{what}: {running}")

    def test_wine_run_keeps_the_desktop_of_one_holder(self):
        ready = {"DISPLAY": self.x.display,
                 "ZORDELO_DESKTOP_READY": os.path.join(harness.FIXTURES, "desktop_ready.exe")}
        for run in range(2):
            r = self.run_script(self.state, "cmd", "/c", "exit 0", env=ready)
            self.assertEqual((r.returncode, r.stderr), (0, ""))
            self.assert_desktop_and_holder(os.path.join(self.state, "prefix"), f"after run {run}")

    def test_harness_keeps_the_desktop_until_a_program_has_a_window(self):
        with harness.Prefix(display=self.x.display) as p:
            for round in range(2):
                p.keep_wineserver()
                self.assert_desktop_and_holder(p.prefix, f"round {round}, made ready")
                r = p.run(os.path.join(harness.FIXTURES, "installer_window_probe.exe"))
                self.assertEqual(r.returncode, 0, r)
                ended = harness.wait_until(lambda: not desktops_and_holders(p.prefix), 30, step=0.5)
                self.assertTrue(ended, f"round {round}: the desktop ends with the program that had a window: "
                                f"{desktops_and_holders(p.prefix)}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
