/*
 * Implements a device CMYK colour space whose colours hold cyan, magenta, yellow and black ink in
 * components 0 to 3 on a 0 to 255 scale, and converts them to gray, RGB and clamped CMYK.
 */
#include "pdf/colour/QVPDFDeviceCMYKColorSpace.h"

#include "platform/image/ImageColorSpace.h"

const std::shared_ptr<const QVPDFColorSpace>& QVPDFDeviceCMYKColorSpace::shared() {
    // A function-local static, built once on the first call; every caller then shares this one
    // immutable instance.
    static const std::shared_ptr<const QVPDFColorSpace> instance =
        std::make_shared<const QVPDFDeviceCMYKColorSpace>();
    return instance;
}

QVPDFColor QVPDFDeviceCMYKColorSpace::getDefaultColor() const {
    QVPDFColor color;
    // Full black ink in the fourth component; the other components keep QVPDFColor's defaults.
    color.c[3] = 255;
    return color;
}

int QVPDFDeviceCMYKColorSpace::getGray(const QVPDFColor& color) const {
    // White (255) less the black ink and the C, M and Y inks weighted 0.3, 0.59 and 0.11; a result
    // outside the range, as with full black plus other ink, is brought back by the clamps.
    double g = 255.0 - color.c[3] - 0.3 * color.c[0] - 0.59 * color.c[1] - 0.11 * color.c[2] + 0.5;
    return QVPDF_ClampColorComponent(QVPDF_ClampToInt32(g));
}

QVPDFRGB QVPDFDeviceCMYKColorSpace::getRGB(const QVPDFColor& color) const {
    const double ink[4] = {color.c[0] / 255.0, color.c[1] / 255.0, color.c[2] / 255.0,
                           color.c[3] / 255.0};
    double rgb[3];
    // Inks go to the platform blend as fractions 0 to 1 and come back as RGB fractions, which
    // channel scales to 0 to 255.
    platform::blendCmykInks(ink, rgb);
    auto channel = [](double v) {
        return QVPDF_ClampColorComponent(QVPDF_ClampToInt32(v * 255.0));
    };
    return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
}

QVPDFCMYK QVPDFDeviceCMYKColorSpace::getCMYK(const QVPDFColor& color) const {
    return {QVPDF_ClampColorComponent(color.c[0]), QVPDF_ClampColorComponent(color.c[1]),
            QVPDF_ClampColorComponent(color.c[2]), QVPDF_ClampColorComponent(color.c[3])};
}
