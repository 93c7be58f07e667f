// Text that clips: a layout program fills a headline with a picture by
// showing the headline in rendering mode 7 (clip, paint nothing) and drawing
// the picture under that clip. The page shows letters in the picture's
// colours, never the picture's rectangle. For a delegate that asks for text
// clips the interpreter holds such strings back and, when a picture is
// painted through them, reports them as text in the picture's colour under
// them in place of the picture.
#include "pdf/QVPDFUtilities.h"
#include "pdf/colour/QVPDFDeviceRGBColorSpace.h"
#include "pdf/content/QVPDFConentParserOperators.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

using O = QVPDFConentParser::Operators;

namespace {

// A text clip of more strings than this (a page of text set as a clip)
// holds no more: the strings after are reported where they are shown.
constexpr size_t kMaxTextClipPieces = 2000;

// Where a string starts on the page and within how much another string of
// the same text counts as the same: a quarter of its size, at least a point
// (a shown headline and its clip copy are set at the same place, at most
// rounded differently).
struct TextPlace {
    double x, y, tolerance;
};

TextPlace placeOf(const QVPDFRenderState& s) {
    const platform::AffineTransform m = s.textMatrix().concat(s.ctm());
    const double size = std::fabs(s.fontSize()) * std::hypot(m.c, m.d);
    const double tolerance = std::isfinite(size) ? std::max(1.0, size / 4) : 1.0;
    return {m.tx, m.ty, tolerance};
}

size_t textHash(const std::u16string& text) {
    return std::hash<std::u16string_view>()(text);
}

bool wantsTextClips(const QVPDFConentParserDelegate* d) {
    return d && d->wantsTextClips();
}

// Whether the page showed this text at this place before.
bool alreadyShown(const QVPDFConentParser::PageContext& page, const std::u16string& text,
                  const QVPDFRenderState& s) {
    const size_t hash = textHash(text);
    const TextPlace at = placeOf(s);
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return false;
    return std::any_of(page.shownTexts.begin(), page.shownTexts.end(),
                       [&](const QVPDFConentParser::PageContext::ShownText& t) {
                           return t.hash == hash && std::fabs(t.x - at.x) <= t.tolerance &&
                                  std::fabs(t.y - at.y) <= t.tolerance;
                       });
}

void rememberShown(QVPDFConentParser::PageContext& page, const std::u16string& text,
                   const QVPDFRenderState& s) {
    const TextPlace at = placeOf(s);
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return;
    const QVPDFConentParser::PageContext::ShownText t{textHash(text), at.x, at.y, at.tolerance};
    if (page.shownTexts.size() < QVPDFConentParser::PageContext::kMaxShownTexts) {
        page.shownTexts.push_back(t);
        return;
    }
    page.shownTexts[page.nextShownText] = t;
    page.nextShownText = (page.nextShownText + 1) % page.shownTexts.size();
}

// Reports a held string in a copy of its state, pushed for the report: as
// text shown, or (`again`) as text shown before painted over itself.
void reportHeld(QVPDFConentParser& p, const QVPDFTextClip::Piece& piece,
                const std::function<void(QVPDFRenderState&)>& change, bool again = false) {
    QVPDFConentParserDelegate* d = p.delegate();
    if (!d || !piece.state)
        return;
    auto state = std::make_unique<QVPDFRenderState>(*piece.state);
    change(*state);
    const PushedRenderingState pushed(*p.renderingStateStack(), std::move(state));
    if (again)
        d->didPaintShownTextAgain(p, piece.text, piece.advance);
    else
        d->didScanText(p, piece.text, piece.advance);
}

} // namespace

void O::reportText(QVPDFConentParser& p, QVPDFConentParserDelegate* delegate,
                   const std::u16string& text, platform::Size advance) {
    if (!delegate)
        return;
    const QVPDFRenderState* st = p.currentRenderingState();
    if (st && p.page_ && wantsTextClips(delegate)) {
        PageContext& page = *p.page_;
        const int mode = st->textRenderingMode();
        bool held = false;
        if (mode >= 4) {
            if (!page.buildingTextClip) {
                page.buildingTextClip = std::make_shared<QVPDFTextClip>();
                page.textClips.push_back(page.buildingTextClip);
            }
            QVPDFTextClip& clip = *page.buildingTextClip;
            if (clip.pieces.size() < kMaxTextClipPieces) {
                auto copy = std::make_unique<QVPDFRenderState>(*st);
                copy->setTextClip(nullptr);
                held = mode == 7;
                clip.pieces.push_back(
                    {text, advance, std::move(copy), held, held && alreadyShown(page, text, *st)});
            }
        }
        if (mode != 3 && mode != 7)
            rememberShown(page, text, *st);
        if (held)
            return;
    }
    delegate->didScanText(p, text, advance);
}

void O::paintThroughTextClip(QVPDFConentParser& p,
                             const std::function<QVPDFRGB(const QVPDFTextClip::Piece&)>& colourOf) {
    QVPDFRenderState* st = p.currentRenderingState();
    if (!st || !st->textClip())
        return;
    const std::shared_ptr<QVPDFTextClip> clip = st->textClip();
    if (clip->settled)
        return;
    clip->settled = true;
    for (const QVPDFTextClip::Piece& piece : clip->pieces) {
        if (!piece.held)
            continue;
        if (piece.repeats) {
            // The text was read where it was shown; painted again now, it
            // lies over whatever the page painted since. Its colour is not
            // asked: the image is read only for text that takes its colour.
            reportHeld(
                p, piece, [](QVPDFRenderState& s) { s.setTextRenderingMode(0); }, true);
            continue;
        }
        const QVPDFRGB rgb = colourOf(piece);
        QVPDFColor colour{};
        colour.c[0] = rgb.r;
        colour.c[1] = rgb.g;
        colour.c[2] = rgb.b;
        reportHeld(p, piece, [&](QVPDFRenderState& s) {
            s.setTextRenderingMode(0);
            s.setFillColorSpace(QVPDFDeviceRGBColorSpace::shared());
            s.setFillColor(colour);
        });
    }
}

void O::releaseTextClips(QVPDFConentParser& p, bool all) {
    if (!p.page_ || p.page_->textClips.empty())
        return;
    PageContext& page = *p.page_;
    if (all)
        page.buildingTextClip.reset();
    const RenderingStateStack* stack = p.renderingStateStack().get();
    auto held = [&](const std::shared_ptr<QVPDFTextClip>& clip) {
        if (all)
            return false;
        if (clip == page.buildingTextClip)
            return true;
        for (size_t i = 0; const QVPDFRenderState* s = stack->stateAt(i); ++i)
            if (s->textClip() == clip)
                return true;
        return false;
    };
    std::vector<std::shared_ptr<QVPDFTextClip>> open;
    std::vector<std::shared_ptr<QVPDFTextClip>> ended;
    for (std::shared_ptr<QVPDFTextClip>& clip : page.textClips) {
        if (clip->settled)
            continue;
        if (held(clip))
            open.push_back(std::move(clip));
        else
            ended.push_back(std::move(clip));
    }
    page.textClips = std::move(open);
    for (const std::shared_ptr<QVPDFTextClip>& clip : ended) {
        clip->settled = true;
        for (const QVPDFTextClip::Piece& piece : clip->pieces)
            if (piece.held)
                reportHeld(p, piece, [](QVPDFRenderState&) {});
    }
}
