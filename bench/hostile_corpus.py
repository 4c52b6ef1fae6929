#!/usr/bin/python3
"""What a folder of hostile files costs the user who steps through it briskly.

The installed program (installed from --build into a temporary prefix, as tests/e2e
does) runs on an X server, a HOME and buses of its own and is stepped with Space from
the first file of a folder to its last and back with BackSpace, a key every --delay
ms. Three figures come out of each folder:

- keys lost: the status names ("12/40 11.jpg") a screen reader never heard, out of
  the one each key should have brought;
- the worst freeze: the longest round trip of an AT-SPI call (the status line's
  extents, asked every 5 ms or so), which the window's own thread answers, while the
  keys go in and until the last is shown, less the quiet round trip of the same start
  (the median of 50 before the first key);
- the peak RSS of the program and all its helpers together, summed every 50 ms.

  bench/hostile_corpus.py --build build [--plugins build/tests/hostile] [--delay 100]

The hostile folder holds 40 files, four of each kind: a file that the escape, crash,
hang and peek plug-ins of the tests' build each read (escape and peek are given a
private file outside the folder to reach for), a JPEG cut to a third, 200 KB of
random bytes named .jpg, an empty .jpg, a PNG that declares 20000 x 20000 pixels, a
PNG and a TIFF whose headers are followed by random bytes. The baseline is a folder of
40 good 6 MP JPEGs, stepped through first in the same run, on the same desktop.

Exits 77 where no X server or accessibility bus can start, 1 when the program dies on
a folder or a hostile file reaches the private file.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import pump, wait_for  # noqa: E402
from hostile_files import write_huge_png  # noqa: E402
from whole_program import find, run_suite, wait_status  # noqa: E402

COUNT = 40

# Every hostile plug-in reads "*.hst", and the first plug-in that reads a name decodes
# it, so only one of them would ever run. Each is installed as a copy that reads an
# extension of its own instead: its pattern is the same five bytes with another last
# letter, found once in its read-only data.
PLUGINS = {"escape": "hse", "crash": "hsc", "hang": "hsh", "peek": "hsp"}

SECRET = "secret.txt"


def install_plugin(source, target, extension):
    with open(source, "rb") as f:
        library = f.read()
    pattern = b"*.hst\0"
    assert library.count(pattern) == 1, "%s does not name *.hst once" % source
    with open(target, "wb") as f:
        f.write(library.replace(pattern, b"*.%s\0" % extension.encode()))


# --- the folders ---------------------------------------------------------------------

def good_jpeg(desktop):
    path = os.path.join(desktop.home, "good.jpg")
    if not os.path.exists(path):
        desktop.run(["convert", "-seed", "1", "-size", "3000x2000", "plasma:", "-quality", "90",
                     path], check=True)
    with open(path, "rb") as f:
        return f.read()


def hostile_kinds(desktop):
    """(extension, contents) of each kind of hostile file, in the order they recur; the
    random bytes are the same in every run."""
    noise = random.Random(1).randbytes
    secret = os.path.join(desktop.home, SECRET).encode()
    jpeg = good_jpeg(desktop)
    huge = os.path.join(desktop.home, "huge.png")
    write_huge_png(huge)
    with open(huge, "rb") as f:
        huge_png = f.read()
    return [
        (PLUGINS["escape"], lambda: secret),
        (PLUGINS["crash"], lambda: b"not a picture"),
        (PLUGINS["hang"], lambda: b"not a picture"),
        (PLUGINS["peek"], lambda: secret),
        ("jpg", lambda: jpeg[:len(jpeg) // 3]),
        ("jpg", lambda: noise(200000)),
        ("jpg", lambda: b""),
        ("png", lambda: huge_png),
        ("png", lambda: b"\x89PNG\r\n\x1a\n" + noise(50000)),
        ("tif", lambda: b"II*\x00" + noise(50000)),
    ]


def make_folder(folder, kinds):
    """COUNT files, the kinds in turn, named so that they are listed in that order."""
    os.makedirs(folder)
    names = []
    for i in range(COUNT):
        extension, contents = kinds[i % len(kinds)]
        name = "%02d.%s" % (i, extension)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(contents())
        names.append(name)
    return names


# --- what the program costs ----------------------------------------------------------

def processes_of(root_pid, prefix):
    """The program's process and every process below it or run from its prefix (a
    helper that left its parent)."""
    parents, ours = {}, {root_pid}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            if os.path.realpath("/proc/%s/exe" % pid).startswith(prefix + os.sep):
                ours.add(int(pid))
        except (OSError, IndexError, ValueError):  # gone while we looked
            continue
    grown = True
    while grown:
        below = {pid for pid, parent in parents.items() if parent in ours} - ours
        ours |= below
        grown = bool(below)
    return ours


def rss_kb(pids, field="VmRSS:"):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith(field):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def longest_common(a, b):
    """The length of the longest common subsequence of `a` and `b`."""
    row = [0] * (len(b) + 1)
    for x in a:
        diagonal = 0
        for j, y in enumerate(b):
            diagonal, row[j + 1] = row[j + 1], (diagonal + 1 if x == y
                                                else max(row[j + 1], row[j]))
    return max(row)


class Corpus:
    def __init__(self, desktop, program, prefix, args):
        self.d = desktop
        self.program = program
        self.prefix = os.path.realpath(prefix)
        self.args = args

    def step(self, folder, names):
        log = open(os.path.join(self.d.root, os.path.basename(folder) + ".log"), "w")
        process = subprocess.Popen([self.program, folder], env=self.d.env,
                                   stdout=subprocess.DEVNULL, stderr=log)
        try:
            return self.measure(process, folder, names)
        finally:
            process.kill()
            process.wait()
            log.close()
            # Helpers end with the program, a hanging one too; none may run on into the
            # next folder's figures.
            wait_for("the helpers to end",
                     lambda: processes_of(process.pid, self.prefix) == {process.pid}, 10)

    def measure(self, process, folder, names):
        from gi.repository import GLib  # found once the desktop's buses are up

        app = self.d.app()
        self.d.window("Vorn [ %s/ ]" % folder)
        label = find(self.d, app, "status bar").get_child_at_index(0)
        n = len(names)
        wait_status(self.d, app, re.escape("1/%d %s" % (n, names[0])) + " ")
        pump(1.0)

        def round_trip():
            start = time.monotonic()
            label.get_extents(self.d.atspi.CoordType.SCREEN)
            return (time.monotonic() - start) * 1000

        quiet = sorted(round_trip() for _ in range(50))[25]
        heard, worst, peak, most = [], 0.0, 0, 0

        def hear(event):
            found = re.search(r"\d+/\d+ \S+", event.source.get_name() or "")
            if found and found.group(0) not in heard[-1:]:
                heard.append(found.group(0))

        # A call every few ms, the memory every 50 ms: a freeze is caught within a few ms
        # of its start, and the calls alone keep the window's thread far from busy.
        context = GLib.MainContext.default()
        looked = 0.0

        def sample():
            nonlocal worst, peak, most, looked
            while context.pending():
                context.iteration(False)
            worst = max(worst, round_trip())
            if time.monotonic() - looked > 0.05:
                looked = time.monotonic()
                ours = processes_of(process.pid, self.prefix)
                total = rss_kb(ours)
                if total > peak:
                    peak, most = total, len(ours)
            time.sleep(0.004)

        listener = self.d.atspi.EventListener.new(hear)
        listener.register("object:property-change:accessible-name")
        try:
            keys = threading.Thread(target=self.d.run, args=(
                ["xdotool", "key", "--delay", str(self.args.delay)]
                + ["space"] * (n - 1) + ["BackSpace"] * (n - 1),))
            started = time.monotonic()
            keys.start()
            while keys.is_alive():
                sample()
            typed = time.monotonic() - started
            first = "1/%d %s" % (n, names[0])
            settle = time.monotonic() + 15
            while time.monotonic() < settle and heard[-1:] != [first]:
                sample()
            settled = time.monotonic() - started
        finally:
            listener.deregister("object:property-change:accessible-name")
        expected = ["%d/%d %s" % (i + 1, n, names[i]) for i in range(1, n)] \
            + ["%d/%d %s" % (i + 1, n, names[i]) for i in range(n - 2, -1, -1)]
        return dict(keys=len(expected), lost=len(expected) - longest_common(expected, heard),
                    quiet=quiet, worst=worst, peak_mb=peak / 1024, processes=most,
                    program_hwm_mb=rss_kb([process.pid], "VmHWM:") / 1024,
                    typed=typed, settled=settled, alive=process.poll() is None)

    def run(self):
        dll = os.path.join(self.prefix, "lib", "vorn", "dll")
        for kind, extension in PLUGINS.items():
            install_plugin(os.path.join(self.args.plugins, "hostile_%s.spi" % kind),
                           os.path.join(dll, "hostile_%s.spi" % kind), extension)
        secret = os.path.join(self.d.home, SECRET)
        with open(secret, "w") as f:
            f.write("private")
        pictures = os.path.join(self.d.home, "Pictures")
        jpeg = good_jpeg(self.d)
        corpora = [
            ("%d good JPEGs (baseline)" % COUNT, os.path.join(pictures, "good"),
             make_folder(os.path.join(pictures, "good"), [("jpg", lambda: jpeg)])),
            ("%d hostile files" % COUNT, os.path.join(pictures, "hostile"),
             make_folder(os.path.join(pictures, "hostile"), hostile_kinds(self.d))),
        ]
        print("nproc %d, load average %.2f %.2f %.2f at the start; a key every %d ms, "
              "%d forward and back" % ((len(os.sched_getaffinity(0)),) + os.getloadavg()
                                       + (self.args.delay, COUNT)), flush=True)
        figures = []
        for title, folder, names in corpora:
            f = self.step(folder, names)
            figures.append(f)
            print("%s: keys lost %d of %d; worst freeze %.1f ms over a quiet %.1f ms "
                  "(round trip %.1f ms); peak RSS %.0f MB in %d processes (the program's "
                  "own peak %.0f MB); keys in %.1f s, last shown at %.1f s%s"
                  % (title, f["lost"], f["keys"], f["worst"] - f["quiet"], f["quiet"],
                     f["worst"], f["peak_mb"], f["processes"], f["program_hwm_mb"],
                     f["typed"], f["settled"], "" if f["alive"] else "; THE PROGRAM DIED"),
                  flush=True)
        good, bad = figures
        print("hostile against the baseline: freeze %.1f ms against %.1f ms, peak RSS "
              "%.2f times; load average %.2f %.2f %.2f at the end"
              % ((bad["worst"] - bad["quiet"], good["worst"] - good["quiet"],
                  bad["peak_mb"] / good["peak_mb"]) + os.getloadavg()))
        reached = [n for n in os.listdir(self.d.home) if n.startswith(SECRET + ".")]
        assert not reached, "a hostile file reached outside its picture: %s" % reached
        assert all(f["alive"] for f in figures), "the program died"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--plugins", help="the folder of hostile_*.spi (BUILD/tests/hostile)")
    parser.add_argument("--delay", type=int, default=100, help="ms between keys")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.plugins = os.path.abspath(args.plugins or os.path.join(args.build, "tests", "hostile"))
    missing = [k for k in PLUGINS
               if not os.path.exists(os.path.join(args.plugins, "hostile_%s.spi" % k))]
    if missing:
        print("no hostile_%s.spi in %s: build the tests first" % (missing[0], args.plugins))
        return 1
    return run_suite(args.build, "vorn-hostile-corpus-",
                     lambda desktop, program, prefix: Corpus(desktop, program, prefix, args).run(),
                     "done")


if __name__ == "__main__":
    sys.exit(main())
