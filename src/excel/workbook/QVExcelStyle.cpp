/*
 * Implements the style registry. The constructor seeds each list with the entries the styles part
 * needs first, the collect methods append only entries not already registered, and the write
 * methods emit the lists as the sections of xl/styles.xml. Font lookup goes through three steps: a
 * short list of recently used indices, then a hash index by comparison key that first catches up
 * on fonts appended through fontsArr(), then a linear scan. Fill lookup by cell frame and the wrap
 * setting of every cell format read options from the QVExcelManager shared instance when they run.
 */
#include "excel/workbook/QVExcelStyle.h"

#include "excel/QVExcelManager.h"
#include "platform/NumberFormat.h"
#include "writer/QVHexColor.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>

namespace {

// Decimal text for count and identifier attributes, produced by the platform formatter.
std::string decimal(long long v) {
    return platform::formatInteger(v);
}

// Strict overlap: rectangles that only share an edge do not intersect.
bool overlaps(const platform::Rect& a0, const platform::Rect& b0) {
    // Both rectangles are standardized first. Because each test is a strict less-than, a spanning
    // x 0 to 10 and b spanning 10 to 20 fail on 10 < 10.
    const platform::Rect a = a0.standardized(), b = b0.standardized();
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

QVExcelStyle::QVExcelStyle()
    : fontsArr_(defaultFonts()), fillsArr_(defaultFills()), bordersArr_(defaultBorders()),
      cellStyleXfsArr_(defaultCellStyleXfs()), cellXfsArr_(defaultCellXfs()) {
    // SIZE_MAX marks an empty slot: recentFont skips any slot not below the font count, so an
    // empty slot never matches.
    recentFonts_.fill(SIZE_MAX);
}

QVExcelStyle::FontList QVExcelStyle::defaultFonts() {
    return {std::make_shared<QVExcelStyleFont>()};
}

QVExcelStyle::FillList QVExcelStyle::defaultFills() {
    // Fill 0 "none" and fill 1 "gray125" are the two fills SpreadsheetML reserves at the start of
    // the fills list.
    auto none = std::make_shared<QVExcelStyleFill>();
    auto gray = std::make_shared<QVExcelStyleFill>();
    QVExcel_PatternFill pattern = QVExcelStyleFill::defaultFill();
    pattern.patternType = "gray125";
    gray->setPatternFill(pattern);
    return {none, gray};
}

QVExcelStyle::BorderList QVExcelStyle::defaultBorders() {
    return {std::make_shared<QVExcelStyleBorder>()};
}

QVExcelStyle::XfList QVExcelStyle::defaultCellStyleXfs() {
    QVExcel_Xf xf = QVExcelStyleXf::defaultXf();
    // The single cell style format centres text both ways, while the default cell format only
    // turns on applyAlignment.
    xf.alignment.horizontal = "center";
    xf.alignment.vertical = "center";
    return {std::make_shared<QVExcelStyleXf>(xf)};
}

QVExcelStyle::XfList QVExcelStyle::defaultCellXfs() {
    QVExcel_Xf xf = QVExcelStyleXf::defaultXf();
    xf.applyAlignment = true;
    return {std::make_shared<QVExcelStyleXf>(xf)};
}

// ---------------------------------------------------------------------------
// Registration

int32_t QVExcelStyle::collectNumberFormat(const std::string& formatCode) {
    if (formatCode.empty())
        return 0;
    // Codes are matched by exact text with a linear search, and the identifier already assigned is
    // returned.
    for (const auto& f : numFmtsArr_)
        if (f->formatCode() == formatCode)
            return f->numFmtID();
    // Probes upward from 164 for the lowest free identifier, so identifiers already taken,
    // including those added through numFmtsArr(), are skipped: with 164 and 166 registered, a new
    // code gets 165.
    int32_t id = kFirstCustomNumFmtID;
    while (existNumberFormat(id))
        ++id;
    numFmtsArr_.push_back(std::make_shared<QVExcelStyleNumFmt>(id, formatCode));
    return id;
}

bool QVExcelStyle::existNumberFormat(int32_t numFmtID) const {
    return std::any_of(numFmtsArr_.begin(), numFmtsArr_.end(),
                       [&](const auto& f) { return f->numFmtID() == numFmtID; });
}

std::optional<size_t> QVExcelStyle::recentFont(const QVExcel_Font& record,
                                               uint32_t rgbColor) const {
    // Registered fonts are unequal to each other, so an equal recent one is
    // the one the index would find (once every font is indexed).
    if (fontsIndexed_ != fontsArr_.size())
        return std::nullopt;
    for (const size_t i : recentFonts_)
        if (i < fontsArr_.size() && fontsArr_[i]->isEqualToFont(record, rgbColor))
            return i;
    return std::nullopt;
}

void QVExcelStyle::noteRecentFont(size_t index) {
    // The index already in front needs no move.
    if (recentFonts_[0] == index)
        return;
    auto it = std::find(recentFonts_.begin(), recentFonts_.end(), index);
    // An index not in the list takes the last slot, which drops the oldest entry.
    if (it == recentFonts_.end())
        it = recentFonts_.end() - 1;
    // Shifts the slots before it one place back, overwriting it: with [3, 7, 5, …] and index 5,
    // slots 0 and 1 move to 1 and 2, and slot 0 then becomes 5, giving [5, 3, 7, …].
    std::move_backward(recentFonts_.begin(), it, it + 1);
    recentFonts_[0] = index;
}

int32_t QVExcelStyle::collectFonts(const QVExcel_Font& record, uint32_t rgbColor) {
    // The recent fonts are checked before a font object is built, so repeating a recent font
    // allocates nothing.
    if (const auto recent = recentFont(record, rgbColor))
        return static_cast<int32_t>(*recent);
    return collectFonts(std::make_shared<QVExcelStyleFont>(record, rgbColor));
}

int32_t QVExcelStyle::collectFonts(const std::shared_ptr<QVExcelStyleFont>& font) {
    // A null font maps to font 0, the default font.
    if (!font)
        return 0;
    if (const auto recent = recentFont(font->font(), font->rgbColor()))
        return static_cast<int32_t>(*recent);
    // Catch-up: each font appended through fontsArr() since the last call is indexed. emplace
    // keeps the existing entry for a key already present, so a duplicate key keeps pointing at the
    // earliest font.
    for (; fontsIndexed_ < fontsArr_.size(); ++fontsIndexed_)
        fontIndex_.emplace(fontsArr_[fontsIndexed_]->comparisonKey(),
                           static_cast<int32_t>(fontsIndexed_));
    std::string key = font->comparisonKey();
    if (auto it = fontIndex_.find(key); it != fontIndex_.end()) {
        // A registered font changed after it was indexed is looked for the long way.
        const size_t i = static_cast<size_t>(it->second);
        // The indexed entry is confirmed with a full comparison before it is returned and moved to
        // the front of the recent list.
        if (i < fontsArr_.size() && fontsArr_[i]->isEqualToFont(*font)) {
            noteRecentFont(i);
            return it->second;
        }
        // The scan returns the first equal font without recording it as recent.
        for (size_t j = 0; j < fontsArr_.size(); ++j)
            if (fontsArr_[j]->isEqualToFont(*font))
                return static_cast<int32_t>(j);
    }
    // No equal font exists, so the font is appended. If its key was already indexed, emplace
    // leaves the old entry in place.
    fontsArr_.push_back(font);
    fontIndex_.emplace(std::move(key), static_cast<int32_t>(fontsArr_.size() - 1));
    // Every font is now indexed, which lets recentFont answer on the next call.
    fontsIndexed_ = fontsArr_.size();
    noteRecentFont(fontsArr_.size() - 1);
    return static_cast<int32_t>(fontsArr_.size() - 1);
}

void QVExcelStyle::collectFills(const std::shared_ptr<QVExcelStyleFill>& fill) {
    // A null fill is ignored; equal fills are found by linear comparison, and the caller gets no
    // index back.
    if (!fill)
        return;
    for (const auto& f : fillsArr_)
        if (f->isEqualToFill(*fill))
            return;
    fillsArr_.push_back(fill);
}

int32_t QVExcelStyle::getFillIdWithCellFrame(const platform::Rect& cellFrame) const {
    // With the manager's fill option off, every cell gets fill 0.
    if (!QVExcelManager::sharedInstance()->isNeedCollectFills())
        return 0;
    for (size_t i = 0; i < fillsArr_.size(); ++i) {
        const platform::Rect& r = fillsArr_[i]->rect();
        // Fills with zero width or height never match; the first overlapping fill in registration
        // order wins.
        if (r.size.width != 0 && r.size.height != 0 && overlaps(r, cellFrame))
            return static_cast<int32_t>(i);
    }
    // 0 is also the index of the default "none" fill.
    return 0;
}

// ---------------------------------------------------------------------------
// The styles part

void QVExcelStyle::writeStyleTo(const std::string& workFolder) const {
    // The part always goes to xl/styles.xml under the work folder.
    auto writer = XMLFileWriter::openForWriting(workFolder + "/xl/styles.xml");
    writeStyle(*writer);
}

void QVExcelStyle::writeStyle(XMLFileWriter& w) const {
    w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    w.writeStartElement("styleSheet");
    w.writeAttribute("xmlns", QVOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    // Sections are written in the order the SpreadsheetML styleSheet sequence requires.
    writeNumFmts(w);
    writeFonts(w);
    writeFills(w);
    writeBorders(w);
    writeCellStyleXfs(w);
    writeCellXfs(w);
    writeCellStyles(w);
    writeDXfs(w);
    writeTableStyles(w);
    w.writeEndElement();
    w.writeEndDocument();
}

void QVExcelStyle::writeNumFmts(XMLFileWriter& w) const {
    // Without custom formats the section is left out.
    if (numFmtsArr_.empty())
        return;
    w.writeStartElement("numFmts");
    w.writeAttribute("count", decimal(static_cast<long long>(numFmtsArr_.size())));
    for (const auto& f : numFmtsArr_) {
        w.writeStartElement("numFmt");
        w.writeAttribute("numFmtId", decimal(f->numFmtID()));
        w.writeAttribute("formatCode", f->formatCode());
        w.writeEndElement();
    }
    w.writeEndElement();
}

void QVExcelStyle::writeFonts(XMLFileWriter& w) const {
    w.writeStartElement("fonts");
    // count is the list length, and the fontId values that formats hold are positions in this
    // list.
    w.writeAttribute("count", decimal(static_cast<long long>(fontsArr_.size())));
    for (const auto& f : fontsArr_) {
        w.writeStartElement("font");
        w.writeStartElement("sz");
        // Each font writes sz, color, name, b and i in that order; b and i are written with val 0
        // rather than omitted.
        w.writeAttribute("val", QVExcelStyleFont::writtenSize(f->font().sz));
        w.writeEndElement();
        w.writeStartElement("color");
        w.writeAttribute("rgb", QVHexColor::argbStringFromRGBValue(f->rgbColor()));
        w.writeEndElement();
        w.writeStartElement("name");
        w.writeAttribute("val", f->font().name);
        w.writeEndElement();
        w.writeStartElement("b");
        w.writeAttribute("val", f->font().b ? "1" : "0");
        w.writeEndElement();
        w.writeStartElement("i");
        w.writeAttribute("val", f->font().i ? "1" : "0");
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}

void QVExcelStyle::writeFills(XMLFileWriter& w) const {
    w.writeStartElement("fills");
    w.writeAttribute("count", decimal(static_cast<long long>(fillsArr_.size())));
    for (const auto& f : fillsArr_) {
        w.writeStartElement("fill");
        w.writeStartElement("patternFill");
        w.writeAttribute("patternType", f->patternFill().patternType);
        // fgColor is written only when the fill has a foreground colour.
        if (f->fgRGBColor()) {
            w.writeStartElement("fgColor");
            w.writeAttribute("rgb", QVHexColor::argbStringFromRGBValue(*f->fgRGBColor()));
            w.writeEndElement();
        }
        w.writeEndElement("patternFill");
        w.writeEndElement("fill");
    }
    w.writeEndElement();
}

void QVExcelStyle::writeBorders(XMLFileWriter& w) const {
    w.writeStartElement("borders");
    w.writeAttribute("count", decimal(static_cast<long long>(bordersArr_.size())));
    for (const auto& b : bordersArr_) {
        const QVExcel_PatternBorder& border = b->border();
        w.writeStartElement("border");
        // Edges are written in schema order. An edge with no style and no colour is still written,
        // as an empty element.
        const std::pair<const char*, const QVExcel_PatternBorderElement*> edges[] = {
            {"left", &border.left},
            {"right", &border.right},
            {"top", &border.top},
            {"bottom", &border.bottom},
            {"diagonal", &border.diagonal}};
        for (const auto& [name, edge] : edges) {
            w.writeStartElement(name);
            if (!edge->style.empty())
                w.writeAttribute("style", edge->style);
            if (edge->color.rgb) {
                w.writeStartElement("color");
                w.writeAttribute("rgb", QVHexColor::argbStringFromRGBValue(*edge->color.rgb));
                w.writeEndElement();
            }
            w.writeEndElement(name);
        }
        w.writeEndElement("border");
    }
    w.writeEndElement();
}

namespace {

void writeXfFlags(XMLFileWriter& w, const QVExcel_Xf& xf) {
    // Only true flags are written; a false flag leaves its attribute out.
    if (xf.applyNumberFormat)
        w.writeAttribute("applyNumberFormat", "1");
    if (xf.applyFill)
        w.writeAttribute("applyFill", "1");
    if (xf.applyBorder)
        w.writeAttribute("applyBorder", "1");
    if (xf.applyAlignment)
        w.writeAttribute("applyAlignment", "1");
    if (xf.applyProtection)
        w.writeAttribute("applyProtection", "1");
}

} // namespace

void QVExcelStyle::writeCellStyleXfs(XMLFileWriter& w) const {
    w.writeStartElement("cellStyleXfs");
    w.writeAttribute("count", decimal(static_cast<long long>(cellStyleXfsArr_.size())));
    for (const auto& entry : cellStyleXfsArr_) {
        // Entries of cellStyleXfs carry no xfId; cell formats refer to them through their own
        // xfId.
        const QVExcel_Xf& xf = entry->formatedElm();
        w.writeStartElement("xf");
        w.writeAttribute("numFmtId", decimal(xf.numFmtId));
        w.writeAttribute("fontId", decimal(xf.fontId));
        w.writeAttribute("fillId", decimal(xf.fillId));
        w.writeAttribute("borderId", decimal(xf.borderId));
        writeXfFlags(w, xf);
        w.writeStartElement("alignment");
        if (xf.alignment.vertical)
            w.writeAttribute("vertical", *xf.alignment.vertical);
        // An empty horizontal value is left out instead of being written empty.
        if (xf.alignment.horizontal && !xf.alignment.horizontal->empty())
            w.writeAttribute("horizontal", *xf.alignment.horizontal);
        w.writeEndElement("alignment");
        w.writeEndElement("xf");
    }
    w.writeEndElement("cellStyleXfs");
}

void QVExcelStyle::writeCellXfs(XMLFileWriter& w) const {
    // One wrap setting for the whole document, from its options.
    const char* wrap = QVExcelManager::sharedInstance()->isNeedWrapText() ? "1" : "0";
    w.writeStartElement("cellXfs");
    w.writeAttribute("count", decimal(static_cast<long long>(cellXfsArr_.size())));
    for (const auto& entry : cellXfsArr_) {
        const QVExcel_Xf& xf = entry->formatedElm();
        w.writeStartElement("xf");
        w.writeAttribute("numFmtId", decimal(xf.numFmtId));
        w.writeAttribute("fontId", decimal(xf.fontId));
        w.writeAttribute("fillId", decimal(xf.fillId));
        w.writeAttribute("borderId", decimal(xf.borderId));
        // xfId is a position in cellStyleXfs, the list writeCellStyleXfs writes.
        w.writeAttribute("xfId", decimal(xf.xfId));
        writeXfFlags(w, xf);
        w.writeStartElement("alignment");
        if (xf.alignment.horizontal)
            w.writeAttribute("horizontal", *xf.alignment.horizontal);
        if (xf.alignment.vertical)
            w.writeAttribute("vertical", *xf.alignment.vertical);
        // Every cell format gets the same wrapText value.
        w.writeAttribute("wrapText", wrap);
        w.writeEndElement("alignment");
        w.writeEndElement("xf");
    }
    w.writeEndElement("cellXfs");
}

void QVExcelStyle::writeCellStyles(XMLFileWriter& w) const {
    // No named style is ever registered; the built-in "Normal" style over the
    // first cell style format is what readers expect to find.
    w.writeStartElement("cellStyles");
    w.writeAttribute("count", "1");
    w.writeStartElement("cellStyle");
    w.writeAttribute("name", "Normal");
    w.writeAttribute("xfId", "0");
    w.writeAttribute("builtinId", "0");
    w.writeEndElement();
    w.writeEndElement();
}

void QVExcelStyle::writeDXfs(XMLFileWriter& w) const {
    // An empty differential-format list with count 0 completes the sequence of sections.
    w.writeStartElement("dxfs");
    w.writeAttribute("count", "0");
    w.writeEndElement("dxfs");
}

void QVExcelStyle::writeTableStyles(XMLFileWriter& w) const {
    w.writeStartElement("tableStyles");
    w.writeAttribute("count", "0");
    // The defaults name built-in table and pivot styles; no table style itself is defined in this
    // part.
    w.writeAttribute("defaultTableStyle", "TableStyleMedium9");
    w.writeAttribute("defaultPivotStyle", "PivotStyleLight16");
    w.writeEndElement("tableStyles");
}
