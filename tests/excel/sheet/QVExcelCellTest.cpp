// A worksheet cell's markup: cells of a plain value are put together in one
// piece, and must read exactly as the element-by-element writing of a cell
// whose value or type has to be escaped or which has no value.
#include "excel/sheet/QVExcelCell.h"
#include "excel/analysis/QVExcelStringItem.h"
#include "writer/XMLFileWriter.h"

#include "fixtures/StringOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

struct CellCase {
    uint64_t column, row;
    uint32_t style;
    std::string type;
    std::optional<std::string> value;
};

TEST(QVExcelCellTest, CellsReadAsTheirElementsWriteThem) {
    const CellCase cases[] = {
        {1, 1, 1, "s", "0"},
        {28, 1048576, QVExcelCell::kNoStyle, "n", "-3854.27"},
        {3, 7, 2, "str", "a < b & \"c\""},
        {4, 7, 2, "n", std::nullopt},
        {5, 7, 0, "s", ""},
    };
    std::string out;
    auto w =
        XMLFileWriter::initWithOutput("sheet.xml", std::make_unique<fixtures::StringOutput>(out));
    ASSERT_TRUE(w);
    w->writeStartElement("sheetData");
    w->writeStartElement("row");
    w->writeAttribute("r", "1");
    for (const CellCase& c : cases) {
        auto item = std::make_shared<QVExcelStringItem>();
        item->setColumnIndex(c.column);
        item->setRowIndex(c.row);
        QVExcelCell cell;
        cell.setStringItem(item);
        cell.setStyleIndex(c.style);
        cell.setDataType(c.type);
        cell.setCellValue(c.value);
        cell.writeXML(*w);
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndDocument();
    EXPECT_EQ(out, "\n<sheetData>\n\t<row r=\"1\">"
                   "\n\t\t<c r=\"A1\" s=\"1\" t=\"s\">\n\t\t\t<v>0</v>\n\t\t</c>"
                   "\n\t\t<c r=\"AB1048576\" t=\"n\">\n\t\t\t<v>-3854.27</v>\n\t\t</c>"
                   "\n\t\t<c r=\"C7\" s=\"2\" t=\"str\">\n\t\t\t<v>a &lt; b &amp; &quot;c&quot;</v>"
                   "\n\t\t</c>"
                   "\n\t\t<c r=\"D7\" s=\"2\" t=\"n\"/>"
                   "\n\t\t<c r=\"E7\" s=\"0\" t=\"s\">\n\t\t\t<v></v>\n\t\t</c>"
                   "\n\t</row>\n</sheetData>");
}

} // namespace
