// Layers' visibility under the default configuration: groups by the /OFF
// (or, with /BaseState /OFF, the /ON) list, memberships by policy or by
// visibility expression. Expressions that refer back to themselves or nest
// too deep cannot be decided and show; an expression reached first too deep
// still decides where it is used at a depth it fits; lists and expressions
// of thousands of entries answer, and a cancel stops their reading.
#include "pdf/content/QVPDFOptionalContent.h"
#include "fixtures/PdfBuilder.h"
#include "platform/pdf/PdfCancelled.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += item + " ";
    return out;
}

// A chain of `levels` arrays, each an /And of ten references to the next,
// the last one's ten to `leaf`; its first array.
std::string chain(fixtures::PdfBuilder& b, int levels, const std::string& leaf) {
    std::string next = leaf;
    for (int i = 0; i < levels; ++i)
        next = b.addObject("[/And " + repeat(next, 10) + "]");
    return next;
}

struct Layers {
    std::unique_ptr<platform::PdfDocument> doc;
    std::vector<std::pair<std::string, platform::PdfObject>> objects;
};

// A document with groups /On and /Off (and thousands more of each), and the
// named /OC entries `make` adds, in its /Properties.
template <typename Make> Layers build(const std::string& baseState, Make make) {
    fixtures::PdfBuilder b;
    const std::string on = b.addObject("<< /Type /OCG /Name (On) >>");
    const std::string off = b.addObject("<< /Type /OCG /Name (Off) >>");
    std::string manyOn, manyOff;
    for (int i = 0; i < 5000; ++i) {
        manyOn += b.addObject("<< /Type /OCG >>") + " ";
        manyOff += b.addObject("<< /Type /OCG >>") + " ";
    }
    const std::string config = baseState == "OFF" ? "/BaseState /OFF /ON [" + manyOn + on + "]"
                                                  : "/OFF [" + manyOff + off + "]";
    b.setCatalogEntry("OCProperties",
                      "<< /OCGs [" + on + " " + off + "] /D << " + config + " >> >>");
    const std::vector<std::pair<std::string, std::string>> entries =
        make(b, on, off, manyOn, manyOff);
    std::string props;
    for (const auto& [name, source] : entries)
        // A reference ("N 0 R") as it is, anything else as a new object.
        props += "/" + name + " " +
                 (source.find_first_of("<[(") == std::string::npos ? source : b.addObject(source)) +
                 " ";
    fixtures::PageSpec spec;
    spec.resources = "<< /Properties << " + props + ">> >>";
    b.addPage(spec);
    Layers layers;
    layers.doc = platform::PdfDocument::openFromMemory(b.build(), "layers");
    const auto list = layers.doc->page(1)->dictionary().get("Resources").get("Properties");
    for (const auto& [name, source] : entries)
        layers.objects.emplace_back(name, list.get(name));
    return layers;
}

} // namespace

TEST(QVPDFOptionalContent, VisibilityOfGroupsAndMemberships) {
    struct Case {
        std::string name, source;
        bool shown;
    };
    // Looked up in this order on one object: what an evaluation finds stays
    // for the later ones.
    std::vector<Case> cases;
    auto layers = build("ON", [&](fixtures::PdfBuilder& b, const std::string& on,
                                  const std::string& off, const std::string& manyOn,
                                  const std::string& manyOff) {
        const std::string self = b.reserveObject();
        b.setObject(self, "[/And " + repeat(self, 10) + "]");
        const std::string loopA = b.reserveObject();
        const std::string loopB = b.addObject("[/Or " + off + " " + loopA + "]");
        b.setObject(loopA, "[/Not " + loopB + "]");
        // Below the first array of an 18-deep chain lies a 17-deep one.
        const std::string deep17 = chain(b, 17, off);
        const std::string deep18 = b.addObject("[/And " + repeat(deep17, 10) + "]");
        const std::string ocgs = b.addObject("[" + manyOn + on + "]");
        cases = {
            {"a group the configuration turns off", off, false},
            {"a group it leaves on", on, true},
            {"a group no configuration names", "<< /Type /OCG /Name (New) >>", true},
            {"any on (the default)", "<< /Type /OCMD /OCGs [" + off + " " + on + "] >>", true},
            {"all on, one off among thousands",
             "<< /Type /OCMD /OCGs [" + manyOn + off + "] /P /AllOn >>", false},
            {"all on, thousands on", "<< /Type /OCMD /OCGs " + ocgs + " /P /AllOn >>", true},
            {"all off, thousands off", "<< /Type /OCMD /OCGs [" + manyOff + off + "] /P /AllOff >>",
             true},
            {"all off, policy on the same array", "<< /Type /OCMD /OCGs " + ocgs + " /P /AllOff >>",
             false},
            {"any off", "<< /Type /OCMD /OCGs [" + on + " " + off + "] /P /AnyOff >>", true},
            {"one group, not an array", "<< /Type /OCMD /OCGs " + off + " >>", false},
            {"no groups at all", "<< /Type /OCMD /OCGs [null] /P /AllOff >>", true},
            {"expression: not off", "<< /Type /OCMD /VE [/Not " + off + "] >>", true},
            {"expression: and, nested or",
             "<< /Type /OCMD /VE [/And " + on + " [/Or " + off + " [/Not " + off + "]]] >>", true},
            {"expression wins over the groups",
             "<< /Type /OCMD /OCGs [" + on + "] /VE [/And " + on + " " + off + "] >>", false},
            {"expression that is only itself, ten times over", "<< /Type /OCMD /VE " + self + " >>",
             true},
            {"expression in a loop of two, even beside a group that is off",
             "<< /Type /OCMD /VE [/And " + off + " " + loopA + "] >>", true},
            {"18 arrays deep: too deep, shown", "<< /Type /OCMD /VE " + deep18 + " >>", true},
            {"17 deep, reached first beyond the limit, decides",
             "<< /Type /OCMD /VE " + deep17 + " >>", false},
        };
        std::vector<std::pair<std::string, std::string>> entries;
        for (size_t i = 0; i < cases.size(); ++i)
            entries.emplace_back("C" + std::to_string(i), cases[i].source);
        return entries;
    });
    QVPDFOptionalContent content(layers.doc->page(1)->catalogEntry("OCProperties"));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Asked twice: the second answer comes from what the first found.
        EXPECT_EQ(content.shown(layers.objects[i].second), cases[i].shown);
        EXPECT_EQ(content.shown(layers.objects[i].second), cases[i].shown);
    }
}

TEST(QVPDFOptionalContent, BaseStateOffShowsOnlyTheGroupsListedOn) {
    auto layers = build("OFF", [](fixtures::PdfBuilder&, const std::string& on,
                                  const std::string& off, const std::string&, const std::string&) {
        return std::vector<std::pair<std::string, std::string>>{
            {"On", on}, {"Off", off}, {"Unlisted", "<< /Type /OCG >>"}, {"Damaged", "(x)"}};
    });
    QVPDFOptionalContent content(layers.doc->page(1)->catalogEntry("OCProperties"));
    const bool expected[] = {true, false, false, true};
    for (size_t i = 0; i < layers.objects.size(); ++i) {
        SCOPED_TRACE(layers.objects[i].first);
        EXPECT_EQ(content.shown(layers.objects[i].second), expected[i]);
    }
}

TEST(QVPDFOptionalContent, CancelStopsTheReadingOfLongLists) {
    auto layers = build("ON", [](fixtures::PdfBuilder&, const std::string&, const std::string&,
                                 const std::string&, const std::string&) {
        return std::vector<std::pair<std::string, std::string>>{};
    });
    const platform::PdfObject properties = layers.doc->page(1)->catalogEntry("OCProperties");
    std::atomic<bool> cancel{false};
    EXPECT_NO_THROW(QVPDFOptionalContent(properties, &cancel));
    cancel = true;
    EXPECT_THROW(QVPDFOptionalContent(properties, &cancel), platform::PdfCancelled);
}
