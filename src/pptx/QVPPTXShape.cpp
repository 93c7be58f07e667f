/*
 * Writes a shape as p:sp by calling its four part writers in turn; the text body properties start
 * from the utility defaults. `writeRectFrame` is shared by subclasses: it writes an a:xfrm with
 * optional rotation and flips, the offset and extent in EMU, and then a preset rectangle geometry.
 */
#include "pptx/QVPPTXShape.h"

#include "pptx/QVPPTXUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"
#include "writer/XMLMarkupRecord.h"

#include <algorithm>

QVPPTXShape::QVPPTXShape(uint64_t spType)
    : spType_(spType), bodyPr_(QVPPTXUtilities::defaultTextBodyProperty()) {}

// The parts go in the order p:sp requires: nvSpPr, spPr, style, txBody.
void QVPPTXShape::writeShapeWith(XMLFileWriter& w, uint32_t shapeId) {
    w.writeStartElementWithNamespace(QVOpenXMLNameSpace::nameSpace_p(), "sp");
    write_nvSpPr(w, shapeId);
    write_spPr(w);
    write_style(w);
    write_txBody(w);
    w.writeEndElement();
}

void QVPPTXShape::writeRectFrame(XMLFileWriter& w, double rotation, bool flipH, bool flipV,
                                 double x, double y, double width, double height) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "xfrm");
    // The caller passes the rotation already in 60000ths of a degree. A zero rotation writes no
    // rot attribute.
    if (rotation != 0)
        w.writeAttribute("rot", QVPPTXUtilities::roundedInteger(rotation));
    if (flipH)
        w.writeAttribute("flipH", "1");
    if (flipV)
        w.writeAttribute("flipV", "1");
    w.writeStartElementWithNamespace(a, "off");
    w.writeAttribute("x", QVPPTXUtilities::emu(x));
    w.writeAttribute("y", QVPPTXUtilities::emu(y));
    w.writeEndElement();
    w.writeStartElementWithNamespace(a, "ext");
    // Negative sizes are written as a zero extent.
    w.writeAttribute("cx", QVPPTXUtilities::emu(std::max(0.0, width)));
    w.writeAttribute("cy", QVPPTXUtilities::emu(std::max(0.0, height)));
    w.writeEndElement();
    w.writeEndElement(); // xfrm
    // The rectangle geometry goes through a per-thread `XMLMarkupRecord` keyed by a constant true,
    // with a callback that writes prstGeom "rect" and its empty avLst.
    thread_local XMLMarkupRecord<bool> rect;
    rect.write(w, true, [&] {
        w.writeStartElementWithNamespace(a, "prstGeom");
        w.writeAttribute("prst", "rect");
        w.writeStartElementWithNamespace(a, "avLst");
        w.writeEndElement();
        w.writeEndElement();
    });
}
