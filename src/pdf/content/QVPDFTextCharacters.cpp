/*
 * Converts and cleans the characters that text showing produces: code points to UTF-8, PDF text
 * strings to UTF-16, ligatures to letters, and private-use codes of symbol fonts to the Unicode
 * signs they draw. The cleaning functions first scan for anything to change, so text that needs no
 * change is never rebuilt. Symbol mapping takes two calls. QVPDF_SymbolSetOfFont classifies a font
 * name once. QVPDF_MapSymbolPrivateUse then maps decoded units with that result, and for Symbol it
 * goes through the glyph-name rules of BuiltinFontWidths.
 */
#include "pdf/content/QVPDFTextCharacters.h"

#include "pdf/font/BuiltinFontWidths.h"
#include "pdf/font/QVPDFFontData.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

size_t QVPDF_UTF8FromCodePoint(uint32_t cp, char* buffer, size_t size) {
    // The byte count follows the UTF-8 ranges. U+20AC is below 0x10000, so it takes 3 bytes (E2 82
    // AC). 0 marks a value past U+10FFFF, which has no encoding.
    size_t n = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : cp < 0x110000 ? 4 : 0;
    // Nothing is written unless all n bytes fit, so a short buffer is left untouched and returns
    // 0, as an invalid value does.
    if (n == 0 || size < n)
        return 0;
    auto byte = [](uint32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    // The lead byte carries the high bits behind its length prefix, and each following byte
    // carries six bits behind 10.
    switch (n) {
    case 1:
        buffer[0] = byte(cp);
        break;
    case 2:
        buffer[0] = byte(0xC0 | (cp >> 6));
        buffer[1] = byte(0x80 | (cp & 0x3F));
        break;
    case 3:
        buffer[0] = byte(0xE0 | (cp >> 12));
        buffer[1] = byte(0x80 | ((cp >> 6) & 0x3F));
        buffer[2] = byte(0x80 | (cp & 0x3F));
        break;
    default:
        buffer[0] = byte(0xF0 | (cp >> 18));
        buffer[1] = byte(0x80 | ((cp >> 12) & 0x3F));
        buffer[2] = byte(0x80 | ((cp >> 6) & 0x3F));
        buffer[3] = byte(0x80 | (cp & 0x3F));
        break;
    }
    return n;
}

namespace {

// keep passes a unit through, blank turns it into one space, and drop removes it.
enum class Readable { keep, blank, drop };

// Classifies one BMP unit. Surrogates never reach it from QVPDF_MakeReadable, which judges them in
// pairs.
Readable readableUnit(char16_t c) {
    // Among the C0 and C1 controls, only U+0009..U+000D and U+0085 become blanks; the rest are
    // dropped. For example, U+000A gives a space and U+0007 is removed.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return (c >= 0x09 && c <= 0x0D) || c == 0x85 ? Readable::blank : Readable::drop;
    if (c == 0x2028 || c == 0x2029)
        return Readable::blank;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF)
        return Readable::drop;
    return Readable::keep;
}

// U+xFFFE and U+xFFFF of the supplementary planes, as a surrogate pair.
bool isPlaneNoncharacter(char16_t high, char16_t low) {
    // In a pair for U+xFFFE or U+xFFFF, the high unit's low six bits are all ones and the low unit
    // is DFFE or DFFF. For example, U+1FFFE is D83F DFFE.
    return (high & 0x3F) == 0x3F && (low & 0x3FE) == 0x3FE;
}

} // namespace

void QVPDF_MakeReadable(std::u16string& text) {
    // Nearly every text is readable as it is: look before copying.
    const auto unreadable = [&](size_t i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F)
            return false;
        // A high surrogate counts as unreadable when it ends the text, is not followed by a low
        // one, or opens a plane noncharacter.
        if (c >= 0xD800 && c <= 0xDBFF)
            return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF ||
                   isPlaneNoncharacter(c, text[i + 1]);
        // A low surrogate is fine only right after a high one, because the pair was already judged
        // at the high unit.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
        return readableUnit(c) != Readable::keep;
    };
    // first becomes the index of the first unit that changes. If there is none, the text is left
    // as it is.
    size_t first = 0;
    while (first < text.size() && !unreadable(first))
        ++first;
    if (first == text.size())
        return;
    std::u16string out(text, 0, first);
    for (size_t i = first; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A valid pair is kept or dropped whole, and i then skips its low unit; a high surrogate
        // without a low half is dropped alone. For example, D83F DFFE loses both units, while D800
        // followed by 'a' loses only D800.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                if (!isPlaneNoncharacter(c, text[i + 1])) {
                    out += c;
                    out += text[i + 1];
                }
                ++i;
            }
            continue;
        }
        // A low surrogate reaching here had no high unit before it, since paired ones are skipped
        // above.
        if (c >= 0xDC00 && c <= 0xDFFF)
            continue;
        switch (readableUnit(c)) {
        case Readable::keep:
            out += c;
            break;
        case Readable::blank:
            out += u' ';
            break;
        case Readable::drop:
            break;
        }
    }
    text = std::move(out);
}

bool QVPDF_IsWhitespaceCharacterBeyondAscii(char16_t c) {
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x180E:
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2009:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return false;
    }
}

void QVPDF_FixUnicodeSequence(uint32_t* u, int* count) {
    // The three-unit hyphen sequence collapses to U+2010 and the count shrinks in place, so
    // callers must read *count after the call.
    if (*count == 3 && u[0] == 0x2D && u[1] == 0xAD && u[2] == 0x2010) {
        u[0] = 0x2010;
        *count = 1;
    } else if (*count == 1 && u[0] == 0xAD) {
        // Every face has the hyphen-minus; a reader without U+2010 in the
        // run's face takes it from another of other widths.
        u[0] = 0x2D;
    } else if (*count == 4 && u[0] == 0x09 && u[1] == 0x0D && u[2] == 0x20 && u[3] == 0xA0) {
        // These four blank-like units become one space, and the count goes from 4 to 1.
        u[0] = 0x20;
        *count = 1;
    }
}

std::u16string QVPDF_DecodeTextString(std::string_view bytes) {
    constexpr char16_t kReplacement = 0xFFFD;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::u16string out;
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        // Each two bytes give one unit, high byte first, and surrogates are passed on unchecked.
        // For example, FE FF 00 41 00 gives 'A' followed by U+FFFD for the odd last byte.
        out.reserve((n - 2) / 2 + 1);
        for (size_t i = 2; i + 1 < n; i += 2)
            out.push_back(static_cast<char16_t>((p[i] << 8) | p[i + 1]));
        if ((n - 2) % 2 != 0)
            out.push_back(kReplacement);
        return out;
    }
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        for (size_t i = 3; i < n;) {
            const unsigned char b = p[i];
            // more is the number of continuation bytes the lead byte announces. -1 marks a byte
            // that cannot start a sequence: a continuation byte, C0, C1, or F5 and above.
            const int more = b < 0x80                ? 0
                             : b >= 0xF0 && b < 0xF5 ? 3
                             : b >= 0xE0 && b < 0xF0 ? 2
                             : b >= 0xC2 && b < 0xE0 ? 1
                                                     : -1;
            char32_t c = more == 0 ? b : more == 1 ? b & 0x1F : more == 2 ? b & 0x0F : b & 0x07;
            bool ok = more >= 0;
            for (int k = 1; ok && k <= more; ++k) {
                // A missing or wrong continuation byte fails the sequence. Only the lead byte is
                // then consumed, so the offending byte is read again as a lead.
                ok = i + static_cast<size_t>(k) < n && (p[i + k] & 0xC0) == 0x80;
                c = (c << 6) | (ok ? p[i + k] & 0x3F : 0);
            }
            // Values past U+10FFFF (leads of F4 90 and up) and encoded surrogates are refused too.
            ok = ok && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
            if (!ok) {
                out.push_back(kReplacement);
                ++i;
                continue;
            }
            // Values above the BMP split into a surrogate pair; for example, U+1F600 becomes D83D
            // DE00.
            if (c > 0xFFFF) {
                out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(c));
            }
            i += static_cast<size_t>(more) + 1;
        }
        return out;
    }
    // PDFDocEncoding where it differs from Latin-1: 0x18-0x1F and 0x80-0xA0;
    // 0x7F, 0x9F and 0xAD are undefined.
    static constexpr char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                         0x02DD, 0x02DB, 0x02DA, 0x02DC};
    static constexpr char16_t kHigh[33] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
        0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
        0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};
    // Each byte gives exactly one unit: the two differing ranges go through the tables, and every
    // other byte keeps its Latin-1 value.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b >= 0x18 && b <= 0x1F)
            out.push_back(kLow[b - 0x18]);
        else if (b >= 0x80 && b <= 0xA0)
            out.push_back(kHigh[b - 0x80]);
        else if (b == 0x7F || b == 0xAD)
            out.push_back(kReplacement);
        else
            out.push_back(static_cast<char16_t>(b));
    }
    return out;
}

std::u16string QVPDF_ExpandLigatures(const std::u16string& text) {
    static constexpr const char16_t* kLetters[] = {u"ff",  u"fi", u"fl", u"ffi",
                                                   u"ffl", u"st", u"st"};
    // The seven forms U+FB00..U+FB06 index kLetters by their offset from U+FB00.
    auto isLigature = [](char16_t c) { return c >= 0xFB00 && c <= 0xFB06; };
    // The first pass lets text without a ligature be returned unchanged, with no rebuilding.
    bool any = false;
    for (char16_t c : text)
        any = any || isLigature(c);
    if (!any)
        return text;
    std::u16string out;
    // Each ligature adds two or three letters in place of one unit, and the string grows past the
    // reserve as needed. For example, U+FB03 in "o" U+FB03 "ce" gives "office".
    out.reserve(text.size() + 4);
    for (char16_t c : text) {
        if (isLigature(c))
            out += kLetters[c - 0xFB00];
        else
            out += c;
    }
    return out;
}

namespace {

// Only name is folded to lower case, so stem must be given in lower case.
bool startsWithName(const std::string& name, std::string_view stem) {
    if (name.size() < stem.size())
        return false;
    for (size_t i = 0; i < stem.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != stem[i])
            return false;
    return true;
}

// What may follow a family's name in a font name of the same glyphs: the
// end, a style ("-Regular", ",Bold") or Monotype's "MT".
bool endsFamilyName(const std::string& name, size_t at) {
    // The rest must be empty, or start with '-' or ',', or be exactly "MT". "Wingdings-Regular"
    // and "SymbolMT" pass; "Wingdings2" does not.
    if (at == name.size() || name[at] == '-' || name[at] == ',')
        return true;
    return name.compare(at, std::string::npos, "MT") == 0;
}

// Wingdings codes and the Unicode signs that show the same picture; the
// codes left out (the candle, the floppies, the leaves ...) have no sign of
// their own and keep their private-use character. Sorted by code.
struct SymbolSign {
    uint8_t code;
    char16_t sign;
};
// Must stay sorted by code, because QVPDF_MapSymbolPrivateUse searches it with std::lower_bound.
constexpr SymbolSign kWingdingsSigns[] = {
    {0x20, 0x0020}, {0x21, 0x270F}, {0x22, 0x2702}, {0x23, 0x2701}, {0x28, 0x260E}, {0x29, 0x2706},
    {0x2A, 0x2709}, {0x36, 0x231B}, {0x37, 0x2328}, {0x3E, 0x2707}, {0x3F, 0x270D}, {0x41, 0x270C},
    {0x45, 0x261C}, {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F}, {0x49, 0x270B}, {0x4A, 0x263A},
    {0x4C, 0x2639}, {0x4E, 0x2620}, {0x4F, 0x2690}, {0x51, 0x2708}, {0x52, 0x263C}, {0x54, 0x2744},
    {0x56, 0x271E}, {0x58, 0x2720}, {0x59, 0x2721}, {0x5A, 0x262A}, {0x5B, 0x262F}, {0x5D, 0x2638},
    {0x5E, 0x2648}, {0x5F, 0x2649}, {0x60, 0x264A}, {0x61, 0x264B}, {0x62, 0x264C}, {0x63, 0x264D},
    {0x64, 0x264E}, {0x65, 0x264F}, {0x66, 0x2650}, {0x67, 0x2651}, {0x68, 0x2652}, {0x69, 0x2653},
    {0x6A, 0x0026}, {0x6B, 0x0026}, {0x6C, 0x25CF}, {0x6D, 0x274D}, {0x6E, 0x25A0}, {0x6F, 0x25A1},
    {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27}, {0x74, 0x29EB}, {0x75, 0x25C6}, {0x76, 0x2756},
    {0x77, 0x2B25}, {0x78, 0x2327}, {0x79, 0x2353}, {0x7A, 0x2318}, {0x7B, 0x2740}, {0x7C, 0x273F},
    {0x7D, 0x275D}, {0x7E, 0x275E}, {0x7F, 0x25AF}, {0x80, 0x24EA}, {0x81, 0x2460}, {0x82, 0x2461},
    {0x83, 0x2462}, {0x84, 0x2463}, {0x85, 0x2464}, {0x86, 0x2465}, {0x87, 0x2466}, {0x88, 0x2467},
    {0x89, 0x2468}, {0x8A, 0x2469}, {0x8B, 0x24FF}, {0x8C, 0x2776}, {0x8D, 0x2777}, {0x8E, 0x2778},
    {0x8F, 0x2779}, {0x90, 0x277A}, {0x91, 0x277B}, {0x92, 0x277C}, {0x93, 0x277D}, {0x94, 0x277E},
    {0x95, 0x277F}, {0x9E, 0x00B7}, {0x9F, 0x2022}, {0xA0, 0x25AA}, {0xA1, 0x25CB}, {0xA2, 0x2B55},
    {0xA4, 0x25C9}, {0xA5, 0x25CE}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605},
    {0xAC, 0x2736}, {0xAD, 0x2734}, {0xAE, 0x2739}, {0xAF, 0x2735}, {0xB1, 0x2316}, {0xB2, 0x27E1},
    {0xB3, 0x2311}, {0xB5, 0x272A}, {0xB6, 0x2730}, {0xD5, 0x232B}, {0xD6, 0x2326}, {0xD8, 0x27A2},
    {0xDC, 0x27B2}, {0xE8, 0x2794}, {0xEF, 0x21E6}, {0xF0, 0x21E8}, {0xF1, 0x21E7}, {0xF2, 0x21E9},
    {0xF3, 0x2B04}, {0xF4, 0x21F3}, {0xF5, 0x2B00}, {0xF6, 0x2B01}, {0xF7, 0x2B03}, {0xF8, 0x2B02},
    {0xF9, 0x25AD}, {0xFA, 0x25AB}, {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611},
};

} // namespace

QVPDF_SymbolSet QVPDF_SymbolSetOfFont(const std::optional<std::string>& fontName) {
    if (!fontName)
        return QVPDF_SymbolSet::None;
    const std::string& name = *fontName;
    // 9 and 6 are the stem lengths, so endsFamilyName looks at the character right after the
    // family name.
    if (startsWithName(name, "wingdings") && endsFamilyName(name, 9))
        return QVPDF_SymbolSet::Wingdings;
    if (startsWithName(name, "symbol") && endsFamilyName(name, 6))
        return QVPDF_SymbolSet::Symbol;
    return QVPDF_SymbolSet::None;
}

void QVPDF_MapSymbolPrivateUse(QVPDF_SymbolSet set, uint32_t* units, int count) {
    // Only a single unit in U+F020..U+F0FF under a known set is mapped; any other input returns
    // unchanged.
    if (set == QVPDF_SymbolSet::None || count != 1 || units[0] < 0xF020 || units[0] > 0xF0FF)
        return;
    // For example, U+F0FC gives the font code 0xFC.
    const auto code = static_cast<uint8_t>(units[0] - 0xF000);
    if (set == QVPDF_SymbolSet::Wingdings) {
        const auto* end = std::end(kWingdingsSigns);
        const auto* it =
            std::lower_bound(std::begin(kWingdingsSigns), end, code,
                             [](const SymbolSign& s, uint8_t c) { return s.code < c; });
        // A code without a row keeps its private-use value.
        if (it != end && it->code == code)
            units[0] = it->sign;
        return;
    }
    // A null entry in the encoding table leaves the unit as it is.
    const char* glyph = fontdata::kSymbolEncoding[code];
    if (!glyph)
        return;
    const std::u16string sign = BuiltinFontWidths::unicodeForGlyphName(glyph);
    // The Symbol glyphs whose names give one character (all but the
    // radical's extender and the Apple logo, which keep private-use values).
    if (sign.size() == 1 && (sign[0] < 0xE000 || sign[0] > 0xF8FF))
        units[0] = sign[0];
}
