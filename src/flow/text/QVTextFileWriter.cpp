#include "flow/text/QVTextFileWriter.h"

#include "platform/text/Utf.h"

std::unique_ptr<QVTextFileWriter> QVTextFileWriter::initWithPath(const std::string& path) {
    std::unique_ptr<QVTextFileWriter> writer(new QVTextFileWriter());
    if (!writer->openPath(path))
        return nullptr;
    return writer;
}

void QVTextFileWriter::writeContent(std::u16string_view text) {
    // Text is mostly ASCII, whose bytes are its code units: no new string
    // for each run.
    ascii_.clear();
    for (char16_t c : text) {
        if (c >= 0x80) {
            write(platform::utf16ToUTF8(text));
            return;
        }
        ascii_.push_back(static_cast<char>(c));
    }
    write(ascii_);
}
