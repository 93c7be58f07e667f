// Decoding and scanning within limits: a stream refused for its decoded
// length (a Flate bomb) is told apart from a damaged one, a damaged stream
// still gives what decoded before the damage, a page's content streams count
// together against its limit, and the scanner counts every operator.
#include "fixtures/PdfBuilder.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfContentScanner.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PdfObject;

// A one-page document whose /Contents are the given streams (their filter
// entries and raw bytes), written out by hand so the bytes stay as given.
std::unique_ptr<platform::PdfDocument>
documentWith(const std::vector<std::pair<std::string, std::string>>& streams) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
    std::string refs;
    for (const auto& [filter, data] : streams) {
        objects.push_back("<< /Length " + std::to_string(data.size()) + " " + filter +
                          " >>\nstream\n" + data + "\nendstream");
        refs += std::to_string(objects.size()) + " 0 R ";
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [" + refs + "] >>";
    std::string pdf = "%PDF-1.7\n";
    std::string xref = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < objects.size(); ++i) {
        std::string offset = std::to_string(pdf.size());
        xref += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::string start = std::to_string(pdf.size());
    pdf += xref + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
    return platform::PdfDocument::openFromMemory(pdf, "budget");
}

TEST(PdfBudget, StreamsDecodeWithinTheirLimit) {
    const std::string bomb = fixtures::flateEncode(std::string(1 << 20, ' '));
    const std::string damaged =
        fixtures::flateEncode("0 0 m 1 1 l S " + std::string(5000, 'x')).substr(0, 40);
    auto doc = documentWith({{"/Filter /FlateDecode", bomb}, {"/Filter /FlateDecode", damaged}});
    PdfObject contents = doc->page(1)->dictionary().get("Contents");

    bool exceeded = false;
    EXPECT_FALSE(contents.at(0).streamData(1000, &exceeded));
    EXPECT_TRUE(exceeded);
    auto whole = contents.at(0).streamData(1 << 20, &exceeded);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), size_t(1) << 20);
    EXPECT_FALSE(exceeded);

    // What decoded before the damage is kept, and it is no refusal for length.
    auto part = contents.at(1).streamData(1 << 20, &exceeded);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->rfind("0 0 m 1 1 l S", 0), 0u);
    EXPECT_FALSE(exceeded);
}

// A stream's first bytes in ASCIIHexDecode alone are decoded by a decoder of
// our own: they must be what qpdf's decoder gives (blanks, lower case, a lone
// last digit, data past ">", damage), cut at the limit, with "more" telling
// whether the stream went on.
TEST(PdfBudget, HexStreamPrefixesAreTheDecodedStreamsFirstBytes) {
    std::string longHex;
    for (int i = 0; i < 300; ++i)
        longHex += "0123456789abcdefABCDEF"[i % 22];
    std::string linedHex; // as a program is embedded: lines of 64 digits
    for (int i = 0; i < 1000; ++i)
        linedHex += std::string(i % 64 == 63 ? "\n" : "") + "0123456789ABCDEFfedcba"[i % 22];
    struct Case {
        const char* name;
        std::string filter, data;
        uint64_t limit;
        std::string expected;
        bool more;
    };
    const std::vector<Case> cases = {
        {"blanks and lower case", "/Filter /ASCIIHexDecode", "48 65\n6C6c\t6F\r\f>", 100,
         "Hello", false},
        {"a lone last digit", "/Filter /AHx", "4869 7>", 100, "Hi\x70", false},
        {"no end mark", "/Filter [/ASCIIHexDecode]", "486", 100, "H\x60", false},
        {"data after the end mark", "/Filter /ASCIIHexDecode", "4869>4A4B", 100, "Hi", false},
        {"damage before the limit", "/Filter /ASCIIHexDecode", "4869Z4A>", 100, "", false},
        {"damage past the limit", "/Filter /ASCIIHexDecode", "4869Z4A>", 1, "H", true},
        {"cut at the limit", "/Filter /ASCIIHexDecode", longHex, 10, "", true},
        {"lines of digits", "/Filter /ASCIIHexDecode", linedHex, 300, "", true},
        {"exactly the limit", "/Filter /ASCIIHexDecode", "48656C6C6F>", 5, "Hello", false},
    };
    std::vector<std::pair<std::string, std::string>> streams;
    for (const Case& c : cases)
        streams.emplace_back(c.filter, c.data);
    auto doc = documentWith(streams);
    PdfObject contents = doc->page(1)->dictionary().get("Contents");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto whole = contents.at(i).streamData(); // qpdf's own decoding
        bool more = false;
        const auto prefix = contents.at(i).streamPrefix(c.limit, &more);
        if (!whole && c.limit >= c.data.size()) {
            EXPECT_FALSE(prefix); // damage within the bytes asked for
            EXPECT_FALSE(contents.at(i).streamPrefix(c.limit, &more, 3)); // or passed over
            continue;
        }
        ASSERT_TRUE(prefix);
        if (!whole) { // damage past them
            EXPECT_EQ(*prefix, c.expected);
            EXPECT_TRUE(more);
            continue;
        }
        EXPECT_EQ(*prefix, whole->substr(0, c.limit));
        if (!c.expected.empty()) {
            EXPECT_EQ(*prefix, c.expected);
        }
        EXPECT_EQ(more, c.more);
        EXPECT_EQ(more, whole->size() > c.limit);
        // Bytes passed over stand as zeros, the rest as decoded, whatever
        // words and blanks the skip crosses.
        for (uint64_t skip : {1, 2, 3, 4, 5, 8, 9, 16, 17, 100}) {
            SCOPED_TRACE(skip);
            bool skippedMore = false;
            const auto skipped = contents.at(i).streamPrefix(c.limit, &skippedMore, skip);
            ASSERT_TRUE(skipped);
            ASSERT_EQ(skipped->size(), prefix->size());
            const size_t kept = std::min<size_t>(skip, skipped->size());
            EXPECT_EQ(skipped->substr(0, kept), std::string(kept, '\0'));
            EXPECT_EQ(skipped->substr(kept), prefix->substr(kept));
            EXPECT_EQ(skippedMore, more);
        }
    }
}

TEST(PdfBudget, ContentStreamsCountTogether) {
    auto doc = documentWith({{"", std::string(600, ' ')}, {"", std::string(399, ' ')}});
    auto page = doc->page(1);
    EXPECT_EQ(page->contentData(1000).size(), 1000u); // with the line break between them
    try {
        (void)page->contentData(999);
        ADD_FAILURE() << "999 bytes held 1000";
    } catch (const platform::PdfBudgetExceeded& e) {
        EXPECT_STREQ(e.what(), "The page's content decodes to more than 999 bytes.");
    }
    EXPECT_THROW((void)page->contentData(500), platform::PdfBudgetExceeded);
}

// A content stream whose decode parameters declare predictor rows longer
// than its bytes can inflate to (50 bytes asking for rows of 2 GB) is
// damage: it gives no data, is no refusal for length, and the page's other
// streams read on, the damaged one counted.
TEST(PdfBudget, PredictorRowsLongerThanAStreamCanHoldAreDamage) {
    const std::string text = fixtures::flateEncode("BT (Hello) Tj ET");
    auto doc = documentWith(
        {{"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2147483647 >>", text},
         {"", "0 0 m 1 1 l S"},
         {"/Filter /FlateDecode /DecodeParms << /Predictor 10 /Colors 100000000 >>", text},
         {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
          fixtures::flateEncode(std::string("\x00q Q \x00n   ", 10))}});
    PdfObject contents = doc->page(1)->dictionary().get("Contents");
    for (size_t i : {0, 2}) {
        bool exceeded = true;
        EXPECT_FALSE(contents.at(i).predictorRowsFit(PdfObject::kMaxDecodedStreamBytes));
        EXPECT_FALSE(contents.at(i).streamData(PdfObject::kMaxDecodedStreamBytes, &exceeded));
        EXPECT_FALSE(exceeded);
    }
    EXPECT_TRUE(contents.at(3).predictorRowsFit(PdfObject::kMaxDecodedStreamBytes));
    size_t damaged = 0;
    EXPECT_EQ(doc->page(1)->contentData(1 << 20, &damaged), "0 0 m 1 1 l S\nq Q n   ");
    EXPECT_EQ(damaged, 2u);
}

TEST(PdfBudget, ScannerCountsEveryOperator) {
    platform::PdfOperatorTable table;
    table.setCallback("n", [](platform::PdfScanner&, void*) {});
    auto scan = [&](const std::string& content, uint64_t limit) {
        platform::PdfOperationBudget budget{limit, 0};
        platform::PdfScanner scanner(std::make_shared<platform::PdfContentStream>(nullptr, content),
                                     table, nullptr);
        scanner.setOperationBudget(&budget);
        (void)scanner.scan();
        return budget.used;
    };
    EXPECT_EQ(scan("n unknown n (x) 1 2 n", 4), 4u);
    EXPECT_THROW(scan("n unknown n n", 3), platform::PdfBudgetExceeded);
    EXPECT_THROW(scan("] ) n n n n", 3), platform::PdfBudgetExceeded); // also after damage
}

} // namespace
