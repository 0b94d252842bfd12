#!/usr/bin/python3
"""Drives the real Kreisbahnen window as a user with a screen reader would.

usage: drive_kreisbahnen.py PATH_TO_KREISBAHNEN

Needs an X server in DISPLAY, a session bus and the accessibility bus (run_e2e.sh sets them up).
It finds the controls through the accessibility tree, types and clicks with real X events
(xdotool), pastes through the clipboard (xclip) and checks the drawing on screenshots (import).
Screenshots and the program's output are kept in $E2E_ARTIFACTS.
"""

import math
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

import x11_window

WINDOW_TITLE = "Kreisbahnen um die Erde "
APPLICATION_TITLE = "kreisbahnen"
BACKGROUND_PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "earth.png")

GM = 3.986e14
EARTH_RADIUS_M = 6_378_000
PIXELS_PER_METRE = 8e-6
ORIGIN_COLUMN, ORIGIN_ROW = 400, 399
AREA_SIDE = 800

# Where the info box lies over the drawing area, in the area's pixels: columns 16 to 784, rows 16 to
# 472 (the box at 24, 24 in the window, 769 x 457; the area at 8, 8).
INFO_BOX = (16, 16, 769, 457)

# The window restored from its maximised start: its place and outer size, frame included.
DESIGNED_BOUNDS = (168, 254, 1126, 987)

WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
GREY = (96, 96, 96)

# Generous bounds: under the sanitizers the program is many times slower than the ~1.5 s of a run.
START_TIMEOUT_S = 60
READOUT_TIMEOUT_S = 20
RUN_TIMEOUT_S = 120
EXIT_TIMEOUT_S = 60

ARTIFACTS = os.environ.get("E2E_ARTIFACTS") or tempfile.mkdtemp(prefix="kreisbahnen-e2e-")


class StepFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def wait_until(probe, accept, timeout_s, what):
    """Polls probe() until accept(value) holds; fails with the last value seen after timeout_s."""
    deadline = time.monotonic() + timeout_s
    while True:
        try:
            value = probe()
        except StepFailed:
            raise
        except Exception as error:
            # Windows opening or closing can take an object away between listing and reading it
            # ("No such object path"), and the registry may still be starting: read again.
            value = error
        else:
            if accept(value):
                return value
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: not within {timeout_s} s; last seen: {value!r}")
        time.sleep(0.05)


def run(*command):
    # Bounded as every wait here: a tool that hangs fails the step instead of the whole test's timeout.
    return subprocess.run(command, capture_output=True, check=True, timeout=60).stdout


# The program's own expectations, worked out independently of its code.

def orbit_radius_m(altitude_km):
    return altitude_km * 1000 + EARTH_RADIUS_M


def speed_text(altitude_km):
    # Python's round() rounds ties to even, as the program does; en_US groups with ",".
    speed = math.sqrt(GM / orbit_radius_m(altitude_km))
    return f" {round(speed):,} m/s  =  {round(speed * 3.6):,} km/h"


def period_text(altitude_km):
    # Kepler's third law; the program's estimate lies within a millisecond of it.
    seconds = round(2 * math.pi * math.sqrt(orbit_radius_m(altitude_km) ** 3 / GM))
    return f"{seconds // 3600} : {seconds % 3600 // 60} : {seconds % 60}"


def marker_row(altitude_km):
    return ORIGIN_ROW - round(orbit_radius_m(altitude_km) * PIXELS_PER_METRE)


def start_marker(altitude_km):
    """The 4x4 ring around the start point (top of the circle): {(column, row): colour}."""
    cy = marker_row(altitude_km)
    ring = [(399, cy - 2), (400, cy - 2), (398, cy - 1), (401, cy - 1),
            (398, cy), (401, cy), (399, cy + 1), (400, cy + 1)]
    inside = [(399, cy - 1), (400, cy - 1), (399, cy), (400, cy)]
    return {**{p: WHITE for p in ring}, **{p: GREY for p in inside}}


# Pictures: a PPM (P6) dump of an image, read through ImageMagick (by its full path: a convert earlier on the PATH may be another program).

class Picture:
    def __init__(self, path):
        data = run("/usr/bin/convert", path, "-depth", "8", "ppm:-")
        magic, width, height, maximum, pixels = data.split(maxsplit=4)
        check(magic == b"P6" and maximum == b"255", f"unexpected picture format of {path}")
        self.width, self.height = int(width), int(height)
        self.pixels = pixels
        self.path = path

    def pixel(self, column, row):
        start = (row * self.width + column) * 3
        return tuple(self.pixels[start:start + 3])

    def row_bytes(self, column, row, count):
        start = (row * self.width + column) * 3
        return self.pixels[start:start + count * 3]


def screenshot(name):
    path = os.path.join(ARTIFACTS, name)
    run("import", "-window", "root", path)
    return Picture(path)


class DrawingArea:
    """The drawing area as seen on screen, compared with its background picture."""

    def __init__(self, screen, origin, background):
        self.screen, self.origin, self.background = screen, origin, background

    def pixel(self, column, row):
        return self.screen.pixel(self.origin[0] + column, self.origin[1] + row)

    def changed_pixels(self):
        """{(column, row): colour} of every pixel that differs from the background picture."""
        changed = {}
        for row in range(AREA_SIDE):
            shown = self.screen.row_bytes(self.origin[0], self.origin[1] + row, AREA_SIDE)
            if shown == self.background.row_bytes(0, row, AREA_SIDE):
                continue
            for column in range(AREA_SIDE):
                colour = self.pixel(column, row)
                if colour != self.background.pixel(column, row):
                    changed[(column, row)] = colour
        return changed


def wait_for_drawing(name, area_origin, background, problems_of, what):
    """Takes screenshots until problems_of(area) finds nothing: painting lags behind the readouts."""
    last_problems = []

    def probe():
        nonlocal last_problems
        area = DrawingArea(screenshot(name), area_origin, background)
        last_problems = problems_of(area)
        return last_problems

    try:
        wait_until(probe, lambda problems: not problems, READOUT_TIMEOUT_S, what)
    except StepFailed:
        shown = "; ".join(last_problems[:8])
        raise StepFailed(f"{what} (screenshot {os.path.join(ARTIFACTS, name)}): {shown}") from None


def marker_problems(area, altitude_km):
    """Everything that differs from the background plus exactly this altitude's start marker."""
    expected = start_marker(altitude_km)
    problems = [f"({c},{r}) is {area.pixel(c, r)}, expected {colour}"
                for (c, r), colour in expected.items() if area.pixel(c, r) != colour]
    problems += [f"({c},{r}) changed to {colour} outside the marker"
                 for (c, r), colour in sorted(area.changed_pixels().items()) if (c, r) not in expected]
    return problems


def trace_problems(area, altitude_km):
    radius = orbit_radius_m(altitude_km) * PIXELS_PER_METRE
    cy = marker_row(altitude_km)
    problems = []
    # Points all round the circle, each with one pixel of play for the rasterisation.
    for degrees in range(0, 360, 30):
        angle = math.radians(degrees)
        column = ORIGIN_COLUMN + round(radius * math.cos(angle))
        row = ORIGIN_ROW - round(radius * math.sin(angle))
        near = [area.pixel(column + dc, row + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)]
        if YELLOW not in near:
            problems.append(f"no trace pixel near ({column},{row}) at {degrees} degrees")
    # The trace crosses the marker's lower middle row; white above and below it, grey inside.
    expected = start_marker(altitude_km)
    expected.update({(column, cy): YELLOW for column in range(398, 402)})
    problems += [f"marker pixel ({c},{r}) is {area.pixel(c, r)}, expected {colour}"
                 for (c, r), colour in expected.items() if area.pixel(c, r) != colour]
    # Nothing else drawn: every other change is a yellow pixel on the circle.
    for (c, r), colour in sorted(area.changed_pixels().items()):
        if (c, r) in expected:
            continue
        distance = math.hypot(c - ORIGIN_COLUMN, ORIGIN_ROW - r)
        if colour != YELLOW or abs(distance - radius) > 1.5:
            problems.append(f"({c},{r}) changed to {colour}, {distance:.1f} px from the centre")
    return problems


def under_info_box(column, row):
    left, top, width, height = INFO_BOX
    return left <= column < left + width and top <= row < top + height


def trace_outside_info_box_problems(area, altitude_km):
    """The trace where the info box did not cover the area, and nothing at all where it did."""
    radius = orbit_radius_m(altitude_km) * PIXELS_PER_METRE
    changed = area.changed_pixels()
    problems = [f"({c},{r}) under the closed info box is {colour}"
                for (c, r), colour in sorted(changed.items()) if under_info_box(c, r)]
    outside = 0
    for degrees in range(0, 360, 10):
        angle = math.radians(degrees)
        column = ORIGIN_COLUMN + round(radius * math.cos(angle))
        row = ORIGIN_ROW - round(radius * math.sin(angle))
        # One pixel of play for the rasterisation, so keep clear of the box's edge by two.
        if any(under_info_box(column + dc, row + dr) for dc in (-2, 2) for dr in (-2, 2)):
            continue
        outside += 1
        near = [area.pixel(column + dc, row + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)]
        if YELLOW not in near:
            problems.append(f"no trace pixel near ({column},{row}) at {degrees} degrees, outside the box")
    check(outside > 0, f"the {altitude_km} km circle never leaves the info box's place: choose a higher orbit")
    for (c, r), colour in sorted(changed.items()):
        distance = math.hypot(c - ORIGIN_COLUMN, ORIGIN_ROW - r)
        if not under_info_box(c, r) and (colour != YELLOW or abs(distance - radius) > 1.5):
            problems.append(f"({c},{r}) changed to {colour}, {distance:.1f} px from the centre")
    return problems


def cpu_seconds(pid):
    """User and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        # The command name in parentheses may hold blanks: count the fields after it.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds=1.0):
    """The share of one core the process used over the next few seconds."""
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds


# Accessibility tree and real input.

def find_application(program):
    pid = program.pid

    def probe():
        check(program.poll() is None, f"the program ended at once with exit code {program.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        return next((app for app in desktop if app is not None and app.get_process_id() == pid), None)

    return wait_until(probe, lambda app: app is not None, START_TIMEOUT_S,
                      f"the program (pid {pid}) on the accessibility bus")


def find(root, role, name):
    found = pyatspi.findDescendant(root, lambda a: a.getRoleName() == role and a.name == name)
    check(found is not None, f"no {role} named {name!r} in the accessibility tree")
    return found


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def centre_of(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(extents.width > 0 and extents.height > 0, f"{accessible.name!r} has no place on the screen")
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(accessible):
    x, y = centre_of(accessible)
    # "mousemove --sync" waits for the pointer to move, so it stalls when the pointer is there already.
    location = dict(field.split(":") for field in run("xdotool", "getmouselocation").decode().split())
    if (int(location["x"]), int(location["y"])) != (x, y):
        run("xdotool", "mousemove", "--sync", str(x), str(y))
    run("xdotool", "click", "1")


def keys(*names):
    run("xdotool", "key", "--delay", "20", *names)


def wait_for_text(accessible, expected, timeout_s, what):
    return wait_until(lambda: text_of(accessible), lambda text: text == expected, timeout_s, what)


class Driver:
    # The locale the program starts under; the checked texts are written for it.
    LANG = "en_US.UTF-8"

    def __init__(self, binary):
        self.binary = binary
        self.program = None
        self.log = None
        self.clipboard_owner = None
        self.background = Picture(BACKGROUND_PICTURE)

    def start_program(self):
        # Nothing inherited may change the locale, the platform or the scale the checks assume.
        env = {k: v for k, v in os.environ.items()
               if not (k.startswith(("LC_", "QT_")) or k == "LANGUAGE")}
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG=self.LANG, QT_QPA_PLATFORM="xcb")
        self.log = open(os.path.join(ARTIFACTS, "kreisbahnen.log"), "wb")
        self.program = subprocess.Popen([self.binary], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def start_and_find_window(self):
        """Starts the program; returns its main window once the accessibility tree shows it."""
        self.start_program()
        application = find_application(self.program)
        return wait_until(
            lambda: next((w for w in application if w.name == WINDOW_TITLE), None),
            lambda window: window is not None, START_TIMEOUT_S, f"a window titled {WINDOW_TITLE!r}")

    def stop_everything(self):
        for process in (self.clipboard_owner, self.program):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if self.log is not None:
            self.log.close()

    # The steps, in the order a user takes them.

    def find_controls(self):
        self.window = self.start_and_find_window()
        self.altitude = find(self.window, "text", "Höhe in km")
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        self.start = find(self.window, "push button", "Start")
        self.clear = find(self.window, "push button", "Löschen")
        self.end = find(self.window, "push button", "Ende")
        drawing = pyatspi.findDescendant(self.window, lambda a: a.name == "Umlaufbahn")
        check(drawing is not None, "no drawing area named 'Umlaufbahn' in the accessibility tree")
        extents = drawing.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check((extents.width, extents.height) == (AREA_SIDE, AREA_SIDE),
              f"the drawing area is {extents.width}x{extents.height}, expected {AREA_SIDE}x{AREA_SIDE}")
        self.area_origin = (extents.x, extents.y)
        # As on a desktop, the window manager maximises the window; the drawing area keeps its place
        # in the client area, wherever the frame puts that on the screen.
        state = wait_until(lambda: x11_window.state_of(self.program.pid, WINDOW_TITLE),
                           lambda state: state is not None and state.fills_work_area, START_TIMEOUT_S,
                           "the window maximised to the screen's work area")
        client = state.client
        check(self.area_origin == (client.x + 8, client.y + 8),
              f"the drawing area is at {self.area_origin}, expected 8 pixels into the client area at {client}")
        # The client area is larger than the controls: no scroll bars beside the two sliders.
        showing = pyatspi.findAllDescendants(self.window, lambda a: a.getRoleName() == "scroll bar"
                                             and a.getState().contains(pyatspi.STATE_SHOWING))
        check(sorted(bar.name for bar in showing) == ["Höhe in km", "Simulationsgeschwindigkeit"],
              f"showing scroll bars: {[bar.name for bar in showing]!r}, expected only the two sliders")
        return f"window maximised, client area {client.width}x{client.height} at ({client.x}, {client.y}), " \
               f"drawing area at {self.area_origin}"

    def readouts_at_start(self):
        wait_for_text(self.speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        check(text_of(self.period) == "", f"period readout at start is {text_of(self.period)!r}, expected empty")
        return repr(speed_text(800))

    def type_altitude(self, altitude_km):
        click(self.altitude)
        keys("End")
        keys(*["BackSpace"] * len(text_of(self.altitude)))
        # An emptied field reads "0".
        wait_for_text(self.altitude, "0", READOUT_TIMEOUT_S, "altitude field after clearing it")
        run("xdotool", "type", "--delay", "50", str(altitude_km))
        wait_for_text(self.altitude, str(altitude_km), READOUT_TIMEOUT_S, "altitude field after typing")
        wait_for_text(self.speed, speed_text(altitude_km), READOUT_TIMEOUT_S,
                      f"speed readout for {altitude_km} km")
        wait_for_drawing(f"setup_{altitude_km}km.png", self.area_origin, self.background,
                         lambda area: marker_problems(area, altitude_km),
                         f"start marker of {altitude_km} km alone on the background")
        return f"{speed_text(altitude_km)!r}, marker at row {marker_row(altitude_km)}"

    def fly_once_round(self):
        click(self.start)
        wait_for_text(self.period, "1 : 40 : 52", RUN_TIMEOUT_S, "period readout after a run at 800 km")
        wait_for_drawing("after_run.png", self.area_origin, self.background,
                         lambda area: trace_problems(area, 800),
                         "yellow trace on the 800 km circle and the start marker")
        return f"period '1 : 40 : 52', trace checked on {os.path.join(ARTIFACTS, 'after_run.png')}"

    def clear_all(self):
        click(self.clear)
        wait_for_text(self.speed, "", READOUT_TIMEOUT_S, "speed readout after Löschen")
        wait_for_text(self.period, "", READOUT_TIMEOUT_S, "period readout after Löschen")
        wait_for_drawing("after_clear.png", self.area_origin, self.background,
                         lambda area: [f"({c},{r}) is still {colour}"
                                       for (c, r), colour in sorted(area.changed_pixels().items())],
                         "drawing area back to its bare background")
        return "readouts empty, drawing erased"

    def paste_into_altitude(self, text):
        """Pastes as a user does: the text on the clipboard, the field's text selected, Shift+Insert."""
        if self.clipboard_owner is not None and self.clipboard_owner.poll() is None:
            self.clipboard_owner.terminate()
            self.clipboard_owner.wait(timeout=10)
        self.clipboard_owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
        self.clipboard_owner.stdin.write(text.encode())
        self.clipboard_owner.stdin.close()
        wait_until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                          capture_output=True, timeout=10).stdout,
                   lambda pasted: pasted == text.encode(), READOUT_TIMEOUT_S, f"{text!r} on the clipboard")
        click(self.altitude)
        keys("End", "shift+Home", "shift+Insert")

    def open_boxes(self):
        application = find_application(self.program)
        return [w for w in application if w.getRoleName() in ("alert", "dialog")]

    def close_error_box(self, message, screenshot_name, what):
        """Waits for the error box, checks it and presses its OK button."""
        box = wait_until(lambda: next(iter(self.open_boxes()), None), lambda found: found is not None,
                         READOUT_TIMEOUT_S, what)
        screenshot(screenshot_name)
        check(box.name == APPLICATION_TITLE, f"error box caption is {box.name!r}, expected {APPLICATION_TITLE!r}")
        labels = pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "label" and a.name)
        check(message in [label.name for label in labels],
              f"error box labels are {[label.name for label in labels]!r}, expected one reading {message!r}")
        buttons = pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "push button")
        check([button.name for button in buttons] == ["OK"],
              f"error box buttons are {[button.name for button in buttons]!r}, expected only 'OK'")
        actions = buttons[0].queryAction()
        press = next((i for i in range(actions.nActions) if actions.getName(i).lower() == "press"), None)
        check(press is not None, "the OK button offers no 'Press' action")
        actions.doAction(press)

        def gone():
            # Another box may follow at once: wait for this one alone to go.
            try:
                state = box.getState()
            except Exception:
                return True
            return state.contains(pyatspi.STATE_DEFUNCT) or not state.contains(pyatspi.STATE_SHOWING)

        wait_until(gone, bool, READOUT_TIMEOUT_S, "error box closed by its OK button")

    def paste_bad_text(self):
        self.paste_into_altitude("abc")
        # The sentence marked left to right, the pasted text quoted as a directional isolate.
        message = "\u200e'\u2068abc\u2069' ist kein gültiger Gleitkommawert."
        self.close_error_box(message, "error_box.png", "an error box after pasting 'abc'")
        return repr(message)

    def dead_keys_type_nothing(self):
        # A German keyboard: its dead keys reach the field as text committed by the input method.
        run("setxkbmap", "de")
        try:
            click(self.altitude)
            keys("End", "dead_acute", "e", "dead_circumflex", "space", "dead_grave", "a")
            # A digit after them: once it shows, every key before it has been handled.
            keys("5")
            wait_for_text(self.altitude, "8005", READOUT_TIMEOUT_S, "altitude field after é, ^, à and 5")
            check(not self.open_boxes(), "an error box opened after the dead keys")
            keys("BackSpace")
            wait_for_text(self.altitude, "800", READOUT_TIMEOUT_S, "altitude field after a backspace")
        finally:
            run("setxkbmap", "us")
        return "'800' after ´ e, ^ space, ` a; no error box"

    def info_box_keeps_its_part_clear(self):
        altitude_km = 5000
        self.type_altitude(altitude_km)
        click(find(self.window, "push button", "INFO"))
        close = wait_until(
            lambda: pyatspi.findDescendant(self.window, lambda a: a.getRoleName() == "push button"
                                           and a.name == "Infobox schließen"
                                           and a.getState().contains(pyatspi.STATE_SHOWING)),
            lambda found: found is not None, READOUT_TIMEOUT_S, "the info box with its close button")
        click(self.start)
        wait_for_text(self.period, period_text(altitude_km), RUN_TIMEOUT_S,
                      f"period readout after a run at {altitude_km} km under the info box")
        click(close)
        wait_for_drawing("info_box_closed.png", self.area_origin, self.background,
                         lambda area: trace_outside_info_box_problems(area, altitude_km),
                         "the trace outside the closed info box's place and the bare background inside it")
        return f"checked on {os.path.join(ARTIFACTS, 'info_box_closed.png')}"

    def failed_setup_ends_the_run(self):
        # A long run: 800 km at the slow end of the speed slider, 121,045 steps.
        self.type_altitude(800)
        slider = find(self.window, "scroll bar", "Simulationsgeschwindigkeit")
        click(slider)
        keys("Home")
        wait_until(lambda: slider.queryValue().currentValue, lambda value: value == 10, READOUT_TIMEOUT_S,
                   "the speed slider at its slow end")
        click(self.start)
        pid = self.program.pid
        wait_until(lambda: cpu_share(pid), lambda share: share > 0.2, READOUT_TIMEOUT_S, "the run under way")
        self.paste_into_altitude("-6378")
        message = "Gleitkommadivision durch Null."
        self.close_error_box(message, "failed_setup_box.png", "an error box after pasting '-6378' during the run")
        # The next step of the run divides by zero as well, and that ends the run.
        self.close_error_box(message, "failed_step_box.png", "a second error box from the run's next step")
        check(text_of(self.period) == "", f"period readout after the failed run is {text_of(self.period)!r}")
        share = wait_until(lambda: cpu_share(pid), lambda share: share < 0.1, READOUT_TIMEOUT_S,
                           "the program idle after the failed run")
        return f"two boxes {message!r}, no period, the program idle ({share:.0%} of a core)"

    def restored_to_designed_bounds(self):
        pid = self.program.pid

        def outer():
            state = x11_window.state_of(pid, WINDOW_TITLE)
            left, right, top, bottom = state.frame
            client = state.client
            return state, (client.x - left, client.y - top, client.width + left + right,
                           client.height + top + bottom)

        state, _ = outer()
        check(state.maximised, "the window is not maximised before the restore")
        # A double click on the title bar restores a maximised window, as on a desktop. The window
        # manager may take the first click for a focus click: try again until the state changes.
        for _ in range(3):
            _, _, top, _ = state.frame
            run("xdotool", "mousemove", "--sync", str(state.client.x + state.client.width // 2),
                str(state.client.y - max(top, 2) // 2))
            run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
            try:
                wait_until(lambda: outer()[0].maximised, lambda maximised: not maximised, 5,
                           "the window restored")
                break
            except StepFailed:
                state, _ = outer()
        _, bounds = wait_until(outer, lambda found: found[1] == DESIGNED_BOUNDS and not found[0].maximised,
                               READOUT_TIMEOUT_S, f"the restored window at {DESIGNED_BOUNDS}, frame included")
        return f"outer geometry {bounds}"

    def end_program(self):
        click(self.end)
        return wait_for_exit(self.program)


def wait_for_exit(process, timeout_s=EXIT_TIMEOUT_S):
    """Waits for the program to end after 'Ende' was pressed; it must end cleanly."""
    try:
        code = process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        raise StepFailed(f"the program still runs {timeout_s} s after 'Ende'") from None
    check(code == 0, f"the program ended with exit code {code}, expected 0")
    return "exit code 0"


def failure_reason(error):
    """A failed check says what it expected; anything else (a tool, an accessibility call) names its type."""
    return str(error) if isinstance(error, StepFailed) else f"{type(error).__name__}: {error}"


def driver_from_command_line(driver_class, usage, artifacts=ARTIFACTS):
    """The driver for the program named on the command line; without exactly one, exits with the usage."""
    if len(sys.argv) != 2:
        sys.exit(usage)
    # A TERM from the runner script still ends the program through the caller's finally.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    os.makedirs(artifacts, exist_ok=True)
    return driver_class(os.path.abspath(sys.argv[1]))


def run_steps(prefix, steps, standalone_steps=0):
    """Runs (title, step) pairs in order, one line each; returns (passed, failed). A failed step
    ends the run, as the later ones build on it, unless it is among the first standalone_steps."""
    passed = failed = 0
    for number, (title, step) in enumerate(steps, 1):
        started = time.monotonic()
        try:
            detail = step()
        except Exception as error:  # a failed check, or a tool or an accessibility call that failed
            print(f"{prefix}: step {number} FAILED: {title}: {failure_reason(error)}", flush=True)
            failed += 1
            if number > standalone_steps:
                break
            continue
        print(f"{prefix}: step {number} ok: {title} ({detail}; {time.monotonic() - started:.1f} s)", flush=True)
        passed += 1
    return passed, failed


def run_e2e_steps(driver, steps):
    """Runs the steps, stops the driver's processes, prints the closing count and exits with the outcome."""
    try:
        passed, failed = run_steps("e2e", steps)
    finally:
        driver.stop_everything()
    if failed:
        print(f"e2e: artifacts in {ARTIFACTS}; the program's output:", flush=True)
        with open(os.path.join(ARTIFACTS, "kreisbahnen.log"), errors="replace") as log:
            print(log.read()[-4000:], flush=True)
    print(f"e2e: {passed} passed, {failed} failed", flush=True)
    sys.exit(1 if failed else 0)


def main():
    driver = driver_from_command_line(Driver, __doc__)
    steps = [
        ("finds the window and its controls through the accessibility tree", driver.find_controls),
        ("speed readout at start, period readout empty", driver.readouts_at_start),
        ("typed altitude 1200 km sets that orbit up", lambda: driver.type_altitude(1200)),
        ("typed altitude 800 km sets that orbit up, the 1200 km marker is gone", lambda: driver.type_altitude(800)),
        ("Start flies once round and shows the period", driver.fly_once_round),
        ("Löschen empties both readouts and the drawing", driver.clear_all),
        ("dead keys on a German keyboard type nothing into the altitude field", driver.dead_keys_type_nothing),
        ("a run under the info box leaves its part of the drawing bare", driver.info_box_keeps_its_part_clear),
        ("'-6378' pasted during a run: two error boxes, the run ends, the program idles",
         driver.failed_setup_ends_the_run),
        ("pasted 'abc' shows the error box, its OK closes it", driver.paste_bad_text),
        ("restored from maximised, the window has its designed place and outer size",
         driver.restored_to_designed_bounds),
        ("Ende ends the program", driver.end_program),
    ]
    run_e2e_steps(driver, steps)


if __name__ == "__main__":
    main()
