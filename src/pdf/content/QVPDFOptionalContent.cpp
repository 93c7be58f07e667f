#include "pdf/content/QVPDFOptionalContent.h"

#include <algorithm>
#include <string>
#include <vector>

using platform::PdfObject;

namespace {

// Entries of a configuration's /ON or /OFF looked at: documents of many
// layers hold hundreds, never this many.
constexpr size_t kMaxListed = 10000;
// Visibility expressions nest at most this deep; deeper is damage (or a loop).
constexpr int kMaxDepth = 16;

bool listed(const PdfObject& list, const PdfObject& group) {
    for (size_t i = 0; i < std::min(list.arraySize(), kMaxListed); ++i)
        if (list.at(i).isSameObject(group))
            return true;
    return false;
}

bool groupShown(const PdfObject& group, const PdfObject& config) {
    if (config.getName("BaseState") == "OFF")
        return listed(config.get("ON"), group);
    return !listed(config.get("OFF"), group);
}

bool expressionShown(const PdfObject& ve, const PdfObject& config, int depth) {
    if (ve.isDictionary())
        return groupShown(ve, config);
    if (!ve.isArray() || ve.arraySize() < 2 || depth > kMaxDepth)
        return true;
    const std::string op = ve.at(0).name().value_or("");
    const size_t n = std::min(ve.arraySize(), kMaxListed);
    if (op == "Not")
        return !expressionShown(ve.at(1), config, depth + 1);
    if (op == "And") {
        for (size_t i = 1; i < n; ++i)
            if (!expressionShown(ve.at(i), config, depth + 1))
                return false;
        return true;
    }
    if (op == "Or") {
        for (size_t i = 1; i < n; ++i)
            if (expressionShown(ve.at(i), config, depth + 1))
                return true;
        return false;
    }
    return true;
}

} // namespace

bool QVPDF_OptionalContentShown(const PdfObject& oc, const PdfObject& ocProperties) {
    if (!oc.isDictionary())
        return true;
    const PdfObject config = ocProperties.get("D");
    if (!config.isDictionary())
        return true;
    if (oc.getName("Type") != "OCMD")
        return groupShown(oc, config);
    if (PdfObject ve = oc.get("VE"); ve.isArray())
        return expressionShown(ve, config, 0);
    // The groups of the membership: one, or an array (null entries left out).
    std::vector<bool> shown;
    PdfObject groups = oc.get("OCGs");
    if (groups.isDictionary()) {
        shown.push_back(groupShown(groups, config));
    } else {
        for (size_t i = 0; i < std::min(groups.arraySize(), kMaxListed); ++i)
            if (PdfObject g = groups.at(i); g.isDictionary())
                shown.push_back(groupShown(g, config));
    }
    if (shown.empty())
        return true;
    const std::string policy = oc.getName("P").value_or("AnyOn");
    const auto on = [](bool b) { return b; };
    const auto off = [](bool b) { return !b; };
    if (policy == "AllOn")
        return std::all_of(shown.begin(), shown.end(), on);
    if (policy == "AnyOff")
        return std::any_of(shown.begin(), shown.end(), off);
    if (policy == "AllOff")
        return std::all_of(shown.begin(), shown.end(), off);
    return std::any_of(shown.begin(), shown.end(), on);
}
