"""How the real program ends and meets itself: a signal to end quits it with status 0, with the cookie and
the local-storage value its remote page wrote a moment before on disk and no engine process left behind (also
after SIGKILL); a second start on the same data brings the running program's window to the front and ends at
once, leaving the first running with its data intact.

One data folder serves a chain of starts against tests/e2e/remote_lasting, whose page counts its runs up in
local storage and in a cookie and reports at once: each start finds the count the start before it wrote."""

import ctypes
import os
import shutil
import signal
import socket
import tempfile
import unittest

from harness.polling import poll
from harness.program import Program
from harness.remote import REMOTE_DIR, RemoteApp
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display

BINARY = os.environ["LUMETRA_BINARY"]
LASTING_DIR = REMOTE_DIR.parent / "remote_lasting"
LOADING, MAIN, COVER = "Lumetrium - Loading...", "Lumetrium", "another program"
# The engine ends a web process whose connection to the program is gone; one that is busy is ended by its
# own watchdog some seconds later.
ENGINE_END_S = 30

# signal, whether it comes only after the hand-over (with a second start before it), expected exit status
ENDINGS = [
    (signal.SIGHUP, True, 0),
    (signal.SIGTERM, False, 0),
    (signal.SIGINT, False, 0),
    (signal.SIGKILL, False, -signal.SIGKILL),
]


def process_fields(pid):
    """(parent pid, state, start time) of a process from /proc, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), fields[0], fields[19]


def descendants(root):
    """Every process below `root`, as (pid, start time, name): the engine's network and web processes."""
    children = {}
    for entry in os.listdir("/proc"):
        fields = entry.isdigit() and process_fields(entry)
        if fields:
            children.setdefault(fields[0], []).append((int(entry), fields[2]))
    found, waiting = [], [root]
    while waiting:
        for pid, started in children.get(waiting.pop(), []):
            try:
                with open(f"/proc/{pid}/comm") as comm:
                    name = comm.read().strip()
            except OSError:
                continue
            found.append((pid, started, name))
            waiting.append(pid)
    return found


def still_running(processes):
    running = []
    for pid, started, name in processes:
        fields = process_fields(pid)
        if fields and fields[2] == started and fields[1] not in ("Z", "X"):
            running.append(name)
    return running


class CoverWindow:
    """A window of another program on top of everything, as a person's other work would be."""

    def __init__(self, display_name):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        root = self.x11.XDefaultRootWindow(self.display)
        self.window = self.x11.XCreateSimpleWindow(self.display, root, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0)
        self.x11.XStoreName(self.display, self.window, COVER.encode())
        self.x11.XMapRaised(self.display, self.window)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XDestroyWindow(self.display, self.window)
        self.x11.XCloseDisplay(self.display)


class Ending:
    """One start of the chain, ended by a signal once its page has reported."""

    def __init__(self, case, signum, after_handover):
        self.signum = signum
        seen = len(case.remote.reports)
        self.program = Program(BINARY, case.display, case.data_home)
        case.programs.append(self.program)
        reports = case.remote.wait_for_reports(seen + 1, 60)[seen:]
        self.report = reports[0] if reports else None
        if after_handover:
            self.main = poll(lambda: self._handed_over(case.display), 60)
            if self.main:
                case.second_start = SecondStart(case, self.program)
        self.engine = descendants(self.program.process.pid)
        self.program.process.send_signal(signum)
        self.status, self.output = self.program.wait(60)
        poll(lambda: not still_running(self.engine), ENGINE_END_S)
        self.left_behind = still_running(self.engine)

    @staticmethod
    def _handed_over(display):
        windows = {window.title: window for window in display.top_levels()}
        main = windows.get(MAIN)
        return main if main and main.mapped and LOADING not in windows else None


class SecondStart:
    """A second start on the same data while the first runs, with another program's window on top."""

    def __init__(self, case, first):
        display = case.display
        cover = CoverWindow(display.name)
        try:
            self.covered = self._main_above_cover(display) is False
            # Only the one exact request does anything; whatever else reaches the socket is dropped.
            for junk in (b"activate", b"activate now\n", b"ACTIVATE\n", b"x" * 4096):
                self._send(os.path.join(case.data_home, "runtime", "com.lumetra.client", "instance.sock"), junk)
            self.raised_by_junk = poll(lambda: self._main_above_cover(display), 2)
            second = Program(BINARY, display, case.data_home)
            case.programs.append(second)
            self.status, self.output = second.wait(30)
            self.first_running = first.process.poll() is None
            self.raised = poll(lambda: self._main_above_cover(display), 10)
            self.main_windows = [w.title for w in display.top_levels()].count(MAIN)
        finally:
            cover.close()

    @staticmethod
    def _send(path, data):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(5)
            connection.connect(path)
            try:
                connection.sendall(data)
                connection.shutdown(socket.SHUT_WR)
                connection.recv(16)
            except OSError:
                pass  # the program may drop the connection before it has read everything

    @staticmethod
    def _main_above_cover(display):
        windows = {window.title: window for window in display.top_levels()}
        if MAIN not in windows or COVER not in windows:
            return None
        return windows[MAIN].depth < windows[COVER].depth


class SignalsAndSecondStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data_home = tempfile.mkdtemp(prefix="lumetra-e2e-")
        cls.display = Display()
        cls.remote = RemoteApp(directory=LASTING_DIR)
        cls.programs, cls.endings, cls.second_start = [], [], None
        try:
            for signum, after_handover, _ in ENDINGS:
                cls.endings.append(Ending(cls, signum, after_handover))
        except BaseException:
            cls.tearDownClass()
            raise
        finally:
            for program in cls.programs:
                program.stop()

    @classmethod
    def tearDownClass(cls):
        cls.remote.close()
        cls.display.close()
        shutil.rmtree(cls.data_home, ignore_errors=True)

    def test_each_ending_has_its_exit_status_and_leaves_no_engine_process(self):
        for (signum, _, expected), ending in zip(ENDINGS, self.endings):
            with self.subTest(signal=signum.name):
                self.assertIsNotNone(ending.report, "the remote page never reported")
                self.assertEqual(ending.status, expected, ending.output)
                self.assertEqual(ending.left_behind, [])

    def test_data_written_a_moment_before_a_signal_is_found_by_the_next_start(self):
        for (signum, _, expected), ending, following in zip(ENDINGS, self.endings, self.endings[1:]):
            if expected != 0:
                continue
            with self.subTest(signal=signum.name):
                self.assertIsNotNone(ending.report, "the remote page never reported")
                self.assertIsNotNone(following.report, "the next start's page never reported")
                written = str(ending.report["run"])
                self.assertEqual((following.report["stored"], following.report["cookie"]), (written, written))

    def test_second_start_raises_the_running_window_and_ends_at_once(self):
        second = self.second_start
        self.assertIsNotNone(second, "the first start never handed over")
        self.assertTrue(second.covered, "the other program's window was not on top before the second start")
        self.assertIsNone(second.raised_by_junk, "something other than the request raised the window")
        self.assertEqual(second.status, 0, second.output)
        self.assertTrue(second.first_running, "the first start ended")
        self.assertTrue(second.raised, "the running program's window was not brought to the front")
        self.assertEqual(second.main_windows, 1, "the second start made a window of its own")


if __name__ == "__main__":
    unittest.main()
