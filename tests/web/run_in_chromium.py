#!/usr/bin/python3
"""Runs a Qt Test program built for the browser in headless Chromium and ends with its result.

    tests/web/run_in_chromium.py PROGRAM.js [TIMEOUT_SECONDS]

Serves the program's folder on 127.0.0.1 (a free port, this machine only), opens the page Qt made
for it (PROGRAM.html), prints Qt Test's output as the page's console receives it, and exits with 0
where the program reported its totals with no failure, 1 otherwise: on a failure, a crash, or when
the totals never came within the time (then it says what it last saw). The build's
CROSSCOMPILING_EMULATOR for the window's tests (tests/web/WebTests.cmake).
"""

import functools
import http.server
import json
import os
import re
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

TOTALS = re.compile(r"Totals: (\d+) passed, (\d+) failed, (\d+) skipped")
# What the page's runtime says when the program cannot go on.
CRASHED = re.compile(r"Aborted\(|RuntimeError|exception thrown|memory access out of bounds")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html", "": "application/octet-stream"}

    def log_message(self, *_):
        pass


def console_text(entry):
    """The logged text alone: Chromium puts the source and a quoted, escaped text round it."""
    message = entry["message"]
    quoted = re.match(r'^\S+ \d+:\d+ (".*")$', message, re.DOTALL)
    if quoted:
        try:
            return json.loads(quoted.group(1))
        except json.JSONDecodeError:
            pass
    return message


def main():
    program = os.path.abspath(sys.argv[1])
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 90
    folder, name = os.path.split(program)
    page = os.path.splitext(name)[0] + ".html"

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()

    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--window-size=1280,1000", "--accept-lang=de-DE",
                     "--lang=de-DE"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    lines = []
    try:
        browser.get(f"http://127.0.0.1:{server.server_address[1]}/{page}")
        deadline = time.monotonic() + timeout
        totals = None
        while time.monotonic() < deadline and totals is None:
            time.sleep(0.5)
            for entry in browser.get_log("browser"):
                text = console_text(entry)
                lines.append(text)
                print(text, flush=True)
                found = TOTALS.search(text)
                if found:
                    totals = found
                if CRASHED.search(text):
                    print(f"run_in_chromium: {page} crashed", file=sys.stderr)
                    return 1
        if totals is None:
            last = lines[-1] if lines else "nothing"
            print(f"run_in_chromium: no totals from {page} within {timeout:.0f} s; last seen: {last}",
                  file=sys.stderr)
            return 1
        return 0 if int(totals.group(2)) == 0 else 1
    finally:
        browser.quit()
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
