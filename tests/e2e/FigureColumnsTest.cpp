// A table's figure columns stay whole sheet columns, each under its heading,
// when some rows take one more or one fewer cell than the others (a label of
// two strings, an empty cell, no heading over the labels) and the page holds
// a line of text across the table, drawn in several runs, one of them a few
// points right of a figure column's left edge.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The table: Helvetica 9, rows 14 pt apart, figure columns at these left edges.
constexpr double kSize = 9, kLabels = 72, kTop = 700, kPitch = 14;
const double kColumns[] = {200, 260, 320, 380};
const char* const kHeadings[] = {"North", "South", "East", "West"};
const struct {
    const char* label;
    const char* figures[4];
} kRows[] = {{"Alpha", {"10.1", "10.3", "10.5", "10.7"}},
             {"Basin", {"11.2", "12.4", "13.6", "14.8"}},
             {"Canyon", {"16.1", "16.3", "16.5", "16.7"}},
             {"Delta", {"21.5", "22.7", "23.9", "25.1"}}};

// How rows come to take a different number of cells.
enum class Off {
    TwoStrings, // a version in Courier after one label, a citation in a link colour after another
    EmptyCell,  // the first row lacks its first figure
    NoCorner,   // nothing over the labels in the heading row
};
enum class Line { None, Below, Above };
enum class Runs { Colours, Words, One };

struct Case {
    Off off;
    Line line;
    Runs runs;
    int column;    // the figure column (1-based) the line's comma starts next to
    double offset; // how far right of that column's left edge it starts
    bool oneStringLabels = false;
};

double width(const std::string& s, double spacing) {
    double w = 0;
    for (char c : s)
        w += fixtures::helveticaAdvance(c) * kSize / 1000 + spacing;
    return w;
}

std::string num(double v) {
    return platform::formatFixed(v, 4);
}

std::string show(const std::string& font, double x, double y, const std::string& text,
                 const std::string& colour = "0 0 0", double spacing = 0) {
    return colour + " rg BT /" + font + " " + num(kSize) + " Tf " + num(spacing) + " Tc 1 0 0 1 " +
           num(x) + " " + num(y) + " Tm " + fixtures::pdfLiteral(text) + " Tj ET\n";
}

std::string page(const Case& c) {
    std::string out;
    if (c.off != Off::NoCorner)
        out += show("F1", kLabels, kTop, "Site");
    for (int k = 0; k < 4; ++k)
        out += show("F1", kColumns[k], kTop, kHeadings[k]);
    for (int r = 0; r < 4; ++r) {
        const double y = kTop - kPitch * (r + 1);
        std::string label = kRows[r].label, second, font = "F2", colour = "0 0 0";
        if (c.off == Off::TwoStrings && r == 2)
            second = "[14]", font = "F1", colour = "0 0 0.8";
        if (c.off == Off::TwoStrings && r == 3)
            second = "v2.0";
        if (!second.empty() && c.oneStringLabels) {
            label += " " + second;
            second.clear();
        }
        out += show("F1", kLabels, y, label);
        if (!second.empty())
            out += show(font, kLabels + width(label + " ", 0), y, second, colour);
        for (int k = 0; k < 4; ++k)
            if (!(c.off == Off::EmptyCell && r == 0 && k == 0))
                out += show("F1", kColumns[k], y, kRows[r].figures[k]);
    }
    if (c.line == Line::None)
        return out;
    // A line as wide as the table from the labels' edge, spread by a
    // character spacing so that the comma starts where the case asks.
    const std::string first =
        c.column == 2 ? "Results follow the protocol of (Lee et al."
                      : "All results of the four sites follow the protocol of (Lee et al.";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {first, "0 0 0"},
        {",", "0.2 0.25 0.35"},
        {" 2023", "0 0 0.8"},
        {") and report means over five seeds.", "0 0 0"}};
    const double comma = kColumns[c.column - 1] + c.offset;
    const double spacing = (comma - kLabels - width(first, 0)) / static_cast<double>(first.size());
    const double y = c.line == Line::Below ? kTop - 4 * kPitch - 20 : kTop + 20;
    double x = kLabels;
    if (c.runs == Runs::One) {
        std::string all;
        for (const auto& p : parts)
            all += p.first;
        return out + show("F1", x, y, all, "0 0 0", spacing);
    }
    for (const auto& [text, colour] : parts) {
        if (c.runs == Runs::Colours) {
            out += show("F1", x, y, text, colour, spacing);
            x += width(text, spacing);
            continue;
        }
        // Every word a string of its own, at its place in the line.
        size_t from = 0;
        while (from <= text.size()) {
            size_t end = text.find(' ', from);
            if (end == std::string::npos)
                end = text.size();
            const std::string word = text.substr(from, end - from);
            if (!word.empty())
                out += show("F1", x, y, word, colour, spacing);
            x += width(word, spacing);
            if (end < text.size())
                x += width(" ", spacing);
            from = end + 1;
        }
    }
    return out;
}

std::string describe(const Case& c) {
    const char* off[] = {"two-string labels", "an empty cell", "no heading over the labels"};
    const char* line[] = {"no line", "line below", "line above"};
    const char* runs[] = {"colour runs", "word runs", "one run"};
    return std::string(off[static_cast<int>(c.off)]) + (c.oneStringLabels ? " (one string)" : "") +
           ", " + line[static_cast<int>(c.line)] + ", " + runs[static_cast<int>(c.runs)] +
           ", comma " + num(c.offset) + " pt from figure column " + std::to_string(c.column);
}

TEST(FigureColumns, EachFigureColumnIsOneSheetColumnUnderItsHeading) {
    std::vector<Case> cases;
    for (Off off : {Off::TwoStrings, Off::EmptyCell, Off::NoCorner}) {
        for (Line line : {Line::Below, Line::Above})
            for (Runs runs : {Runs::Colours, Runs::Words})
                for (int column : {2, 3})
                    for (double offset : {-6.0, -2.0, 2.0, 6.0, 12.0})
                        cases.push_back({off, line, runs, column, offset});
        // Guards: no line; the line as one run.
        cases.push_back({off, Line::None, Runs::Colours, 2, 2});
        for (Line line : {Line::Below, Line::Above})
            for (double offset : {2.0, 12.0})
                cases.push_back({off, line, Runs::One, 2, offset});
    }
    // Guard: every label one string.
    for (Line line : {Line::Below, Line::Above})
        for (Runs runs : {Runs::Colours, Runs::Words})
            cases.push_back({Off::TwoStrings, line, runs, 2, 6, true});

    const std::string folder = fixtures::makeTestFolder("e2e-figure-columns");
    fixtures::PdfBuilder b;
    const std::string resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " /F2 " +
                                  b.addStandardFont("Courier") + " >> >>";
    for (const Case& c : cases) {
        fixtures::PageSpec spec;
        spec.content = page(c);
        spec.resources = resources;
        b.addPage(spec);
    }
    const std::string pdf = b.writeTo(folder + "/figures.pdf");
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, "xlsx");
    ASSERT_TRUE(run.ok()) << run.output;
    // Every cell as "column<TAB>text" (numbers as Python prints them), a line
    // "--" after each sheet.
    auto read = fixtures::runPython(R"(
import sys, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print("%d\t%s" % (c.column, c.value))
    print("--")
)",
                                    {folder + "/figures.xlsx"});
    ASSERT_TRUE(read.ok()) << read.output;
    std::vector<std::map<std::string, std::set<int>>> sheets(1);
    size_t from = 0;
    for (size_t end; (end = read.output.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = read.output.substr(from, end - from);
        const size_t tab = line.find('\t');
        if (line == "--")
            sheets.emplace_back();
        else if (tab != std::string::npos)
            sheets.back()[line.substr(tab + 1)].insert(std::stoi(line.substr(0, tab)));
    }
    sheets.pop_back();
    ASSERT_EQ(sheets.size(), cases.size());

    for (size_t p = 0; p < cases.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1) + ": " + describe(cases[p]));
        const auto& cells = sheets[p];
        for (int k = 0; k < 4; ++k) {
            std::set<int> columns;
            for (int r = 0; r < 4; ++r) {
                if (cases[p].off == Off::EmptyCell && r == 0 && k == 0)
                    continue;
                auto at = cells.find(kRows[r].figures[k]);
                ASSERT_NE(at, cells.end()) << kRows[r].figures[k] << " is in no cell of its own";
                columns.insert(at->second.begin(), at->second.end());
            }
            auto heading = cells.find(kHeadings[k]);
            ASSERT_NE(heading, cells.end()) << kHeadings[k];
            EXPECT_EQ(columns.size(), 1u) << kHeadings[k] << "'s figures in several sheet columns";
            EXPECT_EQ(heading->second, std::set<int>{*columns.begin()})
                << kHeadings[k] << " stands over none of its figures";
        }
    }
}

} // namespace
