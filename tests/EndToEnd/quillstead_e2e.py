"""The real program as a person meets it: a display of its own, X input, screenshots and the saved files.

A case starts the built executable on a private Xvfb screen (1920 x 1080 unless asked) with its own HOME
and XDG folders, and drives it only with what a person does: xdotool moves, clicks, drags and keys. To
know where to click, the harness reads the window tree of the accessibility bus that Qt publishes (menus,
buttons, fields and their screen rectangles) and the X window tree (window titles and geometry); it never
calls into the program. Screenshots go to the artifacts folder for people to look at.

Cases live in tests/EndToEnd/cases/*.py as functions named test_*(session); CMake makes one ctest entry per
function, run by run_case.py inside dbus-run-session (the accessibility bus needs a session bus).
"""

import contextlib
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

EXECUTABLE = os.environ.get("QS_EXECUTABLE", "")
# The program's windows that stand over the canvas: the pane windows and the tool windows the main window owns.
TOOL_WINDOW_TITLES = ("PanelWindow", "Brush Palette", "Brush Library")
ARTIFACTS = os.environ.get("QS_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "qs-e2e-artifacts"))
SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
SANITIZED = os.environ.get("QS_PROGRAM_SANITIZED") == "1"
# A sanitized program runs several times slower: every wait scales with it.
SLOW = 4.0 if SANITIZED else 1.0
# Qt takes a press at the spot of the last one within its double-click interval (400 ms) for a double
# click: single clicks and drags at one spot are kept this far apart, as a person's are.
DOUBLE_CLICK_GAP = 0.5


class E2EError(AssertionError):
    pass


# The sessions open now, the latest last: waits while a program runs count its idle time only.
_sessions = []


def wait_until(what, predicate, timeout=10.0, interval=0.05):
    """Polls until predicate() returns something true; returns it, or raises naming what was awaited.
    While a session's program runs, the timeout counts only the time it was idle (Session.wait_answer):
    what is awaited is mostly its answer, which a loaded machine delays."""
    if _sessions and _sessions[-1].running():
        return _sessions[-1].wait_answer(what, predicate, timeout)
    deadline = time.monotonic() + timeout * SLOW
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out waiting for {what}")
        time.sleep(interval)


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = int(x), int(y), int(w), int(h)

    @property
    def center(self):
        return (self.x + self.w // 2, self.y + self.h // 2)

    def contains(self, x, y):
        return self.x <= x < self.x + self.w and self.y <= y < self.y + self.h

    def __repr__(self):
        return f"Rect({self.x}, {self.y}, {self.w}, {self.h})"


class Window:
    """A top-level X window: its id, title and rectangle on the screen."""

    def __init__(self, wid, title, rect):
        self.id, self.title, self.rect = wid, title, rect

    def __repr__(self):
        return f"Window({self.id:#x}, {self.title!r}, {self.rect})"


def _vanished_error():
    """The error AT-SPI raises for an object that closed while it was being read."""
    from gi.repository import GLib

    return GLib.Error


def _bus_processes(root):
    """The message bus daemons and accessibility services among the descendants of root."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            continue
        parents[int(entry)] = int(tail.split()[1])
        names[int(entry)] = head.split("(", 1)[-1]
    out, todo = [], [root]
    while todo:
        parent = todo.pop()
        for pid, ppid in parents.items():
            if ppid == parent:
                todo.append(pid)
                if names[pid].startswith(("dbus-daemon", "at-spi")):
                    out.append(pid)
    return out


def _unanswered(error):
    """Whether an AT-SPI error says the program's reply did not come within the library's deadline for a
    call (0.8 s), as against an object that is gone."""
    return "Did not receive a reply" in str(error)


class Node:
    """One object of the program's accessibility tree, as a person would see it on the screen. busy reads
    the run time of the program and its accessibility buses (Session._answering_reading), for calls they
    are slow to answer."""

    def __init__(self, acc, busy=None):
        self.acc = acc
        self.busy = busy

    def _ask(self, call):
        """call()'s answer. A program or bus starved of a core on a loaded machine, or at work, can answer
        after the library's deadline for the call: the call is made again while any of them ran or waited
        to run, as wait_answer counts only the program's idle time; one left unanswered while all of them
        were idle fails."""
        hard = time.monotonic() + 60.0 * SLOW
        while True:
            try:
                return call()
            except _vanished_error() as error:
                if not _unanswered(error) or self.busy is None or time.monotonic() > hard:
                    raise
                # Read over a short look, so that a call that succeeds costs no reading.
                before = self.busy()
                time.sleep(0.05)
                after = self.busy()
                if before is None or after is None or not (before[1] or after[1] or after[0] - before[0] > 5e6):
                    raise

    @property
    def role(self):
        return self._ask(self.acc.getRoleName)

    @property
    def name(self):
        return self._ask(lambda: self.acc.name) or ""

    @property
    def label(self):
        """The name without its shortcut column: "Save As...\\tCtrl+Shift+S" is "Save As..."."""
        return self.name.split("\t")[0]

    @property
    def shortcut(self):
        parts = self.name.split("\t")
        return parts[1] if len(parts) > 1 else ""

    @property
    def rect(self):
        import pyatspi

        try:
            component = self._ask(self.acc.queryComponent)
        except NotImplementedError:
            # An object with no place on the screen (a QML page's field in a window not yet shown).
            return Rect(0, 0, 0, 0)
        e = self._ask(lambda: component.getExtents(pyatspi.DESKTOP_COORDS))
        return Rect(e.x, e.y, e.width, e.height)

    def has_state(self, state):
        return self._ask(lambda: self.acc.getState().contains(state))

    @property
    def enabled(self):
        import pyatspi

        return self.has_state(pyatspi.STATE_ENABLED) or self.has_state(pyatspi.STATE_SENSITIVE)

    @property
    def checked(self):
        import pyatspi

        return self.has_state(pyatspi.STATE_CHECKED)

    @property
    def text(self):
        """The text of an editable field."""
        def read():
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)

        try:
            return self._ask(read)
        except NotImplementedError:
            return ""

    def children(self):
        out = []
        try:
            count = self._ask(lambda: self.acc.childCount)
        except _vanished_error():
            return out  # closed while it was walked: nothing left to see
        for i in range(count):
            try:
                c = self._ask(lambda: self.acc.getChildAtIndex(i))
            except _vanished_error():
                continue  # one child that closed takes none of its siblings with it
            if c is not None:
                out.append(Node(c, self.busy))
        return out

    def walk(self, depth=0, limit=40):
        yield self
        if depth < limit:
            for c in self.children():
                yield from c.walk(depth + 1, limit)

    def find(self, role=None, name=None, label=None, visible=True):
        """The first node below this one with that role and name (a string or a compiled pattern).

        Looking for a visible object of a role that is no item of a view, a node that is not showing is
        passed over with everything under it: nothing under a hidden widget shows but the rows and cells of
        item views (a closed combo box's list), which take their state from the view's rows alone. The first
        two levels (the application and its windows) are walked whole, as their states may not be set."""
        prune = visible and role is not None and role not in _VIEW_ITEM_ROLES
        return self._find(role, name, label, visible, prune, 0, 40)

    def _find(self, role, name, label, visible, prune, depth, limit):
        enter = True
        try:
            if prune:
                # Asked first and once: it decides both whether this node can match and whether to go in.
                showing = self.has_state(_showing_state())
                enter = showing or depth < 2
                if showing and self._fits(role, name, label) and self._placed():
                    return self
            elif self._fits(role, name, label) and (not visible or (self._placed()
                                                                    and self.has_state(_showing_state()))):
                return self
        except _vanished_error():
            pass  # closed while it was read: it is no longer on the screen
        if depth < limit and enter:
            for c in self.children():
                found = c._find(role, name, label, visible, prune, depth + 1, limit)
                if found is not None:
                    return found
        return None

    def _placed(self):
        r = self.rect
        return r.w > 0 and r.h > 0

    def _fits(self, role, name, label):
        if role is not None and self.role != role:
            return False
        if name is not None and not _matches(name, self.name):
            return False
        return label is None or _matches(label, self.label)

    def dump(self):
        lines = []
        for n in self.walk():
            lines.append(f"{n.role} {n.name!r} {n.rect}")
        return "\n".join(lines)


# The roles of the rows and cells of item views, which show by their view's rows, not by their widget.
_VIEW_ITEM_ROLES = ("list item", "table cell", "tree item", "table row", "table column header", "table row header")


def _showing_state():
    import pyatspi

    return pyatspi.STATE_SHOWING


def _matches(pattern, text):
    if hasattr(pattern, "fullmatch"):
        return pattern.fullmatch(text) is not None
    return pattern == text


class _ThreadTimes:
    """Run time and state of a process's threads, read from /proc. The waits read them every few
    milliseconds, so each thread's two files stay open and are read again in place: opening them anew
    each time cost the harness more processor time than the program under test spent."""

    def __init__(self):
        self._files = {}  # (pid, tid) -> (schedstat fd, stat fd)

    def read(self, pid):
        """(nanoseconds run, state letter) of each live thread of pid."""
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            return []
        live = {(pid, tid) for tid in tids}
        for key in [k for k in self._files if k[0] == pid and k not in live]:
            self._close(key)
        return [r for r in (self.read_thread(pid, tid) for tid in tids) if r is not None]

    def read_thread(self, pid, tid):
        """(nanoseconds run, state letter) of one thread of pid, or None when it has ended."""
        key = (pid, tid)
        fds = self._files.get(key)
        try:
            if fds is None:
                base = f"/proc/{pid}/task/{tid}/"
                sched = os.open(base + "schedstat", os.O_RDONLY | os.O_CLOEXEC)
                try:
                    stat = os.open(base + "stat", os.O_RDONLY | os.O_CLOEXEC)
                except OSError:
                    os.close(sched)
                    raise
                fds = self._files[key] = (sched, stat)
            ran = int(os.pread(fds[0], 128, 0).split()[0])
            state = os.pread(fds[1], 1024, 0).rsplit(b")", 1)[1].split()[0]
        except (OSError, IndexError, ValueError):
            self._close(key)  # a thread that ended while it was read
            return None
        return ran, state

    def _close(self, key):
        for fd in self._files.pop(key, ()):
            with contextlib.suppress(OSError):
                os.close(fd)

    def close(self):
        for key in list(self._files):
            self._close(key)


class Session:
    """One program on one private screen. Use as a context manager; each case gets a fresh one."""

    def __init__(self, case=None, width=1920, height=1080, env=None, args=(), home=None):
        self.case = case or os.environ.get("QS_E2E_CASE", "case")
        self.width, self.height = width, height
        self.extra_env = dict(env or {})
        self.args = list(args)
        # Short: the single-instance socket lies below the runtime folder.
        self.root = tempfile.mkdtemp(prefix="qs-e2e-")
        for sub in ("home", "data", "config", "runtime", "tmp", "out"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        os.chmod(self.folder("runtime"), 0o700)
        if home is not None:
            shutil.copytree(home, self.folder("home"), dirs_exist_ok=True)
        self.artifacts = os.path.join(ARTIFACTS, self.case)
        os.makedirs(self.artifacts, exist_ok=True)
        self.display = None
        self.xvfb = None
        self.bus = None
        self.program = None
        self.shots = 0
        self._last_press = None  # (time of its release, x, y) of the last press
        self._threads = _ThreadTimes()
        self._app = None  # (program, its application node)

    # Folders and files of the run.
    def folder(self, name):
        return os.path.join(self.root, name)

    def out(self, name):
        # Made again here: a cleaner of /tmp may have taken the still empty folder during a long run.
        os.makedirs(self.folder("out"), exist_ok=True)
        return os.path.join(self.folder("out"), name)

    @property
    def data_folder(self):
        """The program's per-user data folder."""
        return os.path.join(self.folder("data"), "Quillstead", "Quillstead", "9.0")

    def __enter__(self):
        self._start_display()
        _sessions.append(self)
        return self

    def __exit__(self, kind, value, tb):
        _sessions.remove(self)
        reported = None
        try:
            if kind is not None:
                with contextlib.suppress(Exception):
                    self.screenshot("failure")
                self._print_logs()
            self.stop()
            if kind is None and SANITIZED:
                reported = self._sanitizer_report()
        finally:
            self._threads.close()
            self._stop_display()
            if kind is None and reported is None:
                shutil.rmtree(self.root, ignore_errors=True)
            else:
                print(f"run folder kept: {self.root}")
        if reported is not None:
            raise E2EError(reported)
        return False

    # The screen and the accessibility bus.
    def _start_display(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=open(self.folder("xvfb.log"), "w"))
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise E2EError("Xvfb did not start: " + open(self.folder("xvfb.log")).read())
                number += chunk
        self.display = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.display
        # The accessibility bus publishes itself on the screen's root window and on the session bus.
        if shutil.which("dbus-send") and os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                        env=dict(os.environ), stdout=subprocess.DEVNULL,
                                        stderr=open(self.folder("atspi.log"), "w"))

    def _stop_display(self):
        if self.display is not None:
            close_x_connection(self.display)
        for p in (self.bus, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    # The program.
    def environment(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QSP_") and not k.startswith("QT_")}
        env.update({
            "HOME": self.folder("home"),
            "XDG_DATA_HOME": self.folder("data"),
            "XDG_CONFIG_HOME": self.folder("config"),
            "XDG_RUNTIME_DIR": self.folder("runtime"),
            "TMPDIR": self.folder("tmp"),
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "QSP_DISABLE_ICD_CHECK": "1",
            "QSP_AUTORESTORE_OFF": "1",
            "QSP_DISABLE_MULTI_TOUCH": "1",
            "QSP_PHASE_LOG": self.folder("phases.log"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        if SANITIZED:
            # Mesa unloads its software driver at the last display's close, leaving what it held unreachable:
            # loaded first, it stays, and the leak check sees only the program's own leaks.
            driver = os.environ.get("QS_MESA_SOFTWARE_DRIVER", "")
            if driver:
                env["LD_PRELOAD"] = driver
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
                env["LSAN_OPTIONS"] = "suppressions=" + os.environ.get("QS_XVFB_LSAN_SUPPRESSIONS", "")
            else:
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        # A value of None takes the variable away.
        for key, value in self.extra_env.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def start(self, args=None, wait=True, executable=None):
        """Starts the program (or another executable of the build) and waits until its main window
        shows; returns that window."""
        executable = executable or EXECUTABLE
        if not executable:
            raise E2EError("QS_EXECUTABLE is not set")
        self.stdout = open(self.folder("program.out"), "ab")
        self.program = subprocess.Popen([executable] + (self.args if args is None else list(args)),
                                        env=self.environment(), cwd=self.folder("home"),
                                        stdout=self.stdout, stderr=subprocess.STDOUT)
        if not wait:
            return None
        window = self.wait_main_window()
        self.focus(window)
        return window

    def running(self):
        return self.program is not None and self.program.poll() is None

    def wait_exit(self, timeout=20.0):
        """Waits for the program to end by itself; returns its exit code."""
        try:
            return self.program.wait(timeout * SLOW)
        except subprocess.TimeoutExpired:
            raise E2EError("the program did not end")

    def kill(self, sig=signal.SIGKILL):
        if self.running():
            self.program.send_signal(sig)
            self.program.wait(30)

    def stop(self):
        """Ends the program if it still runs (SIGTERM, then SIGKILL)."""
        if self.running():
            self.program.terminate()
            try:
                self.program.wait(10 * SLOW)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()

    # What the sanitizers write when they find a fault, a leak, or threads they could not stop at exit.
    SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "not traced",
                         "Tracer caught signal")

    def _sanitizer_report(self):
        """What a sanitized program reported in its output, which fails the case even when every check
        passed; None when it reported nothing."""
        for path in (self.folder("program.out"), os.path.join(self.data_folder, "stderr.txt")):
            if not os.path.exists(path):
                continue
            text = open(path, "rb").read().decode("utf-8", "replace")
            found = [marker for marker in self.SANITIZER_REPORTS if marker in text]
            if found:
                self._print_logs()
                return f"sanitizer report in {os.path.basename(path)}: {', '.join(found)}"
        return None

    def _print_logs(self):
        for name in ("program.out",):
            path = self.folder(name)
            if os.path.exists(path):
                text = open(path, "rb").read().decode("utf-8", "replace")
                print(f"--- {name} (last 4000 characters)\n{text[-4000:]}")
        err = os.path.join(self.data_folder, "stderr.txt")
        if os.path.exists(err):
            print("--- stderr.txt\n" + open(err, "rb").read().decode("utf-8", "replace")[-4000:])

    # Windows on the screen.
    def windows(self):
        """The mapped top-level windows of the screen with a title, topmost last."""
        return [Window(wid, title, Rect(*rect)) for wid, title, rect in top_windows(self.display)]

    def _viewable(self, wid):
        return window_viewable(self.display, wid)

    def window(self, title):
        """The top-level window whose title matches (a string or a compiled pattern), or None."""
        for w in reversed(self.windows()):
            if _matches(title, w.title) or (isinstance(title, str) and w.title.startswith(title)):
                return w
        return None

    def wait_window(self, title, timeout=10.0):
        return self.wait_answer(f"a window titled {title!r}", lambda: self.window(title), timeout)

    def wait_no_window(self, title, timeout=10.0):
        self.wait_answer(f"the window {title!r} to close", lambda: self.window(title) is None, timeout)

    def wait_answer(self, what, predicate, timeout=10.0, ceiling=8.0):
        """Polls for what the program does in answer to input, like wait_until, but the timeout counts only
        the time in which the program and the X server were idle: a program that is starved or still at
        work on a loaded machine has not answered yet, one that fell idle without the answer will not.
        ceiling times the timeout bounds the whole wait."""
        limit = timeout * SLOW
        now = time.monotonic()
        hard, idle = now + limit * ceiling, 0.0
        last, reading = now, self._busy_reading()
        while True:
            value = predicate()
            if value:
                return value
            now, current = time.monotonic(), self._busy_reading()
            if current is None or reading is None:
                idle += now - last  # nothing to read: plain wall time
            elif not current[1] and current[0] - reading[0] < 0.1 * (now - last) * 1e9:
                idle += now - last
            last, reading = now, current
            if idle > limit or now > hard:
                raise E2EError(f"timed out waiting for {what}")
            time.sleep(0.05)

    def main_window(self):
        return self.window(re.compile(r"Quillstead.* - .*"))

    def wait_main_window(self, timeout=60.0):
        def ready():
            if not self.running():
                raise E2EError(f"the program ended with {self.program.returncode} before its window showed")
            return self.main_window()

        window = wait_until("the main window", ready, timeout)
        # The window is mapped before its first paint and before its menus are published.
        wait_until("the menu bar", lambda: self.menubar() is not None, 20.0)
        return window

    def focus(self, window):
        """Gives the window the keyboard, as a window manager would on a click."""
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window.id)], check=False,
                       timeout=10 * SLOW, env=self._xenv())

    def focus_elsewhere(self):
        """Takes the keyboard from the program as another program's window would: the program is deactivated
        and no key reaches it until a window of it is focused again. The focus goes to no window (given to
        the root window, keys would still go to the window under the pointer)."""
        with _x_connection(self.display) as (lib, connection):
            lib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
            lib.XSetInputFocus(connection, 0, 0, 0)  # None, RevertToNone, CurrentTime
            lib.XSync(connection, 0)

    def wait_active(self, window, active=True, timeout=10.0):
        """Waits until the program's window is the active one (or, active False, until it no longer is)."""
        import pyatspi

        def frame():
            app = self.app()
            return next((c for c in app.children() if c.name == window.title), None) if app is not None else None

        self.wait_answer(f"the window {window.title!r} to be {'active' if active else 'inactive'}",
                         lambda: (lambda f: f is not None and f.has_state(pyatspi.STATE_ACTIVE) == active)(frame()),
                         timeout)

    def keyboard_window(self):
        """The id of the window that has the X keyboard focus."""
        out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, env=self._xenv(),
                             timeout=30 * SLOW).stdout.strip()
        return int(out) if out.isdigit() else None

    def wait_keyboard(self, window, timeout=10.0):
        """Waits until the window has the keyboard. Without a window manager a click gives a window the focus
        only once the program has handled it: keys sent before then go to the window that had it."""
        self.wait_answer(f"the window {window.title!r} to take the keyboard",
                         lambda: self.keyboard_window() == window.id, timeout)

    # The accessibility tree.
    def app(self):
        """The program's application object. Each poll asks for it: the one of the running program is kept
        once the accessibility bus names that program's process as its owner."""
        import pyatspi

        if self._app is not None and self._app[0] is self.program and self.running():
            return self._app[1]
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "Quillstead":
                node = Node(a, self._answering_reading)
                with contextlib.suppress(_vanished_error()):
                    if self.running() and a.get_process_id() == self.program.pid:
                        self._app = (self.program, node)
                return node
        return None

    def find(self, role=None, name=None, label=None, timeout=10.0, visible=True):
        """Waits for an object of the program with that role and name or label; the timeout counts the
        program's idle time only (wait_answer)."""
        def look():
            app = self.app()
            return app.find(role, name, label, visible) if app else None

        return self.wait_answer(f"{role or 'an object'} {name or label!r}", look, timeout)

    def menubar(self):
        app = self.app()
        return app.find("menu bar") if app else None

    def menu(self, *path, click=True):
        """Opens the menu bar's menus along the labels given and clicks the last one: menu("File", "Save As...").
        With click=False the last item is only found (to read its state); the menus are closed again."""
        # Looked for again while a closing window still changes the tree under the walk.
        try:
            bar = self.wait_answer("the main window's menu bar", self.menubar, 5.0)
        except E2EError:
            raise E2EError("the main window has no menu bar") from None
        node = bar
        for i, label in enumerate(path):
            last = i == len(path) - 1
            item = self.wait_answer(f"the menu item {label!r} under {path[:i]}",
                                    lambda: self._child_item(node, label), 5.0)
            if last and not click:
                self.key("Escape")
                for _ in path[1:]:
                    self.key("Escape")
                return item
            if last and not item.enabled:
                raise E2EError(f"the menu item {'/'.join(path)} is disabled")
            self.click(*item.rect.center)
            if not last:
                node = item
                self.wait_answer(f"the menu under {label!r}", lambda: self._popup_open(node), 5.0)
        return None

    def menu_item(self, *path):
        """The menu item at that path, found with its menus open and closed again: read .enabled, .shortcut."""
        return self.menu(*path, click=False)

    @staticmethod
    def _child_item(parent, label):
        for n in parent.walk(limit=3):
            if n.role in ("menu item", "menu", "check menu item", "radio menu item") and n.label == label:
                r = n.rect
                if r.w > 0 and r.h > 0:
                    return n
        return None

    @staticmethod
    def _popup_open(item):
        for n in item.children():
            if n.role == "popup menu" and n.rect.w > 0:
                return True
        return False

    def canvas_rect(self):
        """The canvas area of the main window: its client area below the menu bar."""
        def main_frame():
            app = self.app()
            return app.find("filler", name=re.compile(r"Quillstead.* - .*")) if app is not None else None

        # Asked while the accessibility bus answers: on a loaded machine a question can go unanswered.
        frame = wait_until("the main window's frame", main_frame, 20.0)
        bar = frame.find("menu bar")
        best = None
        for n in frame.children():
            if n.role == "filler":
                r = n.rect
                if r.w > 0 and r.h > 0 and (bar is None or r.y >= bar.rect.y + bar.rect.h - 1):
                    if best is None or r.w * r.h > best.w * best.h:
                        best = r
        if best is None:
            raise E2EError("no canvas in the main window:\n" + frame.dump())
        return best

    def without_widgets(self, shot, fill="white", lagoon=(260, 210), puck=(192, 95)):
        """A copy of the screenshot with the program's own widgets over the canvas painted over (paper white
        unless told): the pane and tool windows, the lagoon in the canvas's lower-left corner and the colour puck
        at its first place (its left edge and side; at the canvas's top), for cases that read the paint or the
        paper off the screen."""
        from PIL import ImageDraw

        copy = shot.copy()
        draw = ImageDraw.Draw(copy)
        for w in self.windows():
            if w.title in TOOL_WINDOW_TITLES:
                draw.rectangle((w.rect.x, w.rect.y, w.rect.x + w.rect.w - 1, w.rect.y + w.rect.h - 1), fill=fill)
        c = self.canvas_rect()
        draw.rectangle((c.x, c.y + c.h - lagoon[1], c.x + lagoon[0] - 1, c.y + c.h - 1), fill=fill)
        if puck:
            draw.rectangle((c.x + puck[0], c.y, c.x + puck[0] + puck[1] - 1, c.y + puck[1] - 1), fill=fill)
        return copy

    # Waiting for the program to catch up with the input.
    def _busy_reading(self):
        """(run time in nanoseconds of every thread of the program and the X server, whether any of those
        threads is at work), from /proc; None when /proc cannot tell."""
        return self._reading([p.pid for p in (self.program, self.xvfb) if p is not None and p.poll() is None])

    def _answering_reading(self):
        """_busy_reading over the program and everything an accessibility call passes through: the
        session's message buses and the accessibility registry (run below the case's dbus-run-session)."""
        pids = [p.pid for p in (self.program, self.xvfb) if p is not None and p.poll() is None]
        if self.program is not None and self.program.poll() is None:
            pids += _bus_processes(os.getppid())
        return self._reading(pids)

    def _reading(self, pids):
        """(run time in nanoseconds of every thread of those processes, whether any is at work), or None.
        A thread at work is runnable or waiting on the disk (state D): one blocked in a file sync runs
        nothing and is not runnable, yet it has not handled what came after it (Qt's file dialog syncs
        its settings file as it closes, which takes the main thread off for most of a second when the
        disk is busy, and the input sent meanwhile reaches it at once, its motion coalesced)."""
        total, working, seen = 0, False, False
        for pid in pids:
            for ran, state in self._threads.read(pid):
                seen = True
                total += ran
                working = working or state in (b"R", b"D")
        return (total, working) if seen else None

    def _on_disk(self):
        """Whether a thread of the program or the X server waits on the disk (state D)."""
        pids = [p.pid for p in (self.program, self.xvfb) if p is not None and p.poll() is None]
        return any(state == b"D" for pid in pids for _, state in self._threads.read(pid))

    def settle(self, at_most, interval=0.01, quiet_samples=3, quiet_ns=2_000_000):
        """Waits until the program and the X server have handled what they were sent, at most at_most
        seconds (already scaled by the caller): quiet means no thread of theirs at work (runnable or
        waiting on the disk) at any of a few samples in a row and next to no run time between them. A
        starved process on a loaded machine is runnable, not quiet, so the wait stretches with the load
        instead of guessing it; an animation or other steady work takes the whole at_most, as a fixed
        sleep would. A wait on the disk goes on past at_most (up to eight times it): a sync behind a busy
        disk's writes takes seconds, and the input sent meanwhile would reach the program all at once."""
        now = time.monotonic()
        deadline, ceiling = now + at_most, now + 8 * at_most
        first = self._busy_reading()
        if first is None:
            time.sleep(at_most)
            return
        window = [first]
        while (now := time.monotonic()) < deadline or (now < ceiling and self._on_disk()):
            time.sleep(interval)
            reading = self._busy_reading()
            if reading is None:
                return  # the program has ended: nothing left to wait for
            window = (window + [reading])[-(quiet_samples + 1):]
            if (len(window) > quiet_samples and not any(r for _, r in window)
                    and window[-1][0] - window[0][0] < quiet_ns):
                return

    # Input: only what a person does.
    def _xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, env=self._xenv(), timeout=30 * SLOW)

    def move(self, x, y):
        warp_pointer(self.display, x, y)

    def _apart_from_last_press(self, x, y):
        """Waits until a press at (x, y) can no longer make a double click with the last one."""
        if self._last_press is None:
            return
        at, px, py = self._last_press
        if abs(px - x) <= 16 and abs(py - y) <= 16:
            wait = at + DOUBLE_CLICK_GAP - time.monotonic()
            if wait > 0:
                time.sleep(wait)

    def click(self, x, y, button=1, count=1, modifiers=()):
        self._apart_from_last_press(x, y)
        self.move(x, y)
        time.sleep(0.05)
        for m in modifiers:
            self.xdotool("keydown", m)
        self.xdotool("click", "--repeat", count, "--delay", 80, button)
        self._last_press = (time.monotonic(), x, y)
        for m in reversed(modifiers):
            self.xdotool("keyup", m)
        self.settle(0.1 * SLOW)

    def double_click(self, x, y, button=1):
        self.click(x, y, button, count=2)

    def _input_reading(self):
        """(run time in nanoseconds of the program's main thread, whether it or Qt's reader of the X
        connection is at work: runnable, starved or waiting on the disk), or None without a program. The
        reader is found once by its name."""
        if self.program is None or self.program.poll() is not None:
            return None
        pid = self.program.pid
        if getattr(self, "_input_pid", None) != pid:
            self._input_pid, self._input_tids = pid, [str(pid)]
            with contextlib.suppress(OSError):
                for tid in os.listdir(f"/proc/{pid}/task"):
                    with contextlib.suppress(OSError), open(f"/proc/{pid}/task/{tid}/comm") as comm:
                        if comm.read().strip() == "QXcbEventQueue":
                            self._input_tids.append(tid)
        main = self._threads.read_thread(pid, str(pid))
        if main is None:
            return None
        others = (self._threads.read_thread(pid, tid) for tid in self._input_tids[1:])
        return main[0], any(r is not None and r[1] in (b"R", b"D") for r in [main, *others])

    def _keep_pace(self, before, at_most, earliest, tick=0.012):
        """After a move: waits until `earliest` (a time.monotonic() value) and, at most at_most seconds,
        until the program's main thread has run since `before` (its _input_reading then), and then until
        one tick of the tools' pen-event coalescer (10 ms) has passed with it and the X reader idle. The
        coalescer hands on only the newest move at each tick, so a move sent before the tick after the last
        replaces it: on a starved program a drag reached the stroke as a few samples, most of them in the
        start taper, and painted little or nothing."""
        deadline = time.monotonic() + at_most
        handled = None
        while (now := time.monotonic()) < deadline:
            reading = self._input_reading()
            if reading is None:
                break
            ran, busy = reading
            if busy:
                handled = None
            elif ran != before[0]:
                if handled is None:
                    handled = now
                elif now - handled >= tick and now >= earliest:
                    return
            time.sleep(0.002)
        time.sleep(max(0.0, earliest - time.monotonic()))

    def drag(self, points, button=1, step=0.012, modifiers=(), hold=0.05):
        """Presses at the first point, moves through the others and releases at the last. With a step, each
        move waits until the program has taken the one before (see _keep_pace); step 0 sends them as fast
        as it can, to be coalesced."""
        points = list(points)
        self._apart_from_last_press(*points[0])
        self.move(*points[0])
        time.sleep(0.05)
        for m in modifiers:
            self.xdotool("keydown", m)
        self.xdotool("mousedown", button)
        time.sleep(hold)
        for previous, (x, y) in zip(points, points[1:]):
            # A move to where the pointer is sends no event.
            before = self._input_reading() if step > 0 and (x, y) != tuple(previous) else None
            sent = time.monotonic()
            self.move(x, y)
            if before is None:
                time.sleep(step)
            else:
                self._keep_pace(before, 0.5 * SLOW, sent + step)
        time.sleep(hold)
        self.xdotool("mouseup", button)
        self._last_press = (time.monotonic(), *points[0])
        for m in reversed(modifiers):
            self.xdotool("keyup", m)
        self.settle(0.15 * SLOW)

    @staticmethod
    def line(a, b, steps=20):
        """Points from a to b, for drag()."""
        return [(round(a[0] + (b[0] - a[0]) * i / steps), round(a[1] + (b[1] - a[1]) * i / steps))
                for i in range(steps + 1)]

    def key(self, *combos, delay=0.08):
        """Presses keys as xdotool names them: key("ctrl+z"), key("Return")."""
        for combo in combos:
            self.xdotool("key", "--clearmodifiers", combo)
            self.settle(delay * SLOW)

    def key_down(self, key):
        """Holds the key down, once the program has taken the press: a press or drag sent while a starved
        program has not seen the key yet would meet the tool it had before."""
        self.xdotool("keydown", key)
        self.settle(1.0 * SLOW)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def type(self, text):
        self.xdotool("type", "--delay", 15, text)
        self.settle(0.1 * SLOW)

    # What a person sees.
    def screenshot(self, name=None):
        """The whole screen as a PIL image, also written to the case's artifacts folder."""
        self.shots += 1
        name = name or f"shot-{self.shots:02d}"
        path = os.path.join(self.artifacts, f"{name}.png")
        image = grab_screen(self.display)
        write_png(image, path)
        return image

    def look(self):
        """The whole screen as a PIL image, kept nowhere: for waits that poll what the screen shows."""
        return grab_screen(self.display)

    def awaited(self, name, what, looks_right, timeout=10.0):
        """Waits until the screen looks right (looks_right(image) is true), then keeps a screenshot of it under
        name, also when it never does, and returns that screenshot for the case's own checks."""
        try:
            self.wait_answer(what, lambda: looks_right(self.look()), timeout)
        finally:
            shot = self.screenshot(name)
        return shot

    # Common errands.
    def save_as(self, path, menu=("File", "Save As...")):
        """Saves through the menu's file dialog by typing the whole path, then waits for the file."""
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        self.menu(*menu)
        dialog = self.file_name(re.compile(r"Save.*"), path)
        self.wait_answer(f"{path} to be written",
                         lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before
                         and self.window(dialog.title) is None, 60.0)
        # The save replaces the file when the write is complete: wait for the program to settle.
        self.settle(0.3 * SLOW)
        main = self.main_window()
        if main:
            self.focus(main)

    def file_name(self, title, path, timeout=10.0):
        """Types the whole path into the name field of the file dialog of that title and confirms it;
        returns the dialog's window."""
        dialog = self.wait_window(title, timeout)
        self.focus(dialog)
        field = self.find("text", label=None, name=re.compile(r"(File name:?|)"), timeout=5.0)
        self.click(*field.rect.center)
        self.key("ctrl+a")
        self.type(path)
        self.key("Return")
        return dialog

    def answer(self, title, button, timeout=10.0):
        """Clicks a button of a dialog or message box: answer("Quillstead", "No")."""
        dialog = self.wait_window(title, timeout)
        self.focus(dialog)
        b = self.find("push button", label=button, timeout=timeout)
        self.click(*b.rect.center)
        return dialog


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage; the rest (its functions) are never touched here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_xlib = None
_x_errors = []


def _load_xlib():
    global _xlib
    if _xlib is None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        lib.XDisplayWidth.argtypes = lib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XDefaultVisual.restype = ctypes.c_void_p
        lib.XDefaultVisual.argtypes = lib.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # Xlib's own handler ends the process on any protocol error: record it and let the call fail.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        lib.qs_error_handler = handler_type(lambda display, event: _x_errors.append(1) or 0)
        lib.XSetErrorHandler.argtypes = [handler_type]
        lib.XSetErrorHandler(lib.qs_error_handler)
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        _xlib = lib
    return _xlib


_x_connections = {}  # display name -> open connection


@contextlib.contextmanager
def _x_connection(display):
    """The harness's one connection to the display, opened at its first use: the polls ask the server many
    times a second, and a connection's setup cost more than the question. close_x_connection ends it before
    the server goes (Xlib ends the process when a server it is connected to disappears)."""
    lib = _load_xlib()
    connection = _x_connections.get(display)
    if connection is None:
        connection = lib.XOpenDisplay(display.encode())
        if not connection:
            raise E2EError(f"cannot open display {display}")
        _x_connections[display] = connection
    yield lib, connection


@contextlib.contextmanager
def _own_x_connection(display):
    """A connection of its own, for a thread that reads the server's events: Xlib's connections are not
    shared between threads here, and events selected on the harness's one connection would queue there."""
    lib = _load_xlib()
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        raise E2EError(f"cannot open display {display}")
    try:
        yield lib, connection
    finally:
        lib.XCloseDisplay(connection)


def close_x_connection(display):
    connection = _x_connections.pop(display, None)
    shared = _x_shared_images.pop(display, None)
    if connection is not None:
        if shared is not None:
            _release_shared_image(_load_xlib(), connection, shared, attached=True)
        _load_xlib().XCloseDisplay(connection)


def _attributes(lib, connection, wid):
    """The window's attributes, or None when it has gone."""
    attributes = _XWindowAttributes()
    return attributes if lib.XGetWindowAttributes(connection, wid, ctypes.byref(attributes)) else None


def _window_name(lib, connection, wid):
    """The title as xwininfo shows it: _NET_WM_NAME when set, else WM_NAME; "" when neither."""
    for atom in (lib.XInternAtom(connection, b"_NET_WM_NAME", 0), 39):  # 39: XA_WM_NAME
        kind, unit, count, left, data = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(),
                                         ctypes.c_void_p())
        if lib.XGetWindowProperty(connection, wid, atom, 0, 1 << 16, 0, 0, ctypes.byref(kind), ctypes.byref(unit),
                                  ctypes.byref(count), ctypes.byref(left), ctypes.byref(data)) != 0:
            return ""  # the window has gone
        try:
            if kind.value != 0:
                raw = ctypes.string_at(data.value, count.value * unit.value // 8) if data.value else b""
                return raw.decode("utf-8", "replace")
        finally:
            if data.value:
                lib.XFree(data)
    return ""


def top_windows(display):
    """(id, title, (x, y, width, height)) of the root's viewable children that have a title, bottommost first
    (what `xwininfo -root -children` and `xwininfo -id` tell, asked in-process: one program start per
    window and poll cost more than the program's own answer)."""
    with _x_connection(display) as (lib, connection):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not lib.XQueryTree(connection, lib.XDefaultRootWindow(connection), ctypes.byref(root),
                              ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
            return []
        try:
            ids = [children[i] for i in range(count.value)]
        finally:
            if children:
                lib.XFree(children)
        found = []
        for wid in ids:
            attributes = _attributes(lib, connection, wid)
            if attributes is None or attributes.map_state != 2:  # 2: IsViewable
                continue
            title = _window_name(lib, connection, wid)
            if title:
                found.append((wid, title, (attributes.x, attributes.y, attributes.width, attributes.height)))
        return found


class _XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _XConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class MapWatcher:
    """Notes the geometry every top-level window of the screen has at the moment the X server maps it, as
    a person would first see it: the server's structure events of the root's children, read on a
    connection of their own in a thread, from the window tree as it stood when the watch began.
    first_maps[id] is (x, y, width, height) at the window's first map."""

    _CREATE, _DESTROY, _MAP, _CONFIGURE = 16, 17, 19, 22
    _SUBSTRUCTURE_NOTIFY = 1 << 19

    def __init__(self, display):
        import threading

        self.display = display
        self.first_maps = {}
        self.maps = []  # (id, (x, y, width, height)) of every map, in order
        self._geometry = {}
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._ready = threading.Event()
        self._failure = None
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        self._ready.wait(10)
        if self._failure is not None:
            raise E2EError(f"the map watcher did not start: {self._failure}")
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(10)
        return False

    def first_map(self, wid):
        with self._lock:
            return self.first_maps.get(wid)

    def _run(self):
        import select

        lib = _load_xlib()
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XPending.argtypes = lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        try:
            with _own_x_connection(self.display) as (lib, connection):
                root = lib.XDefaultRootWindow(connection)
                # Selected before the tree is read: a change made meanwhile comes as an event after it.
                lib.XSelectInput(connection, root, self._SUBSTRUCTURE_NOTIFY)
                lib.XSync(connection, 0)
                self._read_tree(lib, connection, root)
                self._ready.set()
                fd = lib.XConnectionNumber(connection)
                event = (ctypes.c_long * 24)()
                while not self._stop.is_set():
                    while lib.XPending(connection):
                        lib.XNextEvent(connection, event)
                        self._take(event)
                    select.select([fd], [], [], 0.05)
        except Exception as error:  # reported by __enter__ when it happens before the watch began
            self._failure = error
            self._ready.set()

    def _read_tree(self, lib, connection, root):
        parent = ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not lib.XQueryTree(connection, root, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return
        try:
            for wid in [children[i] for i in range(count.value)]:
                attributes = _attributes(lib, connection, wid)
                if attributes is not None:
                    with self._lock:
                        self._geometry[wid] = (attributes.x, attributes.y, attributes.width, attributes.height)
        finally:
            if children:
                lib.XFree(children)

    def _take(self, event):
        kind = ctypes.cast(event, ctypes.POINTER(ctypes.c_int)).contents.value
        with self._lock:
            if kind == self._CREATE:
                e = ctypes.cast(event, ctypes.POINTER(_XCreateWindowEvent)).contents
                self._geometry[e.window] = (e.x, e.y, e.width, e.height)
            elif kind == self._CONFIGURE:
                e = ctypes.cast(event, ctypes.POINTER(_XConfigureEvent)).contents
                self._geometry[e.window] = (e.x, e.y, e.width, e.height)
            elif kind == self._MAP:
                e = ctypes.cast(event, ctypes.POINTER(_XMapEvent)).contents
                rect = self._geometry.get(e.window)
                self.maps.append((e.window, rect))
                self.first_maps.setdefault(e.window, rect)
            elif kind == self._DESTROY:
                e = ctypes.cast(event, ctypes.POINTER(_XMapEvent)).contents
                self._geometry.pop(e.window, None)


def warp_pointer(display, x, y):
    """Moves the pointer to (x, y) of the screen as `xdotool mousemove x y` does (XWarpPointer to the root),
    without a program's start per step of a drag."""
    with _x_connection(display) as (lib, connection):
        del _x_errors[:]
        lib.XWarpPointer(connection, 0, lib.XDefaultRootWindow(connection), 0, 0, 0, 0, int(x), int(y))
        lib.XSync(connection, 0)
        if _x_errors:
            raise E2EError(f"the X server of {display} refused to move the pointer to {x}, {y}")


def window_viewable(display, wid):
    with _x_connection(display) as (lib, connection):
        attributes = _attributes(lib, connection, wid)
        return attributes is not None and attributes.map_state == 2


class _XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


_x_shared_images = {}  # display name -> (XImage pointer, its segment's info), or None where there is none
_xext = None
_libc = None


def _load_xext():
    """libXext's MIT-SHM calls and libc's shared memory calls, or None when either is missing."""
    global _xext, _libc
    if _xext is None:
        try:
            ext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
            libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
        except OSError:
            _xext = False
            return None
        ext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        ext.XShmCreateImage.restype = ctypes.POINTER(_XImage)
        ext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p,
                                        ctypes.POINTER(_XShmSegmentInfo), ctypes.c_uint, ctypes.c_uint]
        ext.XShmAttach.argtypes = ext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XShmSegmentInfo)]
        ext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XImage), ctypes.c_int,
                                     ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        _xext, _libc = ext, libc
    return _xext or None


def _release_shared_image(lib, connection, shared, attached):
    shot, info = shared
    if attached:
        _xext.XShmDetach(connection, ctypes.byref(info))
        lib.XSync(connection, 0)
    lib.XDestroyImage(shot)  # the structure only: the segment is libc's
    _libc.shmdt(ctypes.c_void_p(info.shmaddr))


def _shared_image(lib, connection, display, width, height):
    """A screen-sized image in memory shared with the X server (MIT-SHM), made once per display: the server
    copies the screen into it instead of sending it down the socket, which cost both ends more than the
    checks that read it. None where the server or the system offers none."""
    if display in _x_shared_images:
        return _x_shared_images[display]
    _x_shared_images[display] = None
    ext = _load_xext()
    if ext is None or not ext.XShmQueryExtension(connection):
        return None
    info = _XShmSegmentInfo()
    shot = ext.XShmCreateImage(connection, lib.XDefaultVisual(connection, 0), lib.XDefaultDepth(connection, 0), 2,
                               None, ctypes.byref(info), width, height)
    if not shot:
        return None
    info.shmid = _libc.shmget(0, shot.contents.bytes_per_line * shot.contents.height, 0o1600)  # IPC_CREAT, 0600
    if info.shmid < 0:
        lib.XDestroyImage(shot)
        return None
    address = _libc.shmat(info.shmid, None, 0)
    if address in (None, ctypes.c_void_p(-1).value):
        _libc.shmctl(info.shmid, 0, None)
        lib.XDestroyImage(shot)
        return None
    info.shmaddr = shot.contents.data = address
    info.readOnly = 0
    del _x_errors[:]
    attached = ext.XShmAttach(connection, ctypes.byref(info))
    lib.XSync(connection, 0)
    _libc.shmctl(info.shmid, 0, None)  # IPC_RMID: the segment goes once both sides have let it go
    if not attached or _x_errors:
        del _x_errors[:]
        _release_shared_image(lib, connection, (shot, info), attached=False)
        return None
    _x_shared_images[display] = (shot, info)
    return _x_shared_images[display]


def grab_screen(display):
    """The root window of an X display as an RGB PIL image, read in-process (what ImageMagick's `import -window
    root` asks the server for, without a program's start and a PNG's round trip): through shared memory
    where the server offers it, else with XGetImage."""
    from PIL import Image

    def picture(x):
        if x.bits_per_pixel != 32 or x.byte_order != 0 or x.red_mask != 0xFF0000 or x.blue_mask != 0xFF:
            raise E2EError(f"unexpected screen format: {x.bits_per_pixel} bits, order {x.byte_order}")
        data = (ctypes.c_char * (x.bytes_per_line * x.height)).from_address(x.data)
        return Image.frombytes("RGB", (x.width, x.height), data, "raw", "BGRX", x.bytes_per_line, 1)

    with _x_connection(display) as (lib, connection):
        width, height = lib.XDisplayWidth(connection, 0), lib.XDisplayHeight(connection, 0)
        all_planes, z_pixmap = ctypes.c_ulong(-1).value, 2
        root = lib.XDefaultRootWindow(connection)
        shared = _shared_image(lib, connection, display, width, height)
        if shared is not None:
            del _x_errors[:]
            if _xext.XShmGetImage(connection, root, shared[0], 0, 0, all_planes) and not _x_errors:
                return picture(shared[0].contents)
        del _x_errors[:]
        shot = lib.XGetImage(connection, root, 0, 0, width, height, all_planes, z_pixmap)
        if not shot or _x_errors:
            raise E2EError(f"the X server of {display} gave no screen image")
        try:
            return picture(shot.contents)
        finally:
            lib.XDestroyImage(shot)


def write_png(image, path):
    """Writes an RGB image as a PNG for people to look at: rows unfiltered and lightly compressed. Pillow
    tries four filters on every row, which cost more than the compression; a screen of flat widgets packs
    as small without them."""
    import struct
    import zlib

    rgb = image if image.mode == "RGB" else image.convert("RGB")
    width, height = rgb.size
    pixels, stride = memoryview(rgb.tobytes()), 3 * width
    packer = zlib.compressobj(1)
    parts = []
    for y in range(height):
        parts.append(packer.compress(b"\0"))  # the row's filter type: none
        parts.append(packer.compress(pixels[y * stride:(y + 1) * stride]))
    parts.append(packer.flush())

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))


def run_tool(*args, timeout=120):
    """Runs an outside tool to its end; returns its output, raising with it when the tool fails."""
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise E2EError(f"{' '.join(args)} failed ({r.returncode}):\n{r.stdout}\n{r.stderr}")
    return r.stdout


def read_image(path):
    """A saved picture's composite as RGBA, read by Pillow (TIFF, PSD merged image, PNG, GIF frame 0)."""
    from PIL import Image

    return Image.open(path).convert("RGBA")


def saved_picture(session, name):
    """Saves the document through File > Save As as the TIFF name in the run's out folder, checks that
    tiffinfo reads it, and returns its composite and the box of its paint (painted_box)."""
    path = session.out(name)
    session.save_as(path)
    run_tool("tiffinfo", path)
    image = read_image(path)
    return image, painted_box(image)


def painted_box(image, background=(255, 255, 255), tolerance=24):
    """The bounding box (left, top, right, bottom) of the pixels that differ from the background, or None."""
    from PIL import ImageChops, Image

    plain = Image.new("RGB", image.size, background)
    if image.mode in ("RGBA", "LA", "PA"):
        # Transparent pixels count as the paper they lie on.
        rgb = Image.alpha_composite(plain.convert("RGBA"), image.convert("RGBA")).convert("RGB")
    else:
        rgb = image.convert("RGB")
    diff = ImageChops.difference(rgb, plain).convert("L").point(lambda v: 255 if v > tolerance else 0)
    return diff.getbbox()


def start_with_brush(session, command, brush):
    """Writes a returning user's brush-command numbers and preferences, so that the brush (its id) under
    that command number is the current brush at the next start."""
    os.makedirs(session.data_folder, exist_ok=True)
    with open(os.path.join(session.data_folder, "brushCmds.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<commands version="1.0">\n'
                f'  <command cmdId="{command}" brushId="{brush}"/>\n</commands>\n')
    with open(os.path.join(session.data_folder, "userPreferences.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<userPreferences version="1.1">\n'
                f'  <int name="InitialBrushID" value="{command}" default="0"/>\n</userPreferences>\n')


def stroke_band(image, x, y, reach, ink):
    """Over white: how many rows of column x within reach of row y are darker than ink, and the darkest
    luminance among them."""
    from PIL import Image

    grey = Image.alpha_composite(Image.new("RGBA", image.size, (255, 255, 255, 255)), image).convert("L")
    values = [grey.getpixel((x, row)) for row in range(max(0, y - reach), min(image.height, y + reach))]
    return len([v for v in values if v < ink]), min(values)
