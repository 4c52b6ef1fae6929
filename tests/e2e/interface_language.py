#!/usr/bin/python3
"""The interface's language, on the installed program as users start it.

Under LANG=en_US.UTF-8 every menu, the options and Qt's own folder chooser are in
English, and so is `--help`; under LANG=ja_JP.UTF-8 and C.UTF-8 they are in the
program's Japanese, exactly as ever. The option 表示言語 set against the locale wins
at the next start, and choosing it in the options changes the next start's language.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import wait_for  # noqa: E402
from whole_program import find, find_all, run_with_screenshots, walk  # noqa: E402

# Kana and kanji: a text with one of them is not English.
JAPANESE = re.compile(r"[\u3040-\u30ff\u3400-\u9fff\uff01-\uff5e]")
# The one Japanese an English interface shows: its own language's name in the list of
# languages.
OWN_NAMES = {"日本語"}
OPTION_FILE = "設定_オプション.ini"


def menu_texts(app):
    """Every menu and menu item's name, shown or not."""
    names = []
    for node in walk(app):
        try:
            if node.get_role_name() in ("menu", "menu item", "check menu item", "radio menu item"):
                names.append(node.get_name() or "")
        except Exception:  # gone while we looked
            continue
    return [n for n in names if n]


class Suite:
    def __init__(self, desktop, program, shots):
        self.d = desktop
        self.program = program
        self.shots = shots
        self.process = None
        self.config = os.path.join(desktop.env["XDG_CONFIG_HOME"], "vorn", "config")

    def environment(self, lang):
        env = {k: v for k, v in self.d.env.items()
               if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG")}
        env["LANG"] = lang
        return env

    def start(self, lang):
        self.process = subprocess.Popen([self.program], env=self.environment(lang),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        app = self.d.app()
        main = self.d.window("Vorn")
        return app, main

    def stop(self, main):
        self.d.run(["xdotool", "windowfocus", "--sync", main])
        self.d.keys("alt+f", "q")  # File, Quit in either language
        try:
            code = self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the program did not end on File, Quit")
        assert code == 0, "the program ended with %d: %s" % (code, self.process.stderr.read())
        wait_for("the program to leave the accessibility bus", lambda: not self.on_bus())

    def on_bus(self):
        desktop = self.d.atspi.get_desktop(0)
        return any(desktop.get_child_at_index(i) is not None
                   and desktop.get_child_at_index(i).get_name() == "vorn"
                   for i in range(desktop.get_child_count()))

    def store_language(self, value):
        os.makedirs(self.config, exist_ok=True)
        path = os.path.join(self.config, OPTION_FILE)
        lines = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = [l for l in f.read().splitlines() if not l.startswith('"InterfaceLanguage"')]
        lines.append('"InterfaceLanguage",%d' % value)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")

    def help_text(self, lang):
        out = subprocess.run([self.program, "--help"], env=self.environment(lang),
                             capture_output=True, text=True, timeout=30)
        assert out.returncode == 0 and "--version" in out.stdout, out
        return out.stdout

    def english(self, app, main, shots):
        menus = menu_texts(app)
        assert len(menus) > 12, menus
        japanese = [m for m in menus if JAPANESE.search(m)]
        assert not japanese, "menu texts left in Japanese: %s" % japanese
        # The folder chooser is Qt's: English too (File, Open folder).
        self.d.keys("alt+f", "f")
        chooser = find(self.d, app, "dialog")
        find(self.d, chooser, "push button", "^Cancel$")
        self.d.keys("Escape")
        wait_for("the chooser to close", lambda: not find_all(self.d, app, "dialog"))
        # The options.
        self.d.window("Vorn")
        self.d.keys("alt+s", "o")  # Settings, Options
        dialog = find(self.d, app, "dialog", "^Options$")
        window = self.d.window(dialog.get_name())
        if shots:
            self.d.screenshot(window, os.path.join(self.shots, "options-en.png"))
        texts = [n.get_name() or "" for n in walk(dialog)]
        left = [t for t in texts if JAPANESE.search(t) and t not in OWN_NAMES]
        assert not left, "option texts left in Japanese: %s" % left
        self.d.keys("Escape")
        wait_for("the options to close", lambda: not find_all(self.d, app, "dialog"))

    def focus_newest_window(self):
        """Gives the keyboard to the program's newest window. Its title cannot be
        searched for here: where LANG names a locale the machine lacks, the title's
        legacy property cannot hold Japanese."""
        found = self.d.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                           capture_output=True, text=True).stdout.split()
        assert found, "the program shows no window"
        newest = max(found, key=int)
        self.d.run(["xdotool", "windowfocus", "--sync", newest])
        return newest

    def japanese(self, app):
        menus = menu_texts(app)
        for text in ("ファイル(F)", "編集(E)", "元に戻す(U)", "オプション(O)"):
            assert any(m.startswith(text.split("(")[0]) for m in menus), (text, menus)
        view = find(self.d, app, "filler", "^画像$")
        assert "F1: キー一覧" in view.get_description(), view.get_description()
        self.d.keys("alt+f", "h")
        chooser = find(self.d, app, "dialog")
        find(self.d, chooser, "push button", "^キャンセル$")
        self.d.keys("Escape")
        wait_for("the chooser to close", lambda: not find_all(self.d, app, "dialog"))

    def run(self):
        # The system's language, with nothing chosen.
        assert not JAPANESE.search(self.help_text("en_US.UTF-8")), "the English usage has Japanese"
        for lang in ("ja_JP.UTF-8", "C.UTF-8"):
            assert JAPANESE.search(self.help_text(lang)), "the %s usage has no Japanese" % lang
        app, main = self.start("en_US.UTF-8")
        self.english(app, main, True)
        self.stop(main)
        for lang in ("ja_JP.UTF-8", "C.UTF-8"):
            app, main = self.start(lang)
            self.japanese(app)
            self.stop(main)
        # The option against the locale: English in Japan, Japanese in the US.
        self.store_language(2)
        app, main = self.start("ja_JP.UTF-8")
        self.english(app, main, False)
        self.stop(main)
        self.store_language(1)
        app, main = self.start("en_US.UTF-8")
        self.japanese(app)
        # Chosen in the options: 自動 again, and the next start follows the locale.
        self.d.window("Vorn")
        self.d.keys("alt+o", "o")  # 設定, オプション
        dialog = find(self.d, app, "dialog", "^オプション$")
        self.focus_newest_window()
        self.d.keys("End")  # the page list's last page, 操作
        find(self.d, dialog, "label", r"^表示言語\(D\)$")
        find(self.d, dialog, "combo box", "^日本語$")  # as stored
        self.d.keys("alt+d", "Home", "alt+o")
        wait_for("the option saved",
                 lambda: '"InterfaceLanguage",0' in open(os.path.join(self.config, OPTION_FILE),
                                                        encoding="utf-8").read())
        self.stop(main)
        app, main = self.start("en_US.UTF-8")
        assert not [m for m in menu_texts(app) if JAPANESE.search(m)]
        self.stop(main)


def main():
    return run_with_screenshots(
        "vorn-language-",
        lambda desktop, program, _prefix, shots: Suite(desktop, program, shots),
        "the interface speaks the chosen language")


if __name__ == "__main__":
    sys.exit(main())
