// The graphics state value, the state stack, device colour spaces and
// serialised paths.
#include "pdf/QVPDFCGPathUtilities.h"
#include "pdf/colour/QVPDFColorSpace.h"
#include "pdf/colour/QVPDFDeviceCMYKColorSpace.h"
#include "pdf/colour/QVPDFDeviceGrayColorSpace.h"
#include "pdf/colour/QVPDFDeviceRGBColorSpace.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/content/RenderingStateStack.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

using platform::AffineTransform;
using platform::PdfObject;

namespace {
QVPDFColor color(std::initializer_list<int32_t> c) {
    QVPDFColor out;
    size_t i = 0;
    for (int32_t v : c)
        out.c[i++] = v;
    return out;
}
} // namespace

// A state built on its own, outside any stack, must start with these values; the flatness is
// compared exactly as a double, so the stored value has to match to the last bit.
TEST(QVPDFRenderState, NewStateValues) {
    QVPDFRenderState st;
    EXPECT_TRUE(st.ctm().isIdentity());
    EXPECT_EQ(st.horizontalScaling(), 1.0);
    EXPECT_EQ(st.lineWidth(), 1.0);
    EXPECT_EQ(st.lineMiterLimit(), 10.0);
    EXPECT_EQ(st.lineFlatness(), 0.6000000238418579);
    EXPECT_FALSE(st.lineDashPattern());
    EXPECT_TRUE(st.alphaFlag());
    EXPECT_EQ(st.currentFillAlpha(), 1.0);
    EXPECT_FALSE(st.font());
    ASSERT_TRUE(st.fillColorSpace());
    // Both spaces start as device gray and both colours black: one operand of
    // sc or SC sets a colour before any space is named.
    EXPECT_EQ(st.fillColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
    ASSERT_TRUE(st.strokeColorSpace());
    EXPECT_EQ(st.strokeColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
    EXPECT_EQ(st.currentFillRGBColor(), (QVPDFRGB{0, 0, 0}));
    EXPECT_EQ(st.currentStrokeRGBColor(), (QVPDFRGB{0, 0, 0}));
    EXPECT_TRUE(st.cgPath().isEmpty());
    EXPECT_TRUE(st.clipBezierPaths().empty());
}

// Saving pushes a full copy, and changes on the copy must stay on it. Traced: base holds one
// moveTo, one non-zero clip and width 1; the copy adds a lineTo, an even-odd clip and width 7;
// after restore the state below still has one path element, one non-zero clip and width 1, while
// the popped copy holds two clips, the second even-odd.
TEST(QVPDFRenderState, CopyIsIsolatedFromTheOriginal) {
    RenderingStateStack stack;
    QVPDFRenderState& base = *stack.topRenderingState();
    base.mutableCgPath().moveTo({1, 2});
    platform::Path square;
    square.addRect({{0, 0}, {5, 5}});
    base.clipState(square, QVPDFRenderState::kClipNonZero);
    base.setAlphaFlag(false);

    // The stack takes ownership of a state copy-constructed from base and makes it the top.
    stack.saveRenderingState(std::make_unique<QVPDFRenderState>(base));
    QVPDFRenderState& copy = *stack.topRenderingState();
    EXPECT_FALSE(copy.alphaFlag()); // every field is carried over
    EXPECT_EQ(copy.cgPath(), base.cgPath());
    copy.mutableCgPath().lineTo({3, 4});
    copy.clipState(square, QVPDFRenderState::kClipEvenOdd);
    copy.setLineWidth(7);

    // The popped state comes back as an owning pointer, which keeps it alive for the checks on its
    // clips below.
    auto popped = stack.restoreRenderingState();
    const QVPDFRenderState& below = *stack.topRenderingState();
    EXPECT_EQ(below.cgPath().elements().size(), 1u);
    ASSERT_EQ(below.clipBezierPaths().size(), 1u);
    EXPECT_FALSE(below.clipBezierPaths()[0].evenOdd);
    EXPECT_EQ(below.lineWidth(), 1.0);
    ASSERT_EQ(popped->clipBezierPaths().size(), 2u);
    EXPECT_TRUE(popped->clipBezierPaths()[1].evenOdd);
}

// newLine moves the line matrix down by the leading and sets the text matrix to it: with leading
// 12 both become a translation by (0, -12).
TEST(QVPDFRenderState, TextLineMovement) {
    QVPDFRenderState st;
    st.setLeading(12);
    st.newLine();
    EXPECT_EQ(st.lineMatrix(), AffineTransform::makeTranslation(0, -12));
    EXPECT_EQ(st.textMatrix(), st.lineMatrix());
    // With the flag true the negated vertical move becomes the leading, 14, and the line moves by
    // (3, -14) from (0, -12) to (3, -26).
    st.newLineWithLeading(-14, 3, true);
    EXPECT_EQ(st.leading(), 14);
    EXPECT_EQ(st.lineMatrix(), AffineTransform::makeTranslation(3, -26));
    // Translation acts in text space: a scaled text matrix scales the move.
    st.setTextMatrix({2, 0, 0, 2, 10, 10}, false);
    // The offset (5, 1) scaled by 2 is (10, 2); added to the translation (10, 10) it gives (20,
    // 12). Neither this call nor setTextMatrix with false touches the line matrix.
    st.translateTextPosition({5, 1});
    EXPECT_EQ(st.textMatrix(), (AffineTransform{2, 0, 0, 2, 20, 12}));
    EXPECT_EQ(st.lineMatrix(), AffineTransform::makeTranslation(3, -26));
}

TEST(QVPDFRenderState, EmptyClipPathAddsNothing) {
    QVPDFRenderState st;
    st.clipState(platform::Path(), QVPDFRenderState::kClipNonZero);
    EXPECT_TRUE(st.clipBezierPaths().empty());
}

// A new stack already holds one state. The first restore pops and returns it, leaving no top; a
// restore on the empty stack returns nothing, and reset brings back a single state.
TEST(RenderingStateStack, RestoreOnEmptyStackGivesNone) {
    RenderingStateStack stack;
    EXPECT_TRUE(stack.restoreRenderingState());
    EXPECT_EQ(stack.topRenderingState(), nullptr);
    EXPECT_FALSE(stack.restoreRenderingState());
    stack.reset();
    EXPECT_EQ(stack.depth(), 1u);
}

// Spaces come from names only: the full names, the short forms G and RGB, and Cs1 and Cs2 map to
// gray and RGB, while Cs3, a string and a number give no space.
TEST(QVPDFColorSpace, FactoryPicksDeviceSpacesByName) {
    struct Case {
        PdfObject object;
        int mode; // -1: none
    };
    const Case cases[] = {
        {PdfObject::makeName("DeviceGray"), QVPDFColorSpace::kDeviceGray},
        {PdfObject::makeName("G"), QVPDFColorSpace::kDeviceGray},
        {PdfObject::makeName("Cs1"), QVPDFColorSpace::kDeviceGray},
        {PdfObject::makeName("Cs2"), QVPDFColorSpace::kDeviceRGB},
        {PdfObject::makeName("RGB"), QVPDFColorSpace::kDeviceRGB},
        {PdfObject::makeName("DeviceCMYK"), QVPDFColorSpace::kDeviceCMYK},
        {PdfObject::makeName("Pattern"), QVPDFColorSpace::kPattern},
        {PdfObject::makeName("Cs3"), -1},
        {PdfObject::makeString("DeviceRGB"), -1},
        {PdfObject::makeInteger(3), -1},
    };
    for (const Case& c : cases) {
        auto space = QVPDFColorSpace::colorSpaceWithObject(c.object);
        if (c.mode < 0) {
            EXPECT_FALSE(space);
        } else {
            ASSERT_TRUE(space);
            EXPECT_EQ(space->getMode(), c.mode);
        }
    }
    // Mode names run from 0 to 11, the Pattern mode; a mode past that gives an empty name.
    EXPECT_EQ(QVPDFColorSpace::colorSpaceModeName(0), "Unknow");
    EXPECT_EQ(QVPDFColorSpace::colorSpaceModeName(11), "Pattern");
    EXPECT_EQ(QVPDFColorSpace::colorSpaceModeName(12), "");
}

// Components are clamped to 0–255: 306 reads as 255, -5 and INT_MIN as 0, so an out-of-range gray
// becomes white or black.
TEST(QVPDFColorSpace, DeviceConversions) {
    const auto& gray = *QVPDFDeviceGrayColorSpace::shared();
    const auto& rgb = *QVPDFDeviceRGBColorSpace::shared();
    const auto& cmyk = *QVPDFDeviceCMYKColorSpace::shared();
    EXPECT_EQ(gray.getRGB(color({306})), (QVPDFRGB{255, 255, 255}));
    EXPECT_EQ(gray.getRGB(color({INT_MIN})), (QVPDFRGB{0, 0, 0}));
    EXPECT_EQ(gray.getCMYK(color({INT_MIN})), (QVPDFCMYK{0, 0, 0, 255}));
    EXPECT_EQ(rgb.getRGB(color({306, -5, 7})), (QVPDFRGB{255, 0, 7}));
    EXPECT_EQ(rgb.getGray(color({255, 0, 0})), 77);
    // Three INT_MAX components are expected to give 255, not a wrapped value, so the weighting
    // must stay in range for extreme input.
    EXPECT_EQ(rgb.getGray(color({INT_MAX, INT_MAX, INT_MAX})), 255);
    EXPECT_EQ(rgb.getCMYK(color({255, 0, 0})), (QVPDFCMYK{0, 255, 255, 0}));
    EXPECT_EQ(cmyk.getRGB(color({0, 0, 0, 0})), (QVPDFRGB{255, 255, 255}));
    EXPECT_EQ(cmyk.getRGB(color({255, 0, 0, 0})), (QVPDFRGB{0, 172, 239}));
    EXPECT_EQ(cmyk.getRGB(color({255, 255, 255, 255})), (QVPDFRGB{0, 0, 0}));
    // The default colour is not full ink on all four channels, which gives pure black as the row
    // above shows; it converts to the near-black (35, 31, 32).
    EXPECT_EQ(cmyk.getRGB(cmyk.getDefaultColor()), (QVPDFRGB{35, 31, 32}));
    // CMYK to CMYK only clamps: -1 becomes 0, 300 becomes 255, in-range values pass unchanged.
    EXPECT_EQ(cmyk.getCMYK(color({-1, 300, 5, 6})), (QVPDFCMYK{0, 255, 5, 6}));
}

// Serialising writes one element per path step with the points it needs: two for the quadratic
// curve, three for the cubic, none for the close.
TEST(QVPDFCGPathUtilities, RoundTripAndBadTypes) {
    platform::Path path;
    path.moveTo({1, 2});
    path.lineTo({3, 4});
    path.quadCurveTo({5, 6}, {7, 8});
    path.curveTo({9, 10}, {11, 12}, {13, 14});
    path.closeSubpath();
    auto serialized = QVPDFCGPathUtilities::NSArrayWithCGPath(path);
    ASSERT_TRUE(serialized);
    EXPECT_TRUE(serialized->complete);
    ASSERT_EQ(serialized->elements.size(), 5u);
    EXPECT_EQ(serialized->elements[2].points.size(), 2u);
    EXPECT_TRUE(serialized->elements[4].points.empty());
    auto back = QVPDFCGPathUtilities::CGPathWithNSArray(*serialized);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->elements(), path.elements());

    QVPDFSerializedPath bad = *serialized;
    bad.complete = false; // not looked at
    EXPECT_TRUE(QVPDFCGPathUtilities::CGPathWithNSArray(bad));
    // An unknown element type, here 7, makes the whole decoding fail; a cubic cut to two points
    // fails too.
    bad.elements[1].type = 7;
    EXPECT_FALSE(QVPDFCGPathUtilities::CGPathWithNSArray(bad));
    QVPDFSerializedPath shortPoints = *serialized;
    shortPoints.elements[3].points.resize(2);
    EXPECT_FALSE(QVPDFCGPathUtilities::CGPathWithNSArray(shortPoints));
}

// The UTF-8 writer returns the byte count by code point range: 0x41 takes 1, 0x7FF 2, 0x20AC 3,
// 0x1F600 4; past U+10FFFF, or with a buffer shorter than the encoding, it returns 0.
TEST(QVPDFTextCharacters, Helpers) {
    char buf[8];
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x41, buf, 8), 1u);
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x7FF, buf, 8), 2u);
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x20AC, buf, 8), 3u);
    EXPECT_EQ(std::string(buf, 3), "\xE2\x82\xAC");
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x1F600, buf, 8), 4u);
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x110000, buf, 8), 0u);
    EXPECT_EQ(QVPDF_UTF8FromCodePoint(0x20AC, buf, 2), 0u);
    // Spaces of several widths, tab and the paragraph separator count as whitespace; U+2005,
    // U+2008 and the zero-width space do not.
    for (char16_t c : {u'\t', u' ', u'\u00A0', u'\u2004', u'\u2009', u'\u3000', u'\u2029'})
        EXPECT_TRUE(QVPDF_IsWhitespaceCharacter(c)) << int(c);
    for (char16_t c : {u'A', u'\u2005', u'\u2008', u'\u200B'})
        EXPECT_FALSE(QVPDF_IsWhitespaceCharacter(c)) << int(c);
    // Hyphen-minus, soft hyphen and hyphen together collapse into one U+2010, and the count drops
    // from 3 to 1.
    uint32_t u[4] = {0x2D, 0xAD, 0x2010, 0};
    int n = 3;
    QVPDF_FixUnicodeSequence(u, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(u[0], 0x2010u);
    // The same units followed by a letter stay as they are, count 4: the collapse needs them to be
    // the whole sequence.
    uint32_t v[4] = {0x2D, 0xAD, 0x2010, 0x41};
    n = 4;
    QVPDF_FixUnicodeSequence(v, &n);
    EXPECT_EQ(n, 4);
    // A drawn soft hyphen is the hyphen the page shows; readers hide U+00AD.
    uint32_t soft[1] = {0xAD};
    n = 1;
    QVPDF_FixUnicodeSequence(soft, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(soft[0], 0x2Du);
    // A soft hyphen among other units is kept; only a lone one is replaced.
    uint32_t inSequence[2] = {0xAD, 0x41};
    n = 2;
    QVPDF_FixUnicodeSequence(inSequence, &n);
    EXPECT_EQ(inSequence[0], 0xADu);
}

// Tabs, carriage returns, line feeds, vertical tab, NEL and the line separator each become one
// space; other controls and DEL vanish; U+FFFE, U+FFFF and U+FDD0–U+FDEF go while U+FDCF and
// U+FDF0 stay; unpaired surrogates go but a valid pair stays; plane-end noncharacters go while
// U+1FFFD and U+FFFD stay.
TEST(QVPDFTextCharacters, TextIsMadeReadableForEveryOutput) {
    const struct {
        std::u16string in, out;
    } rows[] = {
        {u"plain \u00E9t\u00E9 \U0001F600", u"plain \u00E9t\u00E9 \U0001F600"},
        {u"a\tb\rc\nd\u000Be\u0085f\u2028g", u"a b c d e f g"},
        {u"a\u0001b\u001Fc\u007Fd\u009Fe", u"abcde"},
        {u"\uFFFF\uFFFEx\uFDD0\uFDEFy\uFDCF\uFDF0", u"xy\uFDCF\uFDF0"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00) + u"c", u"abc"},
        {std::u16string(u"z") + char16_t(0xDBFF), u"z"},
        {u"\U0001FFFE\U0010FFFF\U0001FFFD", u"\U0001FFFD"},
        {u"\uFFFD keeps the sign of an unknown character",
         u"\uFFFD keeps the sign of an unknown character"},
    };
    for (const auto& row : rows) {
        std::u16string text = row.in;
        QVPDF_MakeReadable(text);
        EXPECT_EQ(text, row.out) << std::string(row.in.begin(), row.in.end());
    }
}

// Only these forms pick a set: Wingdings with a hyphen or comma style, also in lowercase, and
// Symbol, SymbolMT or Symbol with a style; Wingdings2, Wingdings3, SymbolPS and no name give none.
TEST(QVPDFTextCharacters, SymbolFontsPrivateUseCharactersBecomeTheirSigns) {
    using S = QVPDF_SymbolSet;
    const struct {
        std::optional<std::string> font;
        S set;
    } fonts[] = {
        {"Wingdings", S::Wingdings},
        {"Wingdings-Regular", S::Wingdings},
        {"wingdings,Bold", S::Wingdings},
        {"Wingdings2", S::None},
        {"Wingdings3", S::None},
        {"Symbol", S::Symbol},
        {"SymbolMT", S::Symbol},
        {"Symbol,Italic", S::Symbol},
        {"SymbolPS", S::None},
        {"Arial", S::None},
        {std::nullopt, S::None},
    };
    for (const auto& f : fonts)
        EXPECT_EQ(QVPDF_SymbolSetOfFont(f.font), f.set) << f.font.value_or("(none)");

    // Only a sequence of one U+F0xx unit with a known sign changes: F020 becomes a plain space,
    // while a code with no sign, a two-unit sequence, a unit outside F0xx and the None set stay as
    // they were.
    const struct {
        S set;
        std::vector<uint32_t> units;
        std::vector<uint32_t> reads;
    } cases[] = {
        {S::Wingdings, {0xF0FC}, {0x2713}},             // check mark
        {S::Wingdings, {0xF06C}, {0x25CF}},             // black circle
        {S::Wingdings, {0xF0A7}, {0x25AA}},             // small black square
        {S::Wingdings, {0xF0D8}, {0x27A2}},             // arrowhead
        {S::Wingdings, {0xF020}, {0x20}},               // its blank
        {S::Wingdings, {0xF027}, {0xF027}},             // the candle: no sign
        {S::Wingdings, {0xF0FC, 0x41}, {0xF0FC, 0x41}}, // not one character
        {S::Symbol, {0xF0B7}, {0x2022}},                // bullet
        {S::Symbol, {0xF061}, {0x03B1}},                // alpha
        {S::Symbol, {0xF0A3}, {0x2264}},                // less or equal
        {S::Symbol, {0xF0E6}, {0x239B}},                // a big bracket's top piece
        {S::Symbol, {0xF0EF}, {0x23AA}},                // a big brace's extender
        {S::Symbol, {0xF060}, {0xF060}},                // the radical's extender: no sign
        {S::Symbol, {0xE0FC}, {0xE0FC}},                // outside the range
        {S::None, {0xF0FC}, {0xF0FC}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> u = c.units;
        QVPDF_MapSymbolPrivateUse(c.set, u.data(), int(u.size()));
        EXPECT_EQ(u, c.reads) << std::hex << c.units.front();
    }
}
