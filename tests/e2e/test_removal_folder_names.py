"""The uninstaller's deferred removal under Wine with install folders whose names cmd would read
as something else: each is installed by `setup.exe --silent` and removed by
`uninstall.exe --silent`, beside decoy folders with a saved game that must stay byte for byte.

The prefix is set up as a hostile Windows would be: HKCU\\Software\\Microsoft\\Command Processor
holds DelayedExpansion=1 and an AutoRun command that leaves a file behind, and a ping.exe that
records any start lies in the temporary folder, where the removal's cmd runs. Wine 8's cmd
ignores both registry values, so windows_cmd_front.exe stands in the system folder as cmd.exe:
it records what it was given, runs the AutoRun command and turns delayed expansion on the way
Windows' cmd does unless its switches say otherwise, and hands the rest to Wine's cmd."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import FIXTURES, SETUP, UNINSTALL, UNINSTALL_KEY, Prefix, wait_until  # noqa: E402

REMOVAL_WAIT = 30  # seconds within which every deferred removal must have happened
COMMAND_PROCESSOR = r"HKCU\Software\Microsoft\Command Processor"
SAVE = b"level 7, 1234 gold\r\n"


def decoys(user):
    """Each install folder name with the folder that a wrong reading of it names: %USERNAME%
    expanded, %% read as a batch file reads it, !PATH! without its marks, the text before &, the
    caret taken as an escape, the lone % dropped."""
    return {
        "%USERNAME%": user,
        "%%": "%",
        "!PATH!": "PATH",
        "Tom & Jerry": "Tom",
        "a^b (x86)": "ab (x86)",
        "100% k\u00e9sz": "100 k\u00e9sz",
    }


def files_under(folder):
    """{relative path: bytes} of every file at and below folder."""
    out = {}
    for dirpath, _, filenames in os.walk(folder):
        for name in filenames:
            full = os.path.join(dirpath, name)
            out[os.path.relpath(full, folder)] = harness.read_bytes(full)
    return out


class HostileFolderNames(unittest.TestCase):
    def test_each_install_folder_goes_and_every_decoy_stays(self):
        p = Prefix()
        self.addCleanup(p.close)
        p.plant_system_tool("cmd.exe", fixture="windows_cmd_front.exe")
        for value, kind, data in (("DelayedExpansion", "REG_DWORD", "1"),
                                  ("AutoRun", "REG_SZ", r"echo autorun> C:\autorun-trace.txt")):
            r = p.wine_tool("reg", "add", COMMAND_PROCESSOR, "/v", value, "/t", kind, "/d", data, "/f")
            self.assertEqual(r.returncode, 0, r)
        temp = os.path.join(p.profile, "Temp")
        shutil.copyfile(os.path.join(FIXTURES, "planted.exe"), os.path.join(temp, "ping.exe"))
        games = os.path.join(p.drive_c, "Games")
        names = decoys(p.user)
        for decoy in names.values():
            os.makedirs(os.path.join(games, decoy, "Zordelo"))
            with open(os.path.join(games, decoy, "Zordelo", "save.dat"), "wb") as f:
                f.write(SAVE)

        installed = {}
        for name in names:
            r = p.run(SETUP, ["--silent", "C:\\Games\\" + name])
            self.assertEqual(r.returncode, 0, (name, r))
            folder = os.path.join(games, name, "Zordelo")
            self.assertEqual(sorted(os.listdir(folder)), ["Zordelo.exe", "uninstall.exe"], name)
            installed[name] = folder

        # An uninstaller in a folder of another name deletes its two files by name, the folder
        # text twice in one command; its decoy holds files of those names.
        two_files = os.path.join(games, "two", "%USERNAME%")
        os.makedirs(two_files)
        shutil.copyfile(UNINSTALL, os.path.join(two_files, "uninstall.exe"))
        shutil.copyfile(os.path.join(FIXTURES, "Zordelo.exe"), os.path.join(two_files, "Zordelo.exe"))
        with open(os.path.join(two_files, "readme.txt"), "wb") as f:
            f.write(b"stays\r\n")
        two_files_decoy = os.path.join(games, "two", p.user)
        os.makedirs(two_files_decoy)
        for name in ("Zordelo.exe", "uninstall.exe", "save.dat"):
            with open(os.path.join(two_files_decoy, name), "wb") as f:
                f.write(SAVE + name.encode())

        p.clear_standin_log()
        kept = files_under(games)
        before = p.snapshot()
        for name, folder in installed.items():
            r = p.run(os.path.join(folder, "uninstall.exe"), ["--silent"])
            self.assertEqual(r.returncode, 0, (name, r))
            self.assertTrue(os.path.isdir(folder), f"{name}: still there right after the exit (the delay)")
        r = p.run(os.path.join(two_files, "uninstall.exe"), ["--silent"])
        self.assertEqual(r.returncode, 0, r)

        for name, folder in installed.items():
            self.assertTrue(wait_until(lambda: not os.path.lexists(folder), REMOVAL_WAIT), f"{name}: folder gone")
            self.assertEqual(os.listdir(os.path.dirname(folder)), [], name)
        self.assertTrue(wait_until(lambda: sorted(os.listdir(two_files)) == ["readme.txt"], REMOVAL_WAIT),
                        sorted(os.listdir(two_files)))

        # Every decoy byte for byte, and nothing else on C: or in the registry touched but the
        # install folders, the two files and the uninstall entry.
        gone_files = [os.path.join(name, "Zordelo") for name in names] + [
            os.path.join("two", "%USERNAME%", n) for n in ("Zordelo.exe", "uninstall.exe")]
        self.assertEqual(files_under(games), {k: v for k, v in kept.items()
                                              if not k.startswith(tuple(g + os.sep for g in gone_files))
                                              and k not in gone_files})
        removed = sorted(k for k in before["files"] for g in gone_files
                         if k == os.path.join("Games", g) or k.startswith(os.path.join("Games", g) + os.sep))
        self.assertEqual(harness.snapshot_changes(before, p.snapshot()),
                         {"files_added": [], "files_removed": removed, "files_changed": [], "keys_added": [],
                          "keys_removed": [("user", UNINSTALL_KEY.split("\\", 1)[1])], "keys_changed": []})
        self.assertFalse(os.path.exists(os.path.join(p.drive_c, "autorun-trace.txt")), "AutoRun did not run")

        log = p.standin_log()
        self.assertEqual([e for e in log if e["tool"] == "planted"], [], "the ping.exe in the temporary folder")
        cmds = [e for e in log if e["tool"] == "cmd"]
        self.assertEqual(len(cmds), len(installed) + 1, cmds)
        for e in cmds:
            self.assertEqual(e["cwd"].rstrip("\\"), f"C:\\users\\{p.user}\\Temp", e)


if __name__ == "__main__":
    unittest.main(verbosity=2)
