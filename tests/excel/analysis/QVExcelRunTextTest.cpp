// The run model: property equality and the rich-text XML of a run.

#include "excel/QVExcelPageFixture.h"

#include "excel/analysis/QVExcelRunText.h"
#include "excel/analysis/QVExcelRunTextProperty.h"
#include "writer/XMLFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

using namespace excelfixtures;

// Each case starts from two property sets with size 10 and family Arial and changes only the
// second; by the table, bold, italic and the font name change neither comparison, the family
// changes only isEqualToRPr, and size and colour change both.
TEST(QVExcelRunTextPropertyTest, EqualityTests) {
    struct Case {
        const char* what;
        std::function<void(QVExcelRunTextProperty&)> change;
        bool equal; // isEqualToRPr
        bool same;  // isSameToRPr
    };
    const Case cases[] = {
        {"nothing", [](auto&) {}, true, true},
        {"size by 1e-6", [](auto& p) { p.setSz(10.000001); }, false, false},
        {"bold", [](auto& p) { p.setB(true); }, true, true},
        {"italic", [](auto& p) { p.setI(true); }, true, true},
        {"family", [](auto& p) { p.setFamily("Times"); }, false, true},
        {"font name only", [](auto& p) { p.setRFont("Arial-BoldMT"); }, true, true},
        {"colour", [](auto& p) { p.setRgbColor(0xff0000); }, false, false},
        {"no colour", [](auto& p) { p.setRgbColor(std::nullopt); }, false, false},
    };
    for (const auto& c : cases) {
        QVExcelRunTextProperty a, b;
        a.setSz(10.0);
        b.setSz(10.0);
        a.setFamily("Arial");
        b.setFamily("Arial");
        // Only b is changed, so a stays the baseline that every case is measured against.
        c.change(b);
        EXPECT_EQ(a.isEqualToRPr(b), c.equal) << c.what;
        EXPECT_EQ(a.isSameToRPr(b), c.same) << c.what;
    }
}

TEST(QVExcelRunTextTest, FrameIsTheRunBox) {
    // The run's own width is 30 here, but the frame is built from the text width set below, so the
    // expected frame is 25 wide and keeps the height of 0.
    auto run = makeRun({.text = u"x", .x = 5.0, .y = 7.0, .width = 30.0, .height = 0.0});
    run->setTextWidth(25.0);
    EXPECT_EQ(run->frame(), (platform::Rect{{5.0, 7.0}, {25.0, 0.0}}));
    // The copy keeps the text but is expected to have text width 0, although the original's is 25.
    auto copy = run->copy();
    EXPECT_EQ(copy->text(), u"x");
    EXPECT_EQ(copy->textWidth(), 0.0);
    EXPECT_EQ(copy->rowIndex(), 0u);
}

TEST(QVExcelRunTextTest, PiecesKeepTheirPlaceInTheText) {
    // "100", a blank put between two pieces, "000", then padding cut off
    // and a leading blank trimmed: the pieces still start where they did.
    QVExcelRunText run;
    // The piece starts below are offsets in the whole text: " 100" is 4 long, so the appended
    // blank starts at 4, "000" at 5, and the padding at 8; the empty append adds no start of its
    // own.
    run.setText(u" 100");
    run.appendText(u" ");
    run.appendText(u"000");
    run.appendText(u"");
    run.appendText(u"   ");
    EXPECT_EQ(run.pieceStarts(), (std::vector<uint32_t>{4, 5, 8}));
    // Keeping 8 characters from 0 cuts off the padding, so start 8 is dropped; keeping 7 from 1
    // then shifts 4 and 5 down to 3 and 4.
    run.keepText(0, 8);
    run.keepText(1, 7);
    EXPECT_EQ(run.text(), u"100 000");
    EXPECT_EQ(run.pieceStarts(), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(run.copy()->pieceStarts(), run.pieceStarts());
    // Keeping "000" from offset 4 leaves start 3 before the kept text and start 4 at its very
    // beginning, and neither is kept.
    run.keepText(4, 3);
    EXPECT_TRUE(run.pieceStarts().empty());
    // Setting new text leaves no piece starts.
    run.setText(u"1 234");
    EXPECT_TRUE(run.pieceStarts().empty());
}

TEST(QVExcelRunTextTest, AClearedRunIsANewRunWithTheGivenProperties) {
    // The capture reuses the runs of joined pieces: nothing of the run before
    // may reach the next piece.
    QVExcelRunTextProperty p;
    p.setSz(9);
    p.setRFont("Helvetica");
    p.setFamily("Helvetica");
    p.setRgbColor(0x102030);
    QVExcelRunText used;
    // Every field of the used run is set away from its default, so anything clear() fails to reset
    // shows up in the comparison.
    QVPDF_CTMInfo g;
    g.flip = 1;
    g.rotation = 90;
    g.yTop = g.yAscent = g.yBase = g.yDescent = g.yBottom = g.xLeft = g.xRight = 5;
    g.topLeft = g.bottomLeft = {5, 5};
    g.fontSize = {9, 9};
    used.setCtmInfo(g);
    used.setDrawIndex(7);
    used.setText(u"12");
    used.appendText(u"34");
    QVExcelRunTextProperty bold;
    bold.setB(true);
    bold.setI(true);
    used.setRPr(bold);
    used.setTextWidth(3);
    used.setColumnIndex(1);
    used.setRowIndex(2);
    used.setColumnLength(3);
    used.setRowLength(4);
    used.holdJoin(2.5);
    used.setGlyphGap(0.5);
    used.setScriptTail(QVExcelRunText::ScriptTail{1, 2});
    // clear(p) must leave the run as it would be if newly made with only p set as its properties.
    used.clear(p);

    QVExcelRunText fresh;
    fresh.setRPr(p);
    // Every readable field goes into one tuple, so a single EXPECT_EQ checks them all and prints
    // both sides when they differ.
    const auto state = [](const QVExcelRunText& r) {
        const QVPDF_CTMInfo& c = r.ctmInfo();
        return std::make_tuple(
            c.flip, c.rotation, c.yTop, c.yAscent, c.yBase, c.yDescent, c.yBottom, c.xLeft,
            c.xRight, c.topLeft.x, c.topLeft.y, c.bottomLeft.x, c.bottomLeft.y, c.fontSize.width,
            c.fontSize.height, r.drawIndex(), r.text(), r.pieceStarts(), r.textWidth(),
            r.columnIndex(), r.rowIndex(), r.columnLength(), r.rowLength(), r.isHeldJoin(),
            r.heldJoinSpace(), r.glyphGap(), r.scriptTail().has_value(), r.rPr().sz(),
            r.rPr().rFont(), r.rPr().family(), r.rPr().b(), r.rPr().i(), r.rPr().rgbColor(),
            r.rPr().charset(), r.rPr().scheme(), r.rPr().strike());
    };
    EXPECT_EQ(state(used), state(fresh));
}

std::string runXML(const QVExcelRunText& run, std::u16string_view leading = {}) {
    // Each call writes to the same file in this folder, so a run's XML overwrites the run before
    // it.
    const std::string path = fixtures::makeTestFolder("runxml") + "/run.xml";
    {
        auto writer = XMLFileWriter::initWithPath(path);
        writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        run.writeXMLWith(*writer, leading);
        writer->writeEndDocument();
    }
    return platform::readFile(path).value_or("");
}

TEST(QVExcelRunTextTest, RichTextRunFollowsTheFormatOption) {
    struct Case {
        uint64_t option;
        double size;
        const char* sz;
        const char* font;
    };
    // Sizes are written as whole numbers, with halves rounded to even and values capped at 409;
    // options 1 and 2 change the written size, and option 2 also changes the font name.
    const Case cases[] = {
        {0, 11.0, "11", "Helvetica-Bold"},
        {0, 10.5, "10", "Helvetica-Bold"}, // halves round to even
        {0, 10.6, "11", "Helvetica-Bold"},
        {0, 900.0, "409", "Helvetica-Bold"}, // Excel's largest font size
        {1, 11.0, "10", "Helvetica-Bold"},
        {2, 11.0, "10", "Arial Unicode MS"},
    };
    for (const auto& c : cases) {
        // The scope sets the format option for this case only.
        ManagerScope scope(c.option);
        auto run = makeRun({.text = u"  A & B  ",
                            .size = c.size,
                            .color = 0x1f1f1f,
                            .bold = true,
                            .font = "Helvetica-Bold"});
        std::string xml = runXML(*run);
        // The colour is written as FF followed by six lowercase hex digits, the italic flag is
        // written even when false, and the text keeps its outer blanks with the ampersand escaped.
        std::string expected = std::string("<r>\n\t<rPr>\n\t\t<sz val=\"") + c.sz +
                               "\"/>\n\t\t<color rgb=\"FF1f1f1f\"/>\n\t\t<rFont val=\"" + c.font +
                               "\"/>\n\t\t<b val=\"1\"/>\n\t\t<i val=\"0\"/>\n\t</rPr>"
                               "\n\t<t xml:space=\"preserve\">  A &amp; B  </t>\n</r>";
        EXPECT_NE(xml.find(expected), std::string::npos) << c.option << " " << c.size << "\n"
                                                         << xml;
    }
}

TEST(QVExcelRunTextTest, LeadingTextAndMissingColour) {
    ManagerScope scope;
    auto run = makeRun({.text = u"345"});
    // With no colour set, no color element is written at all.
    run->rPr().setRgbColor(std::nullopt);
    // The leading text is written in front of the run's own text, inside the same t element.
    std::string xml = runXML(*run, u" ");
    EXPECT_EQ(xml.find("<color"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<t xml:space=\"preserve\"> 345</t>"), std::string::npos) << xml;
}

// Run after run into one part, properties recurring among more kinds than
// are kept between runs, texts plain and to be escaped: every run's markup is
// the markup it has when written alone (where nothing kept is reused).
TEST(QVExcelRunTextTest, RunsWrittenInARowAreEachAsWrittenAlone) {
    ManagerScope scope;
    // The texts cover plain words, characters that must be escaped, an accented letter, an empty
    // text, a character outside the basic plane and runs of blanks.
    const std::u16string texts[] = {u"word", u"A & B",           u"x<y>\"z\"",     u"caf\u00e9",
                                    u"",     u"\U0001D400 math", u"  two  blanks "};
    std::vector<std::shared_ptr<QVExcelRunText>> runs;
    std::vector<std::u16string_view> leadings;
    for (int k = 0; k < 90; ++k) {
        // Three kinds of properties in turn, then ten, then five.
        const int kind = k < 30 ? k % 3 : k < 60 ? k % 10 : k % 5;
        // Because 3 and 7 share no factor, stepping by 3 modulo 7 goes through all seven texts in
        // turn.
        runs.push_back(makeRun({.text = texts[(k * 3) % 7],
                                .size = 5.0 + kind,
                                .color = kind % 2 ? 0xff0000u : 0u,
                                .bold = kind % 3 == 0,
                                .font = kind % 4 == 0 ? "Times" : "Helvetica"}));
        // Every fourth run gets a leading blank.
        leadings.push_back(k % 4 == 0 ? u" " : u"");
    }
    auto itemXML = [](XMLFileWriter& writer, const QVExcelRunText& run,
                      std::u16string_view leading) {
        writer.writeStartElement("si");
        run.writeXMLWith(writer, leading);
        writer.writeEndElement("si");
    };
    const std::string folder = fixtures::makeTestFolder("runsinarow");
    // Writes runs from index from up to, but not including, to, each inside its own si element, as
    // one complete document.
    auto writeDocument = [&](const std::string& name, size_t from, size_t to) {
        const std::string path = folder + "/" + name;
        {
            auto writer = XMLFileWriter::initWithPath(path);
            writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
            for (size_t i = from; i < to; ++i)
                itemXML(*writer, *runs[i], leadings[i]);
            writer->writeEndDocument();
        }
        return platform::readFile(path).value_or("");
    };
    const std::string together = writeDocument("together.xml", 0, runs.size());
    std::string alone;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string one = writeDocument("alone.xml", i, i + 1);
        // The first document is kept whole; later ones are cut at their first si element, which
        // drops the repeated document header, so the joined pieces must match the shared document
        // exactly.
        alone += i == 0 ? one : one.substr(one.find("\n<si>"));
    }
    EXPECT_EQ(together, alone);
}

} // namespace
