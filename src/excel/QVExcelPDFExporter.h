#pragma once
// The exporter of the spreadsheet formats ("xlsx" and "csv"). Its job is
// capture: every string a page shows becomes a text run in the page's display
// space with the properties the cell styles need; flipped and turned text is
// dropped (a page whose text mostly runs at one of 90, 180 or 270 degrees is
// read turned, as its text reads, its other text kept in its place), pieces
// that continue each other on one baseline are joined, and,
// when the options ask for it, filled areas become cell fills. Everything
// after capture (table analysis, worksheets, page files, the package) is the
// document writer's.

#include "converter/QVOverprint.h"
#include "converter/QVPDFPageExporter.h"
#include "excel/analysis/QVExcelRunText.h"
#include "excel/analysis/QVExcelRunTextProperty.h"
#include "excel/workbook/QVExcelWriter.h"
#include "pdf/QVPDFLineOrder.h"
#include "pdf/QVPDFPageGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVExcelManager;
class QVExcelPage;
class QVExcelStyle;
class QVPDFFont;
class QVPDFRenderState;
class QVExcelPageFactory;

class QVExcelPDFExporter : public QVPDFPageExporter {
public:
    /// `destDocType` picks the writer's format ("csv" the page files, anything
    /// else the workbook); `pageFactory` makes the page models (the standard
    /// ones when none is given).
    explicit QVExcelPDFExporter(const std::string& destDocType = "xlsx",
                                std::shared_ptr<QVExcelPageFactory> pageFactory = nullptr);
    /// Releases the writer and ends the per-document spreadsheet state.
    ~QVExcelPDFExporter() override;

    /// Resets the per-document state and creates the document writer; raises
    /// when the writer's work folder cannot be made.
    void begainConvertPDF(const std::string& outputPath) override;
    /// Writes the workbook or moves the page files into place; false when the
    /// output could not be made (or nothing was begun).
    bool endConvertPDF(platform::PdfDocument& document) override;
    /// Nothing: a cancelled conversion leaves its work folder.
    void cleanConvertPDF() override {}
    std::optional<std::string> droppedPageTextReason() const override;

    void didScanText(QVPDFConentParser& parser, const std::u16string& text,
                     platform::Size textOffset) override;
    void didScanPath(QVPDFConentParser& parser, const platform::Path& path, bool stroke,
                     bool fill) override;
    /// The spreadsheet keeps nothing of images: they are not written to files.
    bool wantsImageFiles() const override { return false; }

    /// While set, text reports are ignored (cleared at begin).
    bool isShouldCancel() const { return isShouldCancel_; }
    void setIsShouldCancel(bool v) { isShouldCancel_ = v; }
    /// Runs created so far in the document; the next run's draw index.
    uint64_t runTextCount() const { return runTextCount_; }
    QVExcelWriter* pdfConverter() const { return pdfConverter_.get(); }

    /// The run properties of the current text state (defaults without a font).
    QVExcelRunTextProperty currentRProperty() const;

    /// Text turned less than this either way counts as horizontal (degrees).
    static constexpr float kHorizontalTolerance = 5.0f;
    /// Runs whose box lies farther than this outside the page are dropped
    /// (points): 14400 is the largest page side PDF allows, so such text can
    /// only come from a degenerate matrix.
    static constexpr double kFarOffPage = 14400.0;
    /// Text runs one page may hold (after joining): the densest sound pages
    /// hold tens of thousands; more fails the page (a budget of the page).
    static constexpr size_t kMaxRunsPerPage = 100'000;

protected:
    void resetPageState() override;
    // Columns of vertical writing turn the page like turned text.
    bool placesVerticalWritingTurned() const override { return true; }
    void beginWriterPage(platform::Size pageSize) override;
    /// A page whose text mostly runs at one of 90, 180 or 270 degrees is
    /// read as its text reads: its rows are the text's lines.
    bool readsPageInTextOrientation() const override { return true; }
    bool turnsPageByMostText() const override { return true; }
    void restartWriterPage(platform::Size pageSize) override;
    void endWriterPage() override;

private:
    /// What a run's properties take from its font alone: kept for the font
    /// last shown, as most runs repeat it.
    struct FontFace {
        std::shared_ptr<const QVPDFFont> font;
        std::string rFont, family;
        bool bold = false, italic = false;
    };
    const FontFace& faceOf(const std::shared_ptr<const QVPDFFont>& font) const;
    mutable FontFace lastFace_;
    /// The run properties of text in the state's font (it has one) whose glyph
    /// box is `boxWidth` wide, as QVPDF_CTMFontSize gives it.
    const QVExcelRunTextProperty& rPropertyOf(const QVPDFRenderState& s, double boxWidth) const;
    /// The properties last made, with all they were made of: a page's
    /// strings mostly repeat the font, size and colour of one shortly before
    /// (a scanned page's words come in a few sizes, taken in turn).
    struct RPropertyMemo {
        std::shared_ptr<const QVPDFFont> font;
        double boxWidth = 0;
        uint32_t rgb = 0;
        bool defaultSize = false;
        bool valid = false;
        QVExcelRunTextProperty value;
    };
    static constexpr size_t kRPropertyMemos = 8;
    mutable std::array<RPropertyMemo, kRPropertyMemos> rPropertyMemo_;
    mutable size_t rPropertyMemoTurn_ = 0; // the one made next
    /// The live manager, taken at each page's begin (sharedInstance() locks).
    QVExcelManager& manager() const;
    std::shared_ptr<QVExcelManager> manager_;

    void collectRunText(const std::u16string& text, platform::Size textOffset);
    /// On a page read turned, text at another quarter turn (the page number
    /// of a turned table) is kept as a run covering its box where it stands;
    /// a piece that goes on from the last such run along its baseline joins
    /// it, as level pieces join.
    void collectTurnedRunText(const std::u16string& text, platform::Size textOffset,
                              const QVPDF_CTMInfo& start);
    /// The last run kept that way, with where its baseline ends and runs.
    struct TurnedLine {
        std::shared_ptr<QVExcelRunText> run;
        platform::Point end;
        platform::Point direction; // unit vector along the baseline
        float rotation = 0;
        bool blankAfter = false; // a blank was drawn after it
    };
    std::optional<TurnedLine> turnedLine_;

    /// A captured string with its word space, before it joins the page's runs.
    struct LinePiece {
        std::shared_ptr<QVExcelRunText> run;
        double wordSpace = 0;
        double em = 0; // of a blank's font: where its blanks stop being a word gap
        bool blank = false;
    };
    /// Pieces wait while they stand side by side on one baseline with one
    /// look, none over another: a line whose letters or words were drawn out
    /// of their order along it (a form filled in by interleaved passes) is
    /// then taken in the order it reads, as the same line drawn in order is.
    void queueLinePiece(LinePiece piece);
    /// Takes the waiting pieces: in the order they were drawn, unless they
    /// stand out of order along the line; then each stretch of them that
    /// continues itself (touching, or a word space apart) in its order along
    /// the line, the stretches in the order they were begun.
    void takeLinePieces();
    /// Blanks carry the word before them on; a glyph joins the page's runs,
    /// or a mark waits for the glyph it stands over. `mayBeMark` is false for
    /// a piece isMark found none (the pieces that waited on the line).
    void takePiece(const LinePiece& piece, bool mayBeMark);
    std::vector<LinePiece> linePieces_;
    // Storage kept from one line to the next: the pieces being taken and
    // their extents.
    std::vector<LinePiece> takenPieces_;
    std::vector<QVPDFLinePiece> pieceExtents_;
    // Where the queued pieces begin and end at the most, and which of them is
    // the first with text (SIZE_MAX for none).
    double queuedLeft_ = 0;
    double queuedRight_ = 0;
    size_t queuedLook_ = SIZE_MAX;
    /// Runs of pieces that joined others, cleared for the next pieces (most
    /// pieces of kerned text join the run before them).
    std::shared_ptr<QVExcelRunText> newRun(const QVExcelRunTextProperty& rPr);
    std::vector<std::shared_ptr<QVExcelRunText>> spareRuns_;
    static constexpr size_t kMaxSpareRuns = 64;
    /// At most this many pieces wait (a line is seldom longer).
    static constexpr size_t kMaxLinePieces = 512;
    void addToAllRunTextArray(const std::shared_ptr<QVExcelRunText>& run, double wordSpace);
    /// A string of blanks joins the last run when it touches its end, so a
    /// word touching the blanks' end still joins; blanks wider than 0.8 em
    /// (of the blanks' font) are cut off again and close the run. Blanks that
    /// touch no run are dropped: they are never a run of their own.
    void addTrailingBlanks(const QVExcelRunText& blanks, double em);
    void forgetTrailingBlanks();
    /// Drops the last run, before anything joins it and at the page's end,
    /// when it is an overprint of one of the few runs before it: a word drawn
    /// again a fraction of a point aside to look bold is one word, not two
    /// cells. Answers whether it dropped the run. It looks back only a few
    /// runs: the last run is checked again each time a piece arrives, and a
    /// copy drawn glyph by glyph farther back would lose its first glyphs as
    /// prefixes of the run under it, and the rest of the copy stay.
    /// Copies of runs drawn farther back go at the page's end.
    static bool dropOverprintedLastRun(std::vector<std::shared_ptr<QVExcelRunText>>& runs,
                                       double lastTextEnd);
    /// Where the last run's text ends, before blanks joined to it.
    double lastRunTextEnd() const;
    /// Joins a spacing accent drawn just after the letter it stands over (a
    /// typesetter's "e" then a raised "ˆ") to the last run's last letter, as
    /// its combining mark; whether it did. On a line of its own the accent
    /// parted its line's words into other cells.
    bool foldAccentIntoLastRun(const QVExcelRunText& accent);
    /// Joins nonspacing marks (an Arabic tanween drawn raised over the end
    /// of its word) drawn over a glyph of the last run to that glyph;
    /// whether it did. Apart, the mark made a row of its own.
    bool foldMarkIntoLastRun(const QVExcelRunText& mark);
    /// Whether a run is a mark that may be drawn before the glyph it stands
    /// over (TeX's accent over a capital, the slash of "not equal" before its
    /// "="): it waits for the next run, which takes it when the mark stands
    /// over one of its glyphs, and else is kept as it came.
    bool isMarkBeforeItsGlyph(const QVExcelRunText& run) const;
    /// Whether a run may be a mark over another's glyph (an accent, an
    /// overlaid sign, an arrow's hook).
    static bool isMark(const QVExcelRunText& run);
    /// Puts the held mark on the glyph of `run` under it; whether it did.
    bool foldHeldMarkInto(QVExcelRunText& run);
    /// Keeps the held mark as a run of its own, where it was drawn.
    void releaseHeldMark();
    /// Adds a run to the page.
    void keepRun(const std::shared_ptr<QVExcelRunText>& run, double wordSpace);
    /// Registers the run's font in the document's style registry.
    void collectFontOf(const QVExcelRunText& run);
    /// The fonts last registered and the registry they went to: registering
    /// one again changes nothing while the registry holds as many fonts.
    struct CollectedFont {
        std::shared_ptr<QVExcelStyle> style;
        size_t registered = 0; // fonts the registry held after it
        double sz = 0;
        std::string name;
        bool b = false, i = false;
        uint32_t rgb = 0;
    };
    static constexpr size_t kCollectedFonts = 8;
    std::array<std::optional<CollectedFont>, kCollectedFonts> collectedFont_;
    size_t collectedFontTurn_ = 0; // the one noted next
    /// Drops, once the page's runs are joined, each run that repeats a run
    /// drawn before it anywhere on the page (a box drawn again later, in
    /// another black), by the page-wide overprint index the other outputs
    /// use, judging whole runs in the order they were drawn.
    void dropFarOverprints(std::vector<std::shared_ptr<QVExcelRunText>>& runs);
    /// Whether two of the runs start, or end, at one place: without that no
    /// run can repeat another, and the index is not asked.
    bool mayHoldOverprints(const std::vector<std::shared_ptr<QVExcelRunText>>& runs);
    /// The overprint look (size and colour) of run properties.
    static uint64_t lookOf(const QVExcelRunTextProperty& p);
    /// Whether `run` repeats `earlier` on its baseline with its look (the
    /// same size, a colour no reader tells apart), blanks after either aside:
    /// the start of its text from its start, or the end of its text to its
    /// end (within 1 point), the whole text included.
    /// `runTextEnd` is where the run's text ends before blanks joined to it.
    static bool isOverprintOf(const QVExcelRunText& run, double runTextEnd,
                              const QVExcelRunText& earlier);
    /// Whether one of the few runs before the last has its middle between
    /// `gapStart` and the start of `run` on its line: then the gap is no space.
    static bool isGapFilled(const std::vector<std::shared_ptr<QVExcelRunText>>& runs,
                            double gapStart, const QVExcelRunText& run);
    /// Whether `letter` is a large initial (raised or dropped) of `word`: one
    /// Latin letter, before a word going on in Latin letters, at least twice the word's size (so a
    /// letter with its subscript or superscript is not one), the word starting within half its size
    /// after it, on a line that lies within the letter's height.
    static bool isInitialLetter(const QVExcelRunText& letter, const QVExcelRunText& word);
    /// Whether two runs look alike enough to continue each other: the same
    /// colour and family, of one size to a reader (a glyph stretched to fit a
    /// scan keeps its size).
    static bool looksAlike(const QVExcelRunText& a, const QVExcelRunText& b);
    /// Whether `mark` is a script of `word` (a footnote number, an exponent,
    /// the figure of a chemical formula): smaller than nine tenths of the
    /// word's em, its baseline below the word's top and above half an em
    /// under the word's baseline, after a word that does not end in a digit
    /// or blank. The caller checks that it touches the word's end.
    static bool isScriptOf(const QVExcelRunText& word, const QVExcelRunText& mark);
    static constexpr double kMarkScale = 0.9;
    static constexpr double kLoweredScriptEms = 0.5;
    /// A piece within this share of the em of the script ending a run is of
    /// the script's size (the digits and the brackets of a math font differ).
    static constexpr double kTailSizeShare = 0.1;
    static constexpr double kInitialLetterScale = 2.0;
    /// Runs before the last one that an overprint is looked for among.
    static constexpr size_t kOverprintWindow = 8;
    void collectFills(const platform::Path& displayPath);
    /// The vertical rules drawn so far on the page (display space): a gap a
    /// rule stands in parts two cells (a table's border between a label and
    /// its amount), not two words.
    struct VerticalRule {
        double x, top, bottom;
    };
    std::vector<VerticalRule> verticalRules_;
    void collectVerticalRules(const platform::Path& path, const platform::AffineTransform& toDisplay);
    /// Whether a rule drawn so far stands between `from` and `to` across the
    /// middle of a line from `top` to `bottom`.
    bool isRuleBetween(double from, double to, double top, double bottom) const;
    bool isPlausibleRun(const QVExcelRunText& run) const;

    std::string destDocType_;
    std::shared_ptr<QVExcelPageFactory> pageFactory_;
    std::unique_ptr<QVExcelWriter> pdfConverter_;
    // The writer's current page as the page model the runs go to; none when
    // the page factory made another kind of page.
    QVExcelPage* currentPage_ = nullptr;
    uint64_t runTextCount_ = 0;
    bool isShouldCancel_ = false;
    bool isNotScanTextYet_ = true;
    // Whether the page kept any text (for the report of a page left empty).
    bool pageKeptText_ = false;
    // The page-wide index of runs, kept to reuse its storage page after page.
    QVOverprintIndex overprints_;
    std::vector<uint64_t> placeKeys_;
    // Blanks joined to the last run: where they begin, how many text units
    // they hold, and the run's width before them. A closed last run has had
    // wide blanks cut off and joins nothing more.
    double trailingBlankStart_ = 0;
    double trailingBlankWidth_ = 0;
    size_t trailingBlankLength_ = 0;
    bool isLastRunClosed_ = false;
    // Whether the run before the last was closed when the last one came.
    bool isRunBeforeLastClosed_ = false;

    // A mark waiting for the glyph drawn after it, with its word space.
    std::optional<LinePiece> heldMark_;

};
