#pragma once
// What loading a font works out from inputs that many fonts of one document
// share: the font catalogue's family for a name, and a ToUnicode map parsed
// from the same bytes. A page may hold dozens of fonts of a few families, each
// its own dictionary (a subset per page or per run of text), and matching one
// name against the catalogue scores every name the catalogue holds. One memo
// per document, owned by its QVPDFFontCache; safe to use from several threads.
// Fonts loaded without one work everything out themselves, with the same
// results.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class QVPDFCharCodeToUnicode;

class QVPDFFontMemo {
public:
    /// QVPDFFontUtilities::FamilyName of the name, matched once per name.
    std::optional<std::string> familyName(const std::string& name);
    /// QVPDFCharCodeToUnicode::parseCMap of the bytes with that code width,
    /// parsed once per bytes and width and shared (maps are immutable).
    std::shared_ptr<const QVPDFCharCodeToUnicode> toUnicodeMap(std::string_view data, int nBits);

    /// How many names were matched and maps parsed (not answered from the memo).
    size_t familyMatchCount() const;
    size_t toUnicodeParseCount() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::optional<std::string>> families_;
    // By the code width's byte followed by the map's bytes.
    std::unordered_map<std::string, std::shared_ptr<const QVPDFCharCodeToUnicode>> toUnicodeMaps_;
    size_t familyMatches_ = 0;
    size_t toUnicodeParses_ = 0;
};

/// Calls through a memo when there is one, else works the answer out.
std::optional<std::string> familyNameVia(QVPDFFontMemo* memo, const std::string& name);
std::shared_ptr<const QVPDFCharCodeToUnicode> toUnicodeMapVia(QVPDFFontMemo* memo,
                                                              std::string_view data, int nBits);
