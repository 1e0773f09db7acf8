"""The hand-over as a person sees it, against a heavy single-page application as the remote side
(tests/e2e/remote_spa): when the loading window first shows its page, what the last moments before the
hand-over cost, how long the loading window stays once main is on screen, and for how long main is blank
once the loading window is gone."""

import time

from proc_memory import memory

LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
# How long main is watched once the loading window is gone.
WATCH_AFTER = 2.0


def watch_handover(launch, cpu_by_process, timeout=40):
    """Figures of one launch, from its start. Grabs go through shared memory, a few milliseconds apart:
    "blank" counts the time between grabs that found main one colour, so it is exact to the grab rate."""
    x = launch.x
    found = {}
    end = time.monotonic() + timeout
    main_mapped = loading_id = None
    while time.monotonic() < end:
        windows = x.top_levels()
        loading, main = windows.get(LOADING), windows.get(MAIN)
        loading_id = loading or loading_id
        if main_mapped is None and main and x.is_viewable(main):
            main_mapped = time.monotonic()
            found["main_mapped"] = main_mapped - launch.started
            # Before anything of the hand-over has run: what keeping main's page ready cost until now.
            spent = cpu_by_process(launch.process.pid)
            found["cpu_before_handover"] = sum(spent.values())
            found["rss_before_handover"] = memory(launch.process.pid)["tree_rss"]
        if main_mapped is not None and (loading is None or not x.is_viewable(loading)):
            gone = time.monotonic()
            found["loading_gone"] = gone - launch.started
            found["mapped_to_gone"] = gone - main_mapped
            after = blank_after(x, main, gone)
            found.update(blank=after["blank"], blank_grabs=after["blank_grabs"])
            found.update(after_report(launch, after, x.gone_at(loading_id)))
            return found
        time.sleep(launch.poll_pause)
    return found


def after_report(launch, after, gone=None):
    """From the later report of the start-up (the program logs its time) to main on screen painted whole
    and the loading window gone, seen from outside: the hand-over itself. `after` is blank_after()'s look
    at main. Under Wayland a grab takes 50 ms and more; there `gone`, the compositor's own event of the
    loading window's unmap, dates the hand-over instead when the first grab after it already found main
    painted (main was on screen before it, on top). The grab's time stays beside it as `report_to_main_grab`."""
    report = launch.later_report()
    if report is None:
        return {}
    painted = after["painted"]
    if painted is None:
        return {"report": report - launch.started}
    seen = gone if gone is not None and after["first_painted"] else painted
    return {"report_to_main": seen - report, "report_to_main_grab": painted - report, "report": report - launch.started}


def blank_after(x, main, gone):
    """Blank time of main over WATCH_AFTER seconds from `gone`, how many grabs that took, when main was
    first seen painted (not one colour) from then on, and whether the first grab already found it so."""
    blank, grabs, last, painted, first_painted = 0.0, 0, gone, None, False
    end = gone + WATCH_AFTER
    while time.monotonic() < end:
        uniform = x.grab_is_uniform(main)
        now = time.monotonic()
        if uniform is None:
            break
        grabs += 1
        if grabs == 1:
            first_painted = not uniform
        # A blank grab makes the time since the previous one (or since the loading window went) blank.
        if uniform:
            blank += now - last
        elif painted is None:
            # Painted by the end of this grab, if not by its start: the grab's length is the error.
            painted = now
        last = now
    return {"blank": blank, "blank_grabs": grabs, "painted": painted, "first_painted": first_painted}
