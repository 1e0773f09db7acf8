"""What a screen reader finds over AT-SPI, before and after the hand-over: while the loading window is on
screen, main's page (which loads and renders off screen meanwhile) is nowhere in the program's tree, and no
frame is nameless; once main is on screen, its page is there under main's title. The test owns its display and
its session bus, and so the accessibility bus started through it. It runs on each display server: the tree is
the toolkit's, and the same on both."""

import os
import shutil
import tempfile
import unittest

from harness.accessibility import find, frames, read_tree
from harness.polling import poll
from harness.program import Program
from harness.remote import REMOTE_DIR, RemoteApp
from harness.session_bus import SessionBus
from harness.wayland import Compositor
from harness.x11 import Display

BINARY = os.environ["LUMETRA_BINARY"]
READER_DIR = REMOTE_DIR.parent / "remote_reader"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
# Main's page (tests/e2e/remote_reader/index.html), which stays loading until the flag is raised.
HEADING, BUTTON = ("heading", "Study app"), ("push button", "Begin the study")


def program_frames(tree):
    return [name for application in tree["children"] for name in frames(application)]


def main_frame(tree):
    return next((frame for application in tree["children"] for frame in application["children"]
                 if frame["role"] == "frame" and frame["name"] == MAIN), None)


class ScreenReader:
    """Run on each display server by the classes at the end of the file."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="lumetra-e2e-accessibility-")
        cls.display = cls.Display()
        cls.bus = SessionBus(cls.display)
        cls.remote = RemoteApp(directory=READER_DIR)
        cls.reader_env = {**cls.display.env(), **cls.bus.env()}
        cls.program = Program(BINARY, cls.display, os.path.join(cls.folder, "data"), environment=cls.bus.env())
        try:
            cls.loading = poll(lambda: cls.display.mapped_id(LOADING), 90)
            # Main's heading and button are in its document, which renders on its stage and stays loading.
            cls.parsed = poll(lambda: [r for r in cls.remote.reports if r.get("phase") == "parsed"], 60)
            cls.before = cls.read_before_handover()
            cls.main_hidden_meanwhile = cls.display.mapped_id(MAIN) is None
            cls.remote.raise_flag("hand-over")
            cls.main = poll(lambda: not cls.display.window(LOADING) and cls.display.mapped_id(MAIN), 90)
            # The page's tree follows its view into main a moment after main is mapped.
            cls.after = poll(cls.read_after_handover, 60) or read_tree(cls.reader_env)
            cls.alive = cls.program.process.poll() is None
            if cls.main:
                cls.display.request_close(cls.main)
            cls.exit = cls.program.wait(30)
        finally:
            cls.program.stop()

    @classmethod
    def read_before_handover(cls):
        """The tree while the loading window is up: read again until main's page shows up in it, if it ever
        does (the engine exports a page's tree a moment after it has parsed), for a while."""
        trees = []

        def shows_main_page():
            trees.append(read_tree(cls.reader_env))
            return find(trees[-1], *HEADING) or find(trees[-1], *BUTTON)

        poll(shows_main_page, 10, interval=0.5)
        return trees[-1]

    @classmethod
    def read_after_handover(cls):
        tree = read_tree(cls.reader_env)
        frame = main_frame(tree)
        return tree if frame and find(frame, *HEADING) and find(frame, *BUTTON) else None

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.bus.close()
        cls.display.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_before_the_hand_over_only_the_loading_window_is_there(self):
        self.assertTrue(self.loading, "the loading window never came on screen")
        self.assertTrue(self.parsed, "main's page never loaded")
        self.assertTrue(self.main_hidden_meanwhile, "main came on screen before the test let it")
        cases = [
            ("frames", program_frames(self.before), [LOADING]),
            ("main's heading anywhere", find(self.before, *HEADING), False),
            ("main's button anywhere", find(self.before, *BUTTON), False),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_after_the_hand_over_mains_page_is_under_mains_title(self):
        self.assertTrue(self.main, "main never came on screen")
        frame = main_frame(self.after)
        self.assertIsNotNone(frame, f"no frame called {MAIN!r}: {program_frames(self.after)}")
        cases = [
            ("frames", program_frames(self.after), [MAIN]),
            ("heading in main", find(frame, *HEADING), True),
            ("button in main", find(frame, *BUTTON), True),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_the_program_lives_and_ends_cleanly(self):
        self.assertTrue(self.alive, "the program ended while its tree was read")
        status, output = self.exit
        self.assertEqual(status, 0, output)


class ScreenReaderOnX11(ScreenReader, unittest.TestCase):
    Display = Display


class ScreenReaderOnWayland(ScreenReader, unittest.TestCase):
    Display = Compositor


if __name__ == "__main__":
    unittest.main()
