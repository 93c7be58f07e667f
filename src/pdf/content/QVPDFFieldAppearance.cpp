#include "pdf/content/QVPDFFieldAppearance.h"

#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/font/QVPDFFontCache.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using platform::PdfObject;

namespace {

// Field flags (/Ff), bit n as 1 << (n - 1).
constexpr long long kMultiline = 1 << 12;
constexpr long long kPassword = 1 << 13;
constexpr long long kCombo = 1 << 17;
constexpr long long kComb = 1 << 24;

// Padding between the box's edges and the text, as viewers leave it.
constexpr double kPadding = 2;
// A value longer than this is damage or a whole file pasted in; no box shows
// more, and measuring and wrapping it would only cost.
constexpr size_t kMaxValueUnits = 10000;
// The size of the lines of a multiline field or list box whose /DA asks
// them fitted (size 0).
constexpr double kListSize = 12;
// Lines a multiline field draws at most (a box a page high at 1 point).
constexpr size_t kMaxLines = 1000;
// Appearance bytes looked at to tell whether one shows text.
constexpr uint64_t kMaxLookedAtBytes = 1 << 20;

bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// The regular tokens (operators, numbers, names with their slash) of a piece
// of content, strings and comments skipped; `stop` ends the walk when true.
template <typename Fn> void forEachToken(std::string_view s, Fn&& stop) {
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else if (c == '(') {
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '(')
                    ++depth;
                else if (s[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
        } else if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
            while (i < s.size() && s[i] != '>')
                ++i;
            ++i;
        } else if (c == '/' || !isDelimiter(c)) {
            const size_t start = i++;
            while (i < s.size() && !isBlank(s[i]) && !isDelimiter(s[i]))
                ++i;
            if (stop(s.substr(start, i - start)))
                return;
        } else {
            ++i;
        }
    }
}

std::optional<double> numberToken(std::string_view t) {
    double v = 0;
    const char* first = t.data();
    if (!t.empty() && t.front() == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// What /DA sets: the font's resource name and size, the fill colour.
struct DefaultAppearance {
    std::string fontName;
    double fontSize = 0;
    std::string colour; // a complete g, rg or k operation, or empty
};

std::optional<DefaultAppearance> parseDA(const std::string& da) {
    DefaultAppearance out;
    std::vector<std::string_view> operands;
    bool font = false;
    forEachToken(da, [&](std::string_view t) {
        if (t.front() == '/' || numberToken(t)) {
            operands.push_back(t);
            return operands.size() > 8;
        }
        if (t == "Tf" && operands.size() >= 2 && operands[operands.size() - 2].front() == '/') {
            auto size = numberToken(operands.back());
            if (size && *size >= 0 && *size < 1000) {
                out.fontName = std::string(operands[operands.size() - 2].substr(1));
                out.fontSize = *size;
                font = true;
            }
        }
        const size_t n = t == "g" ? 1 : t == "rg" ? 3 : t == "k" ? 4 : 0;
        if (n != 0 && operands.size() >= n) {
            std::string colour;
            bool sound = true;
            for (size_t i = operands.size() - n; i < operands.size(); ++i) {
                auto v = numberToken(operands[i]);
                sound = sound && v;
                colour += platform::formatShortest(std::clamp(v.value_or(0), 0.0, 1.0)) + " ";
            }
            if (sound)
                out.colour = colour + std::string(t);
        }
        operands.clear();
        return false;
    });
    if (!font || out.fontName.empty())
        return std::nullopt;
    return out;
}

// The field's value as text: a string, or for a choice field the strings
// of its selection, an export value shown as its /Opt display text.
std::vector<std::u16string> valueLines(const PdfObject& widget, bool choice) {
    const PdfObject v = QVPDF_FieldEntry(widget, "V");
    std::vector<std::string> raw;
    if (v.isString()) {
        raw.push_back(*v.string());
    } else if (choice && v.isArray()) {
        for (size_t i = 0; i < std::min<size_t>(v.arraySize(), kMaxLines); ++i)
            if (auto s = v.at(i).string())
                raw.push_back(*s);
    }
    std::vector<std::u16string> out;
    const PdfObject opt = choice ? QVPDF_FieldEntry(widget, "Opt") : PdfObject();
    size_t units = 0;
    for (std::string& r : raw) {
        for (size_t i = 0; i < std::min<size_t>(opt.arraySize(), 10000); ++i) {
            const PdfObject pair = opt.at(i);
            if (pair.arraySize() == 2 && pair.at(0).string() == r) {
                r = pair.at(1).string().value_or(r);
                break;
            }
        }
        std::u16string text = QVPDF_DecodeTextString(r.substr(0, 2 * kMaxValueUnits + 3));
        if (units + text.size() > kMaxValueUnits)
            text.resize(kMaxValueUnits - std::min(units, kMaxValueUnits));
        units += text.size();
        out.push_back(std::move(text));
    }
    return out;
}

// A list box's options as it shows them, from its top index (/TI) on: each
// entry's display text (the second of an export value and display pair).
std::vector<std::u16string> listOptions(const PdfObject& widget) {
    const PdfObject opt = QVPDF_FieldEntry(widget, "Opt");
    const long long top = QVPDF_FieldEntry(widget, "TI").integer().value_or(0);
    std::vector<std::u16string> out;
    size_t units = 0;
    for (size_t i = top > 0 ? static_cast<size_t>(top) : 0;
         i < std::min<size_t>(opt.arraySize(), kMaxLines) && units < kMaxValueUnits; ++i) {
        const PdfObject entry = opt.at(i);
        std::optional<std::string> raw =
            entry.arraySize() == 2 ? entry.at(1).string() : entry.string();
        std::u16string text =
            QVPDF_DecodeTextString(raw.value_or("").substr(0, 2 * kMaxValueUnits + 3));
        if (units + text.size() > kMaxValueUnits)
            text.resize(kMaxValueUnits - units);
        units += text.size();
        out.push_back(std::move(text));
    }
    return out;
}

// A simple font's codes for the characters it shows, and their widths: the
// reverse of its decoding, so the value is written in the font's own codes.
struct Encoder {
    std::map<char16_t, std::pair<unsigned char, double>> codes;

    Encoder() = default;
    explicit Encoder(const QVPDFFont& font) {
        // A font of multi-byte codes takes both bytes as one: not encodable here.
        const unsigned char probe[2] = {'A', 'A'};
        uint32_t code = 32, u[16] = {32};
        int uLen = 0;
        float dx = 0, dy = 0, ox = 0, oy = 0;
        if (font.getNextChar(probe, 2, &code, u, 16, &uLen, &dx, &dy, &ox, &oy) != 1 ||
            font.wMode() != 0)
            return;
        for (int c = 255; c >= 1; --c) {
            const unsigned char b = static_cast<unsigned char>(c);
            code = 32;
            std::fill(std::begin(u), std::end(u), 32u);
            uLen = 0;
            dx = dy = ox = oy = 0;
            (void)font.getNextChar(&b, 1, &code, u, 16, &uLen, &dx, &dy, &ox, &oy);
            if (uLen != 1 || u[0] == 0 || u[0] > 0xFFFF || !std::isfinite(dx) || dx < 0 || dx > 10)
                continue;
            // From the top down, so the lowest code of a character wins.
            codes[static_cast<char16_t>(u[0])] = {b, dx};
        }
    }
    // The text's bytes and width at size 1; none when a character has no code.
    std::optional<std::pair<std::string, double>> encode(std::u16string_view text) const {
        std::string bytes;
        double width = 0;
        for (char16_t c : text) {
            auto it = codes.find(c);
            if (it == codes.end() && QVPDF_IsWhitespaceCharacter(c))
                it = codes.find(u' ');
            if (it == codes.end())
                return std::nullopt;
            bytes.push_back(static_cast<char>(it->second.first));
            width += it->second.second;
        }
        return std::make_pair(bytes, width);
    }
    bool encodes(std::u16string_view text) const { return encode(text).has_value(); }
};

// Whether every character of the values has a code in `enc`.
bool encodesAll(const Encoder& enc, const std::vector<std::u16string>& values) {
    for (const std::u16string& v : values)
        for (char16_t c : v)
            if (c != u'\r' && c != u'\n' && !enc.encodes(std::u16string_view(&c, 1)))
                return false;
    return true;
}

// East Asian wide characters, an em wide in any face.
bool isWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// The font a value is drawn in when the form's own cannot show it (letters
// outside its encoding, a font of multi-byte codes, a font the form lacks),
// as viewers then do: Helvetica, in one-byte codes made for the value's
// characters, each named by its Unicode value. A glyph Helvetica's metrics
// lack is an em wide when East Asian, else 0.556 em. None for more than 254
// characters or characters beyond the basic plane.
struct Fallback {
    PdfObject dictionary;
    std::shared_ptr<const QVPDFFont> font;
};
std::optional<Fallback> fallbackFont(const std::vector<std::u16string>& values) {
    std::vector<char16_t> chars{u' '};
    for (const std::u16string& v : values)
        for (char16_t c : v) {
            if (c == u'\r' || c == u'\n' || QVPDF_IsWhitespaceCharacter(c))
                continue;
            if (c >= 0xD800 && c <= 0xDFFF)
                return std::nullopt;
            if (std::find(chars.begin(), chars.end(), c) == chars.end())
                chars.push_back(c);
        }
    if (chars.size() > 254)
        return std::nullopt;
    std::vector<PdfObject> differences{PdfObject::makeInteger(1)};
    for (char16_t c : chars) {
        char name[8];
        std::snprintf(name, sizeof name, "uni%04X", static_cast<unsigned>(c));
        differences.push_back(PdfObject::makeName(c == u' ' ? "space" : name));
    }
    auto make = [&](const std::vector<PdfObject>& widths) {
        std::vector<std::pair<std::string, PdfObject>> entries{
            {"Type", PdfObject::makeName("Font")},
            {"Subtype", PdfObject::makeName("Type1")},
            {"BaseFont", PdfObject::makeName("Helvetica")},
            {"Encoding",
             PdfObject::makeDictionary({{"Differences", PdfObject::makeArray(differences)}})}};
        if (!widths.empty()) {
            entries.emplace_back("FirstChar", PdfObject::makeInteger(1));
            entries.emplace_back("LastChar",
                                 PdfObject::makeInteger(static_cast<long long>(chars.size())));
            entries.emplace_back("Widths", PdfObject::makeArray(widths));
        }
        return PdfObject::makeDictionary(entries);
    };
    // Helvetica's own widths where it has the glyph.
    auto probe = QVPDFFont::fontWithDictionary(make({}), "FV");
    if (!probe)
        return std::nullopt;
    std::vector<PdfObject> widths;
    for (size_t i = 0; i < chars.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(i + 1);
        uint32_t code = 0, u[16] = {0};
        int uLen = 0;
        float dx = 0, dy = 0, ox = 0, oy = 0;
        (void)probe->getNextChar(&b, 1, &code, u, 16, &uLen, &dx, &dy, &ox, &oy);
        const double w = std::isfinite(dx) && dx > 0 && dx <= 10 ? dx * 1000
                         : isWide(chars[i])                      ? 1000
                                                                 : 556;
        widths.push_back(PdfObject::makeInteger(std::lround(w)));
    }
    Fallback f{make(widths), nullptr};
    f.font = QVPDFFont::fontWithDictionary(f.dictionary, "FV");
    if (!f.font)
        return std::nullopt;
    return f;
}

std::string hexString(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out + ">";
}

std::string num(double v) {
    return platform::formatFixed(v, 3);
}

// The font dictionary the /DA name stands for: in the widget's or its
// field's /DR first, then the form's.
PdfObject fontResource(const PdfObject& widget, const PdfObject& acroForm,
                       const std::string& name) {
    const PdfObject own = QVPDF_FieldEntry(widget, "DR");
    for (const PdfObject& dr : {own, acroForm.get("DR")}) {
        if (auto fonts = dr.getDictionary("Font")) {
            PdfObject font = fonts->get(name);
            if (font.isDictionary())
                return font;
        }
    }
    return PdfObject();
}

// A paragraph broken into lines no wider than `width` (at size 1): at
// blanks, or inside a word longer than a line.
std::vector<std::u16string> wrap(const std::u16string& paragraph, const Encoder& enc,
                                 double width) {
    std::vector<std::u16string> lines;
    std::u16string line;
    double lineWidth = 0;
    size_t i = 0;
    while (i < paragraph.size() && lines.size() < kMaxLines) {
        // The next word with the blanks before it.
        size_t end = i;
        while (end < paragraph.size() && QVPDF_IsWhitespaceCharacter(paragraph[end]))
            ++end;
        while (end < paragraph.size() && !QVPDF_IsWhitespaceCharacter(paragraph[end]))
            ++end;
        const std::u16string piece = paragraph.substr(i, end - i);
        const double w = enc.encode(piece)->second;
        if (lineWidth + w <= width || line.empty()) {
            line += piece;
            lineWidth += w;
        } else {
            lines.push_back(std::move(line));
            // The blanks that broke the line are not drawn at the next one's start.
            size_t first = 0;
            while (first < piece.size() && QVPDF_IsWhitespaceCharacter(piece[first]))
                ++first;
            line = piece.substr(first);
            lineWidth = enc.encode(line)->second;
        }
        i = end;
        // A word wider than the line is cut where it reaches the edge.
        while (lineWidth > width && line.size() > 1 && lines.size() < kMaxLines) {
            size_t fit = 1;
            double fitWidth = enc.encode(line.substr(0, 1))->second;
            while (fit < line.size()) {
                const double next = fitWidth + enc.encode(line.substr(fit, 1))->second;
                if (next > width)
                    break;
                fitWidth = next;
                ++fit;
            }
            lines.push_back(line.substr(0, fit));
            line = line.substr(fit);
            lineWidth -= fitWidth;
        }
    }
    if (!line.empty() && lines.size() < kMaxLines)
        lines.push_back(std::move(line));
    return lines;
}

// Paragraphs of a value: its line breaks (CR, LF, CR LF) part them.
std::vector<std::u16string> paragraphs(const std::u16string& value) {
    std::vector<std::u16string> out(1);
    for (size_t i = 0; i < value.size() && out.size() < kMaxLines; ++i) {
        if (value[i] == u'\r' || value[i] == u'\n') {
            if (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out.emplace_back();
        } else {
            out.back().push_back(value[i]);
        }
    }
    return out;
}

} // namespace

PdfObject QVPDF_FieldEntry(const PdfObject& widget, const char* key) {
    PdfObject node = widget;
    // Field trees are shallow; the bound stops a /Parent loop.
    for (int depth = 0; depth < 32 && node.isDictionary(); ++depth) {
        if (node.hasKey(key))
            return node.get(key);
        node = node.get("Parent");
    }
    return PdfObject();
}

bool QVPDF_ShowsFieldValue(const PdfObject& widget) {
    if (widget.getName("Subtype") != "Widget")
        return false;
    const std::string type = QVPDF_FieldEntry(widget, "FT").name().value_or("");
    return type == "Tx" || type == "Ch";
}

bool QVPDF_AppearanceShowsText(const PdfObject& form) {
    bool exceeded = false;
    auto data = form.streamData(kMaxLookedAtBytes, &exceeded);
    if (exceeded)
        return true; // that much content draws something
    if (!data)
        return false;
    bool shows = false;
    forEachToken(*data, [&](std::string_view t) {
        shows = t == "Tj" || t == "TJ" || t == "'" || t == "\"" || t == "Do";
        return shows;
    });
    return shows;
}

std::optional<QVPDFFieldLook> QVPDF_FieldLook(const PdfObject& widget, const PdfObject& acroForm,
                                              double width, double height, QVPDFFontCache* cache) {
    if (!QVPDF_ShowsFieldValue(widget) || !(width > 0) || !(height > 0))
        return std::nullopt;
    const bool choice = QVPDF_FieldEntry(widget, "FT").name() == "Ch";
    const long long flags = QVPDF_FieldEntry(widget, "Ff").integer().value_or(0);
    if (!choice && (flags & kPassword) != 0)
        return std::nullopt;
    // A list box shows its options, selected or not; other fields their value.
    const bool list = choice && (flags & kCombo) == 0;
    std::vector<std::u16string> values = list ? listOptions(widget) : std::vector<std::u16string>();
    const bool options = std::any_of(values.begin(), values.end(),
                                     [](const std::u16string& v) { return !v.empty(); });
    // An empty option is a row of its own; an empty value draws nothing.
    if (!options) {
        values = valueLines(widget, choice);
        values.erase(std::remove(values.begin(), values.end(), std::u16string()), values.end());
    }
    if (values.empty())
        return std::nullopt;

    // The widget's turn: its text runs along the box's height when a quarter.
    long long turn = 0;
    if (auto mk = widget.getDictionary("MK"))
        turn = mk->getInteger("R").value_or(0);
    turn = ((turn % 360) + 360) % 360;
    if (turn % 90 != 0)
        return std::nullopt;
    const double w = turn % 180 == 0 ? width : height;
    const double h = turn % 180 == 0 ? height : width;

    PdfObject daObject = QVPDF_FieldEntry(widget, "DA");
    if (!daObject.isString())
        daObject = acroForm.get("DA");
    auto da = daObject.string() ? parseDA(*daObject.string()) : std::nullopt;
    if (!da)
        return std::nullopt;
    if (options) {
        // The options whose baseline falls in the box are seen, the first
        // always; only their letters need the font.
        const double size = da->fontSize > 0 ? da->fontSize : kListSize;
        const double first = h - kPadding - size * 0.9;
        const double rows = first > 0 ? std::floor(first / (size * 1.15)) + 1 : 1;
        if (static_cast<double>(values.size()) > rows)
            values.resize(static_cast<size_t>(rows));
        if (std::all_of(values.begin(), values.end(),
                        [](const std::u16string& v) { return v.empty(); }))
            return std::nullopt;
    }
    PdfObject fontDict = fontResource(widget, acroForm, da->fontName);
    std::shared_ptr<const QVPDFFont> font;
    if (fontDict.isDictionary())
        font = cache ? cache->fontWithDictionary(fontDict, da->fontName)
                     : QVPDFFont::fontWithDictionary(fontDict, da->fontName);
    Encoder enc = font ? Encoder(*font) : Encoder();
    // Drawn in other codes, a value would read as other letters.
    if (!font || !encodesAll(enc, values)) {
        auto fallback = fallbackFont(values);
        if (!fallback)
            return std::nullopt;
        fontDict = fallback->dictionary;
        enc = Encoder(*fallback->font);
        if (!encodesAll(enc, values))
            return std::nullopt;
    }

    long long q =
        QVPDF_FieldEntry(widget, "Q").integer().value_or(acroForm.getInteger("Q").value_or(0));
    if (q < 0 || q > 2)
        q = 0;
    const bool multiline = !choice && (flags & kMultiline) != 0;
    const long long maxLen = QVPDF_FieldEntry(widget, "MaxLen").integer().value_or(0);
    const bool comb = !choice && !multiline && (flags & kComb) != 0 && maxLen > 0 &&
                      maxLen <= static_cast<long long>(kMaxValueUnits);
    const double inner = std::max(w - 2 * kPadding, 1.0);

    // Lines to draw: one, or a list box's selected entries; a multiline
    // field's are wrapped once its size is known.
    std::vector<std::u16string> lines;
    if (list) {
        lines = values;
    } else if (!multiline) {
        // A line break in a value of one line reads as a blank.
        std::u16string one;
        for (const std::u16string& p : paragraphs(values.front()))
            one += (one.empty() ? u"" : u" ") + p;
        lines.push_back(std::move(one));
    }

    double size = da->fontSize;
    if (size <= 0) {
        // Fitted: a single line fills the box's height and, narrowed, its
        // width; lines of several are set at 12 points.
        if (multiline || list) {
            size = kListSize;
        } else {
            size = std::max(h - 2 * kPadding, 1.0) * 0.75;
            const double lineWidth = enc.encode(lines.front())->second;
            if (!comb && lineWidth > 0)
                size = std::min(size, inner / lineWidth);
        }
        size = std::clamp(size, 1.0, 100.0);
    }
    if (multiline) {
        for (const std::u16string& p : paragraphs(values.front())) {
            if (p.empty()) {
                lines.emplace_back();
                continue;
            }
            for (std::u16string& l : wrap(p, enc, inner / size))
                lines.push_back(std::move(l));
            if (lines.size() >= kMaxLines)
                break;
        }
    }

    std::string content = "/Tx BMC q " + num(kPadding / 2) + " " + num(kPadding / 2) + " " +
                          num(std::max(w - kPadding, 0.0)) + " " +
                          num(std::max(h - kPadding, 0.0)) + " re W n BT " + da->colour + " /FV " +
                          num(size) + " Tf ";
    const auto show = [&](double x, double y, const std::string& bytes) {
        content += "1 0 0 1 " + num(x) + " " + num(y) + " Tm " + hexString(bytes) + " Tj ";
    };
    if (comb) {
        const double cell = w / static_cast<double>(maxLen);
        const std::u16string& text = lines.front();
        for (size_t i = 0; i < std::min<size_t>(text.size(), size_t(maxLen)); ++i) {
            auto glyph = enc.encode(std::u16string_view(&text[i], 1));
            show(cell * static_cast<double>(i) + (cell - glyph->second * size) / 2,
                 0.5 * h - 0.4 * size, glyph->first);
        }
    } else {
        const bool single = lines.size() == 1 && !multiline && !list;
        const double leading = size * 1.15;
        double y = single ? 0.5 * h - 0.4 * size : h - kPadding - size * 0.9;
        for (const std::u16string& line : lines) {
            // Lines below the box are not seen (a list box's options past
            // those counted above).
            if (y < -size || (options && y < 0 && &line != &lines.front()))
                break;
            if (!line.empty()) {
                auto [bytes, lineWidth] = *enc.encode(line);
                lineWidth *= size;
                if (lineWidth > inner) {
                    // Letters past the box's edge are not seen.
                    size_t seen = 0;
                    double at = kPadding;
                    while (seen < line.size() && at < w) {
                        at += enc.encode(std::u16string_view(&line[seen], 1))->second * size;
                        ++seen;
                    }
                    bytes.resize(seen);
                }
                double x = kPadding;
                if (lineWidth < inner) {
                    if (q == 1)
                        x = (w - lineWidth) / 2;
                    else if (q == 2)
                        x = w - kPadding - lineWidth;
                }
                show(x, y, bytes);
            }
            y -= leading;
        }
    }
    content += "ET Q EMC";

    const PdfObject fonts = PdfObject::makeDictionary({{"FV", fontDict}});
    QVPDFFieldLook look;
    look.dictionary =
        PdfObject::makeDictionary({{"Resources", PdfObject::makeDictionary({{"Font", fonts}})}});
    look.content = std::move(content);
    look.width = w;
    look.height = h;
    look.turn = static_cast<int>(turn);
    return look;
}
