#!/usr/bin/python3
"""Checks of tools/web/subset_fonts.py: which characters count as the game's texts, and that
a text the typeface cannot show stops the build by name.

    /usr/bin/python3 tools/web/subset_fonts_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import subset_fonts  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class UsedCharacters(unittest.TestCase):
    def test_every_spelling_of_a_literal_counts_and_comments_do_not(self):
        with tempfile.TemporaryDirectory() as d:
            write(d, "a.cpp", "\n".join([
                'label("\\u2192 next");',           # an escape
                'label("Caf\u00e9 \u2605");',         # written out
                'label("\\xe2\\x86\\x90 back");',    # UTF-8 byte by byte
                'label(u8"\\U0001F697");',           # a long escape
                '// "\u2660 only in a comment"',
                'int x = 0;  // "\u2663 after code"',
                'const char* s = R"(\u2665 raw)";',  # raw strings are the shaders
            ]))
            write(d, "level.json", '{"name": "Kerb \u00e0 kerb \u2014 1"}')
            used = subset_fonts.used_characters([d])
        self.assertEqual(set(used), {0x2192, 0xE9, 0x2605, 0x2190, 0x1F697, 0xE0, 0x2014})
        self.assertTrue(used[0x2014].endswith("level.json"))


class Cut(unittest.TestCase):
    def run_cut(self, source):
        with tempfile.TemporaryDirectory() as d:
            texts = os.path.join(d, "src")
            os.makedirs(texts)
            write(texts, "screen.cpp", source)
            out = os.path.join(d, "out")
            result = subprocess.run(
                [sys.executable, os.path.join(HERE, "subset_fonts.py"), "--out", out,
                 "--texts", texts, FONT], capture_output=True, text=True)
            cmap = None
            cut = os.path.join(out, os.path.basename(FONT))
            if result.returncode == 0:
                cmap = TTFont(cut).getBestCmap()
            return result, cmap

    def test_the_cut_holds_latin_1_and_the_texts_and_little_else(self):
        result, cmap = self.run_cut('label("\\u2605 \\u21b6");')
        self.assertEqual(result.returncode, 0, result.stderr)
        for c in [ord("A"), ord("~"), 0xE9, 0xFF, 0x2605, 0x21B6]:
            self.assertIn(c, cmap, hex(c))
        self.assertNotIn(0x0416, cmap)  # Cyrillic, which no text uses
        self.assertLess(len(cmap), 210)

    def test_a_character_the_typeface_lacks_stops_the_build_by_name(self):
        result, _ = self.run_cut('label("\\U0001F697 car");')
        self.assertEqual(result.returncode, 1)
        self.assertIn("U+1F697", result.stderr)
        self.assertIn("screen.cpp", result.stderr)


if __name__ == "__main__":
    unittest.main()
