#include "docx/QVDocxPage.h"
#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Runs = QVDocxPage::RunTextArray;

struct Piece {
    std::u16string text;
    double x, width;
    uint64_t drawIndex;
    double base = 100;
    float size = 12;
    double spaceWidth = 3;
    float scale = 100; // the character scale (w), condensed text below 100
    const char* family = nullptr; // the reader's family; the default one when none
};

std::shared_ptr<QVDocxRunText> run(const Piece& p) {
    auto r = std::make_shared<QVDocxRunText>();
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    rPr.sz = p.size;
    rPr.w = p.scale;
    if (p.family)
        rPr.rFonts.ascii = p.family;
    r->setRProperty(rPr);
    QVPDF_CTMInfo g;
    g.yBase = p.base;
    g.xLeft = p.x;
    g.xRight = p.x + p.width;
    g.topLeft = {p.x, p.base - 10};
    g.bottomLeft = {p.x, p.base + 3};
    r->setCtmInfo(g);
    r->setTextWidth(p.width);
    r->setSpaceWidth(p.spaceWidth);
    r->setDrawIndex(p.drawIndex);
    r->setRunText(p.text);
    return r;
}

/// The merged texts of the runs, merged the way the layout loops over a page.
std::vector<std::u16string> mergedTexts(const Runs& all) {
    Runs remaining = all;
    std::vector<std::u16string> texts;
    while (!remaining.empty()) {
        const Runs group = QVDocxPage::_findMergeRunArray(remaining);
        texts.push_back(QVDocxPage::_mergeRunArray(group)->runText());
        remaining.erase(remaining.begin(), remaining.begin() + static_cast<long>(group.size()));
    }
    return texts;
}

TEST(QVDocxRunMerging, GapsBecomeSpaces) {
    // Word space 3: from 1 pt a gap is one space, however wide; past two word
    // spaces it parts the line (the layout puts the piece after it at a tab
    // stop at its place).
    const struct {
        double gap;
        std::vector<std::u16string> texts;
    } cases[] = {
        {0.5, {u"ab"}},  {-1.5, {u"ab"}},      // touching, slightly overlapping
        {1.0, {u"a b"}}, {1.9, {u"a b"}},      // a point apart: words
        {3.9, {u"a b"}}, {5.0, {u"a b"}},      // a wide word space: still one
        {6.0, {u"a b"}},                       // two word spaces
        {6.5, {u"a", u"b"}}, {12, {u"a", u"b"}}, // wider: the line parts
    };
    for (const auto& c : cases) {
        Runs runs{run({u"a", 10, 10, 0}), run({u"b", 20 + c.gap, 10, 1})};
        EXPECT_EQ(mergedTexts(runs), c.texts) << c.gap;
    }
}

TEST(QVDocxRunMerging, PiecesThatDoNotContinueTheLineStartAGroup) {
    const struct {
        const char* what;
        Piece second;
    } cases[] = {
        {"overlap beyond a fifth of 12 pt", {u"b", 17.5, 10, 1}},
        {"baseline 1 pt off", {u"b", 21, 10, 1, 101}},
        {"another size", {u"b", 21, 10, 1, 100, 11}},
        {"not the next drawn", {u"b", 21, 10, 2}},
    };
    for (const auto& c : cases) {
        Runs runs{run({u"a", 10, 10, 0}), run(c.second)};
        EXPECT_EQ(mergedTexts(runs).size(), 2u) << c.what;
    }
    auto bold = run({u"b", 21, 10, 1});
    QVDocx_RPr r = bold->rProperty();
    r.b = 1;
    bold->setRProperty(r);
    EXPECT_EQ(mergedTexts({run({u"a", 10, 10, 0}), bold}).size(), 2u);
}

TEST(QVDocxRunMerging, KerningAndBlanksInsideAGlyphAddNoSpace) {
    // A 28 pt title kerns its apostrophe 3.6 pt back under the "L"; a
    // producer draws a blank inside the "fi" ligature before it: neither
    // leaves a gap on the page, so neither is a space in the word. A gap
    // after such a blank still is, and a blank of its own width stays, as
    // does one starting inside a glyph that shows most of its width, unless
    // the piece after it is drawn over it.
    const struct {
        const char* what;
        std::vector<Piece> pieces;
        std::u16string text;
    } cases[] = {
        {"kerned back", {{u"DE L", 10, 50, 0, 100, 28, 8}, {u"\u2019E", 56.4, 30, 1, 100, 28, 8}},
         u"DE L\u2019E"},
        {"blank in a ligature",
         {{u"d\u00E9fi", 10, 20, 0, 100, 10}, {u" ", 27.6, 1.97, 1, 100, 10},
          {u"nir", 30.08, 12, 2, 100, 10}},
         u"d\u00E9finir"},
        {"blank from a ligature under the next glyph",
         {{u"d\u00E9fi", 10, 20, 0, 100, 10}, {u" ", 27.6, 2.78, 1, 100, 10},
          {u"nir", 30.08, 12, 2, 100, 10}},
         u"d\u00E9finir"},
        {"blank in a glyph, then a gap",
         {{u"a", 10, 20, 0, 100, 10}, {u" ", 27.6, 1.97, 1, 100, 10}, {u"b", 33, 5, 2, 100, 10}},
         u"a b"},
        {"a blank of its own width",
         {{u"a", 10, 20, 0, 100, 10}, {u" ", 30, 3, 1, 100, 10}, {u"b", 33, 5, 2, 100, 10}},
         u"a b"},
        // Glyphs placed one by one half a point into the glyph before, the
        // blank among them: it shows two thirds of itself, and the letters
        // on either side stand half a point apart.
        {"a blank showing most of itself past the glyph",
         {{u"a", 10, 3, 0, 100, 5.4, 1.5}, {u" ", 12.5, 1.5, 1, 100, 5.4, 1.5},
          {u"b", 13.5, 3, 2, 100, 5.4, 1.5}},
         u"a b"},
        // A contents line's leader drawn from the end of the word, over the
        // whole of the blank after it.
        {"a blank drawn over by the piece after it",
         {{u"contexte", 10, 20, 0, 100, 10}, {u" ", 29.8, 3.07, 1, 100, 10},
          {u".....", 30.01, 15, 2, 100, 10}},
         u"contexte....."},
    };
    for (const auto& c : cases) {
        Runs runs;
        for (const Piece& p : c.pieces)
            runs.push_back(run(p));
        EXPECT_EQ(mergedTexts(runs), std::vector<std::u16string>{c.text}) << c.what;
    }
    // With nothing after it in the group, such a blank stays: it may be the
    // padding of a field that the next part is drawn over.
    EXPECT_EQ(mergedTexts({run({u"a", 10, 20, 0}), run({u" ", 27.6, 2.78, 1})}),
              std::vector<std::u16string>{u"a "});
}

TEST(QVDocxRunMerging, APageNumberAfterLeaderDotsStartsAGroup) {
    // A contents line: dots drawn one by one, then the page number a word
    // space on. The number starts a piece of its own (the layout sets it at
    // a tab stop at its place); an ellipsis in prose keeps its word after it.
    auto line = [](std::vector<std::u16string> pieces) {
        Runs runs;
        double x = 10;
        uint64_t k = 0;
        for (const std::u16string& t : pieces) {
            runs.push_back(run({t, x, 4.0 * static_cast<double>(t.size()), k++}));
            x += 4.0 * static_cast<double>(t.size()) + 2.5;
        }
        return runs;
    };
    EXPECT_EQ(mergedTexts(line({u"Kompaktheit", u".", u".", u".", u".", u".", u"14"})),
              (std::vector<std::u16string>{u"Kompaktheit . . . . .", u"14"}));
    EXPECT_EQ(mergedTexts(line({u"Kompaktheit", u". . . . . .", u"14"})),
              (std::vector<std::u16string>{u"Kompaktheit . . . . . .", u"14"}));
    EXPECT_EQ(mergedTexts(line({u"wait...", u"then"})),
              (std::vector<std::u16string>{u"wait... then"}));
}

TEST(QVDocxRunMerging, FoldedRunSpansTheGroup) {
    Runs runs{run({u"Hello", 10, 25, 0}), run({u"world", 38, 25, 1})};
    const Runs group = QVDocxPage::_findMergeRunArray(runs);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[1]->runText(), u" world");
    EXPECT_DOUBLE_EQ(group[1]->ctmInfo().xLeft, 35);
    EXPECT_DOUBLE_EQ(group[1]->textWidth(), 28);
    const auto merged = QVDocxPage::_mergeRunArray(group);
    EXPECT_EQ(merged, runs[0]);
    EXPECT_EQ(merged->runText(), u"Hello world");
    EXPECT_DOUBLE_EQ(merged->textWidth(), 53);
    EXPECT_DOUBLE_EQ(merged->ctmInfo().xLeft, 10);
}

TEST(QVDocxRunMerging, SpacesForAGapAreBounded) {
    // A font reporting a space of 0.01 pt: the word space stays at 0.2 x 12 pt,
    // and a page-wide gap parts the line instead of becoming tens of
    // thousands of spaces.
    Runs narrow{run({u"a", 10, 0.5, 0, 100, 12, 0.01}), run({u"b", 300, 0.5, 1, 100, 12, 0.01})};
    EXPECT_EQ(mergedTexts(narrow), (std::vector<std::u16string>{u"a", u"b"}));
    Runs wide{run({u"a", 0, 0.5, 0, 100, 1, 0.01}), run({u"b", 5000, 0.5, 1, 100, 1, 0.01})};
    EXPECT_EQ(mergedTexts(wide), (std::vector<std::u16string>{u"a", u"b"}));
    // Just under two word spaces (4.8 pt): one space.
    Runs close{run({u"a", 10, 0.5, 0, 100, 12, 0.01}), run({u"b", 15.2, 0.5, 1, 100, 12, 0.01})};
    EXPECT_EQ(mergedTexts(close), (std::vector<std::u16string>{u"a b"}));
}

TEST(QVDocxRunMerging, TheNarrowestSpaceOfTheGroupMeasuresItsGaps) {
    // A formula's minus from a symbol font (no space glyph: half an em
    // guessed), its text after it in a text font (a third of an em), and a
    // quad before the condition ("(2t − 1)  falls"): two text spaces and
    // more part the line, whichever piece came first.
    const float size = 10.9f;
    Runs runs{run({u"\u2212", 308.58, 8.49, 0, 100, size, 5.45}),
              run({u"1)", 319.49, 9.70, 1, 100, size, 3.63}),
              run({u"falls", 340.03, 19.05, 2, 100, size, 3.63})};
    EXPECT_EQ(mergedTexts(runs), (std::vector<std::u16string>{u"\u2212 1)", u"falls"}));
}

TEST(QVDocxRunMerging, PieceCarryingItsOwnSpaceGetsNoSecond) {
    EXPECT_EQ(mergedTexts({run({u"a ", 10, 13, 0}), run({u"b", 25, 10, 1})}),
              std::vector<std::u16string>{u"a b"});
}

TEST(QVDocxRunMerging, UnjoinedMetricEqualRunsStillLowerTheEstimate) {
    // A narrow space width far down the page makes a 2.5 pt gap a plain
    // space rather than part of a wider estimate.
    Runs runs{run({u"a", 10, 10, 0, 100, 12, 8}), run({u"b", 22.5, 10, 1, 100, 12, 8}),
              run({u"c", 10, 10, 2, 500, 12, 2.5})};
    const Runs group = QVDocxPage::_findMergeRunArray(runs);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[1]->runText(), u" b");
}

TEST(QVDocxRunMerging, CondensedTextMeasuresItsGapsAtItsScale) {
    // A timetable at Tz 57 (6 pt): "Hollywood", then "13:10" one condensed
    // word space (0.95 pt) after it. At full width the same gap is no word
    // gap (kerning and rounding leave such gaps inside words).
    for (const float scale : {57.0f, 100.0f}) {
        SCOPED_TRACE(scale);
        const Runs runs{run({u"Hollywood", 10, 25.6, 0, 100, 6, 0.95, scale}),
                        run({u"13:10", 36.55, 10.5, 1, 100, 6, 0.95, scale})};
        EXPECT_EQ(mergedTexts(runs), std::vector<std::u16string>{scale < 100 ? u"Hollywood 13:10"
                                                                              : u"Hollywood13:10"});
    }
}

TEST(QVDocxRunMerging, ALineTightenedByItsAdjustmentsIsCondensed) {
    // Twenty pieces of 12 pt Verdana `width` wide, each drawn `pull` back
    // over the end of the one before (a TJ adjustment), at `pulled` of the
    // 19 joins.
    const struct {
        const char* what;
        double width, pull;
        size_t pulled;
        float scale;
        float expected;
        const char* family = "Verdana";
    } cases[] = {
        // 9.5 pt over 490.5: the reader's glyphs need 500.
        {"a tightened line", 25, 0.5, 19, 100, 98},
        {"a tightened line at Tz 80", 25, 0.5, 19, 80, 78},
        // 33.25 pt over 26.75.
        {"as far as half its width", 3, 1.75, 19, 100, 50},
        {"a line condensed further than that", 25, 1.75, 19, 40, 40},
        // Two kerned pairs, however tight, are the face's own kerning.
        {"kerned pairs", 25, 1.5, 2, 100, 100},
        // Under a hundredth of the line.
        {"loose kerning", 25, 0.2, 19, 100, 100},
        // Farther back than 0.15 em a piece is drawn over the one before.
        {"glyphs drawn over", 25, 2.2, 19, 100, 100},
        // A core family standing in for a face of other widths (TeX's)
        // knows nothing of that face's kerns.
        {"a stand-in's kerns", 25, 0.5, 19, 100, 100, "Times New Roman"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runs runs;
        double x = 10;
        for (uint64_t k = 0; k < 20; ++k) {
            runs.push_back(run({u"abcde", x, c.width, k, 100, 12, 3, c.scale, c.family}));
            x += c.width - (k < c.pulled ? c.pull : 0);
        }
        const Runs group = QVDocxPage::_findMergeRunArray(runs);
        ASSERT_EQ(group.size(), runs.size());
        EXPECT_EQ(QVDocxPage::_mergeRunArray(group)->rProperty().w, c.expected);
    }
}

} // namespace

TEST(QVDocxRunMerging, PiecesDrawnOutOfTheirOrderAlongALineMergeAsTheLineDrawnInOrder) {
    // "AB CD" as letters 10 wide (a word space 3 between "B" and "C"), drawn
    // in the order given; the last case draws a fill (draw index 2) between.
    const double xs[] = {0, 10, 23, 33}; // A B C D
    const char16_t letters[] = {u'A', u'B', u'C', u'D'};
    const struct {
        const char* name;
        std::vector<size_t> order;
        std::vector<uint64_t> drawIndexes;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"in order", {0, 1, 2, 3}, {0, 1, 2, 3}, {u"AB CD"}},
        {"every other letter", {0, 2, 1, 3}, {0, 1, 2, 3}, {u"AB CD"}},
        {"words backwards", {2, 3, 0, 1}, {0, 1, 2, 3}, {u"AB CD"}},
        {"letters backwards", {3, 2, 1, 0}, {0, 1, 2, 3}, {u"AB CD"}},
        // Something else drawn between keeps the pieces' order: the fill
        // may stand over the ones drawn before it.
        {"a fill between", {0, 2, 1, 3}, {0, 1, 3, 4}, {u"A", u"C", u"B", u"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runs runs;
        for (size_t k = 0; k < c.order.size(); ++k) {
            const size_t i = c.order[k];
            runs.push_back(run({std::u16string(1, letters[i]), 100 + xs[i], 10, c.drawIndexes[k]}));
        }
        QVDocxPage::_orderPiecesAlongTheirLine(runs);
        for (size_t k = 1; k < runs.size(); ++k)
            EXPECT_LT(runs[k - 1]->drawIndex(), runs[k]->drawIndex());
        EXPECT_EQ(mergedTexts(runs), c.texts);
    }
    // Two fields on the line, far apart, their letters drawn alternately:
    // each reads in its order; the field begun first comes first.
    Runs fields{run({u"Y", 210, 10, 0}), run({u"O", 110, 10, 1}), run({u"X", 200, 10, 2}),
                run({u"N", 100, 10, 3})};
    QVDocxPage::_orderPiecesAlongTheirLine(fields);
    EXPECT_EQ(mergedTexts(fields), (std::vector<std::u16string>{u"XY", u"NO"}));
    // A piece over another (a copy drawn for a faked bold) keeps its place.
    Runs copies{run({u"B", 110, 10, 0}), run({u"A", 100, 10, 1}), run({u"A", 100.3, 10, 2})};
    QVDocxPage::_orderPiecesAlongTheirLine(copies);
    EXPECT_EQ(copies[2]->ctmInfo().xLeft, 100.3);
    EXPECT_EQ(copies[2]->drawIndex(), 2u);
}
