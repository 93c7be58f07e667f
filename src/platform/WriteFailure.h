#pragma once
// A file of the output, or a work file it is made from, could not be written
// (a full disk, a file-size limit). The output is lost and every later write
// of the run would fail the same way, so the conversion driver stops at the
// first one and names its cause once, instead of going on page after page.
//
// The mark is a second base of the exception a writer raises, so each writer
// keeps its own kind (XMLWriterException and the like); writers without one
// raise WriteFailedError.

#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

class WriteFailure {
public:
    explicit WriteFailure(std::string reason) : reason_(std::move(reason)) {}
    virtual ~WriteFailure() = default;
    WriteFailure(const WriteFailure&) = default;
    WriteFailure& operator=(const WriteFailure&) = default;

    /// What could not be written and why ("Could not write the file
    /// word/document.xml: File too large").
    const std::string& reason() const { return reason_; }

    /// "what: cause" for an errno value; `what` alone for 0, which names no
    /// cause (strerror's "Success" would tell the user nothing went wrong).
    static std::string describe(const std::string& what, int error) {
        return error != 0 ? what + ": " + std::strerror(error) : what;
    }

private:
    std::string reason_;
};

class WriteFailedError : public std::runtime_error, public WriteFailure {
public:
    explicit WriteFailedError(const std::string& reason)
        : std::runtime_error(reason), WriteFailure(reason) {}
};

} // namespace platform
