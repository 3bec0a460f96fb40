#!/usr/bin/python3
"""Start-up, idle memory and quit of the real program against Krita, MyPaint and GIMP, each started the
same way: under xvfb-run on a screen of its own, with empty per-user folders, no file to open.

For every program and run:
  window  seconds from the launch to its main window being viewable;
  ready   seconds from the launch to the last CPU work before it sat idle for half a second after its
          main window showed (ours also reports its own "event loop idle" phase, which comes after the
          default panes are shown);
  cpu     CPU seconds the process (and the children it reaped) had used at ready (the machine is shared,
          so this is the steadier one);
  rss     VmRSS in MiB of the program's process once idle (the whole process tree in rss_tree, as GIMP
          keeps helper processes), and for ours the part of it mapped from the OpenGL stack;
  quit    seconds from the window manager's close request to the process' end.

Each figure is printed as ours / reference for every peer (and for every other build given with
--also, say main's). Ours answers the one message box a software rasteriser brings up (canvas rotation is
off) with Return, as a person would. Usage:
  peers_bench.py --program build/App/Main/quillstead [--runs 3] [--peers krita,mypaint,gimp]
                 [--also before=path/to/quillstead]
Run it pinned, as the other benchmarks: taskset -c 5 /usr/bin/python3 bench/App/peers_bench.py ...
The peers install with scripts/setup --bench.
"""
import argparse
import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# The libraries of the OpenGL stack (Mesa's drivers, its LLVM and the GL dispatch).
GL_MAPPINGS = re.compile(r"(dri/|libGL|libEGL|libgbm|libglapi|libLLVM|libxcb-glx|libdrm|libvulkan|libelf|"
                         r"libsensors|libedit|libz3)")

PEERS = {
    # Main window title, command line.
    "krita": (re.compile(r"Krita"), ["krita", "--nosplash"]),
    "mypaint": (re.compile(r"MyPaint"), ["mypaint"]),
    "gimp": (re.compile(r"GNU Image Manipulation Program|GIMP"), ["gimp", "--no-splash"]),
}


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


class X11:
    """Just enough of Xlib to ask a window to close as a window manager does."""

    def __init__(self, display):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)

    def close_window(self, wid):
        protocols = self.lib.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        delete = self.lib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = wid
        event.client.message_type = protocols
        event.client.format = 32
        event.client.data[0] = delete
        event.client.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, wid, 0, 0, ctypes.byref(event))
        self.lib.XFlush(self.display)

    def close(self):
        # Before the screen goes: Xlib ends the whole process when a connection's server has gone.
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None


def viewable_windows(display):
    """(id, title, width, height) of the screen's viewable top-level windows that have a title."""
    env = dict(os.environ, DISPLAY=display)
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, env=env).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)', line)
        if not m or int(m[3]) < 50 or int(m[4]) < 50:
            continue
        info = subprocess.run(["xwininfo", "-id", m[1]], capture_output=True, text=True, env=env).stdout
        if "IsViewable" in info:
            found.append((int(m[1], 16), m[2], int(m[3]), int(m[4])))
    return found


def answer_dialog(display, window):
    """Presses Return in a message box, as a person clicks its default button."""
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window[0])], env=env, capture_output=True, timeout=10)
    subprocess.run(["xdotool", "key", "Return"], env=env, capture_output=True, timeout=10)


def cpu_seconds(pid):
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # Its own time and that of the children it has waited for (a probe or plug-in process).
    return sum(int(f) for f in fields[11:15]) / CLOCK_TICKS


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                parent = int(open(f"/proc/{entry}/stat").read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def rss_mib(pid):
    try:
        for line in open(f"/proc/{pid}/status"):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def hwm_mib(pid):
    try:
        for line in open(f"/proc/{pid}/status"):
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def gl_rss_mib(pid):
    """The resident part of the process mapped from the OpenGL stack's libraries."""
    total, current = 0, None
    try:
        for line in open(f"/proc/{pid}/smaps"):
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split()
                current = parts[5] if len(parts) > 5 else ""
            elif line.startswith("Rss:") and current and GL_MAPPINGS.search(current):
                total += int(line.split()[1])
    except OSError:
        pass
    return total / 1024.0


def phase(log, name):
    try:
        for line in open(log):
            ms, _, text = line.strip().partition(" ")
            if text == name:
                return float(ms) / 1000.0
    except OSError:
        pass
    return None


def run_once(name, command, title, timeout, ours, measure_quit=True):
    root = tempfile.mkdtemp(prefix="qs-peers-")
    try:
        for sub in ("home", "data", "config", "cache", "runtime", "tmp"):
            os.makedirs(os.path.join(root, sub))
        os.chmod(os.path.join(root, "runtime"), 0o700)
        log = os.path.join(root, "phases.log")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QSP_", "QT_", "DISPLAY"))}
        env.update({"HOME": os.path.join(root, "home"), "XDG_DATA_HOME": os.path.join(root, "data"),
                    "XDG_CONFIG_HOME": os.path.join(root, "config"), "XDG_CACHE_HOME": os.path.join(root, "cache"),
                    "XDG_RUNTIME_DIR": os.path.join(root, "runtime"), "TMPDIR": os.path.join(root, "tmp"),
                    "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "LIBGL_ALWAYS_SOFTWARE": "1",
                    "NO_AT_BRIDGE": "1"})
        if ours:
            # As a user starts it; only the phase log is asked for (and no restore question, which fresh
            # folders would not raise anyway).
            env.update({"QT_QPA_PLATFORM": "xcb", "QSP_AUTORESTORE_OFF": "1", "QSP_PHASE_LOG": log})
        # The shell tells the screen and its own pid, then becomes the program (same pid).
        marker = os.path.join(root, "display")
        script = f'echo "$DISPLAY $XAUTHORITY $$" > {marker}; exec "$@"'
        output = open(os.path.join(root, "output.log"), "wb")
        start = time.monotonic()
        launcher = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -nolisten tcp",
                                     "sh", "-c", script, "sh"] + command,
                                    env=env, cwd=os.path.join(root, "home"), stdout=output,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        result = {"dialogs": 0}
        try:
            deadline = start + timeout
            while not (os.path.exists(marker) and open(marker).read().endswith("\n")):
                if time.monotonic() > deadline or launcher.poll() is not None:
                    raise RuntimeError(f"{name}: the screen did not start")
                time.sleep(0.005)
            display, authority, pid = open(marker).read().split()
            os.environ["XAUTHORITY"] = authority  # for the window listing and the close request
            pid = int(pid)
            window = None
            answered = {}
            while window is None:
                if time.monotonic() > deadline or launcher.poll() is not None:
                    raise RuntimeError(f"{name}: no main window")
                shown = viewable_windows(display)
                window = next((w for w in shown if title.search(w[1]) and w[2] >= 400 and w[3] >= 300), None)
                if window is None:
                    # Under a software rasteriser the program says once that canvas rotation is off.
                    for dialog in shown:
                        # Again after a second should the key have come before the box had the focus.
                        if dialog[2] < 400 and dialog[3] < 300 and time.monotonic() - answered.get(dialog[0], 0) > 1:
                            answered[dialog[0]] = time.monotonic()
                            answer_dialog(display, dialog)
                            result["dialogs"] = len(answered)
                    time.sleep(0.01)
            result["window"] = time.monotonic() - start
            # Ready: the CPU time stops growing for half a second (for ours, once its phase log says the
            # event loop is idle: a starved process on a loaded machine can sit still mid-read).
            last_cpu, last_change = cpu_seconds(pid), time.monotonic()
            while time.monotonic() - last_change < 0.5 or (ours and phase(log, "event loop idle") is None):
                if time.monotonic() > deadline:
                    raise RuntimeError(f"{name}: never idle")
                time.sleep(0.02)
                now = cpu_seconds(pid)
                if now is None:
                    raise RuntimeError(f"{name}: ended")
                if now != last_cpu:
                    last_cpu, last_change = now, time.monotonic()
            result["ready"] = last_change - start
            result["cpu"] = last_cpu
            if ours:
                idle = phase(log, "event loop idle")
                if idle is not None:
                    result["phase_idle"] = idle
            time.sleep(1.0)
            result["rss"] = rss_mib(pid)
            result["hwm"] = hwm_mib(pid)
            result["rss_tree"] = sum(rss_mib(p) for p in descendants(pid))
            result["rss_gl"] = gl_rss_mib(pid)
            if measure_quit:
                x = X11(display)
                closed = time.monotonic()
                x.close_window(window[0])
                x.close()
                while cpu_seconds(pid) is not None and not _is_zombie(pid):
                    if time.monotonic() - closed > 60:
                        raise RuntimeError(f"{name}: did not quit")
                    time.sleep(0.002)
                result["quit"] = time.monotonic() - closed
        finally:
            if launcher.poll() is None:
                os.killpg(launcher.pid, signal.SIGTERM)
                try:
                    launcher.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(launcher.pid, signal.SIGKILL)
                    launcher.wait()
        return result
    except RuntimeError:
        if os.environ.get("QS_PEERS_KEEP"):
            print(open(os.path.join(root, "output.log"), errors="replace").read()[-3000:])
        raise
    finally:
        shutil.rmtree(root, ignore_errors=True)


def _is_zombie(pid):
    try:
        return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--peers", default="krita,mypaint,gimp")
    parser.add_argument("--also", action="append", default=[],
                        help="NAME=PATH: another build of the program started the same way (say, main's)")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--open", help="also open this document in ours (and the --also builds): the peak "
                        "resident size it reaches over the idle size without it")
    parser.add_argument("--decoded-mib", type=float, default=704.0,
                        help="the document's decoded pixels in MiB, for the --open ratio")
    args = parser.parse_args()
    load = open("/proc/loadavg").read().split()[:3]
    print(f"load average {' '.join(load)}, {args.runs} runs each, medians")
    programs = [("ours", [os.path.abspath(args.program)], re.compile(r"Quillstead"), True)]
    for extra in args.also:
        label, _, path = extra.partition("=")
        programs.append((label, [os.path.abspath(path)], re.compile(r"Quillstead"), True))
    for peer in args.peers.split(","):
        if peer and shutil.which(PEERS[peer][1][0]):
            programs.append((peer, PEERS[peer][1], PEERS[peer][0], False))
        elif peer:
            print(f"{peer}: not installed (scripts/setup --bench)")
    figures = {}
    for _ in range(args.runs):  # interleaved, so a change of load falls on every program alike
        for name, command, title, ours in programs:
            try:
                figures.setdefault(name, []).append(run_once(name, command, title, args.timeout, ours))
            except RuntimeError as error:
                print(f"{name}: {error}")
    if args.open:
        for _ in range(args.runs):
            for name, command, title, ours in programs:
                if not ours:
                    continue
                try:
                    figures.setdefault(name + "+open", []).append(
                        run_once(name, command + [os.path.abspath(args.open)], title, args.timeout, ours, False))
                except RuntimeError as error:
                    print(f"{name} with the document: {error}")
    medians = {name: {key: statistics.median(r[key] for r in runs if key in r) for key in runs[0]}
               for name, runs in figures.items() if runs}
    keys = ["window", "ready", "cpu", "quit", "rss", "rss_tree", "rss_gl"]
    medians = {name: m for name, m in medians.items() if not name.endswith("+open") or args.open}
    for name, m in medians.items():
        if m.get("dialogs"):
            print(f"{name}: answered {m['dialogs']:.0f} message box(es) before its main window (Return)")
    units = {"window": "s", "ready": "s", "cpu": "s", "quit": "s", "rss": "MiB", "rss_tree": "MiB", "rss_gl": "MiB"}
    print(f"{'program':10}" + "".join(f"{k + ' ' + units[k]:>14}" for k in keys))
    for name, m in medians.items():
        if name.endswith("+open"):
            continue
        print(f"{name:10}" + "".join(f"{m.get(k, float('nan')):14.3f}" for k in keys))
    for name, m in medians.items():
        if "phase_idle" in m:
            print(f"{name}: event loop idle at {m['phase_idle']:.3f} s (its own phase log)")
    if args.open:
        print(f"opening {os.path.basename(args.open)} ({args.decoded_mib:.0f} MiB decoded): peak resident size, "
              "its growth over the idle size without the document, growth / decoded")
        for name, m in medians.items():
            if name.endswith("+open") and name[:-5] in medians:
                growth = m["hwm"] - medians[name[:-5]]["rss"]
                print(f"  {name[:-5]:10} peak {m['hwm']:.0f} MiB ({m['hwm'] / args.decoded_mib:.2f} x decoded), "
                      f"growth {growth:.0f} MiB, {growth / args.decoded_mib:.2f} x decoded")
    ours = medians.get("ours")
    if ours:
        for name, m in medians.items():
            if name == "ours" or name.endswith("+open"):
                continue
            ratios = "  ".join(f"{k} {ours[k] / m[k]:.2f}" for k in keys if k != "rss_gl" and m.get(k))
            print(f"ours / {name}: {ratios}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
