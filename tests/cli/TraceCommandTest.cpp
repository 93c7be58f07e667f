// `corvala trace`: its JSON lines, and the acceptance grid: a cairo drawing,
// the same rotated by qpdf and moved inside a shifted media box, all traced
// to the same display-space coordinates.
#include "cli/TraceCommand.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using Box = std::array<double, 4>;

// Splits text on newlines with getline: a last line without a newline is still kept, and empty
// text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Gathers the bbox of each path line in trace order; image and text lines are skipped, as are
// lines without a bbox.
std::vector<Box> pathBoxes(const std::string& trace) {
    std::vector<Box> out;
    for (const std::string& line : lines(trace)) {
        size_t at = line.find("\"bbox\":[");
        if (line.find("\"op\":\"path\"") == std::string::npos || at == std::string::npos)
            continue;
        // Offset 8 is the length of "\"bbox\":[", so "\"bbox\":[10,60,30,80]" yields
        // "10,60,30,80".
        std::string list = line.substr(at + 8, line.find(']', at) - at - 8);
        Box box{};
        std::istringstream parts(list);
        std::string item;
        for (size_t i = 0; i < 4 && std::getline(parts, item, ','); ++i)
            box[i] = platform::parseDouble(item).value_or(-1);
        out.push_back(box);
    }
    return out;
}

// The trace keeps the images it reports in a folder below TMPDIR: here a
// test folder, so no run leaves folders in the system's temporary folder.
std::string trace(const std::vector<std::string>& args, int expectedStatus = 0,
                  const std::string& tmp = fixtures::makeTestFolder("trace-images")) {
    const fixtures::TmpdirAt tmpdir(tmp);
    std::ostringstream out, err;
    // A wrong status is reported together with the trace's error output, and the output is still
    // returned for the caller's checks.
    EXPECT_EQ(corvalaTrace(args, out, err), expectedStatus) << err.str();
    return out.str();
}

} // namespace

TEST(CorvalaTrace, GridMatchesOnEveryRotationAndMediaBoxOffset) {
    std::string dir = fixtures::makeTestFolder("trace-grid");
    // The script writes into dir the five grid PDFs traced below and expected.txt, which holds the
    // unrotated boxes.
    std::string command = "/usr/bin/python3 " + std::string(CORVALA_SOURCE_DIR) +
                          "/tests/fixtures/grid_pdf.py " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<Box> known;
    std::ifstream expected(dir + "/expected.txt");
    // Reads four numbers per box until the stream fails; a partial last box is dropped, and the
    // count check below catches it.
    for (Box b; expected >> b[0] >> b[1] >> b[2] >> b[3];)
        known.push_back(b);
    ASSERT_EQ(known.size(), 21u);

    // The page size in points (612 by 792), which the rotated variants' mappings reflect against.
    const double W = 612, H = 792;
    struct Variant {
        std::string file;
        // The unrotated display point (x, y) as this variant shows it.
        std::function<std::pair<double, double>(double, double)> map;
    };
    const Variant variants[] = {
        {"grid.pdf",
         [](double x, double y) {
             return std::pair{x, y};
         }},
        {"grid-90.pdf",
         [&](double x, double y) {
             // A quarter turn: the point (0, 0) shows at (792, 0), so the turned page is 792 wide.
             return std::pair{H - y, x};
         }},
        {"grid-180.pdf",
         [&](double x, double y) {
             // A half turn reflects both axes: (10, 20) shows at (602, 772).
             return std::pair{W - x, H - y};
         }},
        {"grid-270.pdf",
         [&](double x, double y) {
             return std::pair{y, W - x};
         }},
        {"grid-offset.pdf",
         [](double x, double y) {
             return std::pair{x, y};
         }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.file);
        std::vector<Box> got = pathBoxes(trace({dir + "/" + v.file}));
        ASSERT_EQ(got.size(), known.size());
        for (size_t i = 0; i < known.size(); ++i) {
            auto [ax, ay] = v.map(known[i][0], known[i][1]);
            auto [bx, by] = v.map(known[i][2], known[i][3]);
            // The mappings can swap which corner is the lesser one, so the box is rebuilt from the
            // mapped corners; under the half turn, (10, 20, 30, 40) maps to corners (602, 772) and
            // (582, 752), giving (582, 752, 602, 772).
            Box want{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(got[i][k], want[k], 0.01) << "path " << i << " coordinate " << k;
        }
    }
}

TEST(CorvalaTrace, LinesForPathsImagesAndFailures) {
    std::string dir = fixtures::makeTestFolder("trace-lines");
    fixtures::PdfBuilder b;
    fixtures::PageSpec first;
    // Sets a 10 by 10 clip, a stroke colour of half red, width 2, dash [3 1], and a stroke alpha
    // of 0.5 through GS0, then strokes one line; after Q the clip is gone when the 1 by 1 image is
    // drawn.
    first.content = "q 0 0 10 10 re W n 0.5 0 0 RG 2 w [3 1] 0 d /GS0 gs 10 20 m 30 40 l S Q "
                    "/Im1 Do";
    first.mediaBox = {0, 0, 100, 100};
    first.resources = "<< /ExtGState << /GS0 << /CA 0.5 >> >> /XObject << /Im1 " +
                      b.addStream("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceGray >>",
                                  "x") +
                      " >> >>";
    b.addPage(first);
    fixtures::PageSpec second;
    second.content = "1 0 0 RG 0 0 m 5 5 l S";
    b.addPage(second);
    std::string pdf = b.writeTo(dir + "/lines.pdf");

    // With -k the image is kept in a new folder of the trace's own (below
    // TMPDIR, here the test's folder), a copy of the one-pixel PNG.
    const std::string traced = trace({pdf, "-k"}, 0, dir);
    EXPECT_NE(traced.find("\"file\":\"" + dir + "/corvala-trace-"), std::string::npos) << traced;
    const std::string key = "\"op\":\"image\",\"file\":\"";
    const size_t at = traced.find(key);
    ASSERT_NE(at, std::string::npos) << traced;
    // The image file is the text between the key and the next quote.
    const size_t from = at + key.size(), to = traced.find('"', from);
    const std::string imageFile = "\"" + traced.substr(from, to - from) + "\"";
    std::ifstream png(traced.substr(from, to - from), std::ios::binary);
    std::string magic(8, '\0');
    png.read(magic.data(), 8);
    // The first eight bytes must be the PNG signature.
    EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
    // The kept image's folder is removed here, because the trace leaves it in place when -k is
    // given.
    std::filesystem::remove_all(
        std::filesystem::path(traced.substr(from, to - from)).parent_path());
    // Without it the copy goes when the trace ends.
    {
        // Traces only page 1 and gives no -k, so the reported file has already been deleted when
        // the call returns.
        const std::string gone = trace({pdf, "-p", "1"}, 0, dir);
        const size_t at = gone.find(key);
        ASSERT_NE(at, std::string::npos) << gone;
        const size_t from = at + key.size(), to = gone.find('"', from);
        // Requires a non-empty name, so the missing-file check cannot pass on an empty path.
        EXPECT_NE(to, from);
        EXPECT_FALSE(std::filesystem::exists(gone.substr(from, to - from))) << gone;
    }
    // Y is flipped against the page height: on the 100-high page, the segment from y 20 to 40
    // spans 60 to 80. A value of 0.5 red prints as 7f, and the path drawn inside q…Q counts one
    // clip.
    EXPECT_EQ(lines(traced),
              (std::vector<std::string>{
                  "{\"page\":1,\"op\":\"path\",\"stroke\":true,\"fill\":false,\"bbox\":[10,60,30,"
                  "80],\"evenodd\":false,\"lineWidth\":2,\"strokeColor\":\"7f0000\","
                  "\"fillColor\":\"000000\",\"strokeAlpha\":0.5,\"fillAlpha\":1,\"dash\":[3,1],"
                  "\"clips\":1}",
                  "{\"page\":1,\"op\":\"image\",\"file\":" + imageFile +
                      ",\"bbox\":[0,99,1,100],\"rotation\":0,\"mirrored\":false,"
                      "\"alpha\":1,\"clips\":0}",
                  "{\"page\":2,\"op\":\"path\",\"stroke\":true,\"fill\":false,\"bbox\":[0,787,5,"
                  "792],\"evenodd\":false,\"lineWidth\":1,\"strokeColor\":\"ff0000\","
                  "\"fillColor\":\"000000\",\"strokeAlpha\":1,\"fillAlpha\":1,\"dash\":null,"
                  "\"clips\":0}",
              }));
    // Page selection keeps the order given.
    auto selected = lines(trace({pdf, "-p", "2,1"}));
    // Page 2's single path comes first, followed by page 1's path and image, which makes three
    // lines.
    ASSERT_EQ(selected.size(), 3u);
    // rfind with position 0 tests that the line starts with the given text.
    EXPECT_EQ(selected[0].rfind("{\"page\":2,", 0), 0u);

    // A range naming none of the pages fails as convert fails it.
    {
        std::ostringstream none, why;
        EXPECT_EQ(corvalaTrace({pdf, "-p", "7"}, none, why), 1);
        EXPECT_EQ(none.str(), "");
        EXPECT_EQ(why.str(), "lines.pdf: failed: The page range \"7\" selects no page of the "
                             "document (2 pages).\n");
    }

    // Ranges are read as convert reads them, with its words: a malformed or
    // empty range is a usage error, pages the document lacks are named.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } ranges[] = {
        {{pdf, "-p", ""}, 2, "corvala: page range is empty (give pages like 1-3,5)\n"},
        {{pdf, "-p", "1-x"}, 2, "corvala: page range: \"1-x\" is not a page number or range"},
        {{pdf, "-p", "2,x"}, 2, "corvala: page range: \"x\" is not a page number or range"},
        {{pdf, "-p", "3-x"}, 2, "corvala: page range: \"3-x\" is not a page number or range"},
        {{pdf, "--pages=abc"}, 2, "corvala: page range: \"abc\" is not a page number or range"},
        {{pdf, "-p"}, 2, "corvala: option -p needs a value\n"},
        {{pdf, "-p2,5"}, 0, "lines.pdf: the document has 2 pages; skipping 5\n"},
    };
    for (const auto& c : ranges) {
        std::ostringstream traced, why;
        // Each case gets its own folder as TMPDIR, so one case's images cannot meet another's.
        const fixtures::TmpdirAt tmpdir(fixtures::makeTestFolder("trace-ranges"));
        EXPECT_EQ(corvalaTrace(c.args, traced, why), c.status) << why.str();
        // Only the start of the error output must match; the last case succeeds but still warns
        // about page 5.
        EXPECT_EQ(why.str().rfind(c.says, 0), 0u) << why.str();
        // A failing run writes no trace lines, and a successful one writes some.
        EXPECT_EQ(traced.str().empty(), c.status != 0) << traced.str();
    }

    std::ostringstream out, err;
    // No arguments and an unknown option are usage errors (2), and an unreadable file is a failure
    // (1); the streams are shared between the calls because only the statuses are checked.
    EXPECT_EQ(corvalaTrace({}, out, err), 2);
    EXPECT_EQ(corvalaTrace({pdf, "--bogus"}, out, err), 2);
    EXPECT_EQ(corvalaTrace({dir + "/missing.pdf"}, out, err), 1);
}

TEST(CorvalaTrace, TextPositionsAgreeWithPdftotext) {
    std::string dir = fixtures::makeTestFolder("trace-text");
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "Quarterly"}, {300.5, 420.25, 20, "Total"}});
    std::string pdf = b.writeTo(dir + "/text.pdf");
    std::string html = dir + "/words.html";
    // pdftotext -bbox writes one word element per word, carrying xMin, yMin, xMax and yMax
    // attributes.
    ASSERT_EQ(std::system(("pdftotext -bbox " + pdf + " " + html).c_str()), 0);
    std::ifstream in(html);
    std::stringstream words;
    words << in.rdbuf();
    auto attr = [](const std::string& line, const std::string& key) {
        size_t at = line.find(key + "=\"");
        return platform::parseDouble(
                   line.substr(at + key.size() + 2,
                               line.find('"', at + key.size() + 2) - at - key.size() - 2))
            .value_or(-1);
    };
    // The value starts after the quoted key and its colon (key.size() + 3) and ends at the next
    // comma or brace.
    auto field = [](const std::string& line, const std::string& key) {
        size_t at = line.find("\"" + key + "\":");
        size_t start = at + key.size() + 3;
        return platform::parseDouble(line.substr(start, line.find_first_of(",}", start) - start))
            .value_or(-1);
    };
    std::vector<std::string> traced = lines(trace({pdf}));
    ASSERT_EQ(traced.size(), 2u);
    size_t i = 0;
    for (const std::string& line : lines(words.str())) {
        if (line.find("<word") == std::string::npos)
            continue;
        ASSERT_LT(i, traced.size());
        SCOPED_TRACE(traced[i]);
        // The traced x and x plus width must match pdftotext's horizontal extent to within 0.01.
        EXPECT_NEAR(field(traced[i], "x"), attr(line, "xMin"), 0.01);
        EXPECT_NEAR(field(traced[i], "x") + field(traced[i], "width"), attr(line, "xMax"), 0.01);
        // Both boxes hold the baseline.
        EXPECT_LT(attr(line, "yMin"), field(traced[i], "y"));
        EXPECT_GT(attr(line, "yMax"), field(traced[i], "y"));
        ++i;
    }
    // Exactly two words are matched, in the same order as the traced lines.
    EXPECT_EQ(i, 2u);
    EXPECT_NE(traced[0].find("\"text\":\"Quarterly\""), std::string::npos);
    EXPECT_NE(traced[0].find("\"font\":\"Helvetica\""), std::string::npos);
    EXPECT_NE(traced[0].find("\"size\":12"), std::string::npos);
}
