// Annotations that print: their appearance streams run after the page's
// content, placed on their rectangles, so filled-in form fields, stamps and
// printed notes reach every output as they reach paper. A text or choice
// field whose stored look lacks its value gets the look a viewer draws.
#include "pdf/content/QVPDFConentParserOperators.h"
#include "pdf/content/QVPDFFieldAppearance.h"
#include "pdf/content/QVPDFOptionalContent.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

using platform::AffineTransform;
using platform::PdfObject;
using O = QVPDFConentParser::Operators;

namespace {

// Coordinates beyond this are damage, not a place on any page (the largest
// page is 14,400 units wide); they would only carry overflow downstream.
constexpr double kMaxCoordinate = 1e6;

// Annotations of a page looked at, from the first: the densest forms hold a
// few hundred fields a page, while an index page of tens of thousands of
// links, each an object to parse and keep while the document is open, would
// cost more than the page's content (30,000 links: 60 -> 190 MB, 1.7 -> 4.6 s).
constexpr size_t kMaxAnnotations = 1000;

std::optional<std::array<double, 4>> fourNumbers(const PdfObject& array) {
    if (!array.isArray() || array.arraySize() != 4)
        return std::nullopt;
    std::array<double, 4> v{};
    for (size_t i = 0; i < 4; ++i) {
        auto n = array.numberAt(i);
        if (!n || !std::isfinite(*n) || std::fabs(*n) > kMaxCoordinate)
            return std::nullopt;
        v[i] = *n;
    }
    return v;
}

// The normal appearance: /N itself, or the state /AS names in it. Without
// /AS a single state is taken, as viewers do; otherwise the field is off and
// an off state drawn only when the file gives one.
std::optional<PdfObject> normalAppearance(const PdfObject& annot) {
    auto ap = annot.getDictionary("AP");
    if (!ap)
        return std::nullopt;
    PdfObject n = ap->get("N");
    if (n.isStream())
        return n;
    if (!n.isDictionary())
        return std::nullopt;
    std::string state;
    if (auto as = annot.getName("AS")) {
        state = *as;
    } else {
        const std::vector<std::string> keys = n.keys();
        state = keys.size() == 1 ? keys.front() : "Off";
    }
    PdfObject chosen = n.get(state);
    if (!chosen.isStream())
        return std::nullopt;
    return chosen;
}

// Form space to the page's default user space: the form's box, turned by its
// /Matrix, is scaled and moved onto the annotation's rectangle.
std::optional<AffineTransform> placeOnRect(const std::array<double, 4>& bbox,
                                           const AffineTransform& matrix,
                                           const std::array<double, 4>& rect) {
    const platform::Rect box = matrix.applyToRect(
        platform::Rect{{bbox[0], bbox[1]}, {bbox[2] - bbox[0], bbox[3] - bbox[1]}}.standardized());
    const double x0 = std::min(rect[0], rect[2]), x1 = std::max(rect[0], rect[2]);
    const double y0 = std::min(rect[1], rect[3]), y1 = std::max(rect[1], rect[3]);
    // A box without width (or height) keeps its scale on that axis.
    const double sx = box.size.width > 0 ? (x1 - x0) / box.size.width : 1;
    const double sy = box.size.height > 0 ? (y1 - y0) / box.size.height : 1;
    const AffineTransform onRect{sx, 0, 0, sy, x0 - box.origin.x * sx, y0 - box.origin.y * sy};
    const AffineTransform t = matrix.concat(onRect);
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        if (!std::isfinite(v))
            return std::nullopt;
    return t;
}

std::optional<AffineTransform> appearanceTransform(const PdfObject& form,
                                                   const std::array<double, 4>& rect) {
    const PdfObject dict = form.streamDictionary();
    auto bbox = fourNumbers(dict.get("BBox"));
    if (!bbox)
        return std::nullopt;
    AffineTransform matrix;
    if (PdfObject m = dict.get("Matrix"); m.isArray() && m.arraySize() == 6) {
        double v[6];
        bool sound = true;
        for (size_t i = 0; i < 6; ++i) {
            auto x = m.numberAt(i);
            sound = sound && x && std::isfinite(*x);
            v[i] = x ? *x : 0;
        }
        if (sound)
            matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    return placeOnRect(*bbox, matrix, rect);
}

// A push button: a viewer makes its look anew from its caption when the
// form asks for it, so the stored one may be stale.
bool isPushButton(const PdfObject& annot) {
    constexpr long long kPushButton = 1 << 16;
    return annot.getName("Subtype") == "Widget" && QVPDF_FieldEntry(annot, "FT").name() == "Btn" &&
           (QVPDF_FieldEntry(annot, "Ff").integer().value_or(0) & kPushButton) != 0;
}

} // namespace

void QVPDFConentParser::drawAnnotationAppearances(bool beneath) {
    auto annots = contentDict_.getArray("Annots");
    if (!annots || !annotations_ || !page_ || page_->annotationsStopped)
        return;
    const int pageRotation = annotations_->pageRotation;
    const PdfObject& acroForm = annotations_->acroForm;
    const bool needAppearances = acroForm.getBoolean("NeedAppearances").value_or(false);
    const size_t n = std::min(annots->arraySize(), kMaxAnnotations);
    for (size_t i = 0; i < n; ++i) {
        const PdfObject annot = annots->at(i);
        if (!platform::isPrintedAnnotation(annot))
            continue;
        if ((annot.getName("Subtype") == "Highlight") != beneath)
            continue;
        // An annotation on a layer that is off prints nothing.
        if (optionalContent_ && !optionalContent_->shown(annot.get("OC")))
            continue;
        auto rect = fourNumbers(annot.get("Rect"));
        if (!rect || (*rect)[0] == (*rect)[2] || (*rect)[1] == (*rect)[3])
            continue;
        auto form = normalAppearance(annot);
        if (form && form->streamDictionary().getName("Subtype").value_or("Form") != "Form")
            form.reset();
        // A text or choice field whose stored look lacks its value gets one
        // drawn from the value, as viewers draw it. Asked to make looks anew,
        // a viewer replaces the stored one: an old value is worse than none.
        bool drawsValue = false;
        if (QVPDF_ShowsFieldValue(annot)) {
            const bool showsText = form && QVPDF_AppearanceShowsText(*form);
            drawsValue = needAppearances || !showsText;
            if (needAppearances && showsText)
                form.reset();
        } else if (needAppearances && isPushButton(annot)) {
            form.reset();
        }
        std::optional<AffineTransform> placed;
        if (form)
            placed = appearanceTransform(*form, *rect);
        std::optional<QVPDFFieldLook> look;
        std::optional<AffineTransform> lookPlaced;
        if (drawsValue) {
            look = QVPDF_FieldLook(annot, acroForm, std::fabs((*rect)[2] - (*rect)[0]),
                                   std::fabs((*rect)[3] - (*rect)[1]), fontCache_.get());
            if (look) {
                const std::array<AffineTransform, 4> kTurns = {
                    AffineTransform{1, 0, 0, 1, 0, 0}, AffineTransform{0, 1, -1, 0, 0, 0},
                    AffineTransform{-1, 0, 0, -1, 0, 0}, AffineTransform{0, -1, 1, 0, 0, 0}};
                lookPlaced = placeOnRect({0, 0, look->width, look->height},
                                         kTurns[size_t(look->turn / 90) % 4], *rect);
            }
        }
        if (!placed && !lookPlaced)
            continue;
        // NoRotate (flag 16): the annotation stays upright on a turned page,
        // turned back about its rectangle's upper-left corner.
        const long long flags = annot.getInteger("F").value_or(0);
        const auto upright = [&](AffineTransform ctm) {
            if ((flags & 16) == 0 || pageRotation % 360 == 0)
                return ctm;
            const double left = std::min((*rect)[0], (*rect)[2]);
            const double top = std::max((*rect)[1], (*rect)[3]);
            return ctm.concat(AffineTransform::makeTranslation(-left, -top))
                .concat(AffineTransform::makeRotation(pageRotation * std::numbers::pi / 180.0))
                .concat(AffineTransform::makeTranslation(left, top));
        };
        // Appearances are drawn in the graphics state a page starts with,
        // not in whatever state the page's content ended in.
        const auto startState = [&](const AffineTransform& ctm) {
            auto state = std::make_unique<QVPDFRenderState>();
            state->setCtm(upright(ctm));
            return state;
        };
        try {
            if (placed)
                Operators::runFormStream(*this, *form, startState(*placed));
            if (lookPlaced)
                Operators::runGeneratedForm(*this, look->dictionary, std::move(look->content),
                                            startState(*lookPlaced));
        } catch (const platform::PdfBudgetExceeded&) {
            // The page's own content goes on or is whole; annotations stop.
            page_->annotationsStopped = true;
            return;
        }
    }
}
