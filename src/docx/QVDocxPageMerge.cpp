// Run merging of QVDocxPage: pieces of text become words and lines.
#include "docx/QVDocxPage.h"

#include "docx/QVDocxRunText.h"
#include "pdf/QVPDFLineOrder.h"
#include "pdf/QVPDFPieceGap.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Gaps are words from a point on, as in the spreadsheet output: at the old
// 2-point threshold "Bundesministerium" "des" set 1.5 pt apart read as one word.
constexpr double kWordGap = 1.0;
// The space estimate is at least this share of the font size: a font
// reporting a tiny space width would otherwise turn a column gap into
// thousands of spaces.
constexpr float kMinimumSpaceShare = 0.2f;
// Pieces on baselines closer than this are on one line.
constexpr double kBaselineTolerance = 1.0;
// A blank starting more than this before the glyphs before it end starts
// inside them (points).
constexpr double kBlankInside = 0.1;
// A blank inside the glyphs before it that shows less than this share of
// its width, past their end or before the piece after it, is drawn over.
constexpr double kBlankShownShare = 0.5;

// Pieces drawn back over the end of the piece before by up to this many
// ems are a line tightened by TJ adjustments (farther back, a glyph drawn
// over another); when that pulls a run together by more than the share, at
// the least number of places, it is condensed as far as the least scale.
constexpr double kTightenedPieceEms = 0.15;
constexpr size_t kLeastTightenedPulls = 3;
constexpr double kTightenedShare = 0.01;
constexpr double kLeastTightenedScale = 50.0;

bool isCoreFamily(const std::string& family) {
    return family == "Times New Roman" || family == "Arial" || family == "Courier New" ||
           family == "Arial Narrow";
}

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0;
}

bool isBlank(const std::u16string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), isSpace);
}

// The em along the line: its height, or its width when a font is squeezed
// sideways (the glyph box gives the width in whole points).
double emAlong(const QVDocxRunText& run) {
    const double em = run.ctmInfo().yBase - run.ctmInfo().yTop;
    return std::isfinite(em) && em > 0 ? std::min(em, run.ctmInfo().fontSize.width) : 0;
}

} // namespace

void QVDocxPage::_orderPiecesAlongTheirLine(RunTextArray& runs) {
    // At most this many pieces are ordered together (a line is seldom longer).
    constexpr size_t kMostPieces = 512;
    const auto left = [](const std::shared_ptr<QVDocxRunText>& r) { return r->ctmInfo().xLeft; };
    const auto right = [](const std::shared_ptr<QVDocxRunText>& r) {
        return r->ctmInfo().xLeft + r->textWidth();
    };
    for (size_t from = 0; from < runs.size();) {
        const std::shared_ptr<QVDocxRunText>& first = runs[from];
        size_t to = from + 1;
        bool inOrder = true;
        // The rightmost end of the pieces so far, while all are finite: a
        // piece starting past it less the tolerance overlaps none of them
        // (each overlap is at most that difference, rounding being
        // monotonic), and a line's pieces are not compared pair by pair.
        double rightmost = right(first);
        bool finite = std::isfinite(rightmost) && std::isfinite(left(first));
        for (; to < runs.size() && to - from < kMostPieces; ++to) {
            const std::shared_ptr<QVDocxRunText>& run = runs[to];
            if (run->drawIndex() != runs[to - 1]->drawIndex() + 1 ||
                !(std::fabs(run->ctmInfo().yBase - first->ctmInfo().yBase) < kBaselineTolerance) ||
                !QVDocx_RPrIsEqual(run->rProperty(), first->rProperty()))
                break;
            // A glyph over another (an accent, a copy, a kerned-back sign)
            // keeps the order it was drawn in.
            const double runLeft = left(run), runRight = right(run);
            finite = finite && std::isfinite(runLeft) && std::isfinite(runRight);
            bool over = false;
            if (!finite || !(rightmost - runLeft <= kBaselineTolerance))
                for (size_t k = from; k < to && !over; ++k)
                    over = std::min(runRight, right(runs[k])) - std::max(runLeft, left(runs[k])) >
                           kBaselineTolerance;
            if (over)
                break;
            rightmost = std::max(rightmost, runRight);
            inOrder = inOrder && runLeft > right(runs[to - 1]) - kBaselineTolerance;
        }
        if (inOrder) {
            from = to;
            continue;
        }
        // The group's draw indexes stay with their places, so stacking with
        // what was drawn between them does not change.
        const RunTextArray group(runs.begin() + static_cast<long>(from),
                                 runs.begin() + static_cast<long>(to));
        std::vector<uint64_t> indexes;
        std::vector<QVPDFLinePiece> extents;
        for (const auto& run : group) {
            indexes.push_back(run->drawIndex());
            extents.push_back(
                {left(run), right(run),
                 std::max(run->spaceWidth(),
                          static_cast<double>(kMinimumSpaceShare * run->rProperty().sz))});
        }
        size_t at = from;
        for (size_t i : QVPDF_LineReadingOrder(extents, kBaselineTolerance)) {
            group[i]->setDrawIndex(indexes[at - from]);
            runs[at++] = group[i];
        }
        from = to;
    }
}

QVDocxPage::RunTextArray
QVDocxPage::_findMergeRunArray(std::span<const std::shared_ptr<QVDocxRunText>> runs) {
    if (runs.empty())
        return {};
    const std::shared_ptr<QVDocxRunText>& first = runs.front();
    RunTextArray group;
    // (A line's pieces at once, rather than grown one by one.)
    group.reserve(std::min<size_t>(runs.size(), 64));
    group.push_back(first);
    uint64_t next = first->drawIndex() + 1;
    const double base = first->ctmInfo().yBase;
    double end = first->ctmInfo().xLeft + first->textWidth();
    // The pieces' own records: merging changes their texts and places only.
    const QVDocx_RPr& reference = first->rProperty();

    // The narrowest word space of the group's pieces: a symbol font has no
    // space of its own, and its guessed half em let a quad between a formula
    // and its condition ("(2t − 1)  falls") pass for one blank.
    const auto spaceOf = [&](const QVDocxRunText& run) {
        return std::max(run.spaceWidth(), static_cast<double>(kMinimumSpaceShare * reference.sz));
    };
    double wordSpace = spaceOf(*first);
    // Condensed text (a timetable at Tz 57) sets its word spaces as
    // narrow: its gaps are measured at its scale ("Hollywood 13:10").
    const double condensed = reference.w > 0 ? std::min(1.0, reference.w / 100.0) : 1.0;
    // A blank of the group drawn from inside the glyphs before it, and where
    // those glyphs end.
    size_t insideBlank = std::string::npos;
    double glyphsEnd = end;
    // The gap the last piece continued the one before it at, directly.
    std::optional<double> gapBefore;
    // Leader signs ending the group's text: a piece after enough of them (a
    // contents line's page number after its dots) starts a group of its
    // own, which the layout puts at a tab stop at its place.
    size_t leaders = QVDocx_TrailingLeaders(first->runText());

    for (size_t k = 1; k < runs.size(); ++k) {
        QVDocxRunText& run = *runs[k];
        if (run.drawIndex() != next)
            break;
        if (!(std::fabs(run.ctmInfo().yBase - base) < kBaselineTolerance))
            break;
        if (!QVDocx_RPrIsEqual(run.rProperty(), reference))
            break;
        if (insideBlank == std::string::npos && isBlank(run.runText()) &&
            run.ctmInfo().xLeft >= group.back()->ctmInfo().xLeft &&
            run.ctmInfo().xLeft < end - kBlankInside) {
            // A blank drawn from inside the glyphs before it (a producer's
            // space behind an "fi" ligature, the next glyph drawn over its
            // end) is no space by itself ("défi nir" for "définir"): when a
            // piece follows, the gap from those glyphs to it decides.
            insideBlank = group.size();
            glyphsEnd = end;
            group.push_back(runs[k]);
            end = std::max(end, run.ctmInfo().xLeft + run.textWidth());
            next = run.drawIndex() + 1;
            continue;
        }
        if (leaders >= kQVDocxLeastLeaders) {
            const std::u16string& t = run.runText();
            const auto sign =
                std::find_if(t.begin(), t.end(), [](char16_t c) { return !isSpace(c); });
            if (sign != t.end() && !QVDocx_IsLeader(*sign))
                break;
        }
        const bool afterInsideBlank = insideBlank != std::string::npos;
        double gap = run.ctmInfo().xLeft - (afterInsideBlank ? glyphsEnd : end);
        if (!(gap >= -QVDocx_PieceOverlap(reference.sz, group.back()->runText(), run.runText())))
            break;
        if (afterInsideBlank) {
            QVDocxRunText& blank = *group[insideBlank];
            // Unless it shows most of its width, both past those glyphs and
            // before the piece after it: then it is the word gap of glyphs
            // placed one by one a little into the glyph before, the blank
            // among them, which leave less than a point between the words
            // at a small size.
            const double from = blank.ctmInfo().xLeft, width = blank.textWidth();
            const bool stands = gap < kWordGap * condensed &&
                                from + width - glyphsEnd >= kBlankShownShare * width &&
                                run.ctmInfo().xLeft - from >= kBlankShownShare * width;
            if (stands) {
                gap = run.ctmInfo().xLeft - end;
            } else {
                blank.runText().clear();
                blank.setTextWidth(0);
                QVPDF_CTMInfo g = blank.ctmInfo();
                g.xLeft = g.topLeft.x = g.bottomLeft.x = g.xRight = glyphsEnd;
                blank.setCtmInfo(g);
                end = glyphsEnd;
            }
            insideBlank = std::string::npos;
        }
        // The large glyphs of a figure placed one by one continue each other
        // a little farther apart (a tracked display figure), as in every
        // format; the pieces of a group are of one font.
        // (A gap touching at any scale needs not the pieces looked at.)
        const bool touching =
            std::fabs(gap) < qvpdf_gaps::kTouchingGap * condensed ||
            qvpdf_gaps::continuesDirectly(gap, std::min(emAlong(*group.back()), emAlong(run)),
                                          gapBefore,
                                          qvpdf_gaps::areFigurePieces(group.back()->runText(),
                                                                      run.runText()),
                                          condensed);
        gapBefore = touching ? std::optional<double>(gap) : std::nullopt;
        gap = std::max(gap, 0.0);
        wordSpace = std::min(wordSpace, spaceOf(run));
        if (gap > kQVDocxTabGapSpaces * wordSpace)
            break;
        if (gap >= kWordGap * condensed && !touching) {
            // One space between words, however wide the word space is set.
            long spaces = 1;
            // A piece that already carries its space needs none.
            const std::u16string& before = group.back()->runText();
            if ((!before.empty() && isSpace(before.back())) ||
                (!run.runText().empty() && isSpace(run.runText().front())))
                --spaces;
            run.runText().insert(0, static_cast<size_t>(spaces), u' ');
            run.setTextWidth(run.textWidth() + gap);
            QVPDF_CTMInfo g = run.ctmInfo();
            g.xLeft = end;
            g.topLeft.x = end;
            g.bottomLeft.x = end;
            g.xRight = end + run.textWidth();
            run.setCtmInfo(g);
        }
        group.push_back(runs[k]);
        end = run.ctmInfo().xLeft + run.textWidth();
        next = run.drawIndex() + 1;
        leaders = QVDocx_TrailingLeaders(run.runText(), leaders);
    }
    return group;
}

std::shared_ptr<QVDocxRunText> QVDocxPage::_mergeRunArray(const RunTextArray& group) {
    if (group.empty())
        return nullptr;
    const std::shared_ptr<QVDocxRunText>& head = group.front();
    QVPDF_CTMInfo g = head->ctmInfo();
    float s = static_cast<float>(head->spaceWidth());
    // How far the pieces were pulled back over the ones before them, less
    // the small gaps left between others (a typesetter's corrections both
    // ways, as for an expanded face, take nothing off the line).
    double tightened = 0;
    size_t pulls = 0;
    double piecesEnd = head->ctmInfo().xLeft + head->textWidth();
    const double mostPull = kTightenedPieceEms * head->rProperty().sz;
    for (size_t k = 1; k < group.size(); ++k) {
        const QVDocxRunText& run = *group[k];
        const double pull = piecesEnd - run.ctmInfo().xLeft;
        if (std::fabs(pull) <= mostPull) {
            tightened += pull;
            pulls += pull > 0;
        }
        piecesEnd = std::max(piecesEnd, run.ctmInfo().xLeft + run.textWidth());
        head->runText() += run.runText();
        s = std::min(s, static_cast<float>(run.spaceWidth()));
        g.xRight = run.ctmInfo().xLeft + run.textWidth();
        g.topLeft.y =
            std::min(static_cast<float>(g.topLeft.y), static_cast<float>(run.ctmInfo().topLeft.y));
        g.bottomLeft.y = std::max(static_cast<float>(g.bottomLeft.y),
                                  static_cast<float>(run.ctmInfo().bottomLeft.y));
    }
    if (group.size() > 1) {
        // The first arrow among the pieces, kept where its words join it.
        double arrowLeft = 0, arrowRight = 0;
        for (const auto& piece : group) {
            const bool blank = isBlank(piece->runText()) || piece->runText().empty();
            if (!blank && QVDocx_IsArrowOrRule(piece->runText())) {
                const double left = piece->ctmInfo().xLeft, right = left + piece->textWidth();
                if (arrowRight <= arrowLeft)
                    arrowLeft = left;
                arrowRight = std::max(arrowRight, right);
            } else if (!blank && arrowRight > arrowLeft) {
                break;
            }
        }
        if (arrowRight > arrowLeft)
            head->setArrowSpan(arrowLeft, arrowRight);
        head->setLastDrawIndex(group.back()->drawIndex());
        head->setCtmInfo(g);
        head->setTextWidth(std::fabs(g.xRight - g.xLeft));
        head->setSpaceWidth(s);
        // A line tightened by TJ adjustments is set by a reader at its
        // glyphs' own widths, wider than the page's line: it wrapped (every
        // line of a judgment set in Verdana). It is condensed by the share
        // its pieces were pulled together; a kerned pair or two is not. A
        // core family stands in for faces of other widths (TeX's among
        // them), whose pulls are kerns the stand-in's widths do not know.
        const double width = head->textWidth();
        if (width > 0 && pulls >= kLeastTightenedPulls && tightened > kTightenedShare * width &&
            !isCoreFamily(head->rProperty().rFonts.ascii)) {
            QVDocx_RPr r = head->rProperty();
            const double w = r.w > 0 ? r.w : 100.0;
            r.w = static_cast<float>(std::max(std::min(w, kLeastTightenedScale),
                                              std::floor(w * width / (width + tightened))));
            head->setRProperty(std::move(r));
        }
    }
    return head;
}
