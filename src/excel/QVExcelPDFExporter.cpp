#include "excel/QVExcelPDFExporter.h"

#include "converter/QVOverprint.h"
#include "excel/QVExcelManager.h"
#include "excel/analysis/QVExcelStackRule.h"
#include "excel/sheet/QVExcelPage.h"
#include "excel/sheet/QVExcelStandardPageFactory.h"
#include "excel/workbook/QVExcelStyle.h"
#include "excel/workbook/QVExcelStyleFill.h"
#include "excel/workbook/QVExcelStyleFont.h"
#include "pdf/QVPDFPieceGap.h"
#include "pdf/QVPDFTextMarks.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "pdf/font/QVPDFFontUtilities.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfDocument.h"
#include "writer/QVHexColor.h"

#include <stdexcept>
#include <algorithm>
#include <cmath>

namespace {

// Pieces on baselines closer than this are on one line, and pieces whose gap
// is within it of nothing (or of one space width) continue each other (points).
constexpr double kJoinTolerance = 1.0;
// A filled area smaller than this either way is a rule or a speck, not a cell fill (points).
constexpr double kMinFillSide = 2.0;
// The font name and family used when the PDF gives none.
constexpr const char* kDefaultFontName = "Arial Unicode MS";

double fontAscent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->ascent() : 0.95;
}
double fontDescent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->descent() : -0.35;
}

uint32_t rgbValue(const QVPDFRGB& c) {
    auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

std::string nameOrDefault(const std::optional<std::string>& name) {
    return name && !name->empty() ? *name : std::string(kDefaultFontName);
}

bool isFinite(double v) {
    return std::isfinite(v);
}

// The box of the points added one by one (a path's end points: control
// points of curves do not count).
struct PointBox {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void add(const platform::Point& p) {
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
        } else {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
};

bool isBlankText(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), QVPDF_IsWhitespaceCharacter);
}

// A word this near the end of blanks drawn before it goes on from them, as
// the table joins the pieces of one line (points).
constexpr double kAfterBlanksGap = 2.0;

// Leader dots drawn one at a time and set apart by less than this many ems
// (of the line's height) are one leader, a space between each two.
constexpr double kLeaderGapEms = 1.0;

// Two numbers, each drawn as a string of its own: the text before ends in a
// digit (or what may close a number) and the next begins like a number.
bool isNumberPair(const QVExcelRunText& last, const QVExcelRunText& next) {
    const std::u16string& a = last.text();
    const std::u16string& b = next.text();
    if (a.empty() || b.empty())
        return false;
    const char16_t end = a.back(), start = b.front();
    const bool endsLikeNumber = (end >= u'0' && end <= u'9') || end == u'%' || end == u')';
    const bool startsLikeNumber = (start >= u'0' && start <= u'9') || start == u'-' ||
                                  start == u'+' || start == u'(' || start == u'.' ||
                                  start == 0x2212 || start == 0x2013;
    return endsLikeNumber && startsLikeNumber && QVExcelStackRule::isNumber(last) &&
           QVExcelStackRule::isNumber(next);
}

// The string drawn last of a run's text.
std::u16string_view lastPieceOf(const QVExcelRunText& run) {
    const std::u16string& text = run.text();
    const size_t from = run.pieceStarts().empty() ? 0 : run.pieceStarts().back();
    return std::u16string_view(text).substr(std::min<size_t>(from, text.size()));
}

// The em along the line: its height, or its width when a font is squeezed
// sideways (the glyph box gives the width in whole points).
double emAlong(const QVExcelRunText& run) {
    return std::min(run.emHeight(), run.ctmInfo().fontSize.width);
}

bool isLeaderDot(char16_t c) {
    return c == u'.' || c == u'\u00B7' || c == u'\u2026';
}

bool isLeaderDots(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isLeaderDot);
}

// The last dot of a leader, no blanks after it (a blank is a space already).
bool endsInLeaderDot(std::u16string_view text) {
    return !text.empty() && isLeaderDot(text.back());
}

// Blanks after a word wider than this many ems are layout space (a field
// padded to its column's width), not a word gap: they separate the word from
// whatever follows (the same measure the interpreter cuts strings at).
constexpr double kWideBlankEms = 0.8;

} // namespace

QVExcelPDFExporter::QVExcelPDFExporter(const std::string& destDocType,
                                       std::shared_ptr<QVExcelPageFactory> pageFactory)
    : destDocType_(destDocType), pageFactory_(std::move(pageFactory)) {
    if (!pageFactory_)
        pageFactory_ = std::make_shared<QVExcelStandardPageFactory>();
}

QVExcelPDFExporter::~QVExcelPDFExporter() {
    currentPage_ = nullptr;
    pdfConverter_.reset();
    collectedFont_ = {};
    manager_.reset();
    QVExcelManager::destory();
}

void QVExcelPDFExporter::begainConvertPDF(const std::string& outputPath) {
    QVExcelManager::reset();
    manager_ = QVExcelManager::sharedInstance();
    collectedFont_ = {};
    runTextCount_ = 0;
    currentPage_ = nullptr;
    pdfConverter_.reset();
    pdfConverter_ = std::make_unique<QVExcelWriter>(outputPath, numberOfPagesToConvert(),
                                                    QVExcelWriter::formatForDocType(destDocType_),
                                                    pageFactory_);
    pdfConverter_->begainWriteDocument();
    isShouldCancel_ = false;
}

bool QVExcelPDFExporter::endConvertPDF(platform::PdfDocument& document) {
    if (!pdfConverter_)
        return false;
    pdfConverter_->endWriteDocument();
    if (pdfConverter_->packetExcelFile(&document))
        return true;
    // The driver's report is general; the cause (a full disk, a folder in the
    // way) travels as the exception it reports.
    if (!pdfConverter_->failureReason().empty())
        throw std::runtime_error(pdfConverter_->failureReason());
    return false;
}

std::optional<std::string> QVExcelPDFExporter::droppedPageTextReason() const {
    if (pageKeptText_ || !pageShowedText())
        return std::nullopt;
    return "its text is all vertical, slanted or mirrored, which this format leaves out";
}

void QVExcelPDFExporter::resetPageState() {
    isNotScanTextYet_ = true;
    pageKeptText_ = false;
    forgetTrailingBlanks();
    lastFace_ = {}; // the page's fonts may go with the page
    rPropertyMemo_ = {};
    rPropertyMemoTurn_ = 0;
    turnedLine_.reset();
}

double QVExcelPDFExporter::lastRunTextEnd() const {
    if (trailingBlankLength_ > 0)
        return trailingBlankStart_;
    if (!currentPage_ || currentPage_->allRunTextArray().empty())
        return 0.0;
    return currentPage_->allRunTextArray().back()->ctmInfo().xRight;
}

void QVExcelPDFExporter::forgetTrailingBlanks() {
    trailingBlankStart_ = 0;
    trailingBlankLength_ = 0;
    isLastRunClosed_ = false;
    isRunBeforeLastClosed_ = false;
}

void QVExcelPDFExporter::beginWriterPage(platform::Size pageSize) {
    currentPage_ = nullptr;
    manager_ = QVExcelManager::sharedInstance();
    forgetTrailingBlanks();
    heldMark_.reset();
    linePieces_.clear();
    turnedLine_.reset();
    verticalRules_.clear();
    if (!pdfConverter_)
        return;
    pdfConverter_->begainWritePage(pageSize);
    currentPage_ = dynamic_cast<QVExcelPage*>(pdfConverter_->currentPage().get());
}

void QVExcelPDFExporter::restartWriterPage(platform::Size) {
    // The sheet keeps its number; only what the first reading kept goes.
    forgetTrailingBlanks();
    heldMark_.reset();
    linePieces_.clear();
    turnedLine_.reset();
    if (currentPage_)
        currentPage_->allRunTextArray().clear();
}

void QVExcelPDFExporter::endWriterPage() {
    if (currentPage_)
        takeLinePieces();
    linePieces_.clear();
    releaseHeldMark();
    if (currentPage_) {
        dropOverprintedLastRun(currentPage_->allRunTextArray(), lastRunTextEnd());
        dropFarOverprints(currentPage_->allRunTextArray());
    }
    currentPage_ = nullptr;
    if (pdfConverter_)
        pdfConverter_->endWritePage();
}

// ---------------------------------------------------------------------------
// Geometry of the current text position

const QVExcelPDFExporter::FontFace&
QVExcelPDFExporter::faceOf(const std::shared_ptr<const QVPDFFont>& font) const {
    // Fonts are not changed after their parse, so the face of the same font
    // object is the same; holding it keeps its address from being reused.
    if (lastFace_.font == font)
        return lastFace_;
    const auto& descriptor = font->fontDescriptor();
    lastFace_.font = font;
    lastFace_.rFont = nameOrDefault(font->fontName());
    lastFace_.family = nameOrDefault(font->fontFamilyName());
    lastFace_.bold = QVPDFFontUtilities::isBoldFontName(font->fontName()) ||
                     (descriptor && descriptor->isBold());
    lastFace_.italic = QVPDFFontUtilities::isItalicFontName(font->fontName()) ||
                       (descriptor && descriptor->isItalic());
    return lastFace_;
}

QVExcelManager& QVExcelPDFExporter::manager() const {
    return manager_ ? *manager_ : *QVExcelManager::sharedInstance();
}

QVExcelRunTextProperty QVExcelPDFExporter::currentRProperty() const {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s || !s->font())
        return {};
    const QVPDFFont& font = *s->font();
    return rPropertyOf(*s, QVPDF_CTMFontSize(s->fontSize(), font.ascent(), font.descent(),
                                             currentDisplayTextTransform())
                               .width);
}

const QVExcelRunTextProperty& QVExcelPDFExporter::rPropertyOf(const QVPDFRenderState& s,
                                                              double boxWidth) const {
    const uint32_t rgb = rgbValue(s.currentFillRGBColor());
    const bool defaultSize = manager().isNeedDefaultFontSize();
    for (const RPropertyMemo& m : rPropertyMemo_)
        if (m.valid && m.font == s.font() && m.boxWidth == boxWidth && m.rgb == rgb &&
            m.defaultSize == defaultSize)
            return m.value;
    RPropertyMemo& memo = rPropertyMemo_[rPropertyMemoTurn_++ % kRPropertyMemos];

    QVExcelRunTextProperty p;
    // The size in whole points as the glyph box shows it. Small print keeps
    // its real size; only a layout that asks for the default size lifts it to
    // that default (its cells are written in that size anyway).
    double size = boxWidth;
    if (!isFinite(size) || size < 1.0)
        size = 1.0;
    if (defaultSize)
        size = std::max(size, 10.0);
    p.setSz(size);
    const FontFace& face = faceOf(s.font());
    p.setRFont(face.rFont);
    p.setFamily(face.family);
    p.setB(face.bold);
    p.setI(face.italic);
    // The fill colour through its colour space, so CMYK, spot and indexed
    // colours keep their hue.
    p.setRgbColor(rgb);

    memo.font = s.font();
    memo.boxWidth = boxWidth;
    memo.rgb = rgb;
    memo.defaultSize = defaultSize;
    memo.valid = true;
    memo.value = std::move(p);
    return memo.value;
}

// ---------------------------------------------------------------------------
// Capture

void QVExcelPDFExporter::didScanText(QVPDFConentParser&, const std::u16string& text,
                                     platform::Size textOffset) {
    if (isShouldCancel_ || !currentPage_ || !currentPage_->isCollectingRunText())
        return;
    collectRunText(text, textOffset);
}

void QVExcelPDFExporter::collectRunText(const std::u16string& text, platform::Size textOffset) {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s || text.empty())
        return;
    // Leading white space of a page (one blank or control character) is noise.
    if (isNotScanTextYet_ && text.size() == 1 && text[0] <= 0x20)
        return;

    const double size = s->fontSize(), ascent = fontAscent(*s), descent = fontDescent(*s);
    const platform::AffineTransform display = currentDisplayTextTransform();
    QVPDF_CTMInfo start = QVPDF_CTMInfoMake(size, ascent, descent, display);
    notePageTextGeometry(text, start);
    // Only upright, unmirrored, horizontal text reaches the grid. Text turned
    // slightly either way (a skewed scan) counts as horizontal.
    if (start.flip)
        return;
    if (!(start.rotation < kHorizontalTolerance ||
          start.rotation > 360.0f - kHorizontalTolerance)) {
        if (currentPageTextTurn() != 0)
            collectTurnedRunText(text, textOffset, start);
        return;
    }
    start.rotation = 0;

    // With a font, the start's top left is the one the step is measured from.
    const platform::Point from = start.topLeft;
    double wordSpace = 0;
    if (s->font())
        wordSpace = convertToDisplaySpaceWidth(
                        s->font()->widthOfSpace() * size * s->horizontalScaling(), from)
                        .width;
    if (!isFinite(wordSpace))
        wordSpace = 0;

    const platform::AffineTransform next = nextDisplayTextTransform(textOffset);
    // Only the end's left edge is wanted: its top left, made as the start's.
    const platform::Point end = QVPDF_CTMTopLeft(size, ascent, descent, next);

    // The glyph box's width in whole points is the one the start's box was
    // made with (QVPDF_CTMFontSize's, of the same size, ascent, descent and
    // matrix), unless the box's floor of 8 points hid it.
    static const QVExcelRunTextProperty kNoFont;
    const QVExcelRunTextProperty& rPr =
        !s->font() ? kNoFont
                   : rPropertyOf(*s, start.fontSize.width > 8.0
                                         ? start.fontSize.width
                                         : QVPDF_CTMFontSize(size, ascent, descent, display).width);
    std::shared_ptr<QVExcelRunText> run = newRun(rPr);
    run->setText(QVPDF_ExpandLigatures(text));
    QVPDF_CTMInfo geometry = start;
    geometry.xRight = end.x;
    run->setCtmInfo(geometry);
    run->setTextWidth(std::fabs(end.x - start.topLeft.x));
    // A degenerate matrix gives NaN or absurd coordinates; such a run would
    // make the analysis's orderings meaningless.
    if (!isPlausibleRun(*run))
        return;
    LinePiece piece{run, wordSpace, 0, isBlankText(run->text())};
    if (piece.blank) {
        const double em =
            s->font() ? convertToDisplaySpaceWidth(size * s->horizontalScaling(), from).width : 0;
        piece.em = isFinite(em) ? em : 0;
    } else {
        isNotScanTextYet_ = false;
    }
    queueLinePiece(std::move(piece));
}

std::shared_ptr<QVExcelRunText> QVExcelPDFExporter::newRun(const QVExcelRunTextProperty& rPr) {
    if (spareRuns_.empty()) {
        auto run = std::make_shared<QVExcelRunText>();
        run->setRPr(rPr);
        return run;
    }
    std::shared_ptr<QVExcelRunText> run = std::move(spareRuns_.back());
    spareRuns_.pop_back();
    run->clear(rPr);
    return run;
}

void QVExcelPDFExporter::takePiece(const LinePiece& piece, bool mayBeMark) {
    const std::shared_ptr<QVExcelRunText>& run = piece.run;
    if (piece.blank) {
        // A vowel sign or tanween drawn before its word waits on through a
        // blank: right-to-left text draws the blank after a word at its
        // left, where the line's pieces are taken from.
        if (heldMark_ && !qvpdf_marks::isMarkText(heldMark_->run->text(),
                                                  heldMark_->run->textWidth()))
            releaseHeldMark();
        // Blanks are no cell content: they only carry the word before them
        // on to a word that touches their end.
        addTrailingBlanks(*run, piece.em);
        return;
    }
    if (heldMark_) {
        if (foldHeldMarkInto(*run)) {
            mayBeMark = true; // its text took the mark
        } else {
            const bool beforeFigure =
                qvpdf_marks::isAccentBeforeFigure(heldMark_->run->text(), run->text());
            releaseHeldMark();
            // The accent stays a sign of its own beside the figure.
            if (beforeFigure)
                isLastRunClosed_ = true;
        }
    }
    // A piece that is no mark (isMark) joins no glyph and waits for none.
    if (mayBeMark) {
        if (foldAccentIntoLastRun(*run) || foldMarkIntoLastRun(*run))
            return;
        if (isMarkBeforeItsGlyph(*run)) {
            heldMark_ = piece;
            return;
        }
    }
    keepRun(run, piece.wordSpace);
}

void QVExcelPDFExporter::keepRun(const std::shared_ptr<QVExcelRunText>& run, double wordSpace) {
    isNotScanTextYet_ = false;
    pageKeptText_ = true;
    run->setDrawIndex(runTextCount_++);

    addToAllRunTextArray(run, wordSpace);
    collectFontOf(*run);
}

void QVExcelPDFExporter::collectFontOf(const QVExcelRunText& run) {
    const QVExcelRunTextProperty& p = run.rPr();
    const std::shared_ptr<QVExcelStyle>& style = manager().excelStyle();
    if (!style)
        return;
    const uint32_t rgb = p.rgbColor().value_or(0);
    // Most runs repeat the font of a run shortly before: the registry holds it.
    for (const std::optional<CollectedFont>& c : collectedFont_)
        if (c && c->style == style && c->registered == style->fontsArr().size() &&
            c->sz == p.sz() && c->b == p.b() && c->i == p.i() && c->rgb == rgb &&
            c->name == p.rFont())
            return;
    QVExcel_Font record;
    record.sz = p.sz();
    record.name = p.rFont();
    record.b = p.b();
    record.i = p.i();
    style->collectFonts(record, rgb);
    collectedFont_[collectedFontTurn_++ % kCollectedFonts] =
        CollectedFont{style, style->fontsArr().size(), p.sz(), p.rFont(), p.b(), p.i(), rgb};
}

void QVExcelPDFExporter::collectTurnedRunText(const std::u16string& text, platform::Size textOffset,
                                              const QVPDF_CTMInfo& start) {
    const float rotation = start.rotation;
    const auto near = [rotation](float angle) {
        return std::fabs(rotation - angle) < kHorizontalTolerance;
    };
    if (!near(90) && !near(180) && !near(270))
        return; // slanted text stays out, as on any page
    const QVPDFRenderState* s = renderingStateStack()->topRenderingState();
    // What waits to be kept comes first, so the runs keep the order drawn.
    takeLinePieces();
    releaseHeldMark();

    const double size = s->fontSize(), descent = fontDescent(*s);
    const platform::AffineTransform from = currentDisplayTextTransform();
    const platform::AffineTransform to = nextDisplayTextTransform(textOffset);
    const platform::Point origin = from.apply({0, 0}), end = to.apply({0, 0});
    const platform::Point step = from.apply({1, 0});
    const double unit = std::hypot(step.x - origin.x, step.y - origin.y);
    if (!isFinite(unit) || !(unit > 0) || !isFinite(end.x) || !isFinite(end.y))
        return;
    const platform::Point direction{(step.x - origin.x) / unit, (step.y - origin.y) / unit};
    const QVExcelRunTextProperty rPr = currentRProperty();

    // Whether the piece goes on from the last turned run: on its baseline,
    // touching its end or a word space after it, as level pieces join.
    QVExcelPage::RunList& runs = currentPage_->allRunTextArray();
    bool continues = false, spaced = false;
    if (turnedLine_ && !runs.empty() && runs.back() == turnedLine_->run &&
        turnedLine_->rotation == rotation && turnedLine_->run->rPr().isEqualToRPr(rPr)) {
        const double dx = origin.x - turnedLine_->end.x, dy = origin.y - turnedLine_->end.y;
        const double along = dx * direction.x + dy * direction.y;
        const double across = std::fabs(dx * direction.y - dy * direction.x);
        double wordSpace = s->font() ? s->font()->widthOfSpace() * std::fabs(size) *
                                           std::fabs(s->horizontalScaling()) * unit
                                     : 0;
        if (!isFinite(wordSpace))
            wordSpace = 0;
        if (across < kJoinTolerance && std::fabs(along) < kJoinTolerance)
            continues = true;
        else if (across < kJoinTolerance && along >= kJoinTolerance &&
                 along < wordSpace + kJoinTolerance)
            continues = spaced = true;
    }
    if (isBlankText(text)) {
        // Blanks only part the words of a turned run; they start none.
        if (continues) {
            turnedLine_->end = end;
            turnedLine_->blankAfter = true;
        }
        return;
    }

    // The piece's box where it stands: its em from the descent up, along
    // its advance.
    const platform::Point corners[4] = {from.apply({0, descent * size}), from.apply({0, size}),
                                        to.apply({0, descent * size}), to.apply({0, size})};
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const platform::Point& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    std::u16string pieceText = QVPDF_ExpandLigatures(text);
    if (continues) {
        QVExcelRunText& run = *turnedLine_->run;
        const std::u16string& before = run.text();
        if ((spaced || turnedLine_->blankAfter) && !before.empty() && before.back() != u' ' &&
            pieceText.front() != u' ')
            run.appendText(u" ");
        run.appendText(pieceText);
        QVPDF_CTMInfo g = run.ctmInfo();
        g.xLeft = std::min(g.xLeft, left);
        g.xRight = std::max(g.xRight, right);
        g.yTop = g.yAscent = std::min(g.yTop, top);
        g.yBase = g.yDescent = g.yBottom = std::max(g.yBottom, bottom);
        g.topLeft = {g.xLeft, g.yTop};
        g.bottomLeft = {g.xLeft, g.yBottom};
        if (!isFinite(g.xLeft) || !isFinite(g.xRight) || !isFinite(g.yTop) || !isFinite(g.yBottom))
            return;
        run.setCtmInfo(g);
        run.setTextWidth(g.xRight - g.xLeft);
        turnedLine_->end = end;
        turnedLine_->blankAfter = false;
        return;
    }

    // A level box the table places as any other: no baseline of its own
    // inside it, so its foot stands for one.
    auto run = std::make_shared<QVExcelRunText>();
    run->setRPr(rPr);
    run->setText(std::move(pieceText));
    QVPDF_CTMInfo g = start;
    g.rotation = 0;
    g.xLeft = left;
    g.xRight = right;
    g.yTop = g.yAscent = top;
    g.yBase = g.yDescent = g.yBottom = bottom;
    g.topLeft = {left, top};
    g.bottomLeft = {left, bottom};
    run->setCtmInfo(g);
    run->setTextWidth(right - left);
    if (!isPlausibleRun(*run))
        return;
    if (runs.size() >= kMaxRunsPerPage)
        throw platform::PdfBudgetExceeded("The page has more than " +
                                          std::to_string(kMaxRunsPerPage) + " text runs.");
    isNotScanTextYet_ = false;
    pageKeptText_ = true;
    run->setDrawIndex(runTextCount_++);
    // Level pieces never join it: their baselines cross its box.
    trailingBlankLength_ = 0;
    isRunBeforeLastClosed_ = isLastRunClosed_;
    isLastRunClosed_ = true;
    runs.push_back(run);
    collectFontOf(*run);
    turnedLine_ = TurnedLine{run, end, direction, rotation, false};
}

namespace {

/// A run as the shared accent rules read runs.
struct MarkView {
    const QVExcelRunText& run;
    const std::u16string& runText() const { return run.text(); }
    double textWidth() const { return run.textWidth(); }
    const QVPDF_CTMInfo& ctmInfo() const { return run.ctmInfo(); }
};

bool isOverlay(const QVExcelRunText& run) {
    return qvpdf_marks::isOverlayText(run.text(), run.textWidth());
}

} // namespace

bool QVExcelPDFExporter::isMark(const QVExcelRunText& run) {
    const std::u16string& t = run.text();
    return qvpdf_marks::isArrowHook(MarkView{run}) ||
           (t.size() == 1 && qvpdf_marks::combiningAccent(t.front())) || isOverlay(run) ||
           qvpdf_marks::isMarkText(t, run.textWidth());
}

bool QVExcelPDFExporter::isMarkBeforeItsGlyph(const QVExcelRunText& run) const {
    const std::u16string& t = run.text();
    // The hook of "↪" waits for the arrow drawn next.
    if (qvpdf_marks::isArrowHook(MarkView{run}) && t.front() == qvpdf_marks::kHookedRight)
        return true;
    if (t.size() == 1 && qvpdf_marks::combiningAccent(t.front()) && run.textWidth() > 0)
        return true;
    if (!isOverlay(run) && !qvpdf_marks::isMarkText(t, run.textWidth()))
        return false;
    // A mark drawn where the last run ends is that run's own.
    const QVExcelPage::RunList& runs = currentPage_->allRunTextArray();
    return runs.empty() || trailingBlankLength_ > 0 ||
           !qvpdf_marks::isDrawnAtEndOf(MarkView{run}, MarkView{*runs.back()});
}

bool QVExcelPDFExporter::foldHeldMarkInto(QVExcelRunText& run) {
    const QVExcelRunText& mark = *heldMark_->run;
    if (qvpdf_marks::isArrowHook(MarkView{mark})) {
        if (!qvpdf_marks::hookTakesArrow(MarkView{mark}, MarkView{run}))
            return false;
        std::u16string text = run.text();
        text.front() = qvpdf_marks::kHookedRight;
        run.setText(std::move(text));
        heldMark_.reset();
        return true;
    }
    if (qvpdf_marks::isMarkText(mark.text(), mark.textWidth())) {
        const size_t at = qvpdf_marks::markPlaceIn(MarkView{mark}, MarkView{run});
        if (at == std::u16string::npos)
            return false;
        run.insertMarks(at, mark.text(), true);
        heldMark_.reset();
        return true;
    }
    const bool overlay = isOverlay(mark);
    const size_t at = overlay ? qvpdf_marks::overlayGlyphIn(MarkView{mark}, MarkView{run})
                              : qvpdf_marks::accentGlyphIn(MarkView{mark}, MarkView{run});
    if (at == std::u16string::npos)
        return false;
    std::u16string text = run.text();
    qvpdf_marks::insertMarksAfterGlyph(
        text, at,
        overlay ? mark.text() : std::u16string(1, qvpdf_marks::combiningAccent(mark.text().front())));
    run.setText(std::move(text));
    heldMark_.reset();
    return true;
}

void QVExcelPDFExporter::releaseHeldMark() {
    if (!heldMark_)
        return;
    LinePiece held = std::move(*heldMark_);
    heldMark_.reset();
    if (currentPage_)
        keepRun(held.run, held.wordSpace);
}

bool QVExcelPDFExporter::foldAccentIntoLastRun(const QVExcelRunText& accent) {
    const std::u16string& t = accent.text();
    // The hook of "↩", drawn after its arrow, joins it.
    if (qvpdf_marks::isArrowHook(MarkView{accent}) && t.front() == qvpdf_marks::kHookedLeft) {
        if (trailingBlankLength_ > 0 || currentPage_->allRunTextArray().empty())
            return false;
        QVExcelRunText& last = *currentPage_->allRunTextArray().back();
        if (!qvpdf_marks::hookTakesArrow(MarkView{accent}, MarkView{last}))
            return false;
        std::u16string text = last.text();
        text.back() = qvpdf_marks::kHookedLeft;
        last.setText(std::move(text));
        return true;
    }
    const char16_t mark = t.size() == 1 ? qvpdf_marks::combiningAccent(t.front()) : 0;
    if (!mark || !(accent.textWidth() > 0) || trailingBlankLength_ > 0 ||
        currentPage_->allRunTextArray().empty())
        return false;
    QVExcelRunText& last = *currentPage_->allRunTextArray().back();
    const std::u16string& base = last.text();
    if (base.empty() || base.back() == u' ' || qvpdf_marks::combiningAccent(base.back()) ||
        qvpdf_marks::isCombining(base.back()) || qvpdf_marks::isFigure(base.back()))
        return false;
    const QVPDF_CTMInfo& a = accent.ctmInfo();
    const QVPDF_CTMInfo& b = last.ctmInfo();
    const double em = a.yBase - a.yTop, baseEm = b.yBase - b.yTop;
    const double middle = a.xLeft + accent.textWidth() / 2;
    const double lift = b.yBase - a.yBase;
    if (!(em > 0) || !(middle < b.xRight && middle > b.xRight - em && middle > b.xLeft) ||
        lift < -0.5 || lift > 0.5 * em || !(baseEm > 0.6 * em && baseEm < 1.6 * em))
        return false;
    last.markLastCharacter(mark);
    return true;
}

bool QVExcelPDFExporter::foldMarkIntoLastRun(const QVExcelRunText& mark) {
    if (!qvpdf_marks::isMarkText(mark.text(), mark.textWidth()) ||
        currentPage_->allRunTextArray().empty())
        return false;
    QVExcelRunText& last = *currentPage_->allRunTextArray().back();
    // Blanks joined at the word's end are no glyph to set a mark on.
    const size_t at = qvpdf_marks::markPlaceIn(MarkView{mark}, MarkView{last});
    if (at == std::u16string::npos || at > last.text().size() - trailingBlankLength_)
        return false;
    last.insertMarks(at, mark.text(),
                     at < last.text().size() && platform::isRightToLeftLetter(last.text()[at]));
    return true;
}

bool QVExcelPDFExporter::isPlausibleRun(const QVExcelRunText& run) const {
    const QVPDF_CTMInfo& g = run.ctmInfo();
    const platform::Size page = currentPageMediaBox().size;
    auto within = [](double v, double extent) {
        return isFinite(v) && v >= -kFarOffPage && v <= extent + kFarOffPage;
    };
    return within(g.xLeft, page.width) && within(g.xRight, page.width) &&
           within(g.topLeft.x, page.width) && within(g.bottomLeft.x, page.width) &&
           within(g.yTop, page.height) && within(g.yAscent, page.height) &&
           within(g.yBase, page.height) && within(g.yDescent, page.height) &&
           within(g.yBottom, page.height) && within(g.topLeft.y, page.height) &&
           within(g.bottomLeft.y, page.height) && isFinite(run.textWidth()) &&
           isFinite(g.fontSize.width) && isFinite(g.fontSize.height);
}

void QVExcelPDFExporter::addTrailingBlanks(const QVExcelRunText& blanks, double em) {
    QVExcelPage::RunList& runs = currentPage_->allRunTextArray();
    if (runs.empty() || isLastRunClosed_)
        return;
    QVExcelRunText& last = *runs.back();
    QVPDF_CTMInfo g = last.ctmInfo();
    const QVPDF_CTMInfo& b = blanks.ctmInfo();
    if (std::fabs(b.yBase - g.yBase) >= kJoinTolerance ||
        std::fabs(b.xLeft - g.xRight) >= kJoinTolerance)
        return;
    if (trailingBlankLength_ == 0) {
        trailingBlankStart_ = g.xRight;
        trailingBlankWidth_ = last.textWidth();
    }
    trailingBlankLength_ += blanks.text().size();
    // A word touching the blanks starts anew.
    last.setGlyphGap(std::nullopt);
    last.setScriptTail(std::nullopt);
    last.appendText(blanks.text());
    last.setTextWidth(last.textWidth() + blanks.textWidth());
    g.xRight = b.xRight;
    if (std::fabs(g.xRight - trailingBlankStart_) > kWideBlankEms * em) {
        // Layout space: the blanks are cut off and nothing joins the word any more.
        last.keepText(0, last.text().size() - trailingBlankLength_);
        last.setTextWidth(trailingBlankWidth_);
        g.xRight = trailingBlankStart_;
        trailingBlankLength_ = 0;
        isLastRunClosed_ = true;
    }
    last.setCtmInfo(g);
}

void QVExcelPDFExporter::addToAllRunTextArray(const std::shared_ptr<QVExcelRunText>& run,
                                              double wordSpace) {
    QVExcelPage::RunList& runs = currentPage_->allRunTextArray();
    bool closed = isLastRunClosed_;
    const double lastEnd = lastRunTextEnd();
    // Blanks drawn after the last run are its word space already: a word
    // goes on from them when it stands within kAfterBlanksGap of their end,
    // or about one more blank or word space after it (a justified line's
    // stretched gaps), not when it stands apart by more than the one and
    // less than the other (a register's next field, set a third of an em
    // after its field's blank).
    const bool afterBlanks = trailingBlankLength_ > 0;
    const double blankWidth =
        afterBlanks && !runs.empty()
            ? (runs.back()->ctmInfo().xRight - trailingBlankStart_) / double(trailingBlankLength_)
            : 0.0;
    trailingBlankLength_ = 0;
    isLastRunClosed_ = false;
    // An overprint goes before anything can join it: glyphs drawn twice in a
    // scrambled order would otherwise join their copies ("3" "3" "0" read "30"
    // beside "3").
    if (dropOverprintedLastRun(runs, lastEnd)) {
        closed = isRunBeforeLastClosed_;
        isRunBeforeLastClosed_ = true; // not known any more: nothing joins it
    }
    if (!runs.empty() && !closed && isInitialLetter(*runs.back(), *run)) {
        // The word takes the letter in front and keeps its own line and properties.
        const QVPDF_CTMInfo& cap = runs.back()->ctmInfo();
        QVPDF_CTMInfo g = run->ctmInfo();
        run->setTextWidth(run->textWidth() + (g.xLeft - cap.xLeft));
        g.xLeft = cap.xLeft;
        g.topLeft.x = cap.topLeft.x;
        g.bottomLeft.x = cap.bottomLeft.x;
        run->setCtmInfo(g);
        std::u16string word = run->text();
        run->setText(runs.back()->text());
        run->appendText(word);
        runs.back() = run;
        return;
    }
    if (!runs.empty() && !closed) {
        QVExcelRunText& last = *runs.back();
        const QVPDF_CTMInfo& a = last.ctmInfo();
        const QVPDF_CTMInfo& b = run->ctmInfo();
        const double gap = b.xLeft - a.xRight;
        const double spacedGap = b.xLeft - wordSpace - a.xRight;
        const double shift = b.yBase - a.yBase;
        // A piece going on from the script that ended the run (the rest of
        // "(162)" after its "(", the next word in small capitals).
        const std::optional<QVExcelRunText::ScriptTail> tail = last.scriptTail();
        const bool onTail = tail && std::fabs(b.yBase - tail->yBase) < kJoinTolerance &&
                            std::fabs(run->emHeight() - tail->em) <= kTailSizeShare * tail->em;
        const QVExcelRunText::ScriptTail script{b.yBase, run->emHeight()};
        if (std::fabs(gap) < kJoinTolerance && (onTail || isScriptOf(last, *run))) {
            // A footnote marker, an exponent or a subscript is part of its
            // word's cell, as text.
            last.appendText(run->text());
            last.setTextWidth(last.textWidth() + run->textWidth());
            last.setGlyphGap(std::nullopt);
            last.setScriptTail(script);
            QVPDF_CTMInfo g = a;
            g.xRight = b.xRight;
            last.setCtmInfo(g);
            return;
        }
        const bool level = std::fabs(shift) < kJoinTolerance && looksAlike(last, *run);
        if (level || onTail) {
            bool joined = false;
            std::optional<double> glyphGap;
            // The glyphs of a figure placed one by one in the run's own
            // font, no script before them (a gap after an index is the
            // formula's).
            // Asked only past a touching gap (continuesDirectly's own first test).
            const auto oneByOne = [&] {
                return last.rPr().rFont() == run->rPr().rFont() && !tail &&
                       qvpdf_gaps::areFigurePieces(lastPieceOf(last), run->text());
            };
            if (level && (std::fabs(gap) < qvpdf_gaps::kTouchingGap ||
                          qvpdf_gaps::continuesDirectly(gap,
                                                        std::min(emAlong(last), emAlong(*run)),
                                                        last.glyphGap(), oneByOne()))) {
                last.appendText(run->text());
                last.setTextWidth(last.textWidth() + run->textWidth());
                joined = true;
                glyphGap = gap;
            } else if (gap >= kJoinTolerance && spacedGap < kJoinTolerance &&
                       (!afterBlanks || gap < kAfterBlanksGap ||
                        std::fabs(gap - blankWidth) < kJoinTolerance ||
                        spacedGap > -kJoinTolerance) &&
                       !isGapFilled(runs, a.xRight, *run) &&
                       !isRuleBetween(a.xRight, b.xLeft, b.yTop, b.yBottom)) {
                // A gap up to a word space (and a point more) is a word gap:
                // a font without a space glyph is given half an em, and TeX
                // sets its words a third of an em apart.
                if (isNumberPair(last, *run)) {
                    // One grouped number or two tight columns: the table
                    // analysis tells which, once it sees the whole page.
                    run->holdJoin(wordSpace);
                    if (runs.size() >= kMaxRunsPerPage)
                        throw platform::PdfBudgetExceeded("The page has more than " +
                                                          std::to_string(kMaxRunsPerPage) +
                                                          " text runs.");
                    isRunBeforeLastClosed_ = closed;
                    runs.push_back(run);
                    return;
                }
                // A blank drawn at the end of the last run (or the start of
                // this one) is the word's space already.
                const std::u16string& before = last.text();
                const std::u16string& after = run->text();
                if (!(!before.empty() && before.back() == u' ') &&
                    !(!after.empty() && after.front() == u' '))
                    last.appendText(u" ");
                last.appendText(run->text());
                last.setTextWidth(last.textWidth() + run->textWidth() + wordSpace);
                joined = true;
            } else if (level && gap > 0 && gap < kLeaderGapEms * (b.yBottom - b.yTop) &&
                       isLeaderDots(run->text()) && endsInLeaderDot(last.text()) &&
                       !isGapFilled(runs, a.xRight, *run)) {
                // Leader dots spaced on the page keep a space for each gap.
                last.appendText(u" ");
                last.appendText(run->text());
                last.setTextWidth(last.textWidth() + run->textWidth() + gap);
                joined = true;
            }
            if (joined) {
                last.setGlyphGap(glyphGap);
                last.setScriptTail(level ? std::nullopt : std::optional(script));
                QVPDF_CTMInfo g = a;
                g.xRight = b.xRight;
                last.setCtmInfo(g);
                return;
            }
        }
    }
    if (runs.size() >= kMaxRunsPerPage)
        throw platform::PdfBudgetExceeded("The page has more than " +
                                          std::to_string(kMaxRunsPerPage) + " text runs.");
    isRunBeforeLastClosed_ = closed;
    runs.push_back(run);
}

bool QVExcelPDFExporter::looksAlike(const QVExcelRunText& a, const QVExcelRunText& b) {
    return a.rPr().rgbColor() == b.rPr().rgbColor() && a.rPr().family() == b.rPr().family() &&
           a.hasSizeOf(b);
}

bool QVExcelPDFExporter::isScriptOf(const QVExcelRunText& word, const QVExcelRunText& mark) {
    const std::u16string& text = word.text();
    if (text.empty() || mark.text().empty())
        return false;
    // After a number a script's digit would make another number of it.
    const char16_t end = text.back();
    if ((end >= u'0' && end <= u'9') || (end >= 0xFF10 && end <= 0xFF19) ||
        QVPDF_IsWhitespaceCharacter(end))
        return false;
    const QVPDF_CTMInfo& w = word.ctmInfo();
    const QVPDF_CTMInfo& m = mark.ctmInfo();
    const double wordEm = word.emHeight(), markEm = mark.emHeight();
    // Smaller, and standing on a line within the word's height or lowered
    // less than half its em (a subscript; one set with a text rise, which
    // places nothing, stands on the word's own baseline).
    return wordEm > 0 && markEm > 0 && markEm < kMarkScale * wordEm && m.yBase > w.yTop &&
           m.yBase < w.yBase + kLoweredScriptEms * wordEm;
}

bool QVExcelPDFExporter::isInitialLetter(const QVExcelRunText& letter, const QVExcelRunText& word) {
    // One Latin letter before a word that goes on in Latin letters: drop caps
    // begin words of alphabetic scripts (a letter before a number is a label).
    auto isLatinLetter = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
               (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
    };
    if (letter.text().size() != 1 || !isLatinLetter(letter.text()[0]) || word.text().empty() ||
        !isLatinLetter(word.text()[0]))
        return false;
    const double wordSize = word.rPr().sz();
    if (!(letter.rPr().sz() >= kInitialLetterScale * wordSize))
        return false;
    const QVPDF_CTMInfo& a = letter.ctmInfo();
    const QVPDF_CTMInfo& b = word.ctmInfo();
    const double gap = b.xLeft - a.xRight;
    // The word starts right after the letter, on a line within the letter's height.
    return gap > -kJoinTolerance && gap < std::max(kJoinTolerance, 0.5 * wordSize) &&
           b.yBase > a.yTop && b.yBase < a.yBase + kJoinTolerance;
}

uint64_t QVExcelPDFExporter::lookOf(const QVExcelRunTextProperty& p) {
    const uint32_t rgb = p.rgbColor().value_or(0);
    return QVOverprintIndex::lookOf(p.sz(), int32_t(rgb >> 16 & 0xFF), int32_t(rgb >> 8 & 0xFF),
                                    int32_t(rgb & 0xFF));
}

bool QVExcelPDFExporter::isOverprintOf(const QVExcelRunText& run, double runTextEnd,
                                       const QVExcelRunText& earlier) {
    const QVPDF_CTMInfo& a = run.ctmInfo();
    const QVPDF_CTMInfo& b = earlier.ctmInfo();
    // The place first: it rules out nearly every pair, and costs least. A
    // copy starts where the run under it starts, or ends where it ends.
    constexpr double kTolerance = QVOverprint::kTolerance;
    if (!(std::fabs(a.xLeft - b.xLeft) < kTolerance) &&
        !(std::fabs(a.xRight - b.xRight) < kTolerance) &&
        !(std::fabs(runTextEnd - b.xRight) < kTolerance))
        return false;
    return QVOverprint::isOverprintOf({run.text(), a.xLeft, a.xRight, runTextEnd, a.yBase},
                                      {earlier.text(), b.xLeft, b.xRight, b.xRight, b.yBase}) &&
           run.rPr().rgbColor().has_value() == earlier.rPr().rgbColor().has_value() &&
           QVOverprintIndex::isSameLook(lookOf(run.rPr()), lookOf(earlier.rPr()));
}

bool QVExcelPDFExporter::mayHoldOverprints(
    const std::vector<std::shared_ptr<QVExcelRunText>>& runs) {
    // A copy starts or ends within a point of the run under it, on a baseline
    // within a point. Places as keys on lines two points high, sorted: two
    // starts (or ends) on one line less than a point apart are next to each
    // other. A place in the upper point of its line is also put on the next
    // line, so baselines less than a point apart always share one. Most pages
    // have no such pair and skip the index. Plausible runs lie within 30000
    // points of the page, so the biased values stay positive.
    constexpr double kUnits = 1024.0; // key units per point
    constexpr double kBias = double(1 << 20);
    const auto add = [this](uint64_t line, double x) {
        placeKeys_.push_back(line << 32 | uint64_t(uint32_t((x + kBias) * kUnits)));
    };
    for (const bool starts : {true, false}) {
        placeKeys_.clear();
        for (const auto& run : runs) {
            const QVPDF_CTMInfo& g = run->ctmInfo();
            const double x = starts ? g.xLeft : g.xRight;
            const double line = (g.yBase + kBias) / 2;
            const auto cell = uint64_t(line);
            add(cell, x);
            if (line - double(cell) > 0.5)
                add(cell + 1, x);
        }
        std::sort(placeKeys_.begin(), placeKeys_.end());
        for (size_t i = 1; i < placeKeys_.size(); ++i)
            if (placeKeys_[i] >> 32 == placeKeys_[i - 1] >> 32 &&
                (placeKeys_[i] & 0xFFFFFFFF) - (placeKeys_[i - 1] & 0xFFFFFFFF) <= kUnits + 1)
                return true;
    }
    return false;
}

void QVExcelPDFExporter::dropFarOverprints(std::vector<std::shared_ptr<QVExcelRunText>>& runs) {
    if (!mayHoldOverprints(runs))
        return;
    // The runs in the order they were drawn, each judged against every run
    // kept before it on the page. A one-glyph run the index keeps only
    // tentatively is taken back when the next run's verdict says so.
    overprints_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const QVPDF_CTMInfo& g = runs[i]->ctmInfo();
        const QVOverprintIndex::Verdict verdict = overprints_.judge(
            {runs[i]->text(), g.xLeft, g.xRight, g.xRight, g.yBase}, lookOf(runs[i]->rPr()));
        if (verdict.dropTentative && kept > 0)
            --kept;
        if (!verdict.drop) {
            if (kept != i)
                runs[kept] = std::move(runs[i]);
            ++kept;
        }
    }
    runs.resize(kept);
    overprints_.clear();
}

bool QVExcelPDFExporter::dropOverprintedLastRun(std::vector<std::shared_ptr<QVExcelRunText>>& runs,
                                                double lastTextEnd) {
    if (runs.size() < 2)
        return false;
    const QVExcelRunText& last = *runs.back();
    const QVPDF_CTMInfo& a = last.ctmInfo();
    constexpr double kTolerance = QVOverprint::kTolerance;
    const size_t first =
        runs.size() > kOverprintWindow + 1 ? runs.size() - 1 - kOverprintWindow : 0;
    for (size_t i = runs.size() - 1; i-- > first;) {
        // A copy stands on the baseline of the run under it, where it starts
        // or ends (isOverprintOf's first tests): other runs are passed over
        // without building their pieces.
        const QVPDF_CTMInfo& b = runs[i]->ctmInfo();
        if (!(std::fabs(a.yBase - b.yBase) < kTolerance) ||
            (!(std::fabs(a.xLeft - b.xLeft) < kTolerance) &&
             !(std::fabs(a.xRight - b.xRight) < kTolerance) &&
             !(std::fabs(lastTextEnd - b.xRight) < kTolerance)))
            continue;
        if (isOverprintOf(last, lastTextEnd, *runs[i])) {
            runs.pop_back();
            return true;
        }
    }
    return false;
}

bool QVExcelPDFExporter::isGapFilled(const std::vector<std::shared_ptr<QVExcelRunText>>& runs,
                                     double gapStart, const QVExcelRunText& run) {
    // Glyphs drawn out of order: a comma drawn before the digits on either
    // side of it is no word gap.
    const QVPDF_CTMInfo& b = run.ctmInfo();
    const size_t first =
        runs.size() > kOverprintWindow + 1 ? runs.size() - 1 - kOverprintWindow : 0;
    for (size_t i = runs.size() - 1; i-- > first;) {
        const QVPDF_CTMInfo& g = runs[i]->ctmInfo();
        const double middle = 0.5 * (g.xLeft + g.xRight);
        if (std::fabs(g.yBase - b.yBase) < kJoinTolerance && middle > gapStart && middle < b.xLeft)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Cell fills

void QVExcelPDFExporter::didScanPath(QVPDFConentParser&, const platform::Path& path, bool stroke,
                                     bool fill) {
    auto manager = QVExcelManager::sharedInstance();
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s || path.isEmpty())
        return;
    const platform::AffineTransform toDisplay = s->ctm().concat(currentPageTransform());
    if (stroke || fill)
        collectVerticalRules(path, toDisplay);
    if (!manager->isNeedCollectCGPaths())
        return;
    const platform::Path display = path.transformed(toDisplay);
    if (!fill || !manager->isNeedCollectFills())
        return;
    collectFills(display);
}

void QVExcelPDFExporter::collectVerticalRules(const platform::Path& path,
                                              const platform::AffineTransform& toDisplay) {
    // A rule is a subpath no wider than a fill's least side and taller than
    // a tick; a hostile page's rules past the cap are not looked at.
    constexpr double kLeastRuleHeight = 4.0;
    constexpr size_t kMaxRules = 100'000;
    PointBox box; // of the subpath
    const auto take = [&] {
        if (box.any && box.maxX - box.minX <= kMinFillSide &&
            box.maxY - box.minY >= kLeastRuleHeight &&
            isFinite(box.minX + box.maxX + box.minY + box.maxY) &&
            verticalRules_.size() < kMaxRules)
            verticalRules_.push_back({(box.minX + box.maxX) / 2, box.minY, box.maxY});
        box = {};
    };
    for (const platform::PathElement& e : path.elements()) {
        const int n = platform::pointCountOf(e.type);
        if (e.type == platform::PathElementType::MoveTo)
            take();
        if (n > 0)
            box.add(toDisplay.apply(e.points[n - 1]));
    }
    take();
}

bool QVExcelPDFExporter::isRuleBetween(double from, double to, double top, double bottom) const {
    const double middle = (top + bottom) / 2;
    return std::any_of(verticalRules_.begin(), verticalRules_.end(), [&](const VerticalRule& r) {
        return r.x > from && r.x < to && r.top < middle && r.bottom > middle;
    });
}

void QVExcelPDFExporter::collectFills(const platform::Path& displayPath) {
    PointBox box;
    for (const platform::PathElement& e : displayPath.elements())
        if (const int n = platform::pointCountOf(e.type); n > 0)
            box.add(e.points[n - 1]);
    const auto [any, minX, minY, maxX, maxY] = box;
    if (!any || !isFinite(minX) || !isFinite(minY) || !isFinite(maxX) || !isFinite(maxY))
        return;
    const double width = maxX - minX, height = maxY - minY;
    if (!isFinite(width) || !isFinite(height) || width < kMinFillSide || height < kMinFillSide)
        return;

    const QVPDFRenderState* s = renderingStateStack()->topRenderingState();
    const QVPDFRGB rgb = s->currentFillRGBColor();
    QVDeviceColor color;
    color.model = QVDeviceColor::Model::RGB;
    color.components = {std::clamp(rgb.r, 0, 255) / 255.0, std::clamp(rgb.g, 0, 255) / 255.0,
                        std::clamp(rgb.b, 0, 255) / 255.0, s->currentFillAlpha()};
    if (QVHexColor::isBlackColor(color))
        return;
    auto style = QVExcelManager::sharedInstance()->excelStyle();
    if (!style)
        return;
    style->collectFills(
        QVExcelStyleFill::initWithFrame(platform::Rect{{minX, minY}, {width, height}}, color));
}
