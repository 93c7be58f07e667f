/*
 * Writes a text box shape's parts. The non-visual properties mark it with txBox="1". The frame has
 * no flips and no fill, its values taken from `spInfo_` or the defaults when that is null. The
 * text body holds bodyPr and an empty lstStyle, written through a per-thread `XMLMarkupRecord`,
 * followed by the paragraphs.
 */
#include "pptx/QVPPTXTextbox.h"

#include "platform/NumberFormat.h"
#include "pptx/QVPPTXUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"
#include "writer/XMLMarkupRecord.h"

namespace {
void writeBodyProperties(XMLFileWriter& w, const QVPPTX_TxBodyPr& b);
} // namespace

void QVPPTXTextbox::write_nvSpPr(XMLFileWriter& w, uint32_t shapeId) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    w.writeStartElementWithNamespace(p, "nvSpPr");
    w.writeStartElementWithNamespace(p, "cNvPr");
    w.writeAttribute("id", platform::formatInteger(shapeId));
    // The name is numbered one below the id, so id 3 gives "TextBox 2".
    w.writeAttribute("name", "TextBox " + platform::formatInteger(shapeId - 1));
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "cNvSpPr");
    w.writeAttribute("txBox", "1");
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "nvPr");
    w.writeEndElement();
    w.writeEndElement();
}

void QVPPTXTextbox::write_spPr(XMLFileWriter& w) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTXTextBoxInfo info = spInfo_ ? *spInfo_ : QVPPTXTextBoxInfo();
    w.writeStartElementWithNamespace(p, "spPr");
    // Degrees become 60000ths of a degree in double precision, so 90 degrees gives 5400000.
    writeRectFrame(w, info.rotation * 60000.0, false, false, info.displayX, info.displayY,
                   info.displayWidth, info.displayHeight);
    w.writeStartElementWithNamespace(a, "noFill");
    w.writeEndElement();
    w.writeEndElement(); // spPr
}

void QVPPTXTextbox::write_txBody(XMLFileWriter& w) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTX_TxBodyPr& b = bodyPr();
    w.writeStartElementWithNamespace(p, "txBody");
    thread_local XMLMarkupRecord<QVPPTX_TxBodyPr> record;
    record.write(w, b, [&] { writeBodyProperties(w, b); });
    // `any` records whether some paragraph has runs. A paragraph with no runs writes nothing, so
    // when all paragraphs are empty the body would otherwise hold no a:p.
    bool any = false;
    for (const auto& paragraph : paragraphs()) {
        any = any || !paragraph->textRuns().empty();
        paragraph->writeParagraphWithXMLWriter(w);
    }
    // A text body holds at least one paragraph.
    if (!any) {
        w.writeStartElementWithNamespace(a, "p");
        w.writeEndElement();
    }
    w.writeEndElement(); // txBody
}

namespace {

/// The text body's properties and its empty list style.
void writeBodyProperties(XMLFileWriter& w, const QVPPTX_TxBodyPr& b) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "bodyPr");
    // The wrap keyword comes from the `warp` field. The insets are already whole EMU and are
    // written as integers.
    w.writeAttribute("wrap", b.warp);
    w.writeAttribute("lIns", platform::formatInteger(b.lIns));
    w.writeAttribute("tIns", platform::formatInteger(b.tIns));
    w.writeAttribute("rIns", platform::formatInteger(b.rIns));
    // No bottom inset in the record: the text's own lines make the height.
    w.writeAttribute("bIns", "0");
    // rtlCol is written as 0 or 1.
    w.writeAttribute("rtlCol", b.rtlCol ? "1" : "0");
    // spAutoFit makes the shape take the height its text needs, which fits with a bottom inset of
    // 0.
    w.writeStartElementWithNamespace(a, "spAutoFit");
    w.writeEndElement();
    w.writeEndElement(); // bodyPr
    w.writeStartElementWithNamespace(a, "lstStyle");
    w.writeEndElement();
}

} // namespace
