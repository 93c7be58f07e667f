/*
 * Checks how QVPDFSimple8BitFont turns single-byte codes into text and widths: ToUnicode maps,
 * named encodings, /Differences and glyph names, embedded Type 1, CFF and TrueType programs, Type
 * 3 font matrices, and the fallbacks for metrics and the space width. Each font is written as a
 * PDF object through fixtures::PdfBuilder, either by loadFont or from a dictionary source by
 * loadFontSource. makeFont adds a ToUnicode stream wherever the source says "TU". decodeText and
 * decodeAll read bytes through the font, and width reads the per-code width table directly.
 * Several tests need system font files and fail with a hint when those are missing.
 */
#include "pdf/font/QVPDFSimple8BitFont.h"

#include "pdf/font/BuiltinFont.h"
#include "pdf/font/FontTestSupport.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using fonttest::decodeText;
using fonttest::loadFont;
using fonttest::loadFontSource;

std::string toUnicodeCMap(const std::string& body) {
    // Wraps the bfchar lines in a CMap whose codespace is one byte, 00 to FF, so every code in
    // these tests is a single byte.
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n" +
           body + "\nendcmap end end\n";
}

/// A font dictionary source plus an optional ToUnicode stream (its source uses "TU").
fonttest::LoadedFont makeFont(const std::string& fontSource, const std::string& toUnicode = "") {
    return loadFont([&](fixtures::PdfBuilder& b) {
        std::string src = fontSource;
        // Only the first "TU" is replaced by the stream's reference, so the source must hold that
        // placeholder, and hold it before any other "TU" text. Without it find returns npos and
        // std::string::replace throws std::out_of_range.
        if (!toUnicode.empty()) {
            std::string ref = b.addStream("<< >>", toUnicodeCMap(toUnicode));
            src.replace(src.find("TU"), 2, ref);
        }
        return b.addObject(src);
    });
}

TEST(QVPDFSimple8BitFont, DecodingRows) {
    // Each row builds one font, decodes the row's bytes and compares the whole text. Together the
    // rows set the priority. A ToUnicode entry wins over /Differences and the encoding, even when
    // its destination is empty. Codes the map lacks fall back to the encoding. An unknown encoding
    // name leaves the font's default encoding in place.
    struct Row {
        const char* what;
        std::string font;
        std::string toUnicode;
        std::string bytes;
        std::u16string text;
    } rows[] = {
        {"WinAnsi euro, quotes, dashes, bullet",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", "",
         "\x80\x93\x94\x96\x97\x95\x92", u"\u20AC\u201C\u201D\u2013\u2014\u2022\u2019"},
        {"StandardEncoding is the real table",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /StandardEncoding >>", "",
         "'`\xE1\xAE\x80", u"\u2019\u2018\u00C6\uFB01"},
        {"MacRoman",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /Encoding /MacRomanEncoding >>", "",
         "\xD2\xDB\x8E", u"\u201C\u00A4\u00E9"},
        {"PDFDoc", "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding /PDFDocEncoding >>", "",
         "\x80\x93", u"\u2022\uFB01"},
        {"Differences over WinAnsi",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding "
         "/WinAnsiEncoding /Differences [39 /quoteright 96 /quoteleft] >> >>",
         "", "'(`", u"\u2019(\u2018"},
        {"synthetic glyph names fall back to the base encoding",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /g7 "
         "/glyph12 /cid00123] >> >>",
         "", "ABC", u"ABC"},
        {"ligature and uni names",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /f_f_i "
         "/uni20AC /u1D400 /fi.alt] >> >>",
         "", "ABCD", u"ffi\u20AC\U0001D400\uFB01"},
        {"Differences elements of other types are skipped",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 (x) 1.5 "
         "/Z 300 /A] >> >>",
         "", "AB", u"ZB"},
        {"ToUnicode lacking a code: the encoding decodes it",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /ToUnicode TU >>",
         "1 beginbfchar <42> <0062> endbfchar", "AB", u"Ab"},
        {"an empty ToUnicode destination: no text, not the encoding's",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /ToUnicode TU >>",
         "1 beginbfchar <41> <> endbfchar", "AB", u"B"},
        {"ToUnicode wins over Differences",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /Z] >> "
         "/ToUnicode TU >>",
         "1 beginbfchar <41> <0078> endbfchar", "AB", u"xB"},
        {"ToUnicode ligature and surrogates",
         "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo /ToUnicode TU >>",
         "2 beginbfchar <01> <00660069> <02> <D835DC00> endbfchar", "\x01\x02", u"fi\U0001D400"},
        {"Symbol uses its own encoding", "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>", "",
         "\xB7"
         "a\xE5",
         u"\u2022\u03B1\u2211"},
        {"ZapfDingbats uses its own encoding",
         "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>", "", "!\x6C", u"\u2701\u25CF"},
        {"standard font without /Encoding: StandardEncoding",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", "", "'", u"\u2019"},
        {"other fonts without /Encoding: WinAnsi",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Verdana >>", "", "'\x92", u"'\u2019"},
        {"Type3 without /Encoding: StandardEncoding",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1 1] "
         "/CharProcs << >> >>",
         "", "A'", u"A\u2019"},
        {"glyphs named by their decimal code read in Windows-1252",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1 1] "
         "/CharProcs << >> /Encoding << /Differences [39 /39 96 /096 97 /97 128 /128 150 /150 "
         "224 /224 232 /232 /233 242 /242] >> >>",
         "", "'`a\x80\x96\xE0\xE8\xE9\xF2", u"'`a\u20AC\u2013\u00E0\u00E8\u00E9\u00F2"},
        {"... not below 32, past 255, a code 1252 leaves undefined, four digits or one",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1 1] "
         "/CharProcs << >> /Encoding << /Differences [65 /31 /256 /129 /0065 /7] >> >>",
         "", "ABCDE", u"ABCD7"},
        {"... and a ToUnicode map wins over them",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1 1] "
         "/CharProcs << >> /Encoding << /Differences [224 /224 /225] >> /ToUnicode TU >>",
         "1 beginbfchar <E0> <0078> endbfchar", "\xE0\xE1", u"x\u00E1"},
        {"control codes give no text",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", "",
         std::string("\x01\x00", 2), u""},
        {"an unknown encoding name is no encoding",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /Encoding /Bogus >>", "", "\x80",
         u"\u20AC"},
    };
    for (const Row& r : rows) {
        auto loaded = makeFont(r.font, r.toUnicode);
        ASSERT_TRUE(loaded.font) << r.what;
        EXPECT_EQ(decodeText(*loaded.font, r.bytes), r.text) << r.what;
    }
}

TEST(QVPDFSimple8BitFont, DecodingContract) {
    auto loaded = loadFontSource(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /f_f_i] >> "
        "/FirstChar 65 /LastChar 65 /Widths [750] >>");
    // code and both output units start at 32, and the deltas and origin start nonzero. That way
    // every field the call writes is seen to change.
    const unsigned char s[] = {'A', 'B'};
    uint32_t code = 32, u[2] = {32, 32};
    int uLen = 0;
    float dx = 0, dy = 1, ox = 1, oy = 1;
    // One byte is consumed. The ligature's three letters are cut to the two units of room, and
    // uLen reports how many were written. The advance is the /Widths entry over 1000, so 750 gives
    // 0.75, and the vertical advance and the origin come back as 0.
    EXPECT_EQ(loaded.font->getNextChar(s, 2, &code, u, 2, &uLen, &dx, &dy, &ox, &oy), 1);
    EXPECT_EQ(code, 65u);
    EXPECT_EQ(uLen, 2); // "ffi" cut to the room given
    EXPECT_EQ(u[0], u'f');
    EXPECT_EQ(u[1], u'f');
    EXPECT_FLOAT_EQ(dx, 0.75f);
    EXPECT_EQ(dy, 0.0f);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 0.0f);
}

TEST(QVPDFSimple8BitFont, FactoryAndNames) {
    // The factory makes a font for the simple subtypes even without /Type. It makes none for
    // another /Type, a CID subtype, a missing /Subtype, or a subtype that is not a font.
    const std::pair<const char*, bool> factory[] = {
        {"<< /Subtype /Type1 /BaseFont /Helvetica >>", true}, // /Type may be missing
        {"<< /Type /Font /Subtype /MMType1 /BaseFont /Foo >>", true},
        {"<< /Type /XObject /Subtype /Type1 /BaseFont /Helvetica >>", false},
        {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo >>", false},
        {"<< /Type /Font /BaseFont /Foo >>", false},
        {"<< /Type /Font /Subtype /Image >>", false},
    };
    for (const auto& [src, made] : factory)
        EXPECT_EQ(static_cast<bool>(loadFontSource(src).font), made) << src;

    auto subset =
        loadFontSource("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Helvetica-Bold >>");
    // Only the base name keeps the six-letter subset tag. fontName, the built-in metrics' name and
    // the family all drop it.
    EXPECT_EQ(subset.font->baseFontName().value_or(""), "ABCDEF+Helvetica-Bold");
    EXPECT_EQ(subset.font->fontName().value_or(""), "Helvetica-Bold");
    EXPECT_EQ(subset.font->subtype().value_or(""), "Type1");
    ASSERT_TRUE(subset.font->builtinFont());
    EXPECT_EQ(subset.font->builtinFont()->fontName(), "Helvetica-Bold");
    EXPECT_EQ(subset.font->fontFamilyName().value_or(""), "Helvetica");

    auto unknown = loadFontSource("<< /Type /Font /Subtype /TrueType /BaseFont /UnKnOwN-Font >>");
    // A base name that matches no known font is replaced, in both names, by the fallback name the
    // expectations show.
    EXPECT_EQ(unknown.font->baseFontName().value_or(""), "Arial Unicode MS");
    EXPECT_EQ(unknown.font->fontName().value_or(""), "Arial Unicode MS");

    auto nameless =
        loadFontSource("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] >>");
    ASSERT_TRUE(nameless.font);
    // A Type 3 font without /BaseFont has no names and no descriptor, but it is still known by its
    // object key.
    EXPECT_FALSE(nameless.font->fontName());
    EXPECT_FALSE(nameless.font->baseFontName());
    EXPECT_FALSE(nameless.font->fontDescriptor());
    EXPECT_EQ(nameless.font->objectKey(), "F1");

    // Names that are not UTF-8 are made valid before anyone sees them.
    auto latin = loadFontSource("<< /Type /Font /Subtype /TrueType /BaseFont /Caf#E9 >>");
    EXPECT_EQ(latin.font->fontName().value_or(""), "Caf\xC3\xA9");
}

double width(const QVPDFFont& font, unsigned char code) {
    // Precondition: the font must be a QVPDFSimple8BitFont, since static_cast does not check. The
    // values are in ems, 1000 metric units to one.
    return static_cast<const QVPDFSimple8BitFont&>(font).charWidths()[code];
}

TEST(QVPDFSimple8BitFont, StandardFontWidthsGoThroughTheEncoding) {
    auto helvetica = loadFontSource(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Each code goes through the encoding to a glyph name, and the standard metrics give that
    // name's width. For example 0x97 names the em dash, 1000 units, read as 1.0.
    const std::pair<unsigned char, double> rows[] = {
        {' ', 0.278},  {'A', 0.667},  {'a', 0.556},  {0x92, 0.222}, {0x93, 0.333},
        {0x96, 0.556}, {0x97, 1.000}, {0x95, 0.350}, {0x80, 0.556}, {0xE9, 0.556},
    };
    for (const auto& [code, w] : rows)
        EXPECT_NEAR(width(*helvetica.font, code), w, 1e-9) << int(code);
    EXPECT_NEAR(helvetica.font->widthOfSpace(), 0.278, 1e-9);
    EXPECT_NEAR(helvetica.font->ascent(), 0.718, 1e-9);
    EXPECT_NEAR(helvetica.font->descent(), -0.207, 1e-9);

    // /Differences names reach the metric file too.
    auto diffs = loadFontSource("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding "
                                "<< /Differences [65 /emdash /uni20AC] >> >>");
    // /Differences names 'A' emdash and 'B' uni20AC, so they take those glyphs' standard widths,
    // 1000 and 500 units, instead of the letters' widths.
    EXPECT_NEAR(width(*diffs.font, 'A'), 1.0, 1e-9);
    EXPECT_NEAR(width(*diffs.font, 'B'), 0.5, 1e-9);

    // With no /Encoding, the symbol font uses its own encoding, so 0xB7 and 'a' take the widths of
    // its bullet and its alpha.
    auto symbol = loadFontSource("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    EXPECT_NEAR(width(*symbol.font, 0xB7), 0.460, 1e-9); // bullet
    EXPECT_NEAR(width(*symbol.font, 'a'), 0.631, 1e-9);  // alpha
}

// What an encoding's names give is worked out once per encoding (and per
// standard font for the widths): fonts read one after another must still
// each get their own base encoding's and their own /Differences' texts and
// widths, whichever font came first.
TEST(QVPDFSimple8BitFont, FontsSharingAnEncodingKeepTheirOwnNames) {
    struct Row {
        const char* font;
        unsigned char code;
        std::u16string text;
        double width;
    };
    // The rows run in one process in this order, so a result kept from an earlier font with the
    // same encoding would show up here. The second row's /Differences changes 0x80, and the fourth
    // row must still get plain WinAnsi. The last two rows read one code differently under MacRoman
    // and WinAnsi in the same standard font.
    const Row rows[] = {
        {"/BaseFont /Helvetica /Encoding /WinAnsiEncoding", 0x80, u"\u20AC", 0.556},
        {"/BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding /Differences "
         "[128 /emdash] >>",
         0x80, u"\u2014", 1.0},
        {"/BaseFont /Helvetica /Encoding /MacRomanEncoding", 0x80, u"\u00C4", 0.667},
        {"/BaseFont /Helvetica /Encoding /WinAnsiEncoding", 0x80, u"\u20AC", 0.556},
        {"/BaseFont /Times-Roman /Encoding /WinAnsiEncoding", 'A', u"A", 0.722},
        {"/BaseFont /Times-Roman /Encoding /MacRomanEncoding", 0xD0, u"\u2013", 0.5},
        {"/BaseFont /Times-Roman /Encoding /WinAnsiEncoding", 0xD0, u"\u00D0", 0.722},
    };
    for (const Row& r : rows) {
        auto loaded =
            loadFontSource(std::string("<< /Type /Font /Subtype /Type1 ") + r.font + " >>");
        EXPECT_EQ(decodeText(*loaded.font, std::string(1, char(r.code))), r.text) << r.font;
        EXPECT_NEAR(width(*loaded.font, r.code), r.width, 1e-9) << r.font;
    }
}

TEST(QVPDFSimple8BitFont, WidthsArrayRows) {
    std::string w95, w300;
    // w95 holds 95 widths, 100 to 194, for codes 32 to 126. Code 32 reads 0.1, and code 126, the
    // 95th entry, reads 0.194.
    for (int i = 0; i < 95; ++i)
        w95 += " " + std::to_string(100 + i);
    // w300 holds 1 to 300, of which only the first 256 fit. Starting at code 0, code 255 takes the
    // 256th entry and reads 0.256.
    for (int i = 0; i < 300; ++i)
        w300 += " " + std::to_string(i + 1);
    struct Row {
        const char* what;
        std::string entries;
        unsigned char code;
        double width;
    } rows[] = {
        {"FirstChar 32 first", "/FirstChar 32 /LastChar 126 /Widths [" + w95 + "]", 32, 0.1},
        {"FirstChar 32 last", "/FirstChar 32 /LastChar 126 /Widths [" + w95 + "]", 126, 0.194},
        {"outside keeps the missing width",
         "/FirstChar 32 /LastChar 126 /Widths [" + w95 +
             "] /FontDescriptor << /MissingWidth 333 >>",
         200, 0.333},
        {"FirstChar 300 reads as 0", "/FirstChar 300 /Widths [500 600]", 1, 0.6},
        {"LastChar -1 reads as 255", "/LastChar -1 /Widths [500 600]", 1, 0.6},
        {"300 widths: the first 256", "/FirstChar 0 /Widths [" + w300 + "]", 255, 0.256},
        {"real widths", "/FirstChar 65 /LastChar 65 /Widths [612.5]", 65, 0.6125},
        {"LastChar below FirstChar: none", "/FirstChar 66 /LastChar 65 /Widths [612]", 66, 0.0},
        {"non-number elements keep their width", "/FirstChar 65 /LastChar 66 /Widths [/x 200]", 65,
         0.0},
    };
    // A /FirstChar out of range reads as 0, and a /LastChar of -1 reads as 255, so in both rows
    // code 1 takes the second entry, 600. An inverted range sets nothing. A non-number entry
    // leaves its code at 0 when there is no /MissingWidth, and codes outside the range take
    // /MissingWidth.
    for (const Row& r : rows) {
        auto loaded =
            loadFontSource("<< /Type /Font /Subtype /TrueType /BaseFont /Foo " + r.entries + " >>");
        EXPECT_NEAR(width(*loaded.font, r.code), r.width, 1e-9) << r.what;
    }
}

TEST(QVPDFSimple8BitFont, SubstituteWidthsByDescriptorFlags) {
    // With neither widths nor standard metrics, the descriptor flags choose a standard font's
    // widths. 66 is serif (2) plus italic (64), 1 is fixed pitch, and 32 (nonsymbolic) with weight
    // 700 picks the bold sans.
    const std::tuple<const char*, unsigned char, double> rows[] = {
        {"/FontDescriptor << /Flags 66 >>", 'A', 0.611}, // serif italic: Times-Italic
        {"/FontDescriptor << /Flags 1 >>", 'i', 0.600},  // fixed pitch: Courier
        {"/FontDescriptor << /Flags 32 /FontWeight 700 >>", 'A', 0.722}, // bold: Helvetica-Bold
        {"", ' ', 0.278},                                                // nothing: Helvetica
    };
    for (const auto& [entries, code, w] : rows) {
        auto loaded = loadFontSource(
            std::string("<< /Type /Font /Subtype /TrueType /BaseFont /Foo ") + entries + " >>");
        EXPECT_NEAR(width(*loaded.font, code), w, 1e-9) << entries;
    }
    auto plain = loadFontSource("<< /Type /Font /Subtype /TrueType /BaseFont /Foo >>");
    EXPECT_NEAR(plain.font->widthOfSpace(), 0.278, 1e-9);
}

TEST(QVPDFSimple8BitFont, Type3WidthsGoThroughTheFontMatrix) {
    // The font matrix scales both /Widths and the box. 75 × 0.01 gives 0.75, and the box's top 80
    // and bottom -20 give an ascent of 0.8 and a descent of -0.2. /Differences renames code 73 to
    // "i", so "HI" reads "Hi".
    auto loaded = loadFontSource(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 100 80] "
        "/CharProcs << >> /Encoding << /Differences [72 /H /i] >> /FirstChar 72 /LastChar 73 "
        "/Widths [75 25] >>");
    EXPECT_NEAR(width(*loaded.font, 'H'), 0.75, 1e-9);
    EXPECT_NEAR(width(*loaded.font, 'I'), 0.25, 1e-9);
    EXPECT_EQ(decodeText(*loaded.font, "HI"), u"Hi");
    EXPECT_NEAR(loaded.font->ascent(), 0.8, 1e-9);
    EXPECT_NEAR(loaded.font->descent(), -0.2, 1e-9);
}

// Type 3 glyphs drawn larger than the font matrix says (a bank statement's:
// a matrix of 0.01 over glyphs 150 units to the em) are shown at the size
// they show when their advances and their box's top both say so; advances
// and codes stay as the matrix gives them. Either measure alone, or too few
// letters to measure, leaves the matrix's size.
TEST(QVPDFSimple8BitFont, Type3GlyphsDrawnLargerThanTheirMatrixTakeTheSizeTheyShow) {
    // Helvetica's advances of T, a, e, f, n, r, s, and those times 1.65.
    const std::map<int, int> helvetica = {{'T', 611}, {'a', 556}, {'e', 556}, {'f', 278},
                                          {'n', 556}, {'r', 333}, {'s', 500}};
    // Builds /Widths for codes 'T' to 's'. The first `letters` mapped letters, in code order, get
    // their advance times factor, rounded; every other code gets 0. With factor 0.165, T's 611
    // becomes 101; with 0.1 it becomes 61.
    auto font = [&](double factor, const char* box, int letters = 7) {
        std::string widths;
        int n = 0;
        for (int c = 'T'; c <= 's'; ++c) {
            const auto w = helvetica.find(c);
            // n counts only mapped letters, because && stops before n++ for the others. So letters
            // = 3 keeps T, a and e, and zeroes f, n, r and s.
            const bool counted = w != helvetica.end() && n++ < letters;
            widths += " " + std::to_string(counted ? std::lround(w->second * factor) : 0);
        }
        return std::string("<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] "
                           "/FontBBox [") +
               box +
               "] /CharProcs << >> /Encoding /WinAnsiEncoding /FirstChar 84 "
               "/LastChar 115 /Widths [" +
               widths + "] /Resources << >> >>";
    };
    struct Row {
        const char* what;
        std::string font;
        double scale;  // of the glyph orientation
        double ascent; // in ems of the size shown
    } rows[] = {
        {"wide advances, box standing 1.16 em tall", font(0.165, "0 0 152 116"), 1.5, 0.773},
        {"usual advances, tall box", font(0.1, "0 0 152 116"), 1, 1.16},
        {"wide advances, usual box", font(0.165, "0 -20 152 80"), 1, 0.8},
        {"three letters only", font(0.165, "0 0 152 116", 3), 1, 1.16},
    };
    // In the first row the box is 116 units tall, 1.16 em under the matrix. Scaled by 1.5, the
    // ascent in ems of the shown size is 1.16 / 1.5 ≈ 0.773. Rows with usual advances, a usual
    // box, or only three measured letters keep scale 1 and the matrix's own ascent.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto loaded = loadFontSource(r.font);
        ASSERT_TRUE(loaded.font);
        const platform::AffineTransform o = loaded.font->glyphOrientation();
        EXPECT_NEAR(o.a, r.scale, 0.01);
        EXPECT_NEAR(o.d, r.scale, 0.01);
        EXPECT_NEAR(o.b, 0, 1e-9);
        EXPECT_NEAR(loaded.font->ascent(), r.ascent, 0.005);
        EXPECT_EQ(decodeText(*loaded.font, "Tr"), u"Tr");
        // Advances are the matrix's, whatever size the glyphs show.
        EXPECT_NEAR(width(*loaded.font, 'T'), r.what[0] == 'u' ? 0.61 : 1.01, 1e-9);
    }
}

TEST(QVPDFSimple8BitFont, MetricsFallThroughMissingOrZeroValues) {
    struct Row {
        const char* what;
        std::string font;
        double ascent, descent;
    } rows[] = {
        {"descriptor without ascent: defaults",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /Ascent 0 >> >>",
         0.95, -0.35},
        {"descriptor values",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /FontDescriptor << "
         "/Ascent 891 /Descent -216 >> >>",
         0.891, -0.216},
        {"standard record before a descriptor of nothing embedded",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Ascent 900 >> >>",
         0.718, -0.207},
    };
    for (const Row& r : rows) {
        auto loaded = loadFontSource(r.font);
        EXPECT_NEAR(loaded.font->ascent(), r.ascent, 1e-9) << r.what;
        EXPECT_NEAR(loaded.font->descent(), r.descent, 1e-9) << r.what;
    }
    auto noBox = loadFontSource("<< /Type /Font /Subtype /TrueType /BaseFont /Foo >>");
    // With no descriptor box, fontBBox is built from the default ascent and descent.
    EXPECT_EQ(noBox.font->fontBBox(), (platform::Rect{{0.95, -0.35}, {1.0, 1.0}}));
}

TEST(QVPDFSimple8BitFont, WidthOfSpaceRules) {
    // A zero space width falls back to /MissingWidth (300 gives 0.3) before /AvgWidth. A space of
    // 1500, more than one em, is set aside for /AvgWidth (0.45). With only the fixed-pitch flag
    // the answer is 1.0, and with nothing at all it is 0.5.
    const std::pair<const char*, double> rows[] = {
        {"/FirstChar 32 /LastChar 32 /Widths [0] /FontDescriptor << /MissingWidth 300 /AvgWidth "
         "450 >>",
         0.3},
        {"/FirstChar 32 /LastChar 32 /Widths [1500] /FontDescriptor << /AvgWidth 450 >>", 0.45},
        {"/FirstChar 32 /LastChar 32 /Widths [0] /FontDescriptor << /Flags 1 >>", 1.0},
        {"/FirstChar 32 /LastChar 32 /Widths [0]", 0.5},
    };
    for (const auto& [entries, w] : rows) {
        auto loaded = loadFontSource(
            std::string("<< /Type /Font /Subtype /TrueType /BaseFont /Foo ") + entries + " >>");
        EXPECT_NEAR(loaded.font->widthOfSpace(), w, 1e-9) << entries;
    }
}

// A gap by character spacing is measured against the font's space; a font
// without a space glyph answers half its glyphs' average advance instead of
// the box its space width falls back to, when that is less.
TEST(QVPDFSimple8BitFont, WordGapSpaceOfAFontWithoutASpaceGlyph) {
    const struct {
        const char* what;
        const char* entries;
        double space;
    } rows[] = {
        {"no space glyph, a box of 995: half of (500 + 600) / 2",
         "/FirstChar 65 /LastChar 66 /Widths [500 600] /FontDescriptor << /FontBBox [0 -200 995 "
         "900] >>",
         0.275},
        {"no space glyph, a box of 1200",
         "/FirstChar 65 /LastChar 66 /Widths [500 600] "
         "/FontDescriptor << /FontBBox [0 -200 1200 900] >>",
         0.275},
        {"no space glyph, a box narrower than the glyphs' share",
         "/FirstChar 65 /LastChar 66 /Widths [500 600] /FontDescriptor << /FontBBox [0 -200 200 "
         "900] >>",
         0.2},
        {"a space glyph of 250 wins",
         "/FirstChar 32 /LastChar 34 /Widths [250 500 600] "
         "/FontDescriptor << /FontBBox [0 -200 995 900] >>",
         0.25},
        {"standard metrics' space", "", 0.278},
    };
    // Without a space glyph, the glyphs average (500 + 600) / 2 = 550 units, and half of that is
    // 0.275. Boxes of 995 and 1200 both give 0.275, while the box of 200 is smaller and gives 0.2.
    // A code 32 width of 250 answers directly, and an empty entry list selects the standard font
    // with its metric space.
    for (const auto& r : rows) {
        auto loaded = loadFontSource(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                     (*r.entries ? "Foo " : "Helvetica ") + r.entries + " >>");
        EXPECT_NEAR(loaded.font->wordGapSpace(), r.space, 1e-9) << r.what;
    }
}

// A subset font that numbers its glyphs as it meets them (LibreOffice's
// export) has its space at some low code: taking half an em for it read a
// table's next cell, three spaces away, as the next word.
TEST(QVPDFSimple8BitFont, TheSpaceIsTheCodeWhoseTextIsABlank) {
    // The widths 0, 722, 348 and 461 belong to codes 0 to 3. The ToUnicode rows decide which of
    // those codes is the space.
    const std::string subset = "<< /Type /Font /Subtype /TrueType /BaseFont /BAAAAA+Serif "
                               "/Encoding /WinAnsiEncoding /ToUnicode TU /FirstChar 0 "
                               "/LastChar 3 /Widths [0 722 348 461] ";
    const struct Row {
        const char* what;
        std::string font, toUnicode;
        double space;
    } rows[] = {
        {"subset: code 2 is the space", subset + ">>",
         "3 beginbfchar <01> <0053> <02> <0020> <03> <0074> endbfchar", 0.348},
        {"subset without a space: the descriptor's guess", subset + ">>",
         "2 beginbfchar <01> <0053> <03> <0074> endbfchar", 0.5},
        {"code 32 with its own width wins",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Foo /ToUnicode TU /FirstChar 2 "
         "/LastChar 32 /Widths [348 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
         "250] >>",
         "1 beginbfchar <02> <0020> endbfchar", 0.25},
        {"code 32 drawing a letter",
         subset.substr(0, subset.find("/FirstChar")) +
             "/FirstChar 2 /LastChar 32 /Widths [348 0 0 0 0 0 0 0 0 0 "
             "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 700] >>",
         "2 beginbfchar <02> <0020> <20> <0078> endbfchar", 0.348},
    };
    // Code 2 maps to U+0020, so its 348 gives 0.348. With no blank in the map, the descriptor's
    // guess of 0.5 is used. Code 32's own width of 250 wins over code 2, but when code 32 maps to
    // a letter, the blank at code 2 is used again.
    for (const Row& r : rows) {
        auto loaded = makeFont(r.font, r.toUnicode);
        ASSERT_TRUE(loaded.font) << r.what;
        EXPECT_NEAR(loaded.font->widthOfSpace(), r.space, 1e-9) << r.what;
    }
}

/// A PFB file's segments joined as a PDF /FontFile stream wants them.
std::string pfbToFontFile(const std::string& pfb, size_t lengths[3]) {
    std::string out;
    size_t pos = 0;
    int segment = 0;
    // A PFB segment starts with byte 0x80, a type byte and a four-byte little-endian length, and
    // type 3 ends the file. Header bytes 80 01 10 00 00 00 give a 16-byte segment. The first three
    // lengths are stored for /Length1 to /Length3. The loop stops when fewer than six bytes
    // remain. Input with no segment header comes back unchanged, with the lengths left as they
    // were.
    while (pos + 6 <= pfb.size() && static_cast<unsigned char>(pfb[pos]) == 0x80 &&
           pfb[pos + 1] != 3) {
        size_t len = static_cast<unsigned char>(pfb[pos + 2]) |
                     (static_cast<unsigned char>(pfb[pos + 3]) << 8) |
                     (static_cast<unsigned char>(pfb[pos + 4]) << 16) |
                     (size_t(static_cast<unsigned char>(pfb[pos + 5])) << 24);
        out += pfb.substr(pos + 6, len);
        if (segment < 3)
            lengths[segment++] = len;
        pos += 6 + len;
    }
    return out.empty() ? pfb : out;
}

TEST(QVPDFSimple8BitFont, EmbeddedType1UsesItsBuiltInEncoding) {
    auto pfb = platform::readFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
    ASSERT_TRUE(pfb) << "fonts-urw-base35 (scripts/deps) is missing";
    size_t lengths[3] = {0, 0, 0};
    std::string program = pfbToFontFile(*pfb, lengths);
    // The joined program goes into /FontFile, with /Length1 and /Length2 taken from its segments.
    auto loaded = loadFont([&](fixtures::PdfBuilder& b) {
        std::string file = b.addStream("<< /Length1 " + std::to_string(lengths[0]) + " /Length2 " +
                                           std::to_string(lengths[1]) + " /Length3 0 >>",
                                       program);
        std::string fd = b.addObject("<< /Type /FontDescriptor /FontName /NimbusSans-Regular "
                                     "/Flags 32 /Ascent 729 /Descent -218 /FontFile " +
                                     file + " >>");
        return b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular "
                           "/FontDescriptor " +
                           fd + " >>");
    });
    auto* simple = static_cast<const QVPDFSimple8BitFont*>(loaded.font.get());
    // The font reports FontSpecific because it decodes through the program's own encoding. The
    // descriptor's ascent of 729 is used because a program is embedded.
    EXPECT_EQ(simple->fontEncodingName().value_or(""), "FontSpecific");
    // The program's encoding is StandardEncoding: 0x27 is quoteright.
    EXPECT_EQ(decodeText(*loaded.font, "A'"), u"A\u2019");
    EXPECT_NEAR(loaded.font->ascent(), 0.729, 1e-9); // descriptor of an embedded program first
    EXPECT_EQ(loaded.font->fontDescriptor()->embPostScriptName(), "NimbusSans-Regular");
}

TEST(QVPDFSimple8BitFont, EmbeddedTrueTypeCmapServesSymbolicFontsOnly) {
    auto ttf = platform::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(ttf) << "fonts-dejavu-core (scripts/deps) is missing";
    // Flag 4 is symbolic and 32 is nonsymbolic. The symbolic font decodes through the program's
    // cmap and glyph names, while the nonsymbolic one uses WinAnsiEncoding, so the same byte 0x8E
    // reads differently.
    for (int flags : {4, 32}) {
        auto loaded = loadFont([&](fixtures::PdfBuilder& b) {
            std::string file = b.addStream("<< >>", *ttf);
            std::string fd = b.addObject("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags " +
                                         std::to_string(flags) + " /FontFile2 " + file + " >>");
            return b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans "
                               "/FontDescriptor " +
                               fd + " >>");
        });
        auto* simple = static_cast<const QVPDFSimple8BitFont*>(loaded.font.get());
        if (flags == 4) {
            // The program's Mac Roman cmap with its glyph names: 0x8E is eacute there.
            EXPECT_EQ(simple->fontEncodingName().value_or(""), "FontSpecific");
            EXPECT_EQ(decodeText(*loaded.font, "A\x8E"), u"A\u00E9");
        } else {
            EXPECT_EQ(simple->fontEncodingName().value_or(""), "WinAnsiEncoding");
            EXPECT_EQ(decodeText(*loaded.font, "A\x8E"), u"A\u017D");
        }
    }
}

TEST(QVPDFSimple8BitFont, AGlyphTheProgramDrawsEmptyReadsAsABlank) {
    // DejaVu's "nonmarkingreturn" is a blank glyph no glyph list names;
    // "g3" is no glyph of the program, and "A" draws a letter. Whether a
    // /ToUnicode that does not cover the codes is there or not.
    auto ttf = platform::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(ttf) << "fonts-dejavu-core (scripts/deps) is missing";
    for (bool withMap : {false, true}) {
        SCOPED_TRACE(withMap ? "with a ToUnicode for A" : "without a ToUnicode");
        auto loaded = loadFont([&](fixtures::PdfBuilder& b) {
            std::string file = b.addStream("<< >>", *ttf);
            std::string fd = b.addObject(
                "<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans /Flags 32 /FontFile2 " +
                file + " >>");
            return b.addObject(
                "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /Encoding << "
                "/Differences [2 /nonmarkingreturn /g3 65 /A] >> /FontDescriptor " +
                fd +
                (withMap ? " /ToUnicode " +
                               b.addStream("<< >>",
                                           toUnicodeCMap("1 beginbfchar <41> <0041> endbfchar"))
                         : std::string()) +
                " >>");
        });
        ASSERT_TRUE(loaded.font);
        // Code 2 names a glyph the program draws empty, so it reads as a space. Code 3 names no
        // glyph of the program and gives no text. Both readings hold whether or not there is a
        // ToUnicode that covers only 'A'.
        EXPECT_EQ(decodeText(*loaded.font, "A\x02\x03"
                                           "A"),
                  u"A A");
    }
}

TEST(QVPDFSimple8BitFont, DamagedDictionariesGiveSaneFonts) {
    // These dictionaries hold huge numbers, wrong types, zero or huge matrices, a two-element box
    // and negative flags.
    const char* rows[] = {
        "<< /Subtype /Type1 /BaseFont /Foo /Widths [1e300 -1e300] /FirstChar 65 >>",
        "<< /Subtype /Type1 /BaseFont /Foo /FirstChar /x /LastChar (y) /Widths 5 >>",
        "<< /Subtype /Type1 /BaseFont /Foo /Encoding 42 >>",
        "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding 7 /Differences "
        "[9223372036854775807 /a /b -5 /c /d 65] >> >>",
        "<< /Subtype /Type3 /FontMatrix [0 0 0 0 0 0] /FontBBox [1 2] /Widths [500] /FirstChar 65 "
        ">>",
        "<< /Subtype /Type3 /FontMatrix [1e300 0 0 1e300 0 0] /FontBBox [0 0 1e300 1e300] /Widths "
        "[500] /FirstChar 65 >>",
        "<< /Subtype /TrueType /BaseFont (string) /FontDescriptor 5 /ToUnicode (not a stream) >>",
        "<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /Ascent 1e300 /Descent -1e300 "
        "/Flags -1 /FontBBox [1e308 1e308 -1e308 -1e308] /MissingWidth 1e200 >> >>",
        "<< /Subtype /MMType1 /BaseFont /+ >>",
    };
    // Each damaged font must still load. Its advances must be finite and at most 1000, each code's
    // text at most 16 units, its ascent and descent finite, and its space width greater than 0 and
    // at most 1.
    for (const char* src : rows) {
        auto loaded = loadFontSource(src);
        ASSERT_TRUE(loaded.font) << src;
        for (const auto& c : fonttest::decodeAll(*loaded.font, "AB\xFF\x00")) {
            EXPECT_TRUE(std::isfinite(c.dx) && std::abs(c.dx) <= 1000) << src;
            EXPECT_LE(c.text.size(), 16u) << src;
        }
        EXPECT_TRUE(std::isfinite(loaded.font->ascent()) && std::isfinite(loaded.font->descent()))
            << src;
        EXPECT_GT(loaded.font->widthOfSpace(), 0.0) << src;
        EXPECT_LE(loaded.font->widthOfSpace(), 1.0) << src;
    }
}

} // namespace

// A Type 3 /FontBBox without height gave text a glyph box of no height (top
// = bottom), which the spreadsheet could not place; such text takes the
// default ascent and descent, as a font without metrics does.
TEST(QVPDFSimple8BitFont, Type3BoxWithoutHeightTakesTheDefaultMetrics) {
    struct Row {
        const char* box;
        double ascent, descent;
    } rows[] = {
        {"[0 -0.1 1000 0.1]", 0.95, -0.35}, {"[0 -1 1000 1]", 0.95, -0.35},
        {"[0 0 0 0]", 0.95, -0.35},         {"[0 -200 800 800]", 0.8, -0.2},
        {"[0 0 500 100]", 0.1, -0.35}, // a tenth of an em is height enough
    };
    // Under the 0.001 matrix, the first three boxes are 0.0002, 0.002 and 0 em tall, and all take
    // the defaults. The full box gives 0.8 and -0.2. A box 100 units tall keeps its top, 0.1, but
    // its bottom of 0 gives way to the default descent.
    for (const Row& r : rows) {
        auto loaded = loadFontSource(
            std::string("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
                        "/FontBBox ") +
            r.box + " /CharProcs << >> /FirstChar 65 /LastChar 65 /Widths [500] >>");
        EXPECT_NEAR(loaded.font->ascent(), r.ascent, 1e-9) << r.box;
        EXPECT_NEAR(loaded.font->descent(), r.descent, 1e-9) << r.box;
        // Whatever the box, ascent minus descent must exceed 0.09 em, so every glyph box has
        // height.
        EXPECT_GT(loaded.font->ascent() - loaded.font->descent(), 0.09) << r.box;
    }
}

// A producer that lost a subset font's Unicode values writes a /ToUnicode
// that maps the space to U+0002 and letters to C1 codes or Latin-1 signs
// while the glyphs keep their standard names. Such entries give way to the
// names (of /Differences, or of the embedded program's own encoding); where
// only the space is bad the words still part; a sound map keeps its signs.
TEST(QVPDFSimple8BitFont, ControlCodesOfToUnicodeGiveWayToGlyphNames) {
    auto otf = platform::readFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    ASSERT_TRUE(otf) << "fonts-urw-base35";
    const std::string cff = fixtures::cffProgramOf(*otf);
    ASSERT_FALSE(cff.empty());
    const std::string text = "Overview of the Model:";
    // Codes 1, 2, ... for the glyphs in the order met, as subset fonts number them.
    std::string glyphs, differences = "[1", codes;
    // Each distinct character of the text gets codes 1, 2, and so on in order of first appearance,
    // and /Differences names it at that code, with space and colon under their glyph names. codes
    // then spells the text in those numbers.
    for (char c : text)
        if (glyphs.find(c) == std::string::npos) {
            glyphs += c;
            differences += c == ' ' ? " /space" : c == ':' ? " /colon" : std::string(" /") + c;
        }
    differences += "]";
    for (char c : text)
        codes += static_cast<char>(glyphs.find(c) + 1);
    // entry writes one bfchar line: a two-digit source code and a four-digit UTF-16 unit.
    auto entry = [](int code, unsigned unit) {
        char line[24];
        std::snprintf(line, sizeof line, "<%02X> <%04X>\n", code, unit);
        return std::string(line);
    };
    std::string allBad, spaceBad, soundSigns;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        const int code = static_cast<int>(k + 1);
        const unsigned letter = static_cast<unsigned char>(glyphs[k]);
        // Every other letter a C1 code, the rest Latin-1 signs.
        allBad += entry(code, glyphs[k] == ' ' ? 0x02 : k % 2 ? 0x80 + k : 0xA1 + k);
        spaceBad += entry(code, glyphs[k] == ' ' ? 0x02 : letter);
        // spaceBad damages only the space. soundSigns is correct except for 'O', which it maps to
        // U+00B6.
        soundSigns += entry(code, glyphs[k] == 'O' ? 0xB6 : letter);
    }
    auto bfchar = [&](const std::string& entries) {
        return std::to_string(glyphs.size()) + " beginbfchar\n" + entries + "endbfchar";
    };
    // The program's own (standard) encoding: byte codes are the letters.
    const std::string programBad = "4 beginbfchar\n" + entry(' ', 0x02) + entry('O', 0x90) +
                                   entry('v', 0xB6) + entry('e', 0xFFFD) + "endbfchar";
    const struct {
        const char* what;
        bool differences; // renumbered codes named in /Differences
        std::string toUnicode;
        std::string reads;
    } cases[] = {
        {"every entry damaged", true, bfchar(allBad), text},
        {"only the space damaged", true, bfchar(spaceBad), text},
        {"a sound map keeps its sign", true, bfchar(soundSigns), "\xC2\xB6verview of the Model:"},
        {"the program's encoding", false, programBad, text},
    };
    // Damaged entries must give way to the glyph names, so three of the maps read the text back
    // exactly. The sound map's single sign survives as U+00B6 in the UTF-8 result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = loadFont([&](fixtures::PdfBuilder& b) {
            const std::string program = b.addStream("<< /Subtype /Type1C >>", cff);
            const std::string map = b.addStream("<< >>", toUnicodeCMap(c.toUnicode));
            return b.addObject(
                "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular " +
                (c.differences ? "/Encoding << /Type /Encoding /Differences " + differences + " >> "
                               : std::string()) +
                "/FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+NimbusSans-Regular "
                "/Flags 4 /FontBBox [-200 -300 1000 1000] /ItalicAngle 0 /Ascent 720 /Descent "
                "-210 /CapHeight 700 /StemV 80 /FontFile3 " +
                program + " >> /ToUnicode " + map + " >>");
        });
        ASSERT_TRUE(loaded.font);
        EXPECT_EQ(fonttest::utf8(decodeText(*loaded.font, c.differences ? codes : text)), c.reads);
    }
}
