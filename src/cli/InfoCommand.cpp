/*
 * Implements `corvala info`. It parses the options and file arguments, reads at most one password
 * from the first line of input, and then checks each path in turn: it must exist, must not be a
 * directory, must be readable and must open as a PDF. For each file that passes, it prints the
 * page count, the kind of encryption, the printing permission and the size, either as text or as
 * one JSON line. A file that fails a check is reported and sets status 1, but the later files are
 * still handled. Usage errors return 2 before any file is touched.
 */
#include "cli/InfoCommand.h"

#include "app/QVCPDFUtilities.h"
#include "app/QVCUtilities.h"
#include "cli/JsonText.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <filesystem>
#include <istream>
#include <system_error>
#include <optional>
#include <ostream>

namespace {

// Filled by factsOf. corvalaInfo turns an empty pages or printing into "unknown (locked)" in text
// and null in JSON, and maps each encryption string to its own wording.
struct Facts {
    std::optional<uint64_t> pages;     ///< none while locked
    std::string encryption;            ///< "none", "password", "permissions"
    std::optional<bool> printing;      ///< none while locked
};

/// `doc`: the file opened without a password.
Facts factsOf(platform::PdfDocument& doc, const std::optional<std::string>& password) {
    Facts f;
    // The document arrives opened without a password, so "locked" means encrypted and still not
    // opened. An encrypted file that opened anyway has only permission restrictions.
    const bool locked = doc.isEncrypted() && !doc.isUnlocked();
    // The kind is fixed before any password is tried, so a locked file opened by the given
    // password still reports "password".
    f.encryption = !doc.isEncrypted() ? "none" : locked ? "password" : "permissions";
    // With a password, the answers it gives (an owner password lifts a
    // printing restriction); one that does not open the file tells nothing.
    // It is tried on the document itself: a failed try leaves it as it was.
    if (password && !password->empty() && doc.isEncrypted() &&
        doc.unlockWithPassword(*password)) {
        f.pages = doc.pageCount();
        f.printing = doc.allowsPrinting();
        return f;
    }
    // Reached when no password was given, the password is empty, the file is not encrypted, or the
    // password failed. An unlocked file still answers from its current state, while a locked one
    // leaves both facts empty.
    if (!locked) {
        f.pages = doc.pageCount();
        f.printing = doc.allowsPrinting();
    }
    return f;
}

} // namespace

const char* corvalaInfoUsage() {
    return "usage: corvala info [--json] [--password-stdin] FILE...\n"
           "\n"
           "For each PDF: its page count, its encryption, whether it may be printed, and its\n"
           "size. A locked file's pages and printing are \"unknown (locked)\" unless its\n"
           "password is given.\n"
           "\n"
           "options:\n"
           "      --json            one JSON object per file and line\n"
           "      --password-stdin  read a password from the first line of standard input\n"
           "                        and use it for every locked or print-restricted file\n"
           "  -h, --help            this text\n"
           "\n"
           "exit status: 0 every file read, 1 a file is missing or not a PDF, 2 usage error.\n";
}

int corvalaInfo(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    // After "--", every argument is a file even if it starts with '-'. A lone "-" and an empty
    // argument are always taken as files.
    bool json = false, passwordFromStdin = false, onlyFiles = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "-h" || a == "--help") {
            // Help returns 0 at once, whatever arguments came before or after it.
            out << corvalaInfoUsage();
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--password-stdin") {
            passwordFromStdin = true;
        } else {
            err << "corvala: unknown option " << a << "\n" << corvalaInfoUsage();
            return 2;
        }
    }
    if (files.empty()) {
        err << corvalaInfoUsage();
        return 2;
    }
    std::optional<std::string> password;
    // Only the first line is read, and a trailing CR is dropped so CRLF input gives the same
    // password. An empty line yields an empty password, which factsOf never tries.
    if (passwordFromStdin) {
        std::string line;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = line;
    }
    int status = 0;
    // In JSON mode a failure is written to out as its own object, so the output stays one line per
    // file. In text mode it goes to err.
    auto fail = [&](const std::string& path, const std::string& why) {
        if (json)
            out << "{\"file\":" << JsonText::quote(path) << ",\"error\":" << JsonText::quote(why)
                << "}\n";
        else
            err << path << ": " << why << "\n";
        status = 1;
    };
    for (const std::string& path : files) {
        if (auto unreachable = platform::unreachablePathReason(path)) {
            // The checker's "does not exist" is reworded. Every other reason it gives is passed on
            // unchanged.
            fail(path, *unreachable == "does not exist" ? "no such file" : *unreachable);
            continue;
        }
        if (platform::isDirectory(path)) {
            fail(path, "is a directory");
            continue;
        }
        if (auto unreadable = QVCPDFUtilities::unreadableReason(path)) {
            fail(path, *unreadable);
            continue;
        }
        platform::PdfOpenFailure failure;
        // The file is opened without a password so that factsOf sees the document's own lock
        // state.
        auto doc = QVCPDFUtilities::initPDFDocumentAtPath(path, std::nullopt, &failure);
        if (!doc) {
            // Used when the open failure has no more specific reason to report.
            fail(path, QVCPDFUtilities::unsupportedReason(failure).value_or(
                           "is not a PDF file (or is too damaged to open)"));
            continue;
        }
        const Facts f = factsOf(*doc, password);
        std::error_code ec;
        // The error_code overload does not throw. When the size cannot be read, ec is set and the
        // formatted size comes from StringFileSizeAtPath instead.
        const uintmax_t bytes = std::filesystem::file_size(path, ec);
        // Whole kilobytes would call a small file "0.0 KB": below 1 KB, bytes.
        const std::string size = !ec && bytes < 1024
                                     ? std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes")
                                     : QVCUtilities::StringFileSizeAtPath(path);
        // A 1-byte file shows "1 byte" and a 512-byte file shows "512 bytes", while 2048 bytes
        // takes the library's formatted size. "bytes" is 0 when the size could not be read.
        if (json) {
            out << "{\"file\":" << JsonText::quote(path) << ",\"pages\":"
                << (f.pages ? std::to_string(*f.pages) : "null") << ",\"encryption\":\""
                << f.encryption << "\",\"printing\":"
                << (f.printing ? (*f.printing ? "true" : "false") : "null")
                << ",\"size\":" << JsonText::quote(size) << ",\"bytes\":" << (ec ? 0 : bytes) << "}\n";
            continue;
        }
        out << path << "\n";
        out << "  pages: " << (f.pages ? std::to_string(*f.pages) : "unknown (locked)") << "\n";
        out << "  encryption: "
            << (f.encryption == "none"       ? "none"
                : f.encryption == "password" ? "needs a password to open"
                                             : "permissions only (opens without a password)")
            << "\n";
        out << "  printing: "
            << (f.printing ? (*f.printing ? "allowed" : "not allowed") : "unknown (locked)")
            << "\n";
        out << "  size: " << size << "\n";
    }
    return status;
}
