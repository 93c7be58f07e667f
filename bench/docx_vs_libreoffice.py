#!/usr/bin/python3
"""Word (or slide) documents of every readable PDF of a corpus folder, printed
by LibreOffice headless, against the source.

    bench/docx_vs_libreoffice.py build/bin/corvala ../shared/corpus [work-folder]
        [--format docx|pptx] [--only NAME] [--reuse] [--jobs N] [--timeout S]
        [--json FILE] [--lost]

The first figures, kept as they were: page count (source pages == printed
pages), the words of the document (every w:t or a:t of a paragraph, text boxes
included, and the text of a path, v:textpath, a turned or mirrored line is set
along) against pdftotext's, and the share of words standing where they
stood on the page of the same index (tests/e2e/docx_print.py: 3 pt + 2 % of
the line's length across, 3 pt down) or at least on their line.

Beside them, a measure a reader would agree with, where one spilled page or a
heading a few points taller does not misplace everything after it:
  pages     files whose printed page count differs, and by how many pages;
  whole     source lines of two or more words printed on one line (the
            line's words in order inside one printed line, anywhere). Words
            that leave no mark on the source page (as for `fair order`) are
            left out, pdftotext's lines of the print on one baseline side
            by side are one line (it parts a line at the wide gap a tab stop
            leaves), a sign it reads as a line of its own over the last word
            of the source line before (a slash set over "=" or "∈") is that
            line's, a printed line is also read with the small lines
            standing within its height in it (raised and lowered scripts,
            which pdftotext reads into a line or apart by the fonts'
            heights) and without TeX's hanging signs (a big operator, a
            radical, a big brace or bar, which it reads into a line or
            apart alike; they are left out of the source's letters too, since
            it keeps a small brace in its line and parts a big one), and the
            line's letters without blanks may stand in a
            printed line from a word's start to a word's end (pdftotext parts
            words at a font change differently: "(X," and "( X,"), words
            compared in Unicode's compatible decomposed form (a ligature
            "ﬃ" is "ffi", "ỹ" is "y" and a tilde, as pdftotext may read it),
            blanks inside a word left out too (that form reads a spacing
            accent "˜" as a blank and a combining tilde), without private-use
            characters (a Wingdings bullet as pdftotext reads it) and control
            characters (it reads the glyphs of TeX's extension font, the
            pieces of big brackets and braces, and of its AMS symbol fonts by
            their codes: "\x12" for a big "(", "\x04" for "■"), with every
            hyphen one sign (a soft hyphen drawn on the page is a hyphen;
            pdftotext keeps its code), and with the print's signs that TeX
            draws from its symbol fonts read as pdftotext reads the source's
            ("≠" as "6=", "↦" as "7→", "↪" as ",→", "∥" as "k", "⟨⟩" as
            "hi", "′" as "0", "∑" as "P", "∫" as "Z": it reads those glyphs
            by their codes). A source line whose words of one size stand a gap
            wider than their height apart on baselines more than a point
            apart is two lines (two columns pdftotext read as one across a
            narrow gutter). A source page whose printed page holds no word
            pdftotext can read but at least half the source page's ink is
            left out and counted ("left out"): the reader drew its lines as
            shapes (turned or mirrored lines are written as WordArt, which
            LibreOffice prints as outlines).
            The first measure (every word, pdftotext's lines) is printed
            beside it in brackets;
  order     the words in the document's own order against pdftotext's reading
            of the source: longest common subsequence over the whole document,
            every hyphen read as one sign, as for `whole`
            (`order on print`: the same with pdftotext's reading of the print);
  fair order  the same, but fair to a document that reads a page row-wise
            and honest about what the page shows: per source page, the
            reference is pdftotext's flow reading or its -layout reading
            (row by row, as a faithful table or a line of parts is written),
            whichever the document's own page (sections that are not
            continuous end a docx page; a slide is a page) keeps the larger
            share of in order; words that leave no mark on the page are left
            out of both (Ghostscript prints the page with and without its
            text, -dFILTERTEXT; a word whose box is the same in both is
            invisible: the OCR layer of a scan, text under a picture, white
            on white, a space glyph pdftotext reads as a letter; the box's
            own pixels across, so that a narrow word does not take in its
            neighbour's ink). The chosen pages, end to end, against the whole
            document; `order` stays beside it as it was;
  placed    per source page, the printed page holding most of its words; the
            median offset of its words there is removed (and reported), then a
            word is in place within half its height down and max(its height,
            5 % of its line's length) across (words paired by text, every
            hyphen one sign);
  LO s      seconds LibreOffice takes to open and print the document.
Totals are word-weighted (lines for `whole`), with the median of the files'
shares beside them.

--lost writes, per file, the source lines not printed whole into
work-folder/lost/NAME.txt: the line, the printed line holding its longest
leading part, and the printed line after that one.

Each document is printed by its own LibreOffice run (at most --jobs at once,
default 2, each with a private profile in the work folder). A print is kept in
the work folder with the document's checksum and time, and reused while the
document is the same; --reuse also keeps the documents of an earlier run
instead of converting again. The reader's faces are what scripts/deps
installs, among them Carlito and Caladea, which LibreOffice's packages
recommend for Office's Calibri and Cambria; a print kept from a machine with
other faces is reused all the same, so compare runs made with one set.
"""
import collections
import concurrent.futures
import hashlib
import html
import json
import math
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import docx_print  # noqa: E402

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
V = "{urn:schemas-microsoft-com:vml}"
CACHE_VERSION = 1


# --- the document's own words --------------------------------------------

def docx_sequence(path, page_ends=None):
    """Words of the document in its own order: a paragraph's words when the
    paragraph ends, so a text box anchored in a paragraph reads before it.
    `page_ends` (a list) gets the word count at the end of each page: a
    section that is not continuous starts a new page, so the section before
    it ends one."""
    root = ET.fromstring(zipfile.ZipFile(path).read("word/document.xml"))
    sequence = []

    sections = []  # (words at the section's end, whether it starts a page)

    def starts_page(section):
        kind = section.find(W + "type")
        return kind is None or kind.get(W + "val") not in ("continuous", "nextColumn")

    def walk(element, buffer):
        if element.tag == W + "p":
            own = []
            for child in element:
                walk(child, own)
            sequence.extend("".join(own).split())
            properties = element.find(W + "pPr")
            section = properties.find(W + "sectPr") if properties is not None else None
            if section is not None:
                sections.append((len(sequence), starts_page(section)))
            return
        if element.tag == W + "sectPr" and buffer is None:
            sections.append((len(sequence), starts_page(element)))  # the body's last section
        if element.tag == W + "t" and buffer is not None:
            buffer.append(element.text or "")
        elif element.tag == V + "textpath" and buffer is not None and element.get("string"):
            # Text set along a path (a turned or mirrored line, as the page
            # shows it) is the document's text too.
            buffer.append(" %s " % element.get("string"))
        elif element.tag in (W + "tab", W + "br", W + "cr") and buffer is not None:
            buffer.append(" ")
        for child in element:
            walk(child, buffer)

    walk(root, None)
    if page_ends is not None:
        page_ends.extend(sections[k - 1][0] for k in range(1, len(sections)) if sections[k][1])
        page_ends.append(len(sequence))
    return sequence


def pptx_sequence(path, page_ends=None):
    """Words of the slides in slide order, shapes in their order; `page_ends`
    as for docx_sequence."""
    archive = zipfile.ZipFile(path)
    slides = sorted((int(m.group(1)), n) for n in archive.namelist()
                    for m in [re.fullmatch(r"ppt/slides/slide(\d+)\.xml", n)] if m)
    sequence = []
    for _, name in slides:
        root = ET.fromstring(archive.read(name))
        for paragraph in root.iter(A + "p"):
            own = []
            for element in paragraph.iter():
                if element.tag == A + "t":
                    own.append(element.text or "")
                elif element.tag in (A + "br", A + "tab"):
                    own.append(" ")
            sequence.extend("".join(own).split())
        if page_ends is not None:
            page_ends.append(len(sequence))
    return sequence


def document_checksum(path):
    """Checksum of the document's parts, leaving out the properties (they
    carry the time of writing)."""
    digest = hashlib.sha256()
    with zipfile.ZipFile(path) as archive:
        for name in sorted(archive.namelist()):
            if name.startswith("docProps/"):
                continue
            digest.update(name.encode())
            digest.update(archive.read(name))
    return digest.hexdigest()


# --- pdftotext -------------------------------------------------------------

def text_sequence(pdf):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=300).stdout.decode("utf-8", "replace")
    return out.split()


def page_sequences(pdf, layout):
    """Per page, pdftotext's words: its flow reading, or with `layout` its
    row-wise reading (-layout)."""
    command = ["pdftotext", "-enc", "UTF-8"] + (["-layout"] if layout else []) + [pdf, "-"]
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=300).stdout.decode("utf-8", "replace")
    pages = out.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [p.split() for p in pages]


def read_pgm(path):
    """(width, height, pixel bytes) of a binary PGM (comments allowed)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    return fields[0], fields[1], data[pos + 1:]


def invisible_words(pdf, boxed, sizes, dpi=200, places=None):
    """Per page, the texts of pdftotext's words that leave no mark on the
    page: Ghostscript prints the page with and without its text
    (-dFILTERTEXT), and a word whose box is the same in both prints is
    invisible (render mode 3, the OCR layer of a scan, text under a later
    picture, white on white, clipped away). None for a page that cannot be
    told (a print that failed or does not match pdftotext's page size).
    `places` (a list) gets per page the set of (line, word) indices of the
    invisible words, or None."""
    result = [None] * len(boxed)
    if places is not None:
        places[:] = [None] * len(boxed)
    with tempfile.TemporaryDirectory(prefix="ink-") as folder:
        for name, extra in (("with", []), ("without", ["-dFILTERTEXT"])):
            command = ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                       "-r%d" % dpi, "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                       "-dUseCropBox"] + extra + ["-o", os.path.join(folder, name + "%d.pgm"), pdf]
            try:
                subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=600)
            except subprocess.TimeoutExpired:
                return result
        scale = dpi / 72.0
        for k, (lines, size) in enumerate(zip(boxed, sizes)):
            a = os.path.join(folder, "with%d.pgm" % (k + 1))
            b = os.path.join(folder, "without%d.pgm" % (k + 1))
            if not (os.path.exists(a) and os.path.exists(b)):
                continue
            wa, ha, pa = read_pgm(a)
            wb, hb, pb = read_pgm(b)
            if (wa, ha) != (wb, hb) or abs(wa - size[0] * scale) > 2 or \
                    abs(ha - size[1] * scale) > 2:
                continue
            if pa == pb:
                result[k] = [w[0] for line in lines for w in line]
                if places is not None:
                    places[k] = {(i, j) for i, line in enumerate(lines) for j in range(len(line))}
                continue
            hidden = []
            where = set()
            words = [w for line in lines for w in line]

            def unchanged(x0, x1, y0, y1):
                x0, x1, y0, y1 = max(0, x0), min(wa, x1), max(0, y0), min(ha, y1)
                return all(pa[y * wa + x0:y * wa + x1] == pb[y * wa + x0:y * wa + x1]
                           for y in range(y0, y1))

            for i, line in enumerate(lines):
                for j, w in enumerate(line):
                    # Across, the box's own pixels: a box grown by a pixel takes
                    # in the ink of the glyph before a narrow word (a space
                    # glyph that pdftotext reads as a letter beside a bullet).
                    # A box too thin to hold two pixels (a glyph set with no
                    # advance: a page number's digits, TeX's slash of "≠") is
                    # taken half its height wide, where such a glyph's ink
                    # stands.
                    x0, x1 = math.ceil(w[1] * scale), math.floor(w[3] * scale)
                    if x1 - x0 < 2:
                        x0 = int(w[1] * scale) - 1
                        x1 = max(int(w[3] * scale) + 2, int((w[1] + (w[4] - w[2]) / 2) * scale) + 1)
                    if not unchanged(x0, x1, int(w[2] * scale) - 1, int(w[4] * scale) + 2):
                        continue
                    # TeX's big signs (an integral, a brace's pieces) hang a
                    # few points below the box pdftotext gives them: down a
                    # box's height more, but not into the next word below.
                    floor = w[4] + (w[4] - w[2])
                    for v in words:
                        if v is not w and v[2] > w[4] - 0.5 and v[1] < w[3] and v[3] > w[1]:
                            floor = min(floor, v[2])
                    if not unchanged(x0, x1, int(w[4] * scale), int(floor * scale)):
                        continue
                    hidden.append(w[0])
                    where.add((i, j))
            result[k] = hidden
            if places is not None:
                places[k] = where
    return result


def without(words, hidden):
    """`words` less one occurrence of each of `hidden`. Which occurrence
    cannot be told from the text alone; the last is taken (an invisible word
    that repeats a visible one of its page is rare: the OCR layer of a scan
    is the page's only text)."""
    if not hidden:
        return list(words)
    left = collections.Counter(hidden)
    kept = []
    for w in reversed(words):
        if left[w] > 0:
            left[w] -= 1
        else:
            kept.append(w)
    kept.reverse()
    return kept


def boxed_pages(pdf, sizes=None):
    """Per page, its lines; a line is a list of words (text, x0, y0, x1, y1,
    line_length). `sizes` (a list) gets each page's (width, height)."""
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", "-bbox-layout", pdf, "-"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=300).stdout.decode("utf-8", "replace")
    number = r'"([-0-9.]+)"'
    box = r"xMin=%s yMin=%s xMax=%s yMax=%s" % (number, number, number, number)
    result = []
    for page in out.split("<page ")[1:]:
        if sizes is not None:
            size = re.match(r'width="([-0-9.]+)" height="([-0-9.]+)"', page)
            sizes.append((float(size.group(1)), float(size.group(2))) if size else (0.0, 0.0))
        lines = []
        for line in re.finditer(r"<line %s>(.*?)</line>" % box, page, re.S):
            length = float(line.group(3)) - float(line.group(1))
            words = []
            for w in re.finditer(r"<word %s>(.*?)</word>" % box, line.group(5), re.S):
                words.append((html.unescape(w.group(5)), float(w.group(1)), float(w.group(2)),
                              float(w.group(3)), float(w.group(4)), length))
            if words:
                lines.append(words)
        result.append(lines)
    return result


def as_placed(pages):
    """docx_print.placed_words' form: (text, x_min, y_centre, line_length)."""
    return [[(w[0], w[1], (w[2] + w[4]) / 2, w[5]) for line in page for w in line]
            for page in pages]


# --- the fair measure -------------------------------------------------------

# Hyphens the measures read alike: a soft hyphen drawn on the page is a
# hyphen, and pdftotext keeps its code.
HYPHENS = str.maketrans({"\u00AD": "-", "\u2010": "-", "\u2011": "-"})


def one_hyphen(text):
    """The text with every hyphen as "-"."""
    return text.translate(HYPHENS)


def lcs_length(a, b):
    """Longest common subsequence of two word lists, by GNU diff (minimal);
    every hyphen is one sign (a drawn soft hyphen is a hyphen)."""
    if not a or not b:
        return 0
    with tempfile.TemporaryDirectory(prefix="lcs-") as folder:
        fa, fb = os.path.join(folder, "a"), os.path.join(folder, "b")
        for name, words in ((fa, a), (fb, b)):
            with open(name, "w", encoding="utf-8") as f:
                f.write("\n".join(one_hyphen(w) for w in words) + "\n")
        out = subprocess.run(["diff", "--minimal", fa, fb], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=1800).stdout
    removed = sum(1 for line in out.split(b"\n") if line.startswith(b"< "))
    return len(a) - removed


def fair_order(pdf, boxed, sizes, ours, page_ends, hidden=None):
    """(words, words kept in order, pages read row-wise, invisible words left
    out): per source page, the reference is pdftotext's flow reading or its
    -layout (row-wise) reading, less the page's invisible words, whichever
    the document's own page keeps the larger share of in order (the whole
    document stands in for its page when the page counts differ); the
    chosen pages, end to end, against the whole document."""
    flow, layout = page_sequences(pdf, False), page_sequences(pdf, True)
    hidden = list(invisible_words(pdf, boxed, sizes) if hidden is None else hidden)
    n = max(len(flow), len(layout))
    flow += [[]] * (n - len(flow))
    layout += [[]] * (n - len(layout))
    hidden += [None] * (n - len(hidden))
    segments = None
    if len(page_ends) == n:
        segments = [ours[a:b] for a, b in zip([0] + page_ends[:-1], page_ends)]
    reference, row_wise, left_out = [], 0, 0
    for k in range(n):
        f, r = without(flow[k], hidden[k]), without(layout[k], hidden[k])
        left_out += len(flow[k]) - len(f)
        if f != r and r:
            segment = segments[k] if segments else ours
            if not f or lcs_length(r, segment) * len(f) > lcs_length(f, segment) * len(r):
                f = r
                row_wise += 1
        reference.extend(f)
    return len(reference), lcs_length(reference, ours), row_wise, left_out


def visual_lines(page):
    """A page's lines as a reader sees them: pdftotext's lines standing on one
    baseline side by side are one line, left to right (pdftotext parts a line
    at a gap wider than it expects between words, as a tab stop leaves).
    Each line that small lines stand within (raised or lowered scripts,
    which pdftotext reads into its line or into lines of their own by the
    fonts' heights, not by where they stand) is given a second time with
    them in it, at their places."""
    rows = []
    for line in sorted(page, key=lambda l: min(w[1] for w in l)):
        bottom = statistics.median(w[4] for w in line)
        height = max(statistics.median(w[4] - w[2] for w in line), 1.0)
        left, right = min(w[1] for w in line), max(w[3] for w in line)
        for row in rows:
            if abs(row["bottom"] - bottom) <= max(0.2 * min(height, row["height"]), 1.0) and \
                    left >= row["right"] - 1.0:
                row["words"].extend(line)
                row["right"] = right
                break
        else:
            rows.append({"bottom": bottom, "height": height, "left": left, "right": right,
                         "words": list(line)})
    result = [row["words"] for row in rows]
    for row in rows:
        top = row["bottom"] - row["height"]
        scripts = []
        for line in page:
            height = statistics.median(w[4] - w[2] for w in line)
            middle = statistics.median((w[2] + w[4]) / 2 for w in line)
            if height <= 0.8 * row["height"] and top <= middle <= row["bottom"] and \
                    min(w[1] for w in line) >= row["left"] - 1.0 and \
                    max(w[3] for w in line) <= row["right"] + row["height"]:
                scripts.extend(line)
        if scripts:
            result.append(sorted(row["words"] + scripts, key=lambda w: w[1]))
    return result


def overlaid_signs_joined(page):
    """A page's lines with a sign set over the last word of the line before
    (a slash over "=" or "∈", which pdftotext reads as the first word of a
    line of its own, "6" or "/") joined to that line. A joined line is a
    tuple of two readings: the sign after the word it stands over and
    before it (pdftotext reads "∉" as "∈/" and "≠" as "6=", by the order
    the two glyphs are drawn in)."""
    result = []
    for line in page:
        if result:
            before = result[-1] if isinstance(result[-1], tuple) else (result[-1],)
            last, sign = before[0][-1], line[0]
            height = min(last[4] - last[2], sign[4] - sign[2])
            # A line holds a few such signs at most; its readings stay few.
            if len(before) <= 8 and last[1] - 0.5 <= sign[1] <= last[3] and \
                    min(last[4], sign[4]) - max(last[2], sign[2]) >= 0.5 * height:
                result[-1] = tuple(r for b in before
                                   for r in (b + line, b[:-1] + [sign, last] + line[1:]))
                continue
        result.append(line)
    return result


def drawn_twice_dropped(page):
    """A page's lines (overlaid_signs_joined's) with a word drawn over
    another word of its line that holds its letters, or whose letters it
    holds, read once, the longer kept (a producer's fake bold
    or a duplicated label: "(non" and "non" in one place, "股票代码：" and
    again "股票代码" "："): the page shows it once, pdftotext reads it twice,
    the second time at times as a line of its own, which the join puts
    back after the first."""
    def over(word, other):
        width, height = word[3] - word[1], word[4] - word[2]
        across = min(word[3], other[3]) - max(word[1], other[1])
        down = min(word[4], other[4]) - max(word[2], other[2])
        return word[0] in other[0] and width > 0 and across >= 0.8 * width and \
            down >= 0.5 * height

    def once(reading):
        kept = []
        for word in reading:
            if any(over(word, earlier) for earlier in kept):
                continue
            # The second drawing may hold more ("indicatif" and "indicatif)").
            kept = [earlier for earlier in kept if not over(earlier, word)] + [word]
        return kept
    return [tuple(once(r) for r in line) if isinstance(line, tuple) else once(line)
            for line in page]


def gutters_parted(page):
    """A page's lines with each line parted where two of its words of one
    size stand a gap wider than their height apart on baselines more than a
    point apart: two columns whose lines pdftotext read as one across a
    narrow gutter (a two-column paper whose columns' baselines do not
    align). A script or a big operator's limit is smaller than its line
    and keeps it."""
    result = []
    for line in page:
        piece = [line[0]]
        for before, word in zip(line, line[1:]):
            h0, h1 = before[4] - before[2], word[4] - word[2]
            if word[1] - before[3] > max(h0, h1) and abs(h0 - h1) <= 0.2 * max(h0, h1) and \
                    abs(word[4] - before[4]) > max(0.1 * max(h0, h1), 1.0):
                result.append(piece)
                piece = []
            piece.append(word)
        result.append(piece)
    return result


def ink(pdf, page, dpi=24):
    """Dark pixels of one page printed in grey by Ghostscript (None when it
    cannot be printed)."""
    with tempfile.TemporaryDirectory(prefix="ink-") as folder:
        out = os.path.join(folder, "page.pgm")
        try:
            subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw",
                            "-r%d" % dpi, "-dFirstPage=%d" % page, "-dLastPage=%d" % page,
                            "-o", out, pdf], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=120)
        except subprocess.TimeoutExpired:
            return None
        if not os.path.exists(out):
            return None
        _, _, pixels = read_pgm(out)
    return sum(1 for v in pixels if v < 160)


def pages_drawn_as_shapes(pdf, boxed, printed_pdf, printed_boxed):
    """Indices of source pages whose printed page (same index, in a print of
    as many pages) holds no word pdftotext can read but at least half the
    source page's ink, where the source page holds visible words: the reader drew its lines as shapes (a turned or
    mirrored line is written as WordArt, which LibreOffice prints as
    outlines). Their lines cannot be read in the print, so `whole` leaves
    them out and counts them."""
    if len(boxed) != len(printed_boxed):
        return set()
    result = set()
    for k, (page, printed) in enumerate(zip(boxed, printed_boxed)):
        if not page or printed:
            continue
        source_ink, printed_ink = ink(pdf, k + 1), ink(printed_pdf, k + 1)
        if source_ink and printed_ink is not None and printed_ink >= 0.5 * source_ink:
            result.add(k)
    return result


def visible_lines(pages, places):
    """The pages' lines less their invisible words (invisible_words'
    places), lines left empty dropped."""
    result = []
    for k, page in enumerate(pages):
        gone = places[k] if k < len(places) else None
        if not gone:
            result.append(page)
            continue
        result.append([kept for i, line in enumerate(page)
                       for kept in [[w for j, w in enumerate(line) if (i, j) not in gone]]
                       if kept])
    return result


# Signs of TeX's symbol and math fonts whose glyph names pdftotext does not
# know: it reads them by their codes ("6=" for the "≠" of a slash over "=",
# "7→" for "↦", "h"/"i" for the angle brackets, "k" for the double bar, "0"
# for a prime, "4" for a triangle, "]" for a measured angle, "%" for a
# variant rho), and a slash set over a sign as a sign of its own ("∈/" for
# "∉"). A print that shows the signs is read the same way, so that the sign
# the page shows does not part its line from the source's reading.
TEX_SIGNS_AS_PDFTOTEXT_READS_THEM = str.maketrans(
    {"\u2260": "6=", "\u21A6": "7\u2192", "\u27E8": "h", "\u27E9": "i", "\u2225": "k",
     "\u2016": "k", "\u2032": "0", "\u25B3": "4", "\u2221": "]", "\u03F1": "%",
     "\u2209": "\u2208/", "\u2223": "|", "\u211C": "<", "\u2111": "=", "\u220B": "3",
     "\u2204": "@", "\u228A": "(", "\u2211": "P", "\u220F": "Q", "\u222B": "Z",
     "\u22C3": "S", "\u22C2": "T",
     # A double arrow negated by TeX's slash (cmsy's code "6"), which the
     # print composes into one sign.
     "\u21CD": "6\u21D0", "\u21CF": "6\u21D2", "\u21CE": "6\u21D4",
     # TeX's hooked arrow: the hook (cmmi's code ",") and the arrow.
     "\u21AA": ",\u2192"})

# TeX's extension font has each big operator in two sizes under two codes:
# the sizes of running text read as above ("P" for a sum), those of a
# displayed formula as these ("X" for a sum, "R" for the small integral that
# the table above reads as the large one's "Z"). A printed line holding one is
# also read this way.
TEX_DISPLAY_OPERATORS_AS_PDFTOTEXT_READS_THEM = str.maketrans(
    {"\u2211": "X", "\u220F": "Y", "\u222B": "R", "\u22C3": "[", "\u22C2": "\\"})
BIG_OPERATORS = set("\u2211\u220F\u222B\u22C3\u22C2")

# Signs TeX hangs from a baseline of their own (big operators, radicals, big
# delimiters and the pieces they are built from): pdftotext reads them into
# their line or into lines of their own by the fonts' heights, so a printed
# line is also read without them. Big parentheses and brackets too: their
# extension-font codes read as control characters, which are left out, so
# the source's reading of a matrix's row has none of the "(" the print shows
# for its tall parenthesis.
HANGING_SIGNS = set("\u2211\u220F\u222B\u22C3\u22C2\u221A{}|\u2223()[]") | \
    {chr(c) for c in range(0x239B, 0x23B0)} | {"\u23D0"}


# TeX's wide accents are glyphs of its extension font drawn over their base,
# which pdftotext reads by their codes, before or after the base by where
# they start, or on a line of their own ("F g j" for a wide tilde over F_j,
# "γ ] ∗ δ" over γ∗δ). A printed line holding an accent on its letter is
# also read that way: with the accent left out, or as each of those codes
# before or after its letter.
WIDE_ACCENT_CODES = {"\u0303": ("e", "f", "g", "]"), "\u0302": ("b", "c", "d", "^")}


def wide_accent_readings(texts):
    """The further readings of a printed line's words (words_of's, in their
    decomposed form) that hold combining tildes or hats."""
    if not any(a in t for t in texts for a in WIDE_ACCENT_CODES):
        return []
    result = []
    for k in range(-1, 4):
        for after in (True, False):
            if k < 0 and not after:
                continue
            out = []
            for t in texts:
                for accent, codes in WIDE_ACCENT_CODES.items():
                    while accent in t:
                        at = t.index(accent)
                        code = "" if k < 0 else codes[k]
                        t = t[:at] + code + t[at + 1:] if after or at == 0 else \
                            t[:at - 1] + code + t[at - 1] + t[at + 1:]
                out.append(t)
            result.append([t for t in out if t])
    return result


def without_hanging(text):
    return "".join(c for c in text if c not in HANGING_SIGNS)


def lines_whole(source_pages, printed_pages, lost=None, joined=False):
    """(source lines of 2+ words, those whose words stand in order inside one
    printed line anywhere in the print). `joined`: the line's letters, blanks
    left out, may also stand in one printed line from a word's start to a
    word's end (pdftotext parts words at a change of font or a kerned gap
    differently in the source and the print: "(X," and "( X,"; whether a
    blank is there is counted by the words), a printed line is also read
    without TeX's hanging signs (HANGING_SIGNS; the letters are compared
    without them on both sides, as pdftotext keeps a small brace in its line
    and parts a big one), a source line given as a tuple of readings
    (overlaid_signs_joined) is whole when one of them is, and words compare in Unicode's
    compatible decomposed form (NFKD: a ligature "ﬃ" is "ffi") with private-use
    characters left out (a symbol font's code with no Unicode sign, as
    pdftotext reads a Wingdings bullet) and every hyphen one sign (a soft
    hyphen drawn on the page is a hyphen; pdftotext keeps its code). A list
    given as `lost` gets, for each line not printed whole, (source page, its
    words, the printed line holding its longest leading part, the printed
    line after that one)."""
    def words_of(line, printed=False, display=False):
        if joined:
            # The signs first: the compatible form reads a variant rho as rho.
            # Decomposed, so that a letter and an accent pdftotext reads as
            # words of their own ("y" "˜") match the letter the print holds
            # composed ("ỹ").
            raw = (w[0].translate(TEX_DISPLAY_OPERATORS_AS_PDFTOTEXT_READS_THEM)
                   .translate(TEX_SIGNS_AS_PDFTOTEXT_READS_THEM) if display else
                   w[0].translate(TEX_SIGNS_AS_PDFTOTEXT_READS_THEM) if printed else w[0]
                   for w in line)
            texts = (one_hyphen("".join(c for c in unicodedata.normalize("NFKD", t)
                                        if not 0xE000 <= ord(c) <= 0xF8FF and ord(c) >= 0x20
                                        and not c.isspace()))
                     for t in raw)
            return [t for t in texts if t]
        return [w[0] for w in line]

    index = collections.defaultdict(list)
    printed_lines = []
    for page in printed_pages:
        for line in page:
            readings = [words_of(line, printed=True)]
            if joined and any(c in BIG_OPERATORS for w in line for c in w[0]):
                readings.append(words_of(line, printed=True, display=True))
            if joined and any(c in HANGING_SIGNS for w in line for c in w[0]):
                bare = [(text,) + tuple(w[1:]) for w in line
                        for text in ["".join(c for c in w[0] if c not in HANGING_SIGNS)] if text]
                readings.append(words_of(bare, printed=True))
            if joined:
                readings += wide_accent_readings(readings[0])
            for texts in readings:
                k = len(printed_lines)
                printed_lines.append(texts)
                for i, t in enumerate(texts):
                    index[t].append((k, i))
    # The print's lines end to end, letters only, with the places where its
    # words start and end.
    starts, ends, pieces, at = set(), set(), [], 0
    if joined:
        for texts in printed_lines:
            for t in texts:
                t = without_hanging(t)
                if not t:
                    continue
                starts.add(at)
                at += len(t)
                ends.add(at)
                pieces.append(t)
            pieces.append("\n")
            at += 1
    letters = "".join(pieces)

    def found_joined(texts):
        needle = "".join(without_hanging(t) for t in texts)
        if not needle:
            return False
        at = letters.find(needle)
        while at >= 0:
            if at in starts and at + len(needle) in ends:
                return True
            at = letters.find(needle, at + 1)
        return False

    def found(texts):
        n = len(texts)
        return any(printed_lines[k][i:i + n] == texts for k, i in index.get(texts[0], ())) or \
            (joined and found_joined(texts))

    total = whole = 0
    for source_number, page in enumerate(source_pages, 1):
        for line in page:
            readings = [words_of(reading) for reading in line] if isinstance(line, tuple) \
                else [words_of(line)]
            if joined:
                # A soft hyphen is a place a word may break; pdftotext reads
                # it where the page draws nothing for it as well ("hyper-
                # kaliémique" set whole, "**" before a note), so a line is
                # also read without it.
                soft = [r for reading in (line if isinstance(line, tuple) else (line,))
                        if any("\u00AD" in w[0] for w in reading)
                        for r in [words_of([(w[0].replace("\u00AD", ""),) + tuple(w[1:])
                                            for w in reading
                                            if w[0].replace("\u00AD", "")])]]
                readings += soft
            if len(readings[0]) < 2:
                continue
            total += 1
            if any(found(texts) for texts in readings):
                whole += 1
            else:
                if lost is not None:
                    lost.append((source_number,) + nearest_part(readings[0], index, printed_lines))
    return total, whole


def nearest_part(texts, index, printed_lines):
    """The printed line holding the longest leading part of a source line's
    words, and the printed line after it (both as text, empty when none)."""
    best, best_k = 0, None
    for k, i in index.get(texts[0], ()):
        n = 0
        while n < len(texts) and i + n < len(printed_lines[k]) and \
                printed_lines[k][i + n] == texts[n]:
            n += 1
        if n > best:
            best, best_k = n, k
    if best_k is None:
        return " ".join(texts), "", ""
    following = printed_lines[best_k + 1] if best_k + 1 < len(printed_lines) else []
    return " ".join(texts), " ".join(printed_lines[best_k]), " ".join(following)


def best_pages(source_pages, printed_pages):
    """For each source page, the printed page holding most of its words
    (ties: the nearest index); None when no word is printed."""
    holders = collections.defaultdict(list)
    for j, page in enumerate(printed_pages):
        for t, c in collections.Counter(w[0] for line in page for w in line).items():
            holders[t].append((j, c))
    result = []
    for k, page in enumerate(source_pages):
        score = collections.Counter()
        for t, c in collections.Counter(w[0] for line in page for w in line).items():
            for j, d in holders.get(t, ()):
                score[j] += min(c, d)
        if not score:
            result.append(None)
            continue
        result.append(max(score, key=lambda j: (score[j], -abs(j - k))))
    return result


def pair_words(source, printed, dx, dy):
    """Pairs of (source word, printed word) of the same text (every hyphen
    one sign), nearest first after shifting the source by (dx, dy)."""
    by_text = collections.defaultdict(list)
    for w in printed:
        by_text[one_hyphen(w[0])].append(w)
    mine = collections.defaultdict(list)
    for w in source:
        mine[one_hyphen(w[0])].append(w)
    pairs = []
    for text, src in mine.items():
        dst = by_text.get(text, [])
        if not dst:
            continue
        if len(src) == 1 and len(dst) == 1:
            pairs.append((src[0], dst[0]))
            continue
        order = sorted((abs(a[1] + dx - b[1]) + abs(centre(a) + dy - centre(b)), i, j)
                       for i, a in enumerate(src) for j, b in enumerate(dst))
        used_src, used_dst = set(), set()
        for _, i, j in order:
            if i in used_src or j in used_dst:
                continue
            used_src.add(i)
            used_dst.add(j)
            pairs.append((src[i], dst[j]))
    return pairs


def centre(w):
    return (w[2] + w[4]) / 2


def fair_placement(source_pages, printed_pages):
    """(source words, words in place, per-page offsets [(dx, dy) or None])."""
    holders = best_pages(source_pages, printed_pages)
    total = within = 0
    offsets = []
    for page, j in zip(source_pages, holders):
        source = [w for line in page for w in line]
        total += len(source)
        if j is None or not source:
            offsets.append(None)
            continue
        printed = [w for line in printed_pages[j] for w in line]
        # The offset from words found once on both pages, then from all pairs.
        once_src = collections.Counter(one_hyphen(w[0]) for w in source)
        once_dst = collections.Counter(one_hyphen(w[0]) for w in printed)
        anchors = pair_words([w for w in source if once_src[one_hyphen(w[0])] == 1],
                             [w for w in printed if once_dst[one_hyphen(w[0])] == 1], 0.0, 0.0)
        if not anchors:
            anchors = pair_words(source, printed, 0.0, 0.0)
        dx = statistics.median(b[1] - a[1] for a, b in anchors)
        dy = statistics.median(centre(b) - centre(a) for a, b in anchors)
        offsets.append((round(dx, 1), round(dy, 1), j))
        for a, b in pair_words(source, printed, dx, dy):
            height = max(a[4] - a[2], 1.0)
            if abs(centre(a) + dy - centre(b)) <= height / 2 and \
                    abs(a[1] + dx - b[1]) <= max(height, 0.05 * a[5]):
                within += 1
    return total, within, offsets


# --- LibreOffice ------------------------------------------------------------

def soffice_env(profile):
    """LibreOffice's environment for a run with `profile`: its scratch folders
    (lu*.tmp, left behind now and then) go inside the profile's folder, not
    the system's temporary folder."""
    scratch = os.path.join(os.path.abspath(profile), "tmp")
    os.makedirs(scratch, exist_ok=True)
    return dict(os.environ, TMPDIR=scratch)


def print_one(document, outdir, profile, timeout):
    """Prints one document with its own LibreOffice run; (printed path or
    None, seconds, how it ended)."""
    document, outdir = os.path.abspath(document), os.path.abspath(outdir)
    printed = os.path.join(outdir, os.path.splitext(os.path.basename(document))[0] + ".pdf")
    if os.path.exists(printed):
        os.remove(printed)
    command = ["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
               "--headless", "--norestore", "--convert-to", "pdf", "--outdir", outdir, document]
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True, env=soffice_env(profile))
    try:
        process.wait(timeout=timeout)
        ended = "ok" if process.returncode == 0 else "exit %d" % process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        ended = "timeout"
    seconds = time.monotonic() - start
    return (printed if os.path.exists(printed) else None), seconds, ended


def warm_profile(profile):
    """LibreOffice builds a new profile on its first start; doing it before
    the timed runs keeps that out of the first file's time."""
    if os.path.isdir(profile):
        return
    env = soffice_env(profile)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile),
                    "--headless", "--norestore", "--terminate_after_init"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, env=env)


# --- the run ----------------------------------------------------------------

def option(name, default):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


def percent(part, whole):
    return 100.0 * part / whole if whole else 100.0


def main():
    valued = ("--only", "--format", "--jobs", "--timeout", "--json")
    args, skip = [], False
    for a in sys.argv[1:]:
        if skip:
            skip = False
        elif a in valued:
            skip = True
        elif not a.startswith("--") and a != "-h":
            args.append(a)
    if len(args) < 2 or "-h" in sys.argv or "--help" in sys.argv:
        print(__doc__.strip())
        return 0 if "-h" in sys.argv or "--help" in sys.argv else 2
    only = option("--only", None)
    kind = option("--format", "docx")
    if kind not in ("docx", "pptx"):
        print("--format is docx or pptx", file=sys.stderr)
        return 2
    jobs_at_once = max(1, int(option("--jobs", "2")))
    timeout = float(option("--timeout", "1200"))
    json_path = option("--json", None)
    reuse = "--reuse" in sys.argv
    corvala, corpus = args[0], args[1]
    work = os.path.abspath(args[2] if len(args) > 2 else tempfile.mkdtemp(prefix=kind + "-lo-"))
    printed_dir = os.path.join(work, "printed")
    os.makedirs(printed_dir, exist_ok=True)
    lost_dir = os.path.join(work, "lost") if "--lost" in sys.argv else None
    if lost_dir:
        os.makedirs(lost_dir, exist_ok=True)
    sequence_of = docx_sequence if kind == "docx" else pptx_sequence

    jobs = []
    unconverted = []
    for root, _, files in os.walk(corpus):
        for name in sorted(files):
            if not name.lower().endswith(".pdf") or (only and only not in name):
                continue
            pdf = os.path.join(root, name)
            try:
                source_text = text_sequence(pdf)
            except subprocess.CalledProcessError:
                continue  # not readable (damaged or locked)
            out = os.path.join(work, name[:-4] + "." + kind)
            if not (reuse and os.path.exists(out)):
                if os.path.exists(out):
                    os.remove(out)
                subprocess.run([corvala, "convert", "-f", kind, "-o", work, pdf],
                               capture_output=True, timeout=600)
            if os.path.exists(out):
                jobs.append((pdf, out, source_text))
            else:
                unconverted.append(os.path.relpath(pdf, corpus))
    jobs.sort(key=lambda j: os.path.relpath(j[0], corpus))

    cache_path = os.path.join(work, "prints.json")
    try:
        with open(cache_path) as f:
            cache = json.load(f)
        if cache.get("version") != CACHE_VERSION:
            cache = {}
    except (OSError, ValueError):
        cache = {}
    cache["version"] = CACHE_VERSION
    prints = cache.setdefault("prints", {})
    stale = []
    for _, out, _ in jobs:
        key = os.path.basename(out)
        entry = prints.get(key)
        checksum = document_checksum(out)
        printed = os.path.join(printed_dir, os.path.splitext(key)[0] + ".pdf")
        if entry and entry.get("checksum") == checksum and \
                (entry.get("printed") is False or os.path.exists(printed)):
            continue
        stale.append((out, checksum))
    # The slowest first, so the two runs end together.
    stale.sort(key=lambda s: -os.path.getsize(s[0]))
    profiles = [os.path.join(work, "lo-profile-%d" % k) for k in range(jobs_at_once)]
    free = list(profiles)
    for p in profiles:
        warm_profile(p)
    if stale:
        print("printing %d documents with LibreOffice (%d at once)" % (len(stale), jobs_at_once),
              file=sys.stderr, flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs_at_once) as pool:
        running = {}
        queue = list(stale)
        # A LibreOffice that dies at start-up (a crash before it read the
        # document, seen under load) gets one more try, so one bad start is not
        # counted as a document that cannot be printed.
        retried = set()
        while queue or running:
            while queue and free:
                out, checksum = queue.pop(0)
                profile = free.pop()
                running[pool.submit(print_one, out, printed_dir, profile, timeout)] = \
                    (out, checksum, profile)
            done, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                out, checksum, profile = running.pop(future)
                free.append(profile)
                printed, seconds, ended = future.result()
                if printed is None and ended != "timeout" and out not in retried:
                    retried.add(out)
                    queue.append((out, checksum))
                    print("  %s: LibreOffice ended with %s, printing it again" %
                          (os.path.basename(out), ended), file=sys.stderr, flush=True)
                    continue
                prints[os.path.basename(out)] = {"checksum": checksum, "seconds": round(seconds, 1),
                                                 "ended": ended, "printed": printed is not None}
                print("  printed %s in %.1f s (%s)" % (os.path.basename(out), seconds, ended),
                      file=sys.stderr, flush=True)
                with open(cache_path + ".tmp", "w") as f:
                    json.dump(cache, f, indent=1)
                os.replace(cache_path + ".tmp", cache_path)

    results = []
    differing = []
    for pdf, out, source_text in jobs:
        name = os.path.relpath(pdf, corpus)
        key = os.path.basename(out)
        entry = prints.get(key, {})
        page_ends = []
        ours = sequence_of(out, page_ends)
        src_sizes = []
        src_boxed = boxed_pages(pdf, src_sizes)
        hidden_places = []
        hidden = invisible_words(pdf, src_boxed, src_sizes, places=hidden_places)
        fair_words, fair_kept, row_wise, invisible = fair_order(pdf, src_boxed, src_sizes, ours,
                                                                page_ends, hidden)
        ref, mine = collections.Counter(source_text), collections.Counter(ours)
        missing, extra = sum((ref - mine).values()), sum((mine - ref).values())
        if missing or extra:
            differing.append((name, missing, extra, ref - mine, mine - ref))
        r = {"file": name, "missing": missing, "extra": extra,
             "order_words": len(source_text), "order_kept": lcs_length(source_text, ours),
             "fair_order_words": fair_words, "fair_order_kept": fair_kept,
             "row_wise_pages": row_wise, "invisible_words": invisible,
             "lo_seconds": entry.get("seconds"), "lo_ended": entry.get("ended")}
        lo = os.path.join(printed_dir, os.path.splitext(key)[0] + ".pdf")
        if not entry.get("printed") or not os.path.exists(lo):
            r["printed"] = False
            results.append(r)
            print("%-58s not printed (%s) | order %5.1f %% fair %5.1f %%" %
                  (name, entry.get("ended"), percent(r["order_kept"], r["order_words"]),
                   percent(fair_kept, fair_words)), flush=True)
            continue
        r["printed"] = True
        src_pages, lo_pages = docx_print.pages(pdf), docx_print.pages(lo)
        lo_boxed = boxed_pages(lo)
        src_placed, lo_placed = as_placed(src_boxed), as_placed(lo_boxed)
        t, w = docx_print.position_counts(src_placed, lo_placed)
        _, v = docx_print.position_counts(src_placed, lo_placed, across=False)
        # As first measured: pdftotext's lines of the print, invisible text
        # of the source counted.
        lines_old, whole_old = lines_whole(src_boxed, lo_boxed)
        lost = [] if lost_dir else None
        visible = visible_lines(src_boxed, hidden_places)
        shapes = pages_drawn_as_shapes(pdf, visible, lo, lo_boxed)
        shape_lines = sum(1 for k in shapes for line in visible[k] if len(line) >= 2)
        lines, whole = lines_whole([[] if k in shapes else drawn_twice_dropped(overlaid_signs_joined(gutters_parted(p)))
                                    for k, p in enumerate(visible)],
                                   [visual_lines(p) for p in lo_boxed], lost, joined=True)
        if lost:
            with open(os.path.join(lost_dir, os.path.splitext(key)[0] + ".txt"), "w",
                      encoding="utf-8") as f:
                for number, line, part, following in lost:
                    f.write("p%d\t%s\n\tprinted: %s\n\tnext:    %s\n" %
                            (number, line, part, following))
        placed_total, placed, offsets = fair_placement(src_boxed, lo_boxed)
        r["print_order_kept"] = lcs_length(source_text, text_sequence(lo))
        shifts = [abs(o[1]) for o in offsets if o]
        r.update({"source_pages": len(src_pages), "printed_pages": len(lo_pages),
                  "words": t, "in_place": w, "on_line": v, "lines": lines, "lines_whole": whole,
                  "lines_pdftotext": lines_old, "lines_whole_pdftotext": whole_old,
                  "shape_pages": len(shapes), "shape_lines": shape_lines,
                  "placed_words": placed_total, "placed": placed, "offsets": offsets})
        results.append(r)
        pages_note = "%3d/%-3d" % (len(src_pages), len(lo_pages))
        if len(src_pages) != len(lo_pages):
            pages_note += " (%+d)" % (len(lo_pages) - len(src_pages))
        print("%-58s pages %-12s missing %5d extra %5d | in place %5.1f %% on line %5.1f %%"
              " | whole %5.1f %% (%5.1f %%) order %5.1f %% fair %5.1f %% (%d row-wise pages, %d invisible)"
              " placed %5.1f %% (|dy| median %.1f max %.1f) | LO %6.1f s" %
              (name, pages_note, missing, extra, percent(w, t), percent(v, t),
               percent(whole, lines), percent(whole_old, lines_old),
               percent(r["order_kept"], r["order_words"]),
               percent(fair_kept, fair_words), row_wise, invisible,
               percent(placed, placed_total),
               statistics.median(shifts) if shifts else 0.0, max(shifts) if shifts else 0.0,
               entry.get("seconds") or 0.0), flush=True)

    printed = [r for r in results if r["printed"]]
    n = len(results)
    same_pages = sum(r["source_pages"] == r["printed_pages"] for r in printed)
    total_words = sum(r["words"] for r in printed)

    def total_and_median(part, whole, rows):
        shares = [percent(r[part], r[whole]) for r in rows if r[whole]]
        return (percent(sum(r[part] for r in rows), sum(r[whole] for r in rows)),
                statistics.median(shares) if shares else 100.0)

    print("\n%s: files %d, printed %d; same page count %d (%.1f %%); words in place %d of %d"
          " (%.1f %%), on their line %d (%.1f %%); files whose words differ %d" %
          (kind, n, len(printed), same_pages, percent(same_pages, n),
           sum(r["in_place"] for r in printed), total_words,
           percent(sum(r["in_place"] for r in printed), total_words),
           sum(r["on_line"] for r in printed),
           percent(sum(r["on_line"] for r in printed), total_words), len(differing)))
    for name in sorted(unconverted):
        print("  not converted: %s" % name)
    print("fair measure (total, median of files):")
    print("  lines whole   %5.1f %%  %5.1f %%" % total_and_median("lines_whole", "lines", printed))
    print("    as first measured %5.1f %%  %5.1f %%" %
          total_and_median("lines_whole_pdftotext", "lines_pdftotext", printed))
    drawn = [r for r in printed if r.get("shape_pages")]
    if drawn:
        print("    left out: %d lines on %d pages the print draws as shapes (%s)" %
              (sum(r["shape_lines"] for r in drawn), sum(r["shape_pages"] for r in drawn),
               ", ".join("%s %d" % (os.path.basename(r["file"]), r["shape_pages"])
                         for r in drawn)))
    print("  reading order %5.1f %%  %5.1f %%  (%d of %d words)" %
          (total_and_median("order_kept", "order_words", results) +
           (sum(r["order_kept"] for r in results), sum(r["order_words"] for r in results))))
    print("  order on print %4.1f %%  %5.1f %%" % total_and_median("print_order_kept", "order_words",
                                                               printed))
    print("  fair order    %5.1f %%  %5.1f %%  (%d of %d words; %d pages read row-wise, %d"
          " invisible words left out)" %
          (total_and_median("fair_order_kept", "fair_order_words", results) +
           (sum(r["fair_order_kept"] for r in results), sum(r["fair_order_words"] for r in results),
            sum(r["row_wise_pages"] for r in results),
            sum(r["invisible_words"] for r in results))))
    print("  placed        %5.1f %%  %5.1f %%" % total_and_median("placed", "placed_words", printed))
    off = [r for r in printed if r["source_pages"] != r["printed_pages"]]
    print("  page count differs in %d files:" % len(off))
    for r in off:
        print("    %-56s %4d -> %-4d (%+d)" % (r["file"], r["source_pages"], r["printed_pages"],
                                             r["printed_pages"] - r["source_pages"]))
    timed = sorted((r for r in results if r.get("lo_seconds") is not None),
                   key=lambda r: -r["lo_seconds"])
    if timed:
        print("  LibreOffice open+print: total %.0f s, median %.1f s; slowest:" %
              (sum(r["lo_seconds"] for r in timed),
               statistics.median(r["lo_seconds"] for r in timed)))
        for r in timed[:5]:
            print("    %-56s %7.1f s (%s)" % (r["file"], r["lo_seconds"], r["lo_ended"]))
    for name, missing, extra, m, e in differing:
        print("  %s: missing %d extra %d" % (name, missing, extra))
        print("    missing:", " ".join("%s x%d" % kv for kv in list(m.items())[:12]))
        print("    extra:  ", " ".join("%s x%d" % kv for kv in list(e.items())[:12]))
    if json_path:
        with open(json_path + ".tmp", "w") as f:
            json.dump({"format": kind, "files": results}, f, indent=1, ensure_ascii=False)
        os.replace(json_path + ".tmp", json_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
