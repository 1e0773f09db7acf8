"""The resident memory and processor time of one process, sampled from /proc while a test runs."""

import os

import pathlib
import re
import threading
import time


def resident_kib(pid):
    """VmRSS of the process in KiB, or None once it is gone."""
    try:
        found = re.search(r"^VmRSS:\s+(\d+) kB", pathlib.Path(f"/proc/{pid}/status").read_text(), re.M)
    except OSError:
        return None
    return int(found.group(1)) if found else None


def cpu_seconds(pid):
    """User and system time the process has used, or None once it is gone."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class ResidentSampler:
    """Samples VmRSS every `interval` seconds on a thread of its own: [(wall-clock time, KiB)], and the
    processor time beside it: [(wall-clock time, seconds)]."""

    def __init__(self, pid, interval=0.1):
        self.samples = []
        self.cpu = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(pid, interval), daemon=True)
        self._thread.start()

    def _run(self, pid, interval):
        while not self._stop.wait(interval):
            kib = resident_kib(pid)
            seconds = cpu_seconds(pid)
            if kib is not None and seconds is not None:
                now = time.time()
                self.samples.append((now, kib))
                self.cpu.append((now, seconds))

    def last_before(self, moment):
        earlier = [kib for when, kib in self.samples if when <= moment]
        return earlier[-1] if earlier else None

    def cpu_between(self, start, end):
        """Processor seconds used from the last sample before `start` to the last before `end`."""
        first = [seconds for when, seconds in self.cpu if when <= start]
        last = [seconds for when, seconds in self.cpu if when <= end]
        return last[-1] - first[-1] if first and last else None

    def peak_between(self, start, end):
        return max((kib for when, kib in self.samples if start <= when <= end), default=None)

    def stop(self):
        self._stop.set()
        self._thread.join()
