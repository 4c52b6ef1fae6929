#!/usr/bin/python3
"""The installed program asked to end from outside, as a logout (SIGTERM) or a closed
terminal (SIGHUP) asks, on a desktop of the test's own.

SIGHUP comes while the start-up's message is open (it names a plug-in that other users
could change, left out untried): the message is cancelled and the program ends as a
closed window ends, with its new place saved, exit status 0 and no helper left. SIGTERM
comes while a copy of a large picture runs: the copy finishes whole and is journalled
before the program ends, with no temporary file left, and the place is saved again.

Exit status 0 when all is well, 77 (skipped) where no desktop can be set up here.
"""

import os
import shutil
import signal
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import pump, wait_for  # noqa: E402
from whole_program import (entries, find, make_pictures, register_folder,  # noqa: E402
                           run_with_screenshots, wait_status)

LARGE = 1 << 30  # bytes: a copy that takes a while even from the page cache


def children(pid):
    """The processes whose parent is `pid` (the decoder helpers)."""
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(name))
    return found


def running(pid):
    """Whether `pid` is a live process (not gone, not a zombie)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Suite:
    def __init__(self, desktop, program, prefix, shots):
        self.d = desktop
        self.program = program
        self.dll = os.path.join(prefix, "lib", "vorn", "dll")
        self.shots = shots
        self.src = os.path.join(desktop.home, "Pictures", "card")
        self.cats = os.path.join(desktop.home, "Pictures", "cats")
        self.config = os.path.join(desktop.env["XDG_CONFIG_HOME"], "vorn", "config")
        self.process = None

    def title(self):
        return "Vorn [ %s/ ]" % self.src

    def placement(self):
        """The window's rectangle the option file holds, or None before the first save."""
        try:
            with open(os.path.join(self.config, "設定_オプション.ini"), "rb") as f:
                lines = f.read().decode("cp932", errors="replace").splitlines()
        except FileNotFoundError:
            return None
        for line in lines:
            if line.startswith('"StateWndMain",'):
                return tuple(int(n) for n in line.split(",")[1:5])
        return None

    def move(self, window, x, y):
        self.d.run(["xdotool", "windowmove", "--sync", window, str(x), str(y)], check=True)
        pump(0.3)

    def end_with(self, signal_number, helpers):
        """Sends the signal and checks the ending: status 0, no helper left."""
        assert helpers, "no decoder helper was running"
        self.process.send_signal(signal_number)
        code = self.process.wait(60)
        assert code == 0, "ended with %d: %s" % (code, self.process.stderr.read())
        wait_for("the helpers to end", lambda: not any(running(p) for p in helpers), 10)

    def run(self):
        make_pictures(self.d, self.src, ["a%d.jpg" % i for i in range(1, 4)])
        with open(os.path.join(self.src, "z-large.jpg"), "wb") as f:
            f.truncate(0)
            block = bytes(range(256)) * 4096
            for _ in range(LARGE // len(block)):
                f.write(block)
        os.makedirs(self.cats)
        try:
            self.hang_up_during_the_message()
            self.terminate_during_a_copy()
        finally:
            if self.process is not None and self.process.poll() is None:
                self.process.kill()

    def hang_up_during_the_message(self):
        open_plugin = os.path.join(self.dll, "open.spi")
        shutil.copy(os.path.join(self.dll, "ifPNG.spi"), open_plugin)
        os.chmod(open_plugin, 0o666)
        self.process = self.d.start([self.program, self.src])
        app = self.d.app()
        message = find(self.d, app, "dialog", None, timeout=30)
        find(self.d, message, "label", r"(?m)^open\.spi: 他のユーザーが書き換えられます$")
        self.d.screenshot(self.d.window(message.get_name()),
                          os.path.join(self.shots, "refused-plugin.png"))
        main = self.d.window(self.title())
        self.move(main, 120, 80)
        before = self.placement()
        helpers = wait_for("the decoder helpers", lambda: children(self.process.pid))
        self.end_with(signal.SIGHUP, helpers)
        after = self.placement()
        assert after is not None and after != before and abs(after[0] - 120) < 40, (before, after)
        os.remove(open_plugin)

    def terminate_during_a_copy(self):
        self.process = self.d.start([self.program, self.src])
        app = self.d.app()
        main = self.d.window(self.title())
        wait_status(self.d, app, r"1/4 a1\.jpg")
        register_folder(self.d, app, 0, "cats", self.cats)
        main = self.d.window(self.title())
        self.move(main, 300, 200)
        helpers = children(self.process.pid)
        self.d.keys("End", "c")
        wait_status(self.d, app, r"^\[コピー\] 4/4 z-large\.jpg")
        self.d.run(["xdotool", "key", "0"], check=True)
        # The copy's temporary file shows that it has begun; the signal comes meanwhile.
        deadline = time.monotonic() + 30
        while not any(n.startswith(".vorn-copy-") for n in entries(self.cats)):
            assert time.monotonic() < deadline, "the copy did not start"
            time.sleep(0.005)
        self.end_with(signal.SIGTERM, helpers)
        assert entries(self.cats) == ["z-large.jpg"], entries(self.cats)
        assert os.path.getsize(os.path.join(self.cats, "z-large.jpg")) == LARGE
        with open(os.path.join(self.config, "元に戻す.journal"), "rb") as f:
            journal = f.read()
        # The journal's paths are percent-encoded, '/' included.
        copied = urllib.parse.quote(os.path.join(self.cats, "z-large.jpg"), safe="")
        assert b"\t" + copied.encode() + b"\t" in journal, journal[-400:]
        placed = self.placement()
        assert placed is not None and abs(placed[0] - 300) < 40, placed


def main():
    return run_with_screenshots(
        "vorn-endings-",
        lambda desktop, program, prefix, shots: Suite(desktop, program, prefix, shots),
        "SIGTERM and SIGHUP end the program as closing its window does")


if __name__ == "__main__":
    sys.exit(main())
