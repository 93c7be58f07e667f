// Sheet rows in the order the page shows its lines: lines set solid (their
// pitch equal to their size) at any height on the page, a line closer than
// its own size under a smaller one, and a heading between two table rows
// beside a chart's axis labels. Cells are read with their places ("A1=...").

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <tuple>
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

// Times-Roman's advance of `text` at `size` (the letters, digits, signs,
// blank and stops these pages use).
double times(const std::string& text, double size) {
    static const int lower[26] = {444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778,
                                  500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444};
    double w = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            w += lower[c - 'a'];
        else if (c >= '0' && c <= '9')
            w += 500;
        else if (c == 'L' || c == 'T' || c == 'E')
            w += 611;
        else if (c == 'A' || c == 'X' || c == 'R')
            w += c == 'R' ? 667 : 722;
        else if (c == 'W')
            w += 944;
        else if (c == '=' || c == '+')
            w += 564;
        else
            w += 250; // blank, stop, comma
    }
    return w * size / 1000;
}

// The row of the one cell whose text starts with `prefix`; 0 when none or several.
size_t rowOf(const std::string& sheet, const std::string& prefix) {
    size_t found = 0, count = 0;
    for (size_t from = 0, end; (end = sheet.find('\n', from)) != std::string::npos;
         from = end + 1) {
        const std::string line = sheet.substr(from, end - from);
        for (size_t cell = 0; cell < line.size();) {
            size_t next = line.find(" | ", cell);
            if (next == std::string::npos)
                next = line.size();
            const size_t eq = line.find('=', cell);
            if (eq < next && line.compare(eq + 1, prefix.size(), prefix) == 0) {
                size_t digits = cell;
                while (digits < eq && !std::isdigit(static_cast<unsigned char>(line[digits])))
                    ++digits;
                found = std::stoul(line.substr(digits, eq - digits));
                ++count;
            }
            cell = next + 3;
        }
    }
    return count == 1 ? found : 0;
}

TEST(SheetRowOrder, ALetterRaisedInItsLineChainsNoLines) {
    // Four lines of prose; the third holds a smaller letter raised in it: a
    // degree sign after a figure, or the LaTeX logo's A kerned between its L
    // and T. Its box reaches above the line's top, into the line above where
    // the lines are set close. The second line may end in a subscript, with a
    // formula's number at the right margin.
    struct Page {
        double size, leading, rise;
        bool lowered, logo;
    };
    std::vector<Page> sweep;
    for (double size : {8.0, 10.0, 12.0, 14.0})
        for (double share : {1.0, 1.15, 1.3})
            for (double rise : {2.0, 3.0, 4.0})
                for (bool lowered : {false, true})
                    for (bool logo : {false, true})
                        sweep.push_back({size, share * size, rise, lowered, logo});
    std::vector<std::string> pages;
    for (const Page& p : sweep) {
        const double s = p.size, y = 700, script = 0.7 * s;
        std::string content =
            show("F3", s, 72, y + p.leading, "The method was tested on the standard data sets.");
        double x = 72;
        for (const char* word :
             {"We", "ran", "the", "trials", "with", "one", "budget", "for", "each"}) {
            content += show("F3", s, x, y, word);
            x += times(word, s) + times(" ", s);
        }
        const double end = x - times(" ", s);
        if (p.lowered)
            content +=
                show("F3", script, end + 1.2, y - 0.15 * s, "8") + show("F3", s, 480, y, "(3)");
        const double lower = y - p.leading;
        content += show("F3", s, 72, lower, "cores, which gave a clear gain");
        x = end + 30;
        if (p.logo) {
            content += show("F3", s, x, lower, "L");
            x += times("L", s) - 0.36 * s;
            content += show("F3", script, x, lower + p.rise, "A");
            x += times("A", script) - 0.15 * s;
            content += show("F3", s, x, lower, "TEX");
        } else {
            content += show("F3", s, x, lower, "at 20");
            content += show("F3", script, x + times("at 20", s) + 1.2, lower + p.rise, "o");
        }
        pages.push_back(content +
                        show("F3", s, 72, lower - p.leading, "The next line goes on here."));
    }
    // The TeX page the sweep stands for (Times 9.963 on 11.457, the upper
    // line in 14 strings, its subscript 8 and the raised o 60 pt apart), with
    // the o, without it, without the 8, and with the lines 12.5 apart.
    const struct {
        bool o, eight;
        double leading;
    } tex[] = {
        {true, true, 11.457}, {false, true, 11.457}, {true, false, 11.457}, {true, true, 12.5}};
    for (const auto& t : tex) {
        const double s = 9.963, y = 700, lower = y - t.leading;
        std::string content =
            show("F3", s, 72, y + t.leading, "The method was tested on the standard data sets.");
        double x = 72;
        for (int k = 0; k < 14; ++k) {
            content += show("F3", s, x, y, "word" + std::to_string(k % 10));
            x += times("word0", s) + times(" ", s);
        }
        const double end = x - times(" ", s);
        if (t.eight)
            content += show("F3", 6.974, end + 1.2, y - 1.495, "8");
        content +=
            show("F3", s, 480, y, "(3)") + show("F3", s, 72, lower, "cores, which gave a clear");
        content += show("F3", s, end + 60 - times("at 20", s) - 1.2, lower, "at 20");
        if (t.o)
            content += show("F3", 6.974, end + 60, lower + 3.6, "o");
        pages.push_back(content +
                        show("F3", s, 72, lower - t.leading, "The next line goes on here."));
    }
    const auto sheets = sheetsOf("raised", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    for (size_t k = 0; k < pages.size(); ++k) {
        const std::string& sheet = sheets[k];
        const bool logo = k < sweep.size() && sweep[k].logo;
        const size_t above = rowOf(sheet, "The method"), upper = rowOf(sheet, "We ran");
        const size_t line = rowOf(sheet, "cores"), next = rowOf(sheet, "The next");
        const size_t raised = rowOf(sheet, logo ? "L" : "at 20");
        SCOPED_TRACE(k < sweep.size() ? testing::Message()
                                            << sweep[k].size << " pt on " << sweep[k].leading
                                            << ", raised " << sweep[k].rise
                                            << (sweep[k].lowered ? ", subscript above" : "")
                                            << (logo ? ", logo" : ", degree")
                                      : testing::Message() << "TeX page " << k - sweep.size());
        if (k >= sweep.size())
            EXPECT_NE(rowOf(sheet, "word0"), 0u) << sheet;
        else
            EXPECT_NE(upper, 0u) << sheet;
        const size_t first = k < sweep.size() ? upper : rowOf(sheet, "word0");
        EXPECT_TRUE(above != 0 && above < first && first < line && line < next) << sheet;
        EXPECT_EQ(raised, line) << sheet;
    }
}

TEST(SheetRowOrder, AFigureWithARaisedMarkKeepsItsRow) {
    // A results table in Times: one figure followed at once by a smaller
    // footnote mark, raised. The figure stays beside its label, the mark in a
    // cell of its own after it on the same row.
    const struct {
        double size, markSize, rise;
        size_t column; // the figure's, from 0
    } cases[] = {{8, 5, 3.5, 2}, {8, 5, 2, 2},  {8, 5, 4, 2}, {8, 6, 3.5, 0},
                 {10, 6, 4, 3},  {12, 8, 4, 1}, {14, 9, 4, 2}};
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"Peak 1", {"60", "53", "61", "53"}},
        {"Peak 2", {"58", "51", "60", "52"}},
        {"Peak 3", {"60", "53", "62", "53"}},
        {"Peak 4", {"59", "50", "63", "54"}}};
    std::vector<std::string> pages;
    for (const auto& c : cases) {
        const double pitch = 1.5 * c.size;
        std::string content = show("F3", c.size, 72, 700, "Sample");
        for (size_t k = 0; k < 4; ++k)
            content += show("F3", c.size, 200 + 5 * c.size * static_cast<double>(k), 700,
                            std::string(1, static_cast<char>('A' + k)));
        double y = 700 - pitch;
        for (const auto& [label, figures] : rows) {
            content += show("F3", c.size, 72, y, label);
            for (size_t k = 0; k < figures.size(); ++k) {
                const double x = 200 + 5 * c.size * static_cast<double>(k);
                content += show("F3", c.size, x, y, figures[k]);
                if (label == "Peak 3" && k == c.column)
                    content +=
                        show("F3", c.markSize, x + times(figures[k], c.size), y + c.rise, "d");
            }
            y -= pitch;
        }
        pages.push_back(content);
    }
    // Guards: a superscript in prose and in a formula's line read with their word.
    const std::string prose =
        show("F3", 10, 72, 712, "A line of prose above the line with the mark.") +
        show("F3", 10, 72, 700, "Revenue") + show("F3", 6, 72 + times("Revenue", 10), 704, "2") +
        show("F3", 10, 72 + times("Revenue", 10) + 5.5, 700, "rose by a tenth in the year.") +
        show("F3", 10, 72, 688, "A line of prose below the line with the mark.");
    std::string formula = show("F3", 10, 72, 712, "A line of prose above the formula.");
    double x = 200;
    for (const auto& [text, size, rise] : std::vector<std::tuple<std::string, double, double>>{
             {"E = mc", 10, 0}, {"2", 6, 4}, {" + x", 10, 0}, {"2", 6, 4}}) {
        formula += show("F3", size, x, 700 + rise, text);
        x += times(text, size);
    }
    formula += show("F3", 10, 72, 688, "A line of prose below the formula.");
    pages.push_back(prose);
    pages.push_back(formula);
    const auto sheets = sheetsOf("marked", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(testing::Message()
                     << cases[k].size << " pt, mark " << cases[k].markSize << " pt raised "
                     << cases[k].rise << " after column " << cases[k].column + 1);
        const std::string& sheet = sheets[k];
        EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), 5) << sheet;
        const size_t peak = rowOf(sheet, "Peak 3");
        ASSERT_NE(peak, 0u) << sheet;
        EXPECT_EQ(rowOf(sheet, "d"), peak) << sheet;
        const std::string line = "\n" + sheet;
        const size_t at = line.find("\nA" + std::to_string(peak) + "=Peak 3");
        ASSERT_NE(at, std::string::npos) << sheet;
        const std::string cells = line.substr(at + 1, line.find('\n', at + 1) - at - 1);
        const std::string figure = rows[2].second[cases[k].column];
        EXPECT_NE(cells.find("=" + figure + " | "), std::string::npos) << cells;
        EXPECT_LT(cells.find("=" + figure + " | "), cells.find("=d")) << cells;
    }
    EXPECT_EQ(sheets[std::size(cases)], "A1=A line of prose above the line with the mark.\n"
                                        "A2=Revenue2 rose by a tenth in the year.\n"
                                        "A3=A line of prose below the line with the mark.\n");
    EXPECT_EQ(sheets[std::size(cases) + 1], "A1=A line of prose above the formula.\n"
                                            "A2=E = mc2 + x2\n"
                                            "A3=A line of prose below the formula.\n");
}

TEST(SheetRowOrder, ALineBetweenKeepsTheLinesAroundItApart) {
    // Lines of one size set closer than it: the first and third do not stack
    // into one cell past the second.
    std::vector<std::string> pages;
    const double pitches[] = {7, 8.2, 9, 10, 12.5};
    for (double pitch : pitches)
        pages.push_back(show("F1", 12, 72, 700, "Charlie") +
                        show("F1", 12, 72, 700 - pitch, "Delta") +
                        show("F1", 12, 72, 700 - 2 * pitch, "Echo"));
    const auto sheets = sheetsOf("between", pages);
    ASSERT_EQ(sheets.size(), pages.size());
    for (size_t k = 0; k < pages.size(); ++k)
        EXPECT_EQ(sheets[k], "A1=Charlie\nA2=Delta\nA3=Echo\n")
            << "lines " << pitches[k] << " apart";
}
