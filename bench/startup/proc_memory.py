"""Resident memory of a process and of everything it started, read from /proc."""

import os
import pathlib
import re


def process_table():
    """{pid: (parent pid, name)} of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = pathlib.Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue
        # The name is in parentheses and may itself hold spaces or parentheses.
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        table[int(entry)] = (int(stat[stat.rindex(")") + 2:].split()[1]), name)
    return table


def descendants(pid):
    """[(pid, name)] of every process below pid."""
    table = process_table()
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, (ppid, name) in table.items():
            if ppid == parent:
                found.append((child, name))
                frontier.append(child)
    return found


def _kilobytes(path, field):
    try:
        match = re.search(rf"^{field}:\s+(\d+) kB", pathlib.Path(path).read_text(), re.M)
    except OSError:
        return 0
    return int(match.group(1)) if match else 0


def cpu_seconds(pid):
    """User plus system CPU time of one process so far."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return 0.0
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory(pid):
    """VmRSS of the UI process and of its whole tree in MiB, with each process's share. The tree's Pss is
    given beside its VmRSS because a sum of VmRSS counts the shared libraries once per process."""
    tree = [(pid, "ui")] + descendants(pid)
    rows = [(name, _kilobytes(f"/proc/{p}/status", "VmRSS"), _kilobytes(f"/proc/{p}/smaps_rollup", "Pss"))
            for p, name in tree]
    return {"ui_rss": rows[0][1] / 1024, "tree_rss": sum(r for _, r, _ in rows) / 1024,
            "ui_pss": rows[0][2] / 1024, "tree_pss": sum(s for _, _, s in rows) / 1024,
            "processes": [f"{name}={rss / 1024:.0f}" for name, rss, _ in rows]}
