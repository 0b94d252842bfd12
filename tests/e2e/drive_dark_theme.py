#!/usr/bin/python3
"""Runs the real window under a dark desktop theme (GTK's Adwaita, dark variant) and checks on a
screenshot that the readouts stay readable, then ends the program with the keyboard's Enter.

usage: drive_dark_theme.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_dark_theme.py)
"""

import os
from collections import Counter

import pyatspi

from drive_kreisbahnen import (ARTIFACTS, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, Driver, check, click,
                               driver_from_command_line, find, keys, run_e2e_steps, screenshot,
                               speed_text, wait_for_exit, wait_for_text, wait_until)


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


def inside(picture, accessible, inset=3):
    """The pixels of a control on the screenshot, inside its frame."""
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [picture.pixel(x, y)
            for y in range(extents.y + inset, extents.y + extents.height - inset)
            for x in range(extents.x + inset, extents.x + extents.width - inset)]


def text_contrast(pixels):
    """The commonest colour is the background; returns it, the strongest contrast against it and
    how many pixels reach 4.5 : 1."""
    counts = Counter(pixels)
    background = counts.most_common(1)[0][0]
    ratios = {colour: contrast(colour, background) for colour in counts}
    strong = sum(count for colour, count in counts.items() if ratios[colour] >= 4.5)
    return background, max(ratios.values()), strong


class DarkThemeDriver(Driver):
    # The theme through the environment, as a dark desktop session sets it.
    ENVIRONMENT = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}

    def readouts_readable(self):
        self.find_controls()
        wait_for_text(self.speed, speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        click(self.start)
        wait_for_text(self.period, "1 : 40 : 52", RUN_TIMEOUT_S, "period readout after a run at 800 km")
        picture = screenshot("dark_theme.png")
        # The altitude field follows the theme: dark, or the theme never took effect.
        field, _, _ = text_contrast(inside(picture, self.altitude))
        check(luminance(field) < 0.1, f"the altitude field's background is {field}: no dark theme")
        found = []
        for name, readout in (("speed", self.speed), ("period", self.period)):
            background, ratio, strong = text_contrast(inside(picture, readout))
            check(ratio >= 4.5 and strong >= 10,
                  f"the {name} readout's text reaches {ratio:.2f} : 1 against {background} "
                  f"({strong} pixels at 4.5 : 1) on {os.path.join(ARTIFACTS, 'dark_theme.png')}")
            found.append(f"{name} {ratio:.1f} : 1")
        return f"altitude field {field}; " + ", ".join(found)

    def enter_ends_the_program(self):
        # INFO, then Shift+Tab: the focus on Ende, which the keypad's Enter presses.
        click(find(self.window, "push button", "INFO"))
        ende = self.end
        keys("shift+Tab")
        wait_until(lambda: ende.getState().contains(pyatspi.STATE_FOCUSED), bool, READOUT_TIMEOUT_S,
                   "the focus on Ende")
        keys("KP_Enter")
        return wait_for_exit(self.program)


def main():
    driver = driver_from_command_line(DarkThemeDriver, __doc__)
    run_e2e_steps(driver, [
        ("under a dark theme the readouts' text contrasts with their background", driver.readouts_readable),
        ("Enter on the focused Ende ends the program", driver.enter_ends_the_program),
    ])


if __name__ == "__main__":
    main()
