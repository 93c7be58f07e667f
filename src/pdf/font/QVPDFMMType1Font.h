/*
 * Reads a multiple-master Type 1 font dictionary through the simple 8-bit font's shared
 * construction, tagged Kind::MMType1.
 */
#pragma once
// Multiple-master Type 1 fonts.

#include "pdf/font/QVPDFSimple8BitFont.h"

class QVPDFMMType1Font : public QVPDFSimple8BitFont {
public:
    // The base constructor does all the reading; this kind skips the Type 3 matrix and box steps.
    QVPDFMMType1Font(const platform::PdfObject& dict, const std::string& objectKey,
                     QVPDFFontMemo* memo = nullptr)
        : QVPDFSimple8BitFont(dict, objectKey, Kind::MMType1, memo) {}
};
