// A string that runs far past the page (10,000 characters of 5-point
// Helvetica set from near its left edge, some 22,800 points long) keeps in
// every format the characters that stand on the page, as a reader of the
// page sees them; the rest of the page's text stays as it was.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Prints the text of a conversion's output (argv[1], its format argv[2]):
// a package's text parts, the UTF-16 page files of csv, a flat file as it is;
// tags and line breaks taken out.
const char* kTextScript = R"(
import glob, re, sys, zipfile
path, fmt = sys.argv[1], sys.argv[2]
if fmt in ('xlsx', 'docx', 'pptx'):
    with zipfile.ZipFile(path) as z:
        part = {'xlsx': 'xl/sharedStrings.xml', 'docx': 'word/document.xml',
                'pptx': 'ppt/slides/slide1.xml'}[fmt]
        text = z.read(part).decode('utf-8')
elif fmt == 'csv':
    text = ''.join(open(f, encoding='utf-16').read() for f in sorted(glob.glob(path + '/*.csv')))
else:
    text = open(path, encoding='utf-8', errors='replace').read()
print(re.sub(r'<[^>]*>|[\r\n]', '', text))
)";

TEST(FarText, AStringRunningFarPastThePageKeepsWhatStandsOnIt) {
    const std::string folder = fixtures::makeTestFolder("far-text");
    fixtures::PdfBuilder b;
    const std::string font = b.addStandardFont("Helvetica");
    std::string letters;
    for (int i = 0; i < 1000; ++i)
        letters += "abcdefghij";
    fixtures::PageSpec page;
    page.resources = "<< /Font << /F1 " + font + " >> >>";
    page.content = "BT /F1 5 Tf 10 700 Td (" + letters +
                   ") Tj ET BT /F1 12 Tf 72 600 Td (Closing words) Tj ET";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/far.pdf");
    for (const char* format : {"xlsx", "csv", "docx", "pptx", "txt", "html", "rtf"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
        ASSERT_TRUE(run.ok()) << run.output;
        auto text = fixtures::runPython(kTextScript, {folder + "/far." + format, format});
        ASSERT_TRUE(text.ok()) << text.output;
        // 10 letters take 22.79 points: 26 of them and a part of the 27th
        // stand on the 612-point page from x = 10.
        const size_t groups = fixtures::occurrences(text.output, "abcdefghij");
        EXPECT_GE(groups, 26u) << text.output;
        EXPECT_LE(groups, 27u) << text.output;
        EXPECT_EQ(fixtures::occurrences(text.output, "Closing words"), 1u) << text.output;
    }
}

} // namespace
