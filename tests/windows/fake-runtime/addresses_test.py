#!/usr/bin/python3
"""lumetra: addresses from outside, under Wine on the fake WebView2 runtime.

usage: addresses_test.py <Lumetra.exe> <EmbeddedBrowserWebView.dll> <session_messages.exe> <wine prefix>
                         <remote address> <artifacts dir>

A first start with an address opens that page of the study app in main. Later starts while it runs hand
their address over (WM_COPYDATA) and end with status 0, and main opens it and comes to the front, before
another program's window; a later start with a refused
address only brings the first to the front. Data that other programs send the first's window straight away
is taken only in the form of a hand-over, and its address is judged again. The main window's navigations,
from the fake's log, show what each changed: the last hand-over comes after all the others, so that once
main has opened it, everything before it has been answered.
"""

import subprocess
import sys
import time
import unittest
import urllib.parse
from pathlib import Path

import fake_runtime_test as fake
from lifecycle_test import COVER, MAIN, WAIT_S, Cover, Start, poll, tool

TAG = "0x4C756D41"  # the hand-over's dwData
HEARD = "0x4c756d"  # what a window answers a request it took
LIMIT = 4096  # shell::outside_address_limit, in bytes
REFUSED = "lumetra://user@evil.example/"
# Past the ANSI code page that Wine picks here: the wide command line must carry it.
WIDE = "lumetra://assignments/43?by=\u0436"
AT_LIMIT = "lumetra://long/" + "x" * (LIMIT - len("lumetra://long/"))
OVER_LIMIT = AT_LIMIT + "x"

RESULTS = {}


def main_navigations(log_path):
    events = fake.read_log(log_path)
    navigations = fake.Run.of("call", events, method="Navigate")
    main = next((event["view"] for event in navigations if not fake.is_local(event["uri"])), None)
    return [event["uri"] for event in navigations if event["view"] == main]


def run(exe, dll, messages, prefix, remote, artifacts):
    artifacts.mkdir(parents=True, exist_ok=True)
    for old in artifacts.glob("*"):
        old.unlink()
    origin = remote.rstrip("/")
    last = origin + "/assignments/44"
    starts = []
    with fake.virtual_display() as display, fake.installed_fake_runtime(prefix, display, dll):
        def foreground():
            return tool(messages, prefix, display, "foreground")[1]

        def later_start(name, address):
            start = Start(exe, prefix, display, artifacts, name, address)
            starts.append(start)
            return start.wait(60), start.stderr()

        try:
            first = Start(exe, prefix, display, artifacts, "first", "lumetra://assignments/42")
            starts.append(first)
            RESULTS["handed_over"] = first.until("hand_over_seen")
            cover = subprocess.Popen(["wine", str(messages), "cover", "60"], env=fake.wine_environment(prefix, display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            starts.append(Cover(cover))
            RESULTS["cover_in_front"] = poll(lambda: foreground() == COVER, 30)
            RESULTS["later"] = {"wide": later_start("wide", WIDE)}
            RESULTS["main_in_front"] = poll(lambda: foreground() == MAIN, 10)
            RESULTS["later"]["refused"] = later_start("refused", REFUSED)
            RESULTS["sent"] = {name: tool(messages, prefix, display, "copy-data", MAIN, tag, text)
                               for name, tag, text in [
                                   ("an address the receiver refuses", TAG, REFUSED),
                                   ("another tag", "0x4C756D42", "lumetra://assignments/45"),
                                   ("no bytes", TAG, ""),
                                   ("one byte over the bound", TAG, OVER_LIMIT),
                                   ("an address at the bound", TAG, AT_LIMIT),
                               ]}
            RESULTS["later"]["last"] = later_start("last", "lumetra://assignments/44")
            deadline = time.monotonic() + WAIT_S
            while last not in main_navigations(first.log_path) and time.monotonic() < deadline:
                time.sleep(0.2)
            RESULTS["navigations"] = main_navigations(first.log_path)
            RESULTS["first_running"] = first.process.poll() is None
            RESULTS["first_stderr"] = first.stderr()
            RESULTS["later_used_runtime"] = [start.log_path.name for start in starts[1:]
                                             if isinstance(start, Start) and start.log_path.exists()]
        finally:
            for start in starts:
                if start.process.poll() is None:
                    fake.end_wine(start.process, prefix)
    RESULTS["origin"] = origin


class Addresses(unittest.TestCase):
    def test_main_opens_the_first_start_s_address_and_each_handed_over_one_in_turn(self):
        origin = RESULTS["origin"]
        self.assertTrue(RESULTS["handed_over"], "the first start never handed over")
        self.assertEqual(RESULTS["navigations"], [
            origin + "/assignments/42",
            origin + "/assignments/43?by=" + urllib.parse.quote("\u0436"),
            origin + AT_LIMIT[len("lumetra:/"):],
            origin + "/assignments/44",
        ], RESULTS["first_stderr"])
        self.assertTrue(RESULTS["first_running"], "the first start ended")
        self.assertTrue(RESULTS["cover_in_front"], "the other program's window never came to the front")
        self.assertTrue(RESULTS["main_in_front"], "main did not come to the front with the handed-over address")

    def test_later_starts_end_with_status_0_without_the_runtime(self):
        for name, (status, stderr) in RESULTS["later"].items():
            with self.subTest(name):
                self.assertEqual(status, 0, stderr)
        self.assertEqual(RESULTS["later_used_runtime"], [])
        self.assertIn("refused an address from outside", RESULTS["later"]["refused"][1])

    def test_the_first_takes_only_a_well_formed_hand_over(self):
        for name, answer in [
            ("an address the receiver refuses", HEARD),
            ("another tag", "0"),
            ("no bytes", "0"),
            ("one byte over the bound", "0"),
            ("an address at the bound", HEARD),
        ]:
            with self.subTest(name):
                self.assertEqual(RESULTS["sent"][name], (0, answer))
        # The refusal's reason, never the address.
        self.assertIn("refused an address from outside", RESULTS["first_stderr"])
        self.assertNotIn("evil.example", RESULTS["first_stderr"])


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    exe, dll, messages, prefix, remote, artifacts = sys.argv[1:]
    run(exe, dll, messages, prefix, remote, Path(artifacts) / "addresses")
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(Addresses))
    if not result.wasSuccessful():
        print(RESULTS)
    sys.exit(0 if result.wasSuccessful() else 1)
