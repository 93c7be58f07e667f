// Image XObjects and inline images as the interpreter reports them: written
// lazily when painted, once per document, named after their real format, and
// gone with the document's scratch folder.
#include "pdf/ImageTestSupport.h"

#include "pdf/QVPDFUtilities.h"
#include "pdf/content/QVPDFConentParser.h"
#include "pdf/xobject/QVPDFImageXObject.h"
#include "platform/Files.h"
#include "platform/image/ImageFileCache.h"
#include "platform/image/JpegCodec.h"
#include "platform/pdf/PdfContentScanner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using platform::RasterImage;
using F = RasterImage::Format;
using namespace imagetest;

namespace {

// One delegate report: the image's object ID and the path of the file cached for it when the
// report was made.
struct Reported {
    std::string name;
    std::optional<std::string> path;
};

// Delegate that appends a report for each image the parser hands to didScanXObjectImage, in call
// order, so tests index reports by their place in the content stream.
class ImageRecorder : public QVPDFConentParserDelegate {
public:
    std::vector<Reported> images;
    void didScanXObjectImage(QVPDFConentParser&,
                             const std::shared_ptr<const QVPDFImageXObject>& image) override {
        // A null image still counts as a report, named none with no path, so the size checks in
        // the tests count it too.
        if (image)
            images.push_back({image->objectID(), image->cachedImagePath()});
        else
            images.push_back({"none", std::nullopt});
    }
};

/// The scratch folder lives in $TMPDIR: each test gets its own.
class ImageXObjectTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder and a TmpdirAt on it, so the scratch folder that documents use
    // lies within home_; the first test checks this by walking two parents up from an image file.
    void SetUp() override {
        home_ = fixtures::makeTestFolder("image-home");
        tmpdir_.emplace(home_);
    }
    // Resetting the optional ends the TmpdirAt at the end of each test, before the fixture's
    // fields are destroyed.
    void TearDown() override { tmpdir_.reset(); }

    /// Interprets page `number` of the open document.
    std::vector<Reported> runPage(const platform::PdfDocument& doc, size_t number,
                                  std::function<void(QVPDFRenderState&)> setUp = nullptr) {
        // Callers number pages from 1.
        auto page = doc.page(number);
        // A new rendering state stack per call keeps graphics state, such as a fill colour, from
        // carrying over between runs; setUp edits only its top state, before any content is read.
        auto stack = std::make_shared<RenderingStateStack>();
        if (setUp)
            setUp(*stack->topRenderingState());
        // The parser gets rec's address through setDelegate, so rec must outlive startParser; its
        // images are copied out only after parsing returns.
        ImageRecorder rec;
        // The parser resolves names through the page dictionary and reads operators from a content
        // stream built over the document's implementation and the page's content bytes.
        QVPDFConentParser parser(page->dictionary(),
                                 std::make_shared<platform::PdfContentStream>(page->documentImpl(),
                                                                              page->contentData()));
        parser.setDelegate(&rec);
        parser.setRenderingStateStack(stack);
        parser.startParser();
        return rec.images;
    }

    std::string home_;
    std::optional<fixtures::TmpdirAt> tmpdir_;
};

// Wraps extra entries in an image XObject dictionary; callers give the size, colour space, filters
// and masks.
std::string imageDict(const std::string& entries) {
    return "<< /Type /XObject /Subtype /Image " + entries + " >>";
}

TEST_F(ImageXObjectTest, SharedImagesAreWrittenOncePerDocumentAndOnlyWhenPainted) {
    fixtures::PdfBuilder b;
    std::string resources = "<< /XObject <<";
    // Im0, Im1 and Im2 each hold one gray byte, i * 100, that is 0, 100 and 200; the load check
    // below expects 100 from Im1's file.
    for (int i = 0; i < 3; ++i)
        resources += " /Im" + std::to_string(i) + " " +
                     b.addStream(imageDict("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /G"),
                                 bytes({i * 100}));
    resources += " >> >>";
    // Three pages: Im0; then Im0, Im1, Im0; then Im1 inside q ... Q followed by a name with no
    // XObject.
    for (const char* content : {"/Im0 Do", "/Im0 Do /Im1 Do /Im0 Do", "q /Im1 Do Q /Missing Do"}) {
        fixtures::PageSpec page;
        page.content = content;
        b.addPage(page);
    }
    // One resource dictionary that every page inherits.
    b.setRootResources(resources);
    std::string folder;
    {
        // The document lives only in this block, so it is closed and its scratch folder removed
        // before the last check outside.
        auto doc = platform::PdfDocument::openFromMemory(b.build(), "shared");
        std::vector<Reported> all;
        // Reports come in paint order: page 1 gives Im0, page 2 gives Im0, Im1, Im0, and page 3
        // gives Im1 alone. That is five in all, with Im0 at 0, 1 and 3 and Im1 at 2 and 4.
        for (size_t p = 1; p <= 3; ++p)
            for (Reported& r : runPage(*doc, p))
                all.push_back(r);
        // A name without an XObject reports nothing.
        ASSERT_EQ(all.size(), 5u);
        // value_or turns a missing path into an empty string, so the ASSERT_FALSE checks below
        // stop the test before empty paths are compared.
        const std::string im0 = all[0].path.value_or(""), im1 = all[2].path.value_or("");
        ASSERT_FALSE(im0.empty());
        ASSERT_FALSE(im1.empty());
        EXPECT_NE(im0, im1);
        for (size_t i : {1, 3})
            EXPECT_EQ(all[i].path, im0);
        EXPECT_EQ(all[4].path, im1);
        // The file cache belongs to the document's implementation, so its count covers every page
        // run above.
        auto cache = platform::ImageFileCache::forDocument(doc->impl());
        // Im2 is never painted: two extractions, not three, and not five.
        EXPECT_EQ(cache->storedCount(), 2u);
        // folder is the directory of the image files; its parent must be scratchFolder(), whose
        // parent in turn is this test's home_.
        folder = platform::deletingLastPathComponent(im0);
        EXPECT_EQ(platform::deletingLastPathComponent(folder), platform::scratchFolder());
        EXPECT_EQ(platform::deletingLastPathComponent(platform::scratchFolder()), home_);
        auto loaded = QVPDFUtilities::cgImageWithContentsOfFile(im1);
        ASSERT_TRUE(loaded);
        // A difference of 0 means Im1's file holds exactly its stored gray 100 at 1 x 1.
        EXPECT_EQ(maxDifference(*loaded, image(1, 1, F::Gray, {100})), 0);
    }
    // The document is closed: its scratch folder is gone, nothing stays behind.
    EXPECT_FALSE(platform::pathExists(folder));
}

// Files that store one image again as a new object for every page share the
// first copy's file; anything that changes the pixels keeps a file apart.
TEST_F(ImageXObjectTest, CopiesOfAnImageShareOneFileAndDifferentImagesDoNot) {
    const std::string gray = "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray";
    // mask(alpha) returns a callback that adds a 2 x 1 gray soft mask with the bytes alpha, 255;
    // masks with equal alpha have equal bytes, while 100 and 101 differ in one sample.
    auto mask = [](int alpha) {
        return [alpha](fixtures::PdfBuilder& b) {
            return b.addStream(imageDict("/Width 2 /Height 1 /BitsPerComponent 8 "
                                         "/ColorSpace /DeviceGray"),
                               bytes({alpha, 255}));
        };
    };
    // masked builds an image with A's pixels plus a mask from mask(alpha); it captures gray and
    // mask by reference, so its callbacks must run before this test returns, as they do inside
    // makeImagePdf.
    auto masked = [&](int alpha) {
        return [&, alpha](fixtures::PdfBuilder& b) {
            return b.addStream(imageDict(gray + " /SMask " + mask(alpha)(b)), bytes({10, 200}));
        };
    };
    ImagePdf pdf = makeImagePdf(
        {
            {"A", stream(imageDict(gray), bytes({10, 200}))},
            {"ACopy", stream(imageDict(gray), bytes({10, 200}))},
            {"Decoded", stream(imageDict(gray + " /Decode [1 0]"), bytes({10, 200}))},
            {"OtherBytes", stream(imageDict(gray), bytes({10, 201}))},
            {"Masked", masked(100)},
            {"MaskedCopy", masked(100)},
            {"OtherMask", masked(101)},
            {"Stencil", stream(imageDict("/Width 2 /Height 1 /ImageMask true"), bytes({0x40}))},
            {"StencilCopy", stream(imageDict("/Width 2 /Height 1 /ImageMask true"), bytes({0x40}))},
        },
        "/A Do /ACopy Do /Decoded Do /OtherBytes Do /Masked Do /MaskedCopy Do /OtherMask Do "
        "1 0 0 rg /Stencil Do 0 0 1 rg /StencilCopy Do 1 0 0 rg /StencilCopy Do");
    // Reports in paint order: A, ACopy, Decoded, OtherBytes, Masked, MaskedCopy, OtherMask, then
    // Stencil in red, StencilCopy in blue and StencilCopy again in red, ten in all.
    const auto images = runPage(*pdf.document, 1);
    ASSERT_EQ(images.size(), 10u);
    for (const Reported& r : images)
        ASSERT_TRUE(r.path) << r.name;
    EXPECT_EQ(*images[1].path, *images[0].path);
    EXPECT_EQ(*images[5].path, *images[4].path);
    EXPECT_EQ(*images[9].path, *images[7].path); // the copy in the first copy's colour
    // Seven reports each need a file of their own. They are A, Decoded (same bytes, another
    // Decode), OtherBytes (one byte off), Masked, OtherMask (one mask sample off), and the stencil
    // in red and in blue.
    const std::set<std::string> apart = {*images[0].path, *images[2].path, *images[3].path,
                                         *images[4].path, *images[6].path, *images[7].path,
                                         *images[8].path};
    EXPECT_EQ(apart.size(), 7u);
    // The cache stores exactly those seven, so each copy reused a file rather than writing an
    // equal one.
    EXPECT_EQ(platform::ImageFileCache::forDocument(pdf.document->impl())->storedCount(), 7u);
    auto loaded = QVPDFUtilities::cgImageWithContentsOfFile(*images[2].path);
    ASSERT_TRUE(loaded);
    // Decode [1 0] inverts the gray samples: 10 becomes 255 - 10 = 245 and 200 becomes 55, which
    // is why Decoded cannot share A's file.
    EXPECT_EQ(maxDifference(*loaded, image(2, 1, F::Gray, {245, 55})), 0);
}

TEST_F(ImageXObjectTest, StencilMasksArePaintedInEachFillColour) {
    // The byte 0b01000000 gives a 2 x 1 stencil whose first sample is 0 and second is 1. The
    // expected images below show the first pixel painted in the fill colour at alpha 255 and the
    // second left at alpha 0.
    ImagePdf pdf = makeImagePdf(
        {{"M", stream(imageDict("/Width 2 /Height 1 /ImageMask true"), bytes({0b01000000}))}},
        "1 0 0 rg /M Do 0 0 1 rg /M Do 1 0 0 rg /M Do");
    // Painted in red, blue, then red again: the third painting must reuse the first's file, while
    // the second needs one of its own.
    auto images = runPage(*pdf.document, 1);
    ASSERT_EQ(images.size(), 3u);
    ASSERT_TRUE(images[0].path && images[1].path);
    EXPECT_NE(*images[0].path, *images[1].path);
    EXPECT_EQ(images[2].path, images[0].path);
    auto red = QVPDFUtilities::cgImageWithContentsOfFile(*images[0].path);
    auto blue = QVPDFUtilities::cgImageWithContentsOfFile(*images[1].path);
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(maxDifference(*red, image(2, 1, F::RGBA, {255, 0, 0, 255, 255, 0, 0, 0})), 0);
    EXPECT_EQ(maxDifference(*blue, image(2, 1, F::RGBA, {0, 0, 255, 255, 0, 0, 255, 0})), 0);
}

TEST_F(ImageXObjectTest, InlineImagesAreNamedByACounterAndDecodedThroughTheirFilters) {
    // Four inline images, reported as EI-1 to EI-4 in content order: hex-coded RGB, flate-coded
    // gray, a JPEG, and samples through the page's Indexed colour space /Pal.
    RasterImage gray = image(8, 8, F::Gray, std::vector<uint8_t>(64, 90));
    // An 8 x 8 gray image of value 90, encoded as JPEG; the optional the encoder returns is
    // dereferenced.
    std::string jpeg = *platform::encodeJpeg(gray, 0.95);
    std::string flate = fixtures::flateEncode(bytes({1, 2, 3, 4, 5, 6}));
    // The hex data FF0000 00FF00 gives one red and one green pixel, as the first expected image
    // shows; the > ends the hex data.
    std::string content = "BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID FF000000FF00> EI\n"
                          "BI /W 3 /H 2 /BPC 8 /CS /G /F /Fl ID " +
                          flate +
                          " EI\n"
                          "BI /W 8 /H 8 /BPC 8 /CS /G /F /DCT ID " +
                          jpeg +
                          " EI\n"
                          "BI /W 2 /H 1 /BPC 8 /CS /Pal ID " +
                          bytes({0, 1}) + " EI\n";
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    page.content = content;
    // The palette's base is DeviceRGB with highest index 1, so samples 0 and 1 pick its two
    // entries, 10 20 30 and 40 50 60, which make the fourth expected image.
    page.resources = "<< /ColorSpace << /Pal [/Indexed /DeviceRGB 1 <0A141E 28323C>] >> >>";
    b.addPage(page);
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "inline");
    auto images = runPage(*doc, 1);
    ASSERT_EQ(images.size(), 4u);
    const RasterImage expected[] = {image(2, 1, F::RGB, {255, 0, 0, 0, 255, 0}),
                                    image(3, 2, F::Gray, {1, 2, 3, 4, 5, 6}), gray,
                                    image(2, 1, F::RGB, {10, 20, 30, 40, 50, 60})};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        // Names count inline images from 1 in the order they appear, whatever their data.
        EXPECT_EQ(images[i].name, "EI-" + std::to_string(i + 1));
        ASSERT_TRUE(images[i].path);
        auto loaded = QVPDFUtilities::cgImageWithContentsOfFile(*images[i].path);
        ASSERT_TRUE(loaded);
        // The JPEG at index 2 may differ by 1 after decoding; the others must round-trip exactly.
        EXPECT_LE(maxDifference(*loaded, expected[i]), i == 2 ? 1 : 0);
        EXPECT_GE(maxDifference(*loaded, expected[i]), 0);
    }
    // The unmasked JPEG is its own bytes in a .jpeg file.
    EXPECT_EQ(platform::splitExtension(*images[2].path).second, "jpeg");
    // Copied as it stands: the file's bytes equal the encoded stream byte for byte.
    EXPECT_EQ(platform::readFile(*images[2].path), jpeg);
}

// The file's extension is that of its bytes: JPEG data without a mask is
// copied as it stands, JPEG with a mask becomes PNG with alpha, raw data PNG.
// A mask opaque everywhere (a soft mask of 255s, as print drivers give every
// photo, or a stencil that paints every pixel) is no mask.
TEST_F(ImageXObjectTest, FilesAreNamedAfterWhatTheyHold) {
    // A flat 8 x 8 RGB image of 200, encoded as JPEG; its bytes are the data of every DCT image
    // below.
    RasterImage rgb = image(8, 8, F::RGB, std::vector<uint8_t>(8 * 8 * 3, 200));
    std::string jpeg = *platform::encodeJpeg(rgb, 0.9);
    // An 8 x 8 JPEG of gray 255, used as a soft mask that is opaque everywhere.
    std::string opaque =
        *platform::encodeJpeg(image(8, 8, F::Gray, std::vector<uint8_t>(8 * 8, 255)), 0.9);
    // These extractions write to a folder made for this test, not through the document's cache.
    std::string folder = fixtures::makeTestFolder("image-names");
    ImagePdf pdf = makeImagePdf(
        {{"Jpeg", stream(imageDict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                                   "/Filter /DCTDecode"),
                         jpeg)},
         {"Masked",
          [&](fixtures::PdfBuilder& b) {
              std::string smask = b.addStream(
                  imageDict("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray"),
                  bytes({128}));
              return b.addStream(imageDict("/Width 8 /Height 8 /BitsPerComponent 8 "
                                           "/ColorSpace /DeviceRGB /Filter /DCTDecode /SMask " +
                                           smask),
                                 jpeg);
          }},
         {"OpaqueSoftMask",
          [&](fixtures::PdfBuilder& b) {
              std::string smask = b.addStream(
                  imageDict("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                            "/Filter /DCTDecode"),
                  opaque);
              return b.addStream(imageDict("/Width 8 /Height 8 /BitsPerComponent 8 "
                                           "/ColorSpace /DeviceRGB /Filter /DCTDecode /SMask " +
                                           smask),
                                 jpeg);
          }},
         {"StencilPaintingAll",
          [&](fixtures::PdfBuilder& b) {
              // Two zero bytes give a 2 x 2 stencil with every sample 0, the stencil that paints
              // every pixel.
              std::string mask =
                  b.addStream(imageDict("/Width 2 /Height 2 /BitsPerComponent 1 /ImageMask true"),
                              bytes({0, 0}));
              return b.addStream(imageDict("/Width 8 /Height 8 /BitsPerComponent 8 "
                                           "/ColorSpace /DeviceRGB /Filter /DCTDecode /Mask " +
                                           mask),
                                 jpeg);
          }},
         {"Inverted", stream(imageDict("/Width 8 /Height 8 /BitsPerComponent 8 "
                                       "/ColorSpace /DeviceRGB /Filter /DCTDecode "
                                       "/Decode [1 0 1 0 1 0]"),
                             jpeg)},
         {"Raw",
          stream(imageDict("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /G"), bytes({7}))}});
    // copied means the written file holds the stream's JPEG bytes unchanged; format is the pixel
    // layout of the decoded file.
    struct Expect {
        const char* name;
        platform::ImageFileType type;
        bool copied;
        F format;
    } expects[] = {{"Jpeg", platform::ImageFileType::JPEG, true, F::RGB},
                   {"Masked", platform::ImageFileType::PNG, false, F::RGBA},
                   {"OpaqueSoftMask", platform::ImageFileType::JPEG, true, F::RGB},
                   {"StencilPaintingAll", platform::ImageFileType::JPEG, true, F::RGB},
                   {"Inverted", platform::ImageFileType::JPEG, false, F::RGB},
                   {"Raw", platform::ImageFileType::PNG, false, F::Gray}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name);
        // extractPDFStream writes one image into folder and reports the file type, whether encoded
        // data was copied, and the path.
        auto written =
            QVPDFUtilities::extractPDFStream(pdf.image(e.name), std::nullopt, folder, 0.92f);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->type, e.type);
        EXPECT_EQ(written->copiedEncodedData, e.copied);
        EXPECT_EQ(platform::splitExtension(written->path).second,
                  platform::extensionForImageFileType(e.type));
        auto bytesWritten = platform::readFile(written->path);
        ASSERT_TRUE(bytesWritten);
        // The bytes themselves must be of the expected type, not only carry the extension in the
        // path.
        EXPECT_EQ(platform::imageFileTypeOfData(*bytesWritten), e.type);
        if (e.copied) {
            EXPECT_EQ(*bytesWritten, jpeg);
        }
        auto loaded = platform::decodeImageData(*bytesWritten);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->format, e.format);
    }
    // Inverted is re-encoded rather than copied: Decode [1 0 ...] turns 200 into 255 - 200 = 55,
    // and the JPEG round trip allows 3 either way.
    auto inverted = QVPDFUtilities::cgImageWithContentsOfFile(
        QVPDFUtilities::extractPDFStream(pdf.image("Inverted"), std::nullopt, folder, 0.92f)->path);
    ASSERT_TRUE(inverted);
    EXPECT_NEAR(inverted->pixels[0], 55, 3);
}

} // namespace

/// What a PNG file's header says: size, bit depth and colour type.
struct PngHeader {
    // colourType starts at -1, so a header that cannot be read shows no PNG colour type.
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

PngHeader pngHeader(const std::string& path) {
    const std::string png = platform::readFile(path).value_or("");
    PngHeader h;
    // A PNG begins with an 8-byte signature, then the IHDR chunk's 4-byte length and its type at
    // offset 12. Width, height, bit depth and colour type follow at offsets 16, 20, 24 and 25, so
    // 26 bytes are the least needed.
    if (png.size() < 26 || png.compare(12, 4, "IHDR") != 0)
        return h;
    // Reads a big-endian 32-bit value; each char is cast to uint8_t first so that bytes of 0x80
    // and above do not sign-extend.
    auto be32 = [&](size_t at) {
        return int((uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3])));
    };
    h.width = be32(16);
    h.height = be32(20);
    h.bitDepth = uint8_t(png[24]);
    h.colourType = uint8_t(png[25]);
    return h;
}

/// 1-bit rows of width x height: the left half 0 samples, the right half 1.
std::string halvesBits(int width, int height) {
    // Rows round up to whole bytes, 50 for width 400, and samples are packed from the most
    // significant bit: x = 200 sets bit 0x80 of byte 25.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::string rows(rowBytes * size_t(height), '\0');
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            rows[size_t(y) * rowBytes + size_t(x) / 8] |= char(0x80 >> (x % 8));
    return rows;
}

/// Every pixel of `image` at column x: `left` for x < width / 2, else `right`.
bool showsHalves(const RasterImage& image, const std::vector<uint8_t>& left,
                 const std::vector<uint8_t>& right) {
    // The expected vectors give one value per channel, so a size mismatch fails at once; after
    // that, every sample must match exactly.
    const int c = image.channels();
    if (size_t(c) != left.size() || size_t(c) != right.size())
        return false;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto& want = x < image.width / 2 ? left : right;
            for (int k = 0; k < c; ++k)
                if (image.row(y)[size_t(x) * size_t(c) + size_t(k)] != want[size_t(k)])
                    return false;
        }
    return true;
}

// An image with far more pixels than its drawn size shows at 300 dpi is
// written at that size; one of two colours without a mask (or a stencil) as a
// 1-bit PNG, whether scaled or not. A 400 x 300 image drawn 24 x 18 points
// has room for 100 x 75 pixels.
TEST_F(ImageXObjectTest, LargeImagesAreScaledToTheirDrawnSizeAndTwoColoursStayOneBit) {
    // Worked bound: 24 points at 300 dpi is 24 / 72 * 300 = 100 pixels and 18 points is 75, a
    // quarter of the 400 x 300 samples each way.
    const std::string halves = halvesBits(400, 300);
    std::string checker(400 * 300 * 3, '\0');
    // Pixel i lies at row i / 400 and column i % 400; an odd row + column sets the blue byte and
    // an even one the red, giving a checkerboard of the two.
    for (size_t i = 0; i < 400 * 300; ++i)
        checker[3 * i + ((i / 400 + i % 400) % 2 ? 2 : 0)] = char(255); // red, blue by turns
    const std::string bits = "/Width 400 /Height 300 /BitsPerComponent 1 ";
    // Nearly opaque: a mask opaque everywhere would be no mask.
    auto smask = [](fixtures::PdfBuilder& b) {
        return b.addStream(imageDict("/Width 400 /Height 300 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceGray"),
                           std::string(400 * 300, char(254)));
    };
    // Expected decoded pixels: one gray channel for the gray cases, and for the stencil, painted
    // in the fill colour red that each run sets, opaque red for 0 samples and transparent for 1
    // samples.
    const std::vector<uint8_t> black{0}, white{255}, red{255, 0, 0, 255}, clear{255, 0, 0, 0};
    // NearlyFits shows the allowance: 86.4 x 64.8 points leave room for 360 x 270 pixels, and 400
    // / 360 is about 1.11, within a quarter, so the 400 x 300 samples are kept. Turned uses 0 24
    // -18 0, whose axes still measure 24 and 18 points, so it too gets 100 x 75.
    struct Case {
        const char* name;
        std::function<std::string(fixtures::PdfBuilder&)> make;
        const char* cm;
        // colourType follows PNG: 0 is gray, 2 RGB, 3 palette and 4 gray with alpha, so the
        // stencil is a 1-bit palette image and the soft-masked one is 8-bit gray with alpha.
        int width, height, bitDepth, colourType;
        std::vector<uint8_t> left, right; // decoded pixels of each half; empty: checked apart
    } cases[] = {
        {"Gray", stream(imageDict(bits + "/ColorSpace /DeviceGray"), halves), "24 0 0 18 0 0", 100,
         75, 1, 0, black, white},
        // Turned a quarter: bounded along the image's own rows and columns.
        {"Turned", stream(imageDict(bits + "/ColorSpace /DeviceGray"), halves), "0 24 -18 0 0 0",
         100, 75, 1, 0, black, white},
        {"Inverted", stream(imageDict(bits + "/ColorSpace /DeviceGray /Decode [1 0]"), halves),
         "24 0 0 18 0 0", 100, 75, 1, 0, white, black},
        // Drawn large enough: kept at its own size, still one bit a pixel.
        {"Unscaled", stream(imageDict(bits + "/ColorSpace /DeviceGray"), halves), "400 0 0 300 0 0",
         400, 300, 1, 0, black, white},
        // Within a quarter past the bound: its own pixels are kept.
        {"NearlyFits", stream(imageDict(bits + "/ColorSpace /DeviceGray"), halves),
         "86.4 0 0 64.8 0 0", 400, 300, 1, 0, black, white},
        {"Stencil", stream(imageDict("/Width 400 /Height 300 /ImageMask true"), halves),
         "24 0 0 18 0 0", 100, 75, 1, 3, red, clear},
        // A soft mask needs an alpha channel of eight bits.
        {"SoftMasked",
         [&](fixtures::PdfBuilder& b) {
             return b.addStream(imageDict(bits + "/ColorSpace /DeviceGray /SMask " + smask(b)),
                                halves);
         },
         "24 0 0 18 0 0",
         100,
         75,
         8,
         4,
         {0, 254},
         {255, 254}},
        // Pixels of red and blue by turns average to purple, not to either.
        {"Colour",
         stream(imageDict("/Width 400 /Height 300 /BitsPerComponent 8 "
                          "/ColorSpace /DeviceRGB"),
                checker),
         "24 0 0 18 0 0",
         100,
         75,
         8,
         2,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePdf pdf =
            makeImagePdf({{"Im", c.make}}, std::string("1 0 0 rg q ") + c.cm + " cm /Im Do Q");
        auto images = runPage(*pdf.document, 1);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_TRUE(images[0].path);
        // The header gives the written size and depth without decoding the file.
        const PngHeader h = pngHeader(*images[0].path);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.bitDepth, c.bitDepth);
        EXPECT_EQ(h.colourType, c.colourType);
        auto loaded = QVPDFUtilities::cgImageWithContentsOfFile(*images[0].path);
        ASSERT_TRUE(loaded);
        if (!c.left.empty()) {
            EXPECT_TRUE(showsHalves(*loaded, c.left, c.right));
        } else {
            ASSERT_EQ(loaded->format, F::RGB);
            for (size_t i = 0; i < loaded->pixels.size(); i += 3) {
                // A 4 x 4 block of the checkerboard holds eight red and eight blue pixels, whose
                // mean is 127.5 in red and blue and 0 in green, hence 128 within 1.
                EXPECT_NEAR(loaded->pixels[i], 128, 1);
                EXPECT_EQ(loaded->pixels[i + 1], 0);
                EXPECT_NEAR(loaded->pixels[i + 2], 128, 1);
            }
        }
    }
}

// Paintings that keep an image at its own size share one file whatever their
// sizes; a painting that scales it shares only with those that scale it alike.
TEST_F(ImageXObjectTest, ScaledPaintingsShareAFileOnlyAtTheSameSize) {
    const std::string halves = halvesBits(400, 300);
    // Five paintings. At 400 x 300 and 401 x 301 there is room for at least the image's own
    // pixels, so both share its full-size file. At 24 x 18 it gets 100 x 75, and at 48 x 36 it
    // gets 200 x 150 (48 / 72 * 300). At 24 x 18 moved by 9, 9 it has the first scaled size and
    // shares that file, since the offset changes no size.
    ImagePdf pdf = makeImagePdf(
        {{"Im", stream(imageDict("/Width 400 /Height 300 /BitsPerComponent 1 "
                                 "/ColorSpace /DeviceGray"),
                       halves)}},
        "q 400 0 0 300 0 0 cm /Im Do Q q 401 0 0 301 0 0 cm /Im Do Q "
        "q 24 0 0 18 0 0 cm /Im Do Q q 48 0 0 36 0 0 cm /Im Do Q q 24 0 0 18 9 9 cm /Im Do Q");
    auto images = runPage(*pdf.document, 1);
    ASSERT_EQ(images.size(), 5u);
    for (const Reported& r : images)
        ASSERT_TRUE(r.path);
    EXPECT_EQ(*images[0].path, *images[1].path);
    EXPECT_NE(*images[2].path, *images[0].path);
    EXPECT_NE(*images[3].path, *images[2].path);
    EXPECT_EQ(*images[4].path, *images[2].path);
    // Widths read from the PNG headers confirm the sizes: 400 for the unscaled file, 100 and 200
    // for the two scaled ones.
    EXPECT_EQ(pngHeader(*images[0].path).width, 400);
    EXPECT_EQ(pngHeader(*images[2].path).width, 100);
    EXPECT_EQ(pngHeader(*images[3].path).width, 200);
}
