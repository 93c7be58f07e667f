#pragma once
// Raised when a page's content cannot be read because the file was cut while
// it was being converted: the page fails as one the document cannot give,
// and the conversion goes on with the next page.

#include <stdexcept>

namespace platform {

class PdfPageUnreadable : public std::runtime_error {
public:
    PdfPageUnreadable() : std::runtime_error("The file was cut while it was read.") {}
};

} // namespace platform
