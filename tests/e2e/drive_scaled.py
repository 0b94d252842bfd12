#!/usr/bin/python3
"""Flies once round at 800 km in the real window on a screen scaled to 150 %, as a desktop's
scaling sets it (QT_SCALE_FACTOR=1.5), and checks the period and the trace on a screenshot.

usage: drive_scaled.py PATH_TO_KREISBAHNEN     (run_e2e.sh --screen 2560x1600 --driver drive_scaled.py)

At 150 % a logical pixel of the drawing area covers one or two device pixels each way, and each
mark must cover all of its device pixels in its colour. The accessibility tree gives places in
logical pixels; the screenshot and xdotool work in device pixels.
"""

import math
import os
import time

import pyatspi

from driving import (ARTIFACTS, AREA_SIDE, ORIGIN_COLUMN, ORIGIN_ROW, PIXELS_PER_METRE, READOUT_TIMEOUT_S,
                     RUN_TIMEOUT_S, YELLOW, StepFailed, X11Driver, check, drive, extents, find, marker_row,
                     orbit_radius_m, period_text, pointer_to, run, screenshot, speed_text, start_marker,
                     wait_for_exit, wait_for_text, wait_until)

SCALE = 1.5
# The drawing area's place in the client area, in logical pixels, both ways.
AREA_PLACE = 8


def device(logical):
    """The device pixel at which a logical edge lies: the scaled edge, halves rounded up."""
    return math.floor(logical * SCALE + 0.5)


def logical(device_pixel):
    """The logical pixel that covers a device pixel."""
    pixel = int(device_pixel / SCALE)
    return pixel if device(pixel + 1) > device_pixel else pixel + 1


def click_scaled(accessible):
    """A real click in the middle of a control, whose place the accessibility tree gives in logical pixels."""
    place = extents(accessible)
    check(place.width > 0 and place.height > 0, f"{accessible.name!r} has no place on the screen")
    pointer_to(round((place.x + place.width / 2) * SCALE), round((place.y + place.height / 2) * SCALE))
    run("xdotool", "click", "1")


def scaled_trace_problems(before, after, origin, altitude_km):
    """What differs from the orbit's trace and marker, read in logical pixels from two screenshots."""
    side = device(AREA_SIDE)
    changed = set()
    for y in range(side):
        old = before.row_bytes(origin[0], origin[1] + y, side)
        new = after.row_bytes(origin[0], origin[1] + y, side)
        if old != new:
            changed |= {(logical(x), logical(y)) for x in range(side) if old[3 * x:3 * x + 3] != new[3 * x:3 * x + 3]}

    def block(column, row):
        """The colours of the device pixels of one logical pixel."""
        return {after.pixel(origin[0] + x, origin[1] + y)
                for x in range(device(column), device(column + 1)) for y in range(device(row), device(row + 1))}

    problems = []
    # The trace crosses the marker's lower middle row; white above and below it, grey inside.
    expected = start_marker(altitude_km)
    expected.update({(column, marker_row(altitude_km)): YELLOW for column in range(398, 402)})
    problems += [f"marker pixel ({c},{r}) shows {sorted(block(c, r))}, expected {colour} all over"
                 for (c, r), colour in expected.items() if block(c, r) != {colour}]
    radius = orbit_radius_m(altitude_km) * PIXELS_PER_METRE
    # Points all round the circle, each with one pixel of play for the rasterisation.
    for degrees in range(0, 360, 30):
        angle = math.radians(degrees)
        column = ORIGIN_COLUMN + round(radius * math.cos(angle))
        row = ORIGIN_ROW - round(radius * math.sin(angle))
        if not any(block(column + dc, row + dr) == {YELLOW} for dc in (-1, 0, 1) for dr in (-1, 0, 1)):
            problems.append(f"no trace pixel near ({column},{row}) at {degrees} degrees")
    # Nothing else drawn: every other change is a wholly yellow pixel on the circle.
    for c, r in sorted(changed - expected.keys()):
        distance = math.hypot(c - ORIGIN_COLUMN, ORIGIN_ROW - r)
        if block(c, r) != {YELLOW} or abs(distance - radius) > 1.5:
            problems.append(f"({c},{r}) shows {sorted(block(c, r))}, {distance:.1f} px from the centre")
    return problems


class ScaledDriver(X11Driver):
    def find_controls(self):
        self.program = self.start("kreisbahnen", QT_SCALE_FACTOR=str(SCALE))
        self.window = self.program.find_window()
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        self.start_button = find(self.window, "push button", "Start")
        client = self.maximised_client_area()
        self.area_origin = (client.x + device(AREA_PLACE), client.y + device(AREA_PLACE))
        drawing = pyatspi.findDescendant(self.window, lambda a: a.name == "Umlaufbahn")
        check(drawing is not None, "no drawing area named 'Umlaufbahn' in the accessibility tree")
        place = extents(drawing)
        check((place.width, place.height) == (AREA_SIDE, AREA_SIDE),
              f"the drawing area is {place.width}x{place.height} logical pixels, expected {AREA_SIDE}")
        # The same place, told by the window system and by the accessibility tree (within a pixel).
        check(all(abs(at * SCALE - on_screen) <= SCALE for at, on_screen in zip((place.x, place.y), self.area_origin)),
              f"the drawing area is at {place.x},{place.y} logical pixels, on the screen at {self.area_origin}")
        return f"client area {client.width}x{client.height}, drawing area at {self.area_origin} device pixels"

    def fly_once_round(self):
        wait_for_text(self.speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        # The bare area, to tell the pixels the run changes.
        before = screenshot("scaled_before_run.png")
        started = time.monotonic()
        click_scaled(self.start_button)
        wait_for_text(self.period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        seconds = time.monotonic() - started
        last = []

        def probe():
            last[:] = scaled_trace_problems(before, screenshot("scaled_after_run.png"), self.area_origin, 800)
            return last

        try:
            wait_until(probe, lambda problems: not problems, READOUT_TIMEOUT_S, "the trace of the run")
        except StepFailed:
            raise StepFailed(f"the trace on {os.path.join(ARTIFACTS, 'scaled_after_run.png')}: "
                             f"{'; '.join(last[:8])}") from None
        return f"period {period_text(800)!r} within {seconds:.1f} s, trace and marker on whole device pixels"

    def end_program(self):
        click_scaled(find(self.window, "push button", "Ende"))
        return wait_for_exit(self.program.process)

    def steps(self):
        return [("finds the window at 150 %, its drawing area 1200 device pixels across", self.find_controls),
                ("Start flies once round: the period, and the trace on whole device pixels", self.fly_once_round),
                ("Ende ends the program", self.end_program)]


if __name__ == "__main__":
    drive(ScaledDriver, "e2e", __doc__)
