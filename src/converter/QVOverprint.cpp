#include "converter/QVOverprint.h"

#include "pdf/content/QVPDFTextCharacters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::u16string_view QVOverprint::withoutTrailingBlanks(std::u16string_view text) {
    while (!text.empty() && QVPDF_IsWhitespaceCharacter(text.back()))
        text.remove_suffix(1);
    return text;
}

bool QVOverprint::isOverprintOf(const QVOverprintPiece& piece, const QVOverprintPiece& earlier) {
    if (!(std::fabs(piece.yBase - earlier.yBase) < kTolerance))
        return false;
    // The places first: most pieces asked about stand elsewhere.
    const bool startsThere = std::fabs(piece.xLeft - earlier.xLeft) < kTolerance;
    const bool endsThere = std::fabs(piece.xRight - earlier.xRight) < kTolerance ||
                           std::fabs(piece.textEnd - earlier.xRight) < kTolerance;
    if (!startsThere && !endsThere)
        return false;
    const std::u16string_view text = withoutTrailingBlanks(piece.text);
    const std::u16string_view under = withoutTrailingBlanks(earlier.text);
    if (text.empty())
        return false;
    // The first or last glyphs of a word drawn again at its start or its end
    // (the word grew from glyphs drawn one at a time before the copy came).
    const bool atStart = startsThere && under.substr(0, text.size()) == text;
    const bool atEnd = endsThere && under.size() >= text.size() &&
                       under.substr(under.size() - text.size()) == text;
    return atStart || atEnd;
}

namespace {

bool isBlank(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), QVPDF_IsWhitespaceCharacter);
}

// Whether the two boxes share more than half of the narrower one.
bool coversMost(const QVOverprintPiece& a, const QVOverprintPiece& b) {
    const double overlap = std::min(a.xRight, b.xRight) - std::max(a.xLeft, b.xLeft);
    const double narrower = std::min(a.xRight - a.xLeft, b.xRight - b.xLeft);
    return overlap > 0.5 * narrower;
}

// Cells of one point: a match lies in the cell of the place or a neighbour.
// std::floor without its library call (places are within 1e9 of the page,
// well inside 32 bits).
int32_t cellOf(double v) {
    const auto i = static_cast<int32_t>(v);
    return v < static_cast<double>(i) ? i - 1 : i;
}

} // namespace

uint64_t QVOverprintIndex::cellKey(double x, double y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(cellOf(x))) << 32 |
           static_cast<uint32_t>(cellOf(y));
}

size_t QVOverprintIndex::Cells::find(uint64_t key) const {
    // Fibonacci hashing: neighbouring cells land far apart.
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[at].latest != kNone && slots_[at].key != key)
        at = (at + 1) & mask;
    return at;
}

uint32_t QVOverprintIndex::Cells::latest(uint64_t key) const {
    return slots_.empty() ? kNone : slots_[find(key)].latest;
}

uint32_t QVOverprintIndex::Cells::push(uint64_t key, uint32_t index) {
    // At most half full, so that probes stay short and always end.
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.latest != kNone)
                slots_[find(slot.key)] = slot;
    }
    if (filter_.empty())
        filter_.resize(kFilterSide * kFilterSide / 64);
    const uint32_t bit = filterBitOf(key);
    filter_[bit >> 6] |= uint64_t(1) << (bit & 63);
    Slot& slot = slots_[find(key)];
    const uint32_t before = slot.latest;
    if (before == kNone)
        ++used_;
    slot.key = key;
    slot.latest = index;
    return before;
}

void QVOverprintIndex::Cells::clear() {
    // The filter's words of the cells in use, one by one: a page's strings
    // set a few thousand of its million bits (every bit set is of a cell
    // in use).
    for (Slot& slot : slots_) {
        if (slot.latest != kNone)
            filter_[filterBitOf(slot.key) >> 6] = 0;
        slot = Slot();
    }
    used_ = 0;
}

bool QVOverprintIndex::matches(const Entry& e, const QVOverprintPiece& piece, uint64_t look,
                               bool blank) const {
    if (!isSameLook(e.look, look) || e.blank != blank)
        return false;
    const QVOverprintPiece earlier = pieceOf(e);
    if (blank)
        return earlier.text == piece.text &&
               std::fabs(e.xLeft - piece.xLeft) < QVOverprint::kTolerance &&
               std::fabs(e.yBase - piece.yBase) < QVOverprint::kTolerance;
    return QVOverprint::isOverprintOf(piece, earlier) && coversMost(piece, earlier);
}

uint32_t QVOverprintIndex::findIn(const Cells& cells, uint32_t Entry::*previous, double x, double y,
                                  const QVOverprintPiece& piece, uint64_t look, bool blank) const {
    // Rounding keeps the order of x - 1, x and x + 1: the cells looked at
    // lie from the first to the last.
    const int32_t xFirst = cellOf(x - 1), xLast = cellOf(x + 1);
    const int32_t yFirst = cellOf(y - 1), yLast = cellOf(y + 1);
    if (!cells.mayHoldAny(xFirst, yFirst, xLast, yLast))
        return kNone;
    uint32_t found = kNone;
    const uint32_t xs[3] = {static_cast<uint32_t>(xFirst), static_cast<uint32_t>(cellOf(x)),
                            static_cast<uint32_t>(xLast)};
    const uint32_t ys[3] = {static_cast<uint32_t>(yFirst), static_cast<uint32_t>(cellOf(y)),
                            static_cast<uint32_t>(yLast)};
    for (uint32_t cx : xs)
        for (uint32_t cy : ys) {
            // cellKey(x + dx, y + dy); the cell's entries, the latest first.
            uint32_t e = cells.latest(static_cast<uint64_t>(cx) << 32 | cy);
            for (size_t looked = 0; e != kNone && looked < kMaxLookedAt;
                 ++looked, e = entries_[e].*previous)
                if ((found == kNone || e > found) && matches(entries_[e], piece, look, blank)) {
                    found = e;
                    break;
                }
        }
    return found;
}

uint32_t QVOverprintIndex::original(const QVOverprintPiece& piece, uint64_t look,
                                    bool blank) const {
    uint32_t found =
        findIn(byStart_, &Entry::previousAtStart, piece.xLeft, piece.yBase, piece, look, blank);
    if (blank)
        return found;
    const auto later = [&](uint32_t e) {
        if (e != kNone && (found == kNone || e > found))
            found = e;
    };
    later(findIn(byEnd_, &Entry::previousAtEnd, piece.xRight, piece.yBase, piece, look, blank));
    if (std::fabs(piece.textEnd - piece.xRight) >= QVOverprint::kTolerance)
        later(
            findIn(byEnd_, &Entry::previousAtEnd, piece.textEnd, piece.yBase, piece, look, blank));
    return found;
}

void QVOverprintIndex::record(const QVOverprintPiece& piece, uint64_t look, bool blank) {
    const auto index = static_cast<uint32_t>(entries_.size());
    Entry entry{texts_.size(), piece.text.size(), piece.xLeft, piece.xRight,
                piece.textEnd, piece.yBase,       look,        blank};
    entry.previousAtStart = byStart_.push(cellKey(piece.xLeft, piece.yBase), index);
    if (!blank)
        entry.previousAtEnd = byEnd_.push(cellKey(piece.xRight, piece.yBase), index);
    entries_.push_back(entry);
    texts_.append(piece.text);
    lastRecorded_ = index;
}

QVOverprintIndex::Verdict QVOverprintIndex::judge(const QVOverprintPiece& piece, uint64_t look) {
    // Cell numbers must fit their 32 bits; callers pass places on or near the page.
    constexpr double kFar = 1e9;
    const auto usable = [&](double v) { return std::isfinite(v) && std::fabs(v) < kFar; };
    Verdict v;
    const bool hadTentative = tentative_;
    const uint32_t previous = lastRecorded_;
    tentative_ = false;
    lastRecorded_ = kNone;
    if (piece.text.empty() || !usable(piece.xLeft) || !usable(piece.xRight) ||
        !usable(piece.textEnd) || !usable(piece.yBase)) {
        lastWasCopy_ = false;
        return v;
    }
    const bool blank = isBlank(piece.text);
    const uint32_t under = original(piece, look, blank);
    if (under == kNone) {
        lastWasCopy_ = false;
        record(piece, look, blank);
        return v;
    }
    v.dropTentative = hadTentative;
    const bool oneGlyph = QVOverprint::withoutTrailingBlanks(piece.text).size() == 1;
    if (blank || !oneGlyph || lastWasCopy_ || hadTentative || under == previous) {
        v.drop = true;
        lastWasCopy_ = true;
        return v;
    }
    v.tentative = tentative_ = true;
    lastWasCopy_ = false;
    return v;
}

uint64_t QVOverprintIndex::lookOf(double size, int32_t red, int32_t green, int32_t blue) {
    const auto channel = [](int32_t v) { return uint64_t(std::clamp(v, 0, 255)); };
    const double hundredths = std::isfinite(size) ? std::clamp(size, 0.0, 1e6) * 100.0 : 0.0;
    return uint64_t(std::llround(hundredths)) << 24 | channel(red) << 16 | channel(green) << 8 |
           channel(blue);
}

bool QVOverprintIndex::isSameLook(uint64_t a, uint64_t b) {
    if (a >> 24 != b >> 24)
        return false;
    for (int shift : {0, 8, 16}) {
        const auto ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > kColourTolerance)
            return false;
    }
    return true;
}

void QVOverprintIndex::clear() {
    entries_.clear();
    texts_.clear();
    byStart_.clear();
    byEnd_.clear();
    lastRecorded_ = kNone;
    lastWasCopy_ = false;
    tentative_ = false;
}
