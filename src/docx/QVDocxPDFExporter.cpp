#include "docx/QVDocxPDFExporter.h"

#include "docx/QVDocxDrawCounters.h"
#include "docx/QVDocxPage.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxUtilities.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/QVPDFTextCharacters.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "pdf/font/QVPDFFontUtilities.h"
#include "pdf/font/ReaderFontNames.h"
#include "platform/pdf/PdfBudgetExceeded.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

/// The sign a sign mirrored left to right shows, or 0 for one that shows
/// none of its own (a letter, or a sign whose mirror image is itself).
char16_t mirroredSign(char16_t c) {
    static constexpr std::pair<char16_t, char16_t> kPairs[] = {
        {u'\u2192', u'\u2190'}, {u'\u21A6', u'\u21A4'}, {u'\u21D2', u'\u21D0'},
        {u'\u27F6', u'\u27F5'}, {u'\u27F9', u'\u27F8'}, {u'\u27FC', u'\u27FB'},
        {u'\u21AA', u'\u21A9'}, {u'(', u')'},           {u'[', u']'},
        {u'{', u'}'},           {u'<', u'>'},           {u'\u2282', u'\u2283'},
        {u'\u2286', u'\u2287'}, {u'\u2208', u'\u220B'}, {u'\u2264', u'\u2265'},
        {u'\u27E8', u'\u27E9'}};
    for (const auto& [a, b] : kPairs) {
        if (c == a)
            return b;
        if (c == b)
            return a;
    }
    return 0;
}

/// The sign a sign turned clockwise by `quarters` right angles shows, or 0
/// for one that shows none (a letter, or a sign with no turned form of its own).
/// A sign that looks the same turned is its own counterpart.
char16_t turnedSign(char16_t c, int quarters) {
    // Each row: a sign and what it shows turned by one, two and three quarters.
    static constexpr char16_t kTurns[][4] = {
        {u'\u25B2', u'\u25B6', u'\u25BC', u'\u25C0'}, // black triangles
        {u'\u25B3', u'\u25B7', u'\u25BD', u'\u25C1'}, // white triangles
        {u'\u25B4', u'\u25B8', u'\u25BE', u'\u25C2'}, // small black triangles
        {u'\u25B5', u'\u25B9', u'\u25BF', u'\u25C3'}, // small white triangles
        {u'\u23F6', u'\u23F5', u'\u23F7', u'\u23F4'}, // media triangles
        {u'\u2191', u'\u2192', u'\u2193', u'\u2190'}, // arrows
        {u'\u21D1', u'\u21D2', u'\u21D3', u'\u21D0'}, // double arrows
        {u'\u2B06', u'\u27A1', u'\u2B07', u'\u2B05'}, // black arrows
        {u'\u261D', u'\u261E', u'\u261F', u'\u261C'}, // white pointing hands
        {u'\u25D0', u'\u25D3', u'\u25D1', u'\u25D2'}, // half-black circles
        {u'\u2194', u'\u2195', u'\u2194', u'\u2195'},
        {u'\u25AC', u'\u25AE', u'\u25AC', u'\u25AE'}, // black rectangles
        {u'\u25AD', u'\u25AF', u'\u25AD', u'\u25AF'}, // white rectangles
        // Pointers, black pointing hands and half circles only have forms
        // facing left and right.
        {u'\u25BA', 0, u'\u25C4', 0},
        {u'\u25BB', 0, u'\u25C5', 0},
        {u'\u261B', 0, u'\u261A', 0},
        {u'\u25D7', 0, u'\u25D6', 0},
    };
    // Signs a right angle leaves as they are.
    static constexpr char16_t kSquare[] = {
        u'\u25CF', u'\u25CB', u'\u25C9', u'\u25CE', u'\u25A0', u'\u25A1', u'\u25AA',
        u'\u25AB', u'\u25FC', u'\u25FB', u'\u25FE', u'\u25FD', u'\u2B1B', u'\u2B1C',
        u'\u25C6', u'\u25C7', u'\u2756', u'\u2726', u'\u2727', u'\u2716', u'\u271A'};
    if (c == 0 || quarters < 1 || quarters > 3)
        return 0;
    for (const auto& row : kTurns)
        for (int i = 0; i < 4; ++i)
            if (row[i] == c)
                return row[(i + quarters) % 4];
    for (const char16_t k : kSquare)
        if (k == c)
            return c;
    return 0;
}

/// Right angles clockwise of an unflipped glyph turned within 5 degrees of
/// one, or 0.
int quarterTurns(const QVPDF_CTMInfo& g) {
    if (g.flip)
        return 0;
    for (int q = 1; q <= 3; ++q)
        if (std::fabs(g.rotation - 90.0f * static_cast<float>(q)) <
            QVDocxPDFExporter::kHorizontalTolerance)
            return q;
    return 0;
}

/// How far a string advanced its glyphs' baseline, in text-space units: from
/// where it was shown (`shownAt`) to where the next glyph stands (`next`).
double advanceOf(const platform::AffineTransform& shownAt, const platform::AffineTransform& next) {
    const platform::Point origin = shownAt.apply({0, 0});
    const platform::Point unit = shownAt.apply({1, 0}), end = next.apply({0, 0});
    const double ux = unit.x - origin.x, uy = unit.y - origin.y;
    const double along = ux * ux + uy * uy;
    return along > 0 ? ((end.x - origin.x) * ux + (end.y - origin.y) * uy) / along : 0;
}

} // namespace

// A line's ascent and descent within sane bounds: a descriptor's runaway
// values made every word of ten-point text a box over fifty points tall and
// spread the document's lines and table rows.
double QVDocxPDFExporter::fontAscent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->lineExtent().ascent : 0;
}
double QVDocxPDFExporter::fontDescent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->lineExtent().descent : 0;
}

QVDocxPDFExporter::~QVDocxPDFExporter() = default;

void QVDocxPDFExporter::begainConvertPDF(const std::string& outputPath) {
    pdfConverter_.reset();
    derivedImages_ = {};
    forgetFaces();
    pdfConverter_ = std::make_unique<QVDocxWriter>(outputPath, numberOfPagesToConvert());
    pdfConverter_->begainWriteDocument();
}

bool QVDocxPDFExporter::endConvertPDF(platform::PdfDocument&) {
    if (!pdfConverter_)
        return false;
    pdfConverter_->endWriteDocument();
    if (!pdfConverter_->packetDocxFile())
        throw std::runtime_error(pdfConverter_->failureReason());
    return true;
}

void QVDocxPDFExporter::cleanConvertPDF() {
    pdfConverter_.reset();
    forgetFaces();
}

void QVDocxPDFExporter::forgetFaces() const {
    faces_.clear();
    lastFont_ = nullptr;
    lastFaceIndex_ = 0;
    lastRProperty_ = {};
}

void QVDocxPDFExporter::resetPageState() {
    nextCharFontSize_ = mainTextFontSize_ = 1.0;
    nextCharTransform_ = mainTextTransform_ = platform::AffineTransform::identity();
    isNotScanTextYet_ = true;
    overprints_.clear();
    tentativeRun_.reset();
}

void QVDocxPDFExporter::beginWriterPage(platform::Size pageSize) {
    if (pdfConverter_)
        pdfConverter_->begainWritePage(pageSize);
}

namespace {
/// The factor that brings a page's larger side to `side`, or 1 for a page no larger.
double scaleToSide(platform::Size pageSize, double side) {
    const double larger = std::max(std::fabs(pageSize.width), std::fabs(pageSize.height));
    return std::isfinite(larger) && larger > side ? side / larger : 1.0;
}
} // namespace

double QVDocxPDFExporter::pageScale(platform::Size pageSize) const {
    return scaleToSide(pageSize, kMaxPageSide) < 1.0
               ? scaleToSide(pageSize, kScaledPageSide)
               : 1.0;
}

double QVDocxPDFExporter::pageScaleAfterReading() const {
    const QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page || !(page->mainTextRight() > kMaxTextReach))
        return 1.0;
    return scaleToSide(currentPageMediaBox().size, kScaledPageSide);
}

void QVDocxPDFExporter::restartWriterPage(platform::Size pageSize) {
    closeOpenObjects();
    resetPageState();
    if (pdfConverter_)
        pdfConverter_->restartWritePage(pageSize);
}

void QVDocxPDFExporter::closeOpenObjects() {
    endTextBoxWritingIfNeed();
    endTextPathWritingIfNeed();
}

void QVDocxPDFExporter::endWriterPage() {
    if (!pdfConverter_)
        return;
    // A page left by an exception may still be in a box or path.
    closeOpenObjects();
    pdfConverter_->endWritePage();
}

// ---------------------------------------------------------------------------
// Geometry of the current text position

QVDocx_RPr QVDocxPDFExporter::currentRProperty() const {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s || !s->font())
        return QVDocxUtilities::defaultRProperty();
    return rPropertyShownThrough(currentDisplayTextTransform()).value;
}

const QVDocxPDFExporter::RPropertyMemo&
QVDocxPDFExporter::rPropertyShownThrough(const platform::AffineTransform& t) const {
    const QVPDFRenderState* s = renderingStateStack()->topRenderingState();
    const QVPDFFont& font = *s->font();

    // The face a reader has: a well-known PostScript name as its family
    // (ArialMT as Arial), a family readers lack (Melior, AdvPS405B6) as the
    // core family its flags call for; under its own name the reader would
    // set the text in its wider default font and lines would wrap and spill.
    if (lastFont_ != &font) {
        const auto known = std::find_if(faces_.begin(), faces_.end(),
                                        [&](const FontFace& f) { return f.font.get() == &font; });
        if (known != faces_.end()) {
            lastFaceIndex_ = static_cast<size_t>(known - faces_.begin());
        } else {
            // Fonts made anew for each page would otherwise be held for the
            // whole document.
            if (faces_.size() >= kMostRememberedFaces)
                forgetFaces();
            faces_.push_back({s->font(), readerFontFor(font)});
            lastFaceIndex_ = faces_.size() - 1;
            // Into the font table on the font's first string (the table is
            // made anew with each document, and so is this record; it keeps
            // a family once).
            if (pdfConverter_)
                pdfConverter_->collectFont(faces_.back().face.family, faces_.back().face.kind);
        }
        lastFont_ = &font;
    }
    const bool invisible = s->isTextInvisible();
    const QVPDFRGB c = s->currentFillRGBColor();
    const double fontSize = s->fontSize(), tz = s->horizontalScaling();
    RPropertyMemo& m = lastRProperty_;
    // Made from exactly these (a NaN matches nothing, and a zero's sign
    // changes no magnitude below).
    if (m.valid && m.font == &font && m.invisible == invisible && m.fill == c &&
        m.fontSize == fontSize && m.horizontalScaling == tz && m.a == t.a && m.b == t.b &&
        m.c == t.c && m.d == t.d)
        return m;
    m.valid = false;
    m.font = &font;
    m.invisible = invisible;
    m.fill = c;
    m.fontSize = fontSize;
    m.horizontalScaling = tz;
    m.a = t.a;
    m.b = t.b;
    m.c = t.c;
    m.d = t.d;

    QVDocx_RPr& r = m.value;
    r = QVDocxUtilities::defaultRProperty();
    const ReaderFontFace& face = faces_[lastFaceIndex_].face;
    const bool bold = face.bold, italic = face.italic;
    // The family goes into every font attribute from the one name writers
    // read; the record's other names stay empty (cheaper to copy with each run).
    r.rFonts.ascii = face.family;
    r.fontKind = face.kind;
    r.vanish = invisible ? 1 : 0;
    r.b = bold ? 1 : 0;
    r.i = italic ? 1 : 0;
    r.u = 0;
    r.scrpit = 0;
    r.spacing = 0;
    r.w = 100;
    r.noProof = 1;
    r.color = {std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255), 255};

    // The size along the baseline as the page shows it, kept to the half
    // point: whole points with a floor of 8 would make small print overflow
    // the exact line heights that place it.
    double size = std::fabs(fontSize) * std::hypot(t.a, t.b);
    // A face widened or narrowed by a few hundredths (a justifying
    // typesetter's font expansion, line by line) is set in its height, its
    // width scaled to the page's: by its width, the lines of one paragraph
    // printed a half point apart.
    const double height = std::fabs(fontSize) * std::hypot(t.c, t.d);
    double scale = 100.0; // percent
    if (std::isfinite(height) && height > 0 &&
        std::fabs(size / height - 1.0) <= kFontExpansionShare) {
        scale = 100.0 * size / height;
        size = height;
    }
    // Condensed or expanded text (Tz) is as wide on the page as the scale
    // sets it: at full width a condensed timetable's rows wrapped and ran
    // off the page.
    if (const double z = std::fabs(tz); std::isfinite(z) && z > 0)
        scale *= z;
    const double w = std::nearbyint(scale);
    if (w != 100.0 && std::isfinite(w))
        r.w = static_cast<float>(std::clamp(w, kLeastCharacterScale, kMostCharacterScale));
    if (!std::isfinite(size))
        size = kMinFontSize;
    size = std::nearbyint(size * 2.0) / 2.0;
    r.sz = std::clamp(static_cast<float>(size), kMinFontSize, kMaxFontSize);
    r.szCs = r.sz;
    m.look = QVOverprintIndex::lookOf(r.sz, r.color.red, r.color.green, r.color.blue);
    m.valid = true;
    return m;
}

bool QVDocxPDFExporter::isPlausible(const QVPDF_CTMInfo& g, double textWidth) const {
    const platform::Size page = currentPageMediaBox().size;
    // Each bound made once; what lies within them is asked last whether it
    // is finite (an infinite page side lets infinity in).
    const double right = page.width + kFarOffPage, bottom = page.height + kFarOffPage;
    auto across = [&](double v) { return v >= -kFarOffPage && v <= right && std::isfinite(v); };
    auto down = [&](double v) { return v >= -kFarOffPage && v <= bottom && std::isfinite(v); };
    return across(g.xLeft) && across(g.xRight) && across(g.topLeft.x) && across(g.bottomLeft.x) &&
           down(g.yTop) && down(g.yAscent) && down(g.yBase) && down(g.yDescent) &&
           down(g.yBottom) && down(g.topLeft.y) && down(g.bottomLeft.y) &&
           std::isfinite(textWidth) && textWidth <= kFarOffPage;
}

// ---------------------------------------------------------------------------
// Capture

void QVDocxPDFExporter::didScanText(QVPDFConentParser&, const std::u16string& text,
                                    platform::Size textOffset) {
    QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page)
        return;
    if (!renderingStateStack() || !renderingStateStack()->topRenderingState() || text.empty())
        return;
    // Invisible text on a slant has no hidden form in a text path: it is left out.
    const bool invisible = renderingStateStack()->topRenderingState()->isTextInvisible();
    if (page->isUsingTextBox())
        usingDocxTextBox(text, textOffset);
    else if (page->isUsingTextPath() && invisible)
        return;
    else if (page->isUsingTextPath())
        usingDocxTextPath(text, textOffset);
    else
        usingDocxMainText(text, textOffset);
}

void QVDocxPDFExporter::didPaintShownTextAgain(QVPDFConentParser&, const std::u16string& text,
                                               platform::Size textOffset) {
    QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || text.empty())
        return;
    const double size = s->fontSize(), ascent = fontAscent(*s), descent = fontDescent(*s);
    const QVPDF_CTMInfo cur =
        QVPDF_CTMInfoMake(size, ascent, descent, currentDisplayTextTransform());
    // Only level main text: turned text stands in text boxes and paths,
    // which stack in front of the pictures as painted anyway.
    if (cur.flip ||
        !(cur.rotation < kHorizontalTolerance || cur.rotation > 360.0f - kHorizontalTolerance))
        return;
    const double width =
        std::fabs(QVPDF_CTMXLeft(size, ascent, descent, nextDisplayTextTransform(textOffset)) -
                  cur.topLeft.x);
    const platform::Rect box{cur.topLeft, {width, std::fabs(cur.bottomLeft.y - cur.topLeft.y)}};
    if (!isPlausible(cur, width))
        return;
    // Drawn now, as a copy that is not read again (see usingDocxMainText).
    page->droppedTextCopies().push_back({box, QVDocx_NextDrawIndex});
}

bool QVDocxPDFExporter::isTurnedSign(const std::u16string& text) const {
    return text.size() == 1 && turnedSign(text[0], quarterTurns(currentCTMInfo()));
}

void QVDocxPDFExporter::usingDocxMainText(const std::u16string& text, platform::Size textOffset) {
    QVDocxPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || text.empty())
        return;
    // One blank or control character before the page's first text is noise.
    if (isNotScanTextYet_ && text.size() == 1 && text[0] <= 0x20)
        return;

    const double size = s->fontSize(), ascent = fontAscent(*s), descent = fontDescent(*s);
    const platform::AffineTransform display = currentDisplayTextTransform();
    platform::AffineTransform shownAt = display;
    platform::AffineTransform next = nextDisplayTextTransform(textOffset);
    QVPDF_CTMInfo cur = QVPDF_CTMInfoMake(size, ascent, descent, shownAt);
    // The sign set upright in place of a turned or mirrored one.
    char16_t levelSign = 0;
    // Sets `sign` in the glyph's box seen through `upright`, when that comes
    // out level and unmirrored.
    auto setLevel = [&](const platform::AffineTransform& upright, double width, char16_t sign) {
        const QVPDF_CTMInfo g = QVPDF_CTMInfoMake(size, ascent, descent, upright);
        if (!std::isfinite(width) || width <= 0 || g.flip ||
            !(g.rotation < kHorizontalTolerance || g.rotation > 360.0f - kHorizontalTolerance))
            return false;
        cur = g;
        shownAt = upright;
        next = platform::AffineTransform::makeTranslation(width, 0).concat(upright);
        levelSign = sign;
        return true;
    };
    // One sign mirrored left to right whose mirror image is a sign of its
    // own ("↦" drawn mirrored for "↤", TeX's \mapsfrom) is that sign, set
    // upright in the mirrored glyph's box: as a text path the reader
    // stretched it into a heavy shape.
    if (cur.flip && text.size() == 1 && mirroredSign(text[0])) {
        const double width = advanceOf(shownAt, next);
        setLevel(platform::AffineTransform::makeScale(-1, 1)
                     .concat(platform::AffineTransform::makeTranslation(width, 0))
                     .concat(shownAt),
                 width, mirroredSign(text[0]));
    }
    // One sign turned by a right angle whose turned image is a sign of its
    // own ("\u25B2" turned clockwise shows "\u25B6") is that sign, set upright
    // over the turned glyph's box: in a vertical text box the reader keeps
    // such a sign upright (the "\u25B2" again), and a text path stretches it
    // to its frame.
    if (const int q = text.size() == 1 ? quarterTurns(cur) : 0; q && turnedSign(text[0], q)) {
        const double width = advanceOf(shownAt, next);
        // Turned about the centre of its em box, back by the quarters it was
        // turned (the sense depends on the display's axes: the one that
        // comes out level is taken).
        const double cx = width / 2, cy = size * (ascent + descent) / 2;
        for (const double sense : {1.0, -1.0}) {
            if (setLevel(platform::AffineTransform::makeTranslation(-cx, -cy)
                             .concat(platform::AffineTransform::makeRotation(sense * q * M_PI / 2))
                             .concat(platform::AffineTransform::makeTranslation(cx, cy))
                             .concat(shownAt),
                         width, turnedSign(text[0], q)))
                break;
        }
    }
    // Mirrored text and text turned 5 degrees or more belongs in text paths
    // and text boxes; a page scanned a little askew (-0.4 degrees reads as
    // 359.6) is still main text.
    if (cur.flip) {
        if (!s->isTextInvisible())
            newDocxTextPath(text, textOffset);
        return;
    }
    if (!(cur.rotation < kHorizontalTolerance || cur.rotation > 360.0f - kHorizontalTolerance)) {
        if ((cur.rotation > 85.0f && cur.rotation < 95.0f) ||
            (cur.rotation > 265.0f && cur.rotation < 275.0f))
            newDocxTextBox(text, textOffset);
        else if (!s->isTextInvisible())
            newDocxTextPath(text, textOffset);
        return;
    }
    cur.rotation = 0;

    // Where the next glyph's box starts (its box's left edge: the same
    // value QVPDF_CTMInfoMake gives as its top-left corner's x).
    const double nextLeft = QVPDF_CTMXLeft(size, ascent, descent, next);
    cur.xRight = nextLeft;
    const double textWidth = std::fabs(nextLeft - cur.topLeft.x);
    // A degenerate matrix gives NaN or absurd coordinates, which would make
    // the layout's orderings meaningless.
    if (!isPlausible(cur, textWidth))
        return;

    isNotScanTextYet_ = false;
    double space = 0;
    if (s->font())
        space =
            convertToDisplaySpaceWidth(s->font()->widthOfSpace() * size * s->horizontalScaling())
                .width;
    if (!std::isfinite(space))
        space = 0;
    nextCharTransform_ = mainTextTransform_ = next;
    nextCharFontSize_ = mainTextFontSize_ = size;
    nextCharCTMInfo_.defer(size, ascent, descent, next);
    mainTextCTMInfo_.defer(size, ascent, descent, next);

    auto& runs = page->allRunTextArray();
    if (runs.size() >= kMaxRunsPerPage)
        throw platform::PdfBudgetExceeded("The page has more than " +
                                          std::to_string(kMaxRunsPerPage) + " text runs.");
    const RPropertyMemo& made = rPropertyShownThrough(display);
    const QVDocx_RPr& rPr = made.value;
    std::u16string runText =
        QVPDF_ExpandLigatures(levelSign ? std::u16string(1, levelSign) : text);
    // A word drawn again over itself (fake bold) is read once.
    const double start = cur.bottomLeft.x, end = start + textWidth;
    const QVOverprintOutcome overprint = judgeDrawnString(
        overprints_, runs, tentativeRun_, {runText, start, end, end, cur.yBase},
        made.look);
    if (overprint.drop) {
        // The copy is not read again, but it was painted now: a fill painted
        // before it lies under the text (the first copy alone would say the
        // fill hides it).
        page->droppedTextCopies().push_back(
            {{cur.topLeft, {textWidth, std::fabs(cur.bottomLeft.y - cur.topLeft.y)}},
             QVDocx_NextDrawIndex});
        return;
    }
    auto run = page->newRunText(rPr);
    run->setDrawIndex(QVDocx_NextDrawIndex++);
    run->setCtmInfo(cur);
    run->setRunText(std::move(runText));
    run->setSpaceWidth(space);
    run->setTextWidth(textWidth);
    if (overprint.tentative)
        tentativeRun_ = run->drawIndex();
    runs.push_back(std::move(run));
}
