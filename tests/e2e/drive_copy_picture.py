#!/usr/bin/python3
"""Takes the drawing area's picture out of the real window, as a teacher does for a worksheet.

usage: drive_copy_picture.py PATH_TO_KREISBAHNEN     (run_e2e.sh --driver drive_copy_picture.py)

After a run at 800 km under German settings: a right click on the drawing area and "Bild kopieren"
put the picture on the clipboard, read back with xclip as another program would paste it; Ctrl+S
and Return in the save dialog write "Kreisbahn 800 km.png" into the program's home folder (a
fresh one in $E2E_ARTIFACTS), with the readouts as text chunks. Both pictures are checked pixel
for pixel against the background picture and the orbit's circle.
"""

import os
import struct
import subprocess
import zlib

import pyatspi

from driving import (ARTIFACTS, AREA_SIDE, READOUT_TIMEOUT_S, RUN_TIMEOUT_S, TOOL_TIMEOUT_S, DrawingArea, Picture,
                     X11Driver, check, click, drive, find, keys, look_up, open_boxes, period_text, pointer_to, run,
                     screenshot, speed_text, text_of, trace_problems, wait_for_drawing, wait_for_exit, wait_for_text,
                     wait_until)

SAVED_NAME = "Kreisbahn 800 km.png"


def showing(root, role, name):
    """A descendant of root with this role and name that is on the screen, or None."""
    return pyatspi.findDescendant(root, lambda a: a.getRoleName() == role and a.name == name
                                  and a.getState().contains(pyatspi.STATE_SHOWING))


def text_chunks(path):
    """{keyword: text} of a PNG file's tEXt, zTXt and iTXt chunks, read from its bytes."""
    with open(path, "rb") as file:
        data = file.read()
    check(data.startswith(b"\x89PNG\r\n\x1a\n"), f"{path} is no PNG file")
    chunks, at = {}, 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"tEXt":
            keyword, text = body.split(b"\0", 1)
            chunks[keyword.decode("latin-1")] = text.decode("latin-1")
        elif kind == b"zTXt":
            keyword, rest = body.split(b"\0", 1)
            chunks[keyword.decode("latin-1")] = zlib.decompress(rest[1:]).decode("latin-1")
        elif kind == b"iTXt":
            keyword, rest = body.split(b"\0", 1)
            compressed, rest = rest[0], rest[2:]
            _language, _translated, text = rest.split(b"\0", 2)
            chunks[keyword.decode("latin-1")] = (zlib.decompress(text) if compressed else text).decode("utf-8")
    return chunks


def picture_problems(path, background, what):
    """The picture must be the drawing area after the run: the background, the whole circle, the marker."""
    picture = Picture(path)
    check((picture.width, picture.height) == (AREA_SIDE, AREA_SIDE),
          f"{what} is {picture.width}x{picture.height}, expected {AREA_SIDE}x{AREA_SIDE}")
    return trace_problems(DrawingArea(picture, (0, 0), background), 800)


class CopyPictureDriver(X11Driver):
    LANG = "de_DE.UTF-8"

    def __init__(self, binary):
        super().__init__(binary)
        self.home = os.path.join(ARTIFACTS, "home")
        self.watch_focus()

    def fly_once_round(self):
        self.window = self.start_in_fresh_home(self.home)
        client = self.maximised_client_area()
        self.area_origin = (client.x + 8, client.y + 8)
        self.speed = find(self.window, "text", "Geschwindigkeit")
        self.period = find(self.window, "text", "Umlaufdauer")
        wait_for_text(self.speed, speed_text(800, "."), READOUT_TIMEOUT_S, "speed readout for 800 km")
        click(find(self.window, "push button", "Start"))
        wait_for_text(self.period, period_text(800), RUN_TIMEOUT_S, "period readout after a run at 800 km")
        wait_for_drawing("screen_after_run.png", self.area_origin, self.background,
                         lambda area: trace_problems(area, 800), "the trace of a run at 800 km")
        return f"period {period_text(800)!r}"

    def visible_windows(self):
        """The program's windows that the X server shows; a popup menu is one of its own."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)],
                               capture_output=True, timeout=TOOL_TIMEOUT_S)
        return set(found.stdout.split())

    def copy_picture(self):
        # A right click low on the drawing area, away from the trace. The menu is a popup: the
        # accessibility tree lists no popups among the application's windows, and a screen reader
        # meets its entries as they get the focus. So does this driver, with the pointer off the
        # menu and a Down key; then it clicks the entry where the menu shows it.
        windows_before = self.visible_windows()
        pointer_to(self.area_origin[0] + 150, self.area_origin[1] + 650)
        run("xdotool", "click", "3")
        wait_until(self.visible_windows, lambda windows: windows - windows_before, READOUT_TIMEOUT_S,
                   "the context menu's window on the screen")
        pointer_to(self.area_origin[0] + 150, self.area_origin[1] + 400)
        screenshot("context_menu.png")
        keys("Down")
        entry = look_up(lambda: self.last_focused("menu item"), READOUT_TIMEOUT_S,
                        "a focused entry of the drawing area's context menu")
        check(entry.name == "Bild kopieren", f"the first entry is {entry.name!r}, expected 'Bild kopieren'")
        menu = entry.parent
        check(menu.name == "Bild der Umlaufbahn", f"the context menu is named {menu.name!r}")
        entries = [child.name for child in menu if child.getRoleName() == "menu item"]
        check(entries == ["Bild kopieren", "Bild speichern …", "Pfeile für Geschwindigkeit und Anziehung",
                          "Ohne Animation fliegen"], f"the context menu offers {entries!r}")
        click(entry)
        look_up(lambda: showing(self.window, "notification", "Bild kopiert"), READOUT_TIMEOUT_S,
                "the announcement 'Bild kopiert'")
        # As another program pastes it: the clipboard's owner hands it over as PNG.
        targets = wait_until(lambda: run("xclip", "-selection", "clipboard", "-t", "TARGETS", "-o").decode().split(),
                             lambda offered: "image/png" in offered, READOUT_TIMEOUT_S,
                             "the clipboard offering image/png")
        path = os.path.join(ARTIFACTS, "copied.png")
        with open(path, "wb") as copied:
            copied.write(run("xclip", "-selection", "clipboard", "-t", "image/png", "-o"))
        problems = picture_problems(path, self.background, "the copied picture")
        check(not problems, f"the copied picture {path}: {'; '.join(problems[:8])}")
        check(text_of(self.period) == period_text(800), f"the period readout reads {text_of(self.period)!r}")
        return f"{path}, {os.path.getsize(path) // 1000} kB; the clipboard offers {len(targets)} formats"

    def save_picture(self):
        keys("ctrl+s")
        dialog = look_up(lambda: next(iter(open_boxes(self.program.application)), None), READOUT_TIMEOUT_S,
                         "the save dialog after Ctrl+S")
        check(dialog.name == "Bild speichern", f"the save dialog is titled {dialog.name!r}")
        # The dialog opens with its name field focused, the suggested name in it.
        wait_until(lambda: self.last_focused("text").queryText().getText(0, -1), lambda text: text == SAVED_NAME,
                   READOUT_TIMEOUT_S,
                   f"the dialog's focused name field offering {SAVED_NAME!r}")
        keys("Return")
        path = os.path.join(self.home, SAVED_NAME)
        wait_until(lambda: sorted(os.listdir(self.home)), lambda names: SAVED_NAME in names, READOUT_TIMEOUT_S,
                   f"{SAVED_NAME} in the home folder")
        wait_until(lambda: open_boxes(self.program.application), lambda boxes: not boxes, READOUT_TIMEOUT_S,
                   "the save dialog closed, no error box")
        left = sorted(name for name in os.listdir(self.home) if name != ".config")
        check(left == [SAVED_NAME], f"the home folder holds {left!r}, expected the picture alone")
        chunks = text_chunks(path)
        expected = {"Höhe": "800 km", "Geschwindigkeit": speed_text(800, "."), "Umlaufdauer": period_text(800),
                    "Title": "Kreisbahn in 800 km Höhe"}
        wrong = {key: chunks.get(key) for key, text in expected.items() if chunks.get(key) != text}
        check(not wrong, f"text chunks of {path}: {wrong!r}, expected {expected!r}")
        check("Description" in chunks, f"no description among the text chunks {sorted(chunks)!r}")
        problems = picture_problems(path, self.background, "the saved picture")
        check(not problems, f"the saved picture {path}: {'; '.join(problems[:8])}")
        return f"{path}: {chunks['Description']!r}"

    def end_program(self):
        click(find(self.window, "push button", "Ende"))
        return wait_for_exit(self.program.process)

    def steps(self):
        return [
            ("a run at 800 km under German settings", self.fly_once_round),
            ("right click on the drawing area, 'Bild kopieren': the picture on the clipboard, read back by xclip",
             self.copy_picture),
            ("Ctrl+S, Return in the save dialog: the PNG with its orbit's readouts", self.save_picture),
            ("Ende ends the program", self.end_program),
        ]


if __name__ == "__main__":
    drive(CopyPictureDriver, "e2e", __doc__)
