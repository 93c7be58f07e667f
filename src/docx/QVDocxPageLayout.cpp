// The page layout of QVDocxPage: text runs become lines, horizontal bands,
// columns and paragraphs whose exact line heights and indents put every line
// where it stood on the PDF page.
#include "docx/QVDocxPage.h"

#include "docx/QVDocxDrawCounters.h"
#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxRunTextBox.h"
#include "docx/QVDocxUtilities.h"
#include "pdf/font/BuiltinFont.h"
#include "pdf/font/BuiltinFontManager.h"
#include "pdf/QVPDFTextMarks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace {

using RunPtr = QVDocxPage::RunPtr;
using LinePart = QVDocxPage::LinePart;
using LineSect = QVDocxPage::LineSect;
using ColumnSect = QVDocxPage::ColumnSect;
using Div = std::vector<LineSect>;

// Text starting lower than this leaves a blank band above it; the page's top
// margin is never larger.
constexpr double kMaximumTopMargin = 72.0;
// The widest text area, in points, a reader holds: 65535 twips.
constexpr double kMaximumTextWidth = 65535.0 / 20.0;
// Word lays out at most this many columns; a band with more is laid out as
// one column with indents from the page edge.
constexpr size_t kMaximumColumns = 45;
// Narrower columns are joined with their left neighbour: Word merges
// columns narrower than this, which would reflow the text.
constexpr double kMinimumColumnWidth = 36.0;
// The section of a single-column band: Word's usual half-inch gap.
constexpr float kSingleColumnEqualWidth = 720.0f;

// The lowest line of a page ends this far above its foot at the lowest: the
// line heights above it are rounded to twentieths of a point one by one.
constexpr double kFootSlack = 1.0;

// Runs on baselines closer than this are on one line.
constexpr double kSameBaseLine = 1.0;

float f32(double v) { return static_cast<float>(v); }

// The space estimate of a gap between two parts of a line is at least this
// share of the font size (a font may report a tiny space): as in the run
// merging.
constexpr double kMinimumSpaceShare = 0.2;
// A part starting this far or farther over the end of the one before is a
// word of its own (a label drawn over a padded field); one that starts a
// rounding error before that end continues the word ("H" then a subscript
// "2" read "H2", not "H 2").
constexpr double kOverlapApart = 0.5;
// A piece this far off its neighbour's baseline, and this much smaller, is
// a raised or lowered piece of its word that may be kerned back this share
// of an em over the glyph before it.
constexpr double kScriptShift = 1.0;
constexpr double kScriptSizeShare = 0.85;
constexpr double kScriptKernBackEms = 0.4;

/// Whether `next`, starting `gap` after run R's end (a negative gap: over
/// it), continues R's word: drawn right after it, on its line (its baseline
/// within half R's size: TeX raises the "1" of "1/n"), no further back than
/// glyphs overlap in the run merging.
bool continuesWord(const QVDocxRunText& R, const QVDocxRunText& next, double gap) {
    const double size = static_cast<double>(R.rProperty().sz);
    const double shift = std::fabs(next.ctmInfo().yBase - R.ctmInfo().yBase);
    if (next.drawIndex() != R.lastDrawIndex() + 1 || !(shift < 0.5 * size))
        return false;
    double reach = QVDocx_PieceOverlap(size, R.runText(), next.runText());
    // A smaller piece set off the baseline, kerned back over the glyph
    // before it (TeX's own name, its "A" over the "L"), goes further back.
    const std::u16string& text = R.runText();
    if (shift >= kScriptShift && next.rProperty().sz < kScriptSizeShare * R.rProperty().sz &&
        !text.empty() && text.back() != u' ' && text.back() != u'\t' && text.back() != 0xA0)
        reach = std::max(reach, kScriptKernBackEms * size);
    return gap > -reach;
}

/// The width of a space after run R.
double spaceOf(const QVDocxRunText& R) {
    return std::max(R.spaceWidth(), kMinimumSpaceShare * std::fabs(R.ctmInfo().fontSize.width));
}


// Justified text stretches its word spaces alike across a line: three or
// more gaps past the tab threshold, none more than this many ems nor this
// much wider than the narrowest of them, between parts of this many letters
// on average that hold few word spaces of their own (at most one for each
// two such gaps), are word spaces. A line running across two columns
// (sentences a column gutter apart) holds its words' spaces inside its
// parts.
constexpr size_t kLeastStretchedGaps = 3;
constexpr double kMostStretchEms = 1.5;
constexpr double kStretchSpread = 1.6;
constexpr double kLeastWordLetters = 3.0;

/// Whether the gaps of a line wider than a couple of spaces are the
/// stretched word spaces of a justified line (prose set word by word, as
/// many producers draw it) rather than the gaps between a row's cells: each
/// would stand at a tab stop of its own, and a reader's face a little wider
/// pushes every word past its stop.
bool stretchedWordSpaces(const QVDocxPage::LineSect& line) {
    std::vector<double> wide;
    size_t letters = 0, innerSpaces = 0;
    for (size_t q = 0; q < line.size(); ++q) {
        // Spaces between two signs of the part.
        bool signBefore = false, spaceAfterSign = false;
        for (const RunPtr& run : line[q])
            for (const char16_t c : run->runText()) {
                letters += (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
                if (c == u' ') {
                    spaceAfterSign = signBefore;
                } else {
                    innerSpaces += spaceAfterSign;
                    spaceAfterSign = false;
                    signBefore = true;
                }
            }
        if (q == 0 || line[q - 1].empty() || line[q].empty())
            continue;
        const QVDocxRunText& R = *line[q - 1].back();
        const double g = QVDocxPage::_leftXOfLinePartArray(line[q]) -
                         QVDocxPage::_rightXOfLinePartArray(line[q - 1]);
        if (!(g > kQVDocxTabGapSpaces * spaceOf(R)))
            continue;
        if (g > kMostStretchEms * std::fabs(R.ctmInfo().fontSize.width))
            return false;
        wide.push_back(g);
    }
    if (wide.size() < kLeastStretchedGaps || 2 * innerSpaces > wide.size() ||
        static_cast<double>(letters) < kLeastWordLetters * static_cast<double>(line.size()))
        return false;
    const auto [least, most] = std::minmax_element(wide.begin(), wide.end());
    return *most <= kStretchSpread * *least;
}

/// A field padded with spaces (a table cell drawn as "06/22/2015" and twenty
/// blanks) reaches over the next part, which is drawn over its blanks: the
/// blanks are padding, not text. Drops R's trailing spaces when the next part
/// starts within them, `over` points before R's end; returns the width given
/// back (0 when the next part overlaps R's letters, which stay as they are).
double dropPadding(QVDocxRunText& R, double over) {
    std::u16string& text = R.runText();
    size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == u' ')
        ++n;
    if (n == 0 || n == text.size())
        return 0.0;
    const double blanks = std::min(static_cast<double>(n) * spaceOf(R), R.textWidth());
    if (blanks + kOverlapApart < over)
        return 0.0;
    text.resize(text.size() - n);
    R.setTextWidth(R.textWidth() - blanks);
    return blanks;
}

/// What identifies a run or a part in a list: its run (a part's first).
uintptr_t identityOf(const RunPtr& run) { return reinterpret_cast<uintptr_t>(run.get()); }
uintptr_t identityOf(const LinePart& part) {
    return part.empty() ? 0 : identityOf(part.front());
}

/// Removes from `list` the elements of `taken`: each takes away the first
/// equal one left, in one pass (taken from the front of a long list one by
/// one, every removal moved all the elements behind it).
template <typename T>
void removeTaken(std::vector<T>& list, const std::vector<T>& taken) {
    // Equal elements have the same identity; sorted by identity, then by
    // their place in `taken`.
    std::vector<std::pair<uintptr_t, size_t>> keys;
    keys.reserve(taken.size());
    for (size_t t = 0; t < taken.size(); ++t)
        keys.emplace_back(identityOf(taken[t]), t);
    std::sort(keys.begin(), keys.end());
    std::vector<char> used(taken.size(), 0);
    size_t left = taken.size();
    auto out = list.begin();
    auto it = list.begin();
    for (; it != list.end() && left > 0; ++it) {
        bool drop = false;
        const uintptr_t id = identityOf(*it);
        for (auto k = std::lower_bound(keys.begin(), keys.end(), std::make_pair(id, size_t{0}));
             k != keys.end() && k->first == id && !drop; ++k) {
            if (!used[k->second] && *it == taken[k->second]) {
                used[k->second] = 1;
                --left;
                drop = true;
            }
        }
        if (!drop) {
            if (out != it)
                *out = std::move(*it);
            ++out;
        }
    }
    if (out != it)
        out = std::move(it, list.end(), out);
    else
        out = list.end();
    list.erase(out, list.end());
}

void sortLeftToRight(LineSect& parts) {
    // Parts starting at one x stand over each other (a small fraction's
    // numerator and denominator, centred alike): the upper reads first, as
    // "1 over 2"; in the order found, the denominator could print first.
    const auto before = [](const LinePart& a, const LinePart& b) {
        const double aLeft = QVDocx_EdgeKey(QVDocxPage::_leftXOfLinePartArray(a));
        const double bLeft = QVDocx_EdgeKey(QVDocxPage::_leftXOfLinePartArray(b));
        if (aLeft != bLeft)
            return aLeft < bLeft;
        return QVDocxPage::_maxBaseLineOfLinePartArray(a) <
               QVDocxPage::_maxBaseLineOfLinePartArray(b);
    };
    // Mostly in order already: then sorting would only copy them. (Keys
    // that are no number order nothing, and sorting may still move them.)
    const bool numbers = std::none_of(parts.begin(), parts.end(), [](const LinePart& p) {
        return std::isnan(QVDocx_EdgeKey(QVDocxPage::_leftXOfLinePartArray(p))) ||
               std::isnan(QVDocxPage::_maxBaseLineOfLinePartArray(p));
    });
    if (!numbers || !std::is_sorted(parts.begin(), parts.end(), before))
        std::stable_sort(parts.begin(), parts.end(), before);
}

/// Parts a line's part where a smaller piece of the line on another baseline
/// starts between two of its runs, at most half an em back over the first
/// one's end (TeX sets its name's "A" small and raised over the end of the
/// "L", before the "T" that meets the "L"): as one part, the piece read
/// after the whole.
void partAtInsetPieces(LineSect& line) {
    if (line.size() < 2)
        return;
    // The pieces that may stand inset, by left edge: each part's size is
    // its largest run's, and a part as large as the line's largest is none.
    double largest = 0;
    std::vector<double> sizes(line.size(), 0.0);
    for (size_t p = 0; p < line.size(); ++p) {
        for (const RunPtr& r : line[p])
            sizes[p] = std::max(sizes[p], static_cast<double>(r->rProperty().sz));
        largest = std::max(largest, sizes[p]);
    }
    std::vector<std::pair<double, size_t>> pieces;
    for (size_t p = 0; p < line.size(); ++p)
        if (sizes[p] < kScriptSizeShare * largest)
            pieces.emplace_back(QVDocxPage::_leftXOfLinePartArray(line[p]), p);
    if (pieces.empty())
        return;
    std::sort(pieces.begin(), pieces.end());
    LineSect parted;
    bool changed = false;
    for (size_t p = 0; p < line.size(); ++p) {
        const LinePart& part = line[p];
        LinePart piece{part.front()};
        for (size_t k = 1; k < part.size(); ++k) {
            const RunPtr& before = part[k - 1];
            const double from = QVDocx_EdgeKey(before->ctmInfo().bottomLeft.x);
            const double to = QVDocx_EdgeKey(part[k]->ctmInfo().bottomLeft.x);
            const double back = before->ctmInfo().bottomLeft.x + before->textWidth() -
                                0.5 * std::fabs(before->ctmInfo().fontSize.width);
            // Smaller than the letters it stands among: a fraction's
            // numerator, centred over its denominator as large, stays apart.
            const double most =
                kScriptSizeShare * std::min(static_cast<double>(before->rProperty().sz),
                                            static_cast<double>(part[k]->rProperty().sz));
            bool inset = false;
            for (auto it = std::lower_bound(pieces.begin(), pieces.end(),
                                            std::make_pair(back, size_t{0}));
                 it != pieces.end() && QVDocx_EdgeKey(it->first) < to && !inset; ++it)
                inset = it->second != p && QVDocx_EdgeKey(it->first) > from && sizes[it->second] < most;
            if (inset) {
                parted.push_back(std::move(piece));
                piece.clear();
                changed = true;
            }
            piece.push_back(part[k]);
        }
        parted.push_back(std::move(piece));
    }
    if (!changed)
        return;
    line = std::move(parted);
    sortLeftToRight(line);
}

// A run whose box reaches half an em or more below its baseline (a math
// symbol font's, running far below its glyphs) has its foot a plain descent
// below it: a line holding a "×" or a "|" stood that much lower than on the
// page (a rule drawn under its first word struck that word through), and
// the line below it, as near as the box reached, joined it.
constexpr double kPlainDescentShare = 0.3;
constexpr double kDeepBoxShare = 0.5;
double footOf(const RunPtr& r) {
    const double base = r->ctmInfo().yBase, size = r->rProperty().sz;
    const double box = r->ctmInfo().bottomLeft.y;
    return box >= base + kDeepBoxShare * size ? base + kPlainDescentShare * size : box;
}

/// The lowest foot among runs (none: 0).
double footOfRuns(const LinePart& runs) {
    if (runs.empty())
        return 0.0;
    double foot = footOf(runs.front());
    for (const RunPtr& r : runs)
        foot = std::max(foot, footOf(r));
    return foot;
}

/// A column's parts in reading order: line by line, each line left to right.
LineSect readingOrder(LineSect column) {
    std::stable_sort(column.begin(), column.end(), [](const LinePart& a, const LinePart& b) {
        return QVDocxPage::_minBaseLineOfLinePartArray(a) <
               QVDocxPage::_minBaseLineOfLinePartArray(b);
    });
    LineSect ordered;
    // The next line, once found to see whether it joins the line before.
    std::optional<LineSect> pending;
    // A line is the front of the parts left, column[from...]: taken by
    // moving past it, not by moving every part below it.
    size_t from = 0;
    const auto rest = [&] { return std::span<const LinePart>(column).subspan(from); };
    while (from < column.size()) {
        LineSect line = pending ? std::move(*pending)
                                : QVDocxPage::_collectYColumnIntersectRunTexts(rest());
        pending.reset();
        from += line.size();
        // Labels over an arrow read first, with the scripts of the arrow's
        // line standing as high, are that line's: apart, the scripts stood
        // on the labels' line.
        if (from < column.size()) {
            LineSect next = QVDocxPage::_collectYColumnIntersectRunTexts(rest());
            if (QVDocxPage::labelRowOver(line, next)) {
                from += next.size();
                line.insert(line.end(), next.begin(), next.end());
            } else {
                pending = std::move(next);
            }
        }
        sortLeftToRight(line);
        line = QVDocxPage::stackedRowsApart(line, pending ? *pending : LineSect{});
        ordered.insert(ordered.end(), line.begin(), line.end());
    }
    return ordered;
}

/// The columns of a band, left to right; too narrow ones joined with their
/// left neighbour, and a band of too many columns laid out as one.
/// Whether a part is a list item's label alone: a bullet, or a number, a
/// letter or a small roman numeral closed by "." or ")" (an opening bracket
/// allowed), as "•", "3.", "a)", "(iv)".
bool listLabel(const LinePart& part) {
    std::u16string t;
    for (const RunPtr& run : part)
        t += run->runText();
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t'))
        t.pop_back();
    while (!t.empty() && t.front() == u' ')
        t.erase(t.begin());
    if (t.size() == 1)
        return std::u16string_view(u"•◦▪▫‣●○■□–-*·➢✓").find(t[0]) != std::u16string_view::npos;
    if (t.size() < 2 || t.size() > 6 || (t.back() != u'.' && t.back() != u')'))
        return false;
    std::u16string_view body(t.data(), t.size() - 1);
    if (!body.empty() && body.front() == u'(')
        body.remove_prefix(1);
    if (body.empty())
        return false;
    const auto all = [&](auto pred) { return std::all_of(body.begin(), body.end(), pred); };
    return (body.size() <= 3 && all([](char16_t c) { return c >= u'0' && c <= u'9'; })) ||
           (body.size() == 1 && ((body[0] >= u'a' && body[0] <= u'z') ||
                                 (body[0] >= u'A' && body[0] <= u'Z'))) ||
           all([](char16_t c) { return c == u'i' || c == u'v' || c == u'x'; });
}

bool blankRun(const QVDocxRunText& r);

Div columnsOfBand(const Div& band, double pageWidth) {
    LineSect parts;
    for (const LineSect& sect : band)
        parts.insert(parts.end(), sect.begin(), sect.end());
    sortLeftToRight(parts);
    Div columns;
    while (!parts.empty()) {
        LineSect column = QVDocxPage::_collectXIntersectRunTexts(parts);
        parts.erase(parts.begin(), parts.begin() + static_cast<long>(column.size()));
        const double leftEdge = QVDocxPage::_minLeftXOfColumnArray(column);
        const double previousEdge =
            columns.size() > 1 ? QVDocxPage::_minLeftXOfColumnArray(columns.back()) : 0.0;
        if (!columns.empty() && leftEdge - previousEdge < kMinimumColumnWidth)
            columns.back().insert(columns.back().end(), column.begin(), column.end());
        else
            columns.push_back(std::move(column));
    }
    // A column of blanks alone (the spaces a form sets between its check
    // boxes and their labels) prints nothing: it took no paragraph, so no
    // column break, and the text of the column after it flowed into its
    // narrow room. Its blanks go with the column after it (the last: before).
    const auto blanksOnly = [](const LineSect& column) {
        return std::all_of(column.begin(), column.end(), [](const LinePart& part) {
            return std::all_of(part.begin(), part.end(),
                               [](const RunPtr& r) { return blankRun(*r); });
        });
    };
    for (size_t k = 0; columns.size() > 1 && k < columns.size();) {
        if (!blanksOnly(columns[k])) {
            ++k;
            continue;
        }
        if (k + 1 < columns.size())
            columns[k + 1].insert(columns[k + 1].begin(), columns[k].begin(), columns[k].end());
        else
            columns[k - 1].insert(columns[k - 1].end(), columns[k].begin(), columns[k].end());
        columns.erase(columns.begin() + static_cast<long>(k));
    }
    // A column of list labels alone belongs to the items beside it: as a
    // column of its own, the document read every label before the first
    // item. With its items, each label stands before its item's text.
    for (size_t k = 0; k + 1 < columns.size();) {
        if (std::all_of(columns[k].begin(), columns[k].end(), listLabel)) {
            columns[k + 1].insert(columns[k + 1].begin(), columns[k].begin(), columns[k].end());
            columns.erase(columns.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
    if (columns.size() > 1 &&
        pageWidth - QVDocxPage::_minLeftXOfColumnArray(columns.back()) < kMinimumColumnWidth) {
        LineSect last = std::move(columns.back());
        columns.pop_back();
        columns.back().insert(columns.back().end(), last.begin(), last.end());
    }
    if (columns.size() > kMaximumColumns) {
        LineSect all;
        for (const LineSect& c : columns)
            all.insert(all.end(), c.begin(), c.end());
        columns = {std::move(all)};
    }
    for (LineSect& column : columns)
        column = readingOrder(std::move(column));
    return columns;
}

// A reader sets a line in its own face: the standard one of the family's
// kind, a little wider still for hinting and rounding, and a few points of
// its own at the column's edge.
constexpr double kReaderWidthSlack = 1.02;
constexpr double kReaderWidthPad = 2.0;
// Bands whose columns start this close to each other have the same columns.
constexpr double kSameColumnEdge = 6.0;

// Character scales this close to 100 set a typesetter's expanded face.
constexpr double kExpansionScale = 5.0;

/// The width a reader prints a run in: the standard face of its family's
/// kind (Helvetica, the widest of them, when the kind is unknown) at the
/// run's character scale, or the PDF's own width when that is wider or a
/// character has no standard width.
double readerWidth(const QVDocxRunText& run) {
    const QVDocx_RPr& r = run.rProperty();
    ReaderFontKind kind = r.fontKind;
    if (kind == ReaderFontKind::Unknown)
        kind = readerFontKind(r.rFonts.ascii);
    // The six standard faces, looked up once (the manager's fonts never change).
    static const std::array<std::shared_ptr<const BuiltinFont>, 6> faces = [] {
        const char* names[] = {"Courier",     "Courier-Bold",  "Times-Roman",
                               "Times-Bold",  "Helvetica",     "Helvetica-Bold"};
        std::array<std::shared_ptr<const BuiltinFont>, 6> found;
        for (size_t k = 0; k < found.size(); ++k)
            found[k] = BuiltinFontManager::sharedManager().findBuildinFont(names[k]);
        return found;
    }();
    const size_t family = kind == ReaderFontKind::Mono ? 0 : kind == ReaderFontKind::Serif ? 2 : 4;
    const double own = std::fabs(run.textWidth());
    const auto& font = faces[family + (r.b ? 1 : 0)];
    if (!font)
        return own;
    double units = 0;
    for (const char16_t c : run.runText()) {
        const std::optional<uint16_t> w = font->fontWidths().getCharacter(c == u'\t' ? u' ' : c);
        if (!w)
            return own;
        units += *w;
    }
    // The face as the run's character scale sets it (condensed text); a
    // face widened or narrowed by a few hundredths is measured as it was.
    const double scale = r.w > 0 && std::fabs(r.w - 100.0) > kExpansionScale ? r.w / 100.0 : 1.0;
    return std::max(own, units * r.sz / 1000.0 * scale);
}

/// A space after run R as wide as `gap`: a run of one space in R's
/// properties whose character spacing adds what the reader's face leaves of
/// the gap, so that the next word starts where it stood.
std::shared_ptr<QVDocxRunText> stretchedSpace(const QVDocxRunText& R, double gap) {
    auto space = std::make_shared<QVDocxRunText>();
    space->setRunText(u" ");
    space->setRProperty(R.rProperty());
    space->setDrawIndex(R.drawIndex());
    space->setLastDrawIndex(R.lastDrawIndex());
    space->setSpaceWidth(R.spaceWidth());
    QVPDF_CTMInfo g = R.ctmInfo();
    g.xLeft = g.topLeft.x = g.bottomLeft.x = R.ctmInfo().xLeft + R.textWidth();
    g.xRight = g.xLeft + gap;
    space->setCtmInfo(g);
    QVDocx_RPr r = R.rProperty();
    r.spacing = f32(std::max(gap - readerWidth(*space), 0.0));
    space->setRProperty(r);
    space->setTextWidth(gap);
    return space;
}

// The least a tab leaves between a part and the next stop, and the
// narrowest a part is condensed to reach it.
constexpr double kTabStopRoom = 1.5;
constexpr double kLeastCharacterScale = 60.0;

/// Condenses the runs before a tab stop (`room` points from their start to
/// the stop) when a reader's face sets them past it: a reader then moves the
/// tab to the stop after, and every later cell of the row one column right
/// (a narrow face's table cell set in Arial).
void fitBeforeTabStop(const std::vector<QVDocxRunText*>& runs, double room) {
    double width = 0;
    for (const QVDocxRunText* run : runs)
        width += readerWidth(*run);
    width *= kReaderWidthSlack;
    room -= kTabStopRoom;
    if (!(width > room) || !(room > 0))
        return;
    const double scale = std::max(kLeastCharacterScale, std::floor(100.0 * room / width));
    for (QVDocxRunText* run : runs) {
        QVDocx_RPr r = run->rProperty();
        const double w = r.w > 0 ? r.w : 100.0;
        r.w = static_cast<float>(std::max(1.0, std::floor(w * scale / 100.0)));
        run->setRProperty(std::move(r));
    }
}

/// A column's lines, top to bottom as a reader takes them: each line's
/// parts on one baseline.
using ColumnLines = std::vector<LineSect>;
ColumnLines linesOfColumn(const LineSect& column) {
    ColumnLines lines;
    // The parts left are rest[from...]: a line's parts are taken off the
    // front, and the few parts left among them move up to the rest, so that
    // a line does not move every part of the column below it.
    LineSect rest = column;
    size_t from = 0;
    // The search for a line's scripts ends where the column's parts left
    // all stand lower than a script can: without the bound, every line
    // searched the whole column below it. Taken parts only raise the bound.
    std::vector<double> topBaseFrom(rest.size());
    double largestPoints = 0;
    double top = std::numeric_limits<double>::infinity();
    for (size_t k = rest.size(); k-- > 0;) {
        top = std::min(top, QVDocxPage::_maxBaseLineOfLinePartArray(rest[k]));
        topBaseFrom[k] = top;
        for (const RunPtr& r : rest[k])
            largestPoints = std::max(largestPoints, static_cast<double>(r->rProperty().sz));
    }
    std::vector<std::pair<uintptr_t, size_t>> keys;
    std::vector<char> used;
    std::vector<size_t> kept;
    while (from < rest.size()) {
        const QVDocxPage::ColumnReach reach{
            std::span<const double>(topBaseFrom).subspan(from), largestPoints};
        LineSect line = QVDocxPage::_collectSampleBaseLineInColumnArray(
            std::span<const LinePart>(rest).subspan(from), &reach);
        // Each taken part takes away the first equal part left.
        keys.clear();
        for (size_t t = 0; t < line.size(); ++t)
            keys.emplace_back(identityOf(line[t]), t);
        std::sort(keys.begin(), keys.end());
        used.assign(line.size(), 0);
        size_t left = line.size();
        kept.clear();
        size_t i = from;
        for (; i < rest.size() && left > 0; ++i) {
            bool drop = false;
            const uintptr_t id = identityOf(rest[i]);
            for (auto k = std::lower_bound(keys.begin(), keys.end(), std::make_pair(id, size_t{0}));
                 k != keys.end() && k->first == id && !drop; ++k) {
                if (!used[k->second] && rest[i] == line[k->second]) {
                    used[k->second] = 1;
                    --left;
                    drop = true;
                }
            }
            if (!drop)
                kept.push_back(i);
        }
        // The kept parts, in their order, end where the scan ended.
        size_t to = i;
        for (size_t k = kept.size(); k-- > 0;) {
            --to;
            if (kept[k] != to) {
                rest[to] = std::move(rest[kept[k]]);
                topBaseFrom[to] = topBaseFrom[kept[k]];
            }
        }
        from = to;
        lines.push_back(std::move(line));
    }
    return lines;
}

/// How wide a column must be for its widest line, as a reader prints it,
/// measured from the column's left edge `columnX`.
double neededWidth(const ColumnLines& lines, double columnX) {
    double need = 0;
    for (const LineSect& line : lines) {
        double width = 0;
        double right = QVDocxPage::_leftXOfLinePartArray(line.front());
        for (const LinePart& part : line) {
            width += std::max(QVDocxPage::_leftXOfLinePartArray(part) - right, 0.0);
            for (const RunPtr& run : part)
                width += readerWidth(*run);
            right = QVDocxPage::_rightXOfLinePartArray(part);
        }
        need = std::max(need, QVDocxPage::_leftXOfLinePartArray(line.front()) - columnX +
                                  width * kReaderWidthSlack + kReaderWidthPad);
    }
    return need;
}

// A column may start this much right of its text's left edge, to give the
// column before it room for its widest line: its text then stands that much
// right of its place, where a band that cannot hold its lines is laid out
// line by line at tab stops, which readers print much farther from the page
// when the columns' lines do not share baselines.
constexpr double kMaximumColumnShift = 9.0;
// LibreOffice holds a column's width in 15 bits of twips: a wider column (a
// poster's box across the page, from about 32 in wide) lost its lines or
// spilled them white on white onto further pages. A band with such a column
// is laid out line by line (its text area holds 16 bits).
constexpr double kMaximumColumnWidth = 32767.0 / 20.0;
// Only body text moves: columns of a few lines each (a table's cells, a
// caption beside a figure) stand better at tab stops in their places.
constexpr size_t kMinimumLinesToShift = 5;

/// Where each column of a band starts so that every column holds its widest
/// line between its start and the next column's (the page's right edge for
/// the last): a line that does not fit wraps, and the band grows down the
/// page. A column starts at its text's left edge (the first at the page's
/// left edge), or a little right of it where the column before needs the
/// room; none when the columns cannot hold their lines. `lines`: each
/// column's lines.
std::optional<std::vector<double>> columnStarts(const Div& columns,
                                                const std::vector<ColumnLines>& lines,
                                                double pageWidth) {
    std::vector<double> starts{0.0};
    if (columns.size() < 2)
        return starts;
    double end = neededWidth(lines[0], 0.0);
    for (size_t k = 1; k < columns.size(); ++k) {
        const double left = QVDocxPage::_minLeftXOfColumnArray(columns[k]);
        const double start = std::max(left, end);
        if (start - left > kMaximumColumnShift)
            return std::nullopt;
        if (start > left && (lines[k - 1].size() < kMinimumLinesToShift ||
                             lines[k].size() < kMinimumLinesToShift))
            return std::nullopt;
        starts.push_back(start);
        // The column's lines stand where they stood from its text's edge.
        end = start + neededWidth(lines[k], left);
    }
    if (end > pageWidth)
        return std::nullopt;
    const double right = std::min(pageWidth, kMaximumTextWidth);
    for (size_t k = 0; k < starts.size(); ++k)
        if ((k + 1 < starts.size() ? starts[k + 1] : right) - starts[k] > kMaximumColumnWidth)
            return std::nullopt;
    return starts;
}

// A column whose next line stands this much above a line before it does not
// read top to bottom.
constexpr double kUpwardLine = 5.0;

/// Whether a column's lines, in its reading order, go down the page. Rows of
/// a table standing closer than their height chain into one line, which is
/// then read left to right: every row's first cell, then every row's second.
bool readsDownward(const ColumnLines& lines) {
    double lowest = -std::numeric_limits<double>::infinity();
    for (const LineSect& line : lines) {
        const double base = QVDocxPage::_maxBaseLineOfLinePartArray(line.front());
        if (base < lowest - kUpwardLine)
            return false;
        lowest = std::max(lowest, base);
    }
    return true;
}

double rightOfColumn(const LineSect& column) {
    double right = -std::numeric_limits<double>::infinity();
    for (const LinePart& part : column)
        right = std::max(right, QVDocxPage::_rightXOfLinePartArray(part));
    return right;
}

// A band of at most this many lines in each of its columns, between bands
// of columns, is a splinter of them.
constexpr size_t kSplinterLines = 2;

/// Where a splinter's columns go among a band's columns (of body text, five
/// lines or more each: a table's rows are no columns): the column each one
/// stands in (from a little left of that column's start to the next
/// column's start), in order, or nothing when one stands in none. Columns
/// whose lines fall at different pitches (body text beside footnotes) leave
/// a gap across the page now and then, and a line or two between two gaps,
/// a band of its own, starts a paragraph indented or misses a column: laid
/// out as a row, it read the columns across.
std::optional<std::vector<size_t>> columnsWithin(const Div& columns, const Div& splinter) {
    std::vector<size_t> at;
    size_t k = 0;
    for (const LineSect& c : splinter) {
        if (linesOfColumn(c).size() > kSplinterLines)
            return std::nullopt;
        const double left = QVDocxPage::_minLeftXOfColumnArray(c);
        const double right = rightOfColumn(c);
        while (k < columns.size() &&
               !(left >= QVDocxPage::_minLeftXOfColumnArray(columns[k]) - kSameColumnEdge &&
                 (k + 1 == columns.size() ||
                  right <= QVDocxPage::_minLeftXOfColumnArray(columns[k + 1]))))
            ++k;
        if (k == columns.size())
            return std::nullopt;
        at.push_back(k++);
    }
    return at;
}

/// Whether every column holds body text: lines enough to be no table's rows.
bool bodyColumns(const Div& columns) {
    return std::all_of(columns.begin(), columns.end(), [](const LineSect& c) {
        return linesOfColumn(c).size() >= kMinimumLinesToShift;
    });
}

/// Where a band's columns go among the columns `columns` (starting at
/// `lefts`) when each one continues one of them: its text starts where that
/// column's does and ends before the next column's start; nothing otherwise.
std::optional<std::vector<size_t>> columnsContinued(const Div& columns,
                                                   const std::vector<double>& lefts,
                                                   const Div& band) {
    std::vector<size_t> at;
    size_t k = 0;
    for (const LineSect& c : band) {
        if (c.empty())
            return std::nullopt;
        const double left = QVDocxPage::_minLeftXOfColumnArray(c);
        const double right = rightOfColumn(c);
        while (k < columns.size() && std::fabs(lefts[k] - left) > kSameColumnEdge)
            ++k;
        if (k == columns.size() || (k + 1 < columns.size() && right > lefts[k + 1]))
            return std::nullopt;
        at.push_back(k++);
    }
    return at;
}

bool sameSectionColumns(const QVDocx_Cols& a, const QVDocx_Cols& b) {
    if (a.num != b.num || a.col.size() != b.col.size())
        return false;
    for (size_t k = 0; k < a.col.size(); ++k)
        if (a.col[k].w != b.col[k].w || a.col[k].space != b.col[k].space)
            return false;
    return true;
}

/// Whether a band's columns are those of a formula, not of text: a few
/// lines each, with a big delimiter among them (a matrix's columns between
/// its parentheses). As section columns, each column's rows fell out of
/// line with the others' and with the formula's own line.
bool formulaColumns(const Div& columns, const std::vector<ColumnLines>& lines) {
    if (std::any_of(lines.begin(), lines.end(),
                    [](const ColumnLines& c) { return c.size() >= kMinimumLinesToShift; }))
        return false;
    bool delimiter = false;
    for (const LineSect& column : columns) {
        for (const LinePart& part : column)
            delimiter = delimiter || std::any_of(part.begin(), part.end(), [](const RunPtr& r) {
                            return r->runText().find_first_not_of(u" ") != std::u16string::npos &&
                                   qvpdf_marks::hangsFromBaseline(*r);
                        });
    }
    return delimiter;
}

/// The bands of a page, laid out: consecutive bands with the same columns
/// become one band whose columns run on through both (each would otherwise
/// be a section of its own, and readers lay out thousands of sections
/// slowly); a band whose columns cannot hold their lines, do not read down
/// the page, or include a column of one line, becomes one column of its
/// lines, top to bottom, whose parts stand at tab stops (`tabbed`).
/// `lines` holds each band's lines, `bands` its columns; `starts` gets where
/// each laid-out band's columns start, and `columnLines` each laid-out band's
/// columns' lines where they were found here (none for the others).
std::vector<Div> joinedBands(const std::vector<Div>& lines, std::vector<Div> bands,
                             double pageWidth, std::vector<bool>& tabbed,
                             std::vector<std::vector<double>>& starts,
                             std::vector<std::vector<ColumnLines>>& columnLines) {
    std::vector<Div> out;
    tabbed.clear();
    starts.clear();
    columnLines.clear();
    for (size_t b = 0; b < bands.size();) {
        // The run of bands with the same columns as this one, joined.
        // Each band is read once more after it is joined: moved, not copied.
        Div joined = std::move(bands[b]);
        // Where the joined columns start, kept as bands join them: measured
        // again for every band, a table of many rows took quadratic time.
        // (A column's start is the smallest of its parts' left edges, in
        // single precision, so it is that of its starts before and after.)
        std::vector<double> joinedLeft;
        for (const LineSect& column : joined)
            joinedLeft.push_back(QVDocxPage::_minLeftXOfColumnArray(column));
        // Whether a band has the joined columns: as many, starting at nearly
        // the same places.
        const auto sameAsJoined = [&](const Div& band) {
            if (joined.size() != band.size())
                return false;
            for (size_t k = 1; k < joined.size(); ++k)
                if (std::fabs(joinedLeft[k] - QVDocxPage::_minLeftXOfColumnArray(band[k])) >
                    kSameColumnEdge)
                    return false;
            return true;
        };
        size_t e = b + 1;
        // Whether the joined columns are body text; once they are, joining
        // more keeps them so.
        bool body = false;
        while (joined.size() > 1 && e < bands.size()) {
            std::optional<std::vector<size_t>> at;
            if (sameAsJoined(bands[e])) {
                at.emplace(joined.size());
                std::iota(at->begin(), at->end(), size_t{0});
            } else if (bands[e].size() < joined.size() && bodyColumns(joined) &&
                       (at = columnsContinued(joined, joinedLeft, bands[e]))) {
                // Some columns ended (boxes of a poster side by side, whose
                // texts end at different depths; an article's shorter last
                // column): the rest run on in theirs. As sections of fewer
                // columns each, the rows a column ran longer came one section
                // after another, each as tall as its rows, and readers
                // balanced them over the columns or onto further pages.
            } else if (e + 1 < bands.size() && sameAsJoined(bands[e + 1])) {
                body = body || std::all_of(joined.begin(), joined.end(), [](const LineSect& c) {
                           return linesOfColumn(c).size() >= kMinimumLinesToShift;
                       });
                if (body)
                    at = columnsWithin(joined, bands[e]);
            }
            if (!at)
                break;
            for (size_t k = 0; k < at->size(); ++k) {
                LineSect& column = joined[(*at)[k]];
                if (!bands[e][k].empty()) {
                    const double left = QVDocxPage::_minLeftXOfColumnArray(bands[e][k]);
                    double& start = joinedLeft[(*at)[k]];
                    start = column.empty() ? left
                                           : static_cast<double>(std::min(
                                                 static_cast<float>(start), static_cast<float>(left)));
                }
                column.insert(column.end(), std::make_move_iterator(bands[e][k].begin()),
                              std::make_move_iterator(bands[e][k].end()));
            }
            ++e;
        }
        // Columns of one line each are parts of rows, not columns (a table's
        // row, a formula beside its number): at tab stops they read the same
        // and need no section of their own.
        // Each column's lines, found once for every test below.
        std::optional<std::vector<double>> fit;
        std::vector<ColumnLines> found;
        if (joined.size() == 1) {
            fit = std::vector<double>{0.0};
        } else {
            for (const LineSect& column : joined)
                found.push_back(linesOfColumn(column));
            if (std::none_of(found.begin(), found.end(),
                             [](const ColumnLines& c) { return c.size() < 2; }) &&
                std::all_of(found.begin(), found.end(),
                            [](const ColumnLines& c) { return readsDownward(c); }) &&
                !formulaColumns(joined, found))
                fit = columnStarts(joined, found, pageWidth);
        }
        if (fit) {
            out.push_back(std::move(joined));
            tabbed.push_back(false);
            starts.push_back(std::move(*fit));
            columnLines.push_back(std::move(found));
        } else {
            // Line by line: a column's reading order would chain the rows of
            // a table whose lines stand closer than their height into one.
            LineSect all;
            for (size_t k = b; k < e; ++k)
                for (const LineSect& line : lines[k])
                    all.insert(all.end(), line.begin(), line.end());
            out.push_back(Div{std::move(all)});
            tabbed.push_back(true);
            starts.push_back({0.0});
            columnLines.emplace_back();
        }
        b = e;
    }
    return out;
}

/// The section columns starting at `starts` (the first at the page's edge).
QVDocx_Cols columnsOfSection(const std::vector<double>& starts, float pageWidth) {
    QVDocx_Cols cols;
    cols.num = static_cast<int32_t>(starts.size());
    if (starts.size() == 1) {
        cols.equalWidth = kSingleColumnEqualWidth;
        return cols;
    }
    cols.equalWidth = 0;
    std::vector<double> x = starts;
    x.push_back(pageWidth);
    for (size_t k = 0; k < starts.size(); ++k)
        cols.col.push_back({0.0f, f32(x[k + 1] - x[k])});
    return cols;
}

void endSection(QVDocxParagraph& p) {
    QVDocx_SectPr s = p.sectProperty();
    s.write = 1;
    s.type = 1;
    p.setSectProperty(std::move(s));
}

/// A paragraph's section record without the section's end.
QVDocx_SectPr openSection(QVDocx_SectPr s) {
    s.write = 0;
    return s;
}

void setLine(QVDocxParagraph& p, double line) {
    QVDocx_PPr pPr = p.pProperty();
    pPr.spacing.line = f32(line);
    p.setPProperty(std::move(pPr));
}

// Pieces a point or more apart are separate words, as in the run merging.
constexpr double kWordGap = 1.0;

/// Moves N's runs to the end of L's. A piece standing a word gap or more
/// after L's text, or starting back before its end (a line below joined to
/// its paragraph; not a piece that continues the word), is a word of its
/// own: it gets a space, or the two would read as one word ("mc" and a "2"
/// set apart give "mc2", a cell's two lines "TRANSPORTATION" and "AIRFARE"
/// gave "TRANSPORTATIONAIRFARE").
void mergeInto(QVDocxParagraph& L, QVDocxParagraph& N) {
    QVDocxRunText* last = L.lastRunText();
    const QVDocxRunText* next = N.firstRunText();
    if (last && next && !last->runText().empty() && last->runText().back() != u' ' &&
        !next->runText().empty() && next->runText().front() != u' ') {
        const double end = last->ctmInfo().bottomLeft.x + last->textWidth();
        const double gap = next->ctmInfo().bottomLeft.x - end;
        if (gap >= kWordGap || (gap <= -kWordGap && !continuesWord(*last, *next, gap)))
            last->runText() += u' ';
    }
    auto& runs = L.runArray();
    runs.insert(runs.end(), N.runArray().begin(), N.runArray().end());
}

/// Whether a line's runs start back before the end of a paragraph's last
/// line: joined after it, they would stand right of it.
bool startsBack(const QVDocxParagraph& L, const LinePart& runs) {
    const QVDocxRunText* last = L.lastRunText();
    if (!last || runs.empty())
        return false;
    double left = std::numeric_limits<double>::infinity();
    for (const RunPtr& r : runs)
        left = std::min(left, r->ctmInfo().bottomLeft.x);
    return left < last->ctmInfo().bottomLeft.x + last->textWidth() - kWordGap;
}

/// Where a run's glyphs end: joining a line's parts widens a run over the gap
/// after it, its glyph box keeps their end.
double glyphEnd(const QVDocxRunText& r) {
    const QVPDF_CTMInfo& g = r.ctmInfo();
    return g.xRight > g.bottomLeft.x ? g.xRight : g.bottomLeft.x + r.textWidth();
}

bool endsBlank(const std::u16string& t) {
    return !t.empty() && (t.back() == u' ' || t.back() == u'\t');
}

/// Where a piece starting at `x` goes among a row's runs (`runs` from
/// `rowStart`, left to right): after the last text run starting left of it.
/// That run and the text run after the place, where there are such.
struct RowPlace {
    size_t at;
    QVDocxRunText* prev;
    QVDocxRunText* next;
};
RowPlace placeInRow(const QVDocxParagraph::RunArray& runs, size_t rowStart, double x) {
    RowPlace place{rowStart, nullptr, nullptr};
    for (; place.at < runs.size(); ++place.at) {
        QVDocxRunText* t = runs[place.at]->asRunText();
        if (!t)
            continue;
        if (t->ctmInfo().bottomLeft.x > x)
            break;
        place.prev = t;
    }
    for (size_t k = place.at; k < runs.size() && !place.next; ++k)
        place.next = runs[k]->asRunText();
    return place;
}

/// Puts a row's scripts where they stand among its runs, after the last run
/// starting left of them, not after the row's end ("HCO3–/PCO2" read
/// "HCO–/PCO : … 3 2"). The row is `p`'s runs from `rowStart`; `scripts` are
/// among them. The blank that joining the row put in the gap a script stands
/// in (a tab, or a space for a word gap) goes after the script when a gap is
/// left there, and a tab always, so the part after it keeps its stop.
void placeScripts(QVDocxParagraph& p, size_t rowStart, LinePart scripts) {
    auto& runs = p.runArray();
    rowStart = std::min(rowStart, runs.size());
    auto isScript = [&](const std::shared_ptr<QVDocxRun>& r) {
        return std::any_of(scripts.begin(), scripts.end(),
                           [&](const RunPtr& s) { return s.get() == r.get(); });
    };
    runs.erase(std::remove_if(runs.begin() + static_cast<long>(rowStart), runs.end(), isScript),
               runs.end());
    std::stable_sort(scripts.begin(), scripts.end(), [](const RunPtr& a, const RunPtr& b) {
        return a->ctmInfo().bottomLeft.x < b->ctmInfo().bottomLeft.x;
    });
    for (const RunPtr& s : scripts) {
        std::u16string& text = s->runText();
        while (endsBlank(text))
            text.pop_back();
        const double x = s->ctmInfo().bottomLeft.x;
        const double end = glyphEnd(*s);
        const auto [at, prev, next] = placeInRow(runs, rowStart, x);
        const bool textAfter = next && !next->runText().empty() && next->runText().front() != u' ';
        if (prev && endsBlank(prev->runText()) &&
            x < prev->ctmInfo().bottomLeft.x + prev->textWidth()) {
            // The script stands in the gap the blank was put for.
            const char16_t blank = prev->runText().back();
            prev->runText().pop_back();
            if (x - glyphEnd(*prev) >= kWordGap && !endsBlank(prev->runText()))
                prev->runText() += u' ';
            const double left = next ? next->ctmInfo().bottomLeft.x - end : 0.0;
            if (blank == u'\t' || (textAfter && left >= kWordGap))
                text += blank;
        } else {
            if (prev && !endsBlank(prev->runText()) && !text.empty() && text.front() != u' ' &&
                x - glyphEnd(*prev) >= kWordGap)
                prev->runText() += u' ';
            if (textAfter && next->ctmInfo().bottomLeft.x - end >= kWordGap)
                text += u' ';
        }
        runs.insert(runs.begin() + static_cast<long>(at), s);
    }
}

/// Marks runs as raised (1) or lowered (2) scripts, set in their base's size
/// (the reader shrinks a script itself).
void markScript(const LinePart& runs, int32_t scrpit, double baseSize) {
    for (const RunPtr& run : runs) {
        QVDocx_RPr r = run->rProperty();
        r.sz = static_cast<float>(baseSize);
        r.szCs = static_cast<float>(baseSize);
        r.scrpit = scrpit;
        run->setRProperty(std::move(r));
    }
}

/// Where the row `row` begins among a paragraph's runs (its end if none is).
size_t rowStartOf(const QVDocxParagraph& p, const LinePart& row) {
    const auto& runs = p.runArray();
    for (size_t k = 0; k < runs.size(); ++k)
        for (const RunPtr& r : row)
            if (runs[k].get() == r.get())
                return k;
    return runs.size();
}

/// Resolves again after a merge, keeping the indent measured from the column.
void resolveAgain(QVDocxParagraph& p) {
    p.resolveProperty();
    p.resolveColumnProperty();
}

QVDocxParagraph::RunArray runsOf(const LinePart& part) {
    return QVDocxParagraph::RunArray(part.begin(), part.end());
}

LinePart textRunsOf(const QVDocxParagraph& p) {
    LinePart runs;
    for (const auto& r : p.runArray())
        if (r->asRunText())
            runs.push_back(std::static_pointer_cast<QVDocxRunText>(r));
    return runs;
}

/// Where a line's printed text stands: its horizontal and vertical extent,
/// lowest baseline and largest size, blank runs left out (a lone space drawn
/// at the margin would stretch a centred line across the page).
struct LineBox {
    bool blank = true;
    double left = 0, right = 0, top = 0, bottom = 0, base = 0, size = 0;
};

/// Whether a run prints nothing: blanks only, neither underlined nor
/// highlighted.
bool blankRun(const QVDocxRunText& r) {
    const std::u16string& t = r.runText();
    return r.rProperty().u == 0 && r.rProperty().highlight == 0 &&
           std::all_of(t.begin(), t.end(), [](char16_t c) { return c == u' ' || c == 0xA0; });
}

LineBox boxOf(const LinePart& runs) {
    LineBox b;
    for (const RunPtr& r : runs) {
        if (blankRun(*r))
            continue;
        const QVPDF_CTMInfo& g = r->ctmInfo();
        const double left = g.bottomLeft.x, right = left + r->textWidth();
        const double size = r->rProperty().sz;
        if (b.blank) {
            b = {false, left, right, g.topLeft.y, g.bottomLeft.y, g.yBase, size};
            continue;
        }
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
        b.top = std::min(b.top, g.topLeft.y);
        b.bottom = std::max(b.bottom, g.bottomLeft.y);
        b.base = std::max(b.base, g.yBase);
        b.size = std::max(b.size, size);
    }
    return b;
}

// A run at most this share of the size of the run beside it may be its
// script (TeX sets an exponent at 0.7 of its base; a label in 9 points
// before its field's value in 11 is text of its own).
constexpr double kInlineScriptSizeShare = 0.8;
// A script this far or farther off its line's baseline is raised or lowered.
constexpr double kLeastScriptRaise = 1.0;

/// Raises or lowers the small runs of a line standing off its baseline by
/// their offset from their base, the larger run just before them (or just
/// after, for a script drawn first): an exponent or index set close to its
/// base is a part of the line, written in its own size, which a reader
/// otherwise sets on the baseline ("p" and a "-1" beside it). A small run
/// with no larger one within an em of it is text of its own.
void raiseInlineScripts(const LinePart& runs) {
    const auto start = [](const RunPtr& r) { return r->ctmInfo().bottomLeft.x; };
    // Runs with no larger run near them and no piece before them to stand
    // as, left to right.
    std::vector<QVDocxRunText*> unbased;
    // A piece of a raised or lowered row with no larger run near it (a
    // numerator's sign after its first letter, a margin note's sign before
    // its words on a line chained to larger text) stands as the nearest
    // piece of its size on its baseline beside it: the one before, else the
    // one after.
    const auto adopt = [&](QVDocxRunText* r, bool after) {
        const QVDocxRunText* from = nullptr;
        double nearest = 0;
        for (const RunPtr& q : runs) {
            const double g = after ? q->ctmInfo().bottomLeft.x - glyphEnd(*r)
                                   : r->ctmInfo().bottomLeft.x - glyphEnd(*q);
            if (q.get() == r || blankRun(*q) || q->rProperty().position == 0 ||
                q->rProperty().scrpit != 0 || q->rProperty().sz != r->rProperty().sz ||
                std::fabs(q->ctmInfo().yBase - r->ctmInfo().yBase) >= kLeastScriptRaise ||
                !(g > -kOverlapApart && g <= r->rProperty().sz) || (from && g >= nearest))
                continue;
            from = q.get();
            nearest = g;
        }
        if (!from)
            return;
        QVDocx_RPr p = r->rProperty();
        p.position = from->rProperty().position;
        r->setRProperty(std::move(p));
    };
    for (const RunPtr& r : runs) {
        if (blankRun(*r) || r->rProperty().scrpit != 0)
            continue;
        const float size = r->rProperty().sz;
        // A sign hanging from its baseline just before the script (a sum's
        // limits in running text follow the sum): the script is measured
        // from the text before that sign.
        double signStart = 0;
        bool afterSign = false;
        for (const RunPtr& q : runs)
            if (q != r && qvpdf_marks::hangsFromBaseline(*q) &&
                start(r) - glyphEnd(*q) > -kOverlapApart && start(r) - glyphEnd(*q) <= size) {
                signStart = start(q);
                afterSign = true;
            }
        const QVDocxRunText* base = nullptr;
        double distance = 0;
        for (const RunPtr& q : runs) {
            // A sign hanging from its baseline (a big operator's top) is no
            // base: its baseline stands far above the line's.
            if (q == r || blankRun(*q) || q->rProperty().scrpit != 0 ||
                !(size <= kInlineScriptSizeShare * q->rProperty().sz) ||
                qvpdf_marks::hangsFromBaseline(*q))
                continue;
            const double em = q->rProperty().sz;
            const double before =
                afterSign && glyphEnd(*q) <= signStart + kOverlapApart
                    ? std::min(start(r) - glyphEnd(*q), signStart - glyphEnd(*q))
                    : start(r) - glyphEnd(*q);
            const double after = start(q) - glyphEnd(*r);
            // Before the script counts first: a base precedes its scripts.
            const double d = before > -em && before <= em ? std::fabs(before)
                             : after > -em && after <= em ? em + std::fabs(after)
                                                          : -1;
            if (d >= 0 && (!base || d < distance)) {
                base = q.get();
                distance = d;
            }
        }
        if (!base) {
            // Adopted here, before the scripts after it are measured from it.
            adopt(r.get(), false);
            if (r->rProperty().position == 0)
                unbased.push_back(r.get());
            continue;
        }
        const double raise = base->ctmInfo().yBase - r->ctmInfo().yBase;
        if (std::fabs(raise) < kLeastScriptRaise || std::fabs(raise) > base->rProperty().sz)
            continue;
        QVDocx_RPr p = r->rProperty();
        // A script of a raised or lowered run (a numerator's index) stands
        // off that run's place, which is off the line's baseline.
        p.position = static_cast<float>(raise + base->rProperty().position);
        r->setRProperty(std::move(p));
    }
    for (auto it = unbased.rbegin(); it != unbased.rend(); ++it)
        adopt(*it, true);
}

// How far below its own baseline a sign hanging from it (TeX's extension
// font: a big operator or bracket, its glyph below the baseline) stands on
// a baseline in the reader's face, in its ems: a reader's sign stands on
// its baseline, its ink up to three quarters of an em above it.
constexpr double kHangingDropEms = 0.75;

/// Lowers the signs of a line that hang from their baseline to where their
/// glyphs stand, measured from the line's baseline: a line of such signs
/// and their limits alone (a sum's row with its upper limit) stood a whole
/// glyph high, over the line above. A sign beside the text it hangs over
/// already stands on that text's baseline.
void lowerHangingSigns(const LinePart& runs) {
    // The signs the extension font draws: big operators, radicals and
    // delimiters (a glyph of another font whose box starts at its baseline
    // is no such sign).
    const auto bigSign = [](const std::u16string& t) {
        static const std::u16string delimiters =
            u"()[]{}\u27E8\u27E9\u2308\u2309\u230A\u230B|\u2016/\\";
        return t.size() == 1 && (qvpdf_marks::isBigOperator(t[0]) ||
                                 delimiters.find(t[0]) != std::u16string::npos);
    };
    const double base = boxOf(runs).base;
    for (const RunPtr& r : runs) {
        if (blankRun(*r) || r->rProperty().position != 0 || !bigSign(r->runText()) ||
            !qvpdf_marks::hangsFromBaseline(*r))
            continue;
        const double size = r->rProperty().sz;
        const double drop = r->ctmInfo().yBase + kHangingDropEms * size - base;
        if (!(drop >= kLeastScriptRaise) || drop > size)
            continue;
        QVDocx_RPr p = r->rProperty();
        p.position = static_cast<float>(-drop);
        r->setRProperty(std::move(p));
    }
}

LinePart runsOfLine(const LineSect& line) {
    LinePart runs;
    for (const LinePart& part : line)
        runs.insert(runs.end(), part.begin(), part.end());
    return runs;
}

// How far a line may reach into the row before it and still stand beside it.
constexpr double kLineJoinSlack = 1.0;
// A script is at most this many ems of its base line's size wide ("2",
// "n-1", "max"), each of a row's scripts that stand an em or more apart;
// a longer line is a line of its own.
constexpr double kScriptEms = 4.0;
// A script's baseline lies within its base line's height, give or take this
// share of it (a subscript hangs a little below the base's descent).
constexpr double kScriptBaseSlack = 0.25;

enum class Join {
    Script, ///< raised or lowered beside its base line: marked and joined
    Beside, ///< on the base line's row, right of it: joined as it is
    Own,    ///< a line of its own: a paragraph of its own
};

/// A line's pieces: its runs, left to right, in groups closer than `apart`
/// to the next, as (left, right) spans.
std::vector<std::pair<double, double>> piecesOf(const LinePart& runs, double apart) {
    std::vector<std::pair<double, double>> spans;
    for (const RunPtr& r : runs)
        if (!blankRun(*r))
            spans.emplace_back(r->ctmInfo().bottomLeft.x, glyphEnd(*r));
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> pieces;
    for (const auto& s : spans) {
        if (pieces.empty() || s.first - pieces.back().second >= apart)
            pieces.push_back(s);
        else
            pieces.back().second = std::max(pieces.back().second, s.second);
    }
    return pieces;
}

// A piece more than this share of whose width lies under or over a word of
// the base line is not its script: scripts follow a glyph or stand in a gap,
// or over or under a single sign (a sum's limits).
constexpr double kScriptOverWordShare = 0.5;
constexpr size_t kWordLetters = 3;

/// Whether the runs of a line close to `base` are its scripts by their
/// places along it: short pieces (scripts spread along a row, "U1 ∪ U2",
/// are pieces an em or more apart; a line of words is one long piece), none
/// of them over or under a word of the base (the limit of a sum on the next
/// line, standing under the middle of a word, is no script of it).
bool scriptPlaces(const LinePart& runs, const LinePart& base, double em) {
    for (const auto& [left, right] : piecesOf(runs, em)) {
        if (right - left > kScriptEms * em)
            return false;
        for (const RunPtr& r : base) {
            const std::u16string& t = r->runText();
            const auto letters = static_cast<size_t>(std::count_if(
                t.begin(), t.end(), [](char16_t c) { return c != u' ' && c != u'\t'; }));
            if (letters < kWordLetters)
                continue;
            const double overlap =
                std::min(right, glyphEnd(*r)) - std::max(left, r->ctmInfo().bottomLeft.x);
            if (overlap > kScriptOverWordShare * (right - left))
                return false;
        }
    }
    return true;
}

/// How a line (`runs`, standing close above or below the line `base`) joins
/// it. Only short pieces within the base line's reach, with their baseline
/// within the base line's height, are scripts: a whole line set close under
/// a heading in a smaller size is not ("PROCES-VERBAL" under "COMITE" read as
/// tiny raised text after the line before).
Join joinOf(const LinePart& runs, const LinePart& baseRuns) {
    const LineBox c = boxOf(runs);
    const LineBox base = boxOf(baseRuns);
    if (c.blank || base.blank)
        return Join::Beside;
    // A fraction's row stacked over or under a formula's row is a line of
    // its own: joined as scripts, its pieces went between the row's.
    if (std::any_of(runs.begin(), runs.end(), [](const RunPtr& r) { return r->stackedRow(); }))
        return Join::Own;
    const double height = base.bottom - base.top;
    const double slack = kScriptBaseSlack * height;
    if (c.base < base.top - slack || c.base > base.bottom + slack)
        return Join::Own;
    const double reach = std::max(0.5 * base.size, 2.0);
    if (c.size < base.size && scriptPlaces(runs, baseRuns, base.size) &&
        c.left <= base.right + reach && c.right >= base.left - reach)
        return Join::Script;
    if (c.left >= base.right - reach / 2)
        return Join::Beside;
    return Join::Own;
}

/// Whether a line's runs all stand in one gap between the parts of a row:
/// right of some run of the row, left of another, over or under none.
bool inRowGap(const LinePart& row, const LinePart& line) {
    const LineBox n = boxOf(line);
    if (n.blank)
        return false;
    bool before = false, after = false;
    for (const RunPtr& r : row) {
        if (blankRun(*r))
            continue;
        const double left = r->ctmInfo().bottomLeft.x, right = glyphEnd(*r);
        if (std::min(right, n.right) - std::max(left, n.left) > -kWordGap)
            return false;
        before = before || right <= n.left;
        after = after || left >= n.right;
    }
    return before && after;
}

/// Whether a line's runs, each short as a script, stand in gaps between the
/// runs of a row, each with some of the row before it and, but for the last,
/// after it, over or under none, in two places or more: a display formula's
/// row of denominators under its main row (not a table cell's next line).
bool inRowGaps(const LinePart& row, const LinePart& line) {
    size_t gaps = 0;
    bool open = false;
    double previousLeft = -1.0;
    for (const RunPtr& q : line) {
        if (blankRun(*q))
            continue;
        const double qLeft = q->ctmInfo().bottomLeft.x, qRight = glyphEnd(*q);
        if (qRight - qLeft > kScriptEms * q->rProperty().sz)
            return false;
        bool before = false, after = false;
        double gapLeft = -1.0;
        for (const RunPtr& r : row) {
            if (blankRun(*r))
                continue;
            const double left = r->ctmInfo().bottomLeft.x, right = glyphEnd(*r);
            if (std::min(right, qRight) - std::max(left, qLeft) > -kWordGap)
                return false;
            if (right <= qLeft) {
                before = true;
                gapLeft = std::max(gapLeft, right);
            }
            after = after || left >= qRight;
        }
        if (!before || open)
            return false;
        open = !after;
        if (gapLeft != previousLeft)
            ++gaps;
        previousLeft = gapLeft;
    }
    return gaps >= 2;
}

/// Puts a line's parts into the gap of a row they stand in (a table's cell
/// set a little lower than the cells beside it), each at a tab stop of its
/// own where it stands after a gap wider than a couple of spaces: joined at
/// the row's end, the cell read after the row's last one.
void placeInRowGap(QVDocxParagraph& p, size_t rowStart, const LineSect& parts, double columnX) {
    auto& runs = p.runArray();
    rowStart = std::min(rowStart, runs.size());
    for (const LinePart& part : parts) {
        if (part.empty())
            continue;
        const double x = QVDocxPage::_leftXOfLinePartArray(part);
        const auto [at, prev, next] = placeInRow(runs, rowStart, x);
        if (prev) {
            std::u16string& t = prev->runText();
            const bool tabbed = !t.empty() && t.back() == u'\t';
            while (endsBlank(t))
                t.pop_back();
            const double g = x - glyphEnd(*prev);
            if (tabbed || g > kQVDocxTabGapSpaces * spaceOf(*prev)) {
                t += u'\t';
                p.addTabStop(x - columnX);
            } else if (g >= kWordGap) {
                t += u' ';
            }
        }
        const RunPtr& last = part.back();
        if (next) {
            const double g = next->ctmInfo().bottomLeft.x - glyphEnd(*last);
            if (g > kQVDocxTabGapSpaces * spaceOf(*last))
                last->runText() += u'\t';
            else if (g >= kWordGap)
                last->runText() += u' ';
        }
        runs.insert(runs.begin() + static_cast<long>(at), part.begin(), part.end());
    }
}

// A glyph at least this many times the size of the text beside it on its
// baseline, a word of at most a few letters or figures (a chapter's numeral,
// a drop capital), whose box reaches over the lines above or below it by more
// than the slack, stands in a text box of its own at its place: in the flow,
// its line had to be as tall as the glyph and the lines after it as short as
// their catching up with the page left them, and a reader printed those lines
// over each other and cut the glyph at its line's top.
constexpr double kTallGlyphShare = 2.0;
constexpr size_t kTallGlyphLetters = 3;
constexpr double kTallGlyphReachSlack = 1.0;
// The box is this much wider than the glyphs: a reader's face a little wider
// than the PDF's would wrap them onto a second line the box cuts off.
constexpr double kTallGlyphBoxWidthShare = 1.25;

bool letterOrFigure(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x391 && c <= 0x3C9) ||
           (c >= 0x410 && c <= 0x44F);
}

/// Whether a run is a short word of letters or figures (blanks around it
/// aside): no sign, which belongs to its formula's text.
bool shortWord(const QVDocxRunText& r) {
    size_t letters = 0;
    for (char16_t c : r.runText()) {
        if (c == u' ' || c == 0xA0)
            continue;
        if (!letterOrFigure(c))
            return false;
        ++letters;
    }
    return letters > 0 && letters <= kTallGlyphLetters;
}

/// Takes the tall glyphs out of `runs` (ordered by baseline) into text boxes
/// of their own, appended to `boxes`: each a run of `shortWord` text at least
/// `kTallGlyphShare` times the size of every other printed run on its
/// baseline (there being one), whose box reaches over a smaller line's box.
void liftTallGlyphs(LinePart& runs, QVDocxPage::RunPictArray& boxes) {
    const auto finite = [](const QVDocxRunText& r) {
        const QVPDF_CTMInfo& g = r.ctmInfo();
        return std::isfinite(g.yBase) && std::isfinite(g.topLeft.y) &&
               std::isfinite(g.bottomLeft.y) && std::isfinite(g.bottomLeft.x) &&
               std::isfinite(r.textWidth()) && std::isfinite(r.rProperty().sz);
    };
    if (!std::all_of(runs.begin(), runs.end(), [&](const RunPtr& r) { return finite(*r); }))
        return;
    const auto baseOf = [](const RunPtr& r) { return r->ctmInfo().yBase; };
    std::vector<bool> lifted(runs.size(), false);
    for (size_t k = 0; k < runs.size(); ++k) {
        const RunPtr& tall = runs[k];
        const double size = tall->rProperty().sz;
        if (!(size > 0) || blankRun(*tall) || !shortWord(*tall))
            continue;
        const double base = baseOf(tall), top = tall->ctmInfo().topLeft.y, foot = footOf(tall);
        // The runs whose baselines lie within the glyph's box, taller than
        // any line beside it: found by halving the ordered runs.
        const auto from =
            std::lower_bound(runs.begin(), runs.end(), top - size,
                             [&](const RunPtr& r, double y) { return baseOf(r) < y; });
        const auto to = std::upper_bound(runs.begin(), runs.end(), foot + size,
                                         [&](double y, const RunPtr& r) { return y < baseOf(r); });
        bool beside = false, reaches = false, smaller = true;
        for (auto it = from; it != to && smaller; ++it) {
            const RunPtr& q = *it;
            if (q == tall || blankRun(*q))
                continue;
            const double qSize = q->rProperty().sz;
            if (std::fabs(baseOf(q) - base) < kSameBaseLine) {
                smaller = qSize * kTallGlyphShare <= size;
                beside = true;
            } else if (qSize * kTallGlyphShare <= size) {
                const double overlap =
                    std::min(foot, footOf(q)) - std::max(top, q->ctmInfo().topLeft.y);
                reaches = reaches || overlap > kTallGlyphReachSlack;
            }
        }
        if (!beside || !reaches || !smaller)
            continue;
        lifted[k] = true;
        QVDocxTextBoxInfo info;
        info.rotation = 0;
        info.displayX = tall->ctmInfo().bottomLeft.x;
        info.displayY = top;
        info.displayWidth =
            kTallGlyphBoxWidthShare * std::max(tall->textWidth(), glyphEnd(*tall) - info.displayX);
        info.displayHeight = foot - top;
        auto paragraph = std::make_unique<QVDocxParagraph>(QVDocxParagraph::RunArray{tall});
        paragraph->setXColumnPosition(info.displayX);
        paragraph->resolveColumnProperty();
        setLine(*paragraph, info.displayHeight);
        auto box = std::make_shared<QVDocxRunTextBox>();
        box->setDrawIndex(tall->drawIndex());
        box->setPictZIndex(QVDocx_NextTextBoxZIndex++);
        box->setPictInfo(info);
        QVDocxRunTextBox::ParagraphArray content;
        content.push_back(std::move(paragraph));
        box->setParagraphArray(std::move(content));
        boxes.push_back(std::move(box));
    }
    size_t kept = 0;
    for (size_t k = 0; k < runs.size(); ++k)
        if (!lifted[k])
            runs[kept++] = std::move(runs[k]);
    runs.resize(kept);
}

// A line overlapping the one before it keeps at least this share of its own
// height as its exact line height (its text beside that line's: a formula's
// stacked rows, table cells whose lines interleave; or under a larger line's,
// where it was set) ...
constexpr double kOverlapLineShare = 0.6;
// ... and under a tall glyph's line or a smaller line, what it needs: this share
// of its largest printed size (its capitals and descenders), or its own
// height where that is less. Lines of one size set closer than their glyph
// boxes keep their pitch, which is never closer than that.
constexpr double kNeededSizeShare = 0.9;
// The flow a line's need put lower than the page is taken back only in
// what a later line's pitch from the line before has beyond this share of
// its size, a usual leading: the lines after it keep their pitch, and the
// page catches up in wider gaps (before a heading, a display, a paragraph).
constexpr double kUsualPitchShare = 1.2;
// Flow this little lower than the page is rounding, a twip at most.
constexpr double kBehindSlack = 0.05;

double printedSize(const LinePart& runs) {
    double size = 0;
    for (const RunPtr& r : runs)
        if (!blankRun(*r))
            size = std::max(size, static_cast<double>(r->rProperty().sz));
    return size;
}

/// Whether some printed run of `runs` stands over or under one of `above`.
bool standsUnder(const LinePart& runs, const LinePart& above) {
    for (const RunPtr& r : runs) {
        if (blankRun(*r))
            continue;
        const double left = r->ctmInfo().bottomLeft.x, right = glyphEnd(*r);
        for (const RunPtr& q : above)
            if (!blankRun(*q) &&
                std::min(right, glyphEnd(*q)) - std::max(left, q->ctmInfo().bottomLeft.x) >
                    kWordGap)
                return true;
    }
    return false;
}

/// Whether a line of `runs` overlapping the line of `above` takes its need:
/// its text stands under that line's, and that line is a tall glyph's (its
/// foot far below the line's own text) or set smaller (limits, a row of
/// scripts reaching into it). A smaller line set close under a larger one
/// (a line under a heading) stands where it stood.
bool takesItsNeed(const LinePart& runs, const LinePart& above) {
    const double size = printedSize(runs), aboveSize = printedSize(above);
    return (aboveSize >= kTallGlyphShare * size || size > aboveSize) && standsUnder(runs, above);
}

/// The least exact height a line of `runs` (`height` from its top to its
/// foot) needs.
double neededHeight(const LinePart& runs, double height) {
    return std::min(height, kNeededSizeShare * printedSize(runs));
}

} // namespace

void QVDocxPage::_creatParagraphs() {
    // Accents and overlay marks set as glyphs of their own join the letter
    // or sign under them: a raised accent laid out on its own stood before
    // its letter as a script, and a slash drawn before its "=" crossed the
    // blank before it. A tall delimiter's pieces are one sign.
    qvpdf_marks::foldAccentsIntoBases(allRunTextArray_);
    qvpdf_marks::foldOverlayMarksIntoBases(allRunTextArray_);
    qvpdf_marks::foldMarksIntoWords(allRunTextArray_);
    qvpdf_marks::foldSlashesIntoSigns(allRunTextArray_);
    qvpdf_marks::foldHooksIntoArrows(allRunTextArray_);
    qvpdf_marks::foldDelimiterPieces(allRunTextArray_);
    allRunTextArray_.erase(std::remove(allRunTextArray_.begin(), allRunTextArray_.end(), nullptr),
                           allRunTextArray_.end());
    _orderPiecesAlongTheirLine(allRunTextArray_);
    // Stage A: merged runs, lines top to bottom, bands, columns.
    LinePart merged;
    {
        // The runs not merged yet are the end of the page's list.
        std::span<const RunPtr> remaining(allRunTextArray_);
        while (!remaining.empty()) {
            const LinePart group = _findMergeRunArray(remaining);
            merged.push_back(_mergeRunArray(group));
            remaining = remaining.subspan(group.size());
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const RunPtr& a, const RunPtr& b) {
        return a->ctmInfo().yBase < b->ctmInfo().yBase;
    });
    liftTallGlyphs(merged, runTextBoxArray_);
    std::vector<LineSect> lineSects;
    // Ordered by baseline, a line is the runs from the first up to the first
    // run a line's tolerance or more below it: taken off the front, the page
    // is split in one pass instead of a scan of every run for each line.
    // (A baseline that is no number orders nothing: then every line is
    // searched for in all the runs left.)
    const bool ordered = std::none_of(merged.begin(), merged.end(), [](const RunPtr& r) {
        return std::isnan(r->ctmInfo().yBase);
    });
    for (size_t from = 0; ordered && from < merged.size();) {
        const double reference = merged[from]->ctmInfo().yBase;
        size_t to = from + 1;
        while (to < merged.size() &&
               std::fabs(merged[to]->ctmInfo().yBase - reference) < kSameBaseLine)
            ++to;
        LinePart line(merged.begin() + static_cast<long>(from), merged.begin() + static_cast<long>(to));
        from = to;
        const auto leftOf = [](const RunPtr& a, const RunPtr& b) {
            return a->ctmInfo().bottomLeft.x < b->ctmInfo().bottomLeft.x;
        };
        if (std::any_of(line.begin(), line.end(),
                        [](const RunPtr& r) { return std::isnan(r->ctmInfo().bottomLeft.x); }) ||
            !std::is_sorted(line.begin(), line.end(), leftOf))
            std::stable_sort(line.begin(), line.end(), leftOf);
        lineSects.push_back(_collectLinePartArrayInSameBaseLine(line));
    }
    if (ordered)
        merged.clear();
    while (!merged.empty()) {
        LinePart line = _collectSameBaseLineRunTexts(merged);
        removeTaken(merged, line);
        std::stable_sort(line.begin(), line.end(), [](const RunPtr& a, const RunPtr& b) {
            return a->ctmInfo().bottomLeft.x < b->ctmInfo().bottomLeft.x;
        });
        lineSects.push_back(_collectLinePartArrayInSameBaseLine(line));
    }
    std::vector<Div> bandLines;
    std::vector<Div> bands;
    // A band is the front of the line sections left, lineSects[from...].
    for (size_t from = 0; from < lineSects.size();) {
        Div band = _collectYIntersectRunTexts(std::span<const LineSect>(lineSects).subspan(from));
        from += band.size();
        bands.push_back(columnsOfBand(band, sectProperty_.pgSz.w));
        bandLines.push_back(std::move(band));
    }
    std::vector<bool> tabbed;
    std::vector<std::vector<double>> starts;
    // Each div's columns' lines, where the joining found them already: what
    // the layout below reads of a column's runs is as it was then, since it
    // changes only the runs of the lines it has laid out.
    std::vector<std::vector<ColumnLines>> divColumnLines;
    const std::vector<Div> divs =
        joinedBands(bandLines, std::move(bands), sectProperty_.pgSz.w, tabbed, starts, divColumnLines);

    // Stage B: paragraphs per band and column.
    ParagraphArray P;
    // Where each column of a div begins in P, apart from the first column's:
    // such a paragraph stands below the div's top, not below the paragraph
    // before it in P (the last one of the column to its left).
    std::vector<size_t> divStarts;
    std::vector<bool> laterColumnStart;
    double previousBottom = 0.0;
    for (size_t i = 0; i < divs.size(); ++i) {
        const Div& div = divs[i];
        double divTop = _minTopYOfDivArray(div);
        double space;
        if (i == 0) {
            QVDocx_PgMar margins;
            if (divTop <= 0) {
                // Text reaching above the page: no negative margin, which
                // readers take as "at least" and lay the page out from below.
                margins.top = 0;
                space = 0;
            } else if (divTop <= kMaximumTopMargin) {
                margins.top = f32(divTop);
                space = 0;
            } else {
                margins.top = f32(kMaximumTopMargin);
                space = divTop - kMaximumTopMargin;
            }
            // LibreOffice keeps the width between the side margins in 16
            // bits of twips: a wider text area (a poster 3294 pt wide) wrapped
            // round to a few points and its columns' text ran down the page
            // a letter a line. The rest of a wider page is its right margin.
            margins.right = f32(std::max(0.0, sectProperty_.pgSz.w - kMaximumTextWidth));
            sectProperty_.pgMar = margins;
        } else {
            space = divTop - previousBottom;
        }
        previousBottom = _maxBottomYOfDivArray(div);
        QVDocx_SectPr S = QVDocxUtilities::defaultSectProperty();
        S.write = 0;
        S.type = 1;
        S.pgSz = sectProperty_.pgSz;
        S.pgMar = sectProperty_.pgMar;
        if (space > 0)
            divTop -= space;
        S.cols = columnsOfSection(starts[i], S.pgSz.w - S.pgMar.right);
        // A section ends only where the columns change: one-column bands, and
        // bands with the same columns, run on in one section.
        if (!P.empty() && !sameSectionColumns(P.back()->sectProperty().cols, S.cols))
            endSection(*P.back());
        // Exact line heights carry every line's place; a line grid would
        // round each line up to its pitch and move the text down the page.
        S.docGrid.type.reset();
        divStarts.push_back(P.size());

        for (size_t j = 0; j < div.size(); ++j) {
            ColumnSect columnSect = j < divColumnLines[i].size()
                                              ? std::move(divColumnLines[i][j])
                                              : linesOfColumn(div[j]);
            const double columnX = j == 0 ? 0.0 : _minLeftXOfColumnSectArray(columnSect);
            double referenceBottom = divTop;
            ParagraphArray C;
            // The runs of the row the last paragraph of C ends with: what a
            // script of the next line would stand beside.
            LinePart baseRuns;
            for (LineSect& columnLine : columnSect) {
                LineSect line = std::move(columnLine);
                // Spaces print nothing: a line of spaces only, as a paragraph,
                // would push the lines below down by its height, and spaces
                // that begin a line would put its text where they stood
                // (spaces drawn at the margin beside centred title lines).
                while (!line.empty() && boxOf(line.front()).blank)
                    line.erase(line.begin());
                if (line.empty())
                    continue;
                partAtInsetPieces(line);
                line = fractionRowsInOrder(line);
                const LinePart lineRuns = runsOfLine(line);
                raiseInlineScripts(lineRuns);
                lowerHangingSigns(lineRuns);
                const LinePart& F = line.front();
                double lineBottom = _maxBottomYOfLinePartArray(F);
                auto N = std::make_unique<QVDocxParagraph>(runsOf(F));
                N->setSectProperty(S);
                N->setXColumnPosition(columnX);
                N->resolveColumnProperty();
                double h = N->pProperty().spacing.line;
                if (!F.empty()) {
                    const double feet = footOfRuns(F);
                    double largest = 0;
                    for (const RunPtr& r : F)
                        largest = std::max(largest, static_cast<double>(r->rProperty().sz));
                    if (feet < lineBottom) {
                        h = std::max(h - (lineBottom - feet), largest);
                        lineBottom = feet;
                    }
                }
                const double gap = lineBottom - referenceBottom;
                QVDocxParagraph* L = C.empty() ? nullptr : C.back().get();
                QVDocxParagraph* target = N.get();
                bool keep = false;
                // The table of gaps below decides how a line close to the one
                // before joins it; a line that is neither a script of it nor
                // beside it on its row is a paragraph of its own.
                auto scriptOfNext = [&]() { return joinOf(lineRuns, baseRuns); };
                auto previousIsScript = [&]() {
                    // The previous paragraph's runs go first: it is never
                    // beside the line after it.
                    const Join j = joinOf(textRunsOf(*L), lineRuns);
                    return j == Join::Beside ? Join::Own : j;
                };
                auto joinPlainly = [&]() {
                    mergeInto(*L, *N);
                    resolveAgain(*L);
                    target = L;
                    baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                };
                // A line a little lower than the row before it and wholly
                // left of it, or an em or more right of it (table cells
                // centred beside a cell of two lines), is no continuation of
                // that row: joined, a cell read after the row's last one and
                // pushed the reader's tabs past the page, or stood a space
                // after the row instead of at its place.
                auto besideRow = [&]() {
                    const LineBox row = boxOf(baseRuns);
                    const LineBox next = boxOf(lineRuns);
                    return !row.blank && !next.blank &&
                           (next.right <= row.left + kLineJoinSlack ||
                            next.left >= row.right + row.size);
                };
                // Scripts are placed among their row's runs by x once the row
                // is whole: `scripts` from `scriptRow` of the target's runs.
                LinePart scripts;
                size_t scriptRow = 0;
                bool lineTaken = false;
                // The previous paragraph, a script line, joins the line below
                // it, its base.
                auto baseJoinsScript = [&](int32_t scrpit) {
                    scripts = textRunsOf(*L);
                    // Its stops were the gaps between scripts.
                    L->clearTabStops();
                    L->setRPropertyScrpit(scrpit, N->rProperty().sz);
                    auto& runs = L->runArray();
                    runs.insert(runs.end(), N->runArray().begin(), N->runArray().end());
                    target = L;
                    baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                    referenceBottom = lineBottom;
                };
                // The line, every part of it, is a script of the previous
                // paragraph's last row.
                auto scriptJoinsBase = [&](int32_t scrpit) {
                    markScript(lineRuns, scrpit, L->rProperty().sz);
                    scripts = lineRuns;
                    scriptRow = rowStartOf(*L, baseRuns);
                    lineTaken = true;
                    target = L;
                    baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                };
                // A row of a display formula stacked under the row before
                // it, in that row's gaps (its denominators), is a line of its
                // own as far below as its baseline: joined, it read after the
                // row's last run, on its baseline. Measured by the boxes, it
                // may even stand above a row whose symbol font's box runs
                // far below its glyphs.
                auto stackedUnderRow = [&]() {
                    const auto first = std::find_if(baseRuns.begin(), baseRuns.end(),
                                                    [](const RunPtr& r) { return !blankRun(*r); });
                    const double below =
                        first == baseRuns.end()
                            ? 0.0
                            : _maxBaseLineOfLinePartArray(F) - (*first)->ctmInfo().yBase;
                    setLine(*N, below > 0 ? below : gap);
                    keep = true;
                };
                if (gap > h) {
                    if (gap - h <= h)
                        setLine(*N, gap);
                    keep = true;
                } else if (gap > h / 2) {
                    if (L)
                        setLine(*N, gap);
                    keep = true;
                } else if (gap > 0) {
                    if (!L) {
                        keep = true;
                    } else if (besideRow()) {
                        setLine(*N, gap);
                        keep = true;
                    } else if (boxOf(lineRuns).size == boxOf(baseRuns).size &&
                               inRowGap(baseRuns, lineRuns)) {
                        // Sizes of the lines themselves: the row's last run
                        // may be a script of it, or the line's a bullet.
                        placeInRowGap(*L, rowStartOf(*L, baseRuns), line, columnX);
                        lineTaken = true;
                        target = L;
                        baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                    } else if (inRowGaps(baseRuns, lineRuns)) {
                        stackedUnderRow();
                    } else if (N->rProperty().sz == L->rProperty().sz && startsBack(*L, lineRuns)) {
                        // A row under the one before and among its parts (a
                        // matrix's first row in the reach of its big
                        // brackets): joined after them, it went to tab stops
                        // past their end.
                        setLine(*N, gap);
                        keep = true;
                    } else if (N->rProperty().sz == L->rProperty().sz) {
                        mergeInto(*L, *N);
                        resolveAgain(*L);
                        referenceBottom = lineBottom;
                        target = L;
                        baseRuns = lineRuns;
                    } else if (N->pProperty().spacing.line > L->pProperty().spacing.line) {
                        const Join j = previousIsScript();
                        if (j == Join::Own) {
                            setLine(*N, gap);
                            keep = true;
                        } else if (j == Join::Script) {
                            baseJoinsScript(1);
                        } else {
                            joinPlainly();
                            referenceBottom = lineBottom;
                        }
                    } else if (gap > N->rProperty().sz) {
                        setLine(*N, gap);
                        keep = true;
                    } else {
                        const Join j = scriptOfNext();
                        if (j == Join::Own) {
                            setLine(*N, gap);
                            keep = true;
                        } else if (j == Join::Script) {
                            scriptJoinsBase(2);
                        } else {
                            mergeInto(*L, *N);
                            target = L;
                            baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                        }
                    }
                } else if (gap > -1.0) {
                    if (L && inRowGaps(baseRuns, lineRuns)) {
                        stackedUnderRow();
                    } else if (L && !besideRow()) {
                        mergeInto(*L, *N);
                        target = L;
                        baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                    } else {
                        keep = true;
                    }
                } else {
                    if (!L) {
                        keep = true;
                    } else if (N->pProperty().spacing.line > L->pProperty().spacing.line) {
                        const Join j = previousIsScript();
                        if (j == Join::Own) {
                            keep = true;
                        } else if (j == Join::Script) {
                            baseJoinsScript(2);
                        } else {
                            joinPlainly();
                            referenceBottom = lineBottom;
                        }
                    } else {
                        const Join j = scriptOfNext();
                        if (j == Join::Own) {
                            keep = true;
                        } else if (j == Join::Script) {
                            scriptJoinsBase(1);
                        } else {
                            mergeInto(*L, *N);
                            target = L;
                            baseRuns.insert(baseRuns.end(), lineRuns.begin(), lineRuns.end());
                        }
                    }
                }
                if (keep) {
                    referenceBottom = lineBottom;
                    baseRuns = lineRuns;
                    C.push_back(std::move(N));
                }

                // The other parts of the line join the target, with a space for a
                // gap wider than a tenth of the font. A part that starts over the
                // end of the one before (a label drawn over a padded field) is a
                // word of its own too: without a space the two would read as one.
                double right = _rightXOfLinePartArray(F);
                // The runs since the line's start or its last tab stop, and
                // where they start: a reader's face may set them wider than
                // the room to the next stop.
                double segmentX = _leftXOfLinePartArray(F);
                std::vector<QVDocxRunText*> segment;
                for (const RunPtr& run : F)
                    segment.push_back(run.get());
                // Gaps are filled while the parts stand one after the other;
                // after a part that reaches over the next (text of later cells
                // merged into an earlier one) the line is out of place already,
                // and filling would only make it overflow and wrap.
                bool inOrder = true;
                const bool justified = stretchedWordSpaces(line);
                for (size_t q = 1; !lineTaken && q < line.size(); ++q) {
                    const LinePart& Q = line[q];
                    double g = _leftXOfLinePartArray(Q) - right;
                    // Blanks dropped from under a part that starts after the
                    // letters before them still part the two (a dot leader
                    // started just after its heading, over the heading's blank).
                    bool blankDropped = false;
                    if (QVDocxRunText* R = target->lastRunText(); R && g < -kOverlapApart) {
                        const double back = dropPadding(*R, -g);
                        g += back;
                        blankDropped = back > 0 && g > 0;
                    }
                    inOrder = inOrder && g >= -kOverlapApart;
                    if (QVDocxRunText* R = target->lastRunText()) {
                        const std::u16string& next = Q.front()->runText();
                        const bool apart = !R->runText().empty() && R->runText().back() != u' ' &&
                                           !next.empty() && next.front() != u' ';
                        const bool afterLeaders =
                            g > 0 && QVDocx_TrailingLeaders(R->runText()) >= kQVDocxLeastLeaders;
                        if (inOrder && ((g > kQVDocxTabGapSpaces * spaceOf(*R) && !justified) ||
                                        afterLeaders)) {
                            // A part after a gap wider than a couple of spaces
                            // (a band too wide for its columns, a footer's
                            // right part, a table's next cell) goes to a tab
                            // stop at its place: spaces set in a reader's font
                            // put it wherever that font's space took it.
                            const double stop = _leftXOfLinePartArray(Q);
                            fitBeforeTabStop(segment, stop - segmentX);
                            segment.clear();
                            segmentX = stop;
                            R->runText() += u'\t';
                            R->setTextWidth(R->textWidth() + g);
                            target->addTabStop(stop - columnX, right);
                        } else if (justified && g > kQVDocxTabGapSpaces * spaceOf(*R)) {
                            // A stretched word space: one space, widened
                            // to the gap by character spacing.
                            target->runArray().push_back(stretchedSpace(*R, g));
                        } else if (g > R->ctmInfo().fontSize.width / 10.0 ||
                                   (blankDropped && !next.empty() && next.front() != u' ') ||
                                   (g < -kOverlapApart && apart &&
                                    !continuesWord(*R, *Q.front(), g))) {
                            // One space between words, however wide it is set.
                            R->runText() += u' ';
                            R->setTextWidth(R->textWidth() + std::max(g, 0.0));
                        }
                    }
                    right = _rightXOfLinePartArray(Q);
                    for (const RunPtr& run : Q)
                        segment.push_back(run.get());
                    auto& runs = target->runArray();
                    runs.insert(runs.end(), Q.begin(), Q.end());
                }
                // A line of its own in a band of one column ends at the page's
                // edge at most: set wider by a reader's face, it wrapped onto
                // a line of its own (a long address in a typewriter face).
                if (keep && !lineTaken && inOrder && div.size() == 1)
                    fitBeforeTabStop(segment, sectProperty_.pgSz.w - sectProperty_.pgMar.right -
                                                  segmentX);
                if (!scripts.empty()) {
                    placeScripts(*target, scriptRow, std::move(scripts));
                    if (lineTaken)
                        target->resolveColumnProperty();
                    else
                        resolveAgain(*target);
                }
            }
            if (!C.empty()) {
                // A later column begins with a column break, also when it holds one
                // paragraph: the last section of a page is followed by a page break,
                // and readers balance only sections followed by a continuous break,
                // so without it that section's columns would stack in the first.
                if (j > 0)
                    C.front()->setBreakColumn(true);
                laterColumnStart.resize(P.size() + C.size(), false);
                laterColumnStart[P.size()] = j > 0;
                for (auto& p : C)
                    P.push_back(std::move(p));
            }
        }
    }
    if (P.size() > 1)
        endSection(*P.back());

    // Stage C: blank paragraphs and line heights for the gaps between paragraphs.
    if (P.empty())
        return;
    ParagraphArray out;
    // A line reaching past the foot of the page (a page number set on the
    // edge, its descent below it) stands as much higher as it must to end
    // there: a reader moves a line that does not fit, and with it the rest
    // of the page, onto a page of its own.
    const double foot = sectProperty_.pgSz.h - sectProperty_.pgMar.bottom - kFootSlack;
    auto extentOf = [foot](const LinePart& runs) {
        double top = _minTopYOfLinePartArray(runs);
        double bottom = runs.empty() ? _maxBottomYOfLinePartArray(runs) : footOfRuns(runs);
        if (bottom > foot) {
            top -= bottom - foot;
            bottom = foot;
        }
        return std::pair{top, bottom};
    };
    QVDocxParagraph* first = P.front().get();
    const double firstGap = extentOf(textRunsOf(*first)).first - sectProperty_.pgMar.top;
    if (firstGap > 0) {
        for (auto& b : QVDocxParagraph::BankParagraph(
                 firstGap, first->pProperty().spacing.line, first->pProperty().ind.left,
                 first->rProperty(), openSection(first->sectProperty())))
            out.push_back(std::move(b));
    }
    // The first line reaches from the top margin, or from the blank lines
    // that hold the space above it, down to the foot of its text: a line as
    // high as its font would stand its text, and the whole page below it,
    // that much lower (or count the space above twice).
    if (const auto [top, bottom] = extentOf(textRunsOf(*first));
        bottom > sectProperty_.pgMar.top)
        setLine(*first, bottom - std::max(top, static_cast<double>(sectProperty_.pgMar.top)));
    laterColumnStart.resize(P.size(), false);
    QVDocxParagraph* previous = first;
    double previousBottomC = extentOf(textRunsOf(*first)).second;
    // The previous line's foot on the PDF page: the reader's flow stands
    // previousBottomC - previousFoot lower than the page.
    double previousFoot = previousBottomC;
    // How much of that a line's need put there.
    double owed = 0;
    // Where the line boxes of the current div begin: the top of its first
    // paragraph's exact line, or the top margin when blank lines stand above
    // it (they are in its column, and a later column starts beside them).
    double divFlowTop = firstGap > 0 ? static_cast<double>(sectProperty_.pgMar.top)
                                     : previousBottomC - first->pProperty().spacing.line;
    out.push_back(std::move(P.front()));
    // The foot of the current div's tallest column so far, and whether it has
    // more than one: a reader starts the next section below its tallest column.
    double divBottom = previousBottomC;
    bool divHasColumns = false;
    for (size_t k = 1; k < P.size(); ++k) {
        QVDocxParagraph& p = *P[k];
        const auto [pTop, pBottom] = extentOf(textRunsOf(p));
        if (laterColumnStart[k]) {
            // The column starts where the div's first column does: its first
            // line reaches up to there.
            const double line = std::max(pBottom - divFlowTop, pBottom - pTop);
            setLine(p, f32(line));
            previous = &p;
            previousBottomC = divFlowTop + line;
            previousFoot = pBottom;
            owed = 0;
            divBottom = std::max(divBottom, previousBottomC);
            divHasColumns = true;
            out.push_back(std::move(P[k]));
            continue;
        }
        // (The starts are in order: found by halving, not by a scan of every
        // div for every paragraph.)
        const bool startsDiv = std::binary_search(divStarts.begin(), divStarts.end(), k);
        // Where the reader's flow stands before this line: below the last
        // line, or, as a div of columns ends, below its tallest column (a
        // cell of two lines beside rows of one: measured from the last
        // column's foot, its overhang was counted twice and every such row
        // of a table stood lower).
        const double flowBottom =
            startsDiv && divHasColumns ? std::max(previousBottomC, divBottom) : previousBottomC;
        // A gap up to the line before goes on top of the line after it: an
        // exact line holds its text at its foot and its spare height above,
        // so spare height given to the line before would push that line down.
        const double d = pTop - previousBottomC;
        double above = 0;
        if (d <= previous->pProperty().spacing.line) {
            if (d > 0)
                above = d;
        } else {
            // The blank lines stand in the section of the line above them; when
            // that line ends its section, the last of them ends it instead (as
            // copies of its record, every one of them ended a section).
            auto blanks = QVDocxParagraph::BankParagraph(
                d, previous->pProperty().spacing.line, previous->pProperty().ind.left,
                previous->rProperty(), openSection(previous->sectProperty()));
            if (!blanks.empty() && previous->sectProperty().write) {
                blanks.back()->setSectProperty(previous->sectProperty());
                previous->setSectProperty(openSection(previous->sectProperty()));
            }
            for (auto& b : blanks)
                out.push_back(std::move(b));
        }
        // A line whose glyph box reaches up into the line before (lines set
        // closer than the font's ascent and descent) takes the distance
        // between the two bottoms: its own height would push it, and every
        // line after it, down by the overlap, and a page of such lines
        // spilled onto the next. Not less than its text needs (the lines after
        // a tall sign's foot took a few points each: a reader sets a line's
        // baseline a fixed share of its exact height down, cuts what reaches
        // above it, and printed those lines over each other).
        // The line's foot in the reader's flow is its own foot, unless its
        // need kept it lower: the lines after it are measured from there, so
        // a gap below takes the excess back instead of every later line
        // standing that much lower (rows of a table whose cells' lines
        // interleave, each kept apart by its need).
        const double height = pBottom - pTop;
        double line = 0, flow = pBottom;
        // Measured from the tallest column's foot where a div of columns ended.
        const bool fromTallest =
            flowBottom > previousBottomC && d <= previous->pProperty().spacing.line;
        const LinePart runs = textRunsOf(p);
        const double behind = previousBottomC - previousFoot;
        if (!fromTallest && owed > kBehindSlack && d <= previous->pProperty().spacing.line) {
            // The flow stands lower than the page, `owed` of it for a line's
            // need: the line gives back what else it stands lower, and the
            // owed part only beyond a usual pitch from the line before.
            const double pitch = pBottom - previousFoot;
            const double least = d >= 0 ? height
                                 : takesItsNeed(runs, textRunsOf(*previous))
                                     ? neededHeight(runs, height)
                                     : kOverlapLineShare * height;
            const double usual = std::max(least, kUsualPitchShare * printedSize(runs));
            line =
                std::max(least, std::min(pitch - (behind - owed), std::max(pitch - behind, usual)));
            flow = previousBottomC + line;
            setLine(p, f32(line));
        } else if (fromTallest || d < 0) {
            const double from = fromTallest ? flowBottom : previousBottomC;
            line = std::max(pBottom - from, kOverlapLineShare * height);
            if (d < 0 && takesItsNeed(runs, textRunsOf(*previous))) {
                line = std::max(line, neededHeight(runs, height));
                owed += line - std::max(pBottom - from, 0.0);
            }
            flow = from + line;
            setLine(p, f32(line));
        } else {
            line = height + above;
            setLine(p, f32(height) + f32(above));
        }
        if (startsDiv) {
            divFlowTop = flow - line;
            divBottom = flow;
            divHasColumns = false;
        } else {
            divBottom = std::max(divBottom, flow);
        }
        previous = &p;
        previousBottomC = flow;
        previousFoot = pBottom;
        owed = std::clamp(flow - pBottom, 0.0, owed);
        out.push_back(std::move(P[k]));
    }
    for (auto& p : out)
        paragraphArray_.push_back(std::move(p));
}
