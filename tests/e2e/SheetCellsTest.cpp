// What goes into one cell of a sheet and what stays apart, on pages drawn as
// real producers draw them: a register's fields each followed by a blank of
// their own, a display figure drawn in pieces, a currency sign in a font of
// its own kerned into its figure, a tanween drawn before its word, a header
// line over columns of figures, a price table beside a chart, and an office
// program's bordered table and printed sheet.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    return platform::formatFixed(v, 4);
}

std::string show(const std::string& font, double size, double x, double y,
                 const std::string& text) {
    return "BT /" + font + " " + num(size) + " Tf 1 0 0 1 " + num(x) + " " + num(y) + " Tm (" +
           text + ") Tj ET\n";
}

// Courier: every glyph 0.6 em wide.
double courier(const std::string& text, double size) {
    return 0.6 * size * static_cast<double>(text.size());
}

// Helvetica's digits are 0.556 em wide, its comma and space 0.278 em.
double helvetica(const std::string& text, double size) {
    double w = 0;
    for (char c : text)
        w += (c == ',' || c == ' ' ? 0.278 : 0.556) * size;
    return w;
}

// A document of the given pages with Helvetica as /F1, Courier as /F2 and,
// when given, the font `f3` adds as /F3, in a folder of its own; its path.
std::string writePdf(const std::string& name, const std::vector<std::string>& pages,
                     const std::function<std::string(fixtures::PdfBuilder&)>& f3 = nullptr) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-cells-" + name);
    fixtures::PdfBuilder b;
    std::string resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " /F2 " +
                            b.addStandardFont("Courier");
    if (f3)
        resources += " /F3 " + f3(b);
    resources += " >> >>";
    for (const std::string& content : pages) {
        fixtures::PageSpec spec;
        spec.content = content;
        spec.resources = resources;
        b.addPage(spec);
    }
    return b.writeTo(folder + "/" + name + ".pdf");
}

// The PDF converted to `format` beside it; the output's path.
std::string convert(const std::string& pdf, const std::string& format) {
    const std::string folder = pdf.substr(0, pdf.rfind('/'));
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    return pdf.substr(0, pdf.size() - 4) + "." + format;
}

// The document's rows, converted to xlsx.
std::string rowsOf(const std::string& name, const std::vector<std::string>& pages,
                   const std::function<std::string(fixtures::PdfBuilder&)>& f3 = nullptr) {
    auto rows = fixtures::sheetRows(convert(writePdf(name, pages, f3), "xlsx"));
    EXPECT_TRUE(rows.ok()) << rows.output;
    return rows.output;
}

TEST(SheetCells, AFieldAfterItsOwnBlankIsACellOfItsOwn) {
    // A Courier 8 pt register: each field, then a blank drawn as a string of
    // its own, then the next field `gap` after the blank's end; a rule
    // between the columns.
    const struct {
        const char* what;
        bool blank;
        double gap; // after the blank's end, or where it would end
        const char* rows;
    } cases[] = {
        {"0.39 em after the blank", true, 3.1,
         "MATRIC.|NOME\n0001918f|FELIPE ROHAM DE VASCONSELO LIMA\n"},
        {"past two points after the blank", true, 2.2,
         "MATRIC.|NOME\n0001918f|FELIPE ROHAM DE VASCONSELO LIMA\n"},
        // Within two points the table joins pieces of one line, a word
        // space between.
        {"a point and a half after the blank", true, 1.5,
         "MATRIC. NOME\n0001918f FELIPE ROHAM DE VASCONSELO LIMA\n"},
        {"no blank drawn", false, 3.1, "MATRIC.|NOME\n0001918f|FELIPE ROHAM DE VASCONSELO LIMA\n"},
        // Touching the blank's end: one phrase, the blank its word space.
        {"touching the blank", true, 0.5,
         "MATRIC. NOME\n0001918f FELIPE ROHAM DE VASCONSELO LIMA\n"},
    };
    std::vector<std::string> pages;
    std::string expected;
    for (const auto& c : cases) {
        std::string content;
        double y = 700;
        for (const auto& [first, second] :
             std::vector<std::pair<std::string, std::string>>{
                 {"MATRIC.", "NOME"}, {"0001918f", "FELIPE ROHAM DE VASCONSELO LIMA"}}) {
            const double end = 40 + courier(first, 8);
            content += show("F2", 8, 40, y, first);
            if (c.blank)
                content += show("F2", 8, end, y, " ");
            content += show("F2", 8, end + courier(" ", 8) + c.gap, y, second);
            y -= 10;
        }
        content += "0.5 w 83 685 m 83 712 l S\n";
        pages.push_back(content);
        expected += c.rows;
    }
    EXPECT_EQ(rowsOf("register", pages), expected);
}

TEST(SheetCells, AFiguresPiecesJoinWhateverTheirLength) {
    // A 25 pt figure drawn in pieces of one font, each piece `gaps` after the
    // one before (1.12 pt: past the point every piece touches within).
    const struct {
        std::vector<std::string> pieces;
        std::vector<double> gaps;
    } cases[] = {
        {{"7", ",", "9", "2", ",75", "6"}, {0, 0, 0, 1.12, 0}},
        {{"7", ",", "9", "2", ",75", "6"}, {1.12, 1.12, 1.12, 1.12, 1.12}},
        {{"7", ",92", ",75", "6"}, {1.12, 1.12, 1.12}},
        {{"7,9", "2", ",756"}, {1.12, 1.12}},
    };
    std::vector<std::string> pages;
    std::string expected;
    for (const auto& c : cases) {
        std::string content;
        double x = 100;
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            if (k > 0)
                x += c.gaps[k - 1];
            content += show("F1", 25, x, 700, c.pieces[k]);
            x += helvetica(c.pieces[k], 25);
        }
        pages.push_back(content);
        // Grouped in lakhs: text, as the page prints it.
        expected += "7,92,756\n";
    }
    EXPECT_EQ(rowsOf("figure", pages), expected);
}

TEST(SheetCells, ACurrencySignKernedIntoItsFigureStaysLeftOfIt) {
    // A sign drawn as a string of its own in a smaller font of its own (a
    // spacing grave standing for the rupee sign), its figure's box starting
    // `overlap` before the sign's box ends (negative: after it), then a word.
    std::vector<std::string> pages;
    std::string expected;
    for (const double overlap : {0.05, 0.3, 1.0, -0.01}) {
        const double figure = 100 + courier("`", 9) - overlap;
        const double word = figure + helvetica("67845", 10) + 8;
        pages.push_back(show("F2", 9, 100, 700, "`") + show("F1", 10, figure, 700, "67845") +
                        show("F1", 10, word, 700, "crore"));
        expected += "`|#67845|crore\n";
    }
    EXPECT_EQ(rowsOf("currency", pages), expected);
}

// A Type 3 font of Arabic letters (codes A to D), a tanween (M, 2.8 pt wide at
// 12 pt) and a blank, each glyph a box as wide as its advance.
std::string addArabicFont(fixtures::PdfBuilder& b) {
    const std::vector<std::pair<char, std::pair<const char*, int>>> glyphs = {
        {' ', {"0020", 250}}, {'A', {"0627", 300}}, {'B', {"0628", 500}},
        {'C', {"062A", 500}}, {'D', {"0643", 550}}, {'M', {"064B", 233}}};
    std::string procs, differences, cmap, widths;
    for (int code = ' '; code <= 'M'; ++code) {
        int width = 0;
        for (const auto& [c, g] : glyphs)
            if (c == code)
                width = g.second;
        widths += std::to_string(width) + " ";
    }
    static const char* kHex = "0123456789ABCDEF";
    for (const auto& [c, g] : glyphs) {
        const std::string w = std::to_string(g.second);
        const std::string name = "/g" + std::to_string(int(c));
        procs += name + " " + b.addStream("", w + " 0 0 0 " + w + " 700 d1 0 0 " + w + " 700 re f") +
                 " ";
        differences += std::to_string(int(c)) + " " + name + " ";
        cmap += std::string("<") + kHex[c >> 4] + kHex[c & 15] + "> <" + g.first + ">\n";
    }
    const std::string toUnicode = b.addStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
            "1 begincodespacerange <00> <FF> endcodespacerange " +
                std::to_string(glyphs.size()) + " beginbfchar\n" + cmap +
                "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
    return b.addObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                       "[0.001 0 0 0.001 0 0] /CharProcs << " +
                       procs + ">> /Encoding << /Type /Encoding /Differences [" + differences +
                       "] >> /FirstChar 32 /LastChar 77 /Widths [" + widths +
                       "] /ToUnicode " + toUnicode + " /Resources << >> >>");
}

TEST(SheetCells, ATanweenDrawnBeforeItsWordJoinsItThroughABlank) {
    // A 12 pt word drawn glyph by glyph (right to left, as it reads, or left
    // to right), its tanween drawn first, 3.9 pt above the baseline over the
    // leftmost glyph; a blank drawn after the word at its left, touching it,
    // and then another word touching the blank at its left (the line's
    // pieces are taken from the left), or the blank before it, or none.
    const std::string word = "ABACD"; // left to right as the page shows it
    const auto advance = [](char c) {
        return 12.0 * (c == 'A' ? 0.3 : c == 'D' ? 0.55 : c == ' ' ? 0.25 : c == 'M' ? 0.233 : 0.5);
    };
    const auto glyph = [](double x, double y, char c) {
        return "BT /F3 12 Tf 1 0 0 1 " + num(x) + " " + num(y) + " Tm (" + std::string(1, c) +
               ") Tj ET\n";
    };
    std::vector<std::string> pages;
    std::string expected;
    for (const bool rightToLeft : {true, false})
        for (const char* blank : {"after", "after, then a word", "before", "none"}) {
            SCOPED_TRACE(std::string(rightToLeft ? "right to left, " : "left to right, ") +
                         "blank " + blank);
            std::vector<double> xs;
            double x = 200;
            for (char c : word) {
                xs.push_back(x);
                x += advance(c);
            }
            std::string content = glyph(200 + (advance('A') - 2.8) / 2, 703.9, 'M');
            const std::string space = glyph(200 - advance(' '), 700, ' ');
            if (std::string(blank) == "before")
                content += space;
            for (size_t k = 0; k < word.size(); ++k) {
                const size_t i = rightToLeft ? word.size() - 1 - k : k;
                content += glyph(xs[i], 700, word[i]);
            }
            const bool wordAfter = std::string(blank) == "after, then a word";
            if (std::string(blank) == "after" || wordAfter)
                content += space;
            if (wordAfter) { // "بك" right to left, ending where the blank starts
                const double end = 200 - advance(' ');
                content += glyph(end - advance('B'), 700, 'B');
                content += glyph(end - advance('B') - advance('D'), 700, 'D');
            }
            content += show("F1", 10, 100, 650, "Next line");
            pages.push_back(content);
            // The letters in reading order, the tanween after its alif.
            expected += std::string("\u0643\u062A\u0627\u0628\u0627\u064B") +
                        (wordAfter ? " \u0628\u0643" : "") + "\nNext line\n";
        }
    const std::string pdf = writePdf("tanween", pages, addArabicFont);
    auto rows = fixtures::sheetRows(convert(pdf, "xlsx"));
    ASSERT_TRUE(rows.ok()) << rows.output;
    EXPECT_EQ(rows.output, expected);
    // The flowing formats and Word: the word with its mark on every page,
    // no mark alone.
    const std::string marked = "\u0643\u062A\u0627\u0628\u0627\u064B";
    const std::string txt = platform::readFile(convert(pdf, "txt")).value_or("");
    auto docx = fixtures::runPython(
        "import sys, docx\n"
        "for p in docx.Document(sys.argv[1]).paragraphs:\n"
        "    if p.text.strip(): print(p.text.strip())",
        {convert(pdf, "docx")});
    ASSERT_TRUE(docx.ok()) << docx.output;
    for (const std::string& text : {txt, docx.output}) {
        size_t words = 0;
        for (size_t at = text.find(marked); at != std::string::npos; at = text.find(marked, at + 1))
            ++words;
        EXPECT_EQ(words, pages.size()) << text;
        EXPECT_EQ(text.find("\n\u064B"), std::string::npos) << text;
        EXPECT_NE(text.compare(0, 2, "\u064B"), 0) << text;
    }
}

TEST(SheetCells, HeadingsOverColumnsOfFiguresKeepACellEach) {
    // Five Courier headings at 9.96 pt, 8.96 pt apart (as evenly as a
    // stretched line of prose), over rows of figures 32 pt below, or with a
    // group label between; a row label before each row.
    const std::vector<std::string> heads = {"Mixtral-8x22B", "Llama-3-70B", "Qwen1.5-72B",
                                            "Qwen1.5-110B", "Qwen2-72B"};
    std::vector<std::string> pages;
    std::string expected;
    for (const bool label : {false, true}) {
        std::string content;
        std::vector<double> middles;
        double x = 150;
        for (const std::string& h : heads) {
            content += show("F2", 9.96, x, 700, h);
            middles.push_back(x + courier(h, 9.96) / 2);
            x += courier(h, 9.96) + 8.96;
        }
        if (label)
            content += show("F2", 9.96, 160, 688, "Instruction-tuned models, five-shot accuracy");
        std::string rows;
        for (int r = 0; r < 2; ++r) {
            const double y = 668 - 12 * r;
            content += show("F2", 9.96, 60, y, r == 0 ? "MMLU" : "GPQA");
            rows += r == 0 ? "MMLU" : "GPQA";
            for (size_t k = 0; k < heads.size(); ++k) {
                const std::string figure = std::to_string(60 + 3 * k + r) + ".5";
                content += show("F2", 9.96, middles[k] - courier(figure, 9.96) / 2, y, figure);
                rows += "|#" + figure;
            }
            rows += "\n";
        }
        pages.push_back(content);
        expected += "Mixtral-8x22B|Llama-3-70B|Qwen1.5-72B|Qwen1.5-110B|Qwen2-72B\n" +
                    std::string(label ? "Instruction-tuned models, five-shot accuracy\n" : "") +
                    rows;
    }
    EXPECT_EQ(rowsOf("headings", pages), expected);
}

TEST(SheetCells, TableRowsBesideAChartKeepTheirRows) {
    // A price table, rows 12.4 pt apart, its labels 1.8 pt above its figures'
    // baseline, its bids ranges; beside it a chart's axis labels at a pitch
    // of 10.25 pt, falling between the rows. At a smaller size the labels'
    // offset is a larger share of the line's height. With a heading row over
    // the table's one column of ranges, set as its rows are.
    const std::vector<std::string> labels = {"Central Illinois", "Indiana/Ohio", "Iowa",
                                             "Nebraska", "Kansas", "Minnesota"};
    const std::vector<std::pair<double, bool>> cases = {
        {10, false}, {9, false}, {8, false}, {10, true}, {9, true}};
    for (const auto& [size, heading] : cases) {
        SCOPED_TRACE(testing::Message() << size << (heading ? " pt with a heading row" : " pt"));
        std::string content;
        if (heading) {
            content += show("F1", size, 40, 650 + 12.4 + 1.8, "Region") +
                       show("F1", size, 130, 650 + 12.4, "Cash bids");
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            const double y = 650 - 12.4 * static_cast<double>(i);
            const std::string low = std::to_string(30 + i) + ".02",
                              high = std::to_string(31 + i) + ".50";
            content += show("F1", size, 40, y + 1.8, labels[i]) +
                       show("F1", size, 130, y, low + " - " + high);
        }
        for (int k = 0; k < 9; ++k)
            content += show("F1", size, 300, 664.3 - 10.25 * k, std::to_string(36 - k) + ".00");
        content += "0.5 w 330 664 m 330 570 l S 330 570 m 520 570 l S\n";
        const std::string rows = rowsOf("chart", {content});
        if (heading) {
            EXPECT_NE(rows.find("Region|Cash bids|"), std::string::npos) << rows;
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::string row = labels[i] + "|" + std::to_string(30 + i) + ".02 - " +
                                    std::to_string(31 + i) + ".50";
            EXPECT_NE(rows.find(row), std::string::npos) << row << " in\n" << rows;
        }
    }
}

} // namespace

namespace {

// Helvetica's advance of `text` at `size`.
double helveticaText(const std::string& text, double size) {
    double w = 0;
    for (char c : text)
        w += fixtures::helveticaAdvance(c);
    return w * size / 1000;
}

} // namespace

TEST(SheetCells, ARuleBetweenALabelAndItsAmountPartsThem) {
    // A bordered table as an office program prints it: the borders drawn
    // first, a label and its amount in a column set tight to it, a word space
    // apart with the border between them; under it a line of text whose
    // number stands a word space after a word, no border between.
    const double size = 12, y = 700;
    const double label = 58.2, labelEnd = label + helveticaText("Equipment", size);
    const double amount = labelEnd + 4.0, actual = amount + 60;
    std::string content = "0.25 w";
    for (const double x : {56.9, (labelEnd + amount) / 2, actual - 2, actual + 50})
        content += " " + num(x) + " 720 m " + num(x) + " 690 l S";
    content += "\n" + show("F1", size, label, y, "Equipment") +
               show("F1", size, amount, y, "40,000") + show("F1", size, actual, y, "38,900");
    const std::string text = "Revenue rose in";
    content += show("F1", size, label, 660, text) +
               show("F1", size, label + helveticaText(text, size) + 4.0, 660, "2026");
    EXPECT_EQ(rowsOf("bordered", {content}), "Equipment|#40000|#38900\nRevenue rose in 2026\n");
}

TEST(SheetCells, HeadingsOverColumnsOfTextAndFiguresKeepACellEach) {
    // A spreadsheet printed by an office program: headings at 11 pt about
    // 10 pt apart, as evenly as a stretched line of prose, over rows whose
    // first two cells are text and the others figures.
    const double size = 11;
    std::string content = show("F1", size, 57.7, 700, "Region") +
                          show("F1", size, 102.7, 700, "Quarter") +
                          show("F1", size, 149.3, 700, "Units") +
                          show("F1", size, 184.3, 700, "Revenue") +
                          show("F1", size, 245.6, 700, "Margin");
    const std::vector<std::vector<std::string>> rows = {
        {"North", "Q1 2026", "3967", "70237.94", "22.2"},
        {"South", "Q2 2026", "7945", "102960.15", "3.9"},
        {"East", "Q3 2026", "6679", "170854.56", "10.1"}};
    std::string expected = "Region|Quarter|Units|Revenue|Margin\n";
    double y = 687.2;
    for (const auto& row : rows) {
        content += show("F1", size, 57.7, y, row[0]) + show("F1", size, 102.7, y, row[1]);
        // The figures stand flush right in their columns.
        const double rights[] = {182.2, 228.3, 292.5};
        for (size_t k = 0; k < 3; ++k)
            content += show("F1", size, rights[k] - helvetica(row[2 + k], size), y, row[2 + k]);
        expected += row[0] + "|" + row[1] + "|#" + row[2] + "|#" + row[3] + "|#" + row[4] + "\n";
        y -= 12.8;
    }
    EXPECT_EQ(rowsOf("office-headings", {content}), expected);
}
