#pragma once
// Accents and overlay marks a page sets as glyphs of their own over a letter
// or a sign (TeX's \tilde{a}, \hat{H}, the slash of "not equal"), joined to
// the glyph under them as combining marks. Every exporter whose runs carry
// `runText()`, `textWidth()` and `ctmInfo()` uses the same rules, so a
// letter with its accent reads alike in every format.

#include "pdf/QVPDFPageGeometry.h"
#include "platform/text/Bidi.h"
#include "platform/text/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qvpdf_marks {

/// The combining mark of a spacing accent, or 0 for any other character.
inline char16_t combiningAccent(char16_t c) {
    switch (c) {
    case u'\u02DC': return u'\u0303'; // tilde
    case u'\u02C6': return u'\u0302'; // circumflex
    case u'\u00A8': return u'\u0308'; // dieresis
    case u'\u00B4': return u'\u0301'; // acute
    case u'`': return u'\u0300';       // grave
    case u'\u00AF': return u'\u0304'; // macron
    case u'\u02D9': return u'\u0307'; // dot above
    case u'\u02C7': return u'\u030C'; // caron
    case u'\u02D8': return u'\u0306'; // breve
    case u'\u02DA': return u'\u030A'; // ring
    case u'\u02DD': return u'\u030B'; // double acute
    case u'\u00B8': return u'\u0327'; // cedilla
    case u'\u02DB': return u'\u0328'; // ogonek
    default: return 0;
    }
}

inline bool isCombining(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF);
}

/// A decimal digit (ASCII, Arabic-Indic, extended Arabic-Indic, fullwidth):
/// no accent is set over a figure, so a sign drawn before one (a currency
/// font's rupee at the grave's code) stays a sign of its own.
inline bool isFigure(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0x0660 && c <= 0x0669) ||
           (c >= 0x06F0 && c <= 0x06F9) || (c >= 0xFF10 && c <= 0xFF19);
}

/// Whether `before` is a lone spacing accent and `after` starts with a
/// figure: an accent is never set over a figure, so the sign before it (a
/// currency font's rupee drawn at the grave's code) is a cell of its own
/// beside the figure, which then reads as the number it is.
inline bool isAccentBeforeFigure(const std::u16string& before, const std::u16string& after) {
    return before.size() == 1 && combiningAccent(before.front()) && !after.empty() &&
           isFigure(after.front());
}

/// Whether text of no advance is combining marks only: an overlay drawn over
/// the glyph at its place (a negation slash, an accent of no width).
inline bool isOverlayText(const std::u16string& text, double width) {
    return !text.empty() && std::fabs(width) < 0.01 &&
           std::all_of(text.begin(), text.end(), isCombining);
}

/// How many mark-to-run comparisons a page may take to fold its marks: a
/// page made to be thousands of lone accents over thousands of runs keeps
/// its accents as signs rather than taking quadratic time.
constexpr size_t kMaxMarkComparisons = 20'000'000;
// How far past its letter's ends, in its ems, an accent's middle may stand.
constexpr double kAccentSkewEms = 0.25;

/// Inserts `marks` after the glyph at `at` of `text`, after the glyph's low
/// surrogate and the marks already on it; a letter and one mark that make
/// one character become it ("ê", "≠"), as typed text has them, so the text
/// is found by a search for the word.
inline void insertMarksAfterGlyph(std::u16string& text, size_t at, const std::u16string& marks) {
    size_t after = at + 1;
    while (after < text.size() &&
           ((text[after] >= 0xDC00 && text[after] <= 0xDFFF) || isCombining(text[after])))
        ++after;
    if (after == at + 1 && marks.size() == 1 && !(text[at] >= 0xD800 && text[at] <= 0xDFFF)) {
        const char32_t one = platform::composedPair(text[at], marks.front());
        if (one != 0 && one <= 0xFFFF) {
            text[at] = static_cast<char16_t>(one);
            return;
        }
    }
    // A unit at a time: GCC 12 warns falsely of an overlap for a string
    // inserted inside another.
    for (char16_t mark : marks)
        text.insert(text.begin() + std::ptrdiff_t(after++), mark);
}

namespace detail {

template <class Run> double start(const Run& r) { return r.ctmInfo().bottomLeft.x; }
template <class Run> double baseline(const Run& r) { return r.ctmInfo().yBase; }
/// The font size of a run: the height of its em above the baseline.
template <class Run> double em(const Run& r) { return r.ctmInfo().yBase - r.ctmInfo().yTop; }

/// The index of the glyph of `r` standing at `x`, taking the run's glyphs as
/// even (a letter's marks and low surrogate go with it), or npos when that
/// is a blank or an accent.
template <class Run> size_t glyphAt(const Run& r, double x) {
    const std::u16string& text = r.runText();
    const double each = r.textWidth() / double(text.size());
    size_t k = std::min(text.size() - 1, size_t(std::max(0.0, x - start(r)) / each));
    while (k > 0 && ((text[k] >= 0xDC00 && text[k] <= 0xDFFF) || isCombining(text[k])))
        --k;
    if (text[k] == u' ' || combiningAccent(text[k]) || isCombining(text[k]))
        return std::u16string::npos;
    return k;
}

} // namespace detail

/// Whether `c` is a radical or a big operator (a sum, a product, an
/// integral, an n-ary union or intersection ...).
inline bool isBigOperator(char16_t c) {
    return (c >= 0x221A && c <= 0x221C) || c == 0x2211 || c == 0x220F || c == 0x2210 ||
           (c >= 0x222B && c <= 0x2230) || (c >= 0x22C0 && c <= 0x22C3) ||
           (c >= 0x2A00 && c <= 0x2A06);
}

/// Whether a run's glyph box starts at its baseline (less than a tenth of
/// its size above it): a glyph TeX hangs from its baseline, as every glyph
/// of its extension font (a big operator, a big delimiter or its pieces).
template <class Run> bool hangsFromBaseline(const Run& r) {
    const double size = std::fabs(double(r.ctmInfo().fontSize.width));
    return size > 0 && r.ctmInfo().topLeft.y >= detail::baseline(r) - 0.1 * size;
}

/// The glyph of `r` a spacing accent stands over, or npos: the accent's
/// middle lies over a glyph (not a blank, an accent or a figure) of a run
/// near its size, whose baseline is the accent's or up to half an em below
/// it. An accent that stands before the run, or that starts where it ends,
/// is beside it, not over it, and stays the sign it is.
template <class Mark, class Run> size_t accentGlyphIn(const Mark& accent, const Run& r) {
    using namespace detail;
    if (r.runText().empty() || !(r.textWidth() > 0))
        return std::u16string::npos;
    const double middle = start(accent) + accent.textWidth() / 2;
    const double size = em(accent);
    const double lift = baseline(r) - baseline(accent);
    const double end = start(r) + r.textWidth();
    // TeX skews an accent over an italic letter to the right, up to the
    // letter's end, and a wide accent stands over the letter and its index;
    // either starts over the letter.
    const double skew = std::max(kAccentSkewEms * size, accent.textWidth() / 2);
    if (!(middle >= start(r) && middle < end + skew) || !(start(accent) < end - 0.1 * size) ||
        lift < -0.5 || lift > 0.5 * size || !(em(r) > 0.6 * size && em(r) < 1.6 * size))
        return std::u16string::npos;
    const size_t k = glyphAt(r, middle);
    return k != std::u16string::npos && isFigure(r.runText()[k]) ? std::u16string::npos : k;
}

/// The glyph of `r` an overlay mark is drawn at, or npos: the one its place
/// falls in, a little inside (the mark stands at the glyph's start), on the
/// mark's baseline.
template <class Mark, class Run> size_t overlayGlyphIn(const Mark& mark, const Run& r) {
    using namespace detail;
    const double x = start(mark) + 0.1 * std::max(em(mark), 1.0);
    if (r.runText().empty() || !(r.textWidth() > 0) ||
        !(std::fabs(baseline(r) - baseline(mark)) < 1.0) ||
        !(x >= start(r) && x < start(r) + r.textWidth()))
        return std::u16string::npos;
    return glyphAt(r, x);
}

/// Whether the text is nonspacing marks only (general category Mn: an
/// Arabic tanween or vowel sign, a Hebrew point, an accent) and not an
/// overlay of no advance, which has rules of its own.
inline bool isMarkText(const std::u16string& text, double width) {
    return !text.empty() && !isOverlayText(text, width) &&
           std::all_of(text.begin(), text.end(),
                       [](char16_t c) { return platform::isNonspacingMark(c); });
}

/// Where in `r`'s text the marks `mark` are drawn over go, or npos: the
/// mark's place across the page (its middle; its origin when it has no
/// advance) falls within a glyph of `r`, a run near its size whose box holds
/// the mark's baseline, whatever that baseline (a tanween is drawn raised
/// over its letter, a kasra lowered under it). A mark goes after its glyph;
/// after a right-to-left letter, whose text stands in the order the page
/// shows it (Bidi.h), before it, so that it follows its letter once the line
/// is read back into reading order.
template <class Mark, class Run> size_t markPlaceIn(const Mark& mark, const Run& r) {
    using namespace detail;
    const std::u16string& text = r.runText();
    if (text.empty() || !(r.textWidth() > 0))
        return std::u16string::npos;
    const QVPDF_CTMInfo& box = r.ctmInfo();
    const double size = em(r), markSize = em(mark);
    const double x = start(mark) + std::max(mark.textWidth(), 0.0) / 2;
    if (!(size > 0) || !(markSize > 0.6 * size && markSize < 1.6 * size) ||
        !(baseline(mark) >= box.yTop && baseline(mark) <= box.yBottom) ||
        !(x >= start(r) && x <= start(r) + r.textWidth()))
        return std::u16string::npos;
    const double each = r.textWidth() / double(text.size());
    size_t k = std::min(text.size() - 1, size_t((x - start(r)) / each));
    while (k > 0 && ((text[k] >= 0xDC00 && text[k] <= 0xDFFF) || isCombining(text[k]) ||
                     platform::isNonspacingMark(text[k])))
        --k;
    if (text[k] == u' ')
        return std::u16string::npos;
    if (platform::isRightToLeftLetter(text[k]))
        return k;
    size_t after = k + 1;
    while (after < text.size() && ((text[after] >= 0xDC00 && text[after] <= 0xDFFF) ||
                                   platform::isNonspacingMark(text[after])))
        ++after;
    return after;
}

/// Whether `mark` is drawn where `before` ends, on its baseline: a mark
/// drawn after its letter (a font's own combining accent) follows it.
template <class Mark, class Run> bool isDrawnAtEndOf(const Mark& mark, const Run& before) {
    using namespace detail;
    return std::fabs(baseline(before) - baseline(mark)) < 1.0 &&
           std::fabs(start(before) + before.textWidth() - start(mark)) < 0.5;
}

/// Accents set over a letter as glyphs of their own join the letter under
/// them as combining marks: "a" then U+0303 reads as one letter, where the
/// spacing "˜" beside it read as a sign of its own, or at the line's start
/// when raised over a capital. Only an accent whose middle lies over a glyph
/// of a run near its size, on its baseline or up to half an em below, is
/// taken: an accent standing alone stays. A run folded away is reset.
template <class Run> void foldAccentsIntoBases(std::vector<std::shared_ptr<Run>>& runs) {
    using namespace detail;
    const size_t accents = size_t(std::count_if(runs.begin(), runs.end(), [](const auto& r) {
        return r && r->runText().size() == 1 && combiningAccent(r->runText().front());
    }));
    if (accents == 0 || accents > kMaxMarkComparisons / runs.size())
        return;
    for (std::shared_ptr<Run>& accent : runs) {
        if (!accent || accent->runText().size() != 1 || !(accent->textWidth() > 0))
            continue;
        const char16_t mark = combiningAccent(accent->runText().front());
        if (!mark)
            continue;
        const double middle = start(*accent) + accent->textWidth() / 2;
        Run* base = nullptr;
        size_t at = 0;
        double best = 0;
        for (const std::shared_ptr<Run>& r : runs) {
            if (!r || r == accent)
                continue;
            const size_t k = accentGlyphIn(*accent, *r);
            if (k == std::u16string::npos)
                continue;
            const double each = r->textWidth() / double(r->runText().size());
            // A letter of the accent's own size before a smaller one (an
            // index after the letter the accent is skewed toward).
            const bool ownSize = std::fabs(em(*r) - em(*accent)) <= 0.2 * em(*accent);
            const double off = std::fabs(start(*r) + (double(k) + 0.5) * each - middle) +
                               (ownSize ? 0.0 : em(*accent));
            if (!base || off < best) {
                base = r.get();
                at = k;
                best = off;
            }
        }
        if (!base)
            continue;
        insertMarksAfterGlyph(base->runText(), at, std::u16string(1, mark));
        accent.reset();
    }
}

/// Overlay marks (combining marks of no advance, drawn before the glyph they
/// cross: TeX's slash of "not equal" before its "=") join the glyph drawn
/// later at their place on their baseline, after it: "=" then U+0338 reads
/// as one sign, where U+0338 before it crossed the blank or letter before.
/// A mark drawn after its letter, where that letter ends (a font's own
/// combining accent), already follows it, and a mark over no glyph stays.
/// `runs` are in drawing order; a run folded away is reset.
template <class Run> void foldOverlayMarksIntoBases(std::vector<std::shared_ptr<Run>>& runs) {
    using namespace detail;
    const size_t marks = size_t(std::count_if(runs.begin(), runs.end(), [](const auto& r) {
        return r && isOverlayText(r->runText(), r->textWidth());
    }));
    if (marks == 0 || marks > kMaxMarkComparisons / runs.size())
        return;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::shared_ptr<Run>& mark = runs[i];
        if (!mark || !isOverlayText(mark->runText(), mark->textWidth()))
            continue;
        // A mark drawn where the run drawn just before it ends follows that
        // run's last glyph.
        const Run* before = nullptr;
        for (size_t j = i; j > 0 && !before; --j)
            before = runs[j - 1].get();
        // Unless the glyph drawn next under it makes one sign with it and
        // the one before does not: TeX's negation slash is drawn before its
        // "=" and where a letter before it may end ("A∩B≠∅" in small type
        // read "B̸=").
        const auto composesWith = [&](const Run& r, size_t k) {
            return k < r.runText().size() && mark->runText().size() == 1 &&
                   platform::composedPair(r.runText()[k], mark->runText()[0]) != 0;
        };
        const Run* after = nullptr;
        for (size_t j = i + 1; j < runs.size() && !after; ++j)
            after = runs[j].get();
        const bool signAfter = after && composesWith(*after, overlayGlyphIn(*mark, *after));
        if (before && isDrawnAtEndOf(*mark, *before) &&
            !(signAfter && !composesWith(*before, before->runText().size() - 1)))
            continue;
        Run* base = nullptr;
        size_t at = 0;
        for (size_t j = i + 1; j < runs.size() && !base; ++j) {
            if (!runs[j])
                continue;
            at = overlayGlyphIn(*mark, *runs[j]);
            if (at != std::u16string::npos)
                base = runs[j].get();
        }
        if (!base)
            continue;
        insertMarksAfterGlyph(base->runText(), at, mark->runText());
        mark.reset();
    }
}

/// Nonspacing marks drawn as strings of their own (an Arabic tanween set
/// raised over the end of its word) join the glyph they are drawn over, in
/// the run drawn just before or just after them, or, when the runs after
/// them are a word drawn glyph by glyph on one line (right-to-left text
/// draws the glyph under the mark last), in one of those: apart, on a
/// baseline of their own, they made a line of their own. `runs` are in
/// drawing order; a run folded away is reset.
template <class Run> void foldMarksIntoWords(std::vector<std::shared_ptr<Run>>& runs) {
    // Glyphs of a word drawn one by one looked at after a mark, at most.
    constexpr size_t kMostGlyphsAfter = 32;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::shared_ptr<Run>& mark = runs[i];
        if (!mark || !isMarkText(mark->runText(), mark->textWidth()))
            continue;
        Run* before = nullptr;
        for (size_t j = i; j > 0 && !before; --j)
            before = runs[j - 1].get();
        std::vector<Run*> after;
        for (size_t j = i + 1; j < runs.size() && after.size() < kMostGlyphsAfter; ++j) {
            Run* r = runs[j].get();
            // A blank (drawn at the word's left) holds no glyph to mark.
            if (!r || std::all_of(r->runText().begin(), r->runText().end(),
                                  [](char16_t c) { return c == u' '; }))
                continue;
            // The runs after the first go on along its line, each touching
            // one drawn before it there.
            if (!after.empty()) {
                const Run& last = *after.back();
                const double lastEnd = detail::start(last) + last.textWidth();
                const double end = detail::start(*r) + r->textWidth();
                if (!(std::fabs(detail::baseline(*r) - detail::baseline(*after.front())) < 1.0) ||
                    !(std::fabs(detail::start(*r) - lastEnd) < 1.0 ||
                      std::fabs(end - detail::start(last)) < 1.0))
                    break;
            }
            after.push_back(r);
        }
        for (size_t k = 0; k <= after.size(); ++k) {
            Run* base = k == 0 ? before : after[k - 1];
            const size_t at = base ? markPlaceIn(*mark, *base) : std::u16string::npos;
            if (at == std::u16string::npos)
                continue;
            base->runText().insert(at, mark->runText());
            mark.reset();
            break;
        }
    }
}

/// TeX draws "↪" as a hook and an arrow drawn next, overlapping it, and "↩"
/// as an arrow and a hook drawn after it at its end; the hooks read "↪" and
/// "↩" by their glyph names. A hook is such a glyph alone, narrower than
/// half an em (a font's whole hooked arrow is an em wide).
inline constexpr char16_t kHookedRight = 0x21AA, kHookedLeft = 0x21A9;
template <class Run> bool isArrowHook(const Run& r) {
    const std::u16string& t = r.runText();
    return t.size() == 1 && (t[0] == kHookedRight || t[0] == kHookedLeft) &&
           r.textWidth() < 0.5 * detail::em(r);
}

/// Whether `arrow`, drawn next to the hook `hook`, is the arrow it belongs
/// to: on its baseline, "→" starting within the left hook, or "←" ending
/// within the right hook.
template <class Hook, class Arrow> bool hookTakesArrow(const Hook& hook, const Arrow& arrow) {
    using namespace detail;
    const std::u16string& t = arrow.runText();
    if (t.empty() || !(std::fabs(baseline(arrow) - baseline(hook)) < 1.0))
        return false;
    const double slack = 0.2 * std::max(em(hook), 1.0);
    const double from = start(hook), to = start(hook) + hook.textWidth();
    if (hook.runText()[0] == kHookedRight) {
        return t.front() == 0x2192 && start(arrow) >= from - slack && start(arrow) <= to + slack;
    }
    const double end = start(arrow) + arrow.textWidth();
    return t.back() == 0x2190 && end >= from - slack && end <= to + slack;
}

/// The hooks of TeX's hooked arrows join their arrows: "↪" and "→" read as
/// "↪" where they read "↪→", and "←" and "↩" as "↩". `runs` are in drawing
/// order; a hook folded away is reset.
template <class Run> void foldHooksIntoArrows(std::vector<std::shared_ptr<Run>>& runs) {
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i] || !isArrowHook(*runs[i]))
            continue;
        const bool right = runs[i]->runText()[0] == kHookedRight;
        // The arrow is the glyph drawn just after a left hook, just before a
        // right one.
        Run* arrow = nullptr;
        if (right) {
            for (size_t j = i + 1; j < runs.size() && !arrow; ++j)
                arrow = runs[j].get();
        } else {
            for (size_t j = i; j > 0 && !arrow; --j)
                arrow = runs[j - 1].get();
        }
        if (!arrow || !hookTakesArrow(*runs[i], *arrow))
            continue;
        std::u16string& t = arrow->runText();
        (right ? t.front() : t.back()) = right ? kHookedRight : kHookedLeft;
        runs[i].reset();
    }
}

/// A slash drawn over a relation sign (TeX's \notin sets a "/" over "∈",
/// both at one place) joins the sign as its negation, "∉", where it read as
/// "/ ∈", a slash beside the sign. Only a slash wholly inside a glyph of
/// another run, on its baseline, is taken, and only where the glyph with a
/// slash through it is one character of its own (a slash over a letter
/// stays). A run folded away is reset.
template <class Run> void foldSlashesIntoSigns(std::vector<std::shared_ptr<Run>>& runs) {
    using namespace detail;
    auto isSlash = [](const std::shared_ptr<Run>& r) {
        return r && r->runText() == u"/" && r->textWidth() > 0;
    };
    const size_t slashes = size_t(std::count_if(runs.begin(), runs.end(), isSlash));
    if (slashes == 0 || slashes > kMaxMarkComparisons / runs.size())
        return;
    for (std::shared_ptr<Run>& slash : runs) {
        if (!isSlash(slash))
            continue;
        const double left = start(*slash), right = left + slash->textWidth();
        const double slack = 0.15 * std::max(em(*slash), 1.0);
        for (const std::shared_ptr<Run>& r : runs) {
            if (!r || r == slash || r->runText().empty() || !(r->textWidth() > 0) ||
                !(std::fabs(baseline(*r) - baseline(*slash)) < 1.0))
                continue;
            const size_t k = glyphAt(*r, (left + right) / 2);
            if (k == std::u16string::npos)
                continue;
            const double each = r->textWidth() / double(r->runText().size());
            const double from = start(*r) + double(k) * each;
            if (left < from - slack || right > from + each + slack ||
                platform::composedPair(r->runText()[k], 0x0338) == 0)
                continue;
            insertMarksAfterGlyph(r->runText(), k, u"\u0338");
            slash.reset();
            break;
        }
    }
}

namespace detail {

/// A piece of a tall bracket, brace or integral: the sign the whole stands
/// for, which end or part it is, and how tall TeX's extension font draws it
/// below its baseline, in ems.
struct BracketPiece {
    char16_t sign = 0;
    enum Part { Top, Middle, Bottom } part = Top;
    double depth = 0;
};

inline BracketPiece bracketPiece(char16_t c) {
    using P = BracketPiece;
    switch (c) {
    case u'\u239B': return {u'(', P::Top, 1.8};
    case u'\u239C': return {u'(', P::Middle, 0.6};
    case u'\u239D': return {u'(', P::Bottom, 1.8};
    case u'\u239E': return {u')', P::Top, 1.8};
    case u'\u239F': return {u')', P::Middle, 0.6};
    case u'\u23A0': return {u')', P::Bottom, 1.8};
    case u'\u23A1': return {u'[', P::Top, 1.8};
    case u'\u23A2': return {u'[', P::Middle, 0.6};
    case u'\u23A3': return {u'[', P::Bottom, 1.8};
    case u'\u23A4': return {u']', P::Top, 1.8};
    case u'\u23A5': return {u']', P::Middle, 0.6};
    case u'\u23A6': return {u']', P::Bottom, 1.8};
    case u'\u23A7': return {u'{', P::Top, 0.9};
    case u'\u23A8': return {u'{', P::Middle, 1.8};
    case u'\u23A9': return {u'{', P::Bottom, 0.9};
    case u'\u23AB': return {u'}', P::Top, 0.9};
    case u'\u23AC': return {u'}', P::Middle, 1.8};
    case u'\u23AD': return {u'}', P::Bottom, 0.9};
    // The brace's extender serves both braces.
    case u'\u23AA': return {0, P::Middle, 0.3};
    case u'\u2320': return {u'\u222B', P::Top, 0.9};
    case u'\u23AE': return {u'\u222B', P::Middle, 0.4};
    case u'\u2321': return {u'\u222B', P::Bottom, 0.9};
    default: return {};
    }
}

/// Sets a sign hanging from its baseline (the top piece of a column whose
/// glyphs reach down to `foot`) on the baseline that centres it on the
/// column, boxed as a glyph standing on that baseline: a sign's middle
/// stands a quarter of an em over its baseline.
template <class Run> void standCentred(Run& r, double foot) {
    const double size = em(r);
    const double base = (baseline(r) + foot) / 2 + 0.25 * size;
    QVPDF_CTMInfo g = r.ctmInfo();
    g.yTop += base - g.yBase;
    g.yBase = base;
    g.yAscent = base - 0.75 * size;
    g.yDescent = g.yBottom = base + 0.25 * size;
    g.topLeft.y = g.yAscent;
    g.bottomLeft.y = g.yDescent;
    r.setCtmInfo(g);
}

/// The runs of one glyph, hanging from their baseline, that `piece`
/// accepts, top to bottom (fewer than two: none).
template <class Run, class Accept>
std::vector<std::shared_ptr<Run>*> hangingPiecesTopDown(std::vector<std::shared_ptr<Run>>& runs,
                                                       Accept piece) {
    std::vector<std::shared_ptr<Run>*> pieces;
    for (std::shared_ptr<Run>& r : runs)
        if (r && r->runText().size() == 1 && piece(r->runText()[0]) && hangsFromBaseline(*r))
            pieces.push_back(&r);
    if (pieces.size() < 2)
        return {};
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto* a, const auto* b) {
        return baseline(**a) < baseline(**b);
    });
    return pieces;
}

} // namespace detail

/// The pieces of a tall bracket, brace or integral read as the one sign the
/// page shows: TeX builds them from glyphs of its extension font, each
/// hanging from its baseline, set one under another at one place ("⎧ ⎪ ⎨ ⎪
/// ⎩"); apart, each piece stood on a line of its own, over and under the
/// formula. A column from a top piece down to its bottom piece, each piece
/// within its own height of the one above, becomes its sign ("{") centred
/// on the column (standCentred); the other pieces go. A run folded away is
/// reset.
template <class Run> void foldBracketPieces(std::vector<std::shared_ptr<Run>>& runs) {
    using namespace detail;
    const auto pieces =
        hangingPiecesTopDown(runs, [](char16_t c) { return bracketPiece(c).depth > 0; });
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!*pieces[i])
            continue;
        Run& top = **pieces[i];
        const BracketPiece head = bracketPiece(top.runText()[0]);
        const double size = em(top);
        if (head.part != BracketPiece::Top || !(size > 0))
            continue;
        std::vector<size_t> column{i};
        double reach = baseline(top) + (head.depth + 0.5) * size;
        bool closed = false;
        for (size_t j = i + 1; j < pieces.size() && !closed; ++j) {
            const Run* below = pieces[j]->get();
            if (!below)
                continue;
            if (baseline(*below) > reach)
                break;
            const BracketPiece piece = bracketPiece(below->runText()[0]);
            if (std::fabs(start(*below) - start(top)) >= 0.5 || std::fabs(em(*below) - size) >= 0.1 ||
                (piece.sign != head.sign && piece.sign != 0) || piece.part == BracketPiece::Top)
                continue;
            column.push_back(j);
            reach = baseline(*below) + (piece.depth + 0.5) * size;
            closed = piece.part == BracketPiece::Bottom;
        }
        if (!closed)
            continue;
        const Run& bottom = **pieces[column.back()];
        standCentred(top, baseline(bottom) + bracketPiece(bottom.runText()[0]).depth * size);
        top.runText() = std::u16string(1, head.sign);
        for (size_t k = 1; k < column.size(); ++k)
            pieces[column[k]]->reset();
    }
}

/// The pieces of a tall delimiter read as the one sign the page shows: TeX
/// builds a tall bar from glyphs of its extension font, each hanging from
/// its baseline (its box starts there), set one under another at one place,
/// which read "∣ ∣ ∣". The top piece stays, centred on the column
/// (standCentred; a piece is 0.6 of an em tall); a piece repeating the one
/// above it at its place, at most an em and a half lower, goes. A run folded
/// away is reset. Brackets, braces and integrals built of pieces are folded
/// first (foldBracketPieces).
template <class Run> void foldDelimiterPieces(std::vector<std::shared_ptr<Run>>& runs) {
    using namespace detail;
    foldBracketPieces(runs);
    const auto size = [](const Run& r) { return std::fabs(double(r.ctmInfo().fontSize.width)); };
    const auto pieces = hangingPiecesTopDown(runs, [](char16_t c) { return c != u' '; });
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!*pieces[i])
            continue;
        Run& above = **pieces[i];
        double lowest = baseline(above);
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            std::shared_ptr<Run>& below = *pieces[j];
            if (!below)
                continue;
            if (baseline(*below) - lowest > 1.5 * size(above))
                break;
            if (below->runText() == above.runText() &&
                std::fabs(start(*below) - start(above)) < 0.5 &&
                std::fabs(size(*below) - size(above)) < 0.1 && baseline(*below) > lowest) {
                lowest = baseline(*below);
                below.reset();
            }
        }
        if (lowest > baseline(above))
            standCentred(above, lowest + 0.6 * em(above));
    }
}

} // namespace qvpdf_marks
