// Damaged page content loses only what the damage took, in every format: the
// lines before a break in Flate data (a page's or a form's), a stream whose
// /Length refers to itself, the text after an operand nested too deep, strings
// shown after a font entry that gives no font. A page whose content broke off
// is told so, never as a scanned image; a file cut while it converts fails the
// pages it lost.

#include "converter/QVPDFConverter.h"
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The output's text on one line: a package's text parts, the page files of
// csv, an html, rtf or txt file.
const char* kText = R"(
import sys, re, zipfile, glob
path = sys.argv[1]
if path.endswith('.csv'):
    text = ' '.join(open(f, encoding='utf-16').read() for f in sorted(glob.glob(path + '/*.csv')))
elif path.endswith(('.docx', '.pptx', '.xlsx')):
    z = zipfile.ZipFile(path)
    parts = [n for n in z.namelist() if re.match(
        r'(word/document|ppt/slides/slide\d+|xl/sharedStrings)\.xml$', n)]
    text = ' '.join(re.sub(r'<[^>]+>', ' ', z.read(n).decode()) for n in parts)
else:
    text = re.sub(r'<[^>]+>', ' ', open(path, encoding='utf-8').read())
print(' '.join(text.split()))
)";

std::string lines(size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += "BT /F1 10 Tf 50 " + std::to_string(750 - i * 12) + " Td (Line " +
             std::to_string(i + 1) + " of the text) Tj ET\n";
    return s;
}

std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Pages of damaged content: each page is object 10 + i with its content
// object 30 + i; the fonts and forms are objects 3 to 9.
std::string damagedPages() {
    const std::string deep = std::string(65, '[') + "1" + std::string(65, ']');
    const std::vector<std::string> contents = {
        // 1: Flate data that breaks off after 30 of 50 lines.
        stream("/Filter /FlateDecode", fixtures::flateEncodeDamagedAfter(lines(0, 30), lines(30, 50))),
        // 2: /Length refers to the stream itself.
        "<< /Length 31 0 R >>\nstream\nBT /F1 12 Tf 72 700 Td (Its own length) Tj ET\nendstream",
        // 3: an operand nested too deep, then text.
        stream("", "BT /F1 12 Tf 72 700 Td (Before the deep operand) Tj ET " + deep +
                       " pop BT /F1 12 Tf 72 680 Td (After the deep operand) Tj ET"),
        // 4: font entries that give no font.
        stream("", "BT /F1 12 Tf 72 700 Td (A good font) Tj ET BT /F2 12 Tf 72 680 Td (After a "
                   "font without subtype) Tj ET BT /F3 12 Tf 72 660 Td (After an unknown "
                   "subtype) Tj ET"),
        // 5: a form whose /F1 is no dictionary.
        stream("", "BT /F1 12 Tf 72 700 Td (Text of the page) Tj ET /Fm Do"),
        // 6: nothing at all.
        stream("", ""),
        // 7: Flate data broken before its first line.
        stream("/Filter /FlateDecode", fixtures::flateEncodeDamagedAfter("", lines(0, 5))),
        // 8: a form whose Flate data breaks off.
        stream("", "/Fb Do"),
    };
    std::map<int, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
        {4, "<< /Type /Font /BaseFont /Helvetica >>"},
        {5, "<< /Type /Font /Subtype /Type9 /BaseFont /Helvetica >>"},
        {6, stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << "
                   "/F1 7 >> >>",
                   "BT /F1 12 Tf 72 600 Td (Text of the form) Tj ET")},
        {8, stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << "
                   "/F1 3 0 R >> >> /Filter /FlateDecode",
                   fixtures::flateEncodeDamagedAfter(
                       "BT /F1 12 Tf 72 600 Td (Form before the damage) Tj ET\n",
                       "BT /F1 12 Tf 72 580 Td (Form after the damage) Tj ET"))}};
    std::string kids;
    for (size_t i = 0; i < contents.size(); ++i) {
        const int page = 10 + static_cast<int>(i), content = 30 + static_cast<int>(i);
        kids += std::to_string(page) + " 0 R ";
        objects[page] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                        "/Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> /XObject << /Fm 6 0 R /Fb 8 0 R >> >> "
                        "/Contents " +
                        std::to_string(content) + " 0 R >>";
        objects[content] = contents[i];
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 std::to_string(contents.size()) + " >>";
    return fixtures::rawPdf(objects);
}

} // namespace

TEST(DamagedContent, EveryFormatKeepsWhatPrecedesTheDamageAndTellsIt) {
    const std::string folder = fixtures::makeTestFolder("e2e-damaged-content");
    const std::string pdf = folder + "/damaged.pdf";
    ASSERT_TRUE(platform::writeNewFile(pdf, damagedPages()));
    const std::string broken = ": its content stream is damaged; the text after the damage is left out";
    const std::string told[] = {"page 1" + broken, "page 7" + broken, "page 8" + broken,
                                "page 6 has no text; it may be a scanned image"};
    const std::string kept[] = {"Line 1 of the text",
                                "Line 30 of the text",
                                "Its own length",
                                "Before the deep operand",
                                "After the deep operand",
                                "After a font without subtype",
                                "After an unknown subtype",
                                "Text of the page",
                                "Text of the form",
                                "Form before the damage"};
    for (const char* format : {"docx", "pptx", "xlsx", "csv", "txt", "html", "rtf"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
        ASSERT_TRUE(run.ok()) << run.output;
        for (const std::string& message : told)
            EXPECT_EQ(fixtures::occurrences(run.output, message), 1u) << message << run.output;
        // No other page is told anything; page 7 is no scan.
        EXPECT_EQ(fixtures::occurrences(run.output, "page "), 4u + 8u) << run.output;
        EXPECT_NE(run.output.find("(8 of 8 pages)"), std::string::npos) << run.output;
        if (std::string(format) == "rtf")
            continue; // its words stand between control words
        auto text = fixtures::runPython(kText, {folder + "/damaged." + format});
        ASSERT_TRUE(text.ok()) << text.output;
        for (const std::string& words : kept)
            EXPECT_NE(text.output.find(words), std::string::npos) << words << "\n" << text.output;
        EXPECT_EQ(text.output.find("Line 31"), std::string::npos) << text.output;
        EXPECT_EQ(text.output.find("Form after"), std::string::npos) << text.output;
    }
}

// The file is cut after it was opened, inside the content of its fourth page:
// the pages whose content it lost fail as pages the document cannot give,
// instead of converting empty; the ones before convert.
TEST(DamagedContent, AFileCutWhileItConvertsFailsThePagesItLost) {
    fixtures::TestFolder folder("e2e-cut-while-converting");
    std::map<int, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}};
    std::string kids;
    constexpr int kPages = 6;
    for (int i = 0; i < kPages; ++i) {
        kids += std::to_string(10 + i) + " 0 R ";
        objects[10 + i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                          "/Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(30 + i) + " 0 R >>";
        // Larger than what the file's reader keeps of it at a time.
        std::string data;
        for (int k = 0; k < 2000; ++k)
            data += "BT /F1 10 Tf 50 700 Td (Page " + std::to_string(i + 1) + ") Tj ET\n";
        objects[30 + i] = stream("", data);
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    const std::string bytes = fixtures::rawPdf(objects);
    const std::string pdf = folder.path() + "/cut.pdf";

    for (const char* format : {"txt", "docx", "xlsx"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(platform::writeFileInPlace(pdf, bytes));
        auto document =
            std::shared_ptr<platform::PdfDocument>(platform::PdfDocument::open(pdf));
        ASSERT_TRUE(document);
        const size_t cut = bytes.find("stream", bytes.find("33 0 obj")) + 100;
        ASSERT_EQ(::truncate(pdf.c_str(), static_cast<off_t>(cut)), 0);

        struct Recorder : QVPDFConverterDelegate {
            std::vector<std::string> events;
            bool ended = false;
            void convertPDFPageIndex(QVPDFConverter&, int64_t p, size_t, size_t) override {
                events.push_back("ok " + std::to_string(p));
            }
            void convertPDFPageIndexFaildWithError(QVPDFConverter&, int64_t p,
                                                   const QVError& e) override {
                events.push_back("fail " + std::to_string(p) + " " + std::to_string(e.code) +
                                 " " + e.failureReason);
            }
            void convertPDFPageIndexWarning(QVPDFConverter&, int64_t p,
                                            const std::string& m) override {
                events.push_back("warn " + std::to_string(p) + " " + m);
            }
            void didEndConversion(QVPDFConverter&, const std::optional<QVError>&) override {
                ended = true;
            }
        } recorder;
        QVPDFConverter converter;
        converter.setDelegate(&recorder);
        converter.handOverDocument(pdf, std::nullopt, document);
        document.reset();
        ASSERT_TRUE(converter.convertPDFAtPath(pdf, std::nullopt, {1, 2, 3, 4, 5, 6}, format,
                                               folder.path() + "/cut." + format, QVPDFOptions()));
        platform::MainQueue::shared().runUntil([&] { return recorder.ended; });
        EXPECT_EQ(recorder.events,
                  (std::vector<std::string>{"ok 1", "ok 2", "ok 3",
                                            "fail 4 401 Can't read the PDF Page.(4)",
                                            "fail 5 401 Can't read the PDF Page.(5)",
                                            "fail 6 401 Can't read the PDF Page.(6)"}));
    }
}
