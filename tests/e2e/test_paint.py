"""No blank frame from launch to the main window, with a heavy single-page application as the remote side
(tests/e2e/remote_spa: a large document built by script, a web font and images from the loopback server):
the loading window appears with its page painted, main goes on screen beneath it, and once the loading
window is gone main is never seen blank. Grabs are taken as fast as xwd goes and judged afterwards; how
long anything takes is the benchmark's business (bench/startup), never this test's."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

from harness.polling import poll
from harness.program import Program
from harness.remote import HEAVY_DIR, REMOTE_DIR, RemoteApp
from harness.screen import fine_detail
from harness.wayland import Compositor
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
CENTRED = ((SCREEN_WIDTH - 1280) // 2, (SCREEN_HEIGHT - 800) // 2)
# How long each window is watched once it is on screen, and how far apart the grabs are at most.
WATCH_SECONDS, GRAB_PAUSE = 2.0, 0.03
# The least fine detail (harness.screen.fine_detail) of a window drawn at scale 2: between a scale-1 picture
# blown up (about 0.006) and one drawn at scale 2 (about 0.02).
SHARP = 0.012
# The still page's panel once it has changed (tests/e2e/remote_change).
CHANGED = "1FA85A"



class Watch:
    """One launch against the heavy application, grabbed at start and after the hand-over."""

    def __init__(self, display, data_home, programs, folder):
        self.display = display
        self.folder = folder
        self.program = Program(BINARY, display, data_home)
        programs.append(self.program)  # stopped by the caller whatever happens here
        self.loading = self.main = None
        self.failure = None  # (exit status, output) of a program that ended before its loading window came
        self.loading_grabs, self.main_grabs, self.stacked_with_main = [], [], []
        loading_id = poll(lambda: display.mapped_id(LOADING), 30, 0.005)
        if not loading_id:
            self.failure = self.program.wait(0)
            return
        self._grab(loading_id, "loading", self.loading_grabs)
        self.loading = display.window(LOADING)
        self.main = poll(self._watch_handover, 40, 0.005)
        if not self.main:
            return
        self._grab(self.main.window_id, "main", self.main_grabs)
        # Settled geometry: without a window manager GTK may place a window a moment after mapping it.
        self.main = poll(lambda: self._mapped(MAIN), 5, 0.02)
        if self.main:
            display.screenshot(self.main.window_id, str(folder / "main.png"))

    def _mapped(self, title):
        window = self.display.window(title)
        return window if window and window.mapped else None

    def _grab(self, window_id, name, grabs):
        """Grabs the window until WATCH_SECONDS have passed or it is no longer on screen (xwd then fails).
        Each file is named after the milliseconds since the first grab, to read a failure by."""
        start = time.monotonic()
        while time.monotonic() < start + WATCH_SECONDS:
            path = self.folder / f"{name}-{len(grabs):03d}-{round(1000 * (time.monotonic() - start))}ms.grab"
            if not self.display.grab(window_id, path):
                path.unlink(missing_ok=True)
                return
            grabs.append(path)
            time.sleep(GRAB_PAUSE)

    def _watch_handover(self):
        """Main once it is mapped with the loading window gone, or (where the compositor stacks the windows)
        once it is on screen above it. Meanwhile, a few times, how main and the loading window are stacked
        while both are up."""
        if not self.display.program_stacks:
            # Mapped: top_levels() lists unmapped windows too, and main is realised long before it is shown.
            # Which of the hidden windows is topmost depends on the order in which they were made (main, or
            # the engine's own), and an unmapped main on top is no hand-over: its grab fails at once.
            windows = [window for window in self.display.top_levels() if window.mapped]
            if windows and windows[0].title == MAIN:
                return windows[0]
        if self.display.mapped_id(LOADING):
            if len(self.stacked_with_main) < 3 and self.display.mapped_id(MAIN):
                windows = {w.title: w for w in self.display.top_levels()}
                main, loading = windows.get(MAIN), windows.get(LOADING)
                if main and loading and main.mapped and loading.mapped:
                    self.stacked_with_main.append((main.depth, loading.depth))
            return None
        return self._mapped(MAIN)


class WatchedStart:
    """One start watched by Watch on a display server of the test's own (the class's Display, at `scale`),
    against the pages in `pages`, after a first start that warms the engine's caches if `warm_up`."""

    scale, pages, warm_up = 1, REMOTE_DIR, False

    @classmethod
    def setUpClass(cls):
        cls.folder = ARTIFACTS / f"{cls.artifacts}-{cls.Display.kind}"
        shutil.rmtree(cls.folder, ignore_errors=True)
        cls.folder.mkdir(parents=True)
        cls.data_home = tempfile.mkdtemp(prefix=f"lumetra-e2e-{cls.artifacts}-")
        cls.display = cls.Display(scale=cls.scale)
        cls.remote = RemoteApp(directory=cls.pages)
        programs = []
        try:
            if cls.warm_up:
                # As the start-up tests do; nothing of it is checked.
                warm = Program(BINARY, cls.display, cls.data_home)
                programs.append(warm)
                poll(lambda: cls.display.mapped_id(MAIN) and not cls.display.window(LOADING), 40, 0.2)
                warm.stop()
            cls.watch = Watch(cls.display, cls.data_home, programs, cls.folder)
        except BaseException:
            cls.tearDownClass()
            raise
        finally:
            for program in programs:
                program.stop()

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.display.close()
        shutil.rmtree(cls.data_home, ignore_errors=True)


class NoBlankFrames(WatchedStart):
    """Run on each display server by the classes at the end of the file."""

    artifacts, pages, warm_up = "paint", HEAVY_DIR, True

    def test_loading_window_is_never_seen_empty(self):
        self.assertIsNotNone(self.watch.loading, f"the loading window never appeared: {self.watch.failure}")
        self.assertTrue(self.watch.loading_grabs, "no grab of the loading window")
        blank = [p.name for p in self.watch.loading_grabs if self.display.grab_is_uniform(p)]
        self.assertEqual(blank, [], "the loading window was on screen without its page")

    def test_main_is_never_seen_blank_once_the_loading_window_is_gone(self):
        self.assertIsNotNone(self.watch.main, "the hand-over never happened")
        self.assertTrue(self.watch.main_grabs, "no grab of the main window")
        blank = [p.name for p in self.watch.main_grabs if self.display.grab_is_uniform(p)]
        self.assertEqual(blank, [], "main was on screen blank after the loading window had gone")

    def test_main_goes_on_screen_beneath_the_loading_window(self):
        if not self.display.program_stacks:
            self.skipTest("the compositor stacks the windows: main goes on screen on top, painted")
        self.assertIsNotNone(self.watch.main, "the hand-over never happened")
        above = [pair for pair in self.watch.stacked_with_main if pair[0] < pair[1]]
        self.assertEqual(above, [], "main was stacked above the loading window before it closed")

    def test_main_settles_centred_at_its_size(self):
        main = self.watch.main
        self.assertIsNotNone(main, "the hand-over never happened")
        self.assertEqual((main.width, main.height, main.x, main.y), (1280, 800) + CENTRED)


class AtScaleTwo(WatchedStart):
    """Both windows on a screen of scale 2: twice the pixels each way, drawn at that scale from their first frame
    on (the stage's picture included, not a scale-1 picture blown up), and never blank. Run on each display
    server by the classes at the end of the file."""

    artifacts, scale = "scale2", 2

    def test_both_windows_come_up_at_twice_the_pixels_sharp_and_never_blank(self):
        self.assertIsNotNone(self.watch.main, f"the hand-over never happened: {self.watch.failure}")
        # Each window is judged on its last grab: main's first may still show the loading window where the
        # compositor draws main on top a frame after listing it. The loading window's first frame, its stage's
        # picture, is not judged for sharpness: it may catch the page's card still fading in (seen in 2 of 30
        # runs: text drawn at scale 2, but at about half its contrast, so half the fine detail of a later frame).
        # Every grab is still judged for blankness.
        for name, grabs in (("loading", self.watch.loading_grabs), ("main", self.watch.main_grabs)):
            self.assertTrue(grabs, f"no grab of the {name} window")
            self.assertEqual([p.name for p in grabs if self.display.grab_is_uniform(p)], [], f"{name} was blank")
            picture = str(self.folder / f"{name}-judged.png")
            subprocess.run(["/usr/bin/convert", f"{self.display.grab_format}:{grabs[-1]}", picture], check=True)
            size = subprocess.run(["/usr/bin/identify", "-format", "%wx%h", picture], capture_output=True, text=True,
                                  check=True).stdout
            self.assertEqual(size, "2560x1600", f"the {name} window's size in pixels")
            self.assertGreater(fine_detail(picture), SHARP, f"the {name} window is not drawn sharp: {picture}")

class AChangeRightAfterTheHandOver:
    """Main goes on screen under a cover, its picture from before the hand-over, which goes once the live view has
    drawn the page. A still page (tests/e2e/remote_change) that changes the moment main is on screen has its change
    on screen once it has drawn it, not the old picture. Run on each display server by the classes at the end of
    the file."""

    def test_is_on_screen_once_the_page_has_drawn_it(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-e2e-change-"))
        display = self.Display()
        remote = RemoteApp(directory=REMOTE_DIR.parent / "remote_change")
        program = Program(BINARY, display, str(folder / "data"))
        try:
            main = poll(lambda: not display.window(LOADING) and display.mapped_id(MAIN), 60, 0.005)
            self.assertTrue(main, "main never came on screen")
            remote.raise_flag("change")
            self.assertTrue(remote.wait_for_reports(1, 20), "the page never drew its change")
            path = str(ARTIFACTS / f"paint-{display.kind}-change.png")
            # A grab or two: the page has drawn the change, and the view shows what it draws at its next frame.
            shown = poll(lambda: display.screenshot(main, path) and CHANGED in Display.colours(path), 1.0, 0.05)
            self.assertTrue(shown, f"main still shows its picture from before the change: {path}")
        finally:
            program.stop()
            remote.close()
            display.close()
            shutil.rmtree(folder, ignore_errors=True)


class NoBlankFramesOnX11(NoBlankFrames, unittest.TestCase):
    Display = Display


class NoBlankFramesOnWayland(NoBlankFrames, unittest.TestCase):
    Display = Compositor


class AChangeRightAfterTheHandOverOnX11(AChangeRightAfterTheHandOver, unittest.TestCase):
    Display = Display


class AChangeRightAfterTheHandOverOnWayland(AChangeRightAfterTheHandOver, unittest.TestCase):
    Display = Compositor


class AtScaleTwoOnX11(AtScaleTwo, unittest.TestCase):
    Display = Display


class AtScaleTwoOnWayland(AtScaleTwo, unittest.TestCase):
    Display = Compositor


if __name__ == "__main__":
    unittest.main()
