#pragma once
// Optional content (layers): whether content an /OC entry names is shown in
// the document's default configuration, as a viewer opens and prints it.

#include "platform/pdf/PdfObject.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

/// The visibility of a document's layers, worked out once per document: the
/// default configuration's /ON and /OFF lists are read into sets on
/// creation, and each membership dictionary (/OCMD) and each visibility
/// expression object (/VE) is evaluated once, on its first request.
/// Not shareable between threads; one per conversion of a document.
class QVPDFOptionalContent {
public:
    /// Arrays a visibility expression may nest (the outermost one counted);
    /// a deeper expression, like one that refers back to itself, cannot be
    /// decided, and the content it governs is shown.
    static constexpr int kMaxExpressionDepth = 17;

    /// `ocProperties` is the catalog's /OCProperties (anything else: every
    /// layer is shown). When `cancel` (not owned) is set while the lists or
    /// an expression are read, platform::PdfCancelled is raised.
    explicit QVPDFOptionalContent(const platform::PdfObject& ocProperties,
                                  const std::atomic<bool>* cancel = nullptr);

    /// Whether content tagged with `oc` (a group, /OCG, or a membership
    /// dictionary, /OCMD: its /VE expression, else its /OCGs by its /P
    /// policy) is shown: a group is off when the default configuration /D
    /// lists it in /OFF, or its /BaseState is /OFF and its /ON does not list
    /// it. Anything else (no /OC, a damaged entry, a group the configuration
    /// does not name, an expression that cannot be decided) is shown.
    bool shown(const platform::PdfObject& oc);

private:
    // Undecidable: the expression refers back to itself; TooDeep: it nests
    // deeper than the room it was given.
    enum class Outcome : uint8_t { Shown, Hidden, Undecidable, TooDeep };
    struct Evaluated {
        Outcome outcome;
        int depth; // arrays nested, this one counted; for a decided outcome
    };
    struct Memo {
        enum class State : uint8_t { Running, Done, TooDeep, Cycle } state;
        Evaluated result{Outcome::Undecidable, 0};
        int tooDeepWithin = 0; // the room an evaluation found too small
    };

    bool groupShown(const platform::PdfObject& group) const;
    Evaluated expression(const platform::PdfObject& ve, int room);
    Evaluated expressionArray(const platform::PdfObject& ve, int room);
    bool membershipShown(const platform::PdfObject& ocmd);
    std::optional<bool> groupsShown(const platform::PdfObject& groups, const std::string& policy);
    void step();

    bool active_ = false;
    bool baseStateOff_ = false;
    std::unordered_set<uint64_t> on_, off_;
    std::unordered_map<uint64_t, Memo> expressions_;
    std::unordered_map<uint64_t, bool> memberships_;
    // Groups arrays of memberships, by object and policy.
    std::unordered_map<uint64_t, std::optional<bool>> groupArrays_[4];
    const std::atomic<bool>* cancel_ = nullptr;
    uint32_t steps_ = 0;
};
