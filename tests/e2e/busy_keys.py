#!/usr/bin/python3
"""The keys on a busy machine: the installed program, on a desktop with a window
manager and with every core kept busy by ordinary-priority loops, used through XTEST
as a fast sorter uses it.

A digit held for three seconds moves exactly one picture; Space held steps on and
stops when it is let go; End and Home show the last and the first picture; F11 shows
the picture alone on the whole screen, where a digit still sends it, and Escape brings
the window back.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import (entries, find, find_all, make_pictures,  # noqa: E402
                           register_folder, run_suite, status_text, wait_status)

NAMES = ["b%02d.jpg" % i for i in range(1, 61)]


class BusyLoops:
    """One spinning process a core, at the program's own priority."""

    def __init__(self):
        self.loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(int(os.environ.get("VORN_TEST_LOOPS", os.cpu_count() or 2)))]

    def close(self):
        for loop in self.loops:
            loop.kill()
            loop.wait()


class Suite:
    def __init__(self, desktop, program):
        self.d = desktop
        self.program = program
        self.src = os.path.join(desktop.home, "Pictures", "burst")
        self.cats = os.path.join(desktop.home, "Pictures", "cats")
        self.process = None

    def title(self):
        return "Vorn [ %s/ ]" % self.src

    def hold(self, key, seconds):
        self.d.run(["xdotool", "keydown", key], check=True)
        time.sleep(seconds)
        self.d.run(["xdotool", "keyup", key], check=True)

    def position(self, app):
        """The current picture's number and the count, from the status line."""
        found = re.search(r"(\d+)/(\d+) ", status_text(self.d, app) or "")
        return (int(found.group(1)), int(found.group(2))) if found else None

    def run(self):
        make_pictures(self.d, self.src, NAMES)
        # Last by name: a file whose copy takes long enough to type behind it.
        with open(os.path.join(self.src, "z-large.jpg"), "wb") as f:
            for _ in range(500):
                f.write(bytes(1 << 20))
        os.makedirs(self.cats)
        self.process = self.d.start([self.program, self.src])
        app = self.d.app()
        main = self.d.window(self.title())
        wait_status(self.d, app, r"1/61 b01\.jpg")
        register_folder(self.d, app, 0, "cats", self.cats)
        main = self.d.window(self.title())
        loops = BusyLoops()
        try:
            self.held_keys(app)
        finally:
            loops.close()
        self.keys_behind_a_long_copy(app, main)
        self.picture_alone(app, main)
        self.d.run(["xdotool", "windowfocus", "--sync", main])
        self.d.keys("alt+f", "q")
        assert self.process.wait(30) == 0, self.process.stderr.read()

    def held_keys(self, app):
        self.hold("0", 3.0)
        wait_for("a picture in cats", lambda: entries(self.cats))
        pump(1.0)
        assert entries(self.cats) == ["b01.jpg"], entries(self.cats)
        wait_status(self.d, app, r"1/60 b02\.jpg")

        # Space held steps on (it repeats 25 times a second after 0.66 s), and stops
        # where it is let go.
        self.hold("space", 1.2)
        pump(0.5)
        stopped = self.position(app)
        assert stopped is not None and 3 < stopped[0] < 60, status_text(self.d, app)
        pump(1.0)
        assert self.position(app) == stopped, (stopped, status_text(self.d, app))

        self.d.keys("End")
        wait_status(self.d, app, r"60/60 z-large\.jpg")
        self.d.keys("Home")
        wait_status(self.d, app, r"1/60 b02\.jpg")

    def keys_behind_a_long_copy(self, app, main):
        """Keys pressed during a long copy: Home looks on at once; a digit waits, and
        when it opens the same-name question the dialog answers the user's keys, while
        the Space behind it waits for the answer."""
        shutil.copy(os.path.join(self.src, "b02.jpg"), os.path.join(self.cats, "b02.jpg"))
        self.d.run(["xdotool", "windowfocus", "--sync", main], check=True)
        self.d.keys("End", "c")
        wait_status(self.d, app, r"^\[コピー\] 60/60 z-large\.jpg")
        self.d.run(["xdotool", "key", "--delay", "40", "0", "Home", "0", "space"], check=True)
        question = find(self.d, app, "dialog", "^ファイル名の重複$")
        assert "z-large.jpg" in entries(self.cats), entries(self.cats)
        status = status_text(self.d, app)
        assert re.search(r" 1/60 b02\.jpg", status), status   # the Space waits for the answer
        self.d.window(question.get_name())
        self.d.keys("Escape")
        wait_for("the question to close", lambda: not find_all(self.d, app, "dialog"))
        wait_status(self.d, app, r" 2/60 b03\.jpg")
        assert entries(self.cats) == ["b01.jpg", "b02.jpg", "z-large.jpg"], entries(self.cats)


    def geometry(self, window):
        shown = self.d.run(["xdotool", "getwindowgeometry", "--shell", window],
                           capture_output=True, text=True).stdout
        placed = dict(line.split("=", 1) for line in shown.split())
        return tuple(int(placed[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def panes_shown(self, app):
        return {"ページ内フォルダ", "ページ一覧"} <= {n.get_name() for n in find_all(self.d, app, "list")}

    def picture_alone(self, app, main):
        """F11: the picture fills the screen, the panes go, a digit still sends the
        picture; Escape brings the window back where it was."""
        self.d.run(["xdotool", "windowfocus", "--sync", main], check=True)
        before = self.geometry(main)
        screen = tuple(int(n) for n in self.d.run(["xdotool", "getdisplaygeometry"],
                                                  capture_output=True, text=True).stdout.split())
        self.d.keys("F11")
        wait_for("the picture alone on the screen",
                 lambda: self.geometry(main)[2:] == screen and not self.panes_shown(app))
        self.d.keys("0")
        wait_for("b03 copied", lambda: "b03.jpg" in entries(self.cats))
        self.d.keys("Escape")
        wait_for("the window back", lambda: self.geometry(main) == before and self.panes_shown(app))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    return run_suite(args.build, "vorn-busy-",
                     lambda desktop, program, _prefix: Suite(desktop, program).run(),
                     "held keys act once, with every core busy",
                     window_manager=True)


if __name__ == "__main__":
    sys.exit(main())
