#pragma once
// The exporter of the word-processing format ("docx"). It owns the document
// writer for one document and, page by page, turns what the interpreter
// reports into runs of the writer's current page: every horizontal string
// becomes a text run with its glyph geometry and run properties (main-text
// capture). The page end lays the runs out and streams them into the document.
//
// Text at 90 or 270 degrees goes into floating text boxes, slanted or
// mirrored text onto text paths, painted paths into floating shapes and
// images into floating pictures (clipped where the page clips them); the
// page end anchors them in front of or behind the text by painting order.

#include "converter/QVOverprint.h"
#include "converter/QVPDFImageCapture.h"
#include "converter/QVPDFPageExporter.h"
#include "docx/QVDocxProperties.h"
#include "docx/QVDocxWriter.h"
#include "pdf/QVPDFPageGeometry.h"
#include "pdf/colour/QVPDFColor.h"
#include "pdf/font/ReaderFontNames.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct QVPDFClipPath;

/// A glyph box (QVPDF_CTMInfoMake) made from its inputs when first read:
/// the main text notes where each string ends, and few of those are read.
class QVDocxDeferredCTMInfo {
public:
    QVDocxDeferredCTMInfo& operator=(const QVPDF_CTMInfo& info) {
        info_ = info;
        return *this;
    }
    void defer(double size, double ascent, double descent, const platform::AffineTransform& t) {
        info_.reset();
        size_ = size;
        ascent_ = ascent;
        descent_ = descent;
        transform_ = t;
    }
    const QVPDF_CTMInfo& get() const {
        if (!info_)
            info_ = QVPDF_CTMInfoMake(size_, ascent_, descent_, transform_);
        return *info_;
    }
    operator const QVPDF_CTMInfo&() const { return get(); }

private:
    mutable std::optional<QVPDF_CTMInfo> info_{QVPDF_CTMInfo{}};
    double size_ = 0, ascent_ = 0, descent_ = 0;
    platform::AffineTransform transform_{};
};

class QVDocxPDFExporter : public QVPDFPageExporter {
public:
    QVDocxPDFExporter() = default;
    ~QVDocxPDFExporter() override;

    /// Creates the document writer and starts the document; raises when the
    /// work folder or document.xml cannot be made.
    void begainConvertPDF(const std::string& outputPath) override;
    /// Ends document.xml and writes the package; raises with the reason when
    /// a step of packaging failed (no file is then under the output path).
    bool endConvertPDF(platform::PdfDocument& document) override;
    /// Releases the writer, which removes the work folder.
    void cleanConvertPDF() override;

    void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                     platform::Size textOffset) override;
    void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                     bool fill) override;
    void didScanXObjectImage(QVPDFConentParser& parser,
                             const std::shared_ptr<const QVPDFImageXObject>& image) override;
    bool wantsImageFiles() const override { return true; }
    /// A picture painted through text shows as the text in its colour: as
    /// a picture it covered the letters with its rectangle.
    bool wantsTextClips() const override { return true; }
    /// Level text painted again over itself as a clip lies over the pictures
    /// painted since it was shown: they go behind the text.
    void didPaintShownTextAgain(QVPDFConentParser& parser, const std::u16string& text,
                                platform::Size textOffset) override;

    QVDocxWriter* pdfConverter() const { return pdfConverter_.get(); }

    /// Run properties of the text about to be placed (the defaults without a font).
    QVDocx_RPr currentRProperty() const;
    /// The main-text capture of one string.
    void usingDocxMainText(const std::u16string& text, platform::Size textOffset);
    // Text boxes (vertical text) and text paths (slanted or mirrored text).
    void newDocxTextBox(const std::u16string& text, platform::Size textOffset);
    void usingDocxTextBox(const std::u16string& text, platform::Size textOffset);
    void appendDocxTextBox(const std::u16string& text, platform::Size textOffset);
    void endTextBoxWritingIfNeed();
    void newDocxTextPath(const std::u16string& text, platform::Size textOffset);
    void usingDocxTextPath(const std::u16string& text, platform::Size textOffset);
    void appendDocxTextPath(const std::u16string& text, platform::Size textOffset);
    void endTextPathWritingIfNeed();

    double mainTextFontSize() const { return mainTextFontSize_; }
    const platform::AffineTransform& mainTextTransform() const { return mainTextTransform_; }
    const QVPDF_CTMInfo& mainTextCTMInfo() const { return mainTextCTMInfo_.get(); }
    void setNextCharFontSize(double v) { nextCharFontSize_ = v; }
    void setNextCharTransform(const platform::AffineTransform& v) { nextCharTransform_ = v; }
    void setNextCharCTMInfo(const QVPDF_CTMInfo& v) { nextCharCTMInfo_ = v; }

    /// Text turned less than this (degrees, either way) counts as horizontal.
    static constexpr float kHorizontalTolerance = 5.0f;
    /// Runs whose geometry lies farther than this outside the page are
    /// dropped (points): 14400 is the largest page side PDF allows, so such
    /// text can only come from a degenerate matrix.
    static constexpr double kFarOffPage = 14400.0;
    /// Smallest font size written (points): smaller print keeps 1 pt.
    static constexpr float kMinFontSize = 1.0f;
    /// The most a face is widened or narrowed and still set in its height.
    static constexpr double kFontExpansionShare = 0.05;
    /// The character scales a word processor takes (percent).
    static constexpr double kLeastCharacterScale = 1.0;
    static constexpr double kMostCharacterScale = 600.0;
    /// Largest font size WordprocessingML holds (1638 pt, in half points 3276).
    static constexpr float kMaxFontSize = 1638.0f;
    /// LibreOffice holds a page's text area in 16 bits of twips, and a
    /// column's width, a paragraph's indent and a tab stop's place in 15:
    /// a page larger than the first (points), or one whose text reaches
    /// farther from its left edge than the second, is drawn scaled as a
    /// whole, its larger side to the largest Word takes (22 in). Columns
    /// wider, on posters from 32 in wide, lost their text or spilled it
    /// white on white onto further pages; text farther right printed at the
    /// left edge.
    static constexpr double kMaxPageSide = 65535.0 / 20.0;
    static constexpr double kMaxTextReach = 32767.0 / 20.0;
    static constexpr double kScaledPageSide = 1584.0;
    /// Text runs one page may hold: the densest sound pages hold tens of
    /// thousands; more fails the page (the layout's budget).
    static constexpr size_t kMaxRunsPerPage = 100'000;

protected:
    void resetPageState() override;
    // Vertical writing goes into vertical text boxes.
    bool placesVerticalWritingTurned() const override { return true; }
    bool leavesOutTextOutsideFormBoxes() const override { return true; }
    void beginWriterPage(platform::Size pageSize) override;
    double pageScale(platform::Size pageSize) const override;
    double pageScaleAfterReading() const override;
    void restartWriterPage(platform::Size pageSize) override;
    void closeOpenObjects() override;
    void endWriterPage() override;

private:
    bool isPlausible(const QVPDF_CTMInfo& g, double textWidth) const;
    QVPDF_CTMInfo currentCTMInfo() const;
    void advancePrediction(platform::Size textOffset);
    /// Back to the main text's prediction, then the main-text capture.
    void handBackToMainText(const std::u16string& text, platform::Size textOffset);
    /// A lone sign turned by a right angle that shows a sign of its own: the
    /// main text sets it upright, whatever box or path is open.
    bool isTurnedSign(const std::u16string& text) const;
    /// Closes an open text box or text path before a shape or picture.
    void closeOpenTextForGraphics();
    /// Spaces standing for a gap of `gap` points along a line of text.
    static size_t gapSpaces(double gap, double spaceWidth, double fontHeight);


    std::unique_ptr<QVDocxWriter> pdfConverter_;
    /// The reader's faces of the fonts the document has shown text in: a
    /// page shows string after string in a few fonts, and naming a face
    /// takes long.
    struct FontFace {
        std::shared_ptr<const QVPDFFont> font;
        ReaderFontFace face;
    };
    mutable std::vector<FontFace> faces_;
    /// The font last asked for, and its face in faces_.
    mutable const QVPDFFont* lastFont_ = nullptr;
    mutable size_t lastFaceIndex_ = 0;
    /// The run properties last made, with everything they were made from:
    /// the next string of a line mostly has the same, compared exactly.
    struct RPropertyMemo {
        bool valid = false;
        const QVPDFFont* font = nullptr; ///< kept alive by faces_
        bool invisible = false;
        QVPDFRGB fill;
        double fontSize = 0, horizontalScaling = 0;
        double a = 0, b = 0, c = 0, d = 0; ///< the display transform's linear part
        QVDocx_RPr value;
        /// QVOverprintIndex::lookOf of the value's size and colour.
        uint64_t look = 0;
    };
    mutable RPropertyMemo lastRProperty_;
    /// Run properties of the text about to be placed, the page showing it
    /// through `display` (currentDisplayTextTransform()), in a record that
    /// stays until the next call.
    const RPropertyMemo& rPropertyShownThrough(const platform::AffineTransform& display) const;
    void forgetFaces() const;
    /// Faces remembered at most; more are forgotten together.
    static constexpr size_t kMostRememberedFaces = 64;
    double mainTextFontSize_ = 1.0;
    platform::AffineTransform mainTextTransform_{};
    QVDocxDeferredCTMInfo mainTextCTMInfo_;
    double nextCharFontSize_ = 1.0;
    platform::AffineTransform nextCharTransform_{};
    QVDocxDeferredCTMInfo nextCharCTMInfo_;
    /// Along the open text box's line: how far its written text falls short of
    /// where the page's text has come (points), from the gaps' whole spaces.
    double textBoxLineShortfall_ = 0;
    bool isNotScanTextYet_ = true;
    /// The page's strings as drawn, to read overprinted ones once.
    QVOverprintIndex overprints_;
    /// The draw index of the last run when the index keeps it tentatively.
    std::optional<uint64_t> tentativeRun_;
    /// Centre line of the open text path's first glyph (display points).
    platform::Point textPathStartCentre_{};
    /// Images drawn the same way again reuse their derived files.
    QVPDFDerivedImageFiles derivedImages_;

    /// What the clips of one clip state let through of the page, made once
    /// per clip state (thousands of paths are painted under one, and a clip
    /// may hold tens of thousands of elements).
    struct ShownArea {
        /// The state's list: it stands for the clip state and does not
        /// change while held.
        std::shared_ptr<const std::vector<QVPDFClipPath>> source;
        platform::AffineTransform transform{};
        platform::Rect page{};
        /// Per entry of the list: the box (display space) of the page that
        /// this entry and those before it let through.
        std::vector<platform::Rect> shown;
    };
    std::shared_ptr<const ShownArea> lastShownArea_;
    /// The box of `page` (display space) that the clips of `s` let through.
    platform::Rect shownArea(const QVPDFRenderState& s, const platform::Rect& page);
    /// The ascent and descent (ems) a line in the current font takes, within
    /// sane bounds (QVPDFFont::lineExtent); 0 without a font.
    static double fontAscent(const QVPDFRenderState& s);
    static double fontDescent(const QVPDFRenderState& s);
};
