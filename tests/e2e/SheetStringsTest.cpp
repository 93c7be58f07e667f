// Pieces of text that belong to one string on the page, seen through both
// spreadsheet formats: a raised footnote marker that touches the end of its
// word, a subscript lowered or set smaller after its word, a display figure
// tracked out glyph by glyph, and an OCR layer that places every glyph by a
// matrix of its own, each stretched to the width of the scanned glyph under
// it. Text columns set apart by gaps stay apart.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Every row of the workbook's sheets, or of the page files of the csv
// folder: its cells left to right, a number as "#value", joined by "|", a
// line "--" before each sheet after the first.
const char* kRows = R"(
import csv, glob, os, sys
out = []
if sys.argv[1].endswith(".xlsx"):
    import openpyxl
    for i, ws in enumerate(openpyxl.load_workbook(sys.argv[1]).worksheets):
        if i:
            out.append("--")
        for row in ws.iter_rows():
            cells = [c.value for c in row if c.value is not None]
            if cells:
                out.append("|".join(v if isinstance(v, str) else "#%r" % v for v in cells))
else:
    files = sorted(glob.glob(os.path.join(sys.argv[1], "*.csv")))
    for i, f in enumerate(files):
        if i:
            out.append("--")
        for line in csv.reader(open(f, encoding="utf-16", newline=""), delimiter="\t"):
            cells = [c for c in line if c]
            if cells:
                out.append("|".join(cells))
print("\n".join(out))
)";

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

std::string show(const std::string& font, double size, double x, double y,
                 const std::string& text) {
    return "BT /" + font + " " + num(size) + " Tf " + num(x) + " " + num(y) + " Td (" + text +
           ") Tj ET\n";
}

// Rows of the sheet written for `pdf` in `format`; fails the test when the
// conversion or the reading fails.
std::string rowsOf(const std::string& pdf, const std::string& folder, const std::string& format) {
    const std::string& out = folder;
    auto run = fixtures::runCommand("HOME=" + fixtures::shellQuote(folder) + " " +
                                    fixtures::shellQuote(kCorvala) + " convert " +
                                    fixtures::shellQuote(pdf) + " -f " + format + " -o " +
                                    fixtures::shellQuote(out));
    EXPECT_TRUE(run.ok()) << run.output;
    const std::string stem = pdf.substr(pdf.rfind('/') + 1, pdf.size() - pdf.rfind('/') - 5);
    auto rows = fixtures::runPython(kRows, {out + "/" + stem + "." + format});
    EXPECT_TRUE(rows.ok()) << rows.output;
    return rows.output;
}

TEST(SheetStrings, RaisedMarkerTouchingAWordStaysInItsCellAsText) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-markers");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /F1 " + font + " >> >>";
    // Helvetica at 10 pt: "Others" is 30.01 wide, "period" 27.79; "Income
    // for the period" ends at 60 + 94.49. The markers, at 6 pt, stand 4 pt
    // above the baseline from the end of their word.
    spec.content = show("F1", 10, 60, 700, "Item") + show("F1", 10, 200, 700, "2023") +
                   show("F1", 10, 300, 700, "Others") + show("F1", 6, 330.01, 704, "\\(1\\)") +
                   show("F1", 10, 60, 686, "Sales") + show("F1", 10, 200, 686, "1,200") +
                   show("F1", 10, 300, 686, "340") +
                   show("F1", 10, 60, 660, "Income for the period") +
                   show("F1", 6, 154.49, 664, "1") + show("F1", 10, 200, 660, "450") +
                   show("F1", 10, 300, 660, "520") + show("F1", 10, 60, 646, "Tax") +
                   show("F1", 10, 200, 646, "30") + show("F1", 10, 300, 646, "40");
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/markers.pdf");

    EXPECT_EQ(rowsOf(pdf, folder, "xlsx"), "Item|#2023|Others(1)\n"
                                           "Sales|#1200|#340\n"
                                           "Income for the period1|#450|#520\n"
                                           "Tax|#30|#40\n");
    EXPECT_EQ(rowsOf(pdf, folder, "csv"), "Item|2023|Others(1)\n"
                                          "Sales|1,200|340\n"
                                          "Income for the period1|450|520\n"
                                          "Tax|30|40\n");
}

// Helvetica's advance widths (per mille of the em) of the characters the
// fixtures below draw; digits, "a", "e", "h" and "n" are 556.
double helveticaWidth(const std::string& text, double size) {
    double w = 0;
    for (char c : text) {
        switch (c) {
        case ' ': case ',': case '.': case 't': w += 278; break;
        case 'i': w += 222; break;
        case 'r': case '(': case ')': w += 333; break;
        case '~': case '=': w += 584; break;
        case 'F': w += 611; break;
        case 'S': w += 667; break;
        case 'N': case 'w': w += 722; break;
        case 'O': w += 778; break;
        case 'M': w += 833; break;
        case '%': w += 889; break;
        case 'W': w += 944; break;
        default: w += 556; break;
        }
    }
    return w * size / 1000;
}

// Each piece shown as a text object of its own at the given size, the next
// one its advance plus `gaps[k]` further on (the last gap repeats), as a
// layout program tracks out a display figure.
std::string tracked(const std::vector<std::string>& pieces, double size, double x, double y,
                    const std::vector<double>& gaps) {
    std::string content;
    for (size_t k = 0; k < pieces.size(); ++k) {
        content += show("F1", size, x, y, pieces[k]);
        x += helveticaWidth(pieces[k], size) + gaps[std::min(k, gaps.size() - 1)];
    }
    return content;
}

std::vector<std::string> glyphsOf(const std::string& text) {
    std::vector<std::string> glyphs;
    for (char c : text)
        glyphs.push_back(std::string(1, c));
    return glyphs;
}

TEST(SheetStrings, AFigureTrackedOutGlyphByGlyphIsOneNumber) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-tracked");
    fixtures::PdfBuilder b;
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    // 67,845 at 24 pt, its glyphs 0 to 2.5 pt apart (an eighth of the em is
    // 3 pt); then 4 pt apart, which is no longer one word.
    double y = 740;
    for (double gap : {0.0, 0.5, 1.0, 1.5, 2.5, 4.0}) {
        spec.content += tracked(glyphsOf("67,845"), 24, 72, y, {gap});
        y -= 40;
    }
    // A 45 pt "~70%" drawn as "~7", "0" and "%", 1.9 and 2.85 pt apart.
    y -= 30;
    spec.content += tracked({"~7", "0", "%"}, 45, 72, y, {1.9, 2.85});
    // Letters set 0.7 pt over each other at 23 pt with a word gap of 2.7 pt
    // (under an eighth of the em): letters are no figure, the gap a word's.
    std::string tight;
    double x = 72;
    for (const std::string& word : {std::string("Watt,"), std::string("Wire")}) {
        tight += tracked(glyphsOf(word), 23, x, y - 60, {-0.7});
        x += helveticaWidth(word, 23) - 0.7 * double(word.size() - 1) + 2.7;
    }
    spec.content += tight;
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/tracked.pdf");

    const std::string apart = "6 7 , 8 4 5\n";
    EXPECT_EQ(rowsOf(pdf, folder, "xlsx"),
              "#67845\n#67845\n#67845\n#67845\n#67845\n" + apart + "~70%\nWatt, Wire\n");
    EXPECT_EQ(rowsOf(pdf, folder, "csv"),
              "67,845\n67,845\n67,845\n67,845\n67,845\n" + apart + "~70%\nWatt, Wire\n");
}

TEST(SheetStrings, ASubscriptTouchingItsWordStaysInItsLineAndCell) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-subscripts");
    fixtures::PdfBuilder b;
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    // Subscripts set smaller with a text rise (which places nothing: they
    // stand on the line's baseline), between a line above and one below.
    spec.content =
        show("F1", 10, 72, 702, "The anodic current was measured by a") +
        "BT /F1 10 Tf 72 688 Td (polarization curve in 0.5 M H) Tj /F1 7 Tf -2 Ts (2) Tj "
        "/F1 10 Tf 0 Ts (SO) Tj /F1 7 Tf -2 Ts (4) Tj /F1 10 Tf 0 Ts "
        "( solution in the presence of ES.) Tj ET\n" +
        show("F1", 10, 72, 674, "The results are shown below.");
    // Subscripts lowered 1.4 pt at 5.8 pt, as an office program prints them;
    // an index in brackets, its closing bracket after a digit.
    struct Piece {
        std::string text;
        double size, drop;
    };
    auto line = [&](double y, const std::vector<Piece>& pieces) {
        double x = 72;
        for (const Piece& p : pieces) {
            const std::string escaped = p.text == "(" ? "\\(" : p.text == ")" ? "\\)" : p.text;
            spec.content += show("F1", p.size, x, y - p.drop, escaped);
            x += helveticaWidth(p.text, p.size);
        }
    };
    line(640, {{"in 0.1 M Na", 10, 0},
               {"2", 5.8, 1.4},
               {"SO", 10, 0},
               {"4", 5.8, 1.4},
               {" saturated", 10, 0}});
    line(626, {{"with F", 10, 0},
               {"(", 7, 1.5},
               {"162", 7, 1.5},
               {")", 7, 1.5},
               {" = 25.7", 10, 0}});
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/subscripts.pdf");

    const std::string rows = "The anodic current was measured by a\n"
                             "polarization curve in 0.5 M H2SO4 solution in the presence of ES.\n"
                             "The results are shown below.\n"
                             "in 0.1 M Na2SO4 saturated\n"
                             "with F(162) = 25.7\n";
    EXPECT_EQ(rowsOf(pdf, folder, "xlsx"), rows);
    EXPECT_EQ(rowsOf(pdf, folder, "csv"), rows);
}

TEST(SheetStrings, GlyphsPlacedOneByOneOnALineAreOneString) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-glyphs");
    fixtures::PdfBuilder b;
    // SimSun, not embedded, its GBK codes read through Adobe-GB1; Times for
    // the Latin glyphs, as an OCR engine writes them.
    const std::string simsun = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /SimSun-GBK-EUC-H /Encoding /GBK-EUC-H "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /SimSun "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /DW 1000 "
        "/FontDescriptor << /Type /FontDescriptor /FontName /SimSun /Flags 6 "
        "/FontBBox [-8 -145 1000 859] /ItalicAngle 0 /Ascent 859 /Descent -141 "
        "/CapHeight 859 /StemV 80 >> >>] >>");
    const std::string times = b.addStandardFont("Times-Roman");
    const std::string helvetica = b.addStandardFont("Helvetica");
    // One glyph each: its own q/cm (a horizontal stretch fitting the scan, a
    // fixed vertical one) and its own BT/ET, invisible; neighbours abut,
    // overlap a little or stand a twelfth of an em apart.
    struct Glyph {
        double a, x, y;
        std::string font, size, code;
    };
    const std::vector<Glyph> glyphs = {
        // 关于浙江菲达环 at 17 pt, an 18 pt pitch, overlapping by 0.1 to 0.4.
        {1.03, 187.20, 644.36, "F10", "17", "<b9d8>"},
        {1.10, 204.48, 644.36, "F10", "17", "<d3da>"},
        {1.08, 222.96, 644.36, "F10", "17", "<d5e3>"},
        {1.08, 240.96, 644.36, "F10", "17", "<bdad>"},
        {1.08, 258.96, 644.36, "F10", "17", "<b7c6>"},
        {1.07, 277.20, 644.36, "F10", "17", "<b4ef>"},
        {1.08, 294.96, 644.36, "F10", "17", "<bbb7>"},
        // 2013年5月 at 11 pt, the digits in Times.
        {1.10, 156.00, 600.00, "F11", "11", "(2)"},
        {1.23, 161.76, 600.00, "F11", "11", "(0)"},
        {0.99, 168.48, 600.00, "F11", "11", "(1)"},
        {1.38, 174.00, 600.00, "F11", "11", "(3)"},
        {1.26, 182.88, 600.00, "F10", "11", "<c4ea>"},
        {1.40, 198.00, 600.00, "F11", "11", "(5)"},
        {1.18, 207.12, 600.00, "F10", "11", "<d4c2>"},
    };
    std::string content;
    for (const Glyph& g : glyphs)
        content += "q " + num(g.a) + " 0 0 " + (g.font == "F10" ? "1.46 " : "1.51 ") + num(g.x) +
                   " " + num(g.y) + " cm BT 3 Tr 1 0 0 1 0 0 Tm /" + g.font + " " + g.size +
                   " Tf " + g.code + " Tj ET Q\n";
    fixtures::PageSpec spec;
    spec.content = content;
    spec.mediaBox = {0, 0, 612, 842};
    spec.resources =
        "<< /Font << /F10 " + simsun + " /F11 " + times + " /F1 " + helvetica + " >> >>";
    b.addPage(spec);
    // An ordinary table beside: its columns are a few points apart, its
    // labels in Times and its amounts in Helvetica of one size.
    spec.content = show("F11", 10, 60, 700, "Fees") + show("F1", 10, 84, 700, "1,250") +
                   show("F1", 10, 112, 700, "75") + show("F11", 10, 60, 686, "Rent") +
                   show("F1", 10, 84, 686, "980") + show("F1", 10, 112, 686, "40");
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/glyphs.pdf");

    EXPECT_EQ(rowsOf(pdf, folder, "xlsx"), "关于浙江菲达环\n"
                                           "2013年5月\n"
                                           "--\n"
                                           "Fees|#1250|#75\n"
                                           "Rent|#980|#40\n");
    EXPECT_EQ(rowsOf(pdf, folder, "csv"), "关于浙江菲达环\n"
                                          "2013年5月\n"
                                          "--\n"
                                          "Fees|1,250|75\n"
                                          "Rent|980|40\n");
}

} // namespace
