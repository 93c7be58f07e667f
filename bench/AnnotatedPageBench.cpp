// Peak memory of converting one page that carries 30,000 link annotations
// and about 3 MB of content, as the corvala command runs it (the document is
// opened to count its pages, then converted on the worker). Links print
// nothing, so they should cost no more than reading the page does; only the
// first 1,000 annotations of a page are looked at for appearances to draw
// (indirect 57 -> 63 MB, direct 139 MB as before).
// Arg: 0 = annotations as indirect objects, 1 = as direct dictionaries inside
// the page's /Annots (qpdf then parses them all with the page). Reports the
// child's peak RSS as peak_MB; the wall time is the iteration time. Before the
// annotations were let go and the heap trimmed after counting pages, the
// direct case peaked at 346 MB (10 s), now 148 MB (6 s); indirect 102 -> 88 MB.
// The goal is under 200 MB.

#include "fixtures/PdfBuilder.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kAnnotations = 30000;

void annotatedPage(const std::string& path, bool direct) {
    fixtures::PdfBuilder b;
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /F1 " + b.addStandardFont() + " >> >>";
    std::string annots = "/Annots [";
    for (int i = 0; i < kAnnotations; ++i) {
        const int x = 20 + (i % 6) * 95, y = 780 - (i / 6) % 380 * 2;
        const std::string n = std::to_string(i);
        spec.content += "BT /F1 2 Tf " + std::to_string(x) + " " + std::to_string(y) +
                        " Td (Entry " + n + " see page " + std::to_string(i % 500 + 1) +
                        ") Tj ET\n";
        const std::string annot =
            "<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(x) + " " + std::to_string(y) +
            " " + std::to_string(x + 90) + " " + std::to_string(y + 2) +
            "] /Border [0 0 0] /A << /S /URI /URI (https://example.org/entry/" + n + ") >> >>";
        annots += " " + (direct ? annot : b.addObject(annot));
    }
    // About 3 MB of content, as in the file this stands for.
    const std::string once = spec.content;
    while (spec.content.size() < 3'000'000)
        spec.content += once;
    spec.extraEntries = annots + "]";
    b.addPage(spec);
    b.writeTo(path);
}

void AnnotatedPagePeakMemory(benchmark::State& state) {
    const bool direct = state.range(0) != 0;
    const std::string folder = fixtures::makeTestFolder("bench-annotations");
    const std::string pdf = folder + (direct ? "/direct.pdf" : "/indirect.pdf");
    // A spawned child's peak RSS starts from this process's: the file is
    // built in a process of its own, so this one stays small.
    if (pid_t builder = fork(); builder == 0) {
        annotatedPage(pdf, direct);
        _exit(0);
    } else {
        int status = 0;
        waitpid(builder, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cannot build the page");
            return;
        }
    }
    const std::string corvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
    double peakMB = 0;
    for (auto _ : state) {
        const std::string out = folder + "/out";
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        std::vector<std::string> args{corvala, "convert", pdf, "-o", out};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start corvala (build it first)");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
        peakMB = std::max(peakMB, usage.ru_maxrss / 1024.0);
    }
    state.counters["peak_MB"] = peakMB;
}

} // namespace

BENCHMARK(AnnotatedPagePeakMemory)
    ->ArgName("direct")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
