"""Runs the real lumetra binary on a private display with its own per-user data folder."""

import os
import subprocess
import time


class Program:
    def __init__(self, binary, display, data_home):
        env = display.env()
        env["XDG_DATA_HOME"] = data_home
        env["XDG_CACHE_HOME"] = os.path.join(data_home, "cache")
        env["ASAN_OPTIONS"] = "detect_leaks=0"  # the GTK and WebKit libraries keep what they allocate
        self.process = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.started = time.monotonic()

    def wait(self, timeout):
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, ""
        return self.process.returncode, err

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()
