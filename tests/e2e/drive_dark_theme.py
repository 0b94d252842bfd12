#!/usr/bin/python3
"""Runs the real window under a dark desktop theme (GTK's Adwaita, dark variant) and checks on a
screenshot that the readouts stay readable, then ends the program with the keypad's Enter.

usage: drive_dark_theme.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_dark_theme.py)
"""

import os
from collections import Counter

import pyatspi

from driving import (ARTIFACTS, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, X11Driver, check, click, drive, extents, find,
                     keys, period_text, screenshot, speed_text, wait_for_exit, wait_for_text, wait_until)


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


class DarkThemeDriver(X11Driver):
    def readouts_readable(self):
        # The theme through the environment, as a dark desktop session sets it.
        self.program = self.start("kreisbahnen", QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
        self.window = self.program.find_window()
        altitude = find(self.window, "text", "Höhe in km")
        speed = find(self.window, "text", "Geschwindigkeit")
        period = find(self.window, "text", "Umlaufdauer")
        wait_for_text(speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        click(find(self.window, "push button", "Start"))
        wait_for_text(period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        picture = screenshot("dark_theme.png")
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
        return f"altitude field {field}; " + ", ".join(found)

    def enter_ends_the_program(self):
        # INFO, then Shift+Tab: the focus on Ende, which the keypad's Enter presses.
        click(find(self.window, "push button", "INFO"))
        ende = find(self.window, "push button", "Ende")
        keys("shift+Tab")
        wait_until(lambda: ende.getState().contains(pyatspi.STATE_FOCUSED), bool, READOUT_TIMEOUT_S,
                   "the focus on Ende")
        keys("KP_Enter")
        return wait_for_exit(self.program.process)

    def steps(self):
        return [("under a dark theme the readouts' text contrasts with their background", self.readouts_readable),
                ("the keypad's Enter on the focused Ende ends the program", self.enter_ends_the_program)]


if __name__ == "__main__":
    drive(DarkThemeDriver, "e2e", __doc__)
