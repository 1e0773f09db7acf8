"""No pop-up has the bridge, whatever it was opened with: the study app's own page in a window that a script
opened without an opener ("noopener", "noreferrer"), in one that let go of its opener and loaded again, and
behind a rel="noopener" link, all with real clicks on main after the hand-over. Each pop-up calls the shell
through window.lumetra if it has one; the call must never reach the shell (WebKit gives a pop-up its opener's
page scripts and message handler, so a call that went out would be taken as main's)."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

from harness.polling import poll
from harness.program import Program, run_after_handover
from harness.remote import REMOTE_DIR, RemoteApp
from harness.screen import capture_area
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display, TopLevel

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
POPUPS_DIR = REMOTE_DIR.parent / "remote_popups"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
# The centres of the page's controls, in the main window (tests/e2e/remote_popups/index.html).
NO_OPENER, NO_REFERRER, CUT_LOOSE, LINK = ((160, 64 + 80 * row) for row in range(4))
# What a pop-up may find: nothing, or a window.lumetra whose call the shell never takes.
NO_BRIDGE = ("no bridge", "no answer")


class PopUpsHaveNoBridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-e2e-popup-bridge-"))
        cls.display = Display()
        cls.remote = RemoteApp(directory=POPUPS_DIR)
        cls.program = Program(BINARY, cls.display, str(cls.folder / "data"))
        cls.found = {}
        cls.windows = {}
        cls.main = None  # act() keeps it, once it has settled
        cls.alive, cls.exit = run_after_handover(cls.program, cls.display, cls.act, MAIN, LOADING)

    @classmethod
    def act(cls):
        time.sleep(1)  # the window settles where it stays
        cls.main = cls.display.window(MAIN)
        cls.found["main"] = cls.report("main")
        for how, place in (("noopener", NO_OPENER), ("noreferrer", NO_REFERRER), ("cut-loose", CUT_LOOSE),
                           ("link", LINK)):
            cls.click(*place)
            cls.found[how] = cls.report(how)
            title = f"Probe {how}"
            cls.windows[how] = poll(lambda: cls.display.mapped_id(title) and cls.display.window(title), 20)
            if how == "noopener" and cls.windows[how]:
                time.sleep(1)  # the pop-up draws what its page found a moment after it is mapped
                capture_area(cls.display, TopLevel("root", "", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, True, 0),
                             ARTIFACTS / "popup-without-opener.png")

    @classmethod
    def report(cls, phase):
        found = poll(lambda: [r for r in cls.remote.reports if r.get("phase") == phase], 30)
        return found[0] if found else {}

    @classmethod
    def click(cls, x, y):
        """A real click at (x, y) in main, as the person's mouse makes it."""
        subprocess.run(["xdotool", "mousemove", "--sync", str(cls.main.x + x), str(cls.main.y + y), "click", "1"],
                       env=cls.display.env(), check=True)

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.display.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_main_keeps_its_bridge(self):
        self.assertIsNotNone(self.main, "main never came on screen")
        self.assertEqual(self.found["main"].get("bridge"), "answered: Hello main from C++!")

    def test_no_pop_up_reaches_the_shell(self):
        # (how it was opened, whether it has an opener when it calls)
        cases = [("noopener", False), ("noreferrer", False), ("cut-loose", False), ("link", False)]
        for how, opener in cases:
            with self.subTest(how):
                self.assertIsNotNone(self.windows.get(how), "no pop-up window on screen")
                self.assertEqual(self.found[how].get("opener"), opener, "the fixture did not open it as it says")
                self.assertIn(self.found[how].get("bridge"), NO_BRIDGE)

    def test_the_program_lives_and_ends_cleanly(self):
        self.assertTrue(self.alive, "the program ended during the clicks")
        status, output = self.exit
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
