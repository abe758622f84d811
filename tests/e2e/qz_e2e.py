"""Harness of the end-to-end tests: qz.exe and velmora-sim under Wine.

Every test runs in a fresh folder of its own holding a copy of the client
program (the settings file lives beside the executable), with a scrubbed
environment, on a Wine desktop of its own (window lookups by class only see
their own desktop, so tests may run side by side). The folder is kept when
the test fails.

The client's build folder comes from QZ_BUILD_DIR and its file name from
QZ_CLIENT (qz.exe or qz64.exe: one suite for both programs), the stand-in's
build folder from QZ_SIM_DIR (the client's by default), the Wine prefix from
QZ_WINEPREFIX.
"""

import datetime
import fcntl
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import uuid

BUILD_DIR = os.path.abspath(os.environ.get("QZ_BUILD_DIR", "build/windows"))
WINEPREFIX = os.path.abspath(
    os.environ.get("QZ_WINEPREFIX", os.path.join(os.path.dirname(BUILD_DIR), "wineprefix")))
SIM_DIR = os.path.abspath(os.environ.get("QZ_SIM_DIR", BUILD_DIR))
QZ_NAME = os.environ.get("QZ_CLIENT", "qz.exe")
QZ_EXE = os.path.join(BUILD_DIR, QZ_NAME)
SIM_EXE = os.path.join(SIM_DIR, "velmora-sim.exe")
LAUNCH_EXE = os.path.join(BUILD_DIR, "qz-launch.exe")
CMD_EXE = os.path.join(WINEPREFIX, "drive_c", "windows", "system32", "cmd.exe")

RUN_TIMEOUT = 60          # seconds for one qz run before the test fails
READY_TIMEOUT = 20        # seconds for velmora-sim to show its window
SIM_LIFETIME_MS = 120000  # the sim ends itself after this, whatever happens

CRLF = b"\r\n"


def win_path(path):
    """The Windows form of a Unix path (Wine maps / as drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


DEFAULT_TZ = "UTC"
DEFAULT_LC_ALL = "en_US.UTF-8"


def prefix_for(tz, lc_all):
    """The Wine prefix for a time zone and locale.

    Wine keeps the user's locale settings (the date order among them) in the
    registry, which every process of one wineserver shares and rewrites at its
    start from LC_ALL: tests that pin other values get a prefix, and so a
    wineserver, of their own, made once per build as a copy of the main one."""
    if (tz, lc_all) == (DEFAULT_TZ, DEFAULT_LC_ALL):
        return WINEPREFIX
    name = "".join(c if c.isalnum() else "_" for c in "%s-%s" % (tz, lc_all))
    target = os.path.join(BUILD_DIR, "e2e-prefixes", name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(target):
            _copy_prefix(WINEPREFIX, target)
    return target


def _copy_prefix(source, target):
    # Hard links for the large, never written system files; real copies of
    # the registry, which the wineserver rewrites.
    partial = target + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    subprocess.run(["cp", "-al", source, partial], check=True)
    for name in os.listdir(partial):
        if name.endswith(".reg"):
            os.remove(os.path.join(partial, name))
            shutil.copy2(os.path.join(source, name), os.path.join(partial, name))
    os.rename(partial, target)


def wine_env(tz=DEFAULT_TZ, lc_all=DEFAULT_LC_ALL):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/root"),
        "WINEPREFIX": prefix_for(tz, lc_all),
        "WINEDEBUG": "-all",
        # Without a debugger to start, a program that crashes ends at once
        # with its exception's code, instead of waiting for a debugger that
        # waits for a user.
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
        "TZ": tz,
        "LC_ALL": lc_all,
    }
    for name in ("USER", "LOGNAME"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def ensure_wineserver(env):
    """One persistent wineserver for the whole run; it ends 60 s after the last client.

    A first program started here brings up Wine's own service processes with
    no handles of a test's run to inherit."""
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    subprocess.run(["wineserver", "-p60"], env=env, check=False, **quiet)
    subprocess.run(["wine", LAUNCH_EXE], env=env, check=False, timeout=120, **quiet)


def wine_command_line(program, args):
    """The command line that `wine program args...` hands to the program."""
    parts = ['"%s"' % program]
    for arg in args:
        parts.append(_wine_quote(arg))
    return " ".join(parts)


def _wine_quote(arg):
    quoted = arg == "" or any(c in " \t" for c in arg)
    out = []
    backslashes = 0
    for c in arg:
        if c == "\\":
            backslashes += 1
            continue
        if c == '"':
            out.append("\\" * (2 * backslashes + 1) + '"')
        else:
            out.append("\\" * backslashes + c)
        backslashes = 0
    out.append("\\" * (backslashes * (2 if quoted else 1)))
    text = "".join(out)
    return '"%s"' % text if quoted else text


# Wine now and then fails to start a program on a loaded machine: the new
# process ends in its start-up, before any of the program's code ran, and
# the start fails with ERROR_INTERNAL_ERROR (1359). The launcher then says so
# and ends with 255; start.exe, through which `wine` starts a program of the
# other bitness, says so on standard output and ends with 1.
LAUNCH_1359 = b"qz-launch: CreateProcessW failed (error 1359)\r\n"
START_EXE_1359 = (b"Application could not be started, or no application associated with the "
                  b"specified file.\nShellExecuteEx failed: Internal error.")


# The window manager of a new desktop (Wine's explorer.exe) is a program
# Wine may fail to start too; then no window can be made on that desktop.
# The launcher looks for it before it starts anything, says so and ends
# with 255.
DESKTOP_UNMANAGED = b"qz-launch: the desktop's window manager did not start\r\n"


def wine_could_not_start(code, stdout, stderr):
    """What Wine failed to start in a run that started nothing of ours:
    "program", "desktop" (its window manager), or None for any other run."""
    if code == 255 and stdout == b"" and stderr == LAUNCH_1359:
        return "program"
    if code == 1 and stderr == b"" and stdout.rstrip(b"\r\n") == START_EXE_1359:
        return "program"
    if code == 255 and stdout == b"" and stderr == DESKTOP_UNMANAGED:
        return "desktop"
    return None


def say_started_again(what, failed):
    """A line in the test's log for a start that Wine failed and that is made again."""
    if failed == "desktop":
        why = "the window manager of a new desktop for %s; starting it once more on another" % what
    else:
        why = "%s (error 1359, before it ran); starting it once more" % what
    sys.stderr.write("\n[qz_e2e] Wine could not start %s\n" % why)
    sys.stderr.flush()


class Result:
    """What one run of a program left: exit code and the bytes it wrote."""

    def __init__(self, code, stdout, stderr):
        self.code = code
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(code=%r, stdout=%r, stderr=%r)" % (self.code, self.stdout[:2000],
                                                          self.stderr[:2000])


# ---- velmora-sim's log -------------------------------------------------------

class Message:
    """One logged message: msg, wparam, lparam, dwdata, cbdata, data, result."""

    def __init__(self, fields):
        self.msg = int(fields["msg"])
        self.wparam = int(fields.get("wparam", "0"))
        self.lparam = int(fields.get("lparam", "0"))
        self.dwdata = int(fields["dwdata"]) if "dwdata" in fields else None
        self.cbdata = int(fields["cbdata"]) if "cbdata" in fields else None
        self.data = bytes.fromhex(fields["data"]) if "data" in fields else None
        self.result = int(fields.get("result", "0"))

    def __repr__(self):
        if self.msg == 74:
            return "COPYDATA(wparam=%d, dwdata=%d, cbdata=%d, data=%s, result=%d)" % (
                self.wparam, self.dwdata, self.cbdata, self.data.hex(), self.result)
        return "MSG(%d, wparam=%d, lparam=%d, result=%d)" % (self.msg, self.wparam,
                                                            self.lparam, self.result)


def _log_lines(text, kind):
    """The fields of each log line whose first field is `kind`."""
    for line in text.splitlines():
        if line.startswith(kind + "="):
            yield dict(part.split("=", 1) for part in line.split(" ") if "=" in part)


def parse_log(text):
    """The messages the sim received, in order."""
    return [Message(fields) for fields in _log_lines(text, "msg")]


def parse_sent(text):
    """The WM_COPYDATA messages the sim sent, in order: (dwdata, cbdata, what
    the receiver's send returned)."""
    return [(int(f["dwdata"]), int(f["cbdata"]), int(f["result"]))
            for f in _log_lines(text, "sent")]


def _utf16z(data):
    """A UTF-16LE text that ends with exactly one 16-bit zero at the end of data."""
    if len(data) < 2 or data[-2:] != b"\0\0" or len(data) % 2:
        raise AssertionError("text not terminated at the end of the payload: %s" % data.hex())
    return data[:-2].decode("utf-16-le")


def decode_query_v2(data):
    fixed = struct.unpack_from("<7I", data, 0)
    names = ("reply_window", "reply_id", "search_flags", "offset", "max_results",
             "request_flags", "sort")
    query = dict(zip(names, fixed))
    query["search_text"] = _utf16z(data[28:])
    return query


def decode_query_v1(data):
    fixed = struct.unpack_from("<5I", data, 0)
    names = ("reply_window", "reply_id", "search_flags", "offset", "max_results")
    query = dict(zip(names, fixed))
    query["search_text"] = _utf16z(data[20:])
    return query


# ---- fixtures ----------------------------------------------------------------

NO_VALUE = "-"


def entry(path, name, kind="F", size=0, created=0, modified=0, accessed=0, attributes=0,
          run_count=0, date_run=0, recently_changed=0):
    """One fixture line (velmora-sim's tab-separated entry format)."""
    fields = [kind, path, name, size, created, modified, accessed, attributes, run_count,
              date_run, recently_changed]
    return "\t".join(str(f) for f in fields)


def folder(path, name, **fields):
    fields.setdefault("size", NO_VALUE)
    fields.setdefault("attributes", 0x10)
    return entry(path, name, kind="D", **fields)


def filetime(year, month, day, hour=0, minute=0, second=0):
    """The FILETIME of a UTC moment: 100 ns ticks since 1601-01-01."""
    moment = datetime.datetime(year, month, day, hour, minute, second)
    delta = moment - datetime.datetime(1601, 1, 1)
    return (delta.days * 86400 + delta.seconds) * 10_000_000


# ---- the test case -----------------------------------------------------------

class Sim:
    """A running velmora-sim, stopped by the test's clean-up."""

    def __init__(self, case, process, log_path, ready_path):
        self.case = case
        self.process = process
        self.log_path = log_path
        self.ready_path = ready_path
        self.skip = 0

    def _log_text(self):
        if not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, encoding="utf-8") as f:
            return f.read()

    def messages(self):
        """The messages logged since the last mark()."""
        return parse_log(self._log_text())[self.skip:]

    def sent(self):
        """Every WM_COPYDATA the sim sent, with what its send returned."""
        return parse_sent(self._log_text())

    def mark(self):
        """Later look-ups see only what is logged from now on."""
        self.skip += len(self.messages())

    def copy_data(self, dwdata=None):
        return [m for m in self.messages()
                if m.msg == 74 and (dwdata is None or m.dwdata == dwdata)]

    def status_queries(self):
        return [(m.wparam, m.lparam) for m in self.messages() if m.msg == 1024]

    def queries(self):
        """The logged queries in order, decoded: (version, fields, result)."""
        out = []
        for m in self.copy_data():
            if m.dwdata == 18:
                out.append((2, decode_query_v2(m.data), m.result))
            elif m.dwdata == 2:
                out.append((1, decode_query_v1(m.data), m.result))
        return out

    def wait_started(self, timeout=READY_TIMEOUT):
        """Until the sim runs: it creates its log first, before any window."""
        self._wait_for(self.log_path, timeout)

    def wait_ready(self, timeout=READY_TIMEOUT):
        self._wait_for(self.ready_path, timeout)

    def _wait_for(self, path, timeout):
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if self.process.poll() is not None:
                self.case.fail("velmora-sim ended before its window existed (code %r); see %s"
                               % (self.process.returncode, self.case.folder))
            if time.monotonic() > deadline:
                self.case.fail("velmora-sim showed no window within %d s" % timeout)
            time.sleep(0.02)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        # Ending the launcher ends the sim through its job; wait until its
        # process (known by the log named on its command line) is really gone,
        # so that no later lookup finds its window.
        marker = win_path(self.log_path).encode("utf-8")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and _process_running(marker):
            time.sleep(0.02)


def _process_running(marker):
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if marker in f.read():
                    return True
        except OSError:
            continue
    return False


class QzTestCase(unittest.TestCase):
    """Base of every end-to-end test: a folder, a desktop and helpers to run qz."""

    tz = DEFAULT_TZ
    lc_all = DEFAULT_LC_ALL

    @classmethod
    def setUpClass(cls):
        for exe in (QZ_EXE, LAUNCH_EXE):
            if not os.path.exists(exe):
                raise AssertionError("%s is not built" % exe)
        ensure_wineserver(wine_env(cls.tz, cls.lc_all))

    def setUp(self):
        name = self.id().split(".", 1)[-1].replace(".", "-")
        self.folder = tempfile.mkdtemp(prefix="qz-e2e-%s-" % name[:60])
        self.qz = os.path.join(self.folder, QZ_NAME)
        shutil.copy2(QZ_EXE, self.qz)
        self.desktop = "qz-e2e-" + uuid.uuid4().hex[:12]
        self._runs = 0
        self._launches = 0  # on self.desktop
        self.env = wine_env(self.tz, self.lc_all)

    def run(self, result=None):
        if result is None:
            return super().run(result)
        before = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        failed = len(result.failures) + len(result.errors) > before
        folder = getattr(self, "folder", None)
        if folder and os.path.isdir(folder):
            if failed:
                sys.stderr.write("\n*** %s failed; its folder is kept: %s\n" % (self.id(), folder))
            else:
                shutil.rmtree(folder, ignore_errors=True)
        return outcome

    # ---- files of the test folder

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write_file(self, name, data):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if isinstance(data, str):
            # A lone surrogate as its own three-byte form (velmora-sim reads it so).
            data = data.encode("utf-8", "surrogatepass")
        with open(full, "wb") as f:
            f.write(data)
        return full

    def read_file(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    # ---- running programs

    def _run_process(self, argv, cwd=None, stdin=None, timeout=RUN_TIMEOUT, env=None):
        # Output goes to files, not pipes: Wine's own service processes, started
        # by the first program of a fresh wineserver, inherit and keep open
        # whatever handles that program had, so a pipe would never reach EOF.
        self._runs += 1
        base = self.path(".run-%d" % self._runs)
        if isinstance(stdin, bytes):
            with open(base + ".stdin", "wb") as f:
                f.write(stdin)
            stdin = open(base + ".stdin", "rb")
        elif stdin is None:
            stdin = subprocess.DEVNULL
        with open(base + ".stdout", "wb") as out, open(base + ".stderr", "wb") as err:
            process = subprocess.Popen(argv, cwd=cwd or self.folder, env=env or self.env,
                                       stdin=stdin, stdout=out, stderr=err)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                self.fail("%r did not end within %d s (see %s.*)" % (argv, timeout, base))
            finally:
                if hasattr(stdin, "close"):
                    stdin.close()
        with open(base + ".stdout", "rb") as out, open(base + ".stderr", "rb") as err:
            return Result(process.returncode, out.read(), err.read())

    def launch_argv(self, command_line, program):
        """The argv that starts `program` with the exact raw command line on our desktop."""
        self._launches += 1
        self._runs += 1
        cmd_file = self.path(".cmdline-%d.txt" % self._runs)
        with open(cmd_file, "wb") as f:
            f.write(command_line.encode("utf-8"))
        return ["wine", LAUNCH_EXE, win_path(cmd_file), "--program", win_path(program),
                "--desktop", self.desktop]

    def run_raw(self, command_line, cwd=None, stdin=None, timeout=RUN_TIMEOUT):
        """qz.exe with exactly this command line (program name part included)."""
        return self._started_once_more(
            lambda: self._run_process(self.launch_argv(command_line, self.qz), cwd, stdin, timeout))

    def _started_once_more(self, run):
        # A run that Wine failed to start is made once more: nothing of the
        # program ran, so it says nothing of the program. Nothing else is.
        first_on_desktop = self._launches == 0
        result = run()
        failed = wine_could_not_start(result.code, result.stdout, result.stderr)
        if self._start_again(failed, first_on_desktop, QZ_NAME):
            result = run()
        return result

    def _start_again(self, failed, first_on_desktop, what):
        """Whether a start that Wine failed is to be made once more: on a new
        desktop when the failed one was new and had no window manager."""
        if failed == "desktop":
            if not first_on_desktop:
                return False  # the test's other programs live on this desktop
            self.desktop = "qz-e2e-" + uuid.uuid4().hex[:12]
            self._launches = 0
        if failed is None:
            return False
        say_started_again(what, failed)
        return True

    def run_qz(self, *args, cwd=None, stdin=None, timeout=RUN_TIMEOUT):
        """qz.exe with the command line that `wine qz.exe args` would give it."""
        return self.run_raw(wine_command_line(win_path(self.qz), args), cwd, stdin, timeout)

    def run_wine(self, *args, cwd=None, stdin=None, timeout=RUN_TIMEOUT):
        """qz.exe started by `wine qz.exe args` itself (Wine's default desktop)."""
        return self._started_once_more(
            lambda: self._run_process(["wine", self.qz] + list(args), cwd, stdin, timeout))

    # ---- the stand-in service

    def start_sim(self, fixture=None, *options, wait=True, name="sim"):
        """Starts velmora-sim on the test's desktop with a fixture written by the test
        (a list of lines, or None for the sim's embedded default) and extra options."""
        self.assertTrue(os.path.exists(SIM_EXE), "%s is not built" % SIM_EXE)
        log_path = self.path(name + ".log")
        ready_path = self.path(name + ".ready")
        argv = ["--log", win_path(log_path), "--ready-file", win_path(ready_path),
                "--counts", win_path(self.path(name + "-counts.txt")),
                "--lifetime", str(SIM_LIFETIME_MS)]
        if fixture is not None:
            text = "".join(line + "\n" for line in fixture)
            argv = ["--fixture", win_path(self.write_file(name + "-fixture.txt", text))] + argv
        argv += [str(o) for o in options]
        line = wine_command_line(win_path(SIM_EXE), argv)
        first_on_desktop = self._launches == 0
        process = self._spawn_sim(line, name)
        # A start that Wine failed is made once more (the sim wrote nothing).
        failed = self._wine_failed_to_start_sim(process, ready_path if wait else log_path, name)
        if self._start_again(failed, first_on_desktop, "velmora-sim"):
            process = self._spawn_sim(line, name)
        sim = Sim(self, process, log_path, ready_path)
        self.addCleanup(sim.stop)
        if wait:
            sim.wait_ready()
        return sim

    def _spawn_sim(self, line, name):
        out = open(self.path(name + ".stdout"), "wb")
        err = open(self.path(name + ".stderr"), "wb")
        process = subprocess.Popen(self.launch_argv(line, SIM_EXE), cwd=self.folder, env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        out.close()
        err.close()
        return process

    def _wine_failed_to_start_sim(self, process, path, name):
        """What Wine failed to start (see wine_could_not_start) when the sim's
        launcher ended before `path` existed; None otherwise."""
        deadline = time.monotonic() + READY_TIMEOUT
        while not os.path.exists(path) and time.monotonic() < deadline:
            if process.poll() is not None:
                with open(self.path(name + ".stdout"), "rb") as out, \
                        open(self.path(name + ".stderr"), "rb") as err:
                    return wine_could_not_start(process.returncode, out.read(), err.read())
            time.sleep(0.01)
        return None

    # ---- assertions

    def assertRun(self, result, code=0, stdout=None, stderr=b""):
        """Exit code and, where given, the exact bytes of standard output and error."""
        self.assertEqual(result.code, code, result)
        if stderr is not None:
            self.assertEqual(result.stderr, stderr, result)
        if stdout is not None:
            self.assertEqual(result.stdout, stdout, result)

    # ---- a real console: Wine's console inside tmux

    def start_terminal(self, *args, width=100, height=25, stdin=None, before=None):
        """Runs qz with args in a tmux pane of its own; see Terminal. With
        `before`, a command of cmd.exe, the two run in one console, so that
        its output is on the screen first."""
        terminal = Terminal(self, width, height)
        self.addCleanup(terminal.close)
        line = wine_command_line(win_path(self.qz), args)
        if before is None:
            argv = self.launch_argv(line, self.qz)
        else:
            argv = self.launch_argv('cmd.exe /c "(%s) & %s"' % (before, line), CMD_EXE)
        command = "env -i %s %s" % (
            " ".join(shlex.quote("%s=%s" % kv) for kv in sorted(self.env.items())),
            " ".join(shlex.quote(a) for a in argv))
        if stdin is not None:
            command += " < " + shlex.quote(stdin)
        terminal.start("cd %s && %s; echo \"[exit $?]\"; sleep 600" % (shlex.quote(self.folder),
                                                                         command))
        return terminal


class Terminal:
    """A detached tmux session on a private server: keys in, screen out."""

    def __init__(self, case, width, height):
        self.case = case
        self.socket = "qz-e2e-" + uuid.uuid4().hex[:12]
        self.width = width
        self.height = height

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)

    def start(self, command):
        done = self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                         command)
        self.case.assertEqual(done.returncode, 0, done.stderr)

    def screen(self, escapes=False):
        """The visible lines of the pane, with colour sequences when asked."""
        done = self.tmux("capture-pane", "-p", *(["-e"] if escapes else []))
        return done.stdout.decode("utf-8", "replace").split("\n")[:self.height]

    def title(self):
        """The pane's title, which a program sets with an escape sequence."""
        done = self.tmux("display-message", "-p", "#{pane_title}")
        return done.stdout.decode("utf-8", "replace").rstrip("\n")

    def wait_for(self, check, what, timeout=30, escapes=False):
        """Polls the screen until check(lines) holds; fails with the last screen."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.screen(escapes)
            if check(lines):
                return lines
            if time.monotonic() > deadline:
                self.case.fail("screen never showed %s:\n%s" % (what, "\n".join(lines)))
            time.sleep(0.05)

    def wait_for_raw_input(self, timeout=30):
        """Until Wine's console has the terminal's input to itself.

        Wine's console turns the terminal's echo and line editing off only
        when its thread that reads the terminal starts, after the first
        request for console input (the Pager's first look at its input), and
        on a loaded machine that can come after the program's first page is
        on the screen. A key that reaches the terminal before is echoed there
        by the terminal itself, onto the page."""
        done = self.tmux("display-message", "-p", "#{pane_tty}")
        tty = done.stdout.decode("utf-8").strip()
        self.case.assertTrue(tty.startswith("/dev/"), done)
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            deadline = time.monotonic() + timeout
            while termios.tcgetattr(fd)[3] & termios.ECHO:
                if time.monotonic() > deadline:
                    self.case.fail("the console never took the terminal's input:\n%s"
                                   % "\n".join(self.screen()))
                time.sleep(0.01)
        finally:
            os.close(fd)

    def keys(self, *keys):
        self.wait_for_raw_input()
        self.tmux("send-keys", *keys)

    def literal(self, text):
        self.wait_for_raw_input()
        self.tmux("send-keys", "-l", text)

    def close(self):
        self.tmux("kill-server")

