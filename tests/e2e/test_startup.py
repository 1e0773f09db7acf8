"""The real program in real windows: the start-up hand-over, the bridge as the remote application sees it,
browser data that outlives a run, and how the program ends."""

import os
import pathlib
import shutil
import tempfile
import time
import unittest

from harness.polling import poll
from harness.program import Program
from harness.remote import RemoteApp
from harness.wayland import Compositor
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
CENTRED = ((SCREEN_WIDTH - 1280) // 2, (SCREEN_HEIGHT - 800) // 2)
# The loading page's badge green and its purple: only the stored loading page paints them.
BADGE_GREEN, PURPLE = "4ADE80", "9955F0"



class Launch:
    """One run of the program, watched from start to hand-over."""

    def __init__(self, display, data_home, programs, shot_prefix=None):
        self.display = display
        self.program = Program(BINARY, display, data_home)
        programs.append(self.program)  # stopped by the caller whatever happens here
        self.main_seen_before_handover = []
        self.loading = poll(lambda: self._mapped(LOADING), 30)
        self.loading_shot = None
        if self.loading and shot_prefix:
            # The page paints a moment after the window maps; grab until it has, watching main meanwhile.
            self.loading_shot = poll(lambda: self._grab_painted_page(ARTIFACTS / f"{shot_prefix}-loading.png"), 30)
        self.main = poll(self._watch_handover, 40)
        if self.main and shot_prefix:
            time.sleep(1.0)
            display.screenshot(self.main.window_id, str(ARTIFACTS / f"{shot_prefix}-main.png"))

    def _grab_painted_page(self, path):
        self._watch_handover()
        window = self.display.window(LOADING)
        if not window:
            return None
        if not self.display.screenshot(window.window_id, str(path)):
            return None
        return str(path) if BADGE_GREEN in Display.colours(str(path)) else None

    def _mapped(self, title):
        window = self.display.window(title)
        return window if window and window.mapped else None

    def _watch_handover(self):
        windows = {w.title: w for w in self.display.top_levels()}
        main = windows.get(MAIN)
        if not (main and main.mapped):
            return None
        if LOADING not in windows:
            return main
        # Main may go on screen while the loading window is still up, but only beneath it: the hand-over
        # maps it there and closes the loading window once main has painted. Where the compositor stacks the
        # windows, a new one goes on top, and main going on screen over the loading window is the hand-over.
        loading = windows[LOADING]
        if not (loading.mapped and (main.depth > loading.depth or not self.display.program_stacks)):
            self.main_seen_before_handover.append(main)
        return None

    def close_main_and_wait(self):
        self.display.request_close(self.main.window_id)
        return self.program.wait(20)


class StartUpAndBridge:
    """Run on each display server by the classes at the end of the file."""

    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.data_home = tempfile.mkdtemp(prefix="lumetra-e2e-")
        cls.warm_home = tempfile.mkdtemp(prefix="lumetra-e2e-warm-")
        cls.display = cls.Display()
        cls.remote = RemoteApp()
        programs = []
        try:
            # One start to warm the engine's caches (on a fresh machine the first start compiles shaders and
            # may not paint before the hand-over); nothing of it is checked.
            Launch(cls.display, cls.warm_home, programs)
            programs.pop().stop()
            seen = len(cls.remote.reports)
            cls.first = Launch(cls.display, cls.data_home, programs, shot_prefix=f"first-run-{cls.Display.kind}")
            cls.first_reports = cls.remote.wait_for_reports(seen + 1, 30)[seen:]
            # Give the engine a moment to write local storage before the program ends.
            time.sleep(1.5)
            cls.first_exit = cls.first.close_main_and_wait() if cls.first.main else (None, "")
            cls.second = Launch(cls.display, cls.data_home, programs)
            cls.second_reports = cls.remote.wait_for_reports(seen + 2, 30)[seen:]
            if cls.second.main:
                cls.second.close_main_and_wait()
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
        shutil.rmtree(cls.warm_home, ignore_errors=True)

    def test_loading_window_is_shown_centred_while_main_stays_unmapped(self):
        loading = self.first.loading
        self.assertIsNotNone(loading, "the loading window never appeared")
        self.assertEqual((loading.width, loading.height), (1280, 800))
        self.assertEqual((loading.x, loading.y), CENTRED)
        self.assertEqual(self.first.main_seen_before_handover, [], "main was mapped before the hand-over")

    def test_loading_window_shows_the_stored_page(self):
        self.assertIsNotNone(self.first.loading_shot, "the loading page never painted")
        self.assertIn(PURPLE, Display.colours(self.first.loading_shot))

    def test_hand_over_shows_main_centred_and_closes_the_loading_window(self):
        main = self.first.main
        self.assertIsNotNone(main, "the hand-over never happened")
        self.assertEqual((main.width, main.height), (1280, 800))
        self.assertEqual((main.x, main.y), CENTRED)

    def test_remote_page_reaches_the_bridge_with_the_exact_texts(self):
        self.assertTrue(self.first_reports, "the remote page never reported")
        report = self.first_reports[0]
        results = {(r["command"], i): r for i, r in enumerate(report["results"])}
        expected = [
            {"command": "greet", "ok": "Hello Ana from C++!"},
            {"command": "greet", "ok": "Hello '); window.pwned = true; (' from C++!"},
            {"command": "greet", "err": "invalid args `name` for command `greet`: command greet missing required key name"},
            {"command": "greet", "err": "invalid args `name` for command `greet`: [json.exception.type_error.302] "
                                        "type must be string, but is number"},
            {"command": "set_complete", "err": "invalid args `task` for command `set_complete`: command set_complete "
                                               "missing required key task"},
            {"command": "set_complete", "err": "invalid args `task` for command `set_complete`: "
                                               "[json.exception.type_error.302] type must be string, but is number"},
            {"command": "set_complete", "err": "invalid task completed!"},
            {"command": "Greet", "err": "Command Greet not found"},
            {"command": "plugin:event|listen", "err": "Command plugin:event|listen not allowed by ACL"},
            {"command": "plugin:window|set_size", "err": "Command plugin:window|set_size not allowed by ACL"},
        ]
        self.assertEqual(report["results"], expected)
        self.assertFalse(report["pwned"], "an answer ran as script")
        self.assertEqual(report["dropped"], "undefined", "a call with a wrong key got an answer")
        self.assertEqual(report["members"],
                         ["app", "core", "event", "image", "menu", "opener", "path", "tray", "webview", "window"])
        del results

    def test_program_ends_when_its_last_window_is_closed(self):
        status, errors = self.first_exit
        self.assertEqual(status, 0, errors)

    def test_local_storage_and_lasting_cookies_survive_a_restart(self):
        self.assertGreaterEqual(len(self.second_reports), 2, "the second run's page never reported")
        first, second = self.second_reports[0]["before"], self.second_reports[1]["before"]
        self.assertEqual(first, {"visits": None, "cookie": ""})
        self.assertEqual(second["visits"], "1")
        self.assertIn("lasting=1", second["cookie"])
        self.assertNotIn("session_only", second["cookie"], "a session cookie outlived its session")


class ClosingTheLoadingWindowEarly:
    def test_ends_the_program_instead_of_leaving_it_invisible(self):
        display = self.Display()
        remote = RemoteApp()
        data_home = tempfile.mkdtemp(prefix="lumetra-e2e-")
        program = Program(BINARY, display, data_home)
        try:
            loading = poll(lambda: (lambda w: w if w and w.mapped else None)(display.window(LOADING)), 30)
            self.assertIsNotNone(loading)
            display.request_close(loading.window_id)
            status, errors = program.wait(20)
            self.assertEqual(status, 0, errors)
        finally:
            program.stop()
            remote.close()
            display.close()
            shutil.rmtree(data_home, ignore_errors=True)


class StartUpAndBridgeOnX11(StartUpAndBridge, unittest.TestCase):
    Display = Display


class StartUpAndBridgeOnWayland(StartUpAndBridge, unittest.TestCase):
    Display = Compositor


class ClosingTheLoadingWindowEarlyOnX11(ClosingTheLoadingWindowEarly, unittest.TestCase):
    Display = Display


class ClosingTheLoadingWindowEarlyOnWayland(ClosingTheLoadingWindowEarly, unittest.TestCase):
    Display = Compositor


if __name__ == "__main__":
    unittest.main()
