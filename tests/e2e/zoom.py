#!/usr/bin/python3
"""Zooming, on the installed program as users start it.

A folder of two camera-sized JPEGs (4000 x 3000), each white with a black square of
100 x 100 pixels in the middle, opens fitted into the view. With the pointer on the
square, Ctrl and the wheel step through the zoom levels: each screenshot of the view
shows the square at the size the status line's level says, and the square stays under
the pointer. Z and X step in and out, Enter goes back to fit, and the next picture
comes at fit. Screenshots are saved.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import wait_for  # noqa: E402
from whole_program import find, run_with_screenshots, status_text, wait_status  # noqa: E402
from hostile_files import view_pixels  # noqa: E402

STORED = (4000, 3000)
SQUARE = 100


def make_picture(desktop, path):
    left, top = STORED[0] // 2, STORED[1] // 2
    desktop.run(["convert", "-size", "%dx%d" % STORED, "xc:white", "-fill", "black", "-draw",
                 "rectangle %d,%d %d,%d" % (left, top, left + SQUARE - 1, top + SQUARE - 1),
                 "-quality", "95", path], check=True)


def square(pixels):
    """The black square's box in the view, as (left, top, width, height), or None. The
    view's own background is a dark grey, far above black."""
    width, height, rgb = pixels
    xs, ys = [], []
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        dark = [x for x in range(width) if max(row[3 * x:3 * x + 3]) < 24]
        if dark:
            xs += [dark[0], dark[-1]]
            ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def level(desktop, app):
    found = re.search(r" (\d+)%", status_text(desktop, app) or "")
    return int(found.group(1)) if found else 0


class Suite:
    def __init__(self, desktop, program, shots):
        self.d = desktop
        self.program = program
        self.shots = shots
        self.folder = os.path.join(desktop.home, "Pictures", "shots")

    def shot_view(self, app, name):
        view = find(self.d, app, "filler", "^画像$")
        box = view.get_extents(self.d.atspi.CoordType.SCREEN)
        os.makedirs(self.shots, exist_ok=True)
        self.d.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y),
                    os.path.join(self.shots, name + ".png")], check=True)

    def run(self):
        os.makedirs(self.folder)
        for name in ("a.jpg", "b.jpg"):
            make_picture(self.d, os.path.join(self.folder, name))
        process = self.d.start([self.program, self.folder])
        app = self.d.app()
        wait_status(self.d, app, r"1/2 a\.jpg")
        self.d.window("Vorn [ %s/ ]" % self.folder)
        view = find(self.d, app, "filler", "^画像$")
        box = view.get_extents(self.d.atspi.CoordType.SCREEN)

        fitted = wait_for("the picture fitted", lambda: square(view_pixels(self.d, app)))
        view_size = (box.width, box.height)
        fit = min(view_size[i] / STORED[i] for i in (0, 1))
        assert fit < 0.3 and abs(fitted[3] - SQUARE * fit) <= 2, (fitted, fit)
        self.shot_view(app, "zoom-fit")
        self.d.run(["xdotool", "mousemove", str(box.x + fitted[0] + fitted[2] // 2),
                    str(box.y + fitted[1] + fitted[3] // 2)], check=True)
        pointer = (fitted[0] + fitted[2] // 2, fitted[1] + fitted[3] // 2)
        centre = (STORED[0] // 2 + SQUARE / 2, STORED[1] // 2 + SQUARE / 2)

        def under(seen, ratio):
            """The picture's point under the pointer, in the picture's pixels."""
            middle = (seen[0] + seen[2] / 2, seen[1] + seen[3] / 2)
            return tuple(centre[i] + (pointer[i] - middle[i]) / ratio for i in (0, 1))

        held = {"point": under(fitted, fit)}

        def check(percent):
            """The square at the size the level says, and the picture's point under the
            pointer where it was, wherever the pan could keep it there."""
            wait_for("the status line at %d%%" % percent, lambda: level(self.d, app) == percent)
            seen = wait_for("the square at %d%%" % percent,
                            lambda: (lambda s: s if s and abs(s[2] - percent) <= 3 else None)(
                                square(view_pixels(self.d, app))), timeout=10)
            assert abs(seen[3] - percent) <= 3, (percent, seen)
            ratio = percent / 100
            point = under(seen, ratio)
            for i in (0, 1):
                pan = pointer[i] - held["point"][i] * ratio
                picture = STORED[i] * ratio
                if picture > view_size[i] and view_size[i] - picture + 2 <= pan <= -2:
                    assert abs(point[i] - held["point"][i]) * ratio <= 4, \
                        (percent, i, point, held["point"])
            held["point"] = point

        # The levels above fit, in order, as far as the square stays well inside the view.
        expected = [p for p in (25, 33, 50, 67, 100, 150, 200, 300) if p / 100 > fit * 1.01]
        levels = []
        while not levels or levels[-1] < 300:
            self.d.run(["xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl"], check=True)
            wait_for("a new level", lambda: level(self.d, app) not in [0] + levels)
            levels.append(level(self.d, app))
            check(levels[-1])
            if levels[-1] in (50, 200):
                self.shot_view(app, "zoom-%d" % levels[-1])
        assert levels == expected, (levels, expected)

        # Ctrl and the wheel back, then Z and X.
        self.d.run(["xdotool", "keydown", "ctrl", "click", "5", "keyup", "ctrl"], check=True)
        check(levels[-2])
        self.d.keys("z")
        check(levels[-1])
        self.d.keys("x", "x")
        check(levels[-3])

        # Enter goes to fit; the next picture comes at fit.
        self.d.keys("Return")
        wait_for("fit again", lambda: level(self.d, app) == 0)
        assert square(view_pixels(self.d, app))[3] == fitted[3]
        self.d.keys("z")
        check(expected[0])
        self.d.keys("space")
        wait_status(self.d, app, r"2/2 b\.jpg")
        assert level(self.d, app) == 0, status_text(self.d, app)
        wait_for("the next picture fitted",
                 lambda: (square(view_pixels(self.d, app)) or (0, 0, 0, 0))[3] == fitted[3])

        self.d.keys("alt+f", "q")
        code = process.wait(30)
        assert code == 0, "the program ended with %d" % code


def main():
    return run_with_screenshots(
        "vorn-zoom-",
        lambda desktop, program, _prefix, shots: Suite(desktop, program, shots),
        "the view zooms in steps around the pointer")


if __name__ == "__main__":
    sys.exit(main())
