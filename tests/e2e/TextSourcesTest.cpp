// Where a glyph's text comes from, as the whole conversion writes it: a
// /ToUnicode that gives control codes yields to the glyph names, a span's
// /ActualText replaces its glyphs' text (a flag drawn as private-use glyphs,
// a soft hyphen drawn as a blank inside a word), and letters drawn out of
// their order along the line read in that order.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

std::string cmap(const std::string& bfchar, size_t count) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n" +
           std::to_string(count) + " beginbfchar\n" + bfchar +
           "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// Each output's text, one line per paragraph, line, cell row or shape, with
// soft hyphens left out (readers show them only where a line breaks).
const char* kTextOf = R"(
import sys, re, zipfile
path = sys.argv[1]
def out(lines):
    for l in lines:
        l = l.replace('\u00ad', '')
        if l.strip(): print(l)
if path.endswith('.txt'):
    out(open(path, encoding='utf-8').read().split('\n'))
elif path.endswith('.xlsx'):
    import openpyxl
    out(' | '.join(str(c.value) for c in row if c.value is not None)
        for row in openpyxl.load_workbook(path).active.iter_rows())
elif path.endswith('.docx'):
    x = zipfile.ZipFile(path).read('word/document.xml').decode()
    out(''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', p))
        for p in re.findall(r'<w:p[ >].*?</w:p>', x, re.S))
else:
    z = zipfile.ZipFile(path)
    for n in sorted(n for n in z.namelist() if re.match(r'ppt/slides/slide\d+\.xml$', n)):
        x = z.read(n).decode()
        out(''.join(re.findall(r'<a:t>([^<]*)</a:t>', s)) for s in re.findall(r'<p:sp>.*?</p:sp>', x, re.S))
)";

// The text of a page folder (csv) or an html file, as the outputs kTextOf
// does not read; other files go to kTextOf, given as the second argument.
const std::string kCsvAndHtmlText = R"(
import sys, re, glob, html
path = sys.argv[1]
if path.endswith('.csv'):
    for f in sorted(glob.glob(path + '/*.csv')):
        print(open(f, encoding='utf-16').read().strip())
elif path.endswith('.html'):
    body = open(path, encoding='utf-8').read().split('<body', 1)[-1]
    print(html.unescape(' '.join(re.sub(r'<[^>]+>', ' ', body).split())))
)";

} // namespace

TEST(TextSources, DamagedToUnicodeActualTextAndScrambledLettersReadAsThePageShows) {
    auto otf = platform::readFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    ASSERT_TRUE(otf) << "fonts-urw-base35";
    const std::string folder = fixtures::makeTestFolder("e2e-text-sources");
    fixtures::PdfBuilder b;

    // A subset CFF font numbering its glyphs as met; one map damages every
    // entry (the space U+0002, letters C1 codes and Latin-1 signs), the
    // other only the space.
    const std::string heading = "Overview of the Model:", body = "Acceptance of a new tool";
    std::string glyphs, differences = "[1";
    for (char c : heading + body)
        if (glyphs.find(c) == std::string::npos) {
            glyphs += c;
            differences += c == ' ' ? " /space" : c == ':' ? " /colon" : std::string(" /") + c;
        }
    differences += "]";
    std::string allBad, spaceBad, widths;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "<%02zX> <%04X>\n", k + 1,
                      glyphs[k] == ' ' ? 2u : unsigned(k % 2 ? 0x80 + k : 0xA1 + k));
        allBad += line;
        std::snprintf(line, sizeof line, "<%02zX> <%04X>\n", k + 1,
                      glyphs[k] == ' ' ? 2u : unsigned(static_cast<unsigned char>(glyphs[k])));
        spaceBad += line;
        widths += glyphs[k] == ' ' ? "278 " : "556 ";
    }
    const std::string program = b.addStream("<< /Subtype /Type1C >>", fixtures::cffProgramOf(*otf));
    const std::string descriptor = b.addObject(
        "<< /Type /FontDescriptor /FontName /ABCDEF+NimbusSans-Regular /Flags 4 /FontBBox "
        "[-200 -300 1000 1000] /ItalicAngle 0 /Ascent 720 /Descent -210 /CapHeight 700 /StemV 80 "
        "/FontFile3 " +
        program + " >>");
    auto subset = [&](const std::string& map) {
        return b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular "
                           "/Encoding << /Type /Encoding /Differences " +
                           differences + " >> /FirstChar 1 /LastChar " +
                           std::to_string(glyphs.size()) + " /Widths [" + widths +
                           "] /FontDescriptor " + descriptor + " /ToUnicode " +
                           b.addStream("", cmap(map, glyphs.size())) + " >>");
    };
    auto codes = [&](const std::string& s) {
        std::string hex = "<";
        for (char c : s) {
            char h[3];
            std::snprintf(h, sizeof h, "%02zX", glyphs.find(c) + 1);
            hex += h;
        }
        return hex + ">";
    };
    // Two Type 3 glyphs whose map gives private-use codes: a flag.
    const std::string square = b.addStream("", "1000 0 0 -200 1000 800 d1 0 -200 1000 1000 re f");
    const std::string flagFont = b.addObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 -200 1000 800] /FontMatrix [0.001 0 0 0.001 "
        "0 0] /CharProcs << /a " +
        square + " /b " + square +
        " >> /Encoding << /Type /Encoding "
        "/Differences [1 /a /b] >> /FirstChar 1 /LastChar 2 /Widths [1000 1000] /Resources << >> "
        "/ToUnicode " +
        b.addStream("", cmap("<01> <E001>\n<02> <E002>\n", 2)) + " >>");

    std::string content = "BT /A 14 Tf 72 700 Td " + codes(heading) +
                          " Tj ET BT /B 11 Tf 72 670 Td " + codes(body) + " Tj ET ";
    // A soft hyphen drawn as a blank inside a word, its text in /Properties;
    // a flag in PDFDocEncoding's words and then in UTF-16.
    content += "BT /H 11 Tf 72 640 Td (Une hypokali) Tj /Span /SHY BDC ( ) Tj EMC "
               "(\\351mie grave) Tj ET "
               "BT /H 11 Tf 72 610 Td /Span <</ActualText (\\215France\\216)>> BDC (Paris) Tj EMC "
               "( flag ) Tj ET BT /T 11 Tf 133 610 Td /Span <</ActualText "
               "<FEFFD83CDDEBD83CDDF7>>> BDC <0102> Tj EMC ET ";
    // Letters drawn one at a time in two interleaved passes over the line.
    const std::string line = "PRESTATIONS DES ASSURANCES MALADIE";
    const std::vector<double> xs = fixtures::helveticaCapitalStarts(line, 11, 72);
    content += "BT /H 11 Tf ";
    auto show = [&](size_t i) {
        if (line[i] != ' ')
            content += "1 0 0 1 " + num(xs[i]) + " 580 Tm (" + line[i] + ") Tj ";
    };
    for (size_t k = 0; k + 16 < line.size(); ++k) {
        if (k < 16)
            show(k);
        show(k + 16);
    }
    content += "ET";

    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /A " + subset(allBad) + " /B " + subset(spaceBad) + " /H " +
                     b.addStandardFont("Helvetica") + " /T " + flagFont +
                     " >> /Properties << /SHY << /ActualText <FEFF00AD> >> >> >>";
    b.addPage(page);
    b.writeTo(folder + "/sources.pdf");

    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    for (const std::string format : {"txt", "xlsx", "docx", "pptx"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format +
                                        " " + fixtures::shellQuote(folder + "/sources.pdf") +
                                        " -o " + fixtures::shellQuote(folder));
        ASSERT_TRUE(run.ok()) << run.output;
        auto text = fixtures::runPython(kTextOf, {folder + "/sources." + format});
        ASSERT_TRUE(text.ok()) << text.output;
        const std::string& t = text.output;
        for (const std::string& words :
             {heading, body, std::string("Une hypokali\xC3\xA9mie grave"),
              std::string("\xE2\x80\x9C"
                          "France\xE2\x80\x9D"),
              flag}) {
            EXPECT_NE(t.find(words), std::string::npos) << words << "\n" << t;
        }
        EXPECT_NE(t.find(line), std::string::npos) << t;
        EXPECT_EQ(t.find("\xEE\x80\x81"), std::string::npos) << "private-use text\n" << t;
    }
}

// A word processor's subset maps its period to a blank and gives the
// period's text in a span around it: every output reads the figures whole
// (sheets as numbers), while a blank drawn after a bullet under the bullet's
// text stays the gap it shows.
TEST(TextSources, GlyphsMappedToBlanksReadAsTheirSpansTextInEveryOutput) {
    const std::string folder = fixtures::makeTestFolder("e2e-drawn-blanks");
    fixtures::PdfBuilder b;
    auto mapped = [&](const std::string& bfchar, size_t count) {
        return b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                           "/WinAnsiEncoding /ToUnicode " +
                           b.addStream("", cmap(bfchar, count)) + " >>");
    };
    const std::string period = "/Span <</ActualText <FEFF002E>>> BDC (.) Tj EMC";
    std::string content = "BT /S 12 Tf 72 750 Td (Rate 0) Tj " + period + " (1) Tj ET ";
    content += "BT /N 12 Tf 72 730 Td (Total 2) Tj " + period + " (5 kg) Tj ET ";
    content += "BT /S 12 Tf 72 710 Td (Room 1) Tj /Span <</ActualText (5)>> BDC (x) Tj EMC "
               "(B) Tj ET ";
    content += "BT /H 12 Tf 72 690 Td (\225) Tj /Span <</ActualText <FEFF2022>>> BDC ( ) Tj "
               "EMC (Item one) Tj ET ";
    const std::vector<std::pair<std::string, std::string>> figures = {{"10.00", "10"},
                                                                      {"11.05", "11.05"},
                                                                      {"12.50", "12.5"},
                                                                      {"13.75", "13.75"},
                                                                      {"14.20", "14.2"}};
    for (size_t i = 0; i < figures.size(); ++i) {
        const std::string y = std::to_string(600 - 20 * static_cast<int>(i));
        const std::string& f = figures[i].first;
        content += "BT /H 12 Tf 72 " + y + " Td (Row " + std::to_string(i + 1) +
                   ") Tj ET BT /S 12 Tf 200 " + y + " Td (" + f.substr(0, 2) + ") Tj " + period +
                   " (" + f.substr(3) + ") Tj ET ";
    }
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /S " + mapped("<2E> <0020>\n<78> <0020>\n", 2) + " /N " +
                     mapped("<2E> <00A0>\n", 1) + " /H " + b.addStandardFont("Helvetica") +
                     " >> >>";
    b.addPage(page);
    b.writeTo(folder + "/blanks.pdf");

    const std::string textOf = kCsvAndHtmlText + R"(elif path.endswith('.xlsx'):
    import openpyxl
    for row in openpyxl.load_workbook(path).active.iter_rows():
        print(' | '.join(('#%g' % c.value) if isinstance(c.value, (int, float)) else str(c.value)
                         for c in row if c.value is not None))
else:
    exec(open(sys.argv[2]).read())
)";
    std::ofstream(folder + "/text_of.py") << kTextOf;
    const std::string bullet = "\xE2\x80\xA2";
    for (const std::string format : {"txt", "xlsx", "csv", "docx", "pptx", "html"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format +
                                        " " + fixtures::shellQuote(folder + "/blanks.pdf") +
                                        " -o " + fixtures::shellQuote(folder));
        ASSERT_TRUE(run.ok()) << run.output;
        auto text =
            fixtures::runPython(textOf, {folder + "/blanks." + format, folder + "/text_of.py"});
        ASSERT_TRUE(text.ok()) << text.output;
        const std::string& t = text.output;
        for (const std::string& words : {std::string("Rate 0.1"), std::string("Total 2.5 kg"),
                                         std::string("Room 15B"), bullet + " Item one"})
            EXPECT_NE(t.find(words), std::string::npos) << words << "\n" << t;
        EXPECT_EQ(t.find(bullet + bullet), std::string::npos) << t;
        // A sheet holds the figures as numbers.
        for (const auto& [figure, number] : figures)
            EXPECT_NE(t.find(format == "xlsx" ? "| #" + number : figure), std::string::npos)
                << figure << "\n"
                << t;
    }
}

TEST(TextSources, LettersDrawnOutOfOrderReadAsTheLineDrawnInOrderInEveryTextOutput) {
    // Helvetica 10, each letter by a Tm of its own: in order, in two passes
    // (even letters, then odd ones), and word by word from the right with
    // no blanks drawn. Every output reads the line as the in-order one does.
    const std::string line = "PRESTATIONS DES ASSURANCES MALADIE";
    const std::vector<double> xs = fixtures::helveticaCapitalStarts(line, 10, 72);
    std::vector<size_t> inOrder, twoPasses, wordsFromTheRight;
    for (size_t i = 0; i < line.size(); ++i)
        inOrder.push_back(i);
    for (size_t start : {0, 1})
        for (size_t i = start; i < line.size(); i += 2)
            twoPasses.push_back(i);
    for (size_t end = line.size(); end > 0;) {
        const size_t blank = line.rfind(' ', end - 1);
        const size_t start = blank == std::string::npos ? 0 : blank + 1;
        for (size_t i = start; i < end; ++i)
            wordsFromTheRight.push_back(i);
        end = start > 0 ? start - 1 : 0;
    }
    const std::string folder = fixtures::makeTestFolder("e2e-letters-out-of-order");
    const std::pair<std::string, const std::vector<size_t>*> drawings[] = {
        {"in-order", &inOrder},
        {"two-passes", &twoPasses},
        {"words-from-the-right", &wordsFromTheRight}};
    for (const auto& [name, order] : drawings) {
        fixtures::PdfBuilder b;
        std::string content = "BT /H 10 Tf ";
        for (size_t i : *order)
            if (line[i] != ' ')
                content += "1 0 0 1 " + num(xs[i]) + " 700 Tm (" + line[i] + ") Tj ";
        fixtures::PageSpec page;
        page.content = content + "ET";
        page.resources = "<< /Font << /H " + b.addStandardFont("Helvetica") + " >> >>";
        b.addPage(page);
        b.writeTo(folder + "/" + name + ".pdf");
    }
    const std::string textOf = kCsvAndHtmlText + R"(else:
    exec(open(sys.argv[2]).read())
)";
    std::ofstream(folder + "/text_of.py") << kTextOf;
    for (const std::string format : {"txt", "xlsx", "csv", "docx", "pptx", "html"}) {
        SCOPED_TRACE(format);
        std::string expected;
        for (const auto& [name, order] : drawings) {
            SCOPED_TRACE(name);
            const std::string pdf = folder + "/" + name + ".pdf";
            auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " +
                                            format + " " + fixtures::shellQuote(pdf) + " -o " +
                                            fixtures::shellQuote(folder));
            ASSERT_TRUE(run.ok()) << run.output;
            auto text = fixtures::runPython(
                textOf, {folder + "/" + name + "." + format, folder + "/text_of.py"});
            ASSERT_TRUE(text.ok()) << text.output;
            if (expected.empty()) {
                expected = text.output;
                EXPECT_NE(expected.find(line), std::string::npos) << expected;
            }
            EXPECT_EQ(text.output, expected);
        }
    }
}
