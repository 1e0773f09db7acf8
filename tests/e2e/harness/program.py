"""Runs the real lumetra binary on a private display with its own per-user data folder."""

import os
import shutil
import subprocess
import tempfile
import time

from harness.polling import poll


class Program:
    def __init__(self, binary, display, data_home, sanitizer_options="", environment=None, arguments=()):
        env = {**display.env(), **(environment or {})}
        # Only the data folder is the test's own: a fresh cache folder would make Mesa compile the
        # engine's shaders from scratch on every start, which can hold the first paint for seconds.
        env["XDG_DATA_HOME"] = data_home
        # The program runs once per user: starts that share a data folder share a runtime folder, so that a
        # second start meets the first, while tests that run side by side never meet.
        env["XDG_RUNTIME_DIR"] = os.path.join(data_home, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        # The GTK and WebKit libraries keep what they allocate.
        env["ASAN_OPTIONS"] = ":".join(filter(None, ["detect_leaks=0", sanitizer_options]))
        # A report that the run survives still needs to say where it came from.
        env["UBSAN_OPTIONS"] = "print_stacktrace=1"
        # An empty working folder: the program must need nothing beside itself.
        self.folder = tempfile.mkdtemp(prefix="lumetra-cwd-")
        # Output goes to a file: an unread pipe fills up and blocks whoever writes to it, the engine's
        # helper processes included.
        self.output = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([binary, *arguments], env=env, cwd=self.folder, stdout=self.output,
                                        stderr=subprocess.STDOUT, text=True)
        self.started = time.monotonic()

    def wait(self, timeout):
        """The exit status and everything the program wrote, or None if it is still running."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, ""
        self.output.seek(0)
        return self.process.returncode, self.output.read()

    def output_so_far(self):
        """Everything the program has written until now, for a failure's message."""
        self.output.flush()
        self.output.seek(0)
        return self.output.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def run_after_handover(program, display, act, main_title, loading_title, timeout=90):
    """Waits for the window `main_title` on screen once the loading window has gone, runs act() if it came, then
    closes it as its close box would and waits for the program to end, which is stopped whatever happens.
    Returns whether the program was still running then, and its exit (status, output)."""
    try:
        main = poll(lambda: not display.window(loading_title) and display.mapped_id(main_title)
                    and display.window(main_title), timeout)
        if main:
            act()
        alive = program.process.poll() is None
        if main:
            display.request_close(main.window_id)
        return alive, program.wait(30)
    finally:
        program.stop()
