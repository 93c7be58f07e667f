// A form invoked from another form whose names stand only in the page's
// resources (a producer that lists every XObject once, on the page): its text
// and pictures reach every output, as a viewer draws them.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one PDF per PageCase, in which two forms and two images are named in the page's
// resources, converts it to seven formats and reads each output back through the Python script
// above. pdfOf puts font and image references into each case's resource strings, so the second
// form's own resources name the images only where a case writes $IMAGES. Each output is checked
// for the case's words, for the absence of Second form where it is not expected, and in docx and
// pptx for the picture count on the script's last line.
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The output's text on one line (a package's text parts, the page files of
// csv), then a line with the number of pictures a package holds.
const char* kTextAndPictures = R"(
import sys, re, zipfile, glob
path = sys.argv[1]
pictures = 0
if path.endswith('.csv'):
    text = ' '.join(open(f, encoding='utf-16').read() for f in sorted(glob.glob(path + '/*.csv')))
elif path.endswith(('.docx', '.pptx', '.xlsx')):
    z = zipfile.ZipFile(path)
    parts = [n for n in z.namelist() if re.match(
        r'(word/document|ppt/slides/slide\d+|xl/sharedStrings)\.xml$', n)]
    text = ' '.join(re.sub(r'<[^>]+>', ' ', z.read(n).decode()) for n in parts)
    pictures = len([n for n in z.namelist() if '/media/' in n])
else:
    text = re.sub(r'<[^>]+>', ' ', open(path, encoding='utf-8').read())
print(' '.join(text.split()))
print(pictures)
)";

// One case: the page's content, the two forms' resources and the first form's content, with the
// words and picture count every output must have.
struct PageCase {
    std::string name;
    std::string pageContent;
    // First form's resources and content, second form's resources; the
    // second shows "Second form" and paints /Im1 and /Im2.
    std::string firstResources, firstContent, secondResources;
    // The last entry also tells whether Second form is expected, as the check in the test's loop
    // reads it.
    std::vector<std::string> words;
    int pictures; // in docx and pptx
};

} // namespace

TEST(FormResources, AFormNamedOnlyOnThePageRunsFromAnotherFormInEveryFormat) {
    const std::string folder = fixtures::makeTestFolder("e2e-form-resources");
    auto pdfOf = [&](const PageCase& c) {
        fixtures::PdfBuilder b;
        const std::string f1 = b.addStandardFont("Helvetica");
        const std::string f2 = b.addStandardFont("Courier");
        // std::string(rgb, 3) takes three bytes by length because the colours hold zero bytes;
        // four copies make the 2 by 2 image's 12 bytes of 8-bit RGB.
        auto picture = [&](const char* rgb) {
            return b.addStream("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 "
                               "/BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
                               std::string(rgb, 3) + std::string(rgb, 3) + std::string(rgb, 3) +
                                   std::string(rgb, 3));
        };
        // These entries always go into the page's /XObject, and into a form's resources only
        // through $IMAGES.
        const std::string pictures =
            "/Im1 " + picture("\xff\x00\x00") + " /Im2 " + picture("\x00\x00\xff");
        // Replaces every occurrence of each placeholder, searching from the start after each
        // replacement.
        auto subst = [&](std::string s) {
            for (auto [key, value] : {std::pair<std::string, std::string>{"$F1", f1},
                                      {"$F2", f2},
                                      {"$IMAGES", pictures}})
                for (size_t at; (at = s.find(key)) != std::string::npos;)
                    s.replace(at, key.size(), value);
            return s;
        };
        // Only the resources are substituted; the content uses names as written.
        auto form = [&](const std::string& resources, const std::string& content) {
            return b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " +
                                   subst(resources) + " >>",
                               content);
        };
        // The second form draws its text and paints both images, each scaled to 100 units.
        const std::string second =
            form(c.secondResources, "BT /F1 12 Tf 72 600 Td (Second form) Tj ET "
                                    "q 100 0 0 100 72 400 cm /Im1 Do Q "
                                    "q 100 0 0 100 300 400 cm /Im2 Do Q");
        fixtures::PageSpec page;
        page.content = "BT /F1 12 Tf 72 700 Td (Page text) Tj ET " + c.pageContent;
        // The page lists both fonts, both forms and both images in every case.
        page.resources = "<< /Font << /F1 " + f1 + " /F2 " + f2 + " >> /XObject << /Fx1 " +
                         form(c.firstResources, c.firstContent) + " /Fx2 " + second + " " +
                         pictures + " >> >>";
        b.addPage(page);
        return b.writeTo(folder + "/" + c.name + ".pdf");
    };
    const std::string first = "BT /F1 12 Tf 72 650 Td (First form) Tj ET ";
    // nested: the second form and its images are named only on the page. found-nowhere: /Fx9 is in
    // no resources, and the text drawn after it must still come out.
    const std::vector<PageCase> cases = {
        {"nested",
         "/Fx1 Do",
         "<< /Font << /F1 $F1 >> >>",
         first + "/Fx2 Do",
         "<< /Font << /F1 $F1 >> >>",
         {"Page text", "First form", "Second form"},
         2},
        // Guards: both forms called from the page; a form with resources of
        // its own that uses the page's font.
        {"both",
         "/Fx1 Do /Fx2 Do",
         "<< /Font << /F1 $F1 >> >>",
         first,
         "<< /Font << /F1 $F1 >> /XObject << $IMAGES >> >>",
         {"Page text", "First form", "Second form"},
         2},
        {"page-font",
         "/Fx1 Do",
         "<< /ProcSet [/PDF] >>",
         "BT 72 650 Td (First form) Tj ET",
         "<< >>",
         {"Page text", "First form"},
         0},
        {"found-nowhere",
         "/Fx1 Do /Fx9 Do",
         "<< /Font << /F1 $F1 >> >>",
         first + "/Fx9 Do BT /F1 12 Tf 72 620 Td (After it) Tj ET",
         "<< >>",
         {"Page text", "First form", "After it"},
         0},
    };
    for (const PageCase& c : cases) {
        const std::string pdf = pdfOf(c);
        for (const std::string format : {"txt", "docx", "pptx", "xlsx", "csv", "html", "rtf"}) {
            SCOPED_TRACE(c.name + " in " + format);
            auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
            ASSERT_TRUE(run.ok()) << run.output;
            // For csv the output path is a folder of csv files, which the script joins in name
            // order.
            auto read =
                fixtures::runPython(kTextAndPictures, {folder + "/" + c.name + "." + format});
            ASSERT_TRUE(read.ok()) << read.output;
            const std::string& out = read.output;
            for (const std::string& words : c.words)
                EXPECT_NE(out.find(words), std::string::npos) << words << "\n" << out;
            // A case whose last word is not Second form never calls the second form, so its text
            // must be absent.
            if (c.words.back() != "Second form") {
                EXPECT_EQ(out.find("Second form"), std::string::npos) << out;
            }
            if (format == "docx" || format == "pptx") {
                // The script's last line is the picture count; rfind from size minus 2 skips the
                // final newline, so for "words\n2\n" the substring is "2\n".
                EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
                          std::to_string(c.pictures) + "\n");
            }
        }
    }
}
