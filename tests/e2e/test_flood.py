"""A hostile remote page (tests/e2e/remote_flood) floods the bridge as soon as it loads: 100,000 greet calls
without awaiting, 10,000 malformed messages (wrong types, missing members, unknown commands, 16 MiB, text that
is no valid Unicode, nesting 100,000 deep, odd call ids, wrong keys) across to the shell's script world, where
the bridge's calls go, hostile calls through the bridge and calls of its own across, over the shell's bounds.
The page cannot reach the engine's channel itself. The program lives, every call through the bridge gets its
one answer, each over-bound call of its own a refusal, and nothing else gets any. How fast, how smooth and how
much memory are the benchmark's (bench/flood): timings are never judged here, and memory only loosely, since
the sanitizer build's allocator holds freed memory."""

import json
import os
import pathlib
import shutil
import tempfile
import time
import unittest

from harness.memory import ResidentSampler
from harness.program import Program
from harness.remote import REMOTE_DIR, RemoteApp
from harness.polling import poll
from harness.x11 import Display

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
FLOOD_DIR = REMOTE_DIR.parent / "remote_flood"
MAIN = "Lumetrium"
GREETS = 100000
# Generous: the sanitizer build on a busy two-core machine answers a few thousand calls a second.
REPORT_TIMEOUT_S = 600
SETTLE_S = 8



class PageFlood(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.data_home = tempfile.mkdtemp(prefix="lumetra-e2e-flood-")
        cls.display = Display()
        cls.remote = RemoteApp(directory=FLOOD_DIR)
        # A small quarantine: the sanitizer's allocator keeps up to 256 MiB of freed memory otherwise, which
        # after the flood's 16 MiB messages hides what the program itself hands back.
        cls.program = Program(BINARY, cls.display, cls.data_home, sanitizer_options="quarantine_size_mb=16")
        cls.memory = ResidentSampler(cls.program.process.pid)
        try:
            reports = cls.remote.wait_for_reports(1, REPORT_TIMEOUT_S)
            cls.report = reports[0] if reports else None
            # Whatever the flood left queued has been worked off by now, and freed memory handed back.
            time.sleep(SETTLE_S)
            cls.alive = cls.program.process.poll() is None
            cls.figures = cls._figures()
            (ARTIFACTS / "flood-figures.json").write_text(json.dumps(cls.figures, indent=2))
            main = poll(lambda: cls.display.mapped_id(MAIN), 30)
            if main:
                cls.display.request_close(main)
            cls.exit = cls.program.wait(60)
        finally:
            cls.memory.stop()
            cls.program.stop()

    @classmethod
    def _figures(cls):
        if not cls.report:
            return {}
        started, ended = cls.report["started"] / 1000, cls.report["ended"] / 1000
        return {
            "answered_per_second": cls.report["answeredPerSecond"],
            "rss_kib_before": cls.memory.last_before(started),
            "rss_kib_peak": cls.memory.peak_between(started, time.time()),
            "rss_kib_after": cls.memory.samples[-1][1] if cls.memory.samples else None,
            "flood_seconds": round(ended - started, 1),
        }

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.display.close()
        shutil.rmtree(cls.data_home, ignore_errors=True)

    def setUp(self):
        self.assertIsNotNone(self.report, "the hostile page never reported")

    def test_the_program_lives_through_the_flood_and_ends_cleanly(self):
        self.assertTrue(self.alive)
        status, output = self.exit
        self.assertEqual(status, 0, output)

    def test_every_greet_gets_its_own_answer(self):
        self.assertFalse(self.report["greetsTimedOut"], f"only {self.report['greeted']} greets were answered")
        self.assertEqual(self.report["wrong"], [])
        self.assertEqual(self.report["greeted"], GREETS)

    def test_the_page_cannot_reach_the_engines_channel(self):
        self.assertEqual(self.report["channel"], "undefined")

    def test_nothing_but_the_calls_gets_an_answer(self):
        # Each malformed message went as it is and, where the page's JSON could write it, as text.
        self.assertGreaterEqual(self.report["rawSent"], 10000)
        # Every call the bridge sent across got one answer, and no malformed message any.
        self.assertEqual(self.report["answered"], self.report["crossed"])
        self.assertGreaterEqual(self.report["crossed"], GREETS)
        too_deep = "invalid args for command greet: JSON nested deeper than 128 levels"
        self.assertEqual(self.report["ownAnswers"], [{"n": 1, "err": too_deep}, {"n": 2, "err": too_deep}])

    def test_hostile_calls_with_the_key_get_one_answer_each(self):
        missing_name = {"err": "invalid args `name` for command `greet`: command greet missing required key name"}
        answers = self.report["hostileAnswers"]
        self.assertIsInstance(answers, list, "a hostile call went unanswered")
        self.assertEqual(answers[:5], [
            {"err": "Command no_such_command not found"},
            missing_name, missing_name, missing_name,
            {"err": "invalid args `name` for command `greet`: [json.exception.type_error.302] type must be string, "
                    "but is number"},
        ])
        # Nested 20,000 deep, a 16 MiB name, 16 MiB of bytes: over the shell's bounds a call is refused with a
        # reason, within them it is answered as any other; either way it has its one answer.
        for answer in answers[5:8]:
            with self.subTest(answer=answer):
                self.assertEqual(len(answer), 1)
                self.assertIn(next(iter(answer)), ("ok", "err"))
        self.assertEqual(answers[8:], [
            {"ok": "Hello \u00c3( from C++!"},
            {"ok": "Hello a\ufffdb from C++!"},
            {"err": "Command plugin:window|close not allowed by ACL"},
            {"err": "invalid task completed!"},
        ])

    def test_memory_is_handed_back_after_the_flood(self):
        # Loose on purpose: the sanitizer build's allocator keeps freed memory in quarantine (16 MiB here) and
        # small freed blocks for reuse, and the engine keeps caches of its own, so this only catches memory kept
        # for every call: a leak of 100,000 calls' worth, over 1.3 KiB each. Measured against the memory before
        # the flood, not its peak: nothing the page sends makes this process copy a large value any more, so the
        # peak is no yardstick. The benchmark (bench/flood) has the figures.
        before, after = (self.figures[k] for k in ("rss_kib_before", "rss_kib_after"))
        self.assertIsNotNone(before)
        self.assertLess(after - before, 128 * 1024, self.figures)


if __name__ == "__main__":
    unittest.main()
