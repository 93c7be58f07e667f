// Sheet rows in the order the page shows its lines: lines set solid (their
// pitch equal to their size) at any height on the page, a line closer than
// its own size under a smaller one, and a heading between two table rows
// beside a chart's axis labels. Cells are read with their places ("A1=...").

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    return platform::formatFixed(v, 4);
}

// A string shown at (x, y) with the text matrix `size 0 0 size x y`.
std::string showScaled(const std::string& font, double size, double x, double y,
                       const std::string& text) {
    return "BT /" + font + " 1 Tf " + num(size) + " 0 0 " + num(size) + " " + num(x) + " " +
           num(y) + " Tm (" + text + ") Tj ET\n";
}

std::string show(const std::string& font, double size, double x, double y,
                 const std::string& text) {
    return "BT /" + font + " " + num(size) + " Tf 1 0 0 1 " + num(x) + " " + num(y) + " Tm (" +
           text + ") Tj ET\n";
}

// The pages converted to xlsx: each sheet's rows, a sheet a string, each row
// its cells as "A1=text" joined by " | " and ended by a line feed.
std::vector<std::string> sheetsOf(const std::string& name, const std::vector<std::string>& pages) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-row-order-" + name);
    fixtures::PdfBuilder b;
    const std::string resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") +
                                  " /F2 " + b.addStandardFont("Courier") + " /F3 " +
                                  b.addStandardFont("Times-Roman") + " >> >>";
    for (const std::string& content : pages) {
        fixtures::PageSpec spec;
        spec.content = content;
        spec.resources = resources;
        b.addPage(spec);
    }
    const std::string pdf = b.writeTo(folder + "/" + name + ".pdf");
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, "xlsx");
    EXPECT_TRUE(run.ok()) << run.output;
    auto read = fixtures::runPython(R"(
import sys, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    for row in ws.iter_rows():
        cells = ["%s=%s" % (c.coordinate, c.value) for c in row if c.value is not None]
        if cells:
            print(" | ".join(cells))
    print("--")
)",
                                    {folder + "/" + name + ".xlsx"});
    EXPECT_TRUE(read.ok()) << read.output;
    std::vector<std::string> sheets(1);
    size_t from = 0;
    for (size_t end; (end = read.output.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = read.output.substr(from, end - from);
        if (line == "--")
            sheets.emplace_back();
        else
            sheets.back() += line + "\n";
    }
    sheets.pop_back(); // after the last sheet's "--"
    return sheets;
}

// A row of the sheet from column A: its cells' texts, numbers as written.
std::string row(size_t n, const std::vector<std::string>& texts) {
    std::string out;
    for (size_t c = 0; c < texts.size(); ++c)
        out += (c ? " | " : "") + std::string(1, static_cast<char>('A' + c)) + std::to_string(n) +
               "=" + texts[c];
    return out + "\n";
}

TEST(SheetRowOrder, LinesSetSolidAreRowsOfTheirOwnAtEveryHeight) {
    // A line printer's table: Courier 6.96 pt, lines 6.96 pt apart, so each
    // line's top lies exactly on the baseline above, as the page's transform
    // computes it: a few units of the last place either side, by the height.
    const std::vector<std::string> total = {"TOTAL",  "100032", "145160", "98765", "87654",
                                            "76543",  "65432",  "54321",  "43210", "32109",
                                            "21098", "10987",  "99876"};
    const std::vector<std::string> least = {"MIN",  "902",  "2100", "1203", "1304", "1405", "1506",
                                            "1607", "1708", "1809", "1910", "2011", "2112"};
    auto line = [](const std::vector<std::string>& cells) {
        std::string text = cells[0] + std::string(6 - cells[0].size(), ' ');
        for (size_t c = 1; c < cells.size(); ++c)
            text += std::string(9 - cells[c].size(), ' ') + cells[c];
        return text;
    };
    std::vector<double> heights;
    for (int k = 0; k <= 24; ++k)
        heights.push_back(640 + 2.5 * k);
    for (int k = 0; k <= 15; ++k)
        heights.push_back(651 + 0.02 * k);
    std::vector<std::string> pages;
    for (double y : heights)
        pages.push_back(showScaled("F2", 6.96, 54, y, line(total)) +
                        showScaled("F2", 6.96, 54, y - 6.96, line(least)));
    // Six days of twelve monthly figures, from the two heights that split
    // pairs of lines differently.
    std::vector<std::vector<std::string>> days;
    for (int d = 0; d < 6; ++d) {
        days.push_back({std::to_string(d + 1)});
        for (int m = 0; m < 12; ++m)
            days.back().push_back(std::to_string(100 + 37 * d + 11 * m));
    }
    for (double y : {651.04, 651.08}) {
        std::string content;
        for (size_t d = 0; d < days.size(); ++d) {
            std::string text = "  " + days[d][0];
            for (size_t m = 1; m < days[d].size(); ++m)
                text += std::string(8 - days[d][m].size(), ' ') + days[d][m];
            content += showScaled("F2", 6.96, 54, y - 6.96 * static_cast<double>(d), text);
        }
        pages.push_back(content);
    }
    const auto sheets = sheetsOf("solid", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    for (size_t k = 0; k < heights.size(); ++k)
        EXPECT_EQ(sheets[k], row(1, total) + row(2, least)) << "upper baseline at " << heights[k];
    std::string table;
    for (size_t d = 0; d < days.size(); ++d)
        table += row(d + 1, days[d]);
    EXPECT_EQ(sheets[heights.size()], table) << "from 651.04";
    EXPECT_EQ(sheets[heights.size() + 1], table) << "from 651.08";
}

TEST(SheetRowOrder, ALineCloserThanItsSizeUnderASmallerOneFollowsIt) {
    // A form's 6 pt labels, each with its 20 pt value 2 pt to the right and
    // closer below than the value's size: its em box reaches over the
    // label's baseline, or stays a little under it.
    std::vector<std::string> pages;
    for (double g : {-1.0, 3.0, -3.0}) {
        std::string content;
        for (int k = 0; k < 3; ++k) {
            const double x = 40 + 180 * k;
            content += show("F1", 6, x, 700, "Label " + std::to_string(k + 1)) +
                       show("F1", 20, x + 2, 700 - 14.4 + g, "asdfASDF1234");
        }
        pages.push_back(content);
    }
    // Plain TeX's logo, its E lowered, then a line of its own below.
    const std::string logo = "BT /F3 9.963 Tf 1 0 0 1 72 700 Tm (T) Tj 5.534 -1.819 Td (E) Tj "
                             "5.535 1.819 Td (X is a trademark of the AMS.) Tj ET\n";
    pages.push_back(logo + show("F3", 9.963, 72, 688, "Acrobat Reader is a trademark of Adobe."));
    const auto sheets = sheetsOf("closer", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    const std::string labels = row(1, {"Label 1", "Label 2", "Label 3"});
    const std::string values = row(2, {"asdfASDF1234", "asdfASDF1234", "asdfASDF1234"});
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(sheets[k], labels + values) << "page " << k + 1;
    // The logo's line reads before its lowered letter, the next line after.
    const std::string& tex = sheets[3];
    const size_t t = tex.find("=T |"), e = tex.find("=E\n"), x = tex.find("=X is a trademark");
    const size_t next = tex.find("=Acrobat Reader");
    ASSERT_NE(t, std::string::npos) << tex;
    ASSERT_NE(e, std::string::npos) << tex;
    ASSERT_NE(x, std::string::npos) << tex;
    auto rowAt = [&](size_t at) { return std::count(tex.begin(), tex.begin() + at, '\n'); };
    EXPECT_EQ(rowAt(t), rowAt(x)) << "T and X on one row:\n" << tex;
    EXPECT_LT(x, e) << tex;
    EXPECT_LT(e, next) << tex;
}

TEST(SheetRowOrder, AHeadingBetweenRowsBesideAChartIsARowOfItsOwn) {
    // A price table, rows 12.36 pt apart, with a section heading outdented
    // 12.4 pt between two rows, beside a chart's 8 pt axis labels 13.6 pt
    // apart, which chain the three lines into one row group.
    auto page = [](bool axis, bool heading, double axisFrom) {
        std::string content = show("F1", 9, 60, 600, "IL/IN/OH") +
                              show("F1", 9, 200, 600, "30.02 - 31.50");
        const double below = heading ? 600 - 2 * 12.36 : 600 - 12.36;
        if (heading)
            content += show("F1", 9, 60 - 12.4, 600 - 12.36, "Bio Mass (IA/MN/NE/SD/KS/MO/IL)");
        content += show("F1", 9, 60, below, "Cornstalks") +
                   show("F1", 9, 200, below, "28.00 - 29.50");
        const char* marks[] = {"1.20", "1.00", "0.80"};
        if (axis)
            for (int k = 0; k < 3; ++k)
                content += show("F1", 8, 420, axisFrom - 13.6 * k, marks[k]);
        return content;
    };
    const struct {
        bool axis, heading;
        double axisFrom;
    } cases[] = {{true, true, 609}, {true, true, 606}, {true, true, 600},
                 {false, true, 609}, {true, false, 609}};
    std::vector<std::string> pages;
    for (const auto& c : cases)
        pages.push_back(page(c.axis, c.heading, c.axisFrom));
    const auto sheets = sheetsOf("heading", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    for (size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "axis from " << cases[k].axisFrom
                                        << (cases[k].axis ? "" : ", no axis")
                                        << (cases[k].heading ? "" : ", no heading"));
        const std::string& s = sheets[k];
        // One row per line of the table, each holding only its own texts.
        std::vector<std::string> rows;
        for (size_t from = 0, end; (end = s.find('\n', from)) != std::string::npos; from = end + 1)
            rows.push_back(s.substr(from, end - from));
        auto rowWith = [&](const std::string& text) {
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r].find("=" + text) != std::string::npos)
                    return r;
            return rows.size();
        };
        const size_t first = rowWith("IL/IN/OH"), last = rowWith("Cornstalks");
        ASSERT_LT(first, rows.size()) << s;
        ASSERT_LT(last, rows.size()) << s;
        EXPECT_EQ(rowWith("30.02 - 31.50"), first) << s;
        EXPECT_EQ(rowWith("28.00 - 29.50"), last) << s;
        EXPECT_NE(rows[first].find("=IL/IN/OH |"), std::string::npos) << s;
        EXPECT_NE(rows[last].find("=Cornstalks |"), std::string::npos) << s;
        if (cases[k].heading) {
            const size_t between = rowWith("Bio Mass (IA/MN/NE/SD/KS/MO/IL)");
            EXPECT_LT(first, between) << s;
            EXPECT_LT(between, last) << s;
            EXPECT_NE(rows[between].find("=Bio Mass (IA/MN/NE/SD/KS/MO/IL)"), std::string::npos)
                << s;
            EXPECT_EQ(rows[between].find("IL/IN/OH"), std::string::npos) << s;
            EXPECT_EQ(rows[between].find("Cornstalks"), std::string::npos) << s;
        }
    }
}

// The pages converted to csv: each page file's lines, cells joined by " | ".
std::vector<std::string> csvPagesOf(const std::string& name, const std::vector<std::string>& pages) {
    const std::string folder = fixtures::makeTestFolder("e2e-sheet-row-order-" + name);
    fixtures::PdfBuilder b;
    const std::string resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    for (const std::string& content : pages) {
        fixtures::PageSpec spec;
        spec.content = content;
        spec.resources = resources;
        b.addPage(spec);
    }
    const std::string pdf = b.writeTo(folder + "/" + name + ".pdf");
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, "csv");
    EXPECT_TRUE(run.ok()) << run.output;
    std::vector<std::string> out;
    for (size_t k = 1; k <= pages.size(); ++k) {
        auto read = fixtures::runPython(R"(
import sys
for line in open(sys.argv[1], encoding='utf-16').read().splitlines():
    cells = [c for c in line.split('\t') if c]
    if cells:
        print(' | '.join(cells))
)",
                                        {folder + "/" + name + ".csv/Table " + std::to_string(k) +
                                         ".csv"});
        EXPECT_TRUE(read.ok()) << read.output;
        out.push_back(read.output);
    }
    return out;
}

TEST(SheetRowOrder, RowsCloserThanTheirSizeKeepEachFigureBesideItsLabel) {
    // An OCR layer's table: 10 pt words in rows as close as 8 pt, so all its
    // rows chain into one row group. A third column without a heading, or
    // with one empty cell, keeps its figures beside their own labels, at
    // every pitch, and with the figures 0.6 pt off their labels' baseline.
    const struct {
        bool heading;
        int empty;     // the row (from 0) whose third cell is empty; -1: none
        double jitter; // how far the figures stand above their labels
    } kinds[] = {{false, -1, 0}, {true, -1, 0}, {true, 0, 0},   {true, 1, 0},
                 {true, 3, 0},   {true, 1, 0.6}, {false, -1, -0.6}};
    const char* labels[] = {"Apples", "Pears", "Plums", "Figs"};
    const char* counts[] = {"12", "7", "5", "9"};
    const char* weights[] = {"30", "41", "52", "64"};
    std::vector<std::string> pages, expected, names;
    std::vector<std::string> csvExpected;
    for (double pitch : {8.0, 9.5, 10.0, 12.0})
        for (const auto& k : kinds) {
            const int rows = k.heading ? 4 : 3;
            std::string content = show("F1", 10, 72, 700, "Item") + show("F1", 10, 200, 700, "Count");
            std::vector<std::vector<std::string>> cells = {{"Item", "Count"}};
            if (k.heading) {
                content += show("F1", 10, 300, 700, "Weight");
                cells[0].push_back("Weight");
            }
            for (int r = 0; r < rows; ++r) {
                const double y = 700 - pitch * (r + 1);
                content += show("F1", 10, 72, y, labels[r]) +
                           show("F1", 10, 200, y + k.jitter, counts[r]);
                cells.push_back({labels[r], counts[r]});
                if (r != k.empty) {
                    content += show("F1", 10, 300, y + k.jitter, weights[r]);
                    cells.back().push_back(weights[r]);
                }
            }
            std::string sheet, lines;
            for (size_t r = 0; r < cells.size(); ++r) {
                sheet += row(r + 1, cells[r]);
                for (size_t c = 0; c < cells[r].size(); ++c)
                    lines += (c ? " | " : "") + cells[r][c];
                lines += "\n";
            }
            pages.push_back(content);
            expected.push_back(sheet);
            csvExpected.push_back(lines);
            names.push_back("pitch " + num(pitch) + (k.heading ? "" : ", no third heading") +
                            ", empty " + std::to_string(k.empty) + ", jitter " + num(k.jitter));
        }
    const auto sheets = sheetsOf("close", pages);
    const auto csv = csvPagesOf("close-csv", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    ASSERT_EQ(csv.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(sheets[p], expected[p]) << names[p];
        EXPECT_EQ(csv[p], csvExpected[p]) << names[p];
    }
}

} // namespace
