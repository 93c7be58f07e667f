// The opacity in force where a form is painted carries into what the form
// paints, and a translucent picture stays translucent in every reader: a
// drop shadow (a black image in a form under /ca 0.15 whose own dictionary
// sets /ca 1) and a tint (a fill in a form under /ca 0.5) read from the
// converted Word document and presentation themselves.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "pdf/QVPDFUtilities.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// Prints one line per finding: "picture <opacity attributes>" for each docx
// picture, "fill <opacity>" for each docx path's fill opacity, "media <path>"
// for each media part written into the folder (argv[2]), and for a
// presentation "alphaModFix <amt>" and "alpha <val>".
const char* kScript = R"PY(
import os, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        data = z.read(name)
        if '/media/' in name:
            path = os.path.join(sys.argv[2], os.path.basename(name))
            open(path, 'wb').write(data)
            print('media', path)
        elif name == 'word/document.xml':
            text = data.decode()
            for shape in re.findall(r'<v:shape [^>]*>.*?</v:shape>', text, re.S):
                opacities = re.findall(r'<v:fill opacity="([^"]*)"', shape)
                if 'v:imagedata' in shape:
                    print('picture', ' '.join(opacities) or '-')
                else:
                    for o in opacities:
                        print('fill', o)
        elif re.match(r'ppt/slides/slide\d+\.xml$', name):
            text = data.decode()
            for amt in re.findall(r'<a:alphaModFix amt="(\d+)"', text):
                print('alphaModFix', amt)
            for val in re.findall(r'<a:alpha val="(\d+)"', text):
                print('alpha', val)
)PY";

TEST(Opacity, FormsPassTheirOpacityOnAndPicturesKeepItInEveryReader) {
    const std::string folder = fixtures::makeTestFolder("opacity");
    fixtures::PdfBuilder b;
    // An opaque black 4 x 4 image.
    const std::string image = b.addStream("<< /Type /XObject /Subtype /Image /Width 4 /Height 4 "
                                          "/BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                                          std::string(16, '\0'));
    const std::string own = "<< /ExtGState << /Own << /ca 1 /CA 1 >> >> ";
    const std::string shadow =
        b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + own +
                        "/XObject << /Im1 " + image + " >> >> >>",
                    "/Own gs q 200 0 0 100 72 600 cm /Im1 Do Q");
    const std::string tint = b.addStream(
        "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + own + ">> >>",
        "/Own gs 0.329 0.0667 0.0549 rg 300 400 150 100 re f*");
    fixtures::PageSpec page;
    page.resources = "<< /ExtGState << /Shadow << /ca 0.15 /BM /Multiply >> /Half << /ca 0.5 >> "
                     ">> /XObject << /Shadow " +
                     shadow + " /Tint " + tint + " >> >>";
    page.content = "q /Shadow gs /Shadow Do Q q /Half gs /Tint Do Q";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/opacity.pdf");

    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = folder + "/" + format;
        ASSERT_TRUE(platform::createDirectories(out + "/media"));
        auto run =
            fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                                 fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(out));
        ASSERT_TRUE(run.ok()) << run.output;
        const std::string package = out + "/opacity." + format;
        auto check = fixtures::checkPackage(package);
        EXPECT_TRUE(check.ok()) << check.output;
        auto read = fixtures::runPython(kScript, {package, out + "/media"});
        ASSERT_TRUE(read.ok()) << read.output;
        std::istringstream lines(read.output);
        std::string kind, value;
        std::vector<std::string> pictures, fills, media, modFix, alphas;
        while (lines >> kind >> value)
            (kind == "picture"       ? pictures
             : kind == "fill"        ? fills
             : kind == "media"       ? media
             : kind == "alphaModFix" ? modFix
                                     : alphas)
                .push_back(value);
        if (std::string(format) == "docx") {
            // The tint's fill at half opacity; the picture's opacity is in its
            // pixels (LibreOffice prints a VML picture's fill opacity as opaque).
            ASSERT_EQ(fills.size(), 1u) << read.output;
            EXPECT_NEAR(std::stod(fills[0]) / 65536, 0.5, 0.01) << read.output;
            EXPECT_EQ(pictures, std::vector<std::string>{"-"}) << read.output;
            ASSERT_EQ(media.size(), 1u) << read.output;
            auto pixels = QVPDFUtilities::cgImageWithContentsOfFile(media[0]);
            ASSERT_TRUE(pixels && pixels->isValid() && pixels->hasAlpha());
            const size_t c = size_t(pixels->channels());
            for (size_t i = 0; i < pixels->pixels.size(); i += c) {
                EXPECT_LE(pixels->pixels[i], 8);               // black
                EXPECT_NEAR(pixels->pixels[i + c - 1], 38, 1); // 15 % of 255
            }
        } else {
            EXPECT_EQ(modFix, std::vector<std::string>{"15000"}) << read.output;
            // The tint's fill (an unstroked shape also has an outline of alpha 0).
            EXPECT_NE(std::find(alphas.begin(), alphas.end(), "50000"), alphas.end())
                << read.output;
        }
    }
}

} // namespace
