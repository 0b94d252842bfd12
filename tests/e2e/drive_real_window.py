#!/usr/bin/python3
"""Drives the real Kreisbahnen window as a user with a screen reader would.

usage: drive_real_window.py PATH_TO_KREISBAHNEN     (run_e2e.sh)

Needs an X server in DISPLAY, a session bus and the accessibility bus (run_e2e.sh sets them up).
It finds the controls through the accessibility tree, types and clicks with real X events
(xdotool), pastes through the clipboard (xclip) and checks the drawing on screenshots (import).
Screenshots and the program's output are kept in $E2E_ARTIFACTS.
"""

import math
import os
import time

import pyatspi

from driving import (AREA_SIDE, ARTIFACTS, APPLICATION_TITLE, ORIGIN_COLUMN, ORIGIN_ROW, PIXELS_PER_METRE,
                     READOUT_TIMEOUT_S, RUN_TIMEOUT_S, YELLOW, X11Driver, check,
                     click, drive, extents, find, keys, look_up, marker_row, open_boxes, orbit_radius_m,
                     period_text, press, run, screenshot, speed_text, start_marker, text_of,
                     trace_problems, wait_for_drawing, wait_for_exit, wait_for_text, wait_until)

# Where the info box lies over the drawing area, in the area's pixels: columns 16 to 784, rows 16 to
# 472 (the box at 24, 24 in the window, 769 x 457; the area at 8, 8).
INFO_BOX = (16, 16, 769, 457)


def marker_problems(area, altitude_km):
    """Everything that differs from the background plus exactly this altitude's start marker."""
    expected = start_marker(altitude_km)
    problems = [f"({c},{r}) is {area.pixel(c, r)}, expected {colour}"
                for (c, r), colour in expected.items() if area.pixel(c, r) != colour]
    problems += [f"({c},{r}) changed to {colour} outside the marker"
                 for (c, r), colour in sorted(area.changed_pixels().items()) if (c, r) not in expected]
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


class RealWindowDriver(X11Driver):
    # The steps, in the order a user takes them.

    def find_controls(self):
        self.window = self.start_and_find_window()
        self.altitude = find(self.window, "text", "Höhe in km")
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        self.start = find(self.window, "push button", "Start")
        self.clear = find(self.window, "push button", "Löschen")
        self.end = find(self.window, "push button", "Ende")
        area = extents(find(self.window, None, "Umlaufbahn"))
        check((area.width, area.height) == (AREA_SIDE, AREA_SIDE),
              f"the drawing area is {area.width}x{area.height}, expected {AREA_SIDE}x{AREA_SIDE}")
        self.area_origin = (area.x, area.y)
        # The drawing area keeps its place in the client area, wherever the frame puts that on the screen.
        client = self.maximised_client_area()
        check(self.area_origin == (client.x + 8, client.y + 8),
              f"the drawing area is at {self.area_origin}, expected 8 pixels into the client area at {client}")
        # The client area is larger than the controls: no scroll bars beside the two sliders.
        wait_until(lambda: sorted(bar.name for bar in pyatspi.findAllDescendants(
                       self.window, lambda a: a.getRoleName() == "scroll bar"
                       and a.getState().contains(pyatspi.STATE_SHOWING))),
                   lambda names: names == ["Höhe in km", "Simulationsgeschwindigkeit"], READOUT_TIMEOUT_S,
                   "showing scroll bars: only the two sliders")
        return f"window maximised, client area {client.width}x{client.height} at ({client.x}, {client.y}), " \
               f"drawing area at {self.area_origin}"

    def readouts_at_start(self):
        wait_for_text(self.speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        check(text_of(self.period) == "", f"period readout at start is {text_of(self.period)!r}, expected empty")
        # The readouts offer a screen reader no edits, so that one is refused as such; the altitude does.
        editable = {field.name: "EditableText" in pyatspi.listInterfaces(field)
                    for field in (self.altitude, self.speed, self.period)}
        check(editable == {"Höhe in km": True, "Geschwindigkeit": False, "Umlaufdauer": False},
              f"which fields offer edits through AT-SPI: {editable}")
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
        wait_for_text(self.period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        wait_for_drawing("after_run.png", self.area_origin, self.background,
                         lambda area: trace_problems(area, 800),
                         "yellow trace on the 800 km circle and the start marker")
        return f"period {period_text(800)!r}, trace checked on {os.path.join(ARTIFACTS, 'after_run.png')}"

    def clear_all(self):
        click(self.clear)
        wait_for_text(self.speed, "", READOUT_TIMEOUT_S, "speed readout after Löschen")
        wait_for_text(self.period, "", READOUT_TIMEOUT_S, "period readout after Löschen")
        wait_for_drawing("after_clear.png", self.area_origin, self.background,
                         lambda area: [f"({c},{r}) is still {colour}"
                                       for (c, r), colour in sorted(area.changed_pixels().items())],
                         "drawing area back to its bare background")
        return "readouts empty, drawing erased"

    def close_error_box(self, message, screenshot_name, what):
        """Waits for the error box, checks it and presses its OK button."""
        box = look_up(lambda: next(iter(open_boxes(self.program.application)), None), READOUT_TIMEOUT_S, what)
        screenshot(screenshot_name)
        check(box.name == APPLICATION_TITLE, f"error box caption is {box.name!r}, expected {APPLICATION_TITLE!r}")
        # A box just shown may still be filling its accessibility tree.
        wait_until(lambda: [label.name for label in
                            pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "label" and a.name)],
                   lambda labels: message in labels, READOUT_TIMEOUT_S, f"error box labels, one reading {message!r}")

        def buttons():
            return pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "push button")

        wait_until(lambda: [button.name for button in buttons()], lambda names: names == ["OK"], READOUT_TIMEOUT_S,
                   "error box buttons: only 'OK'")
        press(buttons()[0])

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
        # Nothing in "abc" can change direction: the sentence exactly, without isolate marks.
        message = "'abc' ist kein gültiger Gleitkommawert."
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
            check(not open_boxes(self.program.application), "an error box opened after the dead keys")
            keys("BackSpace")
            wait_for_text(self.altitude, "800", READOUT_TIMEOUT_S, "altitude field after a backspace")
        finally:
            run("setxkbmap", "us")
        return "'800' after ´ e, ^ space, ` a; no error box"

    def info_box_keeps_its_part_clear(self):
        altitude_km = 5000
        self.type_altitude(altitude_km)
        click(find(self.window, "push button", "INFO"))
        close = look_up(
            lambda: pyatspi.findDescendant(self.window, lambda a: a.getRoleName() == "push button"
                                           and a.name == "Infobox schließen"
                                           and a.getState().contains(pyatspi.STATE_SHOWING)),
            READOUT_TIMEOUT_S, "the info box with its close button")
        click(self.start)
        wait_for_text(self.period, period_text(altitude_km), RUN_TIMEOUT_S,
                      f"period readout after a run at {altitude_km} km under the info box")
        click(close)
        wait_for_drawing("info_box_closed.png", self.area_origin, self.background,
                         lambda area: trace_outside_info_box_problems(area, altitude_km),
                         "the trace outside the closed info box's place and the bare background inside it")
        return f"checked on {os.path.join(ARTIFACTS, 'info_box_closed.png')}"

    def failed_setup_ends_the_run(self):
        # A long run: 35,786 km at the slow end of the speed slider, 1,723,275 steps (a few seconds:
        # most steps draw no new pixel, and those cost little more than the dispatch).
        self.type_altitude(35786)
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

    def end_program(self):
        click(self.end)
        return wait_for_exit(self.program.process)

    def steps(self):
        return [
            ("finds the window and its controls through the accessibility tree", self.find_controls),
            ("speed readout at start, period readout empty, neither takes edits", self.readouts_at_start),
            ("typed altitude 1200 km sets that orbit up", lambda: self.type_altitude(1200)),
            ("typed altitude 800 km sets that orbit up, the 1200 km marker is gone", lambda: self.type_altitude(800)),
            ("Start flies once round and shows the period", self.fly_once_round),
            ("Löschen empties both readouts and the drawing", self.clear_all),
            ("dead keys on a German keyboard type nothing into the altitude field", self.dead_keys_type_nothing),
            ("a run under the info box leaves its part of the drawing bare", self.info_box_keeps_its_part_clear),
            ("'-6378' pasted during a run: two error boxes, the run ends, the program idles",
             self.failed_setup_ends_the_run),
            ("pasted 'abc' shows the error box, its OK closes it", self.paste_bad_text),
            ("restored from maximised, the window lies on the screen, as near its designed place and size as fits",
             self.restored_onto_the_screen),
            ("Ende ends the program", self.end_program),
        ]


if __name__ == "__main__":
    drive(RealWindowDriver, "e2e", __doc__)
