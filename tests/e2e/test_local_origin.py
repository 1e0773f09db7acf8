"""The local pages stay local. A remote page (tests/e2e/remote_intruder, in the main window) can neither read
the local scheme (fetch, XHR), nor frame it, nor open it in a window, nor navigate its window to it, and a
page of another origin than the one the window was opened at never has the bridge."""

import os
import pathlib
import shutil
import tempfile
import time
import unittest

from harness.program import Program
from harness.remote import REMOTE_DIR, RemoteApp
from harness.polling import poll
from harness.x11 import Display

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
INTRUDER_DIR = REMOTE_DIR.parent / "remote_intruder"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
REMOTE_URL = "http://127.0.0.1:47810/"
# The loading page's badge green and its purple: only the stored loading page paints them.
BADGE_GREEN, PURPLE = "4ADE80", "9955F0"



def report_of(remote, phase, timeout):
    found = poll(lambda: [r for r in remote.reports if r.get("phase") == phase], timeout)
    return found[0] if found else None


class LocalPagesStayLocal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.data_home = tempfile.mkdtemp(prefix="lumetra-e2e-local-")
        cls.display = Display()
        cls.remote = RemoteApp(directory=INTRUDER_DIR)
        # The same host at another port: another origin.
        cls.other_port = RemoteApp(port=47811, directory=INTRUDER_DIR)
        cls.program = Program(BINARY, cls.display, cls.data_home)
        try:
            cls.reads = report_of(cls.remote, "reads", 90)
            # The frame is judged on screen, once main has taken over from the loading window.
            cls.main = poll(lambda: cls.display.mapped_id(MAIN) and not cls.display.window(LOADING)
                            and cls.display.window(MAIN), 60)
            cls.shot = None
            if cls.main:
                time.sleep(1.5)
                cls.shot = cls.display.screenshot(cls.main.window_id, str(ARTIFACTS / "local-origin-main.png"))
            cls.on_screen = sorted(w.title for w in cls.display.top_levels() if w.mapped)
            cls.remote.raise_flag("navigate")
            cls.stayed = report_of(cls.remote, "stayed", 60)
            cls.other_host = report_of(cls.remote, "other origin", 60)
            cls.other_port_report = report_of(cls.other_port, "other origin", 60)
            cls.alive = cls.program.process.poll() is None
            if cls.main:
                cls.display.request_close(cls.main.window_id)
            cls.exit = cls.program.wait(30)
        finally:
            cls.program.stop()

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.other_port.close()
        cls.display.close()
        shutil.rmtree(cls.data_home, ignore_errors=True)

    def test_every_way_to_the_local_pages_is_refused(self):
        self.assertIsNotNone(self.reads, "the remote page never reported")
        self.assertIsNotNone(self.shot, "the main window never came on screen")
        colours = Display.colours(self.shot)
        reads = self.reads["reads"]
        cases = [
            ("fetch", reads["fetch"], "refused"),
            ("fetch without CORS", reads["fetch no-cors"], "refused"),
            ("fetch of the scheme at another host", reads["fetch other host"], "refused"),
            ("XMLHttpRequest", reads["xhr"], "refused"),
            # WebKit hands window.open a window object even when no window is made; what counts is what is made.
            ("no window made (window.open, then navigating it, a link to a new window)", self.on_screen, [MAIN]),
            ("frame: the loading page is not on screen", BADGE_GREEN in colours or PURPLE in colours, False),
            ("navigating its own window (location, assign, link, form, replace)",
             (self.stayed or {}).get("href"), REMOTE_URL),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_a_page_of_another_origin_never_has_the_bridge(self):
        for name, report in [("another host", self.other_host), ("another port", self.other_port_report)]:
            with self.subTest(name):
                self.assertIsNotNone(report, "the page of the other origin never reported")
                self.assertEqual((report["bridge"], report["answer"]), ("undefined", "no answer"))

    def test_the_program_lives_and_ends_cleanly(self):
        self.assertTrue(self.alive, "the program ended while the page tried")
        status, output = self.exit
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
