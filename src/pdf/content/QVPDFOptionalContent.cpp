#include "pdf/content/QVPDFOptionalContent.h"

#include "platform/pdf/PdfCancelled.h"

#include <algorithm>
#include <string>

using platform::PdfObject;

namespace {

int policyIndex(const std::string& policy) {
    if (policy == "AllOn")
        return 1;
    if (policy == "AnyOff")
        return 2;
    if (policy == "AllOff")
        return 3;
    return 0; // AnyOn, the default
}

} // namespace

QVPDFOptionalContent::QVPDFOptionalContent(const PdfObject& ocProperties,
                                           const std::atomic<bool>* cancel)
    : cancel_(cancel) {
    const PdfObject config = ocProperties.get("D");
    if (!config.isDictionary())
        return;
    active_ = true;
    baseStateOff_ = config.getName("BaseState") == "OFF";
    // Only the list that departs from the base state matters. Groups are
    // indirect objects; a direct dictionary in a list names no group.
    const PdfObject list = config.get(baseStateOff_ ? "ON" : "OFF");
    auto& set = baseStateOff_ ? on_ : off_;
    for (size_t i = 0, n = list.arraySize(); i < n; ++i) {
        step();
        if (const platform::PdfObjectId id = list.at(i).objectId(); id.isIndirect())
            set.insert(id.key());
    }
}

void QVPDFOptionalContent::step() {
    // One load every few thousand steps: a cancel stops a huge list or
    // expression at once, at no cost to the common small ones.
    if ((++steps_ & 0xFFF) == 0 && cancel_ && cancel_->load(std::memory_order_relaxed))
        throw platform::PdfCancelled();
}

bool QVPDFOptionalContent::groupShown(const PdfObject& group) const {
    const platform::PdfObjectId id = group.objectId();
    if (baseStateOff_)
        return id.isIndirect() && on_.count(id.key()) != 0;
    return !id.isIndirect() || off_.count(id.key()) == 0;
}

QVPDFOptionalContent::Evaluated QVPDFOptionalContent::expression(const PdfObject& ve, int room) {
    step();
    if (ve.isDictionary())
        return {groupShown(ve) ? Outcome::Shown : Outcome::Hidden, 0};
    if (!ve.isArray())
        return {Outcome::Shown, 0};
    const platform::PdfObjectId id = ve.objectId();
    if (!id.isIndirect())
        return room > 0 ? expressionArray(ve, room) : Evaluated{Outcome::TooDeep, 0};
    // Each expression object is evaluated once; what it found (its value and
    // how deep it nests, or that it is too deep for the room it had, or that
    // it refers back to itself) answers every later reference to it.
    auto [it, inserted] = expressions_.try_emplace(id.key(), Memo{Memo::State::Running});
    Memo& memo = it->second;
    if (!inserted) {
        switch (memo.state) {
        case Memo::State::Running:
        case Memo::State::Cycle:
            return {Outcome::Undecidable, 0};
        case Memo::State::Done:
            return memo.result.depth <= room ? memo.result : Evaluated{Outcome::TooDeep, 0};
        case Memo::State::TooDeep:
            // Found too deep with this much room or more: still too deep.
            // With more room it is evaluated again, at most once per level.
            if (room <= memo.tooDeepWithin)
                return {Outcome::TooDeep, 0};
            break;
        }
    }
    if (room <= 0) {
        memo = Memo{Memo::State::TooDeep, {Outcome::TooDeep, 0}, room};
        return {Outcome::TooDeep, 0};
    }
    memo.state = Memo::State::Running;
    const Evaluated result = expressionArray(ve, room);
    // The map may have grown since: look the entry up again.
    Memo& done = expressions_[id.key()];
    if (result.outcome == Outcome::Undecidable)
        done = Memo{Memo::State::Cycle, result, 0};
    else if (result.outcome == Outcome::TooDeep)
        done = Memo{Memo::State::TooDeep, result, room};
    else
        done = Memo{Memo::State::Done, result, 0};
    return result;
}

QVPDFOptionalContent::Evaluated QVPDFOptionalContent::expressionArray(const PdfObject& ve,
                                                                      int room) {
    const size_t n = ve.arraySize();
    const std::string op = ve.at(0).name().value_or("");
    if (n < 2 || (op != "Not" && op != "And" && op != "Or"))
        return {Outcome::Shown, 1};
    const size_t end = op == "Not" ? 2 : n;
    int depth = 0;
    bool any = false, all = true;
    // Every operand is looked at, not only up to the first that decides:
    // one that cannot be decided leaves the whole expression undecided.
    for (size_t i = 1; i < end; ++i) {
        const Evaluated e = expression(ve.at(i), room - 1);
        if (e.outcome == Outcome::Undecidable || e.outcome == Outcome::TooDeep)
            return {e.outcome, 0};
        depth = std::max(depth, e.depth);
        any = any || e.outcome == Outcome::Shown;
        all = all && e.outcome == Outcome::Shown;
    }
    const bool shown = op == "Not" ? !all : op == "And" ? all : any;
    return {shown ? Outcome::Shown : Outcome::Hidden, depth + 1};
}

std::optional<bool> QVPDFOptionalContent::groupsShown(const PdfObject& groups,
                                                      const std::string& policy) {
    const int p = policyIndex(policy);
    std::vector<bool> shown;
    const platform::PdfObjectId id = groups.objectId();
    if (groups.isArray() && id.isIndirect())
        if (auto it = groupArrays_[p].find(id.key()); it != groupArrays_[p].end())
            return it->second;
    // One group, or an array of them (null entries left out).
    size_t count = 0, on = 0;
    if (groups.isDictionary()) {
        count = 1;
        on = groupShown(groups) ? 1 : 0;
    } else {
        for (size_t i = 0, n = groups.arraySize(); i < n; ++i) {
            step();
            if (PdfObject g = groups.at(i); g.isDictionary()) {
                ++count;
                on += groupShown(g) ? 1 : 0;
            }
        }
    }
    std::optional<bool> result;
    if (count > 0) {
        switch (p) {
        case 1:
            result = on == count;
            break;
        case 2:
            result = on < count;
            break;
        case 3:
            result = on == 0;
            break;
        default:
            result = on > 0;
            break;
        }
    }
    if (groups.isArray() && id.isIndirect())
        groupArrays_[p][id.key()] = result;
    return result;
}

bool QVPDFOptionalContent::membershipShown(const PdfObject& ocmd) {
    const platform::PdfObjectId id = ocmd.objectId();
    if (id.isIndirect())
        if (auto it = memberships_.find(id.key()); it != memberships_.end())
            return it->second;
    bool shown = true;
    if (PdfObject ve = ocmd.get("VE"); ve.isArray())
        shown = expression(ve, kMaxExpressionDepth).outcome != Outcome::Hidden;
    else
        shown = groupsShown(ocmd.get("OCGs"), ocmd.getName("P").value_or("AnyOn")).value_or(true);
    if (id.isIndirect())
        memberships_[id.key()] = shown;
    return shown;
}

bool QVPDFOptionalContent::shown(const PdfObject& oc) {
    if (!active_ || !oc.isDictionary())
        return true;
    if (oc.getName("Type") != "OCMD")
        return groupShown(oc);
    try {
        return membershipShown(oc);
    } catch (...) {
        // A cancel in the middle leaves expressions marked as running.
        expressions_.clear();
        throw;
    }
}
