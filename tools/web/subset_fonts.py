#!/usr/bin/python3
"""Cuts the game's typefaces down to the characters the browser version can show.

    tools/web/subset_fonts.py --out DIR --texts DIR [--texts DIR...] FONT...

Every font keeps Latin-1 (what a player types and what key names on European layouts hold)
and every character the game's own texts use: the string literals of the C++ sources under
the --texts folders (written out or as \\u escapes) and the text files among them (levels).
The cut fonts go into DIR under their own names, without hinting (the glyph atlas draws from
the outlines). The build stops, naming the character and the file that uses it, when a font
cannot show a character the game's texts use, so that no text of the game draws as "?".
"""

import argparse
import os
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

# Printable ASCII and the printable half of Latin-1.
LATIN_1 = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))

SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".mm")
TEXT_SUFFIXES = (".json", ".txt", ".script", ".level", ".md")

# A C++ string literal (not a raw one: the raw strings are the shaders' sources).
STRING_LITERAL = re.compile(r'(?<![A-Za-z0-9_\'])(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(?:u([0-9a-fA-F]{4})|U([0-9a-fA-F]{8})|x([0-9a-fA-F]{2})|(.))")


def literal_characters(body):
    """The characters a string literal's body stands for, beyond ASCII."""
    found = set()
    raw_bytes = bytearray()
    plain = []
    pos = 0
    for m in ESCAPE.finditer(body):
        plain.append(body[pos:m.start()])
        pos = m.end()
        if m.group(1) or m.group(2):
            found.add(int(m.group(1) or m.group(2), 16))
        elif m.group(3):
            raw_bytes.append(int(m.group(3), 16))
    plain.append(body[pos:])
    for ch in "".join(plain):
        if ord(ch) > 0x7E:
            found.add(ord(ch))
    if raw_bytes:
        # "\xe2\x86\x92" spelt byte by byte: the UTF-8 it makes.
        for ch in raw_bytes.decode("utf-8", errors="ignore"):
            if ord(ch) > 0x7E:
                found.add(ord(ch))
    return found


def used_characters(folders):
    """Maps each character beyond ASCII that the game's texts use to a file that uses it."""
    used = {}
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                path = os.path.join(root, name)
                if name.endswith(SOURCE_SUFFIXES):
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    for line in text.splitlines():
                        # A comment's quotes are no text of the game (a line with a string
                        # before its comment is read whole).
                        before = line.split("//", 1)[0]
                        code = line if '"' in before else before
                        for m in STRING_LITERAL.finditer(code):
                            for c in literal_characters(m.group(1)):
                                used.setdefault(c, path)
                elif name.endswith(TEXT_SUFFIXES):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        for ch in f.read():
                            if ord(ch) > 0x7E and ch not in "\ufeff\ufffd":
                                used.setdefault(ord(ch), path)
    return used


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--texts", action="append", required=True)
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()

    used = used_characters(args.texts)
    wanted = sorted(LATIN_1 | set(used))
    os.makedirs(args.out, exist_ok=True)
    problems = []
    for font in args.fonts:
        target = os.path.join(args.out, os.path.basename(font))
        subprocess.run(
            ["pyftsubset", font, "--unicodes=" + ",".join("U+%04X" % c for c in wanted),
             "--output-file=" + target, "--no-hinting", "--notdef-outline",
             "--drop-tables+=FFTM"],
            check=True)
        cmap = TTFont(target).getBestCmap()
        for c in wanted:
            if c in cmap:
                continue
            if c in used:
                problems.append("%s cannot show U+%04X %r, used in %s" %
                                (os.path.basename(font), c, chr(c), used[c]))
            elif c in LATIN_1 and c not in (0xAD,):
                problems.append("%s has no U+%04X %r of Latin-1" %
                                (os.path.basename(font), c, chr(c)))
        print("%s: %d characters, %d bytes (from %d)" %
              (os.path.basename(target), len(cmap), os.path.getsize(target), os.path.getsize(font)))
    if problems:
        for p in problems:
            print("subset_fonts: " + p, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
