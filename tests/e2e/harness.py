"""Shared helpers for the end-to-end suites: a Wine prefix of its own for each test, cloned from
the build's template prefix, with our stand-in tools in front of PATH and our stand-in PowerShell
where Windows keeps it; running programs with exact command lines; reading the registry back;
and snapshots of the C: drive and the registry so that a test can show what a program changed
and that nothing else changed.

Environment: ZORDELO_BUILD (the mingw build folder) and ZORDELO_SOURCE (the source tree)."""
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(os.environ.get("ZORDELO_BUILD", "build/mingw"))
SOURCE = os.path.abspath(os.environ.get("ZORDELO_SOURCE", "."))
BIN = os.path.join(BUILD, "bin")
FIXTURES = os.path.join(BUILD, "fixtures")
SETUP = os.path.join(BIN, "setup.exe")
UNINSTALL = os.path.join(BIN, "uninstall.exe")
# The suites clone a template of their own. CTest's Win32 tests run directly in build/wine's
# prefix, and a clone made from a prefix in use shares the inodes of the files those tests are
# writing at that moment (seen: another test's temporary files showing up as changes here).
TEMPLATE_STATE = os.path.join(BUILD, "e2e-wine")
# Each test's own folder (its prefix, HOME, scratch folder and logs) lies beside the template, in
# the build folder: a prefix is cloned by hard links, which cannot cross file systems, and /tmp is
# a file system of its own on many machines (a tmpfs, or a partition).
RUNS = os.path.join(BUILD, "e2e-runs")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zordelo"
SHORTCUT_NAME = "Zordeló.lnk"


def game_input():
    """The game executable that the build packed: ZORDELO_GAME_EXE, or the stand-in game."""
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        m = re.search(r"^ZORDELO_GAME_EXE:\w+=(.*)$", f.read(), re.M)
    return m.group(1) if m and m.group(1) else os.path.join(BUILD, "assets", "standin_game", "Zordelo.exe")


def oem_matches(expected, got):
    """Whether got is expected as it comes back through Wine's reg query output: code page 437,
    where Wine puts a best-fit letter (or "?") for each character that the page lacks."""
    if len(expected) != len(got):
        return False
    for e, g in zip(expected, got):
        try:
            e.encode("cp437")
        except UnicodeEncodeError:
            continue
        if e != g:
            return False
    return True


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def ensure_template():
    """Makes the build's template prefix when it is not there yet (the script locks and waits)."""
    subprocess.run([os.path.join(SOURCE, "scripts", "wine-prefix.sh"), TEMPLATE_STATE], check=True)
    return os.path.join(TEMPLATE_STATE, "prefix")


def clone_tree(source, target):
    """Makes target a clone of the folder source through scripts/clone-tree.sh: hard links on one
    file system, else a real copy. Returns "link" or "copy"."""
    r = subprocess.run([os.path.join(SOURCE, "scripts", "clone-tree.sh"), source, target], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(r.stderr.strip() or f"clone-tree.sh exited {r.returncode}")
    return r.stdout.strip()


# Wine's own messages in a program's standard error: its error class of debug output
# ("0123:err:module:..."), which the prefixes leave on, and what its loader and its server
# connection print.
_WINE_MESSAGE = re.compile(rb"^(?:[0-9a-f]{4,}:err:|wine: |wine client error)")


def split_wine_messages(stderr):
    """(the program's own standard error, Wine's messages) from what a run wrote there; Wine
    writes its messages to the same place, for the program and every child it starts."""
    own, wine = [], []
    for line in stderr.splitlines(keepends=True):
        (wine if _WINE_MESSAGE.match(line) else own).append(line)
    return b"".join(own), b"".join(wine)


# What Wine says whenever something asks for a window without a display (the silent runs): the
# usual state of those runs, not news.
_NO_DISPLAY = re.compile(rb"^[0-9a-f]+:err:(?:winediag:nodrv_CreateWindow|systray:initialize_systray) .*\n?", re.M)


def show_wine_messages(what, messages):
    """Puts Wine's messages of one run into the suite's output, which CTest shows when it fails."""
    messages = _NO_DISPLAY.sub(b"", messages)
    if messages:
        sys.stderr.write(f"[Wine's messages while running {what}]\n" + messages.decode("utf-8", "replace"))
        sys.stderr.flush()


def unix_to_windows_z(path):
    """A Unix path as Wine's Z: drive sees it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Prefix:
    """One test's own Wine prefix: a clone of the template (clone_tree) with copied registry files
    (Wine rewrites those; everything else under drive_c is only ever replaced, never edited in
    place), its own HOME, scratch folder and stand-in log, all in a folder of its own under RUNS.
    Use as a context manager."""

    def __init__(self, display=None):
        template = ensure_template()
        self.display = display  # an X display (see XServer) for the programs that show windows
        self.desktop_holders = []  # the processes started to keep a desktop open (make_desktop_ready)
        os.makedirs(RUNS, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="zordelo-e2e-", dir=RUNS)
        self.prefix = os.path.join(self.root, "prefix")
        self.home = os.path.join(self.root, "home")
        self.scratch = os.path.join(self.root, "scratch")
        self.log_path = os.path.join(self.root, "standin.jsonl")
        self.clone = clone_tree(template, self.prefix)
        for name in os.listdir(template):
            if name.endswith(".reg"):
                copy = os.path.join(self.prefix, name)
                os.remove(copy)  # a fresh inode, so that Wine's rewrite never reaches the template
                shutil.copy2(os.path.join(template, name), copy)
        os.makedirs(self.home)
        os.makedirs(self.scratch)
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.system32 = os.path.join(self.drive_c, "windows", "system32")
        self.native_overrides = []  # system tools replaced by fronts of ours (plant_system_tool)
        self.user = pwd.getpwuid(os.getuid()).pw_name
        self.profile = os.path.join(self.drive_c, "users", self.user)
        self.local_appdata = os.path.join(self.profile, "AppData", "Local")
        self.desktop = os.path.join(self.profile, "Desktop")
        self.programs = os.path.join(self.profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                     "Programs")
        self.place_standin_powershell()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.stop_wineserver()
        shutil.rmtree(self.root, ignore_errors=True)

    # --- environment and paths -------------------------------------------------------------

    def env(self, extra=None, fronts=True):
        """The environment of a Wine program in this prefix; with fronts=False, Wine's own
        built-in tools run even where plant_system_tool put a front of ours."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)  # silent runs must not need a display
        if self.display:
            env["DISPLAY"] = self.display
        env.update({
            "WINEPREFIX": self.prefix,
            "HOME": self.home,
            "WINEDEBUG": "-all,err+all",
            "WINEDLLOVERRIDES": ";".join(["mscoree=d", "mshtml=d", "winemenubuilder.exe=d"] +
                                         [name + "=n,b" for name in self.native_overrides if fronts]),
            "WINEPATH": unix_to_windows_z(FIXTURES),  # our stand-ins come before Wine's own tools
            "ZORDELO_STANDIN_LOG": unix_to_windows_z(self.log_path),
        })
        if extra:
            env.update(extra)
        return env

    def to_windows(self, unix_path):
        """The Windows path of a Unix path: C:\\ inside this prefix's drive_c, else Z:."""
        p = os.path.abspath(unix_path)
        if p == self.drive_c or p.startswith(self.drive_c + os.sep):
            return "C:\\" + os.path.relpath(p, self.drive_c).replace("/", "\\").lstrip(".")
        return unix_to_windows_z(p)

    def to_unix(self, windows_path):
        """The Unix path of a drive-letter Windows path, through the prefix's dosdevices links."""
        m = re.match(r"^([A-Za-z]):[\\/]?(.*)$", windows_path)
        if not m:
            raise ValueError(windows_path)
        base = os.path.realpath(os.path.join(self.prefix, "dosdevices", m.group(1).lower() + ":"))
        rest = m.group(2).replace("\\", "/").strip("/")
        return os.path.join(base, rest) if rest else base

    def map_drive(self, letter, unix_dir):
        """Makes the drive letter (say "d") show unix_dir."""
        os.makedirs(unix_dir, exist_ok=True)
        link = os.path.join(self.prefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.path.abspath(unix_dir), link)

    def plant_system_tool(self, name, fixture="system_tool_front.exe"):
        """Puts a fixture of ours in this prefix's system folder as the tool `name` (say
        "reg.exe"), where the programs look first, and moves Wine's own tool into the folder
        zordelo-real beside it, where the recording front system_tool_front.exe finds it. The
        file is moved and a new one written (never rewritten in place: the prefix shares its
        files with the template), and Wine is told to load our file rather than its built-in
        tool of that name."""
        real = os.path.join(self.system32, "zordelo-real")
        os.makedirs(real, exist_ok=True)
        os.rename(os.path.join(self.system32, name), os.path.join(real, name))
        shutil.copyfile(os.path.join(FIXTURES, fixture), os.path.join(self.system32, name))
        self.native_overrides.append(name)

    def place_standin_powershell(self):
        """Our stand-in powershell.exe where Windows keeps PowerShell, the system folder's
        WindowsPowerShell\\v1.0, which the programs search before PATH, in place of Wine's stub
        there (only this prefix's link to it goes); Wine is told to load our file rather than its
        built-in program of that name."""
        target = os.path.join(self.system32, "WindowsPowerShell", "v1.0", "powershell.exe")
        os.remove(target)
        shutil.copyfile(os.path.join(FIXTURES, "powershell.exe"), target)
        self.native_overrides.append("powershell.exe")

    def drop_powershell_from_path(self):
        """Leaves WindowsPowerShell\\v1.0 out of the system PATH that Wine gives every program of
        this prefix, as on a machine whose PATH lost that entry."""
        path = r"%SystemRoot%\system32;%SystemRoot%;%SystemRoot%\system32\wbem"
        r = self.wine_tool("reg", "add", r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment", "/v",
                           "PATH", "/t", "REG_EXPAND_SZ", "/d", path, "/f")
        assert r.returncode == 0, r

    def plant_beside(self, folder, names=("reg.exe", "taskkill.exe", "curl.exe", "powershell.exe", "cmd.exe")):
        """Copies of the planted.exe fixture under the tools' names in folder (beside a program of
        ours, as an earlier download could have left them), and a planted shcore.dll; each
        records a start or a load as "planted"."""
        for name in names:
            shutil.copyfile(os.path.join(FIXTURES, "planted.exe"), os.path.join(folder, name))
        shutil.copyfile(os.path.join(FIXTURES, "planted_dll", "shcore.dll"), os.path.join(folder, "shcore.dll"))

    # --- running programs ------------------------------------------------------------------

    def run(self, program, args=(), cwd=None, env=None, timeout=300):
        """Runs a Windows program through wine (Wine rebuilds its command line from the Unix
        arguments) and waits for its end. Returns the CompletedProcess (stdout and stderr as
        bytes, Wine's own messages taken out of stderr and shown in the suite's output);
        returncode is the low byte of the exit code. The output goes through files, not pipes: a
        child that the program leaves running inherits its handles, and a pipe would keep the
        caller waiting until that child has ended too."""
        self.keep_wineserver()
        servers = self.server_pids()
        with tempfile.TemporaryFile(dir=self.root) as out, tempfile.TemporaryFile(dir=self.root) as err:
            r = subprocess.run(["wine", program, *args], cwd=cwd or self.scratch, env=self.env(env),
                               stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            what = " ".join([os.path.basename(program), *args])
            raw = err.read()
            own, wine = split_wine_messages(raw)
            show_wine_messages(what, wine)
            stdout = out.read()
            if r.returncode != 0 and not stdout and not raw:
                # Wine ends every program of a prefix with 1 when its server shuts down.
                sys.stderr.write(f"[{what} ended with {r.returncode} and wrote nothing; the prefix's wineserver was "
                                 f"{servers or 'not running'} before it and is {self.server_pids() or 'not running'} "
                                 "now]\n")
            return subprocess.CompletedProcess(r.args, r.returncode, stdout, own)

    def start(self, program, args=(), cwd=None, env=None, stderr=subprocess.DEVNULL):
        """Starts a Windows program without waiting (a Popen). To read its standard error, pass an
        open file rather than a pipe: under Wine the programs it starts share the handle, and one
        that outlives it would keep a pipe open after it has ended."""
        self.keep_wineserver()
        return subprocess.Popen(["wine", program, *args], cwd=cwd or self.scratch, env=self.env(env),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)

    def run_exact(self, program, command_line, cwd=None, env=None, timeout=300):
        """Runs program (a Unix path) through our CreateProcessW launcher with exactly this
        Windows command line. Returns the full 32-bit exit code (None if the launch failed)."""
        extra = dict(env or {})
        extra["ZORDELO_LAUNCH_CMDLINE"] = command_line
        r = self.run(os.path.join(FIXTURES, "launcher.exe"), [self.to_windows(program)], cwd=cwd, env=extra,
                     timeout=timeout)
        m = re.search(rb"exit=(\d+)", r.stdout)
        return int(m.group(1)) if m else None

    def wine_tool(self, *args, timeout=120):
        """Runs one of Wine's own tools (reg, taskkill, ...) without our stand-ins on PATH and
        without the fronts that plant_system_tool put in the system folder.
        These tools explain each failure of their own; one that ends non-zero without any
        output is Wine failing to start it: that is said in the suite's output, with Wine's
        messages."""
        env = self.env(fronts=False)
        env.pop("WINEPATH", None)
        self.keep_wineserver(desktop=False)
        r = subprocess.run(["wine", *args], cwd=self.scratch, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=timeout)
        own, wine = split_wine_messages(r.stderr)
        show_wine_messages(" ".join(args), wine)
        if r.returncode != 0 and not r.stdout.strip() and not own.strip():
            sys.stderr.write(f"[{' '.join(args)} ended with {r.returncode} and wrote nothing]\n")
        return subprocess.CompletedProcess(r.args, r.returncode, r.stdout, own)

    def keep_wineserver(self, desktop=True):
        """Starts the prefix's wineserver for good, unless one runs. A server that ends after its
        usual 3 s idle time can reset the connection of a program starting at that very moment;
        tests wait longer than that between programs. A fresh server first runs a program with
        none of our handles, which starts Wine's background processes: they live as long as the
        server and would otherwise hold a caller's output pipe open. That program is Wine's own
        cmd, never a front that a test put in its place. close ends the server. With desktop and
        a display, the desktop is made ready for the program that comes next."""
        quiet = dict(env=self.env(fronts=False), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        if subprocess.run(["wineserver", "-p"], **quiet).returncode == 0:
            subprocess.run(["wine", "cmd", "/c", "exit"], cwd=self.scratch, **quiet)
        if self.display and desktop:
            self.make_desktop_ready()

    def make_desktop_ready(self):
        """Starts the prefix's desktop on the screen and waits, two minutes at most, until it can
        take windows (desktop_ready.exe). A program that opens the first window itself waits only
        ten seconds for the desktop and, on a busy machine, goes on without a display driver: its
        windows never show ("The explorer process failed to start").
        The wineserver closes a desktop one second after its last program other than explorer
        ends, so a holder (desktop_ready.exe hold) keeps it open until the next program has a
        window on it; the desktop then ends with that program, as it would on its own. Each
        program on the screen gets a desktop made ready anew: the last one may have ended."""
        self.desktop_holders = [h for h in self.desktop_holders if h.poll() is None]
        self.desktop_holders.append(subprocess.Popen(
            ["wine", os.path.join(FIXTURES, "desktop_ready.exe"), "hold"], cwd=self.scratch,
            env=self.env(fronts=False), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True))
        # Its output goes to a file: the explorer that it may start itself keeps its standard
        # handles for as long as the desktop lives, which the holder makes longer than its own.
        with tempfile.TemporaryFile(dir=self.root) as err:
            r = subprocess.run(["wine", os.path.join(FIXTURES, "desktop_ready.exe"), "120"], cwd=self.scratch,
                               env=self.env(fronts=False), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=err, timeout=300)
            err.seek(0)
            stderr = err.read()
        if r.returncode != 0:
            raise RuntimeError(f"the desktop of {self.prefix} on {self.display} was not ready within two minutes "
                               f"(exit {r.returncode}; {stderr[-2000:]!r}; processes {self.wine_processes()})")

    def wine_processes(self):
        return wine_processes(self.prefix)

    def server_pids(self):
        """Pids of the prefix's running wineserver (one, or none)."""
        return [pid for pid, command in self.wine_processes() if os.path.basename(command.split(" ")[0]).startswith(
            "wineserver")]

    def stop_wineserver(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env(), capture_output=True)
        for holder in self.desktop_holders:
            holder.wait(timeout=60)  # ended with the server
        self.desktop_holders = []

    def enable_relay(self, functions):
        """Turns Wine's relay trace (WINEDEBUG=-all,+relay) to the given functions only: KERNEL32
        ones by name, others as "module.function". See relay_calls_in."""
        self.wine_tool("reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t", "REG_SZ", "/d",
                       ";".join(f if "." in f else "kernel32." + f for f in functions), "/f")

    def relay_calls(self, program, args=(), functions=("SetErrorMode", "SetDefaultDllDirectories", "CreateProcessW",
                                                       "CreateFileW", "msvcrt._set_error_mode"), cwd=None):
        """Runs a program with Wine's relay trace on for the given functions only and returns
        (exit status, relay_calls_in its standard error). Wine neither shows the system's error
        boxes nor passes the error mode on to children, so this is how a test sees the program's
        own calls."""
        self.enable_relay(functions)
        r = self.run(program, args, cwd=cwd, env={"WINEDEBUG": "-all,+relay"})
        return r.returncode, relay_calls_in(r.stderr.decode("utf-8", "replace"), functions)

    # --- reading back ----------------------------------------------------------------------

    def reg_query(self, key):
        """The values of one key as {name: (type, data)} through Wine's reg query, or None when
        the key is missing. REG_DWORD data comes back as an int. Wine's reg writes to a pipe in
        the OEM code page (437 here), so characters outside it arrive as "?": compare such text
        with oem_matches, or read it exactly from a snapshot with registry_values."""
        r = self.wine_tool("reg", "query", key)
        if r.returncode != 0:
            return None
        values = {}
        for line in r.stdout.decode("cp437").splitlines():
            m = re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)
            if not m:
                continue
            name, kind, data = m.groups()
            values[name] = (kind, int(data, 16) if kind == "REG_DWORD" else data)
        return values

    def unwritten_records(self):
        """The paths of the lines that a stand-in could not append to the record (each in a file
        of its own beside it, with the reason)."""
        folder, name = os.path.split(self.log_path)
        return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.startswith(name + ".unwritten-"))

    def standin_log(self):
        """Every line that the stand-ins appended, as dicts, oldest first. Raises when a stand-in
        could not append its line: the record would be incomplete."""
        unwritten = self.unwritten_records()
        if unwritten:
            raise AssertionError("a stand-in could not record its run: " +
                                 "; ".join(read_bytes(path).decode("utf-8", "replace") for path in unwritten))
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, "rb") as f:
            lines = f.read().split(b"\n")
        # Each line is appended with its line end in one write, which a reader on Linux can see
        # half done: the part after the last line end is a line still being written.
        return [json.loads(line) for line in lines[:-1] if line.strip()]

    def clear_standin_log(self):
        for path in [self.log_path, *self.unwritten_records()]:
            if os.path.exists(path):
                os.remove(path)

    # --- snapshots -------------------------------------------------------------------------

    def snapshot_files(self):
        """Every entry of drive C: with its kind, size and modification time, and the target of
        links; unlike snapshot, it leaves running programs alone."""
        files = {}
        for dirpath, dirnames, filenames in os.walk(self.drive_c):
            for name in dirnames + filenames:
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, self.drive_c)
                st = os.lstat(full)
                if os.path.islink(full):
                    files[rel] = ("link", os.readlink(full))
                elif os.path.isdir(full):
                    files[rel] = ("dir",)
                else:
                    files[rel] = ("file", st.st_size, st.st_mtime_ns)
        return files

    def snapshot(self):
        """The state of drive C: (every entry with its kind, size and modification time, and the
        target of links) and of the registry files (every key with its values, Wine's own time
        stamps left out). The wineserver is stopped first so that the registry is on disk."""
        self.stop_wineserver()
        files = self.snapshot_files()
        registry = {}
        for name in ("system.reg", "user.reg", "userdef.reg"):
            path = os.path.join(self.prefix, name)
            if os.path.exists(path):
                registry.update(parse_wine_registry(path, name[:-4]))
        return {"files": files, "registry": registry}


def relay_calls_in(text, functions):
    """[(function, [argument texts])] of Wine's relay trace in text, for the given functions (as
    Prefix.enable_relay takes them) in the order called by the first thread that called one."""
    calls = []
    thread = None
    for line in text.splitlines():
        m = re.match(r"^([0-9a-f]+):Call (\w+)\.(\w+)\((.*)\) ret=", line)
        if not m:
            continue
        name = m.group(3) if m.group(2) == "KERNEL32" else m.group(2).lower() + "." + m.group(3)
        if name not in functions:
            continue
        thread = thread or m.group(1)
        if m.group(1) == thread:
            calls.append((name, [a.strip() for a in m.group(4).split(",")]))
    return calls


# Values that Wine itself rewrites whenever a program loads user32 (the display driver's date, in
# two forms, in the display adapter's class key and, on an X display, the monitor's two date
# properties); they say nothing about the program under test. The driver's date is the day of the
# write: a prefix made from a template of the day before differs there from the template. The
# adapter's key has also been seen with a link value that the X11 driver left there.
_MONITOR_PROPERTIES = r"System\CurrentControlSet\Enum\DISPLAY\Default_Monitor\0000&0000\Properties" \
                      r"\{233a9ef3-afc4-4abd-b564-c32f21f1535b}"
WINE_VOLATILE_VALUES = {
    r"System\CurrentControlSet\Control\Class\{4D36E968-E325-11CE-BFC1-08002BE10318}\0000": ('"DriverDateData"=', '"DriverDate"=',
                                                                                  '"SymbolicLinkValue"='),
    _MONITOR_PROPERTIES + r"\0003": ("@=hex(ffff1003):",),
    _MONITOR_PROPERTIES + r"\0004": ("@=hex(ffff1003):",),
}


def parse_wine_registry(path, hive):
    """{(hive, key): {value line, ...}} from one of Wine's registry files, without time stamps
    and without the values in WINE_VOLATILE_VALUES."""
    keys = {}
    current = None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("\\\n", "")  # continued lines
    for line in text.splitlines():
        if line.startswith("["):
            m = re.match(r"^\[(.*)\](?: \d+)?$", line)
            current = (hive, (m.group(1) if m else line).replace("\\\\", "\\"))
            keys[current] = set()
        elif current is not None and line and not line.startswith("#") and not line.startswith(";"):
            if not line.startswith(WINE_VOLATILE_VALUES.get(current[1], ())):
                keys[current].add(line.strip())
    # Wine leaves out keys that have subkeys but no values; put them back, so that a key seen
    # once stays visible when a subkey is added later.
    for hive_name, key in list(keys):
        parts = key.split("\\")
        for n in range(1, len(parts)):
            keys.setdefault((hive_name, "\\".join(parts[:n])), set())
    return keys


def registry_values(snapshot, hive, key):
    """The string and DWORD values of one key in a snapshot, decoded exactly:
    {name: ("REG_SZ", text) or ("REG_DWORD", int)}; other types as ("raw", line). None when the
    key is missing. hive is "user" (HKCU) or "system" (HKLM); key has single backslashes."""
    lines = snapshot["registry"].get((hive, key))
    if lines is None:
        return None
    out = {}
    for line in lines:
        name, i = _reg_string(line, 0) if line.startswith('"') else ("", line.index("="))
        rest = line[i + 1:]
        if rest.startswith('"'):
            out[name] = ("REG_SZ", _reg_string(rest, 0)[0])
        elif rest.startswith("dword:"):
            out[name] = ("REG_DWORD", int(rest[6:], 16))
        else:
            out[name] = ("raw", rest)
    return out


def _reg_string(text, i):
    """Decodes the quoted string of a Wine registry file at text[i]; returns it and the index
    after its closing quote."""
    assert text[i] == '"'
    i += 1
    out = []
    while text[i] != '"':
        c = text[i]
        if c == "\\":
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out), i + 1


def snapshot_changes(before, after):
    """What differs between two snapshots: (files added, files removed, files changed,
    registry keys added, keys removed, keys whose values changed)."""
    bf, af = before["files"], after["files"]
    br, ar = before["registry"], after["registry"]
    return {
        "files_added": sorted(set(af) - set(bf)),
        "files_removed": sorted(set(bf) - set(af)),
        "files_changed": sorted(k for k in set(af) & set(bf) if af[k] != bf[k]),
        "keys_added": sorted(set(ar) - set(br)),
        "keys_removed": sorted(set(br) - set(ar)),
        "keys_changed": sorted(k for k in set(ar) & set(br) if ar[k] != br[k]),
    }


def registry_differences(before, after):
    """The values, before and after, of the registry keys that changed between two snapshots: for
    the message of a failed comparison of snapshot_changes."""
    br, ar = before["registry"], after["registry"]
    return "\n".join(f"{key}: only before {sorted(br[key] - ar[key])}, only after {sorted(ar[key] - br[key])}"
                     for key in sorted(set(br) & set(ar)) if br[key] != ar[key])


def read_shortcut(path):
    """The fields of a .lnk file (MS-SHLLINK) that our shortcuts set: target path (from the link
    info), description, working directory, icon location and icon index."""
    data = read_bytes(path)
    if len(data) < 0x4C or data[:4] != b"\x4c\x00\x00\x00":
        raise ValueError("not a shell link: " + path)
    flags = int.from_bytes(data[0x14:0x18], "little")
    icon_index = int.from_bytes(data[0x38:0x3C], "little", signed=True)
    pos = 0x4C
    out = {"icon_index": icon_index, "target": None}
    if flags & 0x1:  # HasLinkTargetIDList
        pos += 2 + int.from_bytes(data[pos:pos + 2], "little")
    if flags & 0x2:  # HasLinkInfo
        size = int.from_bytes(data[pos:pos + 4], "little")
        header = int.from_bytes(data[pos + 4:pos + 8], "little")
        info_flags = int.from_bytes(data[pos + 8:pos + 12], "little")
        if info_flags & 1:
            if header >= 0x24:
                off = int.from_bytes(data[pos + 0x1C:pos + 0x20], "little")
                end = data.index(b"\x00\x00", pos + off)
                end += (end - (pos + off)) % 2
                out["target"] = data[pos + off:end].decode("utf-16-le")
            else:
                off = int.from_bytes(data[pos + 0x10:pos + 0x14], "little")
                out["target"] = data[pos + off:data.index(b"\x00", pos + off)].decode("mbcs" if os.name == "nt"
                                                                                       else "latin-1")
        pos += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative_path"), (0x10, "working_dir"), (0x20, "arguments"),
                      (0x40, "icon_location")):
        if flags & bit:
            count = int.from_bytes(data[pos:pos + 2], "little")
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            # Wine counts the terminating NUL in; the format does not
            out[name] = (raw.decode("utf-16-le") if unicode else raw.decode("latin-1")).rstrip("\0")
            pos += count * width
    return out


def wine_processes(prefix):
    """[(pid, command line)] of the running processes of the Wine prefix (its wineserver, Wine's
    background processes and the programs), found by their WINEPREFIX."""
    mine = ("WINEPREFIX=" + prefix).encode()
    out = []
    for pid in sorted((int(d) for d in os.listdir("/proc") if d.isdigit())):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if mine not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                out.append((pid, f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return out


def wait_until(predicate, timeout, step=0.1):
    """Polls predicate until it gives a true value (returned) or timeout seconds have passed
    (then its last value is returned)."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= end:
            return value
        time.sleep(step)


class XServer:
    """An Xvfb screen on a free display number (Xvfb picks it through -displayfd), for suites
    that drive windows with xdotool; give its display to Prefix(display=...). Stop the
    wineserver of every prefix that used it (Prefix.close) before the server goes. Use as a
    context manager."""

    def __init__(self, screen="1280x1024x24"):
        self.screen = screen
        self.proc = None
        self.display = None

    def __enter__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", self.screen, "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.display, LC_ALL="C.UTF-8")
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)

    def visible_windows(self, name_regex):
        """Ids of the visible windows whose title matches the regular expression."""
        return [int(x) for x in self.xdotool("search", "--onlyvisible", "--name", name_regex).stdout.split()]

    def window_name(self, wid):
        return self.xdotool("getwindowname", str(wid)).stdout.rstrip("\n")

    def wait_window(self, name_regex, timeout=60, exclude=()):
        """The first visible window matching name_regex and not in exclude, or None."""
        found = wait_until(lambda: [w for w in self.visible_windows(name_regex) if w not in exclude], timeout)
        return found[0] if found else None

    def no_window_report(self, prefix, proc=None, stderr_path=None):
        """What a test knows when a window it waited for did not show: the program's state and
        standard error, the windows on this screen, the prefix's Wine processes and the load."""
        lines = []
        if proc is not None:
            code = proc.poll()
            lines.append("the program is still running" if code is None else f"the program ended with {code}")
        if stderr_path and os.path.exists(stderr_path):
            with open(stderr_path, "rb") as f:
                lines.append("its standard error: " + repr(f.read()[-2000:]))
        windows = [(w, self.window_name(w)) for w in self.visible_windows(".*")]
        lines.append(f"visible windows on {self.display}: {windows}")
        lines.append("Wine processes of the prefix: " + repr(prefix.wine_processes()))
        lines.append("load average: %.2f %.2f %.2f" % os.getloadavg())
        return "\n".join(lines)

    def key(self, *keys):
        """Key presses for the window that has the focus."""
        self.xdotool("key", *keys)

    def window_geometry(self, wid):
        """(x, y, width, height) of a window on the screen."""
        values = dict(line.partition("=")[::2] for line in
                      self.xdotool("getwindowgeometry", "--shell", str(wid)).stdout.splitlines())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screen_size(self):
        """(width, height) of the screen."""
        width, height = self.screen.split("x")[:2]
        return int(width), int(height)
