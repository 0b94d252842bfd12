#!/usr/bin/python3
"""Checks which window system the real Kreisbahnen picks, and drives it natively on Wayland.

usage: drive_wayland.py PATH_TO_KREISBAHNEN

Needs a Wayland compositor in WAYLAND_DISPLAY that allows screenshots (weston --debug), its
XWayland display in KREISBAHNEN_X_DISPLAY, a session bus and the accessibility bus
(run_wayland.sh sets them up). On Wayland there is no xdotool: the program is driven through its
accessibility tree alone. Screenshots and the program's output are kept in $WAYLAND_ARTIFACTS.
"""

import glob
import math
import os
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from drive_kreisbahnen import (  # noqa: E402
    WINDOW_TITLE, APPLICATION_TITLE, YELLOW, Picture, check, driver_from_command_line, find,
    find_application, run_steps, text_of, wait_for_exit, wait_for_text, wait_until)

ARTIFACTS = os.environ.get("WAYLAND_ARTIFACTS") or tempfile.mkdtemp(prefix="kreisbahnen-wayland-")
X_DISPLAY = os.environ["KREISBAHNEN_X_DISPLAY"]
WAYLAND_DISPLAY = os.environ["WAYLAND_DISPLAY"]

GM = 3.986e14
EARTH_RADIUS_M = 6_378_000
PIXELS_PER_METRE = 8e-6

START_TIMEOUT_S = 60
READOUT_TIMEOUT_S = 20
RUN_TIMEOUT_S = 120
EXIT_TIMEOUT_S = 60


def german_speed_text(altitude_km):
    # Python's round() rounds ties to even, as the program does; German settings group with ".".
    speed = math.sqrt(GM / (altitude_km * 1000 + EARTH_RADIUS_M))
    return f" {round(speed):,} m/s  =  {round(speed * 3.6):,} km/h".replace(",", ".")


def platform_plugin(pid):
    """The platform plugin the process has loaded, as its memory map shows it."""
    with open(f"/proc/{pid}/maps") as maps:
        libraries = maps.read()
    loaded = [name for name, library in (("xcb", "/platforms/libqxcb.so"), ("wayland", "/platforms/libqwayland-"))
              if library in libraries]
    return loaded[0] if len(loaded) == 1 else loaded


def x_windows_of(pid):
    """The program's windows on the XWayland display (Qt marks each with _NET_WM_PID)."""
    result = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^" + WINDOW_TITLE + "$"],
                            env={**os.environ, "DISPLAY": X_DISPLAY}, capture_output=True, timeout=30)
    return result.stdout.split()


def screenshot(name):
    """The compositor's whole output, through its screenshooter (it writes into its working folder)."""
    folder = tempfile.mkdtemp(dir=ARTIFACTS)
    subprocess.run(["weston-screenshooter"], cwd=folder, check=True, capture_output=True, timeout=60)
    taken = glob.glob(os.path.join(folder, "*.png"))
    check(len(taken) == 1, f"weston-screenshooter left {taken!r}")
    path = os.path.join(ARTIFACTS, name)
    os.replace(taken[0], path)
    os.rmdir(folder)
    return Picture(path)


def yellow_pixels(picture):
    pixels = picture.pixels
    yellow = bytes(YELLOW)
    return [(index // 3 % picture.width, index // 3 // picture.width)
            for index in range(0, len(pixels), 3) if pixels[index:index + 3] == yellow]


def press(button):
    actions = button.queryAction()
    index = next((i for i in range(actions.nActions) if actions.getName(i).lower() == "press"), None)
    check(index is not None, f"{button.name!r} offers no 'Press' action")
    actions.doAction(index)


class Program:
    """One start of the program in an environment of its own."""

    def __init__(self, binary, name, **variables):
        # Nothing inherited may choose the locale, the platform or the display for it.
        env = {k: v for k, v in os.environ.items()
               if not (k.startswith(("LC_", "QT_")) or k in ("LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY"))}
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="en_US.UTF-8")
        env.update(variables)
        self.log_path = os.path.join(ARTIFACTS, f"kreisbahnen-{name}.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def find_window(self):
        application = find_application(self.process)
        self.application = application
        return wait_until(lambda: next((w for w in application if w.name == WINDOW_TITLE), None),
                          lambda window: window is not None, START_TIMEOUT_S, f"a window titled {WINDOW_TITLE!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Driver:
    def __init__(self, binary):
        self.binary = binary
        self.programs = []

    def start(self, name, **variables):
        program = Program(self.binary, name, **variables)
        self.programs.append(program)
        return program

    def stop_everything(self):
        for program in self.programs:
            program.stop()

    # Which window system the program picks.

    def x11_when_both_displays(self):
        program = self.start("both-displays", DISPLAY=X_DISPLAY, WAYLAND_DISPLAY=WAYLAND_DISPLAY)
        program.find_window()
        # Qt has shown the window by the time it is in the accessibility tree; the X server may lag.
        windows = wait_until(lambda: x_windows_of(program.pid), bool, READOUT_TIMEOUT_S,
                             f"the window on the X display {X_DISPLAY} (platform plugin: {platform_plugin(program.pid)})")
        check(platform_plugin(program.pid) == "xcb", f"platform plugin is {platform_plugin(program.pid)!r}, expected 'xcb'")
        program.stop()
        return f"X11 window {windows[0].decode()} on {X_DISPLAY}, platform plugin xcb"

    def wayland_when_chosen(self):
        program = self.start("wayland-chosen", DISPLAY=X_DISPLAY, WAYLAND_DISPLAY=WAYLAND_DISPLAY,
                             QT_QPA_PLATFORM="wayland")
        window = program.find_window()
        wait_for_text(find(window, "text", "Geschwindigkeit"), " 7,452 m/s  =  26,827 km/h", READOUT_TIMEOUT_S,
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
        os.chmod(runtime, 0o700)
        os.symlink(os.path.join(os.environ["XDG_RUNTIME_DIR"], WAYLAND_DISPLAY), os.path.join(runtime, "wayland-0"))
        program = self.start("default-socket", XDG_RUNTIME_DIR=runtime)
        window = program.find_window()
        wait_for_text(find(window, "text", "Geschwindigkeit"), " 7,452 m/s  =  26,827 km/h", READOUT_TIMEOUT_S,
                      "speed readout at start")
        check(platform_plugin(program.pid) == "wayland",
              f"platform plugin is {platform_plugin(program.pid)!r}, expected 'wayland'")
        program.stop()
        return "platform plugin wayland through wayland-0"

    # The program natively on Wayland, with no X display at all.

    def wayland_alone_starts(self):
        self.native = self.start("wayland-alone", WAYLAND_DISPLAY=WAYLAND_DISPLAY, LANG="de_DE.UTF-8")
        self.window = self.native.find_window()
        check(platform_plugin(self.native.pid) == "wayland",
              f"platform plugin is {platform_plugin(self.native.pid)!r}, expected 'wayland'")
        self.altitude = find(self.window, "text", "Höhe in km")
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        wait_for_text(self.speed, german_speed_text(800), READOUT_TIMEOUT_S, "speed readout at start")
        check(text_of(self.period) == "", f"period readout at start is {text_of(self.period)!r}, expected empty")
        return f"platform plugin wayland, {german_speed_text(800)!r}"

    def wayland_alone_runs(self):
        before = len(yellow_pixels(screenshot("wayland_before_run.png")))
        press(find(self.window, "push button", "Start"))
        wait_for_text(self.period, "1 : 40 : 52", RUN_TIMEOUT_S, "period readout after a run at 800 km")
        # A compositor that stopped painting lets a run "finish" at once with nothing drawn: the
        # trace must be on the screen, as a circle of the 800 km orbit's size.
        radius = (800_000 + EARTH_RADIUS_M) * PIXELS_PER_METRE
        last = []

        def trace_problems():
            trace = yellow_pixels(screenshot("wayland_after_run.png"))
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
        return f"period '1 : 40 : 52', {last[0]} trace pixels on the screen (before: {before})"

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
        box = wait_until(
            lambda: next((w for w in self.native.application if w.getRoleName() in ("alert", "dialog")), None),
            lambda found: found is not None, READOUT_TIMEOUT_S, "an error box after setting 'abc'")
        screenshot("wayland_error_box.png")
        check(box.name == APPLICATION_TITLE, f"error box caption is {box.name!r}, expected {APPLICATION_TITLE!r}")
        # The sentence marked left to right, the pasted text quoted as a directional isolate.
        message = "\u200e'\u2068abc\u2069' ist kein gültiger Gleitkommawert."
        labels = [label.name for label in
                  pyatspi.findAllDescendants(box, lambda a: a.getRoleName() == "label" and a.name)]
        check([label for label in labels if "abc" in label] == [message],
              f"error box labels are {labels!r}, expected one reading {message!r}")
        press(find(box, "push button", "OK"))
        wait_until(lambda: [w.getRoleName() for w in self.native.application],
                   lambda roles: "alert" not in roles and "dialog" not in roles,
                   READOUT_TIMEOUT_S, "error box closed by its OK button")
        return repr(message)

    def wayland_alone_ends(self):
        press(find(self.window, "push button", "Ende"))
        return wait_for_exit(self.native.process, EXIT_TIMEOUT_S)


def main():
    driver = driver_from_command_line(Driver, __doc__, ARTIFACTS)
    steps = [
        ("both displays, no platform chosen: the window is an X11 client", driver.x11_when_both_displays),
        ("both displays, QT_QPA_PLATFORM=wayland: the window is a Wayland client", driver.wayland_when_chosen),
        ("WAYLAND_DISPLAY unset, a compositor on wayland-0: the window is a Wayland client",
         driver.wayland_on_default_socket),
        ("Wayland alone: native window with the German start-up texts", driver.wayland_alone_starts),
        ("Wayland alone: Start flies once round and the trace is on the screen", driver.wayland_alone_runs),
        ("Wayland alone: text set in the altitude field shows the error box, its OK closes it",
         driver.wayland_alone_pasted_text),
        ("Wayland alone: Ende ends the program", driver.wayland_alone_ends),
    ]
    try:
        # The window-system cases stand alone; the native steps build on each other.
        passed, failed = run_steps("wayland", steps, standalone_steps=3)
    finally:
        driver.stop_everything()
    if failed:
        print(f"wayland: artifacts in {ARTIFACTS}", flush=True)
        for program in driver.programs:
            with open(program.log_path, errors="replace") as log:
                print(f"--- {os.path.basename(program.log_path)}:\n{log.read()[-2000:]}", flush=True)
    print(f"wayland: {passed} passed, {failed} failed", flush=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
