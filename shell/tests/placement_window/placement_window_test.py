#!/usr/bin/python3
"""Window tests of the shell's placement, single instance, second launch, deep links, link opening and restart.

Each case runs the real program (built with a test opener that logs URLs to $CORVESSA_TEST_OPENER_LOG) on a private
Xvfb display managed by openbox, with temporary HOME and XDG folders, and drives the page through WebKitWebDriver.
Usage: placement_window_test.py --binary PATH CASE
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.error
import urllib.request

STATE_FILE = ".window-state.json"


def wait_for(pred, timeout, what, interval=0.05):
    end = time.time() + timeout
    last = None
    while time.time() < end:
        last = pred()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what} (last: {last!r})")


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Display:
    """A private X server with openbox, so maximize and focus behave as on a desktop."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.xvfb = self.wm = None
        for attempt in range(3):
            try:
                self._start(attempt)
                return
            except AssertionError as e:
                failure = e
                self.close()
        raise failure

    def _start(self, attempt):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.workdir, f"xvfb-{attempt}.log"), "w"))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        check(number.strip(), "Xvfb did not report its display")
        self.name = ":" + number.decode().strip()
        env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.workdir, f"openbox-{attempt}.log"), "w"))
        wait_for(lambda: self.wm.poll() is None and
                 "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), 15,
                 "openbox to manage the display")

    def x(self, argv):
        r = subprocess.run(argv, env=dict(os.environ, DISPLAY=self.name), capture_output=True, text=True)
        return r.stdout if r.returncode == 0 else ""

    def windows(self, pid, visible_only=True):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible_only else []) + \
               ["--pid", str(pid), "--name", "^Corvessa$"]
        return [int(w) for w in self.x(argv).split()]

    def all_visible_corvessa_windows(self):
        return [int(w) for w in self.x(["xdotool", "search", "--onlyvisible", "--name", "^Corvessa$"]).split()]

    def net_state(self, window):
        return self.x(["xprop", "-id", str(window), "_NET_WM_STATE"])

    def maximized(self, window):
        s = self.net_state(window)
        return "_NET_WM_STATE_MAXIMIZED_VERT" in s and "_NET_WM_STATE_MAXIMIZED_HORZ" in s

    def minimized(self, window):
        return "_NET_WM_STATE_HIDDEN" in self.net_state(window)

    def active(self):
        out = self.x(["xdotool", "getactivewindow"]).strip()
        return int(out) if out else None

    def geometry(self, window):
        """Position and size of the client window, from xdotool --shell."""
        values = {}
        for line in self.x(["xdotool", "getwindowgeometry", "--shell", str(window)]).splitlines():
            k, _, v = line.partition("=")
            values[k] = v
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def close(self):
        for p in (self.wm, self.xvfb):
            if p is None:
                continue
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


class Home:
    """Temporary HOME and XDG folders, and the fake opener's log."""

    def __init__(self, root, display):
        self.root = root
        join = lambda *p: os.path.join(root, *p)
        for d in ("home", "config", "data", "cache", "runtime", "other"):
            os.makedirs(join(d), exist_ok=True)
        os.chmod(join("runtime"), 0o700)
        self.config_dir = join("config", "chat.corvessa")
        self.state_file = os.path.join(self.config_dir, STATE_FILE)
        self.opener_log = join("opener.log")
        self.env = dict(os.environ, DISPLAY=display.name, HOME=join("home"), XDG_CONFIG_HOME=join("config"),
                        XDG_DATA_HOME=join("data"), XDG_CACHE_HOME=join("cache"), XDG_RUNTIME_DIR=join("runtime"),
                        CORVESSA_TEST_OPENER_LOG=self.opener_log, NO_AT_BRIDGE="1")
        self.env.pop("WEBKIT_INSPECTOR_SERVER", None)

    def write_state(self, states):
        os.makedirs(self.config_dir, exist_ok=True)
        with open(self.state_file, "w") as f:
            json.dump(states, f)

    def read_state(self):
        try:
            with open(self.state_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def opened_urls(self):
        try:
            with open(self.opener_log) as f:
                return [line.rstrip("\n") for line in f if line.strip()]
        except OSError:
            return []


class Session:
    """The program started by WebKitWebDriver, with the page driven over the WebDriver protocol."""

    def __init__(self, ctx, args, argv0=None):
        self.ctx = ctx
        self.port = free_port()
        self.driver_log = open(os.path.join(ctx.workdir, f"webdriver-{self.port}.log"), "w")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=ctx.home.env,
                                       stdout=self.driver_log, stderr=subprocess.STDOUT, start_new_session=True)
        wait_for(lambda: self._status_ok(), 10, "WebKitWebDriver to answer")
        binary = ctx.binary
        if argv0 is not None:
            # argv[0] is free text for the started program; the wrapper sets it and keeps the rest as given.
            binary = os.path.join(ctx.workdir, f"argv0-{self.port}.sh")
            with open(binary, "w") as f:
                f.write(f"#!/bin/bash\nexec -a {argv0!r} {ctx.binary!r} \"$@\"\n")
            os.chmod(binary, 0o755)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        reply = self.request("POST", "/session", caps, timeout=60)
        self.sid = reply["value"]["sessionId"]
        self.pid = wait_for(self._find_program, 10, "the program's process")
        wait_for(lambda: self.execute("return document.readyState === 'complete' && !!window.__CORVESSA__;"), 30,
                 "the start page and the shell bridge")

    def _status_ok(self):
        try:
            return self.request("GET", "/status", timeout=2)["value"]["ready"]
        except (OSError, ValueError, KeyError):
            return False

    def _find_program(self):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                if ppid == self.driver.pid and os.path.realpath(f"/proc/{entry}/exe") == \
                        os.path.realpath(self.ctx.binary):
                    return int(entry)
            except (OSError, ValueError, IndexError):
                continue
        return None

    def request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            raise AssertionError(f"WebDriver {method} {path}: {e.code} {e.read()[:500]!r}")

    def execute(self, script, *args):
        return self.request("POST", f"/session/{self.sid}/execute/sync", {"script": script, "args": list(args)})[
            "value"]

    def execute_async(self, script, *args, timeout=30):
        return self.request("POST", f"/session/{self.sid}/execute/async", {"script": script, "args": list(args)},
                            timeout=timeout)["value"]

    def invoke(self, command, args=None):
        """Calls a command through the page's bridge: {"ok": true, "value": ...} or {"ok": false, "error": ...}."""
        return self.execute_async(
            "const [cmd, args, done] = arguments;"
            "window.__CORVESSA__.invoke(cmd, args || {}).then(v => done({ok: true, value: v}),"
            " e => done({ok: false, error: String(e)}));", command, args)

    def fire_and_forget(self, command, args=None):
        """Starts a call whose reply may never come (close, restart)."""
        # Started after this script has answered, so the driver gets its reply before the page goes away.
        self.execute("const [cmd, args] = arguments;"
                     "setTimeout(() => window.__CORVESSA__.invoke(cmd, args || {}).catch(() => {}), 100);"
                     "return true;", command, args)

    def listen(self, event):
        """Collects the payloads of `event` in window.__events[event]."""
        return self.execute_async(
            "const [event, done] = arguments;"
            "window.__events = window.__events || {}; window.__events[event] = [];"
            "window.__CORVESSA__.listen(event, e => window.__events[event].push(e.payload))"
            ".then(() => done(true), e => done(String(e)));", event)

    def events(self, event):
        return self.execute("return (window.__events && window.__events[arguments[0]]) || [];", event)

    def window(self, visible=True):
        return wait_for(lambda: (self.ctx.display.windows(self.pid) or [None])[0] if visible else
                        (self.ctx.display.windows(self.pid, visible_only=False) or [None])[0], 20,
                        "the main window")

    def alive(self):
        try:
            os.kill(self.pid, 0)
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def wait_exit(self, timeout=20):
        wait_for(lambda: not self.alive(), timeout, "the program to end")

    def close(self):
        try:
            self.request("DELETE", f"/session/{self.sid}", timeout=10)
        except Exception:
            pass
        # Ending the session ends the program too, so it may be gone between the check and the signal.
        try:
            if self.alive():
                os.kill(self.pid, signal.SIGTERM)
                try:
                    wait_for(lambda: not self.alive(), 5, "the program to end")
                except AssertionError:
                    os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.killpg(self.driver.pid, signal.SIGTERM)
        except OSError:
            pass
        try:
            self.driver.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.driver.pid, signal.SIGKILL)
        self.driver_log.close()


class Context:
    def __init__(self, binary):
        self.binary = os.path.realpath(binary)
        self.workdir = tempfile.mkdtemp(prefix="corvessa-placement-")
        self.display = None
        self.sessions = []

    def setup(self):
        self.display = Display(self.workdir)
        self.home = Home(self.workdir, self.display)

    def start(self, args=(), argv0=None):
        s = Session(self, ["--automation", *args] if argv0 is None else list(args), argv0)
        self.sessions.append(s)
        return s

    def second_launch(self, args=(), cwd=None, timeout=10, env=None):
        started = time.time()
        r = subprocess.run([self.binary, *args], env=env or self.home.env, cwd=cwd or self.workdir, timeout=timeout,
                           capture_output=True, text=True)
        return r.returncode, time.time() - started, r.stderr

    def close(self):
        for s in self.sessions:
            s.close()
        if self.display:
            self.display.close()
        if os.environ.get("CORVESSA_KEEP_TEST_DIR"):
            print("kept", self.workdir)
        else:
            shutil.rmtree(self.workdir, ignore_errors=True)


# ---- cases ----

def first_start_maximized(ctx):
    s = ctx.start()
    w = s.window()
    wait_for(lambda: ctx.display.maximized(w), 10, "the window to be maximized")
    wait_for(lambda: ctx.display.active() == w, 10, "the window to have the focus")
    check(s.invoke("plugin:window|is_maximized") == {"ok": True, "value": True}, "is_maximized through the page")
    check(s.invoke("plugin:window|is_fullscreen") == {"ok": True, "value": False}, "not fullscreen")


def close_normally(ctx, s, geometry):
    w = s.window()
    check(s.invoke("plugin:window|unmaximize")["ok"], "unmaximize")
    wait_for(lambda: not ctx.display.maximized(w), 10, "the window to leave maximized")
    x, y, width, height = geometry
    s.request("POST", f"/session/{s.sid}/window/rect", {"x": x, "y": y, "width": width, "height": height})
    wait_for(lambda: ctx.display.geometry(w)[2:] == (width, height), 10, "the new size")
    # The program writes its state once moves and resizes have settled: once the new size is on disk, they have.
    wait_for(lambda: (lambda st: st and st.get("main", {}).get("width") == width and
                      st["main"].get("height") == height)(ctx.home.read_state()), 10, "the settled state to be saved")
    placed = ctx.display.geometry(w)
    s.fire_and_forget("plugin:window|close")
    s.wait_exit()
    return placed


def normal_close_restores_geometry(ctx):
    first = ctx.start()
    placed = close_normally(ctx, first, (120, 90, 1000, 700))
    saved = ctx.home.read_state()
    check(saved and "main" in saved, f"a saved main entry: {saved}")
    main = saved["main"]
    check(not main["maximized"] and not main["fullscreen"], f"saved as a normal window: {main}")
    check((main["width"], main["height"]) == (1000, 700), f"saved size: {main}")

    second = ctx.start()
    w = second.window()
    wait_for(lambda: ctx.display.active() == w, 10, "the restored window to have the focus")
    wait_for(lambda: ctx.display.geometry(w) == placed, 10, f"the restored geometry {placed}")
    check(not ctx.display.maximized(w), "the restored window is not maximized")


def maximized_entry_deleted(ctx):
    for flag in ("maximized", "fullscreen"):
        main = {"width": 900, "height": 600, "x": 50, "y": 40, "prev_x": 0, "prev_y": 0, "maximized": False,
                "visible": True, "decorated": True, "fullscreen": False}
        main[flag] = True
        aux = dict(main, maximized=False, fullscreen=False)
        ctx.home.write_state({"main": main, "aux": aux})
        s = ctx.start()
        w = s.window()
        wait_for(lambda: ctx.display.maximized(w), 10, f"the window to open maximized ({flag})")
        check("_NET_WM_STATE_FULLSCREEN" not in ctx.display.net_state(w), f"not fullscreen ({flag})")
        state = ctx.home.read_state()
        # The guard removed the whole file; whatever is there now was written by this run.
        check(state is None or "aux" not in state, f"the old file is gone ({flag}): {state}")
        s.fire_and_forget("plugin:window|close")
        s.wait_exit()


def second_launch_raises_window(ctx):
    s = ctx.start()
    w = s.window()
    wait_for(lambda: ctx.display.active() == w, 10, "the focus")
    check(s.invoke("plugin:window|minimize")["ok"], "minimize")
    wait_for(lambda: ctx.display.minimized(w), 10, "the window to be minimized")
    rc, took, err = ctx.second_launch()
    check(rc == 0, f"the second launch exits 0 (got {rc}: {err})")
    check(took < 5, f"the second launch took {took:.1f}s")
    wait_for(lambda: not ctx.display.minimized(w) and ctx.display.active() == w, 10,
             "the window to come back with the focus")
    check(ctx.display.all_visible_corvessa_windows() == [w], "no second window")
    # The hand-over happens before any display is opened: it works without one.
    check(s.invoke("plugin:window|minimize")["ok"], "minimize again")
    wait_for(lambda: ctx.display.minimized(w), 10, "the window to be minimized again")
    headless = {k: v for k, v in ctx.home.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    rc, took, err = ctx.second_launch(env=headless)
    check(rc == 0, f"a second launch without a display exits 0 (got {rc}: {err})")
    wait_for(lambda: not ctx.display.minimized(w) and ctx.display.active() == w, 10,
             "the window to come back again")


def takeover_after_crash(ctx):
    crashed = ctx.start()
    crashed.window()
    os.kill(crashed.pid, signal.SIGKILL)
    crashed.wait_exit()
    check(os.path.exists(os.path.join(ctx.home.env["XDG_RUNTIME_DIR"], "chat.corvessa.sock")),
          "the crashed instance left its socket behind")
    # The next start becomes the running instance instead of handing over to the dead one.
    s = ctx.start()
    w = s.window()
    wait_for(lambda: ctx.display.active() == w, 10, "the new instance's window")
    rc, _, err = ctx.second_launch(["chat.corvessa://open/after-crash"])
    check(rc == 0, f"a second launch reaches the new instance: {err}")
    check(s.invoke("plugin:deep-link|get_current") == {"ok": True, "value": ["chat.corvessa://open/after-crash"]},
          "the new instance got the hand-over")


def deep_link_second_launch(ctx):
    s = ctx.start()
    check(s.listen("deep-link://new-url") is True, "listening")
    for args in (["chat.corvessa://open/y", "--extra"], ["https://example.com/x"]):
        rc, _, err = ctx.second_launch(args)
        check(rc == 0, f"{args} exits 0: {err}")
    rc, _, err = ctx.second_launch(["chat.corvessa://open/x"])
    check(rc == 0, f"the link launch exits 0: {err}")
    got = wait_for(lambda: s.events("deep-link://new-url"), 10, "the deep-link event")
    # Launches are handled in the order they connect, and the link came last: an event of an earlier launch
    # would already be here.
    check(s.events("deep-link://new-url") == [["chat.corvessa://open/x"]], f"only the one link: {got}")
    check(s.invoke("plugin:deep-link|get_current") == {"ok": True, "value": ["chat.corvessa://open/x"]},
          "get_current after the hand-over")


def deep_link_start_by_link(ctx):
    # The driver's started program must see --automation; as argv[0] it leaves the link the only argument.
    s = ctx.start(["chat.corvessa://open/start"], argv0="--automation")
    reply = s.invoke("plugin:deep-link|get_current")
    check(reply == {"ok": True, "value": ["chat.corvessa://open/start"]}, f"get_current: {reply}")


def local_file_second_launch(ctx):
    s = ctx.start()
    check(s.listen("desktop-local-file-opened") is True, "listening")
    before = s.invoke("current_local_file")
    check(before["ok"], f"current_local_file: {before}")
    next_id = (before["value"] or {"id": 0})["id"] + 1
    other = os.path.join(ctx.workdir, "other")
    rc, _, err = ctx.second_launch(["rel/plan.document"], cwd=other)
    check(rc == 0, f"exit 0: {err}")
    got = wait_for(lambda: s.events("desktop-local-file-opened"), 10, "the local-file event")
    check(got == [{"id": next_id, "name": "plan.document"}], f"payload: {got}")
    current = s.invoke("current_local_file")["value"]
    check(current == {"id": next_id, "name": "plan.document"}, f"current: {current}")


# Fixed above everything the client draws (the start-up splash, toasts), so a real click reaches the link.
LINKS_HTML = """
<div style="position: fixed; top: 0; left: 0; z-index: 2147483647; background: white">
<a id="blank" href="https://example.com/blank" target="_blank">blank</a>
<a id="plain" href="https://example.com/plain">plain</a>
<a id="mail" href="mailto:someone@example.com">mail</a>
<a id="tel" href="tel:+15550100">tel</a>
<a id="ftp" href="ftp://example.com/file" target="_blank">ftp</a>
<a id="handled" href="https://example.com/handled" target="_blank">handled</a>
<a id="nested" href="https://example.com/nested" target="_blank"><span id="inner">inner</span></a>
</div>
"""


def settled_url(s, quiet=1.0, limit=10):
    """The page's URL once the web client's start-route redirects have stopped."""
    last = s.execute("return location.href;")
    since = time.time()
    deadline = since + limit
    while time.time() < deadline:
        time.sleep(0.2)
        current = s.execute("return location.href;")
        if current != last:
            last, since = current, time.time()
        elif time.time() - since >= quiet:
            break
    return last


def link_interception(ctx):
    s = ctx.start()
    start_url = settled_url(s)
    s.execute(
        "document.body.insertAdjacentHTML('beforeend', arguments[0]);"
        "document.getElementById('handled').addEventListener('click', e => e.preventDefault());"
        # Runs after the shell's listener: records what it left alone and keeps the page from navigating.
        "window.__left = []; window.addEventListener('click', e => {"
        "  if (!e.defaultPrevented) window.__left.push(e.target.id); e.preventDefault(); });"
        "return true;", LINKS_HTML)
    # A real click on a target="_blank" link.
    el = s.request("POST", f"/session/{s.sid}/element", {"using": "css selector", "value": "#blank"})["value"]
    s.request("POST", f"/session/{s.sid}/element/{list(el.values())[0]}/click", {})
    clicks = [
        ("plain", {"ctrlKey": True}), ("plain", {"shiftKey": True}), ("mail", {"ctrlKey": True}),
        ("tel", {"shiftKey": True}), ("inner", {}),
        ("plain", {}), ("plain", {"ctrlKey": True, "altKey": True}), ("plain", {"ctrlKey": True, "metaKey": True}),
        ("plain", {"ctrlKey": True, "button": 1}), ("ftp", {}), ("handled", {}),
    ]
    s.execute(
        "for (const [id, init] of arguments[0]) document.getElementById(id).dispatchEvent("
        "  new MouseEvent('click', Object.assign({bubbles: true, cancelable: true, composed: true, button: 0}, init)));"
        "return true;", clicks)
    expected = sorted(["https://example.com/blank", "https://example.com/plain", "https://example.com/plain",
                       "mailto:someone@example.com", "tel:+15550100", "https://example.com/nested"])
    wait_for(lambda: len(ctx.home.opened_urls()) >= len(expected), 10, "the opener to be called")
    # One more link opened after them all: once it is there, an extra open would have shown up before it.
    s.execute(
        "document.getElementById('mail').dispatchEvent(new MouseEvent('click',"
        "  {bubbles: true, cancelable: true, composed: true, button: 0, ctrlKey: true})); return true;")
    wait_for(lambda: len(ctx.home.opened_urls()) >= len(expected) + 1, 10, "the last link to be opened")
    expected = sorted(expected + ["mailto:someone@example.com"])
    check(sorted(ctx.home.opened_urls()) == expected, f"opened: {ctx.home.opened_urls()}")
    left = s.execute("return window.__left;")
    check(left == ["plain", "plain", "plain", "plain", "ftp"], f"left to the page: {left}")
    # The client's own start-route redirect may still land after a slow start; what must not happen is the page
    # leaving the app for one of the links.
    now = s.execute("return location.href;")
    check(urllib.parse.urlsplit(now)[:2] == urllib.parse.urlsplit(start_url)[:2] and "example.com" not in now,
          f"the page did not navigate: {start_url} -> {now}")
    handles = s.request("GET", f"/session/{s.sid}/window/handles")["value"]
    check(len(handles) == 1, f"no new window: {handles}")


def children(pid, include_zombies=False):
    """Child processes of pid."""
    out = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid and (include_zombies or fields[0] != "Z"):
                    out.add(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return out


def process_restart(ctx):
    s = ctx.start(["--restart-marker"])
    s.window()
    with open(f"/proc/{s.pid}/cmdline", "rb") as f:
        cmdline = f.read()
    # The web view's helper processes belong to one program image; a restarted image starts its own.
    before = wait_for(lambda: children(s.pid), 10, "the web view's processes")
    s.fire_and_forget("plugin:process|restart")
    wait_for(lambda: (lambda now: now and not (now & before))(children(s.pid)), 30,
             "the restarted program's own web view processes")
    check(s.alive(), "the same process carries on as the restarted program")
    with open(f"/proc/{s.pid}/cmdline", "rb") as f:
        check(f.read() == cmdline, "the same arguments")
    check(os.path.realpath(f"/proc/{s.pid}/exe") == ctx.binary, "the same program")
    w = s.window()
    wait_for(lambda: ctx.display.active() == w, 20, "the restarted window to be shown with the focus")
    # The new image holds the single-instance lock again and answers second launches.
    rc, _, err = ctx.second_launch()
    check(rc == 0, f"a second launch after the restart exits 0: {err}")
    check(ctx.display.all_visible_corvessa_windows() == [w], "one window")
    # The previous image's helpers are reaped, not left as zombies.
    wait_for(lambda: not any(c in before for c in children(s.pid, include_zombies=True)), 20,
             "the previous image's helper processes to be reaped")


def burst_of_50(ctx):
    s = ctx.start()
    check(s.listen("desktop-local-file-opened") is True, "listening")
    names = [f"burst-{i:02d}.document" for i in range(50)]
    procs = [subprocess.Popen([ctx.binary, os.path.join("files", n)], env=ctx.home.env, cwd=ctx.workdir,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) for n in names]
    codes = []
    for p in procs:
        try:
            codes.append(p.wait(60))
        except subprocess.TimeoutExpired:
            p.kill()
            codes.append("timeout")
    check(codes == [0] * 50, f"every launch exits 0: {codes}")
    got = wait_for(lambda: (lambda e: e if len(e) >= 50 else None)(s.events("desktop-local-file-opened")), 30,
                   "50 announcements")
    check(sorted(e["name"] for e in got) == names, "none lost, none twice")
    ids = [e["id"] for e in got]
    check(ids == sorted(ids) and len(set(ids)) == 50, f"announced in hand-over order: {ids}")
    current = s.invoke("current_local_file")["value"]
    check(got[-1] == current, f"the last announced {got[-1]} is the current file {current}")
    rc, _, err = ctx.second_launch([os.path.join("files", "after-burst.document")])
    check(rc == 0, err)
    wait_for(lambda: s.events("desktop-local-file-opened")[-1]["name"] == "after-burst.document", 10,
             "the launch after the burst to be the last announced")


CASES = {f.__name__: f for f in (first_start_maximized, normal_close_restores_geometry, maximized_entry_deleted,
                                  second_launch_raises_window, takeover_after_crash, deep_link_second_launch, deep_link_start_by_link,
                                  local_file_second_launch, link_interception, process_restart, burst_of_50)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    opts = parser.parse_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    ctx = Context(opts.binary)
    try:
        ctx.setup()
        CASES[opts.case](ctx)
    except Exception as e:
        # A WebDriver request or launch that timed out needs the logs as much as a failed check does.
        print(f"FAIL {opts.case}: {e!r}")
        for name in sorted(os.listdir(ctx.workdir)):
            if name.endswith(".log"):
                with open(os.path.join(ctx.workdir, name), errors="replace") as f:
                    tail = f.read()[-3000:]
                print(f"--- {name}\n{tail}")
        return 1
    finally:
        ctx.close()
    print(f"PASS {opts.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
