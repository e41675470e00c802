"""The installed program: built for a temporary prefix and installed there with cmake --install,
its installed tree checked with the desktop tools, and run as an ordinary user with a home of
its own, beside a portable copy of the same executable; and the Debian package's contents."""
import gzip
import os
import pathlib
import pwd
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from pelmora_e2e import (KANA_INDEX, Instance, require_display, run, poll, utf16_text,
                         visible_windows)

APP_ID = "io.github.pelmora.Pelmora"
SOURCE_DIR = pathlib.Path(os.environ.get("PELMORA_SOURCE_DIR", ""))
BUILD_DIR = pathlib.Path(os.environ.get("PELMORA_INSTALL_BUILD_DIR", ""))
CMAKE = os.environ.get("PELMORA_CMAKE", "cmake")
DOC = "share/doc/pelmora"
# The ordinary user who runs the installed copy: nobody, who owns no files of the machine.
USER = pwd.getpwnam("nobody")

prefix = None


def setUpModule():
    """Builds the program for a fresh temporary prefix and installs it there. The build folder
    is kept between runs, so only the file that holds the prefix is compiled again."""
    global prefix
    require_display()
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-prefix-"))
    prefix.chmod(0o755)
    configure = [CMAKE, "-S", str(SOURCE_DIR), "-B", str(BUILD_DIR), "-G", "Ninja",
                 "-DCMAKE_BUILD_TYPE=Release", "-DPELMORA_BUILD_TESTS=OFF",
                 f"-DCMAKE_INSTALL_PREFIX={prefix}"]
    if shutil.which("ccache"):
        configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    for command in (configure, [CMAKE, "--build", str(BUILD_DIR), "--parallel", "2"],
                    [CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)]):
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{command} failed ({result.returncode}):\n{result.stdout}")


def tearDownModule():
    if prefix is not None:
        shutil.rmtree(prefix, ignore_errors=True)


def read_utf16(path):
    data = pathlib.Path(path).read_bytes()
    assert data[:2] == b"\xff\xfe", f"{path} has no byte-order mark"
    return data[2:].decode("utf-16-le").split("\r\n")[:-1]


def tree(root):
    """Relative path → (mode, size, modification time in ns) of everything under root."""
    result = {}
    for path in sorted(pathlib.Path(root).rglob("*")):
        info = path.lstat()
        result[str(path.relative_to(root))] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return result


def project_version():
    cmake_lists = (SOURCE_DIR / "CMakeLists.txt").read_text()
    return cmake_lists.split("project(Pelmora VERSION ", 1)[1].split()[0]


def named_paths(manual_page):
    """The absolute paths a manual page's source names (not ~/... or $VARIABLE/...)."""
    return {m.rstrip(".,") for m in re.findall(r"(?<![\w~$}.])/[\w.@+-]+(?:/[\w.@+-]+)*",
                                                 pathlib.Path(manual_page).read_text())}


def desktop_entry(path):
    entry = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        key, sep, value = line.partition("=")
        if sep:
            entry[key] = value
    return entry


class InstalledTreeTests(unittest.TestCase):
    def test_installed_files(self):
        files = {p for p, (mode, _, _) in tree(prefix).items() if stat.S_ISREG(mode)}
        self.assertEqual(files, {
            "bin/pelmora",
            f"share/applications/{APP_ID}.desktop",
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            "share/man/man1/pelmora.1",
            "share/pelmora/DECO.csv",
            f"{DOC}/README.md",
            f"{DOC}/docs/screenshot.png",
            f"{DOC}/copyright",
            f"{DOC}/changelog.gz",
        })
        self.assertTrue(os.access(prefix / "bin/pelmora", os.X_OK))
        self.assertEqual((prefix / "share/pelmora/DECO.csv").read_bytes(),
                         (SOURCE_DIR / "data/DECO.csv").read_bytes())

    def test_documents_are_the_readme_the_copyright_and_the_changelog_of_this_version(self):
        self.assertEqual((prefix / DOC / "README.md").read_bytes(),
                         (SOURCE_DIR / "README.md").read_bytes())
        # The picture the README shows, where its link points.
        self.assertIn("](docs/screenshot.png)", (prefix / DOC / "README.md").read_text())
        copyright_text = (prefix / DOC / "copyright").read_text(encoding="utf-8")
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(copyright_text, r"(?m)^Files: \*\n(.+\n)*License: ")
        changelog = gzip.decompress((prefix / DOC / "changelog.gz").read_bytes()).decode("utf-8")
        self.assertTrue(changelog.startswith(f"pelmora ({project_version()})\n"), changelog)

    def test_manual_page_names_only_installed_files(self):
        page = prefix / "share/man/man1/pelmora.1"
        paths = named_paths(page)
        # The installed README is where it sends the reader for the full settings reference.
        self.assertIn(str(prefix / DOC / "README.md"), paths)
        self.assertNotIn("source tree", page.read_text())
        for path in paths:
            if path.startswith(str(prefix) + "/"):
                self.assertTrue(pathlib.Path(path).exists(), f"{path} is not installed")
        # Outside the prefix it names only the folder that holds the lock when no runtime folder
        # is usable.
        self.assertEqual({p for p in paths if not p.startswith(str(prefix) + "/")}, {"/tmp"})

    def test_desktop_entry_is_valid_and_names_the_program_and_icon(self):
        path = prefix / f"share/applications/{APP_ID}.desktop"
        result = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        entry = desktop_entry(path)
        self.assertEqual(entry["Name[ja]"], "ペルモラ")
        self.assertEqual(entry["Exec"], "pelmora")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Categories"], "Utility;")
        self.assertTrue(entry["Comment"] and entry["Comment[ja]"])

    def test_appstream_data_is_valid_and_carries_the_version(self):
        path = prefix / f"share/metainfo/{APP_ID}.metainfo.xml"
        result = subprocess.run(["appstreamcli", "validate", "--no-net", str(path)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(f'<release version="{project_version()}"', path.read_text(encoding="utf-8"))
        # Only what exists: no web address (there is no homepage and no screenshot online).
        self.assertNotIn("http", path.read_text(encoding="utf-8"))
        self.assertIn(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>",
                      path.read_text(encoding="utf-8"))

    def test_manual_page_formats_without_warnings(self):
        result = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z",
                                 str(prefix / "share/man/man1/pelmora.1")],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


class DebianPackageTests(unittest.TestCase):
    """The package that scripts/package makes, built in the installed copy's build folder."""

    def test_package_carries_the_documents_and_its_manual_page_names_only_its_files(self):
        # Made in the installed copy's build folder, which has the same settings but the prefix:
        # only the file that holds the prefix is compiled again, not the whole program.
        environment = dict(os.environ, PELMORA_PACKAGE_BUILD_DIR=str(BUILD_DIR))
        if shutil.which("ccache"):
            environment.setdefault("CMAKE_CXX_COMPILER_LAUNCHER", "ccache")
        result = subprocess.run([str(SOURCE_DIR / "scripts/package")], env=environment,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
        deb = result.stdout.strip().splitlines()[-1]
        root = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-deb-"))
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run("dpkg-deb", "-x", deb, str(root))

        doc = root / "usr/share/doc/pelmora"
        self.assertTrue((doc / "copyright").is_file())
        self.assertEqual((doc / "README.md").read_bytes(), (SOURCE_DIR / "README.md").read_bytes())
        self.assertTrue((doc / "changelog.gz").is_file())
        self.assertEqual(run("dpkg-deb", "-f", deb, "Homepage").strip(), "")
        for path in named_paths(root / "usr/share/man/man1/pelmora.1"):
            if path != "/tmp":
                self.assertTrue((root / path.lstrip("/")).exists(), f"{path} is not in the package")


class OrdinaryUserTest(unittest.TestCase):
    """A test run by nobody with a temporary home and runtime folder of their own."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("running the program as another user needs root")
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="pelmora-user-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.root.chmod(0o755)
        self.home = self.own_folder("home")
        self.runtime = self.own_folder("runtime")
        self.portable = self.own_folder("portable")
        self.data = self.home / ".local/share/pelmora"
        self.env = {"HOME": str(self.home), "XDG_RUNTIME_DIR": str(self.runtime),
                    "DISPLAY": os.environ["DISPLAY"], "PATH": "/usr/bin:/bin",
                    "LANG": os.environ.get("LANG", "C.UTF-8")}
        if os.environ.get("XAUTHORITY"):
            cookie = self.home / ".Xauthority"
            shutil.copyfile(os.environ["XAUTHORITY"], cookie)
            os.chown(cookie, USER.pw_uid, USER.pw_gid)
            self.env["XAUTHORITY"] = str(cookie)
        self.instances = []
        self.addCleanup(lambda: [instance.kill() for instance in self.instances])

    def own_folder(self, name):
        path = self.root / name
        path.mkdir(mode=0o700)
        os.chown(path, USER.pw_uid, USER.pw_gid)
        return path

    def start(self, exe):
        command = ["setpriv", f"--reuid={USER.pw_uid}", f"--regid={USER.pw_gid}", "--clear-groups",
                   "env", "-i", *(f"{k}={v}" for k, v in self.env.items()), str(exe)]
        process = subprocess.Popen(command, cwd=self.root, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        instance = Instance(process)
        self.instances.append(instance)
        return instance

    def launch(self, exe):
        instance = self.start(exe)
        instance.wait_window()
        instance.wait_placed()
        instance.activate()
        return instance

    def place_first_word_of(self, program, kana):
        """Clicks a kana button and double-clicks the palette's first word; gives the sheet."""
        layout = program.layout(select_height=300)
        program.click(*layout.kana(kana))
        program.click(*layout.palette_cell(0, 0), repeat=2)
        return poll(lambda: (lambda csv: csv if csv != "1,,,,\r\n" else None)(program.sheet_csv()),
                    10, "a word in the sheet")

    def assertRefusedAtOnce(self, exe):
        other = self.start(exe)
        self.assertEqual(other.process.wait(timeout=10), 0)
        self.assertEqual(visible_windows(other.pid), [])

    def x_property(self, wid, name):
        return run("xprop", "-id", str(wid), name, check=False)


class InstalledProgramTests(OrdinaryUserTest):
    def test_installed_copy_keeps_the_users_files_in_the_data_folder(self):
        sample = read_utf16(prefix / "share/pelmora/DECO.csv")
        kana = sample[0].split(",")[2][0]
        self.assertIn(kana, KANA_INDEX)
        candidates = {line.split(",")[0] for line in sample
                      if any(field.startswith(kana) for field in line.split(","))}
        before = tree(prefix)

        program = self.launch(prefix / "bin/pelmora")
        sheet = self.place_first_word_of(program, kana)
        word = sheet.split(",")[1]
        self.assertEqual(sheet, f"1,{word},,,\r\n")
        self.assertIn(word, candidates)

        # The task bar finds the desktop entry by the window's class, and the window has its icon.
        entry = desktop_entry(prefix / f"share/applications/{APP_ID}.desktop")
        self.assertIn(f'"{entry["StartupWMClass"]}"',
                      self.x_property(program.wid, "WM_CLASS").split("=")[1].split(",")[1])
        self.assertIn("Icon (", self.x_property(program.wid, "_NET_WM_ICON"))
        # The guard lies in the runtime folder, and a portable copy of the same user is refused.
        self.assertTrue((self.runtime / f"pelmora-{USER.pw_uid}/Pelmora.exe").exists())
        shutil.copy2(prefix / "bin/pelmora", self.portable / "pelmora")
        self.assertRefusedAtOnce(self.portable / "pelmora")

        program.key("alt+f", "x")
        self.assertEqual(program.wait_exit(), 0)

        self.assertEqual(stat.S_IMODE(self.data.stat().st_mode), 0o700)
        self.assertEqual(self.data.stat().st_uid, USER.pw_uid)
        self.assertEqual(read_utf16(self.data / "DECO.csv"), sample)
        self.assertEqual(read_utf16(self.data / "now.csv"), [f"1,{word},,,"])
        self.assertIn("[Form]", read_utf16(self.data / "pelmora.ini"))
        self.assertEqual(tree(prefix), before, "something under the prefix changed")
        self.assertEqual(sorted(p.name for p in self.portable.iterdir()), ["pelmora"])

    def test_portable_copy_of_the_installed_executable_keeps_its_files_beside_itself(self):
        exe = self.portable / "pelmora"
        shutil.copy2(prefix / "bin/pelmora", exe)
        (self.portable / "DECO.csv").write_bytes(utf16_text(["猫,動物,ねこ", "犬,動物,いぬ"]))
        for path in self.portable.iterdir():
            os.chown(path, USER.pw_uid, USER.pw_gid)

        program = self.launch(exe)
        self.assertEqual(self.place_first_word_of(program, "ね"), "1,猫,,,\r\n")
        # An installed copy started now is refused as well.
        self.assertRefusedAtOnce(prefix / "bin/pelmora")
        program.key("alt+f", "x")
        self.assertEqual(program.wait_exit(), 0)

        self.assertEqual(read_utf16(self.portable / "now.csv"), ["1,猫,,,"])
        self.assertIn("[Form]", read_utf16(self.portable / "pelmora.ini"))
        self.assertFalse((self.home / ".local").exists(), "the portable copy wrote into the home")


if __name__ == "__main__":
    unittest.main()
