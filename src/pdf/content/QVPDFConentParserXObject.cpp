// XObjects: images are reported, forms run in place on the page's stack.
#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFConentParserOperators.h"
#include "pdf/content/QVPDFOptionalContent.h"
#include "pdf/xobject/QVPDFFormXObject.h"
#include "pdf/xobject/QVPDFImageXObject.h"
#include "pdf/xobject/QVPDFXObjectCollection.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfContentScanner.h"

#include <algorithm>
#include <cmath>
#include <iostream>

using platform::PdfObject;
using platform::PdfScanner;
using O = QVPDFConentParser::Operators;

namespace {

// The colours of an image painted through text, read from its file once,
// when first asked: the mean over a part of the image, each pixel counted by
// its opacity (a stencil mask's file holds its fill colour where it paints).
// Every pixel of a large part is not needed for a mean: rows and columns are
// sampled to about `side` a side.
class ImageColours {
public:
    explicit ImageColours(const QVPDFImageXObject& image) : image_(image) {}

    /// The mean over the part [u0, u1] x [v0, v1] of the image's unit square
    /// (v upward, as the CTM maps it; the whole image is 0, 0, 1, 1); none
    /// when the file cannot be read, the part misses the image or nothing in
    /// it is opaque.
    std::optional<QVPDFRGB> mean(double u0, double v0, double u1, double v1, int side) {
        if (!load())
            return std::nullopt;
        const int w = rgba_->width, h = rgba_->height;
        auto column = [w](double u, bool up) {
            const double x = std::clamp(u, 0.0, 1.0) * w;
            return static_cast<int>(up ? std::ceil(x) : std::floor(x));
        };
        // Row 0 is the image's top, v = 1.
        auto row = [h](double v, bool up) {
            const double y = (1 - std::clamp(v, 0.0, 1.0)) * h;
            return static_cast<int>(up ? std::ceil(y) : std::floor(y));
        };
        if (!(u0 <= u1 && v0 <= v1) || u1 < 0 || u0 > 1 || v1 < 0 || v0 > 1)
            return std::nullopt;
        const int x0 = column(u0, false), x1 = std::max(column(u1, true), x0 + 1);
        const int y0 = row(v1, false), y1 = std::max(row(v0, true), y0 + 1);
        if (x0 >= w || y0 >= h)
            return std::nullopt;
        const int stepX = std::max(1, (std::min(x1, w) - x0) / side);
        const int stepY = std::max(1, (std::min(y1, h) - y0) / side);
        double r = 0, g = 0, b = 0, weight = 0;
        for (int y = y0; y < std::min(y1, h); y += stepY) {
            const uint8_t* line = rgba_->row(y);
            for (int x = x0; x < std::min(x1, w); x += stepX) {
                const uint8_t* px = line + size_t(x) * 4;
                const double a = px[3];
                r += px[0] * a;
                g += px[1] * a;
                b += px[2] * a;
                weight += a;
            }
        }
        if (weight <= 0)
            return std::nullopt;
        auto channel = [weight](double v) { return static_cast<int32_t>(std::lround(v / weight)); };
        return QVPDFRGB{channel(r), channel(g), channel(b)};
    }

private:
    bool load() {
        if (tried_)
            return rgba_.has_value();
        tried_ = true;
        if (!image_.cachedImagePath() || image_.cachedImagePath()->empty())
            return false;
        auto raster = QVPDFUtilities::cgImageWithContentsOfFile(*image_.cachedImagePath());
        if (!raster || !raster->isValid())
            return false;
        rgba_ = raster->converted(platform::RasterImage::Format::RGBA);
        return rgba_->width > 0 && rgba_->height > 0;
    }

    const QVPDFImageXObject& image_;
    std::optional<platform::RasterImage> rgba_;
    bool tried_ = false;
};

// Samples a side for a string's colour (a clip may hold a page of strings)
// and for a whole image's.
constexpr int kSamplesUnderString = 64;
constexpr int kSamplesOfImage = 256;

// The colour a held string takes from an image painted through it at
// `imageCTM`: the image's mean under the string's glyph box (a page-size
// picture white but for a band behind each line shows each line in its
// band's colour), else the whole image's mean, else `fallback`.
QVPDFRGB colourThrough(ImageColours& colours, const platform::AffineTransform& imageCTM,
                       const QVPDFTextClip::Piece& piece, const QVPDFRGB& fallback) {
    if (piece.state) {
        const QVPDFRenderState& s = *piece.state;
        const double size = s.fontSize();
        const double ascent = s.font() ? s.font()->ascent() : 0;
        const double descent = s.font() ? s.font()->descent() : 0;
        // Text space to the image's unit square.
        const platform::AffineTransform toImage =
            s.textMatrix().concat(s.ctm()).concat(imageCTM.invert());
        const platform::AffineTransform glyph = s.glyphTransform();
        const platform::AffineTransform start = glyph.concat(toImage);
        const platform::AffineTransform end =
            glyph
                .concat(platform::AffineTransform::makeTranslation(piece.advance.width,
                                                                   piece.advance.height))
                .concat(toImage);
        const platform::Point corners[4] = {
            start.apply({0, descent * size}), start.apply({0, ascent * size}),
            end.apply({0, descent * size}), end.apply({0, ascent * size})};
        double u0 = corners[0].x, u1 = u0, v0 = corners[0].y, v1 = v0;
        for (const platform::Point& c : corners) {
            u0 = std::min(u0, c.x);
            u1 = std::max(u1, c.x);
            v0 = std::min(v0, c.y);
            v1 = std::max(v1, c.y);
        }
        // A singular image matrix or glyph box gives no numbers.
        if (std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1) &&
            imageCTM.a * imageCTM.d - imageCTM.b * imageCTM.c != 0)
            if (auto under = colours.mean(u0, v0, u1, v1, kSamplesUnderString))
                return *under;
    }
    return colours.mean(0, 0, 1, 1, kSamplesOfImage).value_or(fallback);
}

// Reports the image of that name in `from` (the stream's own collection
// unless the name was found in an invoking stream's), or none. An image is
// written to its file (once per document) right before its first report, in
// the fill colour when it is a stencil mask and with no more pixels than it
// shows where the CTM draws it, unless the delegate keeps nothing of images.
void reportImage(QVPDFConentParser& p, const std::string& name,
                 const QVPDFXObjectCollection& from) {
    std::shared_ptr<QVPDFImageXObject> image;
    if (auto x = from.xObjectWithNamed(name); x && x->getType() == 1) {
        image = std::static_pointer_cast<QVPDFImageXObject>(x);
        QVPDFRenderState* st = p.currentRenderingState();
        if (!p.delegate() || p.delegate()->wantsImageFiles())
            image->extractForPainting(p.contentStream() ? p.contentStream()->document() : nullptr,
                                      st ? st->currentFillRGBColor() : QVPDFRGB{},
                                      st ? QVPDFImageXObject::pixelBoundForCTM(st->ctm())
                                         : std::nullopt);
    }
    QVPDFConentParserDelegate* d = p.delegate();
    if (!d)
        return;
    // An image painted through a text clip shows as the clip's letters.
    if (const QVPDFRenderState* st = p.currentRenderingState();
        image && st && st->textClip() && d->wantsTextClips()) {
        // Its letters are told once; a later picture through them is only left out.
        if (!st->textClip()->settled) {
            ImageColours colours(*image);
            const platform::AffineTransform imageCTM = st->ctm();
            const QVPDFRGB fill = st->currentFillRGBColor();
            O::paintThroughTextClip(p, [&](const QVPDFTextClip::Piece& piece) {
                return colourThrough(colours, imageCTM, piece, fill);
            });
        }
        return;
    }
    d->didScanXObjectImage(p, image);
}

} // namespace

void O::Do(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    settleHeldString(p);
    std::string name;
    if (!s.popName(name))
        return;
    // The stream's own resources first, then, for a form, those of the
    // streams it was invoked from, innermost first (as viewers resolve it);
    // the first that names it decides.
    const QVPDFConentParser* holder = &p;
    PdfObject stream;
    for (; holder; holder = holder->invoker_) {
        if (auto xobjects =
                holder->resources_ ? holder->resources_->getDictionary("XObject") : std::nullopt)
            if (stream = xobjects->get(name); !stream.isNull())
                break;
    }
    if (!holder || !stream.isStream())
        return;
    // An XObject on a layer that is off is not drawn at all.
    if (hidden(p) || (p.page_ && !p.page_->shown(stream.streamDictionary().get("OC"))))
        return;
    auto subtype = stream.streamDictionary().getName("Subtype");
    const QVPDFXObjectCollection& from = holder->xObjectCollection();
    if (subtype == "Image")
        reportImage(p, name, from);
    else if (subtype == "Form")
        runFormXObject(p, name, stream, from);
    else if (subtype == "PS")
        (void)from.xObjectWithNamed(name);
}

void O::EI(PdfScanner& s, void* info) {
    QVPDFConentParser& p = parser(info);
    settleHeldString(p);
    PdfObject image;
    if (!s.popStream(image)) {
        std::cerr << "Couldn't create stream from inline image!\n";
        return;
    }
    // On a layer that is off: read past, not decoded.
    if (hidden(p))
        return;
    if (!image.streamDictionary().isDictionary()) {
        std::cerr << "Couldn't get dict from inline image stream!\n";
        return;
    }
    auto x = std::make_shared<QVPDFImageXObject>(image);
    x->parseImage(image, p.currentColorSpaceDict());
    // Named by a counter per page: two inline images never share a name.
    std::string name = "EI-" + std::to_string(++p.page_->inlineImageCount);
    x->setObjectID(name);
    p.xObjectCollection().addFromDictionary({{name, x}});
    reportImage(p, name, p.xObjectCollection());
}

void O::runFormXObject(QVPDFConentParser& p, const std::string& name, const PdfObject& stream,
                       const QVPDFXObjectCollection& from) {
    PdfObject dict = stream.streamDictionary();
    if (dict.getName("Subtype") != "Form" || p.formDepth_ > kMaxFormDepth)
        return;
    auto x = from.xObjectWithNamed(name);
    if (!x || x->getType() != 2)
        return;
    auto form = std::static_pointer_cast<QVPDFFormXObject>(x);
    QVPDFRenderState* st = p.currentRenderingState();
    if (!st)
        return;
    form->setCtm(st->ctm());
    auto state = std::make_unique<QVPDFRenderState>(*st);
    state->setCtm(form->matrixTransform().concat(st->ctm()));
    // Viewers show of a form only what falls inside its box; a box without
    // area (a producer's placeholder) is taken as no box at all.
    if (const auto& b = form->bbox(); form->hasBBox() && b[2] != b[0] && b[3] != b[1])
        state->enterFormBox(state->ctm().applyToRect({{b[0], b[1]}, {b[2] - b[0], b[3] - b[1]}}));
    // A transparency group is composited as one picture under the opacity
    // in force where it is painted, so the alphas its own dictionaries set
    // are relative to that; any other form's set the alpha itself, as the
    // page's do (a form without a group that sets /ca 1 paints opaque).
    if (auto group = dict.getDictionary("Group"); group && group->getName("S") == "Transparency")
        state->beginForm();
    runFormStream(p, stream, std::move(state));
}

void O::runFormStream(QVPDFConentParser& p, const PdfObject& stream,
                      std::unique_ptr<QVPDFRenderState> state) {
    PageContext& page = *p.page_;
    // A form already running on this invocation path would recurse forever.
    platform::PdfObjectId id = stream.objectId();
    if (id.isIndirect() &&
        std::find(page.activeForms.begin(), page.activeForms.end(), id) != page.activeForms.end())
        return;

    const QVPDFPageBudget& budget = page.budget;
    if (++page.formInvocations > budget.maxFormInvocations)
        throw platform::PdfBudgetExceeded("The page invokes forms more than " +
                                          std::to_string(budget.maxFormInvocations) + " times.");
    // Damage beyond doubt: the form draws nothing, and the user is told.
    if (!stream.predictorRowsFit(budget.maxContentBytes)) {
        page.damagedForms.insert(id.key());
        return;
    }
    bool exceeded = false, broken = false;
    auto content = platform::PdfContentStream::fromStream(
        p.contentStream_ ? p.contentStream_->document() : nullptr, stream,
        budget.maxContentBytes - std::min(page.contentBytes, budget.maxContentBytes), exceeded,
        &broken);
    if (exceeded || !content)
        throw platform::PdfBudgetExceeded(QVPDFConentParser::contentBytesMessage(budget));
    if (broken)
        page.brokenForms.insert(id.key());
    runFormContent(p, stream.streamDictionary(), id, std::move(content), std::move(state));
}

void O::runGeneratedForm(QVPDFConentParser& p, const PdfObject& dict, std::string content,
                         std::unique_ptr<QVPDFRenderState> state) {
    PageContext& page = *p.page_;
    const QVPDFPageBudget& budget = page.budget;
    if (++page.formInvocations > budget.maxFormInvocations)
        throw platform::PdfBudgetExceeded("The page invokes forms more than " +
                                          std::to_string(budget.maxFormInvocations) + " times.");
    if (content.size() >
        budget.maxContentBytes - std::min(page.contentBytes, budget.maxContentBytes))
        throw platform::PdfBudgetExceeded(QVPDFConentParser::contentBytesMessage(budget));
    auto stream = std::make_shared<platform::PdfContentStream>(
        p.contentStream_ ? p.contentStream_->document() : nullptr, std::move(content));
    runFormContent(p, dict, {}, std::move(stream), std::move(state));
}

void O::runFormContent(QVPDFConentParser& p, const PdfObject& dict, platform::PdfObjectId id,
                       std::shared_ptr<platform::PdfContentStream> content,
                       std::unique_ptr<QVPDFRenderState> state) {
    PageContext& page = *p.page_;
    page.contentBytes += content->data().size();

    RenderingStateStack& stack = *p.renderingStateStack();
    const size_t depthBefore = stack.depth();
    stack.saveRenderingState(std::move(state));

    QVPDFConentParser child(dict, std::move(content));
    child.delegate_ = p.delegate_;
    child.renderingStateStack_ = p.renderingStateStack_;
    child.formDepth_ = p.formDepth_ + 1;
    child.fontCache_ = p.fontCache_; // a form's fonts are the document's too
    child.page_ = p.page_;
    child.inheritedCollections_ = p.collections_;
    child.inheritedResources_ = p.resources_;
    child.invoker_ = &p;

    // Leaves the invocation path and the stack as they were, also when a
    // report throws.
    struct Restore {
        PageContext& page;
        RenderingStateStack& stack;
        size_t depth;
        bool pushed;
        ~Restore() {
            if (pushed)
                page.activeForms.pop_back();
            while (stack.depth() > depth)
                (void)stack.restoreRenderingState();
        }
    } restore{page, stack, depthBefore, id.isIndirect()};
    if (id.isIndirect())
        page.activeForms.push_back(id);
    child.startParser();
    if (child.scanBrokeOff_)
        page.brokenForms.insert(id.key());
    // Text clips made inside the form end with it.
    if (!page.textClips.empty()) {
        while (stack.depth() > depthBefore)
            (void)stack.restoreRenderingState();
        releaseTextClips(p);
    }
}
