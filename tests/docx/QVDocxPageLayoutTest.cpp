#include "docx/QVDocxPage.h"
#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxRunPict.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxRunTextBox.h"
#include "docx/QVDocxUtilities.h"

#include "DocxXmlFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using docxfixture::childNames;
using docxfixture::WrittenXml;
using Names = std::vector<std::string>;

namespace {

/// A page filled with text runs as the main-text capture makes them.
/// `text` with its blanks left out.
std::u16string withoutBlanks(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ')
            out += c;
    return out;
}

class PageBuilder {
public:
    explicit PageBuilder(platform::Size size = {612, 792}, bool last = false)
        : page_(nullptr, size, last) {}

    /// A run of `size` points whose glyph box spans top..top+height, baseline
    /// 0.8 of the way down.
    PageBuilder& text(std::u16string s, double x, double top, float size = 10, double height = 10,
                      double width = 0, double baseShare = 0.8) {
        auto run = std::make_shared<QVDocxRunText>();
        QVDocx_RPr r = QVDocxUtilities::defaultRProperty();
        r.sz = size;
        run->setRProperty(r);
        QVPDF_CTMInfo g;
        g.yTop = g.yAscent = top;
        g.yBottom = g.yDescent = top + height;
        g.yBase = top + baseShare * height;
        g.xLeft = x;
        if (width == 0)
            width = 5.0 * static_cast<double>(s.size());
        g.xRight = x + width;
        g.topLeft = {x, top};
        g.bottomLeft = {x, top + height};
        g.fontSize = {size, size};
        run->setCtmInfo(g);
        run->setTextWidth(width);
        run->setSpaceWidth(size / 4.0);
        run->setDrawIndex(next_++);
        run->setRunText(std::move(s));
        page_.allRunTextArray().push_back(run);
        return *this;
    }
    /// A run of `size` points from `left` to `right` on baseline `base`, its
    /// box an em high, three quarters of it above the baseline.
    PageBuilder& on(std::u16string s, double left, double right, float size, double base) {
        return text(std::move(s), left, base - 0.75 * size, size, size, right - left, 0.75);
    }
    /// A piece of a formula as `on` takes it.
    struct Piece {
        const char16_t* text;
        double left, right;
        float size;
        double base;
    };
    PageBuilder& pieces(std::initializer_list<Piece> list) {
        for (const Piece& p : list)
            on(p.text, p.left, p.right, p.size, p.base);
        return *this;
    }
    /// The last run's glyphs scaled from an em of `size` (a font drawn at a
    /// size under the floor of that em: a 4 and a 7 point run both 8).
    PageBuilder& scaledFrom(float size) {
        auto& run = page_.allRunTextArray().back();
        QVPDF_CTMInfo g = run->ctmInfo();
        g.fontSize = {size, size};
        run->setCtmInfo(g);
        return *this;
    }
    /// A glyph TeX's extension font hangs from baseline `base` (its box from
    /// the baseline down), as the capture measures it: its em above the
    /// baseline, its box below.
    PageBuilder& hanging(std::u16string s, double x, double base, float size, double width) {
        text(std::move(s), x, base, size, 0.6 * size, width, 0.0);
        auto& run = page_.allRunTextArray().back();
        QVPDF_CTMInfo g = run->ctmInfo();
        g.yTop = base - size;
        run->setCtmInfo(g);
        return *this;
    }
    QVDocxPage& page() { return page_; }

    /// The texts of the paragraphs that hold text (blank lines left out).
    std::vector<std::u16string> lines() {
        std::vector<std::u16string> out;
        for (std::u16string& t : texts())
            if (!t.empty())
                out.push_back(std::move(t));
        return out;
    }

    /// The paragraphs' texts, blank paragraphs as "".
    std::vector<std::u16string> texts() {
        std::vector<std::u16string> out;
        for (const auto& p : page_.paragraphArray()) {
            std::u16string t;
            for (const auto& r : p->runArray())
                if (auto* text = r->asRunText())
                    t += text->runText();
            out.push_back(t);
        }
        return out;
    }

private:
    QVDocxPage page_;
    uint64_t next_ = 0;
};

TEST(QVDocxPageLayout, SingleColumnKeepsEveryLineWhereItStood) {
    PageBuilder b;
    for (int k = 0; k < 4; ++k)
        b.text(u"line", 72, 50 + 14 * k);
    b.page()._creatParagraphs();
    auto& ps = b.page().paragraphArray();
    ASSERT_EQ(b.texts(), (std::vector<std::u16string>{u"line", u"line", u"line", u"line"}));
    EXPECT_FLOAT_EQ(b.page().sectProperty().pgMar.top, 50);
    // An exact line holds its text at its foot: the 4 pt between two lines
    // belong to the line below them.
    EXPECT_FLOAT_EQ(ps[0]->pProperty().spacing.line, 10);
    EXPECT_FLOAT_EQ(ps[1]->pProperty().spacing.line, 14);
    EXPECT_FLOAT_EQ(ps[2]->pProperty().spacing.line, 14);
    EXPECT_FLOAT_EQ(ps[3]->pProperty().spacing.line, 14);
    for (const auto& p : ps) {
        EXPECT_FLOAT_EQ(p->pProperty().ind.left, 72);
        EXPECT_EQ(p->pProperty().spacing.lineRule, "exact");
    }
    // The sum of the heights from the top margin reaches the last line's bottom.
    float total = b.page().sectProperty().pgMar.top;
    for (const auto& p : ps)
        total += p->pProperty().spacing.line;
    EXPECT_FLOAT_EQ(total, 50 + 14 * 3 + 10);
}

// A font whose ascent and descent exceed the line pitch: each line keeps the
// pitch, where taking its own height pushed every line down by the overlap
// and a page of them spilled onto the next.
TEST(QVDocxPageLayout, LinesSetCloserThanTheirGlyphBoxesKeepTheirPitch) {
    PageBuilder b;
    for (int k = 0; k < 30; ++k)
        b.text(u"a line of body text", 72, 50 + 13.4 * k, 11, 15.1, 100);
    b.page()._creatParagraphs();
    const auto& ps = b.page().paragraphArray();
    ASSERT_EQ(ps.size(), 30u);
    float total = b.page().sectProperty().pgMar.top;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (k > 0) {
            EXPECT_NEAR(ps[k]->pProperty().spacing.line, 13.4, 1e-3) << k;
        }
        total += ps[k]->pProperty().spacing.line;
    }
    // The last line's foot stands where it stood.
    EXPECT_NEAR(total, 50 + 13.4 * 29 + 15.1, 1e-2);
}

// A math symbol font's glyph box runs far below its glyphs ("×" of a
// subset whose descent is almost an em): a line holding one ends at its
// text's foot, where it was set as low as that box reached, a rule drawn
// under its first word crossing that word in print.
TEST(QVDocxPageLayout, ASymbolsDeepBoxDoesNotLowerItsLine) {
    PageBuilder b;
    b.text(u"Define F", 72, 100, 11, 11, 40);
    b.text(u"\u00D7", 115, 100, 11, 20, 8, 8.8 / 20);
    b.text(u"R by", 126, 100, 11, 11, 20);
    b.text(u"the next line", 72, 120, 11, 11, 60);
    b.page()._creatParagraphs();
    const auto& ps = b.page().paragraphArray();
    ASSERT_EQ(b.lines().size(), 2u);
    // The next line stands its pitch below, less at most the little the
    // foot may reach past a plain descent (a third of an em).
    EXPECT_GT(ps.back()->pProperty().spacing.line, 18.5);
    EXPECT_LE(ps.back()->pProperty().spacing.line, 20.0);
}

// The line below one holding such a sign, at an ordinary pitch, is a line
// of its own: measured to the box's foot, it seemed to overlap the line and
// joined it, and the joined line, too long for its exact height, printed
// half cut off.
TEST(QVDocxPageLayout, TheLineBelowASymbolsDeepBoxStaysALineOfItsOwn) {
    PageBuilder b;
    b.text(u"(b) Ist", 122.6, 383.1, 10.9, 9.6, 32, 0.78);
    b.text(u"\u25B3", 159.7, 382.1, 10.9, 19.0, 9.7, 8.5 / 19.0);
    b.text(u"ABC ein beliebiges Dreieck, so liegt der gr\u00f6\u00dfere Winkel", 169.4, 383.1,
           10.9, 9.6, 370, 0.78);
    b.text(u"gegen\u00fcber und umgekehrt.", 142.5, 396.6, 10.9, 9.6, 126, 0.78);
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(), u"gegen\u00fcber und umgekehrt.");
    EXPECT_NEAR(b.page().paragraphArray().back()->pProperty().ind.left, 142.5, 0.1);
}

TEST(QVDocxPageLayout, TextLowOnThePageGetsBlankLinesAbove) {
    PageBuilder b;
    b.text(u"late", 72, 100);
    b.page()._creatParagraphs();
    EXPECT_FLOAT_EQ(b.page().sectProperty().pgMar.top, 72);
    const auto texts = b.texts();
    ASSERT_EQ(texts.size(), 3u); // 28 pt as two blank lines of 14, then the text
    float blank = 0;
    for (size_t k = 0; k + 1 < texts.size(); ++k) {
        EXPECT_EQ(texts[k], u"");
        blank += b.page().paragraphArray()[k]->pProperty().spacing.line;
    }
    EXPECT_FLOAT_EQ(blank, 28);
    EXPECT_EQ(texts.back(), u"late");
    // The blank lines hold the space above; the line itself only its height.
    EXPECT_FLOAT_EQ(b.page().paragraphArray().back()->pProperty().spacing.line, 10);
}

TEST(QVDocxPageLayout, TextReachingAboveThePageGetsNoNegativeMargin) {
    PageBuilder b;
    b.text(u"cut", 72, -20).text(u"below", 72, -6);
    b.page()._creatParagraphs();
    EXPECT_FLOAT_EQ(b.page().sectProperty().pgMar.top, 0);
    EXPECT_EQ(b.texts(), (std::vector<std::u16string>{u"cut", u"below"}));
}

TEST(QVDocxPageLayout, ALineJoinedToTheLineAboveStaysAWordApart) {
    PageBuilder b;
    // The second line ends no lower than the first: it joins its paragraph.
    b.text(u"TRANSPORTATION", 72, 0, 10, 20, 70).text(u"AIRFARE", 72, 10, 10, 10, 35);
    b.page()._creatParagraphs();
    EXPECT_EQ(b.texts(), (std::vector<std::u16string>{u"TRANSPORTATION AIRFARE"}));
}

TEST(QVDocxPageLayout, APieceDrawnNextBackOverTheWordBeforeItContinuesIt) {
    // TeX sets the "/" of "1/n" (an OCR layer its "·") in another font, drawn
    // next and kerned 1.7 pt back over the glyph before: one word. A caption
    // drawn later that runs 1 pt into the text before it is a word apart.
    PageBuilder b;
    b.text(u"207.", 72, 50, 10, 10, 20).text(u"\u00B731", 90.3, 50, 10.5, 10, 15);
    b.text(u"als", 72, 80, 9, 10, 20).text(u"x", 72, 200).text(u"(b)", 91, 80, 9.5, 10, 20);
    b.page()._creatParagraphs();
    std::vector<std::u16string> lines = b.lines();
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"207.\u00B731", u"als (b)", u"x"}));
}

TEST(QVDocxPageLayout, APageNumberAfterLeaderDotsStandsAtATabStop) {
    // The number a word space after a contents line's dots stands at its
    // place, where a space set it wherever the reader's dots ended.
    PageBuilder b;
    b.text(u"Kompaktheit . . . . . . . .", 72, 50, 10, 10, 150).text(u"14", 225, 50, 10.5);
    b.page()._creatParagraphs();
    const auto& p = *b.page().paragraphArray().back();
    EXPECT_EQ(b.texts().back(), u"Kompaktheit . . . . . . . .\t14");
    ASSERT_EQ(p.tabs().tab.size(), 1u);
    EXPECT_NEAR(p.tabs().tab[0].pos, 225, 0.5); // the number's place on the page
}

TEST(QVDocxPageLayout, PiecesOfOneLineJoinWithSpacesForTheirGap) {
    PageBuilder b;
    b.text(u"Total", 72, 50).text(u"42", 300, 50);
    b.page()._creatParagraphs();
    const auto texts = b.texts();
    ASSERT_EQ(texts.size(), 1u);
    // 203 pt apart: the number stands at a tab stop at its place, where 67
    // spaces put it wherever a reader's space width took it.
    EXPECT_EQ(texts[0], u"Total\t42");
    const QVDocx_Tabs& tabs = b.page().paragraphArray()[0]->tabs();
    ASSERT_EQ(tabs.tab.size(), 1u);
    EXPECT_FLOAT_EQ(tabs.tab[0].pos, 300);
}

// A cell set in a narrow face reaches past the next cell's tab stop when a
// reader sets it in the standard face: the reader then moves the tab to the
// stop after, and the rest of the row one cell right. Such a cell is
// condensed to end before the stop; one that fits is left as it is.
TEST(QVDocxPageLayout, ACellWiderInTheReadersFaceIsCondensedToItsTabStop) {
    struct Case {
        const char16_t* cell;
        double pdfWidth, nextX;
        bool condensed;
    } cases[] = {
        {u"Standard Variable Rate", 80, 160, true}, // 93.3 pt in Times 10
        {u"Standard Variable Rate", 80, 190, false},
        {u"Total", 22, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell, c.cell + std::char_traits<char16_t>::length(c.cell)) +
                     " to " + std::to_string(c.nextX));
        PageBuilder b;
        b.text(c.cell, 72, 50, 10, 10, c.pdfWidth).text(u"5.37%", c.nextX, 50, 10, 10, 25);
        b.page()._creatParagraphs();
        const auto& ps = b.page().paragraphArray();
        ASSERT_EQ(ps.size(), 1u);
        ASSERT_EQ(ps[0]->tabs().tab.size(), 1u);
        const auto& runs = ps[0]->runArray();
        ASSERT_EQ(runs.size(), 2u);
        const float first = runs[0]->rProperty().w, second = runs[1]->rProperty().w;
        EXPECT_EQ(second, 100);
        if (c.condensed) {
            EXPECT_LT(first, 100);
            EXPECT_GE(first, 60);
            // Condensed, the cell ends before the stop in Times' widths.
            EXPECT_LT(93.3 * first / 100 + 72, c.nextX);
        } else {
            EXPECT_EQ(first, 100);
        }
    }
}

// A cell condensed on the page (Tz 70) is set by a reader at that scale:
// measured so, it fits before the next stop and keeps its scale, and one
// that does not is condensed from its scale.
TEST(QVDocxPageLayout, ACondensedCellIsMeasuredAtItsScale) {
    // 93.3 pt in Times 10, 65.3 at 70 %; the second PDF's face is narrower.
    const struct {
        double pdfWidth, nextX;
    } cases[] = {{65.3, 160}, {55, 135}};
    for (const auto& [pdfWidth, nextX] : cases) {
        SCOPED_TRACE(nextX);
        PageBuilder b;
        b.text(u"Standard Variable Rate", 72, 50, 10, 10, pdfWidth)
            .text(u"5.37%", nextX, 50, 10, 10, 25);
        for (const auto& run : b.page().allRunTextArray()) {
            QVDocx_RPr r = run->rProperty();
            r.w = 70;
            run->setRProperty(r);
        }
        b.page()._creatParagraphs();
        const auto& ps = b.page().paragraphArray();
        ASSERT_EQ(ps.size(), 1u);
        const auto& runs = ps[0]->runArray();
        ASSERT_EQ(runs.size(), 2u);
        const float scale = runs[0]->rProperty().w;
        if (nextX > 150) {
            EXPECT_EQ(scale, 70);
        } else {
            EXPECT_LT(scale, 70);
            EXPECT_LT(93.3 * scale / 100 + 72, nextX);
        }
        EXPECT_EQ(runs[1]->rProperty().w, 70);
    }
}

// A line set wider by the reader's face than the room left to the page's
// edge wraps onto a line of its own: it is condensed to end there.
TEST(QVDocxPageLayout, ALineWiderInTheReadersFaceIsCondensedToThePagesEdge) {
    struct Case {
        double x;
        bool condensed;
    } cases[] = {{530, true}, {72, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PageBuilder b;
        b.text(u"Standard Variable Rate", c.x, 50, 10, 10, 80);
        b.page()._creatParagraphs();
        const auto& ps = b.page().paragraphArray();
        ASSERT_EQ(ps.size(), 1u);
        const auto& runs = ps[0]->runArray();
        ASSERT_EQ(runs.size(), 1u);
        const float scale = runs[0]->rProperty().w;
        if (c.condensed) {
            EXPECT_GE(scale, 60);
            EXPECT_LT(93.3 * scale / 100 + c.x, 612);
        } else {
            EXPECT_EQ(scale, 100);
        }
    }
}

// A matrix's first row close under the line of its big brackets stands
// among them: joined after them, it went to tab stops past their end.
TEST(QVDocxPageLayout, ARowAmongTheBracketsAboveItIsALineOfItsOwn) {
    PageBuilder b;
    b.on(u"\u27E8", 214.0, 222.7, 11, 81.7);
    b.on(u"(", 222.7, 232.3, 11, 78.4);
    b.on(u")", 243.3, 252.8, 11, 78.4);
    b.on(u"(", 259.5, 269.0, 11, 78.4);
    b.on(u")", 280.0, 289.5, 11, 78.4);
    b.on(u"\u27E9", 289.5, 298.2, 11, 81.7);
    b.on(u"x", 232.3, 238.5, 11, 86.8);
    b.on(u"y", 269.0, 275.2, 11, 86.8);
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find(u'x'), std::u16string::npos);
    EXPECT_NE(lines[1].find(u'x'), std::u16string::npos);
    EXPECT_NE(lines[1].find(u'y'), std::u16string::npos);
}

// A big sum's glyph hangs from its baseline; the reader's stands on it. On
// a line of its own with its limit, the sum is lowered to where its glyph
// stood (it printed a glyph high, over the line above); beside the text it
// hangs over it stands on that text's baseline as it is.
TEST(QVDocxPageLayout, ASignHangingFromItsBaselineIsLoweredToItsGlyph) {
    struct Case {
        double textBase; // 0: no text on the sign's line
        double lowered;
    } cases[] = {{0, 5.0}, {147.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textBase);
        PageBuilder b;
        b.text(u"\u2211", 143.9, 139.4, 11, 11, 11.5, 0.0); // box from its baseline down
        b.on(u"n", 155.4, 160.5, 8, 142.65);
        if (c.textBase > 0)
            b.on(u"x = ", 110.0, 140.9, 11, c.textBase).on(u"y", 172.0, 178.0, 11, c.textBase);
        b.page()._creatParagraphs();
        double position = -1;
        for (const auto& p : b.page().paragraphArray())
            for (const auto& r : p->runArray())
                if (auto* t = r->asRunText(); t && t->runText() == u"\u2211")
                    position = t->rProperty().position;
        EXPECT_NEAR(position, -c.lowered, 0.01);
    }
}

// A footnote mark raised after a table cell's text stands nearer the line
// of a paragraph beside the table, above it; it is the cell's. Its size and
// the cell's are told apart by their points: a 4 and a 7 point font drawn
// from one scaled em measure alike by that em.
TEST(QVDocxPageLayout, AMarkRaisedAfterACellsTextStaysWithIt) {
    PageBuilder b;
    b.on(u"given and may not include all fees and charges.", 9.9, 396.3, 7, 529.5).scaledFrom(8);
    b.on(u"^", 525.0, 527.4, 4, 532.4).scaledFrom(8);
    b.on(u"Equity Unlock Loan for Seniors", 432.3, 525.0, 7, 534.7).scaledFrom(8);
    b.on(u"Comparison rates for variable loans", 9.9, 416.0, 7, 536.2).scaledFrom(8);
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    const auto holding = [&](const std::u16string& word) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::u16string& l) {
            return l.find(word) != std::u16string::npos;
        });
    };
    ASSERT_NE(holding(u"^"), lines.end());
    EXPECT_EQ(holding(u"^"), holding(u"Seniors"));
    EXPECT_NE(holding(u"^"), holding(u"given"));
}

TEST(QVDocxPageLayout, SmallLineCloseBelowBecomesSubscript) {
    PageBuilder b;
    // A size-8 line whose bottom is 2.4 below the bottom of a size-20 line.
    b.text(u"H", 72, 50, 20, 20, 5, 0.7).text(u"2", 77, 64.4, 8, 8);
    b.page()._creatParagraphs();
    ASSERT_EQ(b.texts(), (std::vector<std::u16string>{u"H2"}));
    const auto& runs = b.page().paragraphArray()[0]->runArray();
    const QVDocx_RPr& sub = runs.back()->rProperty();
    EXPECT_EQ(sub.scrpit, 2);
    EXPECT_FLOAT_EQ(sub.sz, 20);
}

// TeX sets an accent as a glyph of its own over its letter (\tilde{a} on the
// letter's baseline, \hat{H} raised over a capital) and the slash of "not
// equal" as a mark of no advance drawn before its "=": each joins the glyph
// under it as a combining mark after it, where the raised accent stood
// before its letter as a script and the slash crossed the blank before the
// "=". An accent over nothing stays a sign of its own, and a mark drawn after
// its letter stays after it.
TEST(QVDocxPageLayout, AccentsAndOverlayMarksJoinTheGlyphUnderThem) {
    PageBuilder b;
    b.text(u"Sei ", 72, 50, 10, 10, 20)
        .text(u"\u02DC", 93, 50, 10, 10, 5)
        .text(u"a in ", 92.68, 50, 10, 10, 25)
        .text(u"\u02C6", 115.9, 47, 10, 10, 5)
        .text(u"H", 115.36, 50, 10, 10, 5)
        .text(u"x", 72, 80, 10, 10, 5)
        .text(u"\u0338", 82, 80, 10, 10, 0.001) // no advance
        .text(u"=", 82, 80, 10, 10, 6)
        .text(u"y", 94, 80, 10, 10, 5)
        .text(u"approx", 72, 110, 10, 10, 30)
        .text(u"\u02DC", 112, 110, 10, 10, 5)
        .text(u"5", 122, 110, 10, 10, 5)
        .text(u"Aviac", 72, 140, 10, 10, 25)
        .text(u"\u00B8", 92.5, 140, 10, 10, 4)
        .text(u"cafe", 72, 170, 10, 10, 20)
        .text(u"\u0301", 92, 170, 10, 10, 0.001)
        .text(u"noir", 92, 170, 10, 10, 20)
        // An accent skewed to the end of an italic letter, an index after it.
        .text(u"\u02DC", 74, 189.2, 10.9, 12, 5.5, 10.9 / 12)
        .text(u"b", 72, 192.1, 10.9, 12, 4.7, 10.9 / 12)
        .text(u"0", 76.7, 195.7, 8, 9, 4.2, 8.0 / 9)
        .text(u" = 1", 81, 192.1, 10.9, 12, 20, 10.9 / 12)
        // A wide accent over a letter and its index, an exponent under its end.
        .text(u"\u02DC", 74, 217.1, 10.9, 12, 15.8, 10.9 / 12)
        .text(u"F", 72, 222.1, 10.9, 12, 7, 10.9 / 12)
        .text(u"j", 79, 228.3, 8, 9, 3.4, 8.0 / 9)
        .text(u"\u22121", 80.5, 220.4, 8, 9, 10.8, 8.0 / 9)
        .text(u" in", 93, 222.1, 10.9, 12, 10, 10.9 / 12)
        // A negation slash drawn before its "=", where the letter before ends.
        .text(u"A\u2229B", 72, 250, 8, 8, 18.4)
        .text(u"\u0338", 90.8, 250, 8, 8, 0.001)
        .text(u"=", 90.8, 250, 8, 8, 6.6)
        .text(u"\u2205", 97.4, 250, 8, 8, 4.2);
    b.page()._creatParagraphs();
    std::vector<std::u16string> lines = b.lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], u"A\u2229B\u2260\u2205");
    EXPECT_NE(lines[0].find(u"\u00E3 in"), std::u16string::npos); // ã
    EXPECT_NE(lines[0].find(u"\u0124"), std::u16string::npos); // Ĥ
    EXPECT_EQ(lines[0].find(u"\u02C6"), std::u16string::npos);
    EXPECT_NE(lines[1].find(u"\u2260"), std::u16string::npos); // ≠
    EXPECT_EQ(lines[1].find(u"\u0338="), std::u16string::npos);
    EXPECT_NE(lines[2].find(u"\u02DC"), std::u16string::npos);
    EXPECT_EQ(lines[3], u"Avia\u00E7"); // a cedilla under its letter: ç
    // A mark of no advance drawn after its letter already follows it.
    EXPECT_EQ(lines[4], u"cafe\u0301noir");
    EXPECT_EQ(lines[5].substr(0, 3), u"b\u03030");
    EXPECT_EQ(lines[6].substr(0, 2), u"F\u0303");
    EXPECT_EQ(lines[6].find(u"\u2212\u0303"), std::u16string::npos);
}

// An accent joins a glyph only where it stands over it: a grave drawn just
// before a figure, touching or overlapping its first digit, or drawn where a
// word ends, stays the sign it is, in its place.
TEST(QVDocxPageLayout, AnAccentBesideAGlyphOrOverAFigureStaysASign) {
    PageBuilder b;
    b.on(u"`", 72, 80, 24, 100)
        .on(u"67,845", 80, 146.7, 24, 100) // touching
        .on(u"`", 72, 80, 24, 140)
        .on(u"67,845", 77.6, 144.3, 24, 140) // 2.4 pt over the 6
        .on(u"`", 72, 80, 24, 180)
        .on(u"6", 74, 87.3, 24, 180) // over the 6 itself
        .on(u"code", 72, 120, 24, 220)
        .on(u"`", 120, 128, 24, 220); // where the word ends
    b.page()._creatParagraphs();
    const std::vector<std::u16string> lines = b.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], u"`67,845");
    EXPECT_EQ(lines[1], u"`67,845");
    EXPECT_EQ(lines[2].find(u'\u0300'), std::u16string::npos);
    EXPECT_NE(lines[2].find(u'`'), std::u16string::npos);
    EXPECT_EQ(lines[3], u"code`");
}

/// Every run's script position and size, paragraph by paragraph.
std::vector<std::vector<std::pair<int32_t, float>>> scriptsOf(QVDocxPage& page) {
    std::vector<std::vector<std::pair<int32_t, float>>> out;
    for (const auto& p : page.paragraphArray()) {
        out.emplace_back();
        for (const auto& r : p->runArray())
            if (r->asRunText())
                out.back().push_back({r->rProperty().scrpit, r->rProperty().sz});
    }
    return out;
}

// A line close above or below another is shrunk into it as a script only when
// it is a short piece beside that line; a whole line is a paragraph of its own
// at its own size.
TEST(QVDocxPageLayout, OnlyAShortPieceBesideALineBecomesItsScript) {
    using Scripts = std::vector<std::vector<std::pair<int32_t, float>>>;
    struct Case {
        const char* what;
        std::function<void(PageBuilder&)> fill;
        std::vector<std::u16string> texts;
        Scripts scripts;
    };
    const Case cases[] = {
        {"a 9 pt line with its baseline 5 pt under a 12 pt heading's",
         [](PageBuilder& b) {
             b.text(u"A heading", 72, 100, 12, 15, 60);
             b.text(u"and a whole line of smaller text", 72, 108, 9, 11.25, 160);
         },
         {u"A heading", u"and a whole line of smaller text"},
         {{{0, 12.f}}, {{0, 9.f}}}},
        {"a small line just above a larger one",
         [](PageBuilder& b) {
             b.text(u"Public meeting held on the 20th of June", 72, 100, 9, 11.25, 190);
             b.text(u"MINUTES", 72, 103, 12, 15, 60);
         },
         {u"Public meeting held on the 20th of June", u"MINUTES"},
         {{{0, 9.f}}, {{0, 12.f}}}},
        {"a true x squared raised 7.6 pt: a superscript of its line",
         [](PageBuilder& b) {
             b.text(u"x", 72, 50, 20, 20, 5);
             b.text(u"2", 77, 52, 8, 8, 5);
             b.text(u"+1", 82, 50, 20, 20, 10);
         },
         {u"x2+1"},
         {{{0, 20.f}, {1, 20.f}, {0, 20.f}}}},
        {"a short note in the margin, 6.4 pt under the baseline of the line it stands beside",
         [](PageBuilder& b) {
             b.text(u"Body text of the page", 72, 50, 12, 15, 150);
             b.text(u"note", 48, 62, 8, 8, 16);
         },
         {u"note", u"Body text of the page"},
         {{{0, 8.f}}, {{0, 12.f}}}},
        // Scripts stand where they stood in their row, not after its end,
        // and the blank put in the gap a script fills goes after it (a tab
        // to the next cell's stop) or away.
        {"HCO3- with its charge drawn first, raised over the row, and its subscripts lowered",
         [](PageBuilder& b) {
             b.text(u"Total HCO", 72, 100, 10, 12.5, 45);
             b.text(u"3", 117, 107.8, 6, 8.6, 3, 0.643);
             b.text(u"\u2013", 120.2, 101, 6, 8.6, 3.5, 0.659);
             b.text(u"/PCO", 123.7, 100, 10, 12.5, 20);
             b.text(u"2", 143.7, 107.8, 6, 8.6, 3, 0.643);
             b.text(u"mmol", 200, 100, 10, 12.5, 25);
         },
         {u"Total HCO3\u2013/PCO2\tmmol"},
         {{{0, 10.f}, {0, 6.f}, {0, 6.f}, {0, 10.f}, {0, 6.f}, {0, 10.f}}}},
        {"subscripts spread along their row: each a short piece",
         [](PageBuilder& b) {
             b.text(u"Total HCO", 72, 100, 10, 12.5, 45);
             b.text(u"3", 117, 107.8, 6, 8.6, 3, 0.643);
             b.text(u"\u2013", 120.2, 101, 6, 8.6, 3.5, 0.659);
             b.text(u" and its partial pressure PCO", 123.7, 100, 10, 12.5, 120);
             b.text(u"2", 243.7, 107.8, 6, 8.6, 3, 0.643);
             b.text(u"mmol", 300, 100, 10, 12.5, 25);
         },
         {u"Total HCO3\u2013 and its partial pressure PCO2\tmmol"},
         {{{0, 10.f}, {0, 6.f}, {0, 6.f}, {0, 10.f}, {0, 6.f}, {0, 10.f}}}},
        {"superscripts read before their base line",
         [](PageBuilder& b) {
             b.text(u"a", 72, 100, 10, 12.5, 10);
             b.text(u"2", 82, 98, 7, 11, 4, 0.55);
             b.text(u"+b", 86, 100, 10, 12.5, 10);
             b.text(u"2", 96, 98, 7, 11, 4, 0.55);
             b.text(u"=c", 100, 100, 10, 12.5, 10);
         },
         {u"a2+b2=c"},
         {{{0, 10.f}, {1, 10.f}, {0, 10.f}, {1, 10.f}, {0, 10.f}}}},
        // Lines set closer than their glyph boxes are high, centred, with
        // spaces drawn at the margin between them: read top to bottom, the
        // spaces leave no paragraph.
        {"a title block of centred lines",
         [](PageBuilder& b) {
             b.text(u"COMMITTEE", 227, 123.6, 12, 17.1, 157, 0.78);
             b.text(u" ", 70.8, 139, 11, 16.4, 3.3, 0.78);
             b.text(u"MINUTES", 259, 153, 12, 17.1, 93, 0.78);
             b.text(u"Public meeting held on the 20th of June", 125, 167.6, 12, 17.1, 361, 0.78);
             b.text(u" ", 70.8, 182.3, 11, 15.8, 3.1, 0.78);
             b.text(u"Present", 70.8, 196, 12, 17.1, 59, 0.78);
         },
         {u"COMMITTEE", u"MINUTES", u"Public meeting held on the 20th of June", u"Present"},
         {{{0, 12.f}}, {{0, 12.f}}, {{0, 12.f}}, {{0, 12.f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageBuilder b;
        c.fill(b);
        b.page()._creatParagraphs();
        std::vector<std::u16string> texts;
        Scripts scripts;
        const Scripts all = scriptsOf(b.page());
        const auto allTexts = b.texts();
        for (size_t k = 0; k < allTexts.size(); ++k)
            if (!allTexts[k].empty()) {
                texts.push_back(allTexts[k]);
                scripts.push_back(all[k]);
            }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(scripts, c.scripts);
    }
}

TEST(QVDocxPageLayout, TwoColumnsUnderAHeading) {
    PageBuilder b;
    b.text(u"Heading across the page", 72, 50, 14, 14, 400);
    // Glyph boxes taller than the leading: the lines overlap into one band,
    // 6 pt below the heading.
    for (int k = 0; k < 3; ++k)
        b.text(u"left", 72, 70 + 12 * k, 10, 14);
    for (int k = 0; k < 3; ++k)
        b.text(u"right", 330, 70 + 12 * k, 10, 14);
    b.page()._creatParagraphs();
    const auto texts = b.texts();
    // Reading order: heading, then the left column, then the right one.
    std::vector<std::u16string> words;
    for (const auto& t : texts)
        if (!t.empty())
            words.push_back(t);
    ASSERT_EQ(words, (std::vector<std::u16string>{u"Heading across the page", u"left", u"left",
                                                  u"left", u"right", u"right", u"right"}));
    const auto& ps = b.page().paragraphArray();
    const QVDocxParagraph* firstRight = nullptr;
    const QVDocxParagraph* firstLeft = nullptr;
    const QVDocxParagraph* heading = nullptr;
    for (const auto& p : ps) {
        if (heading && !firstLeft && p->lastRunText())
            firstLeft = p.get();
        if (!heading && p->lastRunText())
            heading = p.get();
        if (p->lastRunText() && p->lastRunText()->runText() == u"right") {
            firstRight = p.get();
            break;
        }
    }
    ASSERT_TRUE(firstRight && firstLeft && heading);
    EXPECT_TRUE(firstRight->breakColumn());
    // Both columns start 6 pt below the heading: their first lines are alike.
    EXPECT_FLOAT_EQ(firstLeft->pProperty().spacing.line, 20);
    EXPECT_FLOAT_EQ(firstRight->pProperty().spacing.line, 20);
    EXPECT_FLOAT_EQ(firstRight->pProperty().ind.left, 0); // from its column's edge
    const QVDocx_Cols& cols = firstRight->sectProperty().cols;
    ASSERT_EQ(cols.num, 2);
    EXPECT_FLOAT_EQ(cols.equalWidth, 0);
    ASSERT_EQ(cols.col.size(), 2u);
    EXPECT_FLOAT_EQ(cols.col[0].w, 330);
    EXPECT_FLOAT_EQ(cols.col[1].w, 282);
    // The heading's single-column band ends its section before the columns.
    EXPECT_EQ(heading->sectProperty().write, 1);
    EXPECT_EQ(heading->sectProperty().cols.num, 1);
    EXPECT_EQ(ps.back()->sectProperty().write, 1);
}

// A list whose labels stand a tab from their items, its lines close enough
// to make one band: the labels are no column of their own (the document
// read every label before the first item), each stands at the head of its
// item's line with the item at a tab stop. Labels beside a column of text
// that is no list (a column of words) are a column all the same.
// A display formula's fractions at full size: the numerators a row above the
// main row, the denominators a row below, each in the main row's gaps. The
// three rows are three lines, top to bottom, each whole and as far below the
// one before as its baseline: read left to right, the main row was cut into
// a line at every fraction, the formula three times its height, and a row of
// denominators read after the main row's last part, on its baseline.
TEST(QVDocxPageLayout, AFormulasStackedRowsStayWholeLines) {
    for (const bool boxBelow : {false, true}) {
        SCOPED_TRACE(boxBelow ? "main row's box runs far below" : "plain boxes");
        PageBuilder b;
        // Drawn as TeX draws it: each fraction's pieces where they come.
        const double mainHeight = boxBelow ? 18 : 11;
        const double mainShare = 8.8 / mainHeight;
        b.text(u"y =", 100, 100, 11, mainHeight, 15, mainShare);
        b.text(u"a cos", 120, 100, 11, mainHeight, 25, mainShare);
        b.text(u"t", 147, 92.6, 11, 11, 4);
        b.text(u"r", 147, 107.5, 11, 11, 4);
        b.text(u", b sin", 153, 100, 11, mainHeight, 30, mainShare);
        b.text(u"t", 185, 92.6, 11, 11, 4);
        b.text(u"r", 185, 107.5, 11, 11, 4);
        b.text(u"for x", 195, 100, 11, mainHeight, 25, mainShare);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], u"t\tt");
        EXPECT_EQ(lines[1], u"y = a cos\t, b sin\tfor x");
        EXPECT_EQ(lines[2], u"r\tr");
        const auto& ps = b.page().paragraphArray();
        if (!boxBelow) {
            EXPECT_NEAR(ps[ps.size() - 2]->pProperty().spacing.line, 7.4, 0.05);
            EXPECT_NEAR(ps.back()->pProperty().spacing.line, 7.5, 0.05);
        } else {
            // Boxes overlapping: the denominators still a readable line
            // lower, not on the main row.
            EXPECT_GT(ps.back()->pProperty().spacing.line, 5.0);
        }
    }
}

// TeX builds a long arrow from "=" pieces each about half an em over the one
// before and its head over the last: one sign, not words ("= = = =⇒").
// Letters drawn as far over each other stay words of their own.
TEST(QVDocxPageLayout, PiecesOfALongArrowAreOneSign) {
    const struct {
        std::vector<std::u16string> pieces;
        const char16_t* text;
    } cases[] = {
        {{u"=", u"=", u"=", u"=", u"\u21D2"}, u"====\u21D2 then"},
        {{u"\u2212", u"\u2212", u"\u2192"}, u"\u2212\u2212\u2192 then"},
        {{u"ab", u"cd", u"ef"}, u"ab cd ef then"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pieces.front().begin(), c.pieces.front().end()));
        PageBuilder b;
        double x = 100;
        for (const auto& piece : c.pieces) {
            b.text(piece, x, 100, 11, 11, 8.5);
            x += 5.0;
        }
        b.text(u"then", x - 5.0 + 8.5 + 3.5, 100, 11, 11, 20);
        b.page()._creatParagraphs();
        ASSERT_EQ(b.lines().size(), 1u);
        EXPECT_EQ(b.lines().front(), c.text);
    }
}

// A sum in running text: its sign hangs from a baseline above the line's
// and its limits stand after it, the upper a little higher than an exponent.
// The line stays whole, each limit raised or lowered from the line's text:
// cut at the upper limit, the line became three, and the limits were
// measured from the sign's baseline.
TEST(QVDocxPageLayout, ASumsLimitsInRunningTextStayOnTheirLine) {
    PageBuilder b;
    b.text(u"1 \u2212", 100, 100, 11, 11, 14);
    b.text(u"\u2211", 116, 101, 11, 15, 11, 0);
    b.text(u"n", 128, 97.3, 8, 8, 4);
    b.text(u"k=1", 128, 105.6, 8, 8, 12);
    b.text(u"x", 141, 100, 11, 11, 6);
    b.text(u"for all", 150, 100, 11, 11, 30);
    b.page()._creatParagraphs();
    ASSERT_EQ(b.lines().size(), 1u);
    std::map<std::u16string, float> raised;
    for (const auto& r : b.page().paragraphArray().back()->runArray())
        if (auto* t = r->asRunText()) {
            std::u16string text = t->runText();
            while (!text.empty() && text.back() == u' ')
                text.pop_back();
            raised[text] = t->rProperty().position;
        }
    EXPECT_NEAR(raised[u"n"], 5.1, 0.05);
    EXPECT_NEAR(raised[u"k=1"], -3.2, 0.05);
}

// A big parenthesis hangs from a baseline above the text it encloses and
// is drawn first: it stands on that text's line, not alone on a line above.
TEST(QVDocxPageLayout, ABigParenthesisDrawnFirstStandsOnItsTextsLine) {
    PageBuilder b;
    b.text(u"(", 100, 90, 11, 11, 6, 0);
    b.text(u"a + b", 106, 97, 11, 11, 30);
    b.text(u")", 136, 90, 11, 11, 6, 0);
    b.text(u"next line", 100, 140, 11, 11, 40);
    b.page()._creatParagraphs();
    EXPECT_EQ(b.lines(), (std::vector<std::u16string>{u"(a + b)", u"next line"}));
}

// A matrix between big parentheses: its columns stand apart like columns of
// text, but it reads row by row, each row's entries at tab stops (the
// parentheses, hung from above its first row, on a line of their own). As
// section columns, each column's rows fell out of line with the other's and
// with the formula's own line.
TEST(QVDocxPageLayout, AMatrixReadsRowByRow) {
    PageBuilder b;
    b.text(u"M =", 80, 104, 11, 11, 15);
    b.text(u"(", 100, 90, 11, 40, 6, 0);
    b.text(u")", 185, 90, 11, 40, 6, 0);
    for (int k = 0; k < 3; ++k) {
        const double top = 92 + 12.0 * k;
        const std::u16string n(1, static_cast<char16_t>(u'1' + k));
        b.text(u"a" + n, 110, top, 11, 11, 10);
        b.text(u"b" + n, 170, top, 11, 11, 10);
    }
    b.page()._creatParagraphs();
    EXPECT_EQ(b.lines(), (std::vector<std::u16string>{u"(\t)", u"a1\tb1", u"M =\ta2\tb2", u"a3\tb3"}));
}

TEST(QVDocxPageLayout, ListLabelsStayWithTheirItems) {
    const struct {
        const char* what;
        std::vector<std::u16string> labels;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"numbers", {u"1.", u"2.", u"3."},
         {u"1.\tFirst item", u"2.\tSecond item", u"3.\tThird item"}},
        {"bullets and letters", {u"\u2022", u"a)", u"(iv)"},
         {u"\u2022\tFirst item", u"a)\tSecond item", u"(iv)\tThird item"}},
        {"words", {u"Alpha", u"Beta", u"Gamma"},
         {u"Alpha", u"Beta", u"Gamma", u"First item", u"Second item", u"Third item"}},
    };
    const std::u16string items[] = {u"First item", u"Second item", u"Third item"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageBuilder b;
        for (size_t k = 0; k < 3; ++k) {
            b.text(c.labels[k], 72, 70 + 12.0 * static_cast<double>(k), 10, 14);
            b.text(items[k], 120, 70 + 12.0 * static_cast<double>(k), 10, 14);
        }
        b.page()._creatParagraphs();
        EXPECT_EQ(b.lines(), c.lines);
    }
}

// Parts of one line that do not merge (not drawn one after the other) join
// with the nearest count of spaces for their gap, at least one: a single
// space for every gap put the words after a wide gap that much too far left.
// A part starting a rounding error before the end of the one before
// continues its word.
TEST(QVDocxPageLayout, PartsOfALineJoinWithSpacesForTheirGap) {
    const struct {
        double gap;
        const char16_t* spaces; // space width 2.5 (10 pt font)
    } cases[] = {{1.5, u" "}, {2.5, u" "}, {4.0, u" "}, {5.0, u" "}, {5.1, u"\t"}, {7.0, u"\t"},
                 {-0.01, u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        PageBuilder b;
        // A line far below, drawn in between, keeps the two from merging.
        b.text(u"Name", 72, 50, 10, 10, 20);
        b.text(u"Below", 72, 300, 10, 10, 25);
        b.text(u"Value", 92 + c.gap, 50, 10, 10, 25);
        b.page()._creatParagraphs();
        EXPECT_EQ(b.texts().front(), u"Name" + std::u16string(c.spaces) + u"Value");
    }
}

// A justified line drawn word by word stretches every word space alike,
// past two spaces: they stay spaces. Cells of a row, or sentences a column
// gutter apart, keep their tab stops. Space width 2.5, 10 pt.
TEST(QVDocxPageLayout, StretchedWordSpacesOfAJustifiedLineStaySpaces) {
    const struct {
        const char* what;
        std::vector<std::u16string> parts;
        std::vector<double> gaps; // before each part after the first
        const char16_t* text;
    } cases[] = {
        {"justified prose", {u"shift", u"work", u"that", u"includes", u"night", u"work."},
         {6.0, 6.1, 5.9, 6.0, 6.2}, u"shift work that includes night work."},
        {"a part holding a few spaces of its own",
         {u"Research", u"limitations – As", u"a", u"field", u"study,", u"this"},
         {5.7, 5.7, 5.7, 5.8, 5.6}, u"Research limitations – As a field study, this"},
        {"two gaps only: cells", {u"Site", u"Ammonium", u"Area"}, {6.0, 6.0},
         u"Site\tAmmonium\tArea"},
        {"gaps of a row, unlike", {u"North", u"region", u"total", u"spring"}, {6.0, 14.0, 25.0},
         u"North\tregion\ttotal\tspring"},
        {"gaps past an em and a half", {u"Name", u"Street", u"Town", u"Phone"}, {16.0, 16.0, 16.0},
         u"Name\tStreet\tTown\tPhone"},
        {"numbers", {u"12", u"345", u"6", u"78"}, {6.0, 6.0, 6.0}, u"12\t345\t6\t78"},
        {"sentences across a gutter",
         {u"augue eu neque.", u"Pellentesque habitant morbi", u"cursus pulvinar lectus.",
          u"Donec et mi."},
         {9.0, 10.0, 9.5}, u"augue eu neque.\tPellentesque habitant morbi\tcursus pulvinar "
                           u"lectus.\tDonec et mi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageBuilder b;
        double x = 72;
        for (size_t k = 0; k < c.parts.size(); ++k) {
            if (k > 0)
                x += c.gaps[k - 1];
            const double w = 5.0 * static_cast<double>(c.parts[k].size());
            b.text(c.parts[k], x, 50, 10, 10, w);
            x += w;
            // A line far below, drawn in between, keeps the parts from merging.
            b.text(u"Below", 72, 300 + 20.0 * static_cast<double>(k), 10, 10, 25);
        }
        b.page()._creatParagraphs();
        EXPECT_EQ(b.texts().front(), std::u16string(c.text));
        // A stretched space is a run of its own, widened to its gap: the
        // gap less the reader's space (Times New Roman, 2.5 pt at 10 pt).
        if (std::u16string(c.text) == u"shift work that includes night work.") {
            std::vector<double> widened;
            for (const auto& r : b.page().paragraphArray().front()->runArray())
                if (const auto* t = r->asRunText(); t && t->runText() == u" ")
                    widened.push_back(t->rProperty().spacing);
            ASSERT_EQ(widened.size(), c.gaps.size());
            for (size_t k = 0; k < widened.size(); ++k)
                EXPECT_NEAR(widened[k], c.gaps[k] - 2.5, 0.01);
        }
    }
}

// A table's cells padded with blanks, each drawn over the blanks of the one
// before (a report generator's fixed-width fields): the blanks are padding,
// and each cell after a gap wider than two spaces stands at its tab stop.
TEST(QVDocxPageLayout, CellsDrawnOverTheBlanksOfTheCellBeforeStandAtTheirPlaces) {
    PageBuilder b;
    b.text(u"06/22/2015" + std::u16string(20, u' '), 72, 50, 10, 10, 100);
    b.text(u"03/25/2016" + std::u16string(20, u' '), 130, 50, 10, 10, 100);
    b.text(u"07/01/2015", 210, 50, 10, 10, 50);
    b.text(u"Below", 72, 300, 10, 10, 25);
    b.page()._creatParagraphs();
    EXPECT_EQ(b.texts().front(), u"06/22/2015\t03/25/2016\t07/01/2015");
}

// Rows of two cells, each band a single line (and not of the same columns
// as the row before it), are rows, not columns: the right cell stands at a
// tab stop at its place, in the page's one section. As columns, each row was
// a section of its own, and a right cell without a column break stood below
// the left one.
// Columns of body text whose lines leave a gap across the page now and then
// (a paragraph's space in one column, footnotes at another pitch in the next)
// stay columns across a line or two standing between two gaps, even when
// that line starts a paragraph indented: laid out as a row of its own, it
// read the columns across.
TEST(QVDocxPageLayout, ALineBetweenGapsAcrossColumnsStaysInItsColumn) {
    PageBuilder b;
    std::vector<std::u16string> left, right;
    auto line = [&](int k, double top, double rightX) {
        left.push_back(u"L" + std::u16string(1, char16_t(u'a' + k)));
        right.push_back(u"R" + std::u16string(1, char16_t(u'a' + k)));
        b.text(left.back(), 72, top, 10, 14, 150);
        b.text(right.back(), rightX, top, 10, 14, 150);
    };
    int k = 0;
    for (int n = 0; n < 6; ++n)
        line(k++, 100 + 12 * n, 330);
    line(k++, 180, 340); // between two gaps; the right one indented
    for (int n = 0; n < 6; ++n)
        line(k++, 200 + 12 * n, 330);
    b.page()._creatParagraphs();
    std::vector<std::u16string> words = b.lines();
    std::vector<std::u16string> expected = left;
    expected.insert(expected.end(), right.begin(), right.end());
    EXPECT_EQ(words, expected);
    int breaks = 0;
    for (const auto& p : b.page().paragraphArray()) {
        breaks += p->breakColumn() ? 1 : 0;
        if (p->lastRunText()) {
            EXPECT_EQ(p->sectProperty().cols.num, 2);
        }
    }
    EXPECT_EQ(breaks, 1);
}

// A table's row of cells centred beside a cell of two lines: the centred
// cells stand a little below that cell's first line and above its second.
// Each line keeps its own place; joined to the line before, the centred cells
// read after the last cell, and that cell's second line a space after them.
TEST(QVDocxPageLayout, CellsBesideATallerCellAreNoContinuationOfItsLines) {
    PageBuilder b;
    b.text(u"Council and staff", 600, 100, 10, 14, 120);
    b.text(u"Set an annual budget", 100, 106.7, 10, 14, 150);
    b.text(u"2022", 400, 106.7, 10, 14, 30);
    b.text(u"and public works", 600, 113.4, 10, 14, 100);
    b.page()._creatParagraphs();
    std::vector<std::u16string> words = b.lines();
    EXPECT_EQ(words, (std::vector<std::u16string>{u"Council and staff",
                                                  u"Set an annual budget\t2022",
                                                  u"and public works"}));
}

// A cell set a little lower than the cells beside it, in the gap between
// them: it takes its place in the row at a tab stop of its own, not the
// row's end.
TEST(QVDocxPageLayout, ACellInTheGapOfARowStandsInItsPlace) {
    PageBuilder b;
    b.text(u"Excretion", 72, 100, 10, 14, 50);
    b.text(u"defect of production", 300, 100, 10, 14, 100);
    b.text(u"Renal failure", 180, 106, 10, 14, 60);
    b.page()._creatParagraphs();
    std::vector<std::u16string> words;
    const QVDocxParagraph* row = nullptr;
    for (size_t k = 0; k < b.texts().size(); ++k)
        if (!b.texts()[k].empty()) {
            words.push_back(b.texts()[k]);
            row = b.page().paragraphArray()[k].get();
        }
    ASSERT_EQ(words,
              (std::vector<std::u16string>{u"Excretion\tRenal failure\tdefect of production"}));
    std::vector<float> stops;
    for (const QVDocx_Tab& t : row->tabs().tab)
        stops.push_back(t.pos);
    EXPECT_EQ(stops, (std::vector<float>{180, 300}));
}

// A table row whose last cell ends in "NH" with its index "4" under the
// baseline and its charge "+" over it, the charge drawn highest: the row's
// line is measured from its text, not from the charge, so the index stays in
// the row (it fell into the next line, with the cell set between the two
// rows, and the cell then read after the row's end), and the cell between
// the rows stands in the row's gap at its place.
TEST(QVDocxPageLayout, AScriptDrawnHighestKeepsItsRowTogether) {
    PageBuilder b;
    b.text(u"hyper-kaliémique (type 4) par ", 379.87, 615.68, 9, 11.17, 94.4)
        .text(u"Excrétion rénale ", 157.16, 628.13, 9, 11.17, 64.2)
        .text(u"+", 471.17, 628.38, 5.7, 7.03, 2.33, 0.737)
        .text(u"défaut de production de NH", 379.87, 627.67, 9, 11.13, 88.67)
        .text(u"4", 468.54, 634.38, 5.7, 7.03, 2.33, 0.735)
        .text(u"•", 231.9, 636.64, 8, 7.41, 3.64, 0.797)
        .text(u" Insuffisance rénale", 235.53, 633.68, 9, 11.12, 63.2)
        .text(u"d’acide diminuée", 155.76, 639.13, 9, 11.17, 64.77)
        .text(u"(hypoaldostéronime) ;", 379.87, 639.68, 9, 11.17, 70.9);
    b.page()._creatParagraphs();
    std::vector<std::u16string> lines = b.lines();
    EXPECT_EQ(lines, (std::vector<std::u16string>{
                         u"hyper-kaliémique (type 4) par ",
                         u"Excrétion rénale\t• Insuffisance rénale\tdéfaut de production de NH4+",
                         u"d’acide diminuée\t(hypoaldostéronime) ;"}));
}

// The scripts of a line, and a sign TeX hangs from a baseline above the
// line (a big union, a radical), stand between it and the line above, nearer
// their own: they stay on their line, and the line above stays whole.
TEST(QVDocxPageLayout, ScriptsAndHangingSignsStayWithTheLineBelowThem) {
    struct Case {
        const char* what;
        std::function<void(PageBuilder&)> fill;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"an exponent and a big union of the second of two lines",
         [](PageBuilder& b) {
             b.text(u"p : Y \u2192 X covering, X, Y path-connected, p onto", 90, 595, 10.9f, 11,
                    440, 0.75);
             b.text(u"Neighbourhood U with p", 90, 608.6f, 10.9f, 10.9, 112, 0.75);
             b.text(u"\u22121", 202.4, 606.8, 7.97f, 8, 11, 0.7525);
             b.text(u"(U) =", 213.7, 608.6, 10.9f, 10.9, 27, 0.75);
             b.text(u"\u22C3", 245.4, 608.2, 10.9f, 6.9, 10.9, 0.0565);
             b.text(u"V", 256.3, 608.6, 10.9f, 10.9, 6.3, 0.75);
             b.text(u"j", 262.6, 612.9, 7.97f, 7.1, 3.5, 0.776);
         },
         {u"p : Y \u2192 X covering, X, Y path-connected, p onto",
          u"Neighbourhood U with p\u22121(U) = \u22C3Vj"}},
        {"a radical hanging between a heading and its line, with the line's exponent",
         [](PageBuilder& b) {
             b.text(u"Example 23", 90, 166, 10.9f, 9.6, 55, 0.784);
             b.text(u"f : R \u2192 R, x \u21A6 x", 110, 178.9, 10.9f, 10.9, 91.6, 0.75);
             b.text(u"3", 201.6, 177.1, 7.97f, 8, 4.2, 0.7525);
             b.text(u"is no diffeomorphism, with g(x) :=", 209.3, 178.9, 10.9f, 10.9, 311, 0.75);
             b.text(u"\u221A", 523.8, 170.8, 10.9f, 18.9, 9.1, 0.4455);
             b.text(u"3", 526.2, 179.3, 5.978f, 5.3, 3.7, 0.775);
             b.text(u"x", 532.9, 178.9, 10.9f, 10.9, 6.2, 0.75);
         },
         {u"Example 23",
          u"f : R \u2192 R, x \u21A6 x3 is no diffeomorphism, with g(x) := \u221A 3 x"}},
        // A big brace hangs 9 pt over its line, and a tall bar is two pieces,
        // one under the other: read as one bar, not "\u2223 \u2223".
        {"big braces and a tall bar of two pieces around a set",
         [](PageBuilder& b) {
             b.text(u"6) V =", 122.2, 58.9, 10.9f, 10.9, 38, 0.75);
             b.text(u"{", 162.9, 57.8, 10.9f, 7, 5, 0.064);
             b.text(u"(x, y) \u2208 R", 171.7, 58.9, 10.9f, 10.9, 46.5, 0.75);
             b.text(u"2", 218.2, 57.1, 7.97f, 8, 4.2, 0.7525);
             b.text(u"\u2223", 226.0, 57.4, 10.9f, 7, 3, 0.059);
             b.text(u"\u2223", 226.0, 63.9, 10.9f, 7, 3, 0.066);
             b.text(u"x \u00B7 y = 0", 232.6, 58.9, 10.9f, 10.9, 40, 0.75);
             b.text(u"}", 274.9, 57.8, 10.9f, 7, 8.8, 0.064);
             b.text(u"is no manifold.", 284.9, 59.6, 10.9f, 9.6, 70, 0.78);
         },
         {u"6) V = { (x, y) \u2208 R2 \u2223 x \u00B7 y = 0 } is no manifold."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageBuilder b;
        c.fill(b);
        b.page()._creatParagraphs();
        EXPECT_EQ(b.lines(), c.lines);
    }
}

// Scripts standing close to their line's baseline are part of the line;
// written in their own size, each is raised or lowered by its place (a
// reader set "p" and its exponent "-1" side by side on the baseline). Text
// of the line's size a little off it keeps the baseline.
TEST(QVDocxPageLayout, ScriptsWithinALineAreRaisedOrLoweredByTheirPlace) {
    PageBuilder b;
    b.text(u"so that p", 72, 100, 10, 12.5, 40);   // baseline 110
    b.text(u"\u22121", 112, 100, 7, 7.5, 6);        // baseline 106: 4 pt up
    b.text(u"(U) = V", 118, 100, 10, 12.5, 30);
    b.text(u"j", 148, 104.6, 7, 8.5, 3);            // baseline 111.4: 1.4 pt down
    b.text(u" and so on", 151, 101.5, 10, 12.5, 45); // baseline 111.5, full size
    b.page()._creatParagraphs();
    ASSERT_EQ(b.lines(), (std::vector<std::u16string>{u"so that p\u22121(U) = Vj and so on"}));
    std::vector<std::pair<std::u16string, float>> raised;
    for (const auto& p : b.page().paragraphArray())
        for (const auto& r : p->runArray())
            if (auto* t = r->asRunText(); t && !t->runText().empty())
                raised.emplace_back(t->runText(), t->rProperty().position);
    const std::vector<std::pair<std::u16string, float>> expected = {
        {u"so that p", 0.f}, {u"\u22121", 4.f}, {u"(U) = V", 0.f}, {u"j", -1.4f},
        {u" and so on", 0.f}};
    ASSERT_EQ(raised.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(raised[k].first, expected[k].first);
        EXPECT_NEAR(raised[k].second, expected[k].second, 0.01) << k;
    }

    // A form's 9-point label before its 11-point value, 1.9 pt higher, and a
    // small note far from any larger run: text of their own, not scripts.
    PageBuilder form;
    form.text(u"Special Needs: ", 24, 166, 9, 10, 73);   // baseline 174
    form.text(u"None", 97, 166.4, 11, 12, 25);          // baseline 176
    form.text(u"note", 400, 168, 6, 7.5, 15);           // baseline 174
    form.page()._creatParagraphs();
    for (const auto& p : form.page().paragraphArray()) {
        for (const auto& r : p->runArray()) {
            if (auto* t = r->asRunText()) {
                EXPECT_EQ(t->rProperty().position, 0.f)
                    << std::string(t->runText().begin(), t->runText().end());
            }
        }
    }
}

TEST(QVDocxPageLayout, RowsOfOneLineStandAtTabStopsInOneSection) {
    PageBuilder b;
    b.text(u"Heading across the page", 72, 50, 14, 14, 400);
    const double right[] = {330, 400, 330, 400};
    // Each column drawn whole, as typesetters do.
    for (int k = 0; k < 4; ++k)
        b.text(u"left words", 72, 90 + 14 * k, 10, 10);
    for (int k = 0; k < 4; ++k)
        b.text(u"right words", right[k], 90 + 14 * k, 10, 10);
    b.page()._creatParagraphs();
    int rows = 0;
    const auto& ps = b.page().paragraphArray();
    for (size_t k = 0; k < ps.size(); ++k) {
        const QVDocxParagraph& p = *ps[k];
        EXPECT_FALSE(p.breakColumn());
        EXPECT_EQ(p.sectProperty().cols.num, 1);
        EXPECT_EQ(p.sectProperty().write, k + 1 == ps.size() ? 1 : 0);
        const QVDocxRunText* t = p.lastRunText();
        if (!t || t->runText().find(u"right") == std::u16string::npos)
            continue;
        EXPECT_EQ(b.texts()[k], u"left words\tright words");
        ASSERT_EQ(p.tabs().tab.size(), 1u);
        EXPECT_EQ(p.tabs().tab[0].val, "left");
        EXPECT_FLOAT_EQ(p.tabs().tab[0].pos, right[rows]);
        ++rows;
    }
    EXPECT_EQ(rows, 4);
}

// A band of four columns: each column must hold its widest line as a reader
// prints it; when one cannot (a long last cell reaching past the page's
// edge), the band is one column whose rows put each cell at a tab stop at
// its place, instead of columns too narrow for their text that wrap it a few
// letters a line down many pages. A column a few points short takes them
// from the next column's start, whose text then stands that much right:
// a band of body columns at tab stops printed its lines interleaved and
// spilled a page. Columns of a few lines each (a table's cells) are not
// moved: they stay at tab stops in their places.
TEST(QVDocxPageLayout, ColumnsThatCannotHoldTheirLinesBecomeRowsAtTabStops) {
    const struct {
        std::u16string third;
        double thirdWidth, lastWidth;
        int rows;
        bool tabbed;
        double lastStart;
    } cases[] = {
        {u"cell", 40, 60, 2, false, 450},
        // Ends 20 pt before the last column's text, but a reader prints 13 W
        // of Helvetica 122.72 pt wide and needs 122.72 * 1.02 + 2 from 330:
        // 7.17 pt past it.
        {u"WWWWWWWWWWWWW", 100, 60, 5, false, 457.1744},
        // The same, two lines a column: rows of a table, not moved.
        {u"WWWWWWWWWWWWW", 100, 60, 2, true, 0},
        // 14 W of Helvetica print 132 pt wide: 16.8 pt past it, more than the
        // shift allowed.
        {u"WWWWWWWWWWWWWW", 100, 60, 5, true, 0},
        {u"cell", 40, 200, 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thirdWidth);
        SCOPED_TRACE(c.lastWidth);
        SCOPED_TRACE(c.rows);
        PageBuilder b;
        const double x[] = {72, 200, 330, 450};
        // Rows whose glyph boxes overlap: one band of four columns, drawn
        // column by column.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < c.rows; ++row)
                b.text(col == 3 ? u"amount" : col == 2 ? c.third : u"cell", x[col],
                       100 + 12 * row, 10, 14,
                       col == 3 ? c.lastWidth : col == 2 ? c.thirdWidth : 40);
        b.page()._creatParagraphs();
        std::vector<std::u16string> words = b.lines();
        const auto& ps = b.page().paragraphArray();
        if (c.tabbed) {
            const std::u16string row = u"cell\tcell\t" + c.third + u"\tamount";
            EXPECT_EQ(words, std::vector<std::u16string>(size_t(c.rows), row));
            for (const auto& p : ps) {
                EXPECT_EQ(p->sectProperty().cols.num, 1);
                EXPECT_FALSE(p->breakColumn());
                if (!p->lastRunText())
                    continue;
                ASSERT_EQ(p->tabs().tab.size(), 3u);
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(p->tabs().tab[k].pos, x[k + 1]);
            }
        } else {
            std::vector<std::u16string> expected;
            for (const std::u16string& w : {std::u16string(u"cell"), std::u16string(u"cell"), c.third,
                                            std::u16string(u"amount")})
                expected.insert(expected.end(), size_t(c.rows), w);
            EXPECT_EQ(words, expected);
            const QVDocx_Cols& cols = ps.back()->sectProperty().cols;
            ASSERT_EQ(cols.num, 4);
            ASSERT_EQ(cols.col.size(), 4u);
            EXPECT_FLOAT_EQ(cols.col[0].w, 200);
            EXPECT_FLOAT_EQ(cols.col[1].w, 130);
            EXPECT_NEAR(cols.col[2].w, c.lastStart - 330, 0.01);
            EXPECT_NEAR(cols.col[3].w, 612 - c.lastStart, 0.01);
        }
    }
}

// A section ends only where the columns change: one-column bands run on in
// one section, and so do bands with the same columns, whose columns run on
// through both; a band of other columns starts a section of its own.
TEST(QVDocxPageLayout, ASectionEndsOnlyWhereTheColumnsChange) {
    PageBuilder b;
    // Two one-column bands, 30 pt apart.
    b.text(u"first", 72, 50).text(u"second", 72, 90);
    // Two bands of the same two columns (lines 12 apart, 14 high), 30 pt apart.
    for (double top : {130.0, 190.0}) {
        for (int k = 0; k < 2; ++k)
            b.text(u"left", 72, top + 12 * k, 10, 14);
        for (int k = 0; k < 2; ++k)
            b.text(u"right", 330, top + 12 * k, 10, 14);
    }
    // A band of other columns.
    for (int k = 0; k < 2; ++k)
        b.text(u"west", 72, 250 + 12 * k, 10, 14);
    for (int k = 0; k < 2; ++k)
        b.text(u"east", 400, 250 + 12 * k, 10, 14);
    b.page()._creatParagraphs();
    std::vector<std::pair<std::u16string, int32_t>> sectionEnds;
    std::vector<std::u16string> order;
    int breaks = 0;
    // A section's end, by the last text in it (blank lines after a text may
    // carry the end).
    for (const auto& p : b.page().paragraphArray()) {
        if (const QVDocxRunText* t = p->lastRunText())
            order.push_back(t->runText());
        breaks += p->breakColumn();
        if (p->sectProperty().write)
            sectionEnds.push_back({order.back(), p->sectProperty().cols.num});
    }
    // The right column runs on through both bands: one break before it.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"first", u"second", u"left", u"left", u"left",
                                                  u"left", u"right", u"right", u"right", u"right",
                                                  u"west", u"west", u"east", u"east"}));
    EXPECT_EQ(breaks, 2);
    ASSERT_EQ(sectionEnds.size(), 3u);
    EXPECT_EQ(sectionEnds[0], (std::pair<std::u16string, int32_t>{u"second", 1}));
    EXPECT_EQ(sectionEnds[1], (std::pair<std::u16string, int32_t>{u"right", 2}));
    EXPECT_EQ(sectionEnds[2], (std::pair<std::u16string, int32_t>{u"east", 2}));
}

// A reader starts the section after a band of columns below the band's
// tallest column. The line after the band is measured from there: measured
// from the last column's foot, a first column reaching lower (a cell of two
// lines beside rows of one) was counted twice and the line stood lower.
TEST(QVDocxPageLayout, TheLineAfterColumnsIsMeasuredFromTheTallestColumn) {
    PageBuilder b;
    b.text(u"heading", 72, 50);
    for (int k = 0; k < 4; ++k) // the tallest column: its foot at 152
        b.text(u"left", 72, 100 + 14 * k);
    for (int k = 0; k < 3; ++k) // its foot at 150
        b.text(u"right", 330, 100 + 20 * k);
    b.text(u"after", 72, 160);
    b.page()._creatParagraphs();
    const auto& ps = b.page().paragraphArray();
    const QVDocxParagraph* after = nullptr;
    int32_t columns = 0;
    for (const auto& p : ps) {
        if (p->sectProperty().write)
            columns = std::max(columns, p->sectProperty().cols.num);
        if (const QVDocxRunText* t = p->lastRunText(); t && t->runText() == u"after")
            after = p.get();
    }
    ASSERT_EQ(columns, 2); // the band is a section of two columns
    ASSERT_NE(after, nullptr);
    // Its foot at 170, 18 below the tallest column's (20 from the last one's).
    EXPECT_FLOAT_EQ(after->pProperty().spacing.line, 18);
}

// A chapter's numeral many times the size of a contents list beside it,
// on the baseline of one of its lines, reaching over the lines above or
// below: it stands in a text box of its own at its place, and every line of
// the list keeps its pitch. In the flow, the numeral's line was as tall as
// the numeral and the lines after it a few points each, which a reader
// printed over each other. Guards: the list alone, an 18 pt heading on a
// line of its own, and a big sign of a formula (text of its formula) stay
// in the flow.
TEST(QVDocxPageLayout, ATallNumeralBesideAListStandsInATextBoxOfItsOwn) {
    struct Case {
        double numeral; // 0: none
        float size;
        int at;
        const char16_t* tall = u"17";
    };
    std::vector<Case> cases;
    for (double numeral : {24.0, 36.0, 44.0, 60.0})
        for (float size : {9.0f, 10.0f, 12.0f})
            for (int at : {0, 5, 11})
                cases.push_back({numeral, size, at});
    cases.push_back({0, 10, 5});              // the list alone
    cases.push_back({18, 10, 5, u"Methods"}); // a heading beside no line
    cases.push_back({24, 10, 5, u"\u2211"});  // a formula's sign
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.numeral << " pt beside " << c.size << " pt, line " << c.at + 1);
        PageBuilder b;
        const double pitch = 1.2 * c.size, top = 100;
        const auto baseOf = [&](int k) { return top + pitch * k + 0.76 * 0.9 * c.size; };
        std::vector<std::u16string> titles;
        for (int k = 0; k < 12; ++k) {
            titles.push_back(u"Title of section " +
                             std::u16string(1, static_cast<char16_t>(u'A' + k)));
            b.text(titles.back(), 160, top + pitch * k, c.size, 0.9 * c.size, 150, 0.76);
        }
        const bool heading = std::u16string(c.tall) == u"Methods";
        if (heading) {
            // A line of its own, 30 pt below the list.
            b.text(c.tall, 72, top + pitch * 12 + 30, 18, 0.9 * 18, 80, 0.76);
        } else if (c.numeral > 0) {
            const double height = 0.925 * c.numeral;
            b.text(c.tall, 76, baseOf(c.at) - 0.776 * height, static_cast<float>(c.numeral), height,
                   1.1 * c.numeral, 0.776);
        }
        b.page()._creatParagraphs();
        // Beside the list's first line, the smallest numerals reach over
        // none of the others: in the flow or out of it, they print right.
        const auto& boxes = b.page().runTextBoxArray();
        const bool lifted = !boxes.empty();
        const bool reaches = c.numeral >= 24 && !heading && std::u16string(c.tall) == u"17";
        ASSERT_LE(boxes.size(), 1u);
        if (!reaches) {
            ASSERT_FALSE(lifted);
        } else if (c.at > 0) {
            ASSERT_TRUE(lifted);
        }
        std::vector<std::u16string> flow = titles;
        if (heading)
            flow.push_back(c.tall);
        if (lifted) {
            const auto* box = dynamic_cast<const QVDocxRunTextBox*>(boxes.front().get());
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->paragraphArray().size(), 1u);
            const QVDocxRunText* t = box->paragraphArray().front()->lastRunText();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->runText(), u"17");
            const platform::Rect r = box->displayRect();
            EXPECT_NEAR(r.origin.x, 76, 1e-6);
            EXPECT_NEAR(r.origin.y, baseOf(c.at) - 0.776 * 0.925 * c.numeral, 1e-6);
            EXPECT_NEAR(r.size.height, 0.925 * c.numeral, 1e-6);
            EXPECT_GE(r.size.width, 1.1 * c.numeral);
        } else if (c.numeral > 0 && !heading) {
            // The numeral or sign stays on its line, read with it.
            flow[static_cast<size_t>(c.at)] =
                c.tall + std::u16string(u" ") + flow[static_cast<size_t>(c.at)];
        }
        // (Read without the blanks and tabs that part the line's pieces.)
        const auto bare = [](const std::u16string& t) {
            std::u16string out;
            for (char16_t ch : withoutBlanks(t))
                if (ch != u'\t')
                    out += ch;
            return out;
        };
        std::vector<std::u16string> lines;
        for (const auto& t : b.lines())
            lines.push_back(bare(t));
        std::vector<std::u16string> expected;
        for (const auto& t : flow)
            expected.push_back(bare(t));
        EXPECT_EQ(lines, expected);
        // No line of the list is lower than it needs nor above where it
        // stood, nor lower by more than a tall line in the flow put it; out of
        // the flow, the numeral leaves every line its pitch.
        double foot = b.page().sectProperty().pgMar.top;
        size_t k = 0;
        for (const auto& p : b.page().paragraphArray()) {
            foot += p->pProperty().spacing.line;
            if (!p->lastRunText() || k >= 12)
                continue;
            const double source = top + pitch * static_cast<double>(k) + 0.9 * c.size;
            EXPECT_GE(foot, source - 1e-3) << k;
            EXPECT_LE(foot, source + (lifted || c.numeral == 0 ? 1e-2 : 0.5 * c.numeral)) << k;
            if (k > 0) {
                EXPECT_GE(p->pProperty().spacing.line, 0.9 * c.size - 1e-3) << k;
                if (lifted || c.numeral == 0) {
                    EXPECT_NEAR(p->pProperty().spacing.line, pitch, 1e-3) << k;
                }
            }
            ++k;
        }
        EXPECT_EQ(k, 12u);
    }
}

// A display formula whose lower limits reach into the box of the body line
// after it: that line takes at least what its text needs (it took the few
// points left below the limits, and a reader printed the limits over it),
// the body lines after it keep their pitch, and the space before the next
// paragraph takes back what the line took more.
TEST(QVDocxPageLayout, ALineUnderADisplaysLimitsKeepsItsHeightAndTheLinesAfterTheirPitch) {
    for (double drop : {1.0, 3.0, 5.0}) {
        SCOPED_TRACE(drop);
        PageBuilder b;
        const double box = 11, pitch = 12; // body text of 10 pt
        double top = 100;
        for (int k = 0; k < 3; ++k, top += pitch)
            b.text(u"body text before the display", 72, top, 10, box, 150, 0.78);
        // The display: limits over, the row with its brackets and sums, limits under.
        b.text(u"n", 218, top + 4, 7, 7.7, 4, 0.78);
        b.text(u"[", 200, top + 8, 24, 26, 8, 0.8);
        b.text(u"\u2211", 215, top + 10, 18, 20, 14, 0.75);
        b.text(u"a x", 240, top + 19, 10, box, 15, 0.78);
        const double afterTop = top + 8 + 26 + 6;
        b.text(u"k=1", 214, afterTop + drop - 7.7, 7, 7.7, 12, 0.78);
        std::vector<double> feet;
        for (int k = 0; k < 6; ++k) {
            const double t = afterTop + pitch * k + (k >= 4 ? 8.0 : 0.0); // a paragraph at k = 4
            b.text(u"body text after the display", 72, t, 10, box, 150, 0.78);
            feet.push_back(t + box);
        }
        b.page()._creatParagraphs();
        EXPECT_TRUE(b.page().runTextBoxArray().empty());
        const auto& ps = b.page().paragraphArray();
        double flow = b.page().sectProperty().pgMar.top;
        size_t body = 0;
        for (const auto& p : ps) {
            flow += p->pProperty().spacing.line;
            const QVDocxRunText* t = p->lastRunText();
            if (!t || t->runText() != u"body text after the display")
                continue;
            const double line = p->pProperty().spacing.line;
            EXPECT_GE(line, 9.0 - 1e-3) << body; // what 10 pt text needs
            if (body == 1 || body == 2 || body == 3 || body == 5) {
                EXPECT_NEAR(line, pitch, 1e-3) << body;
            }
            // Never above where it stood; back in place after the paragraph's space.
            EXPECT_GE(flow, feet[body] - 1e-3) << body;
            if (body >= 4) {
                EXPECT_NEAR(flow, feet[body], 1e-2) << body;
            }
            ++body;
        }
        EXPECT_EQ(body, 6u);
    }
}

// A line set over the one before keeps a share of its height and so ends
// below its own foot; the gap before the next line takes that back, so the
// lines after stand where they stood instead of all that much lower.
TEST(QVDocxPageLayout, AGapTakesBackTheHeightAnOverlappingLineKept) {
    PageBuilder b;
    // A tall line (foot at 110) and small print whose box reaches 1.2 below it.
    b.text(u"Tall heading", 72, 80, 20, 30, 150);
    b.text(u"small print that runs on well past the heading above it", 72, 105.2, 6, 6, 300);
    b.text(u"third line after a gap", 72, 140);                   // foot at 150
    b.page()._creatParagraphs();
    double flow = b.page().sectProperty().pgMar.top;
    bool overlapped = false;
    for (const auto& p : b.page().paragraphArray()) {
        flow += p->pProperty().spacing.line;
        const QVDocxRunText* t = p->lastRunText();
        if (t && t->runText() == u"small print that runs on well past the heading above it")
            overlapped = p->pProperty().spacing.line > 1.5f; // kept apart by more than the 1.2
        if (t && t->runText() == u"third line after a gap")
            break;
    }
    EXPECT_TRUE(overlapped);
    EXPECT_NEAR(flow, 150, 0.01); // the third line ends at its own foot
}

TEST(QVDocxPageLayout, ClosingSpacesDoNotBridgeAGutter) {
    // Lines end 7 pt left of the next column with their closing space (2.5
    // wide at size 10) and 9.5 pt without it: two columns, not one read across.
    PageBuilder b;
    // Drawn column by column, as typeset pages are.
    for (int k = 0; k < 3; ++k)
        b.text(u"left ", 72, 70 + 12 * k, 10, 14, 200);
    for (int k = 0; k < 3; ++k)
        b.text(u"right", 279, 70 + 12 * k, 10, 14, 200);
    b.page()._creatParagraphs();
    std::vector<std::u16string> words = b.lines();
    EXPECT_EQ(words, (std::vector<std::u16string>{u"left ", u"left ", u"left ", u"right", u"right",
                                                  u"right"}));
    EXPECT_EQ(b.page().paragraphArray().back()->sectProperty().cols.num, 2);
}

TEST(QVDocxPageLayout, ColumnsTooNarrowOrTooManyAreJoined) {
    PageBuilder narrow;
    // The second column would start 30 pt from the page's edge.
    narrow.text(u"a", 10, 100).text(u"b", 30, 100);
    narrow.text(u"a", 10, 114).text(u"b", 30, 114);
    narrow.page()._creatParagraphs();
    for (const auto& p : narrow.page().paragraphArray())
        EXPECT_EQ(p->sectProperty().cols.num, 1);

    PageBuilder many({3000, 200});
    for (int k = 0; k < 50; ++k)
        many.text(u"x", 10 + 50.0 * k, 100, 10, 10, 5);
    for (int k = 0; k < 50; ++k)
        many.text(u"y", 10 + 50.0 * k, 120, 10, 10, 5);
    many.page()._creatParagraphs();
    for (const auto& p : many.page().paragraphArray())
        EXPECT_LE(p->sectProperty().cols.num, 45);
}

TEST(QVDocxPageLayout, AColumnOfBlanksAloneIsNoColumnOfItsOwn) {
    // A form's two columns of check boxes, each box drawn, then a blank,
    // then its label: the blanks stood as columns of their own, which took
    // no paragraph and so no column break, and the right labels' first line
    // went into the narrow room of the blanks before them.
    PageBuilder b;
    for (int k = 0; k < 6; ++k) {
        const double top = 100 + 11.5 * k;
        b.text(u" ", 38.2, top, 9, 9, 2.5);
        b.text(u"Left label " + std::u16string(1, char16_t(u'A' + k)), 48.0, top, 9, 9, 120);
        b.text(u" ", 338.2, top, 9, 9, 2.5);
        b.text(u"Right label " + std::u16string(1, char16_t(u'A' + k)), 349.2, top, 9, 9, 150);
    }
    b.page()._creatParagraphs();
    int breaks = 0;
    std::u16string afterBreak;
    for (const auto& p : b.page().paragraphArray()) {
        EXPECT_EQ(p->sectProperty().cols.num, 2);
        if (p->breakColumn()) {
            ++breaks;
            for (const auto& r : p->runArray())
                if (auto* t = r->asRunText())
                    afterBreak += t->runText();
        }
    }
    EXPECT_EQ(breaks, 1);
    EXPECT_NE(afterBreak.find(u"Right label A"), std::u16string::npos);
}

TEST(QVDocxPageEnd, EmptyPagesWriteOneParagraphAndTheSectionsBreakPages) {
    const struct {
        int64_t index;
        bool last;
        bool paragraphSection;
        const char* paragraphType; // "" for no w:type
        bool bodySection;
    } cases[] = {
        {1, false, true, "continuous", false},
        {2, false, true, "", false},
        {2, true, false, "", true},
    };
    for (const auto& c : cases) {
        WrittenXml xml([&](XMLFileWriter& w) {
            QVDocxPage page(&w, {400, 500}, c.last);
            page.begainWritePage(c.index);
            page.endWritePage(c.index);
        });
        const pugi::xml_node body = xml.root();
        ASSERT_EQ(body.select_nodes("w:p").size(), 1u) << c.index;
        const pugi::xml_node sect = body.child("w:p").child("w:pPr").child("w:sectPr");
        EXPECT_EQ(bool(sect), c.paragraphSection) << c.index;
        if (sect) {
            EXPECT_STREQ(sect.child("w:type").attribute("w:val").value(), c.paragraphType);
            EXPECT_STREQ(sect.child("w:pgSz").attribute("w:w").value(), "8000");
            EXPECT_STREQ(sect.child("w:docGrid").attribute("w:linePitch").value(), "312");
        }
        EXPECT_EQ(bool(body.child("w:sectPr")), c.bodySection) << c.index;
        if (c.bodySection) {
            EXPECT_FALSE(body.child("w:sectPr").child("w:type"));
        }
        EXPECT_STREQ(body.child("w:p").child("w:r").child("w:t").text().get(), " ");
    }
}

TEST(QVDocxPageEnd, FloatingRunsGoToTheFirstParagraphInFrontUnlessTextIsPaintedOver) {
    class Pict : public QVDocxRunPict {
    public:
        explicit Pict(platform::Rect r) : rect_(r) {}
        platform::Rect displayRect() const override { return rect_; }

    private:
        platform::Rect rect_;
    };
    PageBuilder b;
    auto under = std::make_shared<Pict>(platform::Rect{{60, 40}, {100, 30}});
    under->setDrawIndex(0);
    under->setPictZIndex(-251657498);
    b.page().runImageArray().push_back(under);
    b.text(u"over", 72, 50); // draw index 0 too: the next test draws later
    b.page().allRunTextArray().back()->setDrawIndex(1);
    auto after = std::make_shared<Pict>(platform::Rect{{60, 40}, {100, 30}});
    after->setDrawIndex(2);
    after->setPictZIndex(-251657497);
    b.page().runImageArray().push_back(after);
    b.page().endWritePage(1);
    EXPECT_EQ(under->pictZIndex(), -251657498); // text painted over it: behind
    EXPECT_EQ(after->pictZIndex(), 3815);       // nothing over it: in front
    const auto& runs = b.page().paragraphArray().front()->runArray();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1], under);
    EXPECT_EQ(runs[2], after);
}

} // namespace

// A label set over an arrow ("=====⇒" with a reference over it) is drawn
// before the arrow, smaller and higher than its line.
TEST(QVDocxPageLayout, ALabelOverAnArrowLeavesItsLineWhole) {
    PageBuilder b;
    // The formula's variables are italic, its signs upright: runs of their own.
    const auto italic = [&b]() {
        auto& run = *b.page().allRunTextArray().back();
        QVDocx_RPr r = run.rProperty();
        r.i = 1;
        run.setRProperty(r);
    };
    // Words and signs of the line at their places, box 153..164, baseline 161.2.
    const struct {
        const char16_t* text;
        double left, right;
        bool variable;
    } line[] = {{u"c) Ist", 122.8, 149.7, false}, {u"Z(y)", 153.3, 175.7, true},
                {u"\u2229", 178.2, 185.4, false},   {u"Z(x)", 187.9, 210.8, true},
                {u"\u2260 \u2205", 213.8, 230.8, false}};
    for (const auto& w : line) {
        b.text(w.text, w.left, 153.0, 10.9, 10.9, w.right - w.left, 0.75);
        if (w.variable)
            italic();
    }
    b.text(u"Bem. 15", 236.2, 149.1, 8, 8.0, 31.2, 0.75);
    for (double x : {233.8, 237.3, 243.3, 249.4, 255.5})
        b.text(u"=", x, 153.0, 10.9, 10.9, 8.5, 0.75);
    b.text(u"\u21D2", 258.9, 153.0, 10.9, 10.9, 10.9, 0.75);
    b.text(u"Z(y) \u222A Z(x)", 272.8, 153.0, 10.9, 10.9, 57.5, 0.75);
    italic();
    b.text(u"ist zusammenh\u00e4ngend.", 334, 153.0, 10.9, 10.9, 107, 0.75);
    b.text(u"next line", 122, 180, 10.9, 10.9, 40, 0.75);
    b.page()._creatParagraphs();
    ASSERT_EQ(b.lines(),
              (std::vector<std::u16string>{
                  u"Bem. 15",
                  u"c) Ist Z(y) \u2229 Z(x) \u2260 \u2205 =====\u21D2 Z(y) \u222A Z(x) ist "
                  u"zusammenh\u00e4ngend.",
                  u"next line"}));
    // The label stands over the arrow.
    EXPECT_NEAR(b.page().paragraphArray().front()->pProperty().ind.left, 236.2, 0.5);
}

// A label over an arrow starting a line, read before the line: an exponent
// of the line standing nearer the label's baseline than its own is still
// the line's. Read line by line (a band with an end-of-proof mark at the
// margin) as well as in a column's reading order.
TEST(QVDocxPageLayout, AnExponentUnderAnArrowsLabelStaysOnItsLine) {
    for (const bool proofMark : {false, true}) {
        SCOPED_TRACE(proofMark ? "line by line" : "reading order");
        PageBuilder b;
        b.text(u"Beweis: Sei V offen.", 90, 216, 10.9, 10.9, 110, 0.75);
        b.text(u"Kompakt", 112.3, 245.8, 8, 8, 32, 0.75);
        b.text(u"=====\u21D2", 110, 250.4, 10.9, 10.9, 36, 0.75);
        b.text(u"es gibt i, sodass", 149, 250.4, 10.9, 10.9, 80, 0.75);
        b.text(u"f", 232, 250.4, 10.9, 10.9, 6, 0.75);
        b.text(u"\u22121", 238.6, 248.6, 8, 8, 10, 0.75);
        b.text(u"(V) offen ist.", 250, 250.4, 10.9, 10.9, 70, 0.75);
        b.text(u"Es gilt: V = f(X)", 110, 267.4, 10.9, 10.9, 90, 0.75);
        if (proofMark)
            b.text(u"\u25A0", 530, 267.4, 10.9, 10.9, 7, 0.75);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], u"Kompakt");
        EXPECT_EQ(lines[2], u"=====\u21D2 es gibt i, sodass f\u22121 (V) offen ist.");
    }
}

// Small fractions in a display formula: numerators over the row, the row,
// denominators under it, each a line of its own (their baselines lie within
// a few points of the row's, where a line's parts are otherwise taken in,
// and the row read the numerators between its parts and the first
// denominator after its last). Small lines beside larger text, left-aligned
// one under another (a page's footer), are no fraction.
TEST(QVDocxPageLayout, ABraceBuiltOfPiecesIsOneSignOnTheRowItCentres) {
    // "wobei H = { (x₁ … xₙ) ∈ R | x = 0 } und P ist.": each brace of five
    // pieces hung one under another from 410 to 456 pt. Apart, the top
    // pieces stood on lines of their own far over the formula.
    PageBuilder b;
    const double base = 435.9;
    b.on(u"wobei H =", 109.6, 195.0, 10.9f, base);
    const double pieces[] = {410.3, 420.1, 423.3, 443.0, 446.3};
    const char16_t* left[] = {u"\u23A7", u"\u23AA", u"\u23A8", u"\u23AA", u"\u23A9"};
    const char16_t* right[] = {u"\u23AB", u"\u23AA", u"\u23AC", u"\u23AA", u"\u23AD"};
    for (int k = 0; k < 5; ++k)
        b.hanging(left[k], 197.7, pieces[k], 10.9f, 9.7);
    b.on(u"x1", 225.2, 236.0, 10.9f, 419.5);
    b.on(u"\u2208 R", 254.6, 272.0, 10.9f, base);
    b.on(u"x = 0", 298.9, 342.0, 10.9f, base);
    b.on(u"xn", 219.3, 231.0, 10.9f, 452.2);
    for (int k = 0; k < 5; ++k)
        b.hanging(right[k], 344.1, pieces[k], 10.9f, 9.7);
    b.on(u"und P ist.", 357.9, 400.0, 10.9f, base);
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"x1");
    EXPECT_EQ(lines[2], u"xn");
    const std::u16string& row = lines[1];
    const size_t open = row.find(u'{'), close = row.find(u'}');
    ASSERT_NE(open, std::u16string::npos);
    ASSERT_NE(close, std::u16string::npos);
    EXPECT_LT(row.find(u"wobei H ="), open);
    EXPECT_LT(open, row.find(u"x = 0"));
    EXPECT_LT(row.find(u"x = 0"), close);
    EXPECT_LT(close, row.find(u"und P ist."));
    for (const auto& line : lines)
        for (char16_t c : line)
            EXPECT_FALSE(c >= 0x239B && c <= 0x23AD) << static_cast<int>(c);
}

TEST(QVDocxPageLayout, ASmallFractionInItsLineReadsItsNumeratorFirst) {
    // "1 over 2" in running text, numerator and denominator centred alike:
    // the page's arithmetic leaves the denominator, drawn first, a rounding
    // left of the numerator. The line reads "1" then "2", whichever way the
    // pieces were drawn.
    for (const bool denominatorFirst : {true, false}) {
        SCOPED_TRACE(denominatorFirst);
        PageBuilder b;
        b.on(u"Dann sei d(z, w) :=", 110.0, 214.9, 11, 558.0);
        if (denominatorFirst)
            b.on(u"2", 219.1819, 223.4, 8, 561.8);
        b.on(u"1", 219.1820, 223.4, 8, 553.7);
        if (!denominatorFirst)
            b.on(u"2", 219.1819, 223.4, 8, 561.8);
        b.on(u"| ln DV(a, z)| und heißt Metrik.", 224.6, 380.0, 11, 558.0);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 1u);
        const size_t one = lines[0].find(u'1'), two = lines[0].find(u'2');
        ASSERT_NE(one, std::u16string::npos);
        ASSERT_NE(two, std::u16string::npos);
        EXPECT_LT(one, two);
    }
}

TEST(QVDocxPageLayout, TheLaTeXLogoReadsAsOneWord) {
    // TeX sets its name's "A" small and raised, drawn over the "L" before it,
    // and its "E" lowered, each piece kerned into the next: one word whose
    // letters read in their order, no blank inside it.
    PageBuilder b;
    b.on(u"direkt mit", 178.4, 237.2, 11, 349.6);
    b.on(u"L", 241.1, 248.0, 11, 349.6);
    b.on(u"A", 244.1, 250.5, 8, 347.0);
    b.on(u"T", 248.8, 256.7, 11, 349.6);
    b.on(u"E", 254.8, 261.5, 11, 352.0);
    b.on(u"X", 261.5, 269.3, 11, 349.6);
    b.on(u"umgesetzt werden.", 273.2, 362.9, 11, 349.6);
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"mit LATEX umgesetzt"), std::u16string::npos)
        << std::string(lines[0].begin(), lines[0].end());

    // A small fraction's numerator, as large as its denominator, centred over
    // it and drawn first: the denominator's pieces, in two fonts, stay
    // together.
    PageBuilder f;
    f.on(u"function \u03C6(x) =", 400.0, 525.0, 10, 662.0);
    f.on(u"1", 538.9, 542.8, 7, 658.0);
    f.on(u"1+", 529.0, 539.1, 7, 665.6);
    f.on(u"e", 539.1, 542.9, 7, 665.6);
    {
        auto& e = f.page().allRunTextArray().back();
        QVDocx_RPr r = e->rProperty();
        r.rFonts.ascii = "CMMI7";
        e->setRProperty(r);
    }
    f.on(u"\u2212x", 542.9, 552.2, 5, 663.6);
    f.on(u".", 553.9, 556.4, 10, 662.2);
    f.page()._creatParagraphs();
    std::u16string all;
    for (const auto& line : f.lines())
        all += line;
    EXPECT_NE(all.find(u"1+e"), std::u16string::npos) << std::string(all.begin(), all.end());
}

TEST(QVDocxPageLayout, AnIndexUnderAnExponentStaysOnItsLineBetweenDisplayFractions) {
    // "⇒ ‖∂F/∂u₁(p) × ∂F/∂u₂(p)‖ = z₁² + z₂² + z₃²", the fractions set with
    // numerator and denominator as large as the line: the rows stand apart,
    // and each "z" keeps its index and its exponent on the formula's line.
    PageBuilder b;
    b.pieces({
        {u"\u21D2", 235.7, 246.6, 10.9, 702.9}, {u"\u2225", 249.7, 255.1, 10.9, 702.9},
        {u"\u2202F", 257.5, 270.9, 10.9, 695.5}, {u"\u2202u", 256.3, 268.9, 10.9, 710.4},
        {u"1", 268.9, 273.2, 8, 712.0},          {u"(p)", 274.9, 288.8, 10.9, 702.9},
        {u"\u00D7", 291.3, 299.8, 10.9, 702.9},  {u"\u2202F", 304.6, 318.0, 10.9, 695.5},
        {u"\u2202u", 303.4, 316.0, 10.9, 710.4}, {u"2", 316.0, 320.2, 8, 712.0},
        {u"(p)\u2225", 321.9, 341.4, 10.9, 702.9}, {u"=", 344.4, 352.9, 10.9, 702.9},
        {u"z", 355.9, 361.0, 10.9, 702.9},       {u"2", 361.5, 365.7, 8, 698.4},
        {u"1", 361.0, 365.2, 8, 705.6},          {u"+", 368.6, 377.1, 10.9, 702.9},
        {u"z", 379.5, 384.6, 10.9, 702.9},       {u"2", 385.1, 389.3, 8, 698.4},
        {u"2", 384.6, 388.8, 8, 705.6},          {u"+", 392.2, 400.7, 10.9, 702.9},
        {u"z", 403.2, 408.2, 10.9, 702.9},       {u"2", 408.7, 412.9, 8, 698.4},
        {u"3", 408.2, 412.5, 8, 705.6},
    });
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    std::u16string formula;
    for (const auto& line : lines)
        if (line.find(u'=') != std::u16string::npos)
            formula = line;
    const std::u16string bare = withoutBlanks(formula);
    EXPECT_NE(bare.find(u"=z12+z22+z32"), std::u16string::npos)
        << std::string(bare.begin(), bare.end());
}

TEST(QVDocxPageLayout, ScriptsOfAScriptStayInTheirLine) {
    // "F̃_j⁻¹|_{W∩S} = F_j⁻¹|_{W∩S}" over "⇒ F_j⁻¹ ∘ F_i|_{F_i⁻¹(W∩S)} = …",
    // glyph boxes as TeX's fonts give them: the restriction's subscript has
    // an index and an exponent of its own, the exponent raised back to the
    // line's baseline. Every piece prints on its formula's line, in order.
    PageBuilder b;
    const struct {
        const char16_t* text;
        double left, right;
        float size;
        double base, top, bottom;
    } pieces[] = {
        {u"\u02DC", 277.9, 288.8, 10.9, 91.3, 90.9, 97.9},
        {u"F", 277.6, 284.6, 10.9, 94.1, 85.9, 96.8},
        {u"j", 284.6, 288.1, 8.0, 95.7, 90.2, 97.3},
        {u"\u2212", 289.0, 295.6, 8.0, 86.3, 80.3, 87.8},
        {u"1", 295.6, 299.8, 8.0, 86.3, 80.3, 88.3},
        {u"|", 300.3, 303.4, 10.9, 94.1, 85.6, 104.6},
        {u"W", 303.4, 311.3, 8.0, 95.8, 90.2, 97.3},
        {u"\u2229", 312.5, 318.2, 8.0, 95.8, 89.8, 97.3},
        {u"S", 318.2, 323.3, 8.0, 95.8, 90.2, 97.3},
        {u"=", 327.3, 335.8, 10.9, 94.1, 85.9, 96.8},
        {u"F", 338.8, 345.8, 10.9, 94.1, 85.9, 96.8},
        {u"\u2212", 347.3, 353.9, 8.0, 89.5, 83.5, 91.0},
        {u"1", 353.9, 358.2, 8.0, 89.5, 83.5, 91.5},
        {u"j", 345.8, 349.2, 8.0, 97.3, 91.8, 98.9},
        {u"|", 358.7, 361.7, 10.9, 94.1, 85.6, 104.6},
        {u"W", 361.7, 369.7, 8.0, 95.8, 90.2, 97.3},
        {u"\u2229", 370.9, 376.5, 8.0, 95.8, 89.8, 97.3},
        {u"S", 376.5, 381.6, 8.0, 95.8, 90.2, 97.3},
        {u"\u21d2", 222.8, 233.7, 10.9, 112.6, 104.1, 123.1},
        {u"F", 236.8, 243.8, 10.9, 112.6, 104.4, 115.3},
        {u"\u2212", 245.3, 251.9, 8.0, 108.0, 102.0, 109.6},
        {u"1", 251.9, 256.1, 8.0, 108.0, 102.0, 110.0},
        {u"j", 243.8, 247.2, 8.0, 115.9, 110.3, 117.4},
        {u"\u25e6", 259.0, 264.5, 10.9, 112.6, 104.1, 123.1},
        {u"F", 266.9, 273.9, 10.9, 112.6, 104.4, 115.3},
        {u"i", 273.9, 276.8, 8.0, 114.2, 108.7, 115.8},
        {u"|", 277.3, 280.3, 10.9, 112.6, 104.1, 123.1},
        {u"F", 280.3, 285.7, 8.0, 116.3, 110.7, 117.8},
        {u"\u2212", 286.9, 292.6, 6.0, 112.7, 108.2, 113.9},
        {u"1", 292.6, 296.3, 6.0, 112.7, 108.5, 113.9},
        {u"i", 285.7, 288.4, 6.0, 118.9, 114.8, 120.1},
        {u"(", 296.8, 300.1, 8.0, 116.3, 110.3, 118.3},
        {u"W", 300.1, 308.1, 8.0, 116.3, 110.7, 117.8},
        {u"\u2229", 309.2, 314.9, 8.0, 116.3, 110.3, 117.8},
        {u"S", 314.9, 320.0, 8.0, 116.3, 110.7, 117.8},
        {u")", 320.5, 323.8, 8.0, 116.3, 110.3, 118.3},
        {u"=", 327.3, 335.8, 10.9, 112.6, 104.4, 115.3},
        {u"F", 338.8, 345.8, 10.9, 112.6, 104.4, 115.3},
        {u"\u2212", 347.3, 353.9, 8.0, 108.0, 102.0, 109.6},
        {u"1", 353.9, 358.2, 8.0, 108.0, 102.0, 110.0},
        {u"j", 345.8, 349.2, 8.0, 115.9, 110.3, 117.4},
        {u"\u25e6", 361.1, 366.5, 10.9, 112.6, 104.1, 123.1},
        {u"F", 369.0, 376.0, 10.9, 112.6, 104.4, 115.3},
        {u"i", 376.0, 378.9, 8.0, 114.2, 108.7, 115.8},
        {u"|", 379.4, 382.4, 10.9, 112.6, 104.1, 123.1},
        {u"F", 382.4, 387.7, 8.0, 116.3, 110.7, 117.8},
        {u"\u2212", 388.9, 394.7, 6.0, 112.7, 108.2, 113.9},
        {u"1", 394.7, 398.3, 6.0, 112.7, 108.5, 113.9},
        {u"i", 387.7, 390.4, 6.0, 118.9, 114.8, 120.1},
        {u"(", 398.8, 402.1, 8.0, 116.3, 110.3, 118.3},
        {u"W", 402.1, 410.1, 8.0, 116.3, 110.7, 117.8},
        {u"\u2229", 411.3, 416.9, 8.0, 116.3, 110.3, 117.8},
        {u"S", 416.9, 422.1, 8.0, 116.3, 110.7, 117.8},
        {u")", 422.5, 425.8, 8.0, 116.3, 110.3, 118.3},
    };
    for (const auto& p : pieces) {
        b.text(p.text, p.left, p.top, p.size, p.bottom - p.top, p.right - p.left,
               (p.base - p.top) / (p.bottom - p.top));
        // TeX's 6-point fonts are drawn from an em of 8, as its 8-point ones.
        if (p.size < 7)
            b.scaledFrom(8);
    }
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::u16string bare = withoutBlanks(lines[1]);
    EXPECT_NE(bare.find(u"|Fi\u22121(W\u2229S)=Fj\u22121\u25E6Fi|Fi\u22121(W\u2229S)"),
              std::u16string::npos)
        << std::string(bare.begin(), bare.end());
}

TEST(QVDocxPageLayout, AFractionKeptInItsLineReadsRowByRow) {
    // "c = a (x₁−x₀)/(x₁−x∞)" set close after its "a", so kept in its line:
    // left to right its numerator's and denominator's pieces alternated
    // ("x x 1 1 − − x x 0 ∞"), and the numerator's sign, an em from "a",
    // stayed on the baseline. The numerator reads first and stands raised,
    // its index with it; the denominator lowered.
    PageBuilder b;
    b.on(u"c = a", 271.0, 296.0, 11, 404.6);
    b.pieces({
        {u"x", 299.1, 303.8, 8, 400.1}, {u"1", 303.8, 306.5, 6, 401.3},
        {u"\u2212", 308.0, 314.6, 8, 400.1}, {u"x", 314.6, 319.3, 8, 400.1},
        {u"0", 319.3, 322.9, 6, 401.3},
        {u"x", 297.2, 302.0, 8, 408.4}, {u"1", 302.0, 305.6, 6, 409.5},
        {u"\u2212", 306.1, 312.7, 8, 408.4}, {u"x", 312.7, 317.5, 8, 408.4},
        {u"\u221E", 317.5, 324.0, 6, 409.4},
    });
    b.page()._creatParagraphs();
    const auto lines = b.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::u16string bare = withoutBlanks(lines[0]);
    EXPECT_EQ(bare, u"c=ax1\u2212x0x1\u2212x\u221E");
    for (const auto& p : b.page().paragraphArray())
        for (const auto& r : p->runArray()) {
            const auto* t = r->asRunText();
            if (!t || t->runText().find_first_not_of(u' ') == std::u16string::npos)
                continue;
            const double base = t->ctmInfo().yBase;
            const float position = t->rProperty().position;
            SCOPED_TRACE(std::string(t->runText().begin(), t->runText().end()) + " at " +
                         std::to_string(base));
            if (base < 404.0)
                EXPECT_GT(position, 2.f);
            else if (base > 405.0)
                EXPECT_LT(position, -2.f);
            else
                EXPECT_EQ(position, 0.f);
        }

    // An index and a prime over it are no fraction: they read as they stand.
    PageBuilder scripts;
    scripts.on(u"Wege \u03B3", 110.0, 140.0, 11, 300.0);
    scripts.on(u"1", 140.0, 144.0, 8, 301.6);
    scripts.on(u"\u2032", 140.3, 143.0, 8, 296.0);
    scripts.on(u"von a nach b", 147.0, 200.0, 11, 300.0);
    scripts.page()._creatParagraphs();
    const auto scriptLines = scripts.lines();
    ASSERT_EQ(scriptLines.size(), 1u);
    const size_t index = scriptLines[0].find(u'1'), prime = scriptLines[0].find(u'\u2032');
    ASSERT_NE(prime, std::u16string::npos);
    EXPECT_LT(index, prime);
}

TEST(QVDocxPageLayout, SmallFractionsStandOnRowsOverAndUnderTheirFormula) {
    const auto has = [](const std::u16string& line, const std::u16string& piece) {
        return line.find(piece) != std::u16string::npos;
    };
    {
        PageBuilder b;
        b.text(u"c) DV(z) =", 122.8, 191.2, 11, 13, 104.6, 10.9 / 13);
        b.text(u"(a\u2212b)\u00B7(c\u2212d)", 231.6, 190.8, 8, 8, 61, 5.9 / 8);
        b.text(u"(a\u2212d)\u00B7(c\u2212b)", 231.6, 200.1, 8, 8, 61, 5.9 / 8);
        b.text(u"=", 296.9, 191.2, 11, 13, 8.5, 10.9 / 13);
        b.text(u"1", 336.8, 191.9, 8, 8, 4.3, 5.9 / 8);
        b.text(u"DV(a, b, c, d)", 309.6, 200.1, 8, 8, 58.7, 5.9 / 8);
        b.text(u"d) Zwei der Punkte d\u00fcrfen gleich sein, da:", 121.6, 213, 11, 13, 180,
               10.9 / 13);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_TRUE(has(lines[0], u"(a\u2212b)\u00B7(c\u2212d)") && has(lines[0], u"1"));
        EXPECT_TRUE(has(lines[1], u"c) DV(z) =") && has(lines[1], u"\t="));
        EXPECT_TRUE(has(lines[2], u"(a\u2212d)\u00B7(c\u2212b)") && has(lines[2], u"DV(a, b, c, d)"));
        EXPECT_EQ(lines[3].substr(0, 2), u"d)");
    }
    {
        // A numerator whose first letter has no denominator under it, and
        // indices after the rows' letters; the formula's row goes on after
        // the fraction.
        PageBuilder b;
        b.on(u"e) DV(0, 1, \u221E, z) = w =", 122.8, 278.5, 11, 367.7);
        b.on(u"=", 282.0, 290.5, 11, 367.7);
        b.on(u"z", 294.7, 298.6, 8, 362.4);
        b.on(u"4", 298.6, 302.3, 6, 363.5);
        b.on(u"\u00B7(\u221E\u22121)", 302.8, 331.0, 8, 362.4);
        b.on(u"\u221E\u2212z", 301.3, 320.3, 8, 371.5);
        b.on(u"4", 320.3, 323.9, 6, 372.6);
        b.on(u"= z", 335.2, 351.8, 11, 367.7);
        b.on(u"4", 351.8, 356.0, 8, 369.4);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(has(lines[0], u"z4") && has(lines[0], u"\u00B7(\u221E\u22121)"));
        EXPECT_TRUE(has(lines[1], u"e) DV(0") && has(lines[1], u"= z4"));
        EXPECT_TRUE(has(lines[2], u"\u221E\u2212z4"));
    }
    {
        // Rows pieced at their indices, no piece two ems wide: the pieces of
        // a row are measured together.
        PageBuilder b;
        b.on(u"b) DV(a, b) =", 121.6, 227.4, 11, 177.1);
        const double pieces[][2] = {{231.6, 238.8}, {243.0, 253.5}, {257.7, 270.6}};
        const char16_t* over[] = {u"(z", u"\u2212z", u")\u00B7(z"};
        const char16_t* under[] = {u"(y", u"\u2212y", u")\u00B7(y"};
        for (int k = 0; k < 3; ++k) {
            b.on(over[k], pieces[k][0], pieces[k][1], 8, 171.7);
            b.on(u"1", pieces[k][1], pieces[k][1] + 3.7, 6, 172.8);
            b.on(under[k], pieces[k][0], pieces[k][1], 8, 181.0);
            b.on(u"2", pieces[k][1], pieces[k][1] + 3.7, 6, 182.1);
        }
        b.on(u"\u2212z)", 274.7, 292.7, 8, 171.7);
        b.on(u"\u2212y)", 274.7, 292.7, 8, 181.0);
        b.on(u"=", 296.9, 305.4, 11, 177.1);
        b.on(u"1", 336.8, 341.1, 8, 172.8);
        b.on(u"DV(z", 309.6, 329.5, 8, 181.0);
        b.on(u"3", 329.5, 333.2, 6, 182.1);
        b.on(u",z", 333.7, 340.0, 8, 181.0);
        b.on(u"4", 340.0, 343.6, 6, 182.1);
        b.on(u")", 344.1, 347.4, 8, 181.0);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(has(lines[0], u"(z1\u2212z1)\u00B7(z1") && has(lines[0], u"1"));
        EXPECT_TRUE(has(lines[1], u"b) DV(a, b) =") && !has(lines[1], u"z"));
        EXPECT_TRUE(has(lines[2], u"(y2\u2212y2)\u00B7(y2") && has(lines[2], u"DV(z3,z4)"));
    }
    {
        // A numerator just after the row's index and "=" is no exponent of
        // them: the row stays whole under it.
        PageBuilder b;
        b.on(u"c) Ansatz: f(x", 122.8, 256.1, 11, 357.5);
        b.on(u"0", 256.1, 260.4, 8, 359.2);
        b.on(u") =", 260.9, 276.6, 11, 357.5);
        b.on(u"ax", 280.9, 290.1, 8, 353.0);
        b.on(u"0", 290.1, 293.8, 6, 354.2);
        b.on(u"+b", 294.3, 304.5, 8, 353.0);
        b.on(u"cx", 280.9, 289.3, 8, 361.3);
        b.on(u"0", 289.3, 293.0, 6, 362.4);
        b.on(u"+d", 293.5, 304.4, 8, 361.3);
        b.on(u"= 0 gilt", 308.7, 345.0, 11, 357.5);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], u"ax0+b");
        EXPECT_TRUE(has(lines[1], u"f(x0) =") && has(lines[1], u"= 0 gilt"));
        EXPECT_EQ(lines[2], u"cx0+d");
    }
    {
        PageBuilder b;
        b.text(u"Call us on 13 2224, 8am to 8pm, 7 days.", 426.6, 567.5, 9, 9, 161.7, 7.1 / 9);
        b.text(u"Commonwealth Bank of Australia", 684.7, 564.1, 6.5, 6.5, 90.5, 5.1 / 6.5);
        b.text(u"ABN 48 123 123 124", 684.7, 571.9, 6.5, 6.5, 58.2, 5.1 / 6.5);
        b.page()._creatParagraphs();
        const auto lines = b.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(has(lines[0], u"Call us") && has(lines[0], u"Commonwealth"));
        EXPECT_EQ(lines[1], u"ABN 48 123 123 124");
    }
}
