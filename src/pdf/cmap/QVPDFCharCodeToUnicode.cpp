/*
 * Builds a map from character codes to UTF-16 text out of ToUnicode CMap text and answers lookups
 * on it. parseCMap1 walks the tokens, handles usecmap, codespace, bfchar and bfrange blocks, and
 * passes each destination to addMapping. addMapping sends it to one of four stores: map_ for
 * single units of codes below 0x10000, bigMap_ for single units of larger codes, sMap_ for several
 * units, and silentCodes_ for text left empty on purpose. Every store path calls erase first, so a
 * code sits in at most one store. collectionMap parses each collection once under a mutex and
 * keeps the result.
 */
#include "pdf/cmap/QVPDFCharCodeToUnicode.h"

#include "pdf/cmap/QVPDFCMapTokenizer.h"
#include "pdf/cmap/QVPDFMapTool.h"
#include "pdf/cmap/QVPDFMemory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace {

// Bounds against hostile maps: one bfrange covers at most 65536 codes, and the
// hashed tables stop growing at a million entries (real maps hold far fewer).
constexpr uint32_t kMaxRangeLength = 0x10000;
// Once bigMap_, sMap_ or silentCodes_ reaches this size, new codes are dropped from it, while
// erase still removes old ones.
constexpr size_t kMaxHashedEntries = 1u << 20;
// Caps usecmap recursion in parseCMap1, which also stops a map that names itself from recursing
// without end.
constexpr int kMaxUseCMapDepth = 8;
// Caps the units kept per destination; textForCode sizes its buffer to match, so its result is
// never cut short.
constexpr size_t kMaxUnits = 8;

// One to eight hex digits in either case, so the value fits in 32 bits; any other character gives
// nullopt. Example: "1F" gives 1*16+15 = 31.
std::optional<uint32_t> hexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
        int h;
        if (c >= '0' && c <= '9')
            h = c - '0';
        else if (c >= 'A' && c <= 'F')
            h = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            h = c - 'a' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(h);
    }
    return v;
}

// Checks only the brackets, so "<>" passes and leaves empty digits.
bool isHexToken(const std::string& t) {
    return t.size() >= 2 && t.front() == '<' && t.back() == '>';
}

/// A source code: "<" one to four bytes of hex digits ">"; its value and byte count.
std::optional<std::pair<uint32_t, int>> sourceCode(const std::string& t) {
    if (!isHexToken(t))
        return std::nullopt;
    std::string_view digits(t.data() + 1, t.size() - 2);
    // Source codes are whole bytes, so an odd digit count such as "<0A1>" is rejected. "<00A1>"
    // gives value 0xA1 and two bytes.
    if (digits.empty() || digits.size() > 8 || digits.size() % 2 != 0)
        return std::nullopt;
    auto v = hexNumber(digits);
    if (!v)
        return std::nullopt;
    return std::make_pair(*v, static_cast<int>(digits.size() / 2));
}

// Expects at least two characters; every caller checks isHexToken first.
std::string_view innerDigits(const std::string& t) {
    return std::string_view(t.data() + 1, t.size() - 2);
}

} // namespace

// map_ starts with 256 zero entries, so one-byte codes need no growth.
QVPDFCharCodeToUnicode::QVPDFCharCodeToUnicode(std::string tag)
    : tag_(std::move(tag)), map_(256, 0) {}

std::shared_ptr<const QVPDFCharCodeToUnicode>
QVPDFCharCodeToUnicode::parseCMap(std::string_view text, int nBits) {
    auto map = std::make_shared<QVPDFCharCodeToUnicode>("ToUnicode");
    map->parseCMap1(text, nBits);
    return map;
}

std::shared_ptr<const QVPDFCharCodeToUnicode>
QVPDFCharCodeToUnicode::collectionMap(const std::string& region) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const QVPDFCharCodeToUnicode>> maps;
    // Parsing happens while the lock is held, so concurrent first calls for one region parse it
    // only once.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = maps.find(region); it != maps.end())
        return it->second;
    // Only the four collections have a file; other names are not remembered.
    auto text = QVPDFMapTool::FindToUnicodeFile(region);
    // Nothing is stored here, so a later call for the same name looks again.
    if (!text)
        return nullptr;
    std::shared_ptr<const QVPDFCharCodeToUnicode> map;
    // An empty file is remembered as a null map.
    if (!text->empty())
        map = parseCMap(*text, 16);
    maps.emplace(region, map);
    return map;
}

// Clears the code from all four stores, so the next store replaces any earlier mapping.
void QVPDFCharCodeToUnicode::erase(uint32_t code) {
    silentCodes_.erase(code);
    if (code < map_.size())
        map_[code] = 0;
    bigMap_.erase(code);
    sMap_.erase(code);
}

void QVPDFCharCodeToUnicode::setSingle(uint32_t code, uint32_t unit) {
    erase(code);
    if (code < 0x10000) {
        if (code >= map_.size()) {
            // Rounds up to the next multiple of 256 above code. Code 300 gives 556 & ~255 = 512,
            // and code 0xFFFF gives 0x10000.
            size_t newSize = (static_cast<size_t>(code) + 256) & ~size_t(255);
            QVPDF_CheckedAllocationSize(static_cast<long long>(newSize), sizeof(uint16_t));
            map_.resize(newSize, 0);
        }
        // A zero in map_ means no entry; addMapping sends zero text to silence instead of here.
        map_[code] = static_cast<uint16_t>(unit);
    } else if (bigMap_.size() < kMaxHashedEntries) {
        bigMap_[code] = static_cast<uint16_t>(unit);
    }
}

void QVPDFCharCodeToUnicode::setString(uint32_t code, std::u16string text) {
    erase(code);
    if (sMap_.size() < kMaxHashedEntries)
        sMap_[code] = std::move(text);
}

void QVPDFCharCodeToUnicode::addMapping(uint32_t code, std::string_view hexDigits,
                                        uint32_t offset) {
    // "<>" or "<0000>": the code is drawn for no text of its own (a glyph of
    // a shaped cluster whose text another glyph carries, a code listing's
    // whitespace marker), so nothing may stand in for it.
    const auto silence = [&] {
        erase(code);
        if (silentCodes_.size() < kMaxHashedEntries)
            silentCodes_.insert(code);
    };
    if (hexDigits.empty()) {
        silence();
        return;
    }
    if (hexDigits.size() <= 4) {
        auto v = hexNumber(hexDigits);
        if (!v)
            return;
        // The value wraps to 16 bits. "0041" with offset 2 gives 0x43, and "FFFF" with offset 1
        // wraps to 0, which is silenced.
        uint32_t unit = (*v + offset) & 0xFFFF;
        if (unit == 0)
            silence();
        else
            setSingle(code, unit);
        return;
    }
    std::u16string units;
    // Longer text is read four digits per unit, digits past the last full group are ignored, and
    // at most kMaxUnits units are kept. "00660069" gives 0x66 and 0x69. Since there are more than
    // four digits, n is at least 1, so units.back() below has an element.
    size_t n = std::min(hexDigits.size() / 4, kMaxUnits);
    for (size_t i = 0; i < n; ++i) {
        auto v = hexNumber(hexDigits.substr(i * 4, 4));
        // A group that is not hex (malformed input) stands for U+FFFD.
        units += static_cast<char16_t>(v ? *v : 0xFFFD);
    }
    // Only the last unit moves, wrapping in 16 bits. "00660069" with offset 1 gives 0x66 and 0x6A.
    units.back() = static_cast<char16_t>(units.back() + offset);
    if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u == 0; })) {
        silence();
        return;
    }
    // Five to seven digits make one unit, which goes to the single-unit stores.
    if (units.size() == 1)
        setSingle(code, units[0]);
    else
        setString(code, std::move(units));
}

// tok1 holds the previous token and tok2 the current one, so an operator is seen in tok2 with its
// operand in tok1. After a block ends, a fresh token is read into tok1 to restart this window.
void QVPDFCharCodeToUnicode::parseCMap1(std::string_view text, int nBits, int depth) {
    (void)nBits; // codes of every length from one to four bytes are taken
    QVPDFCMapTokenizer tok(text);
    std::string tok1, tok2, tok3;
    if (!tok.getToken(tok1))
        return;
    while (tok.getToken(tok2)) {
        if (tok2 == "usecmap") {
            // The named map is merged at the point reached, so entries that follow in this text
            // replace its entries.
            if (!tok1.empty() && tok1[0] == '/' && depth < kMaxUseCMapDepth) {
                if (auto used = QVPDFMapTool::FindToUnicodeFile(tok1.substr(1));
                    used && !used->empty())
                    parseCMap1(*used, nBits, depth + 1);
            }
            if (!tok.getToken(tok1))
                return;
        } else if (tok2 == "begincodespacerange") {
            // Entries are read in pairs; a lone token before the end marker stops the block.
            while (tok.getToken(tok1) && tok1 != "endcodespacerange") {
                if (!tok.getToken(tok2) || tok2 == "endcodespacerange")
                    break;
                auto start = sourceCode(tok1), end = sourceCode(tok2);
                // A range whose ends differ in byte count is dropped.
                if (start && end && start->second == end->second)
                    codeSpaceRanges_.push_back({start->first, end->first, start->second});
            }
            if (!tok.getToken(tok1))
                return;
        } else if (tok2 == "beginbfchar") {
            while (tok.getToken(tok1) && tok1 != "endbfchar") {
                if (!tok.getToken(tok2) || tok2 == "endbfchar")
                    break;
                auto src = sourceCode(tok1);
                // A destination without brackets, such as a name, is skipped.
                if (src && isHexToken(tok2))
                    addMapping(src->first, innerDigits(tok2), 0);
            }
            if (!tok.getToken(tok1))
                return;
        } else if (tok2 == "beginbfrange") {
            while (tok.getToken(tok1) && tok1 != "endbfrange") {
                if (!tok.getToken(tok2) || tok2 == "endbfrange")
                    break;
                if (!tok.getToken(tok3) || tok3 == "endbfrange")
                    break;
                auto first = sourceCode(tok1), last = sourceCode(tok2);
                // A reversed or malformed range still has its tokens consumed, including a whole
                // array, so parsing stays aligned.
                bool ok = first && last && first->first <= last->first;
                uint32_t lastCode = ok ? last->first : 0;
                // First 0x10 and last 0x20000 give lastCode 0x10 + 0xFFFF.
                if (ok && lastCode - first->first >= kMaxRangeLength)
                    lastCode = first->first + (kMaxRangeLength - 1);
                if (tok3 == "[") {
                    // A 64-bit counter cannot wrap at 0xFFFFFFFF. Elements past lastCode are read
                    // but ignored until "]".
                    uint64_t code = ok ? first->first : 0;
                    while (tok.getToken(tok1) && tok1 != "]") {
                        if (ok && code <= lastCode && isHexToken(tok1))
                            addMapping(static_cast<uint32_t>(code), innerDigits(tok1), 0);
                        ++code;
                    }
                } else if (ok && isHexToken(tok3)) {
                    // "<20> <22> <0041>" maps 0x20 to A, 0x21 to B and 0x22 to C; the 64-bit
                    // counter ends the loop even when lastCode is 0xFFFFFFFF.
                    for (uint64_t code = first->first; code <= lastCode; ++code)
                        addMapping(static_cast<uint32_t>(code), innerDigits(tok3),
                                   static_cast<uint32_t>(code - first->first));
                }
            }
            if (!tok.getToken(tok1))
                return;
        } else {
            // Any other token shifts the window by one.
            tok1 = tok2;
        }
    }
}

// For codes within map_, a zero entry falls through to sMap_; larger codes try bigMap_ first.
// Silent codes return 0, and longer text is cut to uSize units.
int QVPDFCharCodeToUnicode::mapToUnicode(uint32_t code, uint32_t* u, int uSize) const {
    if (uSize <= 0)
        return 0;
    if (code < map_.size()) {
        if (map_[code] != 0) {
            u[0] = map_[code];
            return 1;
        }
    } else if (auto it = bigMap_.find(code); it != bigMap_.end()) {
        u[0] = it->second;
        return 1;
    }
    auto it = sMap_.find(code);
    if (it == sMap_.end())
        return 0;
    int n = std::min(static_cast<int>(it->second.size()), uSize);
    for (int i = 0; i < n; ++i)
        u[i] = it->second[static_cast<size_t>(i)];
    return n;
}

std::u16string QVPDFCharCodeToUnicode::textForCode(uint32_t code) const {
    uint32_t u[kMaxUnits];
    int n = mapToUnicode(code, u, static_cast<int>(kMaxUnits));
    std::u16string out;
    for (int i = 0; i < n; ++i)
        out += static_cast<char16_t>(u[i]);
    return out;
}

namespace {
// Flags the single units the header lists; surrogates are judged by holdsUntrusted.
bool isUntrustedUnit(uint32_t unit) {
    if (unit < 0x20)
        return unit != 0x09 && unit != 0x0A && unit != 0x0D;
    return (unit >= 0x7F && unit <= 0x9F) || unit == 0xFFFD || (unit >= 0xFDD0 && unit <= 0xFDEF) ||
           unit == 0xFFFE || unit == 0xFFFF;
}

template <typename Unit> bool holdsUntrusted(const Unit* u, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t unit = u[i];
        // For a valid pair, six one bits in the high half and 0x3FE or 0x3FF in the low half's ten
        // bits pick a plane's last two code points. D83F DFFE is U+1FFFE.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= n || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF)
                return true; // a high half alone
            // U+xFFFE and U+xFFFF of the supplementary planes.
            if ((u[i + 1] & 0x3FE) == 0x3FE && (unit & 0x3F) == 0x3F)
                return true;
            // Skips the low half that has just been checked.
            ++i;
            continue;
        }
        // A low half reached here has no high half before it.
        if ((unit >= 0xDC00 && unit <= 0xDFFF) || isUntrustedUnit(unit))
            return true;
    }
    return false;
}
} // namespace

bool QVPDFCharCodeToUnicode::isUntrustedText(const uint32_t* u, int n) {
    return n > 0 && holdsUntrusted(u, static_cast<size_t>(n));
}

bool QVPDFCharCodeToUnicode::isUntrustedText(std::u16string_view text) {
    return holdsUntrusted(text.data(), text.size());
}

bool QVPDFCharCodeToUnicode::mapsToNothing(uint32_t code) const {
    // True only for codes silenced on purpose, not for codes that are merely unmapped.
    return silentCodes_.count(code) > 0;
}

bool QVPDFCharCodeToUnicode::hasMapping(uint32_t code) const {
    // Only presence matters, so a one-unit buffer is enough.
    uint32_t u[1];
    return mapToUnicode(code, u, 1) > 0;
}

// Every code in map_ is below every code in bigMap_, so the ascending scan of map_ comes first.
// bigMap_ is unordered, so the smallest match is tracked. Entries in sMap_ are never considered,
// and a result of 0 can mean code 0 or no match.
uint32_t QVPDFCharCodeToUnicode::spaceCIDCode() const {
    for (size_t code = 0; code < map_.size(); ++code)
        if (map_[code] == 0x20)
            return static_cast<uint32_t>(code);
    uint32_t best = 0;
    bool found = false;
    for (const auto& [code, unit] : bigMap_)
        if (unit == 0x20 && (!found || code < best)) {
            best = code;
            found = true;
        }
    return best;
}
