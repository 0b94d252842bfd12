#!/usr/bin/python3
"""Listens to the real Kreisbahnen window through Orca, as a blind pupil would use it.

usage: listen_kreisbahnen.py PATH_TO_KREISBAHNEN SPEECH_DISPATCHER_LOG

Needs what run_listening.sh sets up: an X server in DISPLAY, a session bus with the accessibility
bus, a speech-dispatcher logging at level 5 into SPEECH_DISPATCHER_LOG, and German settings.
It starts the program and Orca, presses real keys (xdotool) and after each key checks what Orca
handed to speech-dispatcher. With LISTENING_RECORD=1 it only prints what was said at each step.
"""

import html
import os
import re
import subprocess
import sys
import time

import pyatspi
import x11_window
from driving import (ARTIFACTS, RUN_TIMEOUT_S, START_TIMEOUT_S, WINDOW_TITLE, Driver, StepFailed, check, drive, find,
                     keys, look_up, period_text, press, run, speed_text, wait_for_exit, wait_until)

# Orca takes a while to say things, and more on a loaded machine; a quiet log ends each step sooner.
SPEECH_TIMEOUT_S = 45
QUIET_S = 1.2
FAILED_TIMEOUT_S = 10

RECORD = os.environ.get("LISTENING_RECORD") == "1"
# Once Orca was heard saying something else, the later steps still have something to say; only a
# failed start ends the run.
EVERY_STEP_AFTER_THE_FIRST = range(2, sys.maxsize)


class SpeechLog:
    """What Orca handed to speech-dispatcher, read from its level-5 log as it grows."""

    # Orca sends SSML: <speak>, with a <mark> before every word.
    MESSAGE = re.compile(r"Queueing message \|(.*?)\| with priority", re.DOTALL)
    TAG = re.compile(r"<[^>]*>")

    def __init__(self, path):
        self.path = path
        self.read_to = 0
        self.unparsed = ""
        self.heard = []
        self.consumed = 0

    def messages(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self.read_to)
                self.unparsed += log.read()
                self.read_to = log.tell()
        except FileNotFoundError:
            return self.heard
        parsed_to = 0
        for match in self.MESSAGE.finditer(self.unparsed):
            self.heard.append(" ".join(html.unescape(self.TAG.sub("", match.group(1))).split()))
            parsed_to = match.end()
        # Keep only what may still become a message: from its first, unfinished line on.
        rest = self.unparsed[parsed_to:]
        pending = rest.find("Queueing message |")
        self.unparsed = rest[pending:] if pending >= 0 else rest[-40:]
        return self.heard

    def size(self):
        try:
            return os.path.getsize(self.path)
        except FileNotFoundError:
            return 0

    def wait_quiet(self):
        """Waits until the log has not grown for QUIET_S: Orca has finished talking for now."""
        deadline = time.monotonic() + SPEECH_TIMEOUT_S
        size, since = self.size(), time.monotonic()
        while time.monotonic() - since < QUIET_S:
            if time.monotonic() > deadline:
                raise StepFailed(f"Orca did not fall silent within {SPEECH_TIMEOUT_S} s")
            time.sleep(0.1)
            now = self.size()
            if now != size:
                size, since = now, time.monotonic()

    def take(self, until=None, timeout_s=SPEECH_TIMEOUT_S):
        """The messages since the last take: once until(joined text) holds (if given) and the log is quiet."""
        deadline = time.monotonic() + timeout_s
        while until is not None and not RECORD:
            said = " / ".join(self.messages()[self.consumed:])
            if until(said):
                break
            if time.monotonic() > deadline:
                # The next step starts afresh, with what this one heard out of the way.
                self.consumed = len(self.messages())
                raise StepFailed(f"not heard within {timeout_s} s; heard: {said!r}")
            time.sleep(0.1)
        self.wait_quiet()
        messages = self.messages()
        new, self.consumed = messages[self.consumed:], len(messages)
        return new


def key(*names):
    keys(*names, delay_ms=40)


def spoken(phrase):
    """A pattern for phrase as Orca says it, not as part of a longer word or number."""
    return re.compile(r"(?<![\w.])" + re.escape(phrase) + r"(?![\w])")


def hears(*phrases, once=(), never=()):
    """A check: every phrase is heard, each of once exactly once, none of never."""
    def problems(said):
        found = [f"missing {phrase!r}" for phrase in phrases + tuple(once) if not spoken(phrase).search(said)]
        found += [f"{phrase!r} heard {count} times, expected once" for phrase in once
                  if (count := len(spoken(phrase).findall(said))) > 1]
        found += [f"heard {phrase!r}" for phrase in never if spoken(phrase).search(said)]
        return found
    return problems


def until_heard(*phrases):
    return lambda said: all(spoken(phrase).search(said) for phrase in phrases)


# What a pupil should hear at each step, the program's texts worked out independently of its code.
SPEED_800_KM = " ".join(speed_text(800, ".").split())  # German digit grouping; Orca folds the blanks
PERIOD_800_KM = period_text(800)
PERIOD_800_KM_SPOKEN = "1 Stunde, 40 Minuten, 52 Sekunden"  # the same 6052 s in words
PERIOD_400_KM_SPOKEN = "1 Stunde, 32 Minuten, 33 Sekunden"  # 5553 s
# A geostationary orbit: a sidereal day, 86164 s, and at the fast end some 170,000 steps, so that
# the flight lasts long enough to reach Pause and press it.
LONG_FLIGHT_KM = 35786
PERIOD_LONG_FLIGHT_SPOKEN = "23 Stunden, 56 Minuten, 4 Sekunden"
UNITS = "Stunden, Minuten, Sekunden"
SPEED_UNITS = "Meter pro Sekunde, Kilometer pro Stunde"
# The drawing area's description: the saved picture's, at the start and once "Löschen" emptied the readouts.
AREA_AT_START = f"Kreisbahn in 800 km Höhe. Geschwindigkeit: {SPEED_800_KM}."
AREA_CLEARED = "Kreisbahn in 800 km Höhe."
INFO_TEXT = ["Kreisförmige Umlaufbahnen um die Erde", "Wie lange ein Satellit braucht",
             "Die Rotationsdauer der Erde um ihre Achse beträgt 23h 56m 4s.",
             "Das ist auch die Umlaufdauer eines geostationären Satelliten."]


class ListeningDriver(Driver):
    LANG = "de_DE.UTF-8"
    # At the class's pace: a flight then lasts long enough to reach Pause and press it.
    ARGUMENTS = ()

    def __init__(self, binary, speech_log):
        super().__init__(binary)
        self.speech = SpeechLog(speech_log)
        self.heard_otherwise = False

    def start_with_orca(self):
        self.program = self.start("program", QT_ACCESSIBILITY="1")
        process = self.program.process

        def window():
            check(process.poll() is None, f"the program ended at once with exit code {process.returncode}")
            return x11_window.window_of(process.pid, WINDOW_TITLE)

        self.window = str(look_up(window, START_TIMEOUT_S, f"a window titled {WINDOW_TITLE!r} on the screen"))
        prefs = os.path.join(os.environ["HOME"], "orca-settings")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(ARTIFACTS, "orca.log"), "w") as log:
            self.start_helper(["orca", "-u", prefs, "--debug-file=" + os.path.join(ARTIFACTS, "orca-debug.txt")],
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        heard = self.speech.take(until=lambda said: "Bildschirmleser an" in said, timeout_s=START_TIMEOUT_S)
        return f"window {self.window}; heard: {' / '.join(heard)!r}"

    def listen(self, action, expect=None, until=None, timeout_s=SPEECH_TIMEOUT_S):
        """A step: does action(), then takes what Orca says and checks it with expect(joined) -> list of problems."""
        def step():
            if action:
                action()
            # Once one step heard something else, the rest is for the record: keep it short.
            wait_s = min(timeout_s, FAILED_TIMEOUT_S) if self.heard_otherwise else timeout_s
            try:
                said = " / ".join(self.speech.take(until=until, timeout_s=wait_s))
                problems = expect(said) if expect and not RECORD else []
                check(not problems, f"{'; '.join(problems)}; heard: {said!r}")
            except StepFailed:
                self.heard_otherwise = True
                raise
            return f"heard: {said!r}"
        return step

    def tab_to(self, what, *phrases, once=(), never=()):
        return (f"Tab to {what}", self.listen(lambda: key("Tab"), hears(*phrases, once=once, never=never),
                                              until=until_heard(*phrases, *once)))

    def run_at(self, altitude_km):
        """Sets the altitude slider and presses Start through the accessibility bus, as a screen
        reader's own commands can, with no key that would take the last announcement down."""
        window = self.program.find_window()
        find(window, "scroll bar", "Höhe in km").queryValue().currentValue = altitude_km
        press(find(window, "push button", "Start"))

    def start_long_flight(self):
        """Starts a long flight through the accessibility bus, with the keyboard's focus left where it
        is, and waits until Pause is offered."""
        self.run_at(LONG_FLIGHT_KM)
        hold = find(self.program.find_window(), "push button", "Pause")
        wait_until(lambda: hold.getState().contains(pyatspi.STATE_SENSITIVE), bool, RUN_TIMEOUT_S,
                   "Pause offered during the flight")

    def leave_flat_review(self):
        """Leaves flat review. In a text the first keypad plus reads on from the caret, which moves
        it, and that ends flat review by itself: the key then enters it again, and once more leaves."""
        left = "Die Übersicht wird verlassen"

        def step():
            key("KP_Subtract")
            said = " / ".join(self.speech.take(until=lambda said: "Die Übersicht" in said))
            if spoken("Die Übersicht betreten").search(said):
                key("KP_Subtract")
                said += " / " + " / ".join(self.speech.take(until=until_heard(left)))
            check(RECORD or spoken(left).search(said), f"flat review not left; heard: {said!r}")
            return f"heard: {said!r}"
        return step

    def info_box_states(self):
        """The info box's states as a screen reader reads them from the accessibility bus."""
        box = find(self.program.find_window(), "push button", "Infobox schließen").parent
        return {name for name in ("showing", "visible")
                if box.getState().contains(getattr(pyatspi, "STATE_" + name.upper()))}

    def box_states(self, expected):
        def step():
            states = self.info_box_states()
            check(RECORD or states == expected, f"the box is {sorted(states)}, expected {sorted(expected)}")
            return f"the box is {sorted(states)}"
        return step

    def end_with_ende(self):
        key("space")
        return wait_for_exit(self.program.process)

    def steps(self):
        # The focus stays on "Start"; the period is announced in words when the run ends.
        announcement = f"Umlaufdauer {PERIOD_800_KM_SPOKEN}"
        # Flat review, "read all" (keypad plus twice): the whole window, not just one panel.
        whole_window = [INFO_TEXT[0], "Umlaufbahn", "Höhe in km 800", *INFO_TEXT[1:], "Start", "Geschwindigkeit",
                        "Umlaufdauer", UNITS, "Simulationsgeschwindigkeit", "langsam schnell", "Infobox schließen",
                        "Löschen", "INFO", "Ende"]
        return [
            ("the program and Orca start", self.start_with_orca),
            ("focus the window", self.listen(lambda: run("xdotool", "windowfocus", "--sync", self.window),
                                             hears("Kreisbahnen um die Erde", "Höhe in km Rollbalken 800"),
                                             until=until_heard("Höhe in km Rollbalken 800"))),
            # Every control in the tab order, which puts "Ende", "INFO", "Löschen" before the slider.
            self.tab_to("the altitude field", "Höhe in km Text", once=["800 ausgewählt"]),
            self.tab_to("Start", "Start Druckknopf"),
            self.tab_to("the speed field", "Geschwindigkeit nur lesbar Text", SPEED_UNITS,
                        once=[SPEED_800_KM + " ausgewählt"]),
            self.tab_to("the empty period field", "Umlaufdauer nur lesbar Text", UNITS),
            self.tab_to("Ende", "Ende Druckknopf"),
            self.tab_to("INFO", "INFO Druckknopf"),
            self.tab_to("Löschen", "Löschen Druckknopf"),
            self.tab_to("the speed slider", "Simulationsgeschwindigkeit Rollbalken 50", "von langsam bis schnell"),
            # The fast end of the slider: the largest step, the shortest run.
            ("End on the speed slider", self.listen(lambda: key("End"), hears("100"), until=until_heard("100"))),
            # The flight panel: the clock (empty before a flight; Pause, disabled, is passed over), Messreihe.
            self.tab_to("the flight clock", "Flugzeit nur lesbar Text"),
            self.tab_to("Messreihe", "Messreihe Druckknopf"),
            # The picture, after the commands: its name and what it shows, as the saved picture says it.
            self.tab_to("the drawing area", "Umlaufbahn", AREA_AT_START),
            self.tab_to("the altitude slider (round again)", "Höhe in km Rollbalken 800"),
            self.tab_to("the altitude field", "Höhe in km Text", once=["800 ausgewählt"]),
            self.tab_to("Start", "Start Druckknopf"),
            ("run an orbit with Start", self.listen(lambda: key("space"), hears(announcement, never=[PERIOD_800_KM]),
                                                    until=until_heard(announcement), timeout_s=RUN_TIMEOUT_S)),
            # Each further run's period is news of its own, though the last one was not yet taken down.
            *[(f"run again at {altitude} km, Start pressed through the accessibility bus",
               self.listen(lambda altitude=altitude: self.run_at(altitude), hears(said, never=[period_text(altitude)]),
                           until=until_heard(said), timeout_s=RUN_TIMEOUT_S))
              for altitude, said in [(400, f"Umlaufdauer {PERIOD_400_KM_SPOKEN}"), (800, announcement)]],
            self.tab_to("the speed field after the run", "Geschwindigkeit nur lesbar Text", SPEED_UNITS,
                        once=[SPEED_800_KM + " ausgewählt"]),
            self.tab_to("the period field after the run", "Umlaufdauer nur lesbar Text", UNITS,
                        once=[PERIOD_800_KM + " ausgewählt"]),
            self.tab_to("Ende", "Ende Druckknopf"),
            self.tab_to("INFO", "INFO Druckknopf"),
            # Flat review before the box is opened: a screen reader that notes the box as hidden here
            # must hear of it shown later.
            ("flat review without the info box",
             self.listen(lambda: key("KP_Add", "KP_Add"), hears("Umlaufbahn", "Löschen", "Ende",
                                                         never=[*INFO_TEXT, "Infobox schließen"]),
                         until=until_heard("Umlaufbahn", "Ende"))),
            ("leave flat review without the box",
             self.listen(lambda: key("KP_Subtract"), hears("Die Übersicht wird verlassen"),
                         until=until_heard("Die Übersicht wird verlassen"))),
            ("the hidden info box is neither showing nor visible", self.box_states(set())),
            # As a dialog opens: the focus on the box's read-only text, its first line read.
            ("open the info box with INFO", self.listen(lambda: key("space"), hears("Infobox", INFO_TEXT[0]),
                                                        until=until_heard("Infobox", INFO_TEXT[0]))),
            ("the info box is showing and visible", self.box_states({"showing", "visible"})),
            # Line by line with the arrow keys: the rule below the heading, then the paragraph's lines.
            ("read on with Down, past the rule",
             self.listen(lambda: key("Down", "Down", "Down"), hears("Wie lange ein Satellit braucht"),
                         until=until_heard("Wie lange ein Satellit braucht"))),
            ("Down reads the next line", self.listen(lambda: key("Down"), hears("vom Radius seiner Bahn ab."),
                                                     until=until_heard("vom Radius seiner Bahn ab."))),
            ("flat review reads the whole window",
             self.listen(lambda: key("KP_Add", "KP_Add"), hears(*whole_window[1:], once=whole_window[:1]),
                         until=until_heard(*whole_window))),
            ("leave flat review", self.leave_flat_review()),
            self.tab_to("Infobox schließen", "Infobox schließen Druckknopf"),
            # Escape closes the box as its button does; the focus goes back to INFO, which opened it.
            ("close the info box with Escape",
             self.listen(lambda: key("Escape"), hears("INFO Druckknopf", never=["Rollbalken"]),
                         until=until_heard("INFO Druckknopf"))),
            self.tab_to("Löschen after the box", "Löschen Druckknopf"),
            self.tab_to("the speed slider after the box", "Simulationsgeschwindigkeit Rollbalken 100",
                        "von langsam bis schnell"),
            self.tab_to("the flight clock after the box", "Flugzeit nur lesbar Text"),
            self.tab_to("Messreihe after the box", "Messreihe Druckknopf"),
            self.tab_to("the drawing area after the box", "Umlaufbahn", AREA_CLEARED),
            # The picture's menu from the keyboard: its first entry chosen and said; Return copies.
            ("the Menu key on the drawing area", self.listen(lambda: key("Menu"), hears("Bild kopieren"),
                                                             until=until_heard("Bild kopieren"))),
            ("copy the picture with Return", self.listen(lambda: key("Return"), hears("Bild kopiert"),
                                                         until=until_heard("Bild kopiert"))),
            self.tab_to("the altitude slider after the box", "Höhe in km Rollbalken 800"),
            # Back to "Ende" the other way round; the closed box's controls are out of the tab order.
            *[(f"Shift+Tab to {phrase}", self.listen(lambda: key("shift+Tab"), hears(phrase),
                                                      until=until_heard(phrase)))
              for phrase in ["Umlaufbahn", "Messreihe Druckknopf"]],
            # Pause and Weiter pressed with Space during a flight: each change heard once, in words.
            ("Shift+Tab to Pause during a long flight",
             self.listen(lambda: (self.start_long_flight(), key("shift+Tab")), hears("Pause Druckknopf"),
                         until=until_heard("Pause Druckknopf"))),
            ("Pause with Space", self.listen(lambda: key("space"), hears(once=["Flug angehalten"]),
                                             until=until_heard("Flug angehalten"))),
            ("Weiter with Space", self.listen(lambda: key("space"), hears(once=["Flug geht weiter"]),
                                              until=until_heard("Flug geht weiter"))),
            ("Shift+Tab to the flight clock while the flight goes on",
             self.listen(lambda: key("shift+Tab"), hears("Flugzeit nur lesbar Text"),
                         until=until_heard("Flugzeit nur lesbar Text"))),
            ("the long flight ends, its period announced",
             self.listen(None, hears(f"Umlaufdauer {PERIOD_LONG_FLIGHT_SPOKEN}", never=["Flug angehalten"]),
                         until=until_heard(f"Umlaufdauer {PERIOD_LONG_FLIGHT_SPOKEN}"), timeout_s=RUN_TIMEOUT_S)),
            *[(f"Shift+Tab to {phrase}", self.listen(lambda: key("shift+Tab"), hears(phrase),
                                                      until=until_heard(phrase)))
              for phrase in ["Simulationsgeschwindigkeit Rollbalken 100", "Löschen Druckknopf",
                             "INFO Druckknopf", "Ende Druckknopf"]],
            ("Ende ends the program", self.end_with_ende),
        ]


if __name__ == "__main__":
    drive(ListeningDriver, "listening", __doc__, arguments=2, standalone=EVERY_STEP_AFTER_THE_FIRST)
