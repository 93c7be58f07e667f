#include "pdf/font/QVPDFFontUtilities.h"

#include "platform/PropertyList.h"
#include "platform/text/Utf.h"

#include "pdf/font/BuiltinFontWidths.h"
#include "pdf/font/QVPDFFontData.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/text/UnicodeText.h"


#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace {

std::string lowercaseAscii(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool containsAny(const std::string& haystack, std::initializer_list<const char*> needles) {
    for (const char* n : needles)
        if (haystack.find(n) != std::string::npos)
            return true;
    return false;
}

// Almost every font name is ASCII, which is valid UTF-8 as it is.
bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

/// Length of the valid UTF-8 sequence at i, or 0.
size_t utf8SequenceAt(const std::string& s, size_t i, char32_t* cp) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t c;
    if (b < 0x80) {
        *cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    if ((n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (n == 4 && (c < 0x10000 || c > 0x10FFFF)))
        return 0;
    *cp = c;
    return n;
}

} // namespace

std::u16string QVPDFFontUtilities::normalisedForScore(const std::string& s) {
    // ASCII decomposes to itself and its only cased letters are A-Z and a-z:
    // most font names are ASCII, and the font catalogue's hundreds of them
    // need not go through the Unicode services.
    if (std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; })) {
        std::u16string out;
        out.reserve(s.size());
        for (char c : s)
            if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                out.push_back(char16_t(c));
        return out;
    }
    std::u16string decomposed =
        platform::canonicalDecomposition(QVPDFFontUtilities::utf8ToUtf16(s));
    std::u16string out;
    for (size_t i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i];
        size_t units = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < decomposed.size() && decomposed[i + 1] >= 0xDC00 &&
            decomposed[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (decomposed[i + 1] - 0xDC00);
            units = 2;
        }
        if (c == U' ' || platform::isCasedLetter(c))
            out.append(decomposed, i, units);
        i += units - 1;
    }
    return out;
}

bool QVPDFFontUtilities::isBoldFontName(const std::optional<std::string>& name) {
    if (!name || name->empty())
        return false;
    // "-md" (medium) is not bold.
    return containsAny(lowercaseAscii(*name), {"bold", "-bd", "-blk"});
}

bool QVPDFFontUtilities::isItalicFontName(const std::optional<std::string>& name) {
    if (!name || name->empty())
        return false;
    return containsAny(lowercaseAscii(*name), {"italic", "oblique"});
}

std::string QVPDFFontUtilities::FamilyNameCut(const std::string& name) {
    size_t p = name.find('-');
    if (p == std::string::npos)
        p = name.find(',');
    return p == std::string::npos ? name : name.substr(0, p);
}

bool QVPDFFontUtilities::isHaveFullName(const std::vector<Face>& faces,
                                        const std::string& familyName) {
    return std::any_of(faces.begin(), faces.end(),
                       [&](const Face& f) { return f.fullName == familyName; });
}

double QVPDFFontUtilities::score(const std::string& string, const std::string& abbreviation,
                                 std::optional<double> fuzziness, unsigned options) {
    return scoreNormalised(normalisedForScore(string), normalisedForScore(abbreviation), fuzziness,
                           options);
}

namespace {

/// The column of a unit in a string's place table: A-Z, a-z, the space; -1
/// for the units the table leaves out.
int8_t placeColumn(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<int8_t>(c - u'A');
    if (c >= u'a' && c <= u'z')
        return static_cast<int8_t>(26 + (c - u'a'));
    return c == u' ' ? 52 : -1;
}

/// Finds, in a normalised string, the first place from a given one that holds
/// either of two units (the i-th unit of a key), by walking the string.
struct WalkingFinder {
    std::u16string_view S;
    size_t find(size_t from, const QVPDFFontUtilities::ScoreKey& key, size_t i) const {
        const char16_t a = key.lower[i], b = key.upper[i];
        while (from < S.size() && S[from] != a && S[from] != b)
            ++from;
        return from;
    }
};

/// The same answers from a table, made once per font name and asked by every
/// catalogue name: for each place of the string, the next place of each
/// ASCII letter and of the space (normalised names hold little else). Other
/// units, and strings too long for the table, are walked.
class IndexedFinder {
public:
    explicit IndexedFinder(std::u16string_view S) : S_(S) {
        if (S.size() >= kNone)
            return;
        next_.assign((S.size() + 1) * kColumns, kNone);
        for (size_t j = S.size(); j-- > 0;) {
            std::copy_n(next_.begin() + static_cast<std::ptrdiff_t>((j + 1) * kColumns), kColumns,
                        next_.begin() + static_cast<std::ptrdiff_t>(j * kColumns));
            if (const int c = placeColumn(S[j]); c >= 0)
                next_[j * kColumns + static_cast<size_t>(c)] = static_cast<uint8_t>(j);
        }
    }
    size_t find(size_t from, const QVPDFFontUtilities::ScoreKey& key, size_t i) const {
        const auto [ca, cb] = key.columns[i];
        if (next_.empty() || ca < 0 || cb < 0)
            return WalkingFinder{S_}.find(from, key, i);
        const uint8_t* row = &next_[from * kColumns];
        const size_t p = std::min(row[ca], row[cb]);
        return p == kNone ? S_.size() : p;
    }

private:
    static constexpr size_t kColumns = 53; // A-Z, a-z, space
    static constexpr uint8_t kNone = 0xFF;
    std::u16string_view S_;
    std::vector<uint8_t> next_;
};

/// The score of the normalised string S against the abbreviation's key;
/// `finder` finds places in S.
template <typename Finder>
double scoreAgainst(std::u16string_view S, const Finder& finder,
                    const QVPDFFontUtilities::ScoreKey& key, std::optional<double> fuzziness,
                    unsigned options) {
    const std::u16string_view A = key.text;
    // Texts without cased letters cannot be compared (and would divide by zero).
    if (S.empty() || A.empty())
        return 0.0;
    if (S == A)
        return 1.0;
    double total = 0.0;
    double fuzzies = 1.0;
    bool startBonus = false;
    size_t from = 0; // the rest of S starts here
    for (size_t i = 0; i < A.size(); ++i) {
        const char16_t c = A[i];
        // The first place of either case form in the rest.
        const size_t p = finder.find(from, key, i);
        if (p >= S.size()) {
            if (!fuzziness)
                return 0.0;
            fuzzies += static_cast<float>(1.0f - static_cast<float>(*fuzziness));
            total += 0.1;
            continue;
        }
        double charScore = S[p] == c ? 0.2 : 0.1;
        if (p == from) {
            charScore += 0.6;
            if (i == 0)
                startBonus = true;
        } else if (S[p - 1] == u' ') {
            charScore += 0.8;
        }
        from = p + 1;
        total += charScore;
    }
    const double lenS = static_cast<double>(S.size());
    const double lenA = static_cast<double>(A.size());
    if (options & 2)
        return total / lenS;
    double a = total / lenA;
    double r = (options & 4) ? static_cast<double>(A.size() / S.size()) : lenA / lenS;
    double result = ((a * r + a) / 2) / fuzzies;
    if (startBonus && result + 0.15 < 1)
        result += 0.15;
    return result;
}

QVPDFFontUtilities::ScoreKey keyOfNormalised(std::u16string text) {
    QVPDFFontUtilities::ScoreKey key;
    const size_t n = text.size();
    key.lower.resize(n);
    key.upper.resize(n);
    key.columns.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        char16_t lower, upper;
        if (c < 0x80) { // ASCII letters and the space map within ASCII
            lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        } else {
            lower = static_cast<char16_t>(platform::simpleLowercase(c));
            upper = static_cast<char16_t>(platform::simpleUppercase(c));
        }
        key.lower[i] = lower;
        key.upper[i] = upper;
        key.columns[i] = {placeColumn(lower), placeColumn(upper)};
    }
    key.text = std::move(text);
    key.made = true;
    return key;
}

} // namespace

QVPDFFontUtilities::ScoreKey QVPDFFontUtilities::scoreKey(const std::string& name) {
    return keyOfNormalised(normalisedForScore(name));
}

double QVPDFFontUtilities::scoreNormalised(const std::u16string& S, const std::u16string& A,
                                           std::optional<double> fuzziness, unsigned options) {
    if (S.empty() || A.empty())
        return 0.0;
    return scoreNormalised(S, keyOfNormalised(A), fuzziness, options);
}

double QVPDFFontUtilities::scoreNormalised(const std::u16string& S, const ScoreKey& A,
                                           std::optional<double> fuzziness, unsigned options) {
    return scoreAgainst(S, WalkingFinder{S}, A, fuzziness, options);
}

std::optional<QVPDFFontUtilities::Catalogue>
QVPDFFontUtilities::readCatalogue(const std::string& path) {
    std::optional<platform::PropertyListValue> root = platform::readPropertyList(path);
    if (!root || root->type != platform::PropertyListValue::Type::Dictionary)
        return std::nullopt;
    using Type = platform::PropertyListValue::Type;
    Catalogue catalogue;
    catalogue.reserve(root->values.size());
    // The first string of that key, taken from the tree read for this alone.
    const auto take = [](platform::PropertyListValue& dict, const std::string& key) {
        for (size_t k = 0; k < dict.keys.size() && k < dict.values.size(); ++k)
            if (dict.keys[k] == key)
                return dict.values[k].type == Type::String ? std::move(dict.values[k].text)
                                                            : std::string();
        return std::string();
    };
    // Family name -> { face name -> { "PostScript name", "Full name" } }.
    for (size_t i = 0; i < root->keys.size() && i < root->values.size(); ++i) {
        platform::PropertyListValue& faces = root->values[i];
        if (faces.type != Type::Dictionary)
            continue;
        Family family{std::move(root->keys[i]), {}};
        family.faces.reserve(faces.values.size());
        for (platform::PropertyListValue& face : faces.values) {
            if (face.type != Type::Dictionary)
                continue;
            Face f;
            f.postScriptName = take(face, "PostScript name");
            f.fullName = take(face, "Full name");
            f.postScriptKey = scoreKey(f.postScriptName);
            family.faces.push_back(std::move(f));
        }
        family.key = scoreKey(family.name);
        catalogue.push_back(std::move(family));
    }
    return catalogue;
}

const QVPDFFontUtilities::Catalogue* QVPDFFontUtilities::sharedCatalogue() {
    // Read once per process; every call sees the same contents.
    static const std::optional<Catalogue> catalogue = [] {
        std::string path =
            platform::appendPathComponent(platform::resourceRoot(), "FontBook.plist");
        return platform::pathExists(path) ? readCatalogue(path) : std::nullopt;
    }();
    return catalogue ? &*catalogue : nullptr;
}

std::optional<std::string> QVPDFFontUtilities::FamilyName(const std::optional<std::string>& name) {
    return FamilyNameFuzzyMatch(name);
}

std::optional<std::string>
QVPDFFontUtilities::FamilyNameFuzzyMatch(const std::optional<std::string>& name) {
    if (!name || name->empty())
        return std::nullopt;
    const Catalogue* catalogue = sharedCatalogue();
    if (!catalogue)
        return std::nullopt;
    return FamilyNameFuzzyMatch(name, *catalogue);
}

std::optional<std::string>
QVPDFFontUtilities::FamilyNameFuzzyMatch(const std::optional<std::string>& name,
                                         const Catalogue& catalogue) {
    if (!name || name->empty())
        return std::nullopt;
    const std::string& n = *name;
    if (catalogue.empty())
        return n;
    // A name the catalogue holds as it is ends the search where it stands,
    // whatever scored before it: looked for first, before any scoring.
    for (const Family& family : catalogue) {
        if (family.name == n)
            return family.name;
        for (const Face& face : family.faces)
            if (face.postScriptName == n)
                return isHaveFullName(family.faces, family.name) ? family.name : face.fullName;
    }
    std::optional<std::string> best;
    double bestScore = 0.0;
    // Every catalogue name is scored against this one name: its places are
    // indexed once.
    const std::u16string S = normalisedForScore(n);
    const IndexedFinder finder(S);
    const auto scored = [&](const ScoreKey& key) {
        return scoreAgainst(S, finder, key, 0.8, 1);
    };
    ScoreKey made;
    auto keyOf = [&made](const ScoreKey& key, const std::string& text) -> const ScoreKey& {
        if (key.made)
            return key;
        made = scoreKey(text);
        return made;
    };
    for (const Family& family : catalogue) {
        double s = scored(keyOf(family.key, family.name));
        if (s > bestScore) {
            best = family.name;
            bestScore = s;
        }
        bool hasFull = isHaveFullName(family.faces, family.name);
        for (const Face& face : family.faces) {
            s = scored(keyOf(face.postScriptKey, face.postScriptName));
            if (s > bestScore) {
                best = hasFull ? family.name : face.fullName;
                bestScore = s;
            }
        }
    }
    return bestScore > 0.5 && best ? *best : n;
}

std::string QVPDFFontUtilities::validUTF8(const std::string& bytes) {
    if (isAscii(bytes))
        return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c;
        size_t n = utf8SequenceAt(bytes, i, &c);
        if (n == 0) {
            platform::appendUTF8(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

namespace {

// Ideographs, kana, hangul, CJK punctuation and full-width forms: what the
// name of an East Asian font holds besides ASCII.
bool isEastAsianCharacter(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool isValidUTF8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        char32_t c;
        const size_t n = utf8SequenceAt(s, i, &c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Every non-ASCII character East Asian, and two of them in a row somewhere:
// a Latin name with one accented letter ("Fr\xfctiger") also decodes in GBK,
// as one stray ideograph between Latin letters.
bool readsAsEastAsianName(const std::string& utf8) {
    bool pair = false;
    bool previous = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        const size_t n = utf8SequenceAt(utf8, i, &c);
        if (n == 0)
            return false;
        i += n;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return false;
            previous = false;
            continue;
        }
        if (!isEastAsianCharacter(c))
            return false;
        pair = pair || previous;
        previous = true;
    }
    return pair;
}

} // namespace

std::optional<std::string> QVPDFFontUtilities::legacyCJKFontName(const std::string& bytes) {
    if (isValidUTF8(bytes))
        return std::nullopt;
    // GB2312's characters (both bytes from 0xA1) are the common Chinese
    // names; Shift-JIS names ("\x82\x6C\x82\x72" for ＭＳ) would read as
    // rare characters of GBK's extension, so they are tried before the rest of GBK.
    bool gb2312 = true;
    for (size_t i = 0; i < bytes.size() && gb2312; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80)
            continue;
        const auto t = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        gb2312 = b >= 0xA1 && b <= 0xFE && t >= 0xA1 && t <= 0xFE;
        ++i;
    }
    const char* const order[] = {gb2312 ? "GBK" : nullptr, "SHIFT_JIS", "BIG5", "GBK", "EUC-KR"};
    for (const char* encoding : order) {
        if (!encoding)
            continue;
        auto decoded = platform::legacyToUTF8(bytes, encoding);
        if (decoded && readsAsEastAsianName(*decoded))
            return decoded;
    }
    return std::nullopt;
}

std::string QVPDFFontUtilities::fontNameToUTF8(const std::string& bytes) {
    if (isAscii(bytes))
        return bytes;
    if (auto decoded = legacyCJKFontName(bytes))
        return *decoded;
    return validUTF8(bytes);
}

std::string QVPDFFontUtilities::textStringToUTF8(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        std::u16string units;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                           static_cast<unsigned char>(bytes[i + 1]));
        return utf16ToUtf8(units);
    }
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        // Over the printable ASCII range the encoding is ASCII (the glyph
        // list gives each of its names that code): no search for those.
        if (b >= 0x20 && b < 0x7F) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        const char* glyph = fontdata::kPDFDocEncoding[b];
        std::u16string text = glyph ? BuiltinFontWidths::unicodeForGlyphName(glyph) : u"";
        if (text.empty())
            platform::appendUTF8(out, b);
        else
            out += utf16ToUtf8(text);
    }
    return out;
}

std::u16string QVPDFFontUtilities::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        size_t n = utf8SequenceAt(utf8, i, &c);
        if (n == 0) {
            c = 0xFFFD;
            n = 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return out;
}

std::string QVPDFFontUtilities::utf16ToUtf8(const std::u16string& utf16) {
    return platform::utf16ToUTF8(utf16);
}

