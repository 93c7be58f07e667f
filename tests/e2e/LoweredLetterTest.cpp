// A letter set lower inside a line keeps to its line in every format: the
// TeX logo as pdfTeX draws it ("T", then "E" dropped half an ex and kerned
// under the T's end, then "X..."), and a small subscript a little after its
// base. Its line stays one row of the sheet and one line of the text, and
// the next line another, in the page's order.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string num(double v) {
    return platform::formatFixed(v, 4);
}

// Helvetica's advance of `text` at `size`.
double widthOf(const std::string& text, double size) {
    double w = 0;
    for (char c : text)
        w += fixtures::helveticaAdvance(c);
    return w * size / 1000.0;
}

std::string show(double size, double x, double y, const std::string& text) {
    return "BT /F1 " + num(size) + " Tf 1 0 0 1 " + num(x) + " " + num(y) + " Tm (" + text +
           ") Tj ET\n";
}

// The output's lines: a sheet's rows (its cells' texts joined by " | "), a
// csv page file's lines, the text formats' paragraphs; each page of the
// sheet formats ends with "--".
const char* kLinesScript = R"(
import glob, html, re, sys
path, fmt = sys.argv[1], sys.argv[2]
out = []
if fmt == 'xlsx':
    import openpyxl
    for ws in openpyxl.load_workbook(path).worksheets:
        for row in ws.iter_rows():
            cells = [str(c.value) for c in row if c.value is not None]
            if cells:
                out.append(' | '.join(cells))
        out.append('--')
elif fmt == 'csv':
    number = lambda p: int(re.findall(r'\d+', p.rsplit('/', 1)[-1])[0])
    for f in sorted(glob.glob(path + '/*.csv'), key=number):
        import csv
        for line in csv.reader(open(f, encoding='utf-16', newline=''), delimiter='\t'):
            cells = [c for c in line if c]
            if cells:
                out.append(' | '.join(cells))
        out.append('--')
else:
    text = open(path, encoding='utf-8', errors='replace').read()
    if fmt == 'html':
        text = html.unescape(re.sub(r'<[^>]*>', '', re.sub(r'</p>', '\n', text)))
    elif fmt == 'rtf':
        text = re.sub(r'[{}]', '', re.sub(r'\\[a-z]+-?\d* ?', '', text.replace('\\par', '\n')))
    out = [l.strip() for l in text.splitlines() if l.strip()]
print('\n'.join(out))
)";

std::vector<std::string> linesOf(const std::string& pdf, const std::string& folder,
                                 const std::string& name, const std::string& format) {
    auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
    EXPECT_TRUE(run.ok()) << run.output;
    auto read = fixtures::runPython(kLinesScript, {folder + "/" + name + "." + format, format});
    EXPECT_TRUE(read.ok()) << read.output;
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = read.output.find('\n', from)) != std::string::npos;
         from = end + 1)
        lines.push_back(read.output.substr(from, end - from));
    return lines;
}

// Whether a sheet's row has a cell of exactly `text`.
bool hasCell(const std::string& row, const std::string& text) {
    const std::string cells = " | " + row + " | ";
    return cells.find(" | " + text + " | ") != std::string::npos;
}

// The first line holding `text`, or the number of lines.
size_t lineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find(text) != std::string::npos)
            return k;
    return lines.size();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

struct Page {
    std::string name;          // unique to the page
    std::string content;       // the page's content stream
    std::string lowered;       // the lowered letter
    std::string before, after; // the texts either side of it; `after` ends in the name
    bool lineBelow;            // a line follows, starting "<name> next"
};

// A page of three or four lines of 'size' pt Helvetica `lead` apart; the
// second (or, `last`, the third and last) holds `head`, then `letter` at
// `letterSize` dropped by `drop`, set `gap` after the head's end (negative:
// kerned under it), then `tail` set `tailGap` after the letter's end.
Page pageOf(const std::string& name, double size, double lead, bool last, const std::string& head,
            const std::string& letter, double letterSize, double drop, double gap,
            const std::string& tail, double tailGap) {
    Page p{name, "", letter, head, tail, !last};
    double y = 700;
    p.content += show(size, 72, y, "Computer users who want to produce books find that");
    y -= lead;
    p.before = head;
    p.after = tail + " (" + name + ")";
    auto lowered = [&](double at) {
        p.content += show(size, 72, at, head);
        const double x = 72 + widthOf(head, size) + gap;
        p.content += show(letterSize, x, at - drop, letter);
        p.content += show(size, x + widthOf(letter, letterSize) + tailGap, at, p.after);
    };
    if (!last) {
        lowered(y);
        y -= lead;
    }
    p.content += show(size, 72, y, name + " next, for programming: neither is ideal for the other.");
    y -= lead;
    if (last)
        lowered(y);
    else
        p.content += show(size, 72, y, "This manual describes how to use it for both at once.");
    return p;
}

std::vector<Page> pages() {
    std::vector<Page> out;
    // The TeX logo: T, a kern of a sixth of an em back, E dropped, an eighth back, X.
    const struct {
        double size, lead, drop;
    } logos[] = {{10, 12, 2.15}, {11, 13.6, 2.37}, {12, 14.5, 2.58}, {9.963, 11, 1.819}};
    int k = 0;
    for (const auto& l : logos) {
        const std::string tag = "L" + std::to_string(++k);
        out.push_back(pageOf(tag + "m", l.size, l.lead, false, "two things: a language like T", "E",
                             l.size, l.drop, -l.size / 6, "X for formatting, and C", -l.size / 8));
        out.push_back(pageOf(tag + "s", l.size, l.lead, false, "T", "E", l.size, l.drop,
                             -l.size / 6, "X is a typesetting system", -l.size / 8));
        out.push_back(pageOf(tag + "l", l.size, l.lead, true, "two things: a language like T", "E",
                             l.size, l.drop, -l.size / 6, "X for formatting, and C", -l.size / 8));
    }
    // A 7 pt subscript in 10 pt text, 1 or 3 pt after its base.
    for (double drop : {1.5, 2.5, 3.0})
        for (double gap : {1.0, 3.0}) {
            const std::string tag = "S" + std::to_string(++k);
            out.push_back(pageOf(tag, 10, 12, false, "We sum the values x", "i", 7, drop, gap,
                                 "over all rows of the table", 2.78));
        }
    return out;
}

TEST(LoweredLetter, KeepsItsLineOneRowAndOneLineBeforeTheNext) {
    const std::vector<Page> all = pages();
    const std::string folder = fixtures::makeTestFolder("e2e-lowered-letter");
    fixtures::PdfBuilder b;
    const std::string resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    for (const Page& p : all) {
        fixtures::PageSpec spec;
        spec.content = p.content;
        spec.resources = resources;
        b.addPage(spec);
    }
    const std::string pdf = b.writeTo(folder + "/lowered.pdf");
    for (const std::string format : {"xlsx", "csv"}) {
        SCOPED_TRACE(format);
        const auto lines = linesOf(pdf, folder, "lowered", format);
        size_t from = 0;
        for (const Page& p : all) {
            SCOPED_TRACE(p.name);
            size_t end = from;
            while (end < lines.size() && lines[end] != "--")
                ++end;
            ASSERT_LT(end, lines.size()) << joined(lines);
            const std::vector<std::string> page(lines.begin() + std::ptrdiff_t(from),
                                                lines.begin() + std::ptrdiff_t(end));
            from = end + 1;
            // The line's head and tail share a row; the next line is a row
            // of its own below it, the lowered letter on neither's row
            // after its line's (the letter's own row or its line's).
            const size_t line = lineWith(page, p.after);
            ASSERT_LT(line, page.size()) << joined(page);
            EXPECT_EQ(page[line].find(p.before), 0u) << joined(page);
            EXPECT_EQ(page[line].find(" next,"), std::string::npos) << joined(page);
            size_t letter = 0;
            while (letter < page.size() && !hasCell(page[letter], p.lowered))
                ++letter;
            if (p.lineBelow) {
                const size_t next = lineWith(page, p.name + " next,");
                ASSERT_LT(next, page.size()) << joined(page);
                EXPECT_LT(line, next) << joined(page);
                EXPECT_EQ(page[next], p.name + " next, for programming: neither is ideal for the other.")
                    << joined(page);
                if (letter < page.size()) {
                    EXPECT_LT(letter, next) << joined(page);
                }
            }
            if (letter < page.size()) {
                EXPECT_LE(line, letter) << joined(page);
            }
        }
    }
    for (const std::string format : {"txt", "html", "rtf"}) {
        SCOPED_TRACE(format);
        const auto lines = linesOf(pdf, folder, "lowered", format);
        for (const Page& p : all) {
            SCOPED_TRACE(p.name);
            // "TEX" and "xi" (or "x i", as pdftotext reads a subscript set
            // apart) in the line, which the next line follows.
            const size_t line = lineWith(lines, p.after);
            ASSERT_LT(line, lines.size()) << joined(lines);
            const std::string& text = lines[line];
            const bool whole = text.find(p.before + p.lowered + p.after) != std::string::npos ||
                               text.find(p.before + p.lowered + " " + p.after) != std::string::npos ||
                               text.find(p.before + " " + p.lowered + " " + p.after) != std::string::npos;
            EXPECT_TRUE(whole) << text;
            EXPECT_EQ(text.find(" next,"), std::string::npos) << text;
            if (p.lineBelow) {
                EXPECT_EQ(lineWith(lines, p.name + " next,"), line + 1) << joined(lines);
            }
        }
        for (const std::string& l : lines) {
            EXPECT_NE(l, "E");
            EXPECT_NE(l, "i");
        }
    }
}

TEST(LoweredLetter, LinesWithNothingLoweredOrSetSolidStayAsTheyAre) {
    // Guards: the logo's line drawn whole; a table's rows 10 pt apart in
    // 10 pt text (set solid), each its own row and line.
    const std::string folder = fixtures::makeTestFolder("e2e-lowered-letter-guard");
    fixtures::PdfBuilder b;
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /F1 " + b.addStandardFont("Helvetica") + " >> >>";
    spec.content = show(10, 72, 700, "Users find that") +
                   show(10, 72, 688, "two things: a language like TEX for formatting, and C") +
                   show(10, 72, 676, "for programming: neither is ideal for the other.");
    for (int k = 0; k < 3; ++k) {
        const char* labels[] = {"North", "South", "East"};
        const char* values[] = {"12", "7", "5"};
        spec.content += show(10, 72, 600 - 10 * k, labels[k]) + show(10, 200, 600 - 10 * k, values[k]);
    }
    b.addPage(spec);
    const std::string pdf = b.writeTo(folder + "/guard.pdf");
    const std::vector<std::string> sheet = {"Users find that",
                                            "two things: a language like TEX for formatting, and C",
                                            "for programming: neither is ideal for the other.",
                                            "North | 12", "South | 7", "East | 5", "--"};
    for (const std::string format : {"xlsx", "csv"})
        EXPECT_EQ(linesOf(pdf, folder, "guard", format), sheet) << format;
    for (const std::string format : {"txt", "html", "rtf"}) {
        const auto lines = linesOf(pdf, folder, "guard", format);
        const size_t tex = lineWith(lines, "like TEX for formatting, and C");
        ASSERT_LT(tex, lines.size()) << joined(lines);
        EXPECT_EQ(lineWith(lines, "for programming"), tex + 1) << joined(lines);
        EXPECT_LT(lineWith(lines, "North"), lineWith(lines, "South")) << joined(lines);
        EXPECT_LT(lineWith(lines, "South"), lineWith(lines, "East")) << joined(lines);
    }
}

} // namespace
