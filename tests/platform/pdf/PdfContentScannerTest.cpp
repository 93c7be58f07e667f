// Operand semantics of the content scanner, inline images and damaged streams.
#include "platform/pdf/PdfContentScanner.h"
#include "fixtures/PdfBuilder.h"
#include "platform/NumberFormat.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace platform;

namespace {

// Records, per operator, what each kind of pop answers for its operands.
struct Recorder {
    // One entry per call of a recorded operator, in the order the operators appear in the content,
    // each holding describeTop's text for that call.
    std::vector<std::string> log;
};

// Every operand is followed by a space, so "1 2 3 4 re" gives "i4 i3 i2 i1 ", and the scanner's
// operand stack is empty when it returns.
std::string describeTop(PdfScanner& s) {
    // Pops everything, last operand first, naming its type.
    std::string out;
    while (s.operandCount() > 0) {
        PdfObject o;
        s.popObject(o);
        switch (o.type()) {
        case PdfObjectType::Integer:
            out += "i" + std::to_string(*o.integer());
            break;
        case PdfObjectType::Real: {
            std::string v = std::to_string(*o.number());
            // std::to_string writes six decimals, and the cut keeps two after the point: 0.5 gives
            // "0.500000" and then "r0.50", and -3 gives "r-3.00".
            out += "r" + v.substr(0, v.find('.') + 3);
            break;
        }
        case PdfObjectType::Name:
            out += "/" + *o.name();
            break;
        case PdfObjectType::String:
            out += "(" + *o.string() + ")";
            break;
        case PdfObjectType::Array:
            // Arrays and dictionaries are told only by their element or key count, so "[(x) -120
            // (y)]" gives "[3]" and nothing inside them is checked.
            out += "[" + std::to_string(o.arraySize()) + "]";
            break;
        case PdfObjectType::Dictionary:
            out += "<<" + std::to_string(o.keys().size()) + ">>";
            break;
        case PdfObjectType::Boolean:
            out += *o.boolean() ? "true" : "false";
            break;
        // Null and any other kind end here, so a null operand reads as "null".
        default:
            out += "null";
        }
        out += " ";
    }
    return out;
}

// The stream gets nullptr where the inline-image test passes the page's document, so content built
// here has no document behind it.
std::shared_ptr<PdfContentStream> streamOf(const std::string& data) {
    return std::make_shared<PdfContentStream>(nullptr, data);
}

// Registers one callback on eight operators and returns what it logged; either flag is written
// only when its pointer is non-null: clean takes scan()'s result, brokeOff takes brokeOff().
std::vector<std::string> scanAll(const std::string& data, bool* clean = nullptr,
                                 bool* brokeOff = nullptr) {
    PdfOperatorTable table;
    auto cb = [](PdfScanner& s, void* info) {
        static_cast<Recorder*>(info)->log.push_back(describeTop(s));
    };
    // Any other operator, a real PDF one or not, reaches no callback, and its operands are dropped
    // before the next ones are pushed.
    for (const char* op : {"Tj", "TJ", "cm", "BDC", "gs", "d", "re", "EI"})
        table.setCallback(op, cb);
    Recorder r;
    PdfScanner scanner(streamOf(data), table, &r);
    bool ok = scanner.scan();
    if (clean)
        *clean = ok;
    if (brokeOff)
        *brokeOff = scanner.brokeOff();
    return r.log;
}

} // namespace

TEST(PdfContentScanner, PopsLastOperandFirstAndChecksTypes) {
    PdfOperatorTable table;
    struct Result {
        // Each flag starts at the opposite of its expected value, so a callback that never ran
        // fails every check below.
        bool number = false, integerOfReal = true, name = false, wrongType = true, empty = true;
        double n = 0;
        long long i = 0;
        std::string nm;
    } res;
    // Pops run in reverse of the text "/A 7 2.5 /Name": /Name, then 2.5, then 7, then /A. A pop of
    // the wrong type still uses up its operand, which is why the number pop meets 7 and not 2.5.
    table.setCallback("op", [](PdfScanner& s, void* info) {
        auto& r = *static_cast<Result*>(info);
        r.name = s.popName(r.nm);            // /Name (last operand)
        r.integerOfReal = s.popInteger(r.i); // 2.5 is no integer: consumed, false
        r.number = s.popNumber(r.n);         // 7 as a number
        std::string str;
        r.wrongType = s.popString(str);      // the name /A is no string
        double d;
        r.empty = s.popNumber(d);            // nothing left
    });
    PdfScanner scanner(streamOf("/A 7 2.5 /Name op"), table, &res);
    EXPECT_TRUE(scanner.scan());
    EXPECT_TRUE(res.name);
    EXPECT_EQ(res.nm, "Name");
    EXPECT_FALSE(res.integerOfReal);
    EXPECT_TRUE(res.number);
    EXPECT_EQ(res.n, 7.0);
    EXPECT_FALSE(res.wrongType);
    EXPECT_FALSE(res.empty);
}

TEST(PdfContentScanner, ReadsEveryOperandKind) {
    // Eight recorded operators give eight entries. The "% a comment" up to the newline is skipped,
    // and ".5" and "-3." read as reals even with no digit before or after the point.
    auto log = scanAll(
        "(a\\(b) Tj [(x) -120 (y)] TJ 1 0 0 1 .5 -3. cm /OC <</MCID 3 /N [1 2]>> BDC "
        "/GS#201 gs [] 0 d % a comment\n 1 2 3 4 re true false null Tj");
    ASSERT_EQ(log.size(), 8u);
    // The C++ text holds a backslash before the inner parenthesis, which the scanner drops,
    // leaving the bytes a(b.
    EXPECT_EQ(log[0], "(a(b) ");
    EXPECT_EQ(log[1], "[3] ");
    // The cm operands 1 0 0 1 .5 -3. come back last first.
    EXPECT_EQ(log[2], "r-3.00 r0.50 i1 i0 i0 i1 ");
    // The dictionary has two keys, MCID and N; its nested array is not looked at.
    EXPECT_EQ(log[3], "<<2>> /OC ");
    EXPECT_EQ(log[4], "/GS 1 "); // #20 decodes to a space
    EXPECT_EQ(log[5], "i0 [0] ");
    EXPECT_EQ(log[6], "i4 i3 i2 i1 ");
    // "true false null Tj" pops as null, false, true.
    EXPECT_EQ(log[7], "null false true ");
}

TEST(PdfContentScanner, UnknownOperatorsDropTheirOperands) {
    // foo has no callback, so 1 2 3 are dropped when it is read, and Tj finds only (kept).
    auto log = scanAll("1 2 3 foo (kept) Tj");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "(kept) ");
}

TEST(PdfContentScanner, InlineImageReachesEIAsOneStream) {
    fixtures::PdfBuilder b;
    fixtures::PageSpec page;
    // The inline image dictionary (W, H, CS, BPC) and the four raw bytes after ID must reach the
    // EI callback as a single stream operand.
    page.content = "q 2 0 0 2 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x01\x02\x03\x04 EI Q";
    b.addPage(page);
    auto doc = PdfDocument::openFromMemory(b.build(), "inline");
    ASSERT_TRUE(doc);
    auto p = doc->page(1);
    // Built from the page's document and its content data, unlike streamOf, which passes nullptr.
    auto content = std::make_shared<PdfContentStream>(p->documentImpl(), p->contentData());

    struct Seen {
        int count = 0;
        std::string data;
        std::optional<long long> width;
        std::optional<std::string> cs;
        // Starts at 99 so that a callback that never ran fails the check; 0 means the stream was
        // EI's only operand.
        size_t leftOver = 99;
    } seen;
    PdfOperatorTable table;
    table.setCallback("EI", [](PdfScanner& s, void* info) {
        auto& r = *static_cast<Seen*>(info);
        ++r.count;
        PdfObject stream;
        if (s.popStream(stream)) {
            r.width = stream.streamDictionary().getInteger("W");
            r.cs = stream.streamDictionary().getName("CS");
            r.data = stream.streamData().value_or("");
        }
        r.leftOver = s.operandCount();
    });
    PdfScanner scanner(content, table, &seen);
    EXPECT_TRUE(scanner.scan());
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.width, 2);
    EXPECT_EQ(seen.cs, "G");
    // Only the first four bytes of the image data are compared.
    EXPECT_EQ(seen.data.substr(0, 4), std::string("\x01\x02\x03\x04"));
    EXPECT_EQ(seen.leftOver, 0u);
}

TEST(PdfContentScanner, DamagedStreamsEndWithoutCrashing) {
    struct Case {
        const char* content;
        size_t operatorsBeforeDamage;
        bool brokeOff; ///< the content after the damage was not read
    };
    const Case cases[] = {
        {"(a) Tj [(b) 3", 1, true},               // ends inside an array
        {"(a) Tj <</K [1 2", 1, true},            // ends inside a dictionary
        {"(a) Tj (unterminated", 1, true},        // ends inside a string
        {"(a) Tj BI /W 1 /H 1 ID \x01", 1, true}, // inline image without EI
        {"(a) Tj ] >> } (b) Tj", 2, false},       // stray closers are skipped
        {"(a) Tj <zz> (b) Tj", 2, false},         // bad hex string
        {"", 0, false},
    };
    for (const Case& c : cases) {
        // Both flags start at the value that should fail, so each check passes only if scanAll
        // wrote the flag; clean is checked only for non-empty content.
        bool clean = true, brokeOff = !c.brokeOff;
        auto log = scanAll(c.content, &clean, &brokeOff);
        EXPECT_EQ(log.size(), c.operatorsBeforeDamage) << c.content;
        EXPECT_EQ(brokeOff, c.brokeOff) << c.content;
        if (c.content[0] != '\0') {
            EXPECT_FALSE(clean) << c.content;
        }
    }
}

// An operand nested deeper than 64 arrays or dictionaries is left out as
// damage, stepped over without recursion, and the content after it reads on;
// one the data ends inside ends the content there.
TEST(PdfContentScanner, OperandsNestedTooDeepAreLeftOutAndTheRestReads) {
    // Builds depth openers, then 1, then depth closers: nested(2, "[", "]") is "[[1]]", and
    // nested(1, "<< /K ", " >>") is "<< /K 1 >>".
    auto nested = [](size_t depth, const char* open, const char* close) {
        std::string s;
        for (size_t i = 0; i < depth; ++i)
            s += open;
        s += "1";
        for (size_t i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    struct Case {
        std::string name, operand;
        std::vector<std::string> log;
        bool clean, brokeOff;
    };
    // 64 levels are still read, and the outermost operand shows as "[1]" or "<<1>>" whatever the
    // depth. From 65 on, only (b) reaches Tj and the scan is not clean. Forty "[ <<" pairs make 80
    // levels. Never-closed brackets swallow " (b) Tj", so only (a) is logged and the scan breaks
    // off.
    const Case cases[] = {
        {"1 array", nested(1, "[", "]"), {"(a) ", "(b) [1] "}, true, false},
        {"64 arrays", nested(64, "[", "]"), {"(a) ", "(b) [1] "}, true, false},
        {"65 arrays", nested(65, "[", "]"), {"(a) ", "(b) "}, false, false},
        {"100 arrays", nested(100, "[", "]"), {"(a) ", "(b) "}, false, false},
        {"100000 arrays", nested(100000, "[", "]"), {"(a) ", "(b) "}, false, false},
        {"64 dictionaries", nested(64, "<< /K ", " >>"), {"(a) ", "(b) <<1>> "}, true, false},
        {"65 dictionaries", nested(65, "<< /K ", " >>"), {"(a) ", "(b) "}, false, false},
        {"arrays and dictionaries", nested(40, "[ << /K ", ">> ]"), {"(a) ", "(b) "}, false,
         false},
        {"100000 arrays never closed", std::string(100000, '['), {"(a) "}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags start opposite to the case's values, so only scanAll's writes can make the
        // checks pass.
        bool clean = !c.clean, brokeOff = !c.brokeOff;
        EXPECT_EQ(scanAll("(a) Tj " + c.operand + " (b) Tj", &clean, &brokeOff), c.log);
        EXPECT_EQ(clean, c.clean);
        EXPECT_EQ(brokeOff, c.brokeOff);
    }
}

TEST(PdfContentScanner, HostileNumbersStayNumbers) {
    PdfOperatorTable table;
    std::vector<double> seen;
    table.setCallback("n", [](PdfScanner& s, void* info) {
        double v;
        // Stops at the first failed pop, here when the operands run out.
        while (s.popNumber(v))
            static_cast<std::vector<double>*>(info)->push_back(v);
    });
    // PDF has no exponent notation: a huge real is written out in full.
    PdfScanner scanner(streamOf(std::string(400, '9') + ".5 99999999999999999999999 -0.0 n"),
                       table, &seen);
    // Four hundred nines before ".5" is about 10^400, past the largest double, yet every value
    // must be finite. Twenty-three nines are past long long's range. Pops come last first, so
    // seen[0] is -0.0, seen[1] is the 23 nines and seen[2] is the huge real.
    scanner.scan();
    ASSERT_EQ(seen.size(), 3u);
    for (double v : seen)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(seen[1], 1e22); // too long for 64 bits, still read as a number
}

TEST(PdfContentScanner, NumbersReadAsTheyAreWrittenWhateverTheirForm) {
    struct Case {
        const char* text;
        const char* operands; // what the operator finds, first operand first
    };
    // Reals are shown by the shortest text that reads back as the same double.
    const Case cases[] = {
        {"+5 -0 007", "i5 i0 i7"},
        {"+.5 -.25 3. -3.", "r0.5 r-0.25 r3 r-3"},
        {"0.1 12.34 -7.125 0.000001", "r0.1 r12.34 r-7.125 r1e-06"},
        {"123456789012345 1234567890123456", "i123456789012345 i1234567890123456"},
        {"0.30000000000000004 1234567890.123456", "r0.30000000000000004 r1234567890.123456"},
        {"5(x)", "i5 (x)"},
        {"4/N", "i4 /N"},
        {"1 5.5.5 2", "i2"}, // a word made of digits is an operator: it drops the 1
        {"1 12abc 2", "i2"},
        {"1 - + -. 3", "i3"}, // a sign or a point alone is a word too
    };
    // Each case gets a fresh table and scanner. "+5 -0 007" gives integers with the sign and
    // leading zeros dropped. "5(x)" and "4/N" show that a delimiter ends a number with no space
    // before it. A malformed word such as "5.5.5" acts as an operator without a callback and drops
    // the 1 before it.
    for (const Case& c : cases) {
        PdfOperatorTable table;
        std::vector<std::string> seen;
        table.setCallback("op", [](PdfScanner& s, void* info) {
            auto& out = *static_cast<std::vector<std::string>*>(info);
            while (s.operandCount() > 0) {
                PdfObject o;
                s.popObject(o);
                std::ostringstream text;
                if (o.type() == PdfObjectType::Integer)
                    text << "i" << *o.integer();
                else if (o.type() == PdfObjectType::Real)
                    text << "r" << formatShortest(*o.number());
                else if (o.type() == PdfObjectType::String)
                    text << "(" << *o.string() << ")";
                else if (o.type() == PdfObjectType::Name)
                    text << "/" << *o.name();
                // Pops come last first, so inserting at the front puts the operands back in the
                // order they were written.
                out.insert(out.begin(), text.str());
            }
        });
        PdfScanner scanner(streamOf(std::string(c.text) + " op"), table, &seen);
        // Its result is ignored, since some cases hold malformed words.
        scanner.scan();
        std::string got;
        for (const std::string& s : seen)
            got += (got.empty() ? "" : " ") + s;
        EXPECT_EQ(got, c.operands) << c.text;
    }
}

// popShowArray reads an array of strings and numbers without making an
// object; whatever the array holds, it must give the strings and numbers
// popArray's object holds, in order, as that object reads them.
TEST(PdfContentScanner, ShowArraysGiveTheStringsAndNumbersOfTheArrayObject) {
    const char* arrays[] = {
        "[(Th) -12 (e ) 8.5 (qu) -0.25 ()]",
        "[]",
        "[(a) 99999999999999999999999 (b) 0.30000000000000004 -.5]",
        "[(a) /N [(x) 1] -3 true null <6263>]", // nested and other kinds: left out
        "[(a) foo 5 (b)]",                      // an operator inside: damage, a null
        "[(a) <</K 1>> 7]",
    };
    // Each read uses its own table and scanner over the same text, with the callback on TJ only,
    // so the two reads cannot affect each other.
    auto scanWith = [](const char* array, PdfOperatorCallback pop, void* out) {
        PdfOperatorTable table;
        table.setCallback("TJ", pop);
        PdfScanner scanner(streamOf(std::string(array) + " TJ"), table, out);
        scanner.scan();
    };
    for (const char* array : arrays) {
        std::vector<PdfShowItem> shown;
        scanWith(
            array,
            [](PdfScanner& s, void* out) {
                EXPECT_TRUE(s.popShowArray(*static_cast<std::vector<PdfShowItem>*>(out)));
            },
            &shown);
        std::vector<PdfShowItem> fromObject;
        scanWith(
            array,
            [](PdfScanner& s, void* out) {
                PdfObject a;
                ASSERT_TRUE(s.popArray(a));
                // The reference list keeps strings and numbers and skips everything else. For
                // "[(a) /N [(x) 1] -3 true null <6263>]" it holds three items: (a), -3 and the hex
                // string. popShowArray must drop the same kinds to match.
                for (size_t i = 0; i < a.arraySize(); ++i) {
                    PdfShowItem item;
                    const PdfObject e = a.at(i);
                    if (auto bytes = e.string()) {
                        item.isString = true;
                        item.bytes = *bytes;
                    } else if (auto v = e.number()) {
                        item.number = *v;
                        item.isInteger = e.integer().has_value();
                        item.integer = e.integer().value_or(0);
                    } else {
                        continue;
                    }
                    static_cast<std::vector<PdfShowItem>*>(out)->push_back(item);
                }
            },
            &fromObject);
        ASSERT_EQ(shown.size(), fromObject.size()) << array;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].isString, fromObject[i].isString) << array << " #" << i;
            if (shown[i].isString) {
                EXPECT_EQ(shown[i].bytes, fromObject[i].bytes) << array << " #" << i;
                continue;
            }
            EXPECT_EQ(shown[i].isInteger, fromObject[i].isInteger) << array << " #" << i;
            EXPECT_EQ(shown[i].integer, fromObject[i].integer) << array << " #" << i;
            // The double is compared for integers too, so -12 must carry -12.0 in both lists.
            EXPECT_EQ(shown[i].number, fromObject[i].number) << array << " #" << i;
        }
    }
    // A string array is no dictionary, and a show array no number.
    PdfOperatorTable table;
    // A failed pop still uses up its operand: the failed dictionary pop takes the array, so the
    // show-array pop meets 5, fails, and must leave items empty.
    table.setCallback("op", [](PdfScanner& s, void*) {
        PdfObject o;
        std::vector<PdfShowItem> items;
        EXPECT_FALSE(s.popDictionary(o));    // [(a) 1]
        EXPECT_FALSE(s.popShowArray(items)); // 5
        EXPECT_TRUE(items.empty());
    });
    // The callback ignores its info pointer, so nullptr is passed.
    PdfScanner scanner(streamOf("5 [(a) 1] op"), table, nullptr);
    EXPECT_TRUE(scanner.scan());
}

// Inside a show array the usual strings and numbers are read by a shorter
// path than other operands: each must read as the same token does alone.
TEST(PdfContentScanner, ShowArrayElementsReadAsTheSameOperandAlone) {
    // Covers literal strings with escapes, balanced inner parentheses and a CR LF inside, hex
    // strings with spaces, an odd digit count or no digits, and numbers with signs, bare points
    // and more digits than long long holds.
    const char* tokens[] = {
        "(plain)",      "()",      "(a\\)b)", "(a(b)c)", "(two\r\nlines)", "(tab\\t\\101)",
        "<48656C6C6F>", "<48 65>", "<4>",     "<abc>",   "<>",             "-12",
        "+7",           ".5",      "-0",      "3.",      "-.25",           "1234567890123456",
        "99999999999999999999"};
    struct Read {
        bool isString = false, isInteger = false;
        long long integer = 0;
        double number = 0;
        std::string bytes;
    };
    for (const char* token : tokens) {
        Read alone;
        PdfOperatorTable table;
        table.setCallback("op", [](PdfScanner& s, void* out) {
            Read& r = *static_cast<Read*>(out);
            // Only a token that reads as exactly one operand fills in the Read; otherwise it keeps
            // its defaults.
            if (s.operandCount() == 1) {
                PdfObject o;
                ASSERT_TRUE(s.popObject(o));
                r.isString = o.string().has_value();
                r.bytes = o.string().value_or("");
                r.isInteger = o.integer().has_value();
                r.integer = o.integer().value_or(0);
                r.number = o.number().value_or(0);
            }
        });
        PdfScanner single(streamOf(std::string(token) + " op"), table, &alone);
        EXPECT_TRUE(single.scan()) << token;

        std::vector<PdfShowItem> items;
        PdfOperatorTable arrays;
        arrays.setCallback("TJ", [](PdfScanner& s, void* out) {
            EXPECT_TRUE(s.popShowArray(*static_cast<std::vector<PdfShowItem>*>(out)));
        });
        // Three times: each read ends where the next one begins.
        const std::string t(token);
        // The copies are split by a space and then a newline, and the last touches "]". For "-12"
        // the array is "[-12 -12\n-12]", which must give three -12s, so each element's read must
        // stop at the right byte.
        PdfScanner inArray(streamOf("[" + t + " " + t + "\n" + t + "] TJ"), arrays, &items);
        inArray.scan();
        ASSERT_EQ(items.size(), 3u) << token;
        for (const PdfShowItem& item : items) {
            EXPECT_EQ(item.isString, alone.isString) << token;
            if (alone.isString) {
                EXPECT_EQ(item.bytes, alone.bytes) << token;
            } else {
                EXPECT_EQ(item.isInteger, alone.isInteger) << token;
                EXPECT_EQ(item.integer, alone.integer) << token;
                EXPECT_EQ(item.number, alone.number) << token;
            }
        }
    }
}
