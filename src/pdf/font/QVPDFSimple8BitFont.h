#pragma once
// One-byte fonts (Type1, MMType1, TrueType, Type3): the encoding as glyph
// names (base encoding and /Differences), the Unicode text of every code, and
// the 256 advance widths. Everything is worked out at construction; decoding
// is a table lookup.

#include "pdf/font/QVPDFFont.h"

#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <string>

class QVPDFSimple8BitFont : public QVPDFFont {
public:
    /// The class, which steers the default encoding and Type3's glyph space.
    enum class Kind { Type1, MMType1, TrueType, Type3, Type1C };

    QVPDFSimple8BitFont(const platform::PdfObject& dict, const std::string& objectKey, Kind kind,
                        QVPDFFontMemo* memo = nullptr);

    /// One byte: its code, its text and its width.
    int getNextChar(const unsigned char* s, int len, uint32_t* code, uint32_t* u, int uSize,
                    int* uLen, float* dx, float* dy, float* ox, float* oy) const override;
    /// The width of code 32 when it lies in (0, 1) (of the code whose text is
    /// a blank, when code 32's is not); else the smallest positive descriptor
    /// width; else 1.0 for fixed pitch, 0.5 otherwise.
    double widthOfSpace() const override;
    /// widthOfSpace when the font has a space glyph; else no more than half
    /// the average advance of its glyphs with text (a text face's space is
    /// about that), so that spacing of a quarter em parts words in it.
    double wordGapSpace() const override { return wordGapSpace_; }
    /// First non-zero of: descriptor of an embedded program, standard-font
    /// record, descriptor, Type3 /FontBBox, default.
    double ascent() const override { return ascent_; }
    double descent() const override { return descent_; }
    platform::Rect fontBBox() const override;
    platform::AffineTransform glyphOrientation() const override { return glyphOrientation_; }
    bool glyphsMayBeDrawnYDown() const override { return mayDrawYDown_; }

    Kind kind() const { return kind_; }
    /// Advance of each code as a fraction of the font size.
    const std::array<double, 256>& charWidths() const { return charWidths_; }
    /// The name of the base encoding in use: an encoding name, "FontSpecific"
    /// for the embedded program's own encoding, or the default's name.
    const std::optional<std::string>& fontEncodingName() const { return fontEncodingName_; }
    /// The text of each code named in /Differences by a name that has Unicode; none without any.
    const std::optional<std::map<int, std::u16string>>& differences() const { return differences_; }
    /// The glyph name of a code in the effective encoding (base and /Differences); empty when none.
    const std::string& glyphName(uint8_t code) const;
    /// Whether the embedded program has a glyph of that name that draws nothing.
    bool isBlankInProgram(const std::string& name) const;
    /// The text a code decodes to (ToUnicode first, then /Differences, then the base encoding).
    const std::u16string& textForCode(uint8_t code) const { return unicode_[code]; }
    /// Whether the encoding names the code's glyph as a sign that draws
    /// (a name whose text is no blank, a glyph the embedded program does not
    /// draw empty), whatever /ToUnicode makes of it; false for a code without
    /// such a name, whose text alone tells.
    bool namesDrawnGlyph(uint8_t code) const { return namedDrawn_[code]; }

private:
    void setEncodingWithFontDictionary(const platform::PdfObject& dict);
    void setEncodingWithEncodingObject(const platform::PdfObject& encoding);
    void setBaseEncodingNamed(const std::string& name);
    void setDifferencesWithDifferencesArray(const platform::PdfObject& array);
    void setDefaultEncoding();
    void setUnicodeTexts();
    void setWidthsWithFontDictionary(const platform::PdfObject& dict);
    void applyStandardWidths(const BuiltinFont& font);
    /// The code of the space: 32, or the code whose text is a blank when
    /// code 32's is not one with a width.
    void setSpaceCode();
    void setWordGapSpace();
    /// A Type 3 font whose glyphs show larger or smaller than its matrix
    /// says: the glyph orientation takes the size they show, and the box
    /// (ascent, descent) is in that size's ems.
    void setType3ShownScale();
    bool isDingbats() const;
    double ascentFromMetrics() const;
    double descentFromMetrics() const;

    Kind kind_;
    std::array<double, 256> charWidths_{};
    uint8_t spaceCode_ = 32;
    std::optional<std::string> fontEncodingName_;
    bool hasBaseEncoding_ = false;
    std::array<std::string, 256> baseGlyphNames_;
    /// Which standard encoding baseGlyphNames_ holds (encodingSlot), or -1.
    int baseEncodingSlot_ = -1;
    std::map<int, std::string> differenceNames_;
    std::optional<std::map<int, std::u16string>> differences_;
    std::array<std::u16string, 256> unicode_;
    std::bitset<256> namedDrawn_;
    /// Glyph space to text space: 0.001, or a Type3 font's /FontMatrix.
    double glyphScale_ = 0.001;
    std::optional<platform::Rect> type3BBox_;
    double ascent_ = 0, descent_ = 0;
    double wordGapSpace_ = 0;
    platform::AffineTransform glyphOrientation_ = platform::AffineTransform::identity();
    bool mayDrawYDown_ = false;
};
