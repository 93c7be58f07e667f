#include "pptx/QVPPTXPDFExporter.h"

#include "pdf/content/QVPDFConentParser.h"
#include "pdf/content/RenderingStateStack.h"
#include "pdf/font/QVPDFFont.h"
#include "pdf/font/QVPDFFontDescriptor.h"
#include "pdf/font/QVPDFFontUtilities.h"
#include "pdf/font/ReaderFontNames.h"
#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/text/Bidi.h"
#include "pptx/QVPPTXFreeform.h"
#include "pptx/QVPPTXPage.h"
#include "pptx/QVPPTXPicture.h"
#include "pptx/QVPPTXTextbox.h"
#include "pptx/QVPPTXUtilities.h"
#include "writer/QVHexColor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

// DrawingML's pitch and family byte: the pitch in the low bits (1 fixed,
// 2 variable), the generic family above (0x10 roman, 0x20 swiss, 0x30 modern).
std::string pitchFamily(const ReaderFontTableEntry& e) {
    const int pitch = e.pitch == "fixed" ? 1 : 2;
    const int family = e.family == "roman"    ? 0x10
                       : e.family == "swiss"  ? 0x20
                       : e.family == "modern" ? 0x30
                                              : 0;
    return std::to_string(family | pitch);
}
/// A gap of this many space widths or more on a line is a gap between
/// columns: the text after it starts a box of its own at its place, since
/// spaces set in a reader's font would not reach that place.
constexpr double kColumnGapSpaces = 4;
/// A narrower gap is its nearest count of word spaces, at least one when it
/// is wider than this share of the font size (wider than kerning).
constexpr double kWordGapShare = 0.15;
/// A word space is at least this share of the font size: readers set the
/// text in faces whose space is a quarter of the size.
constexpr double kMinimumSpaceShare = 0.25;
/// A column's line before stands at most this many sizes above the next.
constexpr double kColumnLineSteps = 2;
/// A blank starting more than this far back inside the glyphs before it
/// (points) starts inside them.
constexpr double kBlankInside = 0.1;

double fontAscent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->ascent() : 0;
}
double fontDescent(const QVPDFRenderState& s) {
    return s.font() ? s.font()->descent() : 0;
}

float snapRotation(float r) {
    if (r < QVPPTXPDFExporter::kRotationSnap)
        return 0;
    if (r > 90 - QVPPTXPDFExporter::kRotationSnap && r < 90 + QVPPTXPDFExporter::kRotationSnap)
        return 90;
    if (r > 270 - QVPPTXPDFExporter::kRotationSnap && r < 270 + QVPPTXPDFExporter::kRotationSnap)
        return 270;
    return r;
}

double dot(platform::Point a, platform::Point b) {
    return a.x * b.x + a.y * b.y;
}
platform::Point minus(platform::Point a, platform::Point b) {
    return {a.x - b.x, a.y - b.y};
}

/// The corner of a glyph's frame before rotation (the top-left corner as the
/// turned text sees it), from its upright box.
platform::Point frameCorner(const QVPDF_CTMInfo& g, platform::Point along, platform::Point across) {
    const double w = g.xRight - g.xLeft, h = g.bottomLeft.y - g.topLeft.y;
    const platform::Point c{(g.xLeft + g.xRight) / 2, (g.topLeft.y + g.bottomLeft.y) / 2};
    return {c.x - w / 2 * along.x - h / 2 * across.x, c.y - w / 2 * along.y - h / 2 * across.y};
}

bool finite(const QVPDF_CTMInfo& g) {
    return std::isfinite(g.xLeft) && std::isfinite(g.xRight) && std::isfinite(g.topLeft.y) &&
           std::isfinite(g.bottomLeft.y) && std::isfinite(g.topLeft.x);
}

} // namespace

QVPPTXPDFExporter::~QVPPTXPDFExporter() = default;

void QVPPTXPDFExporter::begainConvertPDF(const std::string& outputPath) {
    pdfConverter_.reset();
    derivedImages_ = QVPDFDerivedImageFiles();
    pathPictures_.clear();
    runPictures_.clear();
    runPicturesByInput_.clear();
    runPictureKeyBytes_ = 0;
    runFonts_.clear();
    textTransforms_ = TextTransforms();
    glyphBoxes_ = GlyphBoxes();
    runProperties_ = RunProperties();
    pdfConverter_ = std::make_unique<QVPPTXWriter>(
        outputPath, static_cast<uint64_t>(std::max<int64_t>(0, numberOfPagesToConvert())));
    pdfConverter_->begainWriteDocument();
}

bool QVPPTXPDFExporter::endConvertPDF(platform::PdfDocument&) {
    if (!pdfConverter_)
        return false;
    if (!pdfConverter_->packetPPTXFile())
        throw std::runtime_error(pdfConverter_->failureReason());
    return true;
}

void QVPPTXPDFExporter::cleanConvertPDF() {
    pathPictures_.clear();
    runPictures_.clear();
    runPicturesByInput_.clear();
    runPictureKeyBytes_ = 0;
    pathRun_.clear();
    lastClips_.reset();
    spareStates_.clear();
    textTransforms_ = TextTransforms();
    glyphBoxes_ = GlyphBoxes();
    runProperties_ = RunProperties();
    runFonts_.clear();
    pdfConverter_.reset();
}

void QVPPTXPDFExporter::resetPageState() {
    pendingTexts_.clear();
    overprints_.clear();
    heldText_.reset();
    boxLines_.clear();
    rulesAcrossBox_.clear();
    openLine_ = nullptr;
    rejoining_ = false;
    nextCharCTMInfo_ = {};
    nextCharOrigin_ = {};
    pathRun_.clear();
    lastClips_.reset();
}

void QVPPTXPDFExporter::beginWriterPage(platform::Size pageSize) {
    slideFit_ = platform::AffineTransform::identity();
    pagePixelBudget_ = QVPPTXUtilities::kMaxRasterPixelsPerPage;
    if (!pdfConverter_)
        return;
    pdfConverter_->begainWritePage(pageSize);
    const platform::Size slide = pdfConverter_->slideSize();
    if (pageSize.width > 0 && pageSize.height > 0 &&
        (pageSize.width != slide.width || pageSize.height != slide.height)) {
        const double s = std::min(slide.width / pageSize.width, slide.height / pageSize.height);
        slideFit_ = platform::AffineTransform::makeScale(s, s).concat(
            platform::AffineTransform::makeTranslation((slide.width - pageSize.width * s) / 2,
                                                       (slide.height - pageSize.height * s) / 2));
    }
}

void QVPPTXPDFExporter::closeOpenObjects() {
    showPendingTexts();
    endTextBoxWritingIfNeed();
    flushPathRun();
}

void QVPPTXPDFExporter::endWriterPage() {
    if (!pdfConverter_)
        return;
    // Called while an exception leaves the page: the slide is dropped whole
    // and its number goes to the next page.
    if (std::uncaught_exceptions() > 0)
        return;
    pdfConverter_->endWritePage();
}

// ---------------------------------------------------------------------------
// Geometry

platform::AffineTransform QVPPTXPDFExporter::slideTransform() const {
    return currentPageTransform().concat(slideFit_);
}

const QVPPTXPDFExporter::TextTransforms* QVPPTXPDFExporter::textTransforms() const {
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    return s ? &textTransforms(*s) : nullptr;
}

const QVPPTXPDFExporter::TextTransforms&
QVPPTXPDFExporter::textTransforms(const QVPDFRenderState& state) const {
    const QVPDFRenderState* s = &state;
    TextTransforms& memo = textTransforms_;
    // The text matrix first: it moves with every string.
    if (memo.valid && memo.textMatrix.sameBits(s->textMatrix()) && memo.font == s->font() &&
        platform::sameBits(memo.fontSize, s->fontSize()) &&
        platform::sameBits(memo.horizontalScaling, s->horizontalScaling()) &&
        memo.ctm.sameBits(s->ctm()) && memo.page.sameBits(currentPageTransform()) &&
        memo.fit.sameBits(slideFit_))
        return memo;
    memo.font = s->font();
    memo.horizontalScaling = s->horizontalScaling();
    memo.fontSize = s->fontSize();
    memo.textMatrix = s->textMatrix();
    memo.ctm = s->ctm();
    memo.page = currentPageTransform();
    memo.fit = slideFit_;
    memo.glyph = s->glyphTransform();
    memo.slide = slideTransform();
    memo.now = memo.glyph.concat(memo.textMatrix).concat(memo.ctm).concat(memo.slide);
    memo.origin = memo.now.apply({0, 0});
    memo.scale = std::hypot(memo.now.a, memo.now.b);
    memo.hasAxes = false;
    memo.hasNext = false;
    memo.made = ++transformsMade_;
    memo.valid = true;
    return memo;
}

const QVPPTXPDFExporter::TextTransforms&
QVPPTXPDFExporter::nextTransforms(platform::Size offset) const {
    TextTransforms& memo = textTransforms_;
    if (!memo.hasNext || !platform::sameBits(memo.nextOffset.width, offset.width) ||
        !platform::sameBits(memo.nextOffset.height, offset.height)) {
        memo.next =
            memo.glyph
                .concat(platform::AffineTransform::makeTranslation(offset.width, offset.height))
                .concat(memo.textMatrix)
                .concat(memo.ctm)
                .concat(memo.slide);
        memo.nextOrigin = memo.next.apply({0, 0});
        memo.nextOffset = offset;
        memo.hasNext = true;
    }
    return memo;
}

const QVPPTXPDFExporter::TextTransforms& QVPPTXPDFExporter::axes() const {
    TextTransforms& memo = textTransforms_;
    if (!memo.hasAxes) {
        memo.along = minus(memo.now.apply({1, 0}), memo.origin);
        memo.up = minus(memo.now.apply({0, 1}), memo.origin);
        memo.hasAxes = true;
    }
    return memo;
}

// The font's ascent and descent are the font's own: its address is in the
// transforms' key.
const QVPDF_CTMInfo& QVPPTXPDFExporter::glyphBox(const QVPDFRenderState& s) const {
    const TextTransforms& memo = textTransforms_;
    GlyphBoxes& boxes = glyphBoxes_;
    if (boxes.made != memo.made)
        boxes = {memo.made};
    if (!boxes.hasNow) {
        boxes.now = QVPDF_CTMInfoMake(s.fontSize(), fontAscent(s), fontDescent(s), memo.now);
        boxes.hasNow = true;
    }
    return boxes.now;
}

const QVPDF_CTMInfo& QVPPTXPDFExporter::nextGlyphBox(const QVPDFRenderState& s,
                                                     platform::Size offset) const {
    const TextTransforms& memo = nextTransforms(offset);
    GlyphBoxes& boxes = glyphBoxes_;
    if (boxes.made != memo.made)
        boxes = {memo.made};
    if (!boxes.hasNext || !platform::sameBits(boxes.nextOffset.width, offset.width) ||
        !platform::sameBits(boxes.nextOffset.height, offset.height)) {
        boxes.next = QVPDF_CTMInfoMake(s.fontSize(), fontAscent(s), fontDescent(s), memo.next);
        boxes.nextOffset = offset;
        boxes.hasNext = true;
    }
    return boxes.next;
}

platform::AffineTransform QVPPTXPDFExporter::currentDisplayTextTransform() const {
    const TextTransforms* t = textTransforms();
    return t ? t->now : slideTransform();
}

platform::AffineTransform QVPPTXPDFExporter::nextDisplayTextTransform(platform::Size offset) const {
    return textTransforms() ? nextTransforms(offset).next : slideTransform();
}

platform::Size QVPPTXPDFExporter::convertToDisplaySpaceWidth(double width) const {
    const platform::AffineTransform t = currentDisplayTextTransform();
    const double dx = width * t.a, dy = width * t.b;
    return {std::fabs(dx), std::fabs(dy)};
}

bool QVPPTXPDFExporter::isOnSlide(const platform::Rect& box) const {
    const platform::Size slide = pdfConverter_ ? pdfConverter_->slideSize() : platform::Size{};
    const double x0 = box.origin.x, y0 = box.origin.y;
    const double x1 = x0 + box.size.width, y1 = y0 + box.size.height;
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
           x1 >= -kFarOffSlide && y1 >= -kFarOffSlide && x0 <= slide.width + kFarOffSlide &&
           y0 <= slide.height + kFarOffSlide && box.size.width <= 3 * kFarOffSlide &&
           box.size.height <= 3 * kFarOffSlide;
}

const QVPPTX_RunPr& QVPPTXPDFExporter::currentRProperty() const {
    RunProperties& made = runProperties_;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!s) {
        made.valid = false;
        made.property = QVPPTXUtilities::defaultRunProperty();
        made.tag = 0;
        return made.property;
    }
    return runPropertyOf(*s, textTransforms(*s));
}

const QVPPTX_RunPr& QVPPTXPDFExporter::runPropertyOf(const QVPDFRenderState& state,
                                                     const TextTransforms& t) const {
    RunProperties& made = runProperties_;
    const QVPDFRenderState* s = &state;
    // The size along the baseline as the slide shows it, to the half point:
    // whole points with a floor of 8 would make small print overflow its box.
    double size = std::fabs(s->fontSize()) * t.scale;
    if (!std::isfinite(size))
        size = 1;
    const float sz =
        std::clamp(static_cast<float>(std::nearbyint(size * 2.0) / 2.0), 1.0f, 4000.0f);
    const QVPDFRGB c = s->currentFillRGBColor();
    const bool invisible = s->isTextInvisible();
    // The properties read only the font, the size, the colour and whether
    // the text shows: a page sets string after string alike.
    if (made.valid && made.font == s->font().get() && made.invisible == invisible &&
        std::bit_cast<uint32_t>(made.size) == std::bit_cast<uint32_t>(sz) && made.fill == c)
        return made.property;
    QVPPTX_RunPr r = QVPPTXUtilities::defaultRunProperty();
    // The face a reader has (CMR10 as Times New Roman, Melior as the core
    // family its flags call for): under a name the reader lacks, the text
    // is set in a wider default font and runs out of its box.
    if (const auto& font = s->font()) {
        if (runFonts_.size() >= kMaxRunFonts && !runFonts_.count(font.get())) {
            made.valid = false;
            runFonts_.clear();
        }
        RunFont& known = runFonts_[font.get()];
        if (known.font != font) {
            const ReaderFontFace face = readerFontFor(*font);
            const ReaderFontTableEntry entry = readerFontTableEntry(face.family, face.kind);
            known.latin.typeface = face.family;
            known.latin.pitchFamily = pitchFamily(entry);
            known.latin.charset = entry.charset == "02" ? "2" : "0";
            known.bold = face.bold;
            known.italic = face.italic;
            known.font = font;
        }
        r.latin = known.latin;
        r.b = known.bold;
        r.i = known.italic;
    } else {
        r.latin.typeface = std::string();
    }
    r.cs = r.latin;
    r.invisible = invisible ? 1 : 0;
    r.sz = sz;
    r.rgbColor = QVHexColor::hexStringFromRGBValue((uint32_t(std::clamp(c.r, 0, 255)) << 16) |
                                                   (uint32_t(std::clamp(c.g, 0, 255)) << 8) |
                                                   uint32_t(std::clamp(c.b, 0, 255)));
    made.property = std::move(r);
    // The font is held by runFonts_ while its address names it here.
    made.font = s->font().get();
    made.invisible = invisible;
    made.size = sz;
    made.fill = c;
    made.valid = true;
    made.tag = ++runPropertiesMade_;
    made.selfEqual = QVPPTX_RunPrIsEqual(made.property, made.property);
    return made.property;
}

// ---------------------------------------------------------------------------
// Text boxes

void QVPPTXPDFExporter::didScanText(QVPDFConentParser&, const std::u16string& text,
                                    platform::Size textOffset) {
    const QVOverprintIndex::Verdict verdict = judgeOverprint(text, textOffset);
    if (verdict.dropTentative)
        heldText_.reset();
    else
        releaseHeldText();
    if (verdict.drop)
        return;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (verdict.tentative && s) {
        heldText_ = std::make_unique<PendingText>();
        heldText_->state = std::make_unique<QVPDFRenderState>(*s);
        heldText_->text = text;
        heldText_->offset = textOffset;
        return;
    }
    queueText(text, textOffset);
}

namespace {

// The upright frame a shape covers on the slide; none for a turned text box
// (its frame is not where it shows) or a shape of another kind.
std::optional<platform::Rect> frameOf(const QVPPTXShape& shape) {
    if (const auto* box = dynamic_cast<const QVPPTXTextbox*>(&shape)) {
        const QVPPTXTextBoxInfo* info = box->spInfo().get();
        if (!info || info->rotation != 0)
            return std::nullopt;
        return platform::Rect{{info->displayX, info->displayY},
                              {info->displayWidth, info->displayHeight}};
    }
    if (const auto* picture = dynamic_cast<const QVPPTXPicture*>(&shape))
        return picture->pictInfo() ? std::optional(picture->pictInfo()->displayRect())
                                   : std::nullopt;
    if (const auto* freeform = dynamic_cast<const QVPPTXFreeform*>(&shape))
        return freeform->spInfo()
                   ? std::optional(platform::Rect{
                         freeform->spInfo()->displayOrigin(),
                         {freeform->spInfo()->displayWidth, freeform->spInfo()->displayHeight}})
                   : std::nullopt;
    return std::nullopt;
}

double overlapArea(const platform::Rect& a, const platform::Rect& b) {
    const platform::Rect both = a.intersectionWith(b);
    return both.size.width * both.size.height;
}

} // namespace

void QVPPTXPDFExporter::didPaintShownTextAgain(QVPDFConentParser&, const std::u16string& text,
                                               platform::Size textOffset) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || text.empty())
        return;
    const auto box = textCornersBox(textOffset, fontAscent(*s), fontDescent(*s));
    if (!box)
        return;
    const platform::Rect string{{box->left, box->top},
                                {box->right - box->left, box->bottom - box->top}};
    if (!isOnSlide(string) || !(string.size.width > 0 && string.size.height > 0))
        return;
    // The closed box that shows most of the string (text still waiting, or
    // in the open box, has had nothing painted over it: a picture or a
    // shape closes the box first).
    auto& shapes = page->sharepsArr();
    const double area = string.size.width * string.size.height;
    size_t at = shapes.size();
    for (size_t i = shapes.size(); i-- > 0;) {
        const auto* box = dynamic_cast<const QVPPTXTextbox*>(shapes[i].get());
        const std::optional<platform::Rect> frame = box ? frameOf(*box) : std::nullopt;
        if (frame && overlapArea(*frame, string) >= area / 2) {
            at = i;
            break;
        }
    }
    if (at == shapes.size())
        return;
    // Raised only when every shape painted since over the box reaches this
    // string: a shape over the box's other lines alone keeps the box under it.
    const platform::Rect frame = *frameOf(*shapes[at]);
    bool covered = false;
    for (size_t i = at + 1; i < shapes.size(); ++i) {
        const std::optional<platform::Rect> over = frameOf(*shapes[i]);
        if (!over)
            return;
        if (overlapArea(*over, frame) <= 0)
            continue;
        if (overlapArea(*over, string) <= 0)
            return;
        covered = true;
    }
    if (covered)
        std::rotate(shapes.begin() + static_cast<std::ptrdiff_t>(at),
                    shapes.begin() + static_cast<std::ptrdiff_t>(at) + 1, shapes.end());
}

void QVPPTXPDFExporter::showText(const std::u16string& text, platform::Size textOffset) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page || text.empty())
        return;
    if (page->isUsingTextBox())
        usingPPTXTextBox(text, textOffset);
    else
        newPPTXTextBox(text, textOffset);
}

void QVPPTXPDFExporter::newPPTXTextBox(const std::u16string& text, platform::Size textOffset) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || text.empty())
        return;
    // A lone blank or control character opens no box.
    if (text.size() == 1 && text[0] <= 0x20)
        return;
    const TextTransforms& tt = textTransforms(*s);
    const QVPDF_CTMInfo g = glyphBox(*s);
    if (!finite(g) || !isOnSlide({g.topLeft, {g.xRight - g.xLeft, g.bottomLeft.y - g.topLeft.y}}))
        return;
    const float rotation = snapRotation(g.rotation);
    const double radians = rotation * M_PI / 180.0;
    boxAlong_ = {std::cos(radians), std::sin(radians)};
    boxAcross_ = {-boxAlong_.y, boxAlong_.x};
    boxCorner_ = frameCorner(g, boxAlong_, boxAcross_);

    auto info = std::make_shared<QVPPTXTextBoxInfo>();
    info->displayX = g.topLeft.x;
    info->displayY = g.topLeft.y;
    info->rotation = rotation;
    page->setIsUsingTextBox(true);
    page->setCachedTextBoxInfo(info);
    page->cachedTextBoxParagraphs().clear();
    boxLines_.clear();
    rulesAcrossBox_.clear();
    openLine_ = nullptr;
    QVPPTX_PPr& p = page->newTextBoxParagraph().pProperty();
    p.marL = 0;
    // A reader sets a line of exact spacing with its baseline a descent
    // above the line's foot: the first line is as high as the baseline
    // stands below the box's top edge, plus that descent, so that its
    // baseline falls where the page has it (the next lines keep their steps
    // from it). Measured on the page, not from the size: text stretched
    // taller than wide (OCR layers fitted to the scan) stands higher.
    const double shown = std::fabs(s->fontSize()) * tt.scale;
    const platform::Point origin = tt.origin;
    // Mirrored glyphs and glyphs turned half round do not stand above their
    // baseline on the page: their box is measured from their size.
    double above =
        (origin.x - boxCorner_.x) * boxAcross_.x + (origin.y - boxCorner_.y) * boxAcross_.y;
    if (g.flip || !(above > 0))
        above = fontAscent(*s) * shown;
    const double first = above + kReaderDescent * shown;
    const bool measured = std::isfinite(first) && above > 0 && first >= 1;
    p.lnSpc = static_cast<float>(measured ? first : g.fontSize.height);
    firstLineSize_ = measured ? shown : -1;
    p.algn = "l";
    p.tabList = {0, "l"};
    appendPPTXTextBox(text, textOffset, 0);
}

void QVPPTXPDFExporter::usingPPTXTextBox(const std::u16string& text, platform::Size textOffset) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s || !page->cachedTextBoxInfo())
        return;
    const TextTransforms& tt = textTransforms(*s);
    const platform::AffineTransform t = tt.now;
    const platform::Point origin = tt.origin;
    const double scale = tt.scale;
    const QVPDF_CTMInfo g = glyphBox(*s);
    if (!finite(g))
        return;
    // A width in text space as the slide shows it (convertToDisplaySpaceWidth).
    const auto onSlide = [&](double width) -> platform::Size {
        const double wx = width * t.a, wy = width * t.b;
        return {std::fabs(wx), std::fabs(wy)};
    };
    const float rotation = snapRotation(g.rotation);
    auto newBox = [&] {
        endTextBoxWritingIfNeed();
        newPPTXTextBox(text, textOffset);
    };
    if (rotation != page->cachedTextBoxInfo()->rotation) {
        newBox();
        return;
    }
    double sp = 0;
    if (s->font()) {
        const platform::Size w = onSlide(s->font()->widthOfSpace() * s->fontSize());
        sp = std::hypot(w.width, w.height);
    }
    if (!std::isfinite(sp))
        sp = 0;
    // Baseline to baseline, along and across the box's lines.
    const platform::Point d = minus(origin, nextCharOrigin_);
    const double dx = dot(d, boxAlong_), dy = dot(d, boxAcross_);
    const double h = g.fontSize.height;
    const platform::Size size = onSlide(s->fontSize());
    const double em = std::hypot(size.width, size.height);
    const double marL = dot(minus(frameCorner(g, boxAlong_, boxAcross_), boxCorner_), boxAlong_);
    // A next line: a glyph box's height or more below, or set tighter than
    // its glyph boxes (a solid paragraph, a heading's lines, empty lines of
    // blanks) when it starts about where the last line started: no script
    // drops that far, and the text would stand on the line above.
    const double lastMarL = openLine(*page).pProperty().marL;
    // The size the slide shows (the box's step through the text matrix).
    const double shown = std::fabs(s->fontSize()) * scale;
    const bool tightLine =
        dy >= kTightLineShare * shown && marL < lastMarL + kTightLineIndent * shown;
    // A string set below the line and back along it (a limit, a fraction's
    // lower part, the next piece of a tall bracket) stands on a line of its
    // own: the text after it comes back to its line.
    const bool setBelow = dy >= kSetBelow && dx < -std::max(sp, 0.1);
    // A line of its own in the box, below the one before it.
    auto startLine = [&] {
        // Far below is a box of its own: the reader's line heights would
        // not add up to the gap. So is a line past the widest margin.
        if (!(dy < kMaxLineStep) || !std::isfinite(marL) || !(marL <= kMaxMargin)) {
            newBox();
            return;
        }
        const bool blank =
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
        if (!(marL > -0.5)) {
            // A line that starts left of the box moves the box's edge to it
            // and the lines before in by as much: each box a reader opens
            // costs it far more than its text. Not past tab stops, which
            // stand only in lines at the edge.
            if (blank)
                return;
            const auto& lines = page->cachedTextBoxParagraphs();
            if (std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
                    return !l->pProperty().tabStops.empty() ||
                           !(l->pProperty().marL - marL <= kMaxMargin);
                })) {
                newBox();
                return;
            }
            boxCorner_ = {boxCorner_.x + marL * boxAlong_.x, boxCorner_.y + marL * boxAlong_.y};
            for (const auto& paragraph : page->cachedTextBoxParagraphs())
                paragraph->pProperty().marL -= static_cast<float>(marL);
        } else if (blank && dy < h) {
            return;
        }
        // From the last line's baseline as the reader sets it: the last
        // string may stand above or below it (a script, a fraction's part).
        const double step =
            boxLines_.empty() ? dy : dot(origin, boxAcross_) - boxLines_.back().baseline;
        if (!(step >= 1)) {
            newBox();
            return;
        }
        openLine_ = nullptr;
        QVPPTX_PPr& p = page->newTextBoxParagraph().pProperty();
        p.marL = static_cast<float>(std::max(0.0, marL));
        p.lnSpc = static_cast<float>(step);
        p.tabList = {0, "l"};
        p.tabStops.clear();
        appendPPTXTextBox(text, textOffset, 0);
    };
    if (dy >= h || tightLine || setBelow) {
        startLine();
        return;
    }
    // Back on the baseline of another line of the box, after its end: the
    // text goes on there (after a fraction, a script or a limit set on a
    // line of its own below), not on the line it is within a height of.
    auto rejoin = [&] {
        if (rejoining_ ||
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; }))
            return false;
        const double across = dot(origin, boxAcross_);
        const double along = dot(origin, boxAlong_);
        const QVPPTXParagraph* open = &openLine(*page);
        for (auto l = boxLines_.rbegin(); l != boxLines_.rend(); ++l) {
            if (l->paragraph == open || !(std::fabs(across - l->baseline) <= kSameBaseline))
                continue;
            if (!(along >= dot(l->end, boxAlong_) - std::max(sp, 0.1)))
                return false;
            openLine_ = l->paragraph;
            nextCharOrigin_ = l->end;
            rulesAcrossBox_.clear();
            struct Rejoining {
                bool& flag;
                ~Rejoining() { flag = false; }
            } guard{rejoining_ = true};
            usingPPTXTextBox(text, textOffset);
            return true;
        }
        return false;
    };
    if (std::fabs(dy) > kSameBaseline && rejoin())
        return;
    // Within a line's height: the same line, if the text does not step left
    // (a string drawn left of the prediction starts a box at its own place;
    // a tenth of a point is rounding).
    if (dy > -h && dx >= -std::max(sp, 0.1)) {
        // A blank drawn mostly over the glyphs before it (a producer's space
        // behind an "fi" ligature) shows less than half a space: no space by
        // itself ("défi nir" for "définir"). The text after it is measured
        // from those glyphs' end, as if it had not been drawn.
        if (dx < -kBlankInside &&
            std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; })) {
            const platform::Point after = nextDisplayTextTransform(textOffset).apply({0, 0});
            const double width = dot(minus(after, origin), boxAlong_);
            if (std::isfinite(width) && dx + width < 0.5 * width)
                return;
        }
        // To the nearest count: a word space is often a hair under the
        // font's space width, and rounding down would glue the words.
        const double n = sp > 0 ? std::nearbyint(static_cast<float>(dx / sp)) : 0;
        // A rule drawn in the gap since the last string (a table's cell
        // border) parts the line as a column's gap does: spaces set in the
        // reader's face would not keep the text on its side of it.
        const bool ruled =
            boxAlong_.x == 1 &&
            std::any_of(rulesAcrossBox_.begin(), rulesAcrossBox_.end(), [&](const auto& r) {
                const double from = nextCharOrigin_.x - kInkMargin, to = g.xLeft + kInkMargin;
                return r.minX() >= from && r.maxX() <= to;
            });
        if (!(n < kColumnGapSpaces) || ruled) {
            // Only on the line's baseline: a tab sets the text on it.
            if (std::fabs(dy) < kSameBaseline && tabToColumn(text, textOffset, dx, marL, shown))
                return;
            // A column's line beside the open one and lower, under a line of
            // its column in the box (columns whose baselines are offset,
            // drawn row by row across the page), is a line of its own: when
            // the box ends, lines that stand side by side go into boxes of
            // their own, one per column.
            const QVPPTXParagraph* open = &openLine(*page);
            const auto openInk =
                std::find_if(boxLines_.begin(), boxLines_.end(),
                             [&](const BoxLine& l) { return l.paragraph == open; });
            if (boxAlong_.x == 1 && dy >= kSetBelow && openInk != boxLines_.end()) {
                const double left = g.xLeft;
                const double right = nextDisplayTextTransform(textOffset).apply({0, 0}).x;
                const double base = dot(origin, boxAcross_);
                const auto across = [](const platform::Rect& ink, double from, double to) {
                    return std::min(ink.maxX(), to) - std::max(ink.minX(), from) > 0;
                };
                // A line of its column: above it by at most two sizes (the
                // line before in the column), within its stretch and not
                // within the open line's (a heading over both is no column).
                if (std::any_of(boxLines_.begin(), boxLines_.end(), [&](const BoxLine& l) {
                        return l.baseline <= base - kSetBelow &&
                               l.baseline >= base - kColumnLineSteps * shown &&
                               across(l.ink, left, right) &&
                               !across(l.ink, openInk->ink.minX(), openInk->ink.maxX());
                    })) {
                    startLine();
                    return;
                }
            }
            newBox();
            return;
        }
        // The word space: the font's, at least a quarter of the size (TeX
        // fonts have no space glyph and report a narrow one, which counted
        // every justified gap as two spaces).
        const double word = std::max(sp, kMinimumSpaceShare * em);
        double spaces = word > 0 ? std::nearbyint(static_cast<float>(dx / word)) : 0;
        if (!std::isfinite(spaces))
            spaces = 0;
        // A gap under half a word space but wider than kerning is still a
        // word's end: a TeX title set with a wide space estimate read as one
        // word.
        if (spaces < 1 && std::isfinite(em) && dx > kWordGapShare * em)
            spaces = 1;
        // A string that brings its own space, or follows one, needs one less.
        const QVPPTXRun* last = openLine(*page).lastRunText();
        if (spaces >= 1 && ((last && !last->text().empty() && last->text().back() == u' ') ||
                            text.front() == u' '))
            spaces -= 1;
        if (spaces >= 1) {
            std::u16string padded(static_cast<size_t>(spaces), u' ');
            padded += text;
            appendPPTXTextBox(padded, textOffset, std::max(dx, 0.0));
        } else {
            appendPPTXTextBox(text, textOffset, 0);
        }
        return;
    }
    if (rejoin())
        return;
    newBox();
}

QVPPTXParagraph& QVPPTXPDFExporter::openLine(QVPPTXPage& page) {
    // A line the text came back to belongs to the open box: the box's end
    // lets go of it.
    return openLine_ ? *openLine_ : page.lastTextBoxParagraph();
}

void QVPPTXPDFExporter::appendPPTXTextBox(const std::u16string& text, platform::Size textOffset,
                                          double blankWidth) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    const QVPDFRenderState* s =
        renderingStateStack() ? renderingStateStack()->topRenderingState() : nullptr;
    if (!page || !s)
        return;
    const TextTransforms& tt = textTransforms(*s);
    const platform::Point origin = tt.origin;
    const QVPPTX_RunPr& rPr = runPropertyOf(*s, tt);
    const uint64_t tag = runProperties_.valid ? runProperties_.tag : 0;
    QVPPTXParagraph& paragraph = openLine(*page);
    QVPPTXRun* run = paragraph.lastRunText();
    // A run made from the same making has the same properties.
    const bool same = run && (tag != 0 && run->rPropertyTag() == tag
                                  ? runProperties_.selfEqual
                                  : QVPPTX_RunPrIsEqual(rPr, run->rProperty()));
    if (same) {
        run->text() += text;
    } else {
        auto fresh = std::make_shared<QVPPTXRun>();
        fresh->setRProperty(rPr, tag);
        fresh->setText(text);
        paragraph.textRuns().push_back(fresh);
        run = fresh.get();
    }
    rulesAcrossBox_.clear();
    const QVPDF_CTMInfo g = glyphBox(*s);
    nextCharCTMInfo_ = nextGlyphBox(*s, textOffset);
    nextCharOrigin_ = nextTransforms(textOffset).nextOrigin;
    // The line's extent: the glyph boxes where the string starts and where
    // the next one would.
    const double x0 = std::min(g.xLeft, nextCharCTMInfo_.xLeft);
    const double x1 = std::max({g.xLeft, nextCharCTMInfo_.xLeft});
    const double y0 = std::min(g.topLeft.y, nextCharCTMInfo_.topLeft.y);
    const double y1 = std::max(g.bottomLeft.y, nextCharCTMInfo_.bottomLeft.y);
    const platform::Rect ink{{x0, y0}, {std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)}};
    // Each line is in the list once; the text goes on mostly in the last.
    auto line = std::find_if(boxLines_.rbegin(), boxLines_.rend(),
                             [&](const BoxLine& l) { return l.paragraph == &paragraph; });
    const bool rightToLeft = platform::holdsRightToLeftText(text);
    if (line == boxLines_.rend()) {
        boxLines_.push_back(
            {&paragraph, ink, dot(origin, boxAcross_), nextCharOrigin_, {{x0, x1}}, rightToLeft});
    } else {
        line->rightToLeft = line->rightToLeft || rightToLeft;
        line->ink = line->ink.unionWith(ink);
        line->end = nextCharOrigin_;
        // Text after a tab stands in a column of its own.
        if (text.front() == u'\t' || line->pieces.empty()) {
            line->pieces.emplace_back(x0, x1);
        } else {
            line->pieces.back().first = std::min(line->pieces.back().first, x0);
            line->pieces.back().second = std::max(line->pieces.back().second, x1);
        }
    }
    const double advance = std::fabs(dot(minus(nextCharOrigin_, origin), boxAlong_));
    if (std::isfinite(advance))
        run->setTextWidth(run->textWidth() + advance + blankWidth);
}

bool QVPPTXPDFExporter::tabToColumn(const std::u16string& text, platform::Size textOffset,
                                    double dx, double at, double size) {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page || page->cachedTextBoxParagraphs().empty())
        return false;
    QVPPTXParagraph& line = openLine(*page);
    QVPPTX_PPr& p = line.pProperty();
    if (!(std::fabs(p.marL) < 0.05) || p.tabStops.size() >= kMaxTabStops || !std::isfinite(at) ||
        !std::isfinite(dx) || !std::isfinite(size) ||
        std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; }))
        return false;
    // Stops stand from the box's left edge, where a line that reads right
    // to left does not start: its pieces are boxes of their own, each set
    // from its right end.
    if (platform::holdsRightToLeftText(text) ||
        std::any_of(line.textRuns().begin(), line.textRuns().end(),
                    [](const auto& run) { return platform::holdsRightToLeftText(run->text()); }))
        return false;
    // The text since the last stop, set as much wider as a box has room,
    // must end before the stop with half a size to spare: a tab from past
    // its stop goes on to the reader's next one.
    const double start = p.tabStops.empty() ? 0.0 : p.tabStops.back();
    const double segment = line.textWidth() - start;
    if (!(at > start) || !(dx >= segment * (kTextBoxRoom - 1) + 0.5 * size))
        return false;
    p.tabStops.push_back(static_cast<float>(at));
    appendPPTXTextBox(u"\t" + text, textOffset, dx);
    return true;
}

bool QVPPTXPDFExporter::touchesOpenBoxText(const platform::Rect& painted) const {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page || !page->isUsingTextBox())
        return false;
    const auto info = page->cachedTextBoxInfo();
    // Turned boxes, and glyphs not measured, are taken as touched.
    if (!info || info->rotation != 0 || boxLines_.empty())
        return true;
    for (const BoxLine& l : boxLines_) {
        const platform::Rect& line = l.ink;
        // A reader's face may set the line as much wider as the box has room:
        // from its left end, or from its right end where it may read right
        // to left.
        const double w = line.size.width * kTextBoxRoom + kTextBoxMargin;
        const double m = kInkMargin;
        const double from = l.rightToLeft ? line.maxX() - w : line.minX();
        if (!(painted.maxX() < from - m || painted.minX() > line.minX() + w + m ||
              painted.maxY() < line.minY() - m || painted.minY() > line.maxY() + m))
            return true;
    }
    return false;
}

std::vector<QVPPTXPDFExporter::BoxPart> QVPPTXPDFExporter::openBoxParts(QVPPTXPage& page) {
    const auto& paragraphs = page.cachedTextBoxParagraphs();
    std::vector<BoxPart> whole{{paragraphs, boxCorner_, firstLineSize_, false}};
    // Level boxes only: their lines' ink is measured on the slide's axes.
    if (paragraphs.size() < 2 || boxAlong_.x != 1)
        return whole;
    // The lines in their order, each paragraph that shows text with its line
    // (a paragraph without runs writes nothing).
    std::vector<std::shared_ptr<QVPPTXParagraph>> shown;
    std::vector<const BoxLine*> lines;
    for (const auto& paragraph : paragraphs) {
        if (paragraph->textRuns().empty())
            continue;
        if (lines.size() >= boxLines_.size() ||
            boxLines_[lines.size()].paragraph != paragraph.get())
            return whole;
        lines.push_back(&boxLines_[lines.size()]);
        shown.push_back(paragraph);
    }
    if (lines.size() != boxLines_.size())
        return whole;
    // Lines overlap along where pieces of them do: a line whose text went
    // on at a tab in a column beyond (columns drawn row by row across the
    // page, the outer ones on one baseline) stands beside the column between.
    const auto alongOverlap = [](const BoxLine& a, const BoxLine& b) {
        for (const auto& [from, to] : a.pieces)
            for (const auto& [otherFrom, otherTo] : b.pieces)
                if (std::min(to, otherTo) - std::max(from, otherFrom) > 0)
                    return true;
        return false;
    };
    // Lines stacked side by side: one set beside a line made shortly before
    // it, their baselines closer than lines set tight are (columns drawn row
    // by row across the page, their baselines offset). A reader drops lines
    // set that close over each other; a line set below another and within
    // its stretch (a limit, a fraction's lower part) it prints.
    std::vector<double> sizes;
    for (const auto& paragraph : shown) {
        double largest = 0;
        for (const auto& run : paragraph->textRuns())
            largest = std::max(largest, static_cast<double>(run->rProperty().sz));
        sizes.push_back(largest);
    }
    // Lines made this many lines apart or less are compared; baselines
    // within a hundredth of a point of the tight share are set tight.
    constexpr size_t kLinesBack = 4;
    constexpr double kSameSize = 0.01;
    bool beside = false;
    for (size_t i = 1; i < lines.size() && !beside; ++i)
        for (size_t j = i > kLinesBack ? i - kLinesBack : 0; j < i && !beside; ++j)
            beside = std::fabs(lines[i]->baseline - lines[j]->baseline) + kSameSize <
                         kTightLineShare * std::max(sizes[i], sizes[j]) &&
                     !alongOverlap(*lines[j], *lines[i]);
    if (!beside)
        return whole;
    // Columns: each line goes on under the nearest column whose last line it
    // stands below and within the stretch of; any other starts a column.
    struct Column {
        std::vector<size_t> members;
    };
    std::vector<Column> columns;
    for (size_t i = 0; i < lines.size(); ++i) {
        Column* under = nullptr;
        double nearest = 0;
        for (Column& c : columns) {
            const BoxLine& last = *lines[c.members.back()];
            if (alongOverlap(last, *lines[i]) && lines[i]->baseline - last.baseline >= 1 &&
                (!under || last.baseline > nearest)) {
                under = &c;
                nearest = last.baseline;
            }
        }
        if (under)
            under->members.push_back(i);
        else
            columns.push_back({{i}});
    }
    if (columns.size() < 2)
        return whole;
    std::vector<BoxPart> parts;
    for (const Column& c : columns) {
        BoxPart part;
        part.split = true;
        float edge = shown[c.members.front()]->pProperty().marL;
        for (size_t i : c.members)
            edge = std::min(edge, shown[i]->pProperty().marL);
        const size_t first = c.members.front();
        if (first == 0) {
            part.corner = {boxCorner_.x + edge, boxCorner_.y};
            part.firstSize = firstLineSize_;
        } else {
            // Its first line measured as a box's first line is: from the top
            // of its glyph boxes, with the reader's descent under it; at
            // least as high as the reader's face stands above its baseline
            // (a piece of a tall bracket hangs from its baseline, and the
            // text after it on its line would be cut off).
            const BoxLine& line = *lines[first];
            const double largest = sizes[first];
            double above = std::max(line.baseline - line.ink.minY(), kReaderAscent * largest);
            if (!std::isfinite(above))
                above = largest;
            part.corner = {boxCorner_.x + edge, line.baseline - above};
            part.firstSize = largest;
            shown[first]->pProperty().lnSpc =
                static_cast<float>(std::max(1.0, above + kReaderDescent * largest));
        }
        for (size_t k = 0; k < c.members.size(); ++k) {
            QVPPTX_PPr& p = shown[c.members[k]]->pProperty();
            p.marL -= edge;
            if (k > 0)
                p.lnSpc = static_cast<float>(lines[c.members[k]]->baseline -
                                             lines[c.members[k - 1]]->baseline);
            part.paragraphs.push_back(shown[c.members[k]]);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

void QVPPTXPDFExporter::endTextBoxWritingIfNeed() {
    QVPPTXPage* page = pdfConverter_ ? pdfConverter_->currentPage() : nullptr;
    if (!page || !page->isUsingTextBox())
        return;
    std::shared_ptr<QVPPTXTextBoxInfo> info = page->cachedTextBoxInfo();
    if (info) {
        // The paths painted before the box's text stand under it.
        flushPathRun();
        for (BoxPart& part : openBoxParts(*page))
            appendBoxPart(*page, part.split ? std::make_shared<QVPPTXTextBoxInfo>(*info) : info,
                          part);
    }
    page->setIsUsingTextBox(false);
    openLine_ = nullptr;
    boxLines_.clear();
    page->setCachedTextBoxInfo(nullptr);
    page->cachedTextBoxParagraphs().clear();
}

void QVPPTXPDFExporter::appendBoxPart(QVPPTXPage& page, std::shared_ptr<QVPPTXTextBoxInfo> info,
                                      const BoxPart& part) {
    // A reader's line stands its largest size's descent above its foot:
    // each line's step makes up for the difference from the line before
    // (the first line's, from the size its height was measured in).
    double before = part.firstSize;
    float widest = 0;
    double H = 0;
    for (const auto& paragraph : part.paragraphs) {
        double largest = 0;
        for (const auto& run : paragraph->textRuns())
            largest = std::max(largest, static_cast<double>(run->rProperty().sz));
        QVPPTX_PPr& p = paragraph->pProperty();
        if (!paragraph->textRuns().empty()) {
            if (before > 0)
                p.lnSpc = static_cast<float>(
                    std::max(1.0, p.lnSpc + kReaderDescent * (largest - before)));
            before = largest;
        }
        widest = std::max(widest, static_cast<float>(p.marL + paragraph->textWidth()));
        H += p.lnSpc;
    }
    // The lines set the box's width, with room to spare: readers set the
    // text in fonts of their own, and a line a little wider than measured
    // must not wrap (the box has no fill, so the room does not show).
    double W = widest * kTextBoxRoom + kTextBoxMargin;
    platform::Point corner = part.corner;
    // A line that reads right to left starts at its right end, and a
    // reader's face makes it longer or shorter from there: it is set flush
    // right, its margin measured from the box's right edge to where it ends
    // on the page, and the box reaches as far left of it as the room a
    // wider face needs. The lines that read left to right keep their room
    // on the right, and their margins grow by the room put before them
    // (none before a line with tab stops, which stand only at the box's
    // edge).
    std::vector<bool> rightToLeft(part.paragraphs.size(), false);
    bool anyRightToLeft = false, anyLeftToRight = false, anyTabs = false;
    double leftRoom = 0;
    for (size_t i = 0; i < part.paragraphs.size(); ++i) {
        const QVPPTXParagraph& paragraph = *part.paragraphs[i];
        if (paragraph.textRuns().empty())
            continue;
        rightToLeft[i] = paragraph.readsRightToLeft();
        (rightToLeft[i] ? anyRightToLeft : anyLeftToRight) = true;
        const QVPPTX_PPr& p = paragraph.pProperty();
        anyTabs = anyTabs || (!rightToLeft[i] && !p.tabStops.empty());
        if (rightToLeft[i])
            leftRoom = std::max(leftRoom, paragraph.textWidth() * (kTextBoxRoom - 1) +
                                              kTextBoxMargin - p.marL);
    }
    if (anyRightToLeft) {
        if (anyTabs || !std::isfinite(leftRoom))
            leftRoom = 0;
        const double after = anyLeftToRight ? W - widest : 0;
        W = widest + leftRoom + after;
        corner = {corner.x - leftRoom * boxAlong_.x, corner.y - leftRoom * boxAlong_.y};
        for (size_t i = 0; i < part.paragraphs.size(); ++i) {
            QVPPTXParagraph& paragraph = *part.paragraphs[i];
            if (paragraph.textRuns().empty())
                continue;
            QVPPTX_PPr& p = paragraph.pProperty();
            if (!rightToLeft[i]) {
                p.marL = static_cast<float>(p.marL + leftRoom);
                continue;
            }
            // Measured as the widest line is, so that it stands at the edge.
            const float end = static_cast<float>(p.marL + paragraph.textWidth());
            p.marL = static_cast<float>(std::max(0.0, double(widest - end) + after));
            p.algn = "r";
        }
    }
    // The frame before rotation, placed so that its centre is the centre
    // of the text as the page shows it.
    const platform::Point centre{corner.x + W / 2 * boxAlong_.x + H / 2 * boxAcross_.x,
                                 corner.y + W / 2 * boxAlong_.y + H / 2 * boxAcross_.y};
    info->displayWidth = W;
    info->displayHeight = H;
    info->displayX = centre.x - W / 2;
    info->displayY = centre.y - H / 2;
    auto& shapes = page.sharepsArr();
    if (shapes.size() >= QVPPTXPage::kMaxShapesPerSlide)
        throw platform::PdfBudgetExceeded("The page has more than " +
                                          std::to_string(QVPPTXPage::kMaxShapesPerSlide) +
                                          " shapes.");
    auto box = std::make_shared<QVPPTXTextbox>();
    box->setSpInfo(std::move(info));
    // Wrapped at the box's width: with no wrapping, readers centre a line
    // set narrower than measured on the box instead of starting it at
    // the box's left edge.
    QVPPTX_TxBodyPr body = box->bodyPr();
    body.warp = "square";
    box->setBodyPr(body);
    for (const auto& paragraph : part.paragraphs)
        box->paragraphs().push_back(paragraph);
    shapes.push_back(box);
}
