#!/usr/bin/python3
"""How Lumetra.exe ends and meets itself, under Wine on the fake WebView2 runtime.

usage: lifecycle_test.py <Lumetra.exe> <EmbeddedBrowserWebView.dll> <session_messages.exe> <wine prefix> <artifacts dir>

A first start runs to the hand-over; a second start on the same prefix must end at once with status 0,
without touching the runtime, and bring the first one's window to the front; the end of the session
(WM_QUERYENDSESSION, WM_ENDSESSION) then ends the first with status 0. Another start is ended before its
hand-over by a WM_CLOSE that another program sends its hidden main window: status 0 as well; and one more while
its views are still being made, whose creations the runtime then ends with E_ABORT.
"""

import subprocess
import sys
import time
import unittest
from pathlib import Path

import fake_runtime_test as fake

MAIN, COVER = "Lumetrium", "another program"
WAIT_S = 90


class Start:
    def __init__(self, exe, prefix, display, artifacts, name, *arguments, **switches):
        self.log_path = artifacts / f"{name}.log"
        self.stderr_path = artifacts / f"{name}-stderr.txt"
        environment = fake.wine_environment(prefix, display, LUMETRA_FAKE_RUNTIME_LOG=fake.windows_path(self.log_path),
                                            LUMETRA_FAKE_RUNTIME_CLOSE="0", **switches)
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(["wine", str(exe), *arguments], env=environment, stdout=subprocess.DEVNULL,
                                            stderr=stderr)

    def until(self, name, count=1):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline and self.process.poll() is None:
            if len(fake.Run.of(name, fake.read_log(self.log_path))) >= count:
                return True
            time.sleep(0.1)
        return False

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""


class Cover:
    """The other program, ended with the starts."""

    def __init__(self, process):
        self.process = process


def poll(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def tool(path, prefix, display, *arguments):
    done = subprocess.run(["wine", str(path), *arguments], env=fake.wine_environment(prefix, display),
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout.replace("\r", "").strip()


RESULTS = {}


def run(exe, dll, messages, prefix, artifacts):
    artifacts.mkdir(parents=True, exist_ok=True)
    for old in artifacts.glob("*"):
        old.unlink()
    starts = []
    with fake.virtual_display() as display, fake.installed_fake_runtime(prefix, display, dll):
        def foreground():
            return tool(messages, prefix, display, "foreground")[1]

        try:
            first = Start(exe, prefix, display, artifacts, "first")
            starts.append(first)
            RESULTS["handed_over"] = first.until("hand_over_seen")
            # Another program's window in the foreground while the second start comes.
            cover = subprocess.Popen(["wine", str(messages), "cover", "60"], env=fake.wine_environment(prefix, display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            starts.append(Cover(cover))
            RESULTS["cover_in_front"] = poll(lambda: foreground() == COVER, 30)
            second = Start(exe, prefix, display, artifacts, "second")
            starts.append(second)
            RESULTS["second_status"] = second.wait(60)
            RESULTS["second_used_runtime"] = second.log_path.exists()
            RESULTS["second_stderr"] = second.stderr()
            RESULTS["first_running"] = first.process.poll() is None
            RESULTS["main_in_front"] = poll(lambda: foreground() == MAIN, 10)
            # The fake looks at the keyboard 200 ms after each activation: at the hand-over, and at the raise.
            def focus_looks():
                looks = fake.Run.of("focus_after_activation", fake.read_log(first.log_path))
                return looks if len(looks) >= 2 else None
            RESULTS["first_focus"] = [event["page_has_focus"] for event in poll(focus_looks, 10) or []]
            RESULTS["end_session"] = tool(messages, prefix, display, "end-session", MAIN)
            RESULTS["first_status"] = first.wait(60)
            RESULTS["first_stderr"] = first.stderr()

            early = Start(exe, prefix, display, artifacts, "closed-early")
            starts.append(early)
            # Both views made: main is hidden until the native task reports, seconds later.
            RESULTS["early_made"] = early.until("controller_created", 2)
            RESULTS["early_close"] = tool(messages, prefix, display, "close", MAIN)
            RESULTS["early_status"] = early.wait(60)
            RESULTS["early_handed_over"] = bool(fake.Run.of("hand_over_seen", fake.read_log(early.log_path)))
            RESULTS["early_stderr"] = early.stderr()

            # Closed while its views are still being made (the fake takes 5 s over each): the runtime ends each
            # creation with E_ABORT inside the DestroyWindow of its parent.
            making = Start(exe, prefix, display, artifacts, "closed-while-made", LUMETRA_FAKE_RUNTIME_T4="5000")
            starts.append(making)
            RESULTS["making_asked"] = making.until("create_controller", 2)
            RESULTS["making_close"] = tool(messages, prefix, display, "close", MAIN)
            RESULTS["making_status"] = making.wait(60)
            RESULTS["making_aborted"] = [event.get("result") for event in fake.Run.of(
                "controller_failed", fake.read_log(making.log_path))]
            RESULTS["making_stderr"] = making.stderr()
            RESULTS["violations"] = {start.log_path.name: [event["what"] for event in fake.Run.of(
                "violation", fake.read_log(start.log_path))] for start in (first, early, making)}
        finally:
            for start in starts:
                if start.process.poll() is None:
                    fake.end_wine(start.process, prefix)


class Lifecycle(unittest.TestCase):
    def test_a_second_start_ends_at_once_and_brings_the_first_to_the_front(self):
        self.assertTrue(RESULTS["handed_over"], "the first start never handed over")
        self.assertEqual(RESULTS["second_status"], 0, RESULTS["second_stderr"])
        self.assertFalse(RESULTS["second_used_runtime"], "the second start loaded the runtime")
        self.assertTrue(RESULTS["first_running"], "the first start ended")
        self.assertTrue(RESULTS["cover_in_front"], "the other program's window never came to the front")
        self.assertTrue(RESULTS["main_in_front"], "the running program's window was not brought to the front")
        # Activated at the hand-over, and again when brought to the front: the keyboard reaches the page each time.
        self.assertGreaterEqual(len(RESULTS["first_focus"]), 2, RESULTS["first_focus"])
        self.assertTrue(all(RESULTS["first_focus"]), RESULTS["first_focus"])

    def test_requests_to_end_from_outside_end_with_status_0(self):
        for name, delivered, status, errors in [
            ("end of the session", RESULTS["end_session"], RESULTS["first_status"], RESULTS["first_stderr"]),
            ("close of the hidden main window", RESULTS["early_close"], RESULTS["early_status"],
             RESULTS["early_stderr"]),
            ("close while the views are made", RESULTS["making_close"], RESULTS["making_status"],
             RESULTS["making_stderr"]),
        ]:
            with self.subTest(name):
                self.assertEqual(delivered[0], 0, delivered[1])
                self.assertEqual(status, 0, errors)
        self.assertTrue(RESULTS["early_made"], "the views of the start closed early were never made")
        self.assertFalse(RESULTS["early_handed_over"], "the close came only after the hand-over")
        self.assertTrue(RESULTS["making_asked"], "the views of the start closed while they were made were never asked for")
        self.assertEqual(RESULTS["making_aborted"], ["0x80004004"] * 2, "each creation ends with E_ABORT")

    def test_nothing_unsupported_runs_inside_the_runtimes_handlers(self):
        self.assertEqual(RESULTS["violations"], {"first.log": [], "closed-early.log": [], "closed-while-made.log": []})


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    exe, dll, messages, prefix, artifacts = sys.argv[1:]
    run(exe, dll, messages, prefix, Path(artifacts) / "lifecycle")
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(Lifecycle))
    if not result.wasSuccessful():
        print(RESULTS)
    sys.exit(0 if result.wasSuccessful() else 1)
