// Word documents printed by LibreOffice against their source, for the faults
// a page's layout can make: lines shrunk into a neighbour as scripts, lines
// set closer than their glyph boxes pushed down the page, parts of a line
// far apart drifting with a reader's space width.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
const std::string kSource = CORVALA_SOURCE_DIR;

std::string show(const std::string& font, double size, double x, double y,
                 const std::string& text) {
    return "BT /" + font + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
           std::to_string(y) + " Td (" + text + ") Tj ET ";
}

/// Converts `pdf` to a Word document in `folder`, named after it.
fixtures::ProcessResult convertToWord(const std::string& pdf, const std::string& folder) {
    return fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f docx " +
                                fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(folder));
}

/// Converts `pdf` to a Word document and prints it with LibreOffice: the pages,
/// the words and, on the pages named, every word's place must be the source's.
void expectPrintedLikeTheSource(const std::string& folder, const std::string& pdf,
                                const std::string& placedPages) {
    auto run = convertToWord(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    const std::string docx = folder + "/" + platform::lastPathComponent(pdf);
    const std::string path = docx.substr(0, docx.size() - 4) + ".docx";
    auto printed = fixtures::runCommand(
        "/usr/bin/python3 " + fixtures::shellQuote(kSource + "/tests/e2e/docx_roundtrip.py") + " " +
        fixtures::shellQuote(pdf) + " " + fixtures::shellQuote(path) + " " +
        fixtures::shellQuote(folder) + " --placed " + placedPages);
    EXPECT_TRUE(printed.ok()) << printed.output;
}

/// Prints `docx` with LibreOffice into `folder` and runs `python` (an
/// expression of `p`, the printed PDF's path, or None) over it: its printed
/// value.
fixtures::ProcessResult afterPrinting(const std::string& docx, const std::string& folder,
                                      const std::string& python) {
    return fixtures::runCommand(
        "cd " + fixtures::shellQuote(kSource + "/tests/e2e") +
        " && /usr/bin/python3 -B -c 'import sys, subprocess, docx_print; "
        "p = docx_print.print_with_libreoffice([sys.argv[1]], sys.argv[2])[0]; "
        "print(" +
        python + ")' " + fixtures::shellQuote(docx) + " " + fixtures::shellQuote(folder));
}

// A 9 pt line set with its baseline 5 pt under a 12 pt heading's, a true x
// squared, and a page of lines set closer than their glyph boxes are high;
// rows whose parts stand far apart in a font no reader has, and rows of
// cells padded with blanks that the next cell is drawn over: every word
// prints on its own line where it stood, none shrunk into another.
TEST(DocxFidelity, LinesCloseTogetherPrintWholeWhereTheyStood) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-lines");
    fixtures::PdfBuilder b;
    const std::string regular = b.addStandardFont("Helvetica");
    const std::string bold = b.addStandardFont("Helvetica-Bold");
    std::string content =
        show("F2", 12, 72, 720, "A heading in twelve points") +
        show("F1", 9, 72, 715, "and a whole line of smaller text set close under it") +
        show("F1", 12, 72, 670, "so that x") + show("F1", 7, 117.4, 676, "2") +
        show("F1", 12, 121.3, 670, "+ y = 1 holds");
    for (int k = 0; k < 40; ++k)
        content += show("F1", 10, 72, 640 - 10.5 * k,
                        "line " + std::to_string(k + 1) + " of a page set with a tight leading");
    // A font no reader has, whose space is 0.4 em: rows of a name, a count
    // far to its right and a party.
    std::string widths;
    for (int c = 32; c <= 126; ++c)
        widths += c == 32 ? "400 " : "500 ";
    const std::string odd = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Melior /FirstChar 32 /LastChar 126 /Widths [" +
        widths +
        "] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
        "/FontName /Melior /Flags 34 /FontBBox [-100 -250 1000 900] /ItalicAngle 0 /Ascent 750 "
        "/Descent -250 /CapHeight 700 /StemV 80 >> >>");
    std::string rows;
    // One word a name: the reader's face sets the letters of a name in
    // widths of its own, which no layout can keep.
    const char* names[] = {"GOVERNOR", "BROWN", "KASHKARI", "NEWSOM", "HARRIS"};
    for (int k = 0; k < 5; ++k) {
        rows += show("F3", 10, 72, 700 - 14 * k, names[k]);
        rows += show("F3", 10, 300, 700 - 14 * k, std::to_string(247 + 31 * k));
        rows += show("F3", 10, 400, 700 - 14 * k, "REP");
    }
    // Rows of a report whose cells are padded with blanks, each cell drawn
    // over the blanks of the one before, the rows' cells at places of their
    // own (rows, not columns): the cells stand at their places, not pushed
    // along by the blanks.
    std::string padded;
    // A date and its padding, drawn a piece at a time as the generator does.
    auto field = [&](double x, double y, const std::string& date) {
        std::string out = show("F1", 10, x, y, date);
        for (int k = 0; k < 10; ++k)
            out += show("F1", 10, x + 50 + 5.56 * k, y, "  ");
        return out;
    };
    const char* companies[] = {"Maxim Integrated Product", "Leidos", "Alphatec Spine"};
    for (int k = 0; k < 3; ++k) {
        const double y = 700 - 40 * k, step = 20 * k;
        padded += field(72, y, "06/2" + std::to_string(k) + "/2015");
        padded += field(150 + step, y, "09/0" + std::to_string(k + 1) + "/2016");
        padded += show("F1", 10, 240 + step, y, "07/01/2015");
        padded += show("F1", 10, 320 + step, y, companies[k]);
        padded += show("F1", 10, 480, y, std::to_string(150 - 20 * k));
    }
    const std::string resources =
        "<< /Font << /F1 " + regular + " /F2 " + bold + " /F3 " + odd + " >> >>";
    for (const std::string& c : {content, rows, padded}) {
        fixtures::PageSpec page;
        page.content = c;
        page.resources = resources;
        b.addPage(page);
    }
    expectPrintedLikeTheSource(folder, b.writeTo(folder + "/lines.pdf"), "1,2,3");
}

// Pages of a mathematics script whose lines hold scripts and signs of a math
// font with a box running almost an em below the baseline: each prints on
// one page. The deep box let a line reach through the scripts into the next,
// and the parts of both, read as one line left to right, stood one under
// another down the page. An exponent and a big union raised from a line
// into the gap above it, a radical hanging over its line and a big brace
// around two pieces of a tall bar stay on their line: the line above them
// stayed whole only after them, and their own line stood below them.
TEST(DocxFidelity, LinesBesideDeepMathSignsStayOnTheirPage) {
    std::string corpus;
    for (const char* up : {"/../shared/corpus", "/../../shared/corpus"})
        if (platform::isDirectory(kSource + up))
            corpus = kSource + up;
    const std::string pdf =
        corpus + "/py-pdf-sample-files/009-pdflatex-geotopo/GeoTopo-komprimiert.pdf";
    if (corpus.empty() || !platform::pathExists(pdf))
        GTEST_SKIP() << "no shared corpus beside the source";
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-math");
    auto run = fixtures::runCommand(
        fixtures::shellQuote(kCorvala) + " convert -f docx -p 14,18,19,20,34,36,59,66,90,92 " +
        fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(folder));
    ASSERT_TRUE(run.ok()) << run.output;
    // The page count, then every word of the print: page, text, left, middle.
    auto printed = afterPrinting(
        folder + "/GeoTopo-komprimiert.docx", folder,
        "\"\\n\".join([str(len(docx_print.pages(p)))] + [\"%d\\t%s\\t%.1f\\t%.1f\" % (k, t, x, y) "
        "for k, page in enumerate(docx_print.placed_words(p)) for (t, x, y, l) in page]) "
        "if p else \"0\"");
    ASSERT_TRUE(printed.ok()) << printed.output;
    std::istringstream in(printed.output);
    std::string count;
    std::getline(in, count);
    EXPECT_EQ(count, "10");
    struct Word {
        int page;
        std::string text;
        double x, y;
    };
    std::vector<Word> words;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Word w;
        std::string page, x, y;
        if (std::getline(fields, page, '\t') && std::getline(fields, w.text, '\t') &&
            std::getline(fields, x, '\t') && std::getline(fields, y, '\t')) {
            w.page = std::stoi(page);
            w.x = std::stod(x);
            w.y = std::stod(y);
            words.push_back(w);
        }
    }
    // Whether `text` stands on page `page` on the line whose middle is `y`.
    auto onLine = [&](int page, const std::string& text, double y) {
        return std::any_of(words.begin(), words.end(), [&](const Word& w) {
            return w.page == page && w.text == text && std::fabs(w.y - y) < 2.0;
        });
    };
    auto first = [&](int page, const std::string& text) -> const Word* {
        for (const Word& w : words)
            if (w.page == page && w.text == text)
                return &w;
        return nullptr;
    };
    // Page 59 of the source: the line above stays whole, the exponent stands
    // nearer its own line, and the union on it.
    const Word* above = first(6, "wegzusammenhängend.");
    const Word* below = first(6, "dass");
    ASSERT_TRUE(above && below) << printed.output;
    // The exponent after "dass p": the first "-1" right of it, near its line.
    const Word* exponent = nullptr;
    for (const Word& w : words)
        if (w.page == 6 && w.text == "\u22121" && w.x > below->x &&
            std::fabs(w.y - below->y) < 10 && (!exponent || w.x < exponent->x))
            exponent = &w;
    ASSERT_TRUE(exponent) << printed.output;
    EXPECT_TRUE(onLine(6, "Überlagerung,", above->y) && onLine(6, "surjektiv,", above->y));
    EXPECT_TRUE(onLine(6, "Umgebung", below->y) && onLine(6, "⋃", below->y));
    EXPECT_GT(exponent->x, below->x);
    EXPECT_LT(below->y - exponent->y, exponent->y - above->y);
    EXPECT_GT(below->y, exponent->y);
    // Page 34: the radical on the line it hangs over.
    const Word* line34 = first(4, "Diffeomorphismus,");
    ASSERT_TRUE(line34);
    EXPECT_TRUE(onLine(4, "√", line34->y));
    // Page 66: the braces and one bar of the set on its line.
    const Word* bar = first(7, "∣");
    ASSERT_TRUE(bar);
    for (const char* w : {"{", "Homöomorphismus", "}"})
        EXPECT_TRUE(onLine(7, w, bar->y)) << w;
    EXPECT_EQ(std::count_if(words.begin(), words.end(),
                            [](const Word& w) { return w.page == 7 && w.text == "∣"; }),
              1);
    // Page 92: a display formula's main row whole on one line between its
    // numerators and its denominators, where it was cut at every fraction.
    const Word* gamma = first(9, "γ(t)");
    ASSERT_TRUE(gamma) << printed.output;
    for (const char* w : {"cos", "sin", "für", "[0,"})
        EXPECT_TRUE(onLine(9, w, gamma->y)) << w;
    const auto rowOf = [&](const std::string& text, double from, double to) {
        return std::count_if(words.begin(), words.end(), [&](const Word& w) {
            return w.page == 9 && w.text == text && w.y > gamma->y + from && w.y < gamma->y + to &&
                   w.x > gamma->x && w.x < gamma->x + 150;
        });
    };
    EXPECT_EQ(rowOf("t", -12, -3), 2);
    EXPECT_EQ(rowOf("r", 3, 12), 2);
    // Page 36: the Jacobi matrix reads row by row, its middle row on the
    // formula's line; a line holding math signs of a deep box ("∩", "|")
    // stands its source distance (29.9 pt) below the caption above it, not
    // as low as the box reaches (a rule drawn under its first word struck it).
    const Word* jacobi = first(5, "=");
    ASSERT_TRUE(jacobi) << printed.output;
    for (const char* w : {"cos", "sin"})
        EXPECT_TRUE(onLine(5, w, jacobi->y)) << w;
    const Word* caption = first(5, "Abbildung");
    const Word* idea = first(5, "Idee:");
    ASSERT_TRUE(caption && idea);
    EXPECT_NEAR(idea->y - caption->y, 29.9, 2.0);
    // Page 18: a reference set over an arrow stands above the arrow's line,
    // which stays whole; read into the row, it cut the line in two.
    const Word* item = first(1, "c)");
    const Word* label = first(1, "Bem.");
    ASSERT_TRUE(item && label) << printed.output;
    EXPECT_TRUE(onLine(1, "zusammenhängend.", item->y));
    EXPECT_GT(item->y - label->y, 3.0);
    EXPECT_LT(item->y - label->y, 12.0);
    // Page 20: a formula's line under a line of text, its big unions hanging
    // from baselines nearer the text above, with their limits: the signs
    // stay on the formula's line and the heading after it below them all,
    // where the two lines printed as one tangle over the heading.
    const Word* sei = first(3, "Sei");
    const Word* remark = first(3, "Bemerkung");
    ASSERT_TRUE(sei && remark) << printed.output;
    EXPECT_TRUE(onLine(3, "kompakt", sei->y));
    for (const Word& w : words)
        if (w.page == 3 && (w.text == "\u21D2" || w.text == "\u22C3") && w.x < sei->x + 60 &&
            w.y > sei->y - 20) {
            EXPECT_GT(w.y, sei->y + 5) << w.text;
            EXPECT_LT(w.y, remark->y - 5) << w.text;
        }
    // Page 90: the line under a "△" (its box an em deep) stays a line of its
    // own at its pitch, where it was joined to the line and cut off.
    const Word* triangleLine = first(8, "beliebiges");
    const Word* next = first(8, "gegenüber");
    ASSERT_TRUE(triangleLine && next) << printed.output;
    EXPECT_NEAR(next->y - triangleLine->y, 13.5, 2.5);
    EXPECT_TRUE(onLine(8, "umgekehrt.", next->y));
}

} // namespace

// Pages whose first line stands at the top of its box and whose page number
// is set on the page's foot, its descent reaching past it: each prints on a
// page of its own. The first line, as high as its font, stood the page's
// text lower than its box, and the page number, pushed past the foot, took
// a page of its own after every page.
TEST(DocxFidelity, PageNumbersOnThePageFootStayOnTheirPage) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-foot");
    fixtures::PdfBuilder b;
    const std::string regular = b.addStandardFont("Times-Roman");
    const std::string resources = "<< /Font << /F1 " + regular + " >> >>";
    for (int p = 1; p <= 2; ++p) {
        std::string content;
        for (int k = 0; k < 30; ++k)
            content += show("F1", 10, 72, 755 - 12 * k,
                            "page " + std::to_string(p) + " line " + std::to_string(k + 1) +
                                " of a report filled to its foot");
        // The number's baseline 1.5 pt over the foot, its descent 2 pt.
        content += show("F1", 10, 303, 1.5, std::to_string(p));
        fixtures::PageSpec page;
        page.content = content;
        page.resources = resources;
        b.addPage(page);
    }
    expectPrintedLikeTheSource(folder, b.writeTo(folder + "/foot.pdf"), "1,2");
}

// A 6-point note in the margin, its lines 7 pt apart, beside 9-point text
// 6 pt to its right whose line stands between two of the note's: the text's
// line chained the note's line above it to the one below it, which then
// read first, and the note's copyright sign (another face) stood on a line
// of its own.
TEST(DocxFidelity, AMarginNotesLinesKeepTheirOrderBesideLargerText) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-margin");
    fixtures::PdfBuilder b;
    const std::string times = b.addStandardFont("Times-Roman");
    const std::string sans = b.addStandardFont("Helvetica");
    fixtures::PageSpec page;
    page.content =
        show("F1", 6, 19.8, 210.9, "pp. 162-177") + show("F2", 6, 19.8, 203.9, "\\251") +
        show("F1", 6, 26.1, 203.9, "Emerald Group Publishing Limited") +
        show("F1", 6, 19.8, 196.9, "0142-5455") +
        show("F1", 6, 19.8, 190.0, "DOI 10.1108/01425450710719996") +
        show("F1", 9, 116.2, 199.9, "This research was supported in part by a grant from the") +
        show("F1", 9, 116.2, 190.0, "Technology, New Zealand.");
    page.resources = "<< /Font << /F1 " + times + " /F2 " + sans + " >> >>";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/margin.pdf");
    auto run = convertToWord(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    auto order = fixtures::runPython(
        "import re, sys, zipfile\n"
        "xml = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
        "paras = [''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', p))\n"
        "         for p in re.findall(r'<w:p>.*?</w:p>', xml, re.S)]\n"
        "print(paras)\n"
        "at = lambda w: next((k for k, p in enumerate(paras) if w in p), -1)\n"
        "ok = at('\u00a9') == at('Emerald') and 0 <= at('162-177') < at('Emerald') < "
        "at('0142-5455') < at('DOI')\n"
        "# The sign stands as the words after it, raised or not.\n"
        "lift = lambda w: [re.findall(r'w:position w:val=\"(-?[0-9]+)\"', r) for r in\n"
        "                  re.findall(r'<w:r>.*?</w:r>', xml, re.S) if w in r][0]\n"
        "ok = ok and lift('\u00a9') == lift('Emerald')\n"
        "print(lift('\u00a9'), lift('Emerald'))\n"
        "sys.exit(0 if ok else 1)\n",
        {folder + "/margin.docx"});
    EXPECT_TRUE(order.ok()) << order.output;
}

// A sign drawn mirrored left to right whose mirror image is a sign of its
// own (TeX's "maps from" is "maps to" mirrored; here an arrow): the Word
// document shows that sign as text on its line. It was written as WordArt,
// which the reader stretched into a heavy shape. Mirrored words stay
// WordArt.
TEST(DocxFidelity, AMirroredSignIsItsMirrorSign) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-mirrored");
    fixtures::PdfBuilder b;
    const std::string text = b.addStandardFont("Helvetica");
    const std::string arrow = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 65 "
        "/Widths [1000] /Encoding << /Type /Encoding /Differences [65 /arrowright] >> >>");
    fixtures::PageSpec page;
    page.content = "BT /F1 12 Tf 1 0 0 1 72 700 Tm (f maps y) Tj ET "
                   "BT /F2 12 Tf -1 0 0 1 135 700 Tm (A) Tj ET "
                   "BT /F1 12 Tf 1 0 0 1 140 700 Tm (x) Tj ET "
                   "BT /F1 12 Tf -1 0 0 1 300 650 Tm (mirrored words) Tj ET ";
    page.resources = "<< /Font << /F1 " + text + " /F2 " + arrow + " >> >>";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/mirrored.pdf");
    auto run = convertToWord(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    auto xml = fixtures::runCommand("unzip -p " + fixtures::shellQuote(folder + "/mirrored.docx") +
                                    " word/document.xml");
    ASSERT_TRUE(xml.ok()) << xml.output;
    const std::string& d = xml.output;
    const size_t sign = d.find("\xE2\x86\x90"); // ←
    ASSERT_NE(sign, std::string::npos) << d;
    EXPECT_EQ(d.find("\xE2\x86\x92"), std::string::npos) << d; // no →
    // In the line's paragraph, between its words, not in a text path.
    const size_t paragraph = d.rfind("<w:p>", sign);
    EXPECT_LT(d.find("f maps y", paragraph), sign);
    EXPECT_GT(d.find(">x<", sign), sign);
    EXPECT_EQ(d.substr(paragraph, sign - paragraph).find("textpath"), std::string::npos);
    EXPECT_NE(d.find("textpath"), std::string::npos) << "mirrored words stay WordArt";
}

// Type 3 glyphs drawn with y down under a y-flipping font matrix (as
// Ghostscript writes bitmap fonts, with a box of [0 0 1000 1000] over glyphs
// 83 units wide) stand upright on the page through an upright text matrix:
// their words are text of the cell they stand in, at the size they show,
// not mirrored WordArt twelve times as tall.
TEST(DocxFidelity, Type3GlyphsDrawnWithYDownReadUpright) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-type3-y-down");
    fixtures::PdfBuilder b;
    const std::string text = b.addStandardFont("Helvetica");
    // A bar at the top of the glyph (y 0 to 20 downward) and a stem below it.
    const std::string glyph =
        b.addStream("<< >>", "83 0 0 0 83 83 d1 0 0 83 20 re f 30 0 20 83 re f");
    const std::string unicode =
        b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                        "/CMapName /K def 1 begincodespacerange <00> <FF> endcodespacerange\n"
                        "2 beginbfchar <41> <D55C> <42> <AD6D> endbfchar\n"
                        "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    const std::string type3 = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.0120482 0 0 -0.0120482 0 0] "
        "/FontBBox [0 0 1000 1000] /Resources << >> /FirstChar 65 /LastChar 66 /Widths [83 83] "
        "/Encoding << /Type /Encoding /Differences [65 /g1 /g2] >> /CharProcs << /g1 " +
        glyph + " /g2 " + glyph + " >> /ToUnicode " + unicode + " >>");
    fixtures::PageSpec page;
    page.content = "BT /F1 10 Tf 1 0 0 1 72 720 Tm (Heading) Tj ET "
                   "0.5 w 70 690 m 300 690 l S 70 660 m 300 660 l S "
                   "BT /F2 9.96 Tf 1 0 0 1 80 675 Tm (AB) Tj ET "
                   "BT /F1 10 Tf 1 0 0 1 180 675 Tm (next cell) Tj ET";
    page.resources = "<< /Font << /F1 " + text + " /F2 " + type3 + " >> >>";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/korean.pdf");
    auto run = convertToWord(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    auto xml = fixtures::runCommand("unzip -p " + fixtures::shellQuote(folder + "/korean.docx") +
                                    " word/document.xml");
    ASSERT_TRUE(xml.ok()) << xml.output;
    const std::string& d = xml.output;
    EXPECT_EQ(d.find("textpath"), std::string::npos) << d;
    EXPECT_EQ(d.find("flip:y"), std::string::npos) << d;
    const size_t word = d.find("\xED\x95\x9C\xEA\xB5\xAD"); // 한국
    ASSERT_NE(word, std::string::npos) << d;
    // A run of the cell's line, at the 10 points the glyphs show.
    const size_t run0 = d.rfind("<w:r>", word);
    ASSERT_NE(run0, std::string::npos);
    const std::string runXml = d.substr(run0, word - run0);
    const size_t sz = runXml.find("<w:sz w:val=\"");
    ASSERT_NE(sz, std::string::npos) << runXml;
    const int halfPoints = std::stoi(runXml.substr(sz + 13));
    EXPECT_GE(halfPoints, 18) << runXml;
    EXPECT_LE(halfPoints, 22) << runXml;
}

// A page with a line drawn wholly outside it, below and to the left (as a
// form filler leaves one on every page), and two columns of labels prints on
// one page: the reader laid the shape out below the foot of the last page and
// added a page for it.
TEST(DocxFidelity, PathsOutsideThePageAddNoPage) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-outside");
    fixtures::PdfBuilder b;
    const std::string regular = b.addStandardFont("Times-Roman");
    fixtures::PageSpec page;
    page.content = "1 w -100 -50 m -50 -100 l S " +
                   show("F1", 12, 72, 700, "A page with a line drawn outside it");
    // Two columns of labels under it.
    for (int k = 0; k < 4; ++k) {
        page.content += show("F1", 10, 72, 600 - 60 * k, "Left label " + std::to_string(k + 1));
        page.content += show("F1", 10, 330, 600 - 60 * k, "Right label " + std::to_string(k + 1));
    }
    page.resources = "<< /Font << /F1 " + regular + " >> >>";
    b.addPage(page);
    expectPrintedLikeTheSource(folder, b.writeTo(folder + "/outside.pdf"), "1");
    // Nor is the shape written at all.
    auto shapes = fixtures::runPython(
        "import re, sys, zipfile\n"
        "xml = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
        "n = 0\n"
        "for st in re.findall(r'style=\"([^\"]*mso-position-vertical-relative:page[^\"]*)\"', "
        "xml):\n"
        "    v = dict((k, float(x)) for k, x in "
        "re.findall(r'(margin-left|margin-top|width|height):(-?[0-9.]+)pt', st))\n"
        "    if (v['margin-left'] + v['width'] < 0 or v['margin-top'] > 792 or\n"
        "            v['margin-left'] > 612 or v['margin-top'] + v['height'] < 0):\n"
        "        print('outside the page:', st); n += 1\n"
        "sys.exit(1 if n else 0)\n",
        {folder + "/outside.docx"});
    EXPECT_TRUE(shapes.ok()) << shapes.output;
}

// A landscape table on a page turned a quarter (/Rotate 90 or 270), its
// rows reading down or up the printed page: each row's cells, far apart,
// print at their places. The box of a turned row was sized for its glyphs alone, without
// the gaps between its cells, so the reader wrapped each row into a few
// lines crowding the rows beside it.
TEST(DocxFidelity, ATurnedTablesCellsPrintWhereTheyStood) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-turned");
    fixtures::PdfBuilder b;
    const std::string regular = b.addStandardFont("Helvetica");
    const char* states[] = {"Alabama", "Alaska", "Arizona", "Arkansas", "California"};
    std::string content = show("F1", 14, 300, 560, "Background checks by state");
    for (int k = 0; k < 5; ++k) {
        const double y = 500 - 16 * k;
        content += show("F1", 8, 40, y, states[k]);
        for (int c = 0; c < 8; ++c)
            content += show("F1", 8, 160 + 75 * c, y, std::to_string(1000 + 137 * k * (c + 1)));
    }
    // Turned both ways: the rows read down the page and up it.
    for (int turn : {90, 270}) {
        fixtures::PageSpec page;
        page.content = content;
        page.mediaBox = {0, 0, 792, 612};
        page.rotate = turn;
        page.resources = "<< /Font << /F1 " + regular + " >> >>";
        b.addPage(page);
    }
    expectPrintedLikeTheSource(folder, b.writeTo(folder + "/turned.pdf"), "1,2");
}

// Accents set as glyphs of their own over their letters (TeX's \tilde{a} on
// the letter's baseline, \hat{P} raised over a capital), the slash of "not
// equal" drawn before its "=", a "maps to" drawn as a bar of no advance and
// an arrow, a slash set over an element sign, and soft hyphens a page
// draws: printed, each letter carries its accent, the signs read as one
// each, and every hyphen shows. The raised accent stood before its letter
// as a script, the slash crossed the blank before the "=", the slash over
// the element sign stood beside it, and the reader hid the soft hyphens.
TEST(DocxFidelity, AccentsSignsAndDrawnHyphensPrintAsThePageShowsThem) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-marks");
    fixtures::PdfBuilder b;
    const std::string text = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    const std::string marks = b.addObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 65 /LastChar 69 "
        "/Widths [333 333 0 0 1000] /Encoding << /Type /Encoding /Differences "
        "[65 /tilde /circumflex /negationslash /mapsto /arrowright] >> >>");
    fixtures::PageSpec page;
    const std::string symbol =
        b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /FirstChar 70 /LastChar 70 "
                    "/Widths [713] /Encoding << /Type /Encoding /Differences [70 /element] >> >>");
    page.resources = "<< /Font << /F1 " + text + " /F2 " + marks + " /F3 " + symbol + " >> >>";
    page.content =
        "BT /F1 12 Tf 72 700 Td (Sei ) Tj ET "
        "BT /F2 12 Tf 93.3 700 Td (A) Tj ET "
        "BT /F1 12 Tf 92.7 700 Td (a und ) Tj ET "
        "BT /F2 12 Tf 124.6 704 Td (B) Tj ET "
        "BT /F1 12 Tf 123.8 700 Td (P mit x ) Tj ET "
        "BT /F2 12 Tf 168 700 Td (C) Tj ET "
        "BT /F1 12 Tf 168 700 Td (= y, f : x ) Tj ET "
        "BT /F2 12 Tf 225 700 Td (DE) Tj ET "
        "BT /F1 12 Tf 240 700 Td ( y) Tj ET "
        "BT /F1 12 Tf 72 670 Td (ein acido\\255basique Zustand, eine Kompensa\\255) Tj ET "
        "BT /F1 12 Tf 72 656 Td (tion der Niere) Tj ET "
        // TeX's \notin: a slash, then the element sign at its place.
        "BT /F1 12 Tf 72 626 Td (so ist z ) Tj ET "
        "BT /F1 12 Tf 111 626 Td (/) Tj ET "
        "BT /F3 12 Tf 108.4 626 Td (F) Tj ET "
        "BT /F1 12 Tf 119.5 626 Td (U) Tj ET ";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/marks.pdf");
    auto run = convertToWord(pdf, folder);
    ASSERT_TRUE(run.ok()) << run.output;
    auto printed = afterPrinting(folder + "/marks.docx", folder,
                                 "subprocess.run([\"pdftotext\", \"-enc\", \"UTF-8\", p, \"-\"], "
                                 "stdout=subprocess.PIPE).stdout.decode() if p else \"\"");
    ASSERT_TRUE(printed.ok()) << printed.output;
    const std::string& got = printed.output;
    for (const char* expected : {"Sei \xC3\xA3 und P\xCC\x82 mit", // ã, P with its hat
                                 "x \xE2\x89\xA0 y",               // ≠
                                 "f : x \xE2\x86\xA6 y",           // ↦, one arrow
                                 // pdftotext joins a word hyphenated at a
                                 // line's end only when the hyphen printed.
                                 "acido-basique", "Kompensation der", "z \xE2\x88\x89 U"}) // ∉
        EXPECT_NE(got.find(expected), std::string::npos) << expected << " in\n" << got;
}

// A conference poster: a dark page, six dark boxes side by side, each with a
// heading and 25 to 40 lines of white text, ending at different depths; at
// its full size (3294 x 2515 pt) and scaled to 0.7, 0.55 and 0.4 of it. Each
// prints on one page with every box's lines where they stood (a page larger
// than a document holds, as the page scaled to fit); an A0 page of body text in two
// columns (a guard) too. The rows a box ran longer than the
// one beside it came as sections of fewer columns, one after another, which
// the reader balanced or pushed onto further pages (3 pages at 0.7), and a
// text area wider than 65535 twips wrapped round in the reader to a few
// points and set the boxes' text a letter a line (15 pages at full size).
TEST(DocxFidelity, APostersBoxesPrintOnItsOnePage) {
    const std::string folder = fixtures::makeTestFolder("e2e-docx-fidelity-poster");
    fixtures::PdfBuilder b;
    const std::string regular = b.addStandardFont("Helvetica");
    const char* words[] = {"the",   "results", "of",   "method", "show",  "that",
                           "model", "holds",   "over", "every",  "sample", "study"};
    size_t next = 0;
    auto line = [&](size_t n) {
        std::string out;
        for (size_t k = 0; k < n; ++k, next = (next + 5) % 12)
            out += (k ? " " : "") + std::string(words[next]);
        return out;
    };
    auto number = [](double v) { return platform::formatFixed(v, 2); };
    for (double s : {1.0, 0.7, 0.55, 0.4}) {
        const double w = 3294 * s, h = 2515 * s;
        std::string c = "0.02 0.05 0.1 rg 0 0 " + number(w) + " " + number(h) + " re f\n1 1 1 rg\n" +
                        show("F1", 96 * s, 120 * s, h - 200 * s, "A conference poster") +
                        show("F1", 48 * s, 120 * s, h - 290 * s, "Authors of the study") + "\n";
        const double boxWidth = 500 * s, top = h - 400 * s, bottom = 80 * s;
        for (int box = 0; box < 6; ++box) {
            const double x = 60 * s + box * (boxWidth + 33 * s);
            c += "0.06 0.12 0.2 rg " + number(x) + " " + number(bottom) + " " + number(boxWidth) +
                 " " + number(top - bottom) + " re f 1 1 1 rg\n";
            c += show("F1", 44 * s, x + 20 * s, top - 70 * s,
                      "Section " + std::to_string(box + 1)) + "\n";
            const int lines = 25 + 3 * box;
            for (int k = 0; k < lines; ++k)
                c += show("F1", 20 * s, x + 20 * s, top - (130 + 24 * k) * s, line(7)) + "\n";
        }
        fixtures::PageSpec page;
        page.content = c;
        page.mediaBox = {0, 0, w, h};
        page.resources = "<< /Font << /F1 " + regular + " >> >>";
        b.addPage(page);
    }
    fixtures::PageSpec a0;
    a0.mediaBox = {0, 0, 2384, 3370};
    a0.content = show("F1", 60, 150, 3170, "A plain page of body text");
    for (int column = 0; column < 2; ++column)
        for (double y = 3020; y > 150; y -= 30)
            a0.content += show("F1", 24, 150 + 1070 * column, y, line(12)) + "\n";
    a0.resources = "<< /Font << /F1 " + regular + " >> >>";
    b.addPage(a0);
    const std::string pdf = b.writeTo(folder + "/poster.pdf");
    // Pages and words as the source's; the plain page's words in place.
    expectPrintedLikeTheSource(folder, pdf, "5");
    // On the posters, every word in its box. A line set further below the
    // one before it than its own height stands a little higher in the
    // reader (it sets the baseline at four fifths of an exact line), so
    // words may stand up to 10 pt (at full size) off their place, less than
    // half the lines' pitch.
    auto placed = fixtures::runPython(R"(
import sys
sys.path.insert(0, sys.argv[1])
import docx_print
factors = [docx_print.page_scale(s, p) or 1 for s, p in
           zip(docx_print.pages(sys.argv[2]), docx_print.pages(sys.argv[3]))]
src = docx_print.scaled_words(docx_print.placed_words(sys.argv[2]), factors)
out = docx_print.placed_words(sys.argv[3])
bad = 0
for k, scale in enumerate((1.0, 0.7, 0.55, 0.4)):
    tol = 10 * scale * (factors[k] if k < len(factors) else 1)
    for t, x, y, l in src[k]:
        if not any(a == t and abs(x - px) <= tol and abs(y - py) <= tol
                   for a, px, py, _ in (out[k] if k < len(out) else [])):
            bad += 1
            print("page", k + 1, "word", t, "at", x, y, "not in its place")
sys.exit(1 if bad else 0)
)",
                                      {kSource + "/tests/e2e", pdf, folder + "/printed/poster.pdf"});
    EXPECT_TRUE(placed.ok()) << placed.output;
}
