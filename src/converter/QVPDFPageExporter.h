#pragma once
// The frame in which every exporter converts one page: page geometry, a fresh
// graphics-state stack, the writer's page, the content interpreter run with
// the exporter as its delegate, and the end of the writer's page, which
// happens even when the run throws (the page then fails, the next one goes on).

#include "converter/QVPDFExporter.h"
#include "pdf/QVPDFPageGeometry.h"
#include "pdf/content/QVPDFConentParserDelegate.h"
#include "platform/Geometry.h"
#include "platform/pdf/PdfDocument.h"

#include <memory>
#include <optional>

class RenderingStateStack;
class QVPDFRenderState;
class QVPDFFont;
class QVPDFFontCache;
class QVPDFOptionalContent;
namespace platform {
struct PdfDocumentImpl;
class PdfContentStream;
} // namespace platform

class QVPDFPageExporter : public QVPDFExporter, public QVPDFConentParserDelegate {
public:
    bool convertPDFPage(const platform::PdfPage* page) final;
    bool pageShowedText() const override { return pageVisibleStrings_ > 0; }
    /// One sentence per cause for which the page's images were left out:
    /// "a 640 × 480 image is left out: damaged JPEG data", "3 images are left
    /// out: too large".
    std::vector<std::string> pageWarnings() const override;
    bool pageContentDamaged() const override;
    std::map<std::string, size_t> pageGlyphsWithoutUnicode() const override {
        return pageGlyphsWithoutUnicode_;
    }

    /// The rotated media box at (0, 0) of the page being converted (turned
    /// with the frame when the page is read in its text's orientation).
    const platform::Rect& currentPageMediaBox() const { return currentPageMediaBox_; }
    /// PDF user space to display space for the page being converted; the media
    /// box's lower-left corner is taken off first so content stays on the page.
    /// A page read in its text's orientation has its display space turned.
    const platform::AffineTransform& currentPageTransform() const { return currentPageTransform_; }
    int currentPageRotation() const { return currentPageRotation_; }
    /// The turn (90, 180 or 270 degrees clockwise as shown) the page is read
    /// with, for its text to read level; 0 when it is read as shown.
    int currentPageTextTurn() const { return currentPageTextTurn_; }
    /// The page's graphics states while it is interpreted; the reports read its top.
    const std::shared_ptr<RenderingStateStack>& renderingStateStack() const {
        return renderingStateStack_;
    }

    /// Text space to display space at the current text position: the
    /// glyphs' own turn (the font's orientation, a negative horizontal
    /// scaling's mirror), the text matrix, the CTM, then the page transform
    /// (the page transform alone outside a run).
    platform::AffineTransform currentDisplayTextTransform() const;
    /// The same with the text matrix first moved by `offset` in text space.
    platform::AffineTransform nextDisplayTextTransform(platform::Size offset) const;
    /// Horizontal and vertical display-space extent of a step of `width`
    /// along the baseline at the current text position (none outside a run).
    platform::Size convertToDisplaySpaceWidth(double width) const;
    /// The same, from `from`: the top left of the current position's box with
    /// the font's ascent and descent (QVPDF_CTMInfoMake's topLeft), already made.
    platform::Size convertToDisplaySpaceWidth(double width, platform::Point from) const;

    /// Text turned less than this either way from an angle runs at that
    /// angle (degrees): a page scanned slightly askew is still level.
    static constexpr float kTextAngleTolerance = 5.0f;

protected:
    /// Resets the exporter's own per-page text state.
    virtual void resetPageState() {}
    virtual void beginWriterPage(platform::Size pageSize) { (void)pageSize; }
    /// The factor a page shown `pageSize` points large is drawn at: 1 keeps
    /// it as it is; a format whose readers show no page that large answers
    /// less, and the page and all of its content are scaled alike (the
    /// media box and the page transform both carry it).
    virtual double pageScale(platform::Size pageSize) const {
        (void)pageSize;
        return 1.0;
    }
    /// Asked once the page has been read (at the scale pageScale gave): a
    /// factor below 1 has the page read again drawn at that factor of its
    /// size, for content the first reading found a reader cannot place.
    virtual double pageScaleAfterReading() const { return 1.0; }
    /// An exporter that reads a page in its text's orientation answers true
    /// and tells each string of visible text with notePageTextGeometry: a
    /// page whose text all runs at one of 90, 180 or 270 degrees as shown
    /// is then read again with its frame turned so that the text is level.
    virtual bool readsPageInTextOrientation() const { return false; }
    /// An exporter that reads a page in its text's orientation and answers
    /// true turns it when most of its text (more than half of its strings of
    /// visible text) runs at one of the three angles, not only all of it.
    virtual bool turnsPageByMostText() const { return false; }
    /// An exporter that places turned text (text boxes, turned shapes, a
    /// page read turned) answers true to get each string of vertical
    /// writing as text turned a quarter clockwise that reads down its
    /// column, instead of the pen's matrix and a downward advance.
    virtual bool placesVerticalWritingTurned() const { return false; }
    /// An exporter that places text where the page shows it answers true to
    /// be told no string that lies wholly outside the bounding box of a form
    /// that draws it: a figure taken from another document's page brings
    /// that whole page's text, of which a viewer shows what the box holds.
    virtual bool leavesOutTextOutsideFormBoxes() const { return false; }
    void notePageTextGeometry(const std::u16string& text, const QVPDF_CTMInfo& geometry);
    /// Before a page is read again turned: the writer's page takes its new
    /// size and forgets what the first reading put into it.
    virtual void restartWriterPage(platform::Size pageSize) { (void)pageSize; }
    /// Closes whatever the page left open (text boxes, text paths).
    virtual void closeOpenObjects() {}
    virtual void endWriterPage() {}
    /// The display-space box around the glyph boxes' left corners where a
    /// string `textOffset` long starts and ends; none when a corner is no number.
    struct Extent {
        double left, top, right, bottom;
    };
    std::optional<Extent> textCornersBox(platform::Size textOffset) const;
    /// The same with the glyph box's ascent and descent given (in text space
    /// units of one font size).
    std::optional<Extent> textCornersBox(platform::Size textOffset, double ascent,
                                         double descent) const;

private:
    friend struct QVPDFPageExporterAccess;
    friend class QVPDFPageTextCounter;
    void interpretPage(const platform::PdfPage& page,
                       const std::shared_ptr<platform::PdfContentStream>& content);
    /// The turn (90, 180 or 270 degrees clockwise as shown) that makes all
    /// (or most, as the exporter asks) of the page's text level, or 0.
    int pageTextTurn() const;
    void turnPageFrame(int turn);
    /// Draws the page at `scale` of its size: the page transform and the
    /// media box carry the factor. False for a factor that changes nothing.
    bool scalePageFrame(double scale);
    /// Whether the glyph box of a string `textOffset` long at the current
    /// text position lies wholly outside the media box: text no reader of the
    /// page sees, which no output keeps.
    bool isTextOffPage(platform::Size textOffset) const;
    /// Whether that glyph box lies wholly outside the area the running
    /// forms' boxes leave visible (false outside forms).
    bool isTextOutsideFormBox(platform::Size textOffset) const;

    /// The glyphs' turn and the whole way to display space at the current
    /// text position, worked out afresh only when something they are made of
    /// changed: every exporter asks for them several times a string.
    struct DisplayTransforms {
        const platform::AffineTransform& glyph;
        const platform::AffineTransform& display;
    };
    DisplayTransforms displayTransforms(const QVPDFRenderState& s) const;

    platform::Rect currentPageMediaBox_{};
    platform::AffineTransform currentPageTransform_{};
    // What displayTransforms was last worked out from (compared bit for bit),
    // and its results; the font is held so its address is not another's.
    struct DisplayTransformsMemo {
        bool valid = false;
        std::shared_ptr<const QVPDFFont> font;
        double fontSize = 0, horizontalScaling = 0;
        platform::AffineTransform textMatrix, ctm, page;
        platform::AffineTransform glyph, display;
    };
    mutable DisplayTransformsMemo displayMemo_;
    // While the exporter reads one string the text state does not change:
    // the state it stands in is pinned and the memo answers without
    // comparing (see PinnedTextState).
    const QVPDFRenderState* pinnedState_ = nullptr;
    unsigned long long pinGeneration_ = 0;
    friend class PinnedTextState;
    // The last steps along the baseline asked for (nextDisplayTextTransform),
    // each with the display transform it started from.
    struct NextTransformMemo {
        bool valid = false;
        platform::AffineTransform from;
        double dx = 0, dy = 0;
        unsigned long long generation = 0; // the pin it was made under, or 0
        platform::AffineTransform next;
    };
    mutable NextTransformMemo nextMemo_[2];
    mutable unsigned nextMemoTurn_ = 0;
    int currentPageRotation_ = 0;
    int currentPageTextTurn_ = 0;
    std::shared_ptr<RenderingStateStack> renderingStateStack_;
    // Fonts parsed and layers' visibility worked out once per document: both
    // are renewed when the pages come from another document.
    std::weak_ptr<platform::PdfDocumentImpl> fontCacheDocument_;
    std::shared_ptr<QVPDFFontCache> fontCache_;
    std::shared_ptr<QVPDFOptionalContent> optionalContent_;
    // The page's strings of visible text, all of them and by the angle they
    // run at as shown: level, 90, 180, 270, any other or mirrored.
    size_t pageVisibleStrings_ = 0;
    // The images the page's reading left out, by cause in the order first
    // met: each image once (an image painted twice is one image). The
    // images are held for the page, so no other takes an address counted.
    struct LeftOutImages {
        std::string reason;
        int64_t width = 0, height = 0; // the first image's declared size
        std::vector<std::shared_ptr<const QVPDFImageXObject>> images;
    };
    std::vector<LeftOutImages> pageLeftOutImages_;
    // What reading the page's content streams met (PdfPage::contentData).
    platform::PdfContentTrouble pageContentTrouble_;
    // Its forms left out as damaged (QVPDFConentParser::damagedForms).
    size_t pageDamagedForms_ = 0;
    // Its content streams, its forms' included, whose reading broke off at
    // damage, what came before it kept.
    size_t pageBrokenStreams_ = 0;
    std::map<std::string, size_t> pageGlyphsWithoutUnicode_;
    size_t pageTextAngles_[5] = {};
};
