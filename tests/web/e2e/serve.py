#!/usr/bin/python3
"""A tiny static web server for the browser build's folder, as a school's server would serve it.

usage: serve.py FOLDER [PORT]      (prints "http://127.0.0.1:PORT/" once it listens)

Only 127.0.0.1, only GET and HEAD of files inside FOLDER, with the MIME types the README asks
admins for (application/wasm among them), and "no-cache" so that a page reloaded after the server
has stopped can only have come from the service worker.
"""

import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".zip": "application/zip",
}


class FolderHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve.py: " + format % args + "\n")


def main():
    folder = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0

    def handler(*args, **kwargs):
        return FolderHandler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
