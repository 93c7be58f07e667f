#pragma once
// Content-stream scanner: tokenises a content stream, keeps an operand stack
// and calls one callback per operator found in its operator table. Operators
// outside the table are skipped. The pops take the last operand first; each
// pop removes the top operand and answers false when there is none or it is of
// another type. Inline images (BI ... ID data EI) reach the "EI" callback as
// one stream operand whose dictionary holds the BI entries as written.

#include "platform/pdf/PdfObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct PdfDocumentImpl;
class PdfScanner;

using PdfOperatorCallback = void (*)(PdfScanner& scanner, void* info);

/// A string or a number of an array operand, as a text-showing array (TJ)
/// holds them: `bytes` for a string; `integer` for an integer, `number` for
/// any number.
struct PdfShowItem {
    bool isString = false;
    bool isInteger = false;
    long long integer = 0;
    double number = 0;
    std::string bytes;
};

class PdfOperatorTable {
public:
    void setCallback(const std::string& op, PdfOperatorCallback callback);
    PdfOperatorCallback callbackFor(std::string_view op) const;
    size_t size() const { return callbacks_.size(); }

private:
    std::unordered_map<std::string, PdfOperatorCallback> callbacks_;
};

/// Decoded content bytes plus the document they belong to (inline images
/// become stream objects of that document).
class PdfContentStream {
public:
    PdfContentStream(std::shared_ptr<PdfDocumentImpl> doc, std::string data);
    /// A form XObject's or pattern's content: the stream's decoded data.
    static std::shared_ptr<PdfContentStream> fromStream(std::shared_ptr<PdfDocumentImpl> doc,
                                                        const PdfObject& stream);
    /// The same, none when the data decode to more than `maxBytes` (and
    /// `exceeded` is set then). `damaged` (when given) tells that the data
    /// broke off at damage; what came before it is the content.
    static std::shared_ptr<PdfContentStream> fromStream(std::shared_ptr<PdfDocumentImpl> doc,
                                                        const PdfObject& stream, uint64_t maxBytes,
                                                        bool& exceeded, bool* damaged = nullptr);
    const std::string& data() const { return data_; }
    const std::shared_ptr<PdfDocumentImpl>& document() const { return doc_; }

private:
    std::shared_ptr<PdfDocumentImpl> doc_;
    std::string data_;
};

/// The operators one page may run, shared by the scans of the page and of
/// every form it invokes, and the flag that cancels the page's conversion
/// (none: the page cannot be cancelled).
struct PdfOperationBudget {
    uint64_t limit = 0;
    uint64_t used = 0;
    const std::atomic<bool>* cancel = nullptr;
};

class PdfScanner {
public:
    PdfScanner(std::shared_ptr<PdfContentStream> stream, const PdfOperatorTable& table,
               void* info);
    ~PdfScanner();
    PdfScanner(const PdfScanner&) = delete;
    PdfScanner& operator=(const PdfScanner&) = delete;

    /// Runs the whole stream. False when the content was damaged (a bad token,
    /// an unbalanced array or dictionary, an operand nested too deep, data
    /// ending inside an object); what came before the damage has been
    /// interpreted, and scanning goes on after a bad token or an operand
    /// nested too deep (which is left out) where it can. Exceptions thrown by a callback pass through.
    bool scan();
    /// After scan(): whether it ended before the data did (the data ended
    /// inside an operand or an inline image, or could not be read), so that
    /// the content after that point was not interpreted. Damage that the
    /// scan steps over (a bad token, an operand nested too deep) is not.
    bool brokeOff() const;
    /// Counts every operator met (known or not, inline images included)
    /// against the budget; scan() raises PdfBudgetExceeded at the first one
    /// beyond its limit, and PdfCancelled at the first one after the
    /// budget's cancel flag is set. Not owned; none counts nothing.
    void setOperationBudget(PdfOperationBudget* budget) { budget_ = budget; }

    bool popNumber(double& out);
    bool popInteger(long long& out);
    bool popName(std::string& out);
    bool popString(std::string& out);
    bool popBoolean(bool& out);
    bool popArray(PdfObject& out);
    /// An array operand's strings and numbers in order, its other elements
    /// left out; false as popArray. Cheaper than popArray for an array of
    /// strings and numbers, which is read without making an object.
    bool popShowArray(std::vector<PdfShowItem>& out);
    /// Takes back a vector popShowArray filled, its items used: the next
    /// array is read into its room. Leaves `items` empty.
    void recycleShowArray(std::vector<PdfShowItem>& items);
    bool popDictionary(PdfObject& out);
    bool popStream(PdfObject& out);
    /// Any operand, as an object.
    bool popObject(PdfObject& out);
    size_t operandCount() const;

    const std::shared_ptr<PdfContentStream>& contentStream() const { return stream_; }
    void* info() const { return info_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<PdfContentStream> stream_;
    void* info_;
    PdfOperationBudget* budget_ = nullptr;
};

} // namespace platform
