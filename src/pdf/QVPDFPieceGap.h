#pragma once
// When two pieces of one line drawn one after the other continue each other
// directly (no word gap between them): the one rule the formats that join a
// line's pieces as they come share, so a figure whose glyphs were placed one
// by one reads alike in every format.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace qvpdf_gaps {

/// Pieces closer than this always touch (points).
inline constexpr double kTouchingGap = 1.0;
/// Large glyphs touch up to this share of the smaller em apart: a display
/// figure tracked out glyph by glyph is one number, while a word gap (a
/// space, a quarter of the em or more) stays a gap.
inline constexpr double kTouchingEms = 0.125;

/// How far apart two pieces may stand and still touch, for the smaller of
/// their ems (points; the em along the line, the lesser of its width and
/// height: a font squeezed sideways sets its glyphs closer).
inline double touchingGap(double smallerEm) {
    return std::max(kTouchingGap, std::isfinite(smallerEm) ? kTouchingEms * smallerEm : 0.0);
}

/// Whether a piece of text is a glyph of a figure placed by itself: one or
/// two digits or signs of a number ("~7" of a tracked "~70%", "%", ",").
/// Letters keep the point: TeX's math sets its letters a tenth of an em
/// apart where a reader sees a gap ("Y /X", "f dA").
inline bool isFigurePiece(std::u16string_view text) {
    constexpr std::u16string_view kSigns = u",.%~+-()/:$\u2212\u2013\u20AC\u00A3\u00A5\u20B9";
    const auto figure = [&](char16_t c) {
        return (c >= u'0' && c <= u'9') || kSigns.find(c) != std::u16string_view::npos;
    };
    return !text.empty() && text.size() <= 2 && std::all_of(text.begin(), text.end(), figure);
}

/// Whether two pieces drawn one after the other may be pieces of one figure
/// placed piece by piece: glyphs of a figure placed by themselves
/// (`isFigurePiece`), or, when either piece is longer, both made of digits
/// and the marks that group and part them, each longer one holding a digit,
/// where one of them is a single glyph or a mark stands at their joint ("2"
/// then ",75", "7,92" then ",756"). Whole numbers drawn side by side ("123"
/// "45") and a longer piece beside a dash, a colon or a leader's dots
/// ("5:00 – 6:00", "Contents .... 5") keep their gap.
inline bool areFigurePieces(std::u16string_view before, std::u16string_view after) {
    if (isFigurePiece(before) && isFigurePiece(after))
        return true;
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto mark = [](char16_t c) { return c == u',' || c == u'.'; };
    const auto body = [&](std::u16string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(),
                           [&](char16_t c) { return digit(c) || mark(c); }) &&
               (text.size() <= 2 || std::any_of(text.begin(), text.end(), digit));
    };
    return body(before) && body(after) &&
           (before.size() == 1 || after.size() == 1 || mark(before.back()) ||
            mark(after.front()));
}

/// Whether a piece `gap` after the piece before it (negative: overlapping
/// it) continues it directly. Beyond a point, only the pieces of a figure
/// placed piece by piece in one font (`oneByOne`: `areFigurePieces`)
/// continue each other; text keeps the narrow gaps a typesetter sets
/// between words (around a dash, before a French colon). Such pieces
/// continue each other when the gap is under `touchingGap` of the smaller
/// em and, when the glyphs before were set `gapBefore` apart, wider than
/// that by less than the same: figures set tight (glyphs over each other)
/// may stand a tenth of an em apart as two numbers. `scale` narrows the
/// gaps (condensed text sets them narrower).
inline bool continuesDirectly(double gap, double smallerEm, std::optional<double> gapBefore,
                              bool oneByOne, double scale = 1.0) {
    if (std::fabs(gap) < kTouchingGap * scale)
        return true;
    if (!oneByOne)
        return false;
    const double touching = touchingGap(smallerEm) * scale;
    return std::fabs(gap) < touching && (!gapBefore || gap - *gapBefore < touching);
}

} // namespace qvpdf_gaps
