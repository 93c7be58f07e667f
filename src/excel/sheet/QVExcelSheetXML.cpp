/*
 * Turns a sheet model into worksheet parts. sortModel orders rows, cells and column widths by
 * index. sheetCount and splitToLimits cut a model whose rows, cells, column widths or merge ends
 * exceed the limits into blocks of at most maxRows by maxColumns, each rebased to start at row and
 * column 1. writeWorksheet streams one model through a writer the given opener provides.
 * splitToLimits reuses the input's cells and rewrites their string items' column indices, so the
 * input model sees that change.
 */
#include "excel/sheet/QVExcelSheetXML.h"

#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <utility>

void QVExcelSheetXML::sortModel(QVExcelSheetModel& model) {
    // Stable sorts keep entries with equal indices in their existing order; rows and columns are
    // then written in ascending index order, as spreadsheet readers expect.
    std::stable_sort(model.sheetRows.begin(), model.sheetRows.end(),
                     [](const auto& a, const auto& b) { return a->rowIndex() < b->rowIndex(); });
    for (const auto& row : model.sheetRows)
        row->sortCellsByColumn();
    std::stable_sort(model.columns.begin(), model.columns.end(), [](const auto& a, const auto& b) {
        return a->columnIndex() < b->columnIndex();
    });
}

namespace {

using Block = std::pair<uint64_t, uint64_t>; // row block, column block

// Indices are 1-based: with maxColumns 100, columns 1 to 100 fall in block 0 and column 101 in
// block 1. Index 0 goes to block 0 instead of wrapping below zero.
Block blockOf(uint64_t row, uint64_t column, uint64_t maxRows, uint64_t maxColumns) {
    return {row > 0 ? (row - 1) / maxRows : 0, column > 0 ? (column - 1) / maxColumns : 0};
}

// Appends a cell's name ("AB12") as QVMergedCell::mergerCellInfo names it;
// false (nothing appended) for a cell without one.
bool appendCellName(std::string& out, const QVPoint& p) {
    int64_t column = static_cast<int64_t>(p.c());
    // Checked before anything is appended, so a false result leaves out untouched.
    if (column < 1 || p.r() == 0)
        return false;
    char letters[16];
    size_t n = 0;
    // Letters form bijective base 26, collected last letter first: column 28 gives 27 % 26 = 'B',
    // then 27 / 26 = 1 gives 'A', read back as "AB"; row 12 then makes "AB12".
    while (column > 0) {
        letters[n++] = static_cast<char>('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (n > 0)
        out += letters[--n];
    char digits[24];
    // to_chars writes the row in decimal, and its end pointer bounds the append.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, p.r()).ptr);
    return true;
}

// Only upper limits are checked: a model fits when no row index, cell column, column-width index
// or merge end exceeds them.
bool fitsLimits(const QVExcelSheetModel& model, uint64_t maxRows, uint64_t maxColumns) {
    for (const auto& row : model.sheetRows) {
        if (row->rowIndex() > maxRows)
            return false;
        for (const auto& cell : row->cells())
            if (cell->columnIndex() > maxColumns)
                return false;
    }
    for (const auto& column : model.columns)
        if (column->columnIndex() > maxColumns)
            return false;
    for (const auto& range : model.mergeCells)
        if (range.end().r() > maxRows || range.end().c() > maxColumns)
            return false;
    return true;
}

} // namespace

size_t QVExcelSheetXML::sheetCount(const QVExcelSheetModel& model, uint64_t maxRows,
                                   uint64_t maxColumns) {
    // A fitting model is one sheet, even an empty one.
    if (fitsLimits(model, maxRows, maxColumns))
        return 1;
    // The map serves only as a set of keys: each distinct block holding a cell or a merge start
    // counts once, while rows without cells and column widths add nothing.
    std::map<Block, bool> blocks;
    for (const auto& row : model.sheetRows)
        for (const auto& cell : row->cells())
            blocks[blockOf(row->rowIndex(), cell->columnIndex(), maxRows, maxColumns)] = true;
    for (const auto& range : model.mergeCells)
        blocks[blockOf(range.start().r(), range.start().c(), maxRows, maxColumns)] = true;
    // A model with no cells and no merges still counts as one sheet.
    return std::max<size_t>(blocks.size(), 1);
}

std::vector<QVExcelSheetModel>
QVExcelSheetXML::splitToLimits(QVExcelSheetModel model, uint64_t maxRows, uint64_t maxColumns) {
    // The model is taken by value, so a fitting one is moved out unchanged.
    if (fitsLimits(model, maxRows, maxColumns)) {
        std::vector<QVExcelSheetModel> one;
        one.push_back(std::move(model));
        return one;
    }
    std::map<Block, QVExcelSheetModel> blocks;
    for (const auto& row : model.sheetRows) {
        // One new row for each column block the row's cells fall in; a row with no cells yields no
        // piece and is absent from every sheet.
        std::map<uint64_t, std::shared_ptr<QVExcelRow>> pieces; // by column block
        for (const auto& cell : row->cells()) {
            Block block = blockOf(row->rowIndex(), cell->columnIndex(), maxRows, maxColumns);
            auto& piece = pieces[block.second];
            // First cell of this row in this block: the piece copies the row's frame, spans and
            // custom height and joins that block's sheet in the input's row order.
            if (!piece) {
                piece = std::make_shared<QVExcelRow>();
                piece->setFrame(row->frame());
                piece->setSpans(row->spans());
                piece->setCustomHeight(row->customHeight());
                blocks[block].sheetRows.push_back(piece);
            }
            // Only the string item is rebased: with maxColumns 100, column 205 is in block 2 and
            // becomes 5. The cell object is shared with the input model.
            if (cell->stringItem())
                cell->stringItem()->setColumnIndex(cell->columnIndex() - block.second * maxColumns);
            piece->cells().push_back(cell);
        }
        // The row block depends only on the row, so every piece of the row gets the same rebased
        // index: row 150 with maxRows 100 is in block 1 and becomes 50.
        const uint64_t rowBlock = blockOf(row->rowIndex(), 1, maxRows, maxColumns).first;
        for (auto& [columnBlock, piece] : pieces)
            piece->setRowIndex(row->rowIndex() - rowBlock * maxRows);
    }
    for (auto& range : model.mergeCells) {
        // A merge belongs to the block of its start cell.
        Block block = blockOf(range.start().r(), range.start().c(), maxRows, maxColumns);
        const uint64_t rowBase = block.first * maxRows;
        const uint64_t columnBase = block.second * maxColumns;
        QVPoint start(range.start().r() - rowBase, range.start().c() - columnBase);
        // An end past the block is clamped to the block's last row or column, cutting the range
        // off at the edge: start (95, 3) to end (120, 3) with maxRows 100 becomes (95, 3) to (100,
        // 3).
        QVPoint end(std::min(range.end().r() - rowBase, maxRows),
                    std::min(range.end().c() - columnBase, maxColumns));
        // A range clamped down to a single cell is no merge and is dropped.
        if (start == end)
            continue;
        blocks[block].mergeCells.emplace_back(start, end);
    }
    // Column widths apply to every sheet made from their column block.
    for (const auto& column : model.columns) {
        const uint64_t columnBlock = blockOf(1, column->columnIndex(), maxRows, maxColumns).second;
        // Only blocks that already hold cells or merges receive widths; each gets its own copy
        // with a rebased index.
        for (auto& [block, sheet] : blocks) {
            if (block.second != columnBlock)
                continue;
            auto copy = std::make_shared<QVExcelColumn>();
            copy->setFrame(column->frame());
            copy->setCustomWidth(column->customWidth());
            copy->setColumnIndex(column->columnIndex() - columnBlock * maxColumns);
            sheet.columns.push_back(copy);
        }
    }
    std::vector<QVExcelSheetModel> sheets;
    // The map orders blocks by row block, then column block, so sheets come out in that order;
    // each is sorted before it is moved out.
    for (auto& [block, sheet] : blocks) {
        sortModel(sheet);
        sheets.push_back(std::move(sheet));
    }
    // With nothing to place, the result is still one empty sheet.
    if (sheets.empty())
        sheets.emplace_back();
    return sheets;
}

bool QVExcelSheetXML::writeWorksheet(const QVExcelPartOpener& open, const std::string& path,
                                     const QVExcelSheetModel& model, bool tabSelected,
                                     bool defaultRowHeight) {
    // A null writer means the part could not be opened, and nothing is written.
    auto writer = open(path);
    if (!writer)
        return false;
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    // Declares the relationships namespace prefix on the root element.
    writer->setPrefix("r", std::string(QVOpenXMLNameSpace::nameSpace_r()));
    // Children of worksheet follow the SpreadsheetML sequence: sheetViews, sheetFormatPr, cols,
    // sheetData, mergeCells, pageMargins.
    writer->writeStartElement("worksheet");
    writer->writeAttribute("xmlns", QVOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());

    writer->writeStartElement("sheetViews");
    writer->writeStartElement("sheetView");
    // Only a sheet asked to be the selected tab gets tabSelected; every sheet puts its selection
    // on A1.
    if (tabSelected)
        writer->writeAttribute("tabSelected", "1");
    writer->writeAttribute("workbookViewId", "0");
    writer->writeStartElement("selection");
    writer->writeAttribute("activeCell", "A1");
    writer->writeAttribute("sqref", "A1");
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();

    writer->writeStartElement("sheetFormatPr");
    writer->writeAttribute("defaultRowHeight", "18.000000");
    writer->writeAttribute("defaultColWidth", "15.000000");
    writer->writeEndElement();

    // An empty cols element is not written at all.
    if (!model.columns.empty()) {
        writer->writeStartElement("cols");
        for (const auto& column : model.columns)
            column->writeXML(*writer);
        writer->writeEndElement();
    }

    writer->writeStartElement("sheetData");
    for (const auto& row : model.sheetRows)
        row->writeXML(*writer, defaultRowHeight);
    writer->writeEndElement();

    if (!model.mergeCells.empty()) {
        writer->writeStartElement("mergeCells");
        // A page of many cells spanning columns has thousands of these tags:
        // each is put together here and written in one piece, the bytes
        // writeStartElement, writeAttribute and writeEndElement would write
        // (a reference is letters, digits and a colon: nothing to escape).
        std::string lineStart = writer->lineBreak();
        // Computed once: the writer's line break followed by one indentation for each open level.
        for (int32_t k = 0; k < writer->level(); ++k)
            lineStart += writer->indentation();
        std::string markup;
        for (const auto& range : model.mergeCells) {
            // assign resets markup on every range, so a range whose start or end has no name,
            // skipped halfway through, leaves nothing behind.
            markup.assign(lineStart);
            markup += "<mergeCell ref=\"";
            if (!appendCellName(markup, range.start()))
                continue;
            markup += ':';
            if (!appendCellName(markup, range.end()))
                continue;
            markup += "\"/>";
            writer->writeMarkup(markup);
        }
        writer->writeEndElement();
    }

    writer->writeStartElement("pageMargins");
    for (const char* side : {"left", "right", "top", "bottom", "header", "footer"})
        writer->writeAttribute(side, "0");
    writer->writeEndElement("pageMargins");

    writer->writeEndElement("worksheet");
    writer->writeEndDocument();
    return true;
}
