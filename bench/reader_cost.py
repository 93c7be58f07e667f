#!/usr/bin/python3
"""What it costs LibreOffice to open and print our outputs of one PDF: each
format is converted by corvala, then opened and printed to PDF by LibreOffice
headless (its own profile, one run at a time), under /usr/bin/time. Prints
per format the wall time, LibreOffice's peak RSS, the time as a ratio of the
txt output's, the pages printed and, for slides, the shapes a reader keeps.

    bench/reader_cost.py CORVALA FILE.pdf [WORK] [--formats txt,pptx,docx] [--rounds N]

The time is the median of the rounds, the peak RSS the largest. The txt
output is always measured: it is the yardstick a reader needs for the text
alone.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile


def convert(corvala, pdf, fmt, work):
    out = os.path.join(work, fmt)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    subprocess.run([corvala, "convert", "-f", fmt, "-o", out, pdf], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    name = os.path.splitext(os.path.basename(pdf))[0] + "." + fmt
    return os.path.join(out, name)


def print_once(document, work):
    """(wall seconds, peak RSS in MB, printed pages) of one LibreOffice run."""
    profile = tempfile.mkdtemp(prefix="lo-profile-", dir=work)
    outdir = tempfile.mkdtemp(prefix="printed-", dir=work)
    timing = os.path.join(work, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", timing, "soffice",
                    "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                    "--convert-to", "pdf", "--outdir", outdir, document],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    with open(timing) as f:
        seconds, kb = f.read().split()[-2:]
    printed = [p for p in os.listdir(outdir) if p.endswith(".pdf")]
    pages = 0
    if printed:
        info = subprocess.run(["pdfinfo", os.path.join(outdir, printed[0])],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        match = re.search(r"Pages:\s+(\d+)", info)
        pages = int(match.group(1)) if match else 0
    shutil.rmtree(profile, ignore_errors=True)
    shutil.rmtree(outdir, ignore_errors=True)
    return float(seconds), int(kb) / 1024.0, pages


def slide_shapes(pptx):
    """(text boxes, freeforms, pictures) over all slides."""
    boxes = freeforms = pictures = 0
    with zipfile.ZipFile(pptx) as z:
        for name in z.namelist():
            if re.match(r"ppt/slides/slide\d+\.xml$", name):
                xml = z.read(name).decode("utf-8")
                boxes += xml.count('txBox="1"')
                freeforms += xml.count("<a:custGeom>")
                pictures += xml.count("<p:pic>")
    return boxes, freeforms, pictures


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
    if len(args) < 2:
        print(__doc__)
        return 2
    corvala, pdf = os.path.abspath(args[0]), os.path.abspath(args[1])
    work = os.path.abspath(args[2]) if len(args) > 2 else tempfile.mkdtemp(prefix="reader-cost-")
    os.makedirs(work, exist_ok=True)
    formats = ["txt"] + [f for f in options.get("formats", "pptx").split(",") if f != "txt"]
    rounds = max(1, int(options.get("rounds", "1")))
    rows, base = [], None
    for fmt in formats:
        document = convert(corvala, pdf, fmt, work)
        runs = [print_once(document, work) for _ in range(rounds)]
        seconds = statistics.median(r[0] for r in runs)
        peak = max(r[1] for r in runs)
        base = base or seconds
        extra = ""
        if fmt == "pptx":
            extra = "  text boxes %d, freeforms %d, pictures %d" % slide_shapes(document)
        rows.append("%-5s %7.1f s  %6.2fx txt  peak %6.0f MB  %4d pages%s"
                    % (fmt, seconds, seconds / base if base else 0, peak, runs[0][2], extra))
    print(os.path.basename(pdf))
    for row in rows:
        print("  " + row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
