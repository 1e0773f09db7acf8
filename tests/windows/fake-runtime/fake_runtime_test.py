#!/usr/bin/python3
"""Runs programs under Wine on the fake WebView2 runtime and checks what they did from the fake's record.

usage:
  fake_runtime_test.py lumetra <Lumetra.exe> <EmbeddedBrowserWebView.dll> <wine prefix> <source dir> <artifacts dir>
                       [--no-paint]
  fake_runtime_test.py host <fake_runtime_host_test.exe> <EmbeddedBrowserWebView.dll> <wine prefix> <artifacts dir>

"lumetra" installs the fake in the prefix as the runtime is registered, runs Lumetra.exe on a virtual display
until it ends (the fake closes the main window a second after the hand-over) and checks the start-up, the
hand-over and the bridge from the log. With --no-paint no page ever reports being painted, and the hand-over
must still happen. "host" runs the fake's own host program, which checks the fake without Lumetra.
Screenshots, the log and what the fake wrote beside it stay in the artifacts folder.
"""

import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

RUNTIME_VERSION = "120.0.2210.91"
CLIENT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
CLIENT_STATE_KEY = rf"HKLM\Software\Microsoft\EdgeUpdate\ClientState\{CLIENT}"
VERSION_FOLDER = rf"C:\fake-webview2\Application\{RUNTIME_VERSION}"
BROWSER_ARGUMENTS = ("--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
                     "--autoplay-policy=no-user-gesture-required")
RUN_TIMEOUT_S = 90
# The native start-up task that the main window waits for, besides the loading page's report.
NATIVE_TASK_MS = 4000


def windows_path(path):
    """Wine's Z: drive is the Unix root."""
    return "Z:" + str(path).replace("/", "\\")


@contextlib.contextmanager
def virtual_display():
    """Xvfb on the first free display number from 90 on, as virtual_display.sh does, large enough for two
    1280 x 800 windows side by side with room to spare."""
    display = 90
    while Path(f"/tmp/.X11-unix/X{display}").exists() or Path(f"/tmp/.X{display}-lock").exists():
        display += 1
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if subprocess.run(["xdpyinfo", "-display", f":{display}"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError(f"Xvfb did not start on :{display}")
        yield f":{display}"
    finally:
        xvfb.terminate()
        xvfb.wait()


def wine_environment(prefix, display, **extra):
    environment = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       DISPLAY=display)
    environment.update(extra)
    return environment


def wine_reg(prefix, display, *arguments):
    # On the program's display: the first Wine process of a prefix starts the prefix's desktop, and windows
    # of later programs cannot be made on a desktop that has no display.
    subprocess.run(["wine", "reg", *arguments, "/reg:32", "/f"], env=wine_environment(prefix, display),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


@contextlib.contextmanager
def installed_fake_runtime(prefix, display, dll):
    """The fake where the runtime's DLL sits, registered as the runtime's installer records it (the version
    folder, in the 32-bit registry view). Both are removed afterwards."""
    folder = Path(prefix) / "drive_c" / "fake-webview2"
    target = folder / "Application" / RUNTIME_VERSION / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll"
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(dll, target)
    try:
        wine_reg(prefix, display, "add", CLIENT_STATE_KEY, "/v", "EBWebView", "/t", "REG_SZ", "/d", VERSION_FOLDER)
        yield
    finally:
        wine_reg(prefix, display, "delete", CLIENT_STATE_KEY)
        shutil.rmtree(folder, ignore_errors=True)


def read_log(path):
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines() if line.strip()]


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", str(path)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def end_wine(process, prefix):
    """Ends the program we started and whatever else runs in our own prefix."""
    process.send_signal(signal.SIGKILL)
    process.wait()
    subprocess.run(["wineserver", "-k"], env=wine_environment(prefix, ""), check=False)


class Run:
    """One run of Lumetra.exe on the fake: its exit status, stderr and the fake's log."""

    def __init__(self, exe, dll, prefix, artifacts, paints):
        self.artifacts = artifacts
        shutil.rmtree(artifacts, ignore_errors=True)
        artifacts.mkdir(parents=True)
        self.log_path = artifacts / "fake-runtime.log"
        self.stderr_path = artifacts / "stderr.txt"
        extra = {"LUMETRA_FAKE_RUNTIME_LOG": windows_path(self.log_path)}
        if not paints:
            extra["LUMETRA_FAKE_RUNTIME_PAINTS"] = "0"
        self.status = None
        self.screenshots = []
        with virtual_display() as display, installed_fake_runtime(prefix, display, dll):
            with open(self.stderr_path, "wb") as stderr:
                process = subprocess.Popen(["wine", str(exe)], env=wine_environment(prefix, display, **extra),
                                           stdout=subprocess.DEVNULL, stderr=stderr)
                self._follow(process, display)
                try:
                    self.status = process.wait(timeout=RUN_TIMEOUT_S)
                except subprocess.TimeoutExpired:
                    end_wine(process, prefix)
        self.events = read_log(self.log_path)
        self.stderr = self.stderr_path.read_text(errors="replace")

    def _follow(self, process, display):
        """Screenshots while the program runs: both windows made, the loading page on screen; and the main
        window after the hand-over, in the second before the fake closes it."""
        moments = [("loading-window.png", lambda events: len(self.of("controller_created", events)) >= 2 and any(
                       event["event"] == "view_shown" for event in events)),
                   ("main-window.png", lambda events: bool(self.of("hand_over_seen", events)))]
        deadline = time.monotonic() + RUN_TIMEOUT_S
        while moments and process.poll() is None and time.monotonic() < deadline:
            name, ready = moments[0]
            if ready(read_log(self.log_path)):
                time.sleep(0.3)  # the page's painted signal, and Wine's own painting
                screenshot(display, self.artifacts / name)
                self.screenshots.append(name)
                moments.pop(0)
            time.sleep(0.05)

    @staticmethod
    def of(name, events, **fields):
        return [event for event in events if event["event"] == name
                and all(event.get(key) == value for key, value in fields.items())]

    def find(self, name, **fields):
        return self.of(name, self.events, **fields)

    def view_of(self, local):
        """The index of the view that navigated to the loading page (local) or elsewhere."""
        for event in self.find("call", method="Navigate"):
            if event["uri"].split("://", 1)[-1].startswith("lumetra.localhost/") == local:
                return event["view"]
        return None

    def report(self):
        lines = [f"exit status: {self.status}", "stderr:", self.stderr, f"log ({self.log_path}):"]
        lines += [json.dumps(event) for event in self.events]
        return "\n".join(lines)


RUN = None
SOURCE = None


class RunCase(unittest.TestCase):
    def setUp(self):
        self.run_ = RUN
        self.main = RUN.view_of(local=False)
        self.loading = RUN.view_of(local=True)
        self.assertIsNotNone(self.main, "no view navigated to the remote application")
        self.assertIsNotNone(self.loading, "no view navigated to the loading page")

    def first_ms(self, events, what):
        self.assertTrue(events, f"never: {what}")
        return events[0]["ms"]

    def loading_closed_ms(self):
        closed = (self.run_.find("view_closed", view=self.loading)
                  + self.run_.find("window_destroyed_with_parent", view=self.loading))
        return self.first_ms(sorted(closed, key=lambda event: event["ms"]), "the loading window closed")

    def test_ends_by_itself_with_status_0(self):
        self.assertEqual(self.run_.status, 0)

    def test_runtime_is_used_from_the_ui_thread_and_not_after_close(self):
        self.assertEqual([event for event in self.run_.events if event.get("off_ui_thread")], [])
        self.assertEqual(self.run_.find("after_close"), [])

    def test_main_is_shown_and_the_loading_window_closed_after_it(self):
        shown = self.first_ms(self.run_.find("view_shown", view=self.main), "the main view was shown")
        self.assertLess(shown, self.loading_closed_ms())


class Lumetra(RunCase):
    def messages(self, view):
        return [event["json"] for event in self.run_.find("message", view=view)]

    def answers(self, view):
        return [event["json"] for event in self.run_.find("answer", view=view)]

    def call_id(self, view, cmd, payload, key=None):
        key = key or self.bridge_key()
        ids = [message["id"] for message in self.messages(view)
               if message.get("cmd") == cmd and message.get("payload") == payload and message.get("key") == key]
        self.assertEqual(len(ids), 1, f"{cmd} {payload} was sent {len(ids)} times")
        return ids[0]

    def bridge_key(self):
        keys = {event["key"] for event in self.run_.find("init_script") if event["key"]}
        self.assertEqual(len(keys), 1, f"one launch key in the bridge scripts, not {keys}")
        return keys.pop()

    def test_environment_gets_the_data_folder_and_browser_arguments(self):
        entries = self.run_.find("entry")
        self.assertEqual(len(entries), 1)
        entry = entries[0]
        self.assertEqual(entry["runtime_kind"], 0)
        folder, local = entry["user_data_folder"] or "", entry["local_app_data"]
        self.assertTrue(folder.lower().startswith(local.lower() + "\\"), f"{folder} is not under {local}")
        self.assertTrue(folder.endswith("\\com.lumetra.client"), folder)
        self.assertEqual(entry["options"]["AdditionalBrowserArguments"], BROWSER_ARGUMENTS)

    def test_main_then_loading_window_each_1280_by_800_centred(self):
        created = self.run_.find("controller_created")
        self.assertEqual([event["view"] for event in created], [0, 1])
        self.assertEqual((self.main, self.loading), (0, 1))
        for event in created:
            with self.subTest(view=event["view"]):
                parent = event["parent"]
                self.assertEqual(parent["client"], [1280, 800])
                left, top, right, bottom = parent["window"]
                area_left, area_top, area_right, area_bottom = parent["work_area"]
                self.assertLessEqual(abs((left + right) - (area_left + area_right)), 2, parent)
                self.assertLessEqual(abs((top + bottom) - (area_top + area_bottom)), 2, parent)

    def test_main_stays_hidden_until_both_reports_are_in(self):
        set_complete = self.call_id(self.loading, "set_complete", {"task": "frontend"})
        frontend = [event for event in self.run_.find("answer", view=self.loading)
                    if (event["json"] or {}).get("id") == set_complete]
        reports_in = max(self.first_ms(frontend, "set_complete was answered"), NATIVE_TASK_MS)
        early = [event for event in self.run_.events if event["ms"] < reports_in
                 and self.main in event["visible_parents"]]
        self.assertEqual(early, [], "the main window was visible before both reports were in")
        self.assertTrue(any(self.main in event["visible_parents"] for event in self.run_.events),
                        "the main window was never shown")

    def test_loading_window_closes_after_main_reports_being_painted(self):
        painted = [event for event in self.run_.find("message", view=self.main)
                   if event["json"].get("signal") == "painted"]
        self.assertLess(self.first_ms(painted, "the main page reported being painted"), self.loading_closed_ms())

    def test_bridge_answers(self):
        hello = "Hello Wine from C++!"
        missing_name = "invalid args `name` for command `greet`: command greet missing required key name"
        not_allowed = "Command plugin:event|listen not allowed by ACL"
        for view, cmd, payload, answer in [
            (self.loading, "greet", {"name": "Wine"}, {"ok": hello}),
            (self.loading, "greet", {}, {"err": missing_name}),
            (self.main, "plugin:event|listen", {}, {"err": not_allowed}),
        ]:
            with self.subTest(cmd=cmd, payload=payload):
                message_id = self.call_id(view, cmd, payload)
                matching = [reply for reply in self.answers(view) if (reply or {}).get("id") == message_id]
                self.assertEqual(matching, [dict(id=message_id, **answer)])

    def test_a_remote_page_never_reaches_the_local_pages(self):
        local = ("http://lumetra.localhost/", "https://lumetra.localhost/")
        asked = [event for event in self.run_.find("navigation_starting", view=self.main, asked_by="page")
                 if event["uri"].startswith(local)]
        opened = [event for event in self.run_.find("new_window_requested", view=self.main)
                  if event["uri"].startswith(local)]
        own = self.run_.find("navigation_starting", view=self.loading, asked_by="program")
        cases = [
            ("the remote page asks for each address in its view", len(asked), 2),
            ("... from its own document", [event["from"].startswith(local) for event in asked], [False, False]),
            ("... and each navigation is cancelled", [event["cancelled"] for event in asked], [True, True]),
            ("the remote page asks for a window at each address", len(opened), 2),
            ("... and gets none", [event["handled"] for event in opened], [True, True]),
            ("the loading window's own load goes ahead", [event["cancelled"] for event in own], [False]),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected)

    def test_a_call_with_another_key_gets_no_answer(self):
        key = self.bridge_key()
        forged = [message["id"] for message in self.messages(self.loading)
                  if "cmd" in message and message["key"] != key]
        self.assertEqual(len(forged), 1)
        self.assertNotIn(forged[0], [(reply or {}).get("id") for reply in self.answers(self.loading)])

    def test_every_answer_belongs_to_one_call_of_its_page(self):
        for view in (self.main, self.loading):
            sent = [message["id"] for message in self.messages(view) if "id" in message]
            answered = [(reply or {}).get("id") for reply in self.answers(view)]
            with self.subTest(view=view):
                self.assertEqual(len(answered), len(set(answered)), "an id answered twice")
                self.assertLessEqual(set(answered), set(sent), "an answer to nothing sent")

    def test_loading_page_is_served_from_the_stored_page(self):
        responses = [event for event in self.run_.find("resource_response", view=self.loading)
                     if event["uri"].endswith("/index.html")]
        self.assertEqual(len(responses), 1)
        response = responses[0]
        self.assertEqual(response["status"], 200)
        content_types = [line.split(":", 1)[1].strip() for line in response["headers"].splitlines()
                         if line.lower().startswith("content-type:")]
        self.assertEqual(len(content_types), 1, response["headers"])
        self.assertTrue(content_types[0].startswith("text/html"), content_types[0])
        body = (self.run_.artifacts / response["body_file"]).read_bytes()
        self.assertEqual(body, (Path(SOURCE) / "dist" / "index.html").read_bytes())


class LumetraWithoutPaints(RunCase):
    def test_no_page_reported_being_painted(self):
        self.assertEqual([event for event in self.run_.find("message") if "signal" in event["json"]], [])


def timings(run):
    created = run.find("controller_created")
    notes = []
    if len(created) >= 2:
        notes.append(f"both controllers created {created[1]['ms']:.0f} ms after the process started "
                     f"(entry at {run.find('entry')[0]['ms']:.0f} ms)")
    for name in ("view_shown", "hand_over_seen"):
        for event in run.find(name):
            notes.append(f"{name} view {event.get('view')} at {event['ms']:.0f} ms")
    for event in run.find("view_closed"):
        notes.append(f"view {event['view']} closed ({event['how']}) at {event['ms']:.0f} ms")
    for event in run.find("unimplemented") + run.find("interface_refused"):
        notes.append(f"note: {json.dumps(event)}")
    return notes


def run_lumetra(arguments):
    global RUN, SOURCE
    paints = "--no-paint" not in arguments
    exe, dll, prefix, SOURCE, artifacts = [arg for arg in arguments if arg != "--no-paint"]
    artifacts = Path(artifacts) / ("fake-runtime" if paints else "fake-runtime-no-paint")
    RUN = Run(exe, dll, prefix, artifacts, paints)
    if not RUN.find("entry"):
        print("FAILED: the program never called the runtime's entry point")
        print(RUN.report())
        return 1
    print("\n".join(timings(RUN)))
    print("screenshots:", ", ".join(str(artifacts / name) for name in RUN.screenshots) or "none")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Lumetra if paints else LumetraWithoutPaints)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        print(RUN.report())
    return 0 if result.wasSuccessful() else 1


def run_host(arguments):
    exe, dll, prefix, artifacts = arguments
    artifacts = Path(artifacts) / "fake-runtime-host"
    shutil.rmtree(artifacts, ignore_errors=True)
    artifacts.mkdir(parents=True)
    log = artifacts / "fake-runtime.log"
    with virtual_display() as display:
        process = subprocess.Popen(["wine", exe, dll, str(log)], env=wine_environment(prefix, display))
        try:
            status = process.wait(timeout=RUN_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            end_wine(process, prefix)
            status = None
    if status != 0:
        print(f"exit status {status}; the fake's log:")
        print(log.read_text() if log.exists() else "(none)")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    modes = {"lumetra": (run_lumetra, (5, 6)), "host": (run_host, (4, 4))}
    mode = modes.get(sys.argv[1] if len(sys.argv) > 1 else "")
    if not mode or not mode[1][0] <= len(sys.argv) - 2 <= mode[1][1]:
        sys.exit(__doc__)
    sys.exit(mode[0](sys.argv[2:]))
