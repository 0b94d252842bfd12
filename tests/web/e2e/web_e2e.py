#!/usr/bin/python3
"""Kreisbahnen in a browser, driven from outside through WebDriver as a pupil would use it.

usage: web_e2e.py chromium|webkit FOLDER [ARTIFACTS]

FOLDER is the assembled browser folder (tools/web/assemble_page.sh), served on 127.0.0.1 by
serve.py. Under a German browser: 400 typed by keys into the altitude field, Start, the speed and
period read from the page's counterparts of the readouts and the period heard from its live
region; a Start during a flight; Pause and Weiter; Ende and the page it leaves; the server stopped
and the program started again from the service worker. In Chromium also: the controls in the
browser's accessibility tree, a finger on every button and on the slider, and the field's text
input for an iPad's on-screen keyboard. Every figure is checked against Kepler's third law.
Each wait allows for a slow machine and says what it last saw.
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
GM = 3.986e14
EARTH_RADIUS_M = 6_378_000
# Generous: the program is one large file compiled on load, and a loaded machine is many times
# slower than a quiet one. A wait that is met ends at once.
SLOW = float(os.environ.get("WEB_E2E_SLOWNESS", "1"))
LOAD_TIMEOUT_S = 120 * SLOW
READOUT_TIMEOUT_S = 30 * SLOW
FLIGHT_TIMEOUT_S = 60 * SLOW


class Failure(Exception):
    pass


def period_seconds(altitude_km):
    return round(2 * math.pi * math.sqrt((altitude_km * 1000 + EARTH_RADIUS_M) ** 3 / GM))


def period_text(altitude_km):
    seconds = period_seconds(altitude_km)
    return f"{seconds // 3600} : {seconds % 3600 // 60} : {seconds % 60}"


def spoken_period(altitude_km):
    seconds = period_seconds(altitude_km)
    parts = []
    for amount, one, many in ((seconds // 3600, "Stunde", "Stunden"), (seconds % 3600 // 60, "Minute", "Minuten"),
                              (seconds % 60, "Sekunde", "Sekunden")):
        if amount:
            parts.append(f"{amount} {one if amount == 1 else many}")
    return "Umlaufdauer " + ", ".join(parts)


def speed_text(altitude_km):
    speed = math.sqrt(GM / (altitude_km * 1000 + EARTH_RADIUS_M))
    return f" {round(speed):,} m/s  =  {round(speed * 3.6):,} km/h".replace(",", ".")


# The page's counterpart of a control, found by role and name, as a screen reader finds it.
CONTROL = """
const [role, name] = arguments;
const element = [...document.querySelectorAll('#qtcanvas [role]')]
    .find((e) => e.getAttribute('role') === role && e.getAttribute('aria-label') === name);
if (!element)
    return null;
return { text: element.textContent, now: element.getAttribute('aria-valuenow'),
         shown: !element.closest('[hidden]'), enabled: element.getAttribute('aria-disabled') !== 'true',
         place: (element.dataset.place || '').split(' ').map(Number) };
"""

FOCUS = """
const id = document.getElementById('qtcanvas').getAttribute('aria-activedescendant');
const element = id && document.getElementById(id);
return element ? [element.getAttribute('role'), element.getAttribute('aria-label')] : null;
"""

STATE = """
const shown = (id) => !document.getElementById(id).hidden;
return { loading: shown('laden'), failed: shown('fehler'), ended: shown('beendet'),
         failure: document.getElementById('fehlertext').textContent,
         heard: [...document.querySelectorAll('#ansage p')].map((p) => p.textContent),
         alert: document.getElementById('fehlermeldung').textContent };
"""


class Server:
    def __init__(self, folder):
        self.folder = folder
        self.process = None
        self.port = 0

    def start(self):
        # The same port again after a stop: the service worker belongs to the address.
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), self.folder, str(self.port)],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url:
            raise Failure("serve.py did not start")
        self.port = int(self.url.rsplit(":", 1)[1].strip("/"))
        return self.url

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
            self.process = None


class Browser:
    """One browser's WebDriver session on the page, with waits that report what they last saw. The
    page is large enough for the whole window: on a smaller one its lower buttons lie below the
    page's edge, out of a finger's reach."""

    def __init__(self, kind, artifacts):
        self.kind = kind
        self.artifacts = artifacts
        self.profile = tempfile.mkdtemp(prefix=f"kreisbahnen-{kind}-")
        if kind == "chromium":
            options = webdriver.ChromeOptions()
            options.binary_location = "/usr/bin/chromium"
            for argument in ("--headless=new", "--no-sandbox", "--lang=de-DE", "--accept-lang=de-DE",
                             "--window-size=1280,1000", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                             f"--user-data-dir={self.profile}"):
                options.add_argument(argument)
            options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
            self.driver = webdriver.Chrome(options=options, service=ChromeService("/usr/bin/chromedriver"))
        else:
            options = webdriver.WebKitGTKOptions()
            options.binary_location = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
            options.add_argument("--automation")
            self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
            self.driver.set_window_size(1280, 1000)
        self.driver.set_script_timeout(60 * SLOW)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, what, script, accept, timeout, *args):
        deadline = time.monotonic() + timeout
        seen = None
        while True:
            try:
                seen = self.js(script, *args)
            except Exception as error:  # a page being replaced answers with an error for a moment
                seen = f"(no answer: {error.__class__.__name__})"
            else:
                if accept(seen):
                    return seen
            if time.monotonic() > deadline:
                raise Failure(f"{what}: waited {timeout:.0f} s, last saw {seen!r}")
            time.sleep(0.1)

    def control(self, role, name):
        return self.js(CONTROL, role, name)

    def wait_control(self, role, name, accept, timeout, what):
        return self.wait(what, CONTROL, lambda seen: seen is not None and accept(seen), timeout, role, name)

    def wait_running(self):
        self.wait("the program's window (its Start button in the page)", CONTROL,
                  lambda seen: seen is not None and seen["shown"], LOAD_TIMEOUT_S, "button", "Start")
        state = self.js(STATE)
        if state["loading"] or state["failed"]:
            raise Failure(f"a note still lies over the program: {state}")

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def focus_on(self, role, name, at_most=30):
        """Tabs through the window until Qt's focus, as the page mirrors it, is on the control."""
        seen = []
        for _ in range(at_most):
            focused = self.js(FOCUS)
            if focused == [role, name]:
                return
            seen.append(focused)
            self.keys(Keys.TAB)
            self.wait("the focus to move", FOCUS, lambda now, before=focused: now != before or now is None, 5 * SLOW)
        raise Failure(f"no Tab reached {role} {name!r}; the focus went {seen}")

    def press(self, name):
        self.focus_on("button", name)
        self.keys(Keys.SPACE)

    def type_altitude(self, altitude):
        self.focus_on("textbox", "Höhe in km")
        # The field selects its text just after the focus has come, so that typing replaces it; a
        # hand takes longer than that from Tab to the first digit, WebDriver not.
        time.sleep(0.5)
        self.keys(str(altitude))
        self.wait_control("textbox", "Höhe in km", lambda seen: seen["text"] == str(altitude), READOUT_TIMEOUT_S,
                          f"the altitude field after typing {altitude}")

    def heard(self):
        return self.js(STATE)["heard"]

    def screenshot(self, name):
        if self.artifacts:
            self.driver.save_screenshot(os.path.join(self.artifacts, f"{self.kind}-{name}.png"))


def check_page(browser, url):
    """The start page as a school's browser loads it: German, titled, installable, then the window."""
    browser.driver.get(url)
    language = browser.js("return document.documentElement.lang")
    title = browser.driver.title
    if (language, title) != ("de", "Kreisbahnen um die Erde"):
        raise Failure(f"page language and title: {language!r}, {title!r}")
    manifest = browser.js("return fetch('manifest.webmanifest').then((r) => r.json())")
    if manifest.get("display") != "standalone" or not manifest.get("icons"):
        raise Failure(f"web manifest: {manifest}")
    browser.wait_running()
    browser.screenshot("loaded")
    return "German page, manifest standalone, window shown"


def check_flight_by_keys(browser):
    browser.type_altitude(400)
    browser.wait_control("textbox", "Geschwindigkeit", lambda seen: seen["text"] == speed_text(400), READOUT_TIMEOUT_S,
                         "the speed readout for 400 km")
    heard_before = len(browser.heard())
    browser.press("Start")
    browser.wait_control("textbox", "Umlaufdauer", lambda seen: seen["text"] == period_text(400), FLIGHT_TIMEOUT_S,
                         "the period readout after a flight at 400 km")
    browser.wait("the period in the live region", STATE,
                 lambda state: len(state["heard"]) > min(heard_before, 4) and state["heard"][-1] == spoken_period(400),
                 READOUT_TIMEOUT_S)
    browser.screenshot("after-400")
    return f"400 km: {speed_text(400).strip()}, {period_text(400)}, heard {spoken_period(400)!r}"


def flying(seen):
    return seen["enabled"] and seen["shown"]


def check_nested_start(browser):
    browser.type_altitude(800)
    browser.press("Start")
    browser.wait_control("button", "Pause", flying, READOUT_TIMEOUT_S, "Pause enabled while the first flight flies")
    # Space again on Start while the first flight flies: a flight of its own inside it.
    browser.keys(Keys.SPACE)
    browser.wait_control("textbox", "Umlaufdauer", lambda seen: seen["text"] == period_text(800), FLIGHT_TIMEOUT_S,
                         "the inner flight's period")
    browser.wait_control("button", "Pause", lambda seen: not seen["enabled"], FLIGHT_TIMEOUT_S,
                         "both flights ended (Pause disabled)")
    state = browser.js(STATE)
    if state["failed"] or state["ended"]:
        raise Failure(f"the page after a Start during a flight: {state}")
    return f"Start during a flight: {period_text(800)} shown, the program goes on"


def check_pause(browser):
    # Geostationary: a flight long enough to hold and to look at.
    browser.type_altitude(35786)
    browser.press("Start")
    browser.wait_control("button", "Pause", flying, READOUT_TIMEOUT_S, "Pause enabled while flying")
    browser.press("Pause")
    held = browser.wait_control("button", "Weiter", lambda seen: seen["shown"], READOUT_TIMEOUT_S,
                                "Pause turned into Weiter")
    # The hold begins at the flight's next step, and the frame after it may still show that step.
    time.sleep(0.5)
    clock = browser.control("textbox", "Flugzeit")["text"]
    time.sleep(1.5)
    clock_later = browser.control("textbox", "Flugzeit")["text"]
    if clock != clock_later or not clock:
        raise Failure(f"the flight clock while held: {clock!r}, then {clock_later!r}")
    browser.keys(Keys.SPACE)
    browser.wait_control("textbox", "Flugzeit", lambda seen: seen["text"] != clock, READOUT_TIMEOUT_S,
                         "the flight clock running again after Weiter")
    browser.press("Löschen")
    browser.wait_control("button", "Pause", lambda seen: not seen["enabled"], READOUT_TIMEOUT_S,
                         "the flight stopped by Löschen")
    if held["enabled"] is False:
        raise Failure("Weiter disabled while held")
    return f"Pause held the clock at {clock!r}, Weiter went on, Löschen stopped"


def check_error_sentence(browser, url):
    """A pasted word in the altitude field: the error box's sentence reaches the page's alert."""
    browser.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": url.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    browser.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.clipboard.writeText('abc').then(() => done(true), (error) => done(String(error)));""")
    browser.focus_on("textbox", "Höhe in km")
    # The browser's paste event brings the text to Qt's clipboard (the field's key filter refuses
    # Ctrl+V itself, as on the desktop); Shift+Insert then pastes it.
    ActionChains(browser.driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    time.sleep(0.5)
    ActionChains(browser.driver).key_down(Keys.SHIFT).send_keys(Keys.INSERT).key_up(Keys.SHIFT).perform()
    sentence = "'abc' ist kein gültiger Gleitkommawert."
    browser.wait("the error sentence in the page's alert", STATE, lambda state: state["alert"] == sentence,
                 READOUT_TIMEOUT_S)
    browser.keys(Keys.RETURN)
    browser.wait("the error box closed by Return", CONTROL, lambda seen: seen is None or not seen["shown"],
                 READOUT_TIMEOUT_S, "button", "OK")
    return f"alert: {sentence!r}"


def check_keys_after_box(browser):
    """As on the desktop, the keyboard goes on in the window once the box is closed."""
    browser.focus_on("button", "Start")
    return "Tab reaches Start after the box"


def check_keys_after_measurements(browser):
    """The Messreihe opened and closed from the keyboard: the keys are the main window's again."""
    browser.press("Messreihe")
    browser.wait_control("button", "Tabelle kopieren", lambda seen: seen["shown"], READOUT_TIMEOUT_S,
                         "the Messreihe window after Space on Messreihe")
    browser.keys(Keys.ESCAPE)
    browser.wait("the Messreihe closed by Escape", CONTROL, lambda seen: seen is None or not seen["shown"],
                 READOUT_TIMEOUT_S, "button", "Tabelle kopieren")
    browser.focus_on("button", "Start")
    return "Tab reaches Start after the Messreihe"


def check_ende(browser):
    browser.press("Ende")
    browser.wait("the ended page", STATE, lambda state: state["ended"], READOUT_TIMEOUT_S)
    # The program winds down behind the page: it must end, not crash and replace the page.
    time.sleep(3)
    state = browser.js(STATE)
    heading = browser.js("return document.querySelector('#beendet h1').textContent")
    canvas_hidden = browser.js("return document.getElementById('qtcanvas').hidden")
    if heading != "Kreisbahnen ist beendet." or not canvas_hidden or state["failed"]:
        raise Failure(f"after Ende: heading {heading!r}, canvas hidden {canvas_hidden}, {state}")
    browser.screenshot("ended")
    return f"Ende: {heading!r}"


def check_offline(browser, server):
    worker = browser.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.serviceWorker.ready
            .then((registration) => caches.keys().then((names) => done([registration.active.state, names])))
            .catch((error) => done(String(error)));
    """)
    if not isinstance(worker, list) or worker[0] != "activated" or not any(n.startswith("kreisbahnen-") for n in worker[1]):
        raise Failure(f"the service worker before going offline: {worker}")
    server.stop()
    # "Kreisbahnen neu starten" on the ended page (or "Seite neu laden" where Ende failed, which that
    # check reports), with no server: only the worker can answer.
    again = "neustart" if browser.js(STATE)["ended"] else "nochmal"
    browser.driver.find_element("id", again).click()
    browser.wait_running()
    browser.wait_control("textbox", "Geschwindigkeit", lambda seen: seen["text"] == speed_text(800), READOUT_TIMEOUT_S,
                         "the speed readout after starting again offline")
    return f"offline: started again from the worker's cache {worker[1]}"


def check_accessibility_tree(browser):
    """What Chromium hands a screen reader: the controls by name and role, values, and the focus."""
    browser.focus_on("button", "Start")
    tree = browser.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    found = {}
    for node in tree:
        role = node.get("role", {}).get("value")
        name = node.get("name", {}).get("value")
        value = node.get("value", {}).get("value")
        if name:
            found.setdefault((role, name), value)
    wanted = [("button", "Start"), ("button", "Ende"), ("button", "INFO"), ("button", "Löschen"),
              ("slider", "Höhe in km"), ("textbox", "Höhe in km"), ("textbox", "Geschwindigkeit"),
              ("slider", "Simulationsgeschwindigkeit")]
    missing = [control for control in wanted if control not in found]
    if missing:
        raise Failure(f"not in Chromium's accessibility tree: {missing}; it holds {sorted(found)[:60]}")
    canvas = next(node for node in tree if node.get("role", {}).get("value") == "application")
    related = [p for p in canvas.get("properties", []) if p["name"] == "activedescendant"]
    target = related[0]["value"]["relatedNodes"][0] if related else None
    focused = next((node for node in tree if target and node.get("backendDOMNodeId") == target["backendDOMNodeId"]),
                   None)
    if not focused or focused.get("name", {}).get("value") != "Start":
        raise Failure(f"the canvas's active descendant: {related}")
    slider = found[("slider", "Höhe in km")]
    return f"accessibility tree: {len(wanted)} controls named, the height slider at {slider}, focus on Start"


def touch(browser, kind, x, y):
    browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [] if kind == "touchEnd" else [{"x": x, "y": y}]})


def tap(browser, role, name):
    seen = browser.wait_control(role, name, lambda seen: seen["shown"] and seen["place"][2] > 0, READOUT_TIMEOUT_S,
                                f"{name} on screen")
    x, y, width, height = seen["place"]
    touch(browser, "touchStart", x + width / 2, y + height / 2)
    touch(browser, "touchEnd", x + width / 2, y + height / 2)


def check_touch(browser):
    """A finger on the slider and on every button, as on a tablet."""
    browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    done = []
    slider = browser.control("slider", "Höhe in km")
    x, y, width, height = slider["place"]
    before = slider["now"]
    # A finger down near the slider's left end and drawn to the right: the height follows.
    touch(browser, "touchStart", x + width * 0.1, y + height / 2)
    for share in (0.2, 0.35, 0.5):
        touch(browser, "touchMove", x + width * share, y + height / 2)
        time.sleep(0.05)
    touch(browser, "touchEnd", x + width * 0.5, y + height / 2)
    moved = browser.wait_control("slider", "Höhe in km", lambda seen: seen["now"] != before, READOUT_TIMEOUT_S,
                                 "the height slider after a finger drew it")
    field = browser.control("textbox", "Höhe in km")["text"]
    if field != moved["now"]:
        raise Failure(f"the field {field!r} does not follow the slider at {moved['now']!r}")
    done.append(f"slider {before} → {moved['now']} km")

    tap(browser, "button", "Start")
    browser.wait_control("button", "Pause", flying, READOUT_TIMEOUT_S, "a flight after Start was tapped")
    tap(browser, "button", "Pause")
    browser.wait_control("button", "Weiter", lambda seen: seen["shown"], READOUT_TIMEOUT_S, "Weiter after a tap")
    tap(browser, "button", "Weiter")
    browser.wait_control("button", "Pause", lambda seen: seen["shown"], READOUT_TIMEOUT_S, "Pause after a tap on Weiter")
    tap(browser, "button", "Löschen")
    browser.wait_control("textbox", "Geschwindigkeit", lambda seen: seen["text"] == "", READOUT_TIMEOUT_S,
                         "the readouts cleared by a tap on Löschen")
    tap(browser, "button", "INFO")
    browser.wait_control("button", "Infobox schließen", lambda seen: seen["shown"], READOUT_TIMEOUT_S,
                         "the info box after a tap on INFO")
    tap(browser, "button", "Infobox schließen")
    # A hidden box's controls are hidden or gone from the page.
    browser.wait("the info box closed by a tap", CONTROL, lambda seen: seen is None or not seen["shown"],
                 READOUT_TIMEOUT_S, "button", "Infobox schließen")
    tap(browser, "button", "Messreihe")
    browser.wait_control("button", "Tabelle kopieren", lambda seen: seen["shown"], READOUT_TIMEOUT_S,
                         "the Messreihe window after a tap")
    done.append("Start, Pause, Weiter, Löschen, INFO, Infobox schließen, Messreihe by taps")
    browser.screenshot("touch")
    # Escape closes the Messreihe, and the keys are the main window's again.
    browser.keys(Keys.ESCAPE)
    browser.wait("the Messreihe closed by Escape", CONTROL, lambda seen: seen is None or not seen["shown"],
                 READOUT_TIMEOUT_S, "button", "Tabelle kopieren")
    return "touch: " + "; ".join(done)


def within_page(seen, height):
    top, bottom = seen["place"][1], seen["place"][1] + seen["place"][3]
    return seen["shown"] and top >= 0 and bottom <= height


def check_small_page(url):
    """A Chromebook's or an iPad's page in landscape, lower than the window's content: the window's
    scroll bar, drawn by a finger, brings Pause and Messreihe into the page, and a tap reaches them."""
    width, height = 1280, 757
    browser = Browser("chromium", None)
    try:
        browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.driver.get(url)
        browser.wait_running()
        below = browser.control("button", "Messreihe")
        if within_page(below, height):
            raise Failure(f"Messreihe already within a {height} px page: {below}; the check shows nothing")
        bar = browser.wait("the window's scroll bar", """
            return [...document.querySelectorAll('#qtcanvas [role=slider]')]
                .map((e) => (e.dataset.place || '').split(' ').map(Number))
                .find((p) => p[3] > p[2] * 10) || null;""", lambda seen: seen is not None, READOUT_TIMEOUT_S)
        x, y, bar_width, _ = bar
        # The finger on the handle at the bar's top, drawn down to the page's lower edge.
        touch(browser, "touchStart", x + bar_width / 2, y + bar_width * 2)
        for target in range(int(y + bar_width * 2) + 60, height - 10, 60):
            touch(browser, "touchMove", x + bar_width / 2, target)
            time.sleep(0.05)
        touch(browser, "touchMove", x + bar_width / 2, height - 10)
        touch(browser, "touchEnd", x + bar_width / 2, height - 10)
        for name in ("Pause", "Messreihe"):
            browser.wait_control("button", name, lambda seen: within_page(seen, height), READOUT_TIMEOUT_S,
                                 f"{name} within the {height} px page after the scroll bar was drawn")
        tap(browser, "button", "Messreihe")
        browser.wait_control("button", "Tabelle kopieren", lambda seen: seen["shown"], READOUT_TIMEOUT_S,
                             "the Messreihe window after a tap in the scrolled window")
        return f"{width} × {height} page: the scroll bar drawn by a finger, Pause and Messreihe in reach, Messreihe tapped"
    finally:
        browser.quit()


def check_ipad_keyboard(url):
    """What Qt 6.4 does where the browser says it runs on an iPad: a tap on the altitude field
    focuses a text input, which is what opens Safari's on-screen keyboard, and the keys typed
    there reach the field."""
    browser = Browser("chromium", None)
    try:
        browser.driver.execute_cdp_cmd("Emulation.setUserAgentOverride", {
            "userAgent": "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                         "Version/17.0 Safari/605.1.15", "platform": "MacIntel", "acceptLanguage": "de-DE"})
        browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.driver.get(url)
        browser.wait_running()
        tap(browser, "textbox", "Höhe in km")
        focused = browser.wait("a text input focused by the tap", """
            const e = document.activeElement;
            return e ? [e.tagName, e.type || '', Boolean(e.closest('#qtcanvas'))] : null;""",
                               lambda seen: seen and seen[0] == "INPUT", READOUT_TIMEOUT_S)
        return f"iPad-like tap on the field: {focused[0]} type={focused[1]} focused (the on-screen keyboard's cue)"
    finally:
        browser.quit()


def run(kind, folder, artifacts):
    server = Server(folder)
    url = server.start()
    results, failed = [], []
    try:
        browser = Browser(kind, artifacts)
    except Exception:
        server.stop()
        raise
    checks = [("page", lambda: check_page(browser, url)),
              ("flight by keys", lambda: check_flight_by_keys(browser)),
              ("nested Start", lambda: check_nested_start(browser)),
              ("Pause", lambda: check_pause(browser))]
    if kind == "chromium":
        checks.append(("accessibility tree", lambda: check_accessibility_tree(browser)))
    checks += [("keys after the Messreihe", lambda: check_keys_after_measurements(browser)),
               ("Ende", lambda: check_ende(browser)),
               ("offline", lambda: check_offline(browser, server))]
    if kind == "chromium":
        checks.append(("touch", lambda: check_touch(browser)))
        # Last, since the pasted word stays in the field.
        checks.append(("error sentence", lambda: check_error_sentence(browser, url)))
        checks.append(("keys after the error box", lambda: check_keys_after_box(browser)))
    try:
        for name, check in checks:
            try:
                results.append(f"PASS {kind} {name}: {check()}")
            except Exception as error:  # report each check and go on where the page still stands
                detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
                failed.append(name)
                results.append(f"FAIL {kind} {name}: {detail}")
                browser.screenshot(f"failed-{name.replace(' ', '-')}")
                if name == "page":
                    break
            print(results[-1], flush=True)
    finally:
        if kind == "chromium" and artifacts:
            with open(os.path.join(artifacts, "chromium-console.json"), "w") as log:
                json.dump(browser.driver.get_log("browser"), log, indent=1)
        browser.quit()
        server.stop()
    if kind == "chromium":
        server = Server(folder)
        url = server.start()
        try:
            for name, check in (("iPad keyboard", check_ipad_keyboard), ("small page", check_small_page)):
                try:
                    results.append(f"PASS chromium {name}: {check(url)}")
                except Exception as error:
                    failed.append(name)
                    results.append(f"FAIL chromium {name}: {error}")
                print(results[-1], flush=True)
        finally:
            server.stop()
    return failed


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("chromium", "webkit"):
        print(__doc__, file=sys.stderr)
        return 2
    artifacts = sys.argv[3] if len(sys.argv) > 3 else None
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
    failed = run(sys.argv[1], os.path.abspath(sys.argv[2]), artifacts)
    print(f"{sys.argv[1]}: {'all checks passed' if not failed else 'failed: ' + ', '.join(failed)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
