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
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Kreisbahnen um die Erde"

# Generous bounds for a loaded machine and the sanitizer build; a quiet log ends each step sooner.
START_TIMEOUT_S = 90
SPEECH_TIMEOUT_S = 45
QUIET_S = 1.2
RUN_TIMEOUT_S = 120
FAILED_TIMEOUT_S = 10
EXIT_TIMEOUT_S = 60

ARTIFACTS = os.environ.get("LISTENING_ARTIFACTS") or tempfile.mkdtemp(prefix="kreisbahnen-listening-")
RECORD = os.environ.get("LISTENING_RECORD") == "1"


class StepFailed(Exception):
    pass


def run(*command):
    # Bounded as every wait here: a tool that hangs fails the step instead of the whole test.
    return subprocess.run(command, capture_output=True, check=True, timeout=60).stdout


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
    run("xdotool", "key", "--delay", "40", *names)


class Session:
    def __init__(self, binary, speech_log):
        self.binary = binary
        self.speech = SpeechLog(speech_log)
        self.program = None
        self.orca = None
        self.window = None
        self.failures = []
        self.passes = 0

    def start(self):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORM", None)
        with open(os.path.join(ARTIFACTS, "program.log"), "w") as log:
            self.program = subprocess.Popen([self.binary], env=env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
        self.window = run("timeout", str(START_TIMEOUT_S), "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", "^" + WINDOW_TITLE).split()[0].decode()
        prefs = os.path.join(os.environ["HOME"], "orca-settings")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(ARTIFACTS, "orca.log"), "w") as log:
            self.orca = subprocess.Popen(["orca", "-u", prefs,
                                          "--debug-file=" + os.path.join(ARTIFACTS, "orca-debug.txt")],
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        self.speech.take(until=lambda said: "Bildschirmleser an" in said, timeout_s=START_TIMEOUT_S)

    def stop(self):
        # Orca flushes its debug file only when it ends properly: TERM, then wait.
        for process in (self.orca, self.program):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def end_with_ende(self):
        key("space")
        try:
            self.program.wait(timeout=EXIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"Ende: the program still runs after {EXIT_TIMEOUT_S} s") from None
        if self.program.returncode != 0:
            raise StepFailed(f"Ende: the program ended with exit code {self.program.returncode}")
        self.passes += 1
        print("PASS Ende ends the program", flush=True)

    def step(self, what, action, expect=None, until=None, timeout_s=SPEECH_TIMEOUT_S):
        """Does action(), then takes what Orca says and checks it with expect(joined) -> list of problems."""
        if action:
            action()
        if self.failures:
            # Once one step heard something else, the rest is for the record: keep it short.
            timeout_s = min(timeout_s, FAILED_TIMEOUT_S)
        try:
            heard = self.speech.take(until=until, timeout_s=timeout_s)
        except StepFailed as error:
            self.failures.append(f"{what}: {error}")
            print(f"FAIL {what}: {error}", flush=True)
            return ""
        said = " / ".join(heard)
        if RECORD:
            print(f"STEP {what}:\n    " + "\n    ".join(heard or ["(nothing)"]), flush=True)
            return said
        problems = expect(said) if expect else []
        if problems:
            self.failures.append(f"{what}: {'; '.join(problems)}; heard: {said!r}")
            print(f"FAIL {what}: {'; '.join(problems)}\n    heard: {said!r}", flush=True)
        else:
            self.passes += 1
            print(f"PASS {what}: {said!r}", flush=True)
        return said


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
SPEED_800_KM = "7.452 m/s = 26.827 km/h"   # 800 km, German digit grouping; Orca folds the blanks
PERIOD_800_KM = "1 : 40 : 52"              # 2 pi sqrt(r^3 / GM) = 6052.2 s at r = 7178 km
PERIOD_800_KM_SPOKEN = "1 Stunde, 40 Minuten, 52 Sekunden"
UNITS = "Stunden, Minuten, Sekunden"
SPEED_UNITS = "Meter pro Sekunde, Kilometer pro Stunde"
INFO_TEXT = ["Kreisförmige Umlaufbahnen um die Erde", "Wie lange ein Satellit braucht",
             "Die Rotationsdauer der Erde um ihre Achse beträgt 23h 56m 4s.",
             "Das ist auch die Umlaufdauer eines geostationären Satelliten."]


def tab_to(session, what, *phrases, once=(), never=()):
    session.step(f"Tab to {what}", lambda: key("Tab"), hears(*phrases, once=once, never=never),
                 until=until_heard(*phrases, *once))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    s = Session(sys.argv[1], sys.argv[2])
    try:
        s.start()
        s.step("focus the window", lambda: run("xdotool", "windowfocus", "--sync", s.window),
               hears("Kreisbahnen um die Erde", "Höhe in km Rollbalken 800"),
               until=until_heard("Höhe in km Rollbalken 800"))

        # Every control in the tab order, which puts "Ende", "INFO", "Löschen" before the slider.
        tab_to(s, "the altitude field", "Höhe in km Text", once=["800 ausgewählt"])
        tab_to(s, "Start", "Start Druckknopf")
        tab_to(s, "the speed field", "Geschwindigkeit nur lesbar Text", SPEED_UNITS,
               once=[SPEED_800_KM + " ausgewählt"])
        tab_to(s, "the empty period field", "Umlaufdauer nur lesbar Text", UNITS)
        tab_to(s, "Ende", "Ende Druckknopf")
        tab_to(s, "INFO", "INFO Druckknopf")
        tab_to(s, "Löschen", "Löschen Druckknopf")
        tab_to(s, "the speed slider", "Simulationsgeschwindigkeit Rollbalken 50", "von langsam bis schnell")
        # The fast end of the slider: the largest step, the shortest run.
        s.step("End on the speed slider", lambda: key("End"), hears("100"), until=until_heard("100"))
        tab_to(s, "the altitude slider (round again)", "Höhe in km Rollbalken 800")
        tab_to(s, "the altitude field", "Höhe in km Text", once=["800 ausgewählt"])
        tab_to(s, "Start", "Start Druckknopf")

        # The focus stays on "Start"; the period is announced in words when the run ends.
        announcement = f"Umlaufdauer {PERIOD_800_KM_SPOKEN}"
        s.step("run an orbit with Start", lambda: key("space"), hears(announcement, never=[PERIOD_800_KM]),
               until=until_heard(announcement), timeout_s=RUN_TIMEOUT_S)
        tab_to(s, "the speed field after the run", "Geschwindigkeit nur lesbar Text", SPEED_UNITS,
               once=[SPEED_800_KM + " ausgewählt"])
        tab_to(s, "the period field after the run", "Umlaufdauer nur lesbar Text", UNITS,
               once=[PERIOD_800_KM + " ausgewählt"])
        tab_to(s, "Ende", "Ende Druckknopf")
        tab_to(s, "INFO", "INFO Druckknopf")
        s.step("open the info box with INFO", lambda: key("space"), hears(*INFO_TEXT),
               until=until_heard(*INFO_TEXT))
        # Flat review, "read all" (keypad plus twice): the whole window, not just one panel.
        whole_window = [INFO_TEXT[0], "Umlaufbahn", "Höhe in km 800", *INFO_TEXT[1:], "Start", "Geschwindigkeit", "Umlaufdauer",
                        UNITS, "Simulationsgeschwindigkeit", "langsam schnell", "Infobox schließen",
                        "Löschen", "INFO", "Ende"]
        s.step("flat review reads the whole window", lambda: key("KP_Add", "KP_Add"),
               hears(*whole_window[1:], once=whole_window[:1]), until=until_heard(*whole_window))
        s.step("leave flat review", lambda: key("KP_Subtract"), hears("Die Übersicht wird verlassen"),
               until=until_heard("Die Übersicht wird verlassen"))
        tab_to(s, "Löschen", "Löschen Druckknopf")
        tab_to(s, "the speed slider", "Simulationsgeschwindigkeit Rollbalken 100", "von langsam bis schnell")
        tab_to(s, "Infobox schließen", "Infobox schließen Druckknopf")
        s.step("close the info box", lambda: key("space"), hears("Höhe in km Rollbalken 800"),
               until=until_heard("Höhe in km Rollbalken 800"))
        # Back to "Ende" the other way round; the closed box's button is out of the tab order.
        for phrase in ["Simulationsgeschwindigkeit Rollbalken 100", "Löschen Druckknopf", "INFO Druckknopf",
                       "Ende Druckknopf"]:
            s.step(f"Shift+Tab to {phrase}", lambda: key("shift+Tab"), hears(phrase), until=until_heard(phrase))
        s.end_with_ende()
    except StepFailed as error:
        s.failures.append(str(error))
        print(f"FAIL {error}", flush=True)
    finally:
        s.stop()
    print(f"listening: {s.passes} passed, {len(s.failures)} failed")
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main())
