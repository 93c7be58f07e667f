// Columns of vertical writing (a CMap with /WMode 1), read right to left as
// Japanese is: the spreadsheet lists them as rows in that order, the Word
// document keeps them in a vertical text box, the slide in a shape that
// reads down the page; a level line beside them stays level. Level text set
// in a font of vertical writing, each letter placed by itself along the
// baseline, stays level and upright.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/text/FontProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The columns right to left, as UTF-16 code units in hex for UniJIS-UCS2-V.
struct Column {
    std::string hex;
    std::string text;
};
const std::vector<Column> kColumns = {
    {"543E8F29306F732B30673042308B3002", "吾輩は猫である。"},
    {"540D524D306F307E3060712130443002", "名前はまだ無い。"},
    {"7E2666F8304D306E884C", "縦書きの行"},
};

std::string buildFixture(const std::string& folder) {
    fixtures::PdfBuilder b;
    const std::string vertical = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular-UniJIS-UCS2-V /Encoding "
        "/UniJIS-UCS2-V /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont "
        "/KozMinPr6N-Regular /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement "
        "2 >> /FontDescriptor << /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 6 "
        "/FontBBox [-100 -140 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 "
        "/StemV 80 >> >>] >>");
    std::string content;
    double x = 500;
    for (const Column& c : kColumns) {
        content += "BT /F1 14 Tf " + std::to_string(int(x)) + " 760 Td <" + c.hex + "> Tj ET\n";
        x -= 24;
    }
    content += "BT /F2 12 Tf 72 100 Td (A level line) Tj ET";
    fixtures::PageSpec page;
    page.content = content;
    page.resources =
        "<< /Font << /F1 " + vertical + " /F2 " + b.addStandardFont("Helvetica") + " >> >>";
    b.addPage(page);
    return b.writeTo(folder + "/vertical.pdf");
}

std::string convert(const std::string& folder, const std::string& format) {
    auto run = fixtures::convertInFolder(kCorvala, folder + "/vertical.pdf", folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/vertical." + format;
}

// One line per finding, in document order: "cell TEXT" for each cell of a
// workbook row by row; for a Word document "box vertical|level" where a text
// box starts and "p TEXT" for each run's text (the fixture's lines are one
// run each); for a slide "shape ROTATION" and "p TEXT" for each paragraph.
const char* kRead = R"PY(
import sys, zipfile, re
path = sys.argv[1]
if path.endswith('.xlsx'):
    import openpyxl
    for row in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
        for v in row:
            if v is not None:
                print('cell', v)
    sys.exit()
z = zipfile.ZipFile(path)
docx = path.endswith('.docx')
xml = z.read('word/document.xml' if docx else 'ppt/slides/slide1.xml').decode('utf-8')
tokens = r'<v:textbox[^>]*>|<w:t[ >].*?</w:t>' if docx else r'<a:xfrm[^>]*>|<a:p>.*?</a:p>'
for t in re.findall(tokens, xml, re.S):
    if t.startswith('<v:textbox'):
        print('box', 'vertical' if 'layout-flow:vertical' in t else 'level')
    elif t.startswith('<a:xfrm'):
        m = re.search(r'rot="(-?\d+)"', t)
        print('shape', m.group(1) if m else '0')
    else:
        text = ''.join(re.findall(r'<(?:w|a):t[^>]*>([^<]*)<', t)).strip()
        if text:
            print('p', text)
)PY";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Where `line` stands in `all`, or -1.
int indexOf(const std::vector<std::string>& all, const std::string& line) {
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == line)
            return int(i);
    return -1;
}

} // namespace

TEST(VerticalWriting, ColumnsReadRightToLeftDownThePage) {
    fixtures::TestFolder folder("vertical-writing");
    buildFixture(folder.path());
    for (const std::string format : {"xlsx", "docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = convert(folder.path(), format);
        auto check = fixtures::checkPackage(out);
        EXPECT_TRUE(check.ok()) << check.output;
        auto read = fixtures::runPython(kRead, {out});
        ASSERT_TRUE(read.ok()) << read.output;
        const std::vector<std::string> found = lines(read.output);
        // Each column whole and in reading order, the rightmost first.
        const std::string tag = format == "xlsx" ? "cell " : "p ";
        int last = -1;
        for (const Column& c : kColumns) {
            const int at = indexOf(found, tag + c.text);
            EXPECT_GT(at, last) << c.text << " in\n" << read.output;
            last = std::max(last, at);
        }
        EXPECT_NE(indexOf(found, tag + "A level line"), -1) << read.output;
        if (format == "docx") {
            // The columns stand in one vertical text box, before the level line.
            const int box = indexOf(found, "box vertical");
            ASSERT_NE(box, -1) << read.output;
            EXPECT_LT(box, indexOf(found, "p " + kColumns[0].text)) << read.output;
        }
        if (format == "pptx") {
            // A shape turned a quarter holds them.
            const int shape = indexOf(found, "shape 5400000");
            ASSERT_NE(shape, -1) << read.output;
            EXPECT_LT(shape, indexOf(found, "p " + kColumns[0].text)) << read.output;
        }
    }
}

namespace {

std::string hex4(uint32_t v) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s;
    for (int shift : {12, 8, 4, 0})
        s += kHex[(v >> shift) & 15];
    return s;
}

// An Identity-V TrueType font with a ToUnicode map: DejaVu Sans embedded
// (every glyph 600 wide), as a word processor embeds a font of vertical
// writing, or, without a program, codes 1, 2, ... standing for `text`.
std::string verticalFont(fixtures::PdfBuilder& b, const std::string& name,
                         const std::map<uint32_t, char32_t>& toUnicode, const std::string& program) {
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "/CMapName /Test-UCS def 1 begincodespacerange <0000> <FFFF> "
                       "endcodespacerange\n" +
                       std::to_string(toUnicode.size()) + " beginbfchar\n";
    for (const auto& [code, c] : toUnicode)
        cmap += "<" + hex4(code) + "> <" + hex4(uint32_t(c)) + ">\n";
    cmap += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";
    const std::string file = program.empty() ? "" : " /FontFile2 " + b.addStream("<< >>", program);
    return b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
        " /Encoding /Identity-V /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
        "/BaseFont /" +
        name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/CIDToGIDMap /Identity /DW 600 /FontDescriptor << /Type /FontDescriptor /FontName /" +
        name +
        " /Flags 32 /FontBBox [-1021 -463 1793 1232] /Ascent 928 /Descent -236 /ItalicAngle 0 "
        "/CapHeight 729 /StemV 80" +
        file + " >> >>] /ToUnicode " + b.addStream("<< >>", cmap) + " >>");
}

const std::string kRow = "Quarterly Statements";
const std::u32string kColumn = U"\u7E26\u66F8\u304D"; // 縦書き
const std::string kColumnText = "\u7E26\u66F8\u304D";

// The row: each letter its own string, the next one moved to the right by
// TD, as the page shows upright letters in a row. The column: three glyphs,
// each its own string, moved down the page.
std::string buildLevelRowFixture(const std::string& folder) {
    const std::string ttfPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    auto ttf = platform::readFile(ttfPath);
    EXPECT_TRUE(ttf) << ttfPath << " (fonts-dejavu-core)";
    auto program = platform::readFontProgram(ttf.value_or(""));
    EXPECT_TRUE(program && !program->glyphUnicodes.empty());
    if (!ttf || !program)
        return "";
    std::map<uint32_t, char32_t> rowMap;
    std::string content = "BT /F1 1 Tf 24 0 0 24 72 700 Tm\n";
    for (char c : kRow) {
        const auto& u = program->glyphUnicodes;
        const auto gid = uint32_t(std::find(u.begin(), u.end(), char32_t(c)) - u.begin());
        EXPECT_LT(gid, u.size()) << c;
        rowMap[gid] = char32_t(c);
        content += "<" + hex4(gid) + "> Tj .6 0 TD\n";
    }
    content += "ET\nBT /F2 1 Tf 20 0 0 20 400 600 Tm\n";
    std::map<uint32_t, char32_t> columnMap;
    for (size_t k = 0; k < kColumn.size(); ++k) {
        columnMap[uint32_t(k + 1)] = kColumn[k];
        content += "<" + hex4(uint32_t(k + 1)) + "> Tj 0 -1 TD\n";
    }
    content += "ET\n";
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + verticalFont(b, "AAAAAA+DejaVuSans", rowMap, *ttf) +
                     " /F2 " + verticalFont(b, "BBBBBB+MicroHei", columnMap, "") + " >> >>";
    b.addPage(page);
    return b.writeTo(folder + "/row.pdf");
}

// Per text box, slide shape or remaining paragraph, one line: "box
// vertical|level TEXT" for a Word text box, "p TEXT" for a paragraph outside
// the boxes, "shape ROTATION TEXT" for a slide's shape, "cell TEXT" for a
// workbook's cell; then, for docx and pptx printed by LibreOffice, "word
// TEXT WIDTH HEIGHT" for each printed word.
const char* kReadRow = R"PY(
import os, re, subprocess, sys, zipfile
path, work = sys.argv[1], sys.argv[2]
def text(xml):
    return ''.join(re.findall(r'<(?:w|a):t(?: [^>]*)?>([^<]*)<', xml))
if path.endswith('.xlsx'):
    import openpyxl
    for row in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
        for v in row:
            if v is not None:
                print('cell', v)
    sys.exit()
z = zipfile.ZipFile(path)
if path.endswith('.docx'):
    xml = z.read('word/document.xml').decode('utf-8')
    for m in re.finditer(r'<v:textbox([^>]*)>(.*?)</v:textbox>', xml, re.S):
        print('box', 'vertical' if 'layout-flow:vertical' in m.group(1) else 'level', text(m.group(2)))
    rest = re.sub(r'<v:textbox[^>]*>.*?</v:textbox>', '', xml, flags=re.S)
    for p in re.findall(r'<w:p[ >].*?</w:p>', rest, re.S):
        if text(p).strip():
            print('p', text(p))
else:
    xml = z.read('ppt/slides/slide1.xml').decode('utf-8')
    for sp in re.findall(r'<p:sp>.*?</p:sp>', xml, re.S):
        m = re.search(r'<a:xfrm[^>]*rot="(-?\d+)"', sp)
        if text(sp).strip():
            print('shape', m.group(1) if m else '0', text(sp))
# Printed apart from the source PDF, which has the same name.
work = os.path.join(work, 'print-' + path.rsplit('.', 1)[1])
os.makedirs(work, exist_ok=True)
env = dict(os.environ, HOME=work)
subprocess.run(['soffice', '--headless', '--convert-to', 'pdf', '--outdir', work, path],
               check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=180)
printed = os.path.join(work, os.path.splitext(os.path.basename(path))[0] + '.pdf')
out = subprocess.run(['pdftotext', '-bbox', '-enc', 'UTF-8', printed, '-'], check=True,
                     stdout=subprocess.PIPE).stdout.decode()
for x0, y0, x1, y1, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out):
    print('word', w, '%.0f' % (float(x1) - float(x0)), '%.0f' % (float(y1) - float(y0)))
)PY";

} // namespace

TEST(VerticalWriting, LettersPlacedOneByOneAlongTheBaselineStayLevel) {
    fixtures::TestFolder folder("vertical-writing-row");
    ASSERT_FALSE(buildLevelRowFixture(folder.path()).empty());
    for (const std::string format : {"xlsx", "docx", "pptx"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, folder.path() + "/row.pdf", folder.path(),
                                             format);
        ASSERT_TRUE(run.ok()) << run.output;
        const std::string out = folder.path() + "/row." + format;
        auto check = fixtures::checkPackage(out);
        EXPECT_TRUE(check.ok()) << check.output;
        auto read = fixtures::runPython(kReadRow, {out, folder.path()});
        ASSERT_TRUE(read.ok()) << read.output;
        const std::vector<std::string> found = lines(read.output);
        if (format == "xlsx") {
            // The row is one line of text (the page reads level: the sheet
            // keeps turned text only on a page it reads turned).
            EXPECT_NE(indexOf(found, "cell " + kRow), -1) << read.output;
            continue;
        }
        // The row's letters stand together in level text; the column stays
        // in a vertical text box, a shape turned a quarter.
        const bool docx = format == "docx";
        const std::string turnedTag = docx ? "box vertical " : "shape 5400000 ";
        bool rowLevel = false;
        for (const std::string& line : found) {
            const bool turned = line.rfind(turnedTag, 0) == 0;
            if (line.find(kRow) != std::string::npos)
                rowLevel = !turned;
            if (turned) {
                EXPECT_EQ(line.find_first_of("QuartelySmn", turnedTag.size()), std::string::npos)
                    << "a letter of the row is turned: " << line;
            }
        }
        EXPECT_TRUE(rowLevel) << read.output;
        EXPECT_NE(indexOf(found, turnedTag + kColumnText), -1) << read.output;
        // Printed, the row's two words read level: wider than high.
        for (const std::string word : {"Quarterly", "Statements"}) {
            bool level = false;
            for (const std::string& line : found) {
                std::istringstream fields(line);
                std::string tag, text;
                double w = 0, h = 0;
                if (fields >> tag >> text >> w >> h && tag == "word" && text == word)
                    level = w > 2 * h;
            }
            EXPECT_TRUE(level) << word << " in\n" << read.output;
        }
    }
}
