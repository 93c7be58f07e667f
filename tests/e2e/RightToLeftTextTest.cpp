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

#include <map>
#include <regex>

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

// The fixture: one TJ per line, cut by small kerning numbers as Word's are.
std::string buildFixture(const std::string& folder) {
    auto bytes = platform::readFile(kFont);
    EXPECT_TRUE(bytes) << kFont << " (fonts-dejavu-core)";
    auto program = platform::readFontProgram(bytes.value_or(""));
    EXPECT_TRUE(program);
    if (!bytes || !program)
        return {};
    std::map<char32_t, uint32_t> gid;
    for (uint32_t g = 0; g < program->glyphUnicodes.size(); ++g)
        gid.emplace(program->glyphUnicodes[g], g);
    std::map<uint32_t, std::u32string> toUnicode;
    std::string content = "BT\n";
    double y = 700;
    for (const Line& line : kLines) {
        std::string tj = "[<";
        int n = 0;
        for (char32_t c : line.drawn) {
            EXPECT_TRUE(gid.count(c)) << "no glyph for U+" << hex4(c);
            const uint32_t g = gid[c];
            auto letters = kLetters.find(c);
            toUnicode[g] = letters != kLetters.end() ? letters->second : std::u32string(1, c);
            tj += hex4(g);
            if (++n % 3 == 0)
                tj += "> -12 <";
        }
        tj += ">] TJ";
        content += "/F1 14 Tf 1 0 0 1 " + std::to_string(540 - 8.4 * double(line.drawn.size())) +
                   " " + std::to_string(y) + " Tm " + tj + "\n";
        y -= 30;
    }
    content += "ET\n";
    std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                       "/CMapName /Test-UCS def 1 begincodespacerange <0000> <FFFF> "
                       "endcodespacerange\n" +
                       std::to_string(toUnicode.size()) + " beginbfchar\n";
    for (const auto& [g, letters] : toUnicode) {
        cmap += "<" + hex4(g) + "> <";
        for (char32_t c : letters)
            cmap += hex4(c);
        cmap += ">\n";
    }
    cmap += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";

    fixtures::PdfBuilder b;
    const std::string file = b.addStream("<< >>", *bytes);
    const std::string font = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/CIDToGIDMap /Identity /DW 600 /FontDescriptor << /Type /FontDescriptor /FontName "
        "/DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /Ascent 928 /Descent -236 "
        "/ItalicAngle 0 /CapHeight 729 /StemV 80 /FontFile2 " +
        file + " >> >>] /ToUnicode " + b.addStream("<< >>", cmap) + " >>");
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    return b.writeTo(folder + "/arabic.pdf");
}

std::string convert(const std::string& folder, const std::string& format) {
    auto run = fixtures::runCommand("HOME=" + fixtures::shellQuote(folder) + " " +
                                    fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                    fixtures::shellQuote(folder + "/arabic.pdf") + " -o " +
                                    fixtures::shellQuote(folder));
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/arabic." + format;
}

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
