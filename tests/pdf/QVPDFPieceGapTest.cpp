// The rule the formats share for pieces of one line drawn one after the
// other: which continue each other directly, and which keep a gap.

#include "pdf/QVPDFPieceGap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(QVPDFPieceGap, AFiguresPiecesContinueEachOtherWhateverTheirLength) {
    // Two pieces 1.12 pt apart at 25 pt (past the point every piece touches
    // within, under an eighth of the em): one figure, or a gap kept.
    const struct {
        std::u16string before, after;
        bool continues;
    } cases[] = {
        {u"7", u",", true},
        {u"2", u",75", true},  // a three-glyph piece among single glyphs
        {u",75", u"6", true},
        {u"7,92", u",756", true}, // a mark at the joint
        {u"7,9", u"2", true},
        {u"7,9", u"2,75", false},   // as whole numbers side by side do
        {u"123", u"45", false},
        {u"~7", u"0%", true},  // the short pieces of a tracked percentage
        {u"5:00", u"\u2013", false}, // a range's dash keeps its narrow gaps
        {u"\u2013", u"6:00", false},
        {u"2020", u"\u2013", false},
        {u"....", u"5", false},      // a leader before its page number
        {u"5", u"....", false},
        {u"Total", u"792", false},   // letters keep the gap
        {u"72", u"abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before.begin(), c.before.end()) + " / " +
                     std::string(c.after.begin(), c.after.end()));
        const bool figure = qvpdf_gaps::areFigurePieces(c.before, c.after);
        EXPECT_EQ(qvpdf_gaps::continuesDirectly(1.12, 25.0, std::nullopt, figure), c.continues);
    }
    // Touching pieces continue each other whatever they are; a word gap never does.
    EXPECT_TRUE(qvpdf_gaps::continuesDirectly(0.5, 10.0, std::nullopt, false));
    EXPECT_FALSE(qvpdf_gaps::continuesDirectly(2.5, 10.0, std::nullopt, true));
}

} // namespace
