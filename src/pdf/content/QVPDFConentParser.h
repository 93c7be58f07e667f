#pragma once
// Interprets one content stream, a page's or a form XObject's: gathers the
// stream's named resources, runs the platform content scanner with the
// operator table, keeps the graphics state on a RenderingStateStack shared
// with the creator, and reports shown text, painted paths and images to its
// delegate. Bad content never stops it: an operator whose operands or
// resources are missing or damaged does nothing.

#include "pdf/content/QVPDFConentParserDelegate.h"
#include "pdf/content/QVPDFOptionalContent.h"
#include "pdf/content/QVPDFPageBudget.h"
#include "pdf/content/RenderingStateStack.h"
#include "platform/pdf/PdfObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class PdfContentStream;
class PdfOperatorTable;
} // namespace platform

class QVPDFFontCollection;
class QVPDFFontCache;
class QVPDFColorSpaceCollection;
class QVPDFXObjectCollection;
class QVPDFExtGStateCollection;
class QVPDFShadingPatternCollection;

class QVPDFConentParser {
public:
    /// Forms nest at most this deep below a page (so 21 levels run).
    static constexpr int kMaxFormDepth = 20;

    QVPDFConentParser();
    /// `contentDict` is the page dictionary or the form's stream dictionary;
    /// the resources are looked up from it.
    QVPDFConentParser(platform::PdfObject contentDict,
                      std::shared_ptr<platform::PdfContentStream> contentStream);
    ~QVPDFConentParser();
    QVPDFConentParser(const QVPDFConentParser&) = delete;
    QVPDFConentParser& operator=(const QVPDFConentParser&) = delete;

    /// Not owned; it outlives the interpreter.
    void setDelegate(QVPDFConentParserDelegate* delegate) { delegate_ = delegate; }
    QVPDFConentParserDelegate* delegate() const { return delegate_; }
    void setRenderingStateStack(std::shared_ptr<RenderingStateStack> stack) {
        renderingStateStack_ = std::move(stack);
    }
    /// Made (with one new state) on first use when none was set.
    const std::shared_ptr<RenderingStateStack>& renderingStateStack();
    const platform::PdfObject& contentDict() const { return contentDict_; }
    const std::shared_ptr<platform::PdfContentStream>& contentStream() const {
        return contentStream_;
    }
    /// The document's font cache, so pages and forms that share a font
    /// dictionary share one parsed font; none parses fonts per stream.
    void setFontCache(std::shared_ptr<QVPDFFontCache> cache) { fontCache_ = std::move(cache); }
    const std::shared_ptr<QVPDFFontCache>& fontCache() const { return fontCache_; }
    int formDepth() const { return formDepth_; }
    void setFormDepth(int depth) { formDepth_ = depth; }

    /// Collects the resources and interprets the whole stream. A stream that
    /// ends early or is damaged leaves what was interpreted up to there.
    /// Exceptions thrown by the delegate pass through. A page that needs more
    /// than QVPDFPageBudget allows (operators, content bytes, form
    /// invocations; forms included) raises platform::PdfBudgetExceeded.
    void startParser();
    /// A page's startParser also draws the normal appearance (the state /AS
    /// picks) of each annotation whose appearance prints, in /Annots order,
    /// placed on its /Rect and in the graphics state a page starts with:
    /// highlights before the content (they mark the text as a highlighter
    /// does, beneath it), the others after it. An annotation that asks to stay
    /// upright is turned back by the page's `pageRotation`; one on a layer
    /// that is off (setOptionalContent) is not drawn. A text or choice field whose appearance is
    /// missing or shows no text gets its value drawn as a viewer draws it, with the font and colour
    /// of the field's or the `acroForm`'s /DA. When the form asks viewers to make its fields' looks
    /// anew (/NeedAppearances), the stored looks of text, choice and push-button fields that show
    /// text are not drawn, and text and choice fields get their values drawn instead. Appearances
    /// count against the page's budget; one that would exceed it ends the drawing of annotations
    /// and the page keeps the rest.
    void setDrawsAnnotations(int pageRotation, platform::PdfObject acroForm = {}) {
        annotations_ = AnnotationDrawing{pageRotation, std::move(acroForm)};
    }
    /// The catalog's /OCProperties: content marked as on a layer its default
    /// configuration turns off (a BDC /OC span, an XObject or an annotation
    /// with /OC) is not reported, as a viewer neither shows nor prints it; the operators in it
    /// still change the graphics and text state (a clip, the text position).
    void setOptionalContent(const platform::PdfObject& ocProperties) {
        optionalContent_ = std::make_shared<QVPDFOptionalContent>(ocProperties);
    }
    /// The same, with the document's layers as another interpreter of the
    /// document worked them out (none: every layer is shown).
    void setOptionalContent(std::shared_ptr<QVPDFOptionalContent> optionalContent) {
        optionalContent_ = std::move(optionalContent);
    }
    /// The message of a page whose content bytes exceed the budget.
    static std::string contentBytesMessage(const QVPDFPageBudget& budget);
    /// The limits of the page this interpreter starts (the defaults unless a
    /// caller narrows them); forms run under their page's.
    void setPageBudget(const QVPDFPageBudget& budget) { pageBudget_ = budget; }
    /// The page's box in its default user space (its media box). A string
    /// longer than any page side (kFarTextLength) is cut to the glyphs that
    /// stand on it, the box widened by the glyphs' height: the rest no reader
    /// sees, and a run that long is taken by the outputs for the work of a
    /// broken matrix and dropped whole. Without a box, strings are reported
    /// whole.
    void setPageBox(const platform::Rect& box) { pageBox_ = box; }
    /// 14400 points: the largest page side PDF allows.
    static constexpr double kFarTextLength = 14400.0;

    /// The 69 operators, in registration order.
    static const platform::PdfOperatorTable& operatorTable();
    /// The operator names of operatorTable, in registration order.
    static const std::vector<std::string>& operatorNames();

    /// The stack's top state; none when the stack is empty.
    QVPDFRenderState* currentRenderingState();
    /// Pushes a copy of the current state.
    void saveRenderingState();
    /// Pops the top state, but never below the level this stream started at:
    /// a restore without its save is ignored.
    void restoreRenderingState();

    /// Replaces the five collections by those of the dictionary's resources.
    void collectResourcesWithDict(const platform::PdfObject& dict);
    /// The /Resources of a page, inherited from the nearest page-tree ancestor
    /// that has them; none when no node has any.
    static std::optional<platform::PdfObject> resourcesOfPage(const platform::PdfObject& dict);
    /// The resources this stream resolves names in; none when it has none.
    const std::optional<platform::PdfObject>& resources() const { return resources_; }
    /// The /ColorSpace dictionary of those resources, or none.
    std::optional<platform::PdfObject> currentColorSpaceDict() const;

    /// After the scan: the glyphs each font (by name) showed on the page,
    /// its forms included, that gave no text from any source, where nothing
    /// (a hidden layer, an /ActualText) stood in for their text.
    std::map<std::string, size_t> glyphsWithoutUnicode() const;
    /// After the scan: the forms whose content the page's reading left out
    /// as damaged.
    size_t damagedForms() const;
    /// After the scan: whether the page's own content broke off before its
    /// end (the data ended inside an operand), and how many of its forms'
    /// contents broke off at damage (their data, or so). What came before
    /// the damage was read.
    bool pageBrokeOff() const;
    size_t brokenForms() const;

    const QVPDFFontCollection& fontCollection() const;
    const QVPDFColorSpaceCollection& colorSpaceCollection() const;
    QVPDFXObjectCollection& xObjectCollection() const;
    const QVPDFExtGStateCollection& extGStateCollection() const;
    const QVPDFShadingPatternCollection& shadingPatternCollection() const;

    // Internal to the interpreter's implementation files.
    struct Operators;
    struct Collections;
    struct PageContext;

private:
    friend struct Operators;

    std::shared_ptr<Collections> collectionsFor(const std::optional<platform::PdfObject>& res,
                                                const platform::PdfObject& owner);

    QVPDFConentParserDelegate* delegate_ = nullptr;
    platform::PdfObject contentDict_;
    std::shared_ptr<platform::PdfContentStream> contentStream_;
    std::shared_ptr<RenderingStateStack> renderingStateStack_;
    std::shared_ptr<Collections> collections_;
    std::optional<platform::PdfObject> resources_;
    std::shared_ptr<QVPDFFontCache> fontCache_;
    int formDepth_ = 0;
    // The last scan ended before its data did (PdfScanner::brokeOff).
    bool scanBrokeOff_ = false;
    QVPDFPageBudget pageBudget_;
    std::optional<platform::Rect> pageBox_;
    // Shared by a page's interpreter and the form interpreters it starts.
    std::shared_ptr<PageContext> page_;
    // A form without /Resources resolves names in the stream that invoked it.
    std::shared_ptr<Collections> inheritedCollections_;
    std::optional<platform::PdfObject> inheritedResources_;
    // The interpreter of the stream that invoked this form (none for a page):
    // an XObject name a form's resources lack is looked up along this chain.
    // It runs this one inside its Do, so it outlives it.
    const QVPDFConentParser* invoker_ = nullptr;
    // Stack depth below which a restore of this stream is ignored.
    size_t restoreFloor_ = 1;
    struct AnnotationDrawing {
        int pageRotation = 0;
        platform::PdfObject acroForm;
    };
    std::optional<AnnotationDrawing> annotations_;
    /// The printed annotations' appearances: the highlights (`beneath`) or
    /// all others.
    void drawAnnotationAppearances(bool beneath);
    // Open marked-content sequences below which an EMC of this stream is ignored.
    size_t markedFloor_ = 0;
    std::shared_ptr<QVPDFOptionalContent> optionalContent_;
};
