// Page content that is damaged is read as far as it goes and told: Flate data
// that breaks off keeps what inflates before the damage, a stream whose
// /Length refers to itself is read up to its "endstream", and content the file
// lost while being read is told apart from content damaged as it was made.
#include "platform/pdf/PdfDocument.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace platform;

namespace {

std::string lines(size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += "BT /F1 10 Tf 50 " + std::to_string(750 - (i % 60) * 12) + " Td (Line " +
             std::to_string(i + 1) + " of the text) Tj ET\n";
    return s;
}

size_t linesIn(const std::string& content) {
    size_t n = 0;
    for (size_t at = content.find(") Tj"); at != std::string::npos; at = content.find(") Tj", at + 1))
        ++n;
    return n;
}

std::string onePage(const std::string& contentObject, const std::string& more = "") {
    return fixtures::rawPdf(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
         {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " + more +
                 ">>"},
         {4, contentObject}});
}

std::string streamObject(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

} // namespace

TEST(PdfContentDamage, FlateDataThatBreaksOffKeepsWhatCameBeforeTheDamage) {
    struct Case {
        const char* name;
        size_t before, after; ///< lines before and after the damage
        enum { Whole, Corrupt, Cut } damage;
        size_t kept;
        bool told;
    };
    const Case cases[] = {
        {"whole data", 40, 10, Case::Whole, 50, false},
        {"corrupt at the start", 0, 50, Case::Corrupt, 0, true},
        {"corrupt after one line", 1, 49, Case::Corrupt, 1, true},
        {"corrupt at a quarter", 12, 38, Case::Corrupt, 12, true},
        {"corrupt at 60 %", 30, 20, Case::Corrupt, 30, true},
        {"corrupt before the last line", 49, 1, Case::Corrupt, 49, true},
        // More than the library hands on in one piece before the damage.
        {"corrupt after 3000 lines", 3000, 100, Case::Corrupt, 3000, true},
        // Cut short (at 60 % of 30 lines), the library keeps what came, as
        // it always did: nothing to tell.
        {"cut at 60 %", 30, 0, Case::Cut, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = lines(0, c.before), tail = lines(c.before, c.before + c.after);
        std::string data = c.damage == Case::Corrupt ? fixtures::flateEncodeDamagedAfter(head, tail)
                                                     : fixtures::flateEncode(head + tail);
        if (c.damage == Case::Cut)
            data = data.substr(0, data.size() * 6 / 10);
        auto doc = PdfDocument::openFromMemory(onePage(streamObject("/Filter /FlateDecode", data)),
                                               c.name);
        ASSERT_TRUE(doc);
        PdfContentTrouble trouble;
        const std::string content = doc->page(1)->contentData(1 << 24, trouble);
        if (c.damage == Case::Cut)
            EXPECT_GE(linesIn(content), c.kept);
        else
            EXPECT_EQ(linesIn(content), c.kept);
        EXPECT_EQ(trouble.brokenOff, c.told ? 1u : 0u);
        EXPECT_EQ(trouble.leftOut, 0u);
        EXPECT_FALSE(trouble.fileCut);
    }
}

TEST(PdfContentDamage, AStreamWhoseLengthRefersToItselfIsReadToItsEnd) {
    const std::string text = lines(0, 30);
    const std::string packed = fixtures::flateEncode(text);
    auto self = [](const std::string& dict, const std::string& data, const char* eol = "\n") {
        return "<< " + dict + " /Length 4 0 R >>\nstream" + eol + data + eol + "endstream";
    };
    struct Case {
        const char* name;
        std::string object;
        std::string more; ///< more objects' entries of the page
    };
    const Case cases[] = {
        {"itself", self("", text), ""},
        {"itself, with Flate data", self("/Filter /FlateDecode", packed), ""},
        {"itself, lines ending in CR LF", self("", text, "\r\n"), ""},
        // Lengths the library recovers by itself.
        {"too long", "<< /Length 99999 >>\nstream\n" + text + "\nendstream", ""},
        {"negative", "<< /Length -5 >>\nstream\n" + text + "\nendstream", ""},
        {"a missing object", "<< /Length 9 0 R >>\nstream\n" + text + "\nendstream", ""},
        {"right", streamObject("", text), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = PdfDocument::openFromMemory(onePage(c.object, c.more), c.name);
        ASSERT_TRUE(doc);
        PdfContentTrouble trouble;
        const std::string content = doc->page(1)->contentData(1 << 24, trouble);
        EXPECT_EQ(content.substr(0, text.size()), text);
        EXPECT_EQ(linesIn(content), 30u);
        EXPECT_EQ(trouble.brokenOff + trouble.leftOut, 0u);
        EXPECT_FALSE(trouble.fileCut);
    }
    // A reference to no object is no content, and no damage either.
    auto doc = PdfDocument::openFromMemory(
        fixtures::rawPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                          {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                          {3, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>"}}),
        "no object");
    ASSERT_TRUE(doc);
    PdfContentTrouble trouble;
    EXPECT_EQ(doc->page(1)->contentData(1 << 24, trouble), "");
    EXPECT_EQ(trouble.brokenOff + trouble.leftOut, 0u);
    EXPECT_FALSE(trouble.fileCut);
}

// A file cut after it was opened: the pages whose content lay beyond the cut
// are told as lost to it, the ones before read as they were.
TEST(PdfContentDamage, ContentTheFileLostWhileBeingReadIsToldApart) {
    fixtures::TestFolder folder("content-cut");
    std::map<int, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    std::string kids;
    constexpr int kPages = 6;
    for (int i = 0; i < kPages; ++i) {
        kids += std::to_string(10 + i) + " 0 R ";
        objects[10 + i] = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(20 + i) +
                          " 0 R >>";
        // Larger than what the file's reader keeps of it at a time.
        objects[20 + i] = streamObject("", lines(0, 5000));
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    const std::string bytes = fixtures::rawPdf(objects);
    const std::string path = folder.path() + "/cut.pdf";
    ASSERT_TRUE(platform::writeNewFile(path, bytes));
    auto doc = PdfDocument::open(path);
    ASSERT_TRUE(doc);
    // Cut inside the fourth page's content stream.
    const size_t cut = bytes.find("stream", bytes.find("23 0 obj")) + 100;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
    std::vector<std::string> seen;
    for (int n = 1; n <= kPages; ++n) {
        auto page = doc->page(static_cast<size_t>(n));
        ASSERT_TRUE(page) << n;
        PdfContentTrouble trouble;
        const std::string content = page->contentData(1 << 24, trouble);
        seen.push_back(std::to_string(linesIn(content)) + (trouble.fileCut ? " cut" : ""));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"5000", "5000", "5000", "0 cut", "0 cut", "0 cut"}));
}
