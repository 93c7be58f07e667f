#!/usr/bin/python3
"""Writes two small reports as an office user makes them and has LibreOffice
print them to PDF, for checking conversions on files a real office program
printed: OUTDIR/sales.pdf (a Calc sheet of 20 sales rows: region, quarter,
units, revenue with thousands separators, margin) and OUTDIR/review.pdf (a
Writer page: a heading, a paragraph, a bordered budget table, a closing
line).

    bench/make_office_prints.py OUTDIR
"""
import csv
import os
import random
import subprocess
import sys
import tempfile


def main():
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
