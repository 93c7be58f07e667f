// Columns of vertical writing (a CMap with /WMode 1), read right to left as
// Japanese is: the spreadsheet lists them as rows in that order, the Word
// document keeps them in a vertical text box, the slide in a shape that
// reads down the page; a level line beside them stays level.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The columns right to left, as UTF-16 code units in hex for UniJIS-UCS2-V.
struct Column {
    std::string hex;
    std::string text;
};
const std::vector<Column> kColumns = {
    {"543E8F29306F732B30673042308B3002", "吾輩は猫である。"},
    {"540D524D306F307E3060712130443002", "名前はまだ無い。"},
    {"7E2666F8304D306E884C", "縦書きの行"},
};

std::string buildFixture(const std::string& folder) {
    fixtures::PdfBuilder b;
    const std::string vertical = b.addObject(
        "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular-UniJIS-UCS2-V /Encoding "
        "/UniJIS-UCS2-V /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont "
        "/KozMinPr6N-Regular /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement "
        "2 >> /FontDescriptor << /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 6 "
        "/FontBBox [-100 -140 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 "
        "/StemV 80 >> >>] >>");
    std::string content;
    double x = 500;
    for (const Column& c : kColumns) {
        content += "BT /F1 14 Tf " + std::to_string(int(x)) + " 760 Td <" + c.hex + "> Tj ET\n";
        x -= 24;
    }
    content += "BT /F2 12 Tf 72 100 Td (A level line) Tj ET";
    fixtures::PageSpec page;
    page.content = content;
    page.resources =
        "<< /Font << /F1 " + vertical + " /F2 " + b.addStandardFont("Helvetica") + " >> >>";
    b.addPage(page);
    return b.writeTo(folder + "/vertical.pdf");
}

std::string convert(const std::string& folder, const std::string& format) {
    auto run = fixtures::convertInFolder(kCorvala, folder + "/vertical.pdf", folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/vertical." + format;
}

// One line per finding, in document order: "cell TEXT" for each cell of a
// workbook row by row; for a Word document "box vertical|level" where a text
// box starts and "p TEXT" for each run's text (the fixture's lines are one
// run each); for a slide "shape ROTATION" and "p TEXT" for each paragraph.
const char* kRead = R"PY(
import sys, zipfile, re
path = sys.argv[1]
if path.endswith('.xlsx'):
    import openpyxl
    for row in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
        for v in row:
            if v is not None:
                print('cell', v)
    sys.exit()
z = zipfile.ZipFile(path)
docx = path.endswith('.docx')
xml = z.read('word/document.xml' if docx else 'ppt/slides/slide1.xml').decode('utf-8')
tokens = r'<v:textbox[^>]*>|<w:t[ >].*?</w:t>' if docx else r'<a:xfrm[^>]*>|<a:p>.*?</a:p>'
for t in re.findall(tokens, xml, re.S):
    if t.startswith('<v:textbox'):
        print('box', 'vertical' if 'layout-flow:vertical' in t else 'level')
    elif t.startswith('<a:xfrm'):
        m = re.search(r'rot="(-?\d+)"', t)
        print('shape', m.group(1) if m else '0')
    else:
        text = ''.join(re.findall(r'<(?:w|a):t[^>]*>([^<]*)<', t)).strip()
        if text:
            print('p', text)
)PY";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Where `line` stands in `all`, or -1.
int indexOf(const std::vector<std::string>& all, const std::string& line) {
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == line)
            return int(i);
    return -1;
}

} // namespace

TEST(VerticalWriting, ColumnsReadRightToLeftDownThePage) {
    fixtures::TestFolder folder("vertical-writing");
    buildFixture(folder.path());
    for (const std::string format : {"xlsx", "docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = convert(folder.path(), format);
        auto check = fixtures::checkPackage(out);
        EXPECT_TRUE(check.ok()) << check.output;
        auto read = fixtures::runPython(kRead, {out});
        ASSERT_TRUE(read.ok()) << read.output;
        const std::vector<std::string> found = lines(read.output);
        // Each column whole and in reading order, the rightmost first.
        const std::string tag = format == "xlsx" ? "cell " : "p ";
        int last = -1;
        for (const Column& c : kColumns) {
            const int at = indexOf(found, tag + c.text);
            EXPECT_GT(at, last) << c.text << " in\n" << read.output;
            last = std::max(last, at);
        }
        EXPECT_NE(indexOf(found, tag + "A level line"), -1) << read.output;
        if (format == "docx") {
            // The columns stand in one vertical text box, before the level line.
            const int box = indexOf(found, "box vertical");
            ASSERT_NE(box, -1) << read.output;
            EXPECT_LT(box, indexOf(found, "p " + kColumns[0].text)) << read.output;
        }
        if (format == "pptx") {
            // A shape turned a quarter holds them.
            const int shape = indexOf(found, "shape 5400000");
            ASSERT_NE(shape, -1) << read.output;
            EXPECT_LT(shape, indexOf(found, "p " + kColumns[0].text)) << read.output;
        }
    }
}
