#!/usr/bin/python3
"""The window keeps answering while the disk takes long to flush, on the installed program.

The program runs under strace, which holds every fdatasync for two seconds, as a settings
folder on a slow USB stick or a busy network home would. The keys 1 Space 1, Delete and
Ctrl+Z are pressed as a sorter presses them, while a second connection to the X server
pings the window (_NET_WM_PING, which a desktop uses to tell a hung window) every few
milliseconds: the window answers each within 100 ms throughout. Space acts at once,
while the move before it is still being flushed; the digit after it waits for that move.
Afterwards the files are where the keys put them and the undo journal holds each
operation, and no flush or rename ran on the window's thread. All of it once on an idle
machine and once with every core kept busy.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here, strace
is missing or the build is sanitized.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import sys
import threading
import time
from urllib.parse import unquote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from busy_keys import BusyLoops  # noqa: E402
from desktop import SKIP, pump, wait_for  # noqa: E402
from whole_program import (entries, make_pictures, register_folder,  # noqa: E402
                           run_suite, status_text, wait_status)

FLUSH_DELAY_S = 2.0
ANSWER_MS = 100
PING_EVERY_S = 0.01
NAMES = ["p%d.jpg" % i for i in range(1, 9)]


# --- the probe: _NET_WM_PING through libX11 -----------------------------------------

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage),
                ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17  # what the answer is sent to the root window for


class Pinger:
    """Pings one window from a connection of its own, on a thread of its own, and keeps
    how long each answer took. The answer is the window's: Qt sends it back to the root
    window from the thread that handles the window's events."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XInternAtom", "XSelectInput", "XSendEvent",
                     "XFlush", "XPending", "XNextEvent", "XConnectionNumber", "XCloseDisplay"):
            getattr(self.x, name).argtypes = None
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.dpy = ctypes.c_void_p(self.x.XOpenDisplay(display.encode()))
        assert self.dpy.value, "no connection to " + display
        self.root = ctypes.c_ulong(self.x.XDefaultRootWindow(self.dpy))
        self.window = ctypes.c_ulong(int(window))
        self.protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = self.x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.x.XSelectInput(self.dpy, self.root, ctypes.c_long(STRUCTURE_NOTIFY_MASK))
        self.fd = self.x.XConnectionNumber(self.dpy)
        self.answers = []  # (when sent, seconds to the answer), on time.monotonic()
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self.thread.start()

    def stop(self):
        self.stopping.set()
        self.thread.join(30)
        self.x.XCloseDisplay(self.dpy)

    def since(self, moment):
        with self.lock:
            return [(sent, took) for sent, took in self.answers if sent >= moment]

    def _send(self, serial):
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = self.window.value
        event.xclient.message_type = self.protocols
        event.xclient.format = 32
        event.xclient.data[0] = self.ping
        event.xclient.data[1] = serial
        event.xclient.data[2] = self.window.value
        self.x.XSendEvent(self.dpy, self.window, 0, ctypes.c_long(0), ctypes.byref(event))
        self.x.XFlush(self.dpy)

    def _answered(self, serial, deadline):
        event = XEvent()
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(event))
                if (event.type == CLIENT_MESSAGE and event.xclient.data[0] == self.ping
                        and event.xclient.data[1] == serial):
                    return True
            select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
        return False

    def _run(self):
        # The probe's own wake-ups are not the window's: on a busy machine they come
        # first, so that what is measured is the window's answer.
        try:
            os.setpriority(os.PRIO_PROCESS, threading.get_native_id(), -10)
        except OSError:
            pass
        serial = 1
        while not self.stopping.is_set():
            sent = time.monotonic()
            self._send(serial)
            answered = self._answered(serial, sent + 30)
            took = time.monotonic() - sent if answered else float("inf")
            with self.lock:
                self.answers.append((sent, took))
            serial += 1
            time.sleep(PING_EVERY_S)


# --- the suite ---------------------------------------------------------------------

def journal_lines(path):
    try:
        with open(path, "rb") as f:
            return [line.split(b"\t") for line in f.read().split(b"\n") if line]
    except FileNotFoundError:
        return []


class Suite:
    def __init__(self, desktop, program):
        self.d = desktop
        self.program = program
        self.photos = os.path.join(desktop.home, "Pictures", "card")
        self.sorted = os.path.join(desktop.home, "Pictures", "sorted")
        self.journal = os.path.join(desktop.env["XDG_CONFIG_HOME"], "vorn", "config",
                                    "元に戻す.journal")
        self.trace = os.path.join(desktop.root, "flushes.log")
        self.process = None
        self.pinger = None

    def title(self):
        return "Vorn [ %s/ ]" % self.photos

    def quit(self, main):
        self.d.run(["xdotool", "windowfocus", "--sync", main])
        self.d.keys("alt+f", "q")
        assert self.process.wait(60) == 0, self.process.stderr.read()

    def register(self):
        """Slot 1 is registered on a program that flushes at the disk's own pace."""
        self.process = self.d.start([self.program, self.photos])
        app = self.d.app()
        self.d.window(self.title())
        wait_status(self.d, app, r"1/%d p1\.jpg" % len(NAMES))
        register_folder(self.d, app, 1, "sorted", self.sorted)
        self.quit(self.d.window(self.title()))

    def launch_traced(self):
        # Only the calls traced stop the program (seccomp-bpf): everything else runs at
        # full speed. Renames are traced too, to see on which thread they run.
        self.process = self.d.start([
            "strace", "-f", "--seccomp-bpf", "-qq", "-ttt", "-o", self.trace,
            "-e", "trace=fdatasync,fsync,rename,renameat,renameat2",
            "-e", "inject=fdatasync:delay_enter=%d" % int(FLUSH_DELAY_S * 1e6),
            self.program, self.photos])
        app = self.d.app()
        main = self.d.window(self.title())
        wait_status(self.d, app, r"1/%d p1\.jpg" % len(NAMES))
        return app, main

    def window_thread(self):
        """The program's process id, which is its window thread's id too."""
        program = os.path.realpath(self.program)
        for pid in os.listdir("/proc"):
            try:
                if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == program:
                    with open("/proc/%s/stat" % pid) as f:
                        parent = int(f.read().rsplit(")", 1)[1].split()[1])
                    if parent == self.process.pid:
                        return int(pid)
            except OSError:
                continue
        raise AssertionError("the traced program is not running")

    def round(self, app, main, first, loaded):
        """1 Space 1, Delete and Ctrl+Z, with the window pinged throughout; `first` is
        the index in NAMES of the picture on show."""
        a, b, c = NAMES[first], NAMES[first + 1], NAMES[first + 2]
        left = len(NAMES) - first
        before = len(journal_lines(self.journal))
        self.d.run(["xdotool", "windowfocus", "--sync", main], check=True)
        wait_status(self.d, app, r"1/%d %s " % (left, re.escape(a)))
        sorted_before = len(entries(self.sorted))
        started_wall, started = time.time(), time.monotonic()
        # Space while the first move is still being flushed; the second 1 behind it.
        for key in ("1", "space", "1"):
            self.d.run(["xdotool", "key", key], check=True)
            time.sleep(0.3)

        def journalled(count):
            return lambda: len(journal_lines(self.journal)) >= before + count
        wait_for("two moves journalled", journalled(2), timeout=30)
        wait_for("two pictures in sorted",
                 lambda: len(entries(self.sorted)) >= sorted_before + 2, timeout=30)
        wait_status(self.d, app, r"/%d " % (left - 2))
        moved_by = time.monotonic()
        self.d.run(["xdotool", "key", "Delete"], check=True)
        wait_for("the delete journalled", journalled(3), timeout=30)
        wait_status(self.d, app, r"/%d " % (left - 3))
        self.d.run(["xdotool", "key", "ctrl+z"], check=True)
        wait_for("the undo journalled", journalled(4), timeout=30)
        wait_status(self.d, app, r"/%d " % (left - 2))
        # Once more after the last flush, so that a freeze at its end is seen too.
        pump(FLUSH_DELAY_S + 0.5)
        ended = time.monotonic()

        # Four flushes of the journal held the program for two seconds each: the keys
        # took that long at least, and the window answered all the while.
        assert ended - started >= 4 * FLUSH_DELAY_S, "the flushes were not held"
        answers = self.pinger.since(started)
        assert len(answers) >= (ended - started) / 0.5, "too few answers: %d" % len(answers)
        worst = max(took for _sent, took in answers)
        print("%s: %d pings over %.1f s (the moves %.1f s), the slowest answer %.0f ms" % (
            "with every core busy" if loaded else "idle", len(answers), ended - started,
            moved_by - started, worst * 1000))
        assert worst * 1000 < ANSWER_MS, "the window did not answer for %.0f ms" % (worst * 1000)

        # Space stepped at once, during the first move: held behind it, it would have
        # stepped past b, and the second 1 would have moved c.
        assert entries(self.sorted)[-2:] == [a, b], entries(self.sorted)
        assert c in entries(self.photos), entries(self.photos)
        wait_status(self.d, app, r"1/%d %s " % (left - 2, re.escape(c)))
        lines = journal_lines(self.journal)[before:]
        kinds = [(line[0], line[2] if line[0] == b"op" else None) for line in lines]
        assert kinds == [(b"op", b"0"), (b"op", b"0"), (b"op", b"2"), (b"undone", None)], lines
        names = [os.path.basename(unquote(line[3].decode())) for line in lines[:3]]
        assert names == [a, b, c], lines
        assert lines[3][1] == lines[2][1], "the undo names another operation: %s" % lines
        self.check_threads(started_wall)

    def check_threads(self, since):
        """No flush or rename ran on the window's thread while the keys acted; the
        journal's flushes ran, on other threads."""
        window = self.window_thread()
        flushes = 0
        with open(self.trace, errors="replace") as f:
            for line in f:
                parts = line.split(None, 2)
                if len(parts) < 3 or not parts[0].isdigit():
                    continue
                thread, when, call = int(parts[0]), float(parts[1]), parts[2]
                if when < since:
                    continue
                assert thread != window, "on the window's thread: " + line
                flushes += call.startswith("fdatasync(")
        assert flushes >= 4, "only %d flushes were traced" % flushes

    def run(self):
        make_pictures(self.d, self.photos, NAMES)
        os.makedirs(self.sorted)
        self.register()
        app, main = self.launch_traced()
        self.pinger = Pinger(self.d.env["DISPLAY"], main)
        self.pinger.start()
        try:
            self.round(app, main, 0, loaded=False)
            loops = BusyLoops()
            try:
                self.round(app, main, 2, loaded=True)
            finally:
                loops.close()
        finally:
            self.pinger.stop()
        self.quit(main)


def sanitized(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            return "VORN_SANITIZE:BOOL=ON" in f.read()
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    if not shutil.which("strace"):
        print("skipped: strace is not installed, and it is what slows the flushes down")
        return SKIP
    if sanitized(args.build):
        print("skipped: a sanitized build's timing says nothing about the window's answer")
        return SKIP
    return run_suite(args.build, "vorn-flush-",
                     lambda desktop, program, _prefix: Suite(desktop, program).run(),
                     "the window answers while the journal is flushed slowly, idle and busy")


if __name__ == "__main__":
    sys.exit(main())
