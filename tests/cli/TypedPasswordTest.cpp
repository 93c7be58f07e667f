// A password typed in UTF-8 on --password-stdin, as a terminal gives it,
// opens files whose standard security handler keeps it in PDFDocEncoding
// (revisions 2 to 4), in every format; a wrong one is still told as wrong.
#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using fixtures::shellQuote;

namespace {
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";
} // namespace

TEST(TypedPassword, ANonAsciiPasswordOpensAnAes128FileInEveryFormat) {
    const std::string folder = fixtures::makeTestFolder("cli-typed-password");
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "Page 1"}});
    const std::string plain = b.writeTo(folder + "/plain.pdf");
    const std::string word = "p\xC3\xA4ssw\xC3\xB6rd"; // pässwörd
    // Locked by the user password; opens alone but may not be printed
    // without the owner password.
    const std::pair<std::string, std::string> files[] = {
        {"user.pdf", shellQuote(word) + " owner 128 --use-aes=y"},
        {"owner.pdf", "'' " + shellQuote(word) + " 128 --use-aes=y --print=none"}};
    for (const auto& [file, keys] : files) {
        auto made = fixtures::runCommand("qpdf --encrypt " + keys + " -- " + shellQuote(plain) +
                                         " " + shellQuote(folder + "/" + file));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    auto convert = [&](const std::string& file, const std::string& password,
                       const std::string& format) {
        return fixtures::runCommand("cd " + shellQuote(folder) + " && printf '%s\\n' " +
                                    shellQuote(password) + " | TMPDIR=" + shellQuote(folder) + " " +
                                    shellQuote(kCorvala) + " convert --password-stdin -f " +
                                    format + " " + file + " -o out");
    };
    std::filesystem::create_directory(folder + "/out");
    for (const char* format : {"txt", "docx", "pptx", "xlsx", "csv", "html", "rtf"}) {
        SCOPED_TRACE(format);
        for (const char* file : {"user.pdf", "owner.pdf"}) {
            auto right = convert(file, word, format);
            EXPECT_EQ(right.exitCode, 0) << file << "\n" << right.output;
            EXPECT_NE(right.output.find("(1 of 1 pages)"), std::string::npos) << right.output;
        }
    }
    const std::string wrong = "p\xC3\xA4ssw\xC3\xA4rd"; // pässwärd
    auto refused = convert("user.pdf", wrong, "txt");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("user.pdf: failed: the password given does not open it"),
              std::string::npos)
        << refused.output;
    auto restricted = convert("owner.pdf", wrong, "txt");
    EXPECT_EQ(restricted.exitCode, 1);
    EXPECT_NE(restricted.output.find("does not lift its printing restriction"), std::string::npos)
        << restricted.output;
}
