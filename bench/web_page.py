#!/usr/bin/python3
"""The browser build's figures: what a school's network carries, how soon the window shows, how
true a paced flight keeps its pace, and how long the page ever leaves the browser waiting.

usage: bench/web_page.py FOLDER [ROUNDS]     (FOLDER: build-web/Kreisbahnen-1.0-Web)

- download: every file of the folder compressed as a server sends it, gzip -9 and brotli -q 11;
- first painted frame: from the navigation's start to the first frame in which Qt drew into the
  canvas, headless Chromium from 127.0.0.1, a fresh profile each round (nothing cached);
- paced flight: 800 km at the step slider's start position, from Start's key to the period's
  readout, against steps ÷ 12,000 (the pace's default);
- the page answering: a 10 ms timer in the page, its worst lateness during each flight (paced,
  unpaced by "Ohne Animation fliegen", and a Start during a flight).
Goals: ≤ 5 MB compressed, ≤ 1 s first frame, ≤ 1.03 of the ideal, ≤ 50 ms lateness.
"""

import gzip
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web", "e2e"))
from web_e2e import (FLIGHT_TIMEOUT_S, READOUT_TIMEOUT_S, Browser, Server, period_seconds, period_text)  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

PACE = 12_000

# Before any of the page's scripts: the time of the first draw into the canvas (WebGL or 2D),
# taken at the next animation frame, when the browser shows it; and a 10 ms timer's lateness.
HOOKS = r"""
(() => {
    window.benchFirstFrame = null;
    const seen = () => {
        if (window.benchFirstFrame === null) {
            window.benchFirstFrame = 0;
            requestAnimationFrame(() => { window.benchFirstFrame = performance.now(); });
        }
    };
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
        const context = getContext.apply(this, args);
        if (context && !context.benchWatched) {
            context.benchWatched = true;
            for (const draw of ['drawArrays', 'drawElements', 'drawImage', 'putImageData']) {
                if (typeof context[draw] === 'function') {
                    const original = context[draw];
                    context[draw] = function (...drawArgs) { seen(); return original.apply(this, drawArgs); };
                }
            }
        }
        return context;
    };
    window.benchLateness = [];
    let due = performance.now() + 10;
    const tick = () => {
        const now = performance.now();
        window.benchLateness.push(now - due);
        due = now + 10;
        setTimeout(tick, 10);
    };
    setTimeout(tick, 10);
    window.benchKeyAt = null;
    window.addEventListener('keydown', (event) => {
        if (event.key === ' ')
            window.benchKeyAt = performance.now();
    }, true);
})();
"""


def download_sizes(folder):
    rows = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(root, name)
            data = open(path, "rb").read()
            zipped = len(gzip.compress(data, 9))
            brotli = len(subprocess.run(["brotli", "-q", "11", "-c", path], check=True, capture_output=True).stdout)
            rows.append((os.path.relpath(path, folder), len(data), zipped, brotli))
    return rows


def chromium_with_hooks():
    browser = Browser("chromium", None)
    browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": HOOKS})
    return browser


def first_frame(url):
    browser = chromium_with_hooks()
    try:
        browser.driver.get(url)
        return browser.wait("the first frame", "return window.benchFirstFrame", lambda seen: seen, 60) / 1000
    finally:
        browser.quit()


def worst_lateness_since(browser, mark):
    return max(browser.js("return window.benchLateness.slice(arguments[0])", mark), default=0.0)


def toggle_unanimated(browser):
    """"Ohne Animation fliegen" in the drawing area's menu, from the keyboard."""
    browser.focus_on("img", "Umlaufbahn")
    ActionChains(browser.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
    for _ in range(12):
        focused = browser.js("""
            const id = document.getElementById('qtcanvas').getAttribute('aria-activedescendant');
            const e = id && document.getElementById(id);
            return e ? e.getAttribute('aria-label') : null;""")
        if focused == "Ohne Animation fliegen":
            browser.keys(Keys.RETURN)
            return
        browser.keys(Keys.DOWN)
        time.sleep(0.2)
    raise RuntimeError(f"no menu item 'Ohne Animation fliegen'; the focus was last on {focused!r}")


def flights(url, rounds):
    browser = chromium_with_hooks()
    results = {"paced": [], "ratio": [], "unpaced": [], "nested": []}
    try:
        browser.driver.get(url)
        browser.wait_running()
        browser.type_altitude(800)
        step = int(browser.control("slider", "Simulationsgeschwindigkeit")["now"]) / 200
        ideal = math.ceil(period_seconds(800) / step) / PACE
        for _ in range(rounds + 1):  # the first flight warms up and is left out
            browser.focus_on("button", "Start")
            mark = len(browser.js("return window.benchLateness"))
            browser.js("""window.benchPeriodAt = null;
                const field = [...document.querySelectorAll('#qtcanvas [role=textbox]')]
                    .find((e) => e.getAttribute('aria-label') === 'Umlaufdauer');
                new MutationObserver((changes, observer) => {
                    if (field.textContent === arguments[0]) {
                        window.benchPeriodAt = performance.now();
                        observer.disconnect();
                    }
                }).observe(field, { childList: true, characterData: true, subtree: true });""", period_text(800))
            browser.keys(Keys.SPACE)
            wall = browser.wait("the period", "return window.benchPeriodAt && window.benchPeriodAt - window.benchKeyAt",
                                lambda seen: seen, FLIGHT_TIMEOUT_S) / 1000
            results["paced"].append(worst_lateness_since(browser, mark))
            results["ratio"].append(wall / ideal)
            browser.press("Löschen")
        # A Start during a flight: the inner flight shows its period, then both have ended.
        for _ in range(rounds):
            mark = len(browser.js("return window.benchLateness"))
            browser.press("Start")
            browser.wait_control("button", "Pause", lambda seen: seen["enabled"], READOUT_TIMEOUT_S, "flying")
            browser.keys(Keys.SPACE)
            browser.wait_control("button", "Pause", lambda seen: not seen["enabled"], FLIGHT_TIMEOUT_S, "both ended")
            results["nested"].append(worst_lateness_since(browser, mark))
        try:
            toggle_unanimated(browser)
        except RuntimeError as error:
            print(f"unpaced flights not measured: {error}")
            return results, ideal
        for _ in range(rounds):
            mark = len(browser.js("return window.benchLateness"))
            browser.press("Löschen")
            browser.press("Start")
            browser.wait_control("textbox", "Umlaufdauer", lambda seen: seen["text"] == period_text(800),
                                 FLIGHT_TIMEOUT_S, "the unpaced flight's period")
            results["unpaced"].append(worst_lateness_since(browser, mark))
    finally:
        browser.quit()
    return results, ideal


def main():
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5

    rows = download_sizes(folder)
    print("| file | bytes | gzip -9 | brotli -q 11 |\n|---|---|---|---|")
    for name, plain, zipped, brotli in sorted(rows, key=lambda row: -row[1]):
        print(f"| {name} | {plain:,} | {zipped:,} | {brotli:,} |")
    total = [sum(row[i] for row in rows) for i in (1, 2, 3)]
    print(f"| all | {total[0]:,} | {total[1]:,} | {total[2]:,} |")

    server = Server(folder)
    url = server.start()
    try:
        frames = [first_frame(url) for _ in range(rounds)]
        print(f"first painted frame, fresh profile: median {statistics.median(frames):.2f} s, "
              f"range {min(frames):.2f}–{max(frames):.2f} s ({rounds} rounds)")
        results, ideal = flights(url, rounds)
    finally:
        server.stop()
    print(f"paced 800 km flight: ideal {ideal:.3f} s, ratio median {statistics.median(results['ratio']):.3f}, "
          f"range {min(results['ratio']):.3f}–{max(results['ratio']):.3f}")
    for kind in ("paced", "nested", "unpaced"):
        if not results[kind]:
            continue
        print(f"page's worst lateness during a {kind} flight: median {statistics.median(results[kind]):.1f} ms, "
              f"worst {max(results[kind]):.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
