/*
 * Writes two kinds of floating VML shape inside a w:r holding a w:pict. One is a text box whose
 * content is the paragraphs it owns; the other is a shape whose text is drawn along a text path
 * fitted to the shape. Each writer first ensures the shape type is written, then writes a v:shape
 * with a fresh id that refers to that type. The shape carries an absolute, page-relative position
 * in its style, fill and stroke attributes, its content, and a w10:wrap anchored to the page. Both
 * displayRect methods give the area a shape covers, and the text box takes its margins from it.
 */
#include "docx/QVDocxRunTextBox.h"

#include "docx/QVDocxUtilities.h"
#include "docx/QVDocxVML.h"
#include "platform/NumberFormat.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Formats the z order as a 32-bit integer for the shape's style.
std::string zIndex(int64_t z) {
    return "z-index:" + platform::formatInteger(static_cast<int32_t>(z));
}

void wrapAnchoredToPage(XMLFileWriter& w) {
    w.writeStartElementWithNamespace(QVDocxVML::ns_w10(), "wrap");
    w.writeAttribute("anchorx", "page");
    w.writeAttribute("anchory", "page");
    w.writeEndElement();
}

} // namespace

platform::Rect QVDocxRunTextBox::displayRect() const {
    const QVDocxTextBoxInfo& f = pictInfo_;
    // For level text, the anchor is already the box's top-left corner.
    if (f.rotation == 0)
        return {{f.displayX, f.displayY}, {f.displayWidth, f.displayHeight}};
    // A turned box is anchored at its first glyph's top-left corner. At 90 the box extends left of
    // the anchor, so anchor x 300 with width 20 gives 280. Any other turn (270) extends it upward,
    // so anchor y 500 with height 100 gives 400.
    const double x = f.rotation == 90 ? f.displayX - f.displayWidth : f.displayX;
    const double y = f.rotation == 90 ? f.displayY : f.displayY - f.displayHeight;
    return {{x, y}, {f.displayWidth, f.displayHeight}};
}

void QVDocxRunTextBox::writeWithXMLWriter(XMLFileWriter& w) const {
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w);
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "pict");
    _writeTextBox(w);
    w.writeEndElement();
    w.writeEndElement();
}

void QVDocxRunTextBox::_writeTextBox(XMLFileWriter& w) const {
    const QVDocxTextBoxInfo& f = pictInfo_;
    QVDocxVML::writeShapeTypeIfNeed(w, QVDocxVMLShapeType::TextBox);
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "shape");
    w.writeAttribute("id", QVDocxVML::nextShapeID());
    w.writeAttribute("type", QVDocxVML::typeReference(QVDocxVMLShapeType::TextBox));
    // The margins come from the shifted rectangle, while width and height come straight from the
    // record. All four are written as whole points.
    const platform::Rect box = displayRect();
    std::string style = "position:absolute;left:0;text-align:left;";
    style += "margin-left:" + QVDocxVML::fixed0(box.origin.x) + "pt;";
    style += "margin-top:" + QVDocxVML::fixed0(box.origin.y) + "pt;";
    style += "width:" + QVDocxVML::fixed0(f.displayWidth) + "pt;";
    style += "height:" + QVDocxVML::fixed0(f.displayHeight) + "pt;";
    style += zIndex(pictZIndex()) + ";";
    style += "mso-wrap-style:square;";
    // The wrap distances are the record's text box margins, in whole points.
    style += "mso-wrap-distance-left:" + QVDocxVML::fixed0(f.textBoxMargin.left) + "pt;";
    style += "mso-wrap-distance-top:" + QVDocxVML::fixed0(f.textBoxMargin.top) + "pt;";
    style += "mso-wrap-distance-right:" + QVDocxVML::fixed0(f.textBoxMargin.right) + "pt;";
    style += "mso-wrap-distance-bottom:" + QVDocxVML::fixed0(f.textBoxMargin.bottom) + "pt;";
    style += "mso-position-horizontal:absolute;mso-position-horizontal-relative:page;";
    style += "mso-position-vertical:absolute;mso-position-vertical-relative:page;";
    style += "v-text-anchor:top";
    w.writeAttribute("style", style);
    // fillcolor is written only for a filled shape that has a colour; otherwise the attribute is
    // left out.
    w.writeAttribute("filled", f.filled ? "t" : "f");
    if (f.filled && f.fillcolor)
        w.writeAttribute("fillcolor", QVDocxVML::colorString(*f.fillcolor));
    w.writeAttribute("stroked", f.stroked ? "t" : "f");
    if (f.stroked) {
        w.writeAttribute("strokeweight", QVDocxVML::fixed0(f.strokeweight) + "pt");
        if (f.strokecolor)
            w.writeAttribute("strokecolor", QVDocxVML::colorString(*f.strokecolor));
    }
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "textbox");
    // Vertical flow alone turns the text clockwise with lines from right to
    // left; the bottom-to-top alternative turns it the other way. Level text
    // keeps the usual flow.
    if (f.rotation != 0)
        w.writeAttribute("style", f.rotation == 90
                                      ? "layout-flow:vertical"
                                      : "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top");
    // Zero insets put the text right at the box's edges.
    w.writeAttribute("inset", "0pt,0pt,0pt,0pt");
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "txbxContent");
    for (const auto& p : paragraphArray_)
        p->writeWithXMLWriter(w);
    // With no paragraphs a default one is written, so the box content is never empty.
    if (paragraphArray_.empty())
        QVDocxParagraph().writeWithXMLWriter(w);
    w.writeEndElement();
    w.writeEndElement();
    wrapAnchoredToPage(w);
    w.writeEndElement();
}

platform::Rect QVDocxRunTextPath::displayRect() const {
    const QVDocxTextPathInfo& f = pictInfo_;
    // A negative width or height is taken by its size.
    const double w = std::fabs(f.displayWidth), h = std::fabs(f.displayHeight);
    const double cx = f.displayX + w / 2, cy = f.displayY + h / 2;
    const double a = f.rotation * M_PI / 180.0;
    // ex and ey are the half width and half height of the axis-aligned box around the w by h
    // frame, turned about its centre by rotation degrees. Example: width 100 and height 20 at 90
    // degrees give ex 10 and ey 50, a 20 by 100 box around the same centre.
    const double ex = std::fabs(std::cos(a)) * w / 2 + std::fabs(std::sin(a)) * h / 2;
    const double ey = std::fabs(std::sin(a)) * w / 2 + std::fabs(std::cos(a)) * h / 2;
    return {{cx - ex, cy - ey}, {2 * ex, 2 * ey}};
}

void QVDocxRunTextPath::writeWithXMLWriter(XMLFileWriter& w) const {
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "r");
    QVDocxUtilities::WriteRProperty(rProperty(), w);
    w.writeStartElementWithNamespace(QVDocxVML::ns_w(), "pict");
    _writeTextPath(w);
    w.writeEndElement();
    w.writeEndElement();
}

void QVDocxRunTextPath::_writeTextPath(XMLFileWriter& w) const {
    const QVDocxTextPathInfo& f = pictInfo_;
    QVDocxVML::writeShapeTypeIfNeed(w, QVDocxVMLShapeType::TextPlain);
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "shape");
    w.writeAttribute("id", QVDocxVML::nextShapeID());
    w.writeAttribute("type", QVDocxVML::typeReference(QVDocxVMLShapeType::TextPlain));
    // Unlike the text box, this style keeps two decimals and places the frame at the record's
    // anchor, not at displayRect's corner. The turn goes in as rotation only when nonzero, and a
    // mirror goes in as flip:y.
    std::string style = "position:absolute;left:0.00;text-align:left;";
    style += "margin-left:" + QVDocxVML::fixed2(f.displayX) + "pt;";
    style += "margin-top:" + QVDocxVML::fixed2(f.displayY) + "pt;";
    style += "width:" + QVDocxVML::fixed2(std::fabs(f.displayWidth)) + "pt;";
    style += "height:" + QVDocxVML::fixed2(std::fabs(f.displayHeight)) + "pt;";
    style += "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;";
    if (f.rotation != 0)
        style += "rotation:" + QVDocxVML::fixed0(f.rotation) + ";";
    if (f.flipY)
        style += "flip:y;";
    style += zIndex(pictZIndex());
    w.writeAttribute("style", style);
    w.writeAttribute("filled", f.filled ? "t" : "f");
    if (f.filled && f.fillcolor)
        w.writeAttribute("fillcolor", QVDocxVML::colorString(*f.fillcolor));
    w.writeAttribute("stroked", f.stroked ? "t" : "f");
    if (f.stroked) {
        w.writeAttribute("strokeweight", QVDocxVML::fixed0(f.strokeweight) + "pt");
        if (f.strokecolor)
            w.writeAttribute("strokecolor", QVDocxVML::colorString(*f.strokecolor));
    }
    // Every text path shape gets an o:extrusion with v:ext="view" and autorotationcenter="t".
    w.writeStartElementWithNamespace(QVDocxVML::ns_o(), "extrusion");
    w.writeAttributeWithNamespace(QVDocxVML::ns_v(), "ext", "view");
    w.writeAttribute("autorotationcenter", "t");
    w.writeEndElement();
    // The text path is switched on and fitted to the shape, with a font style built from the run
    // properties and the run's text as its string.
    w.writeStartElementWithNamespace(QVDocxVML::ns_v(), "textpath");
    w.writeAttribute("on", "t");
    w.writeAttribute("fitshape", "t");
    w.writeAttribute("style", QVDocxUtilities::TextPathStyleForRProperty(rProperty()));
    w.writeAttribute("string", runText_);
    w.writeEndElement();
    wrapAnchoredToPage(w);
    w.writeEndElement();
}
