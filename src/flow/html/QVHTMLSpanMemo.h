#pragma once
// The span style of the last HTML run written, kept by the document's writer:
// the runs of a line mostly share one look, and making the style names the
// font anew.

#include "docx/QVDocxProperties.h"
#include "flow/html/QVHTMLState.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

struct QVHTMLSpanMemo {
    bool valid = false;
    // The shared record last looked at, kept alive: the same record (never
    // changed) needs no comparison field by field.
    std::shared_ptr<const QVDocx_RPr> record;
    uint32_t szBits = 0;
    std::string fontName;
    ReaderFontKind fontKind = ReaderFontKind::Unknown;
    int8_t b = 0, i = 0;
    int32_t u = 0;
    QVDocx_Color color;
    QVHTMLCSSSpan style;

    bool matches(const QVDocx_RPr& r) const {
        return valid && szBits == std::bit_cast<uint32_t>(r.sz) && fontKind == r.fontKind &&
               b == r.b && i == r.i && u == r.u && color.red == r.color.red &&
               color.green == r.color.green && color.blue == r.color.blue &&
               color.alpha == r.color.alpha && fontName == r.rFonts.ascii;
    }
};
