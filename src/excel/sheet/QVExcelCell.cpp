/*
 * Writes one sheet cell as a "c" element with its reference (column name then row number), an
 * optional style, its type and an optional "v" value. A cell whose value and type are plain ASCII
 * takes a fast path that builds the same markup in a per-thread string and hands it to the writer
 * in one call; every other cell goes through the writer's element and attribute calls.
 */
#include "excel/sheet/QVExcelCell.h"

#include "excel/QVExcelUtilities.h"
#include "platform/NumberFormat.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <charconv>

namespace {

// Text the writer would put out unchanged: printable ASCII with nothing to escape.
bool isPlainText(std::string_view s) {
    // Tab, line breaks and other control characters fall outside 0x20..0x7E, so text holding them
    // takes the slow path.
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
    });
}

void appendLineStart(std::string& out, XMLFileWriter& writer, int32_t level) {
    out += writer.lineStart(level);
}

void appendInteger(std::string& out, long long v) {
    // 24 bytes hold any long long (at most 20 characters with its sign); to_chars writes no
    // terminator, so only the text up to the returned end is appended.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

} // namespace

void QVExcelCell::writeXML(XMLFileWriter& writer) const {
    auto column = QVExcelUtilities::getColumnName(static_cast<int64_t>(columnIndex()));
    if (!column || rowIndex() == 0)
        return;
    // A sheet is mostly cells of a plain value: their markup is put together
    // here and written in one piece, as the element calls below write it.
    if (cellValue_ && isPlainText(*cellValue_) && isPlainText(dataType_)) {
        // The buffer is reused across calls on one thread and keeps its capacity; clear() drops
        // the previous cell's markup.
        thread_local std::string markup;
        markup.clear();
        const int32_t level = writer.level();
        appendLineStart(markup, writer, level);
        markup += "<c r=\"";
        markup += *column;
        // A column name "B" and row 7 make the reference "B7".
        appendInteger(markup, static_cast<long long>(rowIndex()));
        if (styleIndex_ != kNoStyle) {
            markup += "\" s=\"";
            appendInteger(markup, styleIndex_);
        }
        markup += "\" t=\"";
        markup += dataType_;
        markup += "\">";
        appendLineStart(markup, writer, level + 1);
        markup += "<v>";
        markup += *cellValue_;
        markup += "</v>";
        appendLineStart(markup, writer, level);
        markup += "</c>";
        writer.writeMarkup(markup);
        return;
    }
    writer.writeStartElement("c");
    writer.writeAttribute("r",
                          *column + platform::formatInteger(static_cast<long long>(rowIndex())));
    if (styleIndex_ != kNoStyle)
        writer.writeAttribute("s", platform::formatInteger(styleIndex_));
    writer.writeAttribute("t", dataType_);
    if (cellValue_) {
        writer.writeStartElement("v");
        writer.writeCharacters(*cellValue_);
        writer.writeEndElement("v");
    }
    writer.writeEndElement();
}
