// Lines as the spreadsheet cells hold them: a large line whose last run sits
// a little lower is one row, and the lines of one cell join with a blank.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Converts folder/name.pdf to `format` in the default cell layout; the output's path.
std::string convert(const std::string& folder, const std::string& name, const std::string& format) {
    auto run = fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                    fixtures::shellQuote(folder + "/" + name + ".pdf") + " -o " +
                                    fixtures::shellQuote(folder));
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/" + name + "." + format;
}

// The sheet's rows as openpyxl reads them, and the first page file's lines:
// each row its cells from column A on, tab-separated, empty cells kept.
std::string sheetRows(const std::string& xlsx) {
    auto rows =
        fixtures::runPython("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "for row in ws.iter_rows(values_only=True):\n"
                            "    print('\\t'.join('' if v is None else str(v) for v in row))",
                            {xlsx});
    EXPECT_TRUE(rows.ok()) << rows.output;
    return rows.output;
}

std::string csvPage(const std::string& csvFolder) {
    auto text = fixtures::runPython(
        "import sys; print(open(sys.argv[1], encoding='utf-16').read(), end='')",
        {csvFolder + "/Table 1.csv"});
    EXPECT_TRUE(text.ok()) << text.output;
    return text.output;
}

} // namespace

TEST(CellLines, ALargeLineWithASlightlyLowerLastRunIsOneRow) {
    // A slide's line in two fonts (as a presentation program exports it):
    // the last run sits about a hundredth of the size lower.
    const struct {
        const char* name;
        std::string content;
        const char* row;
    } cases[] = {
        {"116 points, 1.2 lower",
         "BT /B 116 Tf 131 541 Td (BlackRed) Tj ET BT /R 116 Tf 640 539.8 Td (Arial) Tj ET",
         "BlackRed\tArial\n"},
        {"116 points, a red word between, the last 1.16 lower",
         "BT /B 116 Tf 131.19 540.78 Td (Black) Tj ET "
         "1 0 0 rg BT /B 116 Tf 430.19 540.78 Td (Red) Tj ET "
         "0 g BT /R 116 Tf 640.19 539.62 Td (Arial) Tj ET",
         "Black\tRed\tArial\n"},
        {"12 points, 0.12 lower",
         "BT /B 12 Tf 131 541 Td (BlackRed) Tj ET BT /R 12 Tf 200 540.88 Td (Arial) Tj ET",
         "BlackRed\tArial\n"},
    };
    const std::string folder = fixtures::makeTestFolder("e2e-large-line");
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder b;
        fixtures::PageSpec page;
        page.mediaBox = {0, 0, 1920, 1080};
        page.resources = "<< /Font << /B " + b.addStandardFont("Helvetica-Bold") + " /R " +
                         b.addStandardFont("Helvetica") + " >> >>";
        page.content = c.content;
        b.addPage(page);
        const std::string name = "line" + std::to_string(k++);
        b.writeTo(folder + "/" + name + ".pdf");
        EXPECT_EQ(sheetRows(convert(folder, name, "xlsx")), c.row);
        EXPECT_EQ(csvPage(convert(folder, name, "csv")), c.row);
    }
}

TEST(CellLines, TheLinesOfACellJoinWithABlankUnlessAHyphenBreaksAWord) {
    // A ruled table row: a two-line cell beside a one-line cell, the lines
    // of the first 11 points apart at 10 points.
    const struct {
        const char* upper;
        const char* lower;
        const char* cell;
    } cases[] = {
        {"Read &", "Write", "Read & Write"},
        {"DATE", "POSTED", "DATE POSTED"},
        {"Net income /", "(loss)", "Net income / (loss)"},
        {"Total -", "net", "Total - net"},
        // A hyphen after a letter or digit, before one, breaks a word or a
        // compound: kept as drawn, nothing added.
        {"Manage-", "ment", "Manage-ment"},
        {"COVID-", "19", "COVID-19"},
        {"Read & ", "Write", "Read & Write"},
        // Brackets and closing punctuation hold on to their text; a lone
        // sign above or below a line is its sign or charge.
        {"Total (", "net)", "Total (net)"},
        {"Total", ": 4", "Total: 4"},
        // A web or mail address broken at the line's end goes on without one.
        {"Mail help@", "example.org", "Mail help@example.org"},
        {"Mail help@example.org", "Ann Lee", "Mail help@example.org Ann Lee"},
        {"See https://", "www.example.org", "See https://www.example.org"},
        {"See https:", "//example.org/a", "See https://example.org/a"},
        {"See https://example.org.", "Next", "See https://example.org. Next"},
    };
    const std::string folder = fixtures::makeTestFolder("e2e-cell-lines");
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        fixtures::PdfBuilder b;
        fixtures::PageSpec page;
        page.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
        auto literal = [](std::string text) {
            for (size_t at = text.find_first_of("()"); at != std::string::npos;
                 at = text.find_first_of("()", at + 2))
                text.insert(at, "\\");
            return "(" + text + ")";
        };
        page.content = "0.5 w 72 600 m 400 600 l S 72 560 m 400 560 l S 72 560 m 72 600 l S "
                       "200 560 m 200 600 l S 400 560 m 400 600 l S "
                       "BT /F1 10 Tf 80 588 Td " +
                       literal(c.upper) + " Tj ET BT /F1 10 Tf 80 577 Td " + literal(c.lower) +
                       " Tj ET BT /F1 10 Tf 210 583 Td (Access) Tj ET";
        b.addPage(page);
        const std::string name = "cell" + std::to_string(k++);
        b.writeTo(folder + "/" + name + ".pdf");
        const std::string row = std::string(c.cell) + "\tAccess\n";
        EXPECT_EQ(sheetRows(convert(folder, name, "xlsx")), row);
        EXPECT_EQ(csvPage(convert(folder, name, "csv")), row);
    }
}
