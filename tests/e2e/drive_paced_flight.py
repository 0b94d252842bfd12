#!/usr/bin/python3
"""Watches a flight at 800 km as a class sees it, at 100 % and on a screen scaled to 150 %: started
as a user starts the program (at its own pace, 12,000 steps a second), a flight at the step slider's
start position (24,209 steps) lasts about 2 s from the click to the period, and a screenshot begun
one second into the next flight shows a trace that has grown part of the way round, not a finished
ring. Ende then ends the program in the middle of that flight.

usage: drive_paced_flight.py PATH_TO_KREISBAHNEN  (run_e2e.sh --screen 2560x1600 --driver drive_paced_flight.py)

The accessibility tree gives places in logical pixels; the screenshot and xdotool work in device pixels.
"""

import math
import time

from driving import (ORIGIN_COLUMN, ORIGIN_ROW, PIXELS_PER_METRE, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, YELLOW,
                     X11Driver, check, drive, extents, find, orbit_radius_m, period_text, pointer_to, run,
                     screenshot, speed_text, wait_for_exit, wait_for_text)

ALTITUDE_KM = 800
STEPS = 24_209
STEPS_PER_SECOND = 12_000
FLIGHT_S = STEPS / STEPS_PER_SECOND
# Click to period, measured from outside: polling the readout and the clicks' own way add a little.
ALLOWED = 0.2
# The drawing area's place in the client area, in logical pixels, both ways.
AREA_PLACE = 8
# Points round the circle at which the trace is looked for.
SAMPLE_DEGREES = range(0, 360, 10)


class Scale:
    def __init__(self, factor):
        self.factor = factor

    def device(self, logical):
        """The device pixel at which a logical edge lies: the scaled edge, halves rounded up."""
        return math.floor(logical * self.factor + 0.5)

    def block(self, picture, origin, column, row):
        """The colours of the device pixels of one logical pixel of the drawing area."""
        return {picture.pixel(origin[0] + x, origin[1] + y)
                for x in range(self.device(column), self.device(column + 1))
                for y in range(self.device(row), self.device(row + 1))}


def traced_degrees(picture, origin, scale):
    """The sample points round the 800 km circle that the trace has reached (one pixel of play)."""
    radius = orbit_radius_m(ALTITUDE_KM) * PIXELS_PER_METRE
    reached = []
    for degrees in SAMPLE_DEGREES:
        angle = math.radians(degrees)
        column = ORIGIN_COLUMN + round(radius * math.cos(angle))
        row = ORIGIN_ROW - round(radius * math.sin(angle))
        if any(YELLOW in scale.block(picture, origin, column + dc, row + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)):
            reached.append(degrees)
    return reached


class PacedFlightDriver(X11Driver):
    # Started as a user starts it: at the pace a class watches.
    ARGUMENTS = ()

    def open_at(self, factor):
        scale = Scale(factor)
        self.program = self.start(f"kreisbahnen-{round(factor * 100)}", QT_SCALE_FACTOR=str(factor))
        self.window = self.program.find_window()
        self.period = find(self.window, "text", "Umlaufdauer")
        self.start_button = find(self.window, "push button", "Start")
        client = self.maximised_client_area()
        origin = (client.x + scale.device(AREA_PLACE), client.y + scale.device(AREA_PLACE))
        wait_for_text(find(self.window, "text", "Geschwindigkeit"), speed_text(ALTITUDE_KM), READOUT_TIMEOUT_S,
                      "speed readout at start")
        return scale, origin

    def point_at(self, button, factor):
        """The pointer to the middle of a button, whose place the accessibility tree gives in logical pixels."""
        place = extents(button)
        check(place.width > 0 and place.height > 0, f"{button.name!r} has no place on the screen")
        pointer_to(round((place.x + place.width / 2) * factor), round((place.y + place.height / 2) * factor))

    def watch_flight(self, factor):
        scale, origin = self.open_at(factor)
        name = f"paced_{round(factor * 100)}"
        # Timed alone: a screenshot holds the X server, and the program with it, for a moment.
        self.point_at(self.start_button, factor)
        clicked = time.monotonic()
        run("xdotool", "click", "1")
        wait_for_text(self.period, period_text(ALTITUDE_KM), RUN_TIMEOUT_S, "period readout after the timed flight")
        seconds = time.monotonic() - clicked
        whole = traced_degrees(screenshot(f"{name}_after.png"), origin, scale)
        check(len(whole) == len(SAMPLE_DEGREES),
              f"after the flight the trace reaches {len(whole)} of {len(SAMPLE_DEGREES)} points round the circle")
        check(abs(seconds - FLIGHT_S) <= ALLOWED * FLIGHT_S,
              f"the flight took {seconds:.2f} s from the click to the period, expected {FLIGHT_S:.2f} s "
              f"within {ALLOWED:.0%}")
        # Start again, which clears the trace, and look one second in.
        clicked = time.monotonic()
        run("xdotool", "click", "1")
        time.sleep(max(0.0, clicked + 1.0 - time.monotonic()))
        part = traced_degrees(screenshot(f"{name}_one_second_in.png"), origin, scale)
        seen_at = time.monotonic() - clicked
        # What a pupil sees: the satellite on its way, neither a finished ring nor nothing at all.
        check(0 < len(part) < len(SAMPLE_DEGREES),
              f"{seen_at:.2f} s after the click the trace reaches {len(part)} of {len(SAMPLE_DEGREES)} points "
              f"(screenshot {name}_one_second_in.png): the flight is not seen growing")
        self.point_at(find(self.window, "push button", "Ende"), factor)
        run("xdotool", "click", "1")
        wait_for_exit(self.program.process)
        return f"{seconds:.2f} s click to period; a screenshot begun 1 s into the next flight (done after " \
               f"{seen_at:.1f} s) shows the trace at {len(part)} of {len(SAMPLE_DEGREES)} points"

    def steps(self):
        return [("at 100 %, an 800 km flight lasts about 2 s and is seen growing", lambda: self.watch_flight(1.0)),
                ("at 150 %, the same", lambda: self.watch_flight(1.5))]


if __name__ == "__main__":
    drive(PacedFlightDriver, "e2e", __doc__)
