#pragma once
// The DrawingML property records of slide text: text-body properties
// (a:bodyPr), paragraph properties (a:pPr) and run properties (a:rPr). Plain
// values, copied whole. Lengths in points unless a field says otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct QVPPTX_TxBodyPr {
    std::string warp; ///< the "wrap" keyword
    int32_t lIns = 0; ///< EMU
    int32_t tIns = 0; ///< EMU
    int32_t rIns = 0; ///< EMU
    int8_t rtlCol = 0;
    std::string anchor; ///< vertical anchoring keyword

    bool operator==(const QVPPTX_TxBodyPr&) const = default;
};

struct QVPPTX_PPr_TabList {
    int32_t pos = 0; ///< whole points; written only when above 0
    std::string algn;

    bool operator==(const QVPPTX_PPr_TabList&) const = default;
};

struct QVPPTX_PPr_EndParaRPr {
    std::string lang;
    std::string altLang;

    bool operator==(const QVPPTX_PPr_EndParaRPr&) const = default;
};

struct QVPPTX_PPr {
    /// Margin inside the text box on the side the lines start: the left, or
    /// the right in a paragraph that reads right to left (readers take
    /// marL as the start margin).
    float marL = 0;
    /// Exact line spacing, points; kept to the hundredth of a point the
    /// format holds, so that many lines do not drift from their places.
    float lnSpc = 0;
    QVPPTX_PPr_TabList tabList;
    /// Left tab stops, points from the box's left edge, in order: only in a
    /// paragraph without a left margin, where readers agree on where they
    /// stand (LibreOffice measures them from the margin, PowerPoint from the
    /// edge). When set, they are written instead of tabList.
    std::vector<float> tabStops;
    std::string algn; ///< alignment keyword; not written when empty
    QVPPTX_PPr_EndParaRPr endParaRPr;

    bool operator==(const QVPPTX_PPr&) const = default;
};

struct QVPPTX_RunPr_Font {
    std::optional<std::string> typeface;
    std::optional<std::string> pitchFamily;
    std::optional<std::string> charset;

    bool operator==(const QVPPTX_RunPr_Font&) const = default;
};

struct QVPPTX_RunPr {
    std::optional<std::string> lang;
    std::optional<std::string> altLang;
    float sz = 12; ///< font size
    int8_t dirty = 0;
    int8_t smtClean = 0;
    int8_t b = 0;                        ///< bold face
    int8_t i = 0;                        ///< italic face
    std::optional<std::string> rgbColor; ///< six hex digits, maybe with "#"
    /// Text that paints nothing (text rendering mode 3): written with no fill.
    int8_t invisible = 0;
    QVPPTX_RunPr_Font latin;
    QVPPTX_RunPr_Font cs;

    bool operator==(const QVPPTX_RunPr&) const = default;
};

/// Same typeface, pitch family and character set; a missing text equals nothing.
bool QVPPTX_RunPrFontIsEqual(const QVPPTX_RunPr_Font& a, const QVPPTX_RunPr_Font& b);
/// Whether text with properties `b` may join a run with properties `a`.
bool QVPPTX_RunPrIsEqual(const QVPPTX_RunPr& a, const QVPPTX_RunPr& b);
