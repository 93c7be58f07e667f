/*
 * Creates the HTML writer on a file. It also turns UTF-16 run text into UTF-8 HTML character data,
 * escaping markup characters, turning line breaks into "<br>" and replacing unpaired surrogates.
 */
#include "flow/html/QVHTMLFileWriter.h"

#include "platform/text/Utf.h"

std::unique_ptr<QVHTMLFileWriter> QVHTMLFileWriter::initWithPath(const std::string& path) {
    std::unique_ptr<QVHTMLFileWriter> writer(new QVHTMLFileWriter());
    // When the file cannot be opened, the caller gets null rather than a writer.
    if (!writer->openPath(path))
        return nullptr;
    return writer;
}

std::string QVHTMLFileWriter::_formatTextOfString(std::u16string_view text) {
    std::string out;
    // Reserves one byte per code unit, the exact size for plain ASCII text.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        switch (c) {
        case u'&':
            out += "&amp;";
            continue;
        case u'<':
            out += "&lt;";
            continue;
        case u'>':
            out += "&gt;";
            continue;
        case u'"':
            out += "&quot;";
            continue;
        case u'\t':
            out += ' ';
            continue;
        case u'\r':
            // The LF of a CR LF pair is consumed, so the pair yields one "<br>", not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "<br>";
            continue;
        case u'\n':
            out += "<br>";
            continue;
        default:
            break;
        }
        // Tab, CR and LF are already handled above, so this drops the remaining C0 and C1 controls
        // and DEL.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;
        if (c < 0x7F) { // most text: one byte as it is
            out.push_back(static_cast<char>(c));
            continue;
        }
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        platform::appendUTF8(out, c);
    }
    return out;
}
