"""What a real study app does beyond its own page, with real clicks (XTEST) after the hand-over: a sign-in pop-up
that answers its opener and closes itself, a pop-up that no click opened (refused), a link out to another site
(the system's browser), a mail link (the system's mail program, main unchanged), a download saved through the
save dialog and one cancelled there, and notifications granted to the study app and refused to another site.
The system's browser and mail program are stand-ins made the session's defaults through its own XDG folders
(desktop entries and mimeapps.list); they write down what they were handed."""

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
REACH_DIR = REMOTE_DIR.parent / "remote_reach"
LOADING, MAIN, SIGN_IN, SAVE, OTHER = "Lumetrium - Loading...", "Lumetrium", "Sign in", "Save File", "Another site"
HELP, QUESTION = "Help", "Permission"
REMOTE_URL = "http://127.0.0.1:47810/"
# The centres of the page's controls, in the main window (tests/e2e/remote_reach/index.html).
SIGN_IN_BUTTON, LINK_OUT, MAIL_LINK, DOWNLOAD_LINK, OTHER_SITE, STATE, HELP_LINK, WHERE = (
    (160, 64 + 80 * row) for row in range(8))


def stand_in(folder, kind, schemes):
    """A program that writes "<kind> <address>" to handed.txt, made the default for `schemes`."""
    script = folder / f"stand-in-{kind}"
    script.write_text(f'#!/bin/sh\necho "{kind} $1" >> "{folder}/handed.txt"\n')
    script.chmod(0o755)
    mime = ";".join(f"x-scheme-handler/{scheme}" for scheme in schemes)
    (folder / "data" / "applications" / f"stand-in-{kind}.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Stand-in {kind}\nExec={script} %u\nMimeType={mime};\nNoDisplay=true\n")
    return "".join(f"x-scheme-handler/{scheme}=stand-in-{kind}.desktop\n" for scheme in schemes)


def session_folders(folder):
    """The session's data and configuration folders, with the stand-ins and a Downloads folder of its own."""
    (folder / "data" / "applications").mkdir(parents=True)
    (folder / "config").mkdir()
    (folder / "Downloads").mkdir()
    defaults = stand_in(folder, "browser", ["http", "https"]) + stand_in(folder, "mail", ["mailto"])
    (folder / "config" / "mimeapps.list").write_text("[Default Applications]\n" + defaults)
    (folder / "config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{folder}/Downloads"\n')
    # The save dialog keeps its settings; with no session bus here they stay in memory.
    return {"XDG_CONFIG_HOME": str(folder / "config"), "GSETTINGS_BACKEND": "memory"}


class PagesReachBeyondTheApp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-e2e-reach-"))
        environment = session_folders(cls.folder)
        cls.display = Display()
        cls.remote = RemoteApp(directory=REACH_DIR)
        cls.other_site = RemoteApp(port=47811, directory=REACH_DIR)
        cls.program = Program(BINARY, cls.display, str(cls.folder / "data"), environment=environment)
        cls.main = None  # act() keeps it, once it has settled
        cls.alive, cls.exit = run_after_handover(cls.program, cls.display, cls.act, MAIN, LOADING)

    @classmethod
    def act(cls):
        """Every click of the test, in order, keeping what each showed."""
        time.sleep(1)  # the window settles where it stays
        cls.main = cls.display.window(MAIN)
        cls.unasked = cls.report("unasked pop-up")

        cls.click(*SIGN_IN_BUTTON)
        cls.opened = cls.report("sign-in opened")
        cls.signed_in = cls.report("signed in")
        cls.answered = cls.report("opener answered")
        cls.popup = poll(lambda: cls.display.mapped_id(SIGN_IN) and cls.display.window(SIGN_IN), 20)
        if cls.popup:
            time.sleep(1)
            cls.popup = cls.display.window(SIGN_IN)
            cls.screen_shot("reach-sign-in-pop-up.png")
        cls.remote.raise_flag("close-signin")
        cls.popup_closed = poll(lambda: cls.display.window(SIGN_IN) is None, 20)

        cls.click(*LINK_OUT)
        cls.click(*MAIL_LINK)
        cls.handed = poll(lambda: len(cls.handed_over()) >= 2 and cls.handed_over(), 20) or cls.handed_over()
        cls.on_screen = sorted(w.title for w in cls.display.top_levels() if w.mapped)

        cls.click(*DOWNLOAD_LINK)
        cls.answer_save_dialog("Escape")
        cls.after_cancel = poll(lambda: "not saved: cancelled" in cls.program.output_so_far(), 20)
        cls.files_after_cancel = sorted(os.listdir(cls.folder / "Downloads"))
        cls.click(*DOWNLOAD_LINK)
        cls.save_shot = cls.answer_save_dialog("Return", shot="reach-save-dialog.png")
        cls.saved = poll(lambda: "download saved as" in cls.program.output_so_far(), 20)
        cls.files_after_save = sorted(os.listdir(cls.folder / "Downloads"))

        cls.click(*OTHER_SITE)
        asker = poll(lambda: cls.display.mapped_id(OTHER) and cls.display.window(OTHER), 20)
        if asker:
            time.sleep(1)
            cls.click(asker.width // 2, asker.height // 2, cls.display.window(OTHER))
        cls.other_answer = cls.report("other origin asked", cls.other_site)
        cls.click(*STATE)
        cls.state = cls.report("state")
        cls.click(*WHERE)
        cls.question = cls.answer_question("alt+a")
        cls.where_first = cls.report("where")
        cls.click(*WHERE)
        cls.where_again = poll(lambda: len([r for r in cls.remote.reports if r.get("phase") == "where"]) > 1, 30)
        cls.asked_again = cls.display.window(QUESTION) is not None
        cls.where_results = [r["result"] for r in cls.remote.reports if r.get("phase") == "where"]
        cls.click(*HELP_LINK)
        cls.help = cls.report("help")
        cls.help_window = poll(lambda: cls.display.mapped_id(HELP) and cls.display.window(HELP), 20)

    @classmethod
    def report(cls, phase, remote=None):
        remote = remote or cls.remote
        found = poll(lambda: [r for r in remote.reports if r.get("phase") == phase], 30)
        return found[0] if found else None

    @classmethod
    def click(cls, x, y, window=None):
        """A real click at (x, y) in a window (main unless given), as the person's mouse makes it."""
        window = window or cls.display.window(MAIN)
        subprocess.run(["xdotool", "mousemove", "--sync", str(window.x + x), str(window.y + y), "click", "1"],
                       env=cls.display.env(), check=True)

    @classmethod
    def answer_save_dialog(cls, key, shot=None):
        """Waits for the save dialog, then presses `key` in it; whether it came."""
        dialog = poll(lambda: cls.display.mapped_id(SAVE) and cls.display.window(SAVE), 30)
        if not dialog:
            return False
        time.sleep(1)
        dialog = cls.display.window(SAVE)
        if shot:
            cls.screen_shot(shot)
        # Keys go to the window under the pointer: no window manager moves the focus here.
        subprocess.run(["xdotool", "mousemove", "--sync", str(dialog.x + dialog.width // 2), str(dialog.y + 20),
                        "key", key], env=cls.display.env(), check=True)
        return poll(lambda: cls.display.window(SAVE) is None, 20)

    @classmethod
    def answer_question(cls, key):
        """Waits for the permission question, keeps its words and a picture of it, then presses `key` in it."""
        question = poll(lambda: cls.display.mapped_id(QUESTION) and cls.display.window(QUESTION), 30)
        if not question:
            return None
        time.sleep(1)
        question = cls.display.window(QUESTION)
        cls.screen_shot("reach-permission-question.png")
        subprocess.run(["xdotool", "mousemove", "--sync", str(question.x + question.width // 2), str(question.y + 10),
                        "key", key], env=cls.display.env(), check=True)
        return question

    @classmethod
    def handed_over(cls):
        handed = cls.folder / "handed.txt"
        return handed.read_text().splitlines() if handed.exists() else []

    @classmethod
    def screen_shot(cls, name):
        capture_area(cls.display, TopLevel("root", "", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, True, 0), ARTIFACTS / name)

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.other_site.close()
        cls.display.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_a_sign_in_pop_up_answers_its_opener_and_closes_itself(self):
        self.assertIsNotNone(self.main, "main never came on screen")
        self.assertEqual((self.opened or {}).get("opened"), True)
        self.assertEqual((self.signed_in or {}).get("fromPopup"), True, "main never heard the pop-up")
        self.assertEqual((self.answered or {}).get("hasBridge"), False, "the pop-up never heard main, or has the bridge")
        self.assertIsNotNone(self.popup, "no pop-up window on screen")
        main, popup = self.main, self.popup
        cases = [
            ("size the page asked for", (popup.width, popup.height), (480, 560)),
            ("centred on main", (popup.x + popup.width // 2, popup.y + popup.height // 2),
             (main.x + main.width // 2, main.y + main.height // 2)),
            ("closed by window.close()", self.popup_closed, True),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_a_link_to_the_study_apps_own_page_opens_as_a_pop_up_without_the_bridge(self):
        self.assertIsNotNone(self.help_window, "no window for the app's own link")
        self.assertEqual((self.help or {}).get("bridge"), "no bridge")

    def test_a_pop_up_that_no_click_opened_is_refused(self):
        self.assertEqual((self.unasked or {}).get("opened"), False)
        self.assertIn("refused a new window for http://127.0.0.1:47810/signin.html: no click opened it", self.exit[1])

    def test_links_out_and_mail_links_go_to_the_system_and_main_stays(self):
        self.assertEqual(sorted(self.handed), ["browser http://127.0.0.2:47812/elsewhere?from=study",
                                               "mail mailto:study@example.org?subject=Question"])
        self.assertEqual(self.on_screen, [MAIN], "a window was made for a link out")
        self.assertEqual(((self.state or {}).get("href"), (self.state or {}).get("loads")), (REMOTE_URL, 1),
                         "main left its page or loaded it again")
        self.assertNotIn("offline page", self.exit[1])

    def test_a_download_is_saved_where_the_person_says_and_a_cancelled_one_leaves_nothing(self):
        self.assertTrue(self.after_cancel, "the cancelled download was not reported")
        self.assertEqual(self.files_after_cancel, [])
        self.assertTrue(self.save_shot, "the save dialog never came, or never went")
        self.assertTrue(self.saved, "the saved download was not reported")
        self.assertEqual(self.files_after_save, ["results.csv"])
        self.assertEqual((self.folder / "Downloads" / "results.csv").read_text(), (REACH_DIR / "files" / "results.csv").read_text())
        self.assertNotIn("/files/results.csv", self.exit[1], "a download's address was logged")

    def test_notifications_are_the_study_apps_alone(self):
        self.assertEqual((self.state or {}).get("notification"), "granted")
        self.assertEqual((self.other_answer or {}).get("notification"), "denied")
        self.assertIn("refused notifications to http://127.0.0.1:47811", self.exit[1])

    def test_the_study_app_asks_the_person_once_for_anything_else(self):
        self.assertIsNotNone(self.question, "no question was put to the person")
        # Allowed, and remembered: the second time nobody is asked, and this machine has no position to give.
        self.assertEqual(self.where_results, [2, 2])
        self.assertFalse(self.asked_again)

    def test_the_program_lives_and_ends_cleanly(self):
        self.assertTrue(self.alive, "the program ended during the clicks")
        status, output = self.exit
        self.assertEqual(status, 0, output)


class AClickRightAfterTheHandOver(unittest.TestCase):
    """Main keeps its cover (its picture from before the hand-over) above its live view until the view has drawn the
    page there, up to seconds on a busy machine: a click in that time goes through to the page."""

    def test_reaches_the_page_at_scale_2(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-e2e-first-click-"))
        display = Display(scale=2)
        remote = RemoteApp(directory=REACH_DIR)
        program = Program(BINARY, display, str(folder / "data"), environment=session_folders(folder))
        try:
            main = poll(lambda: not display.window(LOADING) and display.mapped_id(MAIN) and display.window(MAIN), 90)
            self.assertIsNotNone(main, "main never came on screen")
            # The page has loaded and reported; the click goes in at once, in the screen's own pixels.
            self.assertTrue(poll(lambda: [r for r in remote.reports if r.get("phase") == "unasked pop-up"], 30))
            x, y = SIGN_IN_BUTTON
            subprocess.run(["xdotool", "mousemove", "--sync", str(main.x + 2 * x), str(main.y + 2 * y), "click", "1"],
                           env=display.env(), check=True)
            opened = poll(lambda: [r for r in remote.reports if r.get("phase") == "sign-in opened"], 10)
            self.assertEqual((opened or [{}])[0].get("opened"), True, "the click never reached the page")
        finally:
            program.stop()
            remote.close()
            display.close()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
