// A filled-in form: the values live in the fields' appearance streams, not in
// the page's content. Every output has what a print of the form shows, and
// nothing of the fields that do not print.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

std::string convert(const std::string& folder, const std::string& pdf, const std::string& format) {
    auto run =
        fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                             fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(folder));
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/form." + format;
}

std::string unzipped(const std::string& package, const std::string& part) {
    auto xml = fixtures::runCommand("unzip -p " + fixtures::shellQuote(package) + " " + part);
    EXPECT_TRUE(xml.ok()) << xml.output;
    return xml.output;
}

class FormFields : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fixtures::makeTestFolder("e2e-form-fields");
        fixtures::PdfBuilder b;
        const std::string helvetica = b.addStandardFont("Helvetica");
        const std::string dingbats =
            b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
        const std::string fonts =
            "<< /Font << /Helv " + helvetica + " /ZaDb " + dingbats + " >> >>";
        const auto form = [&](const std::string& box, const std::string& content) {
            return b.addStream("<< /Type /XObject /Subtype /Form /BBox " + box + " /Resources " +
                                   fonts + " >>",
                               content);
        };
        const auto textField = [&](const std::string& flags, const std::string& rect,
                                   const std::string& value) {
            return b.addObject("<< /Type /Annot /Subtype /Widget /FT /Tx " + flags + " /Rect " +
                               rect + " /V (" + value + ") /AP << /N " +
                               form("[0 0 180 20]", "/Tx BMC q BT 0 g /Helv 12 Tf 2 5 Td (" +
                                                        value + ") Tj ET Q EMC") +
                               " >> >>");
        };
        const std::string address = textField("/F 4", "[150 695 330 715]", "foobar");
        const std::string check = b.addObject(
            "<< /Type /Annot /Subtype /Widget /FT /Btn /F 4 /Rect [150 645 164 659] /AS /Yes "
            "/AP << /N << /Yes " +
            form("[0 0 14 14]", "q BT 0 g /ZaDb 12 Tf 1.5 2.5 Td (4) Tj ET Q") + " /Off " +
            form("[0 0 14 14]", "") + " >> >> >>");
        const std::string hidden = textField("/F 6", "[150 600 330 620]", "hiddenvalue");
        const std::string screenOnly = textField("", "[150 560 330 580]", "screenonly");

        fixtures::PageSpec page;
        page.content = "BT /F1 12 Tf 72 700 Td (Address) Tj ET "
                       "BT /F1 12 Tf 72 650 Td (Resident) Tj ET "
                       "BT /F1 12 Tf 72 605 Td (Hidden) Tj ET "
                       "BT /F1 12 Tf 72 565 Td (Screen) Tj ET";
        page.resources = "<< /Font << /F1 " + helvetica + " >> >>";
        page.extraEntries =
            "/Annots [" + address + " " + check + " " + hidden + " " + screenOnly + "]";
        b.addPage(page);
        pdf_ = b.writeTo(folder_ + "/form.pdf");
    }

    // The printed values are there, those that do not print are not.
    static void expectPrintedValues(const std::string& text) {
        EXPECT_NE(text.find("foobar"), std::string::npos) << text;
        EXPECT_NE(text.find("\u2714"), std::string::npos) << text;
        EXPECT_EQ(text.find("hiddenvalue"), std::string::npos) << text;
        EXPECT_EQ(text.find("screenonly"), std::string::npos) << text;
    }
    std::string folder_, pdf_;
};

TEST_F(FormFields, TextOutputsHaveTheFilledInValues) {
    for (const char* format : {"txt", "html"}) {
        SCOPED_TRACE(format);
        const std::string text = platform::readFile(convert(folder_, pdf_, format)).value_or("");
        expectPrintedValues(text);
        // The value stands on its label's line, after it.
        if (std::string(format) == "txt") {
            const size_t value = text.find("foobar");
            const size_t lineStart = text.rfind('\n', value);
            EXPECT_NE(text.find("Address", lineStart == std::string::npos ? 0 : lineStart),
                      std::string::npos);
            EXPECT_LT(text.find("Address", lineStart == std::string::npos ? 0 : lineStart), value)
                << text;
        }
    }
}

TEST_F(FormFields, TheSpreadsheetHasTheValueInACell) {
    const std::string xlsx = convert(folder_, pdf_, "xlsx");
    const std::string strings = unzipped(xlsx, "xl/sharedStrings.xml");
    expectPrintedValues(strings);
    // A string of its own: the value is a cell, not glued to its label.
    EXPECT_NE(strings.find(">foobar</t>"), std::string::npos) << strings;
}

TEST_F(FormFields, WordAndSlidesHaveTheFilledInValues) {
    expectPrintedValues(unzipped(convert(folder_, pdf_, "docx"), "word/document.xml"));
    expectPrintedValues(unzipped(convert(folder_, pdf_, "pptx"), "ppt/slides/slide1.xml"));
}

} // namespace
