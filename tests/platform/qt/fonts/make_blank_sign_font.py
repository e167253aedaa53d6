#!/usr/bin/python3
"""Writes BlankSign.ttf beside this script: a small font that claims "℃"
(U+2103) with an empty glyph, as some CJK screen fonts do, and draws "A" as
a solid block. The font tests load it to show that a claimed but empty glyph
is found. Needs python3-fonttools (Debian); run it again only to change the
font, and commit its output."""

import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "Quelvar Blank Sign"
UNITS = 1000


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def main():
    order = [".notdef", "space", "A", "uni2103"]
    builder = FontBuilder(UNITS, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({0x20: "space", 0x41: "A", 0x2103: "uni2103"})
    builder.setupGlyf({
        ".notdef": box(50, 0, 450, 700),
        "space": empty(),
        "A": box(50, 0, 550, 700),
        "uni2103": empty(),  # claimed, with an advance, but no ink
    })
    builder.setupHorizontalMetrics({
        ".notdef": (500, 50), "space": (300, 0), "A": (600, 50), "uni2103": (1000, 0)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "BlankSign.ttf"))


if __name__ == "__main__":
    main()
