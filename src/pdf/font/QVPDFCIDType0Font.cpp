/*
 * Constructs a CFF-based descendant CID font using only the shared CID font construction steps.
 */
#include "pdf/font/QVPDFCIDType0Font.h"

QVPDFCIDType0Font::QVPDFCIDType0Font(const platform::PdfObject& dict, const std::string& objectKey,
                                     QVPDFFontMemo* memo)
    : QVPDFCIDTypeFont(dict, objectKey, memo) {}
