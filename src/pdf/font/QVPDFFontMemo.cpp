/*
 * Caches family-name matches and parsed ToUnicode maps behind one mutex, counting only the
 * computations not answered from the cache. The Via functions use a memo when one is given and
 * compute directly otherwise.
 */
#include "pdf/font/QVPDFFontMemo.h"

#include "pdf/cmap/QVPDFCharCodeToUnicode.h"
#include "pdf/font/QVPDFFontUtilities.h"

// A nullopt result is cached too, so a name with no family is matched only once. The lock is held
// during the match, so other memo calls wait for it.
std::optional<std::string> QVPDFFontMemo::familyName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = families_.find(name); it != families_.end())
        return it->second;
    ++familyMatches_;
    auto family = QVPDFFontUtilities::FamilyName(name);
    families_.emplace(name, family);
    return family;
}

std::shared_ptr<const QVPDFCharCodeToUnicode> QVPDFFontMemo::toUnicodeMap(std::string_view data,
                                                                          int nBits) {
    // The width byte is prepended so the same bytes with different widths get separate entries;
    // the key is built before locking.
    std::string key;
    key.reserve(data.size() + 1);
    key.push_back(static_cast<char>(nBits));
    key.append(data);
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = toUnicodeMaps_.find(key); it != toUnicodeMaps_.end())
        return it->second;
    ++toUnicodeParses_;
    auto map = QVPDFCharCodeToUnicode::parseCMap(data, nBits);
    toUnicodeMaps_.emplace(std::move(key), map);
    return map;
}

size_t QVPDFFontMemo::familyMatchCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return familyMatches_;
}

size_t QVPDFFontMemo::toUnicodeParseCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return toUnicodeParses_;
}

std::optional<std::string> familyNameVia(QVPDFFontMemo* memo, const std::string& name) {
    return memo ? memo->familyName(name) : QVPDFFontUtilities::FamilyName(name);
}

std::shared_ptr<const QVPDFCharCodeToUnicode> toUnicodeMapVia(QVPDFFontMemo* memo,
                                                              std::string_view data, int nBits) {
    return memo ? memo->toUnicodeMap(data, nBits) : QVPDFCharCodeToUnicode::parseCMap(data, nBits);
}
