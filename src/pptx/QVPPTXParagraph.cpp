#include "pptx/QVPPTXParagraph.h"

#include "platform/NumberFormat.h"
#include "platform/text/VisualLines.h"
#include "pptx/QVPPTXUtilities.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"
#include "writer/XMLMarkupRecord.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
void writeParagraphProperties(XMLFileWriter& w, const QVPPTX_PPr& p, bool rightToLeft = false);
} // namespace

QVPPTXParagraph::QVPPTXParagraph() : pProperty_(QVPPTXUtilities::defaultPProperty()) {}

QVPPTXRun* QVPPTXParagraph::lastRunText() const {
    return textRuns_.empty() ? nullptr : textRuns_.back().get();
}

double QVPPTXParagraph::textWidth() const {
    double sum = 0;
    for (const auto& run : textRuns_)
        sum += run->textWidth();
    return sum;
}

namespace {

/// The runs in reading order (none when they stand so already), and
/// whether the line reads right to left. A paragraph is one line of its box.
std::optional<std::vector<std::shared_ptr<QVPPTXRun>>>
runsInReadingOrder(const std::vector<std::shared_ptr<QVPPTXRun>>& runs, bool& rightToLeft) {
    return platform::runsInReadingOrder(
        runs, [](const std::shared_ptr<QVPPTXRun>& run) { return &run->text(); },
        [](const std::shared_ptr<QVPPTXRun>&) { return 0.0; },
        [](const std::shared_ptr<QVPPTXRun>& run, std::u16string text, bool) {
            auto copy = std::make_shared<QVPPTXRun>(*run);
            if (!run->text().empty())
                copy->setTextWidth(run->textWidth() * double(text.size()) /
                                   double(run->text().size()));
            copy->setText(std::move(text));
            return copy;
        },
        &rightToLeft);
}

} // namespace

bool QVPPTXParagraph::readsRightToLeft() const {
    bool rightToLeft = false;
    runsInReadingOrder(textRuns_, rightToLeft);
    return rightToLeft;
}

void QVPPTXParagraph::writeParagraphWithXMLWriter(XMLFileWriter& w) const {
    if (textRuns_.empty())
        return;
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTX_PPr& p = pProperty_;
    w.writeStartElementWithNamespace(a, "p");
    // Right-to-left text is drawn in visual order; it is written in reading
    // order, the paragraph set right to left where it reads so.
    bool rightToLeft = false;
    const auto reordered = runsInReadingOrder(textRuns_, rightToLeft);
    const auto& runs = reordered ? *reordered : textRuns_;
    if (rightToLeft) {
        writeParagraphProperties(w, p, true);
    } else {
        thread_local XMLMarkupRecord<QVPPTX_PPr> record;
        record.write(w, p, [&] { writeParagraphProperties(w, p); });
    }
    for (const auto& run : runs)
        run->writeRunWithXMLWriter(w);
    w.writeEndElement(); // p
}

namespace {

void writeParagraphProperties(XMLFileWriter& w, const QVPPTX_PPr& p, bool rightToLeft) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "pPr");
    // The schema's text margins run from 0 to 51206400 EMU.
    const float marL = std::clamp(static_cast<float>(12700.0f * p.marL), 0.0f, 51206400.0f);
    if (marL != 0)
        w.writeAttribute("marL", QVPPTXUtilities::roundedInteger(marL));
    if (!p.algn.empty())
        w.writeAttribute("algn", p.algn);
    if (rightToLeft)
        w.writeAttribute("rtl", "1");
    w.writeStartElementWithNamespace(a, "lnSpc");
    w.writeStartElementWithNamespace(a, "spcPts");
    // Hundredths of a point. A spacing of 0 or less would hide the line: at
    // least 1 pt, at most the 1584 pt the schema allows.
    const float spacing = std::isfinite(p.lnSpc) ? std::clamp(p.lnSpc, 1.0f, 1584.0f) : 1.0f;
    w.writeAttribute("val", QVPPTXUtilities::roundedInteger(100.0f * spacing));
    w.writeEndElement();
    w.writeEndElement();
    if (!p.tabStops.empty()) {
        w.writeStartElementWithNamespace(a, "tabLst");
        for (float pos : p.tabStops) {
            w.writeStartElementWithNamespace(a, "tab");
            w.writeAttribute("pos", QVPPTXUtilities::roundedInteger(
                                        std::clamp(12700.0f * pos, 0.0f, 51206400.0f)));
            w.writeAttribute("algn", "l");
            w.writeEndElement();
        }
        w.writeEndElement();
    } else if (p.tabList.pos > 0) {
        w.writeStartElementWithNamespace(a, "tabLst");
        w.writeStartElementWithNamespace(a, "tab");
        w.writeAttribute("pos", platform::formatInteger(12700LL * p.tabList.pos));
        w.writeAttribute("algn", p.tabList.algn);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement(); // pPr
}

} // namespace
