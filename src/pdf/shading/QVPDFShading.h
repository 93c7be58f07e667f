#pragma once
// A shading of the page resources. Shadings are collected and named so that
// `sh` can find them, but no output paints them; the kinds that read their
// dictionary derive from this class.

#include "pdf/colour/QVPDFColor.h"
#include "platform/pdf/PdfObject.h"

#include <memory>
#include <optional>
#include <string>

class QVPDFResourceCache;

class QVPDFShading {
public:
    explicit QVPDFShading(int shadingType) : shadingType_(shadingType) {}
    virtual ~QVPDFShading();

    /// A shading of the kind /ShadingType names (1 to 7), or none for any
    /// other or a missing type.
    static std::shared_ptr<const QVPDFShading>
    ShadingWithDictionary(const platform::PdfObject& dictionary);
    /// The same, sharing the shading of an indirect dictionary through the
    /// document's cache.
    static std::shared_ptr<const QVPDFShading>
    ShadingWithDictionary(const platform::PdfObject& dictionary, QVPDFResourceCache& cache);
    int shadingType() const { return shadingType_; }

    /// The mean of the colours a shading (a dictionary, or the stream of a
    /// mesh) paints, as red, green and blue: a function's colours sampled
    /// over its domain, a mesh's vertex colours. None when its colours cannot
    /// be read. For an output that paints no gradient, the colour that
    /// stands for one best.
    static std::optional<QVPDFRGB> meanRGBOfObject(const platform::PdfObject& shading);

private:
    int shadingType_;
};
