/*
 * Writes one run as a:r: its a:rPr, then its UTF-16 text inside a:t. The properties go to a
 * per-thread `XMLMarkupRecord` together with a callback that writes them through
 * `writeRunProperties`. That function emits the size, face flags, fill (none for invisible text)
 * and the latin and cs fonts.
 */
#include "pptx/QVPPTXRun.h"

#include "pptx/QVPPTXUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"
#include "writer/XMLMarkupRecord.h"

#include <algorithm>

// Starting from the default properties gives a run that is never set a language, colour and font.
QVPPTXRun::QVPPTXRun() : rProperty_(QVPPTXUtilities::defaultRunProperty()) {}

namespace {
void writeFont(XMLFileWriter& w, std::string_view name, const QVPPTX_RunPr_Font& f) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, name);
    // typeface is always written, empty when missing. pitchFamily and charset are written only
    // when present.
    w.writeAttribute("typeface", f.typeface.value_or(""));
    if (f.pitchFamily)
        w.writeAttribute("pitchFamily", *f.pitchFamily);
    if (f.charset)
        w.writeAttribute("charset", *f.charset);
    w.writeEndElement();
}

void writeRunProperties(XMLFileWriter& w, const QVPPTX_RunPr& p);
} // namespace

void QVPPTXRun::writeRunWithXMLWriter(XMLFileWriter& w) const {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTX_RunPr& p = rProperty_;
    w.writeStartElementWithNamespace(a, "r");
    // thread_local gives each writing thread its own record, so threads do not share it.
    thread_local XMLMarkupRecord<QVPPTX_RunPr> record;
    record.write(w, p, [&] { writeRunProperties(w, p); });
    w.writeStartElementWithNamespace(a, "t");
    w.writeCharacters(std::u16string_view(text_));
    w.writeEndElementWithNamespace(a, "t");
    w.writeEndElement(); // r
}

namespace {

void writeRunProperties(XMLFileWriter& w, const QVPPTX_RunPr& p) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "rPr");
    if (p.lang)
        w.writeAttribute("lang", *p.lang);
    if (p.altLang)
        w.writeAttribute("altLang", *p.altLang);
    // Hundredths of a point; DrawingML holds 1 to 4000 pt.
    w.writeAttribute("sz", QVPPTXUtilities::roundedInteger(
                               std::clamp(static_cast<float>(100.0f * p.sz), 100.0f, 400000.0f)));
    if (p.b)
        w.writeAttribute("b", "1");
    if (p.i)
        w.writeAttribute("i", "1");
    // dirty and smtClean are always written, as 0 or 1.
    w.writeAttribute("dirty", p.dirty ? "1" : "0");
    w.writeAttribute("smtClean", p.smtClean ? "1" : "0");
    // Invisible text (a scan's text layer) keeps its place and stays
    // selectable and searchable, but paints nothing over the scan.
    if (p.invisible) {
        w.writeStartElementWithNamespace(a, "noFill");
        w.writeEndElement();
    } else {
        w.writeStartElementWithNamespace(a, "solidFill");
        // Without `rgbColor` the solidFill stays empty. Every '#' is removed, so "#FF0000" becomes
        // "FF0000".
        if (p.rgbColor) {
            std::string hex = *p.rgbColor;
            hex.erase(std::remove(hex.begin(), hex.end(), '#'), hex.end());
            w.writeStartElementWithNamespace(a, "srgbClr");
            w.writeAttribute("val", hex);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // latin comes before cs, the order a:rPr expects.
    writeFont(w, "latin", p.latin);
    writeFont(w, "cs", p.cs);
    w.writeEndElement(); // rPr
}

} // namespace
