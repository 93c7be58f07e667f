// Justified prose drawn a word at a time: its stretched word spaces join the
// words into one text, where a table's header over its gutters or lined up
// with its cells, a form's fields and a row of numbers stay apart.

#include "excel/QVExcelPageFixture.h"

#include "excel/analysis/QVExcelStretchedLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace excelfixtures;
using RunList = QVExcelStretchedLines::RunList;

// A 10 pt run: 5 pt a character, its line's box from y to y + 12.
std::shared_ptr<QVExcelRunText> run10(const std::u16string& text, double x, double y) {
    auto r = makeRun({.text = text,
                      .size = 10.0,
                      .x = x,
                      .y = y,
                      .width = 5.0 * static_cast<double>(text.size()),
                      .height = 12.0});
    QVPDF_CTMInfo g = r->ctmInfo();
    g.fontSize = {10, 10};
    r->setCtmInfo(g);
    return r;
}

// The words of a line at y = 100, `gaps` apart, with `above` and `below`
// (texts and their x) on the lines 14 pt above and below it, drawn first.
RunList page(const std::vector<std::u16string>& words, const std::vector<double>& gaps,
             const std::vector<std::pair<std::u16string, double>>& beside,
             const std::vector<std::pair<std::u16string, double>>& belowOnly = {}) {
    RunList runs;
    for (const auto& [text, x] : beside) {
        runs.push_back(run10(text, x, 86));
        runs.push_back(run10(text, x, 114));
    }
    for (const auto& [text, x] : belowOnly)
        runs.push_back(run10(text, x, 114));
    double x = 50;
    for (size_t k = 0; k < words.size(); ++k) {
        if (k > 0)
            x += gaps[k - 1];
        runs.push_back(run10(words[k], x, 100));
        x += 5.0 * static_cast<double>(words[k].size());
    }
    return runs;
}

std::vector<std::u16string> textsOfLine(const RunList& runs) {
    std::vector<std::u16string> out;
    for (const auto& r : runs)
        if (r->ctmInfo().yTop == 100)
            out.push_back(r->text());
    return out;
}

TEST(QVExcelStretchedLines, JoinsOnlyTheWordsOfAStretchedLineOfProse) {
    const std::vector<std::u16string> prose = {u"shift", u"work", u"that", u"includes", u"night"};
    // A line of prose above and below, running across every gap.
    const std::vector<std::pair<std::u16string, double>> text = {
        {u"the line above and below runs on across", 50}};
    // Numbers standing under the words, leaving the gutters between them.
    const std::vector<std::pair<std::u16string, double>> columns = {
        {u"12", 50}, {u"34", 86}, {u"56", 117}, {u"78", 148}, {u"90", 199}};
    const struct {
        const char* what;
        std::vector<std::u16string> words;
        std::vector<double> gaps;
        std::vector<std::pair<std::u16string, double>> beside;
        std::vector<std::u16string> line;
        std::vector<std::pair<std::u16string, double>> belowOnly = {};
    } cases[] = {
        {"stretched prose", prose, {6.0, 6.2, 5.9, 6.1}, text,
         {u"shift work that includes night"}},
        {"a header over the gutters of its columns", prose, {6.0, 6.2, 5.9, 6.1}, columns, prose},
        // Cells as wide as the header's words, set as tight: no gutter, but
        // every word stands on its column.
        {"a tight header lined up with its cells",
         {u"Grade", u"Batch", u"Notes", u"State", u"Total"},
         {6.0, 6.0, 6.0, 6.0},
         {{u"A-100", 50}, {u"B-200", 81}, {u"C-300", 112}, {u"D-400", 143}, {u"E-500", 174}},
         {u"Grade", u"Batch", u"Notes", u"State", u"Total"}},
        // A paragraph's first line over its short last line, the page's
        // next column beside them: no gutter under the line.
        {"over a short line, a next column beside", prose, {6.0, 6.2, 5.9, 6.1}, {},
         {u"shift work that includes night"},
         {{u"short last", 50}, {u"next column", 330}}},
        {"gaps unlike", prose, {6.0, 15.0, 5.9, 6.1}, text, prose},
        {"gaps past an em and a half", prose, {16.0, 16.0, 16.0, 16.0}, text, prose},
        {"two gaps only", {u"shift", u"work", u"that"}, {6.0, 6.0}, text,
         {u"shift", u"work", u"that"}},
        {"numbers", {u"120", u"345", u"678", u"901", u"234"}, {6.0, 6.0, 6.0, 6.0}, text,
         {u"120", u"345", u"678", u"901", u"234"}},
        {"a form's fields", {u"CONG  25", u"SEN  21", u"ASM  36", u"BOE  01"}, {6.0, 6.0, 6.0},
         text, {u"CONG  25", u"SEN  21", u"ASM  36", u"BOE  01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunList runs = page(c.words, c.gaps, c.beside, c.belowOnly);
        QVExcelStretchedLines::join(runs);
        EXPECT_EQ(textsOfLine(runs), c.line);
    }
}

TEST(QVExcelStretchedLines, AHeaderOverColumnsOfFiguresFarBelowKeepsItsWords) {
    // Five headings 6 pt apart at y = 100, and below them, beyond the lines
    // the gutter test looks at, rows of figures centred under each heading
    // (or under only some of a line of prose's words): columns of two
    // figures or more.
    const std::vector<std::u16string> heads = {u"Mixtral", u"Llama-3", u"Qwen1.5", u"Qwen-110B",
                                               u"Qwen2"};
    const std::vector<std::u16string> prose = {u"shift", u"work", u"that", u"includes",
                                               u"night", u"hours", u"every", u"week"};
    const struct {
        const char* what;
        std::vector<std::u16string> words;
        std::vector<double> rows;    // tops of the rows of figures
        std::vector<size_t> columns; // the words with figures under them
        std::optional<double> label; // top of a group label spanning the line
        std::u16string figure = u"77.8";
        bool apart;
    } cases[] = {
        {"figures 32 pt below", heads, {132, 146}, {0, 1, 2, 3, 4}, std::nullopt, u"77.8", true},
        {"a group label between", heads, {128, 142}, {0, 1, 2, 3, 4}, 114.0, u"77.8", true},
        {"a stub heading over labels", heads, {132, 146}, {1, 2, 3, 4}, std::nullopt, u"-1.5%",
         true},
        {"figures under half the words", heads, {132, 146}, {0, 2}, std::nullopt, u"77.8", false},
        {"words below, not figures", heads, {132, 146}, {0, 1, 2, 3, 4}, std::nullopt, u"n/a",
         false},
        // A chart's labels under a justified line: one figure under each word.
        {"one row of figures", heads, {132}, {0, 1, 2, 3, 4}, std::nullopt, u"10%", false},
        {"figures past eight heights", heads, {200, 214}, {0, 1, 2, 3, 4}, std::nullopt, u"77.8",
         false},
        {"prose over a table", prose, {132, 146}, {0, 2, 4, 6}, std::nullopt, u"77.8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunList runs;
        std::vector<std::pair<double, double>> extents;
        double x = 50;
        for (const auto& w : c.words) {
            runs.push_back(run10(w, x, 100));
            extents.push_back({x, x + 5.0 * static_cast<double>(w.size())});
            x = extents.back().second + 6.0;
        }
        if (c.label)
            runs.push_back(run10(u"Instruction-tuned models, five-shot accuracy", 60, *c.label));
        for (double top : c.rows)
            for (size_t k : c.columns) {
                const double middle = 0.5 * (extents[k].first + extents[k].second);
                runs.push_back(
                    run10(c.figure, middle - 2.5 * static_cast<double>(c.figure.size()), top));
            }
        QVExcelStretchedLines::join(runs);
        std::vector<std::u16string> joined;
        for (const auto& w : c.words)
            joined.push_back(joined.empty() ? w : joined.back() + u" " + w);
        EXPECT_EQ(textsOfLine(runs),
                  c.apart ? c.words : std::vector<std::u16string>{joined.back()});
    }
}

TEST(QVExcelStretchedLines, ABoldLabelStaysApartFromTheAmountsAfterIt) {
    // A row alone on its line: a label, then currency signs and amounts, `gap`
    // apart (9 pt: 0.9 em).
    const struct {
        const char* what;
        bool labelBold;
        std::u16string first;
        double gap;
        std::vector<std::u16string> line;
    } cases[] = {
        {"bold label, then a currency sign", true, u"\u00A5", 9.0,
         {u"Balance at beginning of year", u"\u00A5", u"175,820", u"\u00A5", u"202,834",
          u"\u00A5"}},
        {"bold label, then a bracketed amount", true, u"(3,120)", 9.0,
         {u"Balance at beginning of year", u"(3,120)", u"175,820", u"\u00A5", u"202,834",
          u"\u00A5"}},
        // One weight: prose with a number in it, however wide its spaces.
        {"one weight", false, u"\u00A5", 9.0,
         {u"Balance at beginning of year \u00A5 175,820 \u00A5 202,834 \u00A5"}},
        // A bold lead-in before a word of the sentence it starts.
        {"bold label, then a word", true, u"under", 9.0,
         {u"Balance at beginning of year under 175,820 \u00A5 202,834 \u00A5"}},
        // A word space after the bold label: a sentence that goes on.
        {"a word space", true, u"\u00A5", 3.0,
         {u"Balance at beginning of year \u00A5 175,820 \u00A5 202,834 \u00A5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::u16string> words = {u"Balance at beginning of year", c.first,
                                                   u"175,820", u"\u00A5", u"202,834", u"\u00A5"};
        RunList runs;
        double x = 50;
        for (size_t k = 0; k < words.size(); ++k) {
            auto r = run10(words[k], x, 100);
            if (k == 0) {
                QVExcelRunTextProperty p = r->rPr();
                p.setB(c.labelBold);
                r->setRPr(p);
            }
            runs.push_back(r);
            x += 5.0 * static_cast<double>(words[k].size()) + c.gap;
        }
        QVExcelStretchedLines::join(runs);
        EXPECT_EQ(textsOfLine(runs), c.line);
    }
}

TEST(QVExcelStretchedLines, AJoinedLineSpansItsWordsAndKeepsItsPieces) {
    RunList runs = page({u"shift", u"work", u"that", u"includes"}, {6.0, 6.0, 6.0},
                        {{u"the line above and below runs on", 50}});
    QVExcelStretchedLines::join(runs);
    ASSERT_EQ(runs.size(), 3u);
    const QVExcelRunText& line = *runs.back();
    EXPECT_EQ(line.text(), u"shift work that includes");
    EXPECT_DOUBLE_EQ(line.ctmInfo().xLeft, 50);
    EXPECT_DOUBLE_EQ(line.ctmInfo().xRight, 50 + 5 * 21 + 18);
    EXPECT_DOUBLE_EQ(line.textWidth(), 5 * 21 + 18);
    // The blanks put between words are pieces' edges, as the capture's are.
    EXPECT_FALSE(line.pieceStarts().empty());
}

} // namespace
