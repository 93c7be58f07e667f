#include "converter/QVPDFPageExporter.h"

#include "pdf/QVPDFPageGeometry.h"
#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/QVPDFPageBudget.h"
#include "pdf/content/QVPDFRenderState.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/font/QVPDFFontCache.h"
#include "pdf/xobject/QVPDFImageXObject.h"
#include "platform/pdf/PdfContentScanner.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPageUnreadable.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// Ends the writer's page if the content run leaves by an exception; an
// exception from ending the page then is dropped in favour of the first one.
class WriterPageGuard {
public:
    explicit WriterPageGuard(QVPDFPageExporter& e, void (*end)(QVPDFPageExporter&))
        : exporter_(e), end_(end), exceptions_(std::uncaught_exceptions()) {}
    ~WriterPageGuard() {
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                end_(exporter_);
            } catch (...) {
            }
        }
    }

private:
    QVPDFPageExporter& exporter_;
    void (*end_)(QVPDFPageExporter&);
    int exceptions_;
};
} // namespace

struct QVPDFPageExporterAccess {
    static void endPage(QVPDFPageExporter& e) { e.endWriterPage(); }
};

namespace {
// A string shows text when it holds a character that is no blank.
bool showsText(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char16_t c) { return c > 0x20 && !QVPDF_IsWhitespaceCharacter(c); });
}
} // namespace

// Stands between the interpreter and the exporter, counting the page's
// strings of visible text for every format alike.
// Pins the text state for the time one string is read: the exporters read
// it, never change it, so the display transforms are worked out once for it.
class PinnedTextState {
public:
    explicit PinnedTextState(QVPDFPageExporter& e) : e_(e) {
        const QVPDFRenderState* s =
            e.renderingStateStack_ ? e.renderingStateStack_->topRenderingState() : nullptr;
        if (!s)
            return;
        (void)e.displayTransforms(*s);
        e.pinnedState_ = s;
        ++e.pinGeneration_;
    }
    ~PinnedTextState() { e_.pinnedState_ = nullptr; }
    PinnedTextState(const PinnedTextState&) = delete;
    PinnedTextState& operator=(const PinnedTextState&) = delete;

private:
    QVPDFPageExporter& e_;
};

class QVPDFPageTextCounter final : public QVPDFConentParserDelegate {
public:
    explicit QVPDFPageTextCounter(QVPDFPageExporter& e) : exporter_(e) {}
    void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                     platform::Size textOffset) override {
        QVPDFRenderState* st = parser.currentRenderingState();
        if (st && st->font() && st->font()->wMode() != 0 && textOffset.width == 0 &&
            exporter_.placesVerticalWritingTurned()) {
            // The glyphs stand one under the other from the pen down, their
            // em boxes centred on the pen: turned a quarter clockwise, the
            // string's baseline stands left of the pen by the middle of the
            // font's ascent and descent. Taken as level text, each column
            // was a line across the page over the columns beside it.
            const platform::AffineTransform along = st->textMatrix();
            const double middle =
                st->fontSize() * (st->font()->ascent() + st->font()->descent()) / 2;
            const platform::AffineTransform turn{0, -1, 1, 0, std::isfinite(middle) ? -middle : 0,
                                                 0};
            st->setTextMatrix(turn.concat(along));
            show(parser, text, {-textOffset.height, 0});
            if (parser.currentRenderingState() == st)
                st->setTextMatrix(along);
            return;
        }
        show(parser, text, textOffset);
    }
    void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                     bool fill) override {
        exporter_.didScanPath(parser, path, stroke, fill);
    }

    void didScanXObjectImage(QVPDFConentParser& parser,
                             const std::shared_ptr<const QVPDFImageXObject>& image) override {
        if (image && image->leftOut()) {
            const QVPDFImageXObject::LeftOut& lost = *image->leftOut();
            auto& causes = exporter_.pageLeftOutImages_;
            auto cause = std::find_if(causes.begin(), causes.end(),
                                      [&](const auto& c) { return c.reason == lost.reason; });
            if (cause == causes.end())
                cause = causes.insert(causes.end(), {lost.reason, lost.width, lost.height, {}});
            if (std::find(cause->images.begin(), cause->images.end(), image) == cause->images.end())
                cause->images.push_back(image);
        }
        exporter_.didScanXObjectImage(parser, image);
    }
    bool wantsImageFiles() const override { return exporter_.wantsImageFiles(); }
    bool wantsTextClips() const override { return exporter_.wantsTextClips(); }
    void didPaintShownTextAgain(QVPDFConentParser& parser, const std::u16string& text,
                                platform::Size textOffset) override {
        const PinnedTextState pinned(exporter_);
        if (!exporter_.isTextOffPage(textOffset))
            exporter_.didPaintShownTextAgain(parser, text, textOffset);
    }

private:
    void show(QVPDFConentParser& parser, const std::u16string& text, platform::Size textOffset) {
        const PinnedTextState pinned(exporter_);
        if (exporter_.isTextOffPage(textOffset))
            return;
        if (exporter_.leavesOutTextOutsideFormBoxes() && exporter_.isTextOutsideFormBox(textOffset))
            return;
        if (showsText(text))
            ++exporter_.pageVisibleStrings_;
        exporter_.didScanText(parser, text, textOffset);
    }

    QVPDFPageExporter& exporter_;
};

bool QVPDFPageExporter::convertPDFPage(const platform::PdfPage* page) {
    if (!page)
        return false;
    auto content = std::make_shared<platform::PdfContentStream>(
        page->documentImpl(),
        page->contentData(QVPDFPageBudget::kMaxContentBytes, pageContentTrouble_));
    // Content the file no longer holds: the page cannot be read, and an
    // empty page would pass that off as a page without text.
    if (pageContentTrouble_.fileCut)
        throw platform::PdfPageUnreadable();

    long long rotation = page->rotation() % 360;
    if (rotation < 0)
        rotation += 360;
    currentPageRotation_ = static_cast<int>(rotation);
    currentPageTextTurn_ = 0;
    currentPageMediaBox_ = QVPDFUtilities::MediaBoxOfPDFPage(*page);
    platform::Point origin{0, 0};
    if (auto raw = page->mediaBox())
        origin = raw->origin;
    currentPageTransform_ =
        platform::AffineTransform::makeTranslation(-origin.x, -origin.y)
            .concat(QVPDF_PageDisplayTransform(currentPageRotation_, currentPageMediaBox_.size));
    scalePageFrame(pageScale(currentPageMediaBox_.size));

    if (!fontCache_ || fontCacheDocument_.lock() != page->documentImpl()) {
        fontCache_ = std::make_shared<QVPDFFontCache>();
        fontCacheDocument_ = page->documentImpl();
        optionalContent_ = std::make_shared<QVPDFOptionalContent>(
            page->catalogEntry("OCProperties"), cancelFlag());
    }
    // Nothing worked out on another page (or from its fonts) is kept.
    displayMemo_ = {};
    for (NextTransformMemo& n : nextMemo_)
        n.valid = false;
    beginWriterPage(currentPageMediaBox_.size);
    {
        WriterPageGuard guard(*this,
                              [](QVPDFPageExporter& e) { QVPDFPageExporterAccess::endPage(e); });
        interpretPage(*page, content);
        if (const int turn = readsPageInTextOrientation() ? pageTextTurn() : 0) {
            // Nothing of the page was kept the first time (none of its text
            // was level): it is read again, turned.
            turnPageFrame(turn);
            restartWriterPage(currentPageMediaBox_.size);
            interpretPage(*page, content);
        }
        if (scalePageFrame(pageScaleAfterReading())) {
            restartWriterPage(currentPageMediaBox_.size);
            interpretPage(*page, content);
        }
    }
    endWriterPage();
    return true;
}

void QVPDFPageExporter::interpretPage(const platform::PdfPage& page,
                                      const std::shared_ptr<platform::PdfContentStream>& content) {
    resetPageState();
    pageVisibleStrings_ = 0;
    pageLeftOutImages_.clear();
    std::fill(std::begin(pageTextAngles_), std::end(pageTextAngles_), 0);
    renderingStateStack_ = std::make_shared<RenderingStateStack>();
    QVPDFPageTextCounter counter(*this);
    QVPDFConentParser parser(page.dictionary(), content);
    parser.setDelegate(&counter);
    parser.setRenderingStateStack(renderingStateStack_);
    parser.setFontCache(fontCache_);
    // Filled-in form fields and printed notes lie on the page in their
    // annotations, not in its content.
    parser.setDrawsAnnotations(currentPageRotation_, page.catalogEntry("AcroForm"));
    parser.setOptionalContent(optionalContent_);
    QVPDFPageBudget budget;
    budget.cancel = cancelFlag();
    parser.setPageBudget(budget);
    // The media box in user space, as the page frame places it (the same
    // stand-in for a box that is missing or no number).
    platform::Rect pageBox{{0, 0}, {595, 842}};
    if (auto raw = page.mediaBox();
        raw && std::isfinite(raw->origin.x) && std::isfinite(raw->origin.y) &&
        std::isfinite(raw->size.width) && std::isfinite(raw->size.height))
        pageBox = *raw;
    parser.setPageBox(pageBox);
    parser.startParser();
    pageGlyphsWithoutUnicode_ = parser.glyphsWithoutUnicode();
    pageDamagedForms_ = parser.damagedForms();
    // A stream whose data broke off mostly ends inside an operand too: one
    // damage, told once.
    pageBrokenStreams_ = std::max<size_t>(pageContentTrouble_.brokenOff, parser.pageBrokeOff()) +
                         parser.brokenForms();
    closeOpenObjects();
}

std::vector<std::string> QVPDFPageExporter::pageWarnings() const {
    std::vector<std::string> warnings;
    for (const LeftOutImages& c : pageLeftOutImages_) {
        if (c.images.size() > 1) {
            warnings.push_back(std::to_string(c.images.size()) +
                               " images are left out: " + c.reason);
        } else if (c.width > 0 && c.height > 0) {
            warnings.push_back("a " + std::to_string(c.width) + " \xC3\x97 " +
                               std::to_string(c.height) + " image is left out: " + c.reason);
        } else {
            warnings.push_back("an image is left out: " + c.reason);
        }
    }
    if (const size_t n = pageContentTrouble_.leftOut + pageDamagedForms_)
        warnings.push_back((n == 1 ? std::string("a content stream is")
                                   : std::to_string(n) + " content streams are") +
                           " left out: damaged data (its decode parameters declare rows longer "
                           "than its data)");
    if (const size_t n = pageBrokenStreams_)
        warnings.push_back((n == 1 ? std::string("its content stream is")
                                   : std::to_string(n) + " of its content streams are") +
                           " damaged; the text after the damage is left out");
    return warnings;
}

bool QVPDFPageExporter::pageContentDamaged() const {
    return pageContentTrouble_.leftOut + pageDamagedForms_ + pageBrokenStreams_ > 0;
}

void QVPDFPageExporter::notePageTextGeometry(const std::u16string& text,
                                             const QVPDF_CTMInfo& geometry) {
    if (!showsText(text))
        return;
    const float r = geometry.rotation;
    const auto near = [r](float angle) { return std::fabs(r - angle) < kTextAngleTolerance; };
    size_t bin = 4; // mirrored or slanted
    if (!geometry.flip) {
        if (near(0) || near(360))
            bin = 0;
        else if (near(90))
            bin = 1;
        else if (near(180))
            bin = 2;
        else if (near(270))
            bin = 3;
    }
    ++pageTextAngles_[bin];
}

int QVPDFPageExporter::pageTextTurn() const {
    if (turnsPageByMostText()) {
        // The angle more than half of the strings run at: a page number or
        // a note beside a turned table does not keep the page as shown.
        size_t all = 0;
        for (size_t n : pageTextAngles_)
            all += n;
        for (int k = 1; k <= 3; ++k)
            if (pageTextAngles_[k] > all - pageTextAngles_[k])
                return 90 * k;
        return 0;
    }
    // All of the text at one of the three angles: a page with any level,
    // slanted or mirrored text beside it stays as it is shown.
    if (pageTextAngles_[0] > 0 || pageTextAngles_[4] > 0)
        return 0;
    int turn = 0;
    for (int k = 1; k <= 3; ++k) {
        if (pageTextAngles_[k] == 0)
            continue;
        if (turn != 0)
            return 0;
        turn = 90 * k;
    }
    return turn;
}

void QVPDFPageExporter::turnPageFrame(int turn) {
    // Display space turned back by the text's angle (clockwise as shown,
    // y downward), then moved onto the page again; exact quarter turns
    // keep whole coordinates whole.
    const double w = currentPageMediaBox_.size.width, h = currentPageMediaBox_.size.height;
    platform::AffineTransform t = platform::AffineTransform::identity();
    platform::Size size{w, h};
    switch (turn) {
    case 90: // (x, y) -> (y, w - x)
        t = {0, -1, 1, 0, 0, w};
        size = {h, w};
        break;
    case 180: // (x, y) -> (w - x, h - y)
        t = {-1, 0, 0, -1, w, h};
        break;
    case 270: // (x, y) -> (h - y, x)
        t = {0, 1, -1, 0, h, 0};
        size = {h, w};
        break;
    default:
        return;
    }
    currentPageTransform_ = currentPageTransform_.concat(t);
    currentPageMediaBox_.size = size;
    currentPageTextTurn_ = turn;
}

bool QVPDFPageExporter::scalePageFrame(double scale) {
    if (!std::isfinite(scale) || scale <= 0 || scale == 1.0)
        return false;
    currentPageTransform_ =
        currentPageTransform_.concat(platform::AffineTransform::makeScale(scale, scale));
    currentPageMediaBox_.size = {currentPageMediaBox_.size.width * scale,
                                 currentPageMediaBox_.size.height * scale};
    return true;
}

// ---------------------------------------------------------------------------
// Geometry of the current text position

QVPDFPageExporter::DisplayTransforms
QVPDFPageExporter::displayTransforms(const QVPDFRenderState& s) const {
    DisplayTransformsMemo& m = displayMemo_;
    if (pinnedState_ == &s)
        return {m.glyph, m.display};
    // The glyph turn reads the font, the sign of the horizontal scaling, and
    // for fonts that may draw y down the size and the way to the page.
    if (!m.valid || m.font.get() != s.font().get() ||
        !platform::sameBits(m.fontSize, s.fontSize()) ||
        !platform::sameBits(m.horizontalScaling, s.horizontalScaling()) ||
        !m.textMatrix.sameBits(s.textMatrix()) || !m.ctm.sameBits(s.ctm()) ||
        !m.page.sameBits(currentPageTransform_)) {
        if (m.font != s.font())
            m.font = s.font();
        m.fontSize = s.fontSize();
        m.horizontalScaling = s.horizontalScaling();
        m.textMatrix = s.textMatrix();
        m.ctm = s.ctm();
        m.page = currentPageTransform_;
        m.glyph = s.glyphTransform();
        m.display = m.glyph.concat(m.textMatrix).concat(m.ctm).concat(m.page);
        m.valid = true;
    }
    return {m.glyph, m.display};
}

platform::AffineTransform QVPDFPageExporter::currentDisplayTextTransform() const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return currentPageTransform_;
    return displayTransforms(*s).display;
}

platform::AffineTransform QVPDFPageExporter::nextDisplayTextTransform(platform::Size offset) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return currentPageTransform_;
    const DisplayTransforms t = displayTransforms(*s);
    const unsigned long long generation = pinnedState_ == s ? pinGeneration_ : 0;
    for (const NextTransformMemo& n : nextMemo_)
        if (n.valid && platform::sameBits(n.dx, offset.width) &&
            platform::sameBits(n.dy, offset.height) &&
            ((generation != 0 && n.generation == generation) || n.from.sameBits(t.display)))
            return n.next;
    NextTransformMemo& n = nextMemo_[nextMemoTurn_++ % 2];
    n.generation = generation;
    n.from = t.display;
    n.dx = offset.width;
    n.dy = offset.height;
    n.next = t.glyph.concat(platform::AffineTransform::makeTranslation(offset.width, offset.height))
                 .concat(displayMemo_.textMatrix)
                 .concat(displayMemo_.ctm)
                 .concat(displayMemo_.page);
    n.valid = true;
    return n.next;
}

bool QVPDFPageExporter::isTextOffPage(platform::Size textOffset) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return false;
    const double size = s->fontSize();
    const double ascent = s->font() ? s->font()->ascent() : 0;
    const double descent = s->font() ? s->font()->descent() : 0;
    const platform::Size page = currentPageMediaBox_.size;
    {
        // Most strings stand well on the page, which the start of the string
        // alone shows: the centre of its glyph box as QVPDF_CTMLeftCorners
        // works it out, and an upper bound of the box's width (|a| + |b| for
        // its hypot). A centre on the page within the page's bounds puts the
        // bottom edge at or below it, the top edge and the left corners at or
        // above and before it, and a left corner no further back than the
        // bound: the text is not off the page, and no other corner is asked.
        const platform::AffineTransform t = currentDisplayTextTransform();
        const platform::Point p1 = t.apply({0, descent * size});
        const platform::Point p2 = t.apply({size, descent * size});
        const platform::Point p3 = t.apply({size, ascent * size});
        const double cx = p1.x + (p3.x - p1.x) / 2, cy = p1.y + (p3.y - p1.y) / 2;
        const double widthBound = (std::fabs(p2.x - p1.x) + std::fabs(p2.y - p1.y)) * (1 + 1e-9);
        if (cx - widthBound / 2 >= 0 && cx <= page.width && cy >= 0 && cy <= page.height)
            return false;
    }
    const std::optional<Extent> box = textCornersBox(textOffset);
    // Geometry that is no number says nothing about where the text is.
    if (!box)
        return false;
    return box->right < 0 || box->bottom < 0 || box->left > page.width || box->top > page.height;
}

std::optional<QVPDFPageExporter::Extent>
QVPDFPageExporter::textCornersBox(platform::Size textOffset) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return std::nullopt;
    return textCornersBox(textOffset, s->font() ? s->font()->ascent() : 0,
                          s->font() ? s->font()->descent() : 0);
}

std::optional<QVPDFPageExporter::Extent>
QVPDFPageExporter::textCornersBox(platform::Size textOffset, double ascent, double descent) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return std::nullopt;
    const double size = s->fontSize();
    // Only the corners: this runs for every string shown.
    platform::Point corners[4];
    QVPDF_CTMLeftCorners(size, ascent, descent, currentDisplayTextTransform(), corners[0],
                         corners[1]);
    QVPDF_CTMLeftCorners(size, ascent, descent, nextDisplayTextTransform(textOffset), corners[2],
                         corners[3]);
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const platform::Point& c : corners) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return std::nullopt;
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return Extent{left, top, right, bottom};
}

bool QVPDFPageExporter::isTextOutsideFormBox(platform::Size textOffset) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s || !s->formBox())
        return false;
    const std::optional<Extent> text = textCornersBox(textOffset);
    if (!text)
        return false;
    const platform::Rect shown = currentPageTransform_.applyToRect(*s->formBox());
    return text->right < shown.minX() || text->left > shown.maxX() || text->bottom < shown.minY() ||
           text->top > shown.maxY();
}

platform::Size QVPDFPageExporter::convertToDisplaySpaceWidth(double width) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return {0, 0};
    const double ascent = s->font() ? s->font()->ascent() : 0;
    const double descent = s->font() ? s->font()->descent() : 0;
    return convertToDisplaySpaceWidth(
        width, QVPDF_CTMTopLeft(s->fontSize(), ascent, descent, currentDisplayTextTransform()));
}

platform::Size QVPDFPageExporter::convertToDisplaySpaceWidth(double width,
                                                             platform::Point from) const {
    const QVPDFRenderState* s =
        renderingStateStack_ ? renderingStateStack_->topRenderingState() : nullptr;
    if (!s)
        return {0, 0};
    const double size = s->fontSize();
    const double ascent = s->font() ? s->font()->ascent() : 0;
    const double descent = s->font() ? s->font()->descent() : 0;
    const platform::Point to =
        QVPDF_CTMTopLeft(size, ascent, descent, nextDisplayTextTransform({width, 0}));
    return {std::fabs(to.x - from.x), std::fabs(to.y - from.y)};
}
