"""The program as a screen reader meets it, through the real AT-SPI bus.

A private D-Bus session bus with the AT-SPI bus launcher on it is started for the test class; the
program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and is read with pyatspi, as Orca reads it:
the names of the filter box and of the two grids, then the candidate menu opened from the filter
box, moved through with the keys, and picked from, with the focus and selection events it sends.
When the bus cannot be started the test fails and says why; it never skips.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from pelmora_e2e import ProgramDir, ProgramTest, poll, run, settings_text, utf16_text

# "ka" in the romaji filter box finds three words, in this order; 猫 stays out.
VOCABULARY = utf16_text(["蟹,甲殻類,かに", "亀,爬虫類,かめ", "猫,動物,ねこ", "傘,雨具,かさ"])
CANDIDATES = ["蟹", "亀", "傘"]
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"  # of at-spi2-core, which the session bus starts
BUS_TIMEOUT = 30.0
EVENT_TIMEOUT = 20.0


class AccessibilityBus:
    """A private session bus on which the AT-SPI bus is started, as a desktop session does.

    Every process of it (the session bus, the bus launcher it starts, the accessibility bus and
    its registry) carries a mark in its environment, by which stop() finds and ends them by pid.
    """

    def __init__(self):
        for program in ("dbus-daemon", "dbus-send"):
            if not shutil.which(program):
                raise RuntimeError(f"{program} is missing: the dbus package is not installed")
        if not os.access(LAUNCHER, os.X_OK):
            raise RuntimeError(f"{LAUNCHER} is missing: the at-spi2-core package is not installed")
        self.mark = f"pelmora-a11y-{os.getpid()}-{time.monotonic_ns()}"
        self.runtime = tempfile.mkdtemp(prefix="pelmora-a11y-")
        env = dict(os.environ, PELMORA_A11Y_BUS=self.mark, XDG_RUNTIME_DIR=self.runtime)
        # Without DISPLAY the launcher leaves the X root window alone: the program asks the
        # session bus for the accessibility bus, and pyatspi is told its address.
        env.pop("DISPLAY", None)
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.session = self.daemon.stdout.readline().decode().strip()
        if not self.session:
            self.stop()
            raise RuntimeError("the private D-Bus session bus did not start: "
                               + self.daemon.stderr.read().decode(errors="replace"))
        try:
            self.address = self._ask_address()
        except BaseException:
            self.stop()
            raise

    def _ask_address(self):
        """The accessibility bus's address; asking starts the launcher on the session bus."""
        command = ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"]
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.session)
        deadline = time.monotonic() + BUS_TIMEOUT
        while True:
            result = subprocess.run(command, capture_output=True, env=env)
            address = result.stdout.decode().strip()
            if result.returncode == 0 and address:
                return address
            if time.monotonic() > deadline:
                raise RuntimeError("the AT-SPI bus launcher did not answer GetAddress: "
                                   + result.stderr.decode(errors="replace"))
            time.sleep(0.1)

    def environment(self):
        """What the program needs: the session bus, on which it asks for the accessibility bus.
        (Qt 6.4 also takes AT_SPI_BUS_ADDRESS, but then never turns its bridge on.)"""
        return {"DBUS_SESSION_BUS_ADDRESS": self.session}

    def _marked(self):
        mark = f"PELMORA_A11Y_BUS={self.mark}".encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if mark in environ.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass  # gone, or not ours to read
        return pids

    def stop(self):
        for pid in self._marked():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if self.daemon.poll() is None:
            self.daemon.kill()
        self.daemon.wait()
        deadline = time.monotonic() + 10
        while self._marked() and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in self._marked():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.runtime, ignore_errors=True)


class AccessibleProgramDir(ProgramDir):
    def __init__(self, files, bus):
        super().__init__(files)
        self.env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **bus.environment())
        self.env.pop("AT_SPI_BUS_ADDRESS", None)

    def environment(self):
        return self.env


class ScreenReaderTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY,
             "pelmora.ini": settings_text(extra_lines=["[Filter]", "Romaji=1", ""])}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus = AccessibilityBus()
        # pyatspi finds the bus from the environment when it is first imported.
        os.environ.update(cls.bus.environment(), AT_SPI_BUS_ADDRESS=cls.bus.address)
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError as error:
            cls.bus.stop()
            raise RuntimeError(f"pyatspi cannot be imported by {sys.executable} ({error}): the "
                               "python3-pyatspi package serves the system's python3") from None
        cls.pyatspi = pyatspi
        cls.context = GLib.MainContext.default()
        cls.events = []
        for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected"):
            pyatspi.Registry.registerEventListener(cls._keep_event, kind)

    @classmethod
    def tearDownClass(cls):
        for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected"):
            cls.pyatspi.Registry.deregisterEventListener(cls._keep_event, kind)
        cls.bus.stop()

    @classmethod
    def _keep_event(cls, event):
        try:
            source = event.source
            cls.events.append((event.type, event.detail1, source.getRoleName(), source.name, source))
        except Exception as error:  # the source may be gone by the time it is read
            cls.events.append((event.type, event.detail1, "gone", str(error), None))

    def setUp(self):
        self.dir = AccessibleProgramDir(self.files, self.bus)
        self.addCleanup(self.dir.cleanup)

    def pump(self):
        while self.context.iteration(False):
            pass

    def wait_for(self, predicate, what, timeout=EVENT_TIMEOUT):
        def pumped():
            self.pump()
            return predicate()
        return poll(pumped, timeout, what)

    def application(self, pid):
        desktop = self.pyatspi.Registry.getDesktop(0)

        def found():
            desktop.clearCache()
            for app in desktop:
                if app is not None and app.get_process_id() == pid:
                    return app
            return None
        return self.wait_for(found, "the program on the AT-SPI bus")

    def find(self, root, role, name=None):
        """The accessible objects under root with a role (and a name), depth first."""
        found = []

        def walk(node, depth):
            if node is None or depth > 30:
                return
            if node.getRole() == role and (name is None or node.name == name):
                found.append(node)
            for child in node:
                walk(child, depth + 1)
        root.clearCache()
        walk(root, 0)
        return found

    def focus_events(self):
        return [(role, name) for kind, detail, role, name, _ in self.events
                if kind.startswith("object:state-changed:focused") and detail == 1]

    def test_screen_reader_hears_the_controls_and_the_candidate_menu(self):
        roles = self.pyatspi
        program = self.dir.launch()
        app = self.application(program.pid)

        # The filter box is named by its label; the two tables by their own names.
        self.wait_for(lambda: self.find(app, roles.ROLE_TEXT, "フィルタ"), "the filter box named フィルタ")
        tables = sorted(t.name for t in self.find(app, roles.ROLE_TABLE))
        self.assertEqual(tables, ["メモ", "単語パレット"])
        sheet = self.find(app, roles.ROLE_TABLE, "メモ")[0]
        self.assertTrue(sheet.description)
        # Its fixed row and number column read as column and row headers.
        headers = [cell.name for cell in self.find(sheet, roles.ROLE_TABLE_COLUMN_HEADER)]
        self.assertEqual(headers, ["1", "2", "3"])
        self.assertIn("1", [cell.name for cell in self.find(sheet, roles.ROLE_TABLE_ROW_HEADER)])

        # Enter in the filter box opens the menu: a pop-up menu of named items.
        program.type("ka")
        self.events.clear()
        program.key("Return")
        # A pop-up is no child of the application's window: a screen reader meets it through its
        # focus event, as it meets Qt's own menus.
        def menu_in_focus():
            for kind, detail, role, name, source in self.events:
                if kind.startswith("object:state-changed:focused") and detail == 1 and role == "popup menu":
                    return source
            return None
        menu = self.wait_for(menu_in_focus, "the focus on the candidate menu")
        self.assertEqual(menu.name, "候補")
        self.assertEqual(menu.description, "3 件")
        self.assertEqual([item.name for item in menu], CANDIDATES)
        self.assertEqual({item.getRole() for item in menu}, {roles.ROLE_MENU_ITEM})
        self.assertEqual(menu[0].description, "3 件中 1 件目")

        # Each key that moves the current row moves the focus to that row's item.
        expected = []
        for key, word in (("Down", "蟹"), ("Down", "亀"), ("Up", "蟹"), ("End", "傘"), ("Up", "亀")):
            program.key(key)
            expected.append(("menu item", word))
            self.wait_for(lambda: self.focus_events()[-1:] == expected[-1:], f"the focus on {word} after {key}")
        self.assertEqual([e for e in self.focus_events() if e[0] == "menu item"], expected)

        # Enter picks the focused word: the item reports its selection and the menu closes.
        program.key("Return")
        self.wait_for(lambda: ("object:state-changed:selected", 1, "menu item", "亀")
                      in [event[:4] for event in self.events], "the selection of 亀")
        program.wait_no_popup()
        self.assertSheet(program, "1,亀,,,\r\n")
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
