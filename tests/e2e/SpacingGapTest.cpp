// Word gaps that a producer leaves to the character spacing read as gaps in
// every format: a TeX paper's strings of two glyphs whose spacing is the
// word space after the first (the next string placed at the second glyph's
// own end), and a print driver's glyph per string whose spacing opens the
// gap after a word's last letter. Letter-spaced (tracked) headings and
// kerned text read as one.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    return platform::formatFixed(v, 4);
}

double width(const std::string& s, double size) {
    double w = 0;
    for (char c : s)
        w += fixtures::helveticaAdvance(c) * size / 1000;
    return w;
}

// The text of a converted file with its markup taken out and its blanks
// (a slide writes a wide gap as two spaces) run together; csv cells are
// parted by " | ".
std::string convertedText(const std::string& folder, const std::string& name,
                          const std::string& format) {
    const std::string pdf = folder + "/" + name + ".pdf";
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    const std::string out = folder + "/" + name + "." + format;
    std::string text;
    if (format == "csv") {
        auto page = fixtures::runPython(
            "import sys; print(open(sys.argv[1], encoding='utf-16').read().replace('\\t', ' | '), "
            "end='')",
            {out + "/Table 1.csv"});
        EXPECT_TRUE(page.ok()) << page.output;
        text = page.output;
    } else if (format == "docx" || format == "pptx") {
        const std::string part = format == "docx" ? "word/document.xml" : "ppt/slides/slide1.xml";
        text = fixtures::runCommand("unzip -p " + fixtures::shellQuote(out) + " " + part).output;
        // The writer's indentation between elements is no text; a tab to a
        // stop is a gap a reader sees.
        text = std::regex_replace(text, std::regex(">\\n\\s*<"), "><");
        text = std::regex_replace(text, std::regex("<w:tab/>"), " ");
        // Runs of one line follow each other; paragraphs and lines part.
        text = std::regex_replace(text, std::regex("</(w:p|a:p)>|<a:br/>"), "\n");
    } else {
        text = platform::readFile(out).value_or("");
    }
    text = std::regex_replace(text, std::regex("<[^>]*>"), "");
    text = std::regex_replace(text, std::regex(R"(\\[a-z]+-?[0-9]* ?|[{}])"), "");
    return std::regex_replace(text, std::regex("[ ]+"), " ");
}

const std::vector<std::string> kAllFormats = {"txt", "html", "rtf", "docx", "pptx", "csv"};

struct Expectation {
    std::string text;
    std::vector<std::string> formats;
};

void expectInEveryFormat(const std::string& folder, const std::string& name,
                         const std::vector<Expectation>& expected) {
    for (const std::string& format : kAllFormats) {
        const std::string text = convertedText(folder, name, format);
        for (const Expectation& e : expected) {
            if (std::find(e.formats.begin(), e.formats.end(), format) == e.formats.end())
                continue;
            EXPECT_NE(text.find(e.text), std::string::npos)
                << format << ": \"" << e.text << "\" in\n"
                << text;
        }
    }
}

} // namespace

// TeX set through a PostScript driver: a word broken into strings at any
// letter, a string of two glyphs carrying the word space between them as
// its character spacing, the next string placed by Td at the end of its
// second glyph (its spacing after that glyph is no gap on the page).
TEST(SpacingGap, TwoGlyphStringsWhoseSpacingIsTheWordGap) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-syllables");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    // Each line: (string, character spacing) placed one after the other,
    // the next at the end of the last glyph of the one before.
    auto line = [&](double y, double size,
                    const std::vector<std::pair<std::string, double>>& strings) {
        page.content += "BT /F1 " + num(size) + " Tf 72 " + num(y) + " Td ";
        double at = 0;
        for (const auto& [text, spacing] : strings) {
            page.content += num(spacing) + " Tc " + num(at) + " 0 Td (" + text + ") Tj ";
            at = width(text, size) + spacing * static_cast<double>(text.size() - 1);
        }
        page.content += "ET\n";
    };
    // A word space by spacing (2.78 pt, a space of Helvetica at 10 pt).
    line(700, 10,
         {{"the ", 0}, {"Geometr", 0}, {"yo", 2.78}, {"fW", 2.78}, {"ood", 0}, {"wind", 0}});
    // A wider one at 4.8 pt.
    line(650, 10, {{"the ", 0}, {"Geometr", 0}, {"yo", 4.8}, {"fW", 4.8}, {"ood", 0}, {"wind", 0}});
    line(600, 10, {{"Note: ", 0}, {"ac", 4.79}, {"ertain note", 0}});
    // A title at 20.74 pt, the spacing under a quarter of its em.
    line(540, 20.74, {{"Symmetr", 0}, {"yo", 4.787159}, {"fW", 4.787159}, {"aves", 0.000004}});
    // A paragraph's next line that starts with such a string: the line
    // above shows the spacing opening word gaps, not tracking. Its other
    // strings have a spacing next to none, as TeX sets them.
    const double none = 0.0001;
    line(480, 10,
         {{"the ", none}, {"Geometr", none}, {"yo", 4.8}, {"fW", 4.8}, {"ood", none},
          {"wind", none}});
    line(468, 10, {{"ac", 4.79}, {"ertain tune", none}});
    // A paragraph's first line that starts with such strings, nothing above
    // to tell the spacing from tracking: the string after each tells it,
    // going on from its last glyph. And one glyph whose spacing after it is
    // the word gap, the next string with none.
    line(420, 10, {{"ac", 4.79}, {"ertain note of the", none}});
    line(380, 10, {{"Ia", 4.79}, {"mt", 4.79}, {"he clarinet", none}});
    page.content += "BT /F1 10 Tf 72 340 Td 4.79 Tc (A) Tj 0 Tc (certain flute) Tj ET\n";
    b.addPage(page);
    b.writeTo(folder + "/syllables.pdf");

    const std::vector<std::string> flowing = {"txt", "html", "rtf", "docx", "pptx"};
    expectInEveryFormat(folder, "syllables",
                        {{"the Geometry of Woodwind", kAllFormats},
                         {"Symmetry of Waves", kAllFormats},
                         // Gaps of half an em part a sheet's cells, as gaps
                         // between strings do.
                         {"Note: a certain note", flowing},
                         {"Woodwind\na certain tune", {"txt"}},
                         {"a certain tune", flowing},
                         {"a certain note of the", flowing},
                         {"I am the clarinet", flowing},
                         {"A certain flute", flowing},
                         {"the Geometry of Woodwind\n", {"txt"}}});
    for (const std::string& format : {std::string("txt"), std::string("html")}) {
        const std::string text = convertedText(folder, "syllables", format);
        EXPECT_EQ(text.find("Geometryof"), std::string::npos) << format << "\n" << text;
        for (const char* glued : {"acertain", "Iam", "amthe", "Acertain"})
            EXPECT_EQ(text.find(glued), std::string::npos) << format << "\n" << text;
    }
}

// The same producer with longer strings amid a line: a string of three
// glyphs or more whose spacing is the word gap after each of its glyphs, set
// between strings of no spacing, the next one placed at its last glyph's
// own end ("of a clarinet" as "(o) (fac) (larinet)", Times 9.96 pt in the
// paper it comes from). A string keeping the spacing of a tracked line, and
// a tracked word ending a line, stay whole (below).
TEST(SpacingGap, LongerStringsWhoseSpacingIsTheWordGap) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-longer");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    const struct {
        const char* spaced; // the string set with the word gap as spacing
        const char* reads;
    } cases[] = {
        {"fac", "the sound of a clarinet [3]."},
        {"faBc", "the sound of a B clarinet [3]."},
        {"faBCc", "the sound of a B C clarinet [3]."},
    };
    double y = 700;
    for (const auto& c : cases) {
        // Each string placed at the end of the last glyph of the one before.
        page.content += "BT /F1 9.96 Tf 72 " + num(y) + " Td 0 Tc (the sound ) Tj " +
                        num(width("the sound ", 9.96)) + " 0 Td (o) Tj " +
                        num(width("o", 9.96)) + " 0 Td 2.49 Tc (" + c.spaced + ") Tj " +
                        num(width(c.spaced, 9.96) + 2.49 * double(std::strlen(c.spaced) - 1)) +
                        " 0 Td 0 Tc (larinet [3].) Tj ET\n";
        y -= 14;
    }
    b.addPage(page);
    b.writeTo(folder + "/longer.pdf");
    std::vector<Expectation> expected;
    for (const auto& c : cases)
        expected.push_back({c.reads, kAllFormats});
    expectInEveryFormat(folder, "longer", expected);
}

// A print driver's glyph per string in device units (a text matrix scaled
// to 0.24 pt, positions in whole units), each glyph's character spacing
// making its advance the distance to the next glyph: the last letter of a
// word carries the word gap.
TEST(SpacingGap, GlyphPerStringWhoseSpacingOpensTheGapAfterAWord) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-driver");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    const double size = 42; // 10 pt
    const std::string sentence = "This is an example of widow orphan.";
    page.content = "BT /F1 42 Tf 0.24 0 0 0.24 0 0 Tm 449 3091 Td ";
    double next = 0;
    for (size_t k = 0; k < sentence.size(); ++k) {
        const char c = sentence[k];
        if (c == ' ')
            continue;
        const bool wordEnd = k + 1 < sentence.size() && sentence[k + 1] == ' ';
        const double glyph = fixtures::helveticaAdvance(c) * size / 1000;
        // Letters a fraction of a unit apart, a word gap of about a space.
        const double distance =
            std::round(glyph + (wordEnd ? fixtures::helveticaAdvance(' ') * size / 1000 - 3 : 0.4));
        page.content += num(distance - glyph) + " Tc " + num(next) + " 0 Td <" +
                        std::string(1, "0123456789ABCDEF"[c >> 4]) +
                        std::string(1, "0123456789ABCDEF"[c & 15]) + "> Tj ";
        next = distance;
    }
    page.content += "ET\n";
    b.addPage(page);
    b.writeTo(folder + "/driver.pdf");
    expectInEveryFormat(folder, "driver", {{sentence, kAllFormats}});
}

// Letter-spaced headings and kerned text keep reading as one: a spacing
// over a whole line, one string or many, kerned in pieces by TJ, after an
// unspaced number or glyph by glyph after body text of the same size, or
// under a paragraph whose spacing opens word gaps (where its next line would
// start only when the tracking goes on after the first string).
TEST(SpacingGap, TrackedHeadingsAndKernedTextReadAsBefore) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-tracked");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    page.content =
        "BT /F1 14 Tf 72 720 Td 3 Tc (CHAPTER ONE) Tj ET\n"
        "BT /F1 14 Tf 72 680 Td 3 Tc [(AV) 60 (ENUE OF TH) 20 (E ST) 40 (AR)] TJ ET\n"
        "BT /F1 14 Tf 72 640 Td 0 Tc (1. ) Tj 3 Tc (INTRODUCTION) Tj ET\n"
        "BT /F1 14 Tf 72 600 Td 0 Tc (Body text in the same size) Tj 0 -20 Td 2.5 Tc "
        "(C) Tj (H) Tj (A) Tj (P) Tj (T) Tj (E) Tj (R) Tj ( ) Tj (T) Tj (W) Tj (O) Tj ET\n"
        "BT /F1 14 Tf 72 520 Td 0 Tc (Body ) Tj 3 Tc [(TO) 30 (KYO)] TJ ET\n"
        "BT /F1 14 Tf 72 480 Td 3 Tc (IN) Tj ( THE END) Tj ET\n"
        "BT /F1 10 Tf 72 440 Td 0 Tc [(Ke) 30 (rned) -280 (te) 20 (xt) -250 (as) -260 (ever)] TJ "
        "ET\n"
        // Under lines whose spacing opens word gaps (the gap after "s" of
        // "Waves"): a heading further below, and one centred a line below.
        "BT /F1 14 Tf 72 400 Td 0 Tc (Wave) Tj 35.784 0 Td 4.8 Tc (so) Tj 19.584 0 Td 0 Tc "
        "(f the sea) Tj ET\n"
        "BT /F1 14 Tf 72 360 Td 3 Tc (AT) Tj ( THE END) Tj ET\n"
        "BT /F1 14 Tf 72 320 Td 0 Tc (Wave) Tj 35.784 0 Td 4.8 Tc (so) Tj 19.584 0 Td 0 Tc "
        "(f the lake) Tj ET\n"
        "BT /F1 14 Tf 150 303 Td 3 Tc (ON) Tj ( TOP) Tj ET\n"
        "BT /F1 14 Tf 72 260 Td 0 Tc (Wave) Tj 35.784 0 Td 4.8 Tc (so) Tj 19.584 0 Td 0 Tc "
        "(f the wind) Tj ET\n"
        "BT /F1 14 Tf 72 244 Td 3 Tc (UP) Tj ( THE HILL) Tj ET\n"
        // A word tracked at a line's end, and tracking going on over strings
        // amid a line.
        "BT /F1 14 Tf 72 200 Td 0 Tc (Body text ) Tj 3 Tc (TRACKED) Tj ET\n"
        "BT /F1 14 Tf 72 160 Td 0 Tc (Body ) Tj 3 Tc (TRAC) Tj (KED WORDS) Tj ET\n";
    b.addPage(page);
    b.writeTo(folder + "/tracked.pdf");
    expectInEveryFormat(folder, "tracked",
                        {{"CHAPTER ONE", kAllFormats},
                         {"AVENUE OF THE STAR", kAllFormats},
                         {"1. INTRODUCTION", kAllFormats},
                         {"CHAPTER TWO", kAllFormats},
                         {"Body TOKYO", kAllFormats},
                         {"IN THE END", kAllFormats},
                         {"Kerned text as ever", kAllFormats},
                         {"Waves of the sea", kAllFormats},
                         {"AT THE END", kAllFormats},
                         {"ON TOP", kAllFormats},
                         {"Waves of the wind", kAllFormats},
                         {"UP THE HILL", kAllFormats},
                         {"Body text TRACKED", kAllFormats},
                         {"Body TRACKED WORDS", kAllFormats}});
}

// An OCR layer tracks each word's letters but the last by a quarter of a
// space or less and sets the last letter at no spacing (Courier-Bold 12,
// condensed to 72-75 %): the tracking is no word gap at any spacing below
// half a space, visible or invisible, and the spacing of a whole space
// amid untracked strings still is one (Times 9.96, whose space is 2.49 pt).
TEST(SpacingGap, TrackedOcrWordsStayWholeWhileAWholeSpaceOpensAGap) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-ocr");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Courier-Bold") + " /F2 " +
                     b.addStandardFont("Times-Roman") + " >> >>";
    const std::string words[] = {"Located", "in", "Scottsdale", "near", "Navegacion", "and"};
    double y = 760;
    auto line = [&](double tc, int tz, int mode) {
        page.content += "BT " + std::to_string(mode) + " Tr /F1 12 Tf " + std::to_string(tz) +
                        " Tz 1 0 0 1 72 " + num(y) + " Tm ";
        for (const std::string& w : words)
            page.content += num(tc) + " Tc 0.5 Tw (" + (&w == words ? "" : " ") +
                            w.substr(0, w.size() - 1) + ") Tj 0 Tc (" + w.back() + ") Tj ";
        page.content += "ET\n";
        y -= 18;
    };
    for (double tc : {1.2, 1.6, 2.2})
        for (int mode : {0, 3})
            line(tc, 75, mode);
    for (int k = 2; k <= 30; k += 2)
        line(k / 10.0, 72 + k % 4, 3);
    // Each string placed where the one before ends (Times: "the sound " 4111
    // units, o 500, "fac" 1221), as TeX places them.
    const double pt = 9.96 / 1000;
    page.content += "BT /F2 9.96 Tf 100 Tz 72 " + num(y) + " Td 0 Tc (the sound ) Tj " +
                    num(4111 * pt) + " 0 Td (o) Tj " + num(500 * pt) + " 0 Td 2.49 Tc (fac) Tj " +
                    num(1221 * pt + 2 * 2.49) + " 0 Td 0 Tc (larinet [3].) Tj ET\n";
    b.addPage(page);
    b.writeTo(folder + "/ocr.pdf");
    std::string ocrLine;
    for (const std::string& w : words)
        ocrLine += (ocrLine.empty() ? "" : " ") + w;
    const std::vector<std::string> flowing = {"txt", "html", "rtf", "docx", "pptx"};
    expectInEveryFormat(folder, "ocr",
                        {{ocrLine, flowing}, {"the sound of a clarinet [3].", kAllFormats}});
    for (const std::string& format : kAllFormats) {
        const std::string text = convertedText(folder, "ocr", format);
        for (const char* cut : {"S c o t", "N a v e", "i n ", "Locate d", "Scottsdal e"})
            EXPECT_EQ(text.find(cut), std::string::npos) << format << ": " << cut << "\n" << text;
        // All 21 lines read whole in the text file.
        if (format == "txt") {
            size_t lines = 0;
            for (size_t at = text.find(ocrLine); at != std::string::npos;
                 at = text.find(ocrLine, at + 1))
                ++lines;
            EXPECT_EQ(lines, 21u) << text;
        }
    }
}

namespace {

// A simple font dictionary with Helvetica's widths from 32 to 147, the space
// `space` units wide and code 147 (0x93) the "fi" ligature, 500 units.
std::string helveticaWidthsFont(fixtures::PdfBuilder& b, const std::string& baseFont, int space) {
    std::string widths;
    for (int code = 32; code <= 147; ++code) {
        const int w = code == 32    ? space
                      : code == 147 ? 500
                                    : fixtures::helveticaAdvance(static_cast<char>(code));
        widths += std::to_string(w) + " ";
    }
    return b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
                       " /FirstChar 32 /LastChar 147 /Widths [" + widths +
                       "] /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                       "/Differences [147 /fi] >> >>");
}

} // namespace

// A typeset book sets a blank inside words whose advance the character and
// word spacing take away (the word spacing minus the space), or that a TJ
// adjustment takes back: the glyphs on either side touch, and the word reads
// whole. A blank left a fifth of a space or more (0.6 pt and more at 10 pt,
// whose space is 2.78 pt) is a gap, as pdftotext reads it.
TEST(SpacingGap, BlanksWhoseSpacingTakesTheirRoomPartNoWords) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-blanks");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " /F2 " +
                     helveticaWidthsFont(b, "Helvetica-Oblique", 229) + " /F3 " +
                     helveticaWidthsFont(b, "Helvetica-Bold", 217) + " >> >>";
    double y = 740;
    auto line = [&](const std::string& font, const std::string& body) {
        page.content += "BT " + font + " 72 " + num(y) + " Td " + body + " ET\n";
        y -= 20;
    };
    const std::string pieces = "(Pr e) Tj (fa) Tj (ce) Tj 0 Tc 0 Tw ( to the book) Tj";
    line("/F1 10 Tf", "-2.78 Tw " + pieces);           // the blank advances 0
    line("/F1 10 Tf", "-0.12 Tc -2.61 Tw " + pieces);  // 0.05 pt
    line("/F1 10 Tf", "[(Data Typ ) 278 (e and more)] TJ");
    line("/F3 10 Tf", "0.08 Tc -2.22 Tw (T) Tj (yp e) Tj 0 Tc 0 Tw ( names) Tj"); // 0.03 pt
    // An italic title at 14 pt whose space is 229 units: 0.31 pt, the words
    // parted by blanks of their own.
    line("/F2 14 Tf", "-0.448 Tc -2.45 Tw (Fo r) Tj 0 Tw ( ) Tj -2.45 Tw (Leil a) Tj 0 Tw ( ) Tj "
                      "-2.45 Tw (an d) Tj 0 Tw ( ) Tj -2.45 Tw (Me g) Tj 0 Tc 0 Tw");
    // Blanks that keep room: a whole space, 0.6, 0.65 and 1.8 pt.
    line("/F1 10 Tf", "0 Tw (Pr e) Tj (cise) Tj");
    line("/F1 10 Tf", "-2.18 Tw (Pr e) Tj (view) Tj 0 Tw");
    line("/F1 10 Tf", "-0.12 Tc -2.01 Tw (Pr e) Tj (lude) Tj 0 Tc 0 Tw");
    line("/F1 10 Tf", "-0.98 Tw (Pr e) Tj (sent) Tj 0 Tw");
    // A table row of three cells, the middle one a word with such a blank.
    for (const auto& [x, cell] : {std::pair<int, std::string>{72, "(Name) Tj"},
                                  {200, "-2.5 Tw (Func tion) Tj 0 Tw"},
                                  {330, "(Value) Tj"}})
        page.content +=
            "BT /F1 10 Tf " + std::to_string(x) + " " + num(y) + " Td " + cell + " ET\n";
    y -= 20;
    for (const auto& [x, cell] : {std::pair<int, std::string>{72, "(Key)"}, {200, "(Kind)"},
                                  {330, "(Size)"}})
        page.content +=
            "BT /F1 10 Tf " + std::to_string(x) + " " + num(y) + " Td " + cell + " Tj ET\n";
    b.addPage(page);
    b.writeTo(folder + "/blanks.pdf");
    expectInEveryFormat(folder, "blanks",
                        {{"Preface to the book", kAllFormats},
                         {"Data Type and more", kAllFormats},
                         {"Type names", kAllFormats},
                         {"For Leila and Meg", kAllFormats},
                         {"Pr ecise", kAllFormats},
                         {"Pr eview", kAllFormats},
                         {"Pr elude", kAllFormats},
                         {"Pr esent", kAllFormats},
                         {"Name Function Value", {"txt", "html", "rtf"}},
                         {"Name | Function | Value", {"csv"}}});
    for (const std::string& format : kAllFormats) {
        const std::string text = convertedText(folder, "blanks", format);
        for (const char* cut : {"Pr eface", "Typ e", "Fo r", "Leil a", "an d", "Func tion"})
            EXPECT_EQ(text.find(cut), std::string::npos) << format << ": " << cut << "\n" << text;
    }
}

// A word processor restarts its TJ array after each ligature, the next array
// opening with a blank drawn over the ligature's last part, its next glyph
// just past the ligature's end (a font at 1 pt in a text matrix of 11): the
// word reads whole, as it does with the blank as an element of its own. A
// blank that ends a word followed by a gap stays a gap.
TEST(SpacingGap, ABlankThatStartsAStringOverTheGlyphBeforePartsNoWords) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-ligature");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + helveticaWidthsFont(b, "Helvetica", 278) + " >> >>";
    // "o thes", 7 units apart, "e fi": where the ligature ends (text space).
    double ligatureEnd = 7;
    for (char c : std::string("o these "))
        ligatureEnd += fixtures::helveticaAdvance(c);
    ligatureEnd = (ligatureEnd + 500) / 1000;
    auto line = [&](double y, const std::string& first, double next, const std::string& second) {
        page.content += "BT /F1 1 Tf 11 0 0 11 72 " + num(y) + " Tm 0 Tw [(o thes) -7 (e \\223" +
                        first + ")] TJ " + num(next) + " 0 Td [" + second +
                        " 40 (\\(manually or) ( by hand\\))] TJ ET\n";
    };
    const double space = 0.278, past = 0.01 / 11;
    line(700, "", ligatureEnd - space + past, "( elds )");
    line(680, "", ligatureEnd - space + past, "( ) (elds )");
    line(660, " ", ligatureEnd + space, "(elds )");
    b.addPage(page);
    b.writeTo(folder + "/ligature.pdf");
    for (const std::string& format : kAllFormats) {
        // A slide keeps the ligature; the other formats write its letters.
        const std::string text = std::regex_replace(convertedText(folder, "ligature", format),
                                                    std::regex("\uFB01"), "fi");
        size_t whole = 0;
        for (size_t at = text.find("o these fields (manually or by hand)");
             at != std::string::npos; at = text.find("o these fields (manually", at + 1))
            ++whole;
        EXPECT_EQ(whole, 2u) << format << "\n" << text;
        EXPECT_NE(text.find("o these fi elds (manually"), std::string::npos) << format << "\n"
                                                                             << text;
    }
}

// A font without a space glyph (/Widths from the asterisk on, no standard
// metrics behind them) has only its box, up to an em, to guess a space by:
// no measure of a word gap. An author line whose word gaps are the
// character spacing alone, a TJ array pulling each word's letters back
// together, reads in words from a sixth of an em, whatever the box, as it
// does in a font with a space of a quarter em and in a standard font. The
// producer breaks its strings only where it pulls letters together, so a
// string holds every glyph from one word's last letter to the next word's
// first, across a word of one glyph ("(d,a)"); strings of one or two glyphs
// read alike. An OCR layer's words tracked by a tenth of an em in such a
// font, each placed at its box, stay whole.
TEST(SpacingGap, SpacingOpensWordGapsInAFontWithoutASpaceGlyph) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-nospace");
    // A simple font of Helvetica's widths under a name of its own, from
    // `first` on; code 32, when covered, gets `space`.
    auto font = [](fixtures::PdfBuilder& b, int first, int space, int boxWidth) {
        std::string widths;
        for (int code = first; code <= 126; ++code)
            widths +=
                std::to_string(code == 32 ? space : fixtures::helveticaAdvance(char(code))) + " ";
        return b.addObject(
            "<< /Type /Font /Subtype /Type1 /BaseFont /AuthorSans /FirstChar " +
            std::to_string(first) + " /LastChar 126 /Widths [" + widths +
            "] /FontDescriptor << /Type /FontDescriptor /FontName /AuthorSans /Flags 32 "
            "/FontBBox [0 -210 " +
            std::to_string(boxWidth) +
            " 930] /ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718 /StemV 88 >> >>");
    };
    // The author line at 12 pt: each word's letters pulled back to about
    // touching by the array's adjustment, the spacing left standing after a
    // word's last letter. `pairs`: a string ends after every word gap too,
    // so no string holds more than two glyphs.
    const std::vector<std::string> words = {",", "S.",  "Faisal", "Ahmed",
                                            ",", "and", "Avril",  "Mason"};
    auto authorLine = [&](double tcEms, bool pairs) {
        const double tc = tcEms * 12;
        std::string items, string;
        int k = 0;
        for (size_t w = 0; w < words.size(); ++w)
            for (size_t i = 0; i < words[w].size(); ++i) {
                string += words[w][i];
                const bool gap = i + 1 == words[w].size() && w + 1 < words.size();
                if (gap && (!pairs || string.size() < 2))
                    continue;
                items +=
                    "(" + string + ") " +
                    (gap ? "0 " : std::to_string(int(tc / 12 * 1000) - (k++ % 2 ? 5 : 18)) + " ");
                string.clear();
            }
        return num(tc) + " Tc [" + items + "] TJ ";
    };
    const struct {
        const char* font;
        int first, space, boxWidth;
        double tcEms;
    } cases[] = {
        {"no space glyph", 42, 0, 500, 0.25},   {"no space glyph", 42, 0, 800, 0.25},
        {"no space glyph", 42, 0, 995, 0.17},   {"no space glyph", 42, 0, 995, 0.25},
        {"no space glyph", 42, 0, 995, 0.35},   {"no space glyph", 42, 0, 1200, 0.25},
        {"no space glyph", 42, 0, 995, 0.5},    {"no space glyph", 42, 0, 1200, 0.5},
        {"a space of 250", 32, 250, 995, 0.25}, {"a space of 250", 32, 250, 500, 0.25},
        {"a space of 250", 32, 250, 995, 0.5},  {"standard Helvetica", 0, 0, 0, 0.25},
        {"standard Helvetica", 0, 0, 0, 0.5},
    };
    const std::vector<std::string> flowing = {"txt", "html", "rtf", "docx", "pptx"};
    int n = 0;
    for (const auto& c : cases)
        for (const bool pairs : {true, false}) {
            const std::string name = "author" + std::to_string(n++);
            fixtures::PdfBuilder b;
            fixtures::PageSpec page;
            const std::string f1 = c.first == 0 ? b.addStandardFont("Helvetica")
                                                : font(b, c.first, c.space, c.boxWidth);
            page.resources = "<< /Font << /F1 " + f1 + " >> >>";
            page.content = "BT /F1 12 Tf 1 0 0 1 72 700 Tm " + authorLine(c.tcEms, pairs) + "ET\n";
            // The OCR layer: each word at its box, its letters but the last
            // tracked by a tenth of an em, the last at none.
            if (c.first != 0) {
                page.content += "BT /F1 12 Tf ";
                double x = 72;
                for (const std::string w : {"Located", "in", "Scottsdale", "near", "Navegacion"}) {
                    page.content += "1 0 0 1 " + num(x) + " 600 Tm 1.2 Tc (" +
                                    w.substr(0, w.size() - 1) + ") Tj 0 Tc (" + w.back() +
                                    ") Tj ";
                    x += width(w, 12) + 1.2 * double(w.size() - 1) + 3.5;
                }
                page.content += "ET\n";
            }
            b.addPage(page);
            b.writeTo(folder + "/" + name + ".pdf");
            for (const std::string& format : flowing) {
                const std::string text = convertedText(folder, name, format);
                SCOPED_TRACE(std::string(c.font) + ", box " + std::to_string(c.boxWidth) +
                             ", Tc " + num(c.tcEms) + " em, " +
                             (pairs ? "two glyphs a string" : "strings across word gaps") + ", " +
                             format);
                EXPECT_NE(text.find(", S. Faisal Ahmed , and Avril Mason"), std::string::npos)
                    << text;
                if (c.first != 0) {
                    EXPECT_NE(text.find("Located in Scottsdale near Navegacion"),
                              std::string::npos)
                        << text;
                }
            }
        }
    // Guards: a heading tracked by a sixth to a quarter of an em in one
    // array, its font's kerning pairs taking back part of the tracking at
    // each string break, reads whole.
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    page.content = "BT /F1 12 Tf 1 0 0 1 72 700 Tm 1.8 Tc [(W) 80 (A) 80 (TERW) 80 (A) 100 (Y) "
                   "( ROUTES)] TJ 0 -30 Td 2.4 Tc [(W) 80 (A) 80 (TERW) 80 (A) 100 (Y) "
                   "( ROUTES)] TJ 0 -30 Td 3 Tc [(A) 120 (V) 120 (A) 110 (T) 110 (AR TODAY)] TJ ET\n";
    b.addPage(page);
    b.writeTo(folder + "/headings.pdf");
    for (const std::string& format : flowing) {
        const std::string text = convertedText(folder, "headings", format);
        size_t whole = 0;
        for (size_t at = text.find("WATERWAY ROUTES"); at != std::string::npos;
             at = text.find("WATERWAY ROUTES", at + 1))
            ++whole;
        EXPECT_EQ(whole, 2u) << format << "\n" << text;
        EXPECT_NE(text.find("AVATAR TODAY"), std::string::npos) << format << "\n" << text;
    }
}

// A blank inside text tracked tight (Times-Roman 10, its space 2.5 pt) whose
// own advance is cut to 1.17 pt by the word spacing: the tracking has drawn
// the pen back under the glyph before it, so at -0.97 and -1.2 the glyph
// after the blank starts at or within 0.2 pt of that glyph's end: no gap on
// the page, and the word reads whole. Without tracking, or with -0.5, the
// 1.17 and 0.67 pt stay a gap.
TEST(SpacingGap, ABlankUnderTightTrackingPartsNoWord) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-tight");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Times-Roman") + " >> >>";
    const struct {
        double tc;
        const char* shown;
        const char* reads;
    } cases[] = {
        {0, "We b", "We b"},
        {-0.5, "Wo rds", "Wo rds"},
        {-0.97, "Director y", "Directory"},
        {-1.2, "Memor y", "Memory"},
    };
    double y = 700;
    for (const auto& c : cases) {
        page.content += "BT /F1 10 Tf 72 " + num(y) + " Td " + num(c.tc) + " Tc " +
                        num(1.17 - 2.5 - c.tc) + " Tw (" + c.shown + ") Tj ET\n";
        y -= 30;
    }
    b.addPage(page);
    b.writeTo(folder + "/tight.pdf");
    std::vector<Expectation> expected;
    for (const auto& c : cases)
        expected.push_back({c.reads, kAllFormats});
    expectInEveryFormat(folder, "tight", expected);
}

// A word processor's export placing every glyph by its own text matrix,
// scaled to 0.3-1 of the font's 11 pt, each glyph (the blank too) set a
// little into the box of the glyph before it: a blank that shows at least
// half of its width past the letter before is a word gap, however small
// the gap between the letters on either side. Glyphs that touch read as
// before.
TEST(SpacingGap, GlyphByGlyphTextAtASmallSizeKeepsItsBlanks) {
    const std::string folder = fixtures::makeTestFolder("e2e-spacing-glyphs");
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    const struct {
        double scale, overlap;
    } cases[] = {{0.3, 0},    {0.3, 0.2}, {0.49, 0}, {0.49, 0.25}, {0.49, 0.5},
                 {0.7, 0.75}, {0.7, 1},   {1.0, 0},  {1.0, 1}};
    std::vector<Expectation> expected;
    const std::vector<std::string> formats = {"txt", "rtf", "docx", "pptx"};
    double y = 740;
    int suite = 100;
    for (const auto& c : cases) {
        const std::string line = "5966 La Place Court, Suite " + std::to_string(suite++);
        page.content += "BT /F1 11 Tf ";
        double x = 72;
        for (char ch : line) {
            page.content += num(c.scale) + " 0 0 " + num(c.scale) + " " + num(x) + " " + num(y) +
                            " Tm (" + std::string(1, ch) + ") Tj ";
            x += fixtures::helveticaAdvance(ch) * 11 * c.scale / 1000 - c.overlap;
        }
        page.content += "ET\n";
        y -= 24;
        expected.push_back({line, formats});
    }
    b.addPage(page);
    b.writeTo(folder + "/glyphs.pdf");
    for (const std::string& format : formats) {
        const std::string text = convertedText(folder, "glyphs", format);
        for (const Expectation& e : expected)
            EXPECT_NE(text.find(e.text), std::string::npos) << format << ": " << e.text << "\n"
                                                            << text;
    }
}
