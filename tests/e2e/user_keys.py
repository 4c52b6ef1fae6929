#!/usr/bin/python3
"""Keys the user chose, on the installed program.

A keys file in the config folder, in code page 932 with CR LF as the program writes its
settings files, rebinds the step and slot 1, binds one key twice and holds a line that
does not read, and one with a byte code page 932 has no character for. The program
starts, says once which lines it skipped and why (read through AT-SPI), and the rebound
keys work by the keyboard alone while the keys they replace do nothing. Then the key
editor, by the keyboard, gives a key back and `"` too, writes the file in a form it
reads back, and `"` works.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import (  # noqa: E402
    entries, find, find_all, make_pictures, run_with_screenshots, wait_status)

KEYS_FILE = ('"SendToSlot1","K"\r\n'
             '"NextPicture","N"\r\n'
             '"CopyMode","N"\r\n'  # N is bound on line 2 already
             '"ヘルプ","Ctrl+Foo"\r\n'  # no such action, nor key
             '"Undo","U"\r\n')
# Read as U+007F, this once bound an action to no key anyone can press.
STRAY_BYTE_LINE = b'"FullScreen","\xa0"\r\n'


class Suite:
    def __init__(self, desktop, program, shots):
        self.d = desktop
        self.program = program
        self.shots = shots
        work = os.path.join(desktop.home, "Pictures")
        self.card = os.path.join(work, "card")
        self.kept = os.path.join(work, "kept")
        self.config = os.path.join(desktop.env["XDG_CONFIG_HOME"], "vorn", "config")
        self.process = None

    def prepare(self):
        make_pictures(self.d, self.card, ["a.jpg", "b.jpg", "c.jpg"])
        os.makedirs(self.kept)
        os.makedirs(self.config)
        settings = {
            "設定_ページ.ini": "sorting\r\n",
            "設定_フォルダ.ini": "\r\n\r\nkept\r\n%s/\r\n" % self.kept,
            "設定_キー.ini": KEYS_FILE,
        }
        for name, text in settings.items():
            with open(os.path.join(self.config, name), "wb") as f:
                f.write(text.encode("cp932"))
                if name == "設定_キー.ini":
                    f.write(STRAY_BYTE_LINE)

    def field_texts(self, root, name):
        texts = []
        for node in find_all(self.d, root, None, name):
            try:
                texts.append(node.get_text(0, -1))
            except Exception:  # a label, or a node made anew while we looked
                continue
        return texts

    def main_window(self):
        return self.d.window("Vorn [ %s/ ]" % self.card)

    def run(self):
        self.prepare()
        self.process = self.d.start([self.program, self.card])
        app = self.d.app()

        # The report, once, after the window shows: the two lines and why.
        report = find(self.d, app, "dialog")
        said = " ".join(n.get_name() or "" for n in find_all(self.d, report, "label"))
        assert "3 行目: N は 2 行目で割り当て済みです" in said, said
        assert "4 行目: 操作の名前が正しくありません" in said, said
        assert "6 行目: 文字として読めないバイトがあります" in said, said
        assert "1 行目" not in said and "5 行目" not in said, said
        self.d.screenshot(self.d.window(report.get_name()),
                          os.path.join(self.shots, "keys-file-report.png"))
        self.d.keys("Return")
        wait_for("the report to close", lambda: not find_all(self.d, app, "dialog"))

        self.main_window()
        wait_status(self.d, app, r"1/3 a\.jpg ")
        self.d.keys("space")  # replaced by N: does nothing
        pump(0.5)
        wait_status(self.d, app, r"1/3 a\.jpg ")
        self.d.keys("n")
        wait_status(self.d, app, r"2/3 b\.jpg ")
        self.d.keys("1")  # replaced by K
        pump(0.5)
        assert entries(self.kept) == [], entries(self.kept)
        self.d.keys("k")
        wait_for("b.jpg in kept", lambda: entries(self.kept) == ["b.jpg"])
        wait_status(self.d, app, r"2/2 c\.jpg ")
        self.d.keys("ctrl+z")  # Undo is U now
        pump(0.5)
        assert entries(self.kept) == ["b.jpg"], entries(self.kept)
        self.d.keys("u")
        wait_for("b.jpg back", lambda: "b.jpg" in entries(self.card))

        # The key editor by the keyboard: 移動モード, whose M stays, takes Backspace from
        # 前の画像, saying so before it does.
        self.main_window()
        self.d.keys("alt+o", "s")
        editor = find(self.d, app, "dialog", "^キーの設定$")
        self.d.window("キーの設定")
        for _ in range(26):  # down the list, from 次の画像 to 移動モード
            self.d.keys("Down")
        self.d.keys("alt+n", "BackSpace")
        note = find(self.d, editor, "label", "「前の画像」")
        self.d.screenshot(self.d.window("キーの設定"), os.path.join(self.shots, "key-editor.png"))
        assert "Backspace" in note.get_name(), note.get_name()
        self.d.keys("Tab", "space")
        # `"`, which a quoted field cannot hold, is saved under its name.
        self.d.keys("shift+Tab", "quotedbl")
        wait_for("the capture field to name the key",
                 lambda: "Shift+QuoteDbl" in self.field_texts(editor, "^新しいキー$"))
        self.d.keys("Tab", "space", "Return")
        wait_for("the editor to close", lambda: not find_all(self.d, app, "dialog"))
        with open(os.path.join(self.config, "設定_キー.ini"), "rb") as f:
            written = f.read().decode("cp932")
        assert '"MoveMode","M"\r\n"MoveMode","Backspace"\r\n' in written, written
        assert '"PreviousPicture","Backspace"' not in written, written
        assert '"SendToSlot1","K"\r\n' in written, written
        assert '"MoveMode","Shift+QuoteDbl"\r\n' in written, written

        self.main_window()
        self.d.keys("c")
        wait_status(self.d, app, r"^\[コピー\] ")
        self.d.keys("BackSpace")
        wait_status(self.d, app, r"^\[移動\] ")
        self.d.keys("c")
        wait_status(self.d, app, r"^\[コピー\] ")
        self.d.keys("quotedbl")
        wait_status(self.d, app, r"^\[移動\] ")

        self.d.keys("alt+f", "q")
        assert self.process.wait(30) == 0, self.process.stderr.read()


def main():
    return run_with_screenshots(
        "vorn-keys-",
        lambda desktop, program, _prefix, shots: Suite(desktop, program, shots),
        "the keys the user chose work")


if __name__ == "__main__":
    sys.exit(main())
