// Laying out one Word page of many text runs: a table of rows of cells
// (every row a line of parts, bands of one or of several columns) and a
// column of many short lines. The per-line work must stay near linear in
// the page's lines: no search of the whole column for each line, no pass
// over every run left for each line.
#include "docx/QVDocxPage.h"
#include "docx/QVDocxRunText.h"
#include "docx/QVDocxUtilities.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

enum class Shape { TableRows, ShortLines };

std::shared_ptr<QVDocxRunText> runAt(double x, double base, double width, uint64_t drawIndex,
                                     std::u16string text) {
    auto run = std::make_shared<QVDocxRunText>();
    QVPDF_CTMInfo info;
    info.xLeft = x;
    info.xRight = x + width;
    info.topLeft = {x, base - 8};
    info.bottomLeft = {x, base + 2};
    info.yBase = base;
    info.fontSize = {8, 8};
    run->setCtmInfo(info);
    QVDocx_RPr r = QVDocxUtilities::defaultRProperty();
    r.sz = 8;
    run->setRProperty(r);
    run->setRunText(std::move(text));
    run->setTextWidth(width);
    run->setSpaceWidth(2);
    run->setDrawIndex(drawIndex);
    return run;
}

void layOut(benchmark::State& state, Shape shape) {
    const int lines = int(state.range(0));
    // A tall page holds every line: the layout's cost, not the page's size.
    const double height = 40.0 + lines * 11.0;
    for (auto _ : state) {
        state.PauseTiming();
        QVDocxPage page(nullptr, {612, height}, true);
        uint64_t drawIndex = 0;
        for (int l = 0; l < lines; ++l) {
            const double base = 30 + l * 11.0;
            if (shape == Shape::TableRows) {
                for (int c = 0; c < 6; ++c)
                    page.allRunTextArray().push_back(
                        runAt(36 + c * 90, base, 40 + (l * 7 + c * 13) % 30, drawIndex += 2,
                              u"cell " + std::u16string(1, char16_t(u'a' + c))));
            } else {
                page.allRunTextArray().push_back(
                    runAt(72, base, 20 + l % 50, drawIndex += 2, u"a short line"));
            }
        }
        state.ResumeTiming();
        page._creatParagraphs();
        benchmark::DoNotOptimize(page.paragraphArray().size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK_CAPTURE(layOut, table_rows, Shape::TableRows)->Arg(100)->Arg(400)->Arg(1600);
BENCHMARK_CAPTURE(layOut, short_lines, Shape::ShortLines)->Arg(100)->Arg(400)->Arg(1600);
