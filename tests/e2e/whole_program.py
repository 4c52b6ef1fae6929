#!/usr/bin/python3
"""The installed program, used from start to end as a user would.

Installs the build into a temporary prefix, starts it on a desktop of the test's own
and sorts a folder of pictures with the keyboard alone: it registers two folders,
steps, moves, copies, numbers, answers the duplicate-name question, deletes, adds and
renames a page, changes an option, quits, starts again and finds everything as it was
left. Along the way it checks the command line, the names a screen reader hears, the
Japanese of Qt's own dialogs and the hint of the empty view, and saves a screenshot of
the main window and of every dialog.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SKIP, Desktop, Skip, pump, wait_for  # noqa: E402


# --- the accessibility tree ----------------------------------------------------------

# A message box is an alert to a screen reader; both count as dialogs here.
DIALOGS = ("alert",)

def walk(node, depth=0):
    if node is None or depth > 14:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def showing(desktop, node):
    return node.get_state_set().contains(desktop.atspi.StateType.SHOWING)


def find_all(desktop, root, role=None, name=None):
    found = []
    for node in walk(root):
        try:
            if role is not None and node.get_role_name() not in (role,) + DIALOGS * (role == "dialog"):
                continue
            if name is not None and not re.search(name, node.get_name() or ""):
                continue
            if showing(desktop, node):
                found.append(node)
        except Exception:  # a node that went away while we looked
            continue
    return found


def find(desktop, root, role=None, name=None, timeout=20.0):
    what = "%s %s" % (role or "anything", name or "")
    return wait_for(what, lambda: (find_all(desktop, root, role, name) or [None])[0], timeout)


def focused_name(desktop, root):
    """The name a screen reader hears for the control that has the keyboard."""
    for node in walk(root):
        try:
            if node.get_state_set().contains(desktop.atspi.StateType.FOCUSED) \
                    and node.get_role_name() not in ("list item", "table cell"):
                return node.get_name()
        except Exception:
            continue
    return None


def labels_of(desktop, node):
    """The names of the labels that name `node` through a relation."""
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == desktop.atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                names.append(relation.get_target(i).get_name())
    return names


# Tab and Shift+Tab through the main window, from the page list where the focus starts:
# every control once, in the order they stand, each by what it does.
TAB_ORDER = ["ページを上へ", "ページを下へ", "新しいページ", "ページを削除", "画像",
             "ページ内フォルダ", "画像削除", "引き伸ばし", "転送切替", "転送ロック", "ページ一覧"]


def status_text(desktop, app):
    bar = find(desktop, app, "status bar")
    return bar.get_child_at_index(0).get_name()


def wait_status(desktop, app, pattern):
    return wait_for("status " + pattern,
                    lambda: re.search(pattern, status_text(desktop, app) or ""))


# --- pictures ----------------------------------------------------------------------

def make_pictures(desktop, folder, names):
    os.makedirs(folder, exist_ok=True)
    colours = ["red", "green", "blue", "orange", "purple", "teal", "gold"]
    for i, name in enumerate(names):
        desktop.run(["convert", "-size", "320x240", "gradient:%s-white" % colours[i % 7],
                     os.path.join(folder, name)], check=True)


def register_folder(desktop, app, slot, name, folder, numbered=None):
    """Registers `folder` as `name` in `slot` of the current page through ページ →
    フォルダ設定, by keyboard only, from the main window, numbering what it is sent by
    the number name `numbered` when given; the keyboard is then the main window's again
    only once the caller gives it back (no window manager does)."""
    desktop.keys("alt+p", "e", str(slot))
    find(desktop, app, "dialog", "^フォルダ設定$")
    desktop.window("フォルダ設定")
    desktop.keys("alt+n", "ctrl+a")
    desktop.type(name)
    desktop.keys("alt+p", "ctrl+a")
    desktop.type(folder)
    if numbered:
        desktop.keys("alt+u", "alt+a", "ctrl+a")
        desktop.type(numbered)
    desktop.keys("alt+r")
    wait_for("the folder editor to close", lambda: not find_all(desktop, app, "dialog"))
    find(desktop, app, "list item", "^%d\\. %s$" % (slot, name))


def entries(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


# --- the run -----------------------------------------------------------------------

class Suite:
    def __init__(self, desktop, program, shots):
        self.d = desktop
        self.program = program
        self.shots = shots
        self.work = os.path.join(desktop.home, "Pictures")
        self.src = os.path.join(self.work, "card")
        self.cats = os.path.join(self.work, "cats")
        self.dogs = os.path.join(self.work, "dogs")
        self.copies = os.path.join(self.work, "copies")
        self.process = None

    def shot(self, window, name):
        self.d.screenshot(window, os.path.join(self.shots, name + ".png"))

    def config(self):
        """Where the program keeps its settings: installed, in the user's config folder,
        and never beside itself, even run by root, who could write there."""
        beside = os.path.join(os.path.dirname(os.path.realpath(self.program)), "config")
        assert not os.path.exists(beside), "the installed program wrote " + beside
        return os.path.join(self.d.env["XDG_CONFIG_HOME"], "vorn", "config")

    def read_config(self, name):
        """A settings file's text ("" until the program first writes it); older files are
        in code page 932."""
        try:
            with open(os.path.join(self.config(), name), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return ""
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError:
            return data.decode("cp932", errors="replace")

    def launch(self, *arguments):
        self.process = self.d.start([self.program, *arguments])
        return self.d.app()

    def quit(self, main_window):
        self.d.run(["xdotool", "windowfocus", "--sync", main_window])
        self.d.keys("alt+f", "q")
        code = self.process.wait(30)
        assert code == 0, "the program ended with %d: %s" % (code, self.process.stderr.read())

    def command_line(self):
        plain = {k: v for k, v in self.d.env.items() if k != "DISPLAY"}
        for flag in ("--version", "-v"):
            out = subprocess.run([self.program, flag], env=plain, capture_output=True,
                                 text=True, timeout=30)
            assert out.returncode == 0 and "1.11.0" in out.stdout, out
        out = subprocess.run([self.program, "--help"], env=plain, capture_output=True,
                             text=True, timeout=30)
        assert out.returncode == 0 and "--version" in out.stdout, out
        assert re.search(r"[\u3040-\u30ff]", out.stdout), "the usage has no Japanese"
        out = subprocess.run([self.program, "--no-such-option"], env=plain,
                             capture_output=True, text=True, timeout=30)
        assert out.returncode == 2 and out.stdout == "" and "--help" in out.stderr, out

    def first_start(self):
        """No folder yet: the view's hint, F1's help, and Qt's own dialogs in Japanese."""
        app = self.launch()
        main = self.d.window("Vorn")
        view = find(self.d, app, "filler", "^画像$")
        assert "F1: キー一覧" in view.get_description(), view.get_description()
        names = {n.get_name() for n in find_all(self.d, app, "list")}
        assert {"ページ内フォルダ", "ページ一覧"} <= names, names
        # The first page offers the user's pictures folder, named as it is on disk; the
        # window opens centred on the screen, at least as large as it was designed.
        find(self.d, app, "list item", r"^0\. Pictures$")
        find(self.d, app, "list item", r"^1\. 未登録$")
        geometry = self.d.run(["xdotool", "getwindowgeometry", "--shell", main],
                              capture_output=True, text=True).stdout
        placed = dict(line.split("=", 1) for line in geometry.split())
        screen = self.d.run(["xdotool", "getdisplaygeometry"],
                            capture_output=True, text=True).stdout.split()
        for start, size, whole in (("X", "WIDTH", screen[0]), ("Y", "HEIGHT", screen[1])):
            left, width, total = int(placed[start]), int(placed[size]), int(whole)
            assert abs(2 * left + width - total) <= 64 and width >= total // 2, (placed, screen)
        assert not find_all(self.d, app, "label", "^$"), "an empty label is exposed"
        self.shot(main, "main-window-empty")
        # Every control by keyboard, each named; a free slot is read as unregistered.
        buttons = {n.get_name() for n in find_all(self.d, app, "push button")}
        assert set(TAB_ORDER[:4]) <= buttons and not buttons & {"▲", "▼"}, buttons
        find(self.d, app, "list item", r"^2\. 未登録$")
        for name in TAB_ORDER:
            self.d.keys("Tab")
            wait_for("Tab to reach " + name, lambda: focused_name(self.d, app) == name)
        for name in reversed(TAB_ORDER[:-1]):
            self.d.keys("shift+Tab")
            wait_for("Shift+Tab to reach " + name, lambda: focused_name(self.d, app) == name)
        for _ in TAB_ORDER[:-1]:
            self.d.keys("Tab")
        wait_for("the focus back on the page list",
                 lambda: focused_name(self.d, app) == "ページ一覧")

        self.d.keys("F1")
        help_window = self.d.window("キーとマウスの操作")
        self.shot(help_window, "help")
        # A text read line by line, not one label read by its title.
        # Qt's bridge answers the older per-line call, as Orca uses it.
        line = self.d.atspi.TextBoundaryType.LINE_START

        def help_text():
            for node in find_all(self.d, app, None, "^キーとマウスの操作$"):
                try:
                    if node.get_role_name() not in ("dialog", "frame", "window"):
                        whole = node.get_text(0, -1)
                        return (node.get_role_name(), node.get_text_at_offset(0, line).content,
                                whole)
                except Exception:  # made anew while we looked
                    continue
            return None
        role, first, whole = wait_for("the help's text", help_text)
        assert first.strip() == "キー", (role, first)
        assert "Ctrl + 0 〜 9" in whole and whole.count("\n") > 20, whole[:80]
        self.d.keys("Escape")
        wait_for("the help to close", lambda: not find_all(self.d, app, None, "^キーとマウスの操作$"))

        # The folder chooser speaks Japanese; a typed path opens the folder.
        self.d.window("Vorn")
        self.d.keys("alt+f", "h")
        chooser = find(self.d, app, "dialog")
        find(self.d, chooser, "push button", "^キャンセル$")
        self.shot(self.d.window(chooser.get_name()), "folder-chooser")
        # Typed before a control of the chooser has the keyboard (a slow, sanitized start
        # on a busy machine), the path would go nowhere.
        wait_for("the chooser to take the keyboard",
                 lambda: focused_name(self.d, chooser) is not None)
        self.d.type(self.src)
        # On a slow machine the chooser's completion list may open as the path is typed
        # and take the first Return; the next one accepts the folder.
        for _ in range(3):
            self.d.keys("Return")
            try:
                wait_for("the folder chooser to close",
                         lambda: not find_all(self.d, app, "dialog"), timeout=5)
                break
            except AssertionError:
                continue
        wait_status(self.d, app, r"1/6 a1\.jpg")
        wait_for("the hint to go", lambda: "F1" not in view.get_description())

        # The file chooser opens in the folder on show.
        self.d.window("Vorn [ %s/ ]" % self.src)
        self.d.keys("alt+f", "o")
        chooser = find(self.d, app, "dialog")
        find(self.d, chooser, None, r"^a2\.jpg$")
        self.shot(self.d.window(chooser.get_name()), "file-chooser")
        self.d.keys("Escape")
        wait_for("the file chooser to close", lambda: not find_all(self.d, app, "dialog"))
        return app

    def register(self, app, slot, name, folder, numbered=None):
        """Registers a folder through ページ → フォルダ設定, by keyboard only."""
        self.d.window("Vorn [ %s/ ]" % self.src)
        self.d.keys("alt+p", "e", str(slot))
        editor = find(self.d, app, "dialog", "^フォルダ設定$")
        fields = [n.get_name() for n in find_all(self.d, editor, "text")]
        assert sorted(fields) == sorted(set(fields)) and "フォルダパス" in fields, fields
        window = self.d.window("フォルダ設定")
        if slot == 0:
            self.shot(window, "folder-editor")
        self.d.keys("alt+n", "ctrl+a")
        self.d.type(name)
        self.d.keys("alt+p", "ctrl+a")
        self.d.type(folder)
        if numbered:
            self.d.keys("alt+u", "alt+a", "ctrl+a")
            self.d.type(numbered)
        self.d.keys("alt+r")
        wait_for("the folder editor to close", lambda: not find_all(self.d, app, "dialog"))
        find(self.d, app, "list item", "^%d\\. %s$" % (slot, name))

    def sort(self, app):
        for folder in (self.cats, self.dogs, self.copies):
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(self.cats, "a4.jpg"), "wb") as f:
            f.write(b"already here")
        self.register(app, 0, "cats", self.cats)
        self.register(app, 1, "dogs", self.dogs, numbered="dog")
        self.register(app, 2, "copies", self.copies)
        slots = self.read_config("設定_フォルダ.ini")
        assert self.cats in slots and self.dogs in slots, slots
        main = self.d.window("Vorn [ %s/ ]" % self.src)

        # A screen reader hears the status line change as the pictures step on.
        heard = []
        listener = self.d.atspi.EventListener.new(
            lambda event: heard.append(event.source.get_name() or ""))
        listener.register("object:property-change:accessible-name")
        self.d.keys("space")
        wait_status(self.d, app, r"2/6 a2\.jpg")
        wait_for("the status change to be announced",
                 lambda: any("2/6 a2.jpg" in h for h in heard))
        listener.deregister("object:property-change:accessible-name")
        self.shot(main, "main-window")

        self.d.keys("0")                                   # a2 moves to cats
        wait_for("a2 in cats", lambda: "a2.jpg" in entries(self.cats))
        assert "a2.jpg" not in entries(self.src)
        wait_status(self.d, app, r"a3\.jpg")
        self.d.keys("c", "2", "m")                         # a3 copied, then move mode again
        wait_for("a3 copied", lambda: "a3.jpg" in entries(self.copies))
        assert "a3.jpg" in entries(self.src)
        wait_status(self.d, app, r"^\[移動\]")
        if "a3.jpg" in status_text(self.d, app):
            self.d.keys("space")
        wait_status(self.d, app, r"a4\.jpg")
        self.d.keys("0")                                   # a4 is already in cats: asked
        question = find(self.d, app, "dialog", "^ファイル名の重複$")
        self.shot(self.d.window(question.get_name()), "duplicate-name")
        self.d.keys("0", "space")                          # sorting keys leave it alone
        pump(0.3)
        assert "a4-second.jpg" not in entries(self.cats)
        self.d.keys("alt+f")                               # the name, all selected
        self.d.type("a4-second")
        self.d.keys("Return")
        wait_for("a4 renamed in cats", lambda: "a4-second.jpg" in entries(self.cats))
        with open(os.path.join(self.cats, "a4.jpg"), "rb") as f:
            assert f.read() == b"already here"
        wait_status(self.d, app, r"a5\.jpg")
        self.d.window("Vorn [ %s/ ]" % self.src)           # no window manager hands it back
        self.d.keys("1")                                   # a5 numbered into dogs
        wait_for("a numbered a5", lambda: any(re.fullmatch(r"dog_?\d+\.jpg", n)
                                              for n in entries(self.dogs)))
        wait_status(self.d, app, r"a6\.jpg")
        self.d.keys("Delete")
        pump(0.5)
        if find_all(self.d, app, "dialog"):
            self.d.keys("Return")
        trash = os.path.join(self.d.env["XDG_DATA_HOME"], "Trash", "files")
        wait_for("a6 in the trash", lambda: "a6.jpg" in entries(trash))
        assert "a6.jpg" not in entries(self.src)
        return main

    def pages_and_options(self, app, main):
        self.d.window("Vorn [ %s/ ]" % self.src)
        self.d.keys("alt+p", "n")
        wait_for("a second page", lambda: len(find_all(self.d, find(self.d, app, "list", "^ページ一覧$"),
                                                       "list item")) == 2)
        self.d.keys("alt+p", "r")
        find(self.d, app, "dialog", "^ページ設定$")
        editor = self.d.window("ページ設定")
        self.shot(editor, "page-editor")
        self.d.keys("ctrl+a")
        self.d.type("holiday")
        self.d.keys("Return")
        wait_for("the page named", lambda: "holiday" in self.read_config("設定_ページ.ini"))

        self.d.window("Vorn [ %s/ ]" % self.src)
        self.d.keys("alt+o", "o")
        find(self.d, app, "dialog", "^オプション$")
        options = self.d.window("オプション")
        self.shot(options, "options")
        dialog = find(self.d, app, "dialog", "^オプション$")
        combos = find_all(self.d, dialog, "combo box")
        named = sorted(sum((labels_of(self.d, c) or [c.get_name()] for c in combos), []))
        assert [re.sub(r"\(.\)", "", n) for n in named] \
            == sorted(["同名ファイルの処理", "0の桁数：", "連番開始番号："]), named
        self.d.keys("alt+a", "Down", "alt+o")              # 同名ファイルの処理: 強制的に上書き
        wait_for("the option saved",
                 lambda: '"owMode",1' in self.read_config("設定_オプション.ini"))
        self.d.window("Vorn [ %s/ ]" % self.src)
        self.d.keys("alt+o", "v")
        about = find(self.d, app, "dialog")
        self.shot(self.d.window(about.get_name()), "about")
        self.d.keys("Return")
        wait_for("the about box to close", lambda: not find_all(self.d, app, "dialog"))

    def second_start(self):
        app = self.launch(self.src)
        main = self.d.window("Vorn [ %s/ ]" % self.src)
        wait_status(self.d, app, r"/2 ")                   # a1 and a3 are left
        pages = [n.get_name() for n in find_all(self.d, find(self.d, app, "list", "^ページ一覧$"),
                                               "list item")]
        assert "holiday" in pages, pages
        # The page added last is still the current one; "-" goes back to the first.
        slots = [n.get_name() for n in find_all(self.d, app, "list item", r"^\d\. ")]
        assert slots[:2] == ["0. 未登録", "1. 未登録"], slots
        self.d.keys("minus")
        find(self.d, app, "list item", r"^0\. cats$")
        find(self.d, app, "list item", r"^1\. dogs$")
        assert entries(self.src) == ["a1.jpg", "a3.jpg"], entries(self.src)
        self.quit(main)

    def run(self):
        make_pictures(self.d, self.src, ["a%d.jpg" % i for i in range(1, 7)])
        self.command_line()
        try:
            app = self.first_start()
            main = self.sort(app)
            self.pages_and_options(app, main)
            self.quit(main)
            self.second_start()
        except Exception:
            self.report()
            raise
        finally:
            if self.process is not None and self.process.poll() is None:
                self.process.kill()

    def report(self):
        """What a failed run left behind, for whoever reads the log."""
        for folder in (self.src, self.cats, self.dogs, self.copies):
            print(folder, entries(folder), file=sys.stderr)
        for name in entries(self.config()):
            if name.endswith(".ini"):
                print("--", name, "\n" + self.read_config(name), file=sys.stderr)
        try:
            self.d.screenshot("root", os.path.join(self.shots, "failure.png"))
        except Exception:
            pass


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "vorn")
    assert os.path.islink(program), "bin/vorn is not a link"
    assert glob.glob(os.path.join(prefix, "lib", "vorn", "dll", "*.spi")), "no plug-in installed"
    assert os.path.exists(os.path.join(prefix, "share", "applications", "app.vorn.vorn.desktop"))
    return program


def run_suite(build, temporary_prefix, suite, done, guest=None, window_manager=False):
    """Installs the program from `build` into a fresh folder, starts a desktop for it
    and runs `suite(desktop, program, prefix)`: SKIP when no desktop can start, 1 when
    the suite fails, 0 (after printing `done`) when it passes."""
    with tempfile.TemporaryDirectory(prefix=temporary_prefix) as root:
        try:
            desktop = Desktop(root, guest=guest, window_manager=window_manager)
        except Skip as why:
            print("skipped:", why)
            return SKIP
        try:
            prefix = os.path.join(root, "prefix")
            suite(desktop, install(build, prefix), prefix)
        except Exception:
            traceback.print_exc()
            return 1
        finally:
            desktop.close()
    print(done)
    return 0


def run_with_screenshots(temporary_prefix, make_suite, done):
    """The command line of a suite run by the tests, `--build` and `--shots`:
    run_suite with `make_suite(desktop, program, prefix, shots)`'s run."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    return run_suite(
        args.build,
        temporary_prefix,
        lambda desktop, program, prefix: make_suite(desktop, program, prefix, args.shots).run(),
        done + "; screenshots in " + args.shots,
    )


def main():
    return run_with_screenshots(
        "vorn-e2e-",
        lambda desktop, program, _prefix, shots: Suite(desktop, program, shots),
        "the whole program works")


if __name__ == "__main__":
    sys.exit(main())
