#!/usr/bin/env python3
"""Makes the editor's font: a subset of DejaVu Sans with the characters the editor draws.

    fontsubset.py SOURCE.ttf OUTPUT.ttf

Keeps the outlines, the horizontal metrics and the legacy 'kern' table of pair kerning (the
one stb_truetype reads first); drops hinting and the OpenType layout tables, which the drawing
code never reads. The output depends only on the source font and fontTools' version, so the
build is repeatable. To draw more characters, add them to EXTRA_CHARACTERS below.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Latin-1: printable ASCII and U+00A0 to U+00FF.
LATIN_1 = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x100)]

# Symbols beyond Latin-1 that the editor's texts use, and the replacement character drawn for
# invalid UTF-8. One place: extend this string to add characters.
EXTRA_CHARACTERS = (
    "\u2013\u2014"  # en and em dash
    "\u2018\u2019\u201c\u201d"  # typographic quotes
    "\u2022\u2026"  # bullet, ellipsis
    "\u2212"  # minus sign
    "\u2190\u2191\u2192\u2193"  # arrows left, up, right, down
    "\u23ce"  # return symbol
    "\u25b2\u25bc"  # triangles up and down
    "\u221e\u2248\u2260\u2264\u2265"  # infinity, approximately, not equal, less/greater or equal
    "\ufffd"  # replacement character
)

CHARACTERS = LATIN_1 + list(EXTRA_CHARACTERS)


def main(source, output):
    options = subset.Options()
    options.hinting = False
    options.legacy_kern = True
    options.layout_features = []
    options.drop_tables += ["GPOS", "GSUB", "GDEF", "MATH", "FFTM", "gasp", "BASE", "JSTF"]
    options.name_IDs = ["*"]  # keep the copyright and licence records
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in CHARACTERS])
    subsetter.subset(font)
    missing = [c for c in CHARACTERS if ord(c) not in font.getBestCmap()]
    if missing:
        sys.exit("fontsubset: the source font lacks " + ", ".join("U+%04X" % ord(c) for c in missing))
    if "kern" not in font:
        sys.exit("fontsubset: the source font has no 'kern' table")
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
