#!/usr/bin/python3
"""Checks which window system the real Kreisbahnen picks, and drives it natively on Wayland.

usage: drive_wayland.py PATH_TO_KREISBAHNEN

Needs a Wayland compositor in WAYLAND_DISPLAY that allows screenshots (weston --debug), its
XWayland display in KREISBAHNEN_X_DISPLAY, a session bus and the accessibility bus
(run_wayland.sh sets them up). On Wayland there is no xdotool: the program is driven through its
accessibility tree alone. Screenshots and the program's output are kept in $WAYLAND_ARTIFACTS.
"""

import os
import subprocess
import tempfile

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

from driving import (  # noqa: E402
    APPLICATION_TITLE, ARTIFACTS, PIXELS_PER_METRE, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, WINDOW_TITLE, YELLOW, Driver,
    check, compositor_screenshot, drive, find, look_up, open_boxes, orbit_radius_m, period_text, press, speed_text,
    text_of, wait_for_exit, wait_for_text, wait_until)

X_DISPLAY = os.environ["KREISBAHNEN_X_DISPLAY"]
WAYLAND_DISPLAY = os.environ["WAYLAND_DISPLAY"]
# Nothing inherited may choose the display for a program started here.
DISPLAYS = ("DISPLAY", "WAYLAND_DISPLAY")


def platform_plugin(pid):
    """The platform plugin the process has loaded, as its memory map shows it."""
    with open(f"/proc/{pid}/maps") as maps:
        libraries = maps.read()
    loaded = [name for name, library in (("xcb", "/platforms/libqxcb.so"), ("wayland", "/platforms/libqwayland-"))
              if library in libraries]
    return loaded[0] if len(loaded) == 1 else loaded


def opengl_drivers(pid):
    """Mesa's EGL, DRI and LLVM libraries the process has loaded: none where it paints in software."""
    with open(f"/proc/{pid}/maps") as maps:
        paths = {line.split()[-1] for line in maps if "/" in line}
    return sorted(path for path in paths if "libEGL_mesa" in path or "/dri/" in path or "libLLVM" in path)


def x_windows_of(pid):
    """The program's windows on the XWayland display (Qt marks each with _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^" + WINDOW_TITLE + "$"],
                            env={**os.environ, "DISPLAY": X_DISPLAY}, capture_output=True, timeout=30)
    return result.stdout.split()


def yellow_pixels(picture):
    pixels = picture.pixels
    yellow = bytes(YELLOW)
    return [(index // 3 % picture.width, index // 3 // picture.width)
            for index in range(0, len(pixels), 3) if pixels[index:index + 3] == yellow]


class WaylandDriver(Driver):
    def start_program(self, name, **variables):
        return self.start(f"kreisbahnen-{name}", without=DISPLAYS, **variables)

    # Which window system the program picks.

    def x11_when_both_displays(self):
        program = self.start_program("both-displays", DISPLAY=X_DISPLAY, WAYLAND_DISPLAY=WAYLAND_DISPLAY)
        program.find_window()
        # Qt has shown the window by the time it is in the accessibility tree; the X server may lag.
        windows = wait_until(lambda: x_windows_of(program.pid), bool, READOUT_TIMEOUT_S,
                             f"the window on the X display {X_DISPLAY} (platform plugin: {platform_plugin(program.pid)})")
        check(platform_plugin(program.pid) == "xcb", f"platform plugin is {platform_plugin(program.pid)!r}, expected 'xcb'")
        program.stop()
        return f"X11 window {windows[0].decode()} on {X_DISPLAY}, platform plugin xcb"

    def wayland_when_chosen(self):
        program = self.start_program("wayland-chosen", DISPLAY=X_DISPLAY, WAYLAND_DISPLAY=WAYLAND_DISPLAY,
                                     QT_QPA_PLATFORM="wayland")
        window = program.find_window()
        wait_for_text(find(window, "text", "Geschwindigkeit"), speed_text(800), READOUT_TIMEOUT_S,
                      "speed readout at start")
        check(platform_plugin(program.pid) == "wayland",
              f"platform plugin is {platform_plugin(program.pid)!r}, expected 'wayland'")
        check(x_windows_of(program.pid) == [], f"the window is on the X display {X_DISPLAY} too")
        program.stop()
        return "platform plugin wayland, no window on the X display"

    def wayland_on_default_socket(self):
        # WAYLAND_DISPLAY unset, the compositor on the default socket wayland-0 of a runtime folder
        # of this step's own (a link to weston's socket), no X display.
        runtime = tempfile.mkdtemp(prefix="runtime-", dir=ARTIFACTS)
        os.symlink(os.path.join(os.environ["XDG_RUNTIME_DIR"], WAYLAND_DISPLAY), os.path.join(runtime, "wayland-0"))
        program = self.start_program("default-socket", XDG_RUNTIME_DIR=runtime)
        window = program.find_window()
        wait_for_text(find(window, "text", "Geschwindigkeit"), speed_text(800), READOUT_TIMEOUT_S,
                      "speed readout at start")
        check(platform_plugin(program.pid) == "wayland",
              f"platform plugin is {platform_plugin(program.pid)!r}, expected 'wayland'")
        program.stop()
        return "platform plugin wayland through wayland-0"

    # The program natively on Wayland, with no X display at all.

    def wayland_alone_starts(self):
        self.native = self.start_program("wayland-alone", WAYLAND_DISPLAY=WAYLAND_DISPLAY, LANG="de_DE.UTF-8")
        self.window = self.native.find_window()
        check(platform_plugin(self.native.pid) == "wayland",
              f"platform plugin is {platform_plugin(self.native.pid)!r}, expected 'wayland'")
        self.altitude = find(self.window, "text", "Höhe in km")
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        wait_for_text(self.speed, speed_text(800, "."), READOUT_TIMEOUT_S, "speed readout at start")
        check(text_of(self.period) == "", f"period readout at start is {text_of(self.period)!r}, expected empty")
        # The program paints in software: OpenGL's drivers would take much of its memory for nothing.
        drivers = opengl_drivers(self.native.pid)
        check(drivers == [], f"OpenGL drivers loaded: {drivers}")
        return f"platform plugin wayland, no OpenGL drivers, {speed_text(800, '.')!r}"

    def wayland_alone_runs(self):
        before = len(yellow_pixels(compositor_screenshot("wayland_before_run.png")))
        press(find(self.window, "push button", "Start"))
        wait_for_text(self.period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        # A compositor that stopped painting lets a run "finish" at once with nothing drawn: the
        # trace must be on the screen, as a circle of the 800 km orbit's size.
        radius = orbit_radius_m(800) * PIXELS_PER_METRE
        last = []

        def trace_problems():
            trace = yellow_pixels(compositor_screenshot("wayland_after_run.png"))
            last[:] = [len(trace)]
            if len(trace) < 300:
                return f"{len(trace)} yellow pixels on the screen (before the run: {before})"
            columns = [c for c, _ in trace]
            rows = [r for _, r in trace]
            width, height = max(columns) - min(columns) + 1, max(rows) - min(rows) + 1
            if abs(width - 2 * radius) > 3 or abs(height - 2 * radius) > 3:
                return f"the yellow pixels span {width} x {height}, expected a circle {2 * radius:.0f} across"
            return ""

        wait_until(trace_problems, lambda problem: problem == "", READOUT_TIMEOUT_S,
                   "the trace on the compositor's screen")
        return f"period {period_text(800)!r}, {last[0]} trace pixels on the screen (before: {before})"

    def wayland_alone_pasted_text(self):
        # Setting the field's text through the accessibility bus is the paste of this route. The
        # call returns only when the error box it opens is closed: give it a short timeout and
        # carry on with the box open.
        editable = self.altitude.queryEditableText()
        Atspi.set_timeout(1000, -1)
        try:
            editable.setTextContents("abc")
        except Exception:
            pass
        finally:
            Atspi.set_timeout(-1, -1)
        box = look_up(lambda: next(iter(open_boxes(self.native.application)), None), READOUT_TIMEOUT_S,
                      "an error box after setting 'abc'")
        compositor_screenshot("wayland_error_box.png")
        check(box.name == APPLICATION_TITLE, f"error box caption is {box.name!r}, expected {APPLICATION_TITLE!r}")
        # Nothing in "abc" can change direction: the sentence exactly, without isolate marks.
        message = "'abc' ist kein gültiger Gleitkommawert."
        # A box just shown may still be filling its accessibility tree.
        wait_until(lambda: [label.name for label in
                            pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "label" and a.name)],
                   lambda labels: [label for label in labels if "abc" in label] == [message], READOUT_TIMEOUT_S,
                   f"error box labels, one reading {message!r}")
        press(find(box, "push button", "OK"))
        wait_until(lambda: [w.getRoleName() for w in self.native.application],
                   lambda roles: "alert" not in roles and "dialog" not in roles,
                   READOUT_TIMEOUT_S, "error box closed by its OK button")
        return repr(message)

    def wayland_alone_ends(self):
        press(find(self.window, "push button", "Ende"))
        return wait_for_exit(self.native.process)

    def steps(self):
        return [
            ("both displays, no platform chosen: the window is an X11 client", self.x11_when_both_displays),
            ("both displays, QT_QPA_PLATFORM=wayland: the window is a Wayland client", self.wayland_when_chosen),
            ("WAYLAND_DISPLAY unset, a compositor on wayland-0: the window is a Wayland client",
             self.wayland_on_default_socket),
            ("Wayland alone: native window with the German start-up texts", self.wayland_alone_starts),
            ("Wayland alone: Start flies once round and the trace is on the screen", self.wayland_alone_runs),
            ("Wayland alone: text set in the altitude field shows the error box, its OK closes it",
             self.wayland_alone_pasted_text),
            ("Wayland alone: Ende ends the program", self.wayland_alone_ends),
        ]


if __name__ == "__main__":
    # The window-system cases stand alone; the native steps build on each other.
    drive(WaylandDriver, "wayland", __doc__, standalone={1, 2, 3})
