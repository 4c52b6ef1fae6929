#!/usr/bin/env python3
"""Checks a translation against the program's sources, as lupdate sees them.

check_translations.py LUPDATE SOURCE_FOLDER... TS_FILE

lupdate brings a copy of TS_FILE up to date with the sources in the folders. The translation is
complete when the copy holds every text of the program, each one finished, none left
over from a text that is gone, and each with the same placeholders (%1, %2 ...) as its
source, so that nothing the program fills in is lost or shown twice.
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def placeholders(text):
    return sorted(re.findall(r"%L?\d+", text or ""))


def main():
    lupdate, sources, ts = sys.argv[1], sys.argv[2:-1], sys.argv[-1]
    with tempfile.TemporaryDirectory() as scratch:
        copy = f"{scratch}/copy.ts"
        shutil.copyfile(ts, copy)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-source-language", "ja",
                        "-target-language", "en", *sources, "-ts", copy], check=True)
        root = ElementTree.parse(copy).getroot()
    problems = []
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            count += 1
            source = message.findtext("source")
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            forms = [f.text for f in translation.iter("numerusform")] if message.get(
                "numerus") == "yes" else [translation.text]
            where = f"{name}: {source!r}"
            if kind == "unfinished":
                problems.append(f"not translated: {where}")
            elif kind in ("vanished", "obsolete"):
                problems.append(f"no longer in the program: {where}")
            elif any(placeholders(form) != placeholders(source) for form in forms):
                problems.append(f"placeholders differ: {where} -> {forms!r}")
    for problem in problems:
        print(problem)
    if count == 0:
        print("lupdate found no text at all")
        return 1
    print(f"{count} texts, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
