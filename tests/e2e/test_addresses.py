"""lumetra: addresses from outside, with the real program, engine and desktop plumbing (GIO, desktop entries):
a first start given an address opens that page in main and hands over as usual; a later start hands its
address to the running program, which opens it in main and brings main to the front, and ends with status 0;
a refused address changes nothing; a burst of 100 addresses leaves main on the last one. Then the way back from
a sign-in in the system's browser, with a real click: the study app's "Sign in" link goes to the system's
browser (a stand-in made the session's default, which follows redirects as a browser does and hands an address
of another scheme to the system), the stand-in identity provider sends it to the study app's callback, which
sends it to lumetra://signed-in?code=..., which the system hands to a new start of the program (its desktop
entry, made the default for the scheme), which hands it to the running one. Main then shows the signed-in page,
a wrong code shows the study app's own refusal and changes nothing else, and a restart is still signed in."""

import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
from urllib.parse import parse_qs, urlsplit

from harness.memory import resident_kib
from harness.polling import poll
from harness.program import Program
from harness.remote import REMOTE_DIR, RemoteApp
from harness.screen import capture_area
from harness.x11 import Display
from test_lifecycle import CoverWindow

BINARY = os.environ["LUMETRA_BINARY"]
ARTIFACTS = pathlib.Path(os.environ.get("LUMETRA_ARTIFACTS", tempfile.gettempdir())) / "e2e"
SIGNIN_DIR = REMOTE_DIR.parent / "remote_signin"
LOADING, MAIN, COVER = "Lumetrium - Loading...", "Lumetrium", "another program"
PROVIDER_PORT = 47811
GOOD_CODE, SESSION = "c0de-7f3a", "s-81e2"
# The centre of the page's "Sign in" link, in the main window (tests/e2e/remote_signin/index.html).
SIGN_IN_LINK = (160, 144)
BURST = 100

BROWSER = """#!/usr/bin/python3
# A stand-in of the system's browser: notes each address it visits, follows redirects, and hands an address
# of a scheme that is no web page's to the system.
import subprocess, sys, urllib.error, urllib.parse, urllib.request

class Stay(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None

address = sys.argv[1]
for _ in range(10):
    with open({handed!r}, "a") as handed:
        handed.write("browser " + address + "\\n")
    if not address.startswith(("http://", "https://")):
        subprocess.run(["gio", "open", address], check=True)
        break
    try:
        urllib.request.build_opener(Stay).open(address, timeout=10).read()
        break
    except urllib.error.HTTPError as answer:
        if answer.code not in (301, 302, 303, 307, 308):
            break
        address = urllib.parse.urljoin(address, answer.headers["Location"])
"""


def session_folders(folder):
    """The session's data and configuration folders: the stand-in browser the default for web pages, and
    the program under test the default for lumetra: addresses, as its package's desktop entry makes it."""
    applications = folder / "data" / "applications"
    applications.mkdir(parents=True)
    (folder / "config").mkdir()
    browser = folder / "stand-in-browser"
    browser.write_text(BROWSER.format(handed=str(folder / "handed.txt")))
    browser.chmod(0o755)
    (applications / "stand-in-browser.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec={browser} %u\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n")
    (applications / "lumetra-under-test.desktop").write_text(
        f"[Desktop Entry]\nType=Application\nName=Lumetra\nExec={BINARY} %u\n"
        "MimeType=x-scheme-handler/lumetra;\nNoDisplay=true\n")
    (folder / "config" / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n"
        "x-scheme-handler/https=stand-in-browser.desktop\nx-scheme-handler/lumetra=lumetra-under-test.desktop\n")
    return {"XDG_CONFIG_HOME": str(folder / "config"), "GSETTINGS_BACKEND": "memory"}


def answer(handler, status, headers=(), body=b""):
    handler.send_response(status)
    for name, value in headers:
        handler.send_header(name, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)
    return True


def provider_routes(handler):
    """The identity provider: signs the person in at once and sends them back to the app's callback."""
    address = urlsplit(handler.path)
    if address.path != "/authorize":
        return False
    back = parse_qs(address.query)["redirect"][0]
    return answer(handler, 302, [("Location", f"{back}?code={GOOD_CODE}")])


def app_routes(handler):
    """The study app's server side: the callback on its web origin sends the browser on to the program; the
    program's main window exchanges the code for a session cookie; every other page is the one page."""
    address = urlsplit(handler.path)
    code = parse_qs(address.query).get("code", [""])[0]
    cookies = handler.headers.get("Cookie") or ""
    if address.path == "/callback":
        return answer(handler, 302, [("Location", f"lumetra://signed-in?code={code}")])
    if address.path == "/whoami":
        who = "Ana" if f"session={SESSION}" in cookies.split("; ") else ""
        return answer(handler, 200, [("Content-Type", "application/json"), ("Cache-Control", "no-store")],
                      json.dumps({"who": who}).encode())
    if address.path == "/signed-in" and code != GOOD_CODE:
        return answer(handler, 403, [("Content-Type", "text/html"), ("Cache-Control", "no-store")],
                      (SIGNIN_DIR / "refused.html").read_bytes())
    if address.path == "/signed-in":
        return answer(handler, 200, [("Content-Type", "text/html"), ("Cache-Control", "no-store"),
                                     ("Set-Cookie", f"session={SESSION}; Path=/; Max-Age=86400; HttpOnly")],
                      (SIGNIN_DIR / "index.html").read_bytes())
    if address.path == "/" or address.path.startswith("/assignments/"):
        return answer(handler, 200, [("Content-Type", "text/html"), ("Cache-Control", "no-store")],
                      (SIGNIN_DIR / "index.html").read_bytes())
    return False


class AddressesFromOutside(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-e2e-addresses-"))
        cls.environment = session_folders(cls.folder)
        cls.data_home = str(cls.folder / "data")
        cls.display = Display()
        cls.remote = RemoteApp(directory=SIGNIN_DIR, routes=app_routes)
        cls.provider = RemoteApp(port=PROVIDER_PORT, directory=SIGNIN_DIR, routes=provider_routes)
        cls.programs = []
        try:
            cls.act()
        finally:
            for program in cls.programs:
                program.stop()

    @classmethod
    def start(cls, *arguments):
        program = Program(BINARY, cls.display, cls.data_home, environment=cls.environment, arguments=arguments)
        cls.programs.append(program)
        return program

    @classmethod
    def next_report(cls, seen, timeout=60):
        reports = cls.remote.wait_for_reports(seen + 1, timeout)
        return reports[seen] if len(reports) > seen else None

    @classmethod
    def later_start(cls, address):
        """A start while the program runs: its exit status and output, and main's next report."""
        seen = len(cls.remote.reports)
        status, output = cls.start(address).wait(60)
        return status, output, cls.next_report(seen, 30)

    @classmethod
    def act(cls):
        seen = len(cls.remote.reports)
        cls.first = cls.start("lumetra://assignments/42")
        cls.first_report = cls.next_report(seen, 90)
        cls.handed_over = poll(lambda: not cls.display.window(LOADING) and cls.display.mapped_id(MAIN), 90)
        cls.first_exit = None
        if not cls.handed_over:
            return
        time.sleep(1)  # main settles where it stays

        cover = CoverWindow(cls.display.name)
        try:
            cls.covered = poll(lambda: cls.main_above_cover() is False, 10)
            cls.second = cls.later_start("lumetra://assignments/43?x=1#part-2")
            cls.raised = poll(cls.main_above_cover, 10)
        finally:
            cover.close()

        seen = len(cls.remote.reports)
        cls.refused = cls.start("lumetra://user@127.0.0.1:47811/").wait(60)
        cls.after_refusal = cls.next_report(seen, 3)

        cls.burst = cls.send_burst()

        seen = len(cls.remote.reports)
        main = cls.display.window(MAIN)
        subprocess.run(["xdotool", "mousemove", "--sync", str(main.x + SIGN_IN_LINK[0]), str(main.y + SIGN_IN_LINK[1]),
                        "click", "1"], env=cls.display.env(), check=True)
        cls.signed_in = cls.next_report(seen, 60)
        if cls.signed_in:
            time.sleep(1)
            capture_area(cls.display, cls.display.window(MAIN), ARTIFACTS / "addresses-signed-in.png")
        cls.browsed = (cls.folder / "handed.txt").read_text().splitlines() if (cls.folder / "handed.txt").exists() else []
        cls.wrong_code = cls.later_start("lumetra://signed-in?code=forged")
        cls.still_signed_in = cls.later_start("lumetra://")

        cls.first.process.send_signal(signal.SIGTERM)
        cls.first_exit = cls.first.wait(60)
        seen = len(cls.remote.reports)
        cls.restart = cls.start()
        cls.after_restart = cls.next_report(seen, 90)

    @classmethod
    def send_burst(cls):
        """100 addresses in a row over the channel that later starts use, each as one of them sends it; main's
        resident memory before and after, and the page main ends on."""
        path = pathlib.Path(cls.data_home, "runtime", "com.lumetra.client", "instance.sock")
        pid = cls.first.process.pid
        before = resident_kib(pid)
        started = time.monotonic()
        taken = 0
        for number in range(BURST):
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
                connection.settimeout(5)
                connection.connect(str(path))
                connection.sendall(f"open lumetra://assignments/burst-{number}\n".encode())
                taken += connection.recv(16) == b"ok\n"
        sent_in = time.monotonic() - started
        last = f"/assignments/burst-{BURST - 1}"
        ended = poll(lambda: [r for r in cls.remote.reports if r.get("where") == last], 60)
        time.sleep(2)
        figures = {"addresses": BURST, "taken": taken, "sent_in_s": round(sent_in, 3), "main_rss_kib_before": before,
                   "main_rss_kib_after": resident_kib(pid),
                   "last_report": cls.remote.reports[-1].get("where"), "ended_on_last": bool(ended)}
        (ARTIFACTS / "addresses-burst.json").write_text(json.dumps(figures, indent=1))
        print("burst:", json.dumps(figures))
        return figures

    @classmethod
    def main_above_cover(cls):
        windows = {window.title: window for window in cls.display.top_levels()}
        if MAIN not in windows or COVER not in windows:
            return None
        return windows[MAIN].depth < windows[COVER].depth

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.provider.close()
        cls.display.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_a_first_start_opens_its_address_in_main_and_hands_over(self):
        self.assertEqual((self.first_report or {}).get("where"), "/assignments/42", (self.first_exit or (0, ""))[1])
        self.assertTrue(self.handed_over, "the hand-over never came")

    def test_a_later_start_hands_its_address_over_and_ends_with_0(self):
        self.assertTrue(self.handed_over, "the hand-over never came")
        status, output, report = self.second
        self.assertEqual(status, 0, output)
        self.assertEqual((report or {}).get("where"), "/assignments/43?x=1#part-2")
        self.assertTrue(self.covered, "the other program's window was not on top before the start")
        self.assertTrue(self.raised, "main was not brought to the front")

    def test_a_refused_address_changes_nothing(self):
        self.assertTrue(self.handed_over, "the hand-over never came")
        status, output = self.refused
        self.assertIn("refused an address from outside: user information", output)
        self.assertNotIn("127.0.0.1:47811", output, "the refusal repeated the address")
        self.assertIsNone(self.after_refusal, "main loaded a page")

    def test_a_burst_of_addresses_leaves_main_on_the_last_one(self):
        self.assertTrue(self.handed_over, "the hand-over never came")
        self.assertEqual(self.burst["taken"], BURST)
        self.assertTrue(self.burst["ended_on_last"], self.burst)

    def test_signing_in_through_the_system_browser_comes_back_to_main(self):
        self.assertTrue(self.handed_over, "the hand-over never came")
        self.assertEqual(self.browsed, [
            "browser http://127.0.0.1:47811/authorize?client=lumetra&redirect=http%3A%2F%2F127.0.0.1%3A47810%2Fcallback",
            f"browser http://127.0.0.1:47810/callback?code={GOOD_CODE}",
            f"browser lumetra://signed-in?code={GOOD_CODE}"])
        self.assertEqual(self.signed_in, {"where": f"/signed-in?code={GOOD_CODE}", "who": "Ana"})

    def test_a_wrong_code_shows_the_apps_refusal_and_changes_nothing_else(self):
        status, output, report = self.wrong_code
        self.assertEqual(status, 0, output)
        self.assertEqual(report, {"where": "/signed-in?code=forged", "refused": True})
        self.assertEqual(self.still_signed_in[2], {"where": "/", "who": "Ana"})

    def test_a_restart_is_still_signed_in(self):
        self.assertEqual((self.first_exit or (None,))[0], 0)
        self.assertEqual(self.after_restart, {"where": "/", "who": "Ana"})


if __name__ == "__main__":
    unittest.main()
