#!/usr/bin/python3
"""Writes the files that show a conversion's fixed per-document costs: what a
run pays for the document as a whole, whatever pages it converts
(reproducible: ReportLab's invariant mode, pikepdf with static ids).
Benchmark them with bench/run --instructions --corpus OUTDIR (the long ones
with --pages 1-1 or 1-20, as a user converts the first pages).

    bench/make_fixed_costs.py OUTDIR

Files already present are kept.

  long-text-2000.pdf    2,000 pages of 50 lines of Helvetica 10 (ReportLab):
                        converting page 1 should not cost reading 2,000 page
                        dictionaries.
  deep-tree-2000.pdf    the same pages under a balanced page tree of nodes of
                        ten kids (four levels), as large producers write it.
  pages-objstm-2.pdf    two text pages that the catalog's page tree does not
                        reach (a node leading back to the root, a missing
                        kid), so that they are found among the file's
                        objects, all inside object streams beside 5,000
                        unused objects.
  unused-objects-40000.pdf  one text page beside 40,000 small objects nothing
                        refers to, in a classic cross-reference table: the
                        table is the document's whole cost.
  one-page-plain.pdf    the same page without them (the baseline).
  cjk-embedded-1.pdf    one line of Chinese in a composite TrueType font
                        (Type0, CIDFontType2, Identity-H, /W widths and a
                        ToUnicode map) that embeds the whole WenQuanYi Micro
                        Hei program (about 4.6 MB, taken out of its .ttc).
  cjk-not-embedded-1.pdf  the same line with the font not embedded.
  japan1-tounicode-1.pdf  one line of Japanese in a composite font of the
                        Adobe-Japan1 collection (CIDFontType0, not embedded,
                        Identity-H) with its own ToUnicode map: the
                        collection's CID-to-Unicode file is not needed.
  picture-9000.pdf      one 2160 x 2160 pt page (30 inches) filled by one
                        9000 x 9000 RGB Flate image, a scan at 300 dpi: its
                        rows vary, so its PNG costs what a scan's does, but
                        the file stays small (about 2 MB for 243 MB of
                        samples). Compare docx and pptx with pdfimages -png.
  pictures-9000x4.pdf   four such images on one page of that size, one a
                        quarter of the page.
  many-fonts-1.pdf      one page of 40 lines in ten composite fonts (Type0,
                        Identity-H, not embedded, ToUnicode) named as a
                        multilingual export names them: subset prefixes,
                        NotoSans, NotoSansArmenian, ..., NotoSansCJKsc-Light,
                        SegoeWP-Light, each with a /FontFamily: what each
                        font made costs beyond its text (its family looked
                        up in the font catalogue).
  helvetica-x10-1.pdf   the same lines in ten copies of standard Helvetica
                        (the baseline).
  many-fonts-20-1.pdf, many-fonts-40-1.pdf, helvetica-x40-1.pdf
                        the same 40 lines in 20 and 40 such composite fonts
                        (the names again under other subset prefixes), and
                        in 40 copies of Helvetica, one line each: what each
                        simple font made costs (its glyph names and widths).
  hex-truetype-1.pdf    one line in a simple TrueType font whose descriptor
                        says StemV 0 and whose whole program (DejaVu Sans,
                        742 KB) is embedded in ASCIIHexDecode: its style
                        should not cost decoding the program.
  hex-truetype-none-1.pdf  the same line with the font not embedded.
  ocr-layer-2400.pdf, ocr-layer-4800.pdf, ocr-layer-9700.pdf
                        a scanned newspaper page's text layer of that many
                        words: every word placed by its own text matrix,
                        font and size (5-9 pt, as the OCR box measured it),
                        its baseline jittered by up to 1.5 pt, in eight
                        narrow columns under headlines spanning two: the
                        sheet's cost should grow with the words, not faster.
"""
import os
import struct
import subprocess
import sys
import zlib

from reportlab import rl_config

rl_config.invariant = 1

import pikepdf  # noqa: E402
from pikepdf import Array, Dictionary, Name, Stream  # noqa: E402
from reportlab.lib.pagesizes import A4  # noqa: E402
from reportlab.pdfbase.ttfonts import TTFontFile  # noqa: E402
from reportlab.pdfgen import canvas  # noqa: E402

import rawpdf  # noqa: E402

WQY = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
WORDS = ("annual budget review committee quarterly revenue forecast margin region office "
         "supplier contract delivery schedule training staff policy update audit").split()
LINE = "Quarterly report of the regional office, page %d line %d: revenue and margin."


def text_pages(path, pages):
    c = canvas.Canvas(path, pagesize=A4, invariant=1, pageCompression=1)
    for p in range(1, pages + 1):
        c.setFont("Helvetica", 10)
        for line in range(50):
            c.drawString(60, 800 - 15 * line, LINE % (p, line + 1))
        c.showPage()
    c.save()


def save(pdf, path, **kw):
    pdf.save(path, static_id=True, **kw)


def deep_tree(path, source, fanout=10):
    """Rebuilds `source`'s pages under a balanced tree of `fanout` kids a node."""
    pdf = pikepdf.open(source)
    pages = [p.obj for p in pdf.pages]
    root = pdf.Root.Pages
    level = pages
    while len(level) > fanout:
        nodes = []
        for i in range(0, len(level), fanout):
            kids = level[i:i + fanout]
            count = sum(int(k.Count) if k.get("/Type") == Name.Pages else 1 for k in kids)
            node = pdf.make_indirect(Dictionary(Type=Name.Pages, Kids=Array(kids), Count=count))
            for k in kids:
                k.Parent = node
            nodes.append(node)
        level = nodes
    root.Kids = Array(level)
    root.Count = len(pages)
    for k in level:
        k.Parent = root
    save(pdf, path)


def stream(data):
    return b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def text_page(parent, content, font):
    return (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
            b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (parent, content, font))


HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def show(text):
    return b"BT /F1 12 Tf 72 760 Td (" + text.encode("latin-1") + b") Tj ET"


def unused_objects(path, count):
    # 1 catalog, 2 pages, 3 page, 4 content, 5 font, then the unused objects.
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              text_page(2, 4, 5), stream(show("One page among many unused objects.")),
              HELVETICA]
    # Written by hand: a writer that walks the document would drop them.
    bodies += [b"<< /Type /Filler /N %d >>" % i for i in range(count)]
    rawpdf.write_objects(path, bodies, version="1.5", binary=True)


def looped_tree(path, filler=5000):
    # 1 catalog, 2 root, 3 and 4 pages, 5 and 6 contents, 7 font, 8 a node
    # that lists the root again (a loop); the root's other kid is missing,
    # so no page is reached from the catalog, and the pages are found among
    # the file's objects. qpdf then puts every object, pages and nodes
    # included, into object streams.
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>",
              b"<< /Type /Pages /Kids [8 0 R 9 0 R] /Count 2 >>",
              text_page(2, 5, 7), text_page(2, 6, 7),
              stream(show("First page of a looped page tree.")),
              stream(show("Second page of a looped page tree.")), HELVETICA,
              b"<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 2 >>",
              b"null"]
    bodies += [b"<< /Type /Filler /N %d >>" % i for i in range(filler)]
    rawpdf.write_objects(path + ".raw", bodies, version="1.5", binary=True)
    subprocess.run(["qpdf", "--object-streams=generate", "--preserve-unreferenced",
                    "--static-id", path + ".raw", path], check=False)
    os.remove(path + ".raw")
    if not os.path.exists(path):
        sys.exit("qpdf did not write " + path)


# The order the OpenType recommendations give tables in a file, which font
# tools write a standalone TrueType font in (a collection shares its tables
# and keeps them where they fell).
TABLE_ORDER = ["head", "hhea", "maxp", "OS/2", "hmtx", "LTSH", "VDMX", "hdmx", "cmap", "fpgm",
               "prep", "cvt ", "loca", "glyf", "kern", "name", "post", "gasp", "PCLT"]


def ttf_from_ttc(ttc, index=0):
    """The `index`th font of a TrueType collection as a TrueType file, its
    tables in the recommended order."""
    data = open(ttc, "rb").read()
    if data[:4] != b"ttcf":
        return data
    (offset,) = struct.unpack(">I", data[12 + 4 * index:16 + 4 * index])
    num = struct.unpack(">H", data[offset + 4:offset + 6])[0]
    entries = {}
    for i in range(num):
        tag, checksum, start, length = struct.unpack(
            ">4sIII", data[offset + 12 + 16 * i:offset + 28 + 16 * i])
        entries[tag] = (checksum, data[start:start + length])
    rank = {t.encode("latin-1"): n for n, t in enumerate(TABLE_ORDER)}
    physical = sorted(entries, key=lambda t: (rank.get(t, len(rank)), t))
    pos = 12 + 16 * num
    placed = {}
    body = bytearray()
    for tag in physical:
        checksum, table = entries[tag]
        placed[tag] = (checksum, pos + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    directory = b"".join(struct.pack(">4sIII", tag, *placed[tag]) for tag in sorted(placed))
    return bytes(data[offset:offset + 12]) + directory + bytes(body)


def cjk_line(path, embedded):
    text = "中文报告第一季度收入与利润"
    font_file = TTFontFile(WQY, subfontIndex=0, validate=0)
    gids = [font_file.charToGlyph[ord(ch)] for ch in text]
    scale = 1000.0 / font_file.unitsPerEm
    widths = Array()
    for gid in sorted(set(gids)):
        widths.extend([gid, Array([int(round(font_file.hmetrics[gid][0] * scale))])])
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(595, 842))
    page = pdf.pages[0]
    cmap = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
            "/CMapName /Adobe-Identity-UCS def /CMapType 2 def",
            "1 begincodespacerange <0000> <FFFF> endcodespacerange",
            "%d beginbfchar" % len(set(gids))]
    for ch in sorted(set(text)):
        cmap.append("<%04X> <%04X>" % (font_file.charToGlyph[ord(ch)], ord(ch)))
    cmap += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
    descriptor = Dictionary(Type=Name.FontDescriptor, FontName=Name("/WenQuanYiMicroHei"),
                            Flags=4, FontBBox=Array([-100, -200, 1100, 900]), ItalicAngle=0,
                            Ascent=880, Descent=-120, CapHeight=700, StemV=80)
    if embedded:
        program = ttf_from_ttc(WQY)
        descriptor.FontFile2 = pdf.make_indirect(
            Stream(pdf, zlib.compress(program, 6), Filter=Name.FlateDecode, Length1=len(program)))
    cid_font = Dictionary(Type=Name.Font, Subtype=Name.CIDFontType2,
                          BaseFont=Name("/WenQuanYiMicroHei"),
                          CIDSystemInfo=Dictionary(Registry="Adobe", Ordering="Identity",
                                                   Supplement=0),
                          FontDescriptor=pdf.make_indirect(descriptor), DW=1000, W=widths,
                          CIDToGIDMap=Name.Identity)
    font = Dictionary(Type=Name.Font, Subtype=Name.Type0, BaseFont=Name("/WenQuanYiMicroHei"),
                      Encoding=Name("/Identity-H"),
                      DescendantFonts=Array([pdf.make_indirect(cid_font)]),
                      ToUnicode=pdf.make_indirect(Stream(pdf, "\n".join(cmap).encode())))
    page.obj.Resources = Dictionary(Font=Dictionary(F1=pdf.make_indirect(font)))
    shown = "".join("%04X" % g for g in gids)
    page.obj.Contents = pdf.make_indirect(
        Stream(pdf, ("BT /F1 14 Tf 72 760 Td <%s> Tj ET" % shown).encode()))
    save(pdf, path)


JAPAN1_TEXT = "日本語の報告書第一四半期の売上と利益"


def japan1_cids(text):
    """The Adobe-Japan1 CID of each character, from poppler-data's table (line
    N holds CID N's code point)."""
    cids = {}
    with open("/usr/share/poppler/cidToUnicode/Adobe-Japan1") as f:
        for cid, line in enumerate(f):
            line = line.strip()
            if line and int(line, 16) in map(ord, text):
                cids.setdefault(chr(int(line, 16)), cid)
    return [cids[ch] for ch in text]


def japan1_line(path):
    cids = japan1_cids(JAPAN1_TEXT)
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(595, 842))
    page = pdf.pages[0]
    pairs = sorted(set(zip(cids, JAPAN1_TEXT)))
    cmap = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
            "/CMapName /Adobe-Identity-UCS def /CMapType 2 def",
            "1 begincodespacerange <0000> <FFFF> endcodespacerange",
            "%d beginbfchar" % len(pairs)]
    cmap += ["<%04X> <%04X>" % (cid, ord(ch)) for cid, ch in pairs]
    cmap += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
    descriptor = Dictionary(Type=Name.FontDescriptor, FontName=Name("/KozMinPr6N-Regular"),
                            Flags=6, FontBBox=Array([-437, -340, 1147, 1317]), ItalicAngle=0,
                            Ascent=880, Descent=-120, CapHeight=742, StemV=80)
    cid_font = Dictionary(Type=Name.Font, Subtype=Name.CIDFontType0,
                          BaseFont=Name("/KozMinPr6N-Regular"),
                          CIDSystemInfo=Dictionary(Registry="Adobe", Ordering="Japan1",
                                                   Supplement=6),
                          FontDescriptor=pdf.make_indirect(descriptor), DW=1000)
    font = Dictionary(Type=Name.Font, Subtype=Name.Type0, BaseFont=Name("/KozMinPr6N-Regular"),
                      Encoding=Name("/Identity-H"),
                      DescendantFonts=Array([pdf.make_indirect(cid_font)]),
                      ToUnicode=pdf.make_indirect(Stream(pdf, "\n".join(cmap).encode())))
    page.obj.Resources = Dictionary(Font=Dictionary(F1=pdf.make_indirect(font)))
    shown = "".join("%04X" % c for c in cids)
    page.obj.Contents = pdf.make_indirect(
        Stream(pdf, ("BT /F1 14 Tf 72 760 Td <%s> Tj ET" % shown).encode()))
    save(pdf, path)


def scan_rows(side, seed):
    """Flate data of a side x side RGB picture whose rows differ: each is a
    shifted stretch of a 256-pixel ramp with a blue that follows the row."""
    ramp = b"".join(bytes(((x + seed) & 255, (2 * x) & 255, 0)) for x in range(256))
    base = ramp * (side // 256 + 3)
    packer = zlib.compressobj(6)
    parts = []
    for y in range(side):
        start = 3 * ((y * 5 + seed) % 256)
        row = bytearray(base[start:start + 3 * side])
        row[2::3] = bytes([(y // 8) & 255]) * side
        parts.append(packer.compress(bytes(row)))
    parts.append(packer.flush())
    return b"".join(parts)


def pictures(path, count, side=9000, page=2160):
    """`count` side x side RGB Flate images on a page x page pt page: one
    fills the page, four share it in quarters."""
    across = 1 if count == 1 else 2
    cell = page / across
    names = b"".join(b"/Im%d %d 0 R " % (i + 1, 5 + i) for i in range(count))
    paint = b"".join(b"q %g 0 0 %g %g %g cm /Im%d Do Q\n" % (
        cell, cell, cell * (i % across), cell * (i // across), i + 1) for i in range(count))
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
              b"/Resources << /XObject << %s>> >> >>" % (page, page, names), stream(paint)]
    for i in range(count):
        data = scan_rows(side, 37 * i)
        bodies.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace "
                      b"/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\n"
                      b"stream\n" % (side, side, len(data)) + data + b"\nendstream")
    rawpdf.write_objects(path, bodies, binary=True)


# (PostScript name, /FontFamily) of the ten fonts of many-fonts-1.pdf.
MANY_FONTS = [("NotoSans-Regular", "Noto Sans"), ("NotoSans-Bold", "Noto Sans"),
              ("NotoSansArmenian-Regular", "Noto Sans Armenian"),
              ("NotoSansGeorgian-Regular", "Noto Sans Georgian"),
              ("NotoSansDevanagari-Regular", "Noto Sans Devanagari"),
              ("NotoSansHebrew-Regular", "Noto Sans Hebrew"),
              ("NotoSansThai-Regular", "Noto Sans Thai"),
              ("NotoSansCJKsc-Light", "Noto Sans CJK SC Light"),
              ("SegoeWP-Light", "Segoe WP Light"), ("SegoeWP-Semibold", "Segoe WP Semibold")]


def many_fonts(path, composite=True, count=len(MANY_FONTS)):
    """`count` fonts on one page sharing 40 lines; composite ones show the
    characters' code points as CIDs (Identity-H) and map them back by a
    ToUnicode range."""
    lines = 40 // count
    # 1 catalog, 2 pages, 3 page, 4 content, then per font: font, descendant,
    # descriptor, ToUnicode (composite) or the font alone (Helvetica).
    per = 4 if composite else 1
    first = 5
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"]
    names = b"".join(b"/F%d %d 0 R " % (i, first + per * i) for i in range(count))
    bodies.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                  b"/Resources << /Font << %s>> >> >>" % names)
    ops = []
    for i in range(count):
        for k in range(lines):
            text = LINE % (i + 1, k + 1)
            shown = ("<" + "".join("%04X" % ord(ch) for ch in text) + ">" if composite
                     else "(" + text.replace("(", "\\(").replace(")", "\\)") + ")")
            ops.append("BT /F%d 10 Tf 50 %d Td %s Tj ET" % (i, 800 - 19 * (lines * i + k),
                                                             shown))
    bodies.append(stream("\n".join(ops).encode("ascii")))
    cmap = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
            "1 beginbfrange <0020> <007E> <0020> endbfrange\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end\n").encode("ascii")
    for i in range(count):
        name, family = MANY_FONTS[i % len(MANY_FONTS)]
        if not composite:
            bodies.append(HELVETICA)
            continue
        n = first + per * i
        prefix = bytes([65 + (i + j * (1 + i // 26)) % 26 for j in range(6)])
        base = b"%s+%s" % (prefix, name.encode("ascii"))
        bodies.append(b"<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H "
                      b"/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>" % (base, n + 1, n + 3))
        bodies.append(b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo "
                      b"<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                      b"/FontDescriptor %d 0 R /DW 556 /W [32 [278] 46 [278]] >>" % (base, n + 2))
        bodies.append(b"<< /Type /FontDescriptor /FontName /%s /FontFamily (%s) /Flags 32 "
                      b"/FontBBox [-500 -300 1200 1000] /ItalicAngle 0 /Ascent 1069 "
                      b"/Descent -293 /CapHeight 714 /StemV 80 >>" % (base, family.encode("ascii")))
        bodies.append(stream(cmap))
    rawpdf.write_objects(path, bodies)


DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def hex_truetype(path, embedded=True):
    """One line in a simple TrueType font, its program embedded in hex."""
    text = "One line set in a font whose whole program is embedded in hex."
    font_file = TTFontFile(DEJAVU, validate=0)
    scale = 1000.0 / font_file.unitsPerEm
    widths = b" ".join(b"%d" % int(round(font_file.hmetrics[font_file.charToGlyph.get(c, 0)][0]
                                           * scale)) for c in range(32, 127))
    # 1 catalog, 2 pages, 3 page, 4 content, 5 font, 6 descriptor, 7 program.
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              text_page(2, 4, 5), stream(show(text)),
              b"<< /Type /Font /Subtype /TrueType /BaseFont /OcrNewsFace /FirstChar 32 "
              b"/LastChar 126 /Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>"
              % widths,
              b"<< /Type /FontDescriptor /FontName /OcrNewsFace /Flags 32 "
              b"/FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 "
              b"/CapHeight 729 /StemV 0%s >>" % (b" /FontFile2 7 0 R" if embedded else b"")]
    if embedded:
        program = open(DEJAVU, "rb").read()
        data = b"\n".join(program[i:i + 32].hex().upper().encode("ascii")
                          for i in range(0, len(program), 32)) + b">"
        bodies.append(b"<< /Length %d /Length1 %d /Filter /ASCIIHexDecode >>\nstream\n"
                      % (len(data), len(program)) + data + b"\nendstream")
    rawpdf.write_objects(path, bodies, binary=True)


OCR_WORDS = ("the council said on monday that its new budget for schools roads and parks "
             "would be set after a public meeting in march where residents may speak about "
             "plans to close two libraries and raise fees by 4.5 per cent from april 2024 "
             "while the mayor's office expects revenue of $12,400,000 next year").split()


def ocr_layer(path, words, columns=8, seed=83):
    """A newspaper page's OCR text layer of about `words` words: eight
    columns of short lines, every word shown by its own Tm, Tf and Tj at the
    size its box gave (5-9 pt) on a baseline jittered by up to 1.5 pt, and a
    headline across two columns every 40 lines of a column pair."""
    import random
    from reportlab.pdfbase.pdfmetrics import stringWidth
    rnd = random.Random(seed)
    gutter, width, left = 12.0, 110.0, 36.0
    lead = 9.0
    per_line = 4.4  # words a column line holds on average
    rows = int(words / (columns * per_line)) + 1
    height = int(rows * lead * 1.08 + 120)
    ops = ["BT 3 Tr"]
    shown = 0

    def word_at(x, y, size, word):
        ops.append("1 0 0 1 %.2f %.2f Tm /F1 %.1f Tf (%s) Tj" % (x, y, size, word))

    for col in range(columns):
        x0 = left + col * (width + gutter)
        y = height - 60.0
        row = 0
        while y > 40 and shown < words:
            if col % 2 == 0 and row % 40 == 0:
                # A headline over this column and the next one.
                hx, size = x0, 9.0
                while hx < x0 + 2 * width + gutter - 50 and shown < words:
                    word = rnd.choice(OCR_WORDS).capitalize()
                    word_at(hx, y + rnd.uniform(-0.75, 0.75), size, word)
                    hx += stringWidth(word, "Helvetica", size) + 0.3 * size
                    shown += 1
                y -= 14.0
                # The next column leaves the headline's room free.
            elif col % 2 == 1 and row % 40 == 0:
                y -= 14.0
            x = x0
            size = rnd.choice((5.0, 6.0, 6.5, 7.0, 7.5, 8.0, 9.0))
            while shown < words:
                word = rnd.choice(OCR_WORDS)
                advance = stringWidth(word, "Helvetica", size)
                if x + advance > x0 + width:
                    break
                # The OCR box's height gives each word a size of its own.
                word_at(x, y + rnd.uniform(-0.75, 0.75), rnd.uniform(5.0, 9.0), word)
                x += advance + 0.28 * size
                shown += 1
            y -= 1.2 * size + rnd.uniform(0, 0.6)  # columns do not share baselines
            row += 1
    ops.append("ET")
    page_width = int(2 * left + columns * width + (columns - 1) * gutter)
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
              b"/Resources << /Font << /F1 5 0 R >> >> >>" % (page_width, height),
              stream("\n".join(ops).encode("ascii")), HELVETICA]
    rawpdf.write_objects(path, bodies)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    long_text = os.path.join(out, "long-text-2000.pdf")
    jobs = [("long-text-2000.pdf", lambda p: text_pages(p, 2000)),
            ("deep-tree-2000.pdf", lambda p: deep_tree(p, long_text)),
            ("pages-objstm-2.pdf", looped_tree),
            ("unused-objects-40000.pdf", lambda p: unused_objects(p, 40000)),
            ("one-page-plain.pdf", lambda p: unused_objects(p, 0)),
            ("cjk-embedded-1.pdf", lambda p: cjk_line(p, True)),
            ("cjk-not-embedded-1.pdf", lambda p: cjk_line(p, False)),
            ("japan1-tounicode-1.pdf", japan1_line),
            ("picture-9000.pdf", lambda p: pictures(p, 1)),
            ("pictures-9000x4.pdf", lambda p: pictures(p, 4)),
            ("many-fonts-1.pdf", many_fonts),
            ("helvetica-x10-1.pdf", lambda p: many_fonts(p, composite=False)),
            ("many-fonts-20-1.pdf", lambda p: many_fonts(p, count=20)),
            ("many-fonts-40-1.pdf", lambda p: many_fonts(p, count=40)),
            ("helvetica-x40-1.pdf", lambda p: many_fonts(p, composite=False, count=40)),
            ("hex-truetype-1.pdf", hex_truetype),
            ("hex-truetype-none-1.pdf", lambda p: hex_truetype(p, embedded=False)),
            ("ocr-layer-2400.pdf", lambda p: ocr_layer(p, 2400)),
            ("ocr-layer-4800.pdf", lambda p: ocr_layer(p, 4800)),
            ("ocr-layer-9700.pdf", lambda p: ocr_layer(p, 9700))]
    for name, make in jobs:
        path = os.path.join(out, name)
        if os.path.exists(path):
            continue
        make(path + ".part")
        os.replace(path + ".part", path)
        print("made", path, file=sys.stderr)


if __name__ == "__main__":
    main()
