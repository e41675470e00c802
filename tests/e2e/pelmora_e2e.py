"""Shared helpers of the end-to-end tests.

Each test copies the real executable into a fresh temporary program directory, starts it there
and drives it from outside, as a user would: real X input with xdotool, the real clipboard with
xclip, the window found by its caption. Every wait is a poll with a deadline.

The tests need an X display with a window manager and a keymap whose keypad sends digits;
scripts/test provides both (Xvfb, openbox, setxkbmap -option numpad:mac, xset r off).
"""
import ctypes
import ctypes.util
import fcntl
import os
import pathlib
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest

CAPTION = "ペルモラ"
EXE = os.environ.get("PELMORA_EXE", "")
BOM = b"\xff\xfe"

# The kana index, five buttons a row, U+3000 where a row has a gap.
KANA_INDEX = ("あいうえおかきくけこがぎぐげごさしすせそざじずぜぞたちつてとだぢづでど"
              "なにぬねのはひふへほばびぶべぼまみむめもや\u3000ゆ\u3000よらりるれろわ\u3000\u3000\u3000を")

# How long the program may take to show its window or to end after a close; generous, since a
# loaded CI machine can be slow. A deadline only bounds a wait: a passing wait ends at once.
START_TIMEOUT = 30.0
EXIT_TIMEOUT = 15.0


def require_display():
    """Fails (does not skip) when the environment cannot run the end-to-end tests."""
    if not EXE or not os.access(EXE, os.X_OK):
        raise RuntimeError("PELMORA_EXE does not name the built program")
    if not os.environ.get("DISPLAY"):
        raise RuntimeError(
            "no X display: run the end-to-end tests through scripts/test, "
            "or leave them out with ctest -LE e2e")
    wm = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
    if "window id" not in wm:
        raise RuntimeError("no window manager on the display (scripts/with-desktop starts openbox)")


def run(*command, check=True, input=None):
    """Runs a command and gives its standard output as text."""
    result = subprocess.run(command, input=input, capture_output=True, check=False)
    if check and result.returncode != 0:
        raise RuntimeError(f"{command} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8", errors="replace")


def poll(predicate, timeout, what):
    """Polls until predicate() gives a true value and returns that value; fails at the deadline,
    with a picture of the screen for the diagnosis."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}; "
                                 f"the screen: {save_screen()}")
        time.sleep(0.05)


def save_screen():
    """Saves a picture of the whole screen in a new temporary file and gives its path."""
    handle, path = tempfile.mkstemp(prefix="pelmora-e2e-screen-", suffix=".png")
    os.close(handle)
    if subprocess.run(["import", "-window", "root", path], capture_output=True).returncode != 0:
        return "(none taken)"
    return path


def screen_column(x, top, height):
    """The colours (r, g, b) of a column of screen pixels, from (x, top) downwards."""
    data = subprocess.run(["import", "-window", "root", "-crop", f"1x{height}+{x}+{top}", "+repage",
                           "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # A binary PPM: "P6", width, height and the largest value, each ended by one blank; then
    # the pixels, whose bytes may look like blanks too.
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not header or int(header[1]) != 1 or int(header[2]) != height or int(header[3]) != 255:
        raise RuntimeError("import gave no 8-bit PPM of the column")
    pixels = data[header.end():]
    return [tuple(pixels[i:i + 3]) for i in range(0, 3 * height, 3)]


def utf16_text(lines):
    """A text file as the program writes it: FF FE, then every line followed by CR LF."""
    return BOM + "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def visible_windows(pid=None, name=CAPTION):
    """Ids of the mapped windows whose caption is exactly name (of one process if pid is given)."""
    command = ["xdotool", "search", "--all", "--onlyvisible", "--name", f"^{name}$"]
    if pid is not None:
        command[3:3] = ["--pid", str(pid)]
    return [int(w) for w in run(*command, check=False).split()]


def process_windows(pid):
    """Ids of every mapped window of a process, menus and pop-ups included."""
    return [int(w) for w in run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                                "--name", ".*", check=False).split()]


def window_name(wid):
    return run("xdotool", "getwindowname", str(wid)).rstrip("\n")


def window_geometry(wid):
    """(x, y, width, height) of a window's client area in screen coordinates."""
    info = run("xwininfo", "-id", str(wid))
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def frame_geometry(wid):
    """(x, y, width, height) of a window's outer frame, decorations included."""
    x, y, width, height = window_geometry(wid)
    extents = run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False)
    if "=" not in extents:
        return x, y, width, height
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return x - left, y - top, width + left + right, height + top + bottom


def window_states(wid):
    """The window manager's state atoms of a window (e.g. _NET_WM_STATE_MAXIMIZED_HORZ)."""
    state = run("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)
    return set(v.strip() for v in state.partition("=")[2].split(",") if v.strip())


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY = 1 << 19
_SUBSTRUCTURE_REDIRECT = 1 << 20


def _xlib():
    """Xlib and its XTest extension through ctypes, with the signatures used here."""
    if getattr(_xlib, "lib", None) is None:
        xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
        display, window, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
        signatures = {
            "XOpenDisplay": (display, [ctypes.c_char_p]),
            "XCloseDisplay": (ctypes.c_int, [display]),
            "XInternAtom": (atom, [display, ctypes.c_char_p, ctypes.c_int]),
            "XDefaultRootWindow": (window, [display]),
            "XSendEvent": (ctypes.c_int, [display, window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]),
            "XSelectInput": (ctypes.c_int, [display, window, ctypes.c_long]),
            "XFlush": (ctypes.c_int, [display]),
            "XSync": (ctypes.c_int, [display, ctypes.c_int]),
            "XPending": (ctypes.c_int, [display]),
            "XNextEvent": (ctypes.c_int, [display, ctypes.POINTER(_Event)]),
            "XConnectionNumber": (ctypes.c_int, [display]),
            "XTranslateCoordinates": (ctypes.c_int, [display, window, window, ctypes.c_int, ctypes.c_int,
                                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                                     ctypes.POINTER(window)]),
            "XSetErrorHandler": (ctypes.c_void_p, [ctypes.c_void_p]),
        }
        for name, (result, arguments) in signatures.items():
            function = getattr(xlib, name)
            function.restype, function.argtypes = result, arguments
        for name, arguments in {"XTestFakeMotionEvent": [display, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong],
                                "XTestFakeButtonEvent": [display, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]}.items():
            function = getattr(xtst, name)
            function.restype, function.argtypes = ctypes.c_int, arguments
        # A window that goes away while it is asked about is an answer, not a reason to end the
        # test process (Xlib's default handler calls exit).
        _xlib.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        xlib.XSetErrorHandler(ctypes.cast(_xlib.handler, ctypes.c_void_p))
        _xlib.lib, _xlib.xtst = xlib, xtst
    return _xlib.lib, _xlib.xtst


class _Display:
    """One connection to the X display, closed at the end of a with block."""

    def __enter__(self):
        self.xlib, self.xtst = _xlib()
        self.handle = self.xlib.XOpenDisplay(None)
        if not self.handle:
            raise RuntimeError("cannot open the X display")
        self.root = self.xlib.XDefaultRootWindow(self.handle)
        return self

    def __exit__(self, *exception):
        self.xlib.XCloseDisplay(self.handle)

    def atom(self, name):
        return self.xlib.XInternAtom(self.handle, name.encode(), 0)

    def client_message(self, destination, window, message_type, data, mask):
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.send_event = 1
        event.client.window = window
        event.client.message_type = message_type
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        self.xlib.XSendEvent(self.handle, destination, 0, mask, ctypes.byref(event))
        self.xlib.XFlush(self.handle)

    def to_root(self, wid, x, y):
        """Screen position of (x, y) in window wid, or None when the window is gone."""
        rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not self.xlib.XTranslateCoordinates(self.handle, wid, self.root, x, y, ctypes.byref(rx),
                                               ctypes.byref(ry), ctypes.byref(child)):
            return None
        return rx.value, ry.value

    def next_event(self, deadline):
        """The next event, or None at the deadline."""
        event = _Event()
        while not self.xlib.XPending(self.handle):
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.xlib.XConnectionNumber(self.handle)], [], [], min(left, 0.1))
        self.xlib.XNextEvent(self.handle, ctypes.byref(event))
        return event


def maximize(wid):
    """Asks the window manager to maximise a window, as its maximise button does."""
    with _Display() as display:
        display.client_message(display.root, wid, display.atom("_NET_WM_STATE"),
                               [1,  # add
                                display.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                display.atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                                1],  # from an application
                               _SUBSTRUCTURE_NOTIFY | _SUBSTRUCTURE_REDIRECT)
    poll(lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= window_states(wid),
         10, "the window to be maximised")


def click_window(wid, x, y, button=1, repeat=1):
    """Moves the pointer to (x, y) of window wid and clicks there repeat times. The clicks go out
    in one batch, right after the pointer is seen to stand on that spot of a window that did not
    move meanwhile; so a double click is never split by a slow moment of the machine into two
    single ones, and no click lands where a window that is still being placed stood."""
    with _Display() as display:
        def placed_pointer():
            target = display.to_root(wid, x, y)
            if target is None:
                raise AssertionError("the window to click in has gone")
            display.xtst.XTestFakeMotionEvent(display.handle, -1, target[0], target[1], 0)
            display.xlib.XSync(display.handle, 0)
            return display.to_root(wid, x, y) == target and pointer_position() == target
        poll(placed_pointer, 10, f"the pointer to stand on ({x}, {y}) of a settled window")
        for _ in range(repeat):
            display.xtst.XTestFakeButtonEvent(display.handle, button, 1, 0)
            display.xtst.XTestFakeButtonEvent(display.handle, button, 0, 0)
        display.xlib.XSync(display.handle, 0)


def pointer_position():
    values = dict(line.split("=", 1) for line in run("xdotool", "getmouselocation", "--shell").split())
    return int(values["X"]), int(values["Y"])


def focused_window():
    """The window that has the X input focus (where keys go), as a decimal id."""
    return run("xdotool", "getwindowfocus", "-f", check=False).strip()


def override_redirect(wid):
    """True for windows the window manager leaves alone (menus), false for dialogs."""
    return "Override Redirect State: yes" in run("xwininfo", "-id", str(wid), check=False)


def activate_window(wid, timeout=30):
    """Activates a window and waits until it holds the X input focus, so the next keys go there
    (the active-window property alone can run ahead of the focus)."""
    run("xdotool", "windowactivate", "--sync", str(wid), check=False)
    poll(lambda: focused_window() == str(wid) and
         run("xdotool", "getactivewindow", check=False).strip() == str(wid), timeout,
         f"window {wid} to become active with the input focus")


def bind_characters(text):
    """Gives every non-ASCII character of text its own keycode, so that xdotool types it
    without rebinding a key in the middle of typing (which Qt may read before the change)."""
    characters = sorted({c for c in text if ord(c) > 127})
    if len(characters) > 56:
        raise ValueError("more characters than spare keycodes")
    if characters:
        arguments = []
        for keycode, c in enumerate(characters, start=200):
            arguments += ["-e", f"keycode {keycode} = U{ord(c):04X}"]
        run("xmodmap", *arguments)


def set_clipboard(text):
    """Puts text on the clipboard (owned by a background xclip until someone else takes it)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def clipboard_bytes():
    """The clipboard as UTF-8 bytes; empty when nobody owns it."""
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                            capture_output=True, check=False)
    return result.stdout if result.returncode == 0 else b""


def settings_text(left_width=220, select_height=310, extra_lines=()):
    """A settings file that puts the window at the top left of the screen at 800 x 600 with the
    given pane sizes, followed by extra_lines (further sections)."""
    return utf16_text(["[Form]", "Top=0", "Left=0", "Height=600", "Width=800",
                       f"pnlLeftW={left_width}", f"pnlSelectB={select_height}", "", *extra_lines])


class Layout:
    """Where the controls stand in the window's client area (points at their middles).

    The left pane (width left_width) holds pnlSelect (height select_height) above the 8-pixel
    Splitter2 and pnlData; the 12-pixel Splitter1 stands right of it, then the sheet. Panels
    have a one-pixel bevel and their aligned children a one-pixel margin inside it. Only the
    menu bar's height depends on the font; it is measured.
    """

    PANEL_INSET = 2  # bevel and margin of a panel around an aligned child
    GRID_FRAME = 1
    # A 64 x 24 cell and the one-pixel grid line right of it and below it.
    COL_PITCH = 65
    ROW_PITCH = 25

    def __init__(self, menu_bar_height, left_width, select_height):
        self.top = menu_bar_height
        self.left_width = left_width
        self.select_height = select_height

    def _select_origin(self):
        return self.PANEL_INSET, self.top + self.PANEL_INSET

    def filter_box(self):
        x, y = self._select_origin()
        return x + 41 + 60, y + 10

    def kana(self, character):
        index = KANA_INDEX.index(character)
        x, y = self._select_origin()
        return x + 30 * (index % 5) + 15, y + 21 + 20 * (index // 5) + 10

    def palette_cell(self, col, row):
        x, y = self._select_origin()
        x += self.PANEL_INSET + self.GRID_FRAME
        y += self.select_height + 8 + self.PANEL_INSET + self.GRID_FRAME
        return x + self.COL_PITCH * col + self.COL_PITCH // 2, y + self.ROW_PITCH * row + self.ROW_PITCH // 2

    def sheet_cell(self, col, row):
        """Cell (col, row) of the sheet, counting the fixed column and row."""
        x = self.left_width + 12 + self.GRID_FRAME
        y = self.top + self.GRID_FRAME
        return x + self.COL_PITCH * col + self.COL_PITCH // 2, y + self.ROW_PITCH * row + self.ROW_PITCH // 2


class TakingTurns:
    """All copies of the program of one user share one single-instance guard, so end-to-end runs
    of the same user on one machine (several checkouts, several people) take turns: a program
    directory holds this lock while it lives. Nested holders in one process share it."""

    LOCK_WAIT = 240.0
    _fd = None
    _holders = 0

    @classmethod
    def acquire(cls):
        if cls._holders == 0:
            fd = os.open(f"/tmp/pelmora-e2e-{os.geteuid()}.lock", os.O_RDWR | os.O_CREAT, 0o600)

            def locked():
                try:
                    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    return True
                except BlockingIOError:
                    return False
            try:
                poll(locked, cls.LOCK_WAIT, "other end-to-end runs of this user to finish")
            except BaseException:
                os.close(fd)
                raise
            cls._fd = fd
        cls._holders += 1

    @classmethod
    def release(cls):
        cls._holders -= 1
        if cls._holders == 0:
            os.close(cls._fd)
            cls._fd = None


# The file the folder lock is taken on, in the program directory.
LOCK_FILE = ".pelmora.lock"


class ProgramDir:
    """A fresh temporary program directory holding a copy of the program and given files."""

    def __init__(self, files=None):
        TakingTurns.acquire()
        self._released = False
        self.path = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-e2e-"))
        self.exe = self.path / "pelmora"
        shutil.copy2(EXE, self.exe)
        # Program output goes outside the directory, whose files the tests compare.
        self._log_dir = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-e2e-log-"))
        self._instances = []
        for name, data in (files or {}).items():
            self.write(name, data)

    def write(self, name, data):
        (self.path / name).write_bytes(data)

    def read(self, name):
        """The bytes of a file, or None when there is none."""
        path = self.path / name
        return path.read_bytes() if path.exists() else None

    def snapshot(self):
        """Name → (bytes, modification time in ns) of every file in the directory but the folder
        lock's file, which holds nothing and which the first start leaves there."""
        return {str(p.relative_to(self.path)): (p.read_bytes(), p.stat().st_mtime_ns)
                for p in sorted(self.path.rglob("*")) if p.is_file() and p.name != LOCK_FILE}

    def command(self):
        """The command line that starts the program; fault tests wrap it."""
        return [str(self.exe)]

    def environment(self):
        """The program's environment; None inherits the test's."""
        return None

    def start(self, environment_changes=None):
        """Starts a copy; environment_changes: name → value to set, or None to unset."""
        environment = self.environment()
        if environment_changes:
            environment = dict(os.environ if environment is None else environment)
            for name, value in environment_changes.items():
                if value is None:
                    environment.pop(name, None)
                else:
                    environment[name] = value
        log = open(self._log_dir / f"run{len(self._instances)}.log", "wb")
        process = subprocess.Popen(self.command(), cwd=self._log_dir, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   env=environment)
        log.close()
        instance = Instance(process)
        self._instances.append(instance)
        return instance

    def launch(self):
        """Starts the program and waits for its window, placed and activated."""
        instance = self.start()
        instance.wait_window()
        instance.wait_placed()
        instance.activate()
        return instance

    def stop_all(self):
        """Kills every copy still running, e.g. one left by a failed step of a loop."""
        for instance in self._instances:
            instance.kill()

    def cleanup(self):
        self.stop_all()
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self._log_dir, ignore_errors=True)
        if not self._released:
            self._released = True
            TakingTurns.release()


class Instance:
    """One started copy of the program."""

    def __init__(self, process):
        self.process = process
        self.wid = None

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_window(self, timeout=START_TIMEOUT):
        def found():
            if not self.running():
                raise AssertionError(
                    f"the program ended (status {self.process.returncode}) before showing its "
                    "window; does another Pelmora of this user run?")
            windows = visible_windows(self.pid)
            return windows[0] if windows else None
        self.wid = poll(found, timeout, "the main window")
        return self.wid

    def activate(self):
        """Activates the main window and waits until keys go to it."""
        activate_window(self.wid)

    def wait_placed(self, timeout=START_TIMEOUT):
        """Waits until the window stands where it will stay: framed by the window manager, and its
        frame geometry unchanged for half a second (the program moves and sizes its window once it
        knows the frame). Clicks before that may land where it stood."""
        since = {}

        def settled():
            framed = "=" in run("xprop", "-id", str(self.wid), "_NET_FRAME_EXTENTS", check=False)
            now = frame_geometry(self.wid) if framed else None
            if since.get("geometry") != now:
                since.update(geometry=now, time=time.monotonic())
            return framed and time.monotonic() - since["time"] >= 0.5
        poll(settled, timeout, "the window to be framed and placed")

    def key(self, *keys):
        """Presses keys (xdotool names, e.g. 'alt+f', 'Return', 'KP_2', 'Muhenkan')."""
        run("xdotool", "key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, text):
        bind_characters(text)
        run("xdotool", "type", "--delay", "40", text)

    def click(self, x, y, button=1, repeat=1):
        """Clicks at (x, y) of the window's client area (see click_window)."""
        click_window(self.wid, x, y, button, repeat)

    def caption(self):
        return window_name(self.wid)

    def geometry(self):
        return window_geometry(self.wid)

    def popups(self):
        """Mapped windows of the program other than the main window (menus, dialogs)."""
        return [w for w in process_windows(self.pid) if w != self.wid]

    def wait_popup(self, timeout=10):
        """Waits for a menu or dialog. A dialog is managed by the window manager, which gives it
        the focus only after it shows: keys sent before that would go to the main window, which
        the dialog blocks, so the wait goes on until the dialog has the focus."""
        popup = poll(lambda: (self.popups() or [None])[0], timeout, "a menu or dialog to open")
        if not override_redirect(popup):
            poll(lambda: focused_window() == str(popup), timeout, "the dialog to take the focus")
        return popup

    def wait_no_popup(self, timeout=10):
        poll(lambda: not self.popups(), timeout, "menus and dialogs to close")

    def wait_popup_closed(self, popup, timeout=10):
        """Waits until the menu or dialog has gone. After a dialog, until the focus is back in
        the main window (the window manager hands it back only after the dialog has gone)."""
        dialog = not override_redirect(popup)
        poll(lambda: popup not in self.popups(), timeout, "the menu or dialog to close")
        if not self.running():
            return
        if dialog and not self.popups():
            self.activate()

    def choose_from_popup(self, *keys):
        """Waits for a pop-up menu or dialog, presses keys in it and waits until it has gone."""
        popup = self.wait_popup()
        self.key(*keys)
        self.wait_popup_closed(popup)
        return popup

    def open_popup(self, *keys):
        """Presses keys that open a menu or dialog and gives its window once it shows."""
        self.key(*keys)
        return self.wait_popup()

    def menu_bar_height(self):
        """Measured from where the File menu opens: right below the menu bar."""
        window_y = self.geometry()[1]
        popup = self.open_popup("alt+f")
        height = window_geometry(popup)[1] - window_y
        self.key("Escape", "Escape")
        self.wait_popup_closed(popup)
        return height

    def layout(self, left_width=220, select_height=310):
        return Layout(self.menu_bar_height(), left_width, select_height)

    def clipboard_after(self, *keys):
        """Presses keys that copy to the clipboard and gives the copied bytes (UTF-8)."""
        sentinel = "(nothing copied yet)".encode()
        set_clipboard(sentinel.decode())
        self.key(*keys)

        def copied():
            data = clipboard_bytes()
            return data if data and data != sentinel else None
        return poll(copied, 10, "the copy on the clipboard")

    def sheet_csv(self):
        """The sheet as its CSV copy gives it (Edit menu, by its access keys)."""
        return self.clipboard_after("alt+e", "c").decode("utf-8")

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout:.0f} s") from None

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()


class ProgramTest(unittest.TestCase):
    """Base of the end-to-end test cases: a fresh program directory per test."""

    files = None  # name -> bytes put into the program directory before the test

    @classmethod
    def setUpClass(cls):
        require_display()

    def setUp(self):
        self.dir = ProgramDir(self.files)
        self.addCleanup(self.dir.cleanup)

    def assertSheet(self, program, expected, timeout=10):
        """The sheet's CSV copy becomes expected (it is copied again until then: the copy may
        run before the program has handled the mouse input sent before it)."""
        last = []

        def matches():
            last[:] = [program.sheet_csv()]
            return last[0] == expected
        try:
            poll(matches, timeout, "the sheet to show the expected rows")
        except AssertionError:
            self.assertEqual(last[0] if last else None, expected)
            raise
