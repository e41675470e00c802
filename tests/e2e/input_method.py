"""A real Japanese input method for the end-to-end tests: ibus with the Mozc engine, on the test's
X display, in a session of its own.

InputMethodSession starts a private D-Bus session bus and ibus-daemon with an in-memory
configuration, Mozc preloaded and on from the start (hiragana), and the Japanese keyboard layout;
environment() gives what a program needs to use it (QT_IM_MODULE=ibus). Everything runs in a
temporary home. Mozc's server refuses to run as root, so under root the session and the program
(command() wraps its command line, give() hands it its folder) run as the user nobody. Every process of the session carries a mark in its environment and is stopped by
its pid, never by name. A session that cannot be started raises an error that says why: the tests
fail, they do not skip.
"""
import os
import pathlib
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

from pelmora_e2e import poll, run

IBUS_LIBEXEC = pathlib.Path("/usr/libexec")
ENGINE = "mozc-jp"
# How long ibus and Mozc may take to come up on a loaded machine.
START_TIMEOUT = 60.0
MARK = "PELMORA_E2E_INPUT_METHOD"

# The schema org.freedesktop.ibus.general lives at the path /desktop/ibus/general/.
GENERAL_SETTINGS = f"""[desktop/ibus/general]
preload-engines=['{ENGINE}']
engines-order=['{ENGINE}']
use-global-engine=true
"""

MOZC_SETTINGS = f"""engines {{
  name : "{ENGINE}"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}}
active_on_launch: True
"""


class InputMethodError(RuntimeError):
    pass


class InputMethodSession:
    def __init__(self):
        self.home = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-e2e-ime-"))
        self._mark = uuid.uuid4().hex
        self._layout = None
        self._env = None
        self._daemon = None
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            self._user = (nobody.pw_uid, nobody.pw_gid)
            self._as_user = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]
        else:
            self._user = None
            self._as_user = []

    # --- start ---------------------------------------------------------------------------------

    def start(self):
        """Starts the session; raises InputMethodError with the reason when it cannot."""
        try:
            self._check_installed()
            self._env = self._base_environment()
            self._write_settings()
            # ibus takes the keyboard layout when it starts: the Japanese one first.
            self._use_japanese_keyboard()
            self._start_bus()
            self._start_ibus()
        except BaseException:
            self.stop()
            raise
        return self

    def _check_installed(self):
        missing = [str(p) for p in (IBUS_LIBEXEC / "ibus-memconf", pathlib.Path("/usr/lib/ibus-mozc/ibus-engine-mozc"))
                   if not p.exists()]
        for command in ("ibus-daemon", "ibus", "dbus-daemon", "setxkbmap"):
            if shutil.which(command) is None:
                missing.append(command)
        if missing:
            raise InputMethodError(f"the input method is not installed (missing: {', '.join(missing)}); "
                                   "scripts/test installs ibus, ibus-mozc and dbus")
        if not os.environ.get("DISPLAY"):
            raise InputMethodError("no X display for the input method")

    def _base_environment(self):
        env = dict(os.environ)
        config = self.home / ".config"
        env.update({
            MARK: self._mark,
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(config),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_DATA_HOME": str(self.home / ".local" / "share"),
            "GSETTINGS_BACKEND": "keyfile",
            "NO_AT_BRIDGE": "1",
        })
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("IBUS_ADDRESS", None)
        # dbus-daemon and ibus-daemon refuse a user without a passwd entry: give them one.
        try:
            pwd.getpwuid(os.getuid())
        except KeyError:
            wrapper = self._nss_wrapper()
            passwd = self.home / "passwd"
            group = self.home / "group"
            passwd.write_text(f"tester:x:{os.getuid()}:{os.getgid()}:tester:{self.home}:/bin/sh\n")
            group.write_text(f"tester:x:{os.getgid()}:\n")
            env["LD_PRELOAD"] = " ".join(filter(None, [env.get("LD_PRELOAD"), wrapper]))
            env["NSS_WRAPPER_PASSWD"] = str(passwd)
            env["NSS_WRAPPER_GROUP"] = str(group)
        return env

    @staticmethod
    def _nss_wrapper():
        for folder in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"):
            path = pathlib.Path(folder) / "libnss_wrapper.so"
            if path.exists():
                return str(path)
        raise InputMethodError("this user has no passwd entry and libnss_wrapper.so is not installed "
                               "(package libnss-wrapper)")

    def _write_settings(self):
        keyfile = self.home / ".config" / "glib-2.0" / "settings" / "keyfile"
        keyfile.parent.mkdir(parents=True)
        keyfile.write_text(GENERAL_SETTINGS)
        mozc = self.home / ".config" / "mozc" / "ibus_config.textproto"
        mozc.parent.mkdir(parents=True)
        mozc.write_text(MOZC_SETTINGS)
        if self._env.get("XAUTHORITY"):
            cookie = self.home / ".Xauthority"
            shutil.copyfile(self._env["XAUTHORITY"], cookie)
            self._env["XAUTHORITY"] = str(cookie)
        self.give(self.home)

    def give(self, folder):
        """Hands a folder and everything in it to the session's user."""
        if self._user is None:
            return
        for path in [pathlib.Path(folder), *pathlib.Path(folder).rglob("*")]:
            os.chown(path, *self._user)

    def command(self, command):
        """A command line run as the session's user."""
        return [*self._as_user, *command]

    def _start_bus(self):
        read_end, write_end = os.pipe()
        try:
            result = subprocess.run(
                self.command(["dbus-daemon", "--session", "--fork", "--nopidfile", f"--print-address={write_end}"]),
                env=self._env, pass_fds=(write_end,), capture_output=True, timeout=START_TIMEOUT)
            os.close(write_end)
            write_end = None
            address = os.read(read_end, 4096).decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if result.returncode != 0 or not address:
            raise InputMethodError(f"the D-Bus session bus did not start ({result.returncode}): "
                                   f"{result.stderr.decode(errors='replace').strip()}")
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_ibus(self):
        log = open(self.home / "ibus-daemon.log", "wb")
        self._daemon = subprocess.Popen(
            self.command(["ibus-daemon", "--replace", "--xim", f"--config={IBUS_LIBEXEC / 'ibus-memconf'}",
                          f"--panel={IBUS_LIBEXEC / 'ibus-ui-gtk3'}", "--cache=refresh"]),
            env=self._env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()

        def engine_on():
            if self._daemon.poll() is not None:
                raise InputMethodError(f"ibus-daemon ended with status {self._daemon.returncode}: {self._daemon_log()}")
            current = subprocess.run(self.command(["ibus", "engine"]), env=self._env, capture_output=True, timeout=30)
            if current.stdout.decode().strip() == ENGINE:
                return True
            subprocess.run(self.command(["ibus", "engine", ENGINE]), env=self._env, capture_output=True, timeout=30)
            return False
        try:
            poll(engine_on, START_TIMEOUT, f"ibus to run the {ENGINE} engine")
        except AssertionError as error:
            raise InputMethodError(f"{error}; ibus-daemon said: {self._daemon_log()}") from None

    def _daemon_log(self):
        path = self.home / "ibus-daemon.log"
        return path.read_text(errors="replace").strip()[-2000:] if path.exists() else "(no log)"

    def _use_japanese_keyboard(self):
        query = run("setxkbmap", "-query")
        self._layout = next((line.split(":", 1)[1].strip() for line in query.splitlines()
                             if line.startswith("layout:")), "us")
        run("setxkbmap", "-layout", "jp")

    # --- use -----------------------------------------------------------------------------------

    def environment(self):
        """The environment of a program that types through this input method."""
        env = dict(self._env)
        env.update({"QT_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus"})
        return env

    # --- stop ----------------------------------------------------------------------------------

    def _marked_pids(self):
        pids = []
        needle = f"{MARK}={self._mark}".encode()
        for entry in pathlib.Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                environ = (entry / "environ").read_bytes()
            except OSError:
                continue
            if needle in environ.split(b"\0"):
                pids.append(int(entry.name))
        return pids

    def stop(self):
        """Stops every process of the session by its pid, restores the keyboard layout and removes
        the temporary home."""
        if self._layout is not None:
            run("setxkbmap", "-layout", self._layout, check=False)
            self._layout = None
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in self._marked_pids():
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 10
            while self._marked_pids() and time.monotonic() < deadline:
                time.sleep(0.1)
            if not self._marked_pids():
                break
        if self._daemon is not None:
            self._daemon.wait()
        shutil.rmtree(self.home, ignore_errors=True)
