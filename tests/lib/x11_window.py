"""The program's window as the X server and the window manager see it, read with xdotool, xwininfo and xprop.

These are independent of the accessibility tree: the tests compare the two.
"""

import re
import subprocess
from typing import NamedTuple


class Rectangle(NamedTuple):
    x: int
    y: int
    width: int
    height: int

    @property
    def right(self):
        return self.x + self.width

    @property
    def bottom(self):
        return self.y + self.height

    def contains(self, other):
        return (self.x <= other.x and self.y <= other.y
                and other.right <= self.right and other.bottom <= self.bottom)


class WindowState(NamedTuple):
    window: int
    maximised: bool
    client: Rectangle
    work_area: Rectangle
    frame: tuple  # left, right, top, bottom

    @property
    def fills_work_area(self):
        """Maximised, and the client area is the work area less the window manager's frame."""
        left, right, top, bottom = self.frame
        area = self.work_area
        if area is None:  # no window manager has announced one
            return False
        return self.maximised and self.client == Rectangle(
            area.x + left, area.y + top, area.width - left - right, area.height - top - bottom)


def _output(*command):
    return subprocess.run(command, capture_output=True, check=True, timeout=60, text=True).stdout


def _cardinals(text, name):
    match = re.search(re.escape(name) + r"\(CARDINAL\) = ([0-9, ]+)", text)
    return [int(value) for value in match.group(1).split(",")] if match else None


def window_of(pid, title):
    """The visible top-level window of process pid with exactly this title, or None."""
    # --all: without it xdotool takes any one condition, and so every window of the process.
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                            "^" + re.escape(title) + "$"], capture_output=True, timeout=60, text=True)
    windows = found.stdout.split()
    return int(windows[0]) if len(windows) == 1 else None


def client_rectangle(window):
    """The window's client area (without the frame) in screen coordinates."""
    info = _output("xwininfo", "-id", str(window))

    def field(label):
        return int(re.search(re.escape(label) + r":\s+(-?\d+)", info).group(1))

    return Rectangle(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                     field("Width"), field("Height"))


def state_of(pid, title):
    """Where the window is and what the window manager made of it; None while it is not mapped."""
    window = window_of(pid, title)
    if window is None:
        return None
    properties = _output("xprop", "-id", str(window), "_NET_WM_STATE", "_NET_FRAME_EXTENTS")
    # _NET_WORKAREA holds x, y, width, height for each desktop; the window is on the first.
    work_area = _cardinals(_output("xprop", "-root", "_NET_WORKAREA"), "_NET_WORKAREA")
    frame = _cardinals(properties, "_NET_FRAME_EXTENTS")
    return WindowState(
        window=window,
        maximised=("_NET_WM_STATE_MAXIMIZED_VERT" in properties and "_NET_WM_STATE_MAXIMIZED_HORZ" in properties),
        client=client_rectangle(window),
        work_area=Rectangle(*work_area[:4]) if work_area else None,
        frame=tuple(frame) if frame else (0, 0, 0, 0))


def stacking_order():
    """The managed windows from the bottom to the top, as the window manager stacks them."""
    text = _output("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    match = re.search(r"_NET_CLIENT_LIST_STACKING\(WINDOW\): window id # ([0-9a-fx, ]+)", text)
    return [int(window, 16) for window in match.group(1).split(",")] if match else []


def active_window():
    """The window the window manager has given the focus, or None."""
    match = re.search(r"window id # (0x[0-9a-f]+)", _output("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return int(match.group(1), 16) if match else None
