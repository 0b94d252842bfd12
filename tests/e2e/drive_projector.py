#!/usr/bin/python3
"""Drives the real Kreisbahnen window on a classroom projector's screen (1024 x 768).

usage: drive_projector.py PATH_TO_KREISBAHNEN     (run_e2e.sh --screen 1024x768 --driver drive_projector.py)

There the maximised window is smaller than its controls: both scroll bars appear, and every control
and the drawing area's four corners must come into view by scrolling with real input (the mouse
wheel, the scroll bars' arrows, dragging a scroll bar's handle), and work once they are in view.
Places are read from the accessibility tree and checked against the X server's idea of the window;
the drawing area's corners are also checked on screenshots.
"""

import os

import pyatspi

from driving import (ARTIFACTS, AREA_SIDE, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, X11Driver, check, drive, extents, find,
                     period_text, pointer_to, retrying, run, screenshot, speed_text, wait_for_exit, wait_for_text,
                     wait_until)
from x11_window import Rectangle

# The extent of the controls in the client area: the panels' right edge, the drawing area's bottom.
CONTENT_WIDTH, CONTENT_HEIGHT = 1033, 808
DRAWING_AREA_PLACE = (8, 8)
WHEEL_UP, WHEEL_DOWN, WHEEL_LEFT = 4, 5, 6
# From a scroll bar's end to a point on its arrow button.
ARROW_INSET = 4
# Wheel turns or arrow clicks before giving up on reaching the end of a scroll bar.
MAX_INPUTS = 20
# {corner: its pixel in the drawing area}
CORNERS = {"top left": (0, 0), "top right": (AREA_SIDE - 1, 0),
           "bottom left": (0, AREA_SIDE - 1), "bottom right": (AREA_SIDE - 1, AREA_SIDE - 1)}
CORNER_BLOCK = 4

CONTROLS = [("push button", "Start"), ("push button", "Löschen"), ("push button", "INFO"),
            ("push button", "Ende"), ("scroll bar", "Höhe in km"), ("scroll bar", "Simulationsgeschwindigkeit"),
            ("text", "Höhe in km"), ("text", "Geschwindigkeit"), ("text", "Umlaufdauer")]


def press_at(x, y, button=1):
    pointer_to(x, y)
    run("xdotool", "click", str(button))


def drag(x, y, to_y):
    pointer_to(x, y)
    run("xdotool", "mousedown", "1", "mousemove", "--sync", str(x), str(to_y), "mouseup", "1")


def centre(rectangle):
    return rectangle.x + rectangle.width // 2, rectangle.y + rectangle.height // 2


class ProjectorDriver(X11Driver):
    @staticmethod
    def value_of(bar):
        return int(retrying(lambda: bar.queryValue().currentValue, READOUT_TIMEOUT_S, "a scroll bar's value"))

    @staticmethod
    def range_of(bar):
        """(value, minimum, maximum) of a scroll bar."""
        def read():
            value = bar.queryValue()
            return value.currentValue, value.minimumValue, value.maximumValue

        return retrying(read, READOUT_TIMEOUT_S, "a scroll bar's range")

    def scroll_to(self, bar, target, give_input, what):
        """Gives one input at a time, each once the last has moved the view, until bar stands at target."""
        for _ in range(MAX_INPUTS):
            before = self.value_of(bar)
            if before == target:
                return
            give_input()
            wait_until(lambda: self.value_of(bar), lambda value: value != before, READOUT_TIMEOUT_S,
                       f"{what}: the view to move from {before}")
        check(self.value_of(bar) == target,
              f"{what}: the scroll bar stands at {self.value_of(bar)} after {MAX_INPUTS} inputs, expected {target}")

    def check_places(self):
        """Every control where its designed place, moved by the scroll offsets, puts it."""
        dx, dy = self.value_of(self.horizontal), self.value_of(self.vertical)
        for accessible, place in self.places.items():
            now = extents(accessible)
            check(now == place._replace(x=place.x - dx, y=place.y - dy),
                  f"{accessible.name!r} is at {now}, expected {place} moved by ({-dx}, {-dy})")

    def check_in_view(self, accessible):
        place = extents(accessible)
        check(self.view.contains(place),
              f"{accessible.getRoleName()} {accessible.name!r} at {place} is not within the view {self.view}")

    def check_corners(self, names, shot):
        """The named corners of the drawing area in the view, and their pixels those of its picture."""
        area = extents(self.drawing)
        for name in names:
            column, row = CORNERS[name]
            corner = Rectangle(area.x + column, area.y + row, 1, 1)
            check(self.view.contains(corner),
                  f"the drawing area's {name} corner at ({corner.x}, {corner.y}) is not within the view {self.view}")
        # Inward from each corner a block of the picture: its light border meets at the corner.
        blocks = {name: [(c, r) for c in self.inward(CORNERS[name][0]) for r in self.inward(CORNERS[name][1])]
                  for name in names}

        def problems():
            screen = screenshot(shot)
            return [f"{name} corner: ({c},{r}) is {screen.pixel(area.x + c, area.y + r)}, "
                    f"expected {self.background.pixel(c, r)}"
                    for name, block in blocks.items() for c, r in block
                    if screen.pixel(area.x + c, area.y + r) != self.background.pixel(c, r)]

        wait_until(problems, lambda found: not found, READOUT_TIMEOUT_S,
                   f"the {' and '.join(names)} corners of the picture on {os.path.join(ARTIFACTS, shot)}")

    @staticmethod
    def inward(edge):
        return range(0, CORNER_BLOCK) if edge == 0 else range(AREA_SIDE - CORNER_BLOCK, AREA_SIDE)

    def wheel_over_drawing(self, button):
        # Over the picture: a wheel over a slider would move the slider instead of the view.
        area = extents(self.drawing)
        press_at(max(area.x, self.view.x) + 100, max(area.y, self.view.y) + 100, button)

    # The steps.

    def find_window(self):
        self.window = self.start_and_find_window()
        self.client = self.maximised_client_area()
        check(self.client.width < CONTENT_WIDTH and self.client.height < CONTENT_HEIGHT,
              f"the client area {self.client} holds all controls: no screen for this test")
        self.drawing = find(self.window, None, "Umlaufbahn")
        self.controls = {(role, name): find(self.window, role, name) for role, name in CONTROLS}
        return f"client area {self.client.width}x{self.client.height} at ({self.client.x}, {self.client.y})"

    def scroll_bars_appear(self):
        # The window's own scroll bars carry no name; the two sliders do.
        bars = wait_until(lambda: pyatspi.findAllDescendants(self.window, lambda a: a.getRoleName() == "scroll bar"
                                                             and not a.name
                                                             and a.getState().contains(pyatspi.STATE_SHOWING)),
                          lambda bars: len(bars) == 2, READOUT_TIMEOUT_S, "both of the window's scroll bars showing")
        self.horizontal, self.vertical = sorted(bars, key=lambda bar: extents(bar).height)
        across, down = extents(self.horizontal), extents(self.vertical)
        # Along the client area's bottom and right edges, leaving the rest as the view.
        check(across.x == self.client.x and across.bottom == self.client.bottom,
              f"the horizontal scroll bar is at {across}, expected along the bottom of {self.client}")
        check(down.y == self.client.y and down.right == self.client.right,
              f"the vertical scroll bar is at {down}, expected along the right of {self.client}")
        self.view = Rectangle(self.client.x, self.client.y, down.x - self.client.x, across.y - self.client.y)
        # They scroll exactly as far as the controls reach beyond the view.
        for bar, expected in ((self.horizontal, CONTENT_WIDTH - self.view.width),
                              (self.vertical, CONTENT_HEIGHT - self.view.height)):
            value, minimum, maximum = self.range_of(bar)
            check((value, minimum, maximum) == (0, 0, expected),
                  f"a scroll bar stands at {value} in {minimum}..{maximum}, expected 0 in 0..{expected}")
        area = extents(self.drawing)
        check((area.x, area.y) == (self.client.x + DRAWING_AREA_PLACE[0], self.client.y + DRAWING_AREA_PLACE[1]),
              f"the drawing area is at {area}, expected at {DRAWING_AREA_PLACE} in the client area {self.client}")
        self.places = {accessible: extents(accessible) for accessible in [self.drawing, *self.controls.values()]}
        # The test means something: at the start some controls and the picture's bottom are cut off.
        cut_off = [f"{role} {name!r}" for (role, name), accessible in self.controls.items()
                   if not self.view.contains(extents(accessible))]
        check(cut_off and area.bottom > self.view.bottom,
              f"nothing is cut off by the view {self.view}: the drawing area is at {area}")
        self.check_corners(["top left", "top right"], "projector_start.png")
        return f"view {self.view.width}x{self.view.height}, scrolling 0..{CONTENT_WIDTH - self.view.width} " \
               f"and 0..{CONTENT_HEIGHT - self.view.height}; cut off at the start: {', '.join(cut_off)}"

    def right_arrow_shows_every_control(self):
        across = extents(self.horizontal)
        maximum = int(self.range_of(self.horizontal)[2])
        self.scroll_to(self.horizontal, maximum,
                       lambda: press_at(across.right - ARROW_INSET, across.y + across.height // 2),
                       "clicks on the horizontal scroll bar's right arrow")
        self.check_places()
        for accessible in self.controls.values():
            self.check_in_view(accessible)
        self.check_corners(["top right"], "projector_right.png")
        return f"scrolled right by {maximum}, all {len(self.controls)} controls in view"

    def slider_in_view_works(self):
        # The altitude slider's right arrow lay beyond the view at the start.
        slider = self.controls[("scroll bar", "Höhe in km")]
        altitude = self.controls[("text", "Höhe in km")]
        speed = self.controls[("text", "Geschwindigkeit")]
        bar = extents(slider)
        press_at(bar.right - ARROW_INSET, bar.y + bar.height // 2)
        wait_for_text(altitude, "801", READOUT_TIMEOUT_S, "altitude field after a click on the slider's right arrow")
        wait_for_text(speed, speed_text(801), READOUT_TIMEOUT_S, "speed readout for 801 km")
        press_at(bar.x + ARROW_INSET, bar.y + bar.height // 2)
        wait_for_text(altitude, "800", READOUT_TIMEOUT_S, "altitude field after a click on the slider's left arrow")
        wait_for_text(speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout for 800 km")
        return f"801 km and back to 800 km, {speed_text(800)!r}"

    def wheel_shows_bottom(self):
        maximum = int(self.range_of(self.vertical)[2])
        self.scroll_to(self.vertical, maximum, lambda: self.wheel_over_drawing(WHEEL_DOWN),
                       "mouse wheel down over the drawing area")
        self.check_places()
        self.check_corners(["bottom right"], "projector_bottom_right.png")
        return f"scrolled down by {maximum}"

    def wheel_left_then_start(self):
        self.scroll_to(self.horizontal, 0, lambda: self.wheel_over_drawing(WHEEL_LEFT),
                       "mouse wheel to the left over the drawing area")
        self.check_places()
        self.check_corners(["bottom left", "bottom right"], "projector_bottom.png")
        start, period = self.controls[("push button", "Start")], self.controls[("text", "Umlaufdauer")]
        self.check_in_view(start)
        press_at(*centre(extents(start)))
        wait_for_text(period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        return f"bottom corners in view; Start clicked there: {period_text(800)!r}"

    def drag_back_to_top(self):
        down = extents(self.vertical)
        # The handle is longer than half the bar, so the bar's middle lies on it wherever it stands.
        x, y = centre(down)
        self.scroll_to(self.vertical, 0, lambda: drag(x, y, self.client.y),
                       "dragging the vertical scroll bar's handle to the top")
        self.check_places()
        self.check_corners(["top left", "top right"], "projector_back_at_top.png")
        return "back at the top left"

    def end_in_view(self):
        end = self.controls[("push button", "Ende")]
        self.check_in_view(end)
        press_at(*centre(extents(end)))
        return wait_for_exit(self.program.process)

    def steps(self):
        return [
            ("the window is maximised to the projector's work area", self.find_window),
            ("both scroll bars appear, the view starts at the top left", self.scroll_bars_appear),
            ("the horizontal scroll bar's right arrow brings every control into view",
             self.right_arrow_shows_every_control),
            ("the altitude slider, scrolled into view, works", self.slider_in_view_works),
            ("the mouse wheel brings the drawing area's bottom into view", self.wheel_shows_bottom),
            ("the mouse wheel scrolls back left; Start works there", self.wheel_left_then_start),
            ("dragging the vertical scroll bar's handle scrolls back to the top", self.drag_back_to_top),
            ("restored from maximised, the window is moved and shrunk onto the screen",
             self.restored_onto_the_screen),
            ("Ende, in view, ends the program", self.end_in_view),
        ]


if __name__ == "__main__":
    drive(ProjectorDriver, "e2e", __doc__)
