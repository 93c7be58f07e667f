/*
 * Writes a picture as a p:pic element with three parts: non-visual properties that name it from
 * its shape id, a blip fill that points at the embedded image through `runImageID_` with optional
 * opacity and cropping, and shape properties that place its frame. `write_blipFill` and
 * `write_spPr` each read `pictInfo_` and fall back to a default-constructed `QVPPTXImageInfo` when
 * it is null. The frame itself comes from the shared `writeRectFrame`, which also adds the
 * rectangle geometry.
 */
#include "pptx/QVPPTXPicture.h"

#include "platform/NumberFormat.h"
#include "pptx/QVPPTXUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The three parts go in the order the p:pic sequence requires: nvPicPr, then blipFill, then spPr.
void QVPPTXPicture::writeShapeWith(XMLFileWriter& w, uint32_t shapeId) {
    w.writeStartElementWithNamespace(QVOpenXMLNameSpace::nameSpace_p(), "pic");
    write_nvPicPr(w, shapeId);
    write_blipFill(w);
    write_spPr(w);
    w.writeEndElement();
}

void QVPPTXPicture::write_nvPicPr(XMLFileWriter& w, uint32_t shapeId) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(p, "nvPicPr");
    w.writeStartElementWithNamespace(p, "cNvPr");
    w.writeAttribute("id", platform::formatInteger(shapeId));
    // The name is numbered one below the id, so shape id 5 gives "Picture 4".
    w.writeAttribute("name", "Picture " + platform::formatInteger(shapeId - 1));
    w.writeAttribute("descr", "");
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "cNvPicPr");
    w.writeStartElementWithNamespace(a, "picLocks");
    w.writeAttribute("noChangeAspect", "0");
    w.writeAttribute("noChangeArrowheads", "0");
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "nvPr");
    w.writeEndElement();
    w.writeEndElement();
}

void QVPPTXPicture::write_blipFill(XMLFileWriter& w) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTXImageInfo info = pictInfo_ ? *pictInfo_ : QVPPTXImageInfo();
    w.writeStartElementWithNamespace(p, "blipFill");
    w.writeStartElementWithNamespace(a, "blip");
    w.writeAttributeWithNamespace(QVOpenXMLNameSpace::nameSpace_r(), "embed", runImageID_);
    // An alphaModFix element appears only for opacity below 1. Its amount is in thousandths of a
    // percent, so opacity 0.5 gives 50000, and a negative opacity is raised to 0.
    if (info.opacity < 1.0f) {
        w.writeStartElementWithNamespace(a, "alphaModFix");
        w.writeAttribute("amt",
                         QVPPTXUtilities::roundedInteger(std::max(0.0f, 100000.0f * info.opacity)));
        w.writeEndElement();
    }
    w.writeEndElement(); // blip
    // A cropped picture: the part of the image that fills the frame, each
    // side's inset in thousandths of a percent of the image's size.
    w.writeStartElementWithNamespace(a, "srcRect");
    for (const auto& [name, fraction] :
         {std::pair{"l", info.cropLeft}, std::pair{"t", info.cropTop},
          std::pair{"r", info.cropRight}, std::pair{"b", info.cropBottom}}) {
        // Each fraction is clamped to 0..1 and scaled, so 0.125 gives 12500. Zero insets are left
        // out, so an uncropped picture gets an empty srcRect.
        const double inset = std::nearbyint(std::clamp(fraction, 0.0, 1.0) * 100000.0);
        if (inset > 0)
            w.writeAttribute(name, QVPPTXUtilities::roundedInteger(inset));
    }
    w.writeEndElement();
    // stretch with an empty fillRect makes the (cropped) image fill the whole frame.
    w.writeStartElementWithNamespace(a, "stretch");
    w.writeStartElementWithNamespace(a, "fillRect");
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement(); // blipFill
}

void QVPPTXPicture::write_spPr(XMLFileWriter& w) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTXImageInfo info = pictInfo_ ? *pictInfo_ : QVPPTXImageInfo();
    w.writeStartElementWithNamespace(p, "spPr");
    w.writeAttribute("bwMode", "auto");
    // The rotation is worked out in single precision, as the record holds it.
    writeRectFrame(w, info.rotation * 60000.0f, info.flipX, info.flipY, info.displayX,
                   info.displayY, info.displayWidth, info.displayHeight);
    // noFill keeps the frame from painting any background behind the picture.
    w.writeStartElementWithNamespace(a, "noFill");
    w.writeEndElement();
    w.writeEndElement(); // spPr
}
