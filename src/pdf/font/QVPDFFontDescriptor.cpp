/*
 * Builds an immutable font descriptor from a PDF dictionary and reads its embedded font program
 * only when asked. initWithPDFDictionary gathers the known entries in one pass and keeps only
 * finite numbers within ±1e7. It scales ascent, descent, the widths and the bounding box by 0.001,
 * and records which FontFile key holds a stream. readProgram parses that stream at most once,
 * fills embFont_ and the two name fields, then sets programDone_; embFont, embFullName and
 * embPostScriptName all go through it. embFontStyle can answer a TrueType program's style from
 * partial reads before that full read happens.
 */
#include "pdf/font/QVPDFFontDescriptor.h"

#include "pdf/font/QVPDFFontUtilities.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Returns nullopt for a non-number, NaN, infinity or a magnitude over 1e7, so such an entry leaves
// its field at the default as though it were absent.
std::optional<double> numberEntry(const platform::PdfObject& value) {
    // Values far beyond any real font (glyph units are thousandths of an em) are damage.
    constexpr double kLimit = 1e7;
    auto v = value.number();
    if (v && std::isfinite(*v) && std::abs(*v) <= kLimit)
        return v;
    return std::nullopt;
}

// The keys read, in the order of kKeys.
enum Key {
    Ascent,
    Descent,
    Leading,
    CapHeight,
    XHeight,
    AvgWidth,
    MaxWidth,
    MissingWidth,
    StemV,
    StemH,
    ItalicAngle,
    FontWeight,
    Flags,
    FontBBox,
    FontName,
    FontFamily,
    FontFile,
    FontFile2,
    FontFile3,
    kKeyCount
};
// Must list the names in the same order as Key, because value[k] is indexed by the enum.
constexpr std::string_view kKeys[kKeyCount] = {
    "Ascent",      "Descent",    "Leading",  "CapHeight", "XHeight",    "AvgWidth",
    "MaxWidth",    "MissingWidth", "StemV",  "StemH",     "ItalicAngle", "FontWeight",
    "Flags",       "FontBBox",   "FontName", "FontFamily", "FontFile",  "FontFile2",
    "FontFile3"};

} // namespace

std::shared_ptr<const QVPDFFontDescriptor>
QVPDFFontDescriptor::initWithPDFDictionary(const platform::PdfObject& dict) {
    if (!dict.isDictionary())
        return nullptr;
    std::shared_ptr<QVPDFFontDescriptor> d(new QVPDFFontDescriptor());
    // The entries in one pass: a descriptor has a dozen optional keys, each
    // looked up on its own would cost more.
    platform::PdfObject value[kKeyCount];
    // Keys not in kKeys are skipped; a key absent from the dictionary leaves a default PdfObject
    // in its slot, which every check below treats as missing.
    for (auto& [key, v] : dict.entries())
        for (int k = 0; k < kKeyCount; ++k)
            if (key == kKeys[k]) {
                value[k] = std::move(v);
                break;
            }

    if (auto v = numberEntry(value[Ascent]))
        d->ascent_ = *v * 0.001;
    if (auto v = numberEntry(value[Descent])) {
        // Either sign gives a negative descent: 216 becomes 0.216 and is flipped to -0.216, while
        // -216 gives -0.216 directly.
        d->descent_ = *v * 0.001;
        // Some producers write the descent positive.
        if (d->descent_ > 0)
            d->descent_ = -d->descent_;
    }
    // Leading, the heights, the stems, the angle and the weight are kept in glyph units, unlike
    // ascent, descent and the widths.
    if (auto v = numberEntry(value[Leading]))
        d->leading_ = *v;
    if (auto v = numberEntry(value[CapHeight]))
        d->capHeight_ = *v;
    if (auto v = numberEntry(value[XHeight]))
        d->xHeight_ = *v;
    if (auto v = numberEntry(value[AvgWidth]))
        d->averageWidth_ = *v * 0.001;
    if (auto v = numberEntry(value[MaxWidth]))
        d->maxWidth_ = *v * 0.001;
    if (auto v = numberEntry(value[MissingWidth]))
        d->missingWidth_ = *v * 0.001;
    if (auto v = numberEntry(value[StemV]))
        d->verticalStemWidth_ = *v;
    if (auto v = numberEntry(value[StemH]))
        d->horizontalStemHeigth_ = *v;
    if (auto v = numberEntry(value[ItalicAngle]))
        d->italicAngle_ = *v;
    if (auto v = numberEntry(value[FontWeight]))
        d->fontWeight_ = *v;
    // An integer is taken when it is nonnegative; otherwise a real in [0, 2^32) is truncated, so
    // 32.0 gives 32. Anything else keeps the default of 2.
    if (auto v = value[Flags].integer(); v && *v >= 0)
        d->flags_ = static_cast<uint64_t>(*v);
    else if (auto r = numberEntry(value[Flags]); r && *r >= 0 && *r < 4294967296.0)
        d->flags_ = static_cast<uint64_t>(*r);
    // A box of any length other than 4 keeps the default rect. A bad element becomes 0 and the
    // others still count: [-50 -200 1000 900] gives origin (-0.05, -0.2) and size fields (1.0,
    // 0.9).
    if (const platform::PdfObject& box = value[FontBBox]; box.arraySize() == 4) {
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
            auto n = box.numberAt(i);
            v[i] = n && std::isfinite(*n) && std::abs(*n) <= 1e7 ? *n * 0.001 : 0.0;
        }
        d->fontBBox_ = {{v[0], v[1]}, {v[2], v[3]}};
    }

    if (auto name = value[FontName].name())
        d->fontName_ = QVPDFFontUtilities::fontNameToUTF8(*name);
    // Bytes that are not valid UTF-8 but decode as an East Asian legacy name use that decoding;
    // anything else is read as a PDF text string.
    if (auto family = value[FontFamily].string()) {
        auto legacy = QVPDFFontUtilities::legacyCJKFontName(*family);
        d->fontFamily_ = legacy ? *legacy : QVPDFFontUtilities::textStringToUTF8(*family);
    }

    std::optional<platform::PdfObject> program;
    // When several keys are present, only the first stream in the order FontFile, FontFile2,
    // FontFile3 is kept. For FontFile3 the subtype comes from the stream's /Subtype, or the
    // default text stays.
    if (value[FontFile].isStream()) {
        program = value[FontFile];
        d->embFontNum_ = 1;
        d->embFontSubType_ = "Type1";
    } else if (value[FontFile2].isStream()) {
        program = value[FontFile2];
        d->embFontNum_ = 2;
        d->embFontSubType_ = "CIDType2 or TrueType";
    } else if (value[FontFile3].isStream()) {
        program = value[FontFile3];
        d->embFontNum_ = 3;
        if (auto sub = program->getName("Subtype"))
            d->embFontSubType_ = QVPDFFontUtilities::validUTF8(*sub);
    }
    d->program_ = std::move(program);
    return d;
}

void QVPDFFontDescriptor::readProgram() const {
    // Concurrent first callers wait for the single parse. The release store comes after embFont_
    // and the names are written, so an acquire load that sees true also sees them. Names stay at
    // their defaults when the program is unreadable or a name is empty.
    std::call_once(programRead_, [this] {
        if (!program_)
            return;
        if (auto bytes = program_->streamData()) {
            if (auto info = platform::readFontProgram(*bytes)) {
                if (!info->fullName.empty())
                    embFullName_ = QVPDFFontUtilities::validUTF8(info->fullName);
                if (!info->postScriptName.empty())
                    embPostScriptName_ = QVPDFFontUtilities::validUTF8(info->postScriptName);
                embFont_ = std::make_shared<const platform::FontProgramInfo>(std::move(*info));
            }
        }
        programDone_.store(true, std::memory_order_release);
    });
}

std::pair<bool, bool> QVPDFFontDescriptor::embFontStyle() const {
    // Only a FontFile2 program not yet read whole is probed; every other case falls through to
    // embFont(), which reads the whole program.
    if (embFontNum_ == 2 && program_ && !programDone_.load(std::memory_order_acquire)) {
        // The table directory first, then the table it names, passing over
        // the bytes between where the filters allow (a program in hex is
        // decoded no further than that), then, should another table be
        // wanted, all bytes up to it; past a few megabytes the whole program
        // is read after all.
        constexpr uint64_t kFirstBytes = 4096, kMostBytes = 4u << 20;
        uint64_t limit = kFirstBytes, skip = 0;
        std::string first; // the first read's bytes, which a later one passes over
        // At most three partial reads, starting at 4096 bytes. If the first read shows the wanted
        // table lies past its end (for example from 200000, needed 200100), the next read skips to
        // from with limit needed. Otherwise the next read starts at 0 with a limit of at least
        // needed.
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool more = false;
            std::optional<std::string> prefix = program_->streamPrefix(limit, &more, skip);
            // Both an unreadable stream and one read whole stop probing and leave the answer to
            // the full parse.
            if (!prefix || !more)
                break; // unreadable, or whole: FreeType decides
            size_t gapFrom = 0, gapTo = 0;
            if (skip > 0) {
                // The first read's bytes are laid over the start of the new prefix, and
                // [first.size(), skip) is passed as the range that was never read.
                std::copy_n(first.begin(), std::min(first.size(), prefix->size()),
                            prefix->begin());
                gapFrom = first.size();
                gapTo = static_cast<size_t>(skip);
            }
            size_t needed = 0, from = 0;
            if (auto style = platform::trueTypeStyle(*prefix, &needed, &from, gapFrom, gapTo))
                return *style;
            // Stops when trueTypeStyle names no further bytes or wants more than 4 MiB.
            if (needed == 0 || needed > kMostBytes)
                break;
            if (attempt == 0 && from > prefix->size()) {
                skip = from;
                first = std::move(*prefix);
                limit = needed;
            } else {
                skip = 0;
                limit = std::max<uint64_t>(needed, prefix->size());
            }
        }
    }
    // Without a readable program, both bold and italic are false.
    if (const auto& program = embFont())
        return {program->bold, program->italic};
    return {false, false};
}

const std::shared_ptr<const platform::FontProgramInfo>& QVPDFFontDescriptor::embFont() const {
    readProgram();
    return embFont_;
}

const std::string& QVPDFFontDescriptor::embFullName() const {
    readProgram();
    return embFullName_;
}

const std::string& QVPDFFontDescriptor::embPostScriptName() const {
    readProgram();
    return embPostScriptName_;
}
