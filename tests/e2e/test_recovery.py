"""The real program when things around it break: a web process killed before and after the hand-over, and a
start while the remote study application cannot be reached."""

import os
import pathlib
import shutil
import signal
import tempfile
import time
import unittest

from harness.processes import past_its_handshake, web_processes
from harness.polling import poll
from harness.program import Program
from harness.remote import RemoteApp
from harness.wayland import Compositor
from harness.x11 import Display

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
# The offline page's yellow badge and purple button; neither the engine's error page nor the stand-in has both.
OFFLINE_YELLOW, PURPLE = "FBBF24", "9955F0"
GREETING = {"command": "greet", "ok": "Hello Ana from C++!"}
# How long main is watched after its web process is killed: past the 5 s a cover may stay (a reload takes
# 1.5 s here).
RELOAD_SECONDS = 6.0


class Recovery:
    """Run on each display server by the classes at the end of the file."""

    def setUp(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        self.data_home = tempfile.mkdtemp(prefix="lumetra-e2e-recovery-")
        self.display = self.Display()
        self.remote = None
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()
        if self.remote:
            self.remote.close()
        self.display.close()
        shutil.rmtree(self.data_home, ignore_errors=True)

    def start(self):
        self.program = Program(BINARY, self.display, self.data_home)

    def output(self):
        self.program.output.flush()
        self.program.output.seek(0)
        return self.program.output.read()

    def handed_over(self):
        """Main's window id once it is on screen and the loading window is gone."""
        main = self.display.mapped_id(MAIN)
        return main if main and not self.display.window(LOADING) else None

    def on_screen(self):
        """The program's windows as they are now, for a failure message; each is also saved as a picture."""
        lines = []
        for window in self.display.top_levels():
            if window.title not in (LOADING, MAIN):
                continue
            lines.append(f"{window.title!r}: {'mapped' if window.mapped else 'not mapped'} at {window.x},{window.y} "
                         f"{window.width}x{window.height}")
            if window.mapped:
                name = "loading" if window.title == LOADING else "main"
                self.display.screenshot(window.window_id, str(ARTIFACTS / f"recovery-{self.display.kind}-stuck-{name}.png"))
        web = web_processes(self.program.process.pid)
        return "\n".join(lines + [f"web processes: {len(web)}", ""])

    def kill_web_processes(self, count, spared=()):
        """SIGKILL to the program's web processes (but `spared`) once there are `count`, each past the
        hand-shake of its start; their pids. The engine ends the whole program when a web process dies before
        it has handed over its process id (harness.processes.past_its_handshake): that is no crash a page
        can cause."""
        def started():
            pids = [pid for pid in web_processes(self.program.process.pid) if pid not in spared]
            return pids if len(pids) >= count and all(map(past_its_handshake, pids)) else None
        found = poll(started, 30)
        self.assertIsNotNone(found, f"the program never had {count} web processes")
        for pid in found:
            os.kill(pid, signal.SIGKILL)
        return found

    def grab_for(self, window_id, seconds):
        """Grabs of the window for `seconds`, in a folder of this test's own, each named after its time."""
        folder = ARTIFACTS / f"recovery-{self.display.kind}-grabs"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        grabs, start = [], time.monotonic()
        while time.monotonic() < start + seconds:
            path = folder / f"main-{len(grabs):03d}-{round(1000 * (time.monotonic() - start))}ms.grab"
            if self.display.grab(window_id, path):
                grabs.append(path)
        return grabs

    def wait_for_greeting(self, seen, timeout=60):
        reports = self.remote.wait_for_reports(seen + 1, timeout)[seen:]
        self.assertTrue(reports, "the remote page did not come back")
        self.assertIn(GREETING, reports[0]["results"])

    def test_killed_web_processes_come_back_before_and_after_the_hand_over(self):
        self.remote = RemoteApp()
        self.start()
        self.assertTrue(poll(lambda: self.display.mapped_id(LOADING), 30), "the loading window never appeared")
        # Both windows' processes, before the loading page reported (it does 3 s after it loaded).
        killed = self.kill_web_processes(2)
        self.assertTrue(poll(lambda: all(f"window {w}: its web process crashed; reloading its page" in self.output()
                                         for w in ("main", "splashscreen")), 20),
                        "each window logs its crash:\n" + self.output())
        self.wait_for_greeting(0)
        self.assertTrue(poll(self.handed_over, 40), "no hand-over after the reloads:\n" + self.on_screen() + self.output())

        seen = len(self.remote.reports)
        main = self.display.window(MAIN)
        self.kill_web_processes(1, spared=killed)
        # Main keeps its last picture until the reloaded page has painted: grabbed as fast as the display server
        # allows, past the time a cover may stay, it is never blank.
        grabs = self.grab_for(main.window_id, RELOAD_SECONDS)
        self.assertTrue(grabs, "no grab of main after the crash")
        self.assertEqual([p.name for p in grabs if self.display.grab_is_uniform(p)], [], "main went blank")
        self.wait_for_greeting(seen)
        back = self.display.window(MAIN)
        self.assertEqual((back.mapped, back.x, back.y, back.width, back.height),
                         (True, main.x, main.y, main.width, main.height), "main moved or went off screen")
        path = str(ARTIFACTS / f"recovery-{self.display.kind}-main-after-crash.png")
        painted = poll(lambda: self.display.screenshot(back.window_id, path) and PURPLE in Display.colours(path), 20)
        self.assertTrue(painted, "the reloaded page did not paint")
        log = self.output()
        # Exactly one hand-over: a second one would find the loading window gone.
        self.assertNotIn("hand-over:", log)
        self.assertEqual(log.count("window main: its web process crashed"), 2, log)
        self.assertEqual(self.program.process.poll(), None, "the program ended")

    def test_a_start_without_the_remote_shows_the_offline_page_and_then_the_app_without_a_click(self):
        self.start()
        main = poll(lambda: self.handed_over(), 60)
        self.assertTrue(main, "the hand-over never happened with the offline page in main:\n" + self.output())
        self.assertIn("window main: the study app could not be reached (connection refused); showing the offline page",
                      self.output())
        path = str(ARTIFACTS / f"recovery-{self.display.kind}-offline.png")
        # The page's badge and button, once it has painted.
        shown = poll(lambda: self.display.screenshot(main, path) and {OFFLINE_YELLOW, PURPLE} <= Display.colours(path), 20)
        self.assertTrue(shown, "the offline page is not on screen")

        self.remote = RemoteApp()
        self.wait_for_greeting(0, timeout=90)
        log = self.output()
        self.assertNotIn("certificate", log)
        self.assertEqual(log.count("showing the offline page"), 1, log)


class RecoveryOnX11(Recovery, unittest.TestCase):
    Display = Display


class RecoveryOnWayland(Recovery, unittest.TestCase):
    Display = Compositor


if __name__ == "__main__":
    unittest.main()
