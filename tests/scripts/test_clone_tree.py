"""scripts/clone-tree.sh, which clones the Wine prefixes of the tests: hard links on one file system,
a real copy across file systems (a /tmp or build folder of its own), and a clear failure otherwise.
The cases across file systems mount a tmpfs in a private mount namespace (root only)."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "clone-tree.sh")


def make_source(root):
    """A small prefix-like folder: files, an executable, a subfolder, a relative and an absolute link."""
    src = os.path.join(root, "src")
    os.makedirs(os.path.join(src, "drive_c", "windows"))
    os.makedirs(os.path.join(src, "dosdevices"))
    with open(os.path.join(src, "system.reg"), "w") as f:
        f.write("WINE REGISTRY Version 2\n")
    with open(os.path.join(src, "drive_c", "windows", "notepad.exe"), "wb") as f:
        f.write(b"MZ" + bytes(range(256)) * 4)
    os.chmod(os.path.join(src, "drive_c", "windows", "notepad.exe"), 0o755)
    os.symlink("../drive_c", os.path.join(src, "dosdevices", "c:"))
    os.symlink("/", os.path.join(src, "dosdevices", "z:"))
    return src


def listing(folder):
    """{relative path: (kind, mode, content or link target)} of everything below folder."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, folder)
            st = os.lstat(full)
            if stat.S_ISLNK(st.st_mode):
                out[rel] = ("link", os.readlink(full))
            elif stat.S_ISDIR(st.st_mode):
                out[rel] = ("dir", stat.S_IMODE(st.st_mode))
            else:
                with open(full, "rb") as f:
                    out[rel] = ("file", stat.S_IMODE(st.st_mode), f.read())
    return out


def can_mount():
    if not shutil.which("unshare"):
        return False
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                            'd=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs "$d"; r=$?; rmdir "$d"; exit $r'],
                           capture_output=True)
    return probe.returncode == 0


def clone_onto_tmpfs(source, mount, size):
    """Runs clone-tree.sh SOURCE MOUNT/clone in a private mount namespace with a tmpfs of size at
    mount, and returns (exit status, stdout, stderr, listing of the clone or None) as seen inside."""
    inside = ('mount -t tmpfs -o size="$3" tmpfs "$2" || exit 90; "$4" "$1" "$2/clone"; r=$?; '
              'python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import test_clone_tree as t, os; '
              'c = os.path.join(sys.argv[2], \'clone\'); '
              'print(repr(t.listing(c) if os.path.isdir(c) else None), file=sys.stderr)" "$5" "$2"; exit $r')
    r = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", inside, "sh", source, mount, size,
                        SCRIPT, os.path.dirname(os.path.abspath(__file__))],
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    *message, seen = r.stderr.rstrip("\n").split("\n")
    return r.returncode, r.stdout, "\n".join(message), eval(seen)


class CloneTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="clone-tree-test-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.src = make_source(self.root)
        self.expected = listing(self.src)

    def run_script(self, target):
        return subprocess.run([SCRIPT, self.src, target], stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def test_one_file_system_gives_hard_links(self):
        target = os.path.join(self.root, "clone")
        r = self.run_script(target)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "link\n", ""))
        self.assertEqual(listing(target), self.expected)
        for rel in ("system.reg", os.path.join("drive_c", "windows", "notepad.exe")):
            self.assertTrue(os.path.samefile(os.path.join(self.src, rel), os.path.join(target, rel)), rel)

    def test_an_existing_target_is_left_alone(self):
        target = os.path.join(self.root, "clone")
        os.makedirs(target)
        with open(os.path.join(target, "mine.txt"), "w") as f:
            f.write("keep")
        r = self.run_script(target)
        self.assertEqual(r.returncode, 1)
        self.assertIn("is there already", r.stderr)
        self.assertEqual(os.listdir(target), ["mine.txt"])


@unittest.skipUnless(can_mount(), "no permission to mount a tmpfs in a private mount namespace")
class CloneTreeAcrossFileSystems(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="clone-tree-test-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.src = make_source(self.root)
        self.expected = listing(self.src)
        self.mount = os.path.join(self.root, "other-fs")
        os.makedirs(self.mount)

    def test_another_file_system_gets_a_full_copy(self):
        status, out, err, seen = clone_onto_tmpfs(self.src, self.mount, "1m")
        self.assertEqual((status, out, err), (0, "copy\n", ""))
        self.assertEqual(seen, self.expected)
        self.assertEqual(listing(self.src), self.expected, "the source is unchanged")

    def test_a_copy_that_does_not_fit_fails_clearly_and_leaves_nothing(self):
        with open(os.path.join(self.src, "drive_c", "big.bin"), "wb") as f:
            f.write(b"\1" * (256 * 1024))
        status, out, err, seen = clone_onto_tmpfs(self.src, self.mount, "64k")
        self.assertEqual(status, 1, err)
        self.assertEqual(out, "")
        self.assertIn("cannot clone", err)
        self.assertIn("cp -al:", err)
        self.assertIn("No space left on device", err)
        self.assertIsNone(seen, "no half-made clone is left")


if __name__ == "__main__":
    unittest.main(verbosity=2)
