#include "excel/workbook/QVExcelStyleTypes.h"

#include "excel/workbook/QVExcelStyleFont.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <string_view>

namespace {
// Printable ASCII is written as it is.
bool isPrintableASCII(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}
} // namespace

bool QVExcel_FontIsEqual(const QVExcel_Font& a, const QVExcel_Font& b) {
    // Names that are the same bytes are written alike, two different ones
    // of printable ASCII differently; only others need the written forms
    // compared.
    return (a.sz == b.sz ||
            QVExcelStyleFont::writtenSizeValue(a.sz) == QVExcelStyleFont::writtenSizeValue(b.sz)) &&
           (a.name == b.name ||
            (!(isPrintableASCII(a.name) && isPrintableASCII(b.name)) &&
             XMLFileWriter::sanitizedText(a.name) == XMLFileWriter::sanitizedText(b.name)));
}

QVExcel_Xf_Alignment QVExcel_Xf_AlignmentMake(const std::optional<std::string>& horizontal,
                                              const std::optional<std::string>& vertical,
                                              bool wrapText) {
    QVExcel_Xf_Alignment a;
    a.horizontal = horizontal;
    a.vertical = vertical;
    a.wrapText = wrapText;
    return a;
}

bool QVExcel_Xf_AlignmentIsEqual(const QVExcel_Xf_Alignment& a, const QVExcel_Xf_Alignment& b) {
    return a.horizontal && b.horizontal && *a.horizontal == *b.horizontal && a.vertical &&
           b.vertical && *a.vertical == *b.vertical && a.wrapText == b.wrapText;
}
