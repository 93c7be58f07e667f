#!/usr/bin/python3
"""Writes two pages as real producers make them, for checking how figures set
glyph by glyph and chemical formulas read after conversion:

- OUTDIR/key-figures.pdf: a designed annual-report page drawn with ReportLab,
  its display figures tracked out by placing each glyph with a string of its
  own (24 pt digits 1.1 to 2.4 pt apart, a 45 pt "~70%" drawn as "~7", "0",
  "%" 1.9 and 2.85 pt apart), each over a small label, then a paragraph and a
  small table set normally;
- OUTDIR/formulas.pdf: a research-paper page written in LibreOffice Writer
  (an OpenDocument text with subscripts, printed by LibreOffice headless):
  a heading, paragraphs naming H2SO4, Na2SO4, CO2 and Fe3O4 with their
  figures set as subscripts, and a table of solutions.

    bench/make_figures_and_formulas.py OUTDIR
"""
import os
import subprocess
import sys
import tempfile

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas


def tracked(c, x, y, pieces, font, size):
    """Draws each (text, gap after) piece as a string of its own, the next
    one its width plus the gap further on, as a layout program tracks out a
    display figure; returns where the figure ends."""
    c.setFont(font, size)
    for text, gap in pieces:
        c.drawString(x, y, text)
        x += stringWidth(text, font, size) + gap
    return x


def key_figures(path):
    c = canvas.Canvas(path, pagesize=A4, invariant=1)
    c.setTitle("Annual report 2025: key figures")
    c.setFont("Helvetica-Bold", 20)
    c.drawString(56, 780, "Annual Report 2025")
    c.setFont("Helvetica", 11)
    c.drawString(56, 760, "The year at a glance")
    figures = [
        ("67,845", 1.1, "Revenue (crore)"),
        ("12,309", 1.6, "Net profit (crore)"),
        ("4,518", 2.4, "Employees"),
    ]
    for i, (figure, gap, label) in enumerate(figures):
        x = 56 + i * 170
        c.setFillColorRGB(0.05, 0.25, 0.5)
        tracked(c, x, 700, [(ch, gap) for ch in figure], "Helvetica-Bold", 24)
        c.setFillColorRGB(0.3, 0.3, 0.3)
        c.setFont("Helvetica", 9)
        c.drawString(x, 684, label)
    c.setFillColorRGB(0.8, 0.2, 0.1)
    tracked(c, 56, 610, [("~7", 1.9), ("0", 2.85), ("%", 0)], "Helvetica-Bold", 45)
    c.setFillColorRGB(0.3, 0.3, 0.3)
    c.setFont("Helvetica", 9)
    c.drawString(56, 594, "of revenue from exports")
    c.setFillColorRGB(0, 0, 0)
    text = c.beginText(56, 560)
    text.setFont("Helvetica", 10)
    for line in ["Revenue grew in every segment. Exports remained the largest part of the",
                 "business, and the new plant began production in the third quarter."]:
        text.textLine(line)
    c.drawText(text)
    c.setFont("Helvetica-Bold", 10)
    for x, head in [(56, "Segment"), (240, "2024"), (320, "2025")]:
        c.drawString(x, 510, head)
    c.setFont("Helvetica", 10)
    rows = [("Steel", "31,204", "35,880"), ("Power", "18,470", "20,115"),
            ("Services", "10,982", "11,850")]
    for k, (name, a, b) in enumerate(rows):
        y = 494 - 16 * k
        c.drawString(56, y, name)
        c.drawRightString(280, y, a)
        c.drawRightString(360, y, b)
    c.showPage()
    c.save()


FODT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"
   xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
 </office:font-face-decls>
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph">
   <style:paragraph-properties fo:margin-bottom="0.1cm" fo:text-align="justify"/>
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="10pt"/>
  </style:style>
  <style:style style:name="Heading" style:family="paragraph">
   <style:paragraph-properties fo:margin-bottom="0.3cm"/>
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="14pt"
    fo:font-weight="bold"/>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Sub" style:family="text">
   <style:text-properties style:text-position="sub 58%"/>
  </style:style>
  <style:style style:name="Sub12" style:family="text">
   <style:text-properties style:text-position="-12% 70%"/>
  </style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <text:p text:style-name="Heading">Corrosion inhibition of mild steel in acid media</text:p>
   <text:p text:style-name="Standard">The anodic and cathodic behaviour of mild steel was studied
by a polarization curve in 0.5 M H<text:span text:style-name="Sub">2</text:span>SO<text:span
text:style-name="Sub">4</text:span> solution in the presence of ES. Each specimen was abraded,
rinsed and dried before it was immersed in the test solution for one hour at room temperature.
The open-circuit potential settled within ten minutes in every run.</text:p>
   <text:p text:style-name="Standard">A second series used 0.1 M Na<text:span
text:style-name="Sub12">2</text:span>SO<text:span text:style-name="Sub12">4</text:span> saturated
with CO<text:span text:style-name="Sub12">2</text:span>, in which a dark film of
Fe<text:span text:style-name="Sub12">3</text:span>O<text:span text:style-name="Sub12">4</text:span>
formed on the surface. The film was thin and porous, and it gave little protection against
further attack during the test.</text:p>
   <table:table table:name="Solutions">
    <table:table-column table:number-columns-repeated="3"/>
    <table:table-row>
     <table:table-cell><text:p>Solution</text:p></table:table-cell>
     <table:table-cell><text:p>Inhibitor (ppm)</text:p></table:table-cell>
     <table:table-cell><text:p>Efficiency (%)</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell><text:p>0.5 M H<text:span text:style-name="Sub">2</text:span>SO<text:span
text:style-name="Sub">4</text:span></text:p></table:table-cell>
     <table:table-cell><text:p>200</text:p></table:table-cell>
     <table:table-cell><text:p>87.4</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell><text:p>0.1 M Na<text:span text:style-name="Sub12">2</text:span>SO<text:span
text:style-name="Sub12">4</text:span></text:p></table:table-cell>
     <table:table-cell><text:p>400</text:p></table:table-cell>
     <table:table-cell><text:p>91.2</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <text:p text:style-name="Standard">The efficiencies were calculated from the corrosion
current densities read off the Tafel lines.</text:p>
  </office:text>
 </office:body>
</office:document>
"""


def formulas(out):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "formulas.fodt")
        with open(source, "w") as f:
            f.write(FODT)
        profile = "file://" + os.path.join(work, "profile")
        subprocess.run(["libreoffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "pdf:writer_pdf_Export", "--outdir", out, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    key_figures(os.path.join(out, "key-figures.pdf"))
    formulas(out)
    for name in ["key-figures.pdf", "formulas.pdf"]:
        if not os.path.exists(os.path.join(out, name)):
            sys.exit("no " + name + " was written")
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
