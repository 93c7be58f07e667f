#include "pptx/QVPPTXFreeform.h"

#include "platform/NumberFormat.h"
#include "pptx/QVPPTXUtilities.h"
#include "writer/QVHexColor.h"
#include "writer/QVOpenXMLNameSpace.h"
#include "writer/XMLFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

std::string QVPPTXFreeformInfo::fillcolorString() const {
    return QVHexColor::hexStringFromRGBValue(filled ? fillcolor : 0xffffff);
}

std::string QVPPTXFreeformInfo::strokecolorString() const {
    return QVHexColor::hexStringFromRGBValue(stroked ? strokecolor : 0xffffff);
}

std::optional<std::string> QVPPTXFreeformInfo::lineCapString() const {
    switch (lineCap) {
    case 0:
        return "flat";
    case 1:
        return "rnd";
    case 2:
        return "sq";
    default:
        return std::nullopt;
    }
}

bool QVPPTXFreeformInfo::paintsAlike(const QVPPTXFreeformInfo& a, const QVPPTXFreeformInfo& b) {
    return a.filled == b.filled && a.stroked == b.stroked && a.fillcolor == b.fillcolor &&
           a.strokecolor == b.strokecolor && a.fillAlphaValue == b.fillAlphaValue &&
           a.strokeAlphaValue == b.strokeAlphaValue && a.strokeweight == b.strokeweight &&
           a.strokeDashPattern == b.strokeDashPattern && a.strokeDashPhase == b.strokeDashPhase &&
           a.lineCap == b.lineCap && a.lineJoin == b.lineJoin;
}

bool QVPPTXFreeformInfo::paintsOpaque(const QVPPTXFreeformInfo& info) {
    return (info.filled || info.stroked) && (!info.filled || info.fillAlphaValue >= 1) &&
           (!info.stroked || info.strokeAlphaValue >= 1);
}

std::vector<QVPPTXPathElement> QVPPTXFreeform::pointsWithCGPath(const platform::Path& path) {
    std::vector<QVPPTXPathElement> out;
    out.reserve(path.elements().size());
    for (const platform::PathElement& e : path.elements()) {
        QVPPTXPathElement element;
        element.type = static_cast<int32_t>(e.type);
        const int n = platform::pointCountOf(e.type);
        element.points.assign(e.points, e.points + n);
        out.push_back(std::move(element));
    }
    return out;
}

namespace {

using U = QVPPTXUtilities;

void empty(XMLFileWriter& w, std::string_view name) {
    w.writeStartElementWithNamespace(QVOpenXMLNameSpace::nameSpace_a(), name);
    w.writeEndElement();
}

void solidFill(XMLFileWriter& w, const std::string& hex, float alpha) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "solidFill");
    w.writeStartElementWithNamespace(a, "srgbClr");
    w.writeAttribute("val", hex);
    w.writeStartElementWithNamespace(a, "alpha");
    w.writeAttribute("val", U::roundedInteger(std::clamp(alpha * 100000.0f, 0.0f, 100000.0f)));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

/// A length as EMU of at least 1: a path box without width (a vertical line)
/// would make the geometry's scale 0/0.
std::string extent(double points) {
    return U::emu(std::max(points, 1.0 / U::kEMUPerPoint));
}

} // namespace

void QVPPTXFreeform::write_nvSpPr(XMLFileWriter& w, uint32_t shapeId) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    w.writeStartElementWithNamespace(p, "nvSpPr");
    w.writeStartElementWithNamespace(p, "cNvPr");
    w.writeAttribute("id", platform::formatInteger(shapeId));
    w.writeAttribute("name", "Freeform " + platform::formatInteger(shapeId - 1));
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "cNvSpPr");
    w.writeEndElement();
    w.writeStartElementWithNamespace(p, "nvPr");
    w.writeEndElement();
    w.writeEndElement();
}

void QVPPTXFreeform::write_spPr(XMLFileWriter& w) {
    const auto p = QVOpenXMLNameSpace::nameSpace_p();
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const QVPPTXFreeformInfo info = spInfo_ ? *spInfo_ : QVPPTXFreeformInfo();
    w.writeStartElementWithNamespace(p, "spPr");
    w.writeStartElementWithNamespace(a, "xfrm");
    w.writeStartElementWithNamespace(a, "off");
    w.writeAttribute("x", U::emu(info.displayX));
    w.writeAttribute("y", U::emu(info.displayY));
    w.writeEndElement();
    w.writeStartElementWithNamespace(a, "ext");
    w.writeAttribute("cx", extent(info.displayWidth));
    w.writeAttribute("cy", extent(info.displayHeight));
    w.writeEndElement();
    w.writeEndElement(); // xfrm
    write_SpPr_custGeom(w, info);
    solidFill(w, info.fillcolorString(), info.fillAlpha());
    write_ln(w, info);
    w.writeEndElement(); // spPr
}

void QVPPTXFreeform::write_ln(XMLFileWriter& w, const QVPPTXFreeformInfo& info) {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    w.writeStartElementWithNamespace(a, "ln");
    // The schema's line widths run from 0 to 20116800 EMU (1584 pt).
    w.writeAttribute("w", U::emu(std::clamp(info.strokeweight, 0.0, 1584.0)));
    if (auto cap = info.lineCapString())
        w.writeAttribute("cap", *cap);
    solidFill(w, info.strokecolorString(), info.strokeAlpha());

    const std::vector<double> dashes = info.strokeDashPattern.value_or(std::vector<double>());
    // Entries that are not lengths, or only zeros, make no pattern: the PDF
    // reader draws such a line solid.
    bool usable = !dashes.empty();
    double total = 0;
    for (double d : dashes) {
        usable = usable && std::isfinite(d) && d >= 0;
        total += usable ? d : 0;
    }
    if (!usable || total <= 0) {
        w.writeStartElementWithNamespace(a, "prstDash");
        w.writeAttribute("val", "solid");
        w.writeEndElement();
    } else if (dashes.size() == 6) {
        w.writeStartElementWithNamespace(a, "prstDash");
        w.writeAttribute("val", "lgDashDotDot");
        w.writeEndElement();
    } else if (dashes.size() == 2) {
        w.writeStartElementWithNamespace(a, "prstDash");
        w.writeAttribute("val", "dash");
        w.writeEndElement();
    } else {
        // An odd count repeats, so dashes and gaps keep alternating as on the
        // page. Lengths are thousandths of a percent of the line width.
        std::vector<double> pairs = dashes;
        if (pairs.size() % 2)
            pairs.insert(pairs.end(), dashes.begin(), dashes.end());
        auto percent = [](double v) {
            return U::roundedInteger(
                std::clamp(v * 100000.0, 0.0, double(std::numeric_limits<int32_t>::max())));
        };
        w.writeStartElementWithNamespace(a, "custDash");
        for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
            w.writeStartElementWithNamespace(a, "ds");
            w.writeAttribute("d", percent(pairs[k]));
            w.writeAttribute("sp", percent(pairs[k + 1]));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    empty(w, info.lineJoin == 1 ? "round" : info.lineJoin == 2 ? "bevel" : "miter");
    w.writeEndElement(); // ln
}

void QVPPTXFreeform::write_SpPr_custGeom(XMLFileWriter& w, const QVPPTXFreeformInfo& info) {
    const std::string W = extent(info.displayWidth), H = extent(info.displayHeight);
    const platform::Point O = info.displayOrigin();
    // A drawing repeated on page after page (a frame, a letterhead) makes
    // the same geometry each time: it is made once and written again.
    if (runCGPath_.elements().size() < kLeastRepeatedElements) {
        writeCustGeom(w, W, H, O);
        return;
    }
    std::string key;
    key.reserve(W.size() + H.size() + 32 + runCGPath_.elements().size() * 52);
    auto putDouble = [&key](double v) {
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        key.append(bytes, sizeof v);
    };
    key.append(W).push_back('\0');
    key.append(H).push_back('\0');
    putDouble(O.x);
    putDouble(O.y);
    for (const platform::PathElement& e : runCGPath_.elements()) {
        key.push_back(static_cast<char>(e.type));
        for (int k = 0; k < platform::pointCountOf(e.type); ++k) {
            putDouble(e.points[k].x);
            putDouble(e.points[k].y);
        }
    }
    w.writeRepeatedMarkup(key, [&](XMLFileWriter& writer) { writeCustGeom(writer, W, H, O); });
}

void QVPPTXFreeform::writeCustGeom(XMLFileWriter& w, const std::string& W, const std::string& H,
                                   const platform::Point& O) const {
    const auto a = QVOpenXMLNameSpace::nameSpace_a();
    const std::vector<QVPPTXPathElement> elements = pointsWithCGPath(runCGPath_);

    // A drawing's every point is named by two guides, a connection site and
    // the path: thousands of elements a slide. Their numbers are written
    // once each into one buffer and the elements go out in one call each.
    std::string numbers;
    std::vector<std::pair<size_t, size_t>> spans; // offset, length in `numbers`
    auto put = [&](long long v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        spans.emplace_back(numbers.size(), static_cast<size_t>(r.ptr - buf));
        numbers.append(buf, r.ptr);
    };
    size_t points = 0;
    for (const QVPPTXPathElement& e : elements)
        points += e.points.size();
    numbers.reserve(points * 16 + elements.size() * 4);
    spans.reserve(points * 2 + elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        put(static_cast<long long>(i));
        for (const platform::Point& pt : elements[i].points) {
            put(U::roundedWhole((pt.x - O.x) * U::kEMUPerPoint));
            put(U::roundedWhole((pt.y - O.y) * U::kEMUPerPoint));
        }
    }
    auto text = [&](size_t k) {
        return std::string_view(numbers).substr(spans[k].first, spans[k].second);
    };
    // Where element i's numbers start in `spans`: its index, then x and y of each point.
    std::vector<size_t> first(elements.size());
    for (size_t i = 0, k = 0; i < elements.size(); ++i) {
        first[i] = k;
        k += 1 + 2 * elements[i].points.size();
    }

    std::string name, formula;
    w.writeStartElementWithNamespace(a, "custGeom");
    empty(w, "avLst");
    w.writeStartElementWithNamespace(a, "gdLst");
    for (size_t i = 0; i < elements.size(); ++i) {
        const size_t n = elements[i].points.size();
        if (n == 0)
            continue;
        const std::string_view index = text(first[i]);
        const size_t last = first[i] + 1 + 2 * (n - 1);
        for (int axis = 0; axis < 2; ++axis) {
            name.assign(axis == 0 ? "connsiteX" : "connsiteY").append(index);
            formula.assign("*/ ").append(text(last + axis)).append(axis == 0 ? " w " : " h ");
            formula.append(axis == 0 ? W : H);
            w.writeEmptyElementWithAttributes(a, "gd", {{"name", name}, {"fmla", formula}});
        }
    }
    w.writeEndElement(); // gdLst
    empty(w, "ahLst");
    w.writeStartElementWithNamespace(a, "cxnLst");
    std::string siteX, siteY;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].points.empty())
            continue;
        const std::string_view index = text(first[i]);
        w.writeStartElementWithNamespace(a, "cxn");
        w.writeAttribute("ang", index);
        siteX.assign("connsiteX").append(index);
        siteY.assign("connsiteY").append(index);
        w.writeEmptyElementWithAttributes(a, "pos", {{"x", siteX}, {"y", siteY}});
        w.writeEndElement();
    }
    w.writeEndElement(); // cxnLst
    w.writeEmptyElementWithAttributes(a, "rect", {{"l", "l"}, {"t", "t"}, {"r", "r"}, {"b", "b"}});
    w.writeStartElementWithNamespace(a, "pathLst");
    w.writeStartElementWithNamespace(a, "path");
    w.writeAttribute("w", W);
    w.writeAttribute("h", H);
    static const char* const kCommands[] = {"moveTo", "lnTo", "quadBezTo", "cubicBezTo"};
    for (size_t i = 0; i < elements.size(); ++i) {
        const QVPPTXPathElement& e = elements[i];
        if (e.type == 4) {
            // Every subpath closes where the page closes it.
            w.writeEmptyElementWithAttributes(a, "close", {});
            continue;
        }
        if (e.type < 0 || e.type > 3 || e.points.empty())
            continue;
        w.writeStartElementWithNamespace(a, kCommands[e.type]);
        for (size_t p = 0; p < e.points.size(); ++p) {
            const size_t k = first[i] + 1 + 2 * p;
            w.writeEmptyElementWithAttributes(a, "pt", {{"x", text(k)}, {"y", text(k + 1)}});
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // path
    w.writeEndElement(); // pathLst
    w.writeEndElement(); // custGeom
}
