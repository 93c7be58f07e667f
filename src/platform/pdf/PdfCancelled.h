#pragma once
// Raised inside a page when the conversion it belongs to was cancelled: the
// page is left unfinished and no later page starts.

#include <stdexcept>

namespace platform {

class PdfCancelled : public std::runtime_error {
public:
    PdfCancelled() : std::runtime_error("The conversion was cancelled.") {}
};

} // namespace platform
