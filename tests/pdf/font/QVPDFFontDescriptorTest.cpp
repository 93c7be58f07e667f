/*
 * Checks how a font descriptor is read by wrapping it in a minimal font through fonttest::loadFont
 * and inspecting the descriptor the loaded font exposes. The tests cover metric scaling and sign,
 * what is left when entries are missing or malformed, how /Flags and /FontWeight set the style
 * predicates, and how a /FontFamily text string is decoded. They also cover the kind and names
 * read from an embedded program file on disk, and how QVPDFFont::lineExtent bounds the ascent and
 * descent it takes from the descriptor.
 */
#include "pdf/font/QVPDFFontDescriptor.h"

#include "pdf/font/FontTestSupport.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace {

// Stores the descriptor as an indirect object of its own and points a TrueType font at it by
// reference. A font that fails to load yields null, so a caller's ASSERT_TRUE catches a missing
// font as well as a missing descriptor.
std::shared_ptr<const QVPDFFontDescriptor> descriptorOf(const std::string& descriptorSource) {
    auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
        std::string fd = b.addObject(descriptorSource);
        return b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FontDescriptor " +
                           fd + " >>");
    });
    return loaded.font ? loaded.font->fontDescriptor() : nullptr;
}

TEST(QVPDFFontDescriptor, DescriptorRows) {
    // /Type is not required, and reals count like integers.
    auto d = descriptorOf("<< /FontName /Foo /Ascent 905.5 /Descent 250 /CapHeight 700 "
                          "/AvgWidth 441 /MaxWidth 1200.5 /MissingWidth 250 /StemV 80 "
                          "/ItalicAngle -12.5 /FontBBox [-100 -200 1000 900] >>");
    ASSERT_TRUE(d);
    // Ascent, Descent, AvgWidth, MaxWidth, MissingWidth and FontBBox come back divided by 1000
    // (905.5 becomes 0.9055, 1200.5 becomes 1.2005), while CapHeight, StemV and ItalicAngle come
    // back as written.
    EXPECT_DOUBLE_EQ(d->ascent(), 0.9055);
    EXPECT_DOUBLE_EQ(d->descent(), -0.25); // written positive by the producer
    EXPECT_DOUBLE_EQ(d->capHeight(), 700);
    EXPECT_DOUBLE_EQ(d->averageWidth(), 0.441);
    EXPECT_DOUBLE_EQ(d->maxWidth(), 1.2005);
    EXPECT_DOUBLE_EQ(d->missingWidth(), 0.25);
    EXPECT_DOUBLE_EQ(d->verticalStemWidth(), 80);
    EXPECT_DOUBLE_EQ(d->italicAngle(), -12.5);
    // The box is scaled corner by corner: [-100 -200 1000 900] gives lower left (-0.1, -0.2) and
    // upper right (1.0, 0.9).
    EXPECT_EQ(d->fontBBox(), (platform::Rect{{-0.1, -0.2}, {1.0, 0.9}}));
    EXPECT_EQ(d->fontName().value_or(""), "Foo");
    // With no FontFile, FontFile2 or FontFile3 entry, the embedded kind stays 0 and each embedded
    // name keeps its placeholder text.
    EXPECT_EQ(d->embFontNum(), 0);
    EXPECT_EQ(d->embFontSubType(), "Unknown embedded font type");
    EXPECT_EQ(d->embFullName(), "Unknown embedded font full name");
    EXPECT_EQ(d->embPostScriptName(), "Unknown embedded font postscript name");
    // Without /Flags only the serif flag is set.
    EXPECT_TRUE(d->isSerif());
    EXPECT_FALSE(d->isFixedWidth() || d->isSymbolic() || d->isItalic() || d->isBold());

    // A FontBBox of three numbers instead of four is dropped as a whole, leaving an empty Rect,
    // and a descriptor with no /Ascent reads 0.
    auto box3 = descriptorOf("<< /Type /FontDescriptor /FontBBox [1 2 3] >>");
    ASSERT_TRUE(box3);
    EXPECT_EQ(box3->fontBBox(), platform::Rect{});
    EXPECT_DOUBLE_EQ(box3->ascent(), 0.0);
}

TEST(QVPDFFontDescriptor, FlagsAndWeight) {
    // Flag bits used here: 1 fixed pitch, 4 symbolic, 32 nonsymbolic, 64 italic and 262144 force
    // bold. The last three rows set no bold bit, so /FontWeight alone decides, and it makes the
    // font bold at 600 and 700 but not at 500.
    const std::tuple<const char*, bool, bool, bool, bool> rows[] = {
        // entries, fixed, symbolic, italic, bold
        {"/Flags 64", false, false, true, false},
        {"/Flags 1", true, false, false, false},
        {"/Flags 4", false, true, false, false},
        {"/Flags 262144", false, false, false, true}, // ForceBold
        {"/Flags 32 /FontWeight 700", false, false, false, true},
        {"/Flags 32 /FontWeight 600", false, false, false, true},
        {"/Flags 32 /FontWeight 500", false, false, false, false},
    };
    for (const auto& [entries, fixed, symbolic, italic, bold] : rows) {
        auto d = descriptorOf(std::string("<< /Type /FontDescriptor ") + entries + " >>");
        ASSERT_TRUE(d) << entries;
        EXPECT_EQ(d->isFixedWidth(), fixed) << entries;
        EXPECT_EQ(d->isSymbolic(), symbolic) << entries;
        EXPECT_EQ(d->isItalic(), italic) << entries;
        EXPECT_EQ(d->isBold(), bold) << entries;
    }
}

TEST(QVPDFFontDescriptor, FamilyIsATextString) {
    // The hex string starts with the UTF-16BE byte order mark, so it has to be decoded as a PDF
    // text string, not taken byte for byte, to give the expected "Arial".
    auto d = descriptorOf("<< /FontFamily <FEFF0041007200690061006C> >>");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fontFamily().value_or(""), "Arial");
    // A literal family string is taken as it stands, and the font reports the descriptor's family
    // even though its /BaseFont names something else.
    auto loaded = fonttest::loadFont([](fixtures::PdfBuilder& b) {
        std::string fd = b.addObject("<< /FontFamily (Times New Roman) >>");
        return b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /XYZ /FontDescriptor " + fd +
                           " >>");
    });
    EXPECT_EQ(loaded.font->fontFamilyName().value_or(""), "Times New Roman");
}

// One embedded program to load: a label for messages, the file on disk, the descriptor key that
// holds it, extra stream dictionary entries, and the kind, subtype text and two names expected
// back.
struct Program {
    const char* what;
    const char* path;
    const char* key;
    const char* extra;
    int64_t kind;
    const char* subtype;
    const char* postScriptName;
    const char* fullName;
};

TEST(QVPDFFontDescriptor, EmbeddedProgramNamesThroughFreeType) {
    // FontFile gives kind 1, FontFile2 kind 2 and FontFile3 kind 3; the FontFile3 row also puts
    // /Subtype /OpenType in its stream dictionary, and for it the expected full name equals the
    // PostScript name.
    const Program rows[] = {
        {"TrueType", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "FontFile2", "", 2,
         "CIDType2 or TrueType", "DejaVuSans", "DejaVu Sans"},
        {"Type1", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "FontFile", "", 1,
         "Type1", "NimbusSans-Regular", "Nimbus Sans"},
        {"OpenType", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Bold.otf", "FontFile3",
         "/Subtype /OpenType", 3, "OpenType", "NimbusRoman-Bold", "NimbusRoman-Bold"},
    };
    for (const Program& p : rows) {
        auto bytes = platform::readFile(p.path);
        // The font files come from system packages, so a missing file fails only its row.
        ASSERT_TRUE(bytes) << p.path << " (scripts/deps installs it)";
        auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
            std::string file = b.addStream(std::string("<< ") + p.extra + " >>", *bytes);
            std::string fd = b.addObject(std::string("<< /Type /FontDescriptor /FontName /X /") +
                                         p.key + " " + file + " >>");
            return b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor " +
                               fd + " >>");
        });
        const auto& d = loaded.font->fontDescriptor();
        ASSERT_TRUE(d) << p.what;
        EXPECT_EQ(d->embFontNum(), p.kind) << p.what;
        EXPECT_EQ(d->embFontSubType(), p.subtype) << p.what;
        EXPECT_EQ(d->embPostScriptName(), p.postScriptName) << p.what;
        EXPECT_EQ(d->embFullName(), p.fullName) << p.what;
        ASSERT_TRUE(d->embFont()) << p.what;
    }
}

// Bytes that are no font still set the kind from the key (FontFile2 gives 2), but embFont stays
// null and the names keep their placeholder text.
TEST(QVPDFFontDescriptor, UnreadableProgramKeepsTheDefaults) {
    auto loaded = fonttest::loadFont([](fixtures::PdfBuilder& b) {
        std::string file = b.addStream("<< >>", "this is no font program");
        std::string fd = b.addObject("<< /FontFile2 " + file + " >>");
        return b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor " + fd +
                           " >>");
    });
    const auto& d = loaded.font->fontDescriptor();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->embFontNum(), 2);
    EXPECT_FALSE(d->embFont());
    EXPECT_EQ(d->embPostScriptName(), "Unknown embedded font postscript name");
}

// A line takes the font's ascent and descent while they span two ems at most
// (a TeX symbol font's 1.71 included); a descriptor with another face's
// runaway box gives way to the embedded program's typographic values, or,
// without a program, to 1.2 ems split as a text face's.
TEST(QVPDFFontDescriptor, LineExtentStaysWithinSaneBounds) {
    struct Case {
        const char* what;
        const char* metrics;
        const char* program; // a program file for /FontFile2, or none
        const char* subtype;
        double ascent, descent;
    };
    // Worked bounds: 950 + 222 spans 1.172 ems and 750 + 960 spans 1.71, so both are taken as
    // written. 3117 + 2463 spans 5.58 and 900 + 1500 spans 2.4, both over two ems, so without a
    // program they become 0.96 and -0.24, which is 1.2 ems split 0.8 to 0.2.
    const Case rows[] = {
        {"sane Cambria", "/Ascent 950 /Descent -222", nullptr, "TrueType", 0.95, -0.222},
        {"symbol font", "/Ascent 750 /Descent -960", nullptr, "Type1", 0.75, -0.96},
        {"runaway, no program", "/Ascent 3117 /Descent -2463", nullptr, "TrueType", 0.96, -0.24},
        {"runaway, composite", "/Ascent 3117 /Descent -2463", nullptr, "Type0", 0.96, -0.24},
        {"runaway descent only", "/Ascent 900 /Descent -1500", nullptr, "TrueType", 0.96, -0.24},
        // DejaVu Sans: typographic ascender 1556, descender -492 of 2048 units.
        {"runaway, program", "/Ascent 3117 /Descent -2463",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "TrueType", 1556.0 / 2048,
         -492.0 / 2048},
    };
    for (const Case& c : rows) {
        auto loaded = fonttest::loadFont([&](fixtures::PdfBuilder& b) {
            std::string file;
            if (c.program) {
                auto bytes = platform::readFile(c.program);
                // ASSERT cannot be used inside a lambda that returns a value, so a missing file
                // only records a failure and an empty stream is embedded in its place.
                EXPECT_TRUE(bytes) << c.program << " (scripts/deps installs it)";
                file = " /FontFile2 " + b.addStream("<< >>", bytes.value_or(""));
            }
            // Every descriptor carries the same runaway FontBBox, so the rows differ only in
            // /Ascent, /Descent, the program and the subtype.
            const std::string fd =
                b.addObject(std::string("<< /Type /FontDescriptor /FontName /Cambria /Flags 32 "
                                        "/FontBBox [-1475 -2463 2868 3117] ") +
                            c.metrics + file + " >>");
            // For Type0 the descriptor hangs off the CIDFontType2 descendant and not the top font,
            // so lineExtent has to reach it through /DescendantFonts.
            if (std::string(c.subtype) == "Type0") {
                const std::string cid = b.addObject(
                    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cambria /CIDSystemInfo "
                    "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                    "/FontDescriptor " +
                    fd + " >>");
                return b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /Cambria /Encoding "
                                   "/Identity-H /DescendantFonts [" +
                                   cid + "] >>");
            }
            return b.addObject(std::string("<< /Type /Font /Subtype /") + c.subtype +
                               " /BaseFont /Cambria /FontDescriptor " + fd + " >>");
        });
        ASSERT_TRUE(loaded.font) << c.what;
        const QVPDFFont::LineExtent line = loaded.font->lineExtent();
        EXPECT_NEAR(line.ascent, c.ascent, 1e-9) << c.what;
        EXPECT_NEAR(line.descent, c.descent, 1e-9) << c.what;
    }
}

} // namespace
