"""The stand-in for the remote study application: a loopback HTTP server that serves tests/e2e/remote/
(or another fixture folder) and collects the reports its page posts to /report. A page that waits for the
test polls /flag/<name>, which answers 204 once the test has raised that flag and 404 until then; a page that
must not get past a point before the test says so loads /hold/<name>, which answers (204) only once the flag
is raised, or after a minute. Web fonts are served under
/fonts/ from Debian's DejaVu fonts, so that no fixture has to carry a font file. A test may answer some GET requests
itself (`routes`: a callable given the handler, which returns whether it answered)."""

import json
import pathlib
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

REMOTE_DIR = pathlib.Path(__file__).resolve().parent.parent / "remote"
# A single-page application that builds a large document by script, with web fonts and images.
HEAVY_DIR = REMOTE_DIR.parent / "remote_spa"
FONTS_DIR = pathlib.Path("/usr/share/fonts/truetype/dejavu")
PORT = 47810
# How long /hold/<name> holds a request at most: a test that never raises the flag must not keep a page
# loading, and the server's thread, for ever.
HOLD_LIMIT = 60


class RemoteApp:
    def __init__(self, port=PORT, directory=REMOTE_DIR, routes=None):
        self.reports = []
        self.flags = set()
        self.changed = threading.Condition()
        app = self

        class Handler(SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(directory), **kwargs)

            def translate_path(self, path):
                if path.startswith("/fonts/"):
                    return str(FONTS_DIR / pathlib.PurePosixPath(path).name)
                return super().translate_path(path)

            def do_GET(self):
                if routes and routes(self):
                    return
                if self.path.startswith("/hold/"):
                    # A script the parser waits for: the document stays loading until the flag is up.
                    with app.changed:
                        app.changed.wait_for(lambda: self.path[len("/hold/"):] in app.flags, HOLD_LIMIT)
                    self.send_response(204)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return None
                if not self.path.startswith("/flag/"):
                    return super().do_GET()
                self.send_response(204 if self.path[len("/flag/"):] in app.flags else 404)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                self.send_response(204)
                self.end_headers()
                if self.path == "/report":
                    with app.changed:
                        app.reports.append(json.loads(body))
                        app.changed.notify_all()

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        ThreadingHTTPServer.allow_reuse_address = True
        self.server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def wait_for_reports(self, count, timeout):
        with self.changed:
            self.changed.wait_for(lambda: len(self.reports) >= count, timeout)
            return list(self.reports)

    def raise_flag(self, name):
        with self.changed:
            self.flags.add(name)
            self.changed.notify_all()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
