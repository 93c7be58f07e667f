// Image stream data: generic filters undone (also under inline-image
// abbreviations), the final codec kept with its parameters, and output
// stopped at the limit so a decompression bomb costs no more than the limit.
#include "platform/image/ImageStreamReader.h"
#include "fixtures/PdfBuilder.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

using platform::ImageCodec;
using platform::ImageStreamBytes;
using Status = ImageStreamBytes::Status;

namespace {

struct Streams {
    std::unique_ptr<platform::PdfDocument> doc;
    platform::PdfObject xObjects;
};

Streams
makeStreams(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& s) {
    fixtures::PdfBuilder b;
    b.setPreserveStreams(true);
    std::string resources = "<< /XObject <<";
    for (const auto& [name, stream] : s)
        resources += " /" + name + " " + b.addStream(stream.first, stream.second);
    resources += " >> >>";
    fixtures::PageSpec page;
    page.resources = resources;
    b.addPage(page);
    Streams out;
    out.doc = platform::PdfDocument::openFromMemory(b.build(), "streams");
    out.xObjects =
        *out.doc->page(1)->dictionary().getDictionary("Resources")->getDictionary("XObject");
    return out;
}

TEST(ImageStreamReader, FiltersAbbreviationsAndCodecs) {
    std::string packed = fixtures::flateEncode("ABCDEF");
    Streams s = makeStreams({
        {"Hex", {"<< /F /AHx >>", "41 42 43>"}},
        {"Chain",
         {"<< /Filter [/AHx /Fl] >>",
          [&] {
              std::string hex;
              for (unsigned char c : packed) {
                  const char* d = "0123456789ABCDEF";
                  hex += d[c >> 4];
                  hex += d[c & 15];
              }
              return hex + ">";
          }()}},
        {"Fax",
         {"<< /Filter [/Fl /CCF] /DecodeParms [null << /K -1 /Columns 8 >>] >>",
          fixtures::flateEncode("fax bits")}},
        {"Jbig", {"<< /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 5 >> >>", "jb2"}},
        {"Odd", {"<< /Filter /NoSuchDecode >>", "x"}},
        {"CodecFirst", {"<< /Filter [/DCTDecode /FlateDecode] >>", "x"}},
    });
    auto hex = platform::readImageStream(s.xObjects.get("Hex"), 100, 100);
    EXPECT_EQ(hex.status, Status::Ok);
    EXPECT_EQ(hex.bytes, "ABC");
    auto chain = platform::readImageStream(s.xObjects.get("Chain"), 100, 100);
    EXPECT_EQ(chain.status, Status::Ok);
    EXPECT_EQ(chain.bytes, "ABCDEF");
    auto fax = platform::readImageStream(s.xObjects.get("Fax"), 100, 100);
    EXPECT_EQ(fax.status, Status::Ok);
    EXPECT_EQ(fax.codec, ImageCodec::CCITTFax);
    EXPECT_EQ(fax.bytes, "fax bits");
    EXPECT_EQ(fax.codecParameters.getInteger("K"), -1);
    auto jbig = platform::readImageStream(s.xObjects.get("Jbig"), 100, 100);
    EXPECT_EQ(jbig.codec, ImageCodec::JBIG2);
    EXPECT_EQ(jbig.bytes, "jb2");
    EXPECT_TRUE(jbig.codecParameters.hasKey("JBIG2Globals"));
    EXPECT_EQ(platform::readImageStream(s.xObjects.get("Odd"), 100, 100).status,
              Status::Unsupported);
    EXPECT_EQ(platform::readImageStream(s.xObjects.get("CodecFirst"), 100, 100).status,
              Status::Unsupported);
    EXPECT_FALSE(platform::readStreamData(s.xObjects.get("Fax"), 100));
}

TEST(ImageStreamReader, ADecompressionBombStopsAtTheLimit) {
    // 32 MiB of zeros in about 32 KiB.
    std::string bomb = fixtures::flateEncode(std::string(size_t(32) << 20, '\0'));
    Streams s = makeStreams({{"Bomb", {"<< /Filter /FlateDecode >>", bomb}}});
    auto read = platform::readImageStream(s.xObjects.get("Bomb"), 1000, 1000);
    EXPECT_EQ(read.status, Status::TooLarge);
    EXPECT_EQ(read.bytes.size(), 1000u);
    EXPECT_FALSE(platform::readStreamData(s.xObjects.get("Bomb"), 4096));
}

// Decode parameters whose predictor rows are longer than the data can hold
// (a few bytes declaring rows of gigabytes) are damage, refused before the
// decoder sets up a row: longer than the image's own row for raw samples,
// than the stored bytes can inflate to otherwise. Rows that fit decode.
TEST(ImageStreamReader, PredictorRowsLongerThanTheDataAreDamage) {
    // Two PNG rows of 4 bytes, "Up"-predicted: 1 2 3 4 and 2 4 6 8.
    const std::string predicted("\x02\x01\x02\x03\x04\x02\x01\x02\x03\x04", 10);
    const std::string rows = fixtures::flateEncode(predicted);
    std::string hexRows;
    for (unsigned char ch : rows) {
        const char* d = "0123456789ABCDEF";
        hexRows += d[ch >> 4];
        hexRows += d[ch & 15];
    }
    hexRows += ">";
    const struct {
        const char* name;
        std::string dict, data;
        uint64_t sampleRow;
        Status status;
        std::string bytes;
    } cases[] = {
        {"rows of the image's width",
         "<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >> >>", rows, 4,
         Status::Ok, std::string("\x01\x02\x03\x04\x02\x04\x06\x08", 8)},
        {"rows past the image's width",
         "<< /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 700000000 /Colors 3 >> "
         ">>",
         rows, 4, Status::RowsTooLong, ""},
        {"colours past any image's",
         "<< /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 4 /Colors 100000000 >> "
         ">>",
         rows, 4, Status::RowsTooLong, ""},
        {"rows past what the bytes inflate to, no image row given",
         "<< /F /Fl /DP << /Predictor 12 /Columns 2147483647 >> >>", rows, UINT64_MAX,
         Status::RowsTooLong, ""},
        {"a TIFF predictor, the predictor of a later filter",
         "<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 2 /Columns "
         "100000 /BitsPerComponent 16 >>] >>",
         hexRows, 4, Status::RowsTooLong, ""},
        {"no predictor: the columns say nothing",
         "<< /Filter /FlateDecode /DecodeParms << /Predictor 1 /Columns 2147483647 >> >>", rows, 4,
         Status::Ok, predicted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Streams s = makeStreams({{"Im", {c.dict, c.data}}});
        auto read = platform::readImageStream(s.xObjects.get("Im"), 1 << 20, 1 << 20, c.sampleRow);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
    }
}

TEST(ImageStreamReader, CodecBytesAreCopiedWholeOrStopAtTheLimit) {
    // Bytes a codec reads (passed through unchanged) come straight from the
    // file: whole when within the limit, cut at the limit otherwise.
    std::string jpeg;
    for (int i = 0; i < 70000; ++i)
        jpeg += char('a' + (i * 7 + i / 13) % 26);
    Streams s = makeStreams({{"Jpeg", {"<< /Filter /DCTDecode >>", jpeg}},
                             {"Plain", {"", jpeg.substr(0, 5000)}},
                             {"Empty", {"<< /Filter /DCTDecode >>", ""}}});
    struct Case {
        const char* name;
        uint64_t limit;
        Status status;
        std::string bytes;
    };
    const Case cases[] = {
        {"Jpeg", 1u << 20, Status::Ok, jpeg},
        {"Jpeg", jpeg.size(), Status::Ok, jpeg},
        {"Jpeg", jpeg.size() - 1, Status::TooLarge, jpeg.substr(0, jpeg.size() - 1)},
        {"Jpeg", 100, Status::TooLarge, jpeg.substr(0, 100)},
        {"Plain", 5000, Status::Ok, jpeg.substr(0, 5000)},
        {"Plain", 4999, Status::TooLarge, jpeg.substr(0, 4999)},
        {"Empty", 100, Status::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        // The limit for a codec's bytes is the second one, for plain samples the first.
        auto read = platform::readImageStream(s.xObjects.get(c.name), c.limit, c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
    }
}

// Read for samples, data without a codec goes to the samples buffer, whose
// room for the declared size is made before decoding (the data is not copied
// as it grows); coded data stays in the bytes.
TEST(ImageStreamReader, SamplesGoToABufferOfTheDeclaredSize) {
    std::string rows;
    for (int i = 0; i < 30000; ++i)
        rows += char(i * 7 + i / 300);
    Streams s = makeStreams({{"Flate", {"<< /Filter /FlateDecode >>", fixtures::flateEncode(rows)}},
                             {"Plain", {"", rows.substr(0, 700)}},
                             {"Jpeg", {"<< /Filter /DCTDecode >>", rows.substr(0, 900)}}});
    struct Case {
        const char* name;
        uint64_t limit;
        Status status;
        std::string samples, bytes;
    };
    const Case cases[] = {
        {"Flate", rows.size(), Status::Ok, rows, ""},
        {"Flate", 40000, Status::Ok, rows, ""},
        {"Flate", 1000, Status::TooLarge, rows.substr(0, 1000), ""},
        {"Plain", 700, Status::Ok, rows.substr(0, 700), ""},
        {"Plain", 600, Status::TooLarge, rows.substr(0, 600), ""},
        {"Jpeg", 1000, Status::Ok, "", rows.substr(0, 900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        auto read = platform::readImageStream(s.xObjects.get(c.name), c.limit, c.limit,
                                              UINT64_MAX, true);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(std::string(read.samples.begin(), read.samples.end()), c.samples);
        EXPECT_EQ(read.bytes, c.bytes);
        if (!c.samples.empty()) {
            EXPECT_GE(read.samples.capacity(), c.limit);
        }
    }
}

} // namespace
