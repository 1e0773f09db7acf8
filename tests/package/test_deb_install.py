"""The Debian package installed into this machine as a person would install it (`dpkg -i`, then
`apt-get install -f` should dependencies be missing), started from its desktop entry on a private display,
handed a lumetra: address by the desktop while it runs (the system's default handler of the scheme), and
removed again. The machine is left as it was found: the package and any dependency installed for it are
removed, and the user's web data stays where the program wrote it.

Runs through tests/isolated, so the loopback stand-in of the remote application is the test's own."""

import contextlib
import fcntl
import glob
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from harness.polling import poll  # noqa: E402
from harness.remote import RemoteApp  # noqa: E402
from harness.screen import capture_area  # noqa: E402
from harness.x11 import Display  # noqa: E402

IDENTIFIER = "com.lumetra.client"
DESKTOP_ENTRY = pathlib.Path(f"/usr/share/applications/{IDENTIFIER}.desktop")
INSTALLED = [pathlib.Path("/usr/bin/lumetra"), DESKTOP_ENTRY,
             pathlib.Path(f"/usr/share/metainfo/{IDENTIFIER}.metainfo.xml"),
             pathlib.Path(f"/usr/share/icons/hicolor/256x256/apps/{IDENTIFIER}.png"),
             pathlib.Path("/usr/share/doc/lumetra/copyright")]
# Every run of this test on the machine, from any binary folder, installs the same package into /usr.
MACHINE_LOCK = "/run/lock/lumetra-package-test.lock"
DPKG_FRONTEND_LOCK = "/var/lib/dpkg/lock-frontend"
APT = ["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-qq"]


def installed_packages():
    listing = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${db:Status-Status}\n"],
                             capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in listing.splitlines() if line.endswith(" installed")}


@contextlib.contextmanager
def dpkg_frontend_lock():
    """Waits while apt or dpkg runs elsewhere (other people install packages on this machine too), then
    holds the lock that apt holds, and tells dpkg so as apt does."""
    with open(DPKG_FRONTEND_LOCK, "w") as lock:
        fcntl.lockf(lock, fcntl.LOCK_EX)
        yield {**os.environ, "DPKG_FRONTEND_LOCKED": "1"}


def desktop_entry_command():
    """The Exec line of the installed desktop entry, without its field codes, resolved on PATH as a
    desktop's launcher resolves it."""
    exec_line = next(line.split("=", 1)[1] for line in DESKTOP_ENTRY.read_text().splitlines()
                     if line.startswith("Exec="))
    words = [word for word in shlex.split(exec_line) if not (len(word) == 2 and word[0] == "%")]
    return [shutil.which(words[0], path="/usr/local/bin:/usr/bin:/bin")] + words[1:]


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        found = glob.glob(os.environ["LUMETRA_DEB_GLOB"])
        assert len(found) == 1, f"expected one package, found {found}"
        cls.deb = found[0]
        cls.machine_lock = open(MACHINE_LOCK, "w")
        fcntl.flock(cls.machine_lock, fcntl.LOCK_EX)
        cls.home = tempfile.mkdtemp(prefix="lumetra-package-home-")
        cls.warm_home = tempfile.mkdtemp(prefix="lumetra-package-warm-")
        cls.display = cls.remote = None
        cls.added = set()
        cls.installed_by_us = False
        try:
            cls.install()
            cls.run_installed_program()
            cls.remove()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def install(cls):
        before = installed_packages()
        if "lumetra" in before:
            raise AssertionError("lumetra is already installed on this machine; the test will not replace it")
        started = time.monotonic()
        with dpkg_frontend_lock() as env:
            cls.installed_by_us = True
            cls.dpkg = subprocess.run(["dpkg", "-i", cls.deb], env=env, capture_output=True, text=True)
        if cls.dpkg.returncode != 0:
            # What dpkg -i leaves unconfigured for want of dependencies, apt completes.
            subprocess.run(APT + ["install", "-f"], check=True, env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        cls.install_seconds = time.monotonic() - started
        cls.status = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}", "lumetra"],
                                    capture_output=True, text=True).stdout.strip()
        cls.added = installed_packages() - before - {"lumetra"}
        cls.present_after_install = {str(path): path.exists() for path in INSTALLED}
        print(f"\ninstalled in {cls.install_seconds:.1f} s (dpkg -i{'' if cls.dpkg.returncode == 0 else ', apt-get install -f'})",
              file=sys.stderr)

    @classmethod
    def run_installed_program(cls):
        cls.command = desktop_entry_command()
        cls.display = Display()
        cls.requested = []
        cls.remote = RemoteApp(routes=lambda handler: cls.requested.append(handler.path))
        os.environ["LUMETRA_BINARY"] = cls.command[0]
        import test_startup  # the hand-over, watched as the end-to-end tests watch it

        class Launch(test_startup.Launch):
            def _grab_painted_page(self, path):
                # From the screen, as a person sees it; a picture counts only if the window was still on
                # screen once it was taken.
                self._watch_handover()
                window = self.display.window(test_startup.LOADING)
                if not window or not window.mapped or capture_area(self.display, window, path):
                    return None
                if self.display.mapped_id(test_startup.LOADING) != window.window_id:
                    return None
                return str(path) if test_startup.BADGE_GREEN in Display.colours(str(path)) else None

        test_startup.ARTIFACTS.mkdir(parents=True, exist_ok=True)
        programs = []
        try:
            # A person's session: their own home, whose default data folder the program uses.
            Launch(cls.display, str(pathlib.Path(cls.warm_home) / ".local/share"), programs)  # warms the caches
            programs.pop().stop()
            seen = len(cls.remote.reports)
            cls.launch = Launch(cls.display, str(pathlib.Path(cls.home) / ".local/share"), programs,
                                shot_prefix="installed")
            cls.reports = cls.remote.wait_for_reports(seen + 1, 30)[seen:]
            time.sleep(1.5)  # local storage reaches the disk
            cls.open_address_from_the_desktop(str(pathlib.Path(cls.home) / ".local/share"))
            cls.exit = cls.launch.close_main_and_wait() if cls.launch.main else (None, "")
            cls.output = cls.launch.program.output_so_far()
        finally:
            for program in programs:
                program.stop()
        cls.data = pathlib.Path(cls.home) / ".local/share" / IDENTIFIER
        cls.stored_before_removal = cls.stored_data()

    @classmethod
    def open_address_from_the_desktop(cls, data_home):
        """The session's default handler of lumetra: addresses, as the desktop finds it (no settings of the
        person's own), and what opening one does while the program runs."""
        session = {**cls.display.env(), "HOME": cls.home, "XDG_DATA_HOME": data_home,
                   "XDG_CONFIG_HOME": str(pathlib.Path(cls.home) / ".config"),
                   "XDG_RUNTIME_DIR": os.path.join(data_home, "runtime"), "PATH": os.environ["PATH"]}
        cls.default_handler = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/lumetra"], env=session,
                                             capture_output=True, text=True).stdout.strip()
        cls.opened = subprocess.run(["gio", "open", "lumetra://assignments/7?from=mail"], env=session,
                                    capture_output=True, text=True, timeout=60)
        cls.address_reached = poll(lambda: "/assignments/7?from=mail" in cls.requested, 30)

    @classmethod
    def stored_data(cls):
        """Which of the user's web data files are there: the cookie jar and the stand-in's local storage
        (their sizes are no measure: the engine's helper processes may fold their journals in after the
        program has ended)."""
        return {name: (cls.data / name).is_file() and (cls.data / name).stat().st_size > 0
                for name in ("cookies.sqlite", "localstorage/http_127.0.0.1_47810.localstorage")}

    @classmethod
    def remove(cls):
        started = time.monotonic()
        with dpkg_frontend_lock() as env:
            cls.purge = subprocess.run(["dpkg", "--purge", "lumetra"], env=env, capture_output=True, text=True)
        cls.installed_by_us = cls.purge.returncode != 0
        cls.remove_seconds = time.monotonic() - started
        print(f"removed in {cls.remove_seconds:.1f} s (dpkg --purge)", file=sys.stderr)
        cls.present_after_removal = {str(path): path.exists() for path in INSTALLED}
        cls.stored_after_removal = cls.stored_data()

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.installed_by_us:
                with dpkg_frontend_lock() as env:
                    subprocess.run(["dpkg", "--purge", "lumetra"], env=env, capture_output=True)
            if cls.added:
                subprocess.run(APT + ["purge", *sorted(cls.added)], env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        finally:
            if cls.remote:
                cls.remote.close()
            if cls.display:
                cls.display.close()
            shutil.rmtree(cls.home, ignore_errors=True)
            shutil.rmtree(cls.warm_home, ignore_errors=True)
            fcntl.flock(cls.machine_lock, fcntl.LOCK_UN)
            cls.machine_lock.close()

    def test_package_installs_with_its_files(self):
        self.assertEqual(self.dpkg.returncode, 0, self.dpkg.stdout + self.dpkg.stderr)
        self.assertEqual(self.status, "ii")
        self.assertEqual(self.present_after_install, {str(path): True for path in INSTALLED})

    def test_desktop_entry_starts_the_installed_program(self):
        self.assertEqual(self.command, ["/usr/bin/lumetra"])

    def test_the_program_is_the_default_handler_of_lumetra_addresses_and_gets_them_while_it_runs(self):
        self.assertEqual(self.default_handler, f"{IDENTIFIER}.desktop")
        self.assertEqual(self.opened.returncode, 0, self.opened.stdout + self.opened.stderr)
        self.assertTrue(self.address_reached, f"main never loaded the address; it asked for {self.requested}")

    def test_both_windows_and_the_handover_are_seen(self):
        self.assertIsNotNone(self.launch.loading, f"the loading window never appeared; the program wrote:\n{self.output}")
        # Whether its page paints before the hand-over is the end-to-end tests' matter; this one keeps the
        # picture for people to look at.
        print(f"\nloading window on screen: {self.launch.loading_shot or 'page not painted while it was up'}",
              file=sys.stderr)
        self.assertIsNotNone(self.launch.main, "the main window was not shown after the loading window closed")
        self.assertEqual(self.launch.main_seen_before_handover, [], "main was on screen before the hand-over")
        self.assertTrue(self.reports, "the stand-in of the remote application got no report from its page")
        status, output = self.exit
        self.assertEqual(status, 0, output)

    def test_removal_takes_the_files_and_leaves_the_web_data(self):
        self.assertEqual(self.purge.returncode, 0, self.purge.stdout + self.purge.stderr)
        self.assertEqual(self.present_after_removal, {str(path): False for path in INSTALLED})
        self.assertEqual(self.stored_before_removal, dict.fromkeys(self.stored_before_removal, True))
        self.assertEqual(self.stored_after_removal, self.stored_before_removal)


if __name__ == "__main__":
    unittest.main()
