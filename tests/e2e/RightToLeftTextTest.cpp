// Arabic drawn as Word and online converters draw it: each line's glyphs in
// visual order (left to right) in one TJ of an Identity-H TrueType font whose
// ToUnicode maps the shaped forms to their letters. Every output reads it in
// logical order, with Latin words and numbers inside keeping theirs; docx and
// pptx set its paragraphs and runs right to left.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/text/FontProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string hex4(uint32_t v) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s;
    for (int shift : {12, 8, 4, 0})
        s += kHex[(v >> shift) & 15];
    return s;
}

// The letters each shaped form used here stands for.
const std::map<char32_t, std::u32string> kLetters = {
    {0xFE8D, U"\u0627"}, {0xFE8E, U"\u0627"}, {0xFE91, U"\u0628"},       {0xFE92, U"\u0628"},
    {0xFEA3, U"\u062D"}, {0xFEAD, U"\u0631"}, {0xFEAE, U"\u0631"},       {0xFEB4, U"\u0633"},
    {0xFECB, U"\u0639"}, {0xFED2, U"\u0641"}, {0xFED7, U"\u0642"},       {0xFEDC, U"\u0643"},
    {0xFEDF, U"\u0644"}, {0xFEE0, U"\u0644"}, {0xFEE1, U"\u0645"},       {0xFEE2, U"\u0645"},
    {0xFEE3, U"\u0645"}, {0xFEF4, U"\u064A"}, {0xFEFC, U"\u0644\u0627"}, // the lam-alef ligature:
                                                                         // two letters, one glyph
};

struct Line {
    std::u32string drawn; // the shaped forms as the page shows them, left to right
    std::string logical;  // what a reader reads (UTF-8)
    bool rightToLeft;
};

const std::vector<Line> kLines = {
    // "مرحبا بكم"
    {U"\uFEE2\uFEDC\uFE91 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3",
     "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645", true},
    // "ملف Word رقم 2026": a Latin word and a number inside the Arabic line
    {U"2026 \uFEE2\uFED7\uFEAD Word \uFED2\uFEE0\uFEE3",
     "\u0645\u0644\u0641 Word \u0631\u0642\u0645 2026", true},
    // "السلام عليكم", with the lam-alef ligature
    {U"\uFEE2\uFEDC\uFEF4\uFEE0\uFECB \uFEE1\uFEFC\uFEB4\uFEDF\uFE8D",
     "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", true},
    {U"Hello (world) 12", "Hello (world) 12", false},
};

// DejaVu Sans as an Identity-H TrueType font whose ToUnicode maps each shaped
// form to its letters, as Word embeds a font; every glyph 600 wide but the
// combining marks, which take no advance.
class ArabicFont {
public:
    ArabicFont() {
        auto bytes = platform::readFile(kFont);
        EXPECT_TRUE(bytes) << kFont << " (fonts-dejavu-core)";
        auto program = platform::readFontProgram(bytes.value_or(""));
        EXPECT_TRUE(program);
        if (!bytes || !program)
            return;
        bytes_ = *bytes;
        for (uint32_t g = 0; g < program->glyphUnicodes.size(); ++g)
            gid_.emplace(program->glyphUnicodes[g], g);
    }
    bool ok() const { return !bytes_.empty(); }

    /// The glyphs of `drawn` (shaped forms, left to right) as a hex string.
    std::string hex(const std::u32string& drawn) {
        std::string out;
        for (char32_t c : drawn) {
            EXPECT_TRUE(gid_.count(c)) << "no glyph for U+" << hex4(c);
            const uint32_t g = gid_[c];
            auto letters = kLetters.find(c);
            toUnicode_[g] = letters != kLetters.end() ? letters->second : std::u32string(1, c);
            if (c >= 0x064B && c <= 0x0652)
                marks_.push_back(g);
            out += hex4(g);
        }
        return out;
    }

    /// The font object, once every glyph used has been through hex().
    std::string addTo(fixtures::PdfBuilder& b) const {
        std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "/CMapName /Test-UCS def 1 begincodespacerange <0000> <FFFF> "
                           "endcodespacerange\n" +
                           std::to_string(toUnicode_.size()) + " beginbfchar\n";
        for (const auto& [g, letters] : toUnicode_) {
            cmap += "<" + hex4(g) + "> <";
            for (char32_t c : letters)
                cmap += hex4(c);
            cmap += ">\n";
        }
        cmap += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";
        std::string widths;
        for (uint32_t g : marks_)
            widths += std::to_string(g) + " [0] ";
        const std::string file = b.addStream("<< >>", bytes_);
        return b.addObject(
            "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
            "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
            "/CIDToGIDMap /Identity /DW 600 /W [" +
            widths +
            "] /FontDescriptor << /Type /FontDescriptor /FontName "
            "/DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /Ascent 928 /Descent -236 "
            "/ItalicAngle 0 /CapHeight 729 /StemV 80 /FontFile2 " +
            file + " >> >>] /ToUnicode " + b.addStream("<< >>", cmap) + " >>");
    }

private:
    std::string bytes_;
    std::map<char32_t, uint32_t> gid_;
    std::map<uint32_t, std::u32string> toUnicode_;
    std::vector<uint32_t> marks_;
};

std::string writePage(const std::string& path, ArabicFont& font, const std::string& content) {
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + font.addTo(b) + " >> >>";
    b.addPage(page);
    return b.writeTo(path);
}

// The fixture: one TJ per line, cut by small kerning numbers as Word's are.
std::string buildFixture(const std::string& folder) {
    ArabicFont font;
    if (!font.ok())
        return {};
    std::string content = "BT\n";
    double y = 700;
    for (const Line& line : kLines) {
        std::string tj = "[<";
        for (size_t n = 0; n < line.drawn.size(); ++n) {
            tj += font.hex(line.drawn.substr(n, 1));
            if ((n + 1) % 3 == 0)
                tj += "> -12 <";
        }
        tj += ">] TJ";
        content += "/F1 14 Tf 1 0 0 1 " + std::to_string(540 - 8.4 * double(line.drawn.size())) +
                   " " + std::to_string(y) + " Tm " + tj + "\n";
        y -= 30;
    }
    content += "ET\n";
    return writePage(folder + "/arabic.pdf", font, content);
}

std::string convert(const std::string& folder, const std::string& format,
                    const std::string& name = "arabic") {
    auto run = fixtures::convertInFolder(kCorvala, folder + "/" + name + ".pdf", folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/" + name + "." + format;
}

// Words as the page draws them, left to right, and as they read.
const std::u32string kMarhaba = U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"; // مرحبا
const std::u32string kSalam = U"\uFEE1\uFEFC\uFEB4\uFEDF\uFE8D";   // السلام
const std::u32string kAlaykum = U"\uFEE2\uFEDC\uFEF4\uFEE0\uFECB"; // عليكم
const std::u32string kBikum = U"\uFEE2\uFEDC\uFE91";               // بكم
const std::u32string kMilaf = U"\uFED2\uFEE0\uFEE3";               // ملف
const std::u32string kRaqm = U"\uFEE2\uFED7\uFEAD";                // رقم

void expectInOrderOf(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, from);
        ASSERT_NE(found, std::string::npos) << part << " missing or out of order in:\n" << text;
        from = found + part.size();
    }
}

std::string at(double x, double y) {
    return "1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm ";
}

// A ruled table of five rows and two columns, a word right-aligned in each
// cell, as Word draws one: "مرحباً" in the first and the fourth row has its
// tanween (U+064B, of no advance) drawn as a string of its own 3.9 points
// over the word's baseline at its left end, after the word in the first row
// and before it in the fourth.
std::string buildMarkedTable(const std::string& folder) {
    ArabicFont font;
    if (!font.ok())
        return {};
    const double size = 18.7, glyph = 0.6 * size;
    std::string content = "0.5 w\n";
    for (int r = 0; r <= 5; ++r)
        content += "72 " + std::to_string(700 - 30 * r) + " m 540 " + std::to_string(700 - 30 * r) +
                   " l S\n";
    for (int x : {72, 306, 540})
        content += std::to_string(x) + " 700 m " + std::to_string(x) + " 550 l S\n";
    const std::u32string cells[5][2] = {{kSalam, kMarhaba},
                                        {kRaqm, kMilaf},
                                        {kBikum, kAlaykum},
                                        {kMilaf, kMarhaba},
                                        {kAlaykum, kBikum}};
    const std::string tanween = "<" + font.hex(U"\u064B") + "> Tj\n";
    content += "BT /F1 " + std::to_string(size) + " Tf\n";
    for (int r = 0; r < 5; ++r) {
        const double base = 700 - 30 * r - 21;
        for (int c = 0; c < 2; ++c) {
            const std::u32string& word = cells[r][c];
            const double left = (c == 0 ? 300 : 534) - glyph * double(word.size());
            const std::string shown = at(left, base) + "<" + font.hex(word) + "> Tj\n";
            const bool marked = c == 1 && (r == 0 || r == 3);
            const std::string mark = marked ? at(left + 2, base + 3.9) + tanween : "";
            content += r == 3 ? mark + shown : shown + mark;
        }
    }
    content += "ET\n";
    return writePage(folder + "/table.pdf", font, content);
}

// A poster's line drawn in two pieces, the gap between them wider than a
// blank: "السلام عليكم" at the right, "مرحبا بكم" at the left, and a
// line of one piece further down.
std::string buildPoster(const std::string& folder) {
    ArabicFont font;
    if (!font.ok())
        return {};
    const double size = 30, glyph = 0.6 * size;
    const std::u32string right = kAlaykum + U" " + kSalam, left = kBikum + U" " + kMarhaba,
                         under = kRaqm + U" " + kMilaf;
    std::string content = "BT /F1 " + std::to_string(size) + " Tf\n";
    content += at(540 - glyph * double(right.size()), 600) + "<" + font.hex(right) + "> Tj\n";
    content += at(540 - glyph * double(right.size()) - 40 - glyph * double(left.size()), 600) +
               "<" + font.hex(left) + "> Tj\n";
    content += at(540 - glyph * double(under.size()), 500) + "<" + font.hex(under) + "> Tj\n";
    content += "ET\n";
    return writePage(folder + "/poster.pdf", font, content);
}

// A poster's right-aligned lines: a title in two pieces 80 points (over four
// blanks) apart, the right one drawn first or the left one; three lines
// ending at the right margin, one ending 60 points short of it, and a Latin
// line at the left margin.
std::string buildRightAligned(const std::string& folder, bool leftPieceFirst) {
    ArabicFont font;
    if (!font.ok())
        return {};
    auto drawn = [&](double right, double y, double size, const std::u32string& text) {
        return at(right - 0.6 * size * double(text.size()), y) + "<" + font.hex(text) + "> Tj\n";
    };
    const std::u32string first = kAlaykum + U" " + kSalam, second = kBikum + U" " + kMarhaba;
    const std::string right = drawn(540, 700, 30, first),
                      left = drawn(540 - 18 * double(first.size()) - 80, 700, 30, second);
    std::string content = "BT /F1 30 Tf\n" + (leftPieceFirst ? left + right : right + left);
    content += "/F1 18 Tf\n" + drawn(540, 640, 18, kMarhaba + U" " + kBikum + U" " + kSalam) +
               drawn(540, 614, 18, kRaqm + U" " + kMilaf) +
               drawn(540, 588, 18, kAlaykum + U" " + kSalam + U" " + kMarhaba) +
               drawn(480, 562, 18, kBikum + U" " + kMarhaba);
    content += at(72, 520) + "<" + font.hex(U"Hello world") + "> Tj\nET\n";
    return writePage(folder + (leftPieceFirst ? "/left-first.pdf" : "/right-first.pdf"), font,
                     content);
}

// Prints the slides with LibreOffice, as written and with their face set
// in the faces named after them (a reader's substitutes, wider and
// narrower), and prints for each line of the source (by baseline) where it
// starts and ends on the page and in each print, in points: "y: left right |
// left right | ...".
const char* kLineEnds = R"py(
import os, re, subprocess, sys, zipfile
source, pptx, work = sys.argv[1:4]
def lines(pdf):
    out = subprocess.run(['pdftotext', '-bbox', '-enc', 'UTF-8', pdf, '-'], check=True,
                         stdout=subprocess.PIPE).stdout.decode()
    found = {}
    for x0, y0, x1, y1 in re.findall(
            r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"', out):
        key = round(float(y1))
        left, right = found.get(key, (1e9, -1e9))
        found[key] = (min(left, float(x0)), max(right, float(x1)))
    return found
def printed(path):
    env = dict(os.environ, HOME=work)
    subprocess.run(['soffice', '--headless', '--convert-to', 'pdf', '--outdir', work, path],
                   check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                   timeout=180)
    return lines(os.path.join(work, os.path.splitext(os.path.basename(path))[0] + '.pdf'))
prints = [printed(pptx)]
for n, face in enumerate(sys.argv[4:]):
    swapped = os.path.join(work, 'face%d.pptx' % n)
    with zipfile.ZipFile(pptx) as zin, zipfile.ZipFile(swapped, 'w') as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename.startswith('ppt/slides/slide'):
                data = re.sub(rb'typeface="[^"]*"', b'typeface="' + face.encode() + b'"', data)
            zout.writestr(item, data)
    prints.append(printed(swapped))
for y, (left, right) in sorted(lines(source).items()):
    row = ['%.0f %.0f' % (left, right)]
    for p in prints:
        near = [k for k in p if abs(k - y) <= 4]
        row.append('%.0f %.0f' % p[near[0]] if near else 'missing')
    print('%d: %s' % (y, ' | '.join(row)))
)py";

// The text of every paragraph of a docx or pptx, one line each, prefixed with
// "R " when the paragraph is set right to left, and the right-to-left runs'
// texts after a "|".
const char* kParagraphs = R"(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
docx = sys.argv[1].endswith('.docx')
name = 'word/document.xml' if docx else 'ppt/slides/slide1.xml'
xml = z.read(name).decode('utf-8')
for p in re.findall(r'<(?:w|a):p>.*?</(?:w|a):p>', xml, re.S):
    runs = re.findall(r'<(?:w|a):r>.*?</(?:w|a):r>', p, re.S)
    text = ''.join(''.join(re.findall(r'<(?:w|a):t[^>]*>([^<]*)<', r)) for r in runs)
    if not text.strip():
        continue
    rtl = ('<w:bidi/>' in p) if docx else ('rtl="1"' in p)
    rtlRuns = [''.join(re.findall(r'<w:t[^>]*>([^<]*)<', r)) for r in runs if '<w:rtl/>' in r]
    print(('R ' if rtl else 'L ') + text.strip() + '|' + ''.join(rtlRuns))
)";

} // namespace

TEST(RightToLeftText, VisualLinesReadInLogicalOrderInEveryFormat) {
    fixtures::TestFolder folder("rtl-text");
    ASSERT_FALSE(buildFixture(folder.path()).empty());

    const std::string txt = *platform::readFile(convert(folder.path(), "txt"));
    const std::string html = std::regex_replace(*platform::readFile(convert(folder.path(), "html")),
                                                std::regex("<[^>]*>"), "");
    auto csv = fixtures::runPython(
        "import sys; print(open(sys.argv[1] + '/Table 1.csv', encoding='utf-16').read())",
        {convert(folder.path(), "csv")});
    ASSERT_TRUE(csv.ok()) << csv.output;
    auto xlsx = fixtures::runPython(
        "import sys, openpyxl\n"
        "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
        "    print(' '.join(str(v) for v in row if v is not None))",
        {convert(folder.path(), "xlsx")});
    ASSERT_TRUE(xlsx.ok()) << xlsx.output;
    auto docx = fixtures::runPython(kParagraphs, {convert(folder.path(), "docx")});
    ASSERT_TRUE(docx.ok()) << docx.output;
    auto pptx = fixtures::runPython(kParagraphs, {convert(folder.path(), "pptx")});
    ASSERT_TRUE(pptx.ok()) << pptx.output;

    for (const Line& line : kLines) {
        SCOPED_TRACE(line.logical);
        EXPECT_NE(txt.find(line.logical), std::string::npos) << txt;
        EXPECT_NE(html.find(line.logical), std::string::npos) << html;
        EXPECT_NE(csv.output.find(line.logical), std::string::npos) << csv.output;
        EXPECT_NE(xlsx.output.find(line.logical), std::string::npos) << xlsx.output;
        // The paragraph, set right to left where the line reads so.
        const std::string paragraph = (line.rightToLeft ? "R " : "L ") + line.logical + "|";
        EXPECT_NE(docx.output.find(paragraph), std::string::npos) << docx.output;
        EXPECT_NE(pptx.output.find(paragraph), std::string::npos) << pptx.output;
    }
    // The Arabic runs of docx are marked right to left, the Latin ones not.
    EXPECT_NE(docx.output.find("|\u0645\u0644\u0641 "), std::string::npos) << docx.output;
    EXPECT_EQ(docx.output.find("Word|"), std::string::npos) << docx.output;
    EXPECT_NE(docx.output.find("Hello (world) 12|\n"), std::string::npos) << docx.output;
}

TEST(RightToLeftText, AMarkDrawnOverAWordJoinsIt) {
    fixtures::TestFolder folder("rtl-marks");
    ASSERT_FALSE(buildMarkedTable(folder.path()).empty());
    const std::string marked = "\u0645\u0631\u062D\u0628\u0627\u064B"; // مرحباً
    const std::string tanween = "\u064B";

    // The sheet: five rows of two cells, the tanween on its word's alef in
    // the first and the fourth row, whether drawn after the word or before.
    auto csv = fixtures::runPython(
        "import sys\n"
        "for line in open(sys.argv[1] + '/Table 1.csv', encoding='utf-16').read().split('\\n'):\n"
        "    if line: print('|'.join(line.split('\\t')))",
        {convert(folder.path(), "csv", "table")});
    ASSERT_TRUE(csv.ok()) << csv.output;
    EXPECT_EQ(csv.output, "\u0627\u0644\u0633\u0644\u0627\u0645|" + marked +
                              "\n\u0631\u0642\u0645|\u0645\u0644\u0641\n"
                              "\u0628\u0643\u0645|\u0639\u0644\u064A\u0643\u0645\n"
                              "\u0645\u0644\u0641|" +
                              marked + "\n\u0639\u0644\u064A\u0643\u0645|\u0628\u0643\u0645\n");
    auto xlsx = fixtures::runPython("import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                    "print(ws.max_row, ws['B1'].value, ws['B4'].value)",
                                    {convert(folder.path(), "xlsx", "table")});
    ASSERT_TRUE(xlsx.ok()) << xlsx.output;
    EXPECT_EQ(xlsx.output, "5 " + marked + " " + marked + "\n");

    // The flowing formats and Word: the word with its mark, no line of the mark alone.
    const std::string txt = *platform::readFile(convert(folder.path(), "txt", "table"));
    auto docx = fixtures::runPython(kParagraphs, {convert(folder.path(), "docx", "table")});
    ASSERT_TRUE(docx.ok()) << docx.output;
    size_t marks = 0, words = 0;
    for (size_t at = txt.find(tanween); at != std::string::npos; at = txt.find(tanween, at + 1))
        ++marks;
    for (size_t at = txt.find(marked); at != std::string::npos; at = txt.find(marked, at + 1))
        ++words;
    EXPECT_EQ(marks, 2u) << txt;
    EXPECT_EQ(words, 2u) << txt;
    EXPECT_NE(docx.output.find("R " + marked + "|"), std::string::npos) << docx.output;
    EXPECT_EQ(docx.output.find(" " + tanween + "|"), std::string::npos) << docx.output;
}

TEST(RightToLeftText, ALineDrawnInTwoPiecesReadsFromTheRight) {
    fixtures::TestFolder folder("rtl-pieces");
    ASSERT_FALSE(buildPoster(folder.path()).empty());
    const std::string first = "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645";
    const std::string second = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645";

    // The flowing formats read the right piece first: by a letter only
    // each line has (seen, ha, feh), as text or as RTF's escapes.
    for (const std::string format : {"txt", "html", "rtf"}) {
        SCOPED_TRACE(format);
        const std::string text = *platform::readFile(convert(folder.path(), format, "poster"));
        const bool rtf = format == "rtf";
        expectInOrderOf(text, {rtf ? "\\u1587 " : "\u0633", rtf ? "\\u1581 " : "\u062D",
                               rtf ? "\\u1601 " : "\u0641"});
    }

    // Word: the pieces in reading order in a paragraph set right to left,
    // the tab stop measured from the right margin to where the second piece
    // ends on the page (612 - 302 points).
    auto docx = fixtures::runPython(
        "import sys, zipfile, re\n"
        "xml = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
        "for p in re.findall(r'<w:p>.*?</w:p>', xml, re.S):\n"
        "    if '<w:tab/>' in p:\n"
        "        parts = re.findall(r'<w:t(?: [^>]*)?>([^<]*)<|(<w:tab/>)', p)\n"
        "        text = ''.join(t or '\\t' for t, tab in parts)\n"
        "        stops = re.findall(r'<w:tab w:val=\"(\\w+)\" w:pos=\"(\\d+)\"', p)\n"
        "        print('<w:bidi/>' in p, stops, text)\n",
        {convert(folder.path(), "docx", "poster")});
    ASSERT_TRUE(docx.ok()) << docx.output;
    EXPECT_EQ(docx.output, "True [('left', '6200')] " + first + "\t" + second + "\n");
}

TEST(RightToLeftText, SlideLinesHoldTheirRightEndInAReadersFace) {
    for (const bool leftPieceFirst : {false, true}) {
        SCOPED_TRACE(leftPieceFirst ? "left piece first" : "right piece first");
        fixtures::TestFolder folder("rtl-right");
        ASSERT_FALSE(buildRightAligned(folder.path(), leftPieceFirst).empty());
        const std::string name = leftPieceFirst ? "left-first" : "right-first";
        const std::string pptx = convert(folder.path(), "pptx", name);

        // Each right-to-left paragraph is set right to left and flush right, the
        // Latin one flush left; the title's pieces stand in boxes of their own
        // (a tab stop would be measured from the left).
        auto paragraphs = fixtures::runPython(
            "import sys, zipfile, re\n"
            "xml = zipfile.ZipFile(sys.argv[1]).read('ppt/slides/slide1.xml').decode()\n"
            "for p in re.findall(r'<a:pPr[^>]*>', xml):\n"
            "    print(re.search(r'algn=\"(\\w+)\"', p)[1], 'rtl=\"1\"' in p)\n",
            {pptx});
        ASSERT_TRUE(paragraphs.ok()) << paragraphs.output;
        EXPECT_EQ(paragraphs.output, "r True\nr True\nr True\nr True\nr True\nr True\nl False\n");

        // Printed in the face written, in a wider one and in a narrower one,
        // each line of the page ends where it ends on the page (the Latin line
        // starts where it starts); only the other end moves with the face.
        const std::string prints = folder.path() + "/print";
        auto ends = fixtures::runPython("import os; os.makedirs('" + prints +
                                            "', exist_ok=True)\n" + std::string(kLineEnds),
                                        {folder.path() + "/" + name + ".pdf", pptx, prints,
                                         "DejaVu Sans Mono", "DejaVu Sans Condensed"});
        ASSERT_TRUE(ends.ok()) << ends.output;
        std::istringstream rows(ends.output);
        int lines = 0;
        for (std::string row; std::getline(rows, row);) {
            SCOPED_TRACE(row);
            double y = 0, left = 0, right = 0;
            ASSERT_EQ(std::sscanf(row.c_str(), "%lf: %lf %lf", &y, &left, &right), 3);
            const bool latin = left < 100;
            size_t at = row.find('|');
            for (int face = 0; face < 3; ++face, at = row.find('|', at + 1)) {
                ASSERT_NE(at, std::string::npos);
                double l = 0, r = 0;
                ASSERT_EQ(std::sscanf(row.c_str() + at + 1, "%lf %lf", &l, &r), 2);
                EXPECT_NEAR(latin ? l : r, latin ? left : right, 2.0) << "face " << face;
            }
            ++lines;
        }
        EXPECT_EQ(lines, 6) << ends.output;
    }
}
