// Annotation appearances drawn after a page's content: which annotations
// print, which state is drawn, where the form lands, and the guards against
// damaged or hostile annotations.

#include "../InterpreterHarness.h"
#include "platform/pdf/PdfBudgetExceeded.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using harness::Recorder;

// Builds a page with the annotations `makeAnnots` gives (PDF source of each
// entry of /Annots), runs its content and its appearances and records every
// report.
std::vector<std::string>
draw(const std::function<std::vector<std::string>(fixtures::PdfBuilder&)>& makeAnnots,
     const std::string& content = "BT /F1 10 Tf 72 750 Td (Body) Tj ET", int rotate = 0,
     bool needAppearances = false, const QVPDFPageBudget* budget = nullptr) {
    // One builder makes every object in the file. makeAnnots receives it so that the appearance
    // streams it adds live in the same document as the page whose /Annots lists them.
    fixtures::PdfBuilder b;
    // The catalog gets an /AcroForm with /NeedAppearances true only on request. The parser
    // receives that catalog entry through setDrawsAnnotations below, and the field-kind test uses
    // it to switch between its two runs.
    if (needAppearances)
        b.setCatalogEntry("AcroForm", "<< /Fields [] /NeedAppearances true >>");
    // This is resource /F1 for the default content, which shows "Body" so every run has a report
    // from the page itself.
    const std::string font = b.addStandardFont("Helvetica");
    fixtures::PageSpec spec;
    spec.content = content;
    spec.resources = "<< /Font << /F1 " + font + " >> >>";
    // A zero rotation leaves the spec's own value as it is, so only the turned-page case sets
    // /Rotate.
    if (rotate)
        spec.rotate = rotate;
    // Each string from makeAnnots is spliced into the array verbatim. An entry can therefore be an
    // inline dictionary, a reference, or a deliberately wrong object such as a string.
    std::string annots = "/Annots [";
    for (const std::string& a : makeAnnots(b))
        annots += " " + a;
    spec.extraEntries = annots + " ]";
    b.addPage(spec);
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "test");
    auto page = doc->page(1);
    Recorder rec;
    // The parser reads the page dictionary and a content stream built from the page's content
    // data, the same way the other content tests set it up.
    QVPDFConentParser parser(page->dictionary(), std::make_shared<platform::PdfContentStream>(
                                                     page->documentImpl(), page->contentData()));
    parser.setDelegate(&rec);
    if (budget)
        parser.setPageBudget(*budget);
    // The rotation feeds the turned-page case (/F 20), and the /AcroForm entry feeds the
    // /NeedAppearances case.
    parser.setDrawsAnnotations(page->rotation(), page->catalogEntry("AcroForm"));
    // draw itself never sets /OCProperties, so this passes whatever the builder's catalog holds
    // for that key.
    parser.setOptionalContent(page->catalogEntry("OCProperties"));
    // One run covers the content and then the appearances, so the recorder's events show both in
    // the order they were drawn.
    parser.startParser();
    return rec.events;
}

// An appearance stream showing `text` in Helvetica at (2, 5) of its box.
std::string textForm(fixtures::PdfBuilder& b, const std::string& text,
                     const std::string& box = "[0 0 100 20]", const std::string& extra = "") {
    // Each call adds its own Helvetica object, so no two forms share a font object. The extra text
    // lands inside the dictionary after /BBox, where tests put a /Matrix or a second /Subtype.
    return b.addStream("<< /Type /XObject /Subtype /Form /BBox " + box + " " + extra +
                           " /Resources << /Font << /Helv " + b.addStandardFont("Helvetica") +
                           " >> >> >>",
                       "BT /Helv 10 Tf 2 5 Td (" + text + ") Tj ET");
}

// The defaults are the print flag /F 4 and a 100 x 20 rectangle at (50, 700). That rectangle
// matches textForm's default box, so the expected CTM is the plain translation [1 0 0 1 50 700].
std::string widget(const std::string& ap, const std::string& more = "/F 4",
                   const std::string& rect = "[50 700 150 720]") {
    return "<< /Type /Annot /Subtype /Widget /Rect " + rect + " " + more + " /AP << /N " + ap +
           " >> >>";
}

// Keeps only text reports and cuts each one down to the shown string: "text Body adv ..." gives
// "Body". Path and image reports are dropped, so expectations list strings in drawing order.
std::vector<std::string> texts(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.rfind("text ", 0) == 0)
            out.push_back(e.substr(5, e.find(" adv ") - 5));
    return out;
}

// The space after `text` in the prefix stops "v" from matching a report of "value". The function
// returns what follows " ctm " in the first match, or a marker that makes a miss readable in the
// failure message.
std::string ctmOf(const std::vector<std::string>& events, const std::string& text) {
    for (const std::string& e : events)
        if (e.rfind("text " + text + " ", 0) == 0)
            return e.substr(e.find(" ctm ") + 5);
    return "(not drawn)";
}

// /F is a bit set: 4 means print, 2 means hidden, 32 means not viewed on screen. 36 = 32 + 4 still
// prints, 6 = 2 + 4 is hidden, and no /F means no print bit. Popups and links are left out even
// with the print bit.
TEST(AnnotationAppearance, OnlyAnnotationsThatPrintAreDrawnAfterTheContent) {
    struct Case {
        const char* what;
        std::string more; // entries besides /Rect and /AP
        std::string subtype;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"prints", "/F 4", "Widget", true},
        {"prints, not seen on screen", "/F 36", "FreeText", true},
        {"no flags: not printed", "", "Widget", false},
        {"hidden", "/F 6", "Widget", false},
        {"not printed", "/F 32", "Stamp", false},
        {"a popup", "/F 4", "Popup", false},
        {"a link's outline", "/F 4", "Link", false},
    };
    for (const Case& c : cases) {
        auto events = draw([&](fixtures::PdfBuilder& b) {
            return std::vector<std::string>{"<< /Type /Annot /Subtype /" + c.subtype +
                                            " /Rect [50 700 150 720] " + c.more + " /AP << /N " +
                                            textForm(b, "value") + " >> >>"};
        });
        // A drawn appearance follows the body text, because appearances run after the content.
        const std::vector<std::string> expected =
            c.drawn ? std::vector<std::string>{"Body", "value"} : std::vector<std::string>{"Body"};
        EXPECT_EQ(texts(events), expected) << c.what;
    }
}

// Highlight is expected before "Body": it goes beneath the page content. StrikeOut and Square come
// after the content, in their /Annots order.
TEST(AnnotationAppearance, HighlightsGoBeneathTheTextTheyMark) {
    auto events = draw([](fixtures::PdfBuilder& b) {
        const auto annot = [&](const std::string& subtype, const std::string& text) {
            return "<< /Type /Annot /Subtype /" + subtype +
                   " /F 4 /Rect [50 700 150 720] /AP << /N " + textForm(b, text) + " >> >>";
        };
        return std::vector<std::string>{annot("StrikeOut", "struck"), annot("Highlight", "marked"),
                                        annot("Square", "square")};
    });
    EXPECT_EQ(texts(events), (std::vector<std::string>{"marked", "Body", "struck", "square"}));
}

// Here /N is a dictionary of states rather than a stream. An /AS naming a state the dictionary
// lacks draws nothing. Without /AS, a lone state is drawn; of two states the /Off one is drawn,
// and of two without /Off neither is.
TEST(AnnotationAppearance, TheStateAsNamesIsDrawn) {
    struct Case {
        const char* what;
        std::string as; // the /AS entry, or empty
        std::string states;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"on", "/AS /Yes", "/Yes @ON /Off @OFF", {"Body", "on"}},
        {"off", "/AS /Off", "/Yes @ON /Off @OFF", {"Body", "off"}},
        {"a state the box lacks", "/AS /Maybe", "/Yes @ON /Off @OFF", {"Body"}},
        {"no /AS, one state", "", "/Yes @ON", {"Body", "on"}},
        {"no /AS, two states: off", "", "/Yes @ON /Off @OFF", {"Body", "off"}},
        {"no /AS, no off state", "", "/Yes @ON /No @OFF", {"Body"}},
    };
    for (const Case& c : cases) {
        auto events = draw([&](fixtures::PdfBuilder& b) {
            // The states source holds @ON/@OFF placeholders, which are replaced by form
            // references. find replaces the first occurrence only, and each tag appears at most
            // once per case.
            std::string states = c.states;
            auto put = [&](const std::string& tag, const std::string& ref) {
                if (auto at = states.find(tag); at != std::string::npos)
                    states.replace(at, tag.size(), ref);
            };
            put("@ON", textForm(b, "on"));
            put("@OFF", textForm(b, "off"));
            return std::vector<std::string>{"<< /Type /Annot /Subtype /Widget /FT /Btn /F 4 "
                                            "/Rect [50 700 70 720] " +
                                            c.as + " /AP << /N << " + states + " >> >> >>"};
        });
        EXPECT_EQ(texts(events), c.expected) << c.what;
    }
}

// A 200 x 40 rectangle over a 100 x 20 box scales both axes by 2. With the box at (10, 10), that
// corner must land on (50, 700), so the translation is (40, 690). The matrix [0 1 -1 0 0 0] sends
// (x, y) to (-y, x), so the corner (-20, 0) is moved to (50, 700) by adding (70, 700). The turned
// 20 x 100 box already fits the rectangle, so no scaling is needed.
TEST(AnnotationAppearance, TheFormsBoxTurnedByItsMatrixLandsOnTheRectangle) {
    struct Case {
        const char* what;
        std::string box, matrix, rect, ctm;
    };
    const std::vector<Case> cases = {
        {"same size", "[0 0 100 20]", "", "[50 700 150 720]", "[1 0 0 1 50 700]"},
        {"scaled up", "[0 0 100 20]", "", "[50 700 250 740]", "[2 0 0 2 50 700]"},
        {"rectangle corners swapped", "[0 0 100 20]", "", "[150 720 50 700]", "[1 0 0 1 50 700]"},
        {"box away from the origin", "[10 10 110 30]", "", "[50 700 150 720]", "[1 0 0 1 40 690]"},
        // A field turned a quarter: the box (0..100 x 0..20) becomes
        // (-20..0 x 0..100) and is moved onto the upright rectangle.
        {"turned by its matrix", "[0 0 100 20]", "/Matrix [0 1 -1 0 0 0]", "[50 700 70 800]",
         "[0 1 -1 0 70 700]"},
        // No width to scale: that axis keeps its scale.
        {"box without width", "[0 0 0 20]", "", "[50 700 150 740]", "[1 0 0 2 50 700]"},
    };
    // Swapped rectangle corners are expected to be normalised: the result equals the ordered
    // rectangle's CTM.
    for (const Case& c : cases) {
        auto events = draw([&](fixtures::PdfBuilder& b) {
            return std::vector<std::string>{
                widget(textForm(b, "v", c.box, c.matrix), "/F 4", c.rect)};
        });
        EXPECT_EQ(ctmOf(events, "v"), c.ctm) << c.what;
    }
}

// Every annotation but the last is broken in one way: its rectangle, its /AP, its appearance's
// type, or the annotation itself. The intact form is shared by several of them, yet only the final
// widget draws it.
TEST(AnnotationAppearance, DamagedAnnotationsAreSkippedAndTheRestDrawn) {
    auto events = draw([](fixtures::PdfBuilder& b) {
        const std::string good = textForm(b, "good");
        const std::string noBox = b.addStream(
            "<< /Type /XObject /Subtype /Form /Resources << >> >>", "BT 0 0 Td (nobox) Tj ET");
        return std::vector<std::string>{
            widget(good, "/F 4", "[50 700 50 720]"),   // no width
            widget(good, "/F 4", "[50 700 1e30 720]"), // beyond any page
            widget(good, "/F 4", "[50 700 150]"),      // three numbers
            widget(good, "/F 4", "(not a rectangle)"), // no array
            widget(noBox),                             // appearance without a box
            widget("(not a stream)"),                  // appearance of another type
            "<< /Type /Annot /Subtype /Widget /F 4 /Rect [0 0 10 10] /AP 7 >>",
            "(not an annotation)",
            widget(textForm(b, "image", "[0 0 100 20]", "/Subtype /Image")),
            widget(good),
        };
    });
    EXPECT_EQ(texts(events), (std::vector<std::string>{"Body", "good"}));
}

// The expected CTM is the plain placement of the rectangle. Neither the content's 3x scale nor its
// unclosed q and BT carry over into the appearance.
TEST(AnnotationAppearance, AppearancesStartFromTheFirstStateOfAPage) {
    // The content leaves a scaled CTM, an open save and an open text object.
    auto events = draw(
        [](fixtures::PdfBuilder& b) { return std::vector<std::string>{widget(textForm(b, "v"))}; },
        "q 3 0 0 3 0 0 cm BT /F1 10 Tf 1 1 Td (Body) Tj 2 Tr");
    EXPECT_EQ(ctmOf(events, "v"), "[1 0 0 1 50 700]");
}

TEST(AnnotationAppearance, AnAppearanceThatDrawsItselfEnds) {
    auto events = draw([](fixtures::PdfBuilder& b) {
        // A stream that names itself among its own XObjects and invokes it.
        const std::string form = b.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /Helv " +
                b.addStandardFont("Helvetica") + " >> >> >>",
            "BT /Helv 10 Tf 2 5 Td (again) Tj ET /Me Do");
        // The form's reference exists only after addStream, so its /Resources is rewritten
        // afterwards to list the form under /Me.
        b.setDictionaryEntry(form, "Resources",
                             "<< /Font << /Helv " + b.addStandardFont("Helvetica") +
                                 " >> /XObject << /Me " + form + " >> >>");
        // Two annotations use the same form. Cutting the self-invocation inside the first must not
        // stop the second from drawing it.
        return std::vector<std::string>{widget(form), widget(form)};
    });
    // Each of the two annotations draws the form once; the form's call of
    // itself is cut.
    EXPECT_EQ(texts(events), (std::vector<std::string>{"Body", "again", "again"}));
}

TEST(AnnotationAppearance, AnnotationsBeyondThePageBudgetAreLeftOut) {
    QVPDFPageBudget budget;
    // With room for two form invocations and one appearance each, the third annotation is dropped.
    // The run is expected to finish without an exception.
    budget.maxFormInvocations = 2;
    std::vector<std::string> events;
    EXPECT_NO_THROW(events = draw(
                        [](fixtures::PdfBuilder& b) {
                            return std::vector<std::string>{widget(textForm(b, "one")),
                                                            widget(textForm(b, "two")),
                                                            widget(textForm(b, "three"))};
                        },
                        "BT /F1 10 Tf 72 750 Td (Body) Tj ET", 0, false, &budget));
    EXPECT_EQ(texts(events), (std::vector<std::string>{"Body", "one", "two"}));
}

TEST(AnnotationAppearance, AnUprightAnnotationTurnsBackOnATurnedPage) {
    auto events = draw(
        [](fixtures::PdfBuilder& b) {
            // /F 20 = 16 + 4 sets the print bit plus the no-rotate bit. The page is turned 90
            // degrees and has empty content.
            return std::vector<std::string>{widget(textForm(b, "turns"), "/F 4"),
                                            widget(textForm(b, "upright"), "/F 20")};
        },
        "", 90);
    // The page turns the first with it; the second is turned back about its
    // rectangle's upper-left corner (50, 720).
    EXPECT_EQ(ctmOf(events, "turns"), "[1 0 0 1 50 700]");
    // [0 1 -1 0 70 720] sends (x, y) to (70 - y, 720 + x). The box's corner (0, 20) lands on (50,
    // 720), and the box's width runs up the page.
    EXPECT_EQ(ctmOf(events, "upright"), "[0 1 -1 0 70 720]");
}

TEST(AnnotationAppearance, FieldsTheViewerMustDrawAnewKeepOnlyTheirStates) {
    const auto annots = [](fixtures::PdfBuilder& b) {
        // The parent carries /FT /Tx, so the child widget with no /FT of its own inherits the text
        // field type.
        const std::string parent = b.addObject("<< /FT /Tx /T (inherited) >>");
        // /Ff 65536 is the push-button bit and 32768 the radio bit of a button field. A plain /FT
        // /Btn is a check box.
        return std::vector<std::string>{
            widget(textForm(b, "text"), "/F 4 /FT /Tx"),
            widget(textForm(b, "child"), "/F 4 /Parent " + parent),
            widget(textForm(b, "choice"), "/F 4 /FT /Ch"),
            widget(textForm(b, "push"), "/F 4 /FT /Btn /Ff 65536"),
            widget(textForm(b, "check"), "/F 4 /FT /Btn"),
            widget(textForm(b, "radio"), "/F 4 /FT /Btn /Ff 32768"),
            "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [0 0 100 20] /AP << /N " +
                textForm(b, "stamp") + " >> >>",
        };
    };
    // With /NeedAppearances, text, inherited-text, choice and push-button widgets are dropped.
    // Check boxes, radio buttons and the non-widget Stamp keep their appearances.
    EXPECT_EQ(texts(draw(annots, "", 0, true)),
              (std::vector<std::string>{"check", "radio", "stamp"}));
    // Without /NeedAppearances, all seven draw in /Annots order.
    EXPECT_EQ(
        texts(draw(annots, "", 0, false)),
        (std::vector<std::string>{"text", "child", "choice", "push", "check", "radio", "stamp"}));
}

} // namespace
