/*
 * Writes the WordprocessingML property blocks for runs, paragraphs and sections, along with the
 * defaults, unit conversions and keyword tables they use. Run properties, and a paragraph's
 * spacing, indent and alignment, are cached per thread as the exact markup last written. A later
 * call with the same values, writer and writer level copies those bytes instead of building the
 * elements again. WritePProperty writes tabs, bidi, the cached paragraph block, the paragraph
 * mark's run properties through WriteRProperty, and then the section properties. Lengths arrive in
 * points and leave as whole twips or half points.
 */
#include "docx/QVDocxUtilities.h"

#include "platform/NumberFormat.h"
#include "platform/Resources.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

const char* const kDefaultFont = "Times New Roman";

// Example: 2.5 gives "2" and 3.5 gives "4"; NaN or infinity writes "0".
std::string wholeNumber(float value) {
    // "%0.0f": rounds to nearest with halves to even (the default rounding mode).
    float r = std::nearbyint(value);
    if (!std::isfinite(r))
        r = 0;
    if (r == 0)
        r = 0; // no "-0"
    return platform::formatFixed(static_cast<double>(r), 0);
}

void emptyElement(XMLFileWriter& w, std::string_view name) {
    w.writeStartElementWithNamespace(QVOpenXMLNameSpace::nameSpace_w(), name);
    w.writeEndElement();
}

/// An element with attributes (name, value) in order, all in the w namespace.
void elementWithAttributes(
    XMLFileWriter& w, std::string_view name,
    std::initializer_list<std::pair<std::string_view, std::string_view>> attrs) {
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, name);
    for (const auto& [key, value] : attrs)
        w.writeAttributeWithNamespace(ns, key, value);
    w.writeEndElement();
}

} // namespace

// Compares only the font name, size, w and spacing; colour, bold, italic and the other fields may
// differ.
bool QVDocx_RPrMetricsIsEqual(const QVDocx_RPr& a, const QVDocx_RPr& b) {
    return a.rFonts.ascii == b.rFonts.ascii && a.sz == b.sz && a.w == b.w && a.spacing == b.spacing;
}


// Size 12 is written as sz 24 half points, and w 100 writes no w element at all.
QVDocx_RPr QVDocxUtilities::defaultRProperty() {
    QVDocx_RPr r;
    r.rFonts.ascii = kDefaultFont;
    r.sz = 12;
    r.color = {0, 0, 0, 255};
    r.w = 100;
    r.noProof = 1;
    return r;
}

QVDocx_PPr QVDocxUtilities::defaultPProperty() {
    QVDocx_PPr p;
    p.spacing.line = 12;
    p.spacing.lineRule = "exact";
    p.ind.left = 60;
    p.jc = "left";
    return p;
}

QVDocx_SectPr QVDocxUtilities::defaultSectProperty() {
    QVDocx_SectPr s;
    s.type = 1;
    // A page of 578 by 640 points becomes 11560 by 12800 twips when written.
    s.pgSz = {578, 640};
    s.pgMar.top = 63;
    s.cols.num = 1;
    s.cols.equalWidth = 36;
    s.docGrid.type = "lines";
    s.docGrid.linePitch = 15.6f;
    return s;
}

// Twenty twips to a point, rounded: 12.5 pt gives "250" and 0.03 pt gives "1".
std::string QVDocxUtilities::twips(float points) {
    return wholeNumber(points * 20.0f);
}

// Two per point: 10.25 pt gives 20.5, written as "20" because halves go to even.
std::string QVDocxUtilities::halfPoints(float points) {
    return wholeNumber(points * 2.0f);
}

// Each channel is clamped to 0..255 and written as two uppercase hex digits. So {255, 128, 0}
// gives "FF8000", and a channel of 300 writes as "FF".
std::string QVDocxUtilities::hexColor(const QVDocx_Color& color) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (int32_t c : {color.red, color.green, color.blue}) {
        const int32_t v = std::clamp<int32_t>(c, 0, 255);
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return out;
}

namespace {

// The run properties last written, and their markup: a page's runs mostly
// share one font, size and colour, and their <w:rPr> is then the same bytes
// run after run. Per thread, as each converter writes on its own.
struct RPrRecord {
    uint64_t writer = 0;
    int32_t level = -1;
    std::string font;
    int8_t b = 0, i = 0, vanish = 0;
    int32_t red = 0, green = 0, blue = 0, u = 0, script = 0;
    float spacing = 0, w = 0, sz = 0, position = 0;
    std::string markup;

    // The cached markup fits only the same writer at the same writer level, with every field that
    // writeRPropertyElements reads being equal.
    bool matches(const QVDocx_RPr& r, const XMLFileWriter& x) const {
        return writer == x.id() && level == x.level() && font == r.rFonts.ascii && b == r.b &&
               i == r.i && vanish == r.vanish && red == r.color.red && green == r.color.green &&
               blue == r.color.blue && u == r.u && script == r.scrpit && spacing == r.spacing &&
               w == r.w && sz == r.sz && position == r.position;
    }
    void keep(const QVDocx_RPr& r, const XMLFileWriter& x, std::string_view bytes) {
        writer = x.id();
        level = x.level();
        font = r.rFonts.ascii;
        b = r.b;
        i = r.i;
        vanish = r.vanish;
        red = r.color.red;
        green = r.color.green;
        blue = r.color.blue;
        u = r.u;
        script = r.scrpit;
        spacing = r.spacing;
        this->w = r.w;
        sz = r.sz;
        position = r.position;
        markup.assign(bytes);
    }
};

// There is one record per thread, so only the last run properties written are remembered;
// alternating styles rebuild each time.
thread_local RPrRecord lastRPr;

// The same for a paragraph's spacing, indent and alignment.
struct PPrRecord {
    uint64_t writer = 0;
    int32_t level = -1;
    float before = 0, after = 0, line = 0, firstLine = 0, left = 0;
    std::string lineRule, jc;
    std::string markup;

    bool matches(const QVDocx_PPr& p, const XMLFileWriter& x) const {
        return writer == x.id() && level == x.level() && before == p.spacing.before &&
               after == p.spacing.after && line == p.spacing.line && firstLine == p.ind.firstLine &&
               left == p.ind.left && lineRule == p.spacing.lineRule && jc == p.jc;
    }
    void keep(const QVDocx_PPr& p, const XMLFileWriter& x, std::string_view bytes) {
        writer = x.id();
        level = x.level();
        before = p.spacing.before;
        after = p.spacing.after;
        line = p.spacing.line;
        firstLine = p.ind.firstLine;
        left = p.ind.left;
        lineRule = p.spacing.lineRule;
        jc = p.jc;
        markup.assign(bytes);
    }
};

// Text lines and the blank lines between them alternate: a few records
// catch both kinds.
constexpr size_t kPPrRecords = 4;
thread_local std::array<PPrRecord, kPPrRecords> lastPPrs;
// Index of the record the next miss overwrites. It cycles 0, 1, 2, 3 and back to 0, so the record
// filled longest ago is replaced first.
thread_local size_t nextPPr = 0;

void writeRPropertyElements(const QVDocx_RPr& rPr, XMLFileWriter& w, bool rightToLeft = false);

} // namespace

// Right-to-left runs skip the cache both ways. The record holds no direction flag, so cached
// markup without w:rtl must not serve them, and their markup with w:rtl must not be stored.
void QVDocxUtilities::WriteRProperty(const QVDocx_RPr& rPr, XMLFileWriter& w, bool rightToLeft) {
    if (rightToLeft) {
        writeRPropertyElements(rPr, w, true);
        return;
    }
    RPrRecord& record = lastRPr;
    if (record.matches(rPr, w)) {
        w.writeMarkup(record.markup);
        return;
    }
    // The mark brackets the bytes about to be written so they can be stored. If markupSince gives
    // none, the record's writer goes back to 0, its initial value, and no longer holds this
    // writer's id.
    const XMLFileWriter::MarkupMark mark = w.markMarkup();
    writeRPropertyElements(rPr, w);
    if (const auto written = w.markupSince(mark))
        record.keep(rPr, w, *written);
    else
        record.writer = 0;
}

namespace {

void writeRPropertyElements(const QVDocx_RPr& rPr, XMLFileWriter& w, bool rightToLeft) {
    using U = QVDocxUtilities;
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "rPr");
    // An empty font name falls back to the default font, and the local name fills all four font
    // slots.
    const std::string font = U::LocalFontName(
        rPr.rFonts.ascii.empty() ? std::string_view(kDefaultFont) : rPr.rFonts.ascii);
    elementWithAttributes(w, "rFonts",
                          {{"ascii", font}, {"hAnsi", font}, {"cs", font}, {"eastAsia", font}});
    if (rPr.b) {
        emptyElement(w, "b");
        emptyElement(w, "bCs");
    }
    if (rPr.i) {
        emptyElement(w, "i");
        emptyElement(w, "iCs");
    }
    emptyElement(w, "noProof");
    // Invisible text (a scan's text layer) stays in the document as hidden
    // text: searchable and copyable, never printed over the scan.
    if (rPr.vanish)
        emptyElement(w, "vanish");
    const std::string color = U::hexColor(rPr.color);
    elementWithAttributes(w, "color", {{"val", color}});
    // Only positive letter spacing is written, in twips.
    if (rPr.spacing > 0)
        elementWithAttributes(w, "spacing", {{"val", U::twips(rPr.spacing)}});
    // A w of 100, the default's value, is left out.
    if (rPr.w != 100)
        elementWithAttributes(w, "w", {{"val", wholeNumber(rPr.w)}});
    // A script set in its own size, raised or lowered off the line's
    // baseline by its place on the page.
    if (const std::string raise = U::halfPoints(rPr.position); raise != "0")
        elementWithAttributes(w, "position", {{"val", raise}});
    const std::string size = U::halfPoints(rPr.sz);
    elementWithAttributes(w, "sz", {{"val", size}});
    elementWithAttributes(w, "szCs", {{"val", size}});
    // Only the kinds with a schema keyword: "normal" is no underline or
    // alignment value, and Word rejects a document holding one.
    if (rPr.u == 1 || rPr.u == 2)
        elementWithAttributes(w, "u", {{"val", U::_underlineValue(rPr.u)}, {"color", color}});
    if (rPr.scrpit == 1 || rPr.scrpit == 2)
        elementWithAttributes(w, "vertAlign", {{"val", U::_scriptValue(rPr.scrpit)}});
    if (rightToLeft)
        emptyElement(w, "rtl");
    w.writeEndElement();
}

} // namespace

void QVDocxUtilities::WritePProperty(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                                     const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs,
                                     XMLFileWriter& w, bool rightToLeft) {
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "pPr");
    // Tab stops are written only when there are any, each with its kind and its position in twips.
    if (!tabs.tab.empty()) {
        w.writeStartElementWithNamespace(ns, "tabs");
        for (const QVDocx_Tab& tab : tabs.tab)
            elementWithAttributes(w, "tab", {{"val", tab.val}, {"pos", twips(tab.pos)}});
        w.writeEndElement();
    }
    if (rightToLeft)
        emptyElement(w, "bidi");
    // Lines of a table or a column mostly share spacing, indent and alignment.
    auto known = std::find_if(lastPPrs.begin(), lastPPrs.end(),
                              [&](const PPrRecord& r) { return r.matches(pPr, w); });
    // A hit copies the stored block. A miss writes the three elements into the record that nextPPr
    // points to, then advances nextPPr.
    if (known != lastPPrs.end()) {
        w.writeMarkup(known->markup);
    } else {
        PPrRecord& record = lastPPrs[nextPPr];
        nextPPr = (nextPPr + 1) % kPPrRecords;
        const XMLFileWriter::MarkupMark mark = w.markMarkup();
        elementWithAttributes(w, "spacing",
                              {{"before", twips(pPr.spacing.before)},
                               {"after", twips(pPr.spacing.after)},
                               {"line", twips(pPr.spacing.line)},
                               {"lineRule", pPr.spacing.lineRule}});
        elementWithAttributes(
            w, "ind", {{"firstLine", twips(pPr.ind.firstLine)}, {"left", twips(pPr.ind.left)}});
        elementWithAttributes(w, "jc", {{"val", pPr.jc}});
        if (const auto written = w.markupSince(mark))
            record.keep(pPr, w, *written);
        else
            record.writer = 0;
    }
    // A hidden paragraph mark would join the paragraph to the next one and
    // move everything below: only the runs of invisible text are hidden.
    if (rPr.vanish) {
        // The copy changes only vanish, so the mark keeps the run's font, size and colour.
        QVDocx_RPr mark = rPr;
        mark.vanish = 0;
        WriteRProperty(mark, w);
    } else {
        WriteRProperty(rPr, w);
    }
    // Section properties come last inside pPr, and WriteSectProperty writes nothing unless the
    // record's write flag is set.
    WriteSectProperty(sectPr, w);
    w.writeEndElement();
}

void QVDocxUtilities::WriteSectProperty(const QVDocx_SectPr& s, XMLFileWriter& w) {
    if (!s.write)
        return;
    const auto ns = QVOpenXMLNameSpace::nameSpace_w();
    w.writeStartElementWithNamespace(ns, "sectPr");
    // A type of 0 or below writes no w:type element.
    if (s.type > 0)
        elementWithAttributes(w, "type", {{"val", _sectTypeValue(s.type)}});
    elementWithAttributes(w, "pgSz", {{"w", twips(s.pgSz.w)}, {"h", twips(s.pgSz.h)}});
    // Header, footer and gutter are always written as 0.
    elementWithAttributes(w, "pgMar",
                          {{"top", twips(s.pgMar.top)},
                           {"right", twips(s.pgMar.right)},
                           {"bottom", twips(s.pgMar.bottom)},
                           {"left", twips(s.pgMar.left)},
                           {"header", "0"},
                           {"footer", "0"},
                           {"gutter", "0"}});
    // Columns are written only for two or more; a single column writes no w:cols.
    if (s.cols.num > 1) {
        w.writeStartElementWithNamespace(ns, "cols");
        w.writeAttributeWithNamespace(ns, "num", platform::formatInteger(s.cols.num));
        w.writeAttributeWithNamespace(ns, "equalWidth", twips(s.cols.equalWidth));
        // Only the entries the record has: a count above the list's length
        // must not read past it.
        const size_t n = std::min<size_t>(static_cast<size_t>(s.cols.num), s.cols.col.size());
        for (size_t k = 0; k < n; ++k)
            elementWithAttributes(
                w, "col", {{"w", twips(s.cols.col[k].w)}, {"space", twips(s.cols.col[k].space)}});
        w.writeEndElement();
    }
    // docGrid is written only when its type is set; the default section's linePitch of 15.6 pt
    // becomes 312 twips.
    if (s.docGrid.type)
        elementWithAttributes(
            w, "docGrid", {{"type", *s.docGrid.type}, {"linePitch", twips(s.docGrid.linePitch)}});
    w.writeEndElement();
}

// Looks for an exact, case-sensitive match in the table; any name not listed is returned
// unchanged.
std::string QVDocxUtilities::LocalFontName(std::string_view fontName) {
    static const std::array<std::pair<std::string_view, std::string_view>, 14> kNames = {{
        {"SimSun", "宋体"},
        {"Songti SC", "宋体"},
        {"SimHei", "黑体"},
        {"KaiTi", "楷体"},
        {"STSong", "华文宋体"},
        {"STFangsong", "华文仿宋"},
        {"STXihei", "华文细黑"},
        {"STXingkai", "华文行楷"},
        {"STXinwei", "华文新魏"},
        {"STLiti", "华文隶书"},
        {"STZhongsong", "华文中宋"},
        {"STKaiti", "华文楷体"},
        {"STHupo", "华文琥珀"},
        {"MicrosoftYaHei", "微软雅黑"},
    }};
    for (const auto& [latin, chinese] : kNames)
        if (latin == fontName)
            return std::string(chinese);
    return std::string(fontName);
}

std::string QVDocxUtilities::TextPathStyleForRProperty(const QVDocx_RPr& rPr) {
    // The font name goes through XMLFileWriter::sanitizedText before entering the style, and bold
    // and italic add font-weight and font-style.
    std::string style = "font-family:" + XMLFileWriter::sanitizedText(rPr.rFonts.ascii) + ";";
    if (rPr.b)
        style += "font-weight:bold;";
    if (rPr.i)
        style += "font-style:italic;";
    style += "font-size:" + wholeNumber(rPr.sz * 2.0f) + "pt;";
    style += "v-text-kern:t;";
    style += "mso-text-shadow:auto";
    return style;
}

// Codes 1 to 5 map to section break keywords; any other code gives "auto".
std::string QVDocxUtilities::_sectTypeValue(int32_t type) {
    switch (type) {
    case 1:
        return "continuous";
    case 2:
        return "evenPage";
    case 3:
        return "nextColumn";
    case 4:
        return "nextPage";
    case 5:
        return "oddPage";
    default:
        return "auto";
    }
}

// writeRPropertyElements calls this only for 1 and 2.
std::string QVDocxUtilities::_scriptValue(int32_t script) {
    switch (script) {
    case 0:
        return "none";
    case 1:
        return "superscript";
    case 2:
        return "subscript";
    default:
        return "normal";
    }
}

// Likewise, writeRPropertyElements calls this only for 1 and 2.
std::string QVDocxUtilities::_underlineValue(int32_t underline) {
    switch (underline) {
    case 1:
        return "single";
    case 2:
        return "double";
    default:
        return "normal";
    }
}

// Looks up the relative path among the resources of the named bundle and returns
// platform::resourcePath's result as it is.
std::optional<std::string>
QVDocxUtilities::PathInLibBundleForResource(const std::string& relativePath) {
    return platform::resourcePath("QVLunabrisk", relativePath);
}
