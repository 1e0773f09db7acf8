"""Runs the built program: on the display there is, or under Xvfb with screenshots of both windows.
Serves the local stand-in of the remote application when the program was built against it."""

import os
import pathlib
import subprocess
import sys
import time

root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / "tests" / "e2e"))
from harness.remote import PORT, RemoteApp  # noqa: E402
from harness.x11 import Display  # noqa: E402

binary, url = sys.argv[1], sys.argv[2]
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"


def has_display():
    return bool(os.environ.get("DISPLAY")) and subprocess.run(
        ["xdpyinfo"], capture_output=True).returncode == 0


def wait_for(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


def settled(display, title, timeout=30):
    """The window once it is on screen and has kept its place and size for half a second (without a window
    manager GTK may map a window at 0,0 and move it a moment later); None if that does not happen."""
    last, since = None, 0.0

    def check():
        nonlocal last, since
        window = display.window(title)
        geometry = (window.x, window.y, window.width, window.height) if window and window.mapped else None
        if geometry != last:
            last, since = geometry, time.monotonic()
            return None
        return window if geometry and time.monotonic() - since >= 0.5 else None

    return wait_for(check, timeout)


def screenshot(display, title, path):
    """What the screen shows where the window is, as a person sees it: the web view draws into a child
    window of its own, which a dump of the top-level window does not hold. Ends the run when no picture
    of the window can be had."""
    window = settled(display, title, timeout=5)
    if not window:
        sys.exit(f"no screenshot of \"{title}\": the window is no longer on screen")
    path.unlink(missing_ok=True)
    area = f"{window.width}x{window.height}+{window.x}+{window.y}"
    taken = subprocess.run(["import", "-window", "root", "-crop", area, "+repage", str(path)], env=display.env(),
                           capture_output=True, text=True)
    if taken.returncode != 0 or not path.exists():
        sys.exit(f"no screenshot of \"{title}\": import failed: {taken.stderr.strip()}")
    if len(Display.colours(str(path))) < 2:
        sys.exit(f"no screenshot of \"{title}\": the screen area it covers is blank ({path})")
    return path


remote = RemoteApp() if url == f"http://127.0.0.1:{PORT}/" else None
try:
    if has_display():
        sys.exit(subprocess.run([binary]).returncode)

    shots = root / "out" / "screenshots"
    shots.mkdir(parents=True, exist_ok=True)
    display = Display()
    program = subprocess.Popen([binary], env=display.env())
    try:
        if not settled(display, LOADING):
            sys.exit("the loading window did not appear")
        time.sleep(2.5)  # the page's own animations are under way by then
        print("loading window:", screenshot(display, LOADING, shots / "loading-window.png"))
        main = wait_for(lambda: settled(display, MAIN, timeout=1) if not display.window(LOADING) else None, 30)
        if not main:
            sys.exit("the main window was not shown")
        time.sleep(1.5)
        print("main window:   ", screenshot(display, MAIN, shots / "main-window.png"))
        display.request_close(main.window_id)
        program.wait(timeout=20)
    finally:
        if program.poll() is None:
            program.kill()
        display.close()
finally:
    if remote:
        remote.close()
