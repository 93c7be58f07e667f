/*
 * Names the Type1 case of the one-byte font and adds no state or behaviour of its own.
 */
#pragma once
// Type 1 fonts (the standard 14 among them).

#include "pdf/font/QVPDFSimple8BitFont.h"

class QVPDFType1Font : public QVPDFSimple8BitFont {
public:
    // Kind::Type1 steers the base class's choice of default encoding for this font.
    QVPDFType1Font(const platform::PdfObject& dict, const std::string& objectKey,
                   QVPDFFontMemo* memo = nullptr)
        : QVPDFSimple8BitFont(dict, objectKey, Kind::Type1, memo) {}
};
