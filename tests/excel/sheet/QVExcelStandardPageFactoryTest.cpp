// Whole workbooks and tab-separated page files made by the workbook writer
// with the real page models, read back by the package checker, openpyxl,
// Python's csv reader and LibreOffice. Most pages hold runs placed by hand,
// so they are laid out as placed (no table analysis); the standard factory
// itself is used where the analysis gives the same grid.

#include "excel/QVExcelPageFixture.h"

#include "excel/sheet/QVExcelAIOSWriter.h"
#include "excel/sheet/QVExcelPage.h"
#include "excel/sheet/QVExcelStandardPageFactory.h"
#include "excel/workbook/QVExcelWriter.h"
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace excelfixtures;

using Pages = std::vector<std::vector<RunSpec>>;

/// A page whose runs carry their grid positions already.
class PlacedPage : public QVExcelPage {
public:
    using QVExcelPage::QVExcelPage;
    // Lays the runs out at the rows and columns they were given, with none of the table analysis
    // the standard page would run.
    void creatSheet() override { layOutSheet(); }
    // The tab-separated text comes from the same placed grid, so a csv page holds what its sheet
    // would.
    std::optional<std::u16string> creatCSV() override { return csvText(); }
};

// Handed to the writer so every page it opens is a PlacedPage; convert falls back to the plain
// standard factory only when placed is false.
class PlacedPageFactory : public QVExcelStandardPageFactory {
public:
    std::shared_ptr<QVExcelSheetPage> makePage(uint64_t pageNumber,
                                               const std::string& rootFolder) override {
        return std::make_shared<PlacedPage>(pageNumber, rootFolder);
    }
};

// In the one-sheet cases below, formatOption 0 keeps merged ranges and 1 drops them, and addToRow
// stacks pages downward instead of setting them side by side.
struct Options {
    uint64_t formatOption = 0;
    bool allInOneSheet = false;
    bool addToRow = false;
};

class QVExcelStandardPageFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder named after it, so books and work folders of different
        // tests never meet.
        folder_ = fixtures::makeTestFolder(
            "pagefactory-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Work folders go below $TMPDIR: keep them inside the test's folder.
        tmpdir_.emplace(folder_);
        // packetExcelFile is handed this one-page document; the grids themselves come only from
        // the runs passed to convert.
        fixtures::PdfBuilder b;
        b.addTextPage({{72, 720, 12, "x"}});
        document_ = platform::PdfDocument::openFromMemory(b.build(), "doc.pdf");
        // The manager is process-wide; destroying it before and after every test keeps options and
        // state of an earlier test out of this one.
        QVExcelManager::destory();
    }
    void TearDown() override {
        // Ends the $TMPDIR redirection before the next test sets up its own folder.
        tmpdir_.reset();
        QVExcelManager::destory();
    }

    /// Converts one document the way the exporter drives the writer: the
    /// runs of each page go into the writer's current page.
    std::string convert(const std::string& name, QVExcelWriter::Format format, const Pages& pages,
                        Options o = {}, bool placed = true) {
        // Options are built fresh for each conversion and set on the shared manager before reset,
        // so each call sees only its own settings.
        auto options = std::make_shared<QVExcelOptions>();
        options->setExcelFormatOption(o.formatOption);
        options->setAllInOneSheet(o.allInOneSheet);
        options->setAiosAddToRow(o.addToRow);
        QVExcelManager::sharedInstance()->setOptions(options);
        QVExcelManager::reset();
        const std::string output = folder_ + "/" + name;
        std::shared_ptr<QVExcelPageFactory> factory =
            placed ? std::make_shared<PlacedPageFactory>()
                   : std::make_shared<QVExcelStandardPageFactory>();
        // The writer is told how many pages follow; here that always equals pages.size().
        QVExcelWriter writer(output, int64_t(pages.size()), format, factory);
        // A fixed clock keeps the package's timestamps the same from run to run.
        writer.setClock([] { return std::chrono::system_clock::from_time_t(1709647629); });
        // Order of calls: begainWriteDocument once, then a begainWritePage/endWritePage pair per
        // page, then packetExcelFile. Runs are added between a page's begin and end, while it is
        // the writer's current page.
        writer.begainWriteDocument();
        for (const auto& runs : pages) {
            writer.begainWritePage({612, 792});
            // If the factory gave something other than a QVExcelPage, the expectation fails and
            // the runs are skipped, but the page is still ended and the document still packed.
            auto page = std::dynamic_pointer_cast<QVExcelPage>(writer.currentPage());
            EXPECT_TRUE(page);
            if (page)
                addRuns(*page, runs);
            writer.endWritePage();
        }
        EXPECT_TRUE(writer.packetExcelFile(document_.get())) << writer.failureReason();
        // Destroyed right after packing, so a second convert in the same test starts from a new
        // manager; DocumentsOneAfterTheOtherShareNothing relies on this.
        QVExcelManager::destory();
        // For the Csv format this path names a folder of page files rather than a book.
        return output;
    }

    static void expectSound(const std::string& book) {
        // Runs the fixtures' package checker on the book and prints its output when it reports a
        // problem.
        auto check = fixtures::checkPackage(book);
        EXPECT_TRUE(check.ok()) << check.output;
    }

    /// openpyxl's view of every sheet: "Sheet 1!A1=value(type)[format]" lines,
    /// then the merged ranges.
    static std::string read(const std::string& book) {
        // Empty cells are skipped and the default General format is left unprinted, so only filled
        // cells are listed; each sheet's merged ranges are sorted so their order is stable.
        auto r = fixtures::runPython(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            fmt = '' if c.number_format == 'General' else '[' + c.number_format + ']'
            print('%s!%s=%r%s' % (ws.title, c.coordinate, c.value, fmt))
    for m in sorted(str(m) for m in ws.merged_cells.ranges):
        print('%s!merge %s' % (ws.title, m))
)PY",
                                     {book});
        EXPECT_TRUE(r.ok()) << r.output;
        return r.output;
    }

    std::string folder_;
    std::optional<fixtures::TmpdirAt> tmpdir_;
    std::unique_ptr<platform::PdfDocument> document_;
};

// Runs with no row or column land in A1, as the first expected line shows. Page 1 covers grouped,
// parenthesised and percent numbers, two runs sharing one cell, and a run spanning a column. Page
// 2 covers currency signs before and after the number, and a leading zero.
const Pages kReport = {
    {{.text = u"Quarterly report", .columnLength = 1, .size = 16.0, .bold = true},
     {.text = u"Region", .row = 2},
     {.text = u"Revenue", .row = 2, .column = 2},
     {.text = u"North", .row = 3},
     {.text = u"1,234.50", .row = 3, .column = 2},
     {.text = u"South", .row = 4},
     {.text = u"(12)", .row = 4, .column = 2},
     {.text = u"Total", .row = 5, .color = 0xc00000},
     {.text = u"sum", .row = 5},
     {.text = u"12.5%", .row = 5, .column = 2}},
    {{.text = u"Notes"},
     {.text = u"$1,000", .column = 3},
     {.text = u"007", .row = 2},
     {.text = u"5 \u20AC", .row = 2, .column = 3},
     {.text = u"\u00A5300", .row = 3, .column = 3}},
};

// Each text is read as a value: 1,234.50 becomes 1234.5 with #,##0.00, (12) becomes -12 with
// 0;(0), and 12.5% becomes 0.125 with 0.0%, while 007 stays text. "Total" and "sum", both at row 5
// column 1, read as 'Total sum', and columnLength 1 on A1 gives the merge A1:B1.
TEST_F(QVExcelStandardPageFactoryTest, PagesBecomeASoundWorkbook) {
    const std::string book = convert("Report.xlsx", QVExcelWriter::Format::Xlsx, kReport);
    expectSound(book);
    EXPECT_EQ(read(book), "Sheet 1!A1='Quarterly report'\n"
                          "Sheet 1!A2='Region'\n"
                          "Sheet 1!B2='Revenue'\n"
                          "Sheet 1!A3='North'\n"
                          "Sheet 1!B3=1234.5[#,##0.00]\n"
                          "Sheet 1!A4='South'\n"
                          "Sheet 1!B4=-12[0;(0)]\n"
                          "Sheet 1!A5='Total sum'\n"
                          "Sheet 1!B5=0.125[0.0%]\n"
                          "Sheet 1!merge A1:B1\n"
                          "Sheet 2!A1='Notes'\n"
                          "Sheet 2!C1=1000[$#,##0]\n"
                          "Sheet 2!A2='007'\n"
                          "Sheet 2!C2=5[#,##0\\ \u20AC]\n"
                          "Sheet 2!C3=300[\u00A5#,##0]\n");
}

// soffice writes each cell as displayed, so the number formats must give back the page's own text;
// for example, 1234.5 with #,##0.00 shows as 1,234.50.
TEST_F(QVExcelStandardPageFactoryTest, LibreOfficeReadsTheValues) {
    const std::string book = convert("Report.xlsx", QVExcelWriter::Format::Xlsx, kReport);
    const std::string out = folder_ + "/lo";
    // The last filter option token, -1, writes one csv per sheet, named after the book and the
    // sheet; a profile folder inside the test folder keeps the run apart from any user profile.
    auto lo = fixtures::runCommand(
        "cd " + fixtures::shellQuote(folder_) + " && soffice --headless " +
        "-env:UserInstallation=file://" + folder_ + "/lo-profile " +
        "--convert-to 'csv:Text - txt - csv "
        "(StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' " +
        "--outdir " + fixtures::shellQuote(out) + " " + fixtures::shellQuote(book));
    ASSERT_TRUE(lo.ok()) << lo.output;
    // Row 1 ends in an empty field because the merge A1:B1 keeps column B, and a field holding a
    // comma is quoted.
    EXPECT_EQ(platform::readFile(out + "/Report-Sheet 1.csv").value_or("missing"),
              "Quarterly report,\nRegion,Revenue\nNorth,\"1,234.50\"\nSouth,(12)\n"
              "Total sum,12.5%\n");
    // Page 2's empty column B gives the double commas.
    EXPECT_EQ(platform::readFile(out + "/Report-Sheet 2.csv").value_or("missing"),
              "Notes,,\"$1,000\"\n007,,5 \u20AC\n,,\u00A5"
              "300\n");
}

TEST_F(QVExcelStandardPageFactoryTest, AllPagesInOneSheet) {
    // Page 1 has a gap at row 3 (only blank text) and, with merging on, a
    // range reaching into column 3; page 2 is a plain 2 x 2 grid.
    const Pages pages = {
        {{.text = u"a", .columnLength = 2}, {.text = u" ", .row = 3}, {.text = u"b", .row = 4}},
        {{.text = u"c"}, {.text = u"d", .column = 2}, {.text = u"e", .row = 2}},
    };
    struct Case {
        Options options;
        const char* cells;
    };
    const Case cases[] = {
        // Stacked, merging on: page 2 starts below row 4.
        {{0, true, true}, "A1='a'\nA4='b'\nA5='c'\nB5='d'\nA6='e'\nmerge A1:C1\n"},
        // Stacked, merging off: rows closed up, page 2 below row 2.
        {{1, true, true}, "A1='a'\nA2='b'\nA3='c'\nB3='d'\nA4='e'\n"},
        // Side by side, merging on: page 2 starts right of the range's column 3.
        {{0, true, false}, "A1='a'\nD1='c'\nE1='d'\nD2='e'\nA4='b'\nmerge A1:C1\n"},
        // Side by side, merging off: page 2 starts at column 2.
        {{1, true, false}, "A1='a'\nB1='c'\nC1='d'\nA2='b'\nB2='e'\n"},
    };
    // Every case converts into One.xlsx again, and the book is read before the next case
    // overwrites it.
    for (const auto& c : cases) {
        const std::string book = convert("One.xlsx", QVExcelWriter::Format::Xlsx, pages, c.options);
        expectSound(book);
        std::string cells = read(book);
        std::string expected;
        // Prefixes each expected line with the single sheet's name; every line in the case strings
        // ends in a newline, so find always locates one.
        for (std::string_view rest = c.cells; !rest.empty();) {
            size_t end = rest.find('\n');
            expected += "Sheet 1!" + std::string(rest.substr(0, end + 1));
            rest.remove_prefix(end + 1);
        }
        // Streams the two settings that vary, so a failing case can be told apart.
        EXPECT_EQ(cells, expected) << c.options.formatOption << " " << c.options.addToRow;
    }
}

// Two pages of 8,200 filled columns, side by side with merging off, run to 16,400 columns. Excel's
// limit is 16,384, so the first sheet ends full and the other 16,400 - 16,384 = 16 columns go on
// in a second sheet.
TEST_F(QVExcelStandardPageFactoryTest, GridBeyondExcelsColumnsGoesOnInASecondSheet) {
    Pages pages(2);
    for (auto& page : pages)
        for (uint64_t c = 1; c <= 8200; ++c)
            page.push_back({.text = u"7", .column = c});
    // placed is false, so the standard factory's own analysis lays out the single row of runs.
    const std::string book =
        convert("Wide.xlsx", QVExcelWriter::Format::Xlsx, pages, {1, true, false}, false);
    expectSound(book);
    auto r = fixtures::runPython(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, [ws.max_column for ws in wb])
)PY",
                                 {book});
    ASSERT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(r.output, "['Sheet 1', 'Sheet 2'] [16384, 16]\n");
}

// Two books converted one after the other in one test; only the first uses FirstFont and a
// three-decimal number.
TEST_F(QVExcelStandardPageFactoryTest, DocumentsOneAfterTheOtherShareNothing) {
    const std::string first =
        convert("First.xlsx", QVExcelWriter::Format::Xlsx,
                {{{.text = u"alpha", .font = "FirstFont"}, {.text = u"1,234.567", .column = 2}}});
    const std::string second = convert("Second.xlsx", QVExcelWriter::Format::Xlsx,
                                       {{{.text = u"beta", .font = "SecondFont"}}});
    expectSound(first);
    expectSound(second);
    // For each book it prints which font names and whether #,##0.000 appear in styles.xml, how
    // often shared-string index 0 is cited in the sheet, and how many shared strings there are.
    auto r = fixtures::runPython(R"PY(
import sys, zipfile
for book in sys.argv[1:]:
    z = zipfile.ZipFile(book)
    styles = z.read('xl/styles.xml').decode()
    sheet = z.read('xl/worksheets/sheet1.xml').decode()
    print('FirstFont' in styles, 'SecondFont' in styles, '#,##0.000' in styles,
          sheet.count('<v>0</v>'), z.read('xl/sharedStrings.xml').decode().count('<si>'))
)PY",
                                 {first, second});
    ASSERT_TRUE(r.ok()) << r.output;
    // The second book has no trace of the first's font or format, and its one string is again
    // index 0, so styles and the string table start over with each document.
    EXPECT_EQ(r.output, "True False True 1 1\nFalse True False 1 1\n");
}

// Page 2 holds only blank text, and page 3 holds a single run in column 2.
TEST_F(QVExcelStandardPageFactoryTest, TabSeparatedPageFiles) {
    const Pages pages = {
        {{.text = u"Name"},
         {.text = u"1,234.50", .column = 3},
         {.text = u"say \"hi\"", .row = 2, .column = 2},
         {.text = u"a\tb", .row = 3},
         {.text = u"\u6771\u4EAC", .row = 3, .column = 2},
         {.text = u"\u90FD", .row = 3, .column = 2}},
        {{.text = u"   "}},
        {{.text = u"x", .column = 2}},
    };
    // With the Csv format the output path is a folder holding one Table N.csv for each page that
    // has content.
    const std::string out = convert("Pages", QVExcelWriter::Format::Csv, pages);
    EXPECT_TRUE(platform::pathExists(out + "/Table 1.csv"));
    // The all-blank page 2 writes no file, and page 3 keeps its own number in the name.
    EXPECT_FALSE(platform::pathExists(out + "/Table 2.csv"));
    // Each file must start with the UTF-16 little-endian byte order mark. The rest is decoded,
    // split on newlines with the empty piece after the last newline dropped, and parsed as
    // tab-separated.
    auto r = fixtures::runPython(R"PY(
import sys, csv
for path in sys.argv[1:]:
    raw = open(path, 'rb').read()
    print(raw[:2] == b'\xff\xfe', list(csv.reader(raw[2:].decode('utf-16-le').split('\n')[:-1], delimiter='\t')))
)PY",
                                 {out + "/Table 1.csv", out + "/Table 3.csv"});
    ASSERT_TRUE(r.ok()) << r.output;
    // Rows are not padded to the widest row, and a leading empty column gives an empty field. The
    // quotes in say "hi" and the tab inside a\tb survive within one field, and the two runs
    // sharing row 3 column 2 read back as one cell.
    EXPECT_EQ(r.output, "True [['Name', '', '1,234.50'], ['', 'say \"hi\"'], ['a\\tb', "
                        "'\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD']]\n"
                        "True [['', 'x']]\n");
}

} // namespace
