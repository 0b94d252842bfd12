"""What every driver of the real Kreisbahnen program shares.

The drivers (tests/e2e, tests/wayland, tests/screenreader) start the program, work it from outside
as a user would and check what it shows. They run under the scripts beside them, which set up a
private desktop session (tests/lib/desktop_session.sh), put this folder on PYTHONPATH and name the
folder for screenshots and logs in KREISBAHNEN_ARTIFACTS.

Here: the failure type and the waits, the figures the program must show (worked out independently
of its code), screenshots, the accessibility tree, the program's processes, and the run of a
driver's steps from the command line.

Every wait allows for a busy machine: a window unmapped for a moment, an accessibility bus that
comes up late, a screenshot that takes long or fails once. It tries again until its deadline and
then reports the last state it saw.
"""

import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from functools import cached_property

import pyatspi
from gi.repository import GLib

import x11_window
from x11_window import Rectangle

WINDOW_TITLE = "Kreisbahnen um die Erde "
APPLICATION_TITLE = "kreisbahnen"
BACKGROUND_PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "earth.png")

GM = 3.986e14
EARTH_RADIUS_M = 6_378_000
PIXELS_PER_METRE = 8e-6
ORIGIN_COLUMN, ORIGIN_ROW = 400, 399
AREA_SIDE = 800

WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
GREY = (96, 96, 96)

# Generous bounds: on a loaded machine and under the sanitizers the program is many times slower
# than on a quiet one. A wait that is met ends at once, so they cost nothing when all is well.
START_TIMEOUT_S = 90
READOUT_TIMEOUT_S = 30
RUN_TIMEOUT_S = 120
EXIT_TIMEOUT_S = 60
TOOL_TIMEOUT_S = 60
SCREENSHOT_TIMEOUT_S = 90

ARTIFACTS = os.environ.get("KREISBAHNEN_ARTIFACTS") or tempfile.mkdtemp(prefix="kreisbahnen-")


# Failures and waits.

class StepFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def seen(value):
    return f"{type(value).__name__}: {value}" if isinstance(value, Exception) else repr(value)


def wait_until(probe, accept, timeout_s, what):
    """Polls probe() until accept(value) holds and returns that value; fails with the last value
    seen after timeout_s. A failed check in probe fails at once. Any other exception, from probe or
    from accept, is one more state seen: windows opening or closing take objects away between
    listing and reading them ("No such object path"), a window being restored is briefly unmapped
    (no state to read), the accessibility registry may still be starting, a tool may fail once."""
    deadline = time.monotonic() + timeout_s
    while True:
        try:
            value = probe()
        except StepFailed:
            raise
        except Exception as error:
            value = error
        else:
            try:
                if accept(value):
                    return value
            except StepFailed:
                raise
            except Exception:
                pass  # a state that accept cannot read is not the one waited for
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: not within {timeout_s} s; last seen: {seen(value)}")
        time.sleep(0.05)


def look_up(probe, timeout_s, what):
    """What probe() finds, once it finds something (not None)."""
    return wait_until(probe, lambda found: found is not None, timeout_s, what)


def retrying(call, timeout_s, what):
    """call()'s result; a call that raises is made again until timeout_s."""
    return wait_until(call, lambda _: True, timeout_s, what)


def failure_reason(error):
    """A failed check says what it expected; anything else (a tool, an accessibility call) names its type."""
    return str(error) if isinstance(error, StepFailed) else seen(error)


def run(*command, timeout_s=TOOL_TIMEOUT_S, **options):
    # Bounded as every wait here: a tool that hangs fails the step instead of the whole test's timeout.
    return subprocess.run(command, capture_output=True, check=True, timeout=timeout_s, **options).stdout


# The program's own figures, worked out independently of its code.

def orbit_radius_m(altitude_km):
    return altitude_km * 1000 + EARTH_RADIUS_M


def speed_text(altitude_km, grouping=","):
    """The speed readout; grouping is the locale's thousands separator ("," in English, "." in German)."""
    # Python's round() rounds ties to even, as the program does.
    speed = math.sqrt(GM / orbit_radius_m(altitude_km))
    return f" {round(speed):,} m/s  =  {round(speed * 3.6):,} km/h".replace(",", grouping)


def period_text(altitude_km):
    # Kepler's third law; the program's estimate lies within a millisecond of it.
    seconds = round(2 * math.pi * math.sqrt(orbit_radius_m(altitude_km) ** 3 / GM))
    return f"{seconds // 3600} : {seconds % 3600 // 60} : {seconds % 60}"


def marker_row(altitude_km):
    return ORIGIN_ROW - round(orbit_radius_m(altitude_km) * PIXELS_PER_METRE)


def start_marker(altitude_km):
    """The 4x4 ring around the start point (top of the circle): {(column, row): colour}."""
    cy = marker_row(altitude_km)
    ring = [(399, cy - 2), (400, cy - 2), (398, cy - 1), (401, cy - 1),
            (398, cy), (401, cy), (399, cy + 1), (400, cy + 1)]
    inside = [(399, cy - 1), (400, cy - 1), (399, cy), (400, cy)]
    return {**{p: WHITE for p in ring}, **{p: GREY for p in inside}}


# Pictures: a PPM (P6) dump of an image, read through ImageMagick (by its full path: a convert
# earlier on the PATH may be another program).

class Picture:
    def __init__(self, path):
        data = run("/usr/bin/convert", path, "-depth", "8", "ppm:-")
        magic, width, height, maximum, pixels = data.split(maxsplit=4)
        check(magic == b"P6" and maximum == b"255", f"unexpected picture format of {path}")
        self.width, self.height = int(width), int(height)
        check(len(pixels) == self.width * self.height * 3, f"{path} holds fewer pixels than its size")
        self.pixels = pixels
        self.path = path

    def pixel(self, column, row):
        start = (row * self.width + column) * 3
        return tuple(self.pixels[start:start + 3])

    def row_bytes(self, column, row, count):
        start = (row * self.width + column) * 3
        return self.pixels[start:start + count * 3]


def screenshot(name):
    """The X server's whole screen, kept in the artifacts as name."""
    path = os.path.join(ARTIFACTS, name)

    def take():
        run("import", "-window", "root", path)
        return Picture(path)

    return retrying(take, SCREENSHOT_TIMEOUT_S, f"a screenshot {path}")


def compositor_screenshot(name):
    """The Wayland compositor's whole output through its screenshooter, kept in the artifacts as name."""
    path = os.path.join(ARTIFACTS, name)

    def take():
        # The screenshooter writes into its working folder, under a name of its own.
        folder = tempfile.mkdtemp(dir=ARTIFACTS)
        try:
            run("weston-screenshooter", cwd=folder)
            taken = os.listdir(folder)
            check(len(taken) == 1 and taken[0].endswith(".png"), f"weston-screenshooter left {taken!r}")
            os.replace(os.path.join(folder, taken[0]), path)
        finally:
            for left in os.listdir(folder):
                os.remove(os.path.join(folder, left))
            os.rmdir(folder)
        return Picture(path)

    return retrying(take, SCREENSHOT_TIMEOUT_S, f"a screenshot {path}")


class DrawingArea:
    """The drawing area as seen on screen, compared with its background picture."""

    def __init__(self, screen, origin, background):
        self.screen, self.origin, self.background = screen, origin, background

    def pixel(self, column, row):
        return self.screen.pixel(self.origin[0] + column, self.origin[1] + row)

    def changed_pixels(self):
        """{(column, row): colour} of every pixel that differs from the background picture."""
        changed = {}
        for row in range(AREA_SIDE):
            shown = self.screen.row_bytes(self.origin[0], self.origin[1] + row, AREA_SIDE)
            if shown == self.background.row_bytes(0, row, AREA_SIDE):
                continue
            for column in range(AREA_SIDE):
                colour = self.pixel(column, row)
                if colour != self.background.pixel(column, row):
                    changed[(column, row)] = colour
        return changed


def wait_for_drawing(name, area_origin, background, problems_of, what):
    """Takes screenshots until problems_of(area) finds nothing: painting lags behind the readouts."""
    last_problems = []

    def probe():
        nonlocal last_problems
        area = DrawingArea(screenshot(name), area_origin, background)
        last_problems = problems_of(area)
        return last_problems

    try:
        wait_until(probe, lambda problems: not problems, READOUT_TIMEOUT_S, what)
    except StepFailed:
        shown = "; ".join(last_problems[:8])
        raise StepFailed(f"{what} (screenshot {os.path.join(ARTIFACTS, name)}): {shown}") from None


def trace_problems(area, altitude_km):
    """Everything that differs from a whole run's trace at this altitude over the bare background."""
    radius = orbit_radius_m(altitude_km) * PIXELS_PER_METRE
    cy = marker_row(altitude_km)
    problems = []
    # Points all round the circle, each with one pixel of play for the rasterisation.
    for degrees in range(0, 360, 30):
        angle = math.radians(degrees)
        column = ORIGIN_COLUMN + round(radius * math.cos(angle))
        row = ORIGIN_ROW - round(radius * math.sin(angle))
        near = [area.pixel(column + dc, row + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)]
        if YELLOW not in near:
            problems.append(f"no trace pixel near ({column},{row}) at {degrees} degrees")
    # The trace crosses the marker's lower middle row; white above and below it, grey inside.
    expected = start_marker(altitude_km)
    expected.update({(column, cy): YELLOW for column in range(398, 402)})
    problems += [f"marker pixel ({c},{r}) is {area.pixel(c, r)}, expected {colour}"
                 for (c, r), colour in expected.items() if area.pixel(c, r) != colour]
    # Nothing else drawn: every other change is a yellow pixel on the circle.
    for (c, r), colour in sorted(area.changed_pixels().items()):
        if (c, r) in expected:
            continue
        distance = math.hypot(c - ORIGIN_COLUMN, ORIGIN_ROW - r)
        if colour != YELLOW or abs(distance - radius) > 1.5:
            problems.append(f"({c},{r}) changed to {colour}, {distance:.1f} px from the centre")
    return problems


# The accessibility tree.

def name_of(accessible):
    try:
        return repr(accessible.name)
    except Exception:
        return "(an object gone from the accessibility tree)"


def find_application(process):
    """The program's application object, once the accessibility bus has it."""
    pid = process.pid

    def probe():
        check(process.poll() is None, f"the program ended at once with exit code {process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        # Under a GTK platform theme GTK registers the same process too, as an application without windows.
        return next((app for app in desktop if app is not None and app.get_process_id() == pid
                     and app.get_toolkit_name() == "Qt"), None)

    return look_up(probe, START_TIMEOUT_S, f"the program (pid {pid}) on the accessibility bus")


def find_window(application, title=WINDOW_TITLE):
    return look_up(lambda: next((w for w in application if w.name == title), None), START_TIMEOUT_S,
                   f"a window titled {title!r}")


def find(root, role, name):
    """The descendant of root with this role (any role if None) and name; a window still filling
    its tree is given time."""
    return look_up(lambda: pyatspi.findDescendant(root, lambda a: (role is None or a.getRoleName() == role)
                                                  and a.name == name),
                   READOUT_TIMEOUT_S, f"a {role or 'control'} named {name!r} in the accessibility tree")


# Windows of the program that stand over the main window without being a box to answer.
OWNED_WINDOWS = ("Messreihe",)


def open_boxes(application):
    """The program's message boxes and dialogs now open; not the Messreihe, which a screen reader
    may be told is a dialog too."""
    return [w for w in application if w.getRoleName() in ("alert", "dialog") and w.name not in OWNED_WINDOWS]


def text_of(accessible):
    return retrying(lambda: accessible.queryText().getText(0, -1), READOUT_TIMEOUT_S,
                    f"the text of {name_of(accessible)}")


def wait_for_text(accessible, expected, timeout_s, what):
    return wait_until(lambda: accessible.queryText().getText(0, -1), lambda text: text == expected, timeout_s, what)


def extents(accessible):
    """Where the accessible lies on the screen."""
    def probe():
        e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return Rectangle(e.x, e.y, e.width, e.height)

    return retrying(probe, READOUT_TIMEOUT_S, f"the place of {name_of(accessible)}")


def centre_of(accessible):
    """The centre of the accessible on the screen, once it has a place there."""
    place = wait_until(lambda: extents(accessible), lambda e: e.width > 0 and e.height > 0, READOUT_TIMEOUT_S,
                       f"{name_of(accessible)} with a place on the screen")
    return place.x + place.width // 2, place.y + place.height // 2


def press(button):
    """The button's 'Press' action, as a screen reader gives it; it returns at once."""
    actions = button.queryAction()
    index = next((i for i in range(actions.nActions) if actions.getName(i).lower() == "press"), None)
    check(index is not None, f"{name_of(button)} offers no 'Press' action")
    actions.doAction(index)


# Real input on X11 (xdotool).

def pointer_to(x, y):
    # "mousemove --sync" waits for the pointer to move, so it stalls when the pointer is there already.
    location = dict(field.split(":") for field in run("xdotool", "getmouselocation").decode().split())
    if (int(location["x"]), int(location["y"])) != (x, y):
        run("xdotool", "mousemove", "--sync", str(x), str(y))


def click(accessible):
    pointer_to(*centre_of(accessible))
    run("xdotool", "click", "1")


def keys(*names, delay_ms=20):
    run("xdotool", "key", "--delay", str(delay_ms), *names)


def wait_for_window_state(pid, accept, timeout_s, what):
    """The program's window as the X server and the window manager see it, once accept(state)
    holds; while the window is unmapped (during a restore, say) there is no state, and the wait goes on."""
    return wait_until(lambda: x11_window.state_of(pid, WINDOW_TITLE), lambda state: state is not None and accept(state),
                      timeout_s, what)


# The program and the processes beside it.

def stop_process(process, timeout_s=15):
    """Ends a process with TERM, and with KILL if it has not ended within timeout_s."""
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for_exit(process, timeout_s=EXIT_TIMEOUT_S):
    """Waits for the program to end after 'Ende' was pressed; it must end cleanly."""
    try:
        code = process.wait(timeout=timeout_s)
    except subprocess.TimeoutExpired:
        raise StepFailed(f"the program still runs {timeout_s} s after 'Ende'") from None
    check(code == 0, f"the program ended with exit code {code}, expected 0")
    return "exit code 0"


class Program:
    """One start of the program, its output in the artifacts as NAME.log."""

    def __init__(self, binary, name, lang, without=(), arguments=(), **variables):
        # Nothing inherited may change the locale, the platform or the scale the checks assume.
        env = {k: v for k, v in os.environ.items()
               if not (k.startswith(("LC_", "QT_")) or k == "LANGUAGE" or k in without)}
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG=lang)
        env.update(variables)
        self.log_path = os.path.join(ARTIFACTS, f"{name}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([binary, *arguments], env=env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self.application = None

    def find_window(self):
        """The main window, once the accessibility tree shows it."""
        self.application = find_application(self.process)
        return find_window(self.application)

    def stop(self):
        stop_process(self.process)


class Driver:
    """Starts the program and whatever works beside it, and stops them all at the end."""

    # The locale the program starts under; the checked texts are written for it.
    LANG = "en_US.UTF-8"
    # The platform plugin it is started with (QT_QPA_PLATFORM), if one is chosen.
    PLATFORM = None
    # Its command line: runs as fast as the machine allows, so that no check waits for the pace
    # a class sees; a driver that watches the flight's pace starts it without.
    ARGUMENTS = ("--steps-per-second=0",)

    def __init__(self, binary):
        self.binary = binary
        self.programs = []
        self.helpers = []

    def start(self, name, without=(), **variables):
        if self.PLATFORM:
            variables.setdefault("QT_QPA_PLATFORM", self.PLATFORM)
        program = Program(self.binary, name, variables.pop("LANG", self.LANG), without, self.ARGUMENTS, **variables)
        self.programs.append(program)
        return program

    def start_helper(self, command, **options):
        process = subprocess.Popen(command, **options)
        self.helpers.append(process)
        return process

    def start_and_find_window(self):
        """Starts the program; returns its main window once the accessibility tree shows it."""
        self.program = self.start("kreisbahnen")
        return self.program.find_window()

    def start_in_fresh_home(self, home):
        """Starts the program in a home of its own, emptied first: the save dialog starts there, and
        nothing lands in the user's. Returns its main window once the accessibility tree shows it."""
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        self.program = self.start("kreisbahnen", HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        return self.program.find_window()

    @cached_property
    def background(self):
        return Picture(BACKGROUND_PICTURE)

    def stop_everything(self):
        # The helpers work on the program: they go first, the newest first.
        for process in reversed(self.helpers):
            stop_process(process)
        for program in reversed(self.programs):
            program.stop()

    def steps(self):
        """[(title, step)] in order; each step returns a detail for the report or fails."""
        raise NotImplementedError


class X11Driver(Driver):
    """A driver for the program in an X server under a window manager (run_e2e.sh)."""

    PLATFORM = "xcb"

    # The window restored from its maximised start: its place and outer size, frame included, for
    # each work area (x, y, width, height) the tests use. The designed 168, 254, 1126 x 987 is moved
    # the least distance that brings it onto the work area, and shrunk only where it is larger.
    RESTORED_BOUNDS = {
        (0, 0, 1920, 1080): (168, 93, 1126, 987),  # moved up
        (0, 0, 1024, 768): (0, 0, 1024, 768),  # moved and shrunk
        (0, 0, 2560, 1440): (168, 254, 1126, 987),  # the designed place kept
    }

    def __init__(self, binary):
        super().__init__(binary)
        self.clipboard_owner = None
        self.focused = None

    def paste_into_altitude(self, text):
        """Pastes as a user does: the text on the clipboard, the field's text selected, Shift+Insert."""
        stop_process(self.clipboard_owner)
        self.clipboard_owner = self.start_helper(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL)
        self.clipboard_owner.stdin.write(text.encode())
        self.clipboard_owner.stdin.close()
        wait_until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                          capture_output=True, timeout=10).stdout,
                   lambda pasted: pasted == text.encode(), READOUT_TIMEOUT_S, f"{text!r} on the clipboard")
        click(self.altitude)
        keys("End", "shift+Home", "shift+Insert")

    def watch_focus(self):
        """From now on, notes every object that gets the focus, as a screen reader hears of it."""
        self.focused = []
        pyatspi.Registry.registerEventListener(lambda event: self.focused.append(event.source),
                                               "object:state-changed:focused")

    def last_focused(self, role):
        """The object of this role that got the focus last (watch_focus first); None before one has."""
        while GLib.MainContext.default().iteration(False):
            pass
        return next((source for source in reversed(self.focused) if source.getRoleName() == role), None)

    def maximised_client_area(self):
        """As on a desktop, the window manager maximises the window: its client area once it fills the work area."""
        return wait_for_window_state(self.program.pid, lambda state: state.fills_work_area, START_TIMEOUT_S,
                                     "the window maximised to the screen's work area").client

    def restored_onto_the_screen(self):
        """The step: restored the first time, the window stands at its bounds for the work area."""
        pid = self.program.pid

        def outer(state):
            left, right, top, bottom = state.frame
            client = state.client
            return client.x - left, client.y - top, client.width + left + right, client.height + top + bottom

        def placement():
            # None while the window is unmapped, as it may be for a moment during the restore.
            state = x11_window.state_of(pid, WINDOW_TITLE)
            return None if state is None else ("maximised" if state.maximised else "restored", outer(state))

        def mapped(what):
            return wait_for_window_state(pid, lambda _: True, READOUT_TIMEOUT_S, what)

        state = mapped("the window on the screen before the restore")
        check(state.maximised, "the window is not maximised before the restore")
        expected = self.RESTORED_BOUNDS.get(tuple(state.work_area or ()))
        check(expected is not None, f"no restored bounds known for the work area {state.work_area}")
        # A double click on the title bar restores a maximised window, as on a desktop. The window
        # manager may take the first click for a focus click: try again while the state has not
        # changed, and only then, since a second double click would maximise it again.
        for _ in range(3):
            _, _, top, _ = state.frame
            run("xdotool", "mousemove", "--sync", str(state.client.x + state.client.width // 2),
                str(state.client.y - max(top, 2) // 2))
            run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
            try:
                wait_for_window_state(pid, lambda state: not state.maximised, 10, "the window restored")
                break
            except StepFailed:
                state = mapped("the window on the screen after a double click on its title bar")
                if not state.maximised:
                    break
        _, bounds = wait_until(placement, lambda found: found == ("restored", expected),
                               READOUT_TIMEOUT_S, f"the restored window at {expected}, frame included")
        return f"outer geometry {bounds} on the work area {tuple(state.work_area)}"


# Running the steps.

def run_steps(prefix, steps, standalone=()):
    """Runs (title, step) pairs in order, one line each; returns (passed, failed). A failed step
    ends the run, as the later ones build on it, unless its number (from 1) is in standalone."""
    passed = failed = 0
    for number, (title, step) in enumerate(steps, 1):
        started = time.monotonic()
        try:
            detail = step()
        except Exception as error:  # a failed check, or a tool or an accessibility call that failed
            print(f"{prefix}: step {number} FAILED: {title}: {failure_reason(error)}", flush=True)
            failed += 1
            if number not in standalone:
                break
            continue
        print(f"{prefix}: step {number} ok: {title} ({detail}; {time.monotonic() - started:.1f} s)", flush=True)
        passed += 1
    return passed, failed


def drive(driver_class, prefix, usage, arguments=1, standalone=()):
    """The command-line entry of a driver: driver_class(program, *other arguments) runs its steps;
    then everything it started is stopped, the programs' output shown if a step failed, and the
    closing count printed. Exits with 0 when every step passed, 1 when one failed, 2 on a wrong
    command line (with the usage)."""
    if len(sys.argv) != arguments + 1:
        print(usage, file=sys.stderr)
        sys.exit(2)
    # A TERM from the runner script still ends the program through the finally below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    os.makedirs(ARTIFACTS, exist_ok=True)
    driver = driver_class(os.path.abspath(sys.argv[1]), *sys.argv[2:])
    try:
        passed, failed = run_steps(prefix, driver.steps(), standalone)
    finally:
        driver.stop_everything()
    if failed:
        print(f"{prefix}: artifacts in {ARTIFACTS}", flush=True)
        for program in driver.programs:
            with open(program.log_path, errors="replace") as log:
                print(f"--- {os.path.basename(program.log_path)}:\n{log.read()[-4000:]}", flush=True)
    print(f"{prefix}: {passed} passed, {failed} failed", flush=True)
    sys.exit(1 if failed else 0)
