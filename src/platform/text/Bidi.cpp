#include "platform/text/Bidi.h"

#include "platform/text/IcuLibrary.h"

#include <cstdint>
#include <memory>

namespace platform {

namespace {

// Blocks that hold right-to-left letters: a cheap test before asking ICU, so
// left-to-right text never loads it for this.
bool mayBeRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

enum class Strong { None, Left, Right };

Strong strongDirection(char32_t c) {
    switch (icuLibrary().u_charDirection(static_cast<UChar32>(c))) {
    case U_LEFT_TO_RIGHT:
        return Strong::Left;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Strong::Right;
    default:
        return Strong::None;
    }
}

// The code point at unit i, and how many units it takes.
char32_t codePointAt(const std::u16string& s, size_t i, size_t& units) {
    const char16_t a = s[i];
    if (a >= 0xD800 && a <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((char32_t(a) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
    }
    units = 1;
    return a;
}

struct BidiCloser {
    void operator()(UBiDi* b) const { icuLibrary().ubidi_close(b); }
};

} // namespace

bool isRightToLeftLetter(char32_t c) {
    return mayBeRightToLeft(c) && strongDirection(c) == Strong::Right;
}

bool isLeftToRightLetter(char32_t c) {
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return strongDirection(c) == Strong::Left;
}

bool holdsRightToLeftText(const std::u16string& text) {
    for (size_t i = 0, n = 0; i < text.size(); i += n)
        if (isRightToLeftLetter(codePointAt(text, i, n)))
            return true;
    return false;
}

BidiLine logicalOrderOfVisualLine(const std::vector<std::u16string>& pieces) {
    BidiLine line;
    std::u16string text;
    std::vector<size_t> pieceOf; // the piece of each unit of `text`
    for (size_t p = 0; p < pieces.size(); ++p) {
        text += pieces[p];
        pieceOf.resize(text.size(), p);
    }
    // The strong directions at both ends and their counts decide the line's.
    Strong first = Strong::None, last = Strong::None;
    size_t lefts = 0, rights = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = codePointAt(text, i, n);
        if (c < 0x41)
            continue;
        const Strong d =
            c < 0x80 ? (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Strong::Left : Strong::None)
                     : strongDirection(c);
        if (d == Strong::None)
            continue;
        if (first == Strong::None)
            first = d;
        last = d;
        ++(d == Strong::Left ? lefts : rights);
    }
    if (rights == 0 || text.size() > size_t(INT32_MAX))
        return line;
    line.rightToLeft = first == last ? first == Strong::Right : rights > lefts;

    const IcuLibrary& icu = icuLibrary();
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    std::unique_ptr<UBiDi, BidiCloser> bidi(icu.ubidi_openSized(length, 0, &status));
    if (!bidi || U_FAILURE(status))
        return line;
    // The text is visual; what the reordering gives is the logical order that
    // a reader's own bidi algorithm sets back as the page shows it.
    icu.ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    icu.ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), length,
                      line.rightToLeft ? 1 : 0, nullptr, &status);
    std::vector<int32_t> map(text.size());
    if (U_FAILURE(status))
        return line;
    icu.ubidi_getVisualMap(bidi.get(), map.data(), &status);
    const UBiDiLevel* levels = icu.ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status) || !levels)
        return line;

    for (size_t i = 0; i < map.size(); ++i) {
        const int32_t from = map[i];
        if (from < 0 || from >= length)
            continue;
        const bool rtl = (levels[from] & 1) != 0;
        char16_t unit = text[size_t(from)];
        if (rtl && unit < 0xD800)
            unit = static_cast<char16_t>(icu.u_charMirror(unit));
        const size_t piece = pieceOf[size_t(from)];
        if (line.spans.empty() || line.spans.back().piece != piece ||
            line.spans.back().rightToLeft != rtl)
            line.spans.push_back({piece, {}, rtl});
        line.spans.back().text.push_back(unit);
    }
    // Surrogate pairs reversed with a right-to-left run: high before low again.
    for (BidiSpan& span : line.spans) {
        std::u16string& s = span.text;
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] >= 0xDC00 && s[i] <= 0xDFFF && s[i + 1] >= 0xD800 && s[i + 1] <= 0xDBFF) {
                std::swap(s[i], s[i + 1]);
                ++i;
            }
    }
    return line;
}

} // namespace platform
