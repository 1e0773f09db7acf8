#!/usr/bin/python3
"""Runs programs under Wine on the fake WebView2 runtime and checks what they did from the fake's record.

usage:
  fake_runtime_test.py lumetra <Lumetra.exe> <EmbeddedBrowserWebView.dll> <wine prefix> <source dir> <artifacts dir>
                       [--no-paint | --process-failures | --failed-navigation | --reach | --busy-page
                        | --creation-failures] [--switch=<row>[=<value>]]...
  fake_runtime_test.py host <fake_runtime_host_test.exe> <EmbeddedBrowserWebView.dll> <wine prefix> <artifacts dir>

"lumetra" installs the fake in the prefix as the runtime is registered, runs Lumetra.exe on a virtual display
until it ends (the fake closes the main window a second after the hand-over) and checks the start-up, the
hand-over and the bridge from the log. With --no-paint no page ever reports being painted, and the hand-over
must still happen. --process-failures runs it once for each kind of failed process the fake can report (in
the main window after the hand-over, in the loading window before its page reported) and checks that the
window's page comes back; --failed-navigation runs it with the remote application unreachable, for a few of
the runtime's error statuses, and checks that the main window shows the stored offline page. --reach has the main
page open pop-ups, follow links out and mail links and ask for permissions, and checks what the program made of
each. --busy-page has the main page busy for 40 s after the person typed into it (LUMETRA_FAKE_RUNTIME_T8) and
checks that it is kept; --creation-failures has creation fail as the runtime's may (LUMETRA_FAKE_RUNTIME_T5).
--switch=N5 (and the like) turns on one of the fake's switches for the runtime's behaviours that differ from run
to run (README.md). "host" runs the fake's own host program, which checks the fake without Lumetra.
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
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))
from harness.x11 import Display  # noqa: E402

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
    """An X server of its own (the end-to-end tests' one: it picks a free number itself and shares nothing
    with the servers beside it), large enough for two 1280 x 800 windows side by side with room to spare."""
    display = Display(1920, 1200)
    try:
        yield display.name
    finally:
        display.close()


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


# The kinds of address the program may hand to the system, each made to note the address in the registry (a
# value under HANDED_KEY), in place of Wine's browser and mail handler; the prefix is the build's own and keeps
# them. The registry, unlike a shared file, takes the notes of handlers started at once.
HANDED_SCHEMES = ("http", "https", "mailto", "tel")
HANDED_KEY = r"HKCU\Software\LumetraHandedToSystem"


def record_system_handlers(prefix, display):
    environment = wine_environment(prefix, display)
    subprocess.run(["wine", "reg", "delete", HANDED_KEY, "/f"], env=environment, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    command = rf'C:\windows\system32\reg.exe add {HANDED_KEY} /v "%1" /f'
    for scheme in HANDED_SCHEMES:
        subprocess.run(["wine", "reg", "add", rf"HKLM\Software\Classes\{scheme}\shell\open\command", "/ve", "/t",
                        "REG_SZ", "/d", command, "/reg:64", "/f"], env=environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)


def handed_to_system(prefix, display):
    """The addresses the handlers noted: `reg query` lists each value as its name, its type and its data."""
    listed = subprocess.run(["wine", "reg", "query", HANDED_KEY], env=wine_environment(prefix, display),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False).stdout
    return [line.split()[0] for line in listed.splitlines() if "REG_SZ" in line]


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

    def __init__(self, exe, dll, prefix, artifacts, paints=True, fail=None, reach=False, switches=()):
        self.artifacts = artifacts
        shutil.rmtree(artifacts, ignore_errors=True)
        artifacts.mkdir(parents=True)
        self.log_path = artifacts / "fake-runtime.log"
        self.stderr_path = artifacts / "stderr.txt"
        extra = {"LUMETRA_FAKE_RUNTIME_LOG": windows_path(self.log_path)}
        if not paints:
            extra["LUMETRA_FAKE_RUNTIME_PAINTS"] = "0"
        if fail:
            extra["LUMETRA_FAKE_RUNTIME_FAIL"] = fail
        if reach:
            extra["LUMETRA_FAKE_RUNTIME_REACH"] = "1"
        # The behaviours of the real runtime that differ from run to run (README.md), each on request.
        for switch in switches:
            name, _, value = switch.partition("=")
            extra[f"LUMETRA_FAKE_RUNTIME_{name}"] = value or "1"
        self.busy = "T8" in switches
        # A busy page holds the run for its 40 s.
        self.timeout = RUN_TIMEOUT_S + (60 if self.busy else 0)
        self.handed = []
        self.status = None
        self.screenshots = []
        with virtual_display() as display, installed_fake_runtime(prefix, display, dll):
            if reach:
                record_system_handlers(prefix, display)
            with open(self.stderr_path, "wb") as stderr:
                process = subprocess.Popen(["wine", str(exe)], env=wine_environment(prefix, display, **extra),
                                           stdout=subprocess.DEVNULL, stderr=stderr)
                self._follow(process, display)
                try:
                    self.status = process.wait(timeout=self.timeout)
                except subprocess.TimeoutExpired:
                    end_wine(process, prefix)
            if reach:
                self.handed = handed_to_system(prefix, display)
        self.events = read_log(self.log_path)
        self.stderr = self.stderr_path.read_text(errors="replace")

    def _follow(self, process, display):
        """Screenshots while the program runs: both windows made, the loading page on screen; and the main
        window after the hand-over, in the second before the fake closes it."""
        moments = [("loading-window.png", lambda events: len(self.of("controller_created", events)) >= 2 and any(
                       event["event"] == "view_shown" for event in events)),
                   ("main-window.png", lambda events: bool(self.of("hand_over_seen", events)))]
        if self.busy:
            moments.append(("question.png", lambda events: "asking whether to wait" in self._stderr_so_far()))
            moments.append(("page-answered.png", lambda events: bool(self.of("page_answers", events))))
        deadline = time.monotonic() + self.timeout
        while moments and process.poll() is None and time.monotonic() < deadline:
            name, ready = moments[0]
            if ready(read_log(self.log_path)):
                time.sleep(0.3)  # the page's painted signal, and Wine's own painting
                screenshot(display, self.artifacts / name)
                self.screenshots.append(name)
                moments.pop(0)
            time.sleep(0.05)

    def _stderr_so_far(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""

    @staticmethod
    def of(name, events, **fields):
        return [event for event in events if event["event"] == name
                and all(event.get(key) == value for key, value in fields.items())]

    def find(self, name, **fields):
        return self.of(name, self.events, **fields)

    def view_of(self, local):
        """The index of the view that first navigated to the loading page (local) or elsewhere; a view is
        known by its first address, as the main window may show a local page of its own later."""
        seen = set()
        for event in self.find("call", method="Navigate"):
            if event["view"] in seen:
                continue
            seen.add(event["view"])
            if is_local(event["uri"]) == local:
                return event["view"]
        return None

    def report(self):
        lines = [f"exit status: {self.status}", f"handed to the system: {self.handed}", "stderr:", self.stderr,
                 f"log ({self.log_path}):"]
        lines += [json.dumps(event) for event in self.events]
        return "\n".join(lines)


# The fake's view colours (view_window.cpp), and where the 1280 x 800 main window stands on the 1920 x 1200
# display: centred, inside its frame and title bar.
PAGE_COLOURS = {(0x1b, 0x5e, 0x20), (0x0d, 0x47, 0xa1), (0x6a, 0x1b, 0x9a)}
MAIN_AREA = (320 + 16, 200 + 48, 320 + 1280 - 16, 200 + 800 - 16)


def page_share(path):
    """How much of where the main window stands a screenshot shows in a page's colour (0 without one)."""
    from PIL import Image
    if not path.exists():
        return 0.0
    with Image.open(path) as picture:
        pixels = list(picture.convert("RGB").crop(MAIN_AREA).getdata())
    return sum(1 for pixel in pixels if pixel in PAGE_COLOURS) / max(len(pixels), 1)


def is_local(uri):
    return uri.split("://", 1)[-1].startswith("lumetra.localhost/")


def violations(run):
    """What the program did inside one of the runtime's handlers that the runtime does not support (a Close, a
    view's parent window destroyed, a message loop, a dialog or a shell call), as the fake reports it."""
    return [f"{event['what']} inside {event['handler']}" for event in run.find("violation")]


def offline_pages(run, view):
    return [event["uri"] for event in run.find("call", view=view, method="Navigate") if "/offline.html" in event["uri"]]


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

    def test_nothing_unsupported_runs_inside_the_runtimes_handlers(self):
        watch = self.run_.find("handler_watch")
        self.assertEqual(len(watch), 1)
        self.assertIn("ShellExecuteW", watch[0]["hooked_imports"], "the fake cannot see the program's shell calls")
        self.assertEqual(violations(self.run_), [])

    def test_main_never_leaves_the_study_app_for_the_offline_page(self):
        self.assertEqual(offline_pages(self.run_, self.main), [])

    def test_main_shows_its_page_on_screen_the_moment_the_loading_window_goes(self):
        gone = self.run_.find("loading_window_gone")
        self.assertEqual([event["main_shows_page"] for event in gone], [True],
                         "the loading window went while the main window was blank")

    def test_the_keyboard_reaches_the_page_after_each_activation_of_its_window(self):
        looks = self.run_.find("focus_after_activation")
        self.assertTrue(any(event["view"] == self.main for event in looks), "main was never activated")
        self.assertEqual([event["view"] for event in looks if not event["page_has_focus"]], [])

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

    def test_loading_then_main_window_each_1280_by_800_centred(self):
        created = self.run_.find("controller_created")
        self.assertEqual([event["view"] for event in created], [0, 1])
        # The window on screen first, so that its page starts loading first.
        self.assertEqual((self.loading, self.main), (0, 1))
        for event in created:
            with self.subTest(view=event["view"]):
                parent = event["parent"]
                self.assertEqual(parent["client"], [1280, 800])
                left, top, right, bottom = parent.get("window", [0, 0, 0, 0])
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

    def test_main_window_after_the_hand_over_shows_its_page(self):
        self.assertGreater(page_share(self.run_.artifacts / "main-window.png"), 0.5)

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
        # Ids count again in each document; an answer reaches the document current when it is delivered.
        for view in (self.main, self.loading):
            sent = [(event["document"], event["json"]["id"]) for event in self.run_.find("message", view=view)
                    if "id" in event["json"]]
            answered = [(event["document"], (event["json"] or {}).get("id"))
                        for event in self.run_.find("answer", view=view)]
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


ELSEWHERE = "https://elsewhere.example"
# COREWEBVIEW2_PERMISSION_KIND and _STATE.
NOTIFICATIONS, CAMERA = 4, 2
DEFAULT, ALLOW, DENY = 0, 1, 2
# COREWEBVIEW2_DOWNLOAD_STATE, and COREWEBVIEW2_WEB_ERROR_STATUS's CONNECTION_ABORTED.
IN_PROGRESS, INTERRUPTED, COMPLETED = 0, 1, 2
ABORTED = 9
REACH_RUN = None


class Reach(unittest.TestCase):
    def test_pop_up_views_are_fit_to_be_a_requests_new_window(self):
        self.assertEqual(REACH_RUN.find("new_window_refused") + REACH_RUN.find("set_after_new_window"), [])
        self.assertTrue([event for event in REACH_RUN.find("new_window_requested") if event["new_window"] is not None],
                        "no pop-up was given a view")

    def test_pages_reaching_beyond_the_app_get_what_the_core_decides(self):
        run = REACH_RUN
        self.assertEqual(run.status, 0, run.report())
        main = run.view_of(local=False)
        app = origin(run.find("call", view=main, method="Navigate")[0]["uri"])
        windows = {event["uri"]: event for event in run.find("new_window_requested", view=main)}
        starts = {event["uri"]: event for event in run.find("navigation_starting", view=main, asked_by="page")}
        launches = {event["uri"]: event for event in run.find("launching_external_uri_scheme", view=main)}
        permissions = {(event["uri"], event["kind"]): event for event in run.find("permission_requested", view=main)}
        handed = run.handed
        downloads = run.find("download_ended", view=main)

        def window(uri):
            event = windows.get(uri) or {}
            return (event.get("handled"), event.get("new_window") is not None)

        def window_of(uri):
            return (windows.get(uri) or {}).get("new_window")

        def permission(uri, kind):
            event = permissions.get((uri, kind)) or {}
            return (event.get("state"), event.get("saves_in_profile"))

        cases = [
            ("a sign-in window.open on a click becomes a pop-up", window(app + "/signin"), (True, True)),
            ("the same without a click gets no window", window(app + "/signin?again"), (True, False)),
            ("a featureless link to another site gets no window", window(ELSEWHERE + "/page"), (True, False)),
            ("... and is handed to the system's browser", ELSEWHERE + "/page" in handed, True),
            ("a featureless link on the app's origin becomes a pop-up", window(app + "/help"), (True, True)),
            ("a mail link leaves main where it is", cancelled(starts, "mailto:someone@example.org"), True),
            ("... is handed to the system's mail program", "mailto:someone@example.org" in handed, True),
            ("another program's scheme leaves main where it is", cancelled(starts, "lumetra-other:thing"), True),
            ("... and is handed to nothing", [line for line in handed if line.startswith("lumetra-other:")], []),
            ("neither reaches the runtime's own dialog", [uri for uri in launches if uri in starts], []),
            ("a frame's mail link never shows the runtime's dialog", cancelled(launches, "mailto:frame@example.org"),
             True),
            ("... and is handed to the system's mail program", "mailto:frame@example.org" in handed, True),
            ("notifications for the app's origin are granted, for this run only",
             permission(app + "/", NOTIFICATIONS), (ALLOW, False)),
            ("notifications for another origin are refused, for this run only",
             permission(ELSEWHERE + "/", NOTIFICATIONS), (DENY, False)),
            ("the camera for the app's origin is the runtime's prompt's", permission(app + "/", CAMERA),
             (DEFAULT, False)),
            ("the camera for another origin is refused, for this run only", permission(ELSEWHERE + "/", CAMERA),
             (DENY, False)),
            ("a frame's link out is asked with the frame's origin",
             (launches.get("mailto:frame@example.org") or {}).get("origin"), ELSEWHERE),
            ("downloads are the runtime's, each followed to its end",
             [(event["state"], event["handlers"], event["state_handlers"]) for event in downloads],
             [(COMPLETED, 1, 1), (INTERRUPTED, 1, 1), (COMPLETED, 1, 1)]),
            ("... a pause is no end", [(event["state"], event["state_handlers"])
                                       for event in run.find("download_changed", view=main)],
             [(INTERRUPTED, 1), (IN_PROGRESS, 1)]),
            ("... one log line each, with the file's name only",
             [line for line in run.stderr.splitlines() if line.startswith("download")],
             ["download saved as report.pdf", "download of notes.txt not saved: cancelled",
              "download saved as slides.zip"]),
            ("... and never their address", "session=" in run.stderr, False),
        ]
        # Links whose loads do not end in a page: downloads, window.stop(), a server's login page. Main stays
        # on what it shows, and never goes to the offline page.
        # NavigationCompleted's uri is the page's address, which a link that does not load leaves as it was.
        link_ids = {event["uri"]: event["id"] for event in run.find("navigation_starting", view=main)}
        ended = {uri: event for event in run.find("navigation_completed", view=main)
                 for uri, started in link_ids.items() if event["id"] == started}
        leaving = [event for event in run.find("message", view=main)
                   if (event["json"].get("payload") or {}).get("name") == "Leaving"]
        downloading = [event for event in run.find("message", view=main)
                       if (event["json"].get("payload") or {}).get("name") == "Downloading"]
        download_answers = [(event["document"], event["json"]) for event in run.find("answer", view=main)
                            if downloading and (event["json"] or {}).get("id") == downloading[0]["json"]["id"]
                            and event["document"] == downloading[0]["document"]]
        stray = [event for event in run.find("answer", view=main)
                 if leaving and event["document"] != leaving[0]["document"]]
        cases += [
            ("a download's link ends aborted", [(ended.get(app + uri) or {}).get("web_error_status")
                                                 for uri in ("/report.pdf?session=secret", "/slides.zip?session=secret")],
             [ABORTED, ABORTED]),
            ("a call made as a download's link is followed is answered in the page that stays", download_answers,
             [(downloading[0]["document"], {"id": downloading[0]["json"]["id"], "ok": "Hello Downloading from C++!"})]
             if downloading else ["the call was never made"]),
            ("a stopped load ends aborted", (ended.get(app + "/slow") or {}).get("web_error_status"), ABORTED),
            ("the server's login page shows, unsuccessfully", (ended.get(app + "/restricted") or {}).get("success"),
             False),
            ("main never goes to the offline page", offline_pages(run, main), []),
            ("... and is main's page from then on", [event["uri"] for event in run.find("error_page_loaded", view=main)],
             [app + "/restricted"]),
            ("an answer never reaches the document after the one that asked", stray, []),
            ("nothing unsupported runs inside the runtime's handlers", violations(run), []),
        ]
        # The sign-in pop-up's own window and view.
        signin = windows.get(app + "/signin") or {}
        popup = signin.get("new_window")
        parent = signin.get("new_window_parent") or {}
        main_parent = run.find("controller_created", view=main)[0]["parent"]
        left, top, right, bottom = parent.get("window", [0, 0, 0, 0])
        main_left, main_top, main_right, main_bottom = main_parent["window"]
        own_navigations = run.find("navigation_starting", view=popup, asked_by="program")
        closed = run.find("view_closed", view=popup)
        main_closing = min([event["ms"] for event in run.find("close_posted", view=main)] or [float("inf")])
        local_tries = [event for event in run.find("navigation_starting", view=popup, asked_by="page")
                       if is_local(event["uri"])]
        cases += [
            ("the pop-up is owned by main", parent.get("owner"), main_parent["hwnd"]),
            ("... at the size the page asked for", parent.get("client"), [480, 560]),
            ("... centred on main", (abs(left + right - main_left - main_right) <= 2,
                                     abs(top + bottom - main_top - main_bottom) <= 2), (True, True)),
            ("... its view goes to the page's address", [event["uri"] for event in own_navigations],
             [app + "/signin"]),
            ("... which the guard lets through", [event["cancelled"] for event in own_navigations], [False]),
            ("... it has none of the shell's page scripts", run.find("init_script", view=popup), []),
            ("... its page never reaches the local pages", [event["cancelled"] for event in local_tries], [True, True]),
            ("... it takes its page's title", [event["parent"].get("title") for event in closed], ["Sign in"]),
            ("... and closes on the page's window.close(), before main",
             [event["ms"] < main_closing for event in closed], [True]),
            ("the link's pop-up closes with main", bool(run.find("view_closed", view=window_of(app + "/help"))),
             True),
        ]
        for name, got, expected in cases:
            with self.subTest(name):
                self.assertEqual(got, expected, run.report() if got != expected else "")


def cancelled(events, uri):
    return (events.get(uri) or {}).get("cancelled")


def origin(uri):
    parts = urllib.parse.urlsplit(uri)
    return f"{parts.scheme}://{parts.netloc}"


def query_of(uri):
    return urllib.parse.parse_qs(urllib.parse.urlsplit(uri).query)


# The runtime's ProcessFailed kinds the fake reports, in which window, and whether the browser process (and so
# the shared environment) is gone: the main window's after the hand-over, the loading page's before it reported.
# A page that ignores input is not a failed process: BusyPage has it.
PROCESS_FAILURES = {"render_exited": (1, "main", False), "browser_exited": (0, "main", True),
                    "loading_render_exited": (1, "loading", False)}
PROCESS_RUNS = {}


class ProcessFailures(unittest.TestCase):
    def test_the_window_gets_a_new_view_that_loads_its_page_again(self):
        for mode, (kind, window, browser_gone) in PROCESS_FAILURES.items():
            with self.subTest(mode=mode):
                run = PROCESS_RUNS[mode]
                self.assertEqual(run.status, 0, run.report())
                struck = run.view_of(local=window == "loading")
                failed = run.find("process_failed", kind=kind)
                self.assertEqual([event["view"] for event in failed], [struck], "the fake reported it once")
                self.assertGreaterEqual(failed[0]["handlers"], 1, "the program follows ProcessFailed")
                # The old controller is closed; a new one in the same window, from a new environment when
                # the browser process is gone, loads the window's page again and its bridge answers.
                self.assertEqual([event["how"] for event in run.find("view_closed", view=struck)], ["Close"])
                back = run.find("page_back")
                self.assertEqual(len(back), 1, "the window's page never came back")
                new_view = back[0]["view"]
                self.assertEqual(back[0]["environment"], 1 if browser_gone else 0)
                self.assertEqual(len(run.find("entry")), 2 if browser_gone else 1)
                self.assertEqual(len({json.dumps(entry["options"]) + str(entry["user_data_folder"])
                                      for entry in run.find("entry")}), 1, "the environment was made alike")
                first_uri = run.find("call", view=struck, method="Navigate")[0]["uri"]
                self.assertEqual([event["uri"] for event in run.find("call", view=new_view, method="Navigate")],
                                 [first_uri])
                greet = [event["json"] for event in run.find("message", view=new_view)
                         if event["json"].get("cmd") == "greet" and "name" in event["json"]["payload"]][0]
                answers = [event["json"] for event in run.find("answer", view=new_view)
                           if (event["json"] or {}).get("id") == greet["id"]]
                self.assertEqual(answers, [{"id": greet["id"], "ok": f"Hello {greet['payload']['name']} from C++!"}])
                # The window keeps its place, size and visibility, and the hand-over happens once.
                before, after = failed[0]["parent"], back[0]["parent"]
                for field in ("hwnd", "visible", "client", "window"):
                    self.assertEqual(after[field], before[field], field)
                self.assertTrue(after["visible"])
                self.assertEqual(len(run.find("hand_over_seen")), 1)
                self.assertEqual(run.find("after_close"), [])
                self.assertEqual(run.find("create_controller_refused"), [])
                self.assertEqual(violations(run), [])


BUSY_RUN = None


class BusyPage(unittest.TestCase):
    """The main page takes what the person types, then ignores input for 40 s while the runtime reports it
    unresponsive every 15 s, and answers again: it keeps what was typed, and the question put meanwhile goes
    by itself."""

    def test_a_busy_page_keeps_what_was_typed(self):
        run = BUSY_RUN
        self.assertEqual(run.status, 0, run.report())
        main = run.view_of(local=False)
        self.assertTrue(run.find("page_typed", view=main))
        reported = run.find("process_failed", view=main, kind=2)
        self.assertGreaterEqual(len(reported), 2, "the fake reported the page unresponsive while it was busy")
        self.assertGreaterEqual(reported[0]["handlers"], 1, "the program follows ProcessFailed")
        kept = run.find("page_kept", view=main)
        self.assertEqual(len(kept), 1, run.report())
        self.assertTrue(kept[0]["kept"], "the page was torn down or navigated away while it was busy")
        self.assertEqual(kept[0]["typed"], "the answer typed before the busy spell")
        # One view, one page: nothing closed or reloaded it.
        self.assertEqual(len(run.find("call", view=main, method="Navigate")), 1)
        self.assertEqual(len(run.find("controller_created")), 2)
        self.assertEqual(run.find("after_close"), [])
        self.assertEqual(violations(run), [])

    def test_the_question_went_by_itself_when_the_page_answered(self):
        run = BUSY_RUN
        self.assertIn("asking whether to wait for the page", run.stderr)
        self.assertIn("page went: the page answers again", run.stderr)
        self.assertNotIn("chose to reload", run.stderr)


CREATION_RUNS = {}


class CreationFailures(unittest.TestCase):
    """Creation that fails as the runtime's sometimes does (LUMETRA_FAKE_RUNTIME_T5)."""

    def test_a_transient_failure_is_tried_again_from_a_new_environment(self):
        run = CREATION_RUNS["1"]
        self.assertEqual(run.status, 0, run.report())
        self.assertEqual(len(run.find("environment_failed")), 1)
        self.assertEqual(len(run.find("controller_failed")), 2)
        # A new environment after each failure: the one that failed, and one for each failed view.
        self.assertGreaterEqual(len(run.find("entry")), 3)
        self.assertEqual(len(run.find("hand_over_seen")), 1, "the program never got to its main window")
        self.assertEqual(run.find("after_close"), [])
        self.assertEqual(violations(run), [])

    def test_a_data_folder_in_use_with_other_options_is_not_tried_again(self):
        run = CREATION_RUNS["invalid_state"]
        self.assertNotEqual(run.status, 0)
        self.assertEqual(len(run.find("entry")), 1, "tried again after ERROR_INVALID_STATE")
        self.assertIn("Close the other program using the same data", run.stderr)


# WebErrorStatus of the failed navigation, and the reason the offline page is to show: only a failure to reach
# the server shows it; none for a cancelled navigation (one replaced by another, or refused by the shell), an
# aborted one (a download, window.stop(), the runtime's own retry), a server asking for credentials, or a
# failure the runtime does not explain (an HTTP error answer).
FAILED_NAVIGATIONS = {12: "refused", 11: "offline", 5: "certificate", 7: "timed-out", 14: None, 9: None, 17: None,
                      0: None}
NAVIGATION_RUNS = {}


class FailedNavigation(unittest.TestCase):
    def test_a_failed_load_of_main_shows_the_stored_offline_page(self):
        stored = (Path(SOURCE) / "dist" / "offline.html").read_bytes()
        for status, reason in FAILED_NAVIGATIONS.items():
            with self.subTest(status=status):
                run = NAVIGATION_RUNS[status]
                self.assertEqual(run.status, 0, run.report())
                main, loading = run.view_of(local=False), run.view_of(local=True)
                remote = run.find("call", view=main, method="Navigate")[0]["uri"]
                self.assertEqual(violations(run), [])
                failed = run.find("navigation_completed", view=main, success=False)
                self.assertEqual([(event["uri"], event["web_error_status"]) for event in failed], [(remote, status)])
                self.assertGreaterEqual(failed[0]["handlers"], 1, "the program follows NavigationCompleted")
                # The hand-over happens as usual, with whatever main shows.
                self.assertEqual([event["view"] for event in run.find("hand_over_seen")], [main])
                self.assertTrue(run.find("view_closed", view=loading))
                # The offline page, asked for from the local asset scheme, names the reason and returns to
                # the remote application.
                pages = [event["uri"] for event in run.find("call", view=main, method="Navigate")[1:]]
                if reason is None:
                    self.assertEqual(pages, [])
                    continue
                self.assertEqual(len(pages), 1, pages)
                self.assertTrue(is_local(pages[0]) and "/offline.html?" in pages[0], pages[0])
                self.assertEqual(query_of(pages[0]), {"reason": [reason], "to": [remote]})
                served = run.find("resource_response", view=main)
                self.assertEqual([(event["uri"], event["status"]) for event in served], [(pages[0], 200)])
                self.assertEqual((run.artifacts / served[0]["body_file"]).read_bytes(), stored)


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


def run_failures(exe, dll, prefix, artifacts, option):
    """Runs the program once for each failure of the table and then the one test that reads them."""
    if option == "--process-failures":
        for mode in PROCESS_FAILURES:
            PROCESS_RUNS[mode] = Run(exe, dll, prefix, Path(artifacts) / f"fake-runtime-{mode}", fail=mode)
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(ProcessFailures)
    else:
        for status in FAILED_NAVIGATIONS:
            NAVIGATION_RUNS[status] = Run(exe, dll, prefix, Path(artifacts) / f"fake-runtime-navigation-{status}",
                                          fail=f"navigation:{status}")
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(FailedNavigation)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


def run_busy(exe, dll, prefix, artifacts):
    global BUSY_RUN
    BUSY_RUN = Run(exe, dll, prefix, Path(artifacts) / "fake-runtime-busy-page", switches=("T8",))
    print("screenshots:", ", ".join(BUSY_RUN.screenshots) or "none")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(BusyPage)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


def run_creation(exe, dll, prefix, artifacts):
    for mode in ("1", "invalid_state"):
        CREATION_RUNS[mode] = Run(exe, dll, prefix, Path(artifacts) / f"fake-runtime-creation-{mode}",
                                  switches=(f"T5={mode}",))
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(CreationFailures)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


def run_reach(exe, dll, prefix, artifacts):
    global REACH_RUN
    REACH_RUN = Run(exe, dll, prefix, Path(artifacts) / "fake-runtime-reach", reach=True)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Reach)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


def run_lumetra(arguments):
    global RUN, SOURCE
    if "--reach" in arguments:
        exe, dll, prefix, SOURCE, artifacts = [arg for arg in arguments if not arg.startswith("--")]
        return run_reach(exe, dll, prefix, artifacts)
    if "--busy-page" in arguments or "--creation-failures" in arguments:
        exe, dll, prefix, SOURCE, artifacts = [arg for arg in arguments if not arg.startswith("--")]
        run = run_busy if "--busy-page" in arguments else run_creation
        return run(exe, dll, prefix, artifacts)
    failures = [arg for arg in arguments if arg in ("--process-failures", "--failed-navigation")]
    paints = "--no-paint" not in arguments
    switches = [arg.split("=", 1)[1] for arg in arguments if arg.startswith("--switch=")]
    exe, dll, prefix, SOURCE, artifacts = [arg for arg in arguments if not arg.startswith("--")]
    if failures:
        return run_failures(exe, dll, prefix, artifacts, failures[0])
    name = "fake-runtime" if paints else "fake-runtime-no-paint"
    artifacts = Path(artifacts) / "-".join([name] + switches)
    RUN = Run(exe, dll, prefix, artifacts, paints=paints, switches=switches)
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
    modes = {"lumetra": (run_lumetra, (5, 8)), "host": (run_host, (4, 4))}
    mode = modes.get(sys.argv[1] if len(sys.argv) > 1 else "")
    if not mode or not mode[1][0] <= len(sys.argv) - 2 <= mode[1][1]:
        sys.exit(__doc__)
    sys.exit(mode[0](sys.argv[2:]))
