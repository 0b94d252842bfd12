#!/usr/bin/python3
"""Runs the real window under a dark desktop theme (GTK's Adwaita, dark variant) and German settings,
and checks on a screenshot that the readouts stay readable and that the sliders' handles and the
buttons' edges stand out, then ends the program with the keypad's Enter.

usage: drive_dark_theme.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_dark_theme.py)

On the way it takes the README's dark picture, cut as the light one is, to
$E2E_ARTIFACTS/window-after-run-dark.png; docs/window-after-run-dark.png is a copy of it.
"""

import os
from collections import Counter

import pyatspi

from driving import (ARTIFACTS, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, DrawingArea, Picture, X11Driver, check, click, drive,
                     extents, find, keys, period_text, run, speed_text, trace_problems, wait_for_drawing,
                     wait_for_exit, wait_for_text, wait_until)

# The README's picture, cut as drive_readme_screenshot.py cuts the light one.
PICTURE_WIDTH, PICTURE_HEIGHT = 1033 + 8, 808 + 8
DRAWING_AREA_PLACE = (8, 8)
PICTURE = os.path.join(ARTIFACTS, "window-after-run-dark.png")


def luminance(colour):
    """WCAG 2.1 relative luminance of an sRGB colour."""
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    red, green, blue = colour
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)


def contrast(a, b):
    darker, lighter = sorted((luminance(a), luminance(b)))
    return (lighter + 0.05) / (darker + 0.05)


def text_contrast(picture, accessible, inset=3):
    """Inside the control's frame, the commonest colour is its background: returns it, the strongest
    contrast against it and how many pixels reach 4.5 : 1."""
    place = extents(accessible)
    counts = Counter(picture.pixel(x, y)
                     for y in range(place.y + inset, place.y + place.height - inset)
                     for x in range(place.x + inset, place.x + place.width - inset))
    background = counts.most_common(1)[0][0]
    ratios = {colour: contrast(colour, background) for colour in counts}
    strong = sum(count for colour, count in counts.items() if ratios[colour] >= 4.5)
    return background, max(ratios.values()), strong


def edge_contrast(picture, accessible):
    """At the middle of each side of the control, the pixel just outside against the stronger of the
    two just inside (an edge line or the face behind it); the weakest side."""
    place = extents(accessible)
    left, top = place.x, place.y
    right, bottom = place.x + place.width - 1, place.y + place.height - 1
    middle_x, middle_y = left + place.width // 2, top + place.height // 2
    sides = [((middle_x, top - 1), (middle_x, top), (middle_x, top + 1)),
             ((middle_x, bottom + 1), (middle_x, bottom), (middle_x, bottom - 1)),
             ((left - 1, middle_y), (left, middle_y), (left + 1, middle_y)),
             ((right + 1, middle_y), (right, middle_y), (right - 1, middle_y))]
    return min(max(contrast(picture.pixel(*outside), picture.pixel(*edge)),
                   contrast(picture.pixel(*outside), picture.pixel(*behind)))
               for outside, edge, behind in sides)


def handle_contrast(picture, slider, arrow_box=13):
    """Along the slider's middle row, between its arrow boxes, the two commonest colours: the groove's
    and the handle's; their contrast."""
    place = extents(slider)
    row = place.y + place.height // 2
    counts = Counter(picture.pixel(x, row)
                     for x in range(place.x + arrow_box, place.x + place.width - arrow_box))
    (groove, _), (handle, _) = counts.most_common(2)
    return contrast(groove, handle)


class DarkThemeDriver(X11Driver):
    LANG = "de_DE.UTF-8"

    def readouts_readable(self):
        # The theme through the environment, as a dark desktop session sets it.
        self.program = self.start("kreisbahnen", QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
        self.window = self.program.find_window()
        client = self.maximised_client_area()
        altitude = find(self.window, "text", "Höhe in km")
        speed = find(self.window, "text", "Geschwindigkeit")
        period = find(self.window, "text", "Umlaufdauer")
        # German settings group the thousands with ".".
        wait_for_text(speed, speed_text(800, "."), READOUT_TIMEOUT_S, "speed readout at start")
        click(find(self.window, "push button", "Start"))
        # Away from the controls, so that no button is shown hovered.
        run("xdotool", "mousemove", "--sync", str(client.right - 1), str(client.bottom - 1))
        wait_for_text(period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        area_origin = (client.x + DRAWING_AREA_PLACE[0], client.y + DRAWING_AREA_PLACE[1])
        wait_for_drawing("dark_theme.png", area_origin, self.background, lambda area: trace_problems(area, 800),
                         "the trace of a run at 800 km")
        screen = os.path.join(ARTIFACTS, "dark_theme.png")
        run("/usr/bin/convert", screen, "-crop", f"{PICTURE_WIDTH}x{PICTURE_HEIGHT}+{client.x}+{client.y}", "+repage",
            "-strip", PICTURE)
        problems = trace_problems(DrawingArea(Picture(PICTURE), DRAWING_AREA_PLACE, self.background), 800)
        check(not problems, f"the drawing area in {PICTURE}: {'; '.join(problems[:8])}")
        self.picture = picture = Picture(screen)
        # The altitude field follows the theme: dark, or the theme never took effect.
        field, _, _ = text_contrast(picture, altitude)
        check(luminance(field) < 0.1, f"the altitude field's background is {field}: no dark theme")
        found = []
        for name, readout in (("speed", speed), ("period", period)):
            background, ratio, strong = text_contrast(picture, readout)
            # A handful of pixels at full strength: the strokes of the letters, not one stray dot.
            check(ratio >= 4.5 and strong >= 10,
                  f"the {name} readout's text reaches {ratio:.2f} : 1 against {background} "
                  f"({strong} pixels at 4.5 : 1) on {os.path.join(ARTIFACTS, 'dark_theme.png')}")
            found.append(f"{name} {ratio:.1f} : 1")
        return f"altitude field {field}; " + ", ".join(found) + f"; {PICTURE}"

    def controls_stand_out(self):
        # On a projector, which washes contrast out, what shows a control and its state needs 3 : 1.
        picture = self.picture
        found = []
        for name in ("Höhe in km", "Simulationsgeschwindigkeit"):
            slider = find(self.window, "scroll bar", name)
            handle, edge = handle_contrast(picture, slider), edge_contrast(picture, slider)
            check(handle >= 3 and edge >= 3, f"the slider {name!r}: handle against groove {handle:.2f} : 1, "
                  f"edge against the panel {edge:.2f} : 1 on {picture.path}")
            found.append(f"{name} {handle:.1f} and {edge:.1f} : 1")
        for name in ("Start", "Löschen", "INFO", "Ende"):
            edge = edge_contrast(picture, find(self.window, "push button", name))
            check(edge >= 3, f"the button {name!r}'s edge reaches {edge:.2f} : 1 against its panel on {picture.path}")
            found.append(f"{name} {edge:.1f} : 1")
        return ", ".join(found)

    def enter_ends_the_program(self):
        # INFO takes the focus into the info box; Escape closes it and gives the focus back to INFO,
        # and Shift+Tab puts it on Ende, which the keypad's Enter presses.
        click(find(self.window, "push button", "INFO"))
        info_text = find(self.window, "text", "Infobox")
        wait_until(lambda: info_text.getState().contains(pyatspi.STATE_FOCUSED), bool, READOUT_TIMEOUT_S,
                   "the focus on the info text")
        ende = find(self.window, "push button", "Ende")
        keys("Escape", "shift+Tab")
        wait_until(lambda: ende.getState().contains(pyatspi.STATE_FOCUSED), bool, READOUT_TIMEOUT_S,
                   "the focus on Ende")
        keys("KP_Enter")
        return wait_for_exit(self.program.process)

    def steps(self):
        return [("under a dark theme the readouts' text contrasts with their background", self.readouts_readable),
                ("the sliders' handles and the buttons' edges stand out", self.controls_stand_out),
                ("the keypad's Enter on the focused Ende ends the program", self.enter_ends_the_program)]


if __name__ == "__main__":
    drive(DarkThemeDriver, "e2e", __doc__)
