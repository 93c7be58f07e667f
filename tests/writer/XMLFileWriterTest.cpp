/*
 * Tests XMLFileWriter against exact expected bytes: the document declaration, then each start tag
 * on a new line indented by one tab per level, "/>" for an element that got no content, and text
 * kept on the line of its element. Most tests pass a body to the fixture's written helper, which
 * starts the document, runs the body, ends the document and returns what reached the disk file or
 * the StringOutput. The tests cover held stretches that are committed or discarded, recorded
 * markup that is replayed, how long a namespace binding lasts, escaping checked by a Python XML
 * parser, the exceptions raised on misuse, and write failures. The bytes are only compared after
 * writeEndDocument, and the /dev/full test shows that a failed write is reported there.
 */
#include "writer/XMLFileWriter.h"

#include "fixtures/PackageCheck.h"
#include "fixtures/PdfBuilder.h"
#include "fixtures/StringOutput.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

namespace {

// Every expected output starts with this exact declaration followed by "\n" and the root tag, so
// the writer writes nothing between the two but that newline.
const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

class XMLFileWriterTest : public ::testing::Test {
protected:
    // Each test writes into its own fixture folder, and path() joins file names onto it.
    void SetUp() override { folder_ = fixtures::makeTestFolder("xmlwriter"); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    /// Writes a file (or, `toOutput`, an output of the writer's own, as a
    /// zip entry is) with `body` and returns its bytes.
    std::string written(const std::function<void(XMLFileWriter&)>& body, bool toOutput = false) {
        // Every call to written uses the same part.xml, so a second call in one test replaces the
        // first file. The escaping test reads this file back by name afterwards.
        const std::string p = path("part.xml");
        // In the output case the StringOutput fills this string, and written returns it after
        // writeEndDocument in place of the file's contents.
        std::string bytes;
        auto w =
            toOutput
                ? XMLFileWriter::initWithOutput(p, std::make_unique<fixtures::StringOutput>(bytes))
                : XMLFileWriter::initWithPath(p);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function that returns a string.
        EXPECT_TRUE(w);
        if (!w)
            return {};
        w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        body(*w);
        w->writeEndDocument();
        // If the file cannot be read, the placeholder text makes the comparison fail and show why,
        // instead of quietly comparing against an empty string.
        return toOutput ? bytes : platform::readFile(p).value_or("<unreadable>");
    }

    std::string folder_;
};

// Three Relationship children with no content each end in "/>" on their own line with one tab. The
// root's end tag goes on a new line because the root has children.
TEST_F(XMLFileWriterTest, RelationshipsLayoutIsExact) {
    std::string out = written([](XMLFileWriter& w) {
        w.writeStartElement("Relationships");
        w.writeAttribute("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
        for (int i = 1; i <= 3; ++i) {
            w.writeStartElement("Relationship");
            w.writeAttribute("Id", "rId" + std::to_string(i));
            w.writeEndElement();
        }
    });
    EXPECT_EQ(out, std::string(kDecl) +
                       "\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "\n\t<Relationship Id=\"rId1\"/>"
                       "\n\t<Relationship Id=\"rId2\"/>"
                       "\n\t<Relationship Id=\"rId3\"/>"
                       "\n</Relationships>");
}

// A held stretch reaches the file whole or not at all: after a discard the
// writer goes on as if the stretch had never been started, open elements and
// namespace scopes included, also when the stretch outgrew the flush buffer,
// whether the writer writes a file or an output (a zip entry, a stored part).
TEST_F(XMLFileWriterTest, HeldOutputIsCommittedWholeOrDiscarded) {
    // Both sinks are run, because a held stretch has to be undone the same way whether the bytes
    // were going to a file or to an output.
    for (bool toOutput : {false, true}) {
        SCOPED_TRACE(toOutput ? "output" : "file");
        std::string out = written(
            [](XMLFileWriter& w) {
                w.writeStartElement("body");
                w.holdOutput();
                w.writeStartElement("kept");
                w.writeCharacters("a");
                w.writeEndElement();
                w.commitHeldOutput();
                w.holdOutput();
                // The binding of x and the element opened with it both belong to the stretch, so
                // discarding must remove the element and the xmlns:x declaration.
                w.setPrefix(std::string("x"), std::string("urn:x"));
                w.writeStartElementWithNamespace("urn:x", "dropped");
                // Each p adds roughly 20 bytes (newline, two tabs, <p>0123456789</p>), about
                // 400,000 bytes in all, so the stretch is much larger than any small buffer.
                for (int i = 0; i < 20000; ++i) {
                    w.writeStartElement("p");
                    w.writeCharacters("0123456789");
                    w.writeEndElement();
                }
                w.discardHeldOutput();
                // After the discard only body is still open, so level() is 1. The dropped element
                // and its 20000 children no longer count.
                EXPECT_FALSE(w.isHoldingOutput());
                EXPECT_EQ(w.level(), 1);
                w.writeStartElement("after");
                w.writeEndElement();
            },
            toOutput);
        // after follows kept directly at one tab of indentation, and nothing from the discarded
        // stretch appears, not even the x namespace declaration.
        EXPECT_EQ(out, std::string(kDecl) + "\n<body>\n\t<kept>a</kept>\n\t<after/>\n</body>");
    }
}

TEST_F(XMLFileWriterTest, RecordedMarkupWritesAsTheElementsDid) {
    // The same children written directly and written again from a record,
    // into a parent whose start tag is still open and into one with text.
    const auto props = [](XMLFileWriter& w) {
        // props binds w just before rPr, so each direct call declares the namespace on rPr again.
        // The replayed record carries that same declaration.
        w.setPrefix(std::string("w"), std::string("urn:w"));
        w.writeStartElementWithNamespace("urn:w", "rPr");
        w.writeStartElementWithNamespace("urn:w", "sz");
        w.writeAttributeWithNamespace("urn:w", "val", "18");
        w.writeEndElement();
        w.writeEndElement();
    };
    for (bool toOutput : {false, true}) {
        SCOPED_TRACE(toOutput ? "output" : "file");
        const std::string direct = written(
            [&](XMLFileWriter& w) {
                w.writeStartElement("body");
                for (int i = 0; i < 3; ++i) {
                    w.writeStartElement("r");
                    props(w);
                    w.writeEndElement();
                }
                w.writeStartElement("t");
                w.writeCharacters("x");
                props(w);
                w.writeEndElement();
            },
            toOutput);
        const std::string replayed = written(
            [&](XMLFileWriter& w) {
                w.writeStartElement("body");
                w.writeStartElement("r");
                // The mark is taken while r's start tag is still open, so the recorded markup has
                // to include whatever closes that tag and indents rPr.
                const XMLFileWriter::MarkupMark mark = w.markMarkup();
                props(w);
                const std::string markup(w.markupSince(mark).value_or("<none>"));
                w.writeEndElement();
                for (int i = 0; i < 2; ++i) {
                    w.writeStartElement("r");
                    // The record is replayed into a fresh r whose start tag is open, which is the
                    // same situation in which it was recorded.
                    w.writeMarkup(markup);
                    w.writeEndElement();
                }
                w.writeStartElement("t");
                w.writeCharacters("x");
                // The record is replayed after text inside t. The direct version wrote props in
                // this same spot, so the indentation and tag closing must match it.
                w.writeMarkup(markup);
                w.writeEndElement();
                // Markup no longer whole in the buffer, or at another level, is not given.
                const XMLFileWriter::MarkupMark flushed = w.markMarkup();
                // A hold and discard between the mark and the query is enough to make markupSince
                // give nothing, even though the discarded stretch left no bytes behind.
                w.holdOutput();
                w.writeStartElement("dropped");
                w.discardHeldOutput();
                EXPECT_FALSE(w.markupSince(flushed));
                const XMLFileWriter::MarkupMark deeper = w.markMarkup();
                // The open element leaves the writer one level deeper than at the mark, so nothing
                // is given for that mark.
                w.writeStartElement("open");
                EXPECT_FALSE(w.markupSince(deeper));
                w.writeEndElement();
            },
            toOutput);
        // The replayed output has an extra "\n\t<open/>" line before body's end tag. Cutting from
        // there and adding back "\n</body>" must give exactly the direct output.
        EXPECT_EQ(replayed.substr(0, replayed.rfind("\n\t<open/>")) + "\n</body>", direct);
    }
    std::string other;
    auto a = XMLFileWriter::initWithOutput("a", std::make_unique<fixtures::StringOutput>(other));
    auto b = XMLFileWriter::initWithOutput("b", std::make_unique<fixtures::StringOutput>(other));
    // Two writers get different ids even when both write into the same string. Neither document is
    // ever started or ended here.
    EXPECT_NE(a->id(), b->id());
}

TEST_F(XMLFileWriterTest, ClosingFormsAndTextLayout) {
    // writeEndElement with a name always writes a separate end tag, while the unnamed form
    // collapses an element with no content into one tag. The layout rule for end tags is the same
    // for both forms.
    std::string out = written([](XMLFileWriter& w) {
        w.writeStartElement("root");
        w.writeStartElement("named");
        w.writeAttribute("a", "1");
        w.writeEndElement("named"); // start and end tag side by side
        w.writeStartElement("plain");
        w.writeAttribute("a", "2");
        w.writeEndElement(); // one tag ending in "/>"
        w.writeStartElement("parent");
        w.writeStartElement("t");
        w.writeCharacters("text");
        w.writeEndElement("t");
        w.writeEndElement("parent"); // after a child: own line
        w.writeStartElement("leaf");
        w.writeCharacters("x");
        w.writeEndElement("leaf"); // after text: same line
        // writeEmptyElement gives the same "/>" form as a start tag closed at once with the
        // unnamed writeEndElement.
        w.writeEmptyElement("empty");
    });
    EXPECT_EQ(out, std::string(kDecl) + "\n<root>"
                                        "\n\t<named a=\"1\"></named>"
                                        "\n\t<plain a=\"2\"/>"
                                        "\n\t<parent>"
                                        "\n\t\t<t>text</t>"
                                        "\n\t</parent>"
                                        "\n\t<leaf>x</leaf>"
                                        "\n\t<empty/>"
                                        "\n</root>");
}

TEST_F(XMLFileWriterTest, NamespacesDeclaredOnceOnTheRootInBindingOrder) {
    const std::string cp =
        "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
    const std::string dc = "http://purl.org/dc/elements/1.1/";
    const std::string xsi = "http://www.w3.org/2001/XMLSchema-instance";
    const std::string scoped = "urn:scoped";
    std::string out = written([&](XMLFileWriter& w) {
        // All three bindings are made before the root, so they are declared on the root in this
        // order, and no child declares them again.
        w.setPrefix(std::string("cp"), cp);
        w.setPrefix(std::string("dc"), dc);
        w.setPrefix(std::string("xsi"), xsi);
        w.writeStartElementWithNamespace(cp, "coreProperties");
        w.writeStartElementWithNamespace(dc, "title");
        // The attribute takes the xsi prefix that was bound on the root, and title reuses dc
        // without declaring it.
        w.writeAttributeWithNamespace(xsi, "type", "x");
        w.writeCharacters("T");
        w.writeEndElement();
        // A binding made inside the root belongs to the next start tag only.
        w.setPrefix(std::string("s"), scoped);
        w.writeStartElementWithNamespace(scoped, "inner");
        w.writeEndElement();
        // The binding for s lasted only for inner. Once inner has ended the namespace has no
        // prefix, so writing with it throws.
        EXPECT_FALSE(w.getPrefix(scoped));
        EXPECT_THROW(w.writeEmptyElementWithNamespace(scoped, "gone"), XMLWriterException);
    });
    EXPECT_EQ(out, std::string(kDecl) + "\n<cp:coreProperties xmlns:cp=\"" + cp + "\" xmlns:dc=\"" +
                       dc + "\" xmlns:xsi=\"" + xsi +
                       "\">"
                       "\n\t<dc:title xsi:type=\"x\">T</dc:title>"
                       "\n\t<s:inner xmlns:s=\"urn:scoped\"/>"
                       "\n</cp:coreProperties>");
}

// A namespace's prefix is whatever binds it at the time: a binding that ended
// with its element, or that a discarded stretch made, is gone, and the same
// namespace bound again under another prefix is written with the new one.
TEST_F(XMLFileWriterTest, ANamespaceTakesThePrefixThatBindsItNow) {
    const std::string uri = "urn:rebound";
    std::string out = written([&](XMLFileWriter& w) {
        w.writeStartElement("root");
        w.setPrefix(std::string("s"), uri);
        w.writeStartElementWithNamespace(uri, "first");
        // A prefixed attribute in the element's own namespace is written after the xmlns:s
        // declaration on the same tag.
        w.writeAttributeWithNamespace(uri, "a", "1");
        w.writeEndElement();
        // Binding the same URI again under t is accepted here because s ended with first. Two
        // prefixes bound at the same time raise "Name namespace ... has already been set" in the
        // misuse test.
        w.setPrefix(std::string("t"), uri);
        w.writeStartElementWithNamespace(uri, "second");
        // child is inside second, so it uses t without declaring it again.
        w.writeStartElementWithNamespace(uri, "child");
        w.writeCharacters("c");
        w.writeEndElement();
        w.writeEndElementWithNamespace(uri, "second");
        w.holdOutput();
        w.setPrefix(std::string("u"), uri);
        w.writeStartElementWithNamespace(uri, "dropped");
        w.discardHeldOutput();
        // u was dropped with the discarded stretch and t ended with second, so the URI has no
        // prefix and starting an element with it throws.
        EXPECT_THROW(w.writeStartElementWithNamespace(uri, "unbound"), XMLWriterException);
    });
    EXPECT_EQ(out, std::string(kDecl) + "\n<root>"
                                        "\n\t<s:first xmlns:s=\"urn:rebound\" s:a=\"1\"/>"
                                        "\n\t<t:second xmlns:t=\"urn:rebound\">"
                                        "\n\t\t<t:child>c</t:child>"
                                        "\n\t</t:second>"
                                        "\n</root>");
}

TEST_F(XMLFileWriterTest, EscapingRoundTripsThroughAnXMLParser) {
    // Text: markup characters, a vertical tab and U+FFFE (not XML characters),
    // a character outside the BMP, invalid UTF-8 and, in UTF-16, a lone surrogate.
    const std::string utf8 = "a&b<c>d\"e'f\v|\xEF\xBF\xBE|\xF0\x9F\x98\x80|\xC3\x28|\xED\xA0\x80|";
    const std::u16string utf16 = u"g\xD83D|h\xDE00|\U0001F600|\uFFFF|\t";
    std::string out = written([&](XMLFileWriter& w) {
        w.writeStartElement("r");
        // In attribute values, double quote, ampersand and angle brackets are escaped and the
        // apostrophe is kept, as the check at 270 shows.
        w.writeAttribute("v", "q\"u&o<te>'");
        w.writeStartElement("a");
        w.writeCharacters(utf8);
        w.writeEndElement();
        w.writeStartElement("b");
        w.writeCharacters(utf16);
        w.writeEndElement();
    });
    EXPECT_NE(out.find("a&amp;b&lt;c&gt;d&quot;e'f"), std::string::npos) << out;
    EXPECT_NE(out.find("v=\"q&quot;u&amp;o&lt;te&gt;'\""), std::string::npos) << out;

    // Python parses the finished part.xml and prints each string as hex code points, one line per
    // string. This checks the escaping and the replacement of bad input as a real parser reads
    // them, not as raw bytes.
    auto r = fixtures::runPython(R"(
import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
for s in (root.get('v'), root.find('a').text, root.find('b').text):
    print(' '.join('%X' % ord(c) for c in s))
)",
                                 {path("part.xml")});
    // ASSERT, because comparing the output of a script that failed would only hide the error it
    // printed.
    ASSERT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(r.output,
              // q"u&o<te>'
              "71 22 75 26 6F 3C 74 65 3E 27\n"
              // a&b<c>d"e'f | (VT and U+FFFE dropped) | U+1F600 | C3 28 -> FFFD ( | surrogate ->
              // FFFD x3 |
              "61 26 62 3C 63 3E 64 22 65 27 66 7C 7C 1F600 7C FFFD 28 7C FFFD FFFD FFFD 7C\n"
              // lone high and low surrogates -> FFFD, pair kept, U+FFFF dropped, tab kept
              "67 FFFD 7C 68 FFFD 7C 1F600 7C 7C 9\n");
}

TEST_F(XMLFileWriterTest, SanitizedTextIsTheWrittenForm) {
    // sanitizedText gives the UTF-8 that writeCharacters would write. The control character is
    // dropped and the stray byte becomes U+FFFD, as the parser test also reads back.
    EXPECT_EQ(XMLFileWriter::sanitizedText(std::string("A\x01\xFF")), "A\xEF\xBF\xBD");
    // In UTF-16 input a surrogate pair is kept as one character, and a low surrogate standing
    // alone becomes U+FFFD.
    EXPECT_EQ(XMLFileWriter::sanitizedText(std::u16string(u"\U0001F600\xDC00")),
              "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST_F(XMLFileWriterTest, MisuseRaisesWithItsReason) {
    struct Case {
        const char* reason;
        std::function<void(XMLFileWriter&)> misuse;
    };
    const std::vector<Case> cases = {
        {"No open start element",
         [](XMLFileWriter& w) {
             w.writeStartElement("r");
             w.writeCharacters("t");
             // Once text has been written inside r, its start tag is closed, so an attribute has
             // no start tag to join.
             w.writeAttribute("a", "b");
         }},
        {"No open start element",
         [](XMLFileWriter& w) {
             w.writeStartElement("r");
             w.writeStartElement("c");
             w.writeEndElement();
             // Writing the child closed r's start tag, and ending the child does not reopen it.
             w.writeAttribute("a", "b");
         }},
        {"Cannot write more end elements than start elements.",
         [](XMLFileWriter& w) { w.writeEndElement("r"); }},
        {"Cannot write more end elements than start elements.",
         [](XMLFileWriter& w) { w.writeEndElement(); }},
        {"Document has already been started",
         [](XMLFileWriter& w) { w.writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0"); }},
        {"Name namespace urn:a has already been set",
         [](XMLFileWriter& w) {
             w.setPrefix(std::string("a"), std::string("urn:a"));
             // The same URI cannot be bound to a second prefix at the same scope. The rebinding
             // test shows that this is allowed once the first binding has ended.
             w.setPrefix(std::string("b"), std::string("urn:a"));
         }},
        {"Prefix a has already been set",
         [](XMLFileWriter& w) {
             w.setPrefix(std::string("a"), std::string("urn:a"));
             w.setPrefix(std::string("a"), std::string("urn:b"));
         }},
        {"Default namespace has already been set",
         [](XMLFileWriter& w) {
             // An empty prefix sets the default namespace, and a second default at the same scope
             // is refused with its own message.
             w.setPrefix(std::string(""), std::string("urn:a"));
             w.setPrefix(std::string(""), std::string("urn:b"));
         }},
        {"Namespace cannot be NULL",
         [](XMLFileWriter& w) { w.setPrefix(std::string("a"), std::nullopt); }},
        {"Prefix cannot be NULL",
         [](XMLFileWriter& w) { w.setPrefix(std::nullopt, std::string("urn:a")); }},
        {"Unknown namespace URI urn:nope",
         [](XMLFileWriter& w) { w.writeStartElementWithNamespace("urn:nope", "x"); }},
    };
    // Each case gets a fresh writer and file, so one misuse cannot leave state that changes the
    // next case.
    for (size_t i = 0; i < cases.size(); ++i) {
        auto w = XMLFileWriter::initWithPath(path("misuse" + std::to_string(i) + ".xml"));
        ASSERT_TRUE(w);
        w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        try {
            cases[i].misuse(*w);
            ADD_FAILURE() << "case " << i << " raised nothing";
        } catch (const XMLWriterException& e) {
            // The reason is compared word for word, and a case that raises nothing is reported by
            // the ADD_FAILURE above.
            EXPECT_EQ(e.reason(), cases[i].reason) << "case " << i;
        }
    }
}

TEST_F(XMLFileWriterTest, NoWriterWithoutAFolderAndLoudWriteFailures) {
    const std::string missing = path("no/such/folder/part.xml");
    // When the folder does not exist, initWithPath gives no writer and leaves nothing behind at
    // the path.
    EXPECT_FALSE(XMLFileWriter::initWithPath(missing));
    EXPECT_FALSE(platform::pathExists(missing));

    // /dev/full accepts the open and fails every write.
    auto w = XMLFileWriter::initWithPath("/dev/full");
    ASSERT_TRUE(w);
    w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    // The start calls raise nothing even though every write fails. The failure is reported by
    // writeEndDocument.
    w->writeStartElement("r");
    EXPECT_THROW(w->writeEndDocument(), XMLWriterException);
}

TEST_F(XMLFileWriterTest, LargePartsStreamWhole) {
    constexpr int kRows = 20000;
    std::string out = written([](XMLFileWriter& w) {
        w.writeStartElement("sheetData");
        for (int i = 0; i < kRows; ++i) {
            w.writeStartElement("row");
            w.writeAttribute("r", std::to_string(i + 1));
            // Each row is about 40 bytes once é is encoded and & is escaped, so 20000 rows come to
            // roughly 800,000 bytes.
            w.writeCharacters(u"\u00e9t\u00e9 & hiver");
            w.writeEndElement("row");
        }
    });
    // The output must be more than four times 64 KiB, so most of it is written before
    // writeEndDocument is called.
    EXPECT_GT(out.size(), 64u * 1024u * 4u);
    // The last row is followed directly by the newline and sheetData's end tag, which shows that
    // nothing at the end was lost.
    EXPECT_NE(out.find("<row r=\"20000\">\xC3\xA9t\xC3\xA9 &amp; hiver</row>\n</sheetData>"),
              std::string::npos);
    // "</sheetData>" is 12 characters. The document ends with the root's end tag and no trailing
    // newline.
    EXPECT_EQ(out.substr(out.size() - 12), "</sheetData>");
}

} // namespace

namespace {

// An element written in one call comes out as the one written call by call:
// after text, after a child, inside an open start tag, with values to
// escape, with a binding made just before it (declared on it) and with no
// automatic empty elements.
TEST_F(XMLFileWriterTest, EmptyElementInOneCallAsCallByCall) {
    const std::string a = "urn:a";
    struct Case {
        const char* name;
        std::function<void(XMLFileWriter&)> before;
    };
    // Each case changes the state just before the empty elements: the parent's start tag still
    // open, text written, a child written, a new binding made, or automatic empty elements
    // switched off.
    const Case cases[] = {
        {"first child", [](XMLFileWriter&) {}},
        {"after text", [](XMLFileWriter& w) { w.writeCharacters("text"); }},
        {"after a child", [](XMLFileWriter& w) { w.writeEmptyElement("child"); }},
        {"with a new binding", [](XMLFileWriter& w) { w.setPrefix(std::string("b"), "urn:b"); }},
        {"no automatic empty elements",
         [](XMLFileWriter& w) { w.setAutomaticEmptyElements(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms write into a StringOutput under the same path, and only the way pt and close
        // are produced differs between them.
        auto body = [&](bool oneCall) {
            // c is captured by reference, which is fine because the lambda is used within this
            // loop pass. oneCall is captured by value because body's parameter ends when body
            // returns.
            return [&, oneCall](XMLFileWriter& w) {
                w.setPrefix(std::string("a"), a);
                w.writeStartElementWithNamespace(a, "root");
                w.writeAttribute("open", "yes");
                c.before(w);
                if (oneCall) {
                    // The namespaced one-call element must escape its attribute values exactly as
                    // writeAttribute does.
                    w.writeEmptyElementWithAttributes(a, "pt", {{"x", "1<2"}, {"y", "\"q\""}});
                    // With no namespace and no attributes, the one-call form must match whatever
                    // the plain start and end calls produce under the case's
                    // automatic-empty-elements setting.
                    w.writeEmptyElementWithAttributes(std::nullopt, "close", {});
                } else {
                    w.writeStartElementWithNamespace(a, "pt");
                    w.writeAttribute("x", "1<2");
                    w.writeAttribute("y", "\"q\"");
                    w.writeEndElement();
                    w.writeStartElement("close");
                    w.writeEndElement();
                }
                w.writeEndElementWithNamespace(a, "root");
            };
        };
        // The two outputs must match byte for byte in every case, including where any binding is
        // declared and how the open root tag is closed.
        EXPECT_EQ(written(body(true), true), written(body(false), true));
    }
}

} // namespace
