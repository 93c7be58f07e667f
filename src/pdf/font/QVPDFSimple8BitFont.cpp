#include "pdf/font/QVPDFSimple8BitFont.h"

#include "pdf/cmap/QVPDFCharCodeToUnicode.h"
#include "pdf/font/BuiltinFontManager.h"
#include "pdf/font/QVPDFFontData.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "pdf/font/QVPDFFontUtilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace {

const char* const* encodingTable(const std::string& name) {
    if (name == "StandardEncoding")
        return fontdata::kStandardEncoding;
    if (name == "WinAnsiEncoding")
        return fontdata::kWinAnsiEncoding;
    if (name == "MacRomanEncoding")
        return fontdata::kMacRomanEncoding;
    if (name == "MacExpertEncoding")
        return fontdata::kMacExpertEncoding;
    if (name == "SymbolEncoding")
        return fontdata::kSymbolEncoding;
    if (name == "ZapfDingbatsEncoding")
        return fontdata::kZapfDingbatsEncoding;
    if (name == "PDFDocEncoding")
        return fontdata::kPDFDocEncoding;
    return nullptr;
}

/// A standard encoding's place among the tables encodingTable gives, for
/// what is worked out once per encoding (BuiltinFontWidths::kEncodingSlots).
const char* const* const kEncodingTables[BuiltinFontWidths::kEncodingSlots] = {
    fontdata::kStandardEncoding, fontdata::kWinAnsiEncoding,     fontdata::kMacRomanEncoding,
    fontdata::kMacExpertEncoding, fontdata::kSymbolEncoding,      fontdata::kZapfDingbatsEncoding,
    fontdata::kPDFDocEncoding};

int encodingSlot(const char* const* table) {
    for (size_t i = 0; i < std::size(kEncodingTables); ++i)
        if (kEncodingTables[i] == table)
            return static_cast<int>(i);
    return -1;
}

/// Widths beyond a thousand font sizes are damage; they are kept within that
/// so every width converts to float and sums stay finite.
double saneWidth(double w) {
    constexpr double kLimit = 1000.0;
    return std::isfinite(w) ? std::clamp(w, -kLimit, kLimit) : 0.0;
}

/// The least height, in ems, of a Type 3 /FontBBox that is taken for the
/// glyphs' extent: a tenth of an em, below any real script's x-height.
constexpr double kMinType3BoxHeight = 0.1;

/// The tallest Type 3 /FontBBox, in widths of its widest glyph, taken for
/// the glyphs' extent: the boxes of real fonts (tall accents, integral signs
/// included) stay within about two. Ghostscript writes [0 0 1000 1000] over
/// glyphs 83 units wide, twelve times as tall; the glyphs' own boxes then
/// tell their extent.
constexpr double kMaxType3BoxHeight = 4.0;

/// The union of the glyph boxes that the glyph procedures of `charProcs`
/// declare (the operands of d1); none when none declares one.
std::optional<platform::Rect> glyphProcedureBoxes(const platform::PdfObject& charProcs) {
    // Enough procedures to see the font's glyphs; each declares its box first.
    constexpr size_t kMaxProcedures = 256;
    constexpr size_t kHeadBytes = 256;
    std::optional<platform::Rect> all;
    size_t seen = 0;
    charProcs.forEachEntry([&](const std::string&, const platform::PdfObject& proc) {
        if (++seen > kMaxProcedures || !proc.isStream())
            return;
        const std::optional<std::string> data = proc.streamData();
        if (!data)
            return;
        const std::string_view head = std::string_view(*data).substr(0, kHeadBytes);
        std::vector<std::string_view> tokens;
        for (size_t i = 0; i < head.size();) {
            while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i])))
                ++i;
            const size_t start = i;
            while (i < head.size() && !std::isspace(static_cast<unsigned char>(head[i])))
                ++i;
            if (i > start)
                tokens.push_back(head.substr(start, i - start));
        }
        const auto d1 = std::find(tokens.begin(), tokens.end(), "d1");
        if (d1 == tokens.end() || d1 - tokens.begin() < 6)
            return;
        double v[4];
        for (int k = 0; k < 4; ++k) {
            const std::string_view t = *(d1 - 4 + k);
            const char* end = t.data() + t.size();
            if (std::from_chars(t.data(), end, v[k]).ptr != end || !std::isfinite(v[k]))
                return;
        }
        const platform::Rect box{{std::min(v[0], v[2]), std::min(v[1], v[3])},
                                 {std::fabs(v[2] - v[0]), std::fabs(v[3] - v[1])}};
        if (box.size.height <= 0)
            return;
        if (!all) {
            all = box;
            return;
        }
        const double x0 = std::min(all->minX(), box.minX()), y0 = std::min(all->minY(), box.minY());
        const double x1 = std::max(all->maxX(), box.maxX()), y1 = std::max(all->maxY(), box.maxY());
        all = platform::Rect{{x0, y0}, {x1 - x0, y1 - y0}};
    });
    return all;
}

/// Type 3 glyphs drawn larger or smaller than the font matrix says (a bank
/// statement's fonts: a matrix of 0.01 over glyphs 150 units to the em) are
/// shown at the size they show when two measures agree: their advances
/// against Helvetica's for the same letters and digits, and their box's top.
/// Faces from condensed to wide (Courier, Verdana) stay within a third of
/// Helvetica's advances; boxes reach 0.7 (capitals) to about 1.0 (accented
/// capitals) of an em above the baseline, 0.85 in the middle.
constexpr double kWidestUsualAdvances = 1.35;
constexpr double kUsualType3Top = 0.85;
constexpr double kTallestUsualTop = 1.05;
/// Letters and digits the advances are measured on, at least.
constexpr int kLeastType3Letters = 4;

/// Windows-1252 from 0x80 to 0x9F, the stretch where it is not Latin-1; 0
/// where it leaves the code undefined.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

/// The text of a glyph named by its code in decimal ("224" for à), as some
/// producers of Type 3 fonts name them: two or three digits of a code from
/// 32 to 255, read in Windows-1252 (Latin-1 above 159). One digit is the
/// digit's own glyph name; other names give none.
std::u16string decimalCodeText(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    int code = 0;
    for (char c : name)
        code = code * 10 + (c - '0');
    if (code < 32 || code > 255 || code == 127)
        return {};
    const char16_t unit =
        code >= 0x80 && code < 0xA0 ? kWindows1252High[code - 0x80] : static_cast<char16_t>(code);
    return unit ? std::u16string(1, unit) : std::u16string();
}

/// The text a glyph name stands for: the glyph list's, else a decimal code's.
std::u16string glyphNameText(std::string_view name, bool dingbats) {
    std::u16string text = BuiltinFontWidths::unicodeForGlyphName(name, dingbats);
    return text.empty() ? decimalCodeText(name) : text;
}

/// The texts of a standard encoding's glyph names (`slot` as encodingSlot
/// gives it), worked out once for every font that uses it: a page may hold
/// dozens of copies of one standard font, and each name is a search of the
/// glyph list. Filled on first use, read only after.
const std::array<std::u16string, 256>& encodingTexts(int slot, bool dingbats) {
    // Made only for the encodings used: a run reads one or two.
    struct Texts {
        std::once_flag once;
        std::unique_ptr<std::array<std::u16string, 256>> texts;
    };
    static std::array<Texts, 2 * BuiltinFontWidths::kEncodingSlots> all;
    Texts& entry = all[static_cast<size_t>(2 * slot + (dingbats ? 1 : 0))];
    std::call_once(entry.once, [&] {
        auto texts = std::make_unique<std::array<std::u16string, 256>>();
        const char* const* table = kEncodingTables[static_cast<size_t>(slot)];
        for (size_t c = 0; c < 256; ++c)
            if (table[c])
                (*texts)[c] = glyphNameText(table[c], dingbats);
        entry.texts = std::move(texts);
    });
    return *entry.texts;
}

// A character no glyph of its shows: a control, a blank or a zero-width sign.
bool drawsNothing(char16_t u) {
    return u <= 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0x1680 || u == 0x180E ||
           (u >= 0x2000 && u <= 0x200F) || (u >= 0x2028 && u <= 0x202F) || u == 0x205F ||
           u == 0x2060 || u == 0x3000 || u == 0xFEFF;
}

bool usableBox(const platform::Rect& r) {
    // The size fields hold the upper-right corner.
    return r.size.width > r.origin.x && r.size.height > r.origin.y;
}

} // namespace

QVPDFSimple8BitFont::QVPDFSimple8BitFont(const platform::PdfObject& dict,
                                         const std::string& objectKey, Kind kind,
                                         QVPDFFontMemo* memo)
    : kind_(kind) {
    objectKey_ = objectKey;
    setSubtypeBaseFontName(dict);
    setBuiltinFontWithFontDictionary(dict);
    setFontDescriptorWithFontDictionary(dict, memo);
    settleFamilyName(memo);
    if (kind_ == Kind::Type3) {
        if (auto m = dict.getArray("FontMatrix"); m && m->arraySize() == 6) {
            auto a = m->numberAt(0);
            if (a && std::isfinite(*a) && *a != 0)
                glyphScale_ = *a;
            double v[6];
            bool ok = true;
            for (size_t i = 0; i < 6; ++i) {
                auto n = m->numberAt(i);
                ok = ok && n && std::isfinite(*n);
                v[i] = ok ? *n : 0;
            }
            // The matrix splits into a scale, which the widths and the box
            // take, and what is left of it, which turns the glyphs in text
            // space: glyphs drawn with y down in a space that a negative d
            // flips stand upright through a flipped text matrix.
            const platform::AffineTransform fm{v[0], v[1], v[2], v[3], 0, 0};
            double k = std::fabs(v[0]);
            if (!(k > 0))
                k = std::sqrt(std::fabs(v[0] * v[3] - v[1] * v[2]));
            const bool turned = ok && std::isfinite(k) && k > 0;
            if (turned)
                glyphOrientation_ = {v[0] / k, v[1] / k, v[2] / k, v[3] / k, 0, 0};
            auto box = dict.getArray("FontBBox");
            if (ok && box && box->arraySize() == 4) {
                double b[4];
                for (size_t i = 0; i < 4; ++i)
                    b[i] = box->numberAt(i).value_or(0);
                platform::Rect glyphs{{std::min(b[0], b[2]), std::min(b[1], b[3])},
                                      {std::fabs(b[2] - b[0]), std::fabs(b[3] - b[1])}};
                double widest = 0;
                if (auto widths = dict.getArray("Widths"))
                    for (size_t i = 0, n = std::min<size_t>(widths->arraySize(), 256); i < n; ++i)
                        widest = std::max(widest, std::fabs(widths->numberAt(i).value_or(0)));
                if (glyphs.size.height > kMaxType3BoxHeight * widest && widest > 0)
                    if (auto own = glyphProcedureBoxes(dict.get("CharProcs")))
                        glyphs = *own;
                // Glyphs stand on their baseline: a box lying mostly below it
                // was drawn with y down (a picture placed by a flipping cm), so
                // the glyphs' up is their -y. Google Docs' emoji glyphs do so
                // through a flipping font matrix, text matrix and page CTM and
                // show upright.
                if (turned && -glyphs.minY() > glyphs.maxY()) {
                    glyphOrientation_ =
                        platform::AffineTransform{1, 0, 0, -1, 0, 0}.concat(glyphOrientation_);
                    glyphs.origin.y = -glyphs.maxY();
                } else {
                    // A matrix that only turns y over, over a box above the
                    // baseline, leaves open which way the procedures draw:
                    // the way to the page tells (glyphTransform).
                    mayDrawYDown_ = turned && v[0] > 0 && v[3] < 0 && std::fabs(v[1]) < 1e-9 * k &&
                                    std::fabs(v[2]) < 1e-9 * k;
                }
                // The box as text space holds it, for its height; in the
                // glyphs' own frame (scaled only) for the metrics.
                const platform::Rect shown = fm.applyToRect(glyphs);
                const double scale = turned ? k : 1.0;
                const platform::AffineTransform own =
                    turned ? platform::AffineTransform{scale, 0, 0, scale, 0, 0} : fm;
                const platform::Rect r = own.applyToRect(glyphs);
                platform::Rect box{{r.minX(), r.minY()}, {r.maxX(), r.maxY()}};
                bool sane = true;
                for (double v2 : {box.origin.x, box.origin.y, box.size.width, box.size.height})
                    sane = sane && std::isfinite(v2) && std::abs(v2) <= 1000.0;
                // A box without height (flat, or a point: producers write
                // zeros or a unit box) says nothing of the glyphs' extent; the
                // default metrics then give the text its height from the font
                // size, as for any font that tells nothing better.
                if (sane && shown.size.height >= kMinType3BoxHeight)
                    type3BBox_ = box;
            }
        }
    }
    setEncodingWithFontDictionary(dict);
    if (!hasBaseEncoding_)
        setDefaultEncoding();
    setToUnicodeWithFontDictionary(dict, 8, memo);
    setUnicodeTexts();
    setWidthsWithFontDictionary(dict);
    setSpaceCode();
    if (kind_ == Kind::Type3)
        setType3ShownScale();
    // Asked for several times a string; nothing they come from changes now.
    ascent_ = ascentFromMetrics();
    descent_ = descentFromMetrics();
    setWordGapSpace();
}

void QVPDFSimple8BitFont::setType3ShownScale() {
    if (!type3BBox_)
        return;
    // Advances: the font's letters and digits against Helvetica's.
    const auto helvetica = BuiltinFontManager::sharedManager().findBuildinFont("Helvetica");
    if (!helvetica)
        return;
    double own = 0, reference = 0;
    int letters = 0;
    for (size_t c = 0; c < unicode_.size(); ++c) {
        if (unicode_[c].size() != 1 || !(charWidths_[c] > 0))
            continue;
        const char16_t u = unicode_[c][0];
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            continue;
        const std::optional<uint16_t> w = helvetica->fontWidths().getCharacter(u);
        if (!w || *w == 0)
            continue;
        own += charWidths_[c];
        reference += *w * 0.001;
        ++letters;
    }
    if (letters < kLeastType3Letters || !(reference > 0))
        return;
    const double byAdvances = own / reference;
    // The box: how far its glyphs reach above the baseline.
    const double top = type3BBox_->size.height;
    const double byBox = top / kUsualType3Top;
    const bool larger = byAdvances > kWidestUsualAdvances && top > kTallestUsualTop;
    const bool smaller = byAdvances < 1.0 / kWidestUsualAdvances && top > 0 &&
                         top < kUsualType3Top * kUsualType3Top / kTallestUsualTop;
    if (!larger && !smaller)
        return;
    // Each measure alone takes a wide face, or a box reaching up to its
    // accents, for a larger one: the size is their geometric mean.
    const double scale = std::sqrt(byAdvances * byBox);
    if (!std::isfinite(scale) || !(scale > 0))
        return;
    glyphOrientation_ = glyphOrientation_.concat({scale, 0, 0, scale, 0, 0});
    platform::Rect& box = *type3BBox_;
    box.origin.x /= scale, box.origin.y /= scale;
    box.size.width /= scale, box.size.height /= scale;
}

// Encoding --------------------------------------------------------------------------------

void QVPDFSimple8BitFont::setBaseEncodingNamed(const std::string& name) {
    const char* const* table = encodingTable(name);
    if (!table)
        return;
    for (int c = 0; c < 256; ++c)
        baseGlyphNames_[c] = table[c] ? table[c] : "";
    baseEncodingSlot_ = encodingSlot(table);
    fontEncodingName_ = name;
    hasBaseEncoding_ = true;
}

void QVPDFSimple8BitFont::setEncodingWithFontDictionary(const platform::PdfObject& dict) {
    platform::PdfObject encoding = dict.get("Encoding");
    if (!encoding.isNull())
        setEncodingWithEncodingObject(encoding);
}

void QVPDFSimple8BitFont::setEncodingWithEncodingObject(const platform::PdfObject& encoding) {
    if (auto name = encoding.name()) {
        setBaseEncodingNamed(*name);
    } else if (encoding.isDictionary()) {
        if (auto base = encoding.getName("BaseEncoding"))
            setBaseEncodingNamed(*base);
        if (auto diffs = encoding.getArray("Differences"))
            setDifferencesWithDifferencesArray(*diffs);
    }
}

void QVPDFSimple8BitFont::setDifferencesWithDifferencesArray(const platform::PdfObject& array) {
    long long code = 0;
    std::map<int, std::u16string> texts;
    for (size_t i = 0; i < array.arraySize(); ++i) {
        platform::PdfObject item = array.at(i);
        if (auto n = item.integer()) {
            code = *n;
        } else if (auto name = item.name()) {
            if (code >= 0 && code <= 255) {
                differenceNames_[static_cast<int>(code)] = *name;
                std::u16string text = glyphNameText(*name, isDingbats());
                if (!text.empty())
                    texts[static_cast<int>(code)] = std::move(text);
                else
                    texts.erase(static_cast<int>(code));
            }
            // Codes past 255 are never used; stop counting there (no overflow).
            if (code <= 255)
                ++code;
        }
    }
    if (!texts.empty())
        differences_ = std::move(texts);
}

void QVPDFSimple8BitFont::setDefaultEncoding() {
    // The embedded program's own encoding, when FreeType can read it. A TrueType
    // program's cmap is its encoding only for a symbolic font; text fonts follow
    // the default below.
    bool programEncoding =
        kind_ != Kind::TrueType || (fontDescriptor_ && fontDescriptor_->isSymbolic());
    if (programEncoding && fontDescriptor_ && fontDescriptor_->embFont() &&
        fontDescriptor_->embFont()->hasBuiltinEncoding) {
        baseGlyphNames_ = fontDescriptor_->embFont()->builtinEncoding;
        baseEncodingSlot_ = -1;
        fontEncodingName_ = "FontSpecific";
        hasBaseEncoding_ = true;
        return;
    }
    // A standard font that is not embedded: its own encoding (Standard, Symbol, ZapfDingbats).
    bool embedded = fontDescriptor_ && fontDescriptor_->embFontNum() > 0;
    if (builtinFont_ && !embedded && kind_ != Kind::Type3) {
        setBaseEncodingNamed(builtinFont_->baseEncoding());
        return;
    }
    setBaseEncodingNamed(kind_ == Kind::Type3 ? "StandardEncoding" : "WinAnsiEncoding");
}

bool QVPDFSimple8BitFont::isDingbats() const {
    if (builtinFont_ && builtinFont_->fontName() == "ZapfDingbats")
        return true;
    return fontName_ && fontName_->find("Dingbats") != std::string::npos;
}

bool QVPDFSimple8BitFont::isBlankInProgram(const std::string& name) const {
    if (name.empty() || !fontDescriptor_ || !fontDescriptor_->embFont())
        return false;
    const auto& blanks = fontDescriptor_->embFont()->blankGlyphNames;
    return std::binary_search(blanks.begin(), blanks.end(), name);
}

const std::string& QVPDFSimple8BitFont::glyphName(uint8_t code) const {
    auto it = differenceNames_.find(code);
    return it != differenceNames_.end() ? it->second : baseGlyphNames_[code];
}

namespace {
// A Latin-1 sign (U+00A0-U+00BF) that a damaged map gives a letter.
bool isLatin1Sign(std::u16string_view text) {
    return text.size() == 1 && text[0] >= 0xA0 && text[0] <= 0xBF;
}
} // namespace

void QVPDFSimple8BitFont::setUnicodeTexts() {
    const bool dingbats = isDingbats();
    const std::array<std::u16string, 256>* standardTexts =
        baseEncodingSlot_ >= 0 ? &encodingTexts(baseEncodingSlot_, dingbats) : nullptr;
    // What the encoding's glyph names say a code is: /Differences first,
    // then the base encoding (the embedded program's own, for a subset).
    auto namedText = [&](int c) {
        std::u16string text;
        if (differences_) {
            auto it = differences_->find(c);
            if (it != differences_->end())
                text = it->second;
        }
        if (text.empty() && !baseGlyphNames_[c].empty())
            text = standardTexts ? (*standardTexts)[static_cast<size_t>(c)]
                                 : glyphNameText(baseGlyphNames_[c], dingbats);
        return text;
    };
    // A map that gives control characters for glyphs the names tell (the
    // space as U+0002, letters as C1 codes) was written without the font's
    // Unicode values: its Latin-1 signs for named letters are as wrong.
    bool damagedMap = false;
    if (embToUnicodeMap_)
        for (int c = 0; c < 256 && !damagedMap; ++c) {
            const std::u16string mapped = embToUnicodeMap_->textForCode(static_cast<uint32_t>(c));
            damagedMap = QVPDFCharCodeToUnicode::isUntrustedText(mapped) && !namedText(c).empty();
        }
    for (int c = 0; c < 256; ++c) {
        const std::u16string named = namedText(c);
        // Where a map gives a code's glyph another text than its name does
        // (a period mapped to a blank), the name says whether it draws.
        if (embToUnicodeMap_) {
            namedDrawn_[static_cast<size_t>(c)] =
                std::any_of(named.begin(), named.end(),
                            [](char16_t u) { return !drawsNothing(u); }) &&
                !isBlankInProgram(glyphName(static_cast<uint8_t>(c)));
        }
        std::u16string text;
        // ToUnicode wins; /Differences and the base encoding serve the codes
        // it lacks or gives text no font means.
        if (embToUnicodeMap_) {
            text = embToUnicodeMap_->textForCode(static_cast<uint32_t>(c));
            if (text.empty() && embToUnicodeMap_->mapsToNothing(static_cast<uint32_t>(c))) {
                unicode_[c].clear(); // no text on purpose
                continue;
            }
            if (QVPDFCharCodeToUnicode::isUntrustedText(text))
                text.clear();
            else if (damagedMap && isLatin1Sign(text) && !named.empty())
                text = named;
        }
        if (text.empty())
            text = named;
        // A glyph whose name says nothing but which draws nothing in the
        // embedded program is a blank (a subset's space named "g3").
        if (text.empty() && isBlankInProgram(glyphName(static_cast<uint8_t>(c))))
            text.assign(1, u' ');
        // A printable code without a glyph name stands for its Latin-1 character;
        // control codes give no text.
        if (text.empty() && baseGlyphNames_[c].empty() && differenceNames_.count(c) == 0 &&
            ((c >= 0x20 && c < 0x7F) || c >= 0xA0))
            text = std::u16string(1, static_cast<char16_t>(c));
        unicode_[c] = std::move(text);
    }
}

// Widths ----------------------------------------------------------------------------------

void QVPDFSimple8BitFont::applyStandardWidths(const BuiltinFont& font) {
    const BuiltinFontWidths& widths = font.fontWidths();
    if (auto w = widths.widthOfSpace())
        charWidths_[32] = *w * 0.001;
    // A standard encoding's names are looked up once per font and encoding.
    const std::array<int32_t, 256>* standardWidths =
        baseEncodingSlot_ >= 0
            ? &widths.encodingWidths(static_cast<size_t>(baseEncodingSlot_), baseGlyphNames_)
            : nullptr;
    auto baseWidth = [&](int c) -> std::optional<uint16_t> {
        if (!standardWidths)
            return widths.getString(baseGlyphNames_[c]);
        const int32_t w = (*standardWidths)[static_cast<size_t>(c)];
        return w < 0 ? std::nullopt : std::optional<uint16_t>(static_cast<uint16_t>(w));
    };
    for (int c = 0; c < 256; ++c) {
        std::optional<uint16_t> w;
        const bool differs = differenceNames_.count(c) > 0;
        const std::string& name = glyphName(static_cast<uint8_t>(c));
        if (!name.empty())
            w = differs ? widths.getString(name) : baseWidth(c);
        // Names such as uni20AC reach the metric file's names through their text.
        if (!w && unicode_[c].size() == 1)
            w = widths.getCharacter(static_cast<uint16_t>(unicode_[c][0]));
        if (!w && !baseGlyphNames_[c].empty())
            w = baseWidth(c);
        if (w)
            charWidths_[c] = *w * 0.001;
    }
}

void QVPDFSimple8BitFont::setWidthsWithFontDictionary(const platform::PdfObject& dict) {
    double missing = fontDescriptor_ ? fontDescriptor_->missingWidth() : 0.0;
    if (kind_ == Kind::Type3)
        missing = missing * 1000.0 * glyphScale_;
    charWidths_.fill(saneWidth(missing));
    if (builtinFont_)
        applyStandardWidths(*builtinFont_);

    auto widths = dict.getArray("Widths");
    if (widths) {
        auto readCode = [&](const char* key, long long fallback) {
            auto v = dict.getNumber(key);
            if (!v || !std::isfinite(*v) || *v < 0 || *v > 255)
                return fallback;
            return static_cast<long long>(*v);
        };
        long long first = readCode("FirstChar", 0);
        long long last = readCode("LastChar", 255);
        if (last >= first) {
            size_t count =
                std::min<size_t>(widths->arraySize(), static_cast<size_t>(last - first + 1));
            for (size_t i = 0; i < count; ++i) {
                auto w = widths->numberAt(i);
                if (w && std::isfinite(*w))
                    charWidths_[static_cast<size_t>(first) + i] = saneWidth(*w * glyphScale_);
            }
        }
    } else if (!builtinFont_) {
        const auto* d = fontDescriptor_.get();
        int index = 4;
        if (d)
            index = d->isFixedWidth() ? 0 : d->isSerif() ? 8 : 4;
        bool bold = (d && d->isBold()) || QVPDFFontUtilities::isBoldFontName(fontName_);
        bool italic = (d && d->isItalic()) || QVPDFFontUtilities::isItalicFontName(fontName_);
        index += (bold ? 2 : 0) + (italic ? 1 : 0);
        const auto& substitutes = BuiltinFontManager::sharedManager().fontsSubstArray();
        if (index < static_cast<int>(substitutes.size()))
            applyStandardWidths(*substitutes[static_cast<size_t>(index)]);
    }
}

// Decoding and metrics --------------------------------------------------------------------

int QVPDFSimple8BitFont::getNextChar(const unsigned char* s, int len, uint32_t* code, uint32_t* u,
                                     int uSize, int* uLen, float* dx, float* dy, float* ox,
                                     float* oy) const {
    if (len <= 0)
        return 0;
    const unsigned char b = s[0];
    *code = b;
    const std::u16string& text = unicode_[b];
    int n = std::min(static_cast<int>(text.size()), std::max(uSize, 0));
    for (int i = 0; i < n; ++i)
        u[i] = text[static_cast<size_t>(i)];
    *uLen = n;
    *dx = static_cast<float>(charWidths_[b]);
    *dy = 0;
    *ox = 0;
    *oy = 0;
    return 1;
}

void QVPDFSimple8BitFont::setSpaceCode() {
    // A subset font numbers its glyphs as it meets them (LibreOffice's and
    // Chrome's do): code 32 is then some letter or has no width, and the
    // space is the code whose text is a blank. Without its width every word
    // gap read as half an em, and gaps of two spaces and more (a table's
    // next cell) as one space. Found once: the width is asked for every
    // string drawn.
    auto isSpace = [&](size_t c) {
        return unicode_[c] == u" " && charWidths_[c] > 0 && charWidths_[c] < 1;
    };
    spaceCode_ = 32;
    if (!isSpace(32))
        for (size_t c = 0; c < unicode_.size(); ++c)
            if (isSpace(c)) {
                spaceCode_ = static_cast<uint8_t>(c);
                break;
            }
}

void QVPDFSimple8BitFont::setWordGapSpace() {
    wordGapSpace_ = widthOfSpace();
    const double w = charWidths_[spaceCode_];
    if (w > 0 && w < 1)
        return;
    // A text face's space is about half its glyphs' average advance (Times
    // 0.25 against 0.5, Helvetica 0.28 against 0.55). Glyphs wider than two
    // ems are no text glyphs' advances.
    constexpr double kSpaceOfAverage = 0.5;
    constexpr double kMostGlyphEms = 2.0;
    double sum = 0;
    size_t glyphs = 0;
    for (size_t c = 0; c < unicode_.size(); ++c) {
        const std::u16string& text = unicode_[c];
        if (text.empty() || text == u" " || !(charWidths_[c] > 0 && charWidths_[c] < kMostGlyphEms))
            continue;
        sum += charWidths_[c];
        ++glyphs;
    }
    if (glyphs > 0)
        wordGapSpace_ =
            std::min(wordGapSpace_, kSpaceOfAverage * sum / static_cast<double>(glyphs));
}

double QVPDFSimple8BitFont::widthOfSpace() const {
    return spaceWidthFrom(charWidths_[spaceCode_], fontDescriptor_.get());
}

double QVPDFSimple8BitFont::ascentFromMetrics() const {
    const auto* d = fontDescriptor_.get();
    if (d && d->embFontNum() > 0 && d->ascent() > 0)
        return d->ascent();
    if (builtinFont_ && builtinFont_->ascent() > 0)
        return builtinFont_->ascent();
    if (d && d->ascent() > 0)
        return d->ascent();
    if (type3BBox_ && type3BBox_->size.height > 0)
        return type3BBox_->size.height;
    return QVPDFFont::ascent();
}

double QVPDFSimple8BitFont::descentFromMetrics() const {
    const auto* d = fontDescriptor_.get();
    if (d && d->embFontNum() > 0 && d->descent() < 0)
        return d->descent();
    if (builtinFont_ && builtinFont_->descent() < 0)
        return builtinFont_->descent();
    if (d && d->descent() < 0)
        return d->descent();
    if (type3BBox_ && type3BBox_->origin.y < 0)
        return type3BBox_->origin.y;
    return QVPDFFont::descent();
}

platform::Rect QVPDFSimple8BitFont::fontBBox() const {
    const auto* d = fontDescriptor_.get();
    if (d && d->embFontNum() > 0 && usableBox(d->fontBBox()))
        return d->fontBBox();
    if (builtinFont_ && usableBox(builtinFont_->bbox()))
        return builtinFont_->bbox();
    if (d && usableBox(d->fontBBox()))
        return d->fontBBox();
    if (type3BBox_ && usableBox(*type3BBox_))
        return *type3BBox_;
    return QVPDFFont::fontBBox();
}
