#!/usr/bin/python3
"""Writes plain-table-60.pdf into the given folder (default: the current one):
60 pages of a plain 50-row, 4-column table in Helvetica 10, one string per
cell (a code, a name, a quantity and an amount) and nothing else, as a
simple report prints a list. Smaller than the bench corpus's
light-table-300, so what a spreadsheet pays per cell and per file shows
beside pdftotext's cost:

    bench/make_plain_table.py DIR
    bench/run --instructions --corpus DIR --files plain-table-60.pdf --formats xlsx
"""
import os
import random
import sys

from reportlab import rl_config

rl_config.invariant = 1

from reportlab.lib.pagesizes import A4  # noqa: E402
from reportlab.pdfgen import canvas  # noqa: E402

NAMES = ("anchor bracket cable drill flange gasket hinge insulator jack knob lever "
         "manifold nozzle outlet pulley rivet sleeve tensioner valve washer").split()


def plain_table(path, pages):
    rnd = random.Random(60)
    c = canvas.Canvas(path, pagesize=A4, invariant=1, pageCompression=1)
    w, h = A4
    for page in range(1, pages + 1):
        c.setFont("Helvetica", 10)
        y = h - 50
        for row in range(50):
            c.drawString(50, y, "P%02d-%03d" % (page, row + 1))
            c.drawString(140, y, "%s %s" % (rnd.choice(NAMES), rnd.choice(NAMES)))
            c.drawRightString(390, y, str(rnd.randint(1, 500)))
            c.drawRightString(530, y, "{:,.2f}".format(rnd.uniform(1, 25000)))
            y -= 15
        c.showPage()
    c.save()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    plain_table(os.path.join(folder, "plain-table-60.pdf"), 60)


if __name__ == "__main__":
    main()
