// The content interpreter end to end: content streams on built pages, each
// run recorded as its reports and checked with the state it leaves.
#include "pdf/InterpreterHarness.h"

#include "pdf/colour/QVPDFColorSpace.h"
#include "pdf/content/QVPDFExtGState.h"
#include "pdf/xobject/QVPDFFormXObject.h"
#include "platform/pdf/PdfBudgetExceeded.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

using harness::Result;
using harness::run;
using platform::AffineTransform;
using Events = std::vector<std::string>;

namespace {

// This suffix ends every report drawn under the identity CTM, and the expectations concatenate it.
const std::string kId = " ctm [1 0 0 1 0 0]";

// The harness test font takes per-code widths in ems. The comments in these tests count unlisted
// codes as half an em: 5 pt at size 10.
std::shared_ptr<const QVPDFFont> testFont(std::map<unsigned char, float> widths = {}) {
    return std::make_shared<harness::TestFont>(std::move(widths));
}

// Page resources with the given source, or none.
std::function<std::string(fixtures::PdfBuilder&)> resources(const std::string& source) {
    // The builder is ignored because the resource source is fixed text.
    return [source](fixtures::PdfBuilder&) { return source; };
}

// Each clip is written as its rule ("nz" for nonzero, "eo" for even-odd) followed by its path,
// with clips joined by " | ". A "?" marks a clip whose path conversion gives nothing.
std::string clipText(const QVPDFRenderState& st) {
    std::string out;
    for (const QVPDFClipPath& clip : st.clipBezierPaths()) {
        auto path = QVPDFCGPathUtilities::CGPathWithNSArray(clip.path());
        out += (out.empty() ? "" : " | ") + std::string(clip.evenOdd ? "eo " : "nz ") +
               (path ? harness::pathText(*path) : "?");
    }
    return out;
}

// The resources field holds PDF source for the page's /Resources; an empty string means the page
// gets none. check, when set, inspects the final state after the reports are compared.
struct Case {
    const char* name;
    std::string content;
    std::string resources;
    Events expected;
    std::function<void(const Result&)> check;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty resources string becomes nullptr, so run builds the page with no resource
        // source at all.
        Result r = run(c.content, c.resources.empty() ? nullptr : resources(c.resources));
        EXPECT_EQ(r.events, c.expected);
        if (c.check)
            c.check(r);
    }
}

} // namespace

// The test pins four positions: 0 is BT, 17 is MP, 36 is cm, and the last is EI. The names list
// and the operator table must both hold 69 entries.
TEST(QVPDFConentParser, OperatorTableHasTheSixtyNineOperatorsInOrder) {
    const auto& names = QVPDFConentParser::operatorNames();
    ASSERT_EQ(names.size(), 69u);
    EXPECT_EQ(names.front(), "BT");
    EXPECT_EQ(names[17], "MP");
    EXPECT_EQ(names[36], "cm");
    EXPECT_EQ(names.back(), "EI");
    EXPECT_EQ(QVPDFConentParser::operatorTable().size(), 69u);
}

TEST(QVPDFConentParser, PathsPaintingAndClips) {
    // b closes the path before filling and stroking, which is why Z appears; B does not close. In
    // the flags case, f, F and f* fill, s closes and strokes, and b* and B* fill and stroke. The
    // last case's check sees that the even-odd rule set by those starred operators is still in
    // effect.
    runCases({
        {"stroke, then a fresh path",
         "0 0 m 10 0 l S 5 5 m 6 6 l S",
         "",
         {"path S M0,0 L10,0" + kId, "path S M5,5 L6,6" + kId},
         nullptr},
        {"b closes first, B does not",
         "0 0 m 10 0 l 10 10 l b 0 0 m 10 0 l 10 10 l B",
         "",
         {"path SF M0,0 L10,0 L10,10 Z" + kId, "path SF M0,0 L10,0 L10,10" + kId},
         [](const Result& r) { EXPECT_FALSE(r.top().usesEvenOddFillRule()); }},
        {"painting flags",
         "0 0 m 1 1 l f 0 0 m 1 1 l F 0 0 m 1 1 l f* 0 0 m 1 1 l s 0 0 m 1 1 l b* "
         "0 0 m 1 1 l B*",
         "",
         {"path F M0,0 L1,1" + kId, "path F M0,0 L1,1" + kId, "path F M0,0 L1,1" + kId,
          "path S M0,0 L1,1 Z" + kId, "path SF M0,0 L1,1 Z" + kId, "path SF M0,0 L1,1" + kId},
         [](const Result& r) { EXPECT_TRUE(r.top().usesEvenOddFillRule()); }},
        {"re W n under a scaling CTM records the clip with the CTM applied",
         "2 0 0 2 0 0 cm 10 10 50 20 re W n",
         "",
         {},
         [](const Result& r) {
             // The rectangle 10 10 50 20 under a scale of 2 becomes 20..120 by 20..60. The n then
             // empties the current path, while the clip stays.
             EXPECT_EQ(clipText(r.top()), "nz M20,20 L120,20 L120,60 L20,60 Z");
             EXPECT_TRUE(r.top().cgPath().isEmpty());
         }},
        {"W before a fill clips after painting; a later n without W records nothing",
         "10 10 50 20 re W f 0 0 5 5 re n",
         "",
         {"path F M10,10 L60,10 L60,30 L10,30 Z" + kId},
         [](const Result& r) {
             // The W is taken when f paints, not when it appears. The later n without W adds no
             // clip, and clip() reads 0 again.
             EXPECT_EQ(clipText(r.top()), "nz M10,10 L60,10 L60,30 L10,30 Z");
             EXPECT_EQ(r.top().clip(), 0);
         }},
        {"W* records the even-odd rule",
         "0 0 5 5 re W* n",
         "",
         {},
         [](const Result& r) { EXPECT_EQ(clipText(r.top()), "eo M0,0 L5,0 L5,5 L0,5 Z"); }},
        {"q/Q isolate clips and the current path",
         "0 0 1 1 re W n 0 0 m q 1 1 l 0 0 5 5 re W n Q 2 2 l S",
         "",
         {"path S M0,0 L2,2" + kId},
         [](const Result& r) { EXPECT_EQ(clipText(r.top()), "nz M0,0 L1,0 L1,1 L0,1 Z"); }},
        {"v takes the current point as its first control point",
         "1 2 m 3 4 5 6 v S",
         "",
         {"path S M1,2 C1,2;3,4;5,6" + kId},
         nullptr},
        {"v without a current point adds nothing; y repeats its end point",
         "3 4 5 6 v 0 0 m 1 2 3 4 y S",
         "",
         {"path S M0,0 C1,2;3,4;3,4" + kId},
         nullptr},
        {"painting with no path reports nothing; h on no path adds nothing",
         "f S n h 0 0 m S",
         "",
         {"path S M0,0" + kId},
         nullptr},
    });
}

TEST(QVPDFConentParser, ColourLineStyleAndMatrices) {
    runCases({
        {"cm puts the new matrix first",
         "1 0 0 1 5 5 cm 2 0 0 2 10 20 cm",
         "",
         {},
         [](const Result& r) {
             // cm multiplies the new matrix in front of the current one. [2 0 0 2 10 20] before [1
             // 0 0 1 5 5] gives scale 2 and translation (10 + 5, 20 + 5) = (15, 25).
             EXPECT_EQ(r.top().ctm(), (AffineTransform{2, 0, 0, 2, 15, 25}));
         }},
        {"gray truncates; rgb keeps values above 1 until converted",
         "0.5 g 1.2 0 0 RG",
         "",
         {},
         [](const Result& r) {
             // 0.5 × 255 = 127.5 truncates to 127 rather than rounding to 128.
             EXPECT_EQ(r.top().fillColor().c[0], 127);
             EXPECT_EQ(r.top().fillColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
             // 1.2 × 255 = 306 stays as is in the stored component. Only the RGB conversion clamps
             // it to 255.
             EXPECT_EQ(r.top().strokeColor().c[0], 306);
             EXPECT_EQ(r.top().currentStrokeRGBColor(), (QVPDFRGB{255, 0, 0}));
         }},
        {"a huge operand clamps to the 32-bit range",
         "1" + std::string(30, '0') + " g -1" + std::string(30, '0') + " 0 0 rg",
         "",
         {},
         [](const Result& r) {
             // -10^30 clamps to INT_MIN. The rg replaced g's gray, so the fill space is RGB, and
             // the negative red becomes 0 in RGB.
             EXPECT_EQ(r.top().fillColor().c[0], INT_MIN);
             EXPECT_EQ(r.top().currentFillRGBColor(), (QVPDFRGB{0, 0, 0}));
             EXPECT_EQ(r.top().fillColorSpace()->getMode(), QVPDFColorSpace::kDeviceRGB);
         }},
        {"sc and SC before any cs set one gray component",
         "1 sc 0.5 SC",
         "",
         {},
         [](const Result& r) {
             // With no cs before them, a lone sc or SC component is read as gray: 1 gives 255, and
             // 0.5 gives 127.5, truncated to 127.
             EXPECT_EQ(r.top().fillColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
             EXPECT_EQ(r.top().currentFillRGBColor(), (QVPDFRGB{255, 255, 255}));
             EXPECT_EQ(r.top().strokeColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
             EXPECT_EQ(r.top().currentStrokeRGBColor(), (QVPDFRGB{127, 127, 127}));
         }},
        {"scn and SCN before any cs set one gray component",
         "1 scn 0.25 SCN",
         "",
         {},
         [](const Result& r) {
             // 0.25 × 255 = 63.75 truncates to 63 for the stroke.
             EXPECT_EQ(r.top().currentFillRGBColor(), (QVPDFRGB{255, 255, 255}));
             EXPECT_EQ(r.top().currentStrokeRGBColor(), (QVPDFRGB{63, 63, 63}));
         }},
        {"cs installs the default colour; sc needs every component",
         "/DeviceCMYK cs 0.2 sc 0.1 0.2 0.3 0.4 K",
         "",
         {},
         [](const Result& r) {
             // cs /DeviceCMYK installs the initial colour, with K at 255 and the rest 0. The
             // single-operand sc falls short of four components and is ignored. For K, 0.1 × 255 =
             // 25.5 gives 25 and 0.4 × 255 gives 102.
             EXPECT_EQ(r.top().fillColor().c[3], 255);
             EXPECT_EQ(r.top().fillColor().c[0], 0);
             EXPECT_EQ(r.top().strokeColor().c[0], 25);
             EXPECT_EQ(r.top().strokeColor().c[3], 102);
         }},
        {"a named colour space of the resources, set by CS and SC",
         "/CS0 CS 0.5 SC 0.1 0.2 0.3 0.4 0.5 SCN",
         "<< /ColorSpace << /CS0 /DeviceGray >> >>",
         {},
         [](const Result& r) {
             // /CS0 resolves through /ColorSpace to DeviceGray, so SC sets 127. The five-operand
             // SCN then keeps only its last operand, 0.5, which again gives 127.
             EXPECT_EQ(r.top().strokeColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
             EXPECT_EQ(r.top().strokeColor().c[0], 127); // SCN took its last operand only
         }},
        {"scn in a pattern space changes nothing",
         "/Pattern cs /P0 scn 0.5 scn",
         "",
         {},
         [](const Result& r) {
             // In a Pattern space neither the pattern name nor the bare number sets components, so
             // the fill colour stays default-constructed.
             EXPECT_EQ(r.top().fillColorSpace()->getMode(), QVPDFColorSpace::kPattern);
             EXPECT_EQ(r.top().fillColor(), QVPDFColor{});
         }},
        {"an unknown colour space name changes nothing",
         "0.5 g /Nope cs",
         "",
         {},
         [](const Result& r) {
             // /Nope is not a known space, so the gray installed by 0.5 g stays in force.
             EXPECT_EQ(r.top().fillColorSpace()->getMode(), QVPDFColorSpace::kDeviceGray);
         }},
        {"dash arrays and phases keep real values",
         "[0.5 0.5] 0.25 d",
         "",
         {},
         [](const Result& r) {
             // Dash entries and the phase keep their fractions; nothing is rounded to an integer.
             EXPECT_EQ(r.top().lineDashPattern(), (std::vector<double>{0.5, 0.5}));
             EXPECT_EQ(r.top().lineDashPhase(), 0.25);
         }},
        {"a dash entry that is not a number repeats the one before",
         "[/x 2.5 (y) 3] 1 d",
         "",
         {},
         [](const Result& r) {
             // /x has no entry before it and becomes 0. (y) repeats the 2.5 before it, and 3 is
             // taken as is.
             EXPECT_EQ(r.top().lineDashPattern(), (std::vector<double>{0, 2.5, 2.5, 3}));
         }},
        {"an empty dash array is a solid line",
         "[] 0 d",
         "",
         {},
         [](const Result& r) { EXPECT_EQ(r.top().lineDashPattern(), std::vector<double>{}); }},
        {"line style: integer joins and caps only, clamped to 32 bits",
         "3 w 1.5 j 2 J 4 M 0.5 i 99999999999 j",
         "",
         {},
         [](const Result& r) {
             // 1.5 j is refused for not being an integer. The later 99999999999 j then clamps to
             // INT_MAX, while width, miter limit and flatness keep their reals.
             EXPECT_EQ(r.top().lineWidth(), 3);
             EXPECT_EQ(r.top().lineJoinStyle(), INT_MAX);
             EXPECT_EQ(r.top().lineCapStyle(), 2);
             EXPECT_EQ(r.top().lineMiterLimit(), 4);
             EXPECT_EQ(r.top().lineFlatness(), 0.5);
         }},
        {"marked content and compatibility sections play no part",
         "/OC /L1 BDC /Tag BMC 0 0 m /P << /MCID 0 >> DP 1 1 l /P MP BX S EX EMC EMC",
         "",
         {"path S M0,0 L1,1" + kId},
         nullptr},
        {"restores without saves are ignored, the page goes on",
         "q 3 w Q Q Q 0 0 m 1 1 l S 5 w",
         "",
         {"path S M0,0 L1,1" + kId},
         [](const Result& r) {
             // The two unmatched Q operators leave the base state alone, so the 5 w after the path
             // lands on it at depth 1.
             EXPECT_EQ(r.stack->depth(), 1u);
             EXPECT_EQ(r.top().lineWidth(), 5);
         }},
    });
}

TEST(QVPDFConentParser, GraphicsStateDictionaries) {
    // /GS9 is absent and /GS1 is a number, so neither gs call changes the width. /GS#E9 is the
    // name with byte 0xE9, which is not valid UTF-8, and it still matches its key.
    runCases({
        {"gs with only ca changes the fill alpha alone",
         "/GS0 gs",
         "<< /ExtGState << /GS0 << /ca 0.5 >> >> >>",
         {},
         [](const Result& r) {
             // Only ca is in the dictionary, so CA and LW keep their defaults. alphaFlag records
             // that an alpha came from a gs.
             EXPECT_EQ(r.top().fillAlpha(), 0.5);
             EXPECT_EQ(r.top().strokeAlpha(), 1.0);
             EXPECT_EQ(r.top().lineWidth(), 1.0);
             EXPECT_TRUE(r.top().alphaFlag());
         }},
        {"every parameter, single-precision reals, the standard dash form",
         "/GS0 gs",
         "<< /ExtGState << /GS0 << /LW 0.1 /LC 1 /LJ 2 /ML 3 /D [[3 2] 1] /CA 0.3 /AIS true "
         "/op true /OP true /SA true /BM [/Foo /Screen] /RI /Perceptual >> >> >>",
         {},
         [](const Result& r) {
             const QVPDFRenderState& st = r.top();
             // /LW goes through single precision: 0.1f widened to double is 0.10000000149011612.
             // /D [[3 2] 1] gives the pattern and the phase. The /BM array skips the unknown /Foo
             // and takes /Screen, mode 2.
             EXPECT_EQ(st.lineWidth(), 0.10000000149011612);
             EXPECT_EQ(st.lineCapStyle(), 1);
             EXPECT_EQ(st.lineJoinStyle(), 2);
             EXPECT_EQ(st.lineMiterLimit(), 3);
             EXPECT_EQ(st.lineDashPattern(), (std::vector<double>{3, 2}));
             EXPECT_EQ(st.lineDashPhase(), 1);
             EXPECT_EQ(st.strokeAlpha(), static_cast<double>(0.3f));
             EXPECT_TRUE(st.fillOverprint() && st.strokeOverprint() && st.strokeAdjust());
             EXPECT_EQ(st.blendMode(), 2);
         }},
        {"a name the collection does not hold, or a non-dictionary entry, changes nothing",
         "/GS9 gs /GS1 gs",
         "<< /ExtGState << /GS1 5 >> >>",
         {},
         [](const Result& r) { EXPECT_EQ(r.top().lineWidth(), 1.0); }},
        {"names that are not UTF-8 resolve by their bytes",
         "/GS#E9 gs",
         "<< /ExtGState << /GS#E9 << /LW 4 >> >> >>",
         {},
         [](const Result& r) { EXPECT_EQ(r.top().lineWidth(), 4.0); }},
    });
}

// A lone unknown name, or a non-name such as an integer, gives no mode. In an array the first
// known name wins. An array of only unknown names, or an empty one, gives 0. A non-name entry met
// before any known name gives no mode at all.
TEST(QVPDFExtGState, BlendModes) {
    struct Case {
        platform::PdfObject object;
        std::optional<int32_t> mode;
    };
    auto doc = platform::PdfDocument::openFromMemory(
        [] {
            fixtures::PdfBuilder b;
            fixtures::PageSpec spec;
            // The arrays are stored under the page's /Resources only to obtain parsed objects for
            // parseBlendMode; they act as no resources.
            spec.resources = "<< /A [/Foo /Screen /Multiply] /B [/Foo] /C [/Foo 5 /Screen] /D [] "
                             "/E /HardLight >>";
            b.addPage(spec);
            return b.build();
        }(),
        "bm");
    // get on the page dictionary returns the direct /Resources dictionary built above, from which
    // each array is taken.
    platform::PdfObject res = doc->page(1)->dictionary().get("Resources");
    const Case cases[] = {
        {platform::PdfObject::makeName("Multiply"), 1},
        {platform::PdfObject::makeName("Foo"), {}},
        {res.get("A"), 2},
        {res.get("B"), 0},
        {res.get("C"), {}},
        {res.get("D"), 0},
        {res.get("E"), 8},
        {platform::PdfObject::makeInteger(1), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVPDFExtGState::parseBlendMode(c.object), c.mode);
}

namespace {

// Page resources naming each form of `forms` (name, dictionary source
// without /Subtype, content) under /XObject, plus `extra` entries.
std::function<std::string(fixtures::PdfBuilder&)>
formResources(std::vector<std::array<std::string, 3>> forms, std::string extra = "") {
    // Each form gets /BBox [0 0 100 100] with its dictionary source after it, and the forms are
    // named in the order given.
    return [forms, extra](fixtures::PdfBuilder& b) {
        std::string xobjects;
        for (const auto& [name, dict, content] : forms)
            xobjects +=
                " /" + name + " " +
                b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] " + dict + " >>",
                            content);
        // The extra text lands inside the resource dictionary, next to /XObject, for tests that
        // also need /ExtGState.
        return "<< /XObject <<" + xobjects + " >> " + extra + " >>";
    };
}

} // namespace

TEST(QVPDFConentParser, FormsRunInPlace) {
    {
        SCOPED_TRACE("Matrix applies on top of the invoking CTM, which comes back after Do");
        // Under the identity, the form's path reports the form's own matrix as its CTM. The page's
        // path after Do is back at identity, because the invoking state returns once the form
        // ends.
        Result r = run("/Fm1 Do 0 0 m 1 1 l S",
                       formResources({{"Fm1", "/Matrix [0.5 0 0 0.5 100 100]", "0 0 m 1 1 l S"}}));
        EXPECT_EQ(r.events,
                  (Events{"path S M0,0 L1,1 ctm [0.5 0 0 0.5 100 100]", "path S M0,0 L1,1" + kId}));
    }
    {
        SCOPED_TRACE("nested forms with their own resources");
        // The inner form translates by 10, the outer scales by 3 and the page by 2. That gives a
        // total scale of 6 and tx = 10 × 3 × 2 = 60.
        Result r = run("2 0 0 2 0 0 cm /Fm1 Do", [](fixtures::PdfBuilder& b) {
            std::string inner = b.addStream(
                "<< /Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 10 0] >>", "0 0 m 1 1 l S");
            std::string outer = b.addStream(
                "<< /Subtype /Form /BBox [0 0 1 1] /Matrix [3 0 0 3 0 0] /Resources << /XObject "
                "<< /In " +
                    inner + " >> >> >>",
                "/In Do");
            return "<< /XObject << /Fm1 " + outer + " >> >>";
        });
        // In x Outer x page: translate 10, then scale 3, then scale 2.
        EXPECT_EQ(r.events, (Events{"path S M0,0 L1,1 ctm [6 0 0 6 60 0]"}));
    }
    {
        SCOPED_TRACE("a form that invokes itself is cut at the first repeat");
        Result r =
            run("/Fm1 Do 0 0 m 2 2 l S", formResources({{"Fm1", "", "0 0 m 1 1 l S /Fm1 Do"}}));
        // Fm1 draws once and its inner /Fm1 Do is skipped. The page then draws its own path, and
        // the state stack is back to its single base entry.
        EXPECT_EQ(r.events, (Events{"path S M0,0 L1,1" + kId, "path S M0,0 L2,2" + kId}));
        EXPECT_EQ(r.stack->depth(), 1u);
    }
    {
        SCOPED_TRACE("two forms that invoke each other run once each");
        // A runs and calls B, and B's call back to A is cut, so each form draws once.
        Result r = run("/A Do", formResources({{"A", "", "0 0 m 1 1 l S /B Do"},
                                               {"B", "", "0 0 m 2 2 l S /A Do"}}));
        EXPECT_EQ(r.events, (Events{"path S M0,0 L1,1" + kId, "path S M0,0 L2,2" + kId}));
    }
    {
        SCOPED_TRACE("at most 21 levels of forms below the page");
        // Thirty forms each invoke the next. Twenty-one reports mean F0 to F20 drew, and the
        // invocation one level deeper is refused.
        std::vector<std::array<std::string, 3>> chain;
        for (int i = 0; i < 30; ++i)
            chain.push_back(
                {"F" + std::to_string(i), "", "0 0 m 1 1 l S /F" + std::to_string(i + 1) + " Do"});
        Result r = run("/F0 Do", formResources(chain));
        EXPECT_EQ(r.events.size(), 21u);
    }
    {
        SCOPED_TRACE("a form without resources resolves names in the invoking stream's");
        harness::Recorder rec;
        std::vector<double> widths;
        // Result only keeps the final state, so the line width is sampled at each report.
        rec.onReport = [&](QVPDFConentParser& p) {
            widths.push_back(p.currentRenderingState()->lineWidth());
        };
        run("/Fm1 Do 0 0 m 1 1 l S",
            formResources({{"Fm1", "", "/GS0 gs 0 0 m 1 1 l S"}},
                          "/ExtGState << /GS0 << /LW 5 >> >>"),
            nullptr, &rec);
        // The form has no resources, so /GS0 is found in the page's and sets width 5 for the
        // form's path. After Do the page's path is back at width 1.
        EXPECT_EQ(widths, (std::vector<double>{5, 1}));
    }
    {
        SCOPED_TRACE("a form's own saves and restores stay inside it");
        harness::Recorder rec;
        std::vector<double> widths;
        rec.onReport = [&](QVPDFConentParser& p) {
            widths.push_back(p.currentRenderingState()->lineWidth());
        };
        // Fm1's three Q operators cannot pop the page's q, so its path keeps width 7. Fm2's
        // unmatched q q and 9 w end with it, so the page's next path is still 7. The page's own Q
        // then restores width 1 at depth 1.
        Result r = run("q 7 w /Fm1 Do 0 0 m 1 1 l S /Fm2 Do 0 0 m 1 1 l S Q",
                       formResources({{"Fm1", "", "Q Q Q 0 0 m 1 1 l S"}, {"Fm2", "", "q q 9 w"}}),
                       nullptr, &rec);
        EXPECT_EQ(widths, (std::vector<double>{7, 7, 7}));
        EXPECT_EQ(r.stack->depth(), 1u);
        EXPECT_EQ(r.top().lineWidth(), 1);
    }
    {
        SCOPED_TRACE("images are reported; unknown names and other subtypes draw nothing");
        // /Nope has no entry, /Ps is a PostScript XObject, and (x) is not a name, so none of them
        // reports. /Im1 and the inline image give one "image" each.
        Result r = run("/Im1 Do /Nope Do /Ps Do (x) Do BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI",
                       [](fixtures::PdfBuilder& b) {
                           std::string im = b.addStream(
                               "<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray >>",
                               std::string(1, '\x80'));
                           std::string ps = b.addStream("<< /Subtype /PS >>", "");
                           return "<< /XObject << /Im1 " + im + " /Ps " + ps + " >> >>";
                       });
        EXPECT_EQ(r.events, (Events{"image", "image"}));
    }
}

// An XObject name a form's own resources lack is looked up in the resources
// of the streams it was invoked from, innermost first, as viewers resolve it:
// a form or picture named only on the page is drawn, with its own object.
TEST(QVPDFConentParser, NamesAFormLacksAreLookedUpInTheStreamsThatInvokedIt) {
    // Builds a form with an explicit /Resources entry, so the tests control exactly which names
    // the form itself holds.
    auto form = [](fixtures::PdfBuilder& b, const std::string& resources,
                   const std::string& content) {
        return b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources " +
                               resources + " >>",
                           content);
    };
    // A one-pixel 8-bit gray image, enough to produce an "image" report.
    auto image = [](fixtures::PdfBuilder& b) {
        return b.addStream("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                           "/ColorSpace /DeviceGray >>",
                           std::string(1, '\x80'));
    };
    // Each level has a resource dictionary holding only an empty /ExtGState, so every /F<n> lookup
    // falls back to the page. The nesting limit still stops the chain at 21.
    std::vector<std::array<std::string, 3>> chain;
    for (int i = 0; i < 30; ++i)
        chain.push_back({"F" + std::to_string(i), "/Resources << /ExtGState << >> >>",
                         "0 0 m 1 1 l S /F" + std::to_string(i + 1) + " Do"});
    struct NameCase {
        const char* name;
        std::string content;
        std::function<std::string(fixtures::PdfBuilder&)> resources;
        Events expected;
    };
    const NameCase cases[] = {
        {"a form and a picture named only on the page, invoked from a form",
         "/Fx1 Do",
         [&](fixtures::PdfBuilder& b) {
             // Fx1's resources lack /Fx2, and Fx2's lack both images. All three are found on the
             // page, and each image is drawn with its own object.
             return "<< /XObject << /Fx1 " +
                    form(b, "<< /ExtGState << >> >>", "0 0 m 1 1 l S /Fx2 Do") + " /Fx2 " +
                    form(b, "<< >>", "0 0 m 2 2 l S /Im1 Do /Im2 Do") + " /Im1 " + image(b) +
                    " /Im2 " + image(b) + " >> >>";
         },
         {"path S M0,0 L1,1" + kId, "path S M0,0 L2,2" + kId, "image", "image"}},
        {"the innermost stream that names it decides",
         "/Fx1 Do",
         [&](fixtures::PdfBuilder& b) {
             // /Fx2 and one /X live in Fx1's resources, another /X on the page. inner lacks /X,
             // and Fx1 is the nearest invoker that names it, so the path from 0 0 to 3 3 is drawn,
             // not the page's 4 4.
             std::string inner = form(b, "<< >>", "/X Do");
             return "<< /XObject << /Fx1 " +
                    form(b,
                         "<< /XObject << /Fx2 " + inner + " /X " +
                             form(b, "<< >>", "0 0 m 3 3 l S") + " >> >>",
                         "/Fx2 Do") +
                    " /X " + form(b, "<< >>", "0 0 m 4 4 l S") + " >> >>";
         },
         {"path S M0,0 L3,3" + kId}},
        {"a name found nowhere is skipped",
         "/Fx1 Do /Nope Do 0 0 m 2 2 l S",
         [&](fixtures::PdfBuilder& b) {
             return "<< /XObject << /Fx1 " + form(b, "<< >>", "/Nope Do 0 0 m 1 1 l S") + " >> >>";
         },
         {"path S M0,0 L1,1" + kId, "path S M0,0 L2,2" + kId}},
        {"a form that invokes itself through the page's name is cut at the first repeat",
         "/Fx1 Do",
         [&](fixtures::PdfBuilder& b) {
             return "<< /XObject << /Fx1 " + form(b, "<< >>", "0 0 m 1 1 l S /Fx1 Do") + " >> >>";
         },
         {"path S M0,0 L1,1" + kId}},
        {"forms with resources of their own nest at most 21 levels", "/F0 Do", formResources(chain),
         Events(21, "path S M0,0 L1,1" + kId)},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(c.content, c.resources);
        EXPECT_EQ(r.events, c.expected);
        EXPECT_EQ(r.stack->depth(), 1u);
    }
}

// Fonts resolve as XObjects do: a font the form's resources lack comes from
// the page (Courier's 600-unit "i", not the Helvetica chosen before it). An
// entry of the form's that is no dictionary is lacking too; a dictionary that
// gives no font keeps the font chosen before it (Helvetica's 222-unit "i").
TEST(QVPDFConentParser, FontNamesAFormLacksAreLookedUpInTheStreamsThatInvokedIt) {
    // Courier's "i" is 600/1000 × 10 × 2 = 12, Helvetica's is 222/1000 × 10 × 2 = 4.44. The form's
    // /F3 (a number) and /F4 (an array) count as absent and fall through to the page's Courier.
    // /F5 is a dictionary without /Subtype, so Helvetica from /F1 stays. /F9 is found nowhere, so
    // the page's Courier from /F2 stays.
    const struct {
        const char* name;
        const char* form;
        const char* advance;
    } cases[] = {
        {"a name the form lacks", "/F1 10 Tf /F2 10 Tf", "12"},
        {"the form's entry is a number", "/F1 10 Tf /F3 10 Tf", "12"},
        {"the form's entry refers to an array", "/F1 10 Tf /F4 10 Tf", "12"},
        {"the form's dictionary has no /Subtype", "/F1 10 Tf /F5 10 Tf", "4.44"},
        {"a name found nowhere keeps the font", "/F2 10 Tf /F9 10 Tf", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run("/Fx1 Do", [&](fixtures::PdfBuilder& b) {
            const std::string helvetica = b.addStandardFont("Helvetica");
            const std::string courier = b.addStandardFont("Courier");
            const std::string array = b.addObject("[1 2 3]");
            const std::string noSubtype = b.addObject("<< /Type /Font /BaseFont /Courier >>");
            // The form's own /Font holds Helvetica under F1 and the three defective entries. The
            // page holds Courier under F2 to F5, and F9 appears nowhere.
            const std::string fx = b.addStream(
                "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << "
                "/F1 " +
                    helvetica + " /F3 7 /F4 " + array + " /F5 " + noSubtype + " >> >> >>",
                std::string("BT ") + c.form + " 0 0 Td (ii) Tj ET");
            return "<< /Font << /F2 " + courier + " /F3 " + courier + " /F4 " + courier +
                   " /F5 " + courier + " >> /XObject << /Fx1 " + fx + " >> >>";
        });
        // Each text report is cut before " tm " so only the string and its advance are compared.
        std::vector<std::string> advances;
        for (const std::string& e : r.events)
            if (e.rfind("text ", 0) == 0)
                advances.push_back(e.substr(0, e.find(" tm ")));
        EXPECT_EQ(advances, (std::vector<std::string>{std::string("text ii adv ") + c.advance +
                                                      ",0"}));
    }
}

// Content on a layer the default configuration turns off is not reported,
// as a viewer neither shows nor prints it; its operators still change the
// state (the text position, the CTM) as they do for a viewer.
TEST(QVPDFConentParser, ContentOnALayerThatIsOffIsNotReported) {
    auto font = [](QVPDFRenderState& st) {
        st.setFont(testFont());
        st.setFontSize(10); // 5 units a glyph
    };
    // Two groups are made, and the default configuration's /OFF list holds only the first. The
    // resources name both under /Properties and provide images and forms with and without /OC.
    auto layers = [](fixtures::PdfBuilder& b) {
        const std::string off = b.addObject("<< /Type /OCG /Name (Off) >>");
        const std::string on = b.addObject("<< /Type /OCG /Name (On) >>");
        b.setCatalogEntry("OCProperties",
                          "<< /OCGs [" + off + " " + on + "] /D << /OFF [" + off + "] >> >>");
        const std::string image = "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                  "/ColorSpace /DeviceGray";
        const std::string im = b.addStream("<< " + image + " >>", std::string(1, '\x80'));
        const std::string imOff =
            b.addStream("<< " + image + " /OC " + off + " >>", std::string(1, '\x80'));
        const std::string form = "/Subtype /Form /BBox [0 0 100 100]";
        const std::string fmOff =
            b.addStream("<< " + form + " /OC " + off + " >>", "0 0 m 1 1 l S");
        // A form that opens a span on the layer that is off and leaves it open.
        const std::string fmOpen = b.addStream("<< " + form + " >>", "/OC /Off BDC 0 0 m 2 2 l S");
        const std::string fm = b.addStream("<< " + form + " >>", "0 0 m 3 3 l S");
        // A membership whose expression is itself ten times over: undecidable.
        const std::string self = b.reserveObject();
        // The /VE expression refers to this same array ten times over, so evaluating it never
        // reaches a leaf. The cases expect such a span to show.
        b.setObject(self, "[/And " + self + " " + self + " " + self + " " + self + " " + self +
                              " " + self + " " + self + " " + self + " " + self + " " + self + "]");
        const std::string loop = b.addObject("<< /Type /OCMD /VE " + self + " >>");
        return "<< /Properties << /Off " + off + " /On " + on + " /Loop " + loop +
               " >> /XObject << /Im " + im + " /ImOff " + imOff + " /FmOff " + fmOff + " /FmOpen " +
               fmOpen + " /Fm " + fm + " >> >>";
    };
    // Builds the report of a one-glyph string at x on the baseline under identity matrices, with
    // the 5 pt advance of the default glyph.
    auto text = [](const std::string& t, double x) {
        return "text " + t + " adv 5,0 tm [1 0 0 1 " + harness::num(x) + " 0]" + kId;
    };
    // In the first case the hidden b still advances 5, so c is at 10 and d at 15. In the second,
    // b, c and d all sit inside the off span, whatever spans nest within it, so only e is
    // reported, at 15. The path case keeps the CTM set inside the off span. An /OC naming a
    // /Properties entry that does not exist, or an inline group no configuration lists, is shown.
    const struct {
        const char* name;
        std::string content;
        Events expected;
    } cases[] = {
        {"text: hidden glyphs keep their room",
         "BT (a) Tj /OC /Off BDC (b) Tj EMC (c) Tj /OC /On BDC (d) Tj EMC ET",
         {text("a", 0), text("c", 10), text("d", 15)}},
        {"nested spans, and a span that is no layer inside one that is off",
         "BT /OC /Off BDC /Span <</ActualText (x)>> BDC (b) Tj EMC /P BMC (c) Tj EMC "
         "/OC /On BDC (d) Tj EMC EMC (e) Tj ET",
         {text("e", 15)}},
        {"paths: not reported, but the state changes stay",
         "/OC /Off BDC 2 0 0 2 0 0 cm 0 0 m 1 1 l S EMC 0 0 m 1 1 l S",
         {"path S M0,0 L1,1 ctm [2 0 0 2 0 0]"}},
        {"images and forms, in the span or on the layer themselves",
         "/OC /Off BDC /Im Do /Fm Do BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI EMC /ImOff Do "
         "/FmOff Do /Im Do /Fm Do",
         {"image", "path S M0,0 L3,3" + kId}},
        {"a span a form leaves open ends with the form",
         "/FmOpen Do /Fm Do",
         {"path S M0,0 L3,3" + kId}},
        {"a span that names no properties, or a group no configuration lists, shows",
         "BT /OC /Nope BDC (a) Tj EMC /OC <</Type /OCG /Name (New)>> BDC (b) Tj EMC ET",
         {text("a", 0), text("b", 5)}},
        {"a span whose layer cannot be decided shows",
         "BT /OC /Loop BDC (a) Tj EMC /OC /Loop BDC (b) Tj EMC ET",
         {text("a", 0), text("b", 5)}},
    };
    // Every case runs with the same layer resources and the 10-point test font.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.content, layers, font).events, c.expected);
    }
}

TEST(QVPDFConentParser, FormsThatFanOutStayBounded) {
    // Each of 24 levels invokes the next one twice: 2^24 runs without a bound.
    // The page's form invocations run out long before and fail the page.
    std::vector<std::array<std::string, 3>> levels;
    // Each level invokes the next twice, so without a limit the form runs would grow as 2^24.
    for (int i = 0; i < 24; ++i) {
        std::string next = "/L" + std::to_string(i + 1) + " Do ";
        levels.push_back({"L" + std::to_string(i), "", "0 0 m 1 1 l S " + next + next});
    }
    harness::Recorder rec;
    try {
        // The run is expected to throw before the page ends; reaching ADD_FAILURE means the budget
        // never tripped.
        run("/L0 Do 5 5 m 6 6 l S", formResources(levels), nullptr, &rec);
        ADD_FAILURE() << "the page ran to its end";
    } catch (const platform::PdfBudgetExceeded& e) {
        // The message states the limit the page ran into: 100000 form invocations.
        EXPECT_STREQ(e.what(), "The page invokes forms more than 100000 times.");
    }
    // Reports made before the throw stay recorded. There must be some, and fewer than 2^20, far
    // below what the unbounded fan-out would produce.
    ASSERT_FALSE(rec.events.empty());
    EXPECT_LT(rec.events.size(), 1u << 20);
}

TEST(QVPDFConentParser, ResourcesAreInheritedFromAnyAncestor) {
    // A page tree of two levels above the page, resources on the root only.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /ExtGState << /GS0 << /LW 6 >> >> "
        "/XObject << /Fm1 6 0 R >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
        "<< /Length 26 >>\nstream\n/GS0 gs /Fm1 Do 0 0 m S\nendstream",
        "<< /Subtype /Form /BBox [0 0 1 1] /Length 11 >>\nstream\n0 0 m 1 1 l S\nendstream",
    };
    // The PDF is written by hand so the page tree has two /Pages levels. Objects are numbered from
    // 1 in vector order, and each object's byte offset is taken before it is written.
    std::ostringstream pdf;
    pdf << "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<size_t>(pdf.tellp()));
        pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    size_t xref = static_cast<size_t>(pdf.tellp());
    // The xref has free entry 0 and then one line per object with its offset padded to ten digits;
    // the trailer's /Size counts entry 0 too.
    pdf << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        std::string n = std::to_string(off);
        pdf << std::string(10 - n.size(), '0') << n << " 00000 n \n";
    }
    pdf << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
    auto doc = platform::PdfDocument::openFromMemory(pdf.str(), "tree");
    ASSERT_TRUE(doc);
    auto page = doc->page(1);
    ASSERT_TRUE(page);
    // The test supplies its own stack so it can read the final state after the run.
    auto stack = std::make_shared<RenderingStateStack>();
    harness::Recorder rec;
    QVPDFConentParser parser(page->dictionary(), std::make_shared<platform::PdfContentStream>(
                                                     page->documentImpl(), page->contentData()));
    parser.setDelegate(&rec);
    parser.setRenderingStateStack(stack);
    parser.startParser();
    // Width 6 comes from /GS0 on the root /Pages, two levels above the page, and /Fm1 is resolved
    // there as well.
    EXPECT_EQ(stack->topRenderingState()->lineWidth(), 6);
    // "0 0 m S" has a single point and still reports a path, after the form's path.
    EXPECT_EQ(rec.events, (Events{"path S M0,0 L1,1" + kId, "path S M0,0" + kId}));
}

TEST(QVPDFConentParser, TextShowing) {
    auto withFont = [](double size, std::map<unsigned char, float> widths = {}) {
        return [size, widths](QVPDFRenderState& st) {
            st.setFont(testFont(widths));
            st.setFontSize(size);
        };
    };
    struct TextCase {
        const char* name;
        std::string content;
        std::function<void(QVPDFRenderState&)> setUp;
        Events expected;
        std::function<void(const Result&)> check;
    };
    // Spacings: the blank is 2.5 + 1 + 3 = 6.5 and the A is 5 + 1 = 6; 50 Tz halves 12.5 to 6.25.
    // In the TJ case, -500 at size 12 moves 6, so C starts at 12 + 6 = 18. At size -12, A moves -6
    // and the adjustment moves +6, so C is back at 0. In the quote case, \" sets Tw 0.25 and Tc
    // 0.125, so b advances 0.5 + 0.125.
    const std::vector<TextCase> cases = {
        {"spacings and scaling",
         "BT 1 Tc 3 Tw 50 Tz ( A) Tj ET",
         withFont(10, {{' ', 0.25f}, {'A', 0.5f}}),
         {"text  A adv 6.25,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"the report sees the string's start, the matrix moves after",
         "BT 100 700 Td (Hi) Tj ET",
         withFont(12, {{'H', 0.75f}, {'i', 0.25f}}),
         {"text Hi adv 12,0 tm [1 0 0 1 100 700]" + kId},
         [](const Result& r) {
             // H is 0.75 × 12 and i is 0.25 × 12, 12 in all. The text matrix ends at x 112, while
             // the line matrix stays at the line's start.
             EXPECT_EQ(r.top().textMatrix(), AffineTransform::makeTranslation(112, 700));
             EXPECT_EQ(r.top().lineMatrix(), AffineTransform::makeTranslation(100, 700));
         }},
        {"TJ adjustments move by the absolute font size",
         "BT [(AB) -500 (C)] TJ ET",
         withFont(12),
         {"text AB adv 12,0 tm [1 0 0 1 0 0]" + kId, "text C adv 6,0 tm [1 0 0 1 18 0]" + kId},
         nullptr},
        {"TJ with a negative font size",
         "BT [(A) -500 (C)] TJ ET",
         withFont(-12),
         {"text A adv -6,0 tm [1 0 0 1 0 0]" + kId, "text C adv -6,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"without a font nothing shows and a TJ number ends the array",
         "BT (x) Tj [(AB) 250 (C)] TJ ET",
         nullptr,
         {},
         nullptr},
        {"T* moves down by the leading",
         "14 TL BT T* (x) Tj ET",
         withFont(1),
         {"text x adv 0.5,0 tm [1 0 0 1 0 -14]" + kId},
         nullptr},
        {"' and \" move to the next line; \" sets the spacings first",
         "10 TL BT (a) ' 0.25 0.125 (b) \" ET",
         withFont(1),
         {"text a adv 0.5,0 tm [1 0 0 1 0 -10]" + kId,
          "text b adv 0.625,0 tm [1 0 0 1 0 -20]" + kId},
         [](const Result& r) {
             // \" takes word spacing first and character spacing second, so each ends up in its
             // own state field.
             EXPECT_EQ(r.top().wordSpacing(), 0.25);
             EXPECT_EQ(r.top().characterSpacing(), 0.125);
         }},
        {"Tf with an unknown name keeps the font and size",
         "/F9 12 Tf BT (x) Tj ET",
         withFont(10),
         {"text x adv 5,0 tm [1 0 0 1 0 0]" + kId},
         [](const Result& r) { EXPECT_EQ(r.top().fontSize(), 10); }},
        {"a tab and a no-break space are spaces; only code 32 takes the word spacing",
         "3 Tw BT (\004\005 ) Tj ET",
         withFont(10),
         {"text     adv 18,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"a decoded hyphen sequence is one U+2010; a surrogate pair stays one character",
         "BT (\001\002) Tj ET",
         withFont(1),
         {"text \xE2\x80\x90\xF0\x9F\x98\x80 adv 1,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"characters without text still advance; a string of only such is shown empty",
         "BT (\003) Tj (\003A) Tj ET",
         withFont(1),
         {"text  adv 0.5,0 tm [1 0 0 1 0 0]" + kId, "text  A adv 1,0 tm [1 0 0 1 0.5 0]" + kId},
         nullptr},
        {"blanks wider than 0.8 em cut a string into pieces, each at its own place",
         "BT (200   100) Tj ET",
         withFont(10),
         {"text 200 adv 15,0 tm [1 0 0 1 0 0]" + kId, "text 100 adv 15,0 tm [1 0 0 1 30 0]" + kId},
         [](const Result& r) {
             // Three blanks are 15 pt, 1.5 em, more than 0.8 em, so the pieces start at 0 and at
             // 15 + 15 = 30. The matrix moves past all nine glyphs: 45.
             EXPECT_EQ(r.top().textMatrix(), AffineTransform::makeTranslation(45, 0));
         }},
        {"word spacing counts: a stretched gap cuts, a narrower one does not",
         "BT 5 Tw (a b) Tj 2 Tw (a b) Tj ET",
         withFont(10),
         {"text a adv 5,0 tm [1 0 0 1 0 0]" + kId, "text b adv 5,0 tm [1 0 0 1 15 0]" + kId,
          "text a b adv 17,0 tm [1 0 0 1 20 0]" + kId},
         nullptr},
        {"glyphs spread by character spacing are pieces of their own",
         "BT 10 Tc (02) Tj ET",
         withFont(10),
         {"text 0 adv 5,0 tm [1 0 0 1 0 0]" + kId, "text 2 adv 5,0 tm [1 0 0 1 15 0]" + kId},
         [](const Result& r) {
             // 10 Tc after the 0 puts the 2 at 15. The matrix ends at 2 × (5 + 10) = 30, spacing
             // included.
             EXPECT_EQ(r.top().textMatrix(), AffineTransform::makeTranslation(30, 0));
         }},
        {"leader dots spread by character spacing read with a blank between each two",
         "BT 1.5 Tc (a...) Tj 0.5 Tc (...) Tj ET",
         withFont(10),
         {"text a. . . adv 26,0 tm [1 0 0 1 0 0]" + kId,
          "text ... adv 16.5,0 tm [1 0 0 1 26 0]" + kId},
         nullptr},
        {"glyphs that give no text leave one blank, and the string stays one piece",
         "BT (a\003\003b) Tj (c\003) Tj ET",
         withFont(10),
         {"text a b adv 20,0 tm [1 0 0 1 0 0]" + kId, "text c  adv 10,0 tm [1 0 0 1 20 0]" + kId},
         nullptr},
        {"a glyph without text narrower than a tenth of an em leaves no gap",
         "BT (a\003b) Tj ET",
         withFont(10, {{3, 0.05f}}),
         {"text ab adv 10.5,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"wide padding before and after the text is left out; narrow blanks stay",
         "BT (   7  ) Tj ( x ) Tj ET",
         withFont(10),
         {"text 7 adv 5,0 tm [1 0 0 1 15 0]" + kId, "text  x  adv 15,0 tm [1 0 0 1 30 0]" + kId},
         nullptr},
        {"a bar of no advance and the arrow after it read as the one sign they draw",
         "BT (\006\007) Tj (\006\010) Tj ET",
         withFont(10, {{6, 0.0f}, {7, 1.0f}, {8, 1.5f}}),
         {"text \u21A6 adv 10,0 tm [1 0 0 1 0 0]" + kId,
          "text \u27FC adv 15,0 tm [1 0 0 1 10 0]" + kId},
         nullptr},
        {"a \"maps to\" of its own width is a sign of its own",
         "BT (\006\007) Tj ET",
         withFont(10, {{7, 1.0f}}),
         {"text \u21A6\u2192 adv 15,0 tm [1 0 0 1 0 0]" + kId},
         nullptr},
        {"Tm sets both matrices under the CTM; hostile matrices change nothing",
         "2 0 0 2 0 0 cm BT 1 0 0 1 5 6 Tm 1 0 0 1 1e300 0 Tm (x) Tj ET",
         withFont(1),
         {"text x adv 0.5,0 tm [1 0 0 1 5 6] ctm [2 0 0 2 0 0]"},
         nullptr},
    };
    // With 5 Tw the blank is 10 pt, one em, and cuts; with 2 Tw it is 7 pt, under 0.8 em, giving
    // one piece of 17 at 20. The leader dots are 4 × 6.5 = 26, then 3 × 5.5 = 16.5. A no-text
    // glyph of 0.05 em is 0.5 pt, under a tenth of an em, so a and b join at 10.5. The leading 15
    // pt of blanks is dropped, so 7 starts at 15, and " x " starts at 30, after six glyphs.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // setUp installs the font, and nullptr leaves the state without one; that is the no-font
        // case.
        Result r = run(c.content, nullptr, c.setUp);
        EXPECT_EQ(r.events, c.expected);
        if (c.check)
            c.check(r);
    }
}

// A character spacing well beyond the letter-spacing of the line a string of
// one or two glyphs continues is a word gap after each glyph: the string is
// cut after each, and its last glyph ends at its own advance. Glyphs 5 pt
// wide (10 pt, half an em); the touching gap is 1.25 pt there.
TEST(QVPDFConentParser, CharacterSpacingThatOpensWordGaps) {
    // In case one, abc spans 15. With 3 Tc, d starts at 15 and reports 5, e starts at 15 + 5 + 3 =
    // 23, and fg at 31, so a cut piece's advance leaves out its trailing spacing. A letter-spaced
    // string keeps it: de at 3 Tc as a line's first string reports 2 × 8 = 16. With 1 Tc, under
    // the 1.25 pt touching gap, de stays whole at 12.
    const std::vector<std::pair<const char*, std::pair<std::string, Events>>> cases = {
        {"two glyphs after an unspaced string: each its own piece, no spacing after the last",
         {"BT (abc) Tj 3 Tc (de) Tj 0 Tc (fg) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 5,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23 0]" + kId, "text fg adv 10,0 tm [1 0 0 1 31 0]" + kId}}},
        {"one glyph per string: the spacing after a word's last glyph is left out of it",
         {"BT 0.2 Tc (a) Tj (b) Tj 3 Tc (c) Tj 0.1 Tc (d) Tj ET",
          {"text a adv 5.2,0 tm [1 0 0 1 0 0]" + kId, "text b adv 5.2,0 tm [1 0 0 1 5.2 0]" + kId,
           "text c adv 5,0 tm [1 0 0 1 10.4 0]" + kId,
           "text d adv 5.1,0 tm [1 0 0 1 18.4 0]" + kId}}},
        {"a line's first string sets its letter-spacing",
         {"BT 3 Tc (de) Tj (fg) Tj ET",
          {"text de adv 16,0 tm [1 0 0 1 0 0]" + kId, "text fg adv 16,0 tm [1 0 0 1 16 0]" + kId}}},
        {"three glyphs set with one spacing that end a line are letter-spaced",
         {"BT (abc) Tj 3 Tc (def) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text def adv 24,0 tm [1 0 0 1 15 0]" + kId}}},
        // Three glyphs or more amid a line: the string after them decides.
        {"three glyphs, the next string going on from their last glyph: word gaps",
         {"BT (abc) Tj 3 Tc (def) Tj 36 0 Td (ghij) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 5,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23 0]" + kId, "text f adv 5,0 tm [1 0 0 1 31 0]" + kId,
           "text ghij adv 32,0 tm [1 0 0 1 36 0]" + kId}}},
        {"four glyphs, the next string back at the line's letter-spacing: word gaps",
         {"BT (abc) Tj 3 Tc (defg) Tj 0 Tc (hi) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 5,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23 0]" + kId, "text f adv 5,0 tm [1 0 0 1 31 0]" + kId,
           "text g adv 5,0 tm [1 0 0 1 39 0]" + kId,
           "text hi adv 10,0 tm [1 0 0 1 47 0]" + kId}}},
        {"three glyphs whose spacing the next string keeps, from where it ends: tracking",
         {"BT (abc) Tj 3 Tc (def) Tj (gh) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text def adv 24,0 tm [1 0 0 1 15 0]" + kId,
           "text gh adv 16,0 tm [1 0 0 1 39 0]" + kId}}},
        {"a spacing under the touching gap opens none",
         {"BT (abc) Tj 1 Tc (de) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text de adv 12,0 tm [1 0 0 1 15 0]" + kId}}},
        {"a string on the next line starts a line of its own",
         {"BT (abc) Tj 0 -20 Td 3 Tc (de) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text de adv 16,0 tm [1 0 0 1 0 -20]" + kId}}},
        {"TJ adjustments that take the spacing back show a word gap, even at a line's start",
         {"BT 3 Tc [(de) 300 (f)] TJ ET",
          {"text d adv 5,0 tm [1 0 0 1 0 0]" + kId, "text e adv 5,0 tm [1 0 0 1 8 0]" + kId,
           "text f adv 5,0 tm [1 0 0 1 13 0]" + kId}}},
        {"a word kerned in pieces, every gap about as wide, is letter-spaced",
         {"BT (abc) Tj 3 Tc [(de) 30 (f)] TJ ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text de adv 16,0 tm [1 0 0 1 15 0]" + kId,
           "text f adv 8,0 tm [1 0 0 1 30.7 0]" + kId}}},
        {"leader dots stay one piece, a blank between each two",
         {"BT (abc) Tj 3 Tc (..) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text . . adv 13,0 tm [1 0 0 1 15 0]" + kId}}},
        {"the next line of a paragraph whose spacing opened word gaps: its first string is cut",
         {"BT 0.25 Tc (abc) Tj 3 Tc (de) Tj 0 Tc (fg) Tj 0 -12 Td 3 Tc (hi) Tj 0 Tc (jk) Tj ET",
          {"text abc adv 15.75,0 tm [1 0 0 1 0 0]" + kId,
           "text d adv 5,0 tm [1 0 0 1 15.75 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23.75 0]" + kId,
           "text fg adv 10,0 tm [1 0 0 1 31.75 0]" + kId,
           "text h adv 5,0 tm [1 0 0 1 0 -12]" + kId, "text i adv 5,0 tm [1 0 0 1 8 -12]" + kId,
           "text jk adv 10,0 tm [1 0 0 1 16 -12]" + kId}}},
        {"a line whose start was not followed hands nothing on",
         {"BT (abc) Tj 3 Tc (de) Tj 0 -12 Td (hi) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 5,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23 0]" + kId,
           "text hi adv 16,0 tm [1 0 0 1 0 -12]" + kId}}},
        {"a line under one without word gaps sets its own letter-spacing",
         {"BT 0.1 Tc (abc) Tj 0 -12 Td 3 Tc (hi) Tj ( jk) Tj ET",
          {"text abc adv 15.3,0 tm [1 0 0 1 0 0]" + kId,
           "text hi adv 16,0 tm [1 0 0 1 0 -12]" + kId,
           "text  jk adv 24,0 tm [1 0 0 1 16 -12]" + kId}}},
        {"a heading further below, centred, or scaled otherwise than such a paragraph is not cut",
         {"BT 0.25 Tc (abc) Tj 3 Tc (de) Tj 0 -30 Td (hi) Tj "
          "0 -24 Td 0.25 Tc (abc) Tj 3 Tc (de) Tj 20 -12 Td (jk) Tj "
          "-20 -24 Td 0.25 Tc (abc) Tj 3 Tc (de) Tj 0 -12 Td 200 Tz (lm) Tj ET",
          {"text abc adv 15.75,0 tm [1 0 0 1 0 0]" + kId,
           "text d adv 5,0 tm [1 0 0 1 15.75 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23.75 0]" + kId,
           "text hi adv 16,0 tm [1 0 0 1 0 -30]" + kId,
           "text abc adv 15.75,0 tm [1 0 0 1 0 -54]" + kId,
           "text d adv 5,0 tm [1 0 0 1 15.75 -54]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23.75 -54]" + kId,
           "text jk adv 16,0 tm [1 0 0 1 20 -66]" + kId,
           "text abc adv 15.75,0 tm [1 0 0 1 0 -90]" + kId,
           "text d adv 5,0 tm [1 0 0 1 15.75 -90]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23.75 -90]" + kId,
           "text lm adv 32,0 tm [1 0 0 1 0 -102]" + kId}}},
        // A line's first string is told once the string after it shows what
        // its spacing is.
        {"the next string going on from a first string's last glyph: its spacing was word gaps",
         {"BT 3 Tc (de) Tj 13 0 Td 0 Tc (fg) Tj -13 -20 Td 3 Tc (hi) Tj 13 0 Td (jk) Tj 13 0 Td "
          "0 Tc (lm) Tj ET",
          {"text d adv 5,0 tm [1 0 0 1 0 0]" + kId, "text e adv 5,0 tm [1 0 0 1 8 0]" + kId,
           "text fg adv 10,0 tm [1 0 0 1 13 0]" + kId, "text h adv 5,0 tm [1 0 0 1 0 -20]" + kId,
           "text i adv 5,0 tm [1 0 0 1 8 -20]" + kId, "text j adv 5,0 tm [1 0 0 1 13 -20]" + kId,
           "text k adv 5,0 tm [1 0 0 1 21 -20]" + kId,
           "text lm adv 10,0 tm [1 0 0 1 26 -20]" + kId}}},
        {"a narrower spacing after a first string of one glyph: the spacing after it is no ink",
         {"BT 3 Tc (d) Tj 0 Tc (fg) Tj ET",
          {"text d adv 5,0 tm [1 0 0 1 0 0]" + kId, "text fg adv 10,0 tm [1 0 0 1 8 0]" + kId}}},
        {"under a paragraph whose spacing opened word gaps, a line tracked on keeps its spacing",
         {"BT 0.25 Tc (abc) Tj 3 Tc (de) Tj 0 Tc (fg) Tj 0 -12 Td 3 Tc (hi) Tj ( jk) Tj ET",
          {"text abc adv 15.75,0 tm [1 0 0 1 0 0]" + kId,
           "text d adv 5,0 tm [1 0 0 1 15.75 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23.75 0]" + kId,
           "text fg adv 10,0 tm [1 0 0 1 31.75 0]" + kId,
           "text hi adv 16,0 tm [1 0 0 1 0 -12]" + kId,
           "text  jk adv 24,0 tm [1 0 0 1 16 -12]" + kId}}},
        {"a first string is told before a path or a span that comes after it",
         {"BT 3 Tc (de) Tj ET 0 0 m 1 1 l S BT 0 -20 Td (hi) Tj /Span << /ActualText (Q) >> BDC "
          "0 Tc (jk) Tj EMC ET",
          {"text de adv 16,0 tm [1 0 0 1 0 0]" + kId, "path S M0,0 L1,1" + kId,
           "text hi adv 16,0 tm [1 0 0 1 0 -20]" + kId,
           "text Q adv 10,0 tm [1 0 0 1 16 -20]" + kId}}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        // Every case uses the default half-em glyphs at size 10, which makes the 5 pt glyphs and
        // the 1.25 pt touching gap in the comments above.
        Result r = run(c.first, nullptr, [](QVPDFRenderState& st) {
            st.setFont(testFont());
            st.setFontSize(10);
        });
        EXPECT_EQ(r.events, c.second);
    }
}

// A blank whose spacings take its room away parts no words: its text is
// left out, and one that starts or ends a string is left out of the
// string's reported advance. A font whose space is a quarter of an em
// (2.5 pt at 10 pt; letters 5 pt): blanks under 0.375 pt take no room.
// The test font with the width of its space told (a share of the em).
class SpacedFont : public harness::TestFont {
public:
    // Keeps the base font's per-code widths and overrides only the width reported for the space,
    // in ems.
    SpacedFont(std::map<unsigned char, float> widths, double space)
        : harness::TestFont(std::move(widths)), space_(space) {}
    // The parser reads this to decide when a blank takes no room; the glyph's own width still
    // comes from the widths map.
    double widthOfSpace() const override { return space_; }

private:
    // In ems: 0.25 gives 2.5 pt at size 10.
    double space_;
};

TEST(QVPDFConentParser, BlanksThatTakeNoRoomPartNoWords) {
    struct BlankCase {
        const char* name;
        std::string content;
        std::map<unsigned char, float> widths;
        Events expected;
    };
    // Only the blank's width is given; the letters keep the default half em, 5 pt.
    const std::map<unsigned char, float> quarter = {{' ', 0.25f}};
    // A blank starting at 7.6 spans 7.6 to 10.1 and overlaps b's 5 to 10, so it is dropped and c
    // starts at 10.1. Started at 9 it ends at 11.5, 1.5 pt past b, and is kept. On another line
    // there is no glyph beneath it, so it is kept too.
    const BlankCase cases[] = {
        {"word spacing of minus the space", "BT -2.5 Tw (a b) Tj ET", quarter,
         {"text ab adv 10,0 tm [1 0 0 1 0 0]" + kId}},
        {"character and word spacing leave 0.3 pt", "BT -0.1 Tc -2.1 Tw (a b) Tj ET", quarter,
         {"text ab adv 10.1,0 tm [1 0 0 1 0 0]" + kId}},
        {"0.5 pt left: a gap", "BT -2 Tw (a b) Tj ET", quarter,
         {"text a b adv 10.5,0 tm [1 0 0 1 0 0]" + kId}},
        {"a TJ adjustment takes back a blank that ends a string", "BT [(a ) 250 (b)] TJ ET",
         quarter,
         {"text a adv 5,0 tm [1 0 0 1 0 0]" + kId, "text b adv 5,0 tm [1 0 0 1 5 0]" + kId}},
        {"an adjustment that leaves 1.5 pt", "BT [(a ) 100 (b)] TJ ET", quarter,
         {"text a  adv 7.5,0 tm [1 0 0 1 0 0]" + kId, "text b adv 5,0 tm [1 0 0 1 6.5 0]" + kId}},
        {"an adjustment at the array's end takes nothing back", "BT [(a ) 250] TJ ET", quarter,
         {"text a  adv 7.5,0 tm [1 0 0 1 0 0]" + kId}},
        {"a blank that starts a string over the glyph before, ending at its end",
         "BT (ab) Tj ET BT 7.6 0 Td ( c) Tj ET", quarter,
         {"text ab adv 10,0 tm [1 0 0 1 0 0]" + kId, "text c adv 5,0 tm [1 0 0 1 10.1 0]" + kId}},
        {"one that ends 1.5 pt past it", "BT (ab) Tj ET BT 9 0 Td ( c) Tj ET", quarter,
         {"text ab adv 10,0 tm [1 0 0 1 0 0]" + kId, "text  c adv 7.5,0 tm [1 0 0 1 9 0]" + kId}},
        {"one over a glyph of another line", "BT (ab) Tj ET BT 7.6 -12 Td ( c) Tj ET", quarter,
         {"text ab adv 10,0 tm [1 0 0 1 0 0]" + kId,
          "text  c adv 7.5,0 tm [1 0 0 1 7.6 -12]" + kId}},
        {"a string of blanks keeps them", "BT (a) Tj -2.5 Tw ( ) Tj ET", quarter,
         {"text a adv 5,0 tm [1 0 0 1 0 0]" + kId, "text   adv 0,0 tm [1 0 0 1 5 0]" + kId}},
        {"a blank glyph of no width is left as it is", "BT (a b) Tj ET", {{' ', 0.0f}},
         {"text a b adv 10,0 tm [1 0 0 1 0 0]" + kId}},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is captured by reference so each run gets its own widths table.
        Result r = run(c.content, nullptr, [&c](QVPDFRenderState& st) {
            st.setFont(std::make_shared<SpacedFont>(c.widths, 0.25));
            st.setFontSize(10);
        });
        EXPECT_EQ(r.events, c.expected);
    }
}

// A character spacing opens word gaps only from half the font's space on:
// with a space of 0.6 em (6 pt at 10 pt), 2 pt of spacing is tracking, 3 pt
// a word gap, against a line set without spacing.
TEST(QVPDFConentParser, CharacterSpacingUnderHalfASpaceIsTracking) {
    // A 0.6 em space is 6 pt, half of it 3 pt. At 2 Tc, d reports 5 + 2 = 7 and e starts at 22;
    // defg reports 4 × 7 = 28 and h starts at 43. At 3 Tc each glyph is cut as a word, as with the
    // plain test font.
    const std::vector<std::pair<const char*, std::pair<std::string, Events>>> cases = {
        {"2 pt, one glyph then the last letter at none",
         {"BT (abc) Tj 2 Tc (d) Tj 0 Tc (e) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 7,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 22 0]" + kId}}},
        {"2 pt over a longer string",
         {"BT (abc) Tj 2 Tc (defg) Tj 0 Tc (h) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId,
           "text defg adv 28,0 tm [1 0 0 1 15 0]" + kId,
           "text h adv 5,0 tm [1 0 0 1 43 0]" + kId}}},
        {"3 pt: a word gap after each glyph",
         {"BT (abc) Tj 3 Tc (de) Tj 0 Tc (fg) Tj ET",
          {"text abc adv 15,0 tm [1 0 0 1 0 0]" + kId, "text d adv 5,0 tm [1 0 0 1 15 0]" + kId,
           "text e adv 5,0 tm [1 0 0 1 23 0]" + kId,
           "text fg adv 10,0 tm [1 0 0 1 31 0]" + kId}}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        Result r = run(c.first, nullptr, [](QVPDFRenderState& st) {
            st.setFont(std::make_shared<SpacedFont>(std::map<unsigned char, float>{}, 0.6));
            st.setFontSize(10);
        });
        EXPECT_EQ(r.events, c.second);
    }
}

// A string longer than any page side (14400 pt in user space) is cut to the
// glyphs that stand on the page, widened by the glyphs' height; shorter
// strings are shown whole wherever they run. The text matrix moves past the
// whole string. Glyphs 5 pt wide and 10 pt high on a 612 x 792 page.
TEST(QVPDFConentParser, StringsLongerThanAnyPageAreCutToThePage) {
    auto a = [](size_t n) { return std::string(n, 'a'); };
    // 3000 glyphs × 5 pt = 15000 pt, over 14400. From x 10, the edge at 612 widened by the 10 pt
    // height gives (622 - 10) / 5 = 122.4, so 123 glyphs and 615 pt. In the gap case, 100 glyphs
    // run to 510 and ten blanks to 560, then (622 - 560) / 5 = 12.4 gives 13. Stretched glyphs of
    // 500 pt start at 10 and 510; the next, at 1010, is off. Each endX is 10 plus the full
    // advance.
    struct Case {
        const char* name;
        std::string content;
        Events expected;
        double endX;
    } cases[] = {
        {"15,000 pt from x 10: the 123 glyphs to the page's edge and the glyphs' height past it",
         "BT 10 700 Td (" + a(3000) + ") Tj ET",
         {"text " + a(123) + " adv 615,0 tm [1 0 0 1 10 700]" + kId},
         15010},
        {"14,000 pt: shown whole",
         "BT 10 700 Td (" + a(2800) + ") Tj ET",
         {"text " + a(2800) + " adv 14000,0 tm [1 0 0 1 10 700]" + kId},
         14010},
        {"cut into pieces at a wide gap, and the far piece cut at the page's edge",
         "BT 10 700 Td (" + a(100) + std::string(10, ' ') + a(3000) + ") Tj ET",
         {"text " + a(100) + " adv 500,0 tm [1 0 0 1 10 700]" + kId,
          "text " + a(13) + " adv 65,0 tm [1 0 0 1 560 700]" + kId},
         15560},
        {"stretched a hundredfold: 500 pt glyphs, the two that reach onto the page",
         "BT 100 0 0 1 10 700 Tm (" + a(30) + ") Tj ET",
         {"text aa adv 10,0 tm [100 0 0 1 10 700]" + kId},
         15010},
        {"running past the page's top: nothing of it stands on the page",
         "BT 10 900 Td (" + a(3000) + ") Tj ET",
         {},
         15010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(c.content, nullptr, [](QVPDFRenderState& st) {
            st.setFont(testFont({}));
            st.setFontSize(10);
        });
        EXPECT_EQ(r.events, c.expected);
        // The text matrix moves past the whole string even when only part of it is reported.
        EXPECT_EQ(r.top().textMatrix().tx, c.endX);
    }
    // The length counts in user space: scaled down by a tenth it is 1,500 pt.
    Result scaled = run("0.1 0 0 0.1 0 0 cm BT 100 7000 Td (" + a(3000) + ") Tj ET", nullptr,
                        [](QVPDFRenderState& st) {
                            st.setFont(testFont({}));
                            st.setFontSize(10);
                        });
    // 15000 text units × 0.1 = 1500 pt in user space, under 14400, so all 3000 glyphs are reported
    // as one string.
    ASSERT_EQ(scaled.events.size(), 1u);
    EXPECT_EQ(scaled.events[0].find("text " + a(3000) + " adv 15000,0"), 0u) << scaled.events[0];
}

// /W gives CIDs 3, 4 and 5 widths of 0.25, 0.5 and 0.25 em. The ToUnicode maps send them to a
// space, A and a no-break space.
TEST(QVPDFConentParser, WordSpacingWidensOnlyTheSingleByteCode32OfAnyFont) {
    // Composite fonts whose space glyph (CID 3, 0.25 em; A 0.5 em) is drawn
    // by a two-byte code, and by the one-byte code 32 of a CMap that mixes
    // one- and two-byte codes.
    auto fonts = [](fixtures::PdfBuilder& b) {
        // Builds a Type0 font over one CIDFontType2 descendant with the given /Encoding and a
        // three-entry ToUnicode.
        auto type0 = [&](const std::string& encoding, const std::string& toUnicode) {
            const std::string cid = b.addObject(
                "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << "
                "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /W [3 [250 500 250]] >>");
            return b.addObject("<< /Type /Font /Subtype /Type0 /BaseFont /Test /Encoding " +
                               encoding + " /DescendantFonts [" + cid + "] /ToUnicode " +
                               b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict "
                                               "begin begincmap 3 beginbfchar " +
                                                   toUnicode +
                                                   " endbfchar endcmap CMapName currentdict "
                                                   "/CMap defineresource pop end end") +
                               " >>");
        };
        // One-byte codes cover 00 to 7F and two-byte codes 8000 to FFFF. Both <20> and <8003>
        // select CID 3, and <41> selects CID 4.
        const std::string mixed = b.addStream(
            "<< /Type /CMap /CMapName /Mixed /CIDSystemInfo << /Registry (Adobe) /Ordering "
            "(Identity) /Supplement 0 >> >>",
            "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mixed def "
            "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
            "3 begincidchar <20> 3 <41> 4 <8003> 3 endcidchar endcmap "
            "CMapName currentdict /CMap defineresource pop end end");
        return "<< /Font << /Id " +
               type0("/Identity-H", "<0003> <0020> <0004> <0041> <0005> <00A0>") + " /Mix " +
               type0(mixed, "<20> <0020> <41> <0041> <8003> <0020>") + " >> >>";
    };
    // Identity-H: A + blank + no-break blank + A = 5 + 2.5 + 2.5 + 5 = 15, and Tw adds nothing.
    // Mixed: A + <20> + A + <8003> = 5 + (2.5 + 3) + 5 + 2.5 = 18, because only the one-byte 32
    // takes the 3 pt.
    const struct {
        const char* name;
        std::string content;
        Events expected;
    } cases[] = {
        {"Identity-H: two-byte blanks take no word spacing",
         "BT /Id 10 Tf 3 Tw <0004000300050004> Tj ET",
         {"text A  A adv 15,0 tm [1 0 0 1 0 0]" + kId}},
        {"a mixed CMap: the one-byte code 32 takes it, a two-byte space does not",
         "BT /Mix 10 Tf 3 Tw <4120418003> Tj ET",
         {"text A A  adv 18,0 tm [1 0 0 1 0 0]" + kId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.content, fonts).events, c.expected);
    }
}

TEST(QVPDFConentParser, HostileOperandsChangeNothing) {
    // PDF numbers have no exponent: huge values are long digit strings.
    const std::string e39 = "1" + std::string(39, '0');
    const std::string e300 = "1" + std::string(300, '0');
    // Each stream lacks operands, gives operands of the wrong type or count, overflows, or leaves
    // brackets, strings or dictionaries unbalanced. Each one must leave the state untouched.
    const std::string streams[] = {
        "cm",
        "1 2 3 cm",
        "/a /b /c /d /e /f cm",
        e300 + " 0 0 " + e300 + " 0 0 cm",
        "(x) w",
        "w",
        e39 + " w",
        "-" + e39 + " 0 0 1 0 0 Tm",
        "0 0 m " + e39 + " 0 l S",
        "[1 2] d",
        "[1 2] /x d",
        "(s) 0 d",
        "0.5 j",
        "1e30 J",
        "99999999999999999999 j",
        "m",
        "1 m",
        "(a) (b) l",
        "1 2 3 c",
        "re",
        "/F1 Tf",
        "12 Tf",
        "Tj",
        "[(a)] Tj",
        "TJ",
        "5 TJ",
        "<< >> gs",
        "/X gs",
        "gs",
        "sh",
        "/X sh",
        "CS",
        "/Nope cs",
        "[/Spot] cs", // a family name no class has; [/Indexed] gives a (failed) indexed space
        "sc",
        "scn",
        "SC",
        "g",
        "(x) g",
        "1 2 RG",
        "k",
        "/X Do",
        "Do",
        "(str) Do",
        "Q Q Q",
        "EI",
        "BI ID EI",
        "BI /W 1 ID",
        "Tz",
        "(x) Tz",
        e39 + " TL",
        "Td",
        "1 TD",
        "Tm",
        "ri",
        "Tr",
        "i",
        "M",
        "d0 d1 BX ((( EX",
        "[ [ [ ] ",
        "<< /A [ >>",
        "<<<<<<",
        ")))",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
        "0 0 m /x l h n",
        "W n W* S",
        e300 + " " + e300 + " m " + e300 + " 0 l W n",
        "1 0 0 1 0 0 " + e300 + " Tm",
        e300 + " Tz",
        e300 + " Tc",
        e300 + " Tw",
        e300 + " d",
    };
    // A default-constructed state is the reference for every field whose initial value the checks
    // do not spell out.
    const QVPDFRenderState pristine;
    for (const std::string& content : streams) {
        SCOPED_TRACE(content.substr(0, 60));
        Result r = run(content);
        const QVPDFRenderState& st = r.top();
        // Stray Q operators and broken q/Q pairs must leave exactly the base state on the stack.
        EXPECT_EQ(r.stack->depth(), 1u);
        EXPECT_EQ(st.ctm(), pristine.ctm());
        EXPECT_EQ(st.textMatrix(), pristine.textMatrix());
        EXPECT_EQ(st.lineWidth(), pristine.lineWidth());
        EXPECT_EQ(st.lineJoinStyle(), 0);
        EXPECT_EQ(st.lineCapStyle(), 0);
        EXPECT_EQ(st.leading(), 0);
        EXPECT_EQ(st.horizontalScaling(), 1);
        // A dash pattern that is empty or unset reads as false here; none of the d streams may
        // install one.
        EXPECT_FALSE(st.lineDashPattern());
        EXPECT_EQ(st.fillColor(), pristine.fillColor());
        EXPECT_EQ(st.strokeColor(), pristine.strokeColor());
        EXPECT_EQ(st.fillColorSpace(), pristine.fillColorSpace());
        EXPECT_TRUE(st.clipBezierPaths().empty());
        EXPECT_TRUE(st.cgPath().isEmpty());
        EXPECT_EQ(st.wordSpacing(), 0);
        EXPECT_EQ(st.characterSpacing(), 0);
    }
}

TEST(QVPDFConentParser, ExceptionsOfTheDelegatePassThrough) {
    struct Failing : harness::Recorder {
        // Throws on the first path report, so any run that strokes fails at once.
        void didScanPath(QVPDFConentParser&, const platform::Path&, bool, bool) override {
            throw std::runtime_error("exporter failed");
        }
    } failing;
    // Also from inside a form, through the form's own scan.
    EXPECT_THROW(run("0 0 m 1 1 l S", nullptr, nullptr, &failing), std::runtime_error);
    // The form's path is reported through the same delegate from the form's nested scan, and the
    // exception must reach the caller unswallowed.
    EXPECT_THROW(run("/Fm1 Do", formResources({{"Fm1", "", "0 0 m 1 1 l S"}}), nullptr, &failing),
                 std::runtime_error);
}

// A glyph that draws a sign though its font's map gives it a blank (a
// subset's period mapped to U+0020) reads as its span's /ActualText, as any
// drawn glyph does; a glyph that draws nothing (a blank the encoding names
// "space") stays a gap under visible text, as a bullet's blank does.
TEST(QVPDFConentParser, ActualTextStandsForAGlyphThatDrawsUnderBlankText) {
    // /S's map turns the period, x and the space into U+0020. /N's map turns the period into a
    // no-break space. /H is plain Helvetica with no map.
    auto fonts = [](fixtures::PdfBuilder& b) {
        auto mapped = [&](const std::string& bfchar) {
            return b.addObject(
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                "/ToUnicode " +
                b.addStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                "1 begincodespacerange <00> <FF> endcodespacerange " +
                                    bfchar +
                                    " endcmap CMapName currentdict /CMap defineresource pop end "
                                    "end") +
                " >>");
        };
        return "<< /Font << /S " +
               mapped("3 beginbfchar <2E> <0020> <78> <0020> <20> <0020> endbfchar") + " /N " +
               mapped("1 beginbfchar <2E> <00A0> endbfchar") + " /H " +
               b.addStandardFont("Helvetica") + " >> >>";
    };
    // Like the annotation tests' helper: only text reports, cut to the string between "text " and
    // " adv ".
    auto texts = [](const harness::Result& r) {
        std::vector<std::string> out;
        for (const std::string& e : r.events)
            if (e.rfind("text ", 0) == 0)
                out.push_back(e.substr(5, e.find(" adv ") - 5));
        return out;
    };
    // A period or letter that maps to a blank reads as its span's /ActualText. The space glyph
    // under a bullet's text stays " ", whether the font has a map or not. Outside a span a mapped
    // blank stays a blank.
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> expected;
    } cases[] = {
        {"a period mapped to a blank",
         "BT /S 10 Tf (0) Tj /Span <</ActualText <FEFF002E>>> BDC (.) Tj EMC (1) Tj ET",
         {"0", ".", "1"}},
        {"... to a no-break space",
         "BT /N 10 Tf (0) Tj /Span <</ActualText (.)>> BDC (.) Tj EMC (1) Tj ET",
         {"0", ".", "1"}},
        {"a letter mapped to a blank",
         "BT /S 10 Tf /Span <</ActualText (5)>> BDC (x) Tj EMC ET",
         {"5"}},
        {"the space glyph stays a gap under a bullet's text",
         "BT /H 10 Tf (\225) Tj /Span <</ActualText <FEFF2022>>> BDC ( ) Tj EMC (a) Tj ET",
         {"\xE2\x80\xA2", " ", "a"}},
        {"... also where the map gives it a blank",
         "BT /S 10 Tf /Span <</ActualText <FEFF2022>>> BDC ( ) Tj EMC (a) Tj ET",
         {" ", "a"}},
        {"a period mapped to a blank outside a span stays a blank",
         "BT /S 10 Tf (0) Tj (.) Tj (1) Tj ET",
         {"0", " ", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(run(c.content, fonts)), c.expected);
    }
}

TEST(QVPDFConentParser, FontsFromTheResources) {
    auto fonts = [](fixtures::PdfBuilder& b) {
        std::string helvetica = b.addStandardFont("Helvetica");
        std::string courier = b.addStandardFont("Courier");
        // Dictionaries the factory gives no font for: a descendant font,
        // no /Subtype, an unknown one.
        std::string descendant = b.addObject("<< /Type /Font /Subtype /CIDFontType2 >>");
        std::string noSubtype = b.addObject("<< /Type /Font /BaseFont /Courier >>");
        std::string unknown = b.addObject("<< /Type /Font /Subtype /Type9 /BaseFont /Courier >>");
        return "<< /Font << /F1 " + helvetica + " /F2 " + descendant + " /F3 " + noSubtype +
               " /F4 " + unknown +
               " >> /ExtGState << /GS1 << "
               "/Font [" +
               courier + " 9] >> >> >>";
    };
    struct FontCase {
        const char* name;
        std::string content;
        Events expected;
    };
    // Hello is 722 + 556 + 222 + 222 + 556 = 2278 × 12 / 1000 = 27.336, which prints as 27.335999
    // from single precision. l is 222 × 12 / 1000 = 2.664. /GS1's /Font gives Courier at 9: 600 ×
    // 9 / 1000 × 2 = 10.8.
    const FontCase cases[] = {
        // Helvetica: H 722, e 556, l 222, o 556 per 1000, summed in single precision.
        {"Tf selects a font of the resources",
         "BT /F1 12 Tf (Hello) Tj ET",
         {"text Hello adv 27.335999,0 tm [1 0 0 1 0 0]" + kId}},
        // Helvetica's x is 500 per 1000: the size stays 12 as well.
        {"a descendant font keeps the font and size",
         "BT /F1 12 Tf /F2 10 Tf (x) Tj ET",
         {"text x adv 6,0 tm [1 0 0 1 0 0]" + kId}},
        {"a font without /Subtype keeps the font and size",
         "BT /F1 12 Tf /F3 10 Tf (x) Tj ET",
         {"text x adv 6,0 tm [1 0 0 1 0 0]" + kId}},
        {"a font of an unknown /Subtype keeps the font and size",
         "BT /F1 12 Tf /F4 10 Tf (x) Tj ET",
         {"text x adv 6,0 tm [1 0 0 1 0 0]" + kId}},
        {"with no font before it, none", "BT /F3 10 Tf (x) Tj ET", {}},
        {"a name the resources do not hold keeps the font",
         "BT /F1 12 Tf /F9 10 Tf (l) Tj ET",
         {"text l adv 2.664,0 tm [1 0 0 1 0 0]" + kId}},
        // Courier: 600 per 1000 for every character.
        {"the graphics-state /Font sets font and size",
         "BT /F1 12 Tf /GS1 gs (ab) Tj ET",
         {"text ab adv 10.8,0 tm [1 0 0 1 0 0]" + kId}},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.content, fonts).events, c.expected);
    }
}

// A marked-content span with /ActualText (inline, or named in /Properties)
// gives the text of its glyphs: one report at the first glyph spread over
// the glyphs on its baseline, once the span ends. The glyphs still advance
// the text matrix; a span shows nothing without glyphs or with empty text.
TEST(QVPDFConentParser, ActualTextReplacesTheTextOfItsGlyphs) {
    auto font = [](QVPDFRenderState& st) {
        st.setFont(testFont());
        st.setFontSize(10); // 5 units a glyph
    };
    // /MC0 carries the soft hyphen U+00AD as its /ActualText, for the cases that name the span by
    // property.
    auto properties = [](fixtures::PdfBuilder&) {
        return std::string("<< /Properties << /MC0 << /ActualText <FEFF00AD> >> >> >>");
    };
    // Builds the text report for a string at (x, y) with the given advance under identity
    // matrices.
    auto at = [](const std::string& text, double adv, double x, double y = 0) {
        return "text " + text + " adv " + harness::num(adv) + ",0 tm [1 0 0 1 " + harness::num(x) +
               " " + harness::num(y) + "]" + kId;
    };
    // xy spans 10 from x 5, so b starts at 15. For fi: x 5, then -500 at size 10 moves 5, then y 5
    // and z 5, 20 in all. The outer X spans abc, 15. When b spans 20 to 25 and the line moves to
    // 10 for a, the span covers 10 to 25: advance 15 at 10. In the two-line case only a's line
    // counts, so the advance is 5.
    const struct {
        const char* name;
        std::string content;
        Events expected;
    } cases[] = {
        {"UTF-16 with surrogates, between other text",
         "BT (a) Tj /Span <</ActualText <FEFFD83CDDEBD83CDDF7>>> BDC (xy) Tj EMC (b) Tj ET",
         {at("a", 5, 0), at("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 10, 5), at("b", 5, 15)}},
        {"several strings and an adjustment make one report",
         "BT /Span <</ActualText (fi)>> BDC [(x) -500 (y)] TJ (z) Tj EMC ET",
         {at("fi", 20, 0)}},
        {"PDFDocEncoding",
         "BT /Span <</ActualText (\\215q\\216)>> BDC (x) Tj EMC ET",
         {at("\xE2\x80\x9Cq\xE2\x80\x9D", 5, 0)}},
        {"a soft hyphen drawn as a blank inside a word (named in /Properties) joins it",
         "BT (a) Tj /Span /MC0 BDC ( ) Tj EMC (b) Tj ET",
         {at("a", 5, 0), at("b", 10, 5)}},
        {"... and stays a blank at the line's end, under the next text or at the page's end",
         "BT (a) Tj /Span /MC0 BDC ( ) Tj EMC 0 -20 Td (b) Tj ET BT (c) Tj /Span /MC0 BDC ( ) "
         "Tj EMC ET BT 7 0 Td (d) Tj /Span /MC0 BDC ( ) Tj EMC ET",
         {at("a", 5, 0), at(" ", 5, 5), at("b", 5, 0, -20), at("c", 5, 0), at(" ", 5, 5),
          at("d", 5, 7), at(" ", 5, 12)}},
        {"a soft hyphen drawn as a hyphen reads as the hyphen",
         "BT /Span <</ActualText <FEFF00AD>>> BDC (-) Tj EMC ET",
         {at("-", 5, 0)}},
        {"blanks read as spaces",
         "BT /Span <</ActualText <FEFF0009>>> BDC ( ) Tj EMC ET",
         {at(" ", 5, 0)}},
        {"blank glyphs stay blanks under visible text (a bullet drawn beside them)",
         "BT /Span <</ActualText <FEFF00A2>>> BDC ( ) Tj EMC ET",
         {at(" ", 5, 0)}},
        {"empty text: the glyphs read as nothing but keep their room",
         "BT (a) Tj /Span <</ActualText ()>> BDC (a) Tj EMC (b) Tj ET",
         {at("a", 5, 0), at("b", 5, 10)}},
        {"the outer span's text wins",
         "BT /Span <</ActualText (X)>> BDC /Span <</ActualText (Y)>> BDC (ab) Tj EMC (c) Tj "
         "EMC ET",
         {at("X", 15, 0)}},
        {"glyphs on another line do not widen it",
         "BT 0 100 Td /Span <</ActualText (ab)>> BDC (a) Tj 0 -20 Td (b) Tj EMC ET",
         {at("ab", 5, 0, 100)}},
        {"a glyph left of the first moves its start",
         "BT 20 0 Td /Span <</ActualText (ab)>> BDC (b) Tj -10 0 Td (a) Tj EMC ET",
         {at("ab", 15, 10)}},
        {"a span without glyphs, a stray EMC, a span left open",
         "EMC /Figure <</ActualText (alt)>> BDC EMC EMC BT /P BMC /Span <</ActualText (z)>> BDC "
         "(xy) Tj ET",
         {at("z", 10, 0)}},
        {"glyphs that give no text take the span's text too (digits without Unicode)",
         "BT (a) Tj /Span <</ActualText (6)>> BDC <03> Tj EMC (,) Tj /Span <</ActualText (8)>> "
         "BDC <03> Tj <03> Tj EMC ET",
         {at("a", 5, 0), at("6", 5, 5), at(",", 5, 10), at("8", 10, 15)}},
        {"a span without /ActualText changes nothing",
         "BT /Span <</Lang (en)>> BDC (a) Tj EMC /P BMC (b) Tj EMC ET",
         {at("a", 5, 0), at("b", 5, 5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the /MC0 properties and the 5 pt test font.
        EXPECT_EQ(run(c.content, properties, font).events, c.expected);
    }
}

// Text that clips (rendering modes 4 to 7) with a picture painted through it,
// for a delegate that asks for text clips: the picture shows as the clip's
// letters in its mean colour, never as a picture; clip text nothing is
// painted through is reported as it was shown, when the clip ends.
TEST(QVPDFConentParser, PictureThroughATextClipIsReportedAsItsText) {
    // Asks for text clips only when clips is set. Image reports also go to onReport, so the test
    // sees them in the same list as text.
    class ClipRecorder : public harness::Recorder {
    public:
        bool clips = true;
        bool wantsTextClips() const override { return clips; }
        void didScanXObjectImage(QVPDFConentParser& p,
                                 const std::shared_ptr<const QVPDFImageXObject>& image) override {
            Recorder::didScanXObjectImage(p, image);
            if (onReport)
                onReport(p);
        }
    };
    auto font = [](QVPDFRenderState& st) {
        st.setFont(testFont());
        st.setFontSize(10);
    };
    // A magenta picture, and a form that shows clip text and ends.
    auto prepare = [](fixtures::PdfBuilder& b) {
        // The 2 x 2 RGB image is four pixels of full red and blue, so its mean colour is
        // 255,0,255.
        std::string magenta;
        for (int i = 0; i < 4; ++i)
            magenta += std::string("\xFF\x00\xFF", 3);
        const std::string im = b.addStream("<< /Subtype /Image /Width 2 /Height 2 "
                                           "/BitsPerComponent 8 /ColorSpace /DeviceRGB >>",
                                           magenta);
        // The form sets mode 7 and shows text, so its clip ends with the form before the page's
        // /Im Do runs.
        const std::string fm = b.addStream("<< /Subtype /Form /BBox [0 0 100 100] /Resources << >> >>",
                                           "BT 7 Tr 1 1 Td (Fm) Tj ET");
        return "<< /XObject << /Im " + im + " /Fm " + fm + " >> >>";
    };
    struct Case {
        const char* name;
        const char* content;
        bool clips;
        Events events;
    };
    // In the "elsewhere" case the shown text sits at y 50 and the clip text at y 5, so they are
    // not a repeat. Mode 4 fills as well as clips, so its text is reported at once, in black.
    const std::vector<Case> cases = {
        {"clip text with a picture through it is the picture's colour, the picture left out",
         "q BT 7 Tr 5 5 Td (Ab) Tj ET q 20 0 0 10 5 5 cm /Im Do Q Q 0 0 m 1 1 l S",
         true,
         {"text Ab mode 0 rgb 255,0,255", "path S"}},
        {"a second picture through the same clip adds nothing",
         "BT 7 Tr 5 5 Td (Ab) Tj ET /Im Do /Im Do", true, {"text Ab mode 0 rgb 255,0,255"}},
        {"clip text that repeats shown text: the shown text stays, nothing more",
         "BT 5 5 Td (Ab) Tj ET q BT 7 Tr 5 5 Td (Ab) Tj ET /Im Do Q",
         true,
         {"text Ab mode 0 rgb 0,0,0"}},
        {"the same text elsewhere is no repeat",
         "BT 5 50 Td (Ab) Tj ET q BT 7 Tr 5 5 Td (Ab) Tj ET /Im Do Q",
         true,
         {"text Ab mode 0 rgb 0,0,0", "text Ab mode 0 rgb 255,0,255"}},
        {"clip text that paints too (mode 4) is shown at once; the picture is left out",
         "q BT 4 Tr 5 5 Td (Ab) Tj ET /Im Do Q", true, {"text Ab mode 4 rgb 0,0,0"}},
        {"a clip that ends before the picture: its text as shown, then the picture",
         "q BT 7 Tr 5 5 Td (Ab) Tj ET Q /Im Do", true, {"text Ab mode 7 rgb 0,0,0", "image"}},
        {"a clip in force at the page's end is told then",
         "BT 7 Tr 5 5 Td (Ab) Tj ET 0 0 m 1 1 l S", true,
         {"path S", "text Ab mode 7 rgb 0,0,0"}},
        {"a clip a form makes ends with the form",
         "/Fm Do /Im Do", true, {"text Fm mode 7 rgb 0,0,0", "image"}},
        {"a delegate that does not ask gets text and picture as they come",
         "q BT 7 Tr 5 5 Td (Ab) Tj ET /Im Do Q", false, {"text Ab mode 7 rgb 0,0,0", "image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRecorder rec;
        rec.clips = c.clips;
        Events events;
        // Non-text reports are cut after their second word ("path S"), or kept whole when they are
        // one word ("image"). Text reports gain the rendering mode and fill RGB read at the moment
        // of the report, which is where the picture's mean colour shows.
        rec.onReport = [&](QVPDFConentParser& p) {
            const std::string& last = rec.events.back();
            if (last.rfind("text ", 0) != 0) {
                events.push_back(last.substr(0, last.find(' ', 5)));
                return;
            }
            const QVPDFRenderState& st = *p.currentRenderingState();
            const QVPDFRGB rgb = st.currentFillRGBColor();
            events.push_back(last.substr(0, last.find(" adv")) + " mode " +
                             std::to_string(st.textRenderingMode()) + " rgb " +
                             std::to_string(rgb.r) + "," + std::to_string(rgb.g) + "," +
                             std::to_string(rgb.b));
        };
        (void)run(c.content, prepare, font, &rec);
        EXPECT_EQ(events, c.events);
    }
}
