/*
 * Writes a picture run: a w:r with its run properties and a w:pict holding one VML shape of the
 * picture-frame type, whose imagedata names the image by relationship id. The shape is placed
 * absolutely in points from the page's top-left corner. With inGroup_ set, a v:group of its own
 * takes the page position, size, z-index and wrap, and the shape fills that group's coordinate
 * space of twentieths of a point. Rotation, flip, cropping and opacity are written only when they
 * change the picture.
 */
#include "docx/QVDocxRunImage.h"

#include "docx/QVDocxDrawCounters.h"
#include "docx/QVDocxUtilities.h"
#include "docx/QVDocxVML.h"
#include "platform/NumberFormat.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

void QVDocxRunImage::writeWithXMLWriter(XMLFileWriter& w) const {
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w);
    _writeImage2006(w);
    w.writeEndElement();
}

void QVDocxRunImage::_writeImage2006(XMLFileWriter& w) const {
    const QVDocxImageInfo& info = pictInfo_;
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "pict");
    // The shape's type attribute below refers to this picture-frame shape type, so it is written
    // first when needed.
    QVDocxVML::writeShapeTypeIfNeed(w, QVDocxVMLShapeType::PictureFrame);
    const std::string zIndex =
        "z-index:" + platform::formatInteger(static_cast<int32_t>(pictZIndex())) + ";";
    const std::string box = "width:" + QVDocxVML::fixed2(info.displayWidth) + "pt;" +
                            "height:" + QVDocxVML::fixed2(info.displayHeight) + "pt;";
    std::string style = "position:absolute;";
    if (inGroup_) {
        // The group stands where the picture would; the picture fills it.
        std::string group = "position:absolute;left:0;text-align:left;";
        group += "margin-left:" + QVDocxVML::fixed2(info.displayX) + "pt;";
        group += "margin-top:" + QVDocxVML::fixed2(info.displayY) + "pt;";
        group += box + zIndex;
        group += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page";
        // The group's coordinate size is the box in twentieths of a point, at least 1 on each side
        // so it is never zero: 36 by 0.02 points gives "720,1".
        const std::string size = QVDocxVML::fixed0(std::max(1.0, info.displayWidth * 20)) + "," +
                                 QVDocxVML::fixed0(std::max(1.0, info.displayHeight * 20));
        w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "group");
        w.writeAttribute("id", QVDocxVML::nextShapeID());
        w.writeAttribute("style", group);
        w.writeAttribute("coordorigin", "0,0");
        w.writeAttribute("coordsize", size);
        // Same numbers as coordsize and starting at 0,0, so the shape covers the whole group.
        style += "left:0;top:0;width:" + QVDocxVML::fixed0(std::max(1.0, info.displayWidth * 20)) +
                 ";height:" + QVDocxVML::fixed0(std::max(1.0, info.displayHeight * 20)) + ";";
    } else {
        style += "margin-left:" + QVDocxVML::fixed2(info.displayX) + "pt;";
        style += "margin-top:" + QVDocxVML::fixed2(info.displayY) + "pt;";
        style += box;
    }
    // Rotation and flip go on the shape in both cases, so a grouped picture turns and flips inside
    // a group that does not.
    if (info.rotation != 0)
        style += "rotation:" + QVDocxVML::fixed0(info.rotation) + ";";
    if (info.flipY)
        style += "flip:y;";
    // Outside a group the shape itself carries the z-index and the page-relative placement; in a
    // group the group carries them.
    if (!inGroup_) {
        style += zIndex;
        style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page";
    }
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "shape");
    w.writeAttribute("id", QVDocxVML::nextShapeID());
    w.writeAttribute("type", QVDocxVML::typeReference(QVDocxVMLShapeType::PictureFrame));
    w.writeAttribute("style", style);
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "imagedata");
    w.writeAttributeWithNamespace(QVDocxVML::ns_r(), "id", runImageID_);
    w.writeAttributeWithNamespace(QVDocxVML::ns_o(), "title",
                                  runImageTitle_.empty() ? "Untitled" : runImageTitle_);
    // A cropped picture: the fractions of the image cut off each side, in
    // VML's 1/65536 units (as Word writes them).
    for (const auto& [name, fraction] :
         {std::pair{"croptop", info.cropTop}, std::pair{"cropleft", info.cropLeft},
          std::pair{"cropbottom", info.cropBottom}, std::pair{"cropright", info.cropRight}}) {
        // Each fraction is clamped to [0, 1] and rounded: a cropTop of 0.25 gives 16384, written
        // "16384f". A zero fraction is left out.
        const double units = std::nearbyint(std::clamp(fraction, 0.0, 1.0) * 65536.0);
        if (units > 0)
            w.writeAttribute(name, platform::formatInteger(static_cast<long long>(units)) + "f");
    }
    w.writeEndElement();
    // The fill element is written only for a picture that is less than fully opaque.
    if (info.opacity < 1.0f) {
        w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "fill");
        w.writeAttribute("opacity", QVDocxVML::opacityText(info.opacity));
        w.writeEndElement();
    }
    w.writeEndElement();
    // For a grouped picture, the wrap goes after the shape and inside the group; the second end
    // element closes the group before the w:pict is closed.
    if (inGroup_) {
        w.writeStartElementWithNamespace(QVDocxVML::ns_w10(), "wrap");
        w.writeAttribute("type", "none");
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}
