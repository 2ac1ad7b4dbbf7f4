#!/usr/bin/python3
"""Builds the diagram font "Chess Alpha" (data/font/Alpha.ttf) and the matching piece images
("data/pieces/Paper - chess alpha") from the cburnett piece outlines.

Each character draws one board square: "+" an empty dark square (hatched), " " an empty light
square, and a letter a piece on a dark square (upper case) or a light square (lower case):
pawn P/O, knight H/J, bishop B/N, rook R/T, queen Q/W, king K/L for White/Black.

Run with Debian's Python, which has the fontforge module:
    /usr/bin/python3 tools/make_alpha_font.py [pieces-dir] [out-dir]
"""

import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ET

import fontforge

EM = 1024
SVG_NS = "{http://www.w3.org/2000/svg}"
LETTERS = {  # piece code -> (letter on a dark square)
    "wP": "P", "wN": "H", "wB": "B", "wR": "R", "wQ": "Q", "wK": "K",
    "bP": "O", "bN": "J", "bB": "N", "bR": "T", "bQ": "W", "bK": "L",
}
INHERITED = ("fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "fill-rule")
HATCH_PERIOD = EM / 10.0
HATCH_WIDTH = EM / 32.0
MARGIN = EM / 28.0  # the gap the hatching keeps around a piece


def colour(value):
    if value is None:
        return None
    value = value.strip().lower()
    if value in ("none", "transparent"):
        return None
    if value == "white":
        return "white"
    # Light greys (the black pieces' details) count as white, everything else as ink.
    digits = value.lstrip("#")
    if re.fullmatch(r"[0-9a-f]{3}", digits):
        digits = "".join(c * 2 for c in digits)
    if re.fullmatch(r"[0-9a-f]{6}", digits):
        r, g, b = (int(digits[i:i + 2], 16) for i in (0, 2, 4))
        if 0.299 * r + 0.587 * g + 0.114 * b > 127:
            return "white"
    return "black"


def shapes(svg_path):
    """The drawn elements in painting order, each with its effective attributes."""
    root = ET.parse(svg_path).getroot()
    out = []

    def walk(node, inherited):
        attrs = dict(inherited)
        for key in INHERITED:
            if key in node.attrib:
                attrs[key] = node.attrib[key]
        tag = node.tag.replace(SVG_NS, "")
        if tag in ("path", "circle", "ellipse", "rect", "polygon", "polyline", "line"):
            geometry = {k: v for k, v in node.attrib.items() if k not in INHERITED}
            out.append((tag, geometry, attrs))
        for child in node:
            walk(child, attrs)

    walk(root, {"fill": "#000"})
    return root.attrib.get("viewBox", "0 0 45 45"), out


def element_svg(view_box, tag, geometry, paint):
    attrs = " ".join('%s="%s"' % (k, v) for k, v in list(geometry.items()) + list(paint.items()))
    return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s"><%s %s/></svg>' % (
        view_box, tag, attrs)


def imported(font, text):
    """The area an SVG fragment covers, as a direction-corrected layer."""
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as tmp:
        tmp.write(text)
        name = tmp.name
    try:
        scratch = font.createChar(-1, "scratch")
        scratch.clear()
        scratch.importOutlines(name)
        layer = scratch.foreground.dup()
        scratch.clear()
    finally:
        os.unlink(name)
    for contour in layer:
        contour.closed = True
    fixed = fontforge.layer()
    for contour in layer:
        fixed += contour
    fixed.correctDirection()
    return fixed


def union(glyph, layer):
    glyph.foreground = glyph.foreground + layer
    glyph.removeOverlap()


def subtract(glyph, layer):
    if len(glyph.foreground) == 0 or len(layer) == 0:
        return
    # fontforge's exclude keeps the argument's area outside the object's: a.exclude(b) is b - a.
    cut = layer.dup()
    cut.exclude(glyph.foreground)
    glyph.foreground = cut


def piece_layers(font, svg_path, ink, silhouette):
    """Paints the piece in order: black areas join the ink, white ones cut it; everything drawn
    joins the silhouette."""
    view_box, elements = shapes(svg_path)
    for tag, geometry, attrs in elements:
        fill = colour(attrs.get("fill"))
        stroke = colour(attrs.get("stroke"))
        if fill:
            area = imported(font, element_svg(view_box, tag, geometry,
                                              {"fill": "#000", "stroke": "none"}))
            (union if fill == "black" else subtract)(ink, area)
            union(silhouette, area)
        if stroke:
            paint = {"fill": "none", "stroke": "#000",
                     "stroke-width": attrs.get("stroke-width", "1"),
                     "stroke-linecap": attrs.get("stroke-linecap", "butt"),
                     "stroke-linejoin": attrs.get("stroke-linejoin", "miter")}
            area = imported(font, element_svg(view_box, tag, geometry, paint))
            (union if stroke == "black" else subtract)(ink, area)
            union(silhouette, area)


def clip(polygon, inside, intersect):
    out = []
    for i, current in enumerate(polygon):
        previous = polygon[i - 1]
        if inside(current):
            if not inside(previous):
                out.append(intersect(previous, current))
            out.append(current)
        elif inside(previous):
            out.append(intersect(previous, current))
    return out


def clipped_to_square(polygon):
    def edge(axis, bound, keep_below):
        def inside(p):
            return p[axis] <= bound if keep_below else p[axis] >= bound

        def intersect(a, b):
            t = (bound - a[axis]) / (b[axis] - a[axis])
            return (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))
        return inside, intersect

    for axis, bound, below in ((0, 0, False), (0, EM, True), (1, 0, False), (1, EM, True)):
        if not polygon:
            break
        polygon = clip(polygon, *edge(axis, bound, below))
    return polygon


def hatching():
    """Diagonal stripes ("/") over the square."""
    layer = fontforge.layer()
    offset = -EM
    while offset < EM:
        band = [(offset, 0), (offset + HATCH_WIDTH, 0), (offset + HATCH_WIDTH + EM, EM),
                (offset + EM, EM)]
        polygon = clipped_to_square(band)
        if len(polygon) >= 3:
            contour = fontforge.contour()
            for x, y in polygon:
                contour += fontforge.point(x, y)
            contour.closed = True
            layer += contour
        offset += HATCH_PERIOD
    layer.correctDirection()
    return layer


def path_data(layer):
    """SVG path data of a layer in the square's own coordinates (y downwards)."""
    parts = []
    for contour in layer:
        points = list(contour)
        if not points:
            continue
        start = next((i for i, p in enumerate(points) if p.on_curve), 0)
        points = points[start:] + points[:start]
        def xy(p):
            return "%.1f %.1f" % (p.x, EM - p.y)
        parts.append("M" + xy(points[0]))
        i = 1
        pending = []
        for p in points[1:] + [points[0]]:
            if p.on_curve:
                if len(pending) == 2:
                    parts.append("C%s %s %s" % (xy(pending[0]), xy(pending[1]), xy(p)))
                elif len(pending) == 1:
                    parts.append("Q%s %s" % (xy(pending[0]), xy(p)))
                else:
                    parts.append("L" + xy(p))
                pending = []
            else:
                pending.append(p)
        parts.append("Z")
    return "".join(parts)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pieces = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "pieces", "cburnett")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "data")
    font = fontforge.font()
    font.em = EM
    font.ascent = EM
    font.descent = 0
    font.fontname = "ChessAlpha"
    font.familyname = "Chess Alpha"
    font.fullname = "Chess Alpha"
    font.copyright = ("Piece outlines by Colin M.L. Burnett, GPLv2 or later; "
                      "this font is distributed under the same licence.")
    font.version = "1.0"

    hatch = hatching()
    space = font.createChar(ord(" "), "space")
    space.width = EM
    plus = font.createChar(ord("+"), "plus")
    plus.foreground = hatch.dup()
    plus.width = EM

    paper = os.path.join(out, "pieces", "Paper - chess alpha")
    os.makedirs(paper, exist_ok=True)
    for code, letter in LETTERS.items():
        ink = font.createChar(ord(letter.lower()), letter.lower())
        ink.clear()
        silhouette = font.createChar(-1, "silhouette_" + code)
        silhouette.clear()
        piece_layers(font, os.path.join(pieces, code + ".svg"), ink, silhouette)
        ink.width = EM

        dark = font.createChar(ord(letter), letter)
        dark.clear()
        around = silhouette.foreground.dup()
        around.stroke("circular", 2 * MARGIN, "round", "round")
        grown = silhouette.foreground.dup() + around
        grown.removeOverlap()
        # Each band is intersected with the square less the grown piece. Cutting the piece out
        # of the whole hatching at once trips fontforge's overlap removal, which then keeps a
        # stripe across the piece and drops another beside it. The bands keep their distance
        # from the ink, so the two join without another overlap pass.
        outside = fontforge.layer()
        square = fontforge.contour()
        for x, y in ((0, 0), (0, EM), (EM, EM), (EM, 0)):
            square += fontforge.point(x, y)
        square.closed = True
        outside += square
        for contour in grown:
            outside += contour
        outside.correctDirection()
        kept = fontforge.layer()
        for band in hatch:
            both = outside.dup()
            both += band
            both.intersect()
            kept += both
        dark.foreground = kept + ink.foreground
        dark.width = EM

        # The picture: the piece's silhouette on paper white, its ink on top.
        with open(os.path.join(paper, code + ".svg"), "w") as svg:
            svg.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d">' % (EM, EM))
            svg.write('<path fill="#fff" fill-rule="nonzero" d="%s"/>' % path_data(silhouette.foreground))
            svg.write('<path fill="#000" fill-rule="nonzero" d="%s"/>' % path_data(ink.foreground))
            svg.write("</svg>\n")
        font.removeGlyph(silhouette)
    if "scratch" in font:
        font.removeGlyph("scratch")

    os.makedirs(os.path.join(out, "font"), exist_ok=True)
    font.generate(os.path.join(out, "font", "Alpha.ttf"))


if __name__ == "__main__":
    main()
