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

// An image's mean colour, each pixel counted by its opacity (a stencil
// mask's file holds its fill colour where it paints); none when the file
// cannot be read or nothing of it is opaque. Every pixel of a large image is
// not needed for a mean: rows and columns are sampled to about 256 a side.
std::optional<QVPDFRGB> meanColourOf(const QVPDFImageXObject& image) {
    if (!image.cachedImagePath() || image.cachedImagePath()->empty())
        return std::nullopt;
    auto raster = QVPDFUtilities::cgImageWithContentsOfFile(*image.cachedImagePath());
    if (!raster || !raster->isValid())
        return std::nullopt;
    const platform::RasterImage rgba = raster->converted(platform::RasterImage::Format::RGBA);
    const int stepX = std::max(1, rgba.width / 256), stepY = std::max(1, rgba.height / 256);
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < rgba.height; y += stepY) {
        const uint8_t* row = rgba.row(y);
        for (int x = 0; x < rgba.width; x += stepX) {
            const uint8_t* px = row + size_t(x) * 4;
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
        if (!st->textClip()->settled)
            O::paintThroughTextClip(p, meanColourOf(*image).value_or(st->currentFillRGBColor()));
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
    bool exceeded = false;
    auto content = platform::PdfContentStream::fromStream(
        p.contentStream_ ? p.contentStream_->document() : nullptr, stream,
        budget.maxContentBytes - std::min(page.contentBytes, budget.maxContentBytes), exceeded);
    if (exceeded || !content)
        throw platform::PdfBudgetExceeded(QVPDFConentParser::contentBytesMessage(budget));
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
    // Text clips made inside the form end with it.
    if (!page.textClips.empty()) {
        while (stack.depth() > depthBefore)
            (void)stack.restoreRenderingState();
        releaseTextClips(p);
    }
}
