#!/usr/bin/python3
"""The class's measurement series in the real window, as a teacher takes it into a spreadsheet.

usage: drive_measurements.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_measurements.py)

Under German settings: five flights (0, 400, 800, 2,000 and 35,786 km), "Messreihe" opens the window
of that name beside the flight, in the free space right of the main window's controls; its table
read cell by cell through the accessibility tree with its headers, the Earth's mass in every row;
the diagram switched to T² over r³ with the mouse and the keyboard, its description then naming
the line's slope; "Tabelle
kopieren" puts the rows on the clipboard, read back with xclip as a spreadsheet would paste them
(tab-separated, decimal comma, and as an HTML table); "Arbeitsblatt als PDF speichern …", "Lösungsblatt"
in the question which sheet, and Return in the save dialog write the solution sheet into the program's
home folder (a fresh one in $E2E_ARTIFACTS), its texts read back with pdftotext. A picture of the window goes to
$E2E_ARTIFACTS/messreihe.png (docs/messreihe.png is a copy of it), one of the whole screen to
messreihe-beside-flight.png. Escape closes the window; moved and opened again, it comes back
where it was left. A click into the main window's height gives that window the keys, and the
Messreihe stays above it.
"""

import math
import os

import pyatspi

import x11_window
from driving import (ARTIFACTS, EARTH_RADIUS_M, GM, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, WINDOW_TITLE, X11Driver, check, click,
                     drive, extents, find, find_window, keys, look_up, open_boxes, period_text, run, speed_text,
                     text_of, wait_for_exit, wait_for_text, wait_for_window_state, wait_until)
from x11_window import Rectangle

HEIGHTS = (0, 400, 800, 2000, 35786)
HEADERS = ["Höhe (km)", "Geschwindigkeit (m/s)", "Geschwindigkeit (km/h)", "Umlaufdauer (h : m : s)",
           "Umlaufdauer T (s)", "Bahnradius r (km)", "T² / r³ (s² / (1000 km)³)", "Erdmasse M (10²⁴ kg)"]
PICTURE = os.path.join(ARTIFACTS, "messreihe.png")
SCREEN_PICTURE = os.path.join(ARTIFACTS, "messreihe-beside-flight.png")
# The right edge of the main window's controls, from its client area's left (the panels end there).
CONTROLS_RIGHT = 1033
# The Messreihe's smallest width, frame included, and the gap it keeps from the controls.
MINIMUM_WIDTH = 640 + 8
G = 6.674e-11
WORKSHEET = "Arbeitsblatt Kreisbahnen (Lösungsblatt).pdf"


def half_even(value):
    # Python's round() rounds ties to even, as the program does.
    return round(value)


def expected_row(altitude_km):
    """The row as a German spreadsheet takes it: bare numbers, from the readouts' own rules."""
    r = altitude_km * 1000 + EARTH_RADIUS_M
    speed = math.sqrt(GM / r)
    period = period_text(altitude_km)
    h, m, s = (int(part) for part in period.split(" : "))
    seconds = h * 3600 + m * 60 + s
    ratio = seconds ** 2 / (r / 1e6) ** 3
    mass = 4 * math.pi ** 2 * r ** 3 / (G * seconds ** 2) / 1e24
    return [str(altitude_km), str(half_even(speed)), str(half_even(speed * 3.6)), period, str(seconds),
            str(altitude_km + 6378), str(half_even(ratio)), f"{mass:.2f}".replace(".", ",")]


class MeasurementsDriver(X11Driver):
    LANG = "de_DE.UTF-8"

    def __init__(self, binary):
        super().__init__(binary)
        self.home = os.path.join(ARTIFACTS, "home")
        self.watch_focus()

    def fly(self):
        self.window = self.start_in_fresh_home(self.home)
        self.altitude = find(self.window, "text", "Höhe in km")
        speed = find(self.window, "text", "Geschwindigkeit")
        period = find(self.window, "text", "Umlaufdauer")
        start = find(self.window, "push button", "Start")
        for height in HEIGHTS:
            self.paste_into_altitude(str(height))
            wait_for_text(speed, speed_text(height, "."), READOUT_TIMEOUT_S, f"speed readout for {height} km")
            click(start)
            wait_for_text(period, period_text(height), RUN_TIMEOUT_S, f"period readout after a run at {height} km")
        return ", ".join(f"{height} km: {period_text(height)}" for height in HEIGHTS)

    def open_series(self):
        click(find(self.window, "push button", "Messreihe"))
        self.series = find_window(self.program.application, "Messreihe")
        table = find(self.series, "table", "Messreihe")
        cells = table.queryTable()
        wait_until(lambda: (cells.nRows, cells.nColumns), lambda size: size == (len(HEIGHTS), len(HEADERS)),
                   READOUT_TIMEOUT_S, "the table's rows and columns")
        headers = [cells.getColumnHeader(column).name for column in range(cells.nColumns)]
        check(headers == HEADERS, f"the table's headers read {headers!r}")
        # As a screen reader reads them: the cells as shown, thousands grouped as in the readouts.
        shown = [[cells.getAccessibleAt(row, column).name for column in range(cells.nColumns)]
                 for row in range(cells.nRows)]
        for row, height in zip(shown, HEIGHTS):
            check(f" {row[1]} m/s  =  {row[2]} km/h" == speed_text(height, "."),
                  f"the row of {height} km shows the speed {row[1]!r}, {row[2]!r}")
            check(row[0] == str(height) and row[3] == period_text(height), f"the row of {height} km reads {row!r}")
            mass = float(row[7].replace(",", "."))
            check(abs(mass / 5.97 - 1) < 0.005, f"the row of {height} km gives the Earth's mass {row[7]!r}")
        for name in ("Zeile löschen", "Alle löschen", "Tabelle kopieren", "Als CSV speichern …",
                     "Arbeitsblatt als PDF speichern …", "Schließen"):
            find(self.series, "push button", name)
        for name in ("Bahnen im Vergleich", "Drittes Keplersches Gesetz"):
            picture = pyatspi.findDescendant(self.series, lambda a, name=name: a.name == name and a.description)
            check(picture is not None, f"no picture named {name!r} with a description")
        # Owned by the main window, it is told to a screen reader as before: a window of its own by
        # its title, not a box to answer.
        role = self.series.getRoleName()
        check(role == "filler", f"the Messreihe is a {role!r} to a screen reader")
        return f"a {role} named {self.series.name!r}, {cells.nRows} rows: {shown!r}"

    def outer(self, title):
        state = wait_for_window_state(self.program.pid, lambda _: True, READOUT_TIMEOUT_S, f"the window {title!r}")
        left, right, top, bottom = state.frame
        client = state.client
        return state, Rectangle(client.x - left, client.y - top, client.width + left + right,
                                client.height + top + bottom)

    def beside_the_flight(self):
        main = wait_for_window_state(self.program.pid, lambda state: state.fills_work_area, READOUT_TIMEOUT_S,
                                     "the main window maximised")
        controls_right = main.client.x + CONTROLS_RIGHT
        area = main.work_area

        def placed():
            state = x11_window.state_of(self.program.pid, "Messreihe")
            if state is None:
                return None
            left, right, top, bottom = state.frame
            return Rectangle(state.client.x - left, state.client.y - top, state.client.width + left + right,
                             state.client.height + top + bottom)

        if area.right - controls_right >= MINIMUM_WIDTH:
            self.placed = wait_until(placed, lambda outer: outer is not None and outer.x > controls_right
                                     and outer.right == area.right and outer.y == area.y
                                     and outer.bottom == area.bottom,
                                     READOUT_TIMEOUT_S, f"the Messreihe right of x = {controls_right}, filling {area}")
        else:
            # Too narrow beside the controls: the lower right, below the period's readout.
            period = extents(find(self.window, "text", "Umlaufdauer"))
            self.placed = wait_until(placed, lambda outer: outer is not None and outer.y >= period.bottom
                                     and outer.right == area.right and outer.bottom == area.bottom,
                                     READOUT_TIMEOUT_S, f"the Messreihe in {area}'s lower right, below y = {period.bottom}")
        return f"the Messreihe at {tuple(self.placed)}, the controls ending at x = {controls_right}"

    def above_the_flight(self):
        # The teacher clicks into the height for the next flight: the main window takes the keys,
        # and the Messreihe stays over it, its rows in view.
        main = x11_window.window_of(self.program.pid, WINDOW_TITLE)
        series = x11_window.window_of(self.program.pid, "Messreihe")
        check(main is not None and series is not None, "the main window or the Messreihe not found by xdotool")
        click(self.altitude)
        wait_until(x11_window.active_window, lambda active: active == main, READOUT_TIMEOUT_S,
                   "the main window active after the click into the height")
        wait_until(lambda: self.altitude.getState().contains(pyatspi.STATE_FOCUSED), lambda focused: focused,
                   READOUT_TIMEOUT_S, "the height's field focused")
        order = x11_window.stacking_order()
        check(main in order and series in order, f"the stacking order {order!r} lacks {main:#x} or {series:#x}")
        check(order.index(series) > order.index(main),
              f"the Messreihe ({series:#x}) below the main window ({main:#x}): stacking {[hex(w) for w in order]}")
        check(self.series.getState().contains(pyatspi.STATE_SHOWING), "the Messreihe not showing any more")
        kind = run("xprop", "-id", str(series), "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR", "_NET_WM_ALLOWED_ACTIONS")
        return f"{kind.decode().strip()}; stacking, bottom to top: {[hex(w) for w in order]}; the main window {main:#x}, the Messreihe {series:#x}"

    def line_and_slope(self):
        diagram = pyatspi.findDescendant(self.series, lambda a: a.name == "Drittes Keplersches Gesetz"
                                         and a.description)
        lists = [pyatspi.findDescendant(self.series, lambda a, v=value: a.getRoleName() == "combo box" and a.name == v)
                 for value in ("T", "r")]
        check(all(lists), "no lists for the axes, showing T and r")
        check("Steigung" not in diagram.description, f"the diagram reads {diagram.description!r} before")
        # By mouse the list opens; the keyboard picks the power in it.
        click(lists[0])
        keys("Down", "Return")
        click(lists[1])
        keys("Down", "Down", "Return")
        described = wait_until(lambda: diagram.description, lambda text: "Steigung" in text, READOUT_TIMEOUT_S,
                               "the diagram's description with the line's slope")
        check(described.startswith("T hoch 2 in Stunden hoch 2 über r hoch 3"), f"the diagram reads {described!r}")
        run("xdotool", "mousemove", "--sync", "0", "0")
        run("/usr/bin/import", "-window", "root", "-strip", SCREEN_PICTURE)
        return described

    def copy_table(self):
        click(find(self.series, "push button", "Tabelle kopieren"))
        expected = "\t".join(HEADERS) + "\n" + "".join("\t".join(expected_row(h)) + "\n" for h in HEIGHTS)
        copied = wait_until(lambda: run("xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-o").decode(),
                            lambda text: text == expected, READOUT_TIMEOUT_S, "the table's text on the clipboard")
        html = run("xclip", "-selection", "clipboard", "-t", "text/html", "-o").decode()
        check(html.count("<tr>") == len(HEIGHTS) + 1 and "<th>Höhe (km)</th>" in html,
              f"the clipboard's HTML reads {html!r}")
        return f"{copied!r}"

    def save_worksheet(self):
        click(find(self.series, "push button", "Arbeitsblatt als PDF speichern …"))
        question = look_up(lambda: next(iter(open_boxes(self.program.application)), None), READOUT_TIMEOUT_S,
                           "the question which sheet")
        for sheet in ("Schülerblatt", "Lösungsblatt", "Abbrechen"):
            find(question, "push button", sheet)
        click(find(question, "push button", "Lösungsblatt"))

        def save_dialog():
            # The question may still be listed while it closes: the dialog is the box without its buttons.
            return next((box for box in open_boxes(self.program.application)
                         if pyatspi.findDescendant(box, lambda a: a.name == "Lösungsblatt") is None), None)
        dialog = look_up(save_dialog, READOUT_TIMEOUT_S, "the save dialog")
        check(dialog.name == "Arbeitsblatt als PDF speichern", f"the save dialog is titled {dialog.name!r}")
        wait_until(lambda: self.last_focused("text").queryText().getText(0, -1), lambda text: text == WORKSHEET,
                   READOUT_TIMEOUT_S, f"the dialog's focused name field offering {WORKSHEET!r}")
        keys("Return")
        path = os.path.join(self.home, WORKSHEET)
        wait_until(lambda: sorted(os.listdir(self.home)), lambda names: WORKSHEET in names, READOUT_TIMEOUT_S,
                   f"{WORKSHEET} in the home folder")
        wait_until(lambda: open_boxes(self.program.application), lambda boxes: not boxes, READOUT_TIMEOUT_S,
                   "the save dialog closed, no error box")
        left = sorted(name for name in os.listdir(self.home) if name != ".config")
        check(left == [WORKSHEET], f"the home folder holds {left!r}, expected the worksheet alone")
        page = run("pdftotext", "-layout", path, "-").decode()
        for height in HEIGHTS:
            check(period_text(height) in page, f"the worksheet lacks {period_text(height)!r}:\n{page}")
        check("Name:" in page and "Datum:" in page, f"the worksheet lacks its lines for name and date:\n{page}")
        check("Lösung" in page and "Aufgaben" in page, f"the solution sheet lacks its title or tasks:\n{page}")
        # For the eye: the page as a picture beside the others.
        run("pdftoppm", "-png", "-r", "60", "-singlefile", path, os.path.join(ARTIFACTS, "worksheet"))
        return f"{path}, {os.path.getsize(path) // 1000} kB"

    def take_picture(self):
        found = run("xdotool", "search", "--onlyvisible", "--name", "^Messreihe$").split()
        check(len(found) == 1, f"xdotool found {len(found)} windows named 'Messreihe'")
        # Away from the buttons, so that none is shown hovered.
        run("xdotool", "mousemove", "--sync", "0", "0")
        run("/usr/bin/import", "-window", found[0].decode(), "-strip", PICTURE)
        check(os.path.getsize(PICTURE) > 10_000, f"{PICTURE} holds {os.path.getsize(PICTURE)} bytes")
        return f"{PICTURE}, {os.path.getsize(PICTURE) // 1000} kB"

    def close_with_escape(self):
        # Moved by the teacher first: opened again, it comes back there.
        window = x11_window.window_of(self.program.pid, "Messreihe")
        state = x11_window.state_of(self.program.pid, "Messreihe")
        run("xdotool", "windowmove", "--sync", str(window), str(state.client.x - 200), str(state.client.y + 40))
        _, moved = self.outer("Messreihe")
        table = find(self.series, "table", "Messreihe")
        click(table)
        keys("Escape")
        wait_until(lambda: self.series.getState().contains(pyatspi.STATE_SHOWING), lambda showing: not showing,
                   READOUT_TIMEOUT_S, "the window 'Messreihe' closed by Escape")
        click(find(self.window, "push button", "Messreihe"))

        def again():
            state = x11_window.state_of(self.program.pid, "Messreihe")
            return None if state is None else self.outer("Messreihe")[1]

        wait_until(again, lambda outer: outer == moved, READOUT_TIMEOUT_S, f"the Messreihe again at {tuple(moved)}")
        keys("Escape")
        wait_until(lambda: self.series.getState().contains(pyatspi.STATE_SHOWING), lambda showing: not showing,
                   READOUT_TIMEOUT_S, "the window 'Messreihe' closed by Escape again")
        check(text_of(find(self.window, "text", "Umlaufdauer")) == period_text(HEIGHTS[-1]),
              "the period readout changed")
        click(find(self.window, "push button", "Ende"))
        return wait_for_exit(self.program.process)

    def steps(self):
        return [
            ("five flights under German settings", self.fly),
            ("'Messreihe' opens its window, the table read with its headers", self.open_series),
            ("the Messreihe beside the flight, in the free space right of the controls", self.beside_the_flight),
            ("a click into the height: the main window takes the keys, the Messreihe stays above it",
             self.above_the_flight),
            ("T² over r³ chosen: the diagram's line and its slope", self.line_and_slope),
            ("'Tabelle kopieren': the rows read back with xclip, tab-separated and as HTML", self.copy_table),
            ("'Arbeitsblatt als PDF speichern …', 'Lösungsblatt', Return: the sheet in the home folder",
             self.save_worksheet),
            ("a picture of the window", self.take_picture),
            ("Escape closes the window, 'Ende' the program", self.close_with_escape),
        ]


if __name__ == "__main__":
    drive(MeasurementsDriver, "e2e", __doc__)
