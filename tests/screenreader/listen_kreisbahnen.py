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
QUIET_S = 1.5
RUN_TIMEOUT_S = 120
EXIT_TIMEOUT_S = 60

ARTIFACTS = os.environ.get("LISTENING_ARTIFACTS") or tempfile.mkdtemp(prefix="kreisbahnen-listening-")
RECORD = os.environ.get("LISTENING_RECORD") == "1"


class StepFailed(Exception):
    pass


def run(*command):
    # Bounded as every wait here: a tool that hangs fails the step instead of the whole test.
    return subprocess.run(command, capture_output=True, check=True, timeout=60).stdout


class SpeechLog:
    """What Orca handed to speech-dispatcher, read from its level-5 log."""

    # Orca sends SSML: <speak>, with a <mark> before every word.
    MESSAGE = re.compile(r"Queueing message \|(.*?)\| with priority", re.DOTALL)
    TAG = re.compile(r"<[^>]*>")

    def __init__(self, path):
        self.path = path
        self.consumed = 0

    def _text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def messages(self):
        return [" ".join(html.unescape(self.TAG.sub("", message)).split())
                for message in self.MESSAGE.findall(self._text())]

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

    def step(self, what, action, expect=None, until=None, timeout_s=SPEECH_TIMEOUT_S):
        """Does action(), then takes what Orca says and checks it with expect(joined) -> list of problems."""
        if action:
            action()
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


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    session = Session(sys.argv[1], sys.argv[2])
    try:
        session.start()
        s = session
        s.step("focus the window", lambda: run("xdotool", "windowfocus", "--sync", s.window))
        for name in ["Edit2", "Button1", "Edit3", "Edit4", "Button3", "Button2", "Button4", "ScrollBar2"]:
            s.step(f"Tab to {name}", lambda: key("Tab"))
        s.step("End on ScrollBar2", lambda: key("End"))
        for name in ["ScrollBar1", "Edit2", "Button1"]:
            s.step(f"Tab to {name}", lambda: key("Tab"))
        s.step("space on Start", lambda: key("space"), timeout_s=RUN_TIMEOUT_S)
        s.step("wait for the run", None)
        for name in ["Edit3", "Edit4", "Button3", "Button2"]:
            s.step(f"Tab to {name}", lambda: key("Tab"))
        s.step("space on INFO", lambda: key("space"))
        s.step("flat review say all", lambda: key("KP_Add", "KP_Add"))
        s.step("leave flat review", lambda: key("KP_Subtract"))
        for name in ["Button4", "ScrollBar2", "Button5"]:
            s.step(f"Tab to {name}", lambda: key("Tab"))
        s.step("space on Infobox schließen", lambda: key("space"))
        s.step("flat review say all", lambda: key("KP_Add", "KP_Add"))
        s.step("leave flat review", lambda: key("KP_Subtract"))
        s.step("Shift+Tab", lambda: key("shift+Tab"))
    except StepFailed as error:
        session.failures.append(str(error))
    finally:
        session.stop()
    print(f"listening: {session.passes} passed, {len(session.failures)} failed")
    return 1 if session.failures else 0


if __name__ == "__main__":
    sys.exit(main())
