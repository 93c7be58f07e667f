#pragma once
// The exporter of the presentation format ("pptx"): one slide per page. It
// owns the package writer for one document and turns what the interpreter
// reports into shapes of the writer's current slide, in drawing order: text
// into text boxes, painted paths into freeforms (paths of many elements into
// pictures of the path as painted), images into pictures, clipped where the
// page clips them.
//
// Every slide has the size of the first page (held to the range the format
// allows); a page of another size is scaled uniformly into the slide and
// centred, so slide space is display space through slideTransform().

#include "converter/QVOverprint.h"
#include "converter/QVPDFImageCapture.h"
#include "converter/QVPDFPageExporter.h"
#include "pdf/QVPDFPageGeometry.h"
#include "pdf/content/QVPDFRenderState.h"
#include "pptx/QVPPTXParagraph.h"
#include "pptx/QVPPTXProperties.h"
#include "pptx/QVPPTXUtilities.h"
#include "pptx/QVPPTXWriter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct QVPPTXTextBoxInfo;
struct QVPPTXFreeformInfo;
struct QVPDFClipPath;
class QVPDFRenderState;

class QVPDFFont;

class QVPPTXPDFExporter : public QVPDFPageExporter {
public:
    QVPPTXPDFExporter() = default;
    ~QVPPTXPDFExporter() override;

    void begainConvertPDF(const std::string& outputPath) override;
    /// Writes the package; raises with the reason when that failed (no file
    /// is then under the output path).
    bool endConvertPDF(platform::PdfDocument& document) override;
    /// Releases the writer, which removes the work folder.
    void cleanConvertPDF() override;

    void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                     platform::Size textOffset) override;
    void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                     bool fill) override;
    void didScanXObjectImage(QVPDFConentParser& parser,
                             const std::shared_ptr<const QVPDFImageXObject>& image) override;
    /// A picture painted through text shows as the text in its colour: as
    /// a picture it covered the letters with its rectangle.
    bool wantsTextClips() const override { return true; }
    /// Text painted again over itself as a clip lies over the pictures and
    /// shapes painted since it was shown: its box is raised above them.
    void didPaintShownTextAgain(QVPDFConentParser& parser, const std::u16string& text,
                                platform::Size textOffset) override;

    QVPPTXWriter* pdfConverter() const { return pdfConverter_.get(); }

    /// Display space of the page to slide space (identity for pages of the
    /// first page's size).
    const platform::AffineTransform& slideFitTransform() const { return slideFit_; }
    /// PDF user space of the page to slide space.
    platform::AffineTransform slideTransform() const;
    // The page exporter's text transforms, in slide space: they end with the
    // slide's fit of the page.
    platform::AffineTransform currentDisplayTextTransform() const;
    platform::AffineTransform nextDisplayTextTransform(platform::Size offset) const;
    platform::Size convertToDisplaySpaceWidth(double width) const;
    /// The run properties of text shown in the current state; valid until
    /// the next call.
    const QVPPTX_RunPr& currentRProperty() const;

    /// Shows a string in the slide's text boxes, in the current state.
    void showText(const std::u16string& text, platform::Size textOffset);
    void newPPTXTextBox(const std::u16string& text, platform::Size textOffset);
    void usingPPTXTextBox(const std::u16string& text, platform::Size textOffset);
    void appendPPTXTextBox(const std::u16string& text, platform::Size textOffset,
                           double blankWidth);
    void endTextBoxWritingIfNeed();
    /// Whether a painted area reaches the open box's glyphs (as a reader may
    /// set them, in a wider face): a shape painted after them must then stand
    /// over them, and the box ends; otherwise the box goes on over it.
    bool touchesOpenBoxText(const platform::Rect& painted) const;
    /// Text a column gap after the open line's end (`dx` along it), which
    /// starts `at` points from the box's edge: set after a tab stop there in
    /// the same line when the text before it cannot reach it; false when it
    /// needs a box of its own.
    bool tabToColumn(const std::u16string& text, platform::Size textOffset, double dx, double at,
                     double size);

    /// A path of this many elements or more is drawn into a picture.
    static constexpr size_t kRasterElements = 28;
    /// Text turned less than this from 0, 90 or 270 degrees counts as such.
    static constexpr float kRotationSnap = 5.0f;
    /// A line this far below the last one (points) starts a new text box.
    static constexpr double kMaxLineStep = 200.0;
    /// A string at least this share of its size below the line before, back
    /// at most kTightLineIndent sizes right of where that line started,
    /// starts the next line, even above a glyph box's height.
    static constexpr double kTightLineShare = 0.8;
    static constexpr double kTightLineIndent = 3.0;
    /// A painted area this close (points) to a box's line counts as reaching it.
    static constexpr double kInkMargin = 1.0;
    /// A painted line or rule at most this thick (points) stays under an open
    /// box it crosses.
    static constexpr double kThinInk = 1.5;
    /// Rules across a box that part its line at most, between two strings.
    static constexpr size_t kMaxRulesAcrossBox = 64;
    /// Tab stops a line takes at most.
    static constexpr size_t kMaxTabStops = 32;
    /// The widest left margin a line of a box takes (points): LibreOffice
    /// sets a line with a margin past about 607 pt at the box's edge.
    static constexpr double kMaxMargin = 576.0;
    /// What LibreOffice keeps under the baseline of a line of exact spacing,
    /// a share of the line's largest size: measured on its prints of lines
    /// of 8 to 24 pt in Liberation Sans, Serif and Mono, placed within
    /// 0.2 pt (Mono 1 pt) of where the page has them.
    static constexpr double kReaderDescent = 0.06;
    /// What a reader's face stands above its baseline at the least, a share
    /// of the size (Liberation Sans' capitals stand 0.73 of it high).
    static constexpr double kReaderAscent = 0.75;
    /// A string at least this far below (points) and back along its line is
    /// set on a line of its own.
    static constexpr double kSetBelow = 1.0;
    /// Strings this close across (points) stand on one baseline.
    static constexpr double kSameBaseline = 0.5;
    /// A text box is this much wider than its widest line, plus the margin (points).
    static constexpr double kTextBoxRoom = 1.25;
    static constexpr double kTextBoxMargin = 4.0;
    /// Shapes farther than this outside the slide (points) come from
    /// degenerate matrices and are dropped: 14400 is the largest page side.
    static constexpr double kFarOffSlide = 14400.0;

    /// Paths painted one after another, with no text or picture between
    /// them, from which they become one picture of their painted area in
    /// their place in the stacking: a reader keeps every shape of a slide as
    /// an object of its own, and a drawing of thousands of paths (a plotted
    /// surface, a map, a page whose letters are outlines) takes it minutes
    /// to open and the slide megabytes of geometry.
    static constexpr size_t kPicturePaths = 500;
    /// A run is pictured when it reaches this many paths, and the next path
    /// starts a new one: what a run holds stays bounded.
    static constexpr size_t kMaxRunPaths = 50'000;
    /// Paths painted alike that one freeform takes at most, and their elements.
    static constexpr size_t kMaxFreeformSubpaths = 256;
    static constexpr size_t kMaxFreeformElements = 4096;

protected:
    void resetPageState() override;
    // Vertical writing goes into turned text shapes.
    bool placesVerticalWritingTurned() const override { return true; }
    bool leavesOutTextOutsideFormBoxes() const override { return true; }
    void beginWriterPage(platform::Size pageSize) override;
    void closeOpenObjects() override;
    void endWriterPage() override;

private:
    /// The slide's text transforms of the current state, made once for the
    /// inputs they are made of (a string's place is asked for many times on
    /// its way into a box): kept while the inputs stay the same bit for bit.
    struct TextTransforms {
        /// Held so that its address stands for it.
        std::shared_ptr<const QVPDFFont> font;
        /// The state's horizontal scaling and font size, text matrix and
        /// CTM, the page's transform and the slide's fit.
        double horizontalScaling = 0, fontSize = 0;
        platform::AffineTransform textMatrix{}, ctm{}, page{}, fit{};
        bool valid = false;
        /// Names this making (for the glyph geometries made from it).
        uint64_t made = 0;
        platform::AffineTransform glyph{}, slide{}, now{};
        /// now(0, 0), and hypot(now.a, now.b): the size the slide shows per
        /// unit of size.
        platform::Point origin{};
        double scale = 0;
        /// now(1, 0) - origin and now(0, 1) - origin, when made.
        bool hasAxes = false;
        platform::Point along{}, up{};
        /// The last next-glyph transform asked for, by its offset, and its
        /// origin.
        bool hasNext = false;
        platform::Size nextOffset{};
        platform::AffineTransform next{};
        platform::Point nextOrigin{};
    };
    /// The glyph geometries through the transforms made as `made`: the
    /// current one, and the next glyph's for `nextOffset`. Apart from them,
    /// as a waiting string keeps its transforms but seldom these.
    struct GlyphBoxes {
        uint64_t made = 0;
        bool hasNow = false;
        QVPDF_CTMInfo now{};
        bool hasNext = false;
        platform::Size nextOffset{};
        QVPDF_CTMInfo next{};
    };
    mutable GlyphBoxes glyphBoxes_;
    mutable uint64_t transformsMade_ = 0;
    /// The transforms of the top state, or null when there is none.
    const TextTransforms* textTransforms() const;
    /// The transforms of `s`, the top state.
    const TextTransforms& textTransforms(const QVPDFRenderState& s) const;
    /// Of the transforms just asked for (textTransforms()): the next glyph's
    /// for `offset`, its axes, and the glyph geometries.
    const TextTransforms& nextTransforms(platform::Size offset) const;
    const TextTransforms& axes() const;
    const QVPDF_CTMInfo& glyphBox(const QVPDFRenderState& s) const;
    const QVPDF_CTMInfo& nextGlyphBox(const QVPDFRenderState& s, platform::Size offset) const;
    mutable TextTransforms textTransforms_;
    /// The run properties last made, for the look they were made from.
    struct RunProperties {
        const QVPDFFont* font = nullptr;
        bool valid = false;
        bool invisible = false;
        float size = 0;
        QVPDFRGB fill;
        QVPPTX_RunPr property;
        /// Names this making (runs made from it have the same properties),
        /// and whether they count as equal to themselves.
        uint64_t tag = 0;
        bool selfEqual = false;
    };
    mutable RunProperties runProperties_;
    /// The run properties of text shown in `s`, whose transforms `t` are.
    const QVPPTX_RunPr& runPropertyOf(const QVPDFRenderState& s, const TextTransforms& t) const;
    mutable uint64_t runPropertiesMade_ = 0;

    /// A shown string waiting, with the state it was shown in, while the
    /// strings stand side by side on one baseline with one look, none over
    /// another: a line whose letters or words were drawn out of their order
    /// along it (a form filled in by interleaved passes) is then shown in the
    /// order it reads, as the same line drawn in order is, where each letter
    /// stood in a box of its own and the reader's face set them over each
    /// other.
    struct PendingText {
        std::unique_ptr<QVPDFRenderState> state;
        std::u16string text;
        platform::Size offset{};
        double left = 0, right = 0, base = 0, wordSpace = 0;
        // The look, as far as the run properties read it: the font, the
        // size on the slide, the fill colour and whether the text shows.
        const QVPDFFont* font = nullptr;
        double size = 0;
        QVPDFRGB fill;
        bool invisible = false;
        /// Its transforms, for when it is shown.
        TextTransforms transforms;
    };
    /// Queues a shown string, or shows it at once when it cannot wait.
    void queueText(const std::u16string& text, platform::Size textOffset);
    /// Shows the waiting strings: in the order they were drawn, unless they
    /// stand out of order; then each stretch of them that continues itself
    /// (touching, or a word space apart) in its order along the line, the
    /// stretches in the order they were begun. Each is shown in its own state.
    void showPendingTexts();
    std::vector<PendingText> pendingTexts_;
    /// The rightmost end of the waiting strings.
    double pendingRight_ = 0;
    /// A copy of `s` for a waiting string, made in a state a shown string
    /// left (a line's strings each take one: allocating them is costly).
    std::unique_ptr<QVPDFRenderState> copyOfState(const QVPDFRenderState& s);
    void keepSpareState(std::unique_ptr<QVPDFRenderState> state);
    std::vector<std::unique_ptr<QVPDFRenderState>> spareStates_;
    /// At most this many strings wait (a line is seldom longer).
    static constexpr size_t kMaxPendingTexts = 512;

    /// A string drawn again over itself, a fraction of a point aside (fake
    /// bold, or a careless producer), is shown once, as the other outputs
    /// read it: the slide would print it twice, smeared. Level, visible text
    /// is judged; the judge keeps one glyph over another tentatively until
    /// the next string tells, and so it waits here until then.
    QVOverprintIndex::Verdict judgeOverprint(const std::u16string& text, platform::Size textOffset);
    /// Queues the string kept tentatively, if any.
    void releaseHeldText();
    QVOverprintIndex overprints_;
    std::unique_ptr<PendingText> heldText_;

    /// The page's clips on the slide, made once per clip state of the
    /// interpreter (thousands of paths are painted under one).
    struct SlideClips {
        /// The state's list: it stands for the clip state and does not
        /// change while held.
        std::shared_ptr<const std::vector<QVPDFClipPath>> source;
        platform::AffineTransform transform{};
        /// Per entry of the list: whether it is usable (finite on the slide).
        std::vector<bool> usable;
        /// The usable entries in slide space with their even-odd rule, and
        /// their boxes.
        std::vector<std::pair<platform::Path, bool>> paths;
        std::vector<platform::Rect> boxes;
    };
    std::shared_ptr<const SlideClips> slideClips(const QVPDFRenderState& s);

    /// A path of the run being collected: what makes its freeform or its
    /// pictures when the run stays shapes, and how it is painted when the
    /// run becomes one picture.
    struct RunPath {
        platform::Path userPath;
        platform::AffineTransform toDisplay{};
        /// The freeform's record; none for a path drawn as pictures.
        std::shared_ptr<QVPPTXFreeformInfo> freeform;
        /// For a path drawn as pictures: the state it was painted in.
        std::shared_ptr<const QVPDFRenderState> state;
        bool stroke = false;
        bool fill = false;
        QVPPTXUtilities::PathPaint paint;
        /// The clips that cut it; none when it shows whole.
        std::shared_ptr<const SlideClips> clips;
        platform::Rect box{};
    };
    /// Ends the run of paths: its shapes, or its picture, go onto the slide.
    void flushPathRun();
    /// Stores a run's picture (once for the same pixels); its file, or
    /// empty when it could not be stored.
    std::string storeRunPicture(const QVPPTXUtilities::PathPicture& picture);
    /// Puts the stored picture `file` onto the slide at `box`.
    void placeRunPicture(const std::string& file, const platform::Rect& box);
    void useCGPathToImage(const platform::Path& userPath, const QVPDFRenderState& s, bool stroke,
                          bool fill,
                          const std::vector<std::pair<platform::Path, bool>>& displayClips = {});
    bool isOnSlide(const platform::Rect& box) const;

    std::unique_ptr<QVPPTXWriter> pdfConverter_;
    /// Clipped and mirrored copies of the document's images, written once each.
    QVPDFDerivedImageFiles derivedImages_;
    platform::AffineTransform slideFit_{};
    /// Pixels the page's drawings may still take as pictures.
    double pagePixelBudget_ = QVPPTXUtilities::kMaxRasterPixelsPerPage;
    /// The number after which the next drawing's picture file is looked for.
    long long lastPathPicture_ = 0;
    /// Writes a drawing's PNG under the next free name in `folder`; empty
    /// when it cannot be written.
    std::string writeDrawingPicture(const std::string& folder, const std::string& png);
    /// Pictures of drawings already made, by a digest of everything that
    /// decides their pixels: a frame or a logo drawn on every page is
    /// rasterised and stored once.
    struct PathPictures {
        std::vector<std::pair<platform::Rect, std::string>> pieces; // box, file
        double pixels = 0;                                          // of the page's budget
    };
    std::unordered_map<std::string, PathPictures> pathPictures_;
    /// The files of run pictures by a digest of their PNG bytes: a drawing
    /// repeated on pages is stored once.
    std::unordered_map<std::string, std::string> runPictures_;
    /// Run pictures by every input that decides their pixels (the paths,
    /// their transforms, paints and clips, the slide and the page's pixels
    /// left): the same drawing on every page (a frame of hundreds of small
    /// paths) is drawn and encoded once.
    struct RunPictureMade {
        std::string file;
        platform::Rect box{};
        double pixels = 0; // of the page's budget
    };
    std::unordered_map<std::string, RunPictureMade> runPicturesByInput_;
    /// Bytes of the keys held; past kMaxRunPictureKeyBytes further run
    /// pictures are made each time (a document of many large drawings is
    /// not held in memory whole).
    size_t runPictureKeyBytes_ = 0;
    static constexpr size_t kMaxRunPictureKeyBytes = 64u << 20;
    std::vector<RunPath> pathRun_;
    std::shared_ptr<const SlideClips> lastClips_;
    /// Where the next glyph would start if the text went straight on.
    QVPDF_CTMInfo nextCharCTMInfo_{};
    platform::Point nextCharOrigin_{};
    /// The open box's first glyph: its frame corner (before rotation) and
    /// the directions along and across its lines.
    platform::Point boxCorner_{};
    platform::Point boxAlong_{1, 0};
    platform::Point boxAcross_{0, 1};
    /// The open box's lines as the slide shows them: from the first glyph's
    /// left to the last one's right, top to bottom of their glyph boxes.
    struct BoxLine {
        QVPPTXParagraph* paragraph = nullptr;
        platform::Rect ink{};
        /// Where the reader sets the line's baseline, across the box: its
        /// first string's.
        double baseline = 0;
        /// Where the next glyph after its last string would stand.
        platform::Point end{};
        /// The stretches along the line its pieces cover, each from its
        /// first glyph to its last one's end: one, and one more after each
        /// tab to a column.
        std::vector<std::pair<double, double>> pieces;
        /// Whether it holds right-to-left text (and may be set from its
        /// right end).
        bool rightToLeft = false;
    };
    std::vector<BoxLine> boxLines_;
    /// The lines of one text box the open box becomes when it ends, with
    /// the corner of its frame and the size its first line was measured in.
    struct BoxPart {
        std::vector<std::shared_ptr<QVPPTXParagraph>> paragraphs;
        platform::Point corner{};
        double firstSize = -1;
        /// One of several the open box's lines were parted into.
        bool split = false;
    };
    /// The open box as it goes onto the slide: whole, or, when lines of it
    /// stand side by side, one part per column (its lines' margins and
    /// steps made the column's own).
    std::vector<BoxPart> openBoxParts(QVPPTXPage& page);
    void appendBoxPart(QVPPTXPage& page, std::shared_ptr<QVPPTXTextBoxInfo> info,
                       const BoxPart& part);
    /// The line the next string on a line goes on: the last one, or one the
    /// text came back to; none for the last.
    QVPPTXParagraph* openLine_ = nullptr;
    bool rejoining_ = false;
    /// The size the open box's first line height was measured in; below 0
    /// when it was not.
    double firstLineSize_ = -1;
    QVPPTXParagraph& openLine(QVPPTXPage& page);
    /// The thin lines and rules drawn across the open box's lines since its
    /// last string, as the slide shows them.
    std::vector<platform::Rect> rulesAcrossBox_;
    /// The run font of a font: naming the reader's face for it takes long.
    struct RunFont {
        std::shared_ptr<const QVPDFFont> font;
        QVPPTX_RunPr_Font latin;
        bool bold = false;
        bool italic = false;
    };
    /// The run fonts of the fonts asked for, by font (a page may change
    /// between a few fonts word by word); each holds its font.
    mutable std::unordered_map<const QVPDFFont*, RunFont> runFonts_;
    /// Fonts held at most (a document of many fonts is not held whole).
    static constexpr size_t kMaxRunFonts = 256;
};
