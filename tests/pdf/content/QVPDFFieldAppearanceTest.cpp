// Form field values drawn as a viewer draws them, where the stored look lacks
// them or the form asks for new ones: which fields get one, where and how the
// value is set, annotations on layers that are off, and damaged fields.

#include "../InterpreterHarness.h"
#include "pdf/content/QVPDFConentParserDelegate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A shown piece of text with where it starts on the page, its size and fill.
struct Shown {
    // Decoded from the UTF-16 the parser hands over, so the tests can compare against plain string
    // literals.
    std::string text;
    // Page coordinates of the text origin and the font size after the text matrix and CTM are
    // applied, so they can be checked directly against the rectangle numbers in the fields.
    double x = 0, y = 0, size = 0;
    double advance = 0; // along the baseline, in text space
    std::string font;
    QVPDFRGB fill;
};

// Keeps only text. Paths and images are ignored, so the expected lists hold just the page body and
// the drawn field values.
class ShownRecorder : public QVPDFConentParserDelegate {
public:
    std::vector<Shown> shown;
    void didScanText(QVPDFConentParser& p, const std::u16string& text,
                     platform::Size advance) override {
        const QVPDFRenderState* st = p.currentRenderingState();
        // The text matrix is combined with the CTM, so the recorded origin includes both the
        // annotation's placement on the page and the Td offsets inside the appearance.
        const platform::AffineTransform t = st->textMatrix().concat(st->ctm());
        Shown s;
        s.text = harness::utf8(text);
        s.x = t.tx;
        s.y = t.ty;
        // The scale is the length of the combined x axis. An unrotated, unscaled matrix gives
        // hypot(1, 0) = 1, so the size equals Tf. In a turned widget (a = 0, b = 1) it is also 1,
        // so rotation does not change the size.
        s.size = st->fontSize() * std::hypot(t.a, t.b);
        // An empty name marks a missing font or a font without a name. The tests expect a named
        // font on every value they check.
        s.font = st->font() && st->font()->fontName() ? *st->font()->fontName() : "";
        s.fill = st->currentFillRGBColor();
        s.advance = advance.width;
        shown.push_back(s);
    }
    void didScanPath(QVPDFConentParser&, const platform::Path&, bool, bool) override {}
    void didScanXObjectImage(QVPDFConentParser&,
                             const std::shared_ptr<const QVPDFImageXObject>&) override {}
};

struct Form {
    // Size 0 in this /DA asks for the size to be fitted to the box. Tests that want a fixed size
    // give their own /DA on the field.
    std::string acroForm = "<< /Fields [] /DA (/Helv 0 Tf 0 g) >>"; // with /DR /Helv added
    std::string ocProperties;
    // Always drawn first, so every expected list begins with "Body" before any field value.
    std::string content = "BT /Helv 10 Tf 72 750 Td (Body) Tj ET";
};

// Builds a page with the annotations `makeAnnots` gives (the builder, and
// the reference of a Helvetica font), runs it with its annotations and
// records the text shown. `form` is read once the annotations are made.
std::vector<Shown>
drawForm(const std::function<std::vector<std::string>(fixtures::PdfBuilder&, const std::string&)>&
             makeAnnots,
         const Form& form = {}) {
    fixtures::PdfBuilder b;
    const std::string helv = b.addStandardFont("Helvetica");
    fixtures::PageSpec spec;
    spec.resources = "<< /Font << /Helv " + helv + " >> >>";
    std::string annots = "/Annots [";
    // makeAnnots runs before form is read below. The optional content test relies on this: its
    // lambda fills form.ocProperties through a reference while it builds the layer objects.
    for (const std::string& a : makeAnnots(b, helv))
        annots += " " + a;
    spec.extraEntries = annots + " ]";
    spec.content = form.content;
    // An empty acroForm string leaves the catalog without an AcroForm entry.
    if (std::string acroForm = form.acroForm; !acroForm.empty()) {
        // Inserts before the last ">>", so "<< /Fields [] /DA (...) >>" becomes "<< /Fields [] /DA
        // (...) /DR << /Font << /Helv n 0 R >> >> >>". The form's resources then always supply the
        // /Helv name.
        acroForm.insert(acroForm.rfind(">>"), "/DR << /Font << /Helv " + helv + " >> >> ");
        b.setCatalogEntry("AcroForm", acroForm);
    }
    if (!form.ocProperties.empty())
        b.setCatalogEntry("OCProperties", form.ocProperties);
    b.addPage(spec);
    auto doc = platform::PdfDocument::openFromMemory(b.build(), "test");
    auto page = doc->page(1);
    ShownRecorder rec;
    QVPDFConentParser parser(page->dictionary(), std::make_shared<platform::PdfContentStream>(
                                                     page->documentImpl(), page->contentData()));
    parser.setDelegate(&rec);
    // Annotation drawing and optional content are both enabled before parsing starts, so widget
    // and stamp appearances go through the same recorder as the page content.
    parser.setDrawsAnnotations(page->rotation(), page->catalogEntry("AcroForm"));
    parser.setOptionalContent(page->catalogEntry("OCProperties"));
    parser.startParser();
    return rec.shown;
}

std::vector<std::string> texts(const std::vector<Shown>& shown) {
    std::vector<std::string> out;
    for (const Shown& s : shown)
        out.push_back(s.text);
    return out;
}

// The pointer refers into shown and stays valid only while that vector lives. Returns the first
// exact match, or null.
const Shown* find(const std::vector<Shown>& shown, const std::string& text) {
    for (const Shown& s : shown)
        if (s.text == text)
            return &s;
    return nullptr;
}

// A text field's widget on [100 700 300 720] (200 x 20) with these entries.
std::string field(const std::string& entries, const std::string& rect = "[100 700 300 720]") {
    // /F 4 sets only the Print flag. The "hidden" case overrides it with /F 6, which adds the
    // Hidden bit.
    return "<< /Type /Annot /Subtype /Widget /F 4 /Rect " + rect + " " + entries + " >>";
}

std::string appearance(fixtures::PdfBuilder& b, const std::string& helv,
                       const std::string& content) {
    // The BBox matches the 200 x 20 default field rectangle, so the appearance maps onto the
    // rectangle without scaling. A Td of 2 5 lands at 102, 705 on the page.
    return b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font "
                       "<< /Helv " +
                           helv + " >> >> >>",
                       content);
}

// NeedAppearances controls whether a stored appearance that draws text is replaced. Without it,
// only a missing appearance or an empty one (a bare /Tx BMC EMC) is redrawn from /V. Per the case
// labels, password and check box fields never get a value drawn, and a hidden field draws nothing.
TEST(FieldValue, DrawnWhereTheStoredLookLacksItOrMayBeStale) {
    struct Case {
        const char* what;
        bool needAppearances;
        // The placeholders are replaced with object references inside the lambda, because the
        // streams can only be added through the builder.
        std::string entries; // @EMPTY, @OLD: an appearance drawing nothing, or "old"
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"asked anew, an empty look", true, "/FT /Tx /V (new) /AP << /N @EMPTY >>", {"new"}},
        {"asked anew, a stale look", true, "/FT /Tx /V (new) /AP << /N @OLD >>", {"new"}},
        {"no look at all", false, "/FT /Tx /V (new)", {"new"}},
        {"a look that draws nothing", false, "/FT /Tx /V (new) /AP << /N @EMPTY >>", {"new"}},
        {"a look that shows its value", false, "/FT /Tx /V (new) /AP << /N @OLD >>", {"old"}},
        {"a password", true, "/FT /Tx /Ff 8192 /V (secret)", {}},
        {"no value", true, "/FT /Tx /AP << /N @EMPTY >>", {}},
        {"an empty value", true, "/FT /Tx /V <FEFF>", {}},
        {"UTF-16 value", true, "/FT /Tx /V <FEFF0041006C006900630065>", {"Alice"}},
        {"a line break in a field of one line", true, "/FT /Tx /V (two\\r\\nlines)", {"two lines"}},
        {"a combo box's display text",
         true,
         "/FT /Ch /Ff 131072 /V (fr) /Opt [[(de) (Germany)] [(fr) (France)]]",
         {"France"}},
        {"a list box's selection, a line each", true, "/FT /Ch /V [(one) (two)]", {"one", "two"}},
        {"a check box keeps its look",
         true,
         "/FT /Btn /V /Yes /AS /Yes /AP << /N << /Yes @OLD >> >>",
         {"old"}},
        {"a check box without a look", true, "/FT /Btn /V /Yes /AS /Yes", {}},
        {"hidden", true, "/FT /Tx /V (new) /F 6", {}},
    };
    for (const Case& c : cases) {
        Form form;
        if (c.needAppearances)
            form.acroForm = "<< /Fields [] /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>";
        const auto shown = drawForm(
            [&](fixtures::PdfBuilder& b, const std::string& helv) {
                std::string entries = c.entries;
                const auto put = [&](const std::string& tag, const std::string& ref) {
                    // Replaces only the first occurrence. Each case uses a tag at most once.
                    if (auto at = entries.find(tag); at != std::string::npos)
                        entries.replace(at, tag.size(), ref);
                };
                put("@EMPTY", appearance(b, helv, "/Tx BMC EMC"));
                put("@OLD", appearance(b, helv, "/Tx BMC BT /Helv 10 Tf 2 5 Td (old) Tj ET EMC"));
                return std::vector<std::string>{field(entries)};
            },
            form);
        // The page body comes first because annotations are drawn after the page content.
        std::vector<std::string> expected = {"Body"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(texts(shown), expected) << c.what;
    }
}

// With NeedAppearances set, the stored look draws only a border, so every listed text comes from
// the generated list or combo value. A top index past the options, or no options at all, falls
// back to the selected values.
TEST(FieldValue, AListBoxShowsTheOptionsThatFitFromItsTopIndex) {
    struct Case {
        const char* what;
        std::string entries;
        std::string rect; // 128 wide
        std::vector<std::string> expected;
    };
    const std::string opt = "/Opt [(Alpha) (Beta) (Gamma)] ";
    // 128 x 60 matches the stored look's BBox. At 12 points the rows fall at 687.2, 673.4 and
    // 659.6, all above the foot at 640, so three rows fit.
    const std::string tall = "[100 640 228 700]";
    // At 12 points the rows' baselines stand 2 + 10.8 below the top, 13.8 apart.
    const std::vector<Case> cases = {
        {"none selected", opt, tall, {"Alpha", "Beta", "Gamma"}},
        {"one selected", opt + "/V (Beta)", tall, {"Alpha", "Beta", "Gamma"}},
        {"from the top index", opt + "/TI 1", tall, {"Beta", "Gamma"}},
        {"display texts of export pairs",
         "/Opt [[(a) (Alpha)] [(b) (Beta)]] /V (b)",
         tall,
         {"Alpha", "Beta"}},
        {"two rows fit (the second's baseline 1.4 above the foot)",
         opt,
         "[100 600 228 628]",
         {"Alpha", "Beta"}},
        {"a box lower than one row shows the first", opt, "[100 600 228 610]", {"Alpha"}},
        {"a combo box shows its value", "/Ff 131072 " + opt + "/V (Beta)", tall, {"Beta"}},
        {"... and nothing without one", "/Ff 131072 " + opt, tall, {}},
        {"no options: the selection", "/V [(one) (two)]", tall, {"one", "two"}},
        {"a top index past the options: the selection", opt + "/TI 7 /V (Beta)", tall, {"Beta"}},
    };
    for (const Case& c : cases) {
        Form form;
        form.acroForm = "<< /Fields [] /NeedAppearances true /DA (/Helv 12 Tf 0 g) >>";
        const auto shown = drawForm(
            [&](fixtures::PdfBuilder& b, const std::string&) {
                // The stored look draws the box alone.
                const std::string box = b.addStream(
                    "<< /Type /XObject /Subtype /Form /BBox [0 0 128 60] >>", "0 0 128 60 re S");
                return std::vector<std::string>{
                    field("/FT /Ch " + c.entries + " /AP << /N " + box + " >>", c.rect)};
            },
            form);
        std::vector<std::string> expected = {"Body"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(texts(shown), expected) << c.what;
        // Positions are checked only for the tall box with at least two rows (Body plus two), so
        // the row spacing can be measured. The first baseline is 700 - 12.8 = 687.2.
        if (c.rect == tall && expected.size() > 2) {
            EXPECT_NEAR(shown[1].x, 102, 0.01) << c.what;
            EXPECT_NEAR(shown[1].y, 700 - 2 - 10.8, 0.01) << c.what;
            EXPECT_NEAR(shown[2].y, shown[1].y - 13.8, 0.01) << c.what;
        }
    }
}

// The baseline sits 0.4 of the size below the box's vertical middle: 710 - 4 = 706 at 10 points. A
// horizontal inset of 2 is used for left and right alignment, while centring uses the full width:
// 100 + 183.88 / 2 = 191.94. The right case gives 300 - 2 - 16.12 = 281.88.
TEST(FieldValue, SetAsItsDefaultAppearanceAndAlignmentSay) {
    struct Case {
        const char* what;
        std::string entries;
        double x, y, size;
    };
    // Helvetica "abc" is 0.556 + 0.556 + 0.5 = 1.612 em wide: 16.12 at 10 points.
    const std::vector<Case> cases = {
        {"left", "/Q 0", 102, 706, 10},
        {"centred", "/Q 1", 100 + (200 - 16.12) / 2, 706, 10},
        {"right", "/Q 2", 300 - 2 - 16.12, 706, 10},
        {"alignment inherited", "/Parent << /FT /Tx /Q 2 >>", 300 - 2 - 16.12, 706, 10},
        // Size 0 fits the box: 20 high, 2 in at each edge, 3/4 of the rest.
        {"fitted", "/DA (/Helv 0 Tf 0 g)", 102, 700 + 10 - 0.4 * 12, 12},
    };
    for (const Case& c : cases) {
        const auto shown = drawForm([&](fixtures::PdfBuilder&, const std::string&) {
            // When the case gives no /DA, red 10-point /Helv is used, and the fill check below
            // then expects 255, 0, 0.
            const std::string da =
                c.entries.find("/DA") == std::string::npos ? " /DA (1 0 0 rg /Helv 10 Tf)" : "";
            // With a /Parent, the widget gets no /FT of its own, so both field type and /Q must be
            // taken from the parent.
            const std::string ft = c.entries.find("/Parent") == std::string::npos ? "/FT /Tx " : "";
            return std::vector<std::string>{field(ft + "/V (abc) " + c.entries + da)};
        });
        const Shown* v = find(shown, "abc");
        ASSERT_TRUE(v) << c.what;
        EXPECT_NEAR(v->x, c.x, 0.01) << c.what;
        EXPECT_NEAR(v->y, c.y, 0.01) << c.what;
        EXPECT_NEAR(v->size, c.size, 0.01) << c.what;
        EXPECT_EQ(v->font, "Helvetica") << c.what;
        if (c.entries.find("/DA") == std::string::npos) {
            EXPECT_EQ(v->fill, (QVPDFRGB{255, 0, 0})) << c.what;
        }
    }
}

// The field's own /DR binds /Helv to a different font, which must win over the binding of the same
// name in the form's /DR.
TEST(FieldValue, TheFontIsTheFieldsOwnResourceBeforeTheForms) {
    const auto shown = drawForm([](fixtures::PdfBuilder& b, const std::string&) {
        const std::string courier = b.addStandardFont("Courier");
        return std::vector<std::string>{
            field("/FT /Tx /V (own) /DA (/Helv 10 Tf) /DR << /Font << /Helv " + courier + " >> >>"),
            field("/FT /Tx /V (form's) /DA (/Helv 10 Tf)", "[100 600 300 620]")};
    });
    ASSERT_TRUE(find(shown, "own") && find(shown, "form's"));
    EXPECT_EQ(find(shown, "own")->font, "Courier");
    EXPECT_EQ(find(shown, "form's")->font, "Helvetica");
}

// 10 points leave 56 of the 60 width. "aaaa bbbb" is 4.726 em, or 47.26, which fits. Adding "
// cccc" reaches 71.28 and wraps. The carriage return forces "dd" onto its own line. The first
// baseline is 760 - 2 - 0.9 * 10, and lines are 1.15 * 10 = 11.5 apart.
TEST(FieldValue, AMultilineFieldWrapsFromTheTop) {
    // 10 points in a box 60 wide: 56 to set in; "aaaa " is 2.502 em.
    const auto shown = drawForm([](fixtures::PdfBuilder&, const std::string&) {
        return std::vector<std::string>{field(
            "/FT /Tx /Ff 4096 /DA (/Helv 10 Tf) /V (aaaa bbbb cccc\rdd)", "[100 700 160 760]")};
    });
    ASSERT_EQ(texts(shown), (std::vector<std::string>{"Body", "aaaa bbbb", "cccc", "dd"}));
    EXPECT_NEAR(shown[1].y, 760 - 2 - 9, 0.01); // below the top by the padding and an ascent
    EXPECT_NEAR(shown[2].y, shown[1].y - 11.5, 0.01);
    EXPECT_NEAR(shown[3].y, shown[2].y - 11.5, 0.01);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(shown[i].x, 102, 0.01);
}

// /MaxLen 4 splits the 80-wide box into four 20-wide cells. Each digit is 5.56 wide at 10 points,
// so it starts 7.22 into its cell: 107.22, 127.22, 147.22, 167.22.
TEST(FieldValue, ACombFieldSetsALetterInEachCell) {
    const auto shown = drawForm([](fixtures::PdfBuilder&, const std::string&) {
        return std::vector<std::string>{field(
            "/FT /Tx /Ff 16777216 /MaxLen 4 /DA (/Helv 10 Tf) /V (1234)", "[100 700 180 720]")};
    });
    ASSERT_EQ(texts(shown), (std::vector<std::string>{"Body", "1", "2", "3", "4"}));
    // Cells of 20, each digit (0.556 em) centred in its own.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(shown[i + 1].x, 100 + 20.0 * double(i) + (20 - 5.56) / 2, 0.01) << i;
}

// Only the quarter turn draws text. The 45-degree widget shows nothing, so only one value is
// expected.
TEST(FieldValue, ATurnedWidgetSetsItsValueAlongItsHeight) {
    const auto shown = drawForm([](fixtures::PdfBuilder&, const std::string&) {
        return std::vector<std::string>{
            field("/FT /Tx /DA (/Helv 10 Tf) /V (up) /MK << /R 90 >>", "[100 700 120 900]"),
            field("/FT /Tx /DA (/Helv 10 Tf) /V (slanted) /MK << /R 45 >>", "[200 700 220 900]")};
    });
    // The box (200 x 20) turned a quarter onto the rectangle: its text runs
    // up, starting 2 above the rectangle's foot, centred across it.
    ASSERT_EQ(texts(shown), (std::vector<std::string>{"Body", "up"}));
    // In the unturned 200 x 20 box, the baseline is 10 - 0.4 * 10 = 6 up. After the quarter turn
    // that height runs leftward from the rectangle's right edge at 120, giving x = 114.
    EXPECT_NEAR(shown[1].x, 120 - 6, 0.01);
    EXPECT_NEAR(shown[1].y, 702, 0.01);
}

// The /D dictionary turns off only the second group. An OCMD without /P is visible if any group is
// on. /AllOn and the /And expression fail because of the off group, while /Not of the off group
// passes. The rule also applies to a widget whose value would otherwise be drawn.
TEST(FieldValue, AnnotationsOnALayerThatIsOffAreNotDrawn) {
    Form form;
    const auto shown = drawForm(
        [&](fixtures::PdfBuilder& b, const std::string& helv) {
            const std::string on = b.addObject("<< /Type /OCG /Name (on) >>");
            const std::string off = b.addObject("<< /Type /OCG /Name (off) >>");
            form.ocProperties = "<< /OCGs [" + on + " " + off + "] /D << /OFF [" + off + "] >> >>";
            const auto stamp = [&](const std::string& text, const std::string& oc) {
                return "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [0 0 200 20] /OC " + oc +
                       " /AP << /N " +
                       appearance(b, helv, "BT /Helv 10 Tf 2 5 Td (" + text + ") Tj ET") + " >> >>";
            };
            const std::string both = "/OCGs [" + on + " " + off + "]";
            return std::vector<std::string>{
                stamp("shown", on),
                stamp("hidden", off),
                stamp("any on", "<< /Type /OCMD " + both + " >>"),
                stamp("all on", "<< /Type /OCMD " + both + " /P /AllOn >>"),
                stamp("not off", "<< /Type /OCMD /VE [/Not " + off + "] >>"),
                stamp("and", "<< /Type /OCMD /VE [/And " + on + " " + off + "] >>"),
                field("/FT /Tx /DA (/Helv 10 Tf) /V (field off) /OC " + off),
            };
        },
        form);
    EXPECT_EQ(texts(shown), (std::vector<std::string>{"Body", "shown", "any on", "not off"}));
}

// The form's /DA has no font, so a field without its own /DA has nothing to draw with. Non-string
// values, a garbled or oversized /DA, and a /Parent chain that refers back to itself must each be
// skipped without stopping the others.
TEST(FieldValue, DamagedFieldsAreSkippedAndTheRestDrawn) {
    const std::string huge(200000, 'x');
    const auto shown = drawForm(
        [&](fixtures::PdfBuilder& b, const std::string&) {
            // The object is reserved before it is set, so its dictionary can name itself as
            // /Parent.
            const std::string loop = b.reserveObject();
            b.setObject(loop, "<< /Parent " + loop + " >>");
            const std::string ubuntu = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont "
                                                   "/Ubuntu /Encoding /WinAnsiEncoding >>");
            return std::vector<std::string>{
                field("/FT /Tx /V (no da)"), // the form's /DA has no font either
                field("/FT /Tx /V 42 /DA (/Helv 10 Tf)"),
                field("/FT /Tx /V /Name /DA (/Helv 10 Tf)"),
                field("/FT /Tx /V << /A 1 >> /DA (/Helv 10 Tf)"),
                field("/FT /Tx /V (garbled da) /DA (/Helv Tf 10 rg (x) 1e999 Tf)"),
                field("/FT /Tx /V (huge size) /DA (/Helv 1e30 Tf)"),
                field("/V (parent loop) /DA (/Helv 10 Tf) /Parent " + loop),
                // Beyond the basic plane: no one-byte font is made for it.
                field("/FT /Tx /V <FEFFD83DDE00> /DA (/Helv 10 Tf)"),
                field("/FT /Tx /V (" + huge + ") /DA (/Helv 10 Tf) /Ff 4096", "[0 0 50 50]"),
                field("/FT /Tx /V (" + huge + ") /DA (/Helv 0 Tf)", "[0 0 50 10]"),
                field("/FT /Tx /V (good) /DA (/U 10 Tf) /DR << /Font << /U " + ubuntu + " >> >>"),
            };
        },
        Form{"<< /Fields [] /NeedAppearances true >>", ""});
    // The huge values draw what their boxes hold: no more lines than fit,
    // and no letters past the edge of the line.
    std::vector<std::string> rest;
    // Counts the letters of every shown piece made only of x. The two huge values are 400000
    // letters in all, and fewer than 2000 may appear, which shows both are cut to their boxes.
    size_t xs = 0;
    for (const Shown& s : shown) {
        if (!s.text.empty() && s.text.find_first_not_of('x') == std::string::npos)
            xs += s.text.size();
        else
            rest.push_back(s.text);
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"Body", "good"}));
    EXPECT_GT(xs, 0u);
    EXPECT_LT(xs, 2000u);
}

// Each value keeps its text and 10-point size but is drawn with the standard font. The advances
// confirm that its widths are used rather than those of the requested font.
TEST(FieldValue, AValueTheFormsFontCannotShowIsDrawnInHelvetica) {
    // As viewers draw it: letters outside the font's encoding, a font of
    // multi-byte codes, a font the form lacks or a damaged one. Written in
    // the form's font, such a value would read as other letters; left out,
    // it would be lost.
    const auto shown = drawForm(
        [&](fixtures::PdfBuilder& b, const std::string&) {
            // A Type0 font with Identity-H encoding uses two-byte codes, so a one-byte value
            // string cannot be written with it.
            const std::string cid = b.addObject(
                "<< /Type /Font /Subtype /Type0 /BaseFont /MingLiU /Encoding /Identity-H "
                "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MingLiU "
                "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] "
                ">>");
            return std::vector<std::string>{
                field("/FT /Tx /V <FEFF65E5672C> /DA (/Helv 10 Tf)"),
                field("/FT /Tx /V <FEFF0141004F0044017A> /DA (/Helv 10 Tf)", "[100 650 300 670]"),
                field("/FT /Tx /V (two bytes) /DA (/Cid 10 Tf) /DR << /Font << /Cid " + cid +
                          " >> >>",
                      "[100 600 300 620]"),
                field("/FT /Tx /V (no font) /DA (/Nope 10 Tf)", "[100 550 300 570]"),
                field("/FT /Tx /V (broken dr) /DA (/Own 10 Tf) /DR 5", "[100 500 300 520]"),
                field("/FT /Tx /V (not a font) /DA (/Bad 10 Tf) /DR << /Font << /Bad 12 >> >>",
                      "[100 450 300 470]"),
            };
        },
        Form{"<< /Fields [] /NeedAppearances true >>", ""});
    // The literals are UTF-8 forms of the two UTF-16 values above.
    EXPECT_EQ(texts(shown), (std::vector<std::string>{"Body", "\xE6\x97\xA5\xE6\x9C\xAC",
                                                      "\xC5\x81OD\xC5\xBA", "two bytes",
                                                      "no font", "broken dr", "not a font"}));
    for (size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].text);
        EXPECT_EQ(shown[i].font, "Helvetica");
        EXPECT_NEAR(shown[i].size, 10, 0.01);
    }
    // Exactly the body plus six values are expected, so the indexed advances below are in range.
    ASSERT_EQ(shown.size(), 7u);
    // Helvetica's widths where it has the glyph (L with stroke as L, z with
    // acute as z); East Asian characters an em each.
    EXPECT_NEAR(shown[1].advance, 20, 0.01);
    // Widths are in thousandths of an em, so at 10 points each is divided by 100: 5.56 + 7.78 +
    // 7.22 + 5.00 = 25.56.
    EXPECT_NEAR(shown[2].advance, (556 + 778 + 722 + 500) / 100.0, 0.01);
    EXPECT_NEAR(shown[3].advance, 10 * 0.001 * (278 + 722 + 556 + 278 + 556 + 500 + 278 + 556 + 500),
                0.01);
}

} // namespace
