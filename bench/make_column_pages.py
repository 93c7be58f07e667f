#!/usr/bin/python3
"""Writes one-page PDFs of text as some producers draw it, for checking
slides (and the other outputs) against a reader's print of them:

- OUTDIR/interleaved-columns.pdf: three columns of 9.5 pt Helvetica, 40
  lines each, 10 pt apart, every glyph run set by `/F1 1 Tf 9.5 0 0 9.5 x y
  Tm`; the columns' baselines are offset from each other (left at 360.085,
  middle at 367.685, right at 365.985 points from the top, then every
  10 pt), and the lines are drawn in order down the page across the columns
  (left, right, middle, left, ...), as a tax authority's instructions draw
  them.
- OUTDIR/instructions.pdf: a page of instructions as a form's publisher
  sets them: a title across the page, then three columns of headings in
  Helvetica-Bold and paragraphs in 9.5 pt Helvetica, drawn in the same
  order down the page across the columns, with the columns' baselines
  offset as above.
- OUTDIR/fake-bold.pdf: a heading and a line of text made bold by drawing
  each glyph twice, the copy 0.3 pt right and 0.2 pt up, each glyph in a
  BT ... ET of its own, over plain lines drawn once.

    bench/make_column_pages.py OUTDIR

Deterministic: the same script writes the same bytes.
"""
import os
import random
import sys

import rawpdf

# Helvetica's advance widths (thousandths of the size) for the characters used.
WIDTHS = {' ': 278, ',': 278, '.': 278, '-': 333, '(': 333, ')': 333, ':': 278, ';': 278,
          "'": 222, '0': 556, '1': 556, '2': 556, '3': 556, '4': 556, '5': 556, '6': 556,
          '7': 556, '8': 556, '9': 556}
WIDTHS.update(dict(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                       [667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722,
                        778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611])))
WIDTHS.update(dict(zip("abcdefghijklmnopqrstuvwxyz",
                       [556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556,
                        556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500])))

WORDS = ("you must file a return if your income was more than the amount shown for your "
         "filing status enter the total of lines above on the form and attach any schedules "
         "that apply include payments credits and other taxes see the instructions for each "
         "line before you complete it keep a copy of this form for your records if you are "
         "married filing jointly both spouses must sign the return interest and dividends "
         "from accounts are reported on a separate schedule when they exceed the limit").split()


def width(text, size):
    return sum(WIDTHS.get(c, 556) for c in text) * size / 1000.0


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def write_pdf(path, content, fonts):
    """One page of US Letter size; `fonts` maps resource names to base fonts."""
    objects = []
    font_refs = []
    for name, base in fonts:
        objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /%s "
                       b"/Encoding /WinAnsiEncoding >>" % base.encode("latin-1"))
        font_refs.append("/%s %d 0 R" % (name, len(objects)))
    data = content.encode("latin-1")
    objects.append(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
    content_id = len(objects)
    page_id = len(objects) + 1
    pages_id = page_id + 1
    objects.append(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                    "/Resources << /Font << %s >> >> >>"
                    % (pages_id, content_id, " ".join(font_refs))).encode("latin-1"))
    objects.append(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page_id)
    objects.append(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
    rawpdf.write_objects(path, objects, root=len(objects))


def fill_line(rng, limit, size):
    """Words from the list until the next would pass `limit` points."""
    line = []
    while True:
        word = rng.choice(WORDS)
        if line and width(" ".join(line + [word]), size) > limit:
            return " ".join(line)
        line.append(word)


# The columns' left edges and their first baselines from the page's top.
COLUMNS = [(36.0, 360.085), (222.0, 367.685), (408.0, 365.985)]
COLUMN_WIDTH = 170.0
SIZE = 9.5


def drawn_down_the_page(lines):
    """`lines` are (column, top, op); the ops in order of their baselines down
    the page, as the producer draws them (left, right, middle, ...)."""
    return "".join(op for _, _, op in sorted(lines, key=lambda l: (l[1], l[0])))


def interleaved_columns(path):
    rng = random.Random(60)
    lines = []
    for k in range(40):
        for c, (x, top) in enumerate(COLUMNS):
            y = 792 - (top + 10 * k)
            text = fill_line(rng, COLUMN_WIDTH - 30, SIZE)
            lines.append((c, top + 10 * k, "BT /F1 1 Tf %.1f 0 0 %.1f %.3f %.3f Tm (%s) Tj ET\n"
                          % (SIZE, SIZE, x, y, escape(text))))
    write_pdf(path, drawn_down_the_page(lines), [("F1", "Helvetica")])


def instructions(path):
    rng = random.Random(61)
    content = ("BT /F2 1 Tf 16 0 0 16 36 740 Tm (Instructions for the annual return) Tj ET\n"
               "BT /F1 1 Tf 10 0 0 10 36 722 Tm (Read these instructions before you fill in "
               "the form. Section references are to the tax code.) Tj ET\n"
               "0 0 0 RG 0.5 w 36 712 m 576 712 l S\n")
    headings = ["General instructions", "Who must file", "When to file", "Where to file",
                "Line instructions", "Income", "Payments", "Signature", "Penalties",
                "Privacy notice", "Paperwork notice", "How to get forms"]
    lines = []
    for c, (x, top) in enumerate(COLUMNS):
        # The columns start below the title, their offsets kept.
        top -= 260.0
        k = 0
        h = 0
        while k < 62:
            y = top + 10 * k
            if k % 13 == 0 and h < len(headings):
                text, font = headings[(c * 4 + h) % len(headings)], "F2"
                h += 1
            elif k % 13 == 12:
                k += 1
                continue
            else:
                text, font = fill_line(rng, COLUMN_WIDTH - 4, SIZE), "F1"
                if k % 13 == 11:
                    text = text.split(" ")[0] + "."
            lines.append((c, y, "BT /%s 1 Tf %.1f 0 0 %.1f %.3f %.3f Tm (%s) Tj ET\n"
                          % (font, SIZE, SIZE, x, 792 - y, escape(text))))
            k += 1
    content += drawn_down_the_page(lines)
    content += ("BT /F1 1 Tf 8 0 0 8 36 24 Tm (Cat. No. 11320B) Tj ET\n"
                "BT /F1 1 Tf 8 0 0 8 540 24 Tm (Page 2) Tj ET\n")
    write_pdf(path, content, [("F1", "Helvetica"), ("F2", "Helvetica-Bold")])


def fake_bold(path):
    content = ""

    def bold(text, x, y, size):
        out = ""
        for ch in text:
            if ch != " ":
                for dx, dy in ((0, 0), (0.3, 0.2)):
                    out += ("BT /F1 %g Tf %.3f %.3f Td (%s) Tj ET\n"
                            % (size, x + dx, y + dy, escape(ch)))
            x += width(ch, size)
        return out

    content += bold("Notice of Assessment", 72, 700, 18)
    content += "BT /F1 11 Tf 72 676 Td (This line is drawn once, in plain type.) Tj ET\n"
    content += bold("Amount due by 30 June:", 72, 656, 11)
    content += "BT /F1 11 Tf 200 656 Td (1,250.00) Tj ET\n"
    content += "BT /F1 11 Tf 72 636 Td (Pay online or by post; keep this notice.) Tj ET\n"
    write_pdf(path, content, [("F1", "Helvetica")])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    for name, make in [("interleaved-columns.pdf", interleaved_columns),
                       ("instructions.pdf", instructions), ("fake-bold.pdf", fake_bold)]:
        make(os.path.join(out, name))
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
