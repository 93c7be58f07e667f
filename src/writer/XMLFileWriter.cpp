/*
 * Streams XML as UTF-8, either to a C file or to an XMLOutput that the writer owns, and keeps
 * enough state to check nesting and namespace scope. Every fragment collects in `buffer_`, which
 * is flushed once it passes a threshold. While output is held, nothing is flushed, so a stretch
 * can be committed or taken back whole. The flush counter `flushes_` tells whether a mark still
 * points into the buffer, and that is what lets an output keep a stretch of markup and replay it.
 * Namespace bindings sit in parallel vectors and maps, with `namespaceCounts_` as a scope stack.
 * The declaration must be started before anything else is written, and `writeEndDocument` or
 * `closeFile` ends it.
 */
#include "writer/XMLFileWriter.h"
#include "platform/Files.h"
#include "platform/text/Utf.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A file-backed buffer is flushed once it holds 64 KiB. The reserve of an extra 1024 bytes means a
// small fragment that crosses the threshold does not make the string grow.
constexpr size_t kFlushThreshold = 64 * 1024;
// Put in place of ill-formed UTF-8 and lone UTF-16 surrogates. It passes `isXMLChar` itself, so it
// is never dropped.
constexpr char32_t kReplacement = 0xFFFD;

// The XML 1.0 Char production, less nothing: tab, line feed, carriage return,
// U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF.
bool isXMLChar(char32_t c) {
    // Below U+0020 only tab, line feed and carriage return are allowed, so a vertical tab (0x0B)
    // is dropped later by `appendChar`.
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF)
        return true;
    // The surrogate range U+D800..U+DFFF is rejected.
    if (c < 0xE000)
        return false;
    // U+FFFE and U+FFFF fall through to the final test and are rejected.
    if (c <= 0xFFFD)
        return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Printable ASCII other than the characters escaping replaces: written as is.
bool isPlainASCII(char c) {
    // The double quote counts as special because attribute values are written in double quotes;
    // the apostrophe is not escaped. DEL (0x7F) and every byte of 0x80 or above take the decoding
    // path.
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
}

// A character XML does not allow is dropped, not replaced. With `escape`, the four markup
// characters become entities, so '<' becomes "&lt;"; without it ('sanitizedText') they stay as
// they are.
void appendChar(std::string& out, char32_t c, bool escape) {
    if (!isXMLChar(c))
        return;
    if (escape) {
        switch (c) {
        case '&':
            out += "&amp;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        case '"':
            out += "&quot;";
            return;
        default:
            break;
        }
    }
    platform::appendUTF8(out, c);
}

// Decodes UTF-8, replacing each maximal ill-formed subsequence by U+FFFD (the
// Unicode recommendation), so overlong forms and encoded surrogates never pass.
template <class Sink> void decodeUTF8(std::string_view s, Sink sink) {
    // The bytes are read as unsigned so that the comparisons against 0x80 and above hold whatever
    // the signedness of char.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            sink(b);
            ++i;
            continue;
        }
        int need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        // C0 and C1 could only start overlong two-byte forms. A byte of 0x80..0xBF found here is a
        // stray continuation byte, and each such byte gives one U+FFFD in the else branch.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            // The first continuation byte gets a narrowed range. After E0 it must be A0..BF, which
            // rules out overlong forms; after ED it must be 80..9F, which rules out
            // U+D800..U+DFFF.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            // After F0 the range 90..BF rules out overlong forms, and after F4 the range 80..8F
            // rules out anything above U+10FFFF. F5..FF are never lead bytes.
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            sink(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        // The narrowed range applies only to the first continuation byte and is reset to 80..BF
        // after it. On a mismatch `j` stays on the offending byte and decoding resumes there, so
        // "E2 82 41" gives U+FFFD and then 'A'. A sequence cut off by the end of the input gives
        // one U+FFFD.
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || p[j] < lo || p[j] > hi) {
                ok = false;
                break;
            }
            // Each continuation byte adds 6 bits. For E2 82 AC: c=0x2, then 0x82, then
            // (0x82<<6)|0x2C = 0x20AC.
            c = (c << 6) | (p[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        sink(ok ? c : kReplacement);
        i = j;
    }
}

// A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200
// = U+1F600. Any other surrogate unit gives U+FFFD.
template <class Sink> void decodeUTF16(std::u16string_view s, Sink sink) {
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            sink(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            sink(kReplacement);
        } else {
            sink(u);
        }
    }
}

} // namespace

// An empty path, or a file that cannot be opened, gives null. The caller must read `errno` next,
// as `openForWriting` does.
std::unique_ptr<XMLFileWriter> XMLFileWriter::initWithPath(const std::string& path) {
    if (path.empty())
        return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "wbe");
    if (!f)
        return nullptr;
    return std::unique_ptr<XMLFileWriter>(new XMLFileWriter(path, f, nullptr));
}

// The writer takes ownership of `output`. `name` is used only in error messages.
std::unique_ptr<XMLFileWriter> XMLFileWriter::initWithOutput(const std::string& name,
                                                             std::unique_ptr<XMLOutput> output) {
    if (!output)
        return nullptr;
    return std::unique_ptr<XMLFileWriter>(new XMLFileWriter(name, nullptr, std::move(output)));
}

// Same as `initWithPath`, but it raises XMLWriteFailed with the cause taken from errno instead of
// giving null.
std::unique_ptr<XMLFileWriter> XMLFileWriter::openForWriting(const std::string& path) {
    auto writer = initWithPath(path);
    if (!writer)
        throw XMLWriteFailed(
            platform::WriteFailure::describe("Could not create the file " + path, errno));
    return writer;
}

// Creates the part's parent folders, opens the file and writes the declaration, so the caller
// starts straight at the root element.
std::unique_ptr<XMLFileWriter> XMLFileWriter::openPackagePart(const std::string& folder,
                                                              const std::string& part) {
    const std::string path = platform::appendPathComponent(folder, part);
    const std::string parent = platform::deletingLastPathComponent(path);
    if (!platform::createDirectories(parent))
        throw XMLWriteFailed(
            platform::WriteFailure::describe("Could not create the folder " + parent, errno));
    auto writer = openForWriting(path);
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    return writer;
}

// Every writer gets a distinct nonzero `id_` from one process-wide atomic counter, even across
// threads.
XMLFileWriter::XMLFileWriter(std::string path, std::FILE* file, std::unique_ptr<XMLOutput> output)
    : xmlPath_(std::move(path)), fileHandle_(file), output_(std::move(output)) {
    static std::atomic<uint64_t> writers{0};
    id_ = ++writers;
    buffer_.reserve(output_ ? kOutputFlushThreshold + 1024 : kFlushThreshold + 1024);
    // "xml" and "xmlns" are bound from the start and never declared.
    setPrefix(std::string("xml"), std::string("http://www.w3.org/XML/1998/namespace"));
    // Marking both bindings as written keeps them from ever being declared. The first
    // `namespaceCounts_` entry is the outermost scope, and `endNamespaceScope` never removes it.
    setPrefix(std::string("xmlns"), std::string("http://www.w3.org/2000/xmlns/"));
    namespaceWritten_.assign(namespaceURIs_.size(), true);
    namespaceCounts_.push_back(namespaceURIs_.size());
}

// Destructors must not throw, so a failed flush is ignored here. A writer on an XMLOutput flushes
// nothing here, and its buffered bytes go away with it.
XMLFileWriter::~XMLFileWriter() {
    if (fileHandle_) {
        try {
            flushBuffer();
        } catch (...) {
        }
        std::fclose(fileHandle_);
    }
}

// Reads `errno` for the cause, so it must be called straight after the call that failed.
void XMLFileWriter::failWrite() const {
    throw XMLWriteFailed(
        platform::WriteFailure::describe("Could not write the file " + xmlPath_, errno));
}

// `flushes_` grows on every call, even an empty one, so any earlier mark stops matching. A failed
// write raises with the buffer still intact.
void XMLFileWriter::flushBuffer() {
    ++flushes_;
    if (output_ && !buffer_.empty()) {
        if (!output_->write(buffer_))
            failWrite();
        buffer_.clear();
        return;
    }
    if (buffer_.empty() || !fileHandle_)
        return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), fileHandle_) != buffer_.size())
        failWrite();
    buffer_.clear();
}

// `bytesWritten_` counts bytes accepted, buffered or not; the declaration check relies on it.
// While output is held, the buffer grows past the threshold so the held bytes can still be cut
// off. After `closeFile` has taken the output away and no file is set, any further write raises.
void XMLFileWriter::writeAndFlush(std::string_view fragment) {
    if (output_) {
        buffer_.append(fragment);
        bytesWritten_ += fragment.size();
        if (buffer_.size() >= kOutputFlushThreshold && !held_)
            flushBuffer();
        return;
    }
    if (!fileHandle_)
        throw XMLWriterException("The file " + xmlPath_ + " has already been closed");
    buffer_.append(fragment);
    bytesWritten_ += fragment.size();
    if (buffer_.size() >= kFlushThreshold && !held_)
        flushBuffer();
}

// Takes a snapshot of the buffer length and of all element and namespace state for
// `discardHeldOutput`. Only one hold exists at a time: a second call replaces the first snapshot.
void XMLFileWriter::holdOutput() {
    held_ = HeldState{buffer_.size(),
                      bytesWritten_,
                      level_,
                      newElement_,
                      emptyElement_,
                      elementNames_,
                      namespaceURIs_,
                      namespaceCounts_,
                      namespaceWritten_,
                      namespaceURIPrefixMap_,
                      prefixNamespaceURIMap_};
}

// Drops the snapshot and performs the flush that was put off while the output was held, if the
// buffer has reached its threshold.
void XMLFileWriter::commitHeldOutput() {
    if (!held_)
        return;
    held_.reset();
    if (output_ ? buffer_.size() >= kOutputFlushThreshold
                : buffer_.size() >= kFlushThreshold && fileHandle_)
        flushBuffer();
}

// Cuts the buffer back to its length at the hold and restores the nesting and namespace state.
// `std::min` keeps `resize` from ever padding the buffer.
void XMLFileWriter::discardHeldOutput() {
    if (!held_)
        return;
    HeldState h = std::move(*held_);
    held_.reset();
    buffer_.resize(std::min(buffer_.size(), h.bufferSize));
    ++flushes_; // what a mark pointed at is gone
    bytesWritten_ = h.bytesWritten;
    level_ = h.level;
    newElement_ = h.newElement;
    emptyElement_ = h.emptyElement;
    elementNames_ = std::move(h.elementNames);
    namespaceURIs_ = std::move(h.namespaceURIs);
    namespaceCounts_ = std::move(h.namespaceCounts);
    namespaceWritten_ = std::move(h.namespaceWritten);
    namespaceURIPrefixMap_ = std::move(h.namespaceURIPrefixMap);
    prefixNamespaceURIMap_ = std::move(h.prefixNamespaceURIMap);
    // The cached prefix pointer pointed into a map that has just been replaced.
    lastPrefix_ = nullptr;
}

// Holding ends for good before the final flush, so no buffered bytes are kept back.
void XMLFileWriter::closeFile() {
    if (output_) {
        held_.reset();
        flushBuffer(); // raises with the output still held, so it is dropped unclosed
        // The output is moved out first, so the writer no longer refers to it; later writes raise
        // as closed.
        std::unique_ptr<XMLOutput> output = std::move(output_);
        if (!output->close())
            failWrite();
        return;
    }
    if (!fileHandle_)
        return;
    // `fileHandle_` is cleared before `fclose` on every path, so the destructor never closes the
    // file twice.
    std::FILE* f = fileHandle_;
    held_.reset();
    try {
        flushBuffer();
    } catch (...) {
        fileHandle_ = nullptr;
        std::fclose(f);
        throw;
    }
    fileHandle_ = nullptr;
    // Errors that stdio buffered are caught by `fflush` and `ferror` before the close, and
    // `fclose`'s own result is checked too.
    if (std::fflush(f) != 0 || std::ferror(f)) {
        std::fclose(f);
        failWrite();
    }
    if (std::fclose(f) != 0)
        failWrite();
}

// Flushes the buffer and asks the system to put the data on disk with `fsync`. This does nothing
// for a writer on an XMLOutput or a closed file.
void XMLFileWriter::synchronizeFile() {
    if (!fileHandle_)
        return;
    flushBuffer();
    if (std::fflush(fileHandle_) != 0 || ::fsync(::fileno(fileHandle_)) != 0)
        failWrite();
}

// ---------------------------------------------------------------------------
// Text

std::string XMLFileWriter::sanitizedText(std::string_view utf8) {
    // Repairs the encoding and drops characters XML does not allow, but escapes nothing. The
    // reserve is only a guess, since a bad byte becomes a three-byte U+FFFD.
    std::string out;
    out.reserve(utf8.size());
    decodeUTF8(utf8, [&](char32_t c) { appendChar(out, c, false); });
    return out;
}

std::string XMLFileWriter::sanitizedText(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    decodeUTF16(utf16, [&](char32_t c) { appendChar(out, c, false); });
    return out;
}

void XMLFileWriter::writeEscaped(std::string_view utf8) {
    // Most text is printable ASCII that needs no escaping: it goes out as it
    // is, and only the rest from the first other byte takes the long way.
    size_t plain = 0;
    while (plain < utf8.size() && isPlainASCII(utf8[plain]))
        ++plain;
    if (plain == utf8.size()) {
        write(utf8);
        return;
    }
    // For "a<b": plain=1, so `out` starts as "a" and the rest gives "&lt;b".
    std::string out(utf8.substr(0, plain));
    out.reserve(utf8.size() + 8);
    decodeUTF8(utf8.substr(plain), [&](char32_t c) { appendChar(out, c, true); });
    write(out);
}

// UTF-16 must be converted anyway, so the plain ASCII units are copied one at a time before the
// rest is decoded.
void XMLFileWriter::writeEscaped(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() + 8);
    size_t plain = 0;
    while (plain < utf16.size() && utf16[plain] < 0x80 && isPlainASCII(char(utf16[plain])))
        out.push_back(char(utf16[plain++]));
    decodeUTF16(utf16.substr(plain), [&](char32_t c) { appendChar(out, c, true); });
    write(out);
}

// ---------------------------------------------------------------------------
// Document

void XMLFileWriter::writeStartDocument() {
    writeStartDocumentWithEncodingAndVersion(std::nullopt, std::nullopt, std::nullopt);
}

void XMLFileWriter::writeStartDocumentWithVersion(const std::optional<std::string>& version) {
    writeStartDocumentWithEncodingAndVersion(std::nullopt, version, std::nullopt);
}

void XMLFileWriter::writeStartDocumentWithEncodingAndVersion(
    const std::optional<std::string>& encoding, const std::optional<std::string>& version,
    const std::optional<std::string>& standalone) {
    // The declaration is allowed only before any byte has been accepted, buffered bytes included.
    if (bytesWritten_ > 0)
        throw XMLWriterException("Document has already been started");
    encoding_ = encoding;
    std::string decl = "<?xml version=\"";
    decl += version ? *version : "1.0";
    decl += "\"";
    if (encoding)
        decl += " encoding=\"" + *encoding + "\"";
    if (standalone)
        decl += " standalone=\"" + *standalone + "\"";
    // With `openPackagePart`'s arguments this gives `<?xml version="1.0" encoding="UTF-8"
    // standalone="yes" ?>`.
    decl += " ?>";
    write(decl);
}

// Closes each open element, innermost first, then closes the file or output. After this, writes
// raise.
void XMLFileWriter::writeEndDocument() {
    while (level_ > 0)
        writeEndElement();
    closeFile();
}

// ---------------------------------------------------------------------------
// Namespaces

void XMLFileWriter::setPrefix(const std::optional<std::string>& prefix,
                              const std::optional<std::string>& namespaceURI) {
    // Both the URI and the prefix must be unbound, so a binding cannot shadow an outer one. An
    // empty prefix binds the default namespace. The binding is declared on the next start tag and
    // removed when that element ends.
    if (!namespaceURI)
        throw XMLWriterException("Namespace cannot be NULL");
    if (!prefix)
        throw XMLWriterException("Prefix cannot be NULL");
    if (namespaceURIPrefixMap_.count(*namespaceURI))
        throw XMLWriterException("Name namespace " + *namespaceURI + " has already been set");
    if (prefixNamespaceURIMap_.count(*prefix)) {
        if (prefix->empty())
            throw XMLWriterException("Default namespace has already been set");
        throw XMLWriterException("Prefix " + *prefix + " has already been set");
    }
    // The cached lookup is dropped whenever the maps change.
    lastPrefix_ = nullptr;
    namespaceURIs_.push_back(*namespaceURI);
    namespaceWritten_.push_back(false);
    namespaceURIPrefixMap_[*namespaceURI] = *prefix;
    prefixNamespaceURIMap_[*prefix] = *namespaceURI;
}

std::optional<std::string> XMLFileWriter::getPrefix(const std::string& namespaceURI) const {
    auto it = namespaceURIPrefixMap_.find(namespaceURI);
    if (it == namespaceURIPrefixMap_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> XMLFileWriter::getNamespaceURI(const std::string& prefix) const {
    auto it = prefixNamespaceURIMap_.find(prefix);
    if (it == prefixNamespaceURIMap_.end())
        return std::nullopt;
    return it->second;
}

// A one-entry cache of the last URI looked up. It returns a reference into the map, and that is
// why every change to the map clears `lastPrefix_`. An unbound URI raises.
const std::string& XMLFileWriter::prefixOf(std::string_view namespaceURI) const {
    if (lastPrefix_ && namespaceURI == lastURI_)
        return *lastPrefix_;
    auto it = namespaceURIPrefixMap_.find(namespaceURI);
    if (it == namespaceURIPrefixMap_.end())
        throw XMLWriterException("Unknown namespace URI " + std::string(namespaceURI));
    lastURI_.assign(namespaceURI);
    lastPrefix_ = &it->second;
    return it->second;
}

std::string XMLFileWriter::qualifiedName(std::optional<std::string_view> namespaceURI,
                                         std::string_view localName) const {
    if (!namespaceURI)
        return std::string(localName);
    const std::string& prefix = prefixOf(*namespaceURI);
    // A URI bound to the empty prefix, which is the default namespace, gives the bare local name.
    if (prefix.empty())
        return std::string(localName);
    return prefix + ":" + std::string(localName);
}

void XMLFileWriter::writeName(const std::string* prefix, std::string_view localName) {
    if (prefix && !prefix->empty()) {
        write(*prefix);
        write(":");
    }
    write(localName);
}

// With counts [2,2,3] after a start tag that declared one binding, its end sees mark 3 and lower
// 2. It removes binding 2 from the vectors and both maps, and leaves [2,2].
void XMLFileWriter::endNamespaceScope() {
    if (namespaceCounts_.size() < 2)
        return;
    const size_t mark = namespaceCounts_.back();
    const size_t lower = namespaceCounts_[namespaceCounts_.size() - 2];
    if (mark != lower) {
        lastPrefix_ = nullptr;
        while (namespaceURIs_.size() > lower) {
            const std::string uri = namespaceURIs_.back();
            auto it = namespaceURIPrefixMap_.find(uri);
            if (it != namespaceURIPrefixMap_.end()) {
                prefixNamespaceURIMap_.erase(it->second);
                namespaceURIPrefixMap_.erase(it);
            }
            namespaceURIs_.pop_back();
            namespaceWritten_.pop_back();
        }
    }
    namespaceCounts_.pop_back();
}

// ---------------------------------------------------------------------------
// Elements

void XMLFileWriter::closeStartTagIfOpen() {
    // A start tag stays open for attributes until content, a child or an end tag follows.
    if (newElement_) {
        write(">");
        newElement_ = false;
    }
}

// Keeps one string of the line break and indentation and grows it only for deeper levels. With
// "\n" and two-space indentation, level 2 gives the first 5 characters. Negative levels count as
// 0.
std::string_view XMLFileWriter::lineStart(int32_t levels) {
    const size_t length = lineBreak_.size() + size_t(std::max(levels, 0)) * indentation_.size();
    if (lineStarts_.size() < length) {
        lineStarts_ = lineBreak_;
        while (lineStarts_.size() < length)
            lineStarts_ += indentation_;
    }
    return std::string_view(lineStarts_).substr(0, length);
}

void XMLFileWriter::writeLineBreakAndIndentation(int32_t levels) {
    write(lineStart(levels));
}

// The start tag is closed first, so a mark starts after its ">".
XMLFileWriter::MarkupMark XMLFileWriter::markMarkup() {
    closeStartTagIfOpen();
    return {buffer_.size(), flushes_, level_};
}

std::optional<std::string_view> XMLFileWriter::markupSince(const MarkupMark& mark) const {
    // The bytes since the mark are gone or incomplete if a flush happened since, if the nesting
    // level changed, or if the buffer shrank.
    if (mark.flushes != flushes_ || mark.level != level_ || mark.offset > buffer_.size())
        return std::nullopt;
    return std::string_view(buffer_).substr(mark.offset);
}

// The markup is written without escaping or checks. Afterwards the writer behaves as after a child
// element.
void XMLFileWriter::writeMarkup(std::string_view markup) {
    closeStartTagIfOpen();
    write(markup);
    // As after an end tag: the parent's end tag goes on a line of its own.
    newElement_ = false;
    emptyElement_ = true;
}

// Only an output that keeps repeated markup, with nothing held and automatic empty elements on,
// gets the caching path; otherwise `make` simply runs.
void XMLFileWriter::writeRepeatedMarkup(std::string_view key,
                                        const std::function<void(XMLFileWriter&)>& make) {
    // A held stretch stays in the buffer and must be able to go back.
    if (!output_ || !output_->keepsRepeatedMarkup() || held_ || !automaticEmptyElements_) {
        make(*this);
        return;
    }
    closeStartTagIfOpen();
    // The same markup needs the same place and names: its level, the
    // layout and every bound prefix are part of the key.
    std::string fullKey(key);
    // NUL bytes separate the parts, so different key, level or namespace values cannot run
    // together into the same key.
    fullKey += '\0';
    fullKey += std::to_string(level_);
    fullKey += '\0';
    fullKey += indentation_;
    fullKey += '\0';
    fullKey += lineBreak_;
    for (const auto& [uri, prefix] : namespaceURIPrefixMap_) {
        fullKey += '\0';
        fullKey += uri;
        fullKey += '\0';
        fullKey += prefix;
    }
    // A nonzero size means the output already keeps this markup. The buffer is flushed first so
    // the replayed bytes land after everything written before them.
    if (const uint64_t size = output_->repeatedMarkupSize(fullKey)) {
        flushBuffer();
        ++flushes_; // marks before this point no longer find their markup in the buffer
        if (!output_->writeRepeatedMarkup(fullKey))
            failWrite();
        bytesWritten_ += size;
        newElement_ = false;
        emptyElement_ = true;
        return;
    }
    // The buffer is emptied, then held so that nothing `make` writes is flushed away before
    // `markupSince` reads it.
    flushBuffer();
    holdOutput();
    const MarkupMark mark = markMarkup();
    make(*this);
    // Markup that leaves an element or start tag open is not a whole fragment and is not kept. The
    // hold is always committed, never discarded.
    if (level_ == mark.level && !newElement_)
        if (auto markup = markupSince(mark); markup && !markup->empty())
            output_->keepRepeatedMarkup(fullKey, *markup);
    commitHeldOutput();
}

void XMLFileWriter::writeStartElement(std::string_view localName) {
    writeStartElementWithNamespace(std::nullopt, localName);
}

void XMLFileWriter::writeStartElementWithNamespace(std::optional<std::string_view> namespaceURI,
                                                   std::string_view localName) {
    // Names are resolved first, so a misuse raises before anything is written.
    const std::string* prefix = namespaceURI ? &prefixOf(*namespaceURI) : nullptr;
    closeStartTagIfOpen();
    writeLineBreakAndIndentation(level_);
    write("<");
    writeName(prefix, localName);

    std::string& name = elementNames_.emplace_back();
    if (prefix && !prefix->empty()) {
        name.reserve(prefix->size() + 1 + localName.size());
        name += *prefix;
        name += ':';
    }
    name += localName;
    newElement_ = true;
    emptyElement_ = true;
    ++level_;

    // Every binding made since the enclosing start tag and not yet declared is declared here.
    // Pushing the new count then makes those bindings this element's scope.
    for (size_t i = namespaceCounts_.back(); i < namespaceURIs_.size(); ++i) {
        if (namespaceWritten_[i])
            continue;
        const std::string& uri = namespaceURIs_[i];
        const std::string& prefix = namespaceURIPrefixMap_[uri];
        write(" xmlns");
        if (!prefix.empty()) {
            write(":");
            write(prefix);
        }
        write("=\"");
        writeEscaped(std::string_view(uri));
        write("\"");
        namespaceWritten_[i] = true;
    }
    namespaceCounts_.push_back(namespaceURIs_.size());
}

void XMLFileWriter::writeAttribute(std::string_view localName, std::string_view value) {
    writeAttributeWithNamespace(std::nullopt, localName, value);
}

void XMLFileWriter::writeAttribute(std::string_view localName, std::u16string_view value) {
    writeAttributeWithNamespace(std::nullopt, localName, sanitizedText(value));
}

void XMLFileWriter::writeAttributeWithNamespace(std::optional<std::string_view> namespaceURI,
                                                std::string_view localName,
                                                std::string_view value) {
    // Attributes may be written only while a start tag is open. Duplicate names are not checked.
    if (!newElement_)
        throw XMLWriterException("No open start element");
    const std::string* prefix = namespaceURI ? &prefixOf(*namespaceURI) : nullptr;
    write(" ");
    writeName(prefix, localName);
    write("=\"");
    writeEscaped(value);
    write("\"");
}

// Text marks the element as not empty, so its end tag follows on the same line: "<a>x</a>".
void XMLFileWriter::writeCharacters(std::string_view text) {
    closeStartTagIfOpen();
    writeEscaped(text);
    emptyElement_ = false;
}

void XMLFileWriter::writeCharacters(std::u16string_view text) {
    closeStartTagIfOpen();
    writeEscaped(text);
    emptyElement_ = false;
}

// `emptyElement_` is set so that the parent's end tag, coming after this child, goes on a line of
// its own.
void XMLFileWriter::popElement() {
    endNamespaceScope();
    elementNames_.pop_back();
    emptyElement_ = true;
    newElement_ = false;
}

// An element with no content closes as "<a/>". Otherwise the level drops before the line break, so
// the end tag lines up with its start tag.
void XMLFileWriter::writeEndElement() {
    if (newElement_ && automaticEmptyElements_ && level_ > 0) {
        write("/>");
        popElement();
        --level_;
        return;
    }
    if (level_ < 1 || elementNames_.empty())
        throw XMLWriterException("Cannot write more end elements than start elements.");
    // The name stays on its stack until the end tag is written.
    --level_;
    if (newElement_) {
        write(">");
        newElement_ = false;
    } else if (emptyElement_) {
        writeLineBreakAndIndentation(level_);
    }
    write("</");
    write(elementNames_.back());
    write(">");
    popElement();
}

void XMLFileWriter::writeEndElement(std::string_view localName) {
    writeEndElementWithNamespace(std::nullopt, localName);
}

// The name given here is written as it stands; it is not compared with the name on the stack.
void XMLFileWriter::writeEndElementWithNamespace(std::optional<std::string_view> namespaceURI,
                                                 std::string_view localName) {
    if (level_ < 1 || elementNames_.empty())
        throw XMLWriterException("Cannot write more end elements than start elements.");
    const std::string* prefix = namespaceURI ? &prefixOf(*namespaceURI) : nullptr;
    --level_;
    if (newElement_) {
        write(">");
        newElement_ = false;
    } else if (emptyElement_) {
        writeLineBreakAndIndentation(level_);
    }
    write("</");
    writeName(prefix, localName);
    write(">");
    popElement();
}

// The fast path writes the tag directly, without using the element stack or a namespace scope. Its
// attribute names are written unqualified and unchecked.
void XMLFileWriter::writeEmptyElementWithAttributes(
    std::optional<std::string_view> namespaceURI, std::string_view localName,
    std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) {
    // Bindings made since the last start tag are declared on this one, and
    // without automatic empty elements it ends with an end tag: the long way.
    if (!automaticEmptyElements_ || namespaceURIs_.size() != namespaceCounts_.back()) {
        writeStartElementWithNamespace(namespaceURI, localName);
        for (const auto& [name, value] : attributes)
            writeAttribute(name, value);
        writeEndElement();
        return;
    }
    const std::string* prefix = namespaceURI ? &prefixOf(*namespaceURI) : nullptr;
    closeStartTagIfOpen();
    writeLineBreakAndIndentation(level_);
    write("<");
    writeName(prefix, localName);
    for (const auto& [name, value] : attributes) {
        write(" ");
        write(name);
        write("=\"");
        writeEscaped(value);
        write("\"");
    }
    write("/>");
    newElement_ = false;
    emptyElement_ = true;
}

void XMLFileWriter::writeEmptyElement(std::string_view localName) {
    writeEmptyElementWithNamespace(std::nullopt, localName);
}

// Always writes "<name/>", even without automatic empty elements. Pending bindings are not
// declared here.
void XMLFileWriter::writeEmptyElementWithNamespace(std::optional<std::string_view> namespaceURI,
                                                   std::string_view localName) {
    const std::string name = qualifiedName(namespaceURI, localName);
    closeStartTagIfOpen();
    writeLineBreakAndIndentation(level_);
    write("<");
    write(name);
    write("/>");
    emptyElement_ = true;
    newElement_ = false;
}

// The comment text is written as it stands, without escaping.
void XMLFileWriter::writeComment(std::string_view comment) {
    closeStartTagIfOpen();
    write("<!--");
    write(comment);
    write("-->");
    emptyElement_ = false;
}

// The content is written as it stands.
void XMLFileWriter::writeCData(std::string_view cdata) {
    closeStartTagIfOpen();
    write("<![CDATA[");
    write(cdata);
    write("]]>");
    emptyElement_ = false;
}

void XMLFileWriter::writeTextElement(std::string_view localName, std::string_view text) {
    writeStartElement(localName);
    writeCharacters(text);
    writeEndElement(localName);
}

// With automatic empty elements on, this gives one `<Relationship Id=".." Type=".."
// Target=".."/>`.
void XMLFileWriter::writeRelationship(std::string_view id, std::string_view type,
                                      std::string_view target) {
    writeStartElement("Relationship");
    writeAttribute("Id", id);
    writeAttribute("Type", type);
    writeAttribute("Target", target);
    writeEndElement();
}
