#!/usr/bin/python3
"""Writes two small reports as an office user makes them and has LibreOffice
print them to PDF, for checking conversions on files a real office program
printed: OUTDIR/sales.pdf (a Calc sheet of 20 sales rows: region, quarter,
units, revenue with thousands separators, margin) and OUTDIR/review.pdf (a
Writer page: a heading, a paragraph, a bordered budget table, a closing
line).

    bench/make_office_prints.py OUTDIR
    bench/make_office_prints.py --long OUTDIR/office-export-620.pdf

--long writes one long office export instead: a Writer document of about
620 pages (a report of numbered sections: headings in Carlito, justified
body text in Caladea, a bulleted list in DejaVu Sans, a code block in DejaVu
Sans Mono, a small table every few pages), which LibreOffice prints with
subset TrueType fonts and its justified lines as kerned TJ arrays: the kind
of file whose first pages a user converts (bench/make_corpus.py adds it to
the benchmark corpus).
"""
import csv
import os
import random
import shutil
import subprocess
import sys
import tempfile


WORDS = ("annual budget review committee quarterly revenue forecast margin region office "
         "supplier contract delivery schedule training staff policy update audit finance "
         "project milestone risk compliance report summary customer service quality").split()


def long_export(target, sections=1160):
    """A long generated Writer document, printed to `target` by LibreOffice."""
    rnd = random.Random(620)
    parts = ["<html><head><meta charset='utf-8'><style>"
             "h2{font-family:Carlito;font-size:15pt}"
             "p{font-family:Caladea;font-size:11pt;text-align:justify}"
             "li{font-family:'DejaVu Sans';font-size:10pt}"
             "pre{font-family:'DejaVu Sans Mono';font-size:9pt}"
             "td{font-family:'DejaVu Sans';font-size:9pt}"
             "</style></head><body>"]

    def sentence():
        words = [rnd.choice(WORDS) for _ in range(rnd.randint(8, 18))]
        return " ".join(words).capitalize() + "."

    for n in range(1, sections + 1):
        parts.append("<h2>%d. %s</h2>" % (n, " ".join(rnd.choice(WORDS) for _ in range(3)).title()))
        for _ in range(3):
            parts.append("<p>" + " ".join(sentence() for _ in range(6)) + "</p>")
        parts.append("<ul>" + "".join("<li>%s</li>" % sentence() for _ in range(3)) + "</ul>")
        if n % 4 == 0:
            parts.append("<pre>total = %d\nbudget = %d.%02d\n</pre>"
                         % (rnd.randint(1, 9999), rnd.randint(1, 99999), rnd.randint(0, 99)))
        if n % 5 == 0:
            parts.append("<table border='1'>" + "".join(
                "<tr><td>%s</td><td>%s</td><td>{:,}</td></tr>".format(rnd.randint(100, 99999))
                % (rnd.choice(WORDS), rnd.choice(WORDS)) for _ in range(4)) + "</table>")
    parts.append("</body></html>")
    target = os.path.abspath(target)
    with tempfile.TemporaryDirectory() as work:
        stem = os.path.splitext(os.path.basename(target))[0]
        html = os.path.join(work, stem + ".html")
        with open(html, "w") as f:
            f.write("".join(parts))
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["libreoffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "pdf:writer_pdf_Export", "--outdir", work, html],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        made = os.path.join(work, stem + ".pdf")
        if not os.path.exists(made):
            sys.exit("LibreOffice did not print " + stem)
        shutil.move(made, target)
    return target


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--long":
        print(long_export(sys.argv[2]))
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    random.seed(4)
    with tempfile.TemporaryDirectory() as work:
        rows = [["Region", "Quarter", "Units", "Revenue", "Margin %"]]
        for region in ["North", "South", "East", "West", "Central"]:
            for quarter in ["Q1 2026", "Q2 2026", "Q3 2026", "Q4 2026"]:
                units = random.randint(100, 9000)
                rows.append([region, quarter, units,
                             "{:,.2f}".format(units * random.uniform(8, 40)),
                             "{:.1f}".format(random.uniform(2, 30))])
        with open(os.path.join(work, "sales.csv"), "w", newline="") as f:
            csv.writer(f).writerows(rows)
        budget = [("Salaries", 120000, 118500), ("Travel", 15000, 17250),
                  ("Equipment", 40000, 38900), ("Training", 8000, 6400)]
        html = ("<html><body><h1>Quarterly review</h1><p>The board met on 12 March 2026 and "
                "reviewed the figures below. Revenue rose in three of five regions; the West "
                "region is under review.</p><table border='1'><tr><th>Item</th><th>Budget</th>"
                "<th>Actual</th></tr>" +
                "".join("<tr><td>%s</td><td>{:,}</td><td>{:,}</td></tr>".format(b, a) % n
                        for n, b, a in budget) +
                "</table><p>Prepared by the finance office.</p></body></html>")
        with open(os.path.join(work, "review.html"), "w") as f:
            f.write(html)
        profile = "file://" + os.path.join(work, "profile")
        for name, target in [("sales.csv", "pdf"), ("review.html", "pdf:writer_pdf_Export")]:
            subprocess.run(["libreoffice", "-env:UserInstallation=" + profile, "--headless",
                            "--convert-to", target, "--outdir", out,
                            os.path.join(work, name)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for name in ["sales.pdf", "review.pdf"]:
        if not os.path.exists(os.path.join(out, name)):
            sys.exit("LibreOffice did not print " + name)
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
