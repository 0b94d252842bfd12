#!/usr/bin/python3
"""Takes the README's picture of the real window under German settings, after a run at 800 km.

usage: drive_readme_screenshot.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_readme_screenshot.py)

The picture, the window's controls without the frame, goes to $E2E_ARTIFACTS/window-after-run.png;
docs/window-after-run.png is a copy of it. On the way it checks the German readouts.
"""

import os
import sys

import x11_window
from drive_kreisbahnen import (ARTIFACTS, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, START_TIMEOUT_S, WINDOW_TITLE,
                               DrawingArea, Driver, Picture, check, click, driver_from_command_line, failure_reason,
                               find, run, trace_problems, wait_for_drawing, wait_for_exit,
                               wait_for_text, wait_until)

# The controls' extent in the client area: the panels' right edge and the drawing area's bottom,
# each with the margin the drawing area has at the top left.
PICTURE_WIDTH, PICTURE_HEIGHT = 1033 + 8, 808 + 8
DRAWING_AREA_PLACE = (8, 8)
PICTURE = os.path.join(ARTIFACTS, "window-after-run.png")


class GermanDriver(Driver):
    LANG = "de_DE.UTF-8"

    def take_picture(self):
        window = self.start_and_find_window()
        client = wait_until(lambda: x11_window.state_of(self.program.pid, WINDOW_TITLE),
                            lambda state: state is not None and state.fills_work_area, START_TIMEOUT_S,
                            "the window maximised to the screen's work area").client
        check(client.width >= PICTURE_WIDTH and client.height >= PICTURE_HEIGHT,
              f"the client area {client} is smaller than the picture")
        speed, period = find(window, "text", "Geschwindigkeit"), find(window, "text", "Umlaufdauer")
        # German settings group the thousands with ".".
        wait_for_text(speed, " 7.452 m/s  =  26.827 km/h", READOUT_TIMEOUT_S, "speed readout for 800 km")
        area_origin = (client.x + DRAWING_AREA_PLACE[0], client.y + DRAWING_AREA_PLACE[1])
        click(find(window, "push button", "Start"))
        # Away from the controls, so that no button is shown hovered.
        run("xdotool", "mousemove", "--sync", str(client.right - 1), str(client.bottom - 1))
        wait_for_text(period, "1 : 40 : 52", RUN_TIMEOUT_S, "period readout after a run at 800 km")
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
        wait_for_exit(self.program)
        return f"{PICTURE}, {os.path.getsize(PICTURE) // 1000} kB"


def main():
    driver = driver_from_command_line(GermanDriver, __doc__)
    try:
        detail = driver.take_picture()
    except Exception as error:  # a failed check, or a tool or an accessibility call that failed
        print(f"e2e: FAILED: the picture after a run under German settings: {failure_reason(error)}",
              flush=True)
        sys.exit(1)
    finally:
        driver.stop_everything()
    print(f"e2e: ok: the picture after a run under German settings ({detail})", flush=True)


if __name__ == "__main__":
    main()
