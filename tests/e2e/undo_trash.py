#!/usr/bin/python3
"""Undo against what others leave in its way, on the installed program.

Runs the program as an ordinary user on a shared volume (a disk image open to everyone,
as a data disk or a USB stick is) and undoes with Ctrl+Z, by the keyboard alone, after:
- another user has planted a trash folder for our user there, whose item for the very
  path we delete is a link to our private notes;
- another program has trashed a different file of the same path in the same second;
- another program has put a different picture where ours was moved to;
- the folder on show is the one the undone move took the picture out of;
- the program was killed while an undo copied a large picture back across volumes;
- the program was killed while it warned that a folder could not be flushed.

Needs root (for the disk image and to act as two users through setpriv); exit status 77
(skipped) elsewhere, or where no desktop can be set up.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SKIP, pump, wait_for  # noqa: E402
from whole_program import (  # noqa: E402
    entries, find_all, register_folder, run_suite, status_text, wait_status)

GUEST = 65534  # the user, nobody
STRANGER = 65533  # another user of the shared volume
BIG_MB = 300


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Suite:
    def __init__(self, desktop, program, shots, sanitized=False):
        self.sanitized = sanitized
        self.d = desktop
        self.program = program
        self.shots = shots
        self.shared = os.path.join(desktop.root, "shared")
        self.photos = os.path.join(self.shared, "photos")
        self.sorted = os.path.join(self.shared, "sorted")
        self.home = desktop.guest_env["HOME"]
        self.kept = os.path.join(self.home, "kept")  # another volume than the shared one
        self.notes = os.path.join(self.home, "private", "notes.txt")
        self.process = None
        self.originals = {}

    # --- as the two users ---------------------------------------------------------

    def as_user(self, uid, command, **options):
        return subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                               "--clear-groups", *command], env=self.d.guest_env,
                              check=True, **options)

    def own(self, *paths):
        for path in paths:
            os.chown(path, GUEST, self.d.guest_group())

    def prepare(self):
        # A disk image: GIO offers no trash on a tmpfs.
        os.makedirs(self.shared)
        image = os.path.join(self.d.root, "shared.img")
        subprocess.run(["truncate", "-s", "%dM" % (BIG_MB + 300), image], check=True)
        subprocess.run(["mkfs.ext4", "-q", image], check=True)
        subprocess.run(["mount", "-o", "loop", image, self.shared], check=True)
        os.chmod(self.shared, 0o1777)
        for folder in (self.photos, self.sorted, self.kept, os.path.dirname(self.notes)):
            os.makedirs(folder)
            self.own(folder)
        with open(self.notes, "wb") as f:
            f.write(b"private notes\n")
        os.chmod(self.notes, 0o600)
        self.own(self.notes)
        for name, colour in (("a.jpg", "red"), ("b.jpg", "green"), ("c.jpg", "blue"),
                             ("d.jpg", "orange")):
            path = os.path.join(self.photos, name)
            self.d.run(["convert", "-size", "400x300", "gradient:%s-white" % colour, path],
                       check=True)
            self.own(path)
            self.originals[name] = read(path)
        # A large picture, so that copying it back takes long enough to be killed in.
        big = os.path.join(self.photos, "e-big.jpg")
        with open(big, "wb") as f:
            f.write(self.originals["a.jpg"])
            f.truncate(BIG_MB << 20)
        self.own(big)

    def plant_trash(self):
        """What another user of the volume leaves for ours: a sticky .Trash whose folder
        for our user is theirs, holding a link named like the picture we deleted, with
        an info file that names that picture and the time."""
        trash = os.path.join(self.shared, ".Trash")
        ours = os.path.join(trash, str(GUEST))
        self.as_user(STRANGER, ["sh", "-c", """
            set -e
            mkdir -m 1777 "$1" && mkdir -m 777 "$2" "$2/files" "$2/info"
            ln -s "$3" "$2/files/b.jpg"
            printf '[Trash Info]\\nPath=%s\\nDeletionDate=%s\\n' "$4" "$(date +%Y-%m-%dT%H:%M:%S)" \
                > "$2/info/b.jpg.trashinfo"
            """, "plant", trash, ours, self.notes, os.path.join(self.photos, "b.jpg")])

    # --- the program --------------------------------------------------------------

    def title(self, folder):
        return "Vorn [ %s/ ]" % folder

    def launch(self, folder):
        self.process = self.d.start_as_guest([self.program, folder])
        app = self.d.app()
        return app, self.d.window(self.title(folder))

    def hand_over(self, app, folder):
        """A second start hands `folder` to the running program."""
        second = self.d.start_as_guest([self.program, folder])
        assert second.wait(20) == 0, second.stderr.read()
        return self.d.window(self.title(folder))

    def register(self, app, window, slot, name, folder):
        register_folder(self.d, app, slot, name, folder)
        self.d.run(["xdotool", "windowfocus", "--sync", window])

    def delete(self, app, early_in_a_second=False):
        """Deletes the picture on show, saying yes when asked; with `early_in_a_second`
        the key goes in just after a second begins."""
        if early_in_a_second:
            time.sleep(1 - time.time() % 1)
            self.d.run(["xdotool", "key", "Delete"], check=True)
            return
        self.d.keys("Delete")
        pump(0.4)
        if find_all(self.d, app, "dialog"):  # the delete question, when it is asked
            self.d.keys("Return")

    def message(self, app):
        """The text of the message the program shows, once it is shown."""
        window = self.d.window("Vorn")
        texts = wait_for("the message's text", lambda: [
            n.get_name() for n in find_all(self.d, app, "label") if "戻" in (n.get_name() or "")])
        self.d.screenshot(window, os.path.join(self.shots, "undo-blocked.png"))
        self.d.keys("Return")
        wait_for("the message to close", lambda: not find_all(self.d, app, "dialog"))
        # No window manager hands the keyboard back.
        self.d.window(self.title(self.photos))
        return " ".join(texts)

    # --- the cases ----------------------------------------------------------------

    def foreign_file_at_the_destination(self, app, main):
        wait_status(self.d, app, r"1/5 a\.jpg ")
        self.d.keys("0")
        moved = os.path.join(self.sorted, "a.jpg")
        wait_for("a.jpg in sorted", lambda: os.path.exists(moved))
        wait_status(self.d, app, r"1/4 b\.jpg ")
        # Another program puts a different picture in its place.
        self.as_user(GUEST, ["sh", "-c", 'printf other > "$1.new" && mv "$1.new" "$1"',
                             "swap", moved])
        self.d.keys("ctrl+z")
        text = self.message(app)
        assert "変わっている" in text, text
        assert read(moved) == b"other", "the foreign file was moved"
        assert "a.jpg" not in entries(self.photos), entries(self.photos)

    def planted_trash(self, app):
        wait_status(self.d, app, r"1/4 b\.jpg ")
        self.delete(app, early_in_a_second=True)
        wait_for("b.jpg gone", lambda: "b.jpg" not in entries(self.photos), interval=0.01)
        # Planted within the same second, so that its info file reads just like ours.
        self.plant_trash()
        own_trash = os.path.join(self.shared, ".Trash-%d" % GUEST, "files")
        wait_for("b.jpg in our own trash on the volume", lambda: "b.jpg" in entries(own_trash))
        self.d.keys("ctrl+z")
        back = os.path.join(self.photos, "b.jpg")
        wait_for("b.jpg back", lambda: os.path.exists(back))
        assert not os.path.islink(back)
        assert read(back) == self.originals["b.jpg"], "another file came back as b.jpg"
        assert read(self.notes) == b"private notes\n"
        planted = os.path.join(self.shared, ".Trash", str(GUEST), "files", "b.jpg")
        assert os.path.islink(planted), "the planted link was touched"

    def same_second_tie(self, app):
        self.d.keys("space")
        wait_status(self.d, app, r"2/4 c\.jpg ")
        # Early in a second, so that both trashings fall within it.
        self.delete(app, early_in_a_second=True)
        path = os.path.join(self.photos, "c.jpg")
        wait_for("c.jpg gone", lambda: not os.path.exists(path), interval=0.01)
        # Another program trashes another c.jpg within the same second.
        self.as_user(GUEST, ["sh", "-c", 'printf impostor > "$1" && gio trash "$1"', "tie", path])
        info = os.path.join(self.shared, ".Trash-%d" % GUEST, "info")
        dates = {open(os.path.join(info, n)).read().split("DeletionDate=")[1].strip()
                 for n in entries(info) if n.startswith("c")}
        if len(dates) != 1:
            print("note: the two trashings of c.jpg fell in different seconds:", dates)
        self.d.keys("ctrl+z")
        wait_for("c.jpg back", lambda: os.path.exists(path))
        pump(0.3)
        assert read(path) == self.originals["c.jpg"], "the other program's c.jpg came back"

    def stale_entry(self, app):
        wait_status(self.d, app, r"c\.jpg ")
        self.d.keys("0")
        wait_for("c.jpg in sorted", lambda: "c.jpg" in entries(self.sorted))
        main = self.hand_over(app, self.sorted)
        wait_status(self.d, app, r"/2 ")
        self.d.keys("ctrl+z")
        wait_for("c.jpg back in photos", lambda: "c.jpg" in entries(self.photos))
        wait_status(self.d, app, r"1/1 a\.jpg ")
        assert "c.jpg" not in status_text(self.d, app)
        return main

    def killed_undo(self, app):
        main = self.hand_over(app, self.photos)
        self.register(app, main, 1, "kept", self.kept)
        wait_status(self.d, app, r"1/4 b\.jpg ")
        self.d.keys("space", "space", "space")
        wait_status(self.d, app, r"4/4 e-big\.jpg ")
        self.d.keys("1")
        wait_for("e-big.jpg kept on the other volume",
                 lambda: "e-big.jpg" in entries(self.kept)
                 and "e-big.jpg" not in entries(self.photos), timeout=60)
        wait_status(self.d, app, r"/3 ")
        # The program is killed the moment the undo's temporary copy appears, from a
        # thread that does nothing else, so that the kill lands while it is copied.
        seen = []

        def kill_on_sight():
            deadline = time.monotonic() + 30
            while not seen and time.monotonic() < deadline:
                seen.extend(n for n in os.listdir(self.photos) if n.startswith(".vorn-copy"))
            if seen:
                os.kill(self.process.pid, signal.SIGKILL)
        watcher = threading.Thread(target=kill_on_sight)
        watcher.start()
        self.d.run(["xdotool", "key", "ctrl+z"], check=True)
        watcher.join()
        assert seen, "the undo made no temporary copy"
        self.process.wait(10)
        assert any(n in entries(self.photos) for n in seen), "the kill came too late"
        # The next start removes what the killed copy left, at once.
        app, main = self.launch(self.photos)
        wait_status(self.d, app, r"/\d+ ")
        wait_for("the temporary copy to go",
                 lambda: not [n for n in entries(self.photos) if n.startswith(".vorn-copy")],
                 timeout=5)
        # The picture itself is whole, in one place or the other.
        sizes = [os.path.getsize(os.path.join(f, "e-big.jpg")) for f in (self.kept, self.photos)
                 if os.path.exists(os.path.join(f, "e-big.jpg"))]
        assert sizes == [BIG_MB << 20], sizes
        return main

    def flush_failure(self, main):
        """A move whose folder cannot be flushed is journalled before the warning about
        it shows: killed while the warning is open, the program can still take the move
        back at its next start."""
        self.quit(main)
        command = [self.program, self.photos]
        if self.sanitized:
            # Traced as well as sanitized, the program does not get to the move in time.
            print("the flush failure is left out: the build is sanitized")
            return self.launch(self.photos)[1]
        if shutil.which("strace"):
            # Every fsync fails; the journal is flushed with fdatasync, so only the
            # folders' flushes are hit.
            command = ["strace", "-f", "-o", "/dev/null", "-e", "trace=fsync",
                       "-e", "inject=fsync:error=EIO"] + command
        else:
            print("the flush failure is left out: strace is not installed")
            return self.launch(self.photos)[1]
        self.process = self.d.start_as_guest(command)
        app = self.d.app()
        self.d.window(self.title(self.photos))
        wait_status(self.d, app, r"\d+/\d+ \S+\.jpg ")
        # Traced, start-up is slow enough for a plug-in's check to run out of time,
        # which the program says in a message.
        pump(3)
        if find_all(self.d, app, "dialog"):
            self.d.keys("Return")
            self.d.window(self.title(self.photos))
        name = next(part for part in status_text(self.d, app).split() if part.endswith(".jpg"))
        self.d.keys("0")
        wait_for("%s in sorted" % name, lambda: name in entries(self.sorted), timeout=60)
        warning = self.d.window("Vorn", timeout=60)
        journal = os.path.join(self.d.guest_env["XDG_CONFIG_HOME"], "vorn", "config",
                               "元に戻す.journal")
        assert name in read(journal).decode("utf-8", "replace"), "the move is not journalled"
        self.d.screenshot(warning, os.path.join(self.shots, "undo-flush-warning.png"))
        for pid in self.running_programs():
            os.kill(pid, signal.SIGKILL)
        self.process.wait(10)  # strace ends with it
        app, main = self.launch(self.photos)
        self.d.keys("ctrl+z")
        wait_for("%s back in photos" % name, lambda: name in entries(self.photos))
        assert name not in entries(self.sorted)
        return main

    def running_programs(self):
        program = os.path.realpath(self.program)
        found = []
        for pid in os.listdir("/proc"):
            try:
                if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == program:
                    found.append(int(pid))
            except OSError:
                continue
        return found

    def quit(self, window):
        self.d.run(["xdotool", "windowfocus", "--sync", window])
        self.d.keys("alt+f", "q")
        assert self.process.wait(30) == 0, self.process.stderr.read()
        self.process = None

    def run(self):
        self.prepare()
        try:
            app, main = self.launch(self.photos)
            self.register(app, main, 0, "sorted", self.sorted)
            self.foreign_file_at_the_destination(app, main)
            self.planted_trash(app)
            self.same_second_tie(app)
            self.stale_entry(app)
            main = self.killed_undo(app)
            main = self.flush_failure(main)
            self.quit(main)
        except Exception:
            for folder in (self.photos, self.sorted, self.kept):
                print(folder, entries(folder), file=sys.stderr)
            try:
                self.d.screenshot("root", os.path.join(self.shots, "undo-failure.png"))
            except Exception:
                pass
            raise
        finally:
            for pid in self.running_programs():
                os.kill(pid, signal.SIGKILL)
            if self.process is not None and self.process.poll() is None:
                self.process.kill()
                print("-- the program's errors:\n" + self.process.communicate()[1],
                      file=sys.stderr)
            subprocess.run(["umount", "-l", self.shared])


def sanitized(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            return "VORN_SANITIZE:BOOL=ON" in f.read()
    except OSError:
        return False


def can_mount_a_disk_image():
    with tempfile.TemporaryDirectory(prefix="vorn-undo-probe-") as probe:
        image, volume = os.path.join(probe, "probe.img"), os.path.join(probe, "volume")
        os.makedirs(volume)
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mounted = (subprocess.run(["truncate", "-s", "8M", image], **quiet).returncode == 0
                   and subprocess.run(["mkfs.ext4", "-q", image], **quiet).returncode == 0
                   and subprocess.run(["mount", "-o", "loop", image, volume],
                                      **quiet).returncode == 0)
        if mounted:
            subprocess.run(["umount", volume], **quiet)
        return mounted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0 or not shutil.which("setpriv") or not shutil.which("gio"):
        print("skipped: needs root, setpriv and gio, to act as two users on a shared volume")
        return SKIP
    if not can_mount_a_disk_image():
        print("skipped: no disk image can be mounted here")
        return SKIP
    return run_suite(
        args.build,
        "vorn-undo-",
        lambda desktop, program, _prefix: Suite(
            desktop, program, args.shots, sanitized=sanitized(args.build)).run(),
        "undo takes back only what the program put away",
        guest=GUEST,
    )


if __name__ == "__main__":
    sys.exit(main())
