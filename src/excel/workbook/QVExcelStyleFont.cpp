/*
 * Keeps a font record with a 24-bit colour and decides when two fonts count as the same by what
 * the styles part would write for them. Colours are masked to their low 24 bits on the way in.
 * writtenSizeValue turns any size into a whole number of points. comparisonKey and isEqualToFont
 * both build on that written size and on the name's written form.
 */
#include "excel/workbook/QVExcelStyleFont.h"

#include "platform/NumberFormat.h"
#include "writer/XMLFileWriter.h"

#include <cmath>

namespace {
// Excel's font sizes run from 1 to 409 points.
constexpr double kMinFontSize = 1.0;
constexpr double kMaxFontSize = 409.0;
constexpr double kFallbackFontSize = 12.0;
} // namespace

QVExcelStyleFont::QVExcelStyleFont() : font_(defaultFont()), rgbColor_(0x000000) {}

QVExcelStyleFont::QVExcelStyleFont(QVExcel_Font font, uint32_t rgbColor)
    : font_(std::move(font)), rgbColor_(rgbColor & 0xFFFFFF) {}

QVExcel_Font QVExcelStyleFont::defaultFont() {
    QVExcel_Font f;
    f.sz = 12;
    f.color.rgb = 0x000000;
    f.name = "Times New Roman";
    f.famliy = "3";
    f.charset = "134";
    f.scheme = "minor";
    return f;
}

std::string QVExcelStyleFont::writtenSize(double sz) {
    return platform::formatInteger(writtenSizeValue(sz));
}

long long QVExcelStyleFont::writtenSizeValue(double sz) {
    // NaN and both infinities become 12 before clamping, so the result always lies in 1..409.
    if (!std::isfinite(sz))
        sz = kFallbackFontSize;
    // For example, 0.3 is raised to 1 and 500.7 is lowered to 409.
    sz = std::min(std::max(sz, kMinFontSize), kMaxFontSize);
    // To the nearest whole number, halves to the even one, as a fixed
    // format without decimals rounds.
    return static_cast<long long>(std::nearbyint(sz));
}

std::string QVExcelStyleFont::comparisonKey() const {
    std::string key = writtenSize(font_.sz);
    // The NUL separators keep size "1" with name "2A" apart from size "12" with name "A".
    key += '\0';
    key += XMLFileWriter::sanitizedText(font_.name);
    key += '\0';
    // No separator is needed here: the colour is all digits and the faces that follow are always
    // 'b'/'i' or '-'.
    key += platform::formatInteger(rgbColor_);
    key += font_.b ? 'b' : '-';
    key += font_.i ? 'i' : '-';
    return key;
}

bool QVExcelStyleFont::isEqualToFont(const QVExcelStyleFont& other) const {
    return isEqualToFont(other.font_, other.rgbColor_);
}

bool QVExcelStyleFont::isEqualToFont(const QVExcel_Font& font, uint32_t rgbColor) const {
    // The candidate colour is masked like a stored one; QVExcel_FontIsEqual compares the written
    // size and the name.
    return QVExcel_FontIsEqual(font_, font) && rgbColor_ == (rgbColor & 0xFFFFFF) &&
           font_.b == font.b && font_.i == font.i;
}
