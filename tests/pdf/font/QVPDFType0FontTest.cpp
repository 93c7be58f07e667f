// Composite fonts: CID widths (/W, /DW, /W2, /DW2), decoding through the
// CMap, where the text comes from (ToUnicode by code, the collection's map by
// CID, the embedded TrueType program's cmap), the space width, the factory's
// refusals and hostile tables.

#include "pdf/font/QVPDFType0Font.h"
#include "pdf/font/FontTestSupport.h"
#include "pdf/font/QVPDFCIDType2Font.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "platform/Files.h"
#include "platform/text/FontProgram.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds Type0 font dictionaries as text, loads them through the fonttest helpers and checks what
// QVPDFType0Font reports: CID advances and vertical metrics from getCIDWidths, decoded characters
// with their CID, bytes used, text and advance, the space width, which dictionaries the factory
// refuses, and limits on huge or damaged tables. Most tests are tables of rows in a loop, and each
// row loads a fresh font, so rows share no state. A ToUnicode stream has to be added to the same
// builder that adds the font, which is why toUnicodeStream runs inside the loadFont lambdas. The
// TrueType test reads kDejaVu from disk, and its assertion fails when that file is absent.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// A Type0 font over one CIDFontType2 descendant; `extra` goes into the
/// descendant, `top` into the Type0 dictionary.
std::string type0(const std::string& encoding, const std::string& extra,
                  const std::string& top = "", const std::string& ordering = "Identity") {
    // The encoding name appears twice, as the /BaseFont suffix after a six-letter subset prefix
    // and as /Encoding. Registry is always Adobe with Supplement 0, so only the ordering changes
    // the character collection. `top` is spliced in before /DescendantFonts, so it must be
    // complete key/value text or empty.
    return "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Test-" + encoding + " /Encoding /" +
           encoding + " " + top +
           " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Test "
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (" +
           ordering + ") /Supplement 0 >> " + extra + " >>] >>";
}

// Throws instead of asserting because gtest assertions cannot return a reference. The uncaught
// exception fails the calling test.
const QVPDFType0Font& asType0(const fonttest::LoadedFont& loaded) {
    auto* font = dynamic_cast<const QVPDFType0Font*>(loaded.font.get());
    if (!font)
        throw std::runtime_error("no composite font");
    return *font;
}

struct Metrics {
    float dx, dy, ox, oy;
};
// Every output starts at 9, so a field that getCIDWidths leaves unwritten shows as 9. The zeros
// the tests expect therefore show that the call wrote those fields.
Metrics metrics(const QVPDFType0Font& font, uint32_t cid) {
    Metrics m{9, 9, 9, 9};
    font.getCIDWidths(cid, &m.dx, &m.dy, &m.ox, &m.oy);
    return m;
}

// Each int is narrowed to char, so values 0x80 to 0xFF become those raw bytes in the string, as
// the Shift-JIS and UHC rows need.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Widths are in thousandths of text space, so 500 reads as 0.5. Without /DW the default is 1000,
// so CID 7 under "/W [5 [300 /Foo 400]]" gets 1.0. In that row /Foo takes no CID slot: 300 goes to
// CID 5 and 400 to CID 6. "/W [7 9]" is an unfinished entry and adds nothing. The last row shows
// that a range ending at 2^32−1 still covers CID 65535.
TEST(QVPDFType0Font, HorizontalWidthRows) {
    struct Row {
        const char* w;
        uint32_t cid;
        double width;
    } rows[] = {
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 1, 0.5},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 2, 0.6},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 3, 1.0},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 0, 1.0},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 10, 0.25},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 15, 0.25},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 20, 0.25},
        {"/DW 1000 /W [1 [500 600] 10 20 250]", 21, 1.0},
        {"/W [5 [300 /Foo 400]]", 5, 0.3},
        {"/W [5 [300 /Foo 400]]", 6, 0.4},
        {"/W [5 [300 /Foo 400]]", 7, 1.0},
        {"/W [7 9]", 8, 1.0},
        {"/DW 500", 42, 0.5},
        {"/DW 500.5", 42, 1.0},                      // /DW counts only as an integer
        {"/W [40 50 100 1 5 200 30 [700]]", 3, 0.2}, // written out of order
        {"/W [40 50 100 1 5 200 30 [700]]", 45, 0.1},
        {"/W [40 50 100 1 5 200 30 [700]]", 30, 0.7},
        {"/W [40 50 100 1 5 200 30 [700]]", 35, 1.0},
        {"/W [10 20 300 50 /X 60 [100]]", 15, 0.3}, // stops at the name
        {"/W [10 20 300 50 /X 60 [100]]", 60, 1.0},
        {"/W [20 10 300]", 15, 1.0}, // a range written backwards adds nothing
        {"/W [0 4294967295 500]", 65535, 0.5},
    };
    // Identity-H gives writing mode 0, so only dx may be nonzero. The three other outputs must
    // come back as exact zeros, not the 9 seeded by metrics.
    for (const Row& r : rows) {
        auto loaded = fonttest::loadFontSource(type0("Identity-H", r.w));
        Metrics m = metrics(asType0(loaded), r.cid);
        EXPECT_FLOAT_EQ(m.dx, static_cast<float>(r.width)) << r.w << " CID " << r.cid;
        EXPECT_EQ(m.dy, 0.0f);
        EXPECT_EQ(m.ox, 0.0f);
        EXPECT_EQ(m.oy, 0.0f);
    }
}

// A /W2 entry is either "c [w1y vx vy ...]" or "first last w1y vx vy", again in thousandths. CID
// 100 reads -900 400 800 as dy −0.9, ox 0.4, oy 0.8, and CIDs 200 to 210 share −1.0, 0.5, 0.88.
// With no entry, dy and oy come from /DW2 or default to −1.0 and 0.88, and ox is half the CID's
// horizontal width. So "/DW 800" gives 0.4, and the default width 1000 gives 0.5.
TEST(QVPDFType0Font, VerticalWidthRows) {
    const std::string w2 = "/W2 [100 [-900 400 800] 200 210 -1000 500 880]";
    struct Row {
        std::string dict;
        uint32_t cid;
        Metrics expected;
    } rows[] = {
        {w2, 100, {0, -0.9f, 0.4f, 0.8f}},
        {w2, 200, {0, -1.0f, 0.5f, 0.88f}},
        {w2, 205, {0, -1.0f, 0.5f, 0.88f}},
        {w2, 210, {0, -1.0f, 0.5f, 0.88f}},
        {w2, 101, {0, -1.0f, 0.5f, 0.88f}}, // no /DW2: −1.0 and 0.88, half the width
        {w2 + " /DW 800", 7, {0, -1.0f, 0.4f, 0.88f}},
        {"/DW2 [900 -1200]", 7, {0, -1.2f, 0.5f, 0.9f}},
        {"/DW2 [900]", 7, {0, -1.0f, 0.5f, 0.88f}}, // a damaged /DW2 keeps the defaults
        // The position vector's default x is half the CID's own width.
        {"/W [7 [600]]", 7, {0, -1.0f, 0.3f, 0.88f}},
        {"/W2 [1 [-500 250 880 -600]]", 1, {0, -0.5f, 0.25f, 0.88f}}, // incomplete triplet
        {"/W2 [1 [-500 250 880 -600]]", 2, {0, -1.0f, 0.5f, 0.88f}},
        {"/W2 [1 2 -500 250]", 1, {0, -1.0f, 0.5f, 0.88f}}, // incomplete range
    };
    // The -V CMap must set writing mode 1. dx is compared exactly because a vertical advance has
    // no horizontal part.
    for (const Row& r : rows) {
        auto loaded = fonttest::loadFontSource(type0("Identity-V", r.dict));
        const auto& font = asType0(loaded);
        EXPECT_EQ(font.wMode(), 1);
        Metrics m = metrics(font, r.cid);
        EXPECT_EQ(m.dx, r.expected.dx) << r.dict << " CID " << r.cid;
        EXPECT_FLOAT_EQ(m.dy, r.expected.dy) << r.dict << " CID " << r.cid;
        EXPECT_FLOAT_EQ(m.ox, r.expected.ox) << r.dict << " CID " << r.cid;
        EXPECT_FLOAT_EQ(m.oy, r.expected.oy) << r.dict << " CID " << r.cid;
    }
}

// Wraps a bfchar body in a CMap program with a two-byte codespace 0000 to FFFF, adds it as a
// stream and returns the reference text for a /ToUnicode value.
std::string toUnicodeStream(fixtures::PdfBuilder& b, const std::string& body) {
    return b.addStream("<< >>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                                    body + "\nendcmap end end\n");
}

// Example: under Identity-H, bytes 00 02 give CID 2 with 2 bytes used, text "A" from ToUnicode and
// width 500 → 0.5. In the truncated row, the lone trailing 00 becomes code 0 with 1 byte used, no
// text and CID 0's width 300 → 0.3. Under 90ms-RKSJ-H the ToUnicode key is the written code 82A0,
// which gives "X" over the collection's text for CID 843. The unmapped 82A2 (CID 845) falls back
// to the Japan1 text, and the one byte 41 is CID 264. An empty destination gives empty text and
// stops that fallback.
TEST(QVPDFType0Font, DecodingRows) {
    struct Row {
        const char* what;
        std::string encoding, ordering, toUnicode, w;
        std::string bytes;
        // Per character: CID, bytes used, text, advance.
        std::vector<std::tuple<uint32_t, int, std::u16string, float>> chars;
    } rows[] = {
        {"Identity-H with ToUnicode",
         "Identity-H",
         "Identity",
         "2 beginbfchar <0002> <0041> <0003> <D835DC00> endbfchar",
         "/W [2 [500]]",
         bytes({0x00, 0x02, 0x00, 0x03}),
         {{2, 2, u"A", 0.5f}, {3, 2, u"\U0001D400", 1.0f}}},
        {"a string ending inside a code: its byte, no text",
         "Identity-H",
         "Identity",
         "1 beginbfchar <0002> <0041> endbfchar",
         "/W [0 [300]]",
         bytes({0x00, 0x02, 0x00}),
         {{2, 2, u"A", 1.0f}, {0, 1, u"", 0.3f}}},
        {"Identity ordering without ToUnicode: codes consumed and advanced, no text",
         "Identity-H",
         "Identity",
         "",
         "/W [5 [250]]",
         bytes({0x00, 0x05, 0x01, 0x00}),
         {{5, 2, u"", 0.25f}, {256, 2, u"", 1.0f}}},
        {"collection map by CID",
         "UniJIS-UCS2-H",
         "Japan1",
         "",
         "/W [1 [250]]",
         bytes({0x30, 0x42, 0x00, 0x20}),
         {{843, 2, u"\u3042", 1.0f}, {1, 2, u" ", 0.25f}}},
        {"ToUnicode keyed by the code as written, the collection for what it lacks",
         "90ms-RKSJ-H",
         "Japan1",
         "1 beginbfchar <82A0> <0058> endbfchar",
         "",
         bytes({0x82, 0xA0, 0x82, 0xA2, 0x41}),
         {{843, 2, u"X", 1.0f}, {845, 2, u"\u3044", 1.0f}, {264, 1, u"A", 1.0f}}},
        {"an empty ToUnicode destination: no text, not the collection's",
         "90ms-RKSJ-H",
         "Japan1",
         "1 beginbfchar <82A0> <> endbfchar",
         "",
         bytes({0x82, 0xA0, 0x82, 0xA2}),
         {{843, 2, u"", 1.0f}, {845, 2, u"\u3044", 1.0f}}},
        {"collection variation selectors dropped",
         "Identity-H",
         "Japan1",
         "",
         "",
         bytes({0x04, 0x6D}),
         {{0x046D, 2, u"\u9022", 1.0f}}},
        {"GB1 through UniGB-UCS2-H",
         "UniGB-UCS2-H",
         "GB1",
         "",
         "",
         bytes({0x4E, 0x2D, 0x65, 0x87}),
         {{4559, 2, u"\u4E2D", 1.0f}, {3795, 2, u"\u6587", 1.0f}}},
        {"Korea1 through KSCms-UHC-H",
         "KSCms-UHC-H",
         "Korea1",
         "",
         "",
         bytes({0xB0, 0xA1, 0x41}),
         {{1086, 2, u"\uAC00", 1.0f}, {34, 1, u"A", 1.0f}}},
        {"CNS1 through ETen-B5-H",
         "ETen-B5-H",
         "CNS1",
         "",
         "",
         bytes({0xA4, 0x40}),
         {{595, 2, u"\u4E00", 1.0f}}},
    };
    // When toUnicode is empty, `top` is empty and the font has no /ToUnicode key at all. decodeAll
    // splits the whole byte string, so the row's character count must match exactly.
    for (const Row& r : rows) {
        auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
            std::string top =
                r.toUnicode.empty() ? "" : "/ToUnicode " + toUnicodeStream(b, r.toUnicode);
            return b.addObject(type0(r.encoding, r.w, top, r.ordering));
        });
        ASSERT_TRUE(loaded.font) << r.what;
        auto got = fonttest::decodeAll(*loaded.font, r.bytes);
        ASSERT_EQ(got.size(), r.chars.size()) << r.what;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto& [cid, used, text, dx] = r.chars[i];
            EXPECT_EQ(got[i].code, cid) << r.what << " #" << i;
            EXPECT_EQ(got[i].consumed, used) << r.what << " #" << i;
            EXPECT_EQ(fonttest::utf8(got[i].text), fonttest::utf8(text)) << r.what << " #" << i;
            EXPECT_FLOAT_EQ(got[i].dx, dx) << r.what << " #" << i;
        }
    }
}

// The collection's CID-to-Unicode file is large: a font whose ToUnicode map
// gives its codes their text does not read it; the first code the map lacks
// does, and gets its text from it.
TEST(QVPDFType0Font, TheCollectionMapIsReadWhenACodeFirstNeedsIt) {
    // Under Identity-H, code 034B is CID 843 and code 034D is CID 845. ToUnicode covers only 034B.
    auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
        return b.addObject(type0("Identity-H", "",
                                 "/ToUnicode " + toUnicodeStream(
                                                     b, "1 beginbfchar <034B> <3042> endbfchar"),
                                 "Japan1"));
    });
    ASSERT_TRUE(loaded.font);
    const QVPDFType0Font& font = asType0(loaded);
    EXPECT_FALSE(font.extToUnicodeMapRead());
    // Decoding the mapped code twice must still leave the collection map unread. Only a code
    // absent from ToUnicode may trigger loading it.
    auto mapped = fonttest::decodeAll(font, bytes({0x03, 0x4B, 0x03, 0x4B}));
    ASSERT_EQ(mapped.size(), 2u);
    EXPECT_EQ(fonttest::utf8(mapped[0].text), "\u3042");
    EXPECT_FALSE(font.extToUnicodeMapRead());
    // 034D has no ToUnicode entry, so its text must come from the Japan1 map, and the font then
    // reports that map as read.
    auto lacking = fonttest::decodeAll(font, bytes({0x03, 0x4D}));
    ASSERT_EQ(lacking.size(), 1u);
    EXPECT_EQ(fonttest::utf8(lacking[0].text), "\u3044");
    EXPECT_TRUE(font.extToUnicodeMapRead());

    // Without ToUnicode the collection's map is the font's text from the start.
    auto plain = fonttest::loadFont(
        [&](fixtures::PdfBuilder& b) { return b.addObject(type0("Identity-H", "", "", "Japan1")); });
    ASSERT_TRUE(plain.font);
    // With no ToUnicode the map is already marked read after loading, before any decode.
    EXPECT_TRUE(asType0(plain).extToUnicodeMapRead());
    auto text = fonttest::decodeAll(*plain.font, bytes({0x03, 0x4B}));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(fonttest::utf8(text[0].text), "\u3042");
}

// In the second row, ToUnicode names code 0x20 as the space, and 90ms-RKSJ-H maps 0x20 to CID 231,
// whose width 333 gives 0.333. The third row finds the space through the collection: Japan1 CID 1,
// width 250. In the last row CID 32 has only the default width of 1.0, yet 0.5 is expected, so
// that default full width is not taken as the space's width.
TEST(QVPDFType0Font, WidthOfSpace) {
    struct Row {
        const char* what;
        std::string encoding, ordering, toUnicode, w;
        double expected;
    } rows[] = {
        {"the ToUnicode space's width", "Identity-H", "Identity",
         "1 beginbfchar <0003> <0020> endbfchar", "/W [3 [278]]", 0.278},
        {"through the CMap from the space's code", "90ms-RKSJ-H", "Japan1",
         "1 beginbfchar <20> <0020> endbfchar", "/W [231 [333]]", 0.333},
        {"the collection's space CID", "UniJIS-UCS2-H", "Japan1", "", "/W [1 [250]]", 0.25},
        {"CID 32 without a map", "Identity-H", "Identity", "", "/W [32 [400]]", 0.4},
        {"a full-width space falls back", "Identity-H", "Identity", "", "", 0.5},
    };
    for (const Row& r : rows) {
        auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
            std::string top =
                r.toUnicode.empty() ? "" : "/ToUnicode " + toUnicodeStream(b, r.toUnicode);
            return b.addObject(type0(r.encoding, r.w, top, r.ordering));
        });
        ASSERT_TRUE(loaded.font) << r.what;
        EXPECT_NEAR(loaded.font->widthOfSpace(), r.expected, 1e-6) << r.what;
    }
}

// The refused rows show that the factory returns no font when /Encoding is missing, is not a name,
// or names an unknown CMap.
TEST(QVPDFType0Font, FactoryNamesAndDescriptor) {
    struct Refused {
        const char* what;
        std::string source;
    } refused[] = {
        {"no /Encoding", "<< /Type /Font /Subtype /Type0 /DescendantFonts [] >>"},
        {"a number", "<< /Type /Font /Subtype /Type0 /Encoding 3 >>"},
        {"a CMap that does not exist", "<< /Type /Font /Subtype /Type0 /Encoding /Nope-H >>"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(fonttest::loadFontSource(r.source).font) << r.what;

    auto loaded = fonttest::loadFontSource(
        "<< /Type /Font /Subtype /Type0 /BaseFont /XYZABC+Gothic-Identity-H /Encoding "
        "/Identity-H /DescendantFonts [/Junk << /Subtype /CIDFontType0 /BaseFont /XYZABC+Gothic "
        "/FontDescriptor << /Type /FontDescriptor /FontName /XYZABC+Gothic /Ascent 880 "
        "/Descent -120 /FontBBox [0 -120 1000 880] /Flags 4 >> >>] >>");
    ASSERT_TRUE(loaded.font);
    const auto& font = asType0(loaded);
    // The subset prefix XYZABC+ is dropped from the name. The leading /Junk name in
    // /DescendantFonts is skipped, leaving one descendant, as the size check below expects.
    EXPECT_EQ(font.fontName(), "Gothic-Identity-H");
    EXPECT_EQ(font.cMapName(), "Identity-H");
    ASSERT_EQ(font.descendantFonts().size(), 1u);
    // The Type0 font reports its descendant's descriptor, so Ascent 880 and Descent −120 read as
    // 0.88 and −0.12.
    EXPECT_EQ(font.fontDescriptor(), font.cidTypeFont()->fontDescriptor());
    EXPECT_DOUBLE_EQ(font.ascent(), 0.88);
    EXPECT_DOUBLE_EQ(font.descent(), -0.12);
    EXPECT_DOUBLE_EQ(font.fontBBox().size.height, 0.88);
    // The descendant has no /CIDSystemInfo, and cidSystemRegion is expected to be false for it.
    EXPECT_FALSE(font.cidTypeFont()->cidSystemRegion());

    // Without a descendant the font is made: no widths, text only from ToUnicode.
    auto bare = fonttest::loadFont([](fixtures::PdfBuilder& b) {
        return b.addObject("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode " +
                           toUnicodeStream(b, "1 beginbfchar <0001> <0041> endbfchar") + " >>");
    });
    ASSERT_TRUE(bare.font);
    // With no descendant there is no width table, so the advance is 0 while the text still comes
    // from ToUnicode. The ascent of 0.95 is a default because there is no descriptor.
    auto chars = fonttest::decodeAll(*bare.font, bytes({0x00, 0x01}));
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].text, u"A");
    EXPECT_EQ(chars[0].dx, 0.0f);
    EXPECT_DOUBLE_EQ(bare.font->ascent(), 0.95);
}

TEST(QVPDFType0Font, EmbeddedTrueTypeCmapGivesTheTextWithoutToUnicode) {
    auto ttf = platform::readFile(kDejaVu);
    ASSERT_TRUE(ttf) << kDejaVu << " (fonts-dejavu-core)";
    auto program = platform::readFontProgram(*ttf);
    ASSERT_TRUE(program);
    // Looks up the glyph index whose Unicode value is c by a linear scan. It returns 0 when no
    // glyph matches, and the assertion rejects that result.
    auto gidOf = [&](char32_t c) {
        for (size_t g = 0; g < program->glyphUnicodes.size(); ++g)
            if (program->glyphUnicodes[g] == c)
                return static_cast<int>(g);
        return 0;
    };
    // CIDs 1..4 stand for H, e, l, o through a /CIDToGIDMap stream.
    std::string cidToGid(10, '\0');
    int cid = 1;
    for (char32_t c : {U'H', U'e', U'l', U'o'}) {
        int g = gidOf(c);
        ASSERT_GT(g, 0);
        cidToGid[2 * cid] = static_cast<char>(g >> 8);
        cidToGid[2 * cid + 1] = static_cast<char>(g & 0xFF);
        ++cid;
    }
    // With /Identity each code is the glyph index itself, so the string is built from glyph
    // indices. With the stream, codes are CIDs 1 to 4 that the map turns into glyphs. In both
    // cases the text can only come from the program's cmap, since there is no ToUnicode.
    for (bool identity : {true, false}) {
        auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
            std::string file = b.addStream("<< >>", *ttf);
            std::string map = identity ? "/Identity" : b.addStream("<< >>", cidToGid);
            return b.addObject(
                type0("Identity-H", "/CIDToGIDMap " + map +
                                        " /FontDescriptor << /Type /FontDescriptor /FontName "
                                        "/ABCDEF+Test /Flags 4 /FontFile2 " +
                                        file + " >>"));
        });
        ASSERT_TRUE(loaded.font);
        std::string s;
        if (identity) {
            for (char32_t c : {U'H', U'e', U'l', U'l', U'o'}) {
                s += static_cast<char>(gidOf(c) >> 8);
                s += static_cast<char>(gidOf(c) & 0xFF);
            }
        } else {
            s = bytes({0, 1, 0, 2, 0, 3, 0, 3, 0, 4, 0, 9});
        }
        // CID 9 lies beyond the map: no glyph, no text.
        EXPECT_EQ(fonttest::decodeText(*loaded.font, s), u"Hello") << identity;
    }
}

TEST(QVPDFType0Font, HostileTablesStayBounded) {
    std::string many = "/W [0 [";
    // One million widths in a single bracket run, followed by a range up to 2^32−1, stress both
    // the exception count and the range length.
    for (int i = 0; i < 1000000; ++i)
        many += "500 ";
    many += "] 5 4294967295 300 ]";
    auto loaded = fonttest::loadFontSource(type0("Identity-H", many));
    const auto& font = asType0(loaded);
    // The stored exceptions must stay within kMaxExceptions.
    EXPECT_LE(font.cidTypeFont()->cidWidths().exceps.size(), QVPDFCIDTypeFont::kMaxExceptions);
    // CID 7 still reads 0.5 from the first run, not the later range's 0.3.
    EXPECT_FLOAT_EQ(metrics(font, 7).dx, 0.5f);

    // Damaged numbers stay finite.
    auto odd = fonttest::loadFontSource(type0("Identity-V", "/DW 99999999999 /W [1 [1e300]] "
                                                            "/W2 [1 [-1e300 1e300 1e300]]"));
    // Values like 1e300 and a /DW beyond 32 bits must not turn into infinities or NaN in any
    // vertical metric of CID 0 or CID 1.
    for (uint32_t c : {0u, 1u}) {
        Metrics m = metrics(asType0(odd), c);
        EXPECT_TRUE(std::isfinite(m.dy) && std::isfinite(m.ox) && std::isfinite(m.oy));
    }
}

} // namespace
