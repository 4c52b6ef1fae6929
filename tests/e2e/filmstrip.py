#!/usr/bin/python3
"""The filmstrip on the installed program, read through AT-SPI as a screen reader reads it.

T shows the strip: a list named フィルムストリップ whose items are the pictures' file names,
the current one in the middle, the keys acting as before while it is shown. A click on a
thumbnail shows that picture. The thumbnails land in the desktop's shared cache exactly
as the freedesktop.org Thumbnail Managing Standard says (checked here against GLib's own
URIs: names, keys, modes), a file that cannot be read is noted under fail/vorn-VERSION/,
and a second start reads them back instead of making them again. Screenshots go to the
screenshots folder.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import glob
import hashlib
import os
import re
import stat
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import find, find_all, make_pictures, run_with_screenshots, wait_status  # noqa: E402

from gi.repository import GLib  # noqa: E402

# In the order the program lists them; the last one is named to need escaping in its URI.
NAMES = ["IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "IMG_0004.jpg", "z b é.jpg"]
BROKEN = "zz_broken.jpg"


def text_chunks(path):
    """The tEXt chunks of a PNG file, as {key: value}; other text chunks as (type, key)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    texts, others, at = {}, [], 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            texts[key.decode("latin-1")] = value.decode("latin-1")
        elif kind in (b"zTXt", b"iTXt"):
            others.append((kind, body.split(b"\0")[0]))
        elif kind == b"IHDR":
            texts["(size)"] = struct.unpack(">II", body[:8])
            texts["(colour)"] = struct.unpack(">BBBBB", body[8:13])
        at += 12 + length
    return texts, others


class Suite:
    def __init__(self, desktop, program, prefix, shots):
        self.d = desktop
        self.program = program
        self.prefix = prefix
        self.shots = shots
        self.card = os.path.join(desktop.home, "Pictures", "card")
        self.cache = os.path.join(desktop.env["XDG_CACHE_HOME"], "thumbnails")

    def main_window(self):
        return self.d.window("Vorn [ %s/ ]" % self.card)

    def strip_names(self, app):
        strip = find(self.d, app, "list", "^フィルムストリップ$")
        return strip, [strip.get_child_at_index(i).get_name()
                       for i in range(strip.get_child_count())]

    def selected(self, strip):
        for i in range(strip.get_child_count()):
            item = strip.get_child_at_index(i)
            if item.get_state_set().contains(self.d.atspi.StateType.SELECTED):
                return item.get_name()
        return None

    def check_cache(self):
        """Every picture's thumbnail under its standard name, with its keys and modes."""
        version = subprocess.run([self.program, "--version"], capture_output=True, text=True,
                                 env=self.d.env, check=True).stdout.split()[-1]
        for folder in (self.cache, os.path.join(self.cache, "normal"),
                       os.path.join(self.cache, "fail"),
                       os.path.join(self.cache, "fail", "vorn-" + version)):
            assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700, folder
        made = {}
        for name in NAMES:
            path = os.path.join(self.card, name)
            uri = GLib.filename_to_uri(path)
            thumbnail = os.path.join(self.cache, "normal",
                                     hashlib.md5(uri.encode()).hexdigest() + ".png")
            assert os.path.exists(thumbnail), (name, uri, os.listdir(os.path.dirname(thumbnail)))
            assert stat.S_IMODE(os.lstat(thumbnail).st_mode) == 0o600, thumbnail
            texts, others = text_chunks(thumbnail)
            assert not others, others
            assert texts["Thumb::URI"] == uri, texts
            assert texts["Thumb::MTime"] == str(int(os.stat(path).st_mtime)), texts
            assert texts["Thumb::Size"] == str(os.stat(path).st_size), texts
            assert texts["Thumb::Image::Width"] == "320", texts
            width, height = texts["(size)"]
            assert max(width, height) <= 128 and (width, height) == (128, 96), texts
            assert texts["(colour)"] == (8, 6, 0, 0, 0), texts  # 8-bit RGBA, not interlaced
            made[thumbnail] = os.stat(thumbnail).st_ino
        broken = GLib.filename_to_uri(os.path.join(self.card, BROKEN))
        failed = os.path.join(self.cache, "fail", "vorn-" + version,
                              hashlib.md5(broken.encode()).hexdigest() + ".png")
        assert os.path.exists(failed), os.listdir(os.path.dirname(failed))
        assert text_chunks(failed)[0]["Thumb::URI"] == broken
        assert not [n for n in os.listdir(os.path.join(self.cache, "normal")) if not n.endswith(".png")]
        return made

    def run(self):
        make_pictures(self.d, self.card, NAMES)
        with open(os.path.join(self.card, BROKEN), "wb") as f:
            f.write(b"no picture in here")
        process = self.d.start([self.program, self.card])
        app = self.d.app()
        main = self.main_window()
        wait_status(self.d, app, r"1/6 IMG_0001\.jpg ")
        assert not find_all(self.d, app, "list", "^フィルムストリップ$")

        self.d.keys("t")
        strip, names = self.strip_names(app)
        assert names[0] == "IMG_0001.jpg", names
        wait_for("the first picture highlighted", lambda: self.selected(strip) == "IMG_0001.jpg")
        # The keys act as before with the strip shown; the current picture stays in
        # its middle.
        self.d.keys("space", "space")
        wait_status(self.d, app, r"3/6 IMG_0003\.jpg ")
        wait_for("the strip to follow", lambda: self.selected(strip) == "IMG_0003.jpg")
        _, names = self.strip_names(app)
        assert names == NAMES[:len(names)], names
        self.d.keys("End")
        wait_status(self.d, app, r"6/6 zz_broken\.jpg ")
        wait_for("every thumbnail in the cache", lambda: len(glob.glob(
            os.path.join(self.cache, "normal", "*.png"))) >= 5, timeout=30)
        self.d.keys("Home")
        wait_status(self.d, app, r"1/6 IMG_0001\.jpg ")
        pump(1.0)
        self.d.screenshot(main, os.path.join(self.shots, "filmstrip.png"))

        # A click on a thumbnail shows its picture; the focus stays where it was.
        _, names = self.strip_names(app)
        item = strip.get_child_at_index(names.index("IMG_0002.jpg"))
        box = item.get_extents(self.d.atspi.CoordType.SCREEN)
        self.d.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)
        wait_status(self.d, app, r"2/6 IMG_0002\.jpg ")
        wait_for("the clicked picture highlighted", lambda: self.selected(strip) == "IMG_0002.jpg")
        self.d.keys("space")
        wait_status(self.d, app, r"3/6 IMG_0003\.jpg ")

        made = self.check_cache()
        self.d.keys("alt+f", "q")
        assert process.wait(30) == 0, process.stderr.read()

        # The next start shows the strip again (the choice was kept) and reads the
        # thumbnails back: none is written anew.
        process = self.d.start([self.program, self.card])
        app = self.d.app()
        main = self.main_window()
        strip, names = self.strip_names(app)
        wait_for("the strip again", lambda: self.selected(strip) == "IMG_0001.jpg")
        pump(2.0)
        self.d.screenshot(main, os.path.join(self.shots, "filmstrip-second-start.png"))
        again = {path: os.stat(path).st_ino for path in made}
        assert again == made, "thumbnails were made again"
        self.d.keys("t")
        wait_for("the strip gone", lambda: not find_all(self.d, app, "list", "^フィルムストリップ$"))
        self.d.keys("alt+f", "q")
        assert process.wait(30) == 0, process.stderr.read()


def main():
    return run_with_screenshots(
        "vorn-filmstrip-",
        lambda desktop, program, prefix, shots: Suite(desktop, program, prefix, shots),
        "the filmstrip and the shared thumbnail cache work")


if __name__ == "__main__":
    sys.exit(main())
