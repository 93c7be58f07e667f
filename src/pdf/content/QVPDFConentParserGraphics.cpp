// Colour, line style, graphics-state dictionaries, the CTM, save and restore.
#include "pdf/colour/QVPDFDeviceCMYKColorSpace.h"
#include "pdf/colour/QVPDFDeviceGrayColorSpace.h"
#include "pdf/colour/QVPDFDeviceRGBColorSpace.h"
#include "pdf/content/QVPDFConentParserOperators.h"
#include "pdf/shading/QVPDFShading.h"

using platform::PdfScanner;
using O = QVPDFConentParser::Operators;

namespace {

// CS/cs: a named space of the resources, else one the object itself names.
void setColorSpace(PdfScanner& s, void* info, bool stroke) {
    // CS/cs take one operand, a name or a direct object, and the lookup falls back to the object
    // itself whenever the resources name no such space.
    QVPDFConentParser& p = O::parser(info);
    platform::PdfObject object;
    if (!s.popObject(object))
        return;
    std::shared_ptr<const QVPDFColorSpace> space;
    if (auto name = object.name())
        space = p.colorSpaceCollection().colorSpaceNamed(*name);
    if (!space)
        space = QVPDFColorSpace::colorSpaceWithObject(object);
    QVPDFRenderState* st = p.currentRenderingState();
    // When neither lookup yields a space, or there is no state, nothing changes: the current space
    // and colour stay as they were.
    if (!space || !st)
        return;
    // The default colour is read before `space` is moved into the state, because the moved-from
    // pointer is empty afterwards.
    QVPDFColor color = space->getDefaultColor();
    if (stroke) {
        st->setStrokeColorSpace(std::move(space));
        st->setStrokeColor(color);
    } else {
        st->setFillColorSpace(std::move(space));
        st->setFillColor(color);
    }
}

// G/g, RG/rg, K/k: a device space with the operands as its colour.
void setDeviceColor(PdfScanner& s, void* info, bool stroke, int n,
                    const std::shared_ptr<const QVPDFColorSpace>& space) {
    // Sized for the widest caller, CMYK with n = 4; the callers below pass only 1, 3 or 4.
    double v[4];
    // Any bad operand (not a number, NaN, or beyond the real range) drops the whole operator and
    // leaves the state untouched.
    if (!O::popReals(s, v, n))
        return;
    QVPDFRenderState* st = O::parser(info).currentRenderingState();
    if (!st)
        return;
    QVPDFColor color;
    for (int i = 0; i < n; ++i)
        color.c[static_cast<size_t>(i)] = QVPDF_ColorComponentFromOperand(v[i]);
    // A device operator sets space and colour together and clears the pattern, so later paths use
    // this colour rather than a pattern chosen earlier.
    if (stroke) {
        st->setStrokeColorSpace(space);
        st->setStrokeColor(color);
        st->setStrokePattern(nullptr);
    } else {
        st->setFillColorSpace(space);
        st->setFillColor(color);
        st->setFillPattern(nullptr);
    }
}

// SC/sc, SCN/scn: as many operands as the current space has components.
void setColor(PdfScanner& s, void* info, bool stroke, bool allowPatternName) {
    QVPDFRenderState* st = O::parser(info).currentRenderingState();
    if (!st)
        return;
    const auto& space = stroke ? st->strokeColorSpace() : st->fillColorSpace();
    if (!space)
        return;
    // Patterns are not painted: a colour in a pattern space changes nothing
    // of the colour. A shading pattern's mean colour is kept beside it for
    // the outputs that paint a path with it instead of leaving it out.
    if (allowPatternName && space->getMode() == QVPDFColorSpace::kPattern) {
        std::string name;
        std::optional<QVPDFRGB> mean;
        // If the operand is not a name, `mean` stays empty and the stored pattern colour is
        // cleared rather than left stale.
        if (s.popName(name))
            mean = O::patternMeanRGB(O::parser(info), name);
        if (stroke)
            st->setStrokePatternRGB(mean);
        else
            st->setFillPatternRGB(mean);
        return;
    }
    // SC/sc in a pattern space also reach this point and pop numbers. The clamp keeps `v` from
    // overrunning when a space reports more components than QVPDFColor holds. For a 3-component
    // space, the top operand goes to v[2].
    int n = std::clamp(space->getNComps(), 0, QVPDFColor::kMaxComponents);
    double v[QVPDFColor::kMaxComponents];
    if (!O::popReals(s, v, n))
        return;
    QVPDFColor color;
    for (int i = 0; i < n; ++i)
        color.c[static_cast<size_t>(i)] = QVPDF_ColorComponentFromOperand(v[i]);
    if (stroke) {
        st->setStrokeColor(color);
        st->setStrokePattern(nullptr);
    } else {
        st->setFillColor(color);
        st->setFillPattern(nullptr);
    }
}

} // namespace

std::optional<QVPDFRGB> O::patternMeanRGB(QVPDFConentParser& p, const std::string& name) {
    if (!p.resources())
        return std::nullopt;
    auto patterns = p.resources()->getDictionary("Pattern");
    if (!patterns)
        return std::nullopt;
    const platform::PdfObject pattern = patterns->get(name);
    // Only shading patterns (type 2) have a mean. A missing /PatternType counts as 0 and gives
    // none.
    if (pattern.getInteger("PatternType").value_or(0) != 2)
        return std::nullopt;
    const platform::PdfObjectId id = pattern.objectId();
    // A direct pattern object has no object key to cache under, and neither does content without a
    // page context, so the mean is computed on every call.
    if (!id.isIndirect() || !p.page_)
        return QVPDFShading::meanRGBOfObject(pattern.get("Shading"));
    // The first request inserts an empty entry and fills it once. Later requests return the cached
    // value, even when that value is none.
    auto [known, added] = p.page_->patternMeans.try_emplace(id.key());
    if (added)
        known->second = QVPDFShading::meanRGBOfObject(pattern.get("Shading"));
    return known->second;
}

void O::CS(PdfScanner& s, void* info) {
    setColorSpace(s, info, true);
}
void O::cs(PdfScanner& s, void* info) {
    setColorSpace(s, info, false);
}
void O::G(PdfScanner& s, void* info) {
    setDeviceColor(s, info, true, 1, QVPDFDeviceGrayColorSpace::shared());
}
void O::g(PdfScanner& s, void* info) {
    setDeviceColor(s, info, false, 1, QVPDFDeviceGrayColorSpace::shared());
}
void O::RG(PdfScanner& s, void* info) {
    setDeviceColor(s, info, true, 3, QVPDFDeviceRGBColorSpace::shared());
}
void O::rg(PdfScanner& s, void* info) {
    setDeviceColor(s, info, false, 3, QVPDFDeviceRGBColorSpace::shared());
}
void O::K(PdfScanner& s, void* info) {
    setDeviceColor(s, info, true, 4, QVPDFDeviceCMYKColorSpace::shared());
}
void O::k(PdfScanner& s, void* info) {
    setDeviceColor(s, info, false, 4, QVPDFDeviceCMYKColorSpace::shared());
}
void O::SC(PdfScanner& s, void* info) {
    setColor(s, info, true, false);
}
void O::sc(PdfScanner& s, void* info) {
    setColor(s, info, false, false);
}
void O::SCN(PdfScanner& s, void* info) {
    setColor(s, info, true, true);
}
void O::scn(PdfScanner& s, void* info) {
    setColor(s, info, false, true);
}

void O::ri(PdfScanner& s, void*) {
    // The intent operand is consumed and discarded, so rendering intents have no effect here.
    std::string intent;
    (void)s.popName(intent);
}

void O::gs(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    std::string name;
    // Without a name operand, gs changes nothing.
    if (!s.popName(name))
        return;
    auto state = p.extGStateCollection().objectNamed(name);
    if (QVPDFRenderState* st = p.currentRenderingState())
        st->setGraphicState(state.get(), &p.fontCollection());
}

void O::cm(PdfScanner& s, void* info) {
    double m[6];
    if (!popReals(s, m, 6))
        return;
    QVPDFRenderState* st = parser(info).currentRenderingState();
    if (!st)
        return;
    // The new matrix applies first, then the current CTM.
    platform::AffineTransform ctm =
        platform::AffineTransform{m[0], m[1], m[2], m[3], m[4], m[5]}.concat(st->ctm());
    // Each operand is finite, but the product can still overflow. Repeated scales of 1e30 pass the
    // double limit of about 1.8e308 on the eleventh cm. Such a matrix is dropped whole and the
    // previous CTM is kept.
    for (double v : {ctm.a, ctm.b, ctm.c, ctm.d, ctm.tx, ctm.ty})
        if (!std::isfinite(v))
            return;
    st->setCtm(ctm);
}

void O::q(PdfScanner&, void* info) {
    parser(info).saveRenderingState();
}
void O::Q(PdfScanner&, void* info) {
    parser(info).restoreRenderingState();
}

// Shadings are found but not painted.
void O::sh(PdfScanner& s, void* info) {
    std::string name;
    // The shading is only looked up by name; the result is dropped, and nothing is painted or
    // reported.
    if (s.popName(name))
        (void)parser(info).shadingPatternCollection().objectNamed(name);
}

void O::i(PdfScanner& s, void* info) {
    double v;
    if (!popReal(s, v))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setLineFlatness(v);
}

void O::d(PdfScanner& s, void* info) {
    double phase;
    platform::PdfObject array;
    // The phase is popped first because it is the top operand (`[array] phase d`).
    if (!popReal(s, phase) || !s.popArray(array))
        return;
    std::vector<double> dashes;
    dashes.reserve(array.arraySize());
    // Starts at 0, so an unusable first entry becomes 0. For example, [3 /x 5] becomes 3 3 5.
    double previous = 0;
    for (size_t idx = 0; idx < array.arraySize(); ++idx) {
        // An entry that is not a usable number repeats the one before it.
        auto v = array.numberAt(idx);
        // This uses the same bound as popReal: NaN, infinities and values beyond the PDF real
        // range count as unusable.
        if (v && std::isfinite(*v) && std::fabs(*v) <= 3.403e38)
            previous = *v;
        dashes.push_back(previous);
    }
    if (QVPDFRenderState* st = parser(info).currentRenderingState()) {
        // The pattern and phase are set only when both operands were read, so a half-valid d
        // leaves the previous dash unchanged.
        st->setLineDashPattern(std::move(dashes));
        st->setLineDashPhase(phase);
    }
}

void O::w(PdfScanner& s, void* info) {
    double v;
    if (!popReal(s, v))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setLineWidth(v);
}

void O::j(PdfScanner& s, void* info) {
    long long v;
    if (!s.popInteger(v))
        return;
    // The integer operand is clamped into the int32 range before it is narrowed, so a huge value
    // such as 2^40 becomes INT32_MAX instead of wrapping.
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setLineJoinStyle(QVPDF_ClampToInt32(v));
}

void O::J(PdfScanner& s, void* info) {
    long long v;
    if (!s.popInteger(v))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setLineCapStyle(QVPDF_ClampToInt32(v));
}

void O::M(PdfScanner& s, void* info) {
    double v;
    if (!popReal(s, v))
        return;
    if (QVPDFRenderState* st = parser(info).currentRenderingState())
        st->setLineMiterLimit(v);
}
