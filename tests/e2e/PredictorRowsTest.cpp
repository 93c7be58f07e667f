// Decode parameters whose predictor rows are far longer than their data
// (a 64 x 64 image asking for rows of 700,000,000 columns or 100,000,000
// colours, a 50-byte content stream for rows of 2 GB) are damage: the
// images are left out and the content streams too, each told once per page
// and cause, while the rest of the page (a sound predicted image, the other
// content streams) converts as it would without them.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

TEST(PredictorRows, RowsLongerThanTheirDataAreToldAsDamageAndTheRestConverts) {
    const std::string folder = fixtures::makeTestFolder("e2e-predictor-rows");
    fixtures::PdfBuilder b;
    b.setPreserveStreams(true);
    // 64 rows of 64 RGB pixels, PNG "None"-predicted.
    std::string rows;
    for (int y = 0; y < 64; ++y) {
        rows += '\0';
        for (int x = 0; x < 64; ++x)
            rows += std::string{char(200), char(4 * x), char(4 * y)};
    }
    const std::string data = fixtures::flateEncode(rows);
    auto image = [&](const std::string& parms) {
        return b.addStream("<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << "
                           "/Predictor 15 " +
                               parms + " >> >>",
                           data);
    };
    std::string xObjects = "/Good " + image("/Colors 3 /Columns 64");
    std::string paint = "q 64 0 0 64 72 700 cm /Good Do Q ";
    for (int k = 0; k < 10; ++k) {
        const std::string name = "/Bad" + std::to_string(k);
        xObjects += " " + name + " " +
                    image(k % 2 ? "/Colors 100000000 /Columns 64" : "/Colors 3 /Columns 700000000");
        paint += "q 40 0 0 40 " + std::to_string(72 + 50 * k) + " 600 cm " + name + " Do Q ";
    }
    const std::string font = b.addStandardFont("Helvetica");
    fixtures::PageSpec images;
    images.resources = "<< /Font << /F1 " + font + " >> /XObject << " + xObjects + " >> >>";
    images.content = paint + "BT /F1 12 Tf 72 560 Td (Pictures above) Tj ET";
    b.addPage(images);

    // The page's first content stream and a form are damaged; the second
    // stream reads.
    const std::string bad = "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns "
                            "2147483647 >>";
    const std::string form =
        b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] /Resources << /Font << "
                    "/F1 " +
                        font + " >> >> " + bad + " >>",
                    fixtures::flateEncode("BT /F1 12 Tf 0 10 Td (Inside the form) Tj ET"));
    const std::string first = b.addStream(
        "<< " + bad + " >>", fixtures::flateEncode("BT /F1 12 Tf 72 700 Td (Lost) Tj ET"));
    fixtures::PageSpec streams;
    streams.contentsBefore = {first};
    streams.resources = "<< /Font << /F1 " + font + " >> /XObject << /Fm " + form + " >> >>";
    streams.content = "q 1 0 0 1 72 600 cm /Fm Do Q BT /F1 12 Tf 72 650 Td (Second stream) Tj ET";
    b.addPage(streams);
    const std::string pdf = b.writeTo(folder + "/predictors.pdf");

    const std::string told[] = {
        "page 1: 10 images are left out: damaged data (its decode parameters declare rows wider "
        "than the image)",
        "page 2: 2 content streams are left out: damaged data (its decode parameters declare "
        "rows longer than its data)"};
    for (const char* format : {"docx", "pptx", "txt", "xlsx", "html"}) {
        SCOPED_TRACE(format);
        auto run = fixtures::convertInFolder(kCorvala, pdf, folder, format);
        ASSERT_TRUE(run.ok()) << run.output;
        const bool pictures = std::string(format) == "docx" || std::string(format) == "pptx";
        // Images are read, and told, only by the formats that place them.
        EXPECT_EQ(fixtures::occurrences(run.output, told[0]), pictures ? 1u : 0u) << run.output;
        EXPECT_EQ(fixtures::occurrences(run.output, told[1]), 1u) << run.output;
        EXPECT_EQ(fixtures::occurrences(run.output, "left out"), pictures ? 2u : 1u) << run.output;
        EXPECT_NE(run.output.find("(2 of 2 pages)"), std::string::npos) << run.output;
        if (pictures) {
            auto media = fixtures::runCommand(
                "unzip -Z1 " + fixtures::shellQuote(folder + "/predictors." + format) +
                " | grep -c /media/");
            EXPECT_EQ(media.output, "1\n") << "the sound image alone";
        }
    }
    auto text = platform::readFile(folder + "/predictors.txt");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Pictures above"), std::string::npos) << *text;
    EXPECT_NE(text->find("Second stream"), std::string::npos) << *text;
    EXPECT_EQ(text->find("Lost"), std::string::npos) << *text;
}

} // namespace
