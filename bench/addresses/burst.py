"""Bursts of lumetra: addresses at the running program, on the real program under Xvfb: each burst hands 100
addresses over the channel that later starts use, one after another as fast as they are taken; after each,
the page main ends on (its report to the stand-in), how long that took, and the memory of the program's
UI process and of its whole tree (engine processes included) once it has settled.

    tests/isolated /usr/bin/python3 bench/addresses/burst.py --binary out/package-test/src/lumetra --bursts 5
"""

import argparse
import json
import pathlib
import shutil
import socket
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "startup"))
from harness.polling import poll  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.remote import RemoteApp  # noqa: E402
from harness.x11 import Display  # noqa: E402
from proc_memory import memory  # noqa: E402

SIGNIN_DIR = pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e" / "remote_signin"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
SETTLE_S = 3


def every_page_is_the_app(handler):
    """Every address of the burst is a page of the stand-in app."""
    if not handler.path.startswith("/assignments/") and handler.path not in ("/", "/whoami"):
        return False
    body = b'{"who": ""}' if handler.path == "/whoami" else (SIGNIN_DIR / "index.html").read_bytes()
    try:
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)
    except (BrokenPipeError, ConnectionResetError):
        pass  # main went on to the next address before this one had arrived
    return True


def send(socket_path, address):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(5)
        connection.connect(str(socket_path))
        connection.sendall(f"open {address}\n".encode())
        return connection.recv(16) == b"ok\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--bursts", type=int, default=5)
    parser.add_argument("--size", type=int, default=100)
    options = parser.parse_args()

    data_home = tempfile.mkdtemp(prefix="lumetra-bench-burst-")
    display = Display()
    remote = RemoteApp(directory=SIGNIN_DIR, routes=every_page_is_the_app)
    program = Program(str(pathlib.Path(options.binary).resolve()), display, data_home)
    rows = []
    try:
        if not poll(lambda: not display.window(LOADING) and display.mapped_id(MAIN), 90):
            sys.exit("the hand-over never came")
        time.sleep(SETTLE_S)
        socket_path = pathlib.Path(data_home, "runtime", "com.lumetra.client", "instance.sock")
        rows.append({"burst": 0, **memory(program.process.pid)})
        for burst in range(1, options.bursts + 1):
            started = time.monotonic()
            taken = sum(send(socket_path, f"lumetra://assignments/{burst}-{n}") for n in range(options.size))
            sent = time.monotonic() - started
            last = f"/assignments/{burst}-{options.size - 1}"
            ended = poll(lambda: remote.reports and remote.reports[-1].get("where") == last, 60)
            on_last = time.monotonic() - started
            time.sleep(SETTLE_S)
            rows.append({"burst": burst, "taken": taken, "sent_s": round(sent, 3),
                         "main_on_last_s": round(on_last, 3) if ended else None,
                         "main_page": remote.reports[-1].get("where") if remote.reports else None,
                         **memory(program.process.pid)})
    finally:
        program.stop()
        remote.close()
        display.close()
        shutil.rmtree(data_home, ignore_errors=True)
    for row in rows:
        print(json.dumps({k: (round(v, 1) if isinstance(v, float) else v) for k, v in row.items() if k != "processes"}))


if __name__ == "__main__":
    main()
