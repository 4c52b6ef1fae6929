#!/usr/bin/python3
"""The installed program, given pictures that make their decoder crash or hang.

Installs the build into a temporary prefix with a hostile plug-in in its plug-in folder
and starts it, on a desktop of the test's own, on a folder of good pictures around
files that plug-in reads and a PNG that declares more pixels than a picture may have.
With the keyboard alone it starts on a bad file, steps through the folder at a brisk
pace, sends a bad file to a registered folder, starts again, steps while every decoder
helper is killed for a while, then does the same with a plug-in that never returns; run as root, it also starts the program as an ordinary user.
The status line is read through AT-SPI, the view from screenshots, which are saved.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import argparse
import os
import re
import shutil
import signal
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import (  # noqa: E402
    entries, find, register_folder, run_suite, wait_status)

GUEST = 65534  # nobody

# The folder, in the order it is listed: a decoder crashes on every .hst file, or,
# later, never returns from one; a4.png declares 20000 x 20000 pixels.
NAMES = ["0.hst", "a1.jpg", "a2.jpg", "a3.jpg", "a4.png", "a5.hst", "a6.jpg", "a7.jpg", "a8.jpg"]


# --- files -------------------------------------------------------------------------

def make_picture(desktop, path, colour):
    """A picture larger than the view, so that it fills the view once fitted."""
    desktop.run(["convert", "-size", "800x800", "gradient:%s-white" % colour, path], check=True)


def write_huge_png(path, width=20000, height=20000):
    """A valid black PNG that declares `width` x `height` pixels in a few tens of KB."""
    def chunk(kind, data):
        body = kind + data
        return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([1, 0, 0, 0, 0])
    packer = zlib.compressobj(9)
    row = bytes(1 + (width + 7) // 8)  # filter 0, then the bits of one row
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
                + chunk(b"IEND", b""))


def make_folder(desktop, folder, names):
    os.makedirs(folder, exist_ok=True)
    colours = ["red", "green", "blue", "orange", "purple", "teal", "gold"]
    for i, name in enumerate(names):
        path = os.path.join(folder, name)
        if name.endswith(".hst"):
            with open(path, "w") as f:
                f.write("not a picture")
        elif name.endswith(".png"):
            write_huge_png(path)
        else:
            make_picture(desktop, path, colours[i % len(colours)])


# --- what the view shows -------------------------------------------------------------

def view_pixels(desktop, app):
    """The picture view's pixels on screen, as (width, height, RGB bytes)."""
    view = find(desktop, app, "filler", "^画像$")
    box = view.get_extents(desktop.atspi.CoordType.SCREEN)
    ppm = desktop.run(["import", "-window", "root", "-crop",
                       "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y), "-depth", "8",
                       "ppm:-"], capture_output=True, check=True).stdout
    # P6, width, height, maximum, one white space, then a byte a sample.
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    assert fields, ppm[:20]
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, ppm[fields.end():fields.end() + width * height * 3]


def commonest_share(pixels):
    """How much of the view has its commonest colour, and that colour."""
    width, height, rgb = pixels
    counts = {}
    for i in range(0, len(rgb), 3 * 7):  # every seventh pixel is plenty
        colour = rgb[i:i + 3]
        counts[colour] = counts.get(colour, 0) + 1
    colour = max(counts, key=counts.get)
    return counts[colour] / sum(counts.values()), colour


def text_lines(pixels):
    """The lines of text a view that holds only a notice shows, or None when more
    than a tenth of it is not its background (a picture). A descender may reach the
    line below, so lines are told apart by the rows between them that have little ink."""
    width, height, rgb = pixels
    share, background = commonest_share(pixels)
    if share < 0.9:
        return None
    blank = background * width
    ink = []
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        ink.append(0 if row == blank else
                   sum(row[x:x + 3] != background for x in range(0, len(row), 3)))
    heavy = [count > max(ink) / 10 for count in ink]
    return sum(1 for y in range(height) if heavy[y] and (y == 0 or not heavy[y - 1]))


def wait_for_notice(desktop, app):
    """The failed-load notice: "この画像は表示できません", the file's name and the
    reason, three lines on the background (while loading it says two)."""
    wait_for("the failed-load notice", lambda: text_lines(view_pixels(desktop, app)) == 3,
             timeout=10)


def wait_for_picture(desktop, app):
    wait_for("a picture in the view",
             lambda: commonest_share(view_pixels(desktop, app))[0] < 0.5, timeout=10)


# --- the run -----------------------------------------------------------------------

class Suite:
    def __init__(self, desktop, program, prefix, plugins, shots):
        self.d = desktop
        self.program = program
        self.dll = os.path.join(prefix, "lib", "vorn", "dll")
        self.plugins = plugins
        self.shots = shots
        self.src = os.path.join(desktop.home, "Pictures", "card")
        self.bad = os.path.join(desktop.home, "Pictures", "bad")
        self.process = None

    def title(self, folder=None):
        return "Vorn [ %s/ ]" % (folder or self.src)

    def shot(self, window, name):
        self.d.screenshot(window, os.path.join(self.shots, "hostile-" + name + ".png"))

    def use_plugin(self, kind):
        shutil.copy(os.path.join(self.plugins, "hostile_%s.spi" % kind),
                    os.path.join(self.dll, "hostile.spi"))

    def launch(self, folder, as_guest=False):
        command = [self.program, folder]
        self.process = self.d.start_as_guest(command) if as_guest else self.d.start(command)
        app = self.d.app()
        return app, self.d.window(self.title(folder))

    def quit(self, window):
        self.d.run(["xdotool", "windowfocus", "--sync", window])
        self.d.keys("alt+f", "q")
        code = self.process.wait(30)
        err = self.process.stderr.read()
        assert code == 0, "the program ended with %d: %s" % (code, err)
        self.process = None
        # Its decoder helpers end with it, a hanging one too.
        wait_for("the decoder helpers to end", lambda: not self.helpers(), 5)

    def helpers(self):
        """The processes running this installation's decoder helper."""
        helper = os.path.realpath(os.path.join(self.dll, "..", "vorn-decoder"))
        found = []
        for pid in os.listdir("/proc"):
            try:
                if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == helper:
                    found.append(pid)
            except OSError:  # gone, or not ours to look at
                continue
        return found

    def register(self, app, slot, name, folder):
        self.d.window(self.title())
        register_folder(self.d, app, slot, name, folder)
        self.d.window(self.title())

    def step_briskly(self, app, count, expected):
        """Presses Space `count` times 0.1 s apart; the status line must name every
        file in `expected` in turn, none skipped, and end on the last."""
        # The events carry no name, so each is asked for it as it arrives: the keys go
        # in from another thread while this one takes the events.
        heard = []

        def hear(event):
            found = re.search(r"\d+/\d+ \S+", event.source.get_name() or "")
            if found and found.group(0) not in heard[-1:]:
                heard.append(found.group(0))
        listener = self.d.atspi.EventListener.new(hear)
        listener.register("object:property-change:accessible-name")
        try:
            keys = threading.Thread(target=self.d.run, args=(
                ["xdotool", "key", "--delay", "100"] + ["space"] * count,))
            keys.start()
            while keys.is_alive():
                pump(0.01)
            wait_status(self.d, app, re.escape(expected[-1]) + " ")
            pump(0.3)
        finally:
            listener.deregister("object:property-change:accessible-name")
        assert heard == expected, "the status line went %s, not %s" % (heard, expected)

    def crashing(self):
        """A decoder that crashes: on the first file, between good ones, and again
        after a new start."""
        self.use_plugin("crash")
        os.makedirs(self.bad)
        app, main = self.launch(self.src)
        wait_status(self.d, app, r"1/9 0\.hst ")
        wait_for_notice(self.d, app)
        self.shot(main, "failed-load")
        self.register(app, 0, "bad", self.bad)

        count = len(NAMES)
        self.step_briskly(app, count - 1,
                          ["%d/%d %s" % (i + 1, count, n) for i, n in enumerate(NAMES)][1:])
        wait_for_picture(self.d, app)

        # Back to a5.hst, which cannot be shown: it is sent to slot 0 like any other file.
        self.d.keys("BackSpace", "BackSpace", "BackSpace")
        wait_status(self.d, app, r"6/9 a5\.hst ")
        wait_for_notice(self.d, app)
        self.d.keys("0")
        wait_for("a5.hst in the registered folder", lambda: "a5.hst" in entries(self.bad))
        assert "a5.hst" not in entries(self.src), entries(self.src)
        wait_status(self.d, app, r"6/8 a6\.jpg ")
        wait_for_picture(self.d, app)

        # The PNG too large to decode fails as a notice of its own.
        self.d.keys("BackSpace")
        wait_status(self.d, app, r"5/8 a4\.png ")
        wait_for_notice(self.d, app)
        self.shot(main, "too-large-picture")
        self.quit(main)

        # Started again on the same folder, the bad file first: it starts as before.
        app, main = self.launch(self.src)
        wait_status(self.d, app, r"1/8 0\.hst ")
        wait_for_notice(self.d, app)
        self.d.keys("space")
        wait_status(self.d, app, r"2/8 a1\.jpg ")
        wait_for_picture(self.d, app)
        self.quit(main)

    def killed_helpers(self):
        """Helpers killed from outside (as an OOM killer would) for 1.5 s while the
        user steps: once the kills stop, the next steps show the pictures again, also
        those the view could not show meanwhile."""
        app, main = self.launch(self.src)
        wait_status(self.d, app, r"1/8 0\.hst ")
        wait_for_notice(self.d, app)
        killed = []

        def kill_helpers():
            until = time.monotonic() + 1.5
            while time.monotonic() < until:
                for pid in self.helpers():
                    try:
                        os.kill(int(pid), signal.SIGKILL)
                        killed.append(pid)
                    except OSError:  # gone already
                        pass
                time.sleep(0.01)
        killer = threading.Thread(target=kill_helpers)
        killer.start()
        self.d.keys("space")
        wait_status(self.d, app, r"2/8 a1\.jpg ")
        self.d.keys("space")
        wait_status(self.d, app, r"3/8 a2\.jpg ")
        while killer.is_alive():
            pump(0.05)
        assert len(set(killed)) >= 3, "only %d helpers were killed" % len(set(killed))
        self.d.keys("space")
        wait_status(self.d, app, r"4/8 a3\.jpg ")
        wait_for_picture(self.d, app)
        self.d.keys("BackSpace")
        wait_status(self.d, app, r"3/8 a2\.jpg ")
        wait_for_picture(self.d, app)
        self.shot(main, "after-killed-helpers")
        self.quit(main)

    def hanging(self):
        """A decoder that never returns: the program does not wait for it, neither at
        the start nor when the user steps past it and back."""
        self.use_plugin("hang")
        app, main = self.launch(self.src)
        wait_status(self.d, app, r"1/8 0\.hst ")
        pump(1)
        assert text_lines(view_pixels(self.d, app)) == 2, "0.hst is not being loaded"
        assert self.helpers(), "no decoder helper runs"
        self.d.keys("space")
        wait_status(self.d, app, r"2/8 a1\.jpg ")
        wait_for_picture(self.d, app)
        self.d.keys("BackSpace")
        wait_status(self.d, app, r"1/8 0\.hst ")
        self.d.keys("space", "space")
        wait_status(self.d, app, r"3/8 a2\.jpg ")
        wait_for_picture(self.d, app)
        # Quitting does not wait for a helper that hangs either.
        self.d.keys("BackSpace", "BackSpace")
        wait_status(self.d, app, r"1/8 0\.hst ")
        self.quit(main)

    def ordinary_user(self):
        """The helpers confine themselves for a user without privileges as well."""
        folder = os.path.join(self.d.guest_env["HOME"], "Pictures")
        make_folder(self.d, folder, ["g1.jpg", "g2.jpg"])
        for name in [""] + entries(folder):
            os.chown(os.path.join(folder, name), self.d.guest, self.d.guest_group())
        app, main = self.launch(folder, as_guest=True)
        wait_status(self.d, app, r"1/2 g1\.jpg ")
        wait_for_picture(self.d, app)
        owners = {os.stat("/proc/%s" % pid).st_uid for pid in [self.process.pid] + self.helpers()}
        assert owners == {self.d.guest}, "the program runs as %s" % owners
        self.shot(main, "ordinary-user")
        self.quit(main)

    def run(self):
        make_folder(self.d, self.src, NAMES)
        try:
            self.crashing()
            self.killed_helpers()
            self.hanging()
            if self.d.guest is not None:
                self.ordinary_user()
            else:
                print("the start as an ordinary user is left out: it needs root and setpriv")
        except Exception:
            self.report()
            raise
        finally:
            if self.process is not None and self.process.poll() is None:
                self.process.kill()
                print("-- the program's errors:\n" + self.process.communicate()[1],
                      file=sys.stderr)

    def report(self):
        for folder in (self.src, self.bad):
            print(folder, entries(folder), file=sys.stderr)
        try:
            self.d.screenshot("root", os.path.join(self.shots, "hostile-failure.png"))
        except Exception:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--plugins", required=True, help="the folder of hostile_*.spi")
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    guest = GUEST if os.geteuid() == 0 and shutil.which("setpriv") else None
    return run_suite(
        args.build,
        "vorn-hostile-",
        lambda desktop, program, prefix: Suite(
            desktop, program, prefix, args.plugins, args.shots
        ).run(),
        "bad pictures cost only themselves; screenshots in " + args.shots,
        guest=guest,
    )


if __name__ == "__main__":
    sys.exit(main())
