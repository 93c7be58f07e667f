// Markup compressed once and put into stream after stream must inflate to
// exactly the bytes written the plain way, whatever stands before and after it.
#include "writer/QVDeflatedPartStore.h"
#include "writer/QVDeflater.h"
#include "writer/XMLFileWriter.h"

#include "fixtures/PdfBuilder.h"
#include "fixtures/StringOutput.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string inflateRaw(const std::string& compressed) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(r, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u); // nothing after the final block
    inflateEnd(&z);
    return out;
}

// Markup-like text: lines that repeat with small changes, so the compressor
// finds matches near and far.
std::string markup(size_t size, unsigned seed) {
    std::mt19937 rnd(seed);
    std::string s;
    while (s.size() < size)
        s += "\t<a:pt x=\"" + std::to_string(rnd() % 9000) + "\" y=\"" +
             std::to_string(rnd() % 9000) + "\"/>\n";
    s.resize(size);
    return s;
}

struct Segment {
    std::string compressed, bytes, tail;
    uint32_t crc = 0;
};

Segment segmentOf(const std::string& bytes, QVDeflater::Effort effort) {
    Segment s;
    s.bytes = bytes;
    QVDeflater d(effort);
    EXPECT_TRUE(d.begin([&s](const char* p, size_t n) {
        s.compressed.append(p, n);
        return true;
    }));
    EXPECT_TRUE(d.append(bytes));
    EXPECT_TRUE(d.finishSegment());
    s.crc = d.crc();
    s.tail = bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), QVDeflater::kWindow));
    return s;
}

// A segment before, between and after plain input, twice in a row, shorter
// and longer than deflate's window, in streams of every effort; what follows
// a segment repeats what came before and in it, so it refers back across.
TEST(RepeatedMarkup, SegmentsInflateToTheBytesTheyStandFor) {
    struct Case {
        const char* name;
        size_t prefix, segment, suffix;
        bool twice;
        QVDeflater::Effort effort;
    };
    const Case cases[] = {
        {"short segment between text", 20000, 5000, 30000, false, QVDeflater::Effort::Fast},
        {"long segment between text", 70000, 300000, 90000, false, QVDeflater::Effort::Fast},
        {"segment first", 0, 40000, 5000, false, QVDeflater::Effort::Default},
        {"segment last, twice", 1000, 33000, 0, true, QVDeflater::Effort::Fastest},
        {"exactly a window", 100, QVDeflater::kWindow, 100, true, QVDeflater::Effort::Fast},
        {"into a stream gathered whole", 20000, 40000, 30000, true, QVDeflater::Effort::Greedy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = markup(c.prefix, 1);
        const Segment segment = segmentOf(markup(c.segment, 2), c.effort);
        // The suffix repeats the prefix and the segment, which lie behind it.
        std::string suffix = (prefix.substr(0, c.suffix / 2) + segment.bytes).substr(0, c.suffix);
        suffix += markup(c.suffix - suffix.size(), 3);

        std::string expected = prefix + segment.bytes + (c.twice ? segment.bytes : "") + suffix;
        std::string compressed;
        QVDeflater d(c.effort);
        ASSERT_TRUE(d.begin([&compressed](const char* p, size_t n) {
            compressed.append(p, n);
            return true;
        }));
        ASSERT_TRUE(d.append(prefix));
        for (int k = 0; k < (c.twice ? 2 : 1); ++k)
            ASSERT_TRUE(d.appendDeflated(segment.compressed, segment.crc, segment.bytes.size(),
                                         segment.tail));
        ASSERT_TRUE(d.append(suffix));
        ASSERT_TRUE(d.finish());
        EXPECT_EQ(d.size(), expected.size());
        EXPECT_EQ(d.crc(), crc32_z(0, reinterpret_cast<const Bytef*>(expected.data()),
                                   expected.size()));
        EXPECT_TRUE(inflateRaw(compressed) == expected);
    }
}

// One deflater reused for stream after stream, its effort changed between
// them (a package's sheets at another effort than its other parts): each
// stream is whole and counted alone, a level change sets the compressor up
// anew, and the longer search of a long fast stream ends with that stream.
TEST(RepeatedMarkup, AReusedDeflaterGivesEachStreamWholeAtEveryEffort) {
    using E = QVDeflater::Effort;
    const struct {
        E effort;
        size_t size;
    } streams[] = {
        {E::Fast, QVDeflater::kLargeStream + 50000},  {E::Greedy, 120000}, {E::Fastest, 40000},
        {E::Greedy, QVDeflater::kLargeStream + 1000}, {E::Default, 70000}, {E::Fast, 9000}};
    QVDeflater d(E::Fast);
    unsigned seed = 10;
    for (const auto& stream : streams) {
        SCOPED_TRACE(testing::Message() << "effort " << static_cast<int>(stream.effort) << ", "
                                        << stream.size << " bytes");
        const std::string bytes = markup(stream.size, ++seed);
        d.setEffort(stream.effort);
        std::string compressed;
        ASSERT_TRUE(d.begin([&compressed](const char* p, size_t n) {
            compressed.append(p, n);
            return true;
        }));
        for (size_t at = 0; at < bytes.size(); at += 7000)
            ASSERT_TRUE(d.append(std::string_view(bytes).substr(at, 7000)));
        ASSERT_TRUE(d.finish());
        EXPECT_EQ(d.size(), bytes.size());
        EXPECT_EQ(d.crc(), crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(inflateRaw(compressed) == bytes);
        // Not stored: every effort compresses this markup to well under half.
        EXPECT_LT(compressed.size(), bytes.size() / 2);
    }
}

// A greedy stream is compressed whole up to a limit and streamed past it:
// on both sides of the limit, and appended at once or in pieces that cross
// it, the stream inflates to its bytes and counts them.
TEST(RepeatedMarkup, AStreamCompressedWholeOrPastTheLimitInflatesToItsBytes) {
    constexpr size_t kLimit = QVDeflater::kWholeLimit;
    const size_t sizes[] = {0, 1, 100, kLimit - 1, kLimit, kLimit + 1, 2 * kLimit + 5};
    QVDeflater d(QVDeflater::Effort::Greedy);
    unsigned seed = 30;
    for (const size_t size : sizes)
        for (const size_t piece : {size_t{0}, size_t{7000}}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
            const std::string bytes = markup(size, ++seed);
            std::string compressed;
            ASSERT_TRUE(d.begin([&compressed](const char* p, size_t n) {
                compressed.append(p, n);
                return true;
            }));
            if (piece == 0) {
                ASSERT_TRUE(d.append(bytes));
            }
            for (size_t at = 0; piece > 0 && at < bytes.size(); at += piece)
                ASSERT_TRUE(d.append(std::string_view(bytes).substr(at, piece)));
            ASSERT_TRUE(d.finish());
            EXPECT_EQ(d.size(), bytes.size());
            EXPECT_EQ(d.crc(),
                      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
            EXPECT_TRUE(inflateRaw(compressed) == bytes);
            if (size >= 10000) {
                EXPECT_LT(compressed.size(), bytes.size() / 2);
            }
        }
}

TEST(RepeatedMarkup, ATailThatIsNotTheSegmentsEndIsRefused) {
    const Segment segment = segmentOf(markup(50000, 4), QVDeflater::Effort::Fast);
    QVDeflater d(QVDeflater::Effort::Fast);
    ASSERT_TRUE(d.begin([](const char*, size_t) { return true; }));
    EXPECT_FALSE(d.appendDeflated(segment.compressed, segment.crc, segment.bytes.size(), "short"));
}

// Parts written through the store, which keeps the markup, read back as the
// same parts written plainly: the markup kept the first time and written
// again, made anew where its level or key differs, and short markup that is
// never kept.
TEST(RepeatedMarkup, StoredPartsReadBackAsWrittenPlainly) {
    const std::string folder = fixtures::makeTestFolder("repeated-markup");
    QVDeflatedPartStore store(folder + "/spill", 64 * 1024);
    const std::string frame = markup(200000, 5), small = markup(600, 6);
    int made = 0;
    auto writePart = [&](XMLFileWriter& w, int page) {
        w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        w.writeStartElement("slide");
        w.writeAttribute("n", std::to_string(page));
        w.writeStartElement("tree");
        for (const auto& [key, text] : {std::pair{"frame", frame}, std::pair{"small", small}})
            w.writeRepeatedMarkup(key, [&, text = text](XMLFileWriter& m) {
                ++made;
                m.writeStartElement("geometry");
                m.writeCharacters(text);
                m.writeEndElement();
            });
        w.writeEndElement();
        // The same key one level up is other markup.
        w.writeRepeatedMarkup("frame", [&](XMLFileWriter& m) {
            ++made;
            m.writeStartElement("geometry");
            m.writeCharacters(frame);
            m.writeEndElement();
        });
        w.writeTextElement("title", "page " + std::to_string(page) + frame.substr(0, 9000));
        w.writeEndDocument();
    };
    std::vector<std::string> expected;
    for (int page = 1; page <= 3; ++page) {
        const std::string name = "slide" + std::to_string(page) + ".xml";
        auto w = XMLFileWriter::initWithOutput(name, store.output(name));
        ASSERT_TRUE(w);
        writePart(*w, page);
        std::string plain;
        auto p =
            XMLFileWriter::initWithOutput(name, std::make_unique<fixtures::StringOutput>(plain));
        writePart(*p, page);
        expected.push_back(plain);
    }
    // The two frames made on the first page alone, the small markup on each;
    // then each made once more for the plain copies.
    EXPECT_EQ(made, 2 + 3 + 3 * 3);
    for (int page = 1; page <= 3; ++page) {
        const QVDeflatedPartStore::Part* part =
            store.part("slide" + std::to_string(page) + ".xml");
        ASSERT_NE(part, nullptr);
        std::string compressed;
        ASSERT_TRUE(store.readCompressed(*part, [&](const char* p, size_t n) {
            compressed.append(p, n);
            return true;
        }));
        const std::string& want = expected[static_cast<size_t>(page - 1)];
        EXPECT_TRUE(inflateRaw(compressed) == want) << page;
        EXPECT_EQ(part->size, want.size());
        EXPECT_EQ(part->crc,
                  crc32_z(0, reinterpret_cast<const Bytef*>(want.data()), want.size()));
    }
}

} // namespace
