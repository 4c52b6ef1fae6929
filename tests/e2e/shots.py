#!/usr/bin/python3
"""A camera's RAW, its JPEG and their sidecars, sorted as one shot on the installed program.

A card of shots made here (the RAW files' bytes are not pictures: their JPEGs are shown)
is sorted by the keyboard alone: a shot numbered into a slot and taken back, copied,
refused whole because a folder in its slot has a sidecar's name, refused whole because
the sidecar of its name the user chose to overwrite is read-only, then sent over that
sidecar once it may be written and taken back, and deleted to the
trash and taken back. The files on disk are checked after every step.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import (  # noqa: E402
    entries, find, find_all, make_pictures, register_folder, run_with_screenshots, wait_status)

SHOTS = {
    "IMG_0001": ["IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.xmp"],
    "IMG_0002": ["IMG_0002.CR2", "IMG_0002.pp3"],
    "IMG_0003": ["IMG_0003.THM", "IMG_0003.xmp"],
    "IMG_0004": ["IMG_0004.xmp"],
}


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Suite:
    def __init__(self, desktop, program, shots):
        self.d = desktop
        self.program = program
        self.shots = shots
        work = os.path.join(desktop.home, "Pictures")
        self.card = os.path.join(work, "card")
        self.numbered = os.path.join(work, "numbered")
        self.copies = os.path.join(work, "copies")
        self.kept = os.path.join(work, "kept")
        self.trash = os.path.join(desktop.env["XDG_DATA_HOME"], "Trash", "files")
        self.originals = {}
        self.process = None

    def prepare(self):
        make_pictures(self.d, self.card, [base + ".JPG" for base in SHOTS])
        for base, others in SHOTS.items():
            for name in others:
                with open(os.path.join(self.card, name), "wb") as f:
                    f.write(("%s of %s\n" % (name, base)).encode())
        for name in entries(self.card):
            self.originals[name] = read(os.path.join(self.card, name))
        for folder in (self.numbered, self.copies, self.kept):
            os.makedirs(folder)

    def shot_files(self, base):
        return sorted([base + ".JPG"] + SHOTS[base])

    def whole_on_card(self, base):
        for name in self.shot_files(base):
            path = os.path.join(self.card, name)
            assert os.path.exists(path) and read(path) == self.originals[name], name

    def main_window(self):
        return self.d.window("Vorn [ %s/ ]" % self.card)

    def register(self, app, slot, name, folder, numbered=None):
        self.main_window()
        register_folder(self.d, app, slot, name, folder, numbered)

    def message(self, app, name):
        """The message the program shows, once it shows; closed with Return."""
        window = self.d.window("Vorn")
        texts = wait_for("the message", lambda: [
            n.get_name() for n in find_all(self.d, app, "label") if "IMG_" in (n.get_name() or "")])
        self.d.screenshot(window, os.path.join(self.shots, name + ".png"))
        self.d.keys("Return")
        wait_for("the message to close", lambda: not find_all(self.d, app, "dialog"))
        self.main_window()  # no window manager hands the keyboard back
        return " ".join(texts)

    def run(self):
        self.prepare()
        self.process = self.d.start([self.program, self.card])
        app = self.d.app()
        main = self.main_window()
        # Four shots, each one entry saying what it holds.
        wait_status(self.d, app, r"1/4 IMG_0001\.JPG \+CR2 \+CR2\.xmp \+xmp ")
        self.d.screenshot(main, os.path.join(self.shots, "shot-status.png"))
        self.register(app, 0, "kept", self.kept)
        self.register(app, 1, "numbered", self.numbered, numbered="cat")
        self.register(app, 2, "copies", self.copies)
        self.main_window()

        # Numbered: every file under the one number, each with its own ending.
        self.d.keys("1")
        wanted = ["cat_001.CR2", "cat_001.CR2.xmp", "cat_001.JPG", "cat_001.xmp"]
        wait_for("the shot numbered", lambda: entries(self.numbered) == wanted)
        assert not [n for n in entries(self.card) if n.startswith("IMG_0001")]
        wait_status(self.d, app, r"1/3 IMG_0002\.JPG \+CR2 \+pp3 ")
        assert read(os.path.join(self.numbered, "cat_001.CR2")) == self.originals["IMG_0001.CR2"]
        # One Ctrl+Z takes it all back.
        self.d.keys("ctrl+z")
        wait_for("the shot back", lambda: entries(self.numbered) == [])
        self.whole_on_card("IMG_0001")
        wait_status(self.d, app, r"1/4 IMG_0001\.JPG ")

        # Copied: all of it, and all of it stays.
        self.d.keys("c", "2", "m")
        wait_for("the shot copied", lambda: entries(self.copies) == self.shot_files("IMG_0001"))
        self.whole_on_card("IMG_0001")

        # A folder in the slot holds a sidecar's name: nothing of the shot moves.
        self.d.keys("space")
        wait_status(self.d, app, r"2/4 IMG_0002\.JPG ")
        os.makedirs(os.path.join(self.kept, "IMG_0002.pp3"))
        self.d.keys("0")
        text = self.message(app, "shot-refused")
        assert "IMG_0002.pp3" in text and "どれも移動していません" in text, text
        assert entries(self.kept) == ["IMG_0002.pp3"], entries(self.kept)
        self.whole_on_card("IMG_0002")
        wait_status(self.d, app, r"2/4 IMG_0002\.JPG ")

        # A read-only sidecar of the next shot's name is in the slot: the question counts
        # it though the JPEG's name is free, and keeping the name cannot overwrite it, so
        # nothing of the shot goes. Made writable, it is overwritten, and the undo brings
        # the shot back and the overwritten sidecar out of the trash.
        self.d.keys("space")
        wait_status(self.d, app, r"3/4 IMG_0003\.JPG \+THM \+xmp ")
        old = os.path.join(self.kept, "IMG_0003.xmp")
        with open(old, "wb") as f:
            f.write(b"an older edit\n")
        os.chmod(old, 0o444)
        self.d.keys("0")
        question = find(self.d, app, "dialog", "^ファイル名の重複$")
        self.d.screenshot(self.d.window(question.get_name()),
                          os.path.join(self.shots, "shot-duplicate-name.png"))
        assert any("+THM +xmp" in (n.get_name() or "") for n in find_all(self.d, question, "label"))
        self.d.keys("Return")
        text = self.message(app, "shot-read-only")
        assert "IMG_0003.xmp" in text and "読み取り専用" in text, text
        assert sorted(entries(self.kept)) == ["IMG_0002.pp3", "IMG_0003.xmp"], entries(self.kept)
        assert read(old) == b"an older edit\n"
        self.whole_on_card("IMG_0003")
        os.chmod(old, 0o644)
        self.d.keys("0")
        find(self.d, app, "dialog", "^ファイル名の重複$")
        self.d.window("ファイル名の重複")
        self.d.keys("Return")
        wait_for("the shot over the old sidecar", lambda: sorted(
            n for n in entries(self.kept) if n.startswith("IMG_0003")) == self.shot_files("IMG_0003"))
        assert read(old) == self.originals["IMG_0003.xmp"]
        assert "IMG_0003.xmp" in entries(self.trash), entries(self.trash)
        self.main_window()
        wait_status(self.d, app, r"3/3 IMG_0004\.JPG \+xmp ")
        self.d.keys("ctrl+z")
        wait_for("the shot back from kept", lambda: "IMG_0003.JPG" in entries(self.card))
        wait_for("the old sidecar back", lambda: os.path.exists(old) and read(old) == b"an older edit\n")
        self.whole_on_card("IMG_0003")
        assert sorted(entries(self.kept)) == ["IMG_0002.pp3", "IMG_0003.xmp"], entries(self.kept)

        # Deleted: every file to the trash, and back with one Ctrl+Z.
        self.d.keys("End")
        wait_status(self.d, app, r"4/4 IMG_0004\.JPG \+xmp ")
        self.d.keys("Delete")
        pump(0.5)
        if find_all(self.d, app, "dialog"):
            self.d.keys("Return")
            self.main_window()
        wait_for("the shot in the trash", lambda: {"IMG_0004.JPG", "IMG_0004.xmp"}
                 <= set(entries(self.trash)))
        assert not [n for n in entries(self.card) if n.startswith("IMG_0004")]
        self.d.keys("ctrl+z")
        wait_for("the shot out of the trash", lambda: "IMG_0004.JPG" in entries(self.card))
        self.whole_on_card("IMG_0004")
        wait_status(self.d, app, r"4/4 IMG_0004\.JPG \+xmp ")

        self.d.keys("alt+f", "q")
        assert self.process.wait(30) == 0, self.process.stderr.read()


def main():
    return run_with_screenshots(
        "vorn-shots-",
        lambda desktop, program, _prefix, shots: Suite(desktop, program, shots),
        "shots are sorted whole")


if __name__ == "__main__":
    sys.exit(main())
