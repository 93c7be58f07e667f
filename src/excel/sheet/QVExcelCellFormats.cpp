/*
 * Chooses the fonts and cell formats (xf records) of the sheet's cells and registers them in the
 * manager's style. cellFontOf picks the name, size and colour from the manager's settings or from
 * the run's properties, and registerFont records that font and returns its id. getStyleIndex
 * serves text cells: it derives the horizontal alignment from where the item sits in its cell,
 * then reuses or appends a matching xf. styleIndexFrom serves number cells: it registers the
 * number format once, writes the chosen font back into the run and leaves the xf lookup to
 * QVExcelStyleUtils.
 */
#include "excel/sheet/QVExcelCellFormats.h"

#include "excel/QVExcelManager.h"
#include "excel/QVExcelUtilities.h"
#include "excel/analysis/QVExcelNumber.h"
#include "excel/analysis/QVExcelRunText.h"
#include "excel/analysis/QVExcelStringItem.h"
#include "excel/workbook/QVExcelStyle.h"
#include "excel/workbook/QVExcelStyleUtils.h"

#include <cmath>

namespace {

// A spanning item whose edge lies this close (points) to its cell's edge is
// aligned to that edge.
constexpr double kEdgeTolerance = 3.0;

struct CellFont {
    std::string name;
    double size = 0;
    uint32_t color = 0;
};

CellFont cellFontOf(const QVExcelManager& manager, const QVExcelRunTextProperty& rPr) {
    CellFont font;
    font.name = manager.isNeedDefaultFontName() ? QVExcelUtilities::defaultFontName() : rPr.rFont();
    // An empty font name from the run falls back to the default too.
    if (font.name.empty())
        font.name = QVExcelUtilities::defaultFontName();
    font.size = manager.isNeedDefaultFontSize() ? QVExcelUtilities::defaultFontSize() : rPr.sz();
    // Without cell fills, white text would be invisible on the sheet's white.
    std::optional<uint32_t> color = rPr.rgbColor();
    // When fills are collected, white is kept. Otherwise a missing or white colour becomes black.
    // A missing colour ends up black in either case.
    if (!manager.isNeedCollectFills() && (!color || *color == 0xFFFFFF))
        color = 0x000000;
    font.color = color.value_or(0x000000);
    return font;
}

int32_t registerFont(QVExcelManager& manager, const CellFont& cellFont,
                     const QVExcelRunTextProperty& rPr) {
    QVExcel_Font record;
    record.sz = cellFont.size;
    record.name = cellFont.name;
    record.b = manager.isSpecialVersion() ? false : rPr.b();
    record.i = manager.isSpecialVersion() ? false : rPr.i();
    return manager.excelStyle()->collectFonts(record, cellFont.color);
}

} // namespace

int32_t QVExcelCellFormats::collectCellFont(QVExcelManager& manager,
                                            const QVExcelRunTextProperty& rPr) {
    return registerFont(manager, cellFontOf(manager, rPr), rPr);
}

int32_t QVExcelCellFormats::collectFontsWithRun(QVExcelManager& manager, QVExcelRunText& run,
                                                int32_t /*fillID*/) {
    CellFont cellFont = cellFontOf(manager, run.rPr());
    // Unlike collectCellFont, this writes the chosen name, size and colour back into the run's
    // properties before the font is registered.
    run.rPr().setRFont(cellFont.name);
    run.rPr().setSz(cellFont.size);
    run.rPr().setRgbColor(cellFont.color);
    return registerFont(manager, cellFont, run.rPr());
}

int32_t QVExcelCellFormats::getStyleIndex(QVExcelManager& manager, const QVExcelStringItem& item,
                                          const platform::Rect& cellFrame) {
    const QVExcelRunTextProperty* rPr = item.runProperty();
    // Font 0 is used when the runs have mixed properties or there are no runs; only an item of
    // uniform runs registers a font of its own.
    const int32_t fontID = (item.isAttributeRunText() || !rPr) ? 0 : collectCellFont(manager, *rPr);

    std::string horizontal = "left";
    // Example: a cell frame at x 100 and 200 wide ends at 300. An item from 150 to 298 is 50 from
    // the left edge but 2 from the right, so it aligns right. An item that spans no further column
    // stays left.
    if (item.columnLength() > 0) {
        const auto& info = item.itemInfo();
        const double left = info.displayX();
        const double right = info.displayX() + info.displayWidth();
        if (std::fabs(left - cellFrame.origin.x) < kEdgeTolerance)
            horizontal = "left";
        else if (std::fabs(right - (cellFrame.origin.x + cellFrame.size.width)) < kEdgeTolerance)
            horizontal = "right";
        else
            horizontal = "center";
    }
    if (manager.isNeedWrapText())
        horizontal = "left";
    const std::string vertical = "center";

    // A text cell takes a format of its own kind only: no number format, no
    // fill, no border, no wrapping (a number cell's format would bring them).
    auto& formats = manager.excelStyle()->cellXfsArr();
    // The first matching xf is reused, and its position is the style index; otherwise a new xf is
    // appended and its position is returned.
    for (size_t k = 0; k < formats.size(); ++k) {
        const QVExcel_Xf& xf = formats[k]->formatedElm();
        if (xf.fontId == fontID && xf.alignment.horizontal == horizontal &&
            xf.alignment.vertical == vertical && xf.numFmtId == 0 && xf.fillId == 0 &&
            xf.borderId == 0 && !xf.alignment.wrapText)
            return static_cast<int32_t>(k);
    }
    QVExcel_Xf xf = QVExcelStyleXf::defaultXf();
    xf.fontId = fontID;
    xf.applyAlignment = true;
    xf.alignment = QVExcel_Xf_AlignmentMake(horizontal, vertical, false);
    formats.push_back(std::make_shared<QVExcelStyleXf>(xf));
    return static_cast<int32_t>(formats.size() - 1);
}

int32_t QVExcelCellFormats::styleIndexFrom(QVExcelManager& manager, QVExcelRunText& run,
                                           QVExcelNumber& number, int32_t fillID) {
    auto& style = *manager.excelStyle();
    // A numID of -1 means the number has no format id yet; a missing format code is registered as
    // an empty string.
    if (number.numID() == -1)
        number.setNumID(style.collectNumberFormat(number.formatCode().value_or("")));
    const int32_t fontID = collectFontsWithRun(manager, run, fillID);
    const auto alignment = QVExcel_Xf_AlignmentMake("left", "center", true);
    return QVExcelStyleUtils::getStyleIndexFrom(style.cellXfsArr(), number.numID(), fontID, fillID,
                                                0, alignment);
}
