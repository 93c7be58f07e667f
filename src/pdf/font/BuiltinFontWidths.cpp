/*
 * Looks up advance widths of a standard font by glyph name, and converts between glyph names and
 * Unicode text. Widths come from binary searches over the sorted rows given to the constructor.
 * Two caches sit in front of those searches, each filled under std::call_once so concurrent
 * readers fill it only once. One caches U+0000..U+00FF on first need. The other holds one table
 * per standard-encoding slot, filled on the first call for that slot. To turn a name into text,
 * the name is split into components, and each is resolved through the glyph lists or the uniXXXX
 * and uXXXX forms.
 */
#include "pdf/font/BuiltinFontWidths.h"

#include <algorithm>
#include <cstring>

namespace {

// Needs rows sorted by name in byte order. Returns null unless the exact name has a row.
template <class Row> const Row* findByName(const Row* rows, size_t count, std::string_view name) {
    const Row* end = rows + count;
    const Row* it = std::lower_bound(rows, end, name, [](const Row& row, std::string_view n) {
        return std::string_view(row.name) < n;
    });
    return it != end && std::string_view(it->name) == name ? it : nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Digits of either case are accepted, and any other character gives none. Callers pass at most six
// digits, so the value cannot overflow.
std::optional<uint32_t> readHex(std::string_view digits) {
    uint32_t v = 0;
    for (char c : digits) {
        int h = hexValue(c);
        if (h < 0)
            return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(h);
    }
    return v;
}

bool isSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

void appendCodePoint(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::u16string componentText(std::string_view name, bool dingbats) {
    if (name.empty())
        return {};
    // The dingbats list is searched first, so its names win when it is admitted.
    if (dingbats)
        if (auto* row =
                findByName(fontdata::kDingbatsGlyphList, fontdata::kDingbatsGlyphListCount, name))
            return row->text;
    if (auto* row = findByName(fontdata::kGlyphList, fontdata::kGlyphListCount, name))
        return row->text;
    // Each four-digit group is one BMP unit; for example, "uni00410042" gives "AB". A bad digit or
    // a surrogate voids the whole component.
    if (name.size() > 3 && name.substr(0, 3) == "uni" && (name.size() - 3) % 4 == 0) {
        std::u16string out;
        for (size_t i = 3; i < name.size(); i += 4) {
            auto v = readHex(name.substr(i, 4));
            if (!v || isSurrogate(*v))
                return {};
            out += static_cast<char16_t>(*v);
        }
        return out;
    }
    // Four to six digits form one code point, which may lie above the BMP and then becomes a
    // surrogate pair.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        auto v = readHex(name.substr(1));
        if (!v || isSurrogate(*v) || *v > 0x10FFFF)
            return {};
        std::u16string out;
        appendCodePoint(out, *v);
        return out;
    }
    return {};
}

} // namespace

std::optional<uint16_t> BuiltinFontWidths::getString(std::string_view glyphName) const {
    if (auto* row = findByName(widthsTab_, widthsCount_, glyphName))
        return row->width;
    return std::nullopt;
}

// Keeps the rows by pointer, so they must outlive the object and stay sorted by name.
BuiltinFontWidths::BuiltinFontWidths(const fontdata::GlyphWidth* rows, size_t count)
    : widthsTab_(rows), widthsCount_(count) {}

const std::array<int32_t, BuiltinFontWidths::kLatin1Count>&
BuiltinFontWidths::latin1Widths() const {
    // Filled on first use: the registry makes all 14 fonts, a document uses
    // one or two of them.
    if (!latin1Ready_.load(std::memory_order_acquire)) {
        // The acquire load skips call_once once the table is filled. The release store below pairs
        // with it, so a reader that sees true also sees every width.
        std::call_once(latin1Once_, [this] {
            for (size_t u = 0; u < kLatin1Count; ++u) {
                const std::optional<uint16_t> w =
                    getString(unicodeIDToName(static_cast<uint32_t>(u)));
                latin1Widths_[u] = w ? int32_t(*w) : kNoWidth;
            }
            latin1Ready_.store(true, std::memory_order_release);
        });
    }
    return latin1Widths_;
}

const std::array<int32_t, 256>&
BuiltinFontWidths::encodingWidths(size_t slot, const std::array<std::string, 256>& names) const {
    // slot must be below kEncodingSlots. The names given on a slot's first call decide its table,
    // and later calls get that table whatever names they pass.
    std::call_once(encodingOnce_[slot], [&] {
        auto widths = std::make_unique<std::array<int32_t, 256>>();
        for (size_t c = 0; c < names.size(); ++c) {
            const std::optional<uint16_t> w =
                names[c].empty() ? std::nullopt : getString(names[c]);
            (*widths)[c] = w ? int32_t(*w) : kNoWidth;
        }
        encodingWidths_[slot] = std::move(widths);
    });
    return *encodingWidths_[slot];
}

std::optional<uint16_t> BuiltinFontWidths::getCharacter(uint16_t unicode) const {
    // Values below 256 read the cached table; higher ones search by name on every call.
    if (unicode < kLatin1Count) {
        const int32_t w = latin1Widths()[unicode];
        if (w == kNoWidth)
            return std::nullopt;
        return static_cast<uint16_t>(w);
    }
    return getString(unicodeIDToName(unicode));
}

uint16_t BuiltinFontWidths::nameToUnicodeID(std::string_view glyphName) {
    std::u16string text = unicodeForGlyphName(glyphName);
    // A name for several units, such as "f_i", or for none gives 0.
    return text.size() == 1 ? static_cast<uint16_t>(text[0]) : 0;
}

std::string BuiltinFontWidths::unicodeIDToName(uint32_t unicode) {
    const auto* rows = fontdata::kUnicodeGlyphs;
    const auto* end = rows + fontdata::kUnicodeGlyphsCount;
    const auto* it =
        std::lower_bound(rows, end, unicode, [](const fontdata::UnicodeGlyph& row, uint32_t u) {
            return row.unicode < u;
        });
    if (it != end && it->unicode == unicode)
        return it->name;
    // "uni%04x" for the BMP; "u" and five or six digits beyond it.
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    // Unlisted BMP values get "uni" and four lowercase digits; others get "u" and five or six
    // uppercase digits, so 0x1F600 gives "u1F600".
    bool bmp = unicode <= 0xFFFF;
    std::string name = bmp ? "uni" : "u";
    int width = bmp ? 4 : unicode > 0xFFFFF ? 6 : 5;
    const char* digits = bmp ? lower : upper;
    std::string hex(static_cast<size_t>(width), '0');
    uint32_t v = unicode;
    for (size_t i = hex.size(); i-- > 0; v >>= 4)
        hex[i] = digits[v & 0xF];
    return name + hex;
}

std::u16string BuiltinFontWidths::unicodeForGlyphName(std::string_view glyphName, bool dingbats) {
    // Everything from the first '.' on is cut, so "f_f_i.sc" reads as the components f, f and i.
    std::string_view base = glyphName.substr(0, glyphName.find('.'));
    std::u16string out;
    size_t start = 0;
    // The <= bound lets the component after the last '_' be read. An empty name yields one empty
    // component, which adds nothing.
    while (start <= base.size()) {
        size_t end = base.find('_', start);
        if (end == std::string_view::npos)
            end = base.size();
        out += componentText(base.substr(start, end - start), dingbats);
        start = end + 1;
    }
    return out;
}
