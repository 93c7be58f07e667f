/*
 * Formats RTF font and colour table entries and keeps the RTF writer's shared character state.
 * That state has two tables, which grow as runs ask for entries, and a copy of the formatting
 * written last. The write…IfNeed methods look up or register an entry, compare it with state_, and
 * write a control word only when a value changed. writeRegistedFonts and writeRegistedColors write
 * the tables afterwards, and table positions match the \f and \cf/\cb numbers. resetToDefault
 * seeds entry 0 of both tables.
 */
#include "flow/rtf/QVRTFState.h"

#include "flow/QVFlowFileWriter.h"
#include "flow/rtf/QVRTFFileWriter.h"
#include "pdf/font/QVPDFFontUtilities.h"
#include "platform/NumberFormat.h"

#include <cmath>
#include <limits>

namespace {

const char* familyClass(ReaderFontKind kind) {
    switch (kind) {
    case ReaderFontKind::Serif:
        return "\\froman";
    case ReaderFontKind::Sans:
        return "\\fswiss";
    case ReaderFontKind::Mono:
        return "\\fmodern";
    case ReaderFontKind::Unknown:
        break;
    }
    return "\\fnil";
}

} // namespace

std::string QVRTFFontEntry::rtfFormat() const {
    // An empty name still gives an entry, ";", so the entry keeps its place in the table.
    if (fontName_.empty())
        return ";";
    std::u16string name = QVPDFFontUtilities::utf8ToUtf16(fontName_);
    // A semicolon ends an entry in the font table, so it is removed from the name.
    std::erase(name, u';');
    return "\\f" + platform::formatInteger(fontIndex_) + familyClass(kind_) + "\\fcharset0 " +
           QVRTFFileWriter::_formatTextOfString(name) + ";";
}

std::string QVRTFColorEntry::rtfFormat() const {
    double r = 255.0 * red_, g = 255.0 * green_, b = 255.0 * blue_;
    // When all three components are above 0.9, the colour becomes mid-grey. For example, 0.95,
    // 0.95 and 0.95 give 127.5 for each component.
    if (red_ > 0.9 && green_ > 0.9 && blue_ > 0.9)
        r = g = b = 127.5;
    const auto component = [](double v) {
        // A component that is NaN or infinite is written as 0.
        return platform::formatFixed(std::isfinite(v) ? v : 0.0, 0);
    };
    return "\\red" + component(r) + "\\green" + component(g) + "\\blue" + component(b) + ";";
}

QVRTFState& QVRTFState::sharedInstance() {
    static QVRTFState state;
    return state;
}

void QVRTFState::resetToDefault() {
    state_ = QVRTFUtilities::defaultStateProperty();
    _registeredColors.assign(1, QVRTFColorEntry());
    QVRTFFontEntry font;
    font.setFontIndex(0);
    _registeredFonts.assign(1, font);
    // The indexes are seeded to match the entries at position 0. An index of -1 turns off the
    // last-entry caches until a lookup fills them.
    fontIndex_ = {{font.fontName(), 0}};
    colorIndex_ = {{{0.0, 0.0, 0.0}, 0}};
    lastFontName_.clear();
    lastFontIndex_ = -1;
    lastColorIndex_ = -1;
}

void QVRTFState::writeRegistedFonts(QVFlowFileWriter& writer) const {
    writer.write("{\\fonttbl");
    for (const QVRTFFontEntry& font : _registeredFonts)
        writer.write(font.rtfFormat());
    writer.write("}\n");
}

void QVRTFState::writeRegistedColors(QVFlowFileWriter& writer) const {
    writer.write("{\\colortbl");
    for (const QVRTFColorEntry& color : _registeredColors)
        writer.write(color.rtfFormat());
    writer.write("}\n");
}

int64_t QVRTFState::_colorIndexByColor(const QVRTFColorEntry& color) {
    // A colour with a NaN component gets no key and is neither cached nor indexed, so each request
    // appends a new entry.
    const bool comparable =
        !std::isnan(color.red()) && !std::isnan(color.green()) && !std::isnan(color.blue());
    // -0 equals 0: adding 0 makes it +0 for the key.
    const auto key = std::make_tuple(color.red() + 0.0, color.green() + 0.0, color.blue() + 0.0);
    // The last colour found is checked first, before the map.
    if (comparable && lastColorIndex_ >= 0 && key == lastColorKey_)
        return lastColorIndex_;
    if (comparable)
        if (auto it = colorIndex_.find(key); it != colorIndex_.end()) {
            lastColorKey_ = key;
            lastColorIndex_ = it->second;
            return it->second;
        }
    _registeredColors.push_back(color);
    const int64_t index = int64_t(_registeredColors.size() - 1);
    if (comparable)
        colorIndex_.emplace(key, index);
    return index;
}

int64_t QVRTFState::_fontIndexByFont(const QVRTFFontEntry& font) {
    // The test on lastFontIndex_ keeps a cleared lastFontName_ from matching after a reset.
    if (lastFontIndex_ >= 0 && font.fontName() == lastFontName_)
        return lastFontIndex_;
    if (auto it = fontIndex_.find(font.fontName()); it != fontIndex_.end()) {
        lastFontName_ = font.fontName();
        lastFontIndex_ = it->second;
        return it->second;
    }
    QVRTFFontEntry copy = font;
    // The copy's font index is its table position, so the "\f<n>" in its table entry matches the
    // index written for runs.
    copy.setFontIndex(int32_t(_registeredFonts.size()));
    _registeredFonts.push_back(std::move(copy));
    const int64_t index = int64_t(_registeredFonts.size() - 1);
    // A new entry is not put in the last-font cache; the next lookup finds it in the map and
    // caches it there.
    fontIndex_.emplace(font.fontName(), index);
    return index;
}

void QVRTFState::writeForegroundColorAttributesIfNeed(const QVRTFColorEntry& color,
                                                      QVFlowFileWriter& writer) {
    const int64_t i = _colorIndexByColor(color);
    // The same index as last time writes nothing. Otherwise the trailing blank ends the control
    // word, as in "\cf3 ".
    if (i == state_.foregroundColorIndex)
        return;
    writer.write("\\cf" + platform::formatInteger(i) + " ");
    state_.foregroundColorIndex = int32_t(i);
}

void QVRTFState::writeBackgroundColorAttributesIfNeed(const QVRTFColorEntry& color,
                                                      QVFlowFileWriter& writer) {
    const int64_t i = _colorIndexByColor(color);
    if (i == state_.backgroundColorIndex)
        return;
    writer.write("\\cb" + platform::formatInteger(i) + " ");
    state_.backgroundColorIndex = int32_t(i);
}

void QVRTFState::writeFontSizeAttributesIfNeed(double size, QVFlowFileWriter& writer) {
    // Sizes above 288, and sizes that are not finite, are skipped and leave the state unchanged.
    if (size > 288.0 || !std::isfinite(size))
        return;
    // Until a font has been written (fontIndex -1), the size is always written.
    if (state_.fontIndex != -1 && size == state_.fontSize)
        return;
    writer.write("\\fs" + platform::formatFixed(size, 0) + " ");
    state_.fontSize = float(size);
}

namespace {

/// The size in whole half-points, truncated; a size that is not a number or
/// does not fit gives 0 (RTF's word takes a 16-bit value anyway).
int32_t wholeHalfPoints(double size) {
    // The negated test also rejects NaN. For example, 24.9 gives 24 and -1.5 gives -1.
    if (!(size > -32768.0 && size < 32768.0))
        return 0;
    return int32_t(std::trunc(size));
}

} // namespace

void QVRTFState::writeFontAttributesIfNeed(const QVRTFFontEntry& font, QVFlowFileWriter& writer) {
    const int64_t i = _fontIndexByFont(font);
    const int32_t s = wholeHalfPoints(font.fontSize());
    // Fresh means no font has been written since the state was set. Then every word below is
    // written.
    const bool fresh = state_.fontIndex == -1;
    std::string words;
    if (fresh || i != state_.fontIndex)
        words += "\\f" + platform::formatInteger(i);
    if (fresh || font.italic() != bool(state_.flags.italic))
        words += font.italic() ? "\\i" : "\\i0";
    if (fresh || font.bold() != bool(state_.flags.bold))
        words += font.bold() ? "\\b" : "\\b0";
    if (fresh || font.underline() != state_.underline)
        words += font.underline() > 0 ? "\\ul" : "\\ul0";
    // Compares the truncated size. For example, 24.6 becomes 24, and "\fs24" is written only if
    // the state does not already hold 24.
    if (fresh || float(s) != state_.fontSize)
        words += "\\fs" + platform::formatInteger(s);
    // The state is updated even when no word changed.
    state_.fontIndex = int32_t(i);
    state_.fontSize = float(s);
    state_.flags.bold = font.bold();
    state_.flags.italic = font.italic();
    state_.underline = font.underline();
    // One blank ends the words, as in "\f2\b\fs24 ".
    if (!words.empty())
        writer.write(words + " ");
}
