/*
 * Chooses the concrete font class for a font dictionary by its /Subtype, and carries the
 * construction steps each class runs: names, descriptor, family, built-in record and /ToUnicode.
 * lineExtent guards line metrics against runaway descriptor boxes. spaceWidthFrom derives a space
 * width from whatever the descriptor offers. QVPDFFontCollection turns a /Font resource dictionary
 * into fonts by resource name. It goes through the document cache when one is given, and it
 * records the names whose dictionaries gave no font.
 */
#include "pdf/font/QVPDFFont.h"

#include "pdf/cmap/QVPDFCharCodeToUnicode.h"
#include "pdf/font/BuiltinFontManager.h"
#include "pdf/font/QVPDFFontCache.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "pdf/font/QVPDFFontMemo.h"
#include "pdf/font/QVPDFFontUtilities.h"
#include "pdf/font/QVPDFMMType1Font.h"
#include "pdf/font/QVPDFTrueTypeFont.h"
#include "pdf/font/QVPDFType0Font.h"
#include "pdf/font/QVPDFType1Font.h"
#include "pdf/font/QVPDFType3Font.h"

#include <algorithm>
#include <cctype>
#include <cmath>

QVPDFFont::~QVPDFFont() = default;

int QVPDFFont::getNextChar(const unsigned char*, int, uint32_t*, uint32_t*, int, int*, float*,
                           float*, float*, float*) const {
    // The base class decodes nothing: it consumes one byte and leaves the caller's presets in
    // place.
    return 1;
}

std::shared_ptr<const QVPDFFont> QVPDFFont::fontWithDictionary(const platform::PdfObject& dict,
                                                               const std::string& objectKey,
                                                               QVPDFFontMemo* memo) {
    if (!dict.isDictionary())
        return nullptr;
    // /Type is optional in practice; a dictionary that says it is something else is not a font.
    if (auto type = dict.getName("Type"); type && *type != "Font")
        return nullptr;
    auto subtype = dict.getName("Subtype");
    if (!subtype)
        return nullptr;
    if (*subtype == "Type1")
        return std::make_shared<const QVPDFType1Font>(dict, objectKey, memo);
    if (*subtype == "MMType1")
        return std::make_shared<const QVPDFMMType1Font>(dict, objectKey, memo);
    if (*subtype == "TrueType")
        return std::make_shared<const QVPDFTrueTypeFont>(dict, objectKey, memo);
    if (*subtype == "Type3")
        return std::make_shared<const QVPDFType3Font>(dict, objectKey, memo);
    // A composite font is built by its own factory rather than constructed directly.
    if (*subtype == "Type0")
        return QVPDFType0Font::initWithDictionary(dict, objectKey, memo);
    // Descendants (CIDFontType0/2) are never fonts for the interpreter.
    return nullptr;
}

QVPDFFont::LineExtent QVPDFFont::lineExtent() const {
    const double a = ascent(), d = descent();
    const double span = a - d;
    // Spans up to two ems pass through unchanged, for example 0.95 and -0.35. The negated test
    // also lets NaN through, and the isfinite test lets an infinite span through.
    if (!(span > kRunawayLineSpanEms) || !std::isfinite(span))
        return {a, d};
    // Example: an ascent of 4.0 and a descent of -1.5 span 5.5 ems, so the embedded program's pair
    // is tried. Failing that, the result is 0.96 and -0.24.
    if (fontDescriptor_ && fontDescriptor_->embFont()) {
        const platform::FontProgramInfo& program = *fontDescriptor_->embFont();
        const double own = program.typoAscender - program.typoDescender;
        // The program's pair is taken only if it spans a positive amount within two ems and its
        // descender is not above the baseline.
        if (own > 0 && own <= kRunawayLineSpanEms && program.typoDescender <= 0)
            return {program.typoAscender, program.typoDescender};
    }
    // The runaway box is another face's, so its proportion says nothing of
    // this one: the usual split of a text face, four fifths above the baseline.
    return {kFallbackLineSpanEms * 0.8, -kFallbackLineSpanEms * 0.2};
}

void QVPDFFont::setSubtypeBaseFontName(const platform::PdfObject& dict) {
    if (auto sub = dict.getName("Subtype"))
        subtype_ = QVPDFFontUtilities::validUTF8(*sub);
    auto base = dict.getName("BaseFont");
    if (!base)
        return;
    std::string name = QVPDFFontUtilities::fontNameToUTF8(*base);
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any name containing "unknown" in any letter case is replaced before the subset prefix is
    // cut.
    if (lower.find("unknown") != std::string::npos)
        name = "Arial Unicode MS";
    baseFontName_ = name;
    // The text after the first "+" is the name: "ABCDEF+Arial-Bold" gives fontName "Arial-Bold",
    // while baseFontName keeps the prefix. A name without "+" is used whole.
    size_t plus = name.find('+');
    fontName_ = plus == std::string::npos ? name : name.substr(plus + 1);
}

void QVPDFFont::settleFamilyName(QVPDFFontMemo* memo) {
    // This does nothing once the descriptor step has set a family, so the descriptor's family
    // wins; it also does nothing when there is no name to derive a family from.
    if (fontFamilyName_ || !fontName_)
        return;
    fontFamilyName_ = familyNameVia(memo, *fontName_);
    if (!fontFamilyName_)
        fontFamilyName_ = QVPDFFontUtilities::FamilyNameCut(*fontName_);
}

void QVPDFFont::setBuiltinFontWithFontDictionary(const platform::PdfObject& dict) {
    // The name step reruns only when a name is missing, so this works whether or not
    // setSubtypeBaseFontName has already run.
    if (!fontName_ || !baseFontName_)
        setSubtypeBaseFontName(dict);
    if (!fontName_)
        return;
    builtinFont_ = BuiltinFontManager::sharedManager().findBuildinFont(*fontName_);
}

void QVPDFFont::setFontDescriptorWithFontDictionary(const platform::PdfObject& dict,
                                                    QVPDFFontMemo* memo) {
    auto fd = dict.getDictionary("FontDescriptor");
    if (!fd)
        return;
    fontDescriptor_ = QVPDFFontDescriptor::initWithPDFDictionary(*fd);
    // An absent or empty family leaves fontFamilyName_ unset, so settleFamilyName derives it later
    // from the font's name.
    if (fontDescriptor_ && fontDescriptor_->fontFamily() &&
        !fontDescriptor_->fontFamily()->empty()) {
        const std::string& family = *fontDescriptor_->fontFamily();
        // Without a catalogue the descriptor's own family name serves.
        auto matched = familyNameVia(memo, family);
        fontFamilyName_ = matched ? *matched : family;
    }
}

double QVPDFFont::spaceWidthFrom(double w, const QVPDFFontDescriptor* d) {
    if (w > 0 && w < 1)
        return w;
    if (d) {
        // s starts at w when w is positive, else at 1.0, and only positive widths below it lower
        // it. With w 0 and missing, average and maximum widths of 0.25, 0.5 and 1.2, s ends at
        // 0.25.
        double s = w > 0 ? w : 1.0;
        for (double v : {d->missingWidth(), d->averageWidth(), d->maxWidth()})
            if (v > 0)
                s = std::min(s, v);
        if (d->fontBBox().size.width > 0)
            s = std::min(s, d->fontBBox().size.width);
        if (s > 0 && s < 1)
            return s;
        // This is reached when nothing falls in (0, 1), for example when every descriptor width is
        // 0 and w is 2.0.
        return d->isFixedWidth() ? 1.0 : 0.5;
    }
    return 0.5;
}

void QVPDFFont::setToUnicodeWithFontDictionary(const platform::PdfObject& dict, int nBits,
                                               QVPDFFontMemo* memo) {
    auto stream = dict.getStream("ToUnicode");
    if (!stream) {
        // Producers write the CMap's name where the map belongs; other
        // readers take the identity names as "the codes are Unicode".
        const auto name = dict.getName("ToUnicode");
        // On this path the flag is also set false when the name is some other name, is absent, or
        // the codes are 8-bit.
        identityToUnicode_ = nBits == 16 && name && (*name == "Identity-H" || *name == "Identity-V");
        return;
    }
    // A stream whose data cannot be read leaves embToUnicodeMap_ empty.
    if (auto data = stream->streamData())
        embToUnicodeMap_ = toUnicodeMapVia(memo, *data, nBits);
}

QVPDFFontCollection::QVPDFFontCollection(const std::optional<platform::PdfObject>& dict,
                                         QVPDFFontCache* cache) {
    if (!dict || !dict->isDictionary())
        return;
    for (const std::string& key : dict->keys()) {
        platform::PdfObject value = dict->get(key);
        // A non-dictionary value is skipped without being recorded, so containsName is false for
        // it. A dictionary the factory rejects is recorded in rejectedNames_ instead.
        if (!value.isDictionary())
            continue;
        // Without a cache, every font is parsed anew and no memo is passed.
        auto font = cache ? cache->fontWithDictionary(value, key)
                          : QVPDFFont::fontWithDictionary(value, key);
        if (font)
            fonts_[key] = std::move(font);
        else
            rejectedNames_.insert(key);
    }
}

std::shared_ptr<const QVPDFFont> QVPDFFontCollection::fontNamed(const std::string& name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second;
}
