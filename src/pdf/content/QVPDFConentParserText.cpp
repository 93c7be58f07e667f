// Text state and text showing.
#include "pdf/content/QVPDFConentParserOperators.h"
#include "pdf/QVPDFPieceGap.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/font/QVPDFSimple8BitFont.h"
#include "pdf/font/QVPDFType0Font.h"
#include "platform/text/Bidi.h"
#include "platform/text/UnicodeText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

using platform::PdfScanner;
using O = QVPDFConentParser::Operators;

namespace {

// Appends the units of one character. A surrogate pair stays one character;
// a lone surrogate or U+0000 is no text.
[[gnu::always_inline]] inline void appendUnits(std::u16string& text, const uint32_t* u, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t unit = u[i];
        if (unit == 0 || unit > 0x10FFFF)
            continue;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < count && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
                text.push_back(static_cast<char16_t>(unit));
                text.push_back(static_cast<char16_t>(u[i + 1]));
                ++i;
            }
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;
        if (unit > 0xFFFF) {
            uint32_t v = unit - 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            continue;
        }
        text.push_back(static_cast<char16_t>(unit));
    }
}

// A glyph that stands for several letters of a right-to-left script (a
// lam-alef ligature, a letter with its vowel mark) gives them in reading
// order, while a string's glyphs come in the order the page shows them, left
// to right: its right-to-left stretches are turned to that order too, so
// that the line, read back into logical order as a whole, keeps them as the
// glyph gave them.
void showRightToLeftGlyphTextAsDrawn(uint32_t* u, int uLen) {
    for (int i = 0; i < uLen; ++i)
        if (u[i] >= 0xD800 && u[i] <= 0xDFFF)
            return;
    for (int i = 0; i < uLen;) {
        if (!platform::isRightToLeftLetter(u[i])) {
            ++i;
            continue;
        }
        int end = i + 1; // the stretch runs to the next left-to-right letter
        while (end < uLen && !platform::isLeftToRightLetter(u[end]))
            ++end;
        int last = end; // blanks after it stay where they are
        while (last > i + 1 && QVPDF_IsWhitespaceCharacter(static_cast<char16_t>(u[last - 1])))
            --last;
        std::reverse(u + i, u + last);
        i = end;
    }
}

// A full stop, middle dot or ellipsis: what leaders are drawn with.
bool isLeaderDot(uint32_t unit) {
    return unit == u'.' || unit == 0xB7 || unit == 0x2026;
}

// Leader dots a character spacing of more than this many ems apart read with
// a blank between each two, as dots drawn one at a time that far apart do.
constexpr double kSpacedDotEms = 0.1;

// Whether decoded units hold anything but whitespace.
bool holdsText(const uint32_t* u, int count) {
    for (int i = 0; i < count; ++i)
        if (!QVPDF_IsWhitespaceCharacter(static_cast<char16_t>(u[i] & 0xFFFF)))
            return true;
    return false;
}

// TeX draws "maps to" as a bar of no advance and then an arrow at its place
// (cmsy's mapstochar, which some fonts name "mapsto", then arrowright): the
// two read as the one sign they make, not a sign and an arrow ("↦→").
// `barBefore` says whether the last glyph was such a bar; returns whether
// this glyph's text is taken into it.
bool joinsBarOfMapsTo(std::u16string& text, bool& barBefore, const uint32_t* u, int uLen,
                      float glyphAdvance) {
    const bool bar = barBefore && !text.empty() && text.back() == 0x21A6;
    barBefore = uLen == 1 && u[0] == 0x21A6 && glyphAdvance == 0;
    if (!bar || uLen != 1)
        return false;
    if (u[0] == 0x2192)
        return true;
    if (u[0] == 0x27F6) { // a long arrow: the long "maps to"
        text.back() = 0x27FC;
        return true;
    }
    return false;
}

// TeX draws a negated relation as a slash of no advance and then the sign at
// its place; where both are glyphs of one font they come in one string, the
// slash first ("̸⇐"), and the combining slash would cross the glyph before
// the string. A string's first glyph that is such a slash is held back and
// follows the sign after it, composed with it where Unicode has the negated
// sign ("⇍"). `held` says whether the slash is held; returns whether this
// glyph's text is taken (a blank after the slash follows it as it stood).
bool slashAfterItsSign(std::u16string& text, bool& held, const uint32_t* u, int uLen,
                       float glyphAdvance) {
    if (!held) {
        held = text.empty() && uLen == 1 && u[0] == 0x0338 && glyphAdvance == 0;
        return held;
    }
    held = false;
    if (uLen < 1 || (uLen == 1 && u[0] == 0x20)) {
        text.push_back(0x0338);
        return false;
    }
    appendUnits(text, u, uLen);
    const char32_t negated = uLen == 1 ? platform::composedPair(u[0], 0x0338) : 0;
    if (negated != 0 && negated <= 0xFFFF && !text.empty())
        text.back() = static_cast<char16_t>(negated);
    else
        text.push_back(0x0338);
    return true;
}

// Word spacing widens the single-byte code 32 alone, as viewers apply it: a
// blank drawn by a multi-byte code (an Identity-H font's <0003>), a tab or a
// no-break space takes none, though each still reads as a blank.
[[gnu::always_inline]] inline bool takesWordSpacing(const unsigned char* s, int bytes) {
    return bytes == 1 && s[0] == 0x20;
}

// A glyph that gives no text but moves the pen by this many ems or more
// stands for something the page shows there: its place is a gap between the
// text before and after it, read as one blank, so the words on either side
// do not run together. Narrower ones (marks, kerning pieces) leave none,
// nor does code 0, the missing glyph a damaged string ends in.
constexpr double kNoTextGapEms = 0.1;

[[gnu::always_inline]] inline bool leavesGap(uint32_t code, int uLen, float dx, bool vertical) {
    return uLen == 0 && code != 0 && !vertical && std::fabs(dx) >= kNoTextGapEms;
}

// Writes the blank of a pending gap before the next glyph's text; a string
// whose glyphs all give no text stays without any.
[[gnu::always_inline]] inline void closeGap(std::u16string& text, bool& pendingGap,
                                            const uint32_t* u, int uLen) {
    if (!pendingGap || uLen == 0)
        return;
    pendingGap = false;
    if ((text.empty() || text.back() != u' ') && u[0] != 0x20)
        text.push_back(u' ');
}

// A gap at the end of a string parts it from the next one.
void endWithGap(std::u16string& text, bool pendingGap) {
    if (pendingGap && !text.empty() && text.back() != u' ')
        text.push_back(u' ');
}

// The text-state values a string is shown with, taken once per string.
struct ShowContext {
    const QVPDFFont& font;
    double fontSize, charSpacing, wordSpacing, scaling;
    // In vertical writing the spacings lengthen the vertical advance and the
    // horizontal scaling does not apply.
    bool vertical;
    // The signs a symbol font's private-use characters stand for.
    QVPDF_SymbolSet symbols;
    // Blanks that take no room (see takesNoRoom): the least advance of a
    // blank that parts words (text space; none when 0), how far the string
    // starts back over the ink of the string before it on its line, and the
    // move of a TJ array's adjustments after the string.
    double blankRoom = 0, overInk = 0, shiftAfter = 0;
};

// A blank glyph whose spacings take its room away parts no words: the
// glyphs on either side of it touch on the page (a typeset book's blank
// inside a word set with a word spacing of minus the space, a blank taken
// back by a TJ adjustment, one that starts a string over the last glyph of
// the string before). The least room is this share of the font's space, or
// this share of the em when that is less; a blank of a fifth of a space is
// still a gap.
constexpr double kBlankRoomSpaces = 0.15;
constexpr double kBlankRoomEms = 0.1;

double blankRoomOf(const QVPDFFont& font, double fontSize, double scaling, bool vertical) {
    if (vertical)
        return 0;
    const double room = std::min(kBlankRoomSpaces * font.widthOfSpace(), kBlankRoomEms) *
                        std::fabs(fontSize * scaling);
    return std::isfinite(room) && room > 0 ? room : 0;
}

// The room a blank is measured in starts where the glyph before it ends on
// the page: a negative character spacing after a glyph with text of the
// same string (tracking set tight) has already drawn the pen back under
// that glyph's box, which the blank's advance must make up first.
double pulledBackAfter(const ShowContext& c, bool afterInk) {
    const double sign = c.fontSize * c.scaling < 0 ? -1.0 : 1.0;
    return afterInk ? std::min(0.0, c.charSpacing * c.scaling * sign) : 0.0;
}

// Whether a blank glyph (its own advance `dx`, with the spacings `w`) takes
// no room on the page; `first` and `last` say where it stands in its string,
// `pulledBack` how far the pen stood back under the glyph before it (see
// pulledBackAfter). A blank glyph narrower than the least room is left as
// it is: its font has no wide blank to take room from.
[[gnu::always_inline]] inline bool takesNoRoom(const ShowContext& c, float dx, float w, bool first,
                                               bool last, double pulledBack = 0) {
    if (!(c.blankRoom > 0))
        return false;
    const double sign = c.fontSize * c.scaling < 0 ? -1.0 : 1.0;
    if (std::fabs(static_cast<double>(dx) * c.fontSize * c.scaling) < c.blankRoom)
        return false;
    double room = static_cast<double>(w) * sign + pulledBack;
    if (first)
        room -= c.overInk;
    if (last)
        room += c.shiftAfter * sign;
    return room < c.blankRoom;
}

// One decoded character: the bytes it used, its Unicode units, its advance
// (spacings included) and the width of its glyph alone.
struct ShownChar {
    uint32_t code;
    int bytes;
    int uLen;
    bool blank; // one whitespace unit, reported as a space
    bool ink;   // has text other than whitespace
    float w, h;
    float dx; // the glyph's own advance for a font size of 1
    uint32_t u[16];
};

void decodeChar(const ShowContext& c, const unsigned char* s, size_t remaining, ShownChar& out) {
    uint32_t code = 32;
    std::fill(std::begin(out.u), std::end(out.u), 32u);
    int uLen = 0;
    float dx = 0, dy = 0, ox = 0, oy = 0;
    int len = static_cast<int>(std::min<size_t>(remaining, INT_MAX));
    int n = c.font.getNextChar(s, len, &code, out.u, 16, &uLen, &dx, &dy, &ox, &oy);
    out.code = code;
    // A font must consume 1..len bytes and write at most 16 units; hold it to that.
    out.bytes = std::clamp(n, 1, len);
    uLen = std::clamp(uLen, 0, 16);
    QVPDF_FixUnicodeSequence(out.u, &uLen);
    QVPDF_MapSymbolPrivateUse(c.symbols, out.u, uLen);
    if (uLen > 1)
        showRightToLeftGlyphTextAsDrawn(out.u, uLen);
    out.uLen = uLen;
    out.blank = uLen == 1 && QVPDF_IsWhitespaceCharacter(static_cast<char16_t>(out.u[0] & 0xFFFF));
    if (out.blank)
        out.u[0] = 0x20;
    // A glyph that gives no text (a code the font maps to nothing) is still
    // drawn: it fills its place like a letter and is no gap to cut at.
    out.ink = !out.blank && (uLen <= 1 || holdsText(out.u, uLen));
    out.dx = dx;
    const bool wordSpaced = takesWordSpacing(s, out.bytes);
    if (!c.vertical) {
        float w = static_cast<float>(static_cast<double>(dx) * c.fontSize + c.charSpacing);
        if (wordSpaced)
            w = static_cast<float>(static_cast<double>(w) + c.wordSpacing);
        out.w = static_cast<float>(static_cast<double>(w) * c.scaling);
        out.h = static_cast<float>(static_cast<double>(dy) * c.fontSize);
    } else {
        out.w = static_cast<float>(static_cast<double>(dx) * c.fontSize * c.scaling);
        out.h = static_cast<float>(static_cast<double>(dy) * c.fontSize + c.charSpacing +
                                   (wordSpaced ? c.wordSpacing : 0.0));
    }
}

// Reports one piece of a string that starts `start` along the string; the
// text matrix, standing `reportedAt` along it, is moved to the piece first.
// A piece of glyphs that give no text (a font that cannot be decoded) is
// reported with empty text: its strings are drawn and never vanish from the
// reports; `glyphs` says whether the piece holds any.
void reportPiece(QVPDFConentParser& p, QVPDFConentParserDelegate* delegate, std::u16string piece,
                 double start, double end, double height, double& reportedAt, bool glyphs = false) {
    if ((piece.empty() && !glyphs) || !delegate)
        return;
    QVPDF_MakeReadable(piece);
    if (start != reportedAt) {
        if (QVPDFRenderState* now = p.currentRenderingState())
            now->translateTextPosition({start - reportedAt, 0});
        reportedAt = start;
    }
    if (!O::takenByActualText(p, piece, {end - start, height}))
        O::reportText(p, delegate, piece, {end - start, height});
}

// A stretch of blanks (their spacings included) or of character spacing
// between two glyphs of one string wider than this many ems is layout space:
// a column gap padded with spaces, a stretched word spacing, glyphs spread by
// a large character spacing. Word gaps, even in justified lines, stay below.
constexpr double kWideGapEms = 0.8;

// One piece of a string to report (see reportPiece).
using Piece = QVPDFConentParser::PageContext::HeldString::Piece;

// The stretch of a string's advances, in its text space, whose glyphs stand
// on the page (see farStringWindow).
struct TextWindow {
    double from, to;
};

// How a string whose character spacing opens word gaps is cut: at each
// glyph that follows another glyph directly (the spacing alone between
// them), and without the spacing after its last glyph. Leader dots keep
// reading as one piece, a blank between each two (`spacedDots`).
struct SpacingCut {
    bool on = false;
    bool spacedDots = false;
};

// Cuts a horizontal string that holds a wide gap into pieces at each wide
// gap, each with its own position and the advance of its own glyphs, so text
// on either side of a padded or spread-out stretch is placed where the page
// shows it; wide blanks before the first or after the last glyph are left
// out. With a `window`, glyphs outside it are left out too, each ending the
// piece before it. With `spacing` on, the string is also cut where its
// character spacing opens a word gap. Advances run in `direction` (negative
// for mirrored text). Hands the pieces to `sink` in order; returns the
// string's whole advance, and in `lastInkEnd` where its last glyph with text
// ends (its spacing excluded; none without such a glyph).
template <typename Sink>
[[gnu::noinline]] platform::Size
showPieces(const ShowContext& c, const std::string& bytes, double direction, double wideGap,
           const TextWindow* window, SpacingCut spacing, size_t& withoutText,
           std::optional<double>& lastInkEnd, Sink&& sink) {
    std::u16string text;
    double totalWidth = 0, totalHeight = 0;
    // The piece being collected: where it starts, and where its last glyph
    // with text ends (that glyph's character spacing excluded).
    double pieceStart = 0, inkEnd = 0;
    size_t inkLength = 0; // text units up to and including that glyph
    bool hasInk = false, anyInk = false, barBefore = false, slashHeld = false, pendingGap = false;
    bool inkBefore = false; // the glyph before was one with text
    bool dotBefore = false; // ... and one leader dot
    size_t droppedBlanks = 0; // blanks that take no room (see takesNoRoom)
    double trailingRoom = 0;  // the advance of such a blank that ends the string
    lastInkEnd.reset();
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t remaining = bytes.size();
    ShownChar ch;
    while (remaining > 0) {
        decodeChar(c, s, remaining, ch);
        if (window && (std::max(totalWidth, totalWidth + ch.w) < window->from ||
                       std::min(totalWidth, totalWidth + ch.w) > window->to)) {
            if (hasInk)
                sink(Piece{text.substr(0, inkLength), pieceStart, inkEnd, 0, true});
            text.clear();
            hasInk = pendingGap = barBefore = slashHeld = inkBefore = dotBefore = false;
            s += ch.bytes;
            remaining -= static_cast<size_t>(ch.bytes);
            totalWidth += ch.w;
            totalHeight += ch.h;
            pieceStart = totalWidth;
            continue;
        }
        if (ch.uLen == 0 && ch.code != 0)
            ++withoutText;
        const bool ink = ch.ink;
        const bool dot = ink && ch.uLen == 1 && isLeaderDot(ch.u[0]);
        bool cut = ink && (totalWidth - (hasInk ? inkEnd : pieceStart)) * direction > wideGap;
        if (spacing.on && ink && inkBefore && hasInk && !cut) {
            if (spacing.spacedDots && dot && dotBefore)
                text.push_back(u' ');
            else
                cut = true;
        }
        if (cut) {
            if (hasInk)
                sink(Piece{text.substr(0, inkLength), pieceStart, inkEnd, 0, true});
            text.clear();
            pieceStart = totalWidth;
            hasInk = pendingGap = false;
        }
        const double pulledBack = pulledBackAfter(c, inkBefore);
        inkBefore = ink;
        dotBefore = dot;
        const bool first = s == reinterpret_cast<const unsigned char*>(bytes.data());
        const bool last = remaining == static_cast<size_t>(ch.bytes);
        const bool dropped = ch.blank && takesNoRoom(c, ch.dx, ch.w, first, last, pulledBack);
        if (dropped) {
            ++droppedBlanks;
            if (last)
                trailingRoom = ch.w;
            // A piece does not start with a blank that takes no room.
            if (!hasInk && text.empty())
                pieceStart = totalWidth + ch.w;
        } else {
            if (leavesGap(ch.code, ch.uLen, ch.dx, c.vertical))
                pendingGap = true;
            else
                closeGap(text, pendingGap, ch.u, ch.uLen);
            if (slashAfterItsSign(text, slashHeld, ch.u, ch.uLen, ch.dx))
                barBefore = false;
            else if (!joinsBarOfMapsTo(text, barBefore, ch.u, ch.uLen, ch.dx))
                appendUnits(text, ch.u, ch.uLen);
        }
        if (ink) {
            hasInk = anyInk = true;
            inkLength = text.size();
            inkEnd = totalWidth + static_cast<double>(ch.dx) * c.fontSize * c.scaling;
            lastInkEnd = inkEnd;
        }
        s += ch.bytes;
        remaining -= static_cast<size_t>(ch.bytes);
        totalWidth += ch.w;
        totalHeight += ch.h;
    }
    if (slashHeld) {
        text.push_back(0x0338);
        inkLength = text.size();
    }
    if (!anyInk) {
        // Blanks alone separate nothing: the string is shown as it is (the
        // blanks of a string cut to the page are none of it).
        text.append(droppedBlanks, u' ');
        if (!window)
            sink(Piece{std::move(text), 0, totalWidth, totalHeight, false});
    } else if (hasInk) {
        if ((totalWidth - inkEnd) * direction > wideGap || (spacing.on && inkBefore)) {
            text.resize(inkLength);
        } else {
            inkEnd = totalWidth - trailingRoom;
            endWithGap(text, pendingGap);
        }
        sink(Piece{std::move(text), pieceStart, inkEnd, pieceStart == 0 ? totalHeight : 0, true});
    }
    return {totalWidth, totalHeight};
}

// For a horizontal string `width` long (in its text space) that is longer
// than any page side in user space: the stretch of its advances along which
// its glyphs stand on the page, the page's box widened on every side by the
// glyphs' height (a line just past an edge still shows on the page; along
// the line the glyphs' advances give their reach). None for other strings,
// and where no page box is known.
std::optional<TextWindow> farStringWindow(QVPDFConentParser& p, const platform::Rect* pageBox,
                                          const ShowContext& c, double width) {
    const QVPDFRenderState* st = p.currentRenderingState();
    if (c.vertical || !st || !pageBox)
        return std::nullopt;
    // Squared lengths: this runs for every string shown. The baseline's
    // step alone first, as the whole product below makes it.
    const platform::AffineTransform& tm = st->textMatrix();
    const platform::AffineTransform& ctm = st->ctm();
    const double stepX = tm.a * ctm.a + tm.b * ctm.c, stepY = tm.a * ctm.b + tm.b * ctm.d;
    const double length2 = width * width * (stepX * stepX + stepY * stepY);
    constexpr double kFar2 = QVPDFConentParser::kFarTextLength * QVPDFConentParser::kFarTextLength;
    if (!(length2 > kFar2) || !std::isfinite(length2))
        return std::nullopt;
    const platform::AffineTransform m = tm.concat(ctm);
    // The baseline is origin + t·(a, b); the stretch of t inside the box.
    const double em = std::fabs(c.fontSize) * std::hypot(m.c, m.d);
    const platform::Rect& box = *pageBox;
    double from = -HUGE_VAL, to = HUGE_VAL;
    auto clip = [&](double origin, double step, double low, double high) {
        if (step == 0) {
            if (origin < low || origin > high)
                from = HUGE_VAL, to = -HUGE_VAL;
            return;
        }
        double t0 = (low - origin) / step, t1 = (high - origin) / step;
        if (t0 > t1)
            std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
    };
    clip(m.tx, m.a, box.minX() - em, box.maxX() + em);
    clip(m.ty, m.b, box.minY() - em, box.maxY() + em);
    if (!std::isfinite(em) || std::isnan(from) || std::isnan(to))
        return std::nullopt;
    return TextWindow{from, to};
}

using DecodedChar = QVPDFConentParser::PageContext::DecodedChar;

// Decodes the character at `s` as decodeChar does, its advance left in the
// font's units (the same for every string in the font).
void decodeText(const ShowContext& c, const unsigned char* s, size_t remaining, DecodedChar& out) {
    out.code = 32;
    std::fill(std::begin(out.u), std::end(out.u), 32u);
    out.uLen = 0;
    out.dx = 0;
    out.dy = 0;
    float ox = 0, oy = 0;
    const int len = static_cast<int>(std::min<size_t>(remaining, INT_MAX));
    const int n =
        c.font.getNextChar(s, len, &out.code, out.u, 16, &out.uLen, &out.dx, &out.dy, &ox, &oy);
    // A font must consume 1..len bytes and write at most 16 units; hold it to that.
    out.bytes = std::clamp(n, 1, len);
    out.uLen = std::clamp(out.uLen, 0, 16);
    QVPDF_FixUnicodeSequence(out.u, &out.uLen);
    QVPDF_MapSymbolPrivateUse(c.symbols, out.u, out.uLen);
    if (out.uLen > 1)
        showRightToLeftGlyphTextAsDrawn(out.u, out.uLen);
    out.blank = out.uLen == 1 &&
                QVPDF_IsWhitespaceCharacter(static_cast<char16_t>(out.u[0] & 0xFFFF));
    if (out.blank)
        out.u[0] = 0x20;
}

// Where a horizontal string starts on the page and how its glyphs run.
using StringPlace = QVPDFConentParser::PageContext::SpacedLine::Place;

// The place of a string shown with `textMatrix` and `ctm` at a font size
// and horizontal scaling. Fills `out`; false for a degenerate or damaged
// matrix.
bool placeOf(const platform::AffineTransform& textMatrix, const platform::AffineTransform& ctm,
             double fontSize, double scaling, StringPlace& out) {
    const platform::AffineTransform m = textMatrix.concat(ctm);
    const double direction = fontSize * scaling < 0 ? -1.0 : 1.0;
    const double unit = std::hypot(m.a, m.b);
    const double em =
        std::min(std::fabs(fontSize * scaling) * unit, std::fabs(fontSize) * std::hypot(m.c, m.d));
    if (!(unit > 0) || !std::isfinite(unit) || !(em > 0) || !std::isfinite(em) ||
        !std::isfinite(m.tx) || !std::isfinite(m.ty))
        return false;
    out =
        StringPlace{m.tx, m.ty, m.a, m.b, direction * m.a / unit, direction * m.b / unit, unit, em};
    return true;
}

bool placeOf(const QVPDFRenderState& st, const ShowContext& c, StringPlace& out) {
    return placeOf(st.textMatrix(), st.ctm(), c.fontSize, c.scaling, out);
}

// A string continues the line of the last one when it runs the same way on
// the same baseline and starts near that one's last glyph: from half an em
// over it (glyphs set tight) to two ems past it (a word gap, however wide a
// justified line makes it). A superscript, the next line or a column further
// on starts a line of its own.
constexpr double kSameBaselineEms = 0.1;
constexpr double kBackEms = 0.5;
constexpr double kAheadEms = 2.0;

// How far `at` stands from the end of the last glyph of the string `last`
// (placed at `line`), along that string's baseline and across it (points).
std::pair<double, double> fromLastGlyph(const QVPDFConentParser::PageContext::SpacedLine& last,
                                        const StringPlace& line, const StringPlace& at) {
    const double dx = at.x - (line.x + last.inkEnd * line.stepX);
    const double dy = at.y - (line.y + last.inkEnd * line.stepY);
    return {dx * line.dirX + dy * line.dirY, std::fabs(dx * line.dirY - dy * line.dirX)};
}

// Whether a string at `at` continues the line of the last string (`line`
// its place once worked out).
bool continuesLine(const std::optional<QVPDFConentParser::PageContext::SpacedLine>& last,
                   const StringPlace& at, StringPlace& line) {
    if (!last)
        return false;
    if (last->place)
        line = *last->place;
    else if (!placeOf(last->textMatrix, last->ctm, last->fontSize, last->scaling, line))
        return false;
    if (line.dirX * at.dirX + line.dirY * at.dirY < 0.999)
        return false;
    const auto [along, across] = fromLastGlyph(*last, line, at);
    const double em = std::min(line.em, at.em);
    return across <= kSameBaselineEms * em && along >= -kBackEms * em && along <= kAheadEms * em;
}

// The letter-spacing (points) of the line of the last string, at `line`,
// for a string that continues it.
double spacingOfLine(const QVPDFConentParser::PageContext::SpacedLine& last,
                     const StringPlace& line) {
    if (last.lineSpacing)
        return *last.lineSpacing;
    const double direction = last.fontSize * last.scaling < 0 ? -1.0 : 1.0;
    return last.charSpacing * last.scaling * direction * line.unit;
}

// A line that follows a line whose spacing opened word gaps continues its
// paragraph when it is set in the same font and size, one line pitch below
// it (half an em to two ems), and starts where that line started or up to a
// first line's indent left of it. A heading is further below, centred or in
// a font of its own; a line without such gaps shows no producer that leaves
// word gaps to the spacing.
constexpr double kLeastPitchEms = 0.5;
constexpr double kMostPitchEms = 2.0;
constexpr double kIndentEms = 3.0;
constexpr double kSameStartEms = 0.25;

// The letter-spacing handed on to a string at `at` that starts the next
// line of a paragraph whose lines open word gaps by spacing (points).
std::optional<double>
spacingOfParagraph(const std::optional<QVPDFConentParser::PageContext::SpacedParagraph>& last,
                   const StringPlace& at, const QVPDFFont* font, double fontSize,
                   double scaling) {
    if (!last || !last->wordGaps || last->font != font || last->fontSize != fontSize ||
        last->scaling != scaling || last->dirX * at.dirX + last->dirY * at.dirY < 0.999)
        return std::nullopt;
    const double dx = at.x - last->x, dy = at.y - last->y;
    const double along = dx * last->dirX + dy * last->dirY;
    const double below = dx * last->dirY - dy * last->dirX;
    if (below < kLeastPitchEms * at.em || below > kMostPitchEms * at.em ||
        along < -kIndentEms * at.em || along > kSameStartEms * at.em)
        return std::nullopt;
    return std::max(0.0, last->leastSpacing);
}

// The most glyphs with text a string whose spacing opens word gaps holds to
// be cut at once; a longer one waits for the string after it.
constexpr size_t kMostGlyphsSpacedApart = 2;

// A character spacing opens word gaps only when it is as wide as one: this
// share of the font's space (its word-gap space) at least. Tracking stays well below it (an OCR
// layer tracks its words' letters by a quarter of a space and sets each
// word's last letter at none), while a producer that leaves word gaps to the
// spacing sets a whole space there.
constexpr double kSpacingWordGapSpaces = 0.5;

// The least character spacing (points) that can open a word gap in a string
// at `place`: wide enough that two strings that far apart are not joined
// across, and a fair share of the font's space.
double leastWordGapSpacing(const ShowContext& c, const StringPlace& place) {
    const double space = c.font.wordGapSpace() * std::fabs(c.fontSize * c.scaling) * place.unit;
    return std::max(qvpdf_gaps::touchingGap(place.em),
                    std::isfinite(space) ? kSpacingWordGapSpaces * space : 0.0);
}

// Whether a string's character spacing (`spacing`, points) opens a word gap
// after each of its glyphs: one as wide as a word gap (`leastGap`), and wider
// than the letter-spacing of the line it continues by more than two strings
// that far apart would be joined across. A uniform spacing over a whole line
// (a tracked heading) sets the line's own letter-spacing and opens none; so
// does the spacing of a string that starts a line, which nothing yet tells
// from tracking.
bool opensWordGaps(double spacing, std::optional<double> lineSpacing, double leastGap, double em) {
    if (!lineSpacing)
        return false;
    return spacing >= leastGap && spacing - *lineSpacing >= qvpdf_gaps::touchingGap(em);
}

} // namespace

namespace {

// The glyphs of a row of level text set in a font of vertical writing share
// their baseline and follow each other to the right: the next one starts
// past the last one's pen, within its level advance and a word gap.
constexpr double kRowBaselineEms = 0.1;
constexpr double kRowGapEms = 2.0;

bool continuesRow(const QVPDFConentParser::PageContext::HeldGlyph& held,
                  const platform::Point& next) {
    const double dx = next.x - held.x, dy = next.y - held.y;
    const double along = dx * held.dirX + dy * held.dirY;
    const double across = std::fabs(dx * held.dirY - dy * held.dirX);
    return across <= kRowBaselineEms * held.em && along > 0 &&
           along <= std::fabs(held.levelWidth) * held.unit + kRowGapEms * held.em;
}

// A string of vertical writing that shows one glyph, to hold (see
// PageContext::HeldGlyph): `text` its text, `width` and `height` its
// advances as shown, `inRow` whether it goes on with a row of level glyphs.
QVPDFConentParser::PageContext::HeldGlyph
heldGlyphOf(const QVPDFRenderState& st, const ShowContext& c, const StringPlace& place,
            const std::string& bytes, std::u16string text, double width, double height,
            bool inRow) {
    QVPDFConentParser::PageContext::HeldGlyph hold;
    // The glyph's horizontal metrics: its level advance, and where its
    // horizontal origin stands from the pen (the position vector back).
    uint32_t code = 32, u[16];
    int uLen = 0;
    float dx = 0, dy = 0, ox = 0, oy = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const int n = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
    (void)c.font.getNextChar(s, n, &code, u, 16, &uLen, &dx, &dy, &ox, &oy);
    double advance = 0;
    if (const auto* type0 = dynamic_cast<const QVPDFType0Font*>(&c.font))
        advance = type0->horizontalAdvance(code);
    double level = advance * c.fontSize + c.charSpacing;
    if (takesWordSpacing(s, n))
        level += c.wordSpacing;
    hold.levelWidth = level * c.scaling;
    hold.originX = -static_cast<double>(ox) * c.fontSize * c.scaling;
    hold.originY = -static_cast<double>(oy) * c.fontSize;
    if (!std::isfinite(hold.levelWidth) || !std::isfinite(hold.originX) ||
        !std::isfinite(hold.originY))
        hold.levelWidth = hold.originX = hold.originY = 0;
    hold.state = std::make_unique<QVPDFRenderState>(st);
    hold.text = std::move(text);
    hold.glyphs = true;
    hold.width = width;
    hold.height = height;
    hold.x = place.x;
    hold.y = place.y;
    hold.dirX = place.dirX;
    hold.dirY = place.dirY;
    hold.unit = place.unit;
    hold.em = place.em;
    hold.inRow = inRow;
    return hold;
}

} // namespace

void O::showTextString(QVPDFConentParser& p, const std::string& bytes,
                       std::optional<double> arraySpacing, double shiftAfter,
                       bool gapsInStrings) {
    QVPDFRenderState* st = p.currentRenderingState();
    if (!st || !st->font())
        return;
    // A held glyph of vertical writing: this string's place tells whether
    // it began a row of level glyphs, and whether this one goes on with it.
    bool inRow = false;
    if (p.page_ && p.page_->heldGlyph) {
        const platform::AffineTransform m = st->textMatrix().concat(st->ctm());
        const platform::Point pen{m.tx, m.ty};
        inRow = settleHeldGlyph(p, &pen);
        st = p.currentRenderingState();
        if (!st || !st->font())
            return;
    }
    if (p.page_ && p.page_->heldString) {
        // Where this string starts, and its spacing, settle the one held.
        const double size = st->fontSize(), scale = st->horizontalScaling();
        StringPlace at{};
        const bool placed = st->font()->wMode() == 0 &&
                            placeOf(st->textMatrix(), st->ctm(), size, scale, at);
        const double sign = size * scale < 0 ? -1.0 : 1.0;
        settleHeldString(p, placed ? &at : nullptr,
                         placed ? st->characterSpacing() * scale * sign * at.unit : 0);
        st = p.currentRenderingState();
        if (!st || !st->font())
            return;
    }
    // The font stays alive through the loop even if a report changes the state.
    std::shared_ptr<const QVPDFFont> font = st->font();
    noteDrawnBlanks(p, *font, bytes);
    QVPDF_SymbolSet symbols;
    QVPDFConentParser::PageContext::FontRun* run = nullptr;
    if (!p.page_) {
        symbols = QVPDF_SymbolSetOfFont(font->fontName());
    } else {
        run = &p.page_->fontRun;
        if (run->font != font) {
            run->symbols = QVPDF_SymbolSetOfFont(font->fontName());
            run->bytesAlone = dynamic_cast<const QVPDFSimple8BitFont*>(font.get()) != nullptr;
            run->known.fill(false);
            run->font = font;
        }
        symbols = run->symbols;
    }
    ShowContext shown{*font,
                      st->fontSize(),
                      st->characterSpacing(),
                      st->wordSpacing(),
                      st->horizontalScaling(),
                      font->wMode() != 0,
                      symbols};
    shown.blankRoom = blankRoomOf(*font, shown.fontSize, shown.scaling, shown.vertical);
    shown.shiftAfter = std::isfinite(shiftAfter) ? shiftAfter : 0;
    const ShowContext& c = shown;
    const double direction = c.fontSize * c.scaling < 0 ? -1.0 : 1.0;
    const double wideGap = c.vertical ? HUGE_VAL : kWideGapEms * std::fabs(c.fontSize * c.scaling);
    // The gap a glyph leaves after itself by character spacing alone.
    const double spacingGap = c.charSpacing * c.scaling * direction;
    const bool spacedDots = spacingGap > kSpacedDotEms * std::fabs(c.fontSize * c.scaling);
    // Producers that leave word gaps to the character spacing (two glyphs
    // per string with the gap between them as its spacing, one glyph per
    // string whose spacing opens the gap after a word's last letter) are
    // read by the line's letter-spacing: such a string is cut into its
    // glyphs, and its last one ends at its own advance, so every layout sees
    // the gaps as it sees gaps between strings. Only a spacing that opens a
    // gap is measured (most strings have none).
    // Once a spacing has been met on the page, each string's line is
    // followed too, so that the next line of a paragraph whose spacing
    // opened word gaps reads its first string by that letter-spacing.
    std::optional<double> lineSpacing;
    SpacingCut spacing;
    bool spacedApart = false;
    std::optional<StringPlace> here;
    bool onLine = false; // continues the last string's line
    if ((spacingGap > 0 || (p.page_ && p.page_->spacedParagraph)) && !c.vertical && p.page_) {
        StringPlace place{}, line{};
        if (placeOf(*st, c, place)) {
            here = place;
            onLine = continuesLine(p.page_->spacedLine, place, line);
        }
        if (here && spacingGap > 0) {
            if (arraySpacing)
                lineSpacing = arraySpacing;
            else if (onLine)
                lineSpacing = spacingOfLine(*p.page_->spacedLine, line);
            else
                lineSpacing = spacingOfParagraph(p.page_->spacedParagraph, *here, font.get(),
                                                 c.fontSize, c.scaling);
            spacedApart = opensWordGaps(spacingGap * here->unit, lineSpacing,
                                        leastWordGapSpacing(c, *here), here->em);
            spacing.spacedDots = spacedDots;
        }
    }
    // The string's start, kept for the line of the string after it.
    const platform::AffineTransform startMatrix = st->textMatrix(), startCtm = st->ctm();
    // Strings without a wide gap (nearly all) are shown in one pass as one
    // piece; the first wide gap met hands the string to showPieces.
    bool wide = spacingGap > wideGap;
    bool afterDot = false;   // the last glyph was one leader dot
    bool barBefore = false;  // the last glyph was the bar of "maps to"
    bool slashHeld = false;  // the first glyph was a slash waiting for its sign
    bool pendingGap = false; // glyphs without text left a gap since the last text
    bool inkBefore = false;  // the glyph before was one with text

    std::u16string text;
    // Most characters give one unit: one allocation instead of regrowing.
    if (bytes.size() > text.capacity())
        text.reserve(bytes.size());
    double totalWidth = 0, totalHeight = 0;
    double gapRun = 0;      // blanks and spacing since the last glyph with text
    size_t withoutText = 0; // glyphs that gave no text (the missing glyph aside)
    // Where the last glyph with text ends, and how many such glyphs there are.
    std::optional<double> lastInkEnd;
    size_t inkGlyphs = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t remaining = bytes.size();
    // A simple font's byte decodes the same wherever it stands (its
    // getNextChar reads that byte alone): each is decoded once a font run.
    const bool byteByByte = run && run->bytesAlone;
    // A string that starts with a blank is measured against the ink of the
    // string before it on its line (see takesNoRoom).
    auto measureOverInk = [&] {
        StringPlace place{}, line{};
        if (!p.page_ || !placeOf(*st, c, place) ||
            !continuesLine(p.page_->spacedLine, place, line))
            return;
        const double along = fromLastGlyph(*p.page_->spacedLine, line, place).first;
        if (std::isfinite(along))
            shown.overInk = -along / place.unit;
    };
    // Blanks that take no room are left out of the text; the advance of one
    // that starts or ends the string is left out of what is reported.
    size_t droppedBlanks = 0;
    double leadingRoom = 0, trailingRoom = 0;
    DecodedChar single;
    if (wide && c.blankRoom > 0 && !bytes.empty()) {
        decodeText(c, s, remaining, single);
        if (single.blank)
            measureOverInk();
    }
    while (remaining > 0 && !wide) {
        const DecodedChar* d = &single;
        if (!byteByByte) {
            decodeText(c, s, remaining, single);
        } else {
            if (!run->known[*s]) {
                decodeText(c, s, remaining, run->chars[*s]);
                run->known[*s] = true;
            }
            d = &run->chars[*s];
        }
        const uint32_t code = d->code;
        const uint32_t* const u = d->u;
        const int uLen = d->uLen, n = d->bytes;
        const float dx = d->dx, dy = d->dy;
        const bool blank = d->blank;
        const bool wordSpaced = takesWordSpacing(s, n);
        float w, h;
        if (!c.vertical) {
            w = static_cast<float>(static_cast<double>(dx) * c.fontSize + c.charSpacing);
            if (wordSpaced)
                w = static_cast<float>(static_cast<double>(w) + c.wordSpacing);
            w = static_cast<float>(static_cast<double>(w) * c.scaling);
            h = static_cast<float>(static_cast<double>(dy) * c.fontSize);
        } else {
            w = static_cast<float>(static_cast<double>(dx) * c.fontSize * c.scaling);
            h = static_cast<float>(static_cast<double>(dy) * c.fontSize + c.charSpacing +
                                   (wordSpaced ? c.wordSpacing : 0.0));
        }
        const bool ink = !blank && (uLen <= 1 || holdsText(u, uLen));
        if (ink) {
            gapRun = spacingGap;
            lastInkEnd = totalWidth + static_cast<double>(dx) * c.fontSize * c.scaling;
            ++inkGlyphs;
        } else {
            gapRun += static_cast<double>(w) * direction;
            wide = gapRun > wideGap;
        }
        if (spacedDots) {
            const bool dot = uLen == 1 && isLeaderDot(u[0]);
            if (dot && afterDot)
                text.push_back(u' ');
            afterDot = dot;
        }
        if (uLen == 0 && code != 0)
            ++withoutText;
        bool dropped = false;
        if (blank && c.blankRoom > 0) {
            const bool first = s == reinterpret_cast<const unsigned char*>(bytes.data());
            const bool last = remaining == static_cast<size_t>(n);
            if (first)
                measureOverInk();
            dropped = takesNoRoom(c, dx, w, first, last, pulledBackAfter(c, inkBefore));
            if (dropped) {
                ++droppedBlanks;
                if (first)
                    leadingRoom = w;
                if (last)
                    trailingRoom = w;
            }
        }
        if (!dropped) {
            if (leavesGap(code, uLen, dx, c.vertical))
                pendingGap = true;
            else
                closeGap(text, pendingGap, u, uLen);
            if (slashAfterItsSign(text, slashHeld, u, uLen, dx))
                barBefore = false;
            else if (!joinsBarOfMapsTo(text, barBefore, u, uLen, dx))
                appendUnits(text, u, uLen);
        }
        inkBefore = ink;
        s += n;
        remaining -= static_cast<size_t>(n);
        totalWidth += w;
        totalHeight += h;
    }
    // Blanks alone separate nothing: a string of them keeps them all.
    if (inkGlyphs == 0 && droppedBlanks > 0) {
        text.append(droppedBlanks, u' ');
        leadingRoom = trailingRoom = 0;
    }
    QVPDFConentParserDelegate* const painter = O::painter(p);
    // A line's first string whose spacing is as wide as a word gap has no
    // line to be set against yet: the string after it decides (only one with
    // something to report, outside /ActualText and a held soft hyphen).
    const bool reportsLater = painter && here && !p.page_->actualText && !p.page_->softHyphen;
    const bool held = !wide && reportsLater && !onLine && !arraySpacing && inkGlyphs > 0 &&
                      inkGlyphs <= kMostGlyphsSpacedApart &&
                      spacingGap * here->unit >= leastWordGapSpacing(c, *here);
    // A longer string amid a line whose spacing opens word gaps against the
    // line's letter-spacing: a producer that leaves word gaps to the spacing
    // sets the next string with that letter-spacing again, or places it at
    // the string's last glyph (a word broken there); tracking keeps its
    // spacing in the strings after it, or ends the line. The string after
    // it decides.
    const bool heldAmidLine = !wide && reportsLater && onLine && !arraySpacing && spacedApart &&
                              inkGlyphs > kMostGlyphsSpacedApart;
    // Word gaps by spacing stand after every glyph of a string: a string of
    // one or two glyphs amid a line is cut at once, and so is a longer one of
    // an array that pulls its words' letters together at its adjustments.
    if (!wide && !held && spacedApart && (inkGlyphs <= kMostGlyphsSpacedApart || gapsInStrings)) {
        spacing.on = true;
        wide = true;
    }
    // A string of vertical writing that shows one glyph is held: the string
    // after it tells whether the glyphs stand in a column or in a row.
    std::optional<StringPlace> glyphPlace;
    if (c.vertical && !held && painter && p.page_ && !p.page_->actualText &&
        !p.page_->softHyphen && !byteByByte && !bytes.empty() &&
        static_cast<size_t>(single.bytes) == bytes.size()) {
        StringPlace place{};
        if (placeOf(*st, c, place))
            glyphPlace = place;
    }
    double reportedAt = 0; // where the text matrix stands along the string
    const platform::Rect* pageBox = p.page_ && p.page_->pageBox ? &*p.page_->pageBox : nullptr;
    auto report = [&](Piece&& piece) {
        reportPiece(p, painter, std::move(piece.text), piece.start, piece.end, piece.height,
                    reportedAt, piece.glyphs);
    };
    if (wide) {
        // The pieces are decoded again from the string's start, and told once
        // the string's length shows whether it is cut to the page.
        withoutText = 0;
        std::vector<Piece> pieces;
        const platform::Size total =
            showPieces(c, bytes, direction, wideGap, nullptr, spacing, withoutText, lastInkEnd,
                       [&pieces](Piece&& piece) { pieces.push_back(std::move(piece)); });
        totalWidth = total.width;
        totalHeight = total.height;
        if (const auto window = farStringWindow(p, pageBox, c, totalWidth)) {
            withoutText = 0;
            std::optional<double> inWindow;
            (void)showPieces(c, bytes, direction, wideGap, &*window, {}, withoutText, inWindow,
                             report);
        } else {
            for (Piece& piece : pieces)
                report(std::move(piece));
        }
    } else if (const auto window = farStringWindow(p, pageBox, c, totalWidth)) {
        withoutText = 0;
        std::optional<double> inWindow;
        (void)showPieces(c, bytes, direction, wideGap, &*window, {}, withoutText, inWindow, report);
    } else if (glyphPlace) {
        if (slashHeld)
            text.push_back(0x0338);
        endWithGap(text, pendingGap);
        p.page_->heldGlyph = heldGlyphOf(*st, c, *glyphPlace, bytes, std::move(text), totalWidth,
                                         totalHeight, inRow);
    } else if (held || heldAmidLine) {
        if (slashHeld)
            text.push_back(0x0338);
        endWithGap(text, pendingGap);
        PageContext::HeldString hold;
        hold.state = std::make_unique<QVPDFRenderState>(*st);
        hold.whole.push_back(Piece{std::move(text), leadingRoom, totalWidth - trailingRoom,
                                   totalHeight, true});
        size_t counted = 0; // already counted above
        std::optional<double> inkEnd;
        (void)showPieces(c, bytes, direction, wideGap, nullptr, SpacingCut{true, spacedDots},
                         counted, inkEnd, [&hold](Piece&& piece) {
                             hold.cut.push_back(std::move(piece));
                         });
        hold.glyphs = inkGlyphs;
        hold.spacing = spacingGap * here->unit;
        if (heldAmidLine)
            hold.lineSpacing = lineSpacing;
        else if (spacedApart)
            hold.paragraphSpacing = lineSpacing;
        p.page_->heldString = std::move(hold);
    } else {
        if (slashHeld)
            text.push_back(0x0338);
        endWithGap(text, pendingGap);
        reportPiece(p, O::painter(p), std::move(text), leadingRoom, totalWidth - trailingRoom,
                    totalHeight, reportedAt,
                    !bytes.empty());
    }
    if (p.page_ && c.vertical) {
        p.page_->spacedParagraph.reset();
    } else if (p.page_ && here && lastInkEnd) {
        auto& line = p.page_->spacedParagraph;
        const double own = spacingGap * here->unit;
        if (line && onLine) {
            line->wordGaps = line->wordGaps || spacing.on;
            if (!spacing.on)
                line->leastSpacing = std::min(line->leastSpacing, own);
        } else if (!onLine) {
            line.emplace(QVPDFConentParser::PageContext::SpacedParagraph{
                font.get(), c.fontSize, c.scaling, here->x, here->y, here->dirX, here->dirY,
                spacing.on && lineSpacing ? *lineSpacing : own, spacing.on});
        }
        // A string met amid a line not followed does not know where that line
        // starts: that line is left out, and the next one is followed.
    }
    if (p.page_ && c.vertical) {
        p.page_->spacedLine.reset();
    } else if (p.page_ && lastInkEnd) {
        // A string cut at its spacing leaves the line's letter-spacing as it was.
        p.page_->spacedLine.emplace(QVPDFConentParser::PageContext::SpacedLine{
            startMatrix, startCtm, *lastInkEnd, c.fontSize, c.scaling, c.charSpacing,
            spacing.on ? lineSpacing : std::nullopt, here});
    }
    if (withoutText > 0 && p.page_ && !p.page_->hidden() && !p.page_->actualText) {
        const auto& name = font->fontName();
        p.page_->glyphsWithoutUnicode[name && !name->empty() ? *name : font->objectKey()] +=
            withoutText;
    }
    // The glyphs take their room: the next string starts after them.
    if (QVPDFRenderState* after = p.currentRenderingState())
        after->translateTextPosition({totalWidth - reportedAt, totalHeight});
}

bool O::settleHeldGlyph(QVPDFConentParser& p, const platform::Point* next) {
    if (!p.page_ || !p.page_->heldGlyph)
        return false;
    PageContext::HeldGlyph held = std::move(*p.page_->heldGlyph);
    p.page_->heldGlyph.reset();
    const bool rowGoesOn = next && held.levelWidth != 0 && continuesRow(held, *next);
    QVPDFConentParserDelegate* const painter = O::painter(p);
    if (!painter || !p.renderingStateStack())
        return rowGoesOn;
    const bool level = held.levelWidth != 0 && (held.inRow || rowGoesOn);
    const PushedRenderingState pushed(*p.renderingStateStack(), std::move(held.state));
    double reportedAt = 0;
    if (level) {
        if (QVPDFRenderState* now = p.currentRenderingState())
            now->translateTextPosition({held.originX, held.originY});
        reportPiece(p, painter, std::move(held.text), 0, held.levelWidth, 0, reportedAt,
                    held.glyphs);
    } else {
        reportPiece(p, painter, std::move(held.text), 0, held.width, held.height, reportedAt,
                    held.glyphs);
    }
    return rowGoesOn;
}

void O::settleHeldString(QVPDFConentParser& p, const StringPlace* next, double nextSpacing) {
    settleHeldGlyph(p);
    if (!p.page_ || !p.page_->heldString)
        return;
    PageContext& page = *p.page_;
    PageContext::HeldString held = std::move(*page.heldString);
    page.heldString.reset();
    // With nothing after it on its line, the paragraph above decides; a
    // string amid a line stays whole.
    std::optional<double> letterSpacing =
        held.lineSpacing ? held.lineSpacing : held.paragraphSpacing;
    bool cut = !held.lineSpacing && letterSpacing.has_value();
    StringPlace line{};
    if (next && continuesLine(page.spacedLine, *next, line)) {
        // A string that goes on from the last glyph carries on its word: the
        // spacing stood between that glyph and the one before, a word gap.
        // One with a spacing narrower by a word gap shows the line's own
        // letter-spacing. Tracking keeps its spacing, from where it ends.
        const double along = fromLastGlyph(*page.spacedLine, line, *next).first;
        const double gap = qvpdf_gaps::touchingGap(std::min(line.em, next->em));
        cut = (held.glyphs > 1 && along < 0.5 * held.spacing) ||
              nextSpacing <= held.spacing - gap;
        if (cut && !letterSpacing)
            letterSpacing = std::min(nextSpacing, 0.0);
    }
    if (cut) {
        // The line's letter-spacing, as a string cut amid a line leaves it.
        if (page.spacedLine)
            page.spacedLine->lineSpacing = letterSpacing;
        if (page.spacedParagraph) {
            page.spacedParagraph->wordGaps = true;
            page.spacedParagraph->leastSpacing =
                std::min(page.spacedParagraph->leastSpacing, *letterSpacing);
        }
    }
    QVPDFConentParserDelegate* const painter = O::painter(p);
    if (!painter || !p.renderingStateStack())
        return;
    const PushedRenderingState pushed(*p.renderingStateStack(), std::move(held.state));
    double reportedAt = 0;
    for (Piece& piece : cut ? held.cut : held.whole)
        reportPiece(p, painter, std::move(piece.text), piece.start, piece.end, piece.height,
                    reportedAt, piece.glyphs);
}

void O::BT(PdfScanner&, void* info) {
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setTextMatrix(platform::AffineTransform::identity(), true);
}

// The strings shown since BT in a clipping mode become the state's text clip
// (for a delegate that asks for text clips). A clip string held for the one
// after it is told first: it belongs to this clip.
void O::ET(PdfScanner&, void* info) {
    QVPDFConentParser& p = parser(info);
    if (!p.page_ || !p.delegate_ || !p.delegate_->wantsTextClips())
        return;
    PageContext& page = *p.page_;
    if (page.heldString && page.heldString->state &&
        page.heldString->state->textRenderingMode() >= 4)
        settleHeldString(p);
    if (!page.buildingTextClip)
        return;
    std::shared_ptr<QVPDFTextClip> clip = std::move(page.buildingTextClip);
    page.buildingTextClip.reset();
    if (QVPDFRenderState* st = p.currentRenderingState())
        st->setTextClip(std::move(clip));
    // A clip it replaces that no state holds any more has ended.
    releaseTextClips(p);
}

void O::Tj(PdfScanner& s, void* info) {
    std::string bytes;
    if (s.popString(bytes))
        showTextString(parser(info), bytes);
}

void O::quote(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    std::string bytes;
    bool ok = s.popString(bytes);
    if (QVPDFRenderState* st = p.currentRenderingState())
        st->newLine();
    if (ok)
        showTextString(p, bytes);
}

void O::doubleQuote(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    std::string bytes;
    double ac = 0, aw = 0;
    bool hasString = s.popString(bytes);
    bool hasAc = popReal(s, ac);
    bool hasAw = popReal(s, aw);
    if (QVPDFRenderState* st = p.currentRenderingState()) {
        if (hasAw)
            st->setWordSpacing(aw);
        if (hasAc)
            st->setCharacterSpacing(ac);
        st->newLine();
    }
    if (hasString)
        showTextString(p, bytes);
}

namespace {

// The move of a TJ adjustment along the line, in text space.
double adjustmentShift(const platform::PdfShowItem& e, double fontSize) {
    // The 1/1000 is single precision: a real adjustment is multiplied in
    // double, an integer one in single precision.
    constexpr float kThousandth = 0.001f;
    double adjustment;
    if (e.isInteger)
        adjustment = static_cast<double>(static_cast<float>(e.integer) * kThousandth);
    else
        adjustment = e.number * static_cast<double>(kThousandth);
    return -(std::fabs(fontSize) * adjustment);
}

// The letter-spacing a TJ array of several strings sets its glyphs with,
// when its character spacing is wide enough to open word gaps: the
// narrowest gap between two glyphs with text that follow each other (points).
// Its adjustments move strings against the spacing, so the array shows
// whether the spacing is letter-spacing (a tracked word kerned in pieces,
// every gap about as wide) or opens a gap where nothing takes it back. None
// for an array of one string, or with no such two glyphs.
// `gapsInStrings`: the adjustments pull the glyphs on either side of nearly
// every string break back to touching, as a producer that leaves word gaps
// to the spacing pulls each word's letters together and breaks its strings
// only there: every gap the spacing leaves inside a string is a word gap,
// however many glyphs the string holds ("(d,a)" around a one-glyph word).
// A tracked heading kerned by its font's pairs pulls a few breaks back by a
// part of the spacing, not most of them to touching.
struct ArraySpacing {
    std::optional<double> narrowest;
    bool gapsInStrings = false;
};

// Of the string breaks between glyphs with text, this share at least pulled
// back to touching, and two breaks at least, shows the producer above.
constexpr double kPulledBreaksShare = 0.75;
constexpr int kLeastPulledBreaks = 2;

ArraySpacing spacingOfArray(QVPDFConentParser& p,
                            const std::vector<platform::PdfShowItem>& items) {
    const QVPDFRenderState* st = p.currentRenderingState();
    if (!st || st->characterSpacing() == 0 || !st->font() || st->font()->wMode() != 0)
        return {};
    const double fontSize = st->fontSize(), scaling = st->horizontalScaling();
    const double direction = fontSize * scaling < 0 ? -1.0 : 1.0;
    StringPlace place{};
    if (!placeOf(st->textMatrix(), st->ctm(), fontSize, scaling, place) ||
        st->characterSpacing() * scaling * direction * place.unit <
            qvpdf_gaps::touchingGap(place.em) ||
        std::count_if(items.begin(), items.end(), [](const auto& e) { return e.isString; }) < 2)
        return {};
    const ShowContext c{*st->font(),
                        fontSize,
                        st->characterSpacing(),
                        st->wordSpacing(),
                        scaling,
                        false,
                        QVPDF_SymbolSetOfFont(st->font()->fontName())};
    double pos = 0, inkEnd = 0;
    bool inkBefore = false;
    bool stringBreak = false; // a string ended since the last glyph
    int breaks = 0, pulled = 0;
    const double touching = qvpdf_gaps::touchingGap(place.em);
    std::optional<double> narrowest;
    ShownChar ch;
    for (const platform::PdfShowItem& e : items) {
        if (!e.isString) {
            const double shift = adjustmentShift(e, c.fontSize);
            if (std::isfinite(shift))
                pos += shift;
            continue;
        }
        stringBreak = true;
        const auto* s = reinterpret_cast<const unsigned char*>(e.bytes.data());
        size_t remaining = e.bytes.size();
        while (remaining > 0) {
            decodeChar(c, s, remaining, ch);
            if (ch.ink) {
                if (inkBefore) {
                    const double gap = (pos - inkEnd) * direction * place.unit;
                    narrowest = narrowest ? std::min(*narrowest, gap) : gap;
                    if (stringBreak) {
                        ++breaks;
                        if (std::fabs(gap) < touching)
                            ++pulled;
                    }
                }
                stringBreak = false;
                inkEnd = pos + static_cast<double>(ch.dx) * c.fontSize * c.scaling;
            }
            inkBefore = ch.ink;
            pos += ch.w;
            s += ch.bytes;
            remaining -= static_cast<size_t>(ch.bytes);
        }
    }
    if (!narrowest || !std::isfinite(*narrowest))
        return {};
    return {narrowest, pulled >= kLeastPulledBreaks &&
                           pulled >= kPulledBreaksShare * static_cast<double>(breaks)};
}

void showTextArray(QVPDFConentParser& p, const std::vector<platform::PdfShowItem>& items) {
    const ArraySpacing arraySpacing = spacingOfArray(p, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const platform::PdfShowItem& e = items[i];
        if (e.isString) {
            // The adjustments up to the next string may take back the room
            // of a blank that ends this one.
            double shiftAfter = 0;
            size_t next = i + 1;
            if (const QVPDFRenderState* st = p.currentRenderingState())
                for (; next < items.size() && !items[next].isString; ++next)
                    shiftAfter += adjustmentShift(items[next], st->fontSize());
            if (next == i + 1 || next >= items.size())
                shiftAfter = 0;
            O::showTextString(p, e.bytes, arraySpacing.narrowest, shiftAfter,
                              arraySpacing.gapsInStrings);
            continue;
        }
        QVPDFRenderState* st = p.currentRenderingState();
        if (!st || !st->font())
            return;
        double shift = adjustmentShift(e, st->fontSize());
        if (!std::isfinite(shift))
            continue;
        if (st->font()->wMode() != 0)
            st->translateTextPosition({0, shift}); // vertical writing moves down the column
        else
            st->translateTextPosition({shift, 0});
    }
}

} // namespace

void O::TJ(PdfScanner& s, void* info) {
    std::vector<platform::PdfShowItem> items;
    if (!s.popShowArray(items))
        return;
    showTextArray(parser(info), items);
    // Its room serves the scanner's next array.
    s.recycleShowArray(items);
}

void O::Tm(PdfScanner& s, void* info) {
    double m[6];
    if (!popReals(s, m, 6))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setTextMatrix({m[0], m[1], m[2], m[3], m[4], m[5]}, true);
}

void O::Td(PdfScanner& s, void* info) {
    double t[2];
    if (!popReals(s, t, 2))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->newLineWithLeading(t[1], t[0], false);
}

void O::TD(PdfScanner& s, void* info) {
    double t[2];
    if (!popReals(s, t, 2))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->newLineWithLeading(t[1], t[0], true);
}

void O::Tstar(PdfScanner&, void* info) {
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->newLine();
}

namespace {
template <void (QVPDFRenderState::*Set)(double)>
void setNumber(PdfScanner& s, void* info, double factor = 1) {
    double v;
    if (!O::popReal(s, v))
        return;
    if (QVPDFRenderState* st = O::parser(info).currentRenderingState())
        (st->*Set)(v * factor);
}
} // namespace

void O::Tw(PdfScanner& s, void* info) {
    setNumber<&QVPDFRenderState::setWordSpacing>(s, info);
}
void O::Tc(PdfScanner& s, void* info) {
    setNumber<&QVPDFRenderState::setCharacterSpacing>(s, info);
}
void O::TL(PdfScanner& s, void* info) {
    setNumber<&QVPDFRenderState::setLeading>(s, info);
}
void O::Tz(PdfScanner& s, void* info) {
    setNumber<&QVPDFRenderState::setHorizontalScaling>(s, info, 0.01);
}
void O::Ts(PdfScanner& s, void* info) {
    setNumber<&QVPDFRenderState::setTextRise>(s, info);
}

void O::Tf(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    double size;
    std::string name;
    if (!popReal(s, size) || !s.popName(name))
        return;
    // A form's own resources first, then those of the streams it was invoked
    // from, innermost first, as for XObjects. A name found nowhere keeps the
    // current font and size, and so does a font dictionary that gave no font
    // (no /Subtype, an unknown one): its strings are still read.
    const QVPDFConentParser* holder = &p;
    while (holder && !holder->fontCollection().containsName(name))
        holder = holder->invoker_;
    if (!holder)
        return;
    auto font = holder->fontCollection().fontNamed(name);
    if (!font)
        return;
    if (QVPDFRenderState* st = p.currentRenderingState()) {
        st->setFont(std::move(font));
        st->setFontSize(size);
    }
}

// Text in every mode is reported alike; the mode is kept so that the
// outputs that paint text can keep invisible text (mode 3, a scan's text
// layer) invisible, and so that a delegate that asks for text clips gets the
// clip strings of modes 4 to 7 as the pictures painted through them show
// them (QVPDFConentParserTextClip.cpp). A mode outside 0 to 7 is ignored.
void O::Tr(PdfScanner& s, void* info) {
    long long mode;
    if (!s.popInteger(mode) || mode < 0 || mode > 7)
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setTextRenderingMode(static_cast<int>(mode));
}
