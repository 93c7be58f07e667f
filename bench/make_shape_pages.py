#!/usr/bin/python3
"""Writes one-page PDFs of many small filled glyph-like paths under one clip,
as a datasheet whose text was turned into outlines draws its page: no text
objects, every letter a filled path of about twenty curves and lines, and
the letters' outlines together set once as the clip they are filled under
(a drawing program's clipping group), so the clip holds as many elements as
all the letters.

    make_shape_pages.py OUTDIR [--nested] [COUNT ...]

Writes OUTDIR/shapes-COUNT.pdf for each count (500, 1000, 2000 and 4000 when
none is given); files already present are kept. The pages are the same but
for the number of letters, so a converter's cost per letter shows in how the
figures grow with the count. Deterministic: the same counts give the same
bytes.

--nested writes OUTDIR/nested-clips-COUNT.pdf instead: the same letters, each
line drawn by a form XObject of its own that clips to the line's box, each
word of the line inside q ... Q under a clip of the word's box, all of it
under the page's clip and the letters' outlines as above. Every word is a
clip state of its own, four clips deep, which the outer clips begin.
"""
import math
import os
import sys
import zlib

import rawpdf


def contour(cx, cy, rx, ry, segments, wobble, phase, reverse):
    """A closed wobbly ellipse of cubic curves: the outline of a round letter."""
    points = []
    for k in range(segments + 1):
        t = 2 * math.pi * k / segments * (-1 if reverse else 1)
        r = 1 + wobble * math.sin(3 * t + phase)
        points.append((cx + rx * r * math.cos(t), cy + ry * r * math.sin(t)))
    step = 2 * math.pi / segments * (-1 if reverse else 1)
    ops = ["%.2f %.2f m" % points[0]]
    for k in range(segments):
        (x0, y0), (x1, y1) = points[k], points[k + 1]
        t0, t1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
        if reverse:
            t0, t1 = -t0, -t1
        # Tangents of the ellipse scaled to a third of the step.
        h = step / 3
        c1 = (x0 - rx * math.sin(t0) * h, y0 + ry * math.cos(t0) * h)
        c2 = (x1 + rx * math.sin(t1) * h, y1 - ry * math.cos(t1) * h)
        ops.append("%.2f %.2f %.2f %.2f %.2f %.2f c" % (c1 + c2 + (x1, y1)))
    ops.append("h")
    return ops


def letter(index, x, y, size):
    """One letter: a ring of two contours (an "o" or an "e"), or a stem with a
    rounded head (an "l" or an "h"), about twenty elements either way."""
    kind = index % 3
    w = size * 0.55
    if kind < 2:
        cx, cy = x + w / 2, y + size * 0.3
        ops = contour(cx, cy, w / 2, size * 0.3, 9, 0.04, index, False)
        ops += contour(cx, cy, w / 4, size * 0.18, 9, 0.04, index + 1, True)
        return ops
    # A stem drawn with lines and a head of curves.
    ops = ["%.2f %.2f m" % (x, y)]
    for k in range(1, 8):
        ops.append("%.2f %.2f l" % (x + (k % 2) * 0.02 * size, y + k * size * 0.1))
    ops += contour(x + w / 2, y + size * 0.75, w / 2, size * 0.12, 10, 0.02, index, False)[1:]
    ops.append("%.2f %.2f l" % (x + w * 0.3, y))
    ops.append("h")
    return ops


def page_content(count):
    per_line, size, advance, leading = 80, 7.0, 6.0, 14.0
    letters = []
    for i in range(count):
        row, col = divmod(i, per_line)
        x = 40 + col * advance + (row % 5) * 0.3
        y = 790 - row * leading
        letters.append(letter(i, x, y, size))
    lines = ["q", "30 30 535 782 re W n"]
    for ops in letters:
        lines += ops
    lines += ["W n", "0.1 0.1 0.1 rg"]
    for ops in letters:
        lines += ops
        lines.append("f")
    lines.append("Q")
    return "\n".join(lines).encode("ascii")


LETTERS_PER_WORD = 6


def nested_page(count):
    """The page's content and one form content per line of letters."""
    per_line, size, advance, leading = 80, 7.0, 6.0, 14.0
    lines = {}
    for i in range(count):
        row, col = divmod(i, per_line)
        x = 40 + col * advance + (row % 5) * 0.3
        y = 790 - row * leading
        lines.setdefault(row, []).append((i, x, y))
    page = ["q", "30 30 535 782 re W n"]
    for row in lines.values():
        for i, x, y in row:
            page += letter(i, x, y, size)
    page += ["W n", "0.1 0.1 0.1 rg"]
    forms = []
    for number, row in enumerate(lines.values()):
        y = row[0][2]
        form = ["q", "%.2f %.2f %.2f %.2f re W n" % (
            row[0][1] - 2, y - 3, row[-1][1] - row[0][1] + 10, leading), "0.1 0.1 0.1 rg"]
        for w in range(0, len(row), LETTERS_PER_WORD):
            word = row[w:w + LETTERS_PER_WORD]
            form += ["q", "%.2f %.2f %.2f %.2f re W n" % (
                word[0][1] - 1, y - 2, word[-1][1] - word[0][1] + 6, size + 3)]
            for i, x, _ in word:
                form += letter(i, x, y, size)
                form.append("f")
            form.append("Q")
        form.append("Q")
        forms.append("\n".join(form).encode("ascii"))
        page.append("/L%d Do" % number)
    page.append("Q")
    return "\n".join(page).encode("ascii"), forms


def write_pdf(path, content, forms=()):
    data = zlib.compress(content, 9)
    first_form = 5
    xobjects = b" ".join(b"/L%d %d 0 R" % (n, first_form + n) for n in range(len(forms)))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /XObject << " + xobjects + b" >> >> >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data +
        b"\nendstream",
    ]
    for form in forms:
        packed = zlib.compress(form, 9)
        objects.append(b"<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << >> "
                       b"/Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed +
                       b"\nendstream")
    rawpdf.write_objects(path, objects, binary=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    nested = "--nested" in sys.argv[2:]
    counts = [int(c) for c in sys.argv[2:] if c != "--nested"] or [500, 1000, 2000, 4000]
    os.makedirs(folder, exist_ok=True)
    for count in counts:
        path = os.path.join(folder, "%s-%d.pdf" % ("nested-clips" if nested else "shapes", count))
        if not os.path.exists(path):
            if nested:
                write_pdf(path, *nested_page(count))
            else:
                write_pdf(path, page_content(count))
        print(path)


if __name__ == "__main__":
    main()
