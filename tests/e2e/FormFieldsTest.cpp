// A filled-in form: the values live in the fields' appearance streams, not in
// the page's content. Every output has what a print of the form shows, the
// values of text and choice fields a viewer shows without printing them, and
// nothing of the fields and annotations that are hidden or do not print.

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small filled-in PDF forms, runs the corvala binary on each and checks the text that every
// output format carries. Each fixture's SetUp writes form.pdf into a test folder of its own;
// convert turns it into one format in that folder, and unzipped pulls one XML part out of a
// package output. FormFields keeps its values in appearance streams, FieldsDrawnFromTheirValues
// keeps them only in /V next to a layer that is off, and the last test varies the /F flag on
// widgets that otherwise match. Every check is a substring search over the output text or raw XML.
const std::string kCorvala = std::string(CORVALA_BINARY_DIR) + "/bin/corvala";

// The returned path is built from the fixed input name form.pdf, which every test here writes.
// EXPECT_TRUE rather than ASSERT lets a failed run go on, so the failure shows up again as missing
// words in the caller's checks.
std::string convert(const std::string& folder, const std::string& pdf, const std::string& format) {
    auto run =
        fixtures::runCommand(fixtures::shellQuote(kCorvala) + " convert -f " + format + " " +
                             fixtures::shellQuote(pdf) + " -o " + fixtures::shellQuote(folder));
    EXPECT_TRUE(run.ok()) << run.output;
    return folder + "/form." + format;
}

// unzip -p writes the named part to standard output, so the XML comes back as the command's
// output; on failure the failure is recorded and whatever was printed is still returned for
// searching.
std::string unzipped(const std::string& package, const std::string& part) {
    auto xml = fixtures::runCommand("unzip -p " + fixtures::shellQuote(package) + " " + part);
    EXPECT_TRUE(xml.ok()) << xml.output;
    return xml.output;
}

class FormFields : public ::testing::Test {
protected:
    // Field values are drawn only in the widgets' appearance streams, while the page content holds
    // just the labels, so any value in an output must come from the annotations.
    void SetUp() override {
        folder_ = fixtures::makeTestFolder("e2e-form-fields");
        fixtures::PdfBuilder b;
        const std::string helvetica = b.addStandardFont("Helvetica");
        const std::string dingbats =
            b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
        const std::string fonts =
            "<< /Font << /Helv " + helvetica + " /ZaDb " + dingbats + " >> >>";
        // Each look is a Form XObject with the shared font resources, so /Helv and /ZaDb resolve
        // inside it without the page's resources; its box matches the widget's size, e.g. 180 by
        // 20 for [150 695 330 715].
        const auto form = [&](const std::string& box, const std::string& content) {
            return b.addStream("<< /Type /XObject /Subtype /Form /BBox " + box + " /Resources " +
                                   fonts + " >>",
                               content);
        };
        // The value is written twice, in /V and as the text its look draws, so an output that
        // reads either source holds the same word; flags is the whole /F entry or empty.
        const auto textField = [&](const std::string& flags, const std::string& rect,
                                   const std::string& value) {
            return b.addObject("<< /Type /Annot /Subtype /Widget /FT /Tx " + flags + " /Rect " +
                               rect + " /V (" + value + ") /AP << /N " +
                               form("[0 0 180 20]", "/Tx BMC q BT 0 g /Helv 12 Tf 2 5 Td (" +
                                                        value + ") Tj ET Q EMC") +
                               " >> >>");
        };
        // /F 4 is the Print flag, so this value is on paper.
        const std::string address = textField("/F 4", "[150 695 330 715]", "foobar");
        // /AS /Yes picks the /Yes look, which draws code 4 in ZapfDingbats that the check expects
        // as U+2714; the /Off look is empty.
        const std::string check = b.addObject(
            "<< /Type /Annot /Subtype /Widget /FT /Btn /F 4 /Rect [150 645 164 659] /AS /Yes "
            "/AP << /N << /Yes " +
            form("[0 0 14 14]", "q BT 0 g /ZaDb 12 Tf 1.5 2.5 Td (4) Tj ET Q") + " /Off " +
            form("[0 0 14 14]", "") + " >> >> >>");
        // /F 6 sets both Hidden (2) and Print (4); the Hidden bit still keeps hiddenvalue out.
        const std::string hidden = textField("/F 6", "[150 600 330 620]", "hiddenvalue");
        // No /F at all: the field does not print, yet a viewer shows a text field's value, so
        // screenonly must appear.
        const std::string screenOnly = textField("", "[150 560 330 580]", "screenonly");
        // NoView (32) keeps noviewvalue out.
        const std::string noView = textField("/F 32", "[150 530 330 550]", "noviewvalue");
        // A push button's caption and a note's look print only by their flag.
        const std::string button = b.addObject(
            "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /Rect [150 500 230 520] /AP << "
            "/N " +
            form("[0 0 80 20]", "q BT 0 g /Helv 12 Tf 2 5 Td (pressme) Tj ET Q") + " >> >>");
        // A FreeText note is not a field, and without /F its notetext must stay out, like the
        // caption of the push button above (Ff 65536).
        const std::string note = b.addObject(
            "<< /Type /Annot /Subtype /FreeText /Rect [150 470 330 490] /DA (/Helv 12 Tf) /AP << "
            "/N " +
            form("[0 0 180 20]", "q BT 0 g /Helv 12 Tf 2 5 Td (notetext) Tj ET Q") + " >> >>");

        // Each label's baseline lies inside its field's rect, e.g. Address at y 700 within 695 to
        // 715, so outputs that group text by line set the label and the value together.
        fixtures::PageSpec page;
        page.content = "BT /F1 12 Tf 72 700 Td (Address) Tj ET "
                       "BT /F1 12 Tf 72 650 Td (Resident) Tj ET "
                       "BT /F1 12 Tf 72 605 Td (Hidden) Tj ET "
                       "BT /F1 12 Tf 72 565 Td (Screen) Tj ET";
        page.resources = "<< /Font << /F1 " + helvetica + " >> >>";
        // The seven annotations are listed only in the page's /Annots; this fixture writes no
        // AcroForm.
        page.extraEntries =
            "/Annots [" + address + " " + check + " " + hidden + " " + screenOnly + " " + noView +
            " " + button + " " + note + "]";
        b.addPage(page);
        pdf_ = b.writeTo(folder_ + "/form.pdf");
    }

    // The printed values and the shown field value are there; what is hidden,
    // kept off screen or neither printed nor a field's value is not.
    static void expectPrintedValues(const std::string& text) {
        // foobar comes from the printed field, the check mark from the /Yes look, and screenonly
        // from the unflagged text field.
        for (const char* shown : {"foobar", "\u2714", "screenonly"})
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
        // These come from the Hidden, NoView and unprinted annotations.
        for (const char* left : {"hiddenvalue", "noviewvalue", "pressme", "notetext"})
            EXPECT_EQ(text.find(left), std::string::npos) << left << "\n" << text;
    }
    // Set by SetUp before each test: the test folder and the written PDF's path.
    std::string folder_, pdf_;
};

TEST_F(FormFields, TextOutputsHaveTheFilledInValues) {
    for (const char* format : {"txt", "html"}) {
        SCOPED_TRACE(format);
        // value_or("") turns a missing output into empty text, so the searches fail instead of the
        // test stopping.
        const std::string text = platform::readFile(convert(folder_, pdf_, format)).value_or("");
        expectPrintedValues(text);
        // The value stands on its label's line, after it.
        if (std::string(format) == "txt") {
            // For "x\nAddress foobar\n", rfind gives the newline before Address, and Address is
            // found after it and before foobar. On a later line it would sit after foobar; on the
            // first line rfind gives npos and the search starts at 0.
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
    // A spreadsheet keeps its cell text in the shared-strings part, one t element per distinct
    // string.
    const std::string strings = unzipped(xlsx, "xl/sharedStrings.xml");
    // The search runs over raw XML, so markup between a value's letters would also count as
    // missing.
    expectPrintedValues(strings);
    // A string of its own: the value is a cell, not glued to its label.
    EXPECT_NE(strings.find(">foobar</t>"), std::string::npos) << strings;
}

TEST_F(FormFields, WordAndSlidesHaveTheFilledInValues) {
    // All content is on one page, so the document body and the first slide hold it.
    expectPrintedValues(unzipped(convert(folder_, pdf_, "docx"), "word/document.xml"));
    expectPrintedValues(unzipped(convert(folder_, pdf_, "pptx"), "ppt/slides/slide1.xml"));
}

// The Town field's value, "\u0141\u00F3d\u017A" in UTF-8.
const char* const kTown = "\xC5\x81\xC3\xB3" "d\xC5\xBA";

// A form filled by a program that left the drawing to the viewer: the
// values are only in /V, the looks empty or missing, and the form asks for
// new ones. Every output has the values a viewer shows, on their labels'
// lines, and nothing of a field, or of the page's own content, on a layer
// that is off.
class FieldsDrawnFromTheirValues : public ::testing::Test {
protected:
    // The only look any field has is an empty marked span, so each value must be drawn from /V
    // with /DA and the AcroForm defaults.
    void SetUp() override {
        folder_ = fixtures::makeTestFolder("e2e-form-values");
        fixtures::PdfBuilder b;
        const std::string helvetica = b.addStandardFont("Helvetica");
        const std::string empty =
            b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 180 20] >>", "/Tx BMC EMC");
        // This layer is switched off by the catalog's default configuration set below.
        const std::string layer = b.addObject("<< /Type /OCG /Name (drafts) >>");
        // Every field is a text widget with Print set; entries carries its name, value and extras.
        const auto field = [&](const std::string& rect, const std::string& entries) {
            return b.addObject("<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /Rect " + rect + " " +
                               entries + " >>");
        };
        // /V is a hex UTF-16 string with the FEFF mark, which the test expects to read as Alice;
        // /DA asks for grey F3 at 11 points.
        const std::string first =
            field("[150 695 330 715]", "/T (First) /V <FEFF0041006C006900630065> /AP << /N " +
                                           empty + " >> /DA (0.3 0.3 0.3 rg /F3 11 Tf)");
        // /Q 2 right-aligns the value, which must still share City's line.
        const std::string city = field("[150 645 330 665]", "/T (City) /V (Lyon) /Q 2");
        // Ff 4096 makes the field multiline; the \r splits the value, and the test expects second
        // line on a line of its own.
        const std::string notes =
            field("[150 560 330 620]", "/T (Notes) /Ff 4096 /V (first line\rsecond line)");
        // /OC puts this widget on the off layer, so draftvalue must stay out.
        const std::string draft =
            field("[150 520 330 540]", "/T (Draft) /V (draftvalue) /OC " + layer);
        // Letters the form's WinAnsi font has no codes for.
        const std::string town = field("[150 480 330 500]", "/T (Town) /V <FEFF014100F30064017A>");
        // A list box with none of its options selected shows them all.
        const std::string list = b.addObject(
            "<< /Type /Annot /Subtype /Widget /FT /Ch /F 4 /Rect [150 400 330 450] /T (List) "
            "/Opt [(Liste1) (Liste2) (Liste3)] /DA (/F3 10 Tf 0 g) >>");
        // NeedAppearances asks for fresh looks, /DA size 0 means automatic size, and /DR supplies
        // F3, the font that the fields' /DA strings name.
        b.setCatalogEntry("AcroForm", "<< /Fields [" + first + " " + city + " " + notes + " " +
                                          draft + " " + town + " " + list +
                                          "] /NeedAppearances true /DA (/F3 0 Tf 0 g) "
                                          "/DR << /Font << /F3 " +
                                          helvetica + " >> >> >>");
        // The layer is listed in /OCGs and put in the default /OFF array.
        b.setCatalogEntry("OCProperties",
                          "<< /OCGs [" + layer + "] /D << /OFF [" + layer + "] >> >>");
        // The page's own content on the drafts layer: a marked span and a form.
        const std::string stamp = b.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 600 800] /OC " + layer +
                " /Resources << /Font << /F1 " + helvetica + " >> >> >>",
            "BT /F1 30 Tf 100 300 Td (draftstamp) Tj ET");
        // Labels sit inside their fields' rects: First Name at 700 in 695 to 715, City 650, Notes
        // 607, Town 485. draftcopy is in a span that names the layer through /Drafts, and /Stamp
        // is a form carrying the layer in its own /OC.
        fixtures::PageSpec page;
        page.content = "BT /F1 12 Tf 72 700 Td (First Name) Tj ET "
                       "BT /F1 12 Tf 72 650 Td (City) Tj ET "
                       "/OC /Drafts BDC BT /F1 40 Tf 100 400 Td (draftcopy) Tj ET EMC /Stamp Do "
                       "BT /F1 12 Tf 72 607 Td (Notes) Tj ET "
                       "BT /F1 12 Tf 72 485 Td (Town) Tj ET";
        // /Properties maps /Drafts to the layer, so the BDC span resolves to it.
        page.resources = "<< /Font << /F1 " + helvetica + " >> /Properties << /Drafts " + layer +
                         " >> /XObject << /Stamp " + stamp + " >> >>";
        page.extraEntries = "/Annots [" + first + " " + city + " " + notes + " " + draft + " " +
                            town + " " + list + "]";
        b.addPage(page);
        pdf_ = b.writeTo(folder_ + "/form.pdf");
    }
    std::string folder_, pdf_;
};

TEST_F(FieldsDrawnFromTheirValues, TextHasEachValueOnItsLabelsLine) {
    const std::string text = platform::readFile(convert(folder_, pdf_, "txt")).value_or("");
    // Returns the whole line holding the word's first match, or "(missing)", which holds no label
    // so the check fails. In "x\nFirst Name Alice\ny", start is 1, from is 2 and the line runs to
    // the next newline; with no newline after, find gives npos and substr takes the rest.
    const auto lineOf = [&](const std::string& word) {
        const size_t at = text.find(word);
        if (at == std::string::npos)
            return std::string("(missing)");
        const size_t start = text.rfind('\n', at);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return text.substr(from, text.find('\n', at) - from);
    };
    EXPECT_NE(lineOf("Alice").find("First Name"), std::string::npos) << text;
    EXPECT_NE(lineOf("Lyon").find("City"), std::string::npos) << text;
    EXPECT_NE(lineOf(kTown).find("Town"), std::string::npos) << text;
    EXPECT_NE(lineOf("first line").find("Notes"), std::string::npos) << text;
    // The two lines of Notes must not be merged into one.
    EXPECT_EQ(lineOf("second line").find("first line"), std::string::npos) << text;
    // A missing word gives npos, so a missing Liste1 fails here, but a missing Liste3 would pass
    // the next check; the presence check after it catches that.
    EXPECT_LT(text.find("Liste1"), text.find("Liste2")) << text;
    EXPECT_LT(text.find("Liste2"), text.find("Liste3")) << text;
    EXPECT_NE(text.find("Liste3"), std::string::npos) << text;
    // The off layer's widget, marked span and form must all stay out.
    for (const char* hidden : {"draftvalue", "draftcopy", "draftstamp"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
}

TEST_F(FieldsDrawnFromTheirValues, SpreadsheetAndWordHaveTheValues) {
    // Single-line values are matched with their closing tag, so they must fill a cell alone; the
    // note's lines only need to appear.
    const std::string strings = unzipped(convert(folder_, pdf_, "xlsx"), "xl/sharedStrings.xml");
    for (const char* value : {">Alice</t>", ">Lyon</t>", "first line", "second line", kTown,
                              "Liste1", "Liste2", "Liste3"})
        EXPECT_NE(strings.find(value), std::string::npos) << value << "\n" << strings;
    const std::string document = unzipped(convert(folder_, pdf_, "docx"), "word/document.xml");
    for (const char* value :
         {"Alice", "Lyon", "first line", "second line", kTown, "Liste1", "Liste2", "Liste3"})
        EXPECT_NE(document.find(value), std::string::npos) << value;
    // The same off-layer words are checked in both packages.
    for (const char* hidden : {"draftvalue", "draftcopy", "draftstamp"}) {
        EXPECT_EQ(strings.find(hidden), std::string::npos) << hidden << "\n" << strings;
        EXPECT_EQ(document.find(hidden), std::string::npos) << hidden;
    }
}

// A form written without /F on its widgets (as a JavaScript library writes
// them): a text field, a combo box and a list box show their value or options
// in every output as viewers show them, as with the print flag; Hidden (2) and
// NoView (32) keep them off. Each row of fields has its flags in its values.
TEST(FormFieldsWithoutPrintFlag, ShowTheirValuesUnlessHiddenOrKeptOffScreen) {
    // Four rows differ only in the /F entry of their three widgets; rows gives each row's name,
    // that entry and whether its values must show.
    const std::string folder = fixtures::makeTestFolder("e2e-form-no-print-flag");
    fixtures::PdfBuilder b;
    const std::string helvetica = b.addStandardFont("Helvetica");
    const struct {
        const char* name;
        const char* flags;
        bool shown;
    } rows[] = {{"none", "", true}, {"four", "/F 4", true}, {"two", "/F 2", false},
                {"thirtytwo", "/F 32", false}};
    std::string annots, fields, content;
    // y is the top of the next widget and moves down the page as widgets are added.
    int y = 720;
    for (const auto& r : rows) {
        const std::string name = r.name;
        // Builds the rect downward from y, lists the widget in both /Annots and /Fields, then
        // lowers y by height plus 10. Row none: text [150 700 330 720], combo [150 670 330 690],
        // list [150 630 330 660], and the next row starts at 620.
        const auto widget = [&](const std::string& entries, int height) {
            const std::string rect = "[150 " + std::to_string(y - height) + " 330 " +
                                     std::to_string(y) + "]";
            const std::string ref =
                b.addObject("<< /Type /Annot /Subtype /Widget " + std::string(r.flags) +
                            " /Rect " + rect + " /DA (/Helv 10 Tf 0 g) " + entries + " >>");
            annots += " " + ref;
            fields += " " + ref;
            y -= height + 10;
        };
        // The label uses y before this row's widgets move it, e.g. 705 for the first row.
        content += "BT /F1 10 Tf 72 " + std::to_string(y - 15) + " Td (Row " + name + ") Tj ET ";
        widget("/FT /Tx /T (hero" + name + ") /V (saitama" + name + ")", 20);
        // Ff 131072 makes a combo box whose value is pluto; mars, the option not chosen, is not
        // checked.
        widget("/FT /Ch /Ff 131072 /T (planet" + name + ") /V (pluto" + name + ") /Opt [(mars" +
                   name + ") (pluto" + name + ")]",
               20);
        // No Ff and no /V: a list box, expected to show both options.
        widget("/FT /Ch /T (fruit" + name + ") /Opt [(apple" + name + ") (banana" + name + ")]",
               30);
    }
    // The AcroForm /DR gives /Helv, which every widget's /DA names.
    b.setCatalogEntry("AcroForm", "<< /Fields [" + fields +
                                      " ] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " + helvetica +
                                      " >> >> >>");
    fixtures::PageSpec page;
    page.content = content;
    page.resources = "<< /Font << /F1 " + helvetica + " >> >>";
    page.extraEntries = "/Annots [" + annots + " ]";
    b.addPage(page);
    const std::string pdf = b.writeTo(folder + "/form.pdf");

    // An empty part means the output is read as a plain file; the others name the package part to
    // extract.
    const std::pair<const char*, const char*> outputs[] = {{"txt", ""},
                                                           {"html", ""},
                                                           {"rtf", ""},
                                                           {"docx", "word/document.xml"},
                                                           {"xlsx", "xl/sharedStrings.xml"}};
    for (const auto& [format, part] : outputs) {
        SCOPED_TRACE(format);
        const std::string out = convert(folder, pdf, format);
        // *part is false only for the empty string.
        const std::string text =
            *part ? unzipped(out, part) : platform::readFile(out).value_or("");
        // Stops this format when even the page's label is absent, since every value check would
        // fail too.
        ASSERT_NE(text.find("Row none"), std::string::npos) << text;
        for (const auto& r : rows)
            for (const char* value : {"saitama", "pluto", "apple", "banana"}) {
                // Each value is a word plus the row's name, and none contains another:
                // saitamathirtytwo holds no saitamatwo.
                const std::string v = value + std::string(r.name);
                // Presence must equal the row's shown flag, so values of Hidden and NoView rows
                // must be absent and the others present.
                EXPECT_EQ(text.find(v) != std::string::npos, r.shown) << v << "\n" << text;
            }
    }
}

} // namespace
