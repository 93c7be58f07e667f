/*
 * Names the TrueType case of the one-byte font and adds no state or behaviour of its own.
 */
#pragma once
// TrueType fonts.

#include "pdf/font/QVPDFSimple8BitFont.h"

class QVPDFTrueTypeFont : public QVPDFSimple8BitFont {
public:
    // Kind::TrueType steers the base class's choice of default encoding.
    QVPDFTrueTypeFont(const platform::PdfObject& dict, const std::string& objectKey,
                      QVPDFFontMemo* memo = nullptr)
        : QVPDFSimple8BitFont(dict, objectKey, Kind::TrueType, memo) {}
};
