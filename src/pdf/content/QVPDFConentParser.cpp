/*
 * Interprets one content stream, a page's or a form's. startParser makes a PageContext when none
 * was shared, picks up the stream's resources, and, for a page only, charges its decoded bytes to
 * the page budget and draws highlight appearances beneath the content. It then scans with the one
 * static operator table. Afterwards it settles state the stream left open, and for a page it draws
 * the remaining annotations. Resource collections are cached per page by object id, and the
 * after-scan counters read the shared PageContext.
 */
#include "pdf/content/QVPDFConentParser.h"

#include "pdf/content/QVPDFConentParserOperators.h"
#include "platform/pdf/PdfBudgetExceeded.h"

using platform::PdfObject;

QVPDFConentParser::QVPDFConentParser() = default;

QVPDFConentParser::QVPDFConentParser(PdfObject contentDict,
                                     std::shared_ptr<platform::PdfContentStream> contentStream)
    : contentDict_(std::move(contentDict)), contentStream_(std::move(contentStream)) {}

QVPDFConentParser::~QVPDFConentParser() = default;

const std::shared_ptr<RenderingStateStack>& QVPDFConentParser::renderingStateStack() {
    // Made lazily, so a parser with no stack set still has one.
    if (!renderingStateStack_)
        renderingStateStack_ = std::make_shared<RenderingStateStack>();
    return renderingStateStack_;
}

QVPDFRenderState* QVPDFConentParser::currentRenderingState() {
    return renderingStateStack()->topRenderingState();
}

void QVPDFConentParser::saveRenderingState() {
    // With an empty stack nothing is pushed; otherwise the new top is a copy of the old one.
    if (QVPDFRenderState* top = currentRenderingState())
        renderingStateStack_->saveRenderingState(std::make_unique<QVPDFRenderState>(*top));
}

void QVPDFConentParser::restoreRenderingState() {
    // restoreFloor_ keeps an unbalanced Q from popping states the invoking stream owns: a form
    // started at depth 3 ignores a Q at depth 3.
    if (renderingStateStack()->depth() > restoreFloor_) {
        (void)renderingStateStack_->restoreRenderingState();
        // Text clips the restored state no longer holds have ended.
        if (page_ && !page_->textClips.empty())
            Operators::releaseTextClips(*this);
    }
}

void QVPDFConentParser::startParser() {
    // A page_ that is already set was shared by the stream that invoked this one, so this run is a
    // form.
    const bool isPage = !page_;
    if (isPage) {
        page_ = std::make_shared<PageContext>(pageBudget_);
        page_->optionalContent = optionalContent_;
        page_->pageBox = pageBox_;
    }
    collectResourcesWithDict(contentDict_);
    // At least 1, so even a page never pops its base state: a fresh stack of depth 1 gives a floor
    // of 1.
    restoreFloor_ = std::max<size_t>(renderingStateStack()->depth(), 1);
    if (!contentStream_)
        return;
    // A form's bytes were counted when it was invoked.
    if (isPage) {
        // Only a page's own bytes are added here, which keeps a form's bytes from being counted
        // twice.
        page_->contentBytes += contentStream_->data().size();
        if (page_->contentBytes > page_->budget.maxContentBytes)
            throw platform::PdfBudgetExceeded(contentBytesMessage(page_->budget));
    }
    const bool annotations = isPage && annotations_;
    if (annotations)
        drawAnnotationAppearances(true);
    // Sequences this stream leaves open end with it; a page's span is
    // reported before the page ends.
    const size_t markedDepth = isPage ? 0 : page_->markedContent.size();
    // Fixed before scanning, so an EMC in this stream cannot close sequences opened by its
    // invoker.
    markedFloor_ = markedDepth;
    platform::PdfScanner scanner(contentStream_, operatorTable(), this);
    // The counter lives in the shared PageContext, so operators in forms draw on the page's single
    // operation budget.
    scanner.setOperationBudget(&page_->operations);
    (void)scanner.scan();
    scanBrokeOff_ = scanner.brokeOff();
    if (isPage && scanBrokeOff_)
        page_->pageBrokeOff = true;
    // A string held for the one after it is told before its stream ends.
    Operators::settleHeldString(*this);
    // Closes only the sequences this stream opened; a page passes 0 and closes all of them.
    Operators::closeMarkedContent(*this, markedDepth);
    if (isPage) {
        (void)Operators::settleSoftHyphen(*this, nullptr, {});
        // A page's end releases any text clips still held.
        Operators::releaseTextClips(*this, true);
    }
    if (annotations)
        drawAnnotationAppearances(false);
}

std::string QVPDFConentParser::contentBytesMessage(const QVPDFPageBudget& budget) {
    return "The page's content decodes to more than " + std::to_string(budget.maxContentBytes) +
           " bytes.";
}

std::optional<PdfObject> QVPDFConentParser::resourcesOfPage(const PdfObject& dict) {
    PdfObject node = dict;
    // Page trees are shallow; the bound stops a /Parent loop in a damaged file.
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        if (auto res = node.getDictionary("Resources"))
            return res;
        node = node.get("Parent");
    }
    return std::nullopt;
}

void QVPDFConentParser::collectResourcesWithDict(const PdfObject& dict) {
    if (!page_) {
        page_ = std::make_shared<PageContext>(pageBudget_);
        page_->pageBox = pageBox_;
    }
    std::optional<PdfObject> own = dict.getDictionary("Resources");
    // The lookup order is the dictionary's own /Resources, then those inherited from the invoking
    // stream, then the page tree.
    if (own) {
        resources_ = own;
        collections_ = collectionsFor(own, dict);
    } else if (inheritedCollections_) {
        resources_ = inheritedResources_;
        collections_ = inheritedCollections_;
    } else {
        resources_ = resourcesOfPage(dict);
        collections_ = collectionsFor(resources_, dict);
    }
}

std::shared_ptr<QVPDFConentParser::Collections>
QVPDFConentParser::collectionsFor(const std::optional<PdfObject>& res, const PdfObject& owner) {
    // A resource dictionary is an object of its own, or sits inside the
    // dictionary of the page or form that owns it.
    uint64_t key = 0;
    if (res) {
        if (res->objectId().isIndirect())
            key = res->objectId().key();
        else if (owner.objectId().isIndirect())
            key = owner.objectId().key() | (uint64_t(1) << 63);
    }
    if (key != 0)
        if (auto it = page_->cache.find(key); it != page_->cache.end())
            return it->second;
    auto c = std::make_shared<Collections>();
    if (res) {
        // Fonts come through the shared font cache; the pointer is null when no cache was set.
        c->fonts = QVPDFFontCollection(res->getDictionary("Font"), fontCache_.get());
        c->colorSpaces = QVPDFColorSpaceCollection(res->getDictionary("ColorSpace"));
        c->xObjects = QVPDFXObjectCollection(res->getDictionary("XObject"));
        c->extGStates = QVPDFExtGStateCollection(res->getDictionary("ExtGState"));
        c->shadings = QVPDFShadingPatternCollection(res->getDictionary("Shading"));
    }
    // Only a nonzero key is stored; empty collections for absent resources are rebuilt on each
    // call.
    if (key != 0)
        page_->cache[key] = c;
    return c;
}

std::optional<PdfObject> QVPDFConentParser::currentColorSpaceDict() const {
    if (!resources_)
        return std::nullopt;
    return resources_->getDictionary("ColorSpace");
}

const QVPDFFontCollection& QVPDFConentParser::fontCollection() const {
    // Without collections, the const accessors return a static empty collection.
    static const QVPDFFontCollection empty;
    return collections_ ? collections_->fonts : empty;
}
const QVPDFColorSpaceCollection& QVPDFConentParser::colorSpaceCollection() const {
    static const QVPDFColorSpaceCollection empty;
    return collections_ ? collections_->colorSpaces : empty;
}
QVPDFXObjectCollection& QVPDFConentParser::xObjectCollection() const {
    // A mutable reference cannot point at a shared static, so empty collections are made here
    // instead.
    if (!collections_)
        const_cast<QVPDFConentParser*>(this)->collections_ = std::make_shared<Collections>();
    return collections_->xObjects;
}
const QVPDFExtGStateCollection& QVPDFConentParser::extGStateCollection() const {
    static const QVPDFExtGStateCollection empty;
    return collections_ ? collections_->extGStates : empty;
}
const QVPDFShadingPatternCollection& QVPDFConentParser::shadingPatternCollection() const {
    static const QVPDFShadingPatternCollection empty;
    return collections_ ? collections_->shadings : empty;
}

std::vector<QVPDFConentParser::Operators::Entry> QVPDFConentParser::Operators::entries() {
    using O = Operators;
    // The order here is the registration order that operatorTable and operatorNames keep, and
    // there are 69 entries. MP, DP, BX and EX share the callback O::none.
    return {
        {"BT", O::BT},
        {"ET", O::ET},
        {"Tj", O::Tj},
        {"'", O::quote},
        {"\"", O::doubleQuote},
        {"TJ", O::TJ},
        {"Tm", O::Tm},
        {"Td", O::Td},
        {"TD", O::TD},
        {"T*", O::Tstar},
        {"Tw", O::Tw},
        {"Tc", O::Tc},
        {"TL", O::TL},
        {"Tz", O::Tz},
        {"Ts", O::Ts},
        {"Tf", O::Tf},
        {"Tr", O::Tr},
        {"MP", O::none},
        {"DP", O::none},
        {"BMC", O::BMC},
        {"BDC", O::BDC},
        {"EMC", O::EMC},
        {"CS", O::CS},
        {"cs", O::cs},
        {"G", O::G},
        {"g", O::g},
        {"K", O::K},
        {"k", O::k},
        {"RG", O::RG},
        {"rg", O::rg},
        {"ri", O::ri},
        {"SC", O::SC},
        {"sc", O::sc},
        {"SCN", O::SCN},
        {"scn", O::scn},
        {"gs", O::gs},
        {"cm", O::cm},
        {"q", O::q},
        {"Q", O::Q},
        {"BX", O::none},
        {"EX", O::none},
        {"b", O::b},
        {"B", O::B},
        {"b*", O::bstar},
        {"B*", O::Bstar},
        {"f", O::f},
        {"F", O::F},
        {"f*", O::fstar},
        {"sh", O::sh},
        {"i", O::i},
        {"d", O::d},
        {"w", O::w},
        {"j", O::j},
        {"J", O::J},
        {"M", O::M},
        {"re", O::re},
        {"l", O::l},
        {"m", O::m},
        {"h", O::h},
        {"s", O::s},
        {"S", O::S},
        {"n", O::n},
        {"W", O::W},
        {"W*", O::Wstar},
        {"c", O::c},
        {"v", O::v},
        {"y", O::y},
        {"Do", O::Do},
        {"EI", O::EI},
    };
}

const platform::PdfOperatorTable& QVPDFConentParser::operatorTable() {
    // Built once and never changed: every interpreter scans with the same table.
    static const platform::PdfOperatorTable table = [] {
        platform::PdfOperatorTable t;
        for (const Operators::Entry& e : Operators::entries())
            t.setCallback(e.name, e.callback);
        return t;
    }();
    return table;
}

const std::vector<std::string>& QVPDFConentParser::operatorNames() {
    static const std::vector<std::string> names = [] {
        // Built from the same entries, so the names match the table's order.
        std::vector<std::string> out;
        for (const Operators::Entry& e : Operators::entries())
            out.emplace_back(e.name);
        return out;
    }();
    return names;
}

std::map<std::string, size_t> QVPDFConentParser::glyphsWithoutUnicode() const {
    // Returns a copy; with no page context, which happens before any start, the map is empty.
    return page_ ? page_->glyphsWithoutUnicode : std::map<std::string, size_t>{};
}

size_t QVPDFConentParser::damagedForms() const {
    return page_ ? page_->damagedForms.size() : 0;
}

bool QVPDFConentParser::pageBrokeOff() const {
    // False when no page context exists.
    return page_ && page_->pageBrokeOff;
}

size_t QVPDFConentParser::brokenForms() const {
    return page_ ? page_->brokenForms.size() : 0;
}
