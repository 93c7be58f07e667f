// The opacity in force where a transparency group is painted carries into
// what the group paints, and a translucent picture stays translucent in every
// reader: a drop shadow (a black image in a group under /ca 0.15 whose own
// dictionary sets /ca 1) and a tint (a fill in a group under /ca 0.5) read
// from the converted Word document and presentation themselves. A form that
// is no group sets its alpha as the page does: the same shadow in one paints
// opaque, as viewers show it.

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
// presentation "pic <n>" for each picture, "alphaModFix <amt>" and "alpha <val>".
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
            for n, _ in enumerate(re.findall(r'<p:pic>', text)):
                print('pic', n)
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
    const std::string group = "/Group << /S /Transparency >> ";
    const std::string shadow =
        b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] " + group +
                        "/Resources " + own + "/XObject << /Im1 " + image + " >> >> >>",
                    "/Own gs q 200 0 0 100 72 600 cm /Im1 Do Q");
    const std::string plain =
        b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " + own +
                        "/XObject << /Im1 " + image + " >> >> >>",
                    "/Own gs q 200 0 0 100 72 200 cm /Im1 Do Q");
    const std::string tint = b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] " +
                                             group + "/Resources " + own + ">> >>",
                                         "/Own gs 0.329 0.0667 0.0549 rg 300 400 150 100 re f*");
    fixtures::PageSpec page;
    page.resources = "<< /ExtGState << /Shadow << /ca 0.15 /BM /Multiply >> /Half << /ca 0.5 >> "
                     ">> /XObject << /Shadow " +
                     shadow + " /Plain " + plain + " /Tint " + tint + " >> >>";
    page.content = "q /Shadow gs /Shadow Do Q q /Shadow gs /Plain Do Q q /Half gs /Tint Do Q";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/opacity.pdf");

    for (const char* format : {"docx", "pptx"}) {
        SCOPED_TRACE(format);
        const std::string out = folder + "/" + format;
        ASSERT_TRUE(platform::createDirectories(out + "/media"));
        auto run = fixtures::convertInFolder(kCorvala, pdf, out, format);
        ASSERT_TRUE(run.ok()) << run.output;
        const std::string package = out + "/opacity." + format;
        auto check = fixtures::checkPackage(package);
        EXPECT_TRUE(check.ok()) << check.output;
        auto read = fixtures::runPython(kScript, {package, out + "/media"});
        ASSERT_TRUE(read.ok()) << read.output;
        std::istringstream lines(read.output);
        std::string kind, value;
        std::vector<std::string> pictures, fills, media, modFix, alphas, pics;
        while (lines >> kind >> value)
            (kind == "picture"       ? pictures
             : kind == "fill"        ? fills
             : kind == "media"       ? media
             : kind == "alphaModFix" ? modFix
             : kind == "pic"         ? pics
                                     : alphas)
                .push_back(value);
        if (std::string(format) == "docx") {
            // The tint's fill at half opacity; the picture's opacity is in its
            // pixels (LibreOffice prints a VML picture's fill opacity as opaque).
            ASSERT_EQ(fills.size(), 1u) << read.output;
            EXPECT_NEAR(std::stod(fills[0]) / 65536, 0.5, 0.01) << read.output;
            EXPECT_EQ(pictures, (std::vector<std::string>{"-", "-"})) << read.output;
            ASSERT_EQ(media.size(), 2u) << read.output;
            int translucent = 0, opaque = 0;
            for (const std::string& m : media) {
                auto pixels = QVPDFUtilities::cgImageWithContentsOfFile(m);
                ASSERT_TRUE(pixels && pixels->isValid());
                const size_t c = size_t(pixels->channels());
                const int alpha = pixels->hasAlpha() ? pixels->pixels[c - 1] : 255;
                (alpha == 255 ? opaque : translucent)++;
                for (size_t i = 0; i < pixels->pixels.size(); i += c) {
                    EXPECT_LE(pixels->pixels[i], 8); // black
                    if (pixels->hasAlpha()) {
                        EXPECT_EQ(pixels->pixels[i + c - 1], alpha); // evenly
                    }
                }
                if (alpha != 255) {
                    EXPECT_NEAR(alpha, 38, 1); // 15 % of 255
                }
            }
            EXPECT_EQ(translucent, 1);
            EXPECT_EQ(opaque, 1);
        } else {
            // The group's shadow at 15 %, the plain form's opaque.
            EXPECT_EQ(pics.size(), 2u) << read.output;
            EXPECT_EQ(modFix, std::vector<std::string>{"15000"}) << read.output;
            // The tint's fill (an unstroked shape also has an outline of alpha 0).
            EXPECT_NE(std::find(alphas.begin(), alphas.end(), "50000"), alphas.end())
                << read.output;
        }
    }
}

} // namespace
