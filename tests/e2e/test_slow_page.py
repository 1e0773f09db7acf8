"""A page that is merely slow is never torn down (X11): the person types into the study app's field, then the page
holds its main thread for 40 s. Once it has ignored input for a while the program asks, in a dialog of the
toolkit's own, whether to wait or reload; nobody answers, and the question goes by itself when the page answers
again (the page stays busy past its 40 s until the test has seen the question, so that a slow machine cannot let
it answer first). The page is not loaded again and still holds what was typed. In a second run the person answers
"Reload", and only then is the page loaded again."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from harness.polling import poll
from harness.program import Program, run_after_handover
from harness.remote import REMOTE_DIR, RemoteApp
from harness.screen import capture_area
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display, TopLevel

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
BUSY_DIR = REMOTE_DIR.parent / "remote_busy"
LOADING, MAIN, QUESTION = "Lumetrium - Loading...", "Lumetrium", "Page Not Responding"
# The centre of the page's text field, in the main window (tests/e2e/remote_busy/index.html).
FIELD = (240, 64)
TYPED = "The answer is 42, said Ana"
# The page is busy for 40 s and until the test raises "release"; the engine calls it unresponsive some seconds after
# the first input it ignores, and the program asks 30 s after that. Each wait below is a bound for a loaded
# machine, never a measure.
QUESTION_WAIT, ANSWER_WAIT, GONE_WAIT = 60, 90, 30


class BusyPageRun:
    """One start of the program against the busy page, up to the question (or as long as it may take to come);
    then `after_question()`."""

    shot = "slow-page-question.png"

    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.folder = tempfile.mkdtemp(prefix="lumetra-e2e-slow-")
        cls.page_requests = 0

        def count_page_loads(handler):
            if handler.path in ("/", "/index.html"):
                cls.page_requests += 1
            return False  # served as usual

        cls.display = Display()
        cls.remote = RemoteApp(directory=BUSY_DIR, routes=count_page_loads)
        cls.program = Program(BINARY, cls.display, cls.folder)
        cls.typed = cls.busy = cls.question = cls.answered = cls.gone = None
        cls.answered_before_question = cls.reload_chosen = None
        cls.alive, cls.exit = run_after_handover(cls.program, cls.display, cls.act, MAIN, LOADING)

    @classmethod
    def act(cls):
        if not cls.report(lambda r: r["phase"] == "loaded", 30):
            return
        main = cls.display.window(MAIN)
        pointer = ["mousemove", "--sync", str(main.x + FIELD[0]), str(main.y + FIELD[1])]
        # Keys go to the window under the pointer: no window manager moves the focus here.
        cls.xdotool(*pointer, "click", "1", "type", "--delay", "40", TYPED)
        cls.typed = cls.report(lambda r: r["phase"] == "typed" and r["value"] == TYPED, 30)
        if not cls.typed:
            return
        cls.remote.raise_flag("busy")
        cls.busy = cls.report(lambda r: r["phase"] == "busy", 30)
        if not cls.busy:
            return
        # Input the busy page ignores: the engine judges a page unresponsive by the input it leaves unanswered.
        # A modifier alone changes nothing in the field once the page takes it. The pointer is still over the
        # field: a `mousemove --sync` that has nowhere to move was seen to hold the key back for 15 s, most of
        # the page's busy time.
        cls.xdotool("key", "shift")

        cls.question = poll(lambda: cls.display.mapped_id(QUESTION) and cls.display.window(QUESTION), QUESTION_WAIT)
        cls.answered_before_question = any(r["phase"] == "answered" for r in cls.remote.reports)
        if cls.question:
            capture_area(cls.display, TopLevel("root", "", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, True, 0),
                         ARTIFACTS / cls.shot)
        cls.after_question()

    @classmethod
    def report(cls, matches, timeout):
        found = poll(lambda: [r for r in cls.remote.reports if matches(r)], timeout)
        return found[-1] if found else None

    @classmethod
    def xdotool(cls, *arguments):
        subprocess.run(["xdotool", *arguments], env=cls.display.env(), check=True)

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.display.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_program_lives_and_ends_cleanly(self):
        self.assertTrue(self.alive, "the program ended during the run")
        status, output = self.exit
        self.assertEqual(status, 0, output)



class ASlowPageIsAskedAboutNotTornDown(BusyPageRun, unittest.TestCase):
    """Nobody answers: the page answers again first."""

    @classmethod
    def after_question(cls):
        cls.remote.raise_flag("release")
        cls.answered = cls.report(lambda r: r["phase"] == "answered", ANSWER_WAIT)
        if cls.answered:
            cls.gone = poll(lambda: cls.display.window(QUESTION) is None, GONE_WAIT)

    def test_the_person_is_asked_while_the_page_is_busy(self):
        self.assertIsNotNone(self.typed, "the typing never reached the page")
        self.assertIsNotNone(self.busy, "the page never began its busy work")
        self.assertEqual(self.busy["value"], TYPED)
        self.assertIsNotNone(self.question, f"no question came\n{self.exit[1]}")
        self.assertFalse(self.answered_before_question, "the question came only once the page answered again")
        self.assertIn("asking whether to wait for the page of window", self.exit[1])

    def test_the_question_goes_by_itself_once_the_page_answers_again(self):
        self.assertIsNotNone(self.answered, f"the page never answered again\n{self.exit[1]}")
        self.assertTrue(self.gone, "the question stayed after the page answered again")
        self.assertIn("went: the page answers again", self.exit[1])

    def test_main_is_not_reloaded_and_keeps_what_was_typed(self):
        self.assertIsNotNone(self.answered, f"the page never answered again\n{self.exit[1]}")
        cases = [
            ("the field's text", self.answered["value"], TYPED),
            ("the field keeps the focus", self.answered["focused"], True),
            ("loads the page counted", self.answered["loads"], 1),
            ("requests for the page", self.page_requests, 1),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)
        self.assertNotIn("chose to reload", self.exit[1])


class ReloadIsThePersonsChoice(BusyPageRun, unittest.TestCase):
    """The person answers "Reload": the page starts again (what was typed is gone, as the question said)."""

    shot = "slow-page-question-reload.png"

    @classmethod
    def after_question(cls):
        question = cls.display.window(QUESTION)
        if not question:
            return
        # Keys go to the window under the pointer.
        cls.xdotool("mousemove", "--sync", str(question.x + question.width // 2), str(question.y + 10),
                    "key", "alt+r")
        cls.reload_chosen = cls.report(lambda r: r["phase"] == "loaded" and r is not cls.remote.reports[0], 60)
        cls.answered_before_question = any(r["phase"] == "answered" for r in cls.remote.reports)
        # The page loaded again goes busy for its 40 s and no longer.
        cls.remote.raise_flag("release")
        cls.gone = poll(lambda: cls.display.window(QUESTION) is None, GONE_WAIT)

    def test_reload_starts_the_page_again(self):
        self.assertIsNotNone(self.question, f"no question came\n{self.exit[1]}")
        self.assertIsNotNone(self.reload_chosen, f"the page was not loaded again\n{self.exit[1]}")
        self.assertFalse(self.answered_before_question, "the busy page was let finish instead")
        self.assertTrue(self.gone, "the question stayed after the answer")
        self.assertEqual(self.page_requests, 2)
        self.assertIn("the person chose to reload its unresponsive page", self.exit[1])
        self.assertNotIn("offline page", self.exit[1])


if __name__ == "__main__":
    unittest.main()
