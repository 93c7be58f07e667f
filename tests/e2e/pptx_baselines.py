#!/usr/bin/python3
"""Checks that LibreOffice Impress prints a converted one-page presentation
with every word of the source on its baseline: each word's foot (pdftotext's
yMax, the baseline plus the face's descent, which Helvetica and Liberation
Sans share) within Y_TOLERANCE points of the source's, and its left edge
within X_TOLERANCE points, words taken in the order pdftotext reads them.

    pptx_baselines.py SOURCE.pdf OUTPUT.pptx WORKDIR Y_TOLERANCE X_TOLERANCE

Prints each word that stands elsewhere; the exit status is 1 when there is any.
"""

import os
import re
import subprocess
import sys


def words(pdf):
    out = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", "-enc", "UTF-8", pdf, "-"],
                         check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    return [(m[4], float(m[0]), float(m[3])) for m in
            re.findall(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<',
                       out)]


def main():
    source, pptx, work = sys.argv[1:4]
    y_tolerance, x_tolerance = float(sys.argv[4]), float(sys.argv[5])
    env = dict(os.environ, HOME=work)
    subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", work, pptx],
                   check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                   timeout=180)
    printed = words(os.path.join(work, os.path.splitext(os.path.basename(pptx))[0] + ".pdf"))
    problems = []
    for word, x, y in words(source):
        match = [w for w in printed if w[0] == word]
        if not match:
            problems.append("%r not printed" % word)
            continue
        best = min(match, key=lambda w: abs(w[2] - y) + abs(w[1] - x))
        printed.remove(best)
        if abs(best[2] - y) > y_tolerance or abs(best[1] - x) > x_tolerance:
            problems.append("%r at (%.2f, %.2f), printed at (%.2f, %.2f)"
                            % (word, x, y, best[1], best[2]))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
