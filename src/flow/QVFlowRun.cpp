/*
 * Gives every run a shared default property record until it is handed its own. It also copies a
 * run's base state into a fresh base run of the same family.
 */
#include "flow/QVFlowRun.h"

#include "docx/QVDocxUtilities.h"

namespace {

// The record of a run not given one, shared by all of them.
const std::shared_ptr<const QVDocx_RPr>& defaultRecord() {
    // Built once on first use and shared by every run constructed without a record, which keeps
    // rProperty_ non-null.
    static const std::shared_ptr<const QVDocx_RPr> record =
        std::make_shared<const QVDocx_RPr>(QVDocxUtilities::defaultRProperty());
    return record;
}

} // namespace

QVFlowRun::QVFlowRun(QVFlowFamily family) : family_(family), rProperty_(defaultRecord()) {}

void QVFlowRun::copyBaseInto(QVFlowRun& other) const {
    other.rProperty_ = rProperty_;
    other.ctmInfo_ = ctmInfo_;
    other.drawIndex_ = drawIndex_;
}

std::shared_ptr<QVFlowRun> QVFlowRun::copyWithZone() const {
    std::shared_ptr<QVFlowRun> copy;
    switch (family_) {
    case QVFlowFamily::HTML:
        copy = std::make_shared<QVHTMLRun>();
        break;
    case QVFlowFamily::RTF:
        copy = std::make_shared<QVRTFRun>();
        break;
    case QVFlowFamily::Text:
        copy = std::make_shared<QVTextRun>();
        break;
    }
    // The copy is a base run: it carries properties, geometry and draw index, but no text.
    copyBaseInto(*copy);
    return copy;
}
