"""The engine's helper processes of a program, found through /proc."""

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
