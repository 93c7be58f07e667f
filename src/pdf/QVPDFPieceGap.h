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

/// Whether a piece of text is a glyph placed by itself: one or two
/// characters ("~7" of a tracked "~70%"), no blank at either end.
inline bool isGlyphPiece(std::u16string_view text) {
    return !text.empty() && text.size() <= 2 && text.back() != u' ' && text.front() != u' ';
}

/// Whether a piece `gap` after the piece before it (negative: overlapping
/// it) continues it directly. Beyond a point, only glyphs of one font placed
/// one by one (`oneByOne`: each piece a glyph, `isGlyphPiece`) continue
/// each other (longer pieces keep the narrow gaps a typesetter sets between
/// words, as around a dash or before a French colon), and only when the gap
/// is under `touchingGap` of the smaller em and, when the glyphs before were
/// set `gapBefore` apart, wider than that by less than the same: letters set
/// tight (a negative tracking) show a word gap of a tenth of the em ("Watt,"
/// and "Wirewound" 2.7 pt apart at 23 pt, their letters 0.7 pt over each
/// other). Between fonts a thin space can be as narrow: TeX's "f dA", its
/// italic f and upright d 1.2 pt apart at 11 pt. `scale` narrows the gaps
/// (condensed text sets them narrower).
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
