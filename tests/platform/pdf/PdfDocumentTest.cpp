// Opening, unlocking and reading documents built by the fixture builder.
#include "fixtures/PdfBuilder.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <fstream>

using fixtures::clearPageWith;

using platform::PdfDocument;

namespace {

std::string twoPageBytes(const std::optional<fixtures::Encryption>& enc = std::nullopt) {
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "Hello"}});
    fixtures::PageSpec second;
    second.content = "0 0 m 10 10 l S";
    second.mediaBox = {100, 100, 712, 892};
    second.rotate = -90;
    b.addPage(second);
    b.setInfo("Title", "Quarterly report");
    return b.build(enc);
}

} // namespace

TEST(PdfDocument, OpensPagesAndReadsTheirGeometry) {
    auto doc = PdfDocument::openFromMemory(twoPageBytes(), "two pages");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->isEncrypted());
    EXPECT_TRUE(doc->isUnlocked());
    EXPECT_TRUE(doc->allowsPrinting());
    ASSERT_EQ(doc->pageCount(), 2u);
    EXPECT_FALSE(doc->page(0));
    EXPECT_FALSE(doc->page(3));

    auto p1 = doc->page(1);
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->mediaBox(), (platform::Rect{{0, 0}, {612, 792}}));
    EXPECT_EQ(p1->rotation(), 0);
    EXPECT_NE(p1->contentData().find("(Hello) Tj"), std::string::npos);

    auto p2 = doc->page(2);
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->mediaBox(), (platform::Rect{{100, 100}, {612, 792}}));
    EXPECT_EQ(p2->rotation(), -90);
    EXPECT_EQ(doc->infoDictionary().getString("Title"), std::optional<std::string>("Quarterly report"));
}

TEST(PdfDocument, RejectsWhatIsNotAPdf) {
    EXPECT_FALSE(PdfDocument::openFromMemory("", "empty"));
    EXPECT_FALSE(PdfDocument::openFromMemory("hello, this is no PDF at all", "text"));
    EXPECT_FALSE(PdfDocument::open("/nonexistent/file.pdf"));
    EXPECT_FALSE(PdfDocument::open("/tmp")); // a folder
}

TEST(PdfDocument, TruncatedFileStillOpensWhatCanBeRecovered) {
    std::string bytes = twoPageBytes();
    // Cut off the cross-reference table and trailer: qpdf reconstructs them.
    auto doc = PdfDocument::openFromMemory(bytes.substr(0, bytes.rfind("xref")), "cut");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), 2u);
}

struct PasswordCase {
    const char* name;
    std::string user, owner;
    bool allowPrint;
    std::string tried;        // password given to unlock ("" = none)
    bool unlocked;            // after open (+ unlock)
    bool printing;
};

void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class PdfDocumentPasswords : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PdfDocumentPasswords, UnlocksAndReportsPrinting) {
    const PasswordCase& c = GetParam();
    const std::string bytes = twoPageBytes(fixtures::Encryption{c.user, c.owner, c.allowPrint});
    auto doc = PdfDocument::openFromMemory(bytes, c.name);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->isEncrypted());
    if (!c.tried.empty()) {
        EXPECT_EQ(doc->unlockWithPassword(c.tried), c.unlocked);
    }
    EXPECT_EQ(doc->isUnlocked(), c.unlocked);
    EXPECT_EQ(doc->pageCount(), c.unlocked ? 2u : 0u);
    EXPECT_EQ(doc->allowsPrinting(), c.printing);
    if (c.unlocked) {
        EXPECT_NE(doc->page(1)->contentData().find("(Hello) Tj"), std::string::npos);
    }
    // Opening with the password reads the file once, with the same outcome;
    // a password that does not open it gives no document.
    if (!c.tried.empty()) {
        const std::string path =
            fixtures::makeTestFolder(std::string("passwords-") + c.name) + "/file.pdf";
        std::ofstream(path, std::ios::binary) << bytes;
        auto direct = PdfDocument::openWithPassword(path, c.tried);
        ASSERT_EQ(bool(direct), c.unlocked);
        if (direct) {
            EXPECT_TRUE(direct->isUnlocked());
            EXPECT_EQ(direct->pageCount(), 2u);
            EXPECT_EQ(direct->allowsPrinting(), c.printing);
            EXPECT_NE(direct->page(1)->contentData().find("(Hello) Tj"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfDocumentPasswords,
    ::testing::Values(
        PasswordCase{"locked_no_password", "user", "owner", true, "", false, false},
        PasswordCase{"wrong_password", "user", "owner", true, "nope", false, false},
        PasswordCase{"user_password", "user", "owner", true, "user", true, true},
        PasswordCase{"owner_password", "user", "owner", true, "owner", true, true},
        PasswordCase{"no_print_user", "user", "owner", false, "user", true, false},
        // The owner may always print, whatever the permissions say.
        PasswordCase{"no_print_owner", "user", "owner", false, "owner", true, true},
        PasswordCase{"empty_user_password", "", "owner", false, "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfDocument, NamesASecurityHandlerItCannotRead) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string handler; ///< empty: no handler named
    };
    const std::vector<Case> cases = {
        {"certificates",
         clearPageWith("<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 /Length 128 "
                       "/CF << /DefaultCryptFilter << /CFM /AESV2 /Recipients [<3082>] >> >> "
                       "/StmF /DefaultCryptFilter /StrF /DefaultCryptFilter >>"),
         "Adobe.PubSec"},
        {"another handler", clearPageWith("<< /Filter /FooSec /V 2 /Length 128 >>"), "FooSec"},
        // Bytes that are no printable ASCII are not passed on into messages.
        {"a name of odd bytes", clearPageWith("<< /Filter /Foo#0aSec#e9 /V 2 >>"), "Foo?Sec?"},
        {"no PDF", "hello, this is no PDF at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PdfOpenFailure failure;
        EXPECT_FALSE(PdfDocument::openFromMemory(c.bytes, c.name, &failure));
        EXPECT_EQ(failure.securityHandler, c.handler);
    }
    // A file the standard handler locks opens, locked: no failure to tell.
    platform::PdfOpenFailure failure;
    auto locked =
        PdfDocument::openFromMemory(twoPageBytes(fixtures::Encryption{"user", "owner"}), "locked",
                                    &failure);
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->isUnlocked());
    EXPECT_EQ(failure.securityHandler, "");
}

TEST(PdfDocument, ReadsWithoutThePasswordWhenOnlyAttachmentsAreEncrypted) {
    struct Case {
        const char* name;
        std::string streams, strings, authEvent;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"attachments asked for when opened", "Identity", "Identity", "EFOpen", true},
        {"attachments asked for with the document", "Identity", "Identity", "DocOpen", true},
        // Anything else the handler encrypts needs the password.
        {"streams encrypted", "StdCF", "Identity", "EFOpen", false},
        {"strings encrypted", "Identity", "StdCF", "EFOpen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = clearPageWith(
            fixtures::aes256EncryptDictionary("secret", "owner", c.streams, c.strings, c.authEvent));
        auto doc = PdfDocument::openFromMemory(bytes, c.name);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->isEncrypted());
        EXPECT_EQ(doc->isUnlocked(), c.readable);
        ASSERT_EQ(doc->pageCount(), c.readable ? 1u : 0u);
        if (c.readable) {
            EXPECT_TRUE(doc->allowsPrinting());
            EXPECT_NE(doc->page(1)->contentData().find("(Written in the clear) Tj"),
                      std::string::npos);
            // Its passwords still open it; a wrong one leaves it as it was.
            EXPECT_FALSE(doc->unlockWithPassword("wrong"));
            EXPECT_TRUE(doc->isUnlocked());
            EXPECT_TRUE(doc->unlockWithPassword("owner"));
            EXPECT_NE(doc->page(1)->contentData().find("(Written in the clear) Tj"),
                      std::string::npos);
        }
    }
    // A file that qpdf encrypted whole stays locked without its password.
    auto whole = PdfDocument::openFromMemory(
        twoPageBytes(fixtures::Encryption{"secret", "owner"}), "encrypted whole");
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->isUnlocked());
}

namespace {

/// A page of a damaged tree: its text names it, its /Parent is `parent`.
std::string treePage(int parent, int content) {
    return "<< /Type /Page /Parent " + std::to_string(parent) +
           " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) + " 0 R >>";
}
std::string textStream(const std::string& text) {
    const std::string data = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

struct TreeCase {
    const char* name;
    std::map<int, std::string> objects; ///< added to the three content streams 20-22
    std::vector<std::string> pages;     ///< the text of each page found, in order
};
void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.name;
}

class PdfDocumentPageTrees : public ::testing::TestWithParam<TreeCase> {};

} // namespace

TEST_P(PdfDocumentPageTrees, WalksEachNodeOnceAndRepairsWhatQpdfCanReach) {
    std::map<int, std::string> objects = GetParam().objects;
    objects[20] = textStream("one");
    objects[21] = textStream("two");
    objects[22] = textStream("three");
    auto doc = PdfDocument::openFromMemory(fixtures::rawPdf(objects), GetParam().name);
    ASSERT_TRUE(doc);
    std::vector<std::string> texts;
    for (size_t n = 1; n <= doc->pageCount(); ++n) {
        auto page = doc->page(n);
        ASSERT_TRUE(page) << n;
        std::string data = page->contentData();
        size_t open = data.find('('), close = data.find(')');
        texts.push_back(open < close && close != std::string::npos
                            ? data.substr(open + 1, close - open - 1)
                            : "?");
    }
    EXPECT_EQ(texts, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, PdfDocumentPageTrees,
    ::testing::Values(
        // qpdf's own walk gives up on these ("Loop detected in /Pages structure").
        TreeCase{"KidLeadsBackToTheRoot",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R] /Count 1 >>"},
                  {5, treePage(4, 21)}},
                 {"one", "two"}},
        TreeCase{"NodeListsItself",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 1 >>"},
                  {5, treePage(4, 21)}},
                 {"one", "two"}},
        TreeCase{"GrandchildListsItsParentAndPagesFollow",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 3 >>"},
                  {3, treePage(2, 20)},
                  {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>"},
                  {5, "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R 7 0 R] /Count 1 >>"},
                  {6, treePage(2, 22)},
                  {7, treePage(5, 21)}},
                 {"one", "two", "three"}},
        TreeCase{"NodeListedTwiceIsWalkedOnce",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [4 0 R 3 0 R 4 0 R] /Count 3 >>"},
                  {3, treePage(2, 21)},
                  {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>"},
                  {5, treePage(4, 20)}},
                 {"one", "two"}},
        TreeCase{"PageListedTwiceIsConvertedTwice",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)}},
                 {"one", "one"}},
        TreeCase{"MissingAndBrokenKidsAreLeftOut",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 8 0 R 42 (x) 4 0 R] /Count 4 >>"},
                  {3, treePage(2, 20)},
                  {4, treePage(2, 21)}},
                 {"one", "two"}},
        TreeCase{"PagesPointsAtAPage",
                 {{1, "<< /Type /Catalog /Pages 3 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, treePage(2, 21)}},
                 {"one", "two"}},
        // The catalog's tree gives no page: the tree found among the objects.
        TreeCase{"CatalogWithoutPages",
                 {{1, "<< /Type /Catalog >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, treePage(2, 21)}},
                 {"one", "two"}},
        TreeCase{"PagesToAMissingObject",
                 {{1, "<< /Type /Catalog /Pages 9 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, treePage(2, 21)}},
                 {"one", "two"}},
        // No tree at all: the page objects, in object order.
        TreeCase{"RootWithoutKids",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Count 2 >>"},
                  {3, treePage(2, 20)},
                  {4, treePage(2, 21)}},
                 {"one", "two"}},
        // A sound tree without pages brings back no page it does not list.
        TreeCase{"SoundEmptyTree",
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                  {3, treePage(2, 20)}},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A page asked for directly, without those before it: a tree of one node is
// read a kid at a time, and a kid that turns out to be no page makes the
// whole tree walked, so that the pages found are those of the walk.
TEST(PdfDocument, FindsAPageAskedForOutOfOrder) {
    struct Case {
        const char* name;
        std::map<int, std::string> objects;
        std::vector<std::pair<size_t, std::string>> asked; ///< page, its text
        size_t count;                                      ///< the count after those
    };
    const std::vector<Case> cases = {
        {"OneNodeListingItsPages",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
          {3, treePage(2, 20)},
          {4, treePage(2, 21)},
          {5, treePage(2, 22)}},
         {{3, "three"}, {1, "one"}, {2, "two"}},
         3},
        {"AKidIsANode",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 3 >>"},
          {3, treePage(2, 20)},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>"},
          {5, treePage(4, 21)},
          {6, treePage(2, 22)}},
         {{3, "three"}, {2, "two"}, {1, "one"}},
         3},
        // The root's count is wrong: the walk's pages stand once it is found.
        {"AKidIsANodeOfTwoPages",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 3 >>"},
          {3, treePage(2, 20)},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>"},
          {5, treePage(4, 21)},
          {6, treePage(4, 21)},
          {7, treePage(2, 22)}},
         {{2, "two"}, {4, "three"}},
         4},
        // A tree of nodes is read by their counts: only the nodes on the way.
        {"NodesOfNodes",
         {{2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 3 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 5 0 R] /Count 2 >>"},
          {3, treePage(4, 20)},
          {5, treePage(4, 21)},
          {6, "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R] /Count 1 >>"},
          {7, treePage(6, 22)}},
         {{3, "three"}, {1, "one"}, {2, "two"}},
         3},
        // Inner counts that are wrong but add up at the root: the node on
        // the way to the page does not add up, and the walk's pages stand.
        {"AnInnerCountIsWrong",
         {{2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 3 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 2 >>"},
          {3, treePage(4, 20)},
          {6, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 7 0 R] /Count 1 >>"},
          {5, treePage(6, 21)},
          {7, treePage(6, 22)}},
         {{3, "three"}, {2, "two"}},
         3},
        // A node listing the root again: the way down meets the root where a
        // page should be, and the walk skips it.
        {"ANodeLeadsBackToTheRoot",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 4 >>"},
          {3, treePage(2, 20)},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R] /Count 2 >>"},
          {5, treePage(4, 21)},
          {6, treePage(2, 22)}},
         {{3, "three"}, {2, "two"}},
         3},
        // A count no file of this size could hold is not believed.
        {"ACountBeyondTheObjects",
         {{2, "<< /Type /Pages /Kids [4 0 R] /Count 1000000 >>"},
          {4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1000000 >>"},
          {3, treePage(4, 20)}},
         {{1, "one"}},
         1},
        // A kid that is no page object: the walk leaves it out.
        {"AKidIsNoDictionary",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"},
          {3, treePage(2, 20)},
          {4, "42"},
          {5, treePage(2, 22)}},
         {{2, "three"}, {1, "one"}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> objects = c.objects;
        objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        objects[20] = textStream("one");
        objects[21] = textStream("two");
        objects[22] = textStream("three");
        auto doc = PdfDocument::openFromMemory(fixtures::rawPdf(objects), c.name);
        ASSERT_TRUE(doc);
        for (const auto& [n, text] : c.asked) {
            auto page = doc->page(n);
            ASSERT_TRUE(page) << n;
            EXPECT_EQ(page->contentData(), "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET") << n;
        }
        EXPECT_EQ(doc->pageCount(), c.count);
    }
}

// A page lets go of the annotations that print nothing once it is found; an
// annotation held as a reference stays, to be judged when the page is drawn.
TEST(PdfDocument, PagesKeepOnlyAnnotationsThatMayPrint) {
    fixtures::PdfBuilder b;
    const std::string ap = b.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", "");
    const std::string link = b.addObject("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] >>");
    const auto annot = [&](const std::string& subtype, const std::string& more) {
        return "<< /Type /Annot /Subtype /" + subtype + " /Rect [0 0 10 10] " + more + " >>";
    };
    fixtures::PageSpec page;
    page.extraEntries =
        "/Annots [" + annot("Widget", "/T (kept) /F 4 /AP << /N " + ap + " >>") + " " +
        annot("Widget", "/F 4") + " " + annot("Widget", "/AP << /N " + ap + " >>") + " " +
        annot("Widget", "/F 6 /AP << /N " + ap + " >>") + " " +
        annot("Link", "/F 4 /AP << /N " + ap + " >>") + " " +
        annot("Popup", "/F 4 /AP << /N " + ap + " >>") + " " +
        // A text field's widget without a look: a viewer draws its value.
        annot("Widget", "/T (field) /F 4 /FT /Tx /V (value)") + " " +
        // A field's value shows without the print flag, unless hidden or kept
        // off screen; a push button's look does not.
        annot("Widget", "/T (shown) /FT /Ch /V (value)") + " " +
        annot("Widget", "/T (kid) /Parent << /FT /Tx /V (value) >>") + " " +
        annot("Widget", "/FT /Tx /F 32 /V (value)") + " " +
        annot("Widget", "/T (check) /FT /Btn /V /Yes /AS /Yes /AP << /N " + ap + " >>") + " " +
        annot("Widget", "/T (radio) /AS /Off /Parent << /FT /Btn /Ff 49152 >> /AP << /N " + ap +
                            " >>") +
        " " + annot("Widget", "/FT /Btn /Ff 65536 /AP << /N " + ap + " >>") + " " +
        annot("Widget", "/Parent << /FT /Btn /Ff 65536 >> /AP << /N " + ap + " >>") + " " + link +
        " ]";
    b.addPage(page);
    fixtures::PageSpec linksOnly;
    linksOnly.extraEntries = "/Annots [" + annot("Link", "/F 4") + "]";
    b.addPage(linksOnly);
    auto doc = PdfDocument::openFromMemory(b.build(), "annotations");
    ASSERT_TRUE(doc);

    auto annots = doc->page(1)->dictionary().getArray("Annots");
    ASSERT_TRUE(annots);
    ASSERT_EQ(annots->arraySize(), 7u);
    EXPECT_EQ(annots->at(0).getString("T"), "kept");
    EXPECT_TRUE(annots->at(0).objectId() == platform::PdfObjectId{});
    EXPECT_EQ(annots->at(1).getString("T"), "field");
    EXPECT_EQ(annots->at(2).getString("T"), "shown");
    EXPECT_EQ(annots->at(3).getString("T"), "kid");
    EXPECT_EQ(annots->at(4).getString("T"), "check");
    EXPECT_EQ(annots->at(5).getString("T"), "radio");
    EXPECT_TRUE(annots->at(6).objectId().isIndirect());
    EXPECT_FALSE(platform::isPrintedAnnotation(annots->at(6)));
    EXPECT_FALSE(doc->page(2)->dictionary().hasKey("Annots"));
}

TEST(PdfDocument, TellsWhenItsFormAsksForNewAppearances) {
    const auto pageOf = [](const std::string& acroForm) {
        return PdfDocument::openFromMemory(
            fixtures::rawPdf({{1, "<< /Type /Catalog /Pages 2 0 R " + acroForm + " >>"},
                              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                              {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"}}),
            "form");
    };
    for (const auto& [acroForm, expected] :
         std::vector<std::pair<std::string, bool>>{{"/AcroForm << /NeedAppearances true >>", true},
                                                   {"/AcroForm << /NeedAppearances false >>", false},
                                                   {"/AcroForm << /NeedAppearances 1 >>", false},
                                                   {"/AcroForm << >>", false},
                                                   {"", false}}) {
        auto doc = pageOf(acroForm);
        ASSERT_TRUE(doc) << acroForm;
        EXPECT_EQ(doc->page(1)->formNeedsAppearances(), expected) << acroForm;
    }
}
