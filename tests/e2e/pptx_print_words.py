#!/usr/bin/python3
"""Checks that LibreOffice Impress prints every word of a converted one-page
presentation as pdftotext reads the source: the same words, each as many
times (a word the print drops, or prints with its glyphs doubled, is a
difference).

    pptx_print_words.py SOURCE.pdf OUTPUT.pptx WORKDIR

Prints the count of the source's words that print and the words found on
one side only; the exit status is 1 when there are any.
"""

import collections
import os
import subprocess
import sys


def words(pdf):
    text = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-enc", "UTF-8", pdf, "-"],
                          check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    return collections.Counter(text.split())


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, pptx, work = sys.argv[1:4]
    env = dict(os.environ, HOME=work)
    subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", work, pptx],
                   check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                   timeout=180)
    want = words(source)
    got = words(os.path.join(work, os.path.splitext(os.path.basename(pptx))[0] + ".pdf"))
    missing, extra = want - got, got - want
    print("%d of %d words print" % (sum((want & got).values()), sum(want.values())))
    for word, n in sorted(missing.items()):
        print("not printed: %r x%d" % (word, n))
    for word, n in sorted(extra.items()):
        print("printed, not in the source: %r x%d" % (word, n))
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
