// The checks the window makes of a file before it lists it, and what it
// tells of a file it cannot list.
#include "app/QVCPDFUtilities.h"
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using fixtures::clearPageWith;

TEST(PDFDocumentChecks, AFileThatCannotBeListedIsToldWhy) {
    const std::string dir = fixtures::makeTestFolder("app-pdf-checks");
    const std::string notAPdf = "This file is not a PDF document that can be converted. You can "
                                "open it in its own application, or leave it out.";
    struct Case {
        const char* name;
        std::string bytes;
        bool valid, locked;
        std::string message; ///< what the window tells when it is not valid
    };
    fixtures::PdfBuilder page;
    page.addTextPage({{72, 700, 12, "page"}});
    const std::vector<Case> cases = {
        {"certificates.pdf",
         clearPageWith("<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 /Length 128 "
                       "/CF << /DefaultCryptFilter << /CFM /AESV2 /Recipients [<3082>] >> >> "
                       "/StmF /DefaultCryptFilter /StrF /DefaultCryptFilter >>"),
         false, true,
         "This PDF cannot be converted: it is encrypted for certificates (Adobe.PubSec), which "
         "is not supported. You can open it in its own application, or leave it out."},
        {"foo.pdf", clearPageWith("<< /Filter /FooSec /V 2 /Length 128 >>"), false, true,
         "This PDF cannot be converted: it is encrypted by the FooSec security handler, which is "
         "not supported. You can open it in its own application, or leave it out."},
        {"notes.pdf", "not a PDF at all", false, true, notAPdf},
        // Only its attachments are encrypted: listed without a password.
        {"attachments.pdf",
         clearPageWith(
             fixtures::aes256EncryptDictionary("secret", "owner", "Identity", "Identity", "EFOpen")),
         true, false, ""},
        {"locked.pdf", page.build(fixtures::Encryption{"secret", "owner"}), true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentValidAtPath(path), c.valid);
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentLockedAtPath(path), c.locked);
        if (!c.valid) {
            EXPECT_EQ(QVCPDFUtilities::unsupportedFileMessageAtPath(path), c.message);
        }
    }
    // A folder is no PDF either, with nothing more to say; a file gone
    // since it was named is told as such.
    EXPECT_EQ(QVCPDFUtilities::unsupportedFileMessageAtPath(dir), notAPdf);
    EXPECT_EQ(QVCPDFUtilities::unsupportedFileMessageAtPath(dir + "/missing.pdf"),
              "This file cannot be read (no such file). You can open it in its own application, "
              "or leave it out.");
}

TEST(PDFDocumentChecks, APasswordOpensTheFileAsUnlockingWould) {
    const std::string dir = fixtures::makeTestFolder("app-pdf-passwords");
    fixtures::PdfBuilder lockedPage, plainPage;
    lockedPage.addTextPage({{72, 700, 12, "page"}});
    plainPage.addTextPage({{72, 700, 12, "page"}});
    const std::string locked =
        lockedPage.writeTo(dir + "/locked.pdf", fixtures::Encryption{"user", "owner", false});
    const std::string plain = plainPage.writeTo(dir + "/plain.pdf");
    const struct {
        std::string path;
        std::optional<std::string> password;
        bool opens, unlocked, printing;
    } cases[] = {
        {locked, std::nullopt, true, false, false}, // handed back locked, not refused
        {locked, "", true, false, false},           // an empty password is never tried
        {locked, "wrong", false, false, false},
        {locked, "user", true, true, false},
        {locked, "owner", true, true, true},
        {plain, "anything", true, true, true}, // nothing to unlock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("(none)"));
        auto doc = QVCPDFUtilities::initPDFDocumentAtPath(c.path, c.password);
        ASSERT_EQ(bool(doc), c.opens);
        if (!doc)
            continue;
        EXPECT_EQ(doc->isUnlocked(), c.unlocked);
        EXPECT_EQ(doc->pageCount(), c.unlocked ? 1u : 0u);
        EXPECT_EQ(doc->allowsPrinting(), c.printing);
        EXPECT_EQ(QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(c.path, c.password),
                  c.unlocked && c.printing);
    }
}

// Revisions 2 to 4 keep passwords in PDFDocEncoding, 6 in UTF-8: a password
// typed in UTF-8 (the window's field, a terminal) opens every revision, as
// user and as owner password; a wrong one stays wrong. Files made by qpdf's
// own command, as a user would make them.
TEST(PDFDocumentChecks, ANonAsciiPasswordOpensEveryRevision) {
    const std::string dir = fixtures::makeTestFolder("app-pdf-typed-passwords");
    fixtures::PdfBuilder page;
    page.addTextPage({{72, 700, 12, "page"}});
    const std::string plain = page.writeTo(dir + "/plain.pdf");
    const std::string word = "p\xC3\xA4ssw\xC3\xB6rd";  // pässwörd
    const std::string euro = word + "\xE2\x82\xAC";     // pässwörd€
    const std::string wrong = "p\xC3\xA4ssw\xC3\xA4rd"; // pässwärd
    const std::string latin1 = "p\xE4ssw\xF6rd";        // the same letters in Latin-1
    const struct {
        const char* name;
        std::string keys; // qpdf's key length and options (no printing)
        std::string password;
        bool asOwner;
        bool latin1Opens; // the Latin-1 bytes: PDFDocEncoding's, not revision 6's
    } cases[] = {
        {"r2", "40 --print=n", word, false, true},
        {"r2-owner", "40 --print=n", word, true, true},
        {"r3", "128 --use-aes=n --print=none", word, false, true},
        {"r3-owner", "128 --use-aes=n --print=none", word, true, true},
        {"r4", "128 --use-aes=y --print=none", word, false, true},
        {"r4-owner", "128 --use-aes=y --print=none", word, true, true},
        {"r6", "256 --print=none", euro, false, false},
        {"r6-owner", "256 --print=none", euro, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".pdf";
        const std::string user = c.asOwner ? "user" : c.password;
        const std::string owner = c.asOwner ? c.password : "owner";
        auto made = fixtures::runCommand(
            "qpdf --allow-weak-crypto --encrypt " + fixtures::shellQuote(user) + " " +
            fixtures::shellQuote(owner) + " " + c.keys + " -- " +
            fixtures::shellQuote(plain) + " " + fixtures::shellQuote(path));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The window's password sheet: the owner password lifts the printing
        // restriction, the user password only opens the file.
        EXPECT_EQ(QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(path, c.password), c.asOwner);
        auto opened = QVCPDFUtilities::initPDFDocumentAtPath(path, c.password);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isUnlocked());
        EXPECT_EQ(opened->pageCount(), 1u);
        EXPECT_FALSE(QVCPDFUtilities::initPDFDocumentAtPath(path, wrong));
        EXPECT_FALSE(QVCPDFUtilities::isAllowPrintingPDFDcoumentAtPath(path, wrong));
        EXPECT_EQ(bool(QVCPDFUtilities::initPDFDocumentAtPath(path, latin1)), c.latin1Opens);
        // The command's way: open, then unlock.
        auto locked = platform::PdfDocument::open(path);
        ASSERT_TRUE(locked);
        EXPECT_FALSE(locked->unlockWithPassword(wrong));
        EXPECT_FALSE(locked->isUnlocked());
        EXPECT_TRUE(locked->unlockWithPassword(c.password));
        EXPECT_EQ(locked->allowsPrinting(), c.asOwner);
    }
}

// A file that cannot be read is told by the system's reason, in the
// command's words and in the window's sheet; a pipe is never waited on.
TEST(PDFDocumentChecks, AFileThatCannotBeReadIsToldWhy) {
    const std::string dir = fixtures::makeTestFolder("app-pdf-unreadable");
    fixtures::PdfBuilder page;
    page.addTextPage({{72, 700, 12, "page"}});
    const std::string readable = page.writeTo(dir + "/readable.pdf");
    std::filesystem::create_symlink("loop2", dir + "/loop1");
    std::filesystem::create_symlink("loop1", dir + "/loop2");
    std::filesystem::create_symlink("nowhere.pdf", dir + "/dangling.pdf");
    std::filesystem::create_symlink("readable.pdf", dir + "/link.pdf");
    ASSERT_EQ(::mkfifo((dir + "/pipe.pdf").c_str(), 0600), 0);
    const std::string unreadable = page.writeTo(dir + "/unreadable.pdf");
    std::filesystem::permissions(unreadable, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::remove);
    const struct {
        std::string name;
        std::optional<std::string> reason;
    } cases[] = {
        {"loop1", "cannot be read (too many levels of symbolic links)"},
        {"dangling.pdf", "cannot be read (no such file)"},
        {"pipe.pdf", "cannot be read (not a regular file)"},
        // Root reads whatever the permissions say.
        {"unreadable.pdf", ::geteuid() == 0
                               ? std::nullopt
                               : std::optional<std::string>("cannot be read (permission denied)")},
        {"readable.pdf", std::nullopt},
        {"link.pdf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        EXPECT_EQ(QVCPDFUtilities::unreadableReason(path), c.reason);
        EXPECT_EQ(QVCPDFUtilities::isPDFDocumentValidAtPath(path), !c.reason);
        if (c.reason) {
            EXPECT_EQ(QVCPDFUtilities::unsupportedFileMessageAtPath(path),
                      "This file " + *c.reason +
                          ". You can open it in its own application, or leave it out.");
        }
    }
    EXPECT_EQ(QVCPDFUtilities::unreadableReason("/dev/null"),
              "cannot be read (not a regular file)");
    EXPECT_EQ(QVCPDFUtilities::unreadableReason(dir), std::nullopt); // a folder is told otherwise
}
