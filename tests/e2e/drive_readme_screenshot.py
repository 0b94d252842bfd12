#!/usr/bin/python3
"""Takes the README's picture of the real window under German settings, after a run at 800 km.

usage: drive_readme_screenshot.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_readme_screenshot.py)

The picture, the window's controls without the frame, goes to $E2E_ARTIFACTS/window-after-run.png;
docs/window-after-run.png is a copy of it. On the way it checks the German readouts.
"""

import os

from driving import (ARTIFACTS, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, DrawingArea, Picture, X11Driver, check, click,
                     drive, find, period_text, run, speed_text, trace_problems, wait_for_drawing, wait_for_exit,
                     wait_for_text)

# The controls' extent in the client area: the panels' right edge and the drawing area's bottom,
# each with the margin the drawing area has at the top left.
PICTURE_WIDTH, PICTURE_HEIGHT = 1033 + 8, 808 + 8
DRAWING_AREA_PLACE = (8, 8)
PICTURE = os.path.join(ARTIFACTS, "window-after-run.png")


class GermanDriver(X11Driver):
    LANG = "de_DE.UTF-8"

    def take_picture(self):
        window = self.start_and_find_window()
        client = self.maximised_client_area()
        check(client.width >= PICTURE_WIDTH and client.height >= PICTURE_HEIGHT,
              f"the client area {client} is smaller than the picture")
        speed, period = find(window, "text", "Geschwindigkeit"), find(window, "text", "Umlaufdauer")
        # German settings group the thousands with ".".
        wait_for_text(speed, speed_text(800, "."), READOUT_TIMEOUT_S, "speed readout for 800 km")
        area_origin = (client.x + DRAWING_AREA_PLACE[0], client.y + DRAWING_AREA_PLACE[1])
        click(find(window, "push button", "Start"))
        # Away from the controls, so that no button is shown hovered.
        run("xdotool", "mousemove", "--sync", str(client.right - 1), str(client.bottom - 1))
        wait_for_text(period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        wait_for_drawing("screen_after_run.png", area_origin, self.background,
                         lambda area: trace_problems(area, 800), "the trace of a run at 800 km")
        run("/usr/bin/convert", os.path.join(ARTIFACTS, "screen_after_run.png"),
            "-crop", f"{PICTURE_WIDTH}x{PICTURE_HEIGHT}+{client.x}+{client.y}", "+repage", "-strip", PICTURE)
        picture = Picture(PICTURE)
        check((picture.width, picture.height) == (PICTURE_WIDTH, PICTURE_HEIGHT),
              f"the picture is {picture.width}x{picture.height}, expected {PICTURE_WIDTH}x{PICTURE_HEIGHT}")
        problems = trace_problems(DrawingArea(picture, DRAWING_AREA_PLACE, self.background), 800)
        check(not problems, f"the drawing area in {PICTURE}: {'; '.join(problems[:8])}")
        click(find(window, "push button", "Ende"))
        wait_for_exit(self.program.process)
        return f"{PICTURE}, {os.path.getsize(PICTURE) // 1000} kB"

    def steps(self):
        return [("the picture after a run under German settings", self.take_picture)]


if __name__ == "__main__":
    drive(GermanDriver, "e2e", __doc__)
