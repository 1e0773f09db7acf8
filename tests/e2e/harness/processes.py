"""The engine's helper processes of a program, found through /proc."""

import os
import pathlib


def _children(pid):
    try:
        tasks = pathlib.Path(f"/proc/{pid}/task").iterdir()
        found = []
        for task in tasks:
            found += [int(child) for child in (task / "children").read_text().split()]
        return found
    except OSError:
        return []


def _name(pid):
    try:
        return pathlib.Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def descendants(pid):
    """Every process below `pid` (sandbox launchers included), depth first."""
    found = []
    for child in _children(pid):
        found.append(child)
        found += descendants(child)
    return found


def web_processes(pid):
    """The WebKit web content processes below `pid` (the network process is not one of them)."""
    # comm is cut at 15 characters: "WebKitWebProces".
    return [p for p in descendants(pid) if _name(p).startswith("WebKitWebProces")]


def age_seconds(pid):
    """How long process `pid` has run, or 0 when it is gone."""
    try:
        # The start time is the 22nd field, counted after the name, which may hold spaces.
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        uptime = float(pathlib.Path("/proc/uptime").read_text().split()[0])
    except (OSError, IndexError, ValueError):
        return 0.0
    return uptime - int(fields[19]) / os.sysconf("SC_CLK_TCK")
