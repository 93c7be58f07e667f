// The mean colour of a shading: what an output that paints no gradients
// paints for a shading pattern's fill instead of leaving it out.
#include "pdf/colour/QVPDFColorSpace.h"
#include "pdf/function/QVPDFFunction.h"
#include "pdf/shading/QVPDFShading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Mesh data decoded at most this far: a mesh's colours are known well
// before its end, and a few compressed bytes may ask for gigabytes.
constexpr uint64_t kMaxMeshBytes = uint64_t(4) << 20;
// Colours averaged at most: enough for a mean of any mesh.
constexpr size_t kMaxSamples = 20'000;

// The shading's colours: its space, and its function (one of m inputs to n
// outputs, or an array of one-output functions) when it has one.
class Colours {
public:
    explicit Colours(const platform::PdfObject& dict) {
        space_ = QVPDFColorSpace::colorSpaceWithObject(dict.get("ColorSpace"));
        const platform::PdfObject f = dict.get("Function");
        if (f.isArray()) {
            for (size_t i = 0; i < f.arraySize() && i < QVPDFFunction::kMaxOutputs; ++i)
                if (auto one = QVPDFFunction::FuntionWithObject(f.at(i)))
                    functions_.push_back(std::move(one));
                else
                    broken_ = true;
        } else if (!f.isNull()) {
            if (auto one = QVPDFFunction::FuntionWithObject(f))
                functions_.push_back(std::move(one));
            else
                broken_ = true;
        }
    }
    bool usable() const {
        return space_ && !broken_ && space_->getNComps() > 0 &&
               space_->getNComps() <= QVPDFColor::kMaxComponents &&
               space_->getMode() != QVPDFColorSpace::kPattern;
    }
    bool hasFunction() const { return !functions_.empty(); }
    int nComps() const { return space_->getNComps(); }

    // Adds the colour of the function's inputs, or of the components given.
    void addInputs(const double* in, int count) {
        double comps[QVPDFColor::kMaxComponents] = {};
        if (functions_.empty()) {
            for (int i = 0; i < count && i < QVPDFColor::kMaxComponents; ++i)
                comps[i] = in[i];
        } else {
            QVPDFFunction::Values input{};
            for (int i = 0; i < count && i < QVPDFFunction::kMaxInputs; ++i)
                input[static_cast<size_t>(i)] = in[i];
            // One function gives every component; an array, one each.
            for (size_t k = 0; k < functions_.size(); ++k) {
                QVPDFFunction::Values output{};
                functions_[k]->transformInput(input, output);
                if (functions_.size() == 1)
                    for (int i = 0; i < QVPDFColor::kMaxComponents; ++i)
                        comps[i] = output[static_cast<size_t>(i)];
                else
                    comps[k] = output[0];
            }
        }
        QVPDFColor colour;
        for (int i = 0; i < nComps(); ++i)
            colour.c[static_cast<size_t>(i)] = QVPDF_ColorComponentFromOperand(comps[i]);
        const QVPDFRGB rgb = space_->getRGB(colour);
        r_ += rgb.r, g_ += rgb.g, b_ += rgb.b;
        ++count_;
    }
    size_t count() const { return count_; }
    std::optional<QVPDFRGB> mean() const {
        if (count_ == 0)
            return std::nullopt;
        const double n = static_cast<double>(count_);
        return QVPDFRGB{static_cast<int32_t>(std::lround(r_ / n)),
                        static_cast<int32_t>(std::lround(g_ / n)),
                        static_cast<int32_t>(std::lround(b_ / n))};
    }

private:
    std::shared_ptr<const QVPDFColorSpace> space_;
    std::vector<std::shared_ptr<const QVPDFFunction>> functions_;
    bool broken_ = false;
    double r_ = 0, g_ = 0, b_ = 0;
    size_t count_ = 0;
};

// Bits of a mesh stream, most significant first.
class BitReader {
public:
    explicit BitReader(const std::string& data) : data_(data) {}
    bool read(int bits, uint64_t& out) {
        out = 0;
        for (int i = 0; i < bits; ++i) {
            if (at_ >= data_.size() * 8)
                return false;
            const auto byte = static_cast<unsigned char>(data_[at_ / 8]);
            out = (out << 1) | ((byte >> (7 - at_ % 8)) & 1u);
            ++at_;
        }
        return true;
    }
    // Each vertex (or patch) starts on a byte.
    void align() { at_ = (at_ + 7) / 8 * 8; }

private:
    const std::string& data_;
    size_t at_ = 0;
};

// The numbers of an array entry, or `fallback`.
std::vector<double> numbers(const platform::PdfObject& dict, const char* key,
                            std::vector<double> fallback) {
    auto a = dict.getArray(key);
    if (!a)
        return fallback;
    std::vector<double> out;
    for (size_t i = 0; i < a->arraySize(); ++i) {
        auto v = a->numberAt(i);
        if (!v || !std::isfinite(*v))
            return fallback;
        out.push_back(*v);
    }
    return out;
}

// Types 4 to 7: the colours of the mesh's vertices (of a patch's corners).
void addMeshColours(int type, const platform::PdfObject& stream, Colours& colours) {
    const platform::PdfObject dict = stream.streamDictionary();
    const long long coordBits = dict.getInteger("BitsPerCoordinate").value_or(0);
    const long long compBits = dict.getInteger("BitsPerComponent").value_or(0);
    const long long flagBits = type == 5 ? 0 : dict.getInteger("BitsPerFlag").value_or(0);
    const int values = colours.hasFunction() ? 1 : colours.nComps();
    const std::vector<double> decode = numbers(dict, "Decode", {});
    if (coordBits < 1 || coordBits > 32 || compBits < 1 || compBits > 16 || flagBits < 0 ||
        flagBits > 8 || decode.size() < 4 + 2 * static_cast<size_t>(values))
        return;
    bool exceeded = false;
    const std::optional<std::string> data = stream.streamData(kMaxMeshBytes, &exceeded);
    if (!data)
        return;
    BitReader bits(*data);
    const double maxComp = std::ldexp(1.0, static_cast<int>(compBits)) - 1;
    uint64_t raw = 0;
    auto readColour = [&]() {
        double in[QVPDFColor::kMaxComponents];
        for (int i = 0; i < values; ++i) {
            if (!bits.read(static_cast<int>(compBits), raw))
                return false;
            const double lo = decode[4 + 2 * static_cast<size_t>(i)],
                         hi = decode[5 + 2 * static_cast<size_t>(i)];
            in[i] = lo + static_cast<double>(raw) * (hi - lo) / maxComp;
        }
        colours.addInputs(in, values);
        return true;
    };
    while (colours.count() < kMaxSamples) {
        uint64_t flag = 0;
        if (flagBits > 0 && !bits.read(static_cast<int>(flagBits), flag))
            return;
        if (type == 4 || type == 5) {
            if (!bits.read(static_cast<int>(coordBits), raw) ||
                !bits.read(static_cast<int>(coordBits), raw) || !readColour())
                return;
        } else {
            // A patch gives 12 points (16 for a tensor patch) and 4 corner
            // colours; one that continues its neighbour, 4 points fewer and
            // 2 colours.
            const int points = (type == 6 ? 12 : 16) - (flag != 0 ? 4 : 0);
            for (int k = 0; k < 2 * points; ++k)
                if (!bits.read(static_cast<int>(coordBits), raw))
                    return;
            for (int k = 0; k < (flag != 0 ? 2 : 4); ++k)
                if (!readColour())
                    return;
        }
        bits.align();
    }
}

} // namespace

std::optional<QVPDFRGB> QVPDFShading::meanRGBOfObject(const platform::PdfObject& shading) {
    const platform::PdfObject dict = shading.isStream() ? shading.streamDictionary() : shading;
    if (!dict.isDictionary())
        return std::nullopt;
    const long long type = dict.getInteger("ShadingType").value_or(0);
    Colours colours(dict);
    if (!colours.usable())
        return std::nullopt;
    if (type == 1 && colours.hasFunction()) {
        // A function of x and y over its domain: a grid of 5 x 5 samples.
        const std::vector<double> d = numbers(dict, "Domain", {0, 1, 0, 1});
        if (d.size() != 4)
            return std::nullopt;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const double in[2] = {d[0] + (d[1] - d[0]) * i / 4, d[2] + (d[3] - d[2]) * j / 4};
                colours.addInputs(in, 2);
            }
    } else if ((type == 2 || type == 3) && colours.hasFunction()) {
        // A function of t along the axis (or between the circles): 9 samples.
        const std::vector<double> d = numbers(dict, "Domain", {0, 1});
        if (d.size() != 2)
            return std::nullopt;
        for (int i = 0; i < 9; ++i) {
            const double t = d[0] + (d[1] - d[0]) * i / 8;
            colours.addInputs(&t, 1);
        }
    } else if (type >= 4 && type <= 7 && shading.isStream()) {
        addMeshColours(static_cast<int>(type), shading, colours);
    }
    return colours.mean();
}
