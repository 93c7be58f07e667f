// The text of a line as the whole conversion writes it: numbers set inside
// CJK text stay in its cell, blanks that pad a cell under the next cell's
// glyphs do not tear its digits apart, runs of spaces stay in HTML, text off
// the page is left out, the private-use signs of symbol fonts read as
// their Unicode signs, a subset font's own space tells a word gap from a
// cell gap, a figure tracked out glyph by glyph reads whole, labels drawn
// over each other glyph by glyph stay lines of their own, and a blank drawn
// alone before a dot leader stays a gap.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Converts `pdf` (named name.pdf in folder) to `format`; the output's path.
std::string convert(const std::string& folder, const std::string& name, const std::string& format) {
    auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                    fixtures::shellQuote(folder + "/" + name + ".pdf") + " -o " +
                                    fixtures::shellQuote(folder));
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/" + name + "." + format;
}

// The first page of a csv output as UTF-8.
std::string csvPage(const std::string& csvFolder) {
    auto text = fixtures::runPython(
        "import sys; print(open(sys.argv[1], encoding='utf-16').read(), end='')",
        {csvFolder + "/Table 1.csv"});
    EXPECT_TRUE(text.ok()) << text.output;
    return text.output;
}

// What a converted file holds as text: a csv folder's page, the body of a
// Word document or of the first slide, or the file itself.
std::string outputText(const std::string& out, const std::string& format) {
    if (format == "csv")
        return csvPage(out);
    if (format == "docx")
        return fixtures::runCommand("unzip -p " + fixtures::shellQuote(out) + " word/document.xml")
            .output;
    if (format == "pptx")
        return fixtures::runCommand("unzip -p " + fixtures::shellQuote(out) +
                                    " ppt/slides/slide1.xml")
            .output;
    return readFile(out);
}

// Text of an HTML page without its tags.
std::string htmlText(const std::string& html) {
    return std::regex_replace(html, std::regex("<[^>]*>"), "");
}

// ---------------------------------------------------------------------------

// A CJK font of two-byte codes 1..4 (前 名 东 年, 1 em wide each) without a
// program, and Helvetica for the digits and Latin words.
struct CjkFixture {
    fixtures::PdfBuilder b;
    std::string resources;
    CjkFixture() {
        const std::string unicode = b.addStream(
            "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                "/CMapName /CJK def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                "4 beginbfchar <0001> <524D> <0002> <540D> <0003> <4E1C> <0004> <5E74> endbfchar\n"
                "endcmap CMapName currentdict /CMap defineresource pop end end\n");
        const std::string cid = b.addObject(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /SimSun"
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >>"
            " /FontDescriptor << /Type /FontDescriptor /FontName /SimSun /Flags 4"
            " /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120"
            " /CapHeight 700 /StemV 80 >> /DW 1000 >>");
        const std::string cjk = b.addObject(
            "<< /Type /Font /Subtype /Type0 /BaseFont /SimSun /Encoding /Identity-H"
            " /DescendantFonts [" + cid + "] /ToUnicode " + unicode + " >>");
        resources = "<< /Font << /C " + cjk + " /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    }
};

// A line of pieces, each at its x on one baseline at 9 pt: CJK codes or
// Helvetica text.
struct Piece {
    double x;
    std::string cjkCodes; // hex codes, or empty for `latin`
    std::string latin;
};

std::string lineOf(const std::vector<Piece>& pieces, double y) {
    std::string content;
    for (const Piece& p : pieces)
        content += p.cjkCodes.empty()
                       ? "BT /F1 9 Tf " + num(p.x) + " " + num(y) + " Td (" + p.latin + ") Tj ET "
                       : "BT /C 9 Tf " + num(p.x) + " " + num(y) + " Td <" + p.cjkCodes + "> Tj ET ";
    return content;
}

TEST(LineText, ANumberInsideCjkTextStaysInItsCell) {
    // "10" is 10.008 pt wide in 9 pt Helvetica; a CJK character 9 pt. Word
    // spaces digits off CJK by about a quarter em (2.3 pt at 9 pt).
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        const char* cells; // the csv line
    } cases[] = {
        {"number between ideographs, quarter-em gaps",
         {{72, "0001", ""}, {83.3, "", "10"}, {95.8, "0002", ""}},
         "\xE5\x89\x8D" "10" "\xE5\x90\x8D"},
        {"year between ideographs",
         {{72, "0003", ""}, {83.28, "", "2018"}, {105.6, "0004", ""}},
         "\xE4\xB8\x9C" "2018" "\xE5\xB9\xB4"},
        {"number set a whole em away is a cell of its own",
         {{72, "0001", ""}, {90, "", "10"}, {109, "0002", ""}},
         "\xE5\x89\x8D\t10\t\xE5\x90\x8D"},
        {"a number after a Latin word keeps its space",
         {{72, "", "Page"}, {95.3, "", "10"}},
         "Page 10"},
    };
    const std::string folder = fixtures::makeTestFolder("e2e-cjk-number");
    int k = 0;
    for (const auto& c : cases) {
        CjkFixture one;
        fixtures::PageSpec page;
        page.mediaBox = {0, 0, 300, 100};
        page.resources = one.resources;
        page.content = lineOf(c.pieces, 50);
        one.b.addPage(page);
        const std::string name = "cjk" + std::to_string(k++);
        one.b.writeTo(folder + "/" + name + ".pdf");
        EXPECT_EQ(csvPage(convert(folder, name, "csv")), std::string(c.cells) + "\n") << c.name;
        // The workbook's cells come from the same analysis.
        auto cells = fixtures::runPython(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "print('\\t'.join(str(c.value) for row in ws.iter_rows() for c in row"
            " if c.value is not None))",
            {convert(folder, name, "xlsx")});
        ASSERT_TRUE(cells.ok()) << cells.output;
        EXPECT_EQ(cells.output, std::string(c.cells) + "\n") << c.name;
    }
}

// ---------------------------------------------------------------------------

// A report that draws each cell's digits one by one and pads the cell with
// pairs of blanks that reach under the next cell's date, the next cell
// drawn after them (as a report generator's fixed-width fields do).
TEST(LineText, BlanksPaddingACellUnderTheNextDoNotTearItsDigits) {
    const std::string folder = fixtures::makeTestFolder("e2e-padding-blanks");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    const double step = 5.763; // one digit at 10.44 pt
    std::string content;
    auto cell = [&](double x, const std::string& date, int blanks) {
        for (char c : date) {
            content += "BT /F1 10.44 Tf " + num(x) + " 700 Td (" + std::string(1, c) + ") Tj ET ";
            x += c == '/' ? 2.9 : step;
        }
        for (int k = 0; k < blanks; ++k, x += step)
            content += "BT /F1 10.44 Tf " + num(x) + " 700 Td (  ) Tj ET ";
    };
    cell(30.48, "06/22/2015", 10);
    cell(97.8, "03/25/2016", 10);
    cell(165.14, "07/01/2015", 0);
    fixtures::PageSpec page;
    page.content = content + "BT /F1 10.44 Tf 30.48 680 Td (Next line) Tj ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/report.pdf");
    const std::regex dates("06/22/2015\\s+03/25/2016\\s+07/01/2015");
    for (const char* format : {"txt", "html", "rtf"}) {
        std::string text = readFile(convert(folder, "report", format));
        if (std::string(format) == "html")
            text = htmlText(text);
        EXPECT_TRUE(std::regex_search(text, dates)) << format << ":\n" << text;
    }
    // The peer reads the same line.
    auto peer = fixtures::runCommand("pdftotext -layout " +
                                     fixtures::shellQuote(folder + "/report.pdf") + " -");
    ASSERT_TRUE(peer.ok()) << peer.output;
    EXPECT_TRUE(std::regex_search(peer.output, dates)) << peer.output;
}

// ---------------------------------------------------------------------------

// The paragraph class of the HTML paragraph holding `words`, and that
// class's rule.
std::string ruleOfParagraphHolding(const std::string& html, const std::string& words) {
    const size_t at = html.find(words);
    if (at == std::string::npos)
        return "(no " + words + ")";
    const size_t p = html.rfind("<p class=\"", at);
    if (p == std::string::npos)
        return "(no paragraph)";
    const size_t start = p + 10, end = html.find('"', start);
    const std::string cls = html.substr(start, end - start);
    const size_t rule = html.find("p." + cls + " {");
    if (rule == std::string::npos)
        return "(no rule for " + cls + ")";
    return html.substr(rule, html.find('}', rule) - rule + 1);
}

TEST(LineText, HtmlKeepsTheRunsOfSpacesThatAlignALine) {
    const std::string folder = fixtures::makeTestFolder("e2e-html-spaces");
    fixtures::PdfBuilder b;
    const std::string courier = b.addStandardFont("Courier");
    fixtures::PageSpec page;
    // A transcript's numbered lines aligned with spaces, a line whose two
    // parts stand far apart, and a line of single spaces.
    page.content = "BT /F1 12 Tf 72 700 Td (1      IN THE SUPREME COURT) Tj ET "
                   "BT /F1 12 Tf 72 680 Td (5              Petitioner) Tj ET "
                   "BT /F1 12 Tf 72 660 Td (WARDEN,) Tj ET BT /F1 12 Tf 300 660 Td (:) Tj ET "
                   "BT /F1 12 Tf 72 640 Td (one plain line) Tj ET";
    page.resources = "<< /Font << /F1 " + courier + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/transcript.pdf");
    const std::string html = readFile(convert(folder, "transcript", "html"));
    const struct {
        const char* words;
        bool keeps;
    } cases[] = {
        {"IN THE SUPREME COURT", true},
        {"Petitioner", true},
        {"WARDEN,", true},
        {"one plain line", false},
    };
    for (const auto& c : cases) {
        const std::string rule = ruleOfParagraphHolding(html, c.words);
        EXPECT_EQ(rule.find("white-space: pre-wrap") != std::string::npos, c.keeps)
            << c.words << ": " << rule << "\n" << html;
    }
}

// ---------------------------------------------------------------------------

TEST(LineText, TextWhollyOffThePageIsLeftOut) {
    const std::string folder = fixtures::makeTestFolder("e2e-off-page");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    fixtures::PageSpec page;
    page.mediaBox = {0, 0, 200, 100};
    // Above the page, right of it, below it; one string that starts left of
    // the page and reaches onto it, and one inside.
    page.content = "BT /F1 12 Tf 0 112 Td (Aboveword) Tj ET "
                   "BT /F1 12 Tf 220 50 Td (Rightword) Tj ET "
                   "BT /F1 12 Tf 10 -30 Td (Belowword) Tj ET "
                   "BT /F1 12 Tf -30 70 Td (Straddling words) Tj ET "
                   "BT /F1 12 Tf 20 40 Td (Inside words) Tj ET";
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/page.pdf");
    auto peer = fixtures::runCommand("pdftotext " + fixtures::shellQuote(folder + "/page.pdf") + " -");
    ASSERT_TRUE(peer.ok());
    for (const char* format : {"txt", "html", "rtf", "csv", "docx", "pptx"}) {
        const std::string out = convert(folder, "page", format);
        const std::string text = outputText(out, format);
        for (const char* gone : {"Aboveword", "Rightword", "Belowword"}) {
            EXPECT_EQ(text.find(gone), std::string::npos) << format << ": " << gone;
            EXPECT_EQ(peer.output.find(gone), std::string::npos) << "pdftotext: " << gone;
        }
        EXPECT_NE(text.find("Inside"), std::string::npos) << format;
        EXPECT_NE(text.find("Straddling"), std::string::npos) << format;
    }
}

// ---------------------------------------------------------------------------

TEST(LineText, SymbolFontPrivateUseCharactersReadAsTheirSigns) {
    const std::string folder = fixtures::makeTestFolder("e2e-symbol-signs");
    fixtures::PdfBuilder b;
    // Simple fonts whose /ToUnicode gives code plus U+F000, as Word writes
    // its bullets and check marks.
    auto symbolFont = [&](const std::string& name, int code) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", code);
        const std::string unicode = b.addStream(
            "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                "/CMapName /Sym def 1 begincodespacerange <00> <FF> endcodespacerange\n"
                "1 beginbfchar <" + std::string(hex) + "> <F0" + hex + "> endbfchar\n"
                "endcmap CMapName currentdict /CMap defineresource pop end end\n");
        return b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                           " /FirstChar " + std::to_string(code) + " /LastChar " +
                           std::to_string(code) + " /Widths [800] /FontDescriptor << /Type "
                           "/FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [0 -200 1000 "
                           "900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 "
                           ">> /ToUnicode " + unicode + " >>");
    };
    const struct {
        const char* font;
        int code;
        const char* reads; // UTF-8
    } cases[] = {
        {"ABCDEF+Wingdings-Regular", 0xFC, "\xE2\x9C\x93"}, // check mark
        {"Wingdings", 0xA7, "\xE2\x96\xAA"},                // small black square
        {"SymbolMT", 0xB7, "\xE2\x80\xA2"},                 // bullet
        {"Symbol", 0x61, "\xCE\xB1"},                       // alpha
        {"Wingdings2", 0xFC, "\xEF\x83\xBC"},               // another set: kept
        {"Helvetica", 0xFC, "\xEF\x83\xBC"},                // no symbol font: kept
    };
    std::string content, fonts;
    double y = 700;
    int k = 0;
    for (const auto& c : cases) {
        const std::string ref = symbolFont(c.font, c.code);
        fonts += " /S" + std::to_string(k) + " " + ref;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", c.code);
        content += "BT /S" + std::to_string(k) + " 12 Tf 72 " + num(y) + " Td <" + hex +
                   "> Tj ET BT /F1 12 Tf 90 " + num(y) + " Td (item" + std::to_string(k) +
                   ") Tj ET ";
        y -= 20;
        ++k;
    }
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + fonts + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/signs.pdf");
    const std::string text = readFile(convert(folder, "signs", "txt"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string item = "item" + std::to_string(i);
        const size_t at = text.find(item);
        ASSERT_NE(at, std::string::npos) << item << "\n" << text;
        const size_t lineStart = text.rfind('\n', at) + 1;
        EXPECT_NE(text.substr(lineStart, at - lineStart).find(cases[i].reads), std::string::npos)
            << cases[i].font << ": " << text.substr(lineStart, at - lineStart + item.size());
    }
}

} // namespace

// ---------------------------------------------------------------------------

// A subset font as LibreOffice writes it: codes numbered as the glyphs were
// met, the space among them (code 1, 0.348 em) and code 32 beyond its
// widths. A table's next cell two and a half spaces away is a next cell, and
// words drawn one at a time one space apart are one text; so are words of a
// font without a space glyph set closer than the half em it is given.
TEST(LineText, ASubsetFontsOwnSpaceTellsAWordGapFromACellGap) {
    const std::string folder = fixtures::makeTestFolder("e2e-subset-space");
    fixtures::PdfBuilder b;
    const std::string glyphs = " SiteAmonu(g/l)rakShfwvcs";
    std::string bfchar, widths;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "<%02zX> <%04X>\n", k + 1,
                      static_cast<unsigned>(glyphs[k]));
        bfchar += line;
        widths += k == 0 ? "348 " : "600 ";
    }
    const std::string unicode = b.addStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "/CMapName /Sub def 1 begincodespacerange <00> <FF> endcodespacerange\n" +
                std::to_string(glyphs.size()) + " beginbfchar\n" + bfchar +
                "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // A subset font of those glyphs from code `first` on.
    auto subset = [&](const std::string& name, size_t first, const std::string& glyphWidths) {
        return b.addObject(
            "<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /Encoding "
            "/WinAnsiEncoding /FirstChar " + std::to_string(first) + " /LastChar " +
            std::to_string(glyphs.size()) + " /Widths [" + glyphWidths +
            "] /FontDescriptor << /Type /FontDescriptor /FontName /" + name +
            " /Flags 4 /FontBBox [-180 -240 1550 930] /ItalicAngle 0 /Ascent 930 /Descent -240 "
            "/CapHeight 730 /StemV 80 >> /ToUnicode " + unicode + " >>");
    };
    const std::string font = subset("BAAAAA+DejaVuSerif", 1, widths);
    // The same glyphs without the space, as TeX's fonts are: its space is
    // guessed at half an em, and TeX sets words a third of an em apart.
    const std::string texLike = subset("CAAAAA+CMR12", 2, widths.substr(widths.find(' ') + 1));
    // 12 pt: a letter 7.2 pt, the space 4.176 pt (half an em would be 6).
    auto width = [](const std::string& s) {
        double w = 0;
        for (char c : s)
            w += c == ' ' ? 4.176 : 7.2;
        return w;
    };
    auto show = [&](double x, double y, const std::string& s, const char* font = "/F1") {
        std::string hex;
        for (char c : s) {
            char h[3];
            std::snprintf(h, sizeof h, "%02zX", glyphs.find(c) + 1);
            hex += h;
        }
        return "BT " + std::string(font) + " 12 Tf " + num(x) + " " + num(y) + " Td <" + hex +
               "> Tj ET ";
    };
    // The header row: its cells 10.3 pt apart (under two half-em spaces).
    std::string content = show(60, 700, "Site") + show(110, 700, "Ammonium (mg/l)") +
                          show(110 + width("Ammonium (mg/l)") + 10.3, 700, "Area (km)");
    // A line of words each drawn on its own, one space apart.
    double x = 60;
    for (const std::string word : {"Shift", "work", "interventions", "for", "cells"}) {
        content += show(x, 670, word);
        x += width(word) + 4.176;
    }
    // Words of the font without a space, a third of an em apart.
    x = 60;
    for (const std::string word : {"Shift", "work", "for", "cells"}) {
        content += show(x, 640, word, "/F2");
        x += width(word) + 4.0;
    }
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + font + " /F2 " + texLike + " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/subset.pdf");

    // Word: the header's cells stand at tab stops; the words are one line.
    auto paragraphs = fixtures::runPython(
        "import sys, zipfile, re\n"
        "x = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
        "for p in re.findall(r'<w:p[ >].*?</w:p>', x, re.S):\n"
        "    t = ''.join(a or '|' for a, _ in re.findall(r'<w:t[^>]*>([^<]*)</w:t>|(<w:tab/>)', p))\n"
        "    if t.strip(): print(t)\n",
        {convert(folder, "subset", "docx")});
    ASSERT_TRUE(paragraphs.ok()) << paragraphs.output;
    EXPECT_NE(paragraphs.output.find("Site|Ammonium (mg/l)|Area (km)\n"), std::string::npos)
        << paragraphs.output;
    EXPECT_NE(paragraphs.output.find("Shift work interventions for cells\n"), std::string::npos)
        << paragraphs.output;

    // The workbook: three header cells, the words in one.
    auto cells = fixtures::runPython(
        "import sys, openpyxl\n"
        "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows():\n"
        "    v = [str(c.value) for c in row if c.value is not None]\n"
        "    if v: print('|'.join(v))",
        {convert(folder, "subset", "xlsx")});
    ASSERT_TRUE(cells.ok()) << cells.output;
    EXPECT_EQ(cells.output, "Site|Ammonium (mg/l)|Area (km)\nShift work interventions for cells\n"
                            "Shift work for cells\n");
}

TEST(LineText, AFigureTrackedOutGlyphByGlyphReadsWholeInEveryFormat) {
    const std::string folder = fixtures::makeTestFolder("e2e-tracked-figure");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    // Helvetica: digits 556, "," and "t" 278, "~" 584, "%" 889, "W" 944,
    // "a" and "e" 556, "i" 222, "r" 333 per mille of the em.
    auto advance = [](char c) {
        switch (c) {
        case ',': case 't': return 278;
        case '~': return 584;
        case '%': return 889;
        case 'W': return 944;
        case 'i': return 222;
        case 'r': return 333;
        default: return 556;
        }
    };
    // Each piece its own text object, the next its advance plus a gap on.
    auto tracked = [&](const std::vector<std::string>& pieces, double size, double x, double y,
                       const std::vector<double>& gaps) {
        for (size_t k = 0; k < pieces.size(); ++k) {
            page.content += "BT /F1 " + num(size) + " Tf " + num(x) + " " + num(y) + " Td (" +
                            pieces[k] + ") Tj ET\n";
            for (char c : pieces[k])
                x += advance(c) * size / 1000;
            x += gaps[std::min(k, gaps.size() - 1)];
        }
    };
    auto glyphs = [](const std::string& text) {
        std::vector<std::string> out;
        for (char c : text)
            out.push_back(std::string(1, c));
        return out;
    };
    // 24 pt digits 1.0 and 2.5 pt apart; "~7", "0", "%" at 45 pt 1.9 and
    // 2.85 pt apart; letters 0.7 pt over each other with a 2.7 pt word gap
    // (under an eighth of the em; letters are no figure).
    tracked(glyphs("67,845"), 24, 72, 700, {1.0});
    tracked(glyphs("12,309"), 24, 72, 650, {2.5});
    tracked({"~7", "0", "%"}, 45, 72, 580, {1.9, 2.85});
    tracked(glyphs("Watt,"), 23, 72, 520, {-0.7});
    tracked(glyphs("Wire"), 23, 72 + (944 + 556 + 278 + 278 + 278) * 0.023 - 4 * 0.7 + 2.7, 520,
            {-0.7});
    b.addPage(page);
    b.writeTo(folder + "/tracked.pdf");

    for (const char* format : {"txt", "html", "rtf", "docx", "pptx"}) {
        const std::string out = convert(folder, "tracked", format);
        std::string text = outputText(out, format);
        // The text alone: no tags, no RTF control words or groups' braces.
        text = std::regex_replace(htmlText(text), std::regex(R"(\\[a-z]+-?[0-9]* ?|[{}])"), "");
        for (const char* whole : {"67,845", "12,309", "~70%"})
            EXPECT_NE(text.find(whole), std::string::npos) << format << ": " << whole << "\n"
                                                           << text;
        // The formats that join a line's pieces by the shared rule keep the
        // word gap between tight letters (the slide joins its own way).
        if (std::string(format) != "pptx") {
            EXPECT_NE(text.find("Watt, Wire"), std::string::npos) << format << "\n" << text;
        }
    }
}

// ---------------------------------------------------------------------------

// The width of `text` in Helvetica at `size`.
double helveticaWidth(const std::string& text, double size) {
    double w = 0;
    for (char c : text)
        w += fixtures::helveticaAdvance(c) * size / 1000;
    return w;
}

// Each glyph of `text` as a string of its own in one TJ, kerned 20/1000 apart.
std::string glyphByGlyph(const std::string& text) {
    std::string array = "[";
    for (char c : text)
        array += std::string(array.size() > 1 ? " -20 " : "") + "(" + std::string(1, c) + ")";
    return array + "] TJ";
}

// A form page's two labels: "RdoGrp1" at 12 pt and "Rdo1" at 9 pt, 3.8 pt
// lower, starting inside the first. A smaller line that lies across the
// letters of a larger one is no subscript of its first letter, however they
// are drawn; a subscript after its base, drawn glyph by glyph, still joins
// the base's line.
TEST(LineText, LabelsDrawnOverEachOtherGlyphByGlyphStayTwoLines) {
    const struct {
        const char* name;
        bool firstInPieces, secondInPieces;
    } cases[] = {
        {"both drawn glyph by glyph", true, true},
        {"the first drawn glyph by glyph", true, false},
        {"the second drawn glyph by glyph", false, true},
    };
    const std::string folder = fixtures::makeTestFolder("e2e-overlapping-labels");
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec page;
        page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
        page.content =
            "BT /F1 12 Tf 100 700 Td " +
            (c.firstInPieces ? glyphByGlyph("RdoGrp1") : std::string("(RdoGrp1) Tj")) +
            " ET BT /F1 9 Tf 110 696.2 Td " +
            (c.secondInPieces ? glyphByGlyph("Rdo1") : std::string("(Rdo1) Tj")) +
            " ET\n"
            // A subscript drawn glyph by glyph at its base's end, the line
            // going on after it.
            "BT /F1 12 Tf 100 650 Td (x) Tj ET BT /F1 9 Tf " +
            num(100 + helveticaWidth("x", 12)) + " 646.2 Td " + glyphByGlyph("12") +
            " ET BT /F1 12 Tf " + num(100 + helveticaWidth("x", 12) + helveticaWidth("12", 9) + 3) +
            " 650 Td (+ y) Tj ET\n";
        b.addPage(page);
        const std::string name = "labels" + std::to_string(k++);
        b.writeTo(folder + "/" + name + ".pdf");
        for (const char* format : {"txt", "html", "rtf"}) {
            std::string text = readFile(convert(folder, name, format));
            // An RTF paragraph ends a line as a line end does.
            text = std::regex_replace(text, std::regex(R"(\\par\b)"), "\n");
            text = std::regex_replace(htmlText(text), std::regex(R"(\\[a-z]+-?[0-9]* ?|[{}])"), "");
            EXPECT_TRUE(std::regex_search(text, std::regex("RdoGrp1\\s*\\n\\s*Rdo1")))
                << format << "\n" << text;
            EXPECT_NE(text.find("x12 + y"), std::string::npos) << format << "\n" << text;
        }
    }
}

// A contents line drawn glyph by glyph, its blank a string of its own, and a
// dot leader that starts a third of a point after the last letter, over the
// blank (Helvetica 9.96 pt): the blank is the gap before the leader. The
// same line with the heading drawn as one string reads alike.
TEST(LineText, ABlankDrawnAloneBeforeADotLeaderStaysAGap) {
    const std::string folder = fixtures::makeTestFolder("e2e-blank-before-leader");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    const double size = 9.96;
    const std::string leader(32, '.');
    auto entry = [&](double y, const std::string& heading, bool inPieces, const std::string& number) {
        page.content += "BT /F1 9.96 Tf 72 " + num(y) + " Td ";
        if (inPieces) {
            for (char c : heading)
                page.content += "(" + std::string(1, c) + ") Tj ";
        } else {
            page.content += "(" + heading + ") Tj ";
        }
        const double x = 72 + helveticaWidth(heading, size) + 0.33;
        page.content += "( ) Tj ET BT /F1 9.96 Tf " + num(x) + " " + num(y) + " Td (" + leader +
                        ") Tj ET BT /F1 9.96 Tf " + num(x + helveticaWidth(leader, size) + 4) +
                        " " + num(y) + " Td (" + number + ") Tj ET\n";
    };
    entry(700, "OVERVIEW", true, "6");
    entry(686, "CONTENTS", false, "7");
    b.addPage(page);
    b.writeTo(folder + "/contents.pdf");
    for (const char* format : {"txt", "html", "rtf", "docx", "pptx"}) {
        std::string text = outputText(convert(folder, "contents", format), format);
        // A package's markup is laid out on lines of its own.
        if (std::string(format) == "docx" || std::string(format) == "pptx")
            text = std::regex_replace(text, std::regex(">\\s+<"), "><");
        text = std::regex_replace(htmlText(text), std::regex(R"(\\[a-z]+-?[0-9]* ?|[{}])"), "");
        for (const std::string& heading : {std::string("OVERVIEW"), std::string("CONTENTS")})
            EXPECT_NE(text.find(heading + " " + leader), std::string::npos) << format << "\n"
                                                                            << text;
    }
    // The peer reads the same.
    auto peer =
        fixtures::runCommand("pdftotext " + fixtures::shellQuote(folder + "/contents.pdf") + " -");
    ASSERT_TRUE(peer.ok()) << peer.output;
    EXPECT_NE(peer.output.find("OVERVIEW " + leader), std::string::npos) << peer.output;
}
