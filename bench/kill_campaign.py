#!/usr/bin/python3
"""Kills the program's sending of shots at random moments and counts split shots.

Shots of a camera (a JPEG, a RAW of 40 to 110 MB, the RAW's and the JPEG's sidecars)
are moved between a tmpfs and a folder on the disk, so that every move is a copy, by
the program's own transfer (tests/support/ShotKillProbe.cpp: the library's
ImageTransfer, ImageFileOperations and SendShot, with the shot records and the journal
in a config folder, as the program runs them). Each run is SIGKILLed from outside at a
random moment; the next start settles what it left (the copy ledger's sweep, then
ShotRecovery) and the files are counted: a shot is split when its files lie in both
folders, lost when one is in neither, damaged when one has another length than it had.

  bench/kill_campaign.py --build build [--kills 120] [--shots 8] [--seed 1]

The same campaign then runs as a baseline with the records left out (the shots sent as
the program sent them before it kept any), in the same run, unless --no-baseline.

Needs root (for the tmpfs); exits 77 elsewhere.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SUFFIXES = (".JPG", ".CR2", ".CR2.xmp", ".xmp")


def tiny_bmp():
    """A 2x2 picture the decoders read, whatever its name says."""
    pixels = b"\x00\x00\xff\x00\xff\x00\x00\x00" * 2
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def make_shots(folder, count, rng):
    sizes = {}
    for n in range(count):
        base = "IMG_%04d" % (n + 1)
        for suffix in SUFFIXES:
            path = os.path.join(folder, base + suffix)
            with open(path, "wb") as f:
                if suffix == ".JPG":
                    f.write(tiny_bmp())
                elif suffix == ".CR2":
                    f.write(os.urandom(64 << 10))
                    f.truncate(rng.randint(40, 110) << 20)
                else:
                    f.write(b"<x:xmpmeta %s/>" % base.encode())
            sizes[base + suffix] = os.path.getsize(path)
    return sizes


def count(folders, sizes):
    """Split, lost and damaged shots, and the program's own files left in the folders."""
    split = lost = damaged = 0
    bases = sorted({name[:8] for name in sizes})
    for base in bases:
        where = set()
        for suffix in SUFFIXES:
            name = base + suffix
            places = [f for f in folders if os.path.exists(os.path.join(f, name))]
            if not places:
                lost += 1
            for f in places:
                where.add(f)
                if os.path.getsize(os.path.join(f, name)) != sizes[name]:
                    damaged += 1
        if len(where) > 1:
            split += 1
    return split, lost, damaged


def shots_in(folder):
    return len([n for n in os.listdir(folder) if n.endswith(".JPG")])


def campaign(probe, args, recorded):
    """One campaign; its figures as a line, and whether it split none."""
    rng = random.Random(args.seed)
    root = tempfile.mkdtemp(prefix="kill-campaign-")
    card = os.path.join(root, "card")
    disk = os.path.join(root, "sorted")
    config = os.path.join(root, "config")
    data = os.path.join(root, "data")
    for folder in (card, disk, config, data):
        os.makedirs(folder)
    size_mb = args.shots * 120 + 64
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % size_mb, "tmpfs", card]).returncode:
        return None, False
    env = dict(os.environ, XDG_DATA_HOME=data, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    extra = [] if recorded else ["--no-records"]
    try:
        sizes = make_shots(card, args.shots, rng)
        kills = runs = told = worst = sent = 0
        splits_seen = 0
        started = time.monotonic()
        while kills < args.kills:
            # From whichever folder holds more shots, into the other.
            source, target = (card, disk) if shots_in(card) >= shots_in(disk) else (disk, card)
            run = subprocess.Popen([probe, config + "/", source, target, "move", "--all",
                                    "--recover"] + extra, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.0, args.longest))
            runs += 1
            if run.poll() is None:
                run.kill()
                kills += 1
            out = run.communicate()[0].decode(errors="replace")
            sent += out.count("sent ")
            told += out.count("told ")
            # The next start settles what the kill left, before anything else.
            settle = subprocess.run([probe, config + "/", source, target, "none", "--recover"]
                                    + extra, env=env, capture_output=True, text=True)
            if "told " in settle.stdout:
                told += 1
                print("told:", settle.stdout.strip())
            split, lost, damaged = count((card, disk), sizes)
            worst = max(worst, split + lost + damaged)
            if split or lost or damaged:
                splits_seen += 1
                print("%s, after kill %d: %d split, %d lost, %d damaged"
                      % ("recorded" if recorded else "baseline", kills, split, lost, damaged))
                # Put each split shot together again by hand, as the user would have to,
                # beside its picture, so that each split is counted once.
                for base in {name[:8] for name in sizes}:
                    home = next((f for f in (card, disk)
                                 if os.path.exists(os.path.join(f, base + ".JPG"))), None)
                    for f in (card, disk):
                        for suffix in SUFFIXES:
                            path = os.path.join(f, base + suffix)
                            if home and f != home and os.path.exists(path):
                                shutil.move(path, os.path.join(home, base + suffix))
        seconds = time.monotonic() - started
        records = [n for n in os.listdir(config) if n.startswith(".vorn-shot-")]
        line = ("%s: kills %d in %d runs (%d shots sent whole or not), %.0f s: "
                "%d times a shot was split, lost or damaged after the next start "
                "(worst %d at once), %d told, %d records left"
                % ("with records" if recorded else "baseline without records", kills, runs,
                   sent, seconds, splits_seen, worst, told, len(records)))
        return line, splits_seen == 0 and not records
    finally:
        subprocess.run(["umount", "-l", card])
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--kills", type=int, default=120)
    parser.add_argument("--shots", type=int, default=8)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-baseline", action="store_true")
    parser.add_argument("--longest", type=float, default=2.0,
                        help="the latest moment of a kill after a start, in seconds")
    args = parser.parse_args()
    probe = os.path.join(os.path.abspath(args.build), "tests", "shot_kill_probe")
    if not os.path.exists(probe):
        print("no %s: build the tests first" % probe)
        return 1
    if os.geteuid() != 0:
        print("skipped: needs root for its tmpfs")
        return 77
    print("nproc %d, %d shots (RAWs of 40 to 110 MB), moved between a tmpfs and the disk"
          % (os.cpu_count(), args.shots))
    line, whole = campaign(probe, args, True)
    if line is None:
        print("skipped: no tmpfs can be mounted here")
        return 77
    print(line)
    if not args.no_baseline:
        print(campaign(probe, args, False)[0])
    return 0 if whole else 1

if __name__ == "__main__":
    sys.exit(main())
