// Report sequences of the conversion driver, with a scripted exporter and
// PDFs from the fixture builder.
#include "converter/QVPDFConverter.h"
#include "fixtures/PdfBuilder.h"
#include "platform/Dispatch.h"
#include "platform/WriteFailure.h"
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the scripted exporter does; shared with the test so it can look after the run.
struct Script {
    // Page numbers that trigger each scripted behaviour. -1 never matches, because the exporter
    // only gets real pages (1 to 3 of the fixture file), and the converter reports out-of-range
    // numbers such as -1 itself.
    int64_t throwOnPage = -1;
    int64_t refusePage = -1;
    int64_t cancelOnPage = -1;
    int64_t writeFailsOnPage = -1;
    bool failSave = false;
    bool throwOnSave = false;
    // When set, endConvertPDF asks the converter to cancel from inside the save. The test then
    // checks that the save still decides the outcome.
    bool cancelWhileSaving = false;
    // Set by whoever makes the exporter, so the exporter can call back into the running converter
    // during a page or the save. It must stay valid for the whole run.
    QVPDFConverter* converter = nullptr;
    // Every exporter call, in the order it came. Tests compare the whole list, so an extra or
    // missing call fails them.
    std::vector<std::string> calls;
};

// Holds only a reference to the Script. The Script must outlive every exporter the factory makes,
// including those still running on the worker.
class ScriptedExporter : public QVPDFExporter {
public:
    explicit ScriptedExporter(Script& s) : s_(s) {}
    void begainConvertPDF(const std::string& path) override {
        // The count reported here is the number of requested entries, duplicates and bad numbers
        // included: {3, 1, 3} gives 3 and {1, 2, 3, 1} gives 4.
        s_.calls.push_back("begin " + std::to_string(numberOfPagesToConvert()) + " " + path);
    }
    // The checks run in this order: cancel, throw, failed write, refusal. A page that triggers the
    // cancel still returns true, so it is reported as converted.
    bool convertPDFPage(const platform::PdfPage* page) override {
        int64_t n = static_cast<int64_t>(page->pageNumber());
        s_.calls.push_back("page " + std::to_string(n));
        if (n == s_.cancelOnPage)
            s_.converter->stopConvertsionIfNeed();
        if (n == s_.throwOnPage)
            throw std::runtime_error("page exploded");
        // This failure type ends the whole run unsaved, with no later page tried. A plain
        // runtime_error only fails its own page.
        if (n == s_.writeFailsOnPage)
            throw platform::WriteFailedError("Could not write part.xml: File too large");
        // Returning false makes the converter report code 401 "Can't convert the PDF Page." for
        // that page.
        return n != s_.refusePage;
    }
    bool endConvertPDF(platform::PdfDocument&) override {
        s_.calls.push_back("end");
        if (s_.cancelWhileSaving) {
            // A cancel asked for during the save must not reach the save. The test expects the
            // last call to be "end", so the marker below must never be pushed.
            s_.converter->stopConvertsionIfNeed();
            // Nothing of the save may stop on it.
            if (cancelFlag() && cancelFlag()->load())
                s_.calls.push_back("the save sees the cancel");
        }
        // A throw here is reported as an exception and then as the end error 400, not as a page
        // failure.
        if (s_.throwOnSave)
            throw std::runtime_error("disk full");
        return !s_.failSave;
    }
    // Expected after runs that end without a saved output: cancel, every page failing, and a
    // failed write. A successful save ends the call list at "end" instead.
    void cleanConvertPDF() override { s_.calls.push_back("clean"); }

private:
    Script& s_;
};

// Flattens every report into one string, so a test can compare the whole report sequence at once.
class Recorder : public QVPDFConverterDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> exceptionNames;
    std::optional<QVError> endError;
    bool ended = false;

    void didStartConversion(QVPDFConverter&, const std::optional<QVError>&) override {
        events.push_back("start");
    }
    // pos is the 1-based position in the request and done counts the pages converted so far. With
    // {0, 4, -1, 2, 1}, page 1 is "ok 1 5 1": fifth in the list, first success.
    void convertPDFPageIndex(QVPDFConverter&, int64_t p, size_t pos, size_t done) override {
        events.push_back("ok " + std::to_string(p) + " " + std::to_string(pos) + " " +
                         std::to_string(done));
    }
    void convertPDFPageIndexFaildWithError(QVPDFConverter&, int64_t p, const QVError& e) override {
        events.push_back("fail " + std::to_string(p) + " " + std::to_string(e.code) + " " +
                         e.failureReason);
    }
    void willSaveDoc(QVPDFConverter&) override { events.push_back("save"); }
    void catchException(QVPDFConverter&, const QVException& e) override {
        events.push_back("exception " + e.reason);
        exceptionNames.push_back(e.name);
    }
    // The converter must already read as idle when the end is delivered. This is what lets a new
    // request made from here be accepted.
    void didEndConversion(QVPDFConverter& c, const std::optional<QVError>& e) override {
        events.push_back("end " + (e ? std::to_string(e->code) : std::string("none")));
        endError = e;
        ended = true;
        EXPECT_FALSE(c.isConverting());
    }
};

// Members are destroyed in reverse order, so converter_ goes first while script_ and recorder_,
// which it calls into, still exist.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fixtures::makeTestFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Three pages, so 1 to 3 are in range and 0, 4 and -1 are not.
        fixtures::PdfBuilder b;
        for (int i = 0; i < 3; ++i)
            b.addTextPage({{72, 700, 12, "page"}});
        pdf_ = b.writeTo(folder_ + "/three.pdf");
        converter_.setDelegate(&recorder_);
        script_.converter = &converter_;
        // Replaces the real exporters for every format. The path and options given to the factory
        // are ignored.
        converter_.setExporterFactory([this](const std::string&, const QVPDFOptions&) {
            return std::make_unique<ScriptedExporter>(script_);
        });
    }

    // Reports arrive through the main queue. The queue is pumped until the end report comes, and
    // the request must already show as converting when the call returns.
    void run(const std::vector<int64_t>& pages, const std::string& path = "",
             std::optional<std::string> password = std::nullopt) {
        // An empty path stands for the fixture's three-page file.
        ASSERT_TRUE(converter_.convertPDFAtPath(path.empty() ? pdf_ : path, password, pages,
                                                "xlsx", folder_ + "/out.xlsx", QVPDFOptions()));
        EXPECT_TRUE(converter_.isConverting());
        platform::MainQueue::shared().runUntil([this] { return recorder_.ended; });
    }

    std::string folder_, pdf_;
    Script script_;
    Recorder recorder_;
    QVPDFConverter converter_;
};

using Events = std::vector<std::string>;

TEST_F(ConverterTest, ConvertsPagesInRequestOrderWithDuplicates) {
    run({3, 1, 3});
    // Each duplicate is converted again and gets its own position and done count.
    EXPECT_EQ(recorder_.events,
              (Events{"start", "ok 3 1 1", "ok 1 2 2", "ok 3 3 3", "save", "end none"}));
    EXPECT_EQ(script_.calls,
              (Events{"begin 3 " + folder_ + "/out.xlsx", "page 3", "page 1", "page 3", "end"}));
    EXPECT_EQ(converter_.pdfPageIndexs(), (std::vector<int64_t>{3, 1, 3}));
}

// Even with no page asked for, the exporter is begun, ended and saved, and no "no page" error is
// raised.
TEST_F(ConverterTest, EmptyPageListStillSaves) {
    run({});
    EXPECT_EQ(recorder_.events, (Events{"start", "save", "end none"}));
    EXPECT_EQ(script_.calls, (Events{"begin 0 " + folder_ + "/out.xlsx", "end"}));
}

TEST_F(ConverterTest, BadPageNumbersFailAndTheRunGoesOn) {
    script_.refusePage = 2;
    // 0, 4 and -1 fall outside the three pages and never reach the exporter. Page 2 reaches it but
    // is refused.
    run({0, 4, -1, 2, 1});
    EXPECT_EQ(recorder_.events, (Events{"start", "fail 0 401 Out of PDF Page Range(0)",
                                        "fail 4 401 Out of PDF Page Range(4)",
                                        "fail -1 401 Out of PDF Page Range(-1)",
                                        "fail 2 401 Can't convert the PDF Page.(2)", "ok 1 5 1",
                                        "save", "end none"}));
}

TEST_F(ConverterTest, PageExceptionIsReportedBeforeItsFailure) {
    script_.throwOnPage = 2;
    run({1, 2, 3});
    // The exception is reported first, then the page fails with 400. The done count of page 3 is
    // 2, because page 2 did not count.
    EXPECT_EQ(recorder_.events,
              (Events{"start", "ok 1 1 1", "exception page exploded",
                      "fail 2 400 Unknow error while converting.", "ok 3 3 2", "save",
                      "end none"}));
    EXPECT_EQ(recorder_.exceptionNames, (Events{"std::runtime_error"}));
}

TEST_F(ConverterTest, EveryPageFailingIsAnErrorNotAnEmptyDocument) {
    // Both numbers are out of range, so nothing converts. The run cleans up without saving and
    // ends with 400.
    run({7, 8});
    EXPECT_EQ(recorder_.events.back(), "end 400");
    EXPECT_EQ(script_.calls.back(), "clean");
    ASSERT_TRUE(recorder_.endError);
    EXPECT_NE(recorder_.endError->failureReason.find("no page"), std::string::npos);
}

TEST_F(ConverterTest, FailedSaveEndsWithAnError) {
    // The first pass has the save return false and the second has it throw. The recorder and the
    // call list are reset between passes.
    for (bool throws : {false, true}) {
        recorder_ = Recorder();
        script_.calls.clear();
        script_.failSave = !throws;
        script_.throwOnSave = throws;
        run({1});
        Events expected{"start", "ok 1 1 1", "save"};
        if (throws)
            expected.push_back("exception disk full");
        expected.push_back("end 400");
        EXPECT_EQ(recorder_.events, expected);
        EXPECT_EQ(recorder_.endError->failureReason, "Can't save the document.");
    }
}

TEST_F(ConverterTest, CancelDuringAPageFinishesItAndCleans) {
    // Page 2 finishes and is reported as converted. Page 3 is never started and nothing is saved.
    script_.cancelOnPage = 2;
    run({1, 2, 3});
    EXPECT_EQ(recorder_.events, (Events{"start", "ok 1 1 1", "ok 2 2 2", "end 406"}));
    EXPECT_EQ(script_.calls.back(), "clean");
    EXPECT_EQ(recorder_.endError->failureReason, "Conversion has been canceled.");
}

TEST_F(ConverterTest, ACancelWhileSavingLetsTheSaveDecideTheOutcome) {
    // The save completes, so the run ends as the save did: a written output
    // is never reported as canceled.
    script_.cancelWhileSaving = true;
    // Both passes keep the cancel during the save. Only the save's own result changes the end
    // code.
    for (bool saves : {true, false}) {
        recorder_ = Recorder();
        script_.calls.clear();
        script_.failSave = !saves;
        run({1});
        EXPECT_EQ(recorder_.events,
                  (Events{"start", "ok 1 1 1", "save", saves ? "end none" : "end 400"}));
        EXPECT_EQ(script_.calls.back(), "end");
    }
}

TEST_F(ConverterTest, AFailedWriteStopsTheRunAtOnce) {
    // The output can take nothing more: no later page is tried, its cause is
    // told once, and the run ends unsaved.
    script_.writeFailsOnPage = 2;
    run({1, 2, 3, 1});
    EXPECT_EQ(recorder_.events,
              (Events{"start", "ok 1 1 1", "exception Could not write part.xml: File too large",
                      "end 400"}));
    // After page 2 the run goes straight to cleanup. Page 3 and the second page 1 are never
    // called.
    EXPECT_EQ(script_.calls,
              (Events{"begin 4 " + folder_ + "/out.xlsx", "page 1", "page 2", "clean"}));
    EXPECT_EQ(recorder_.endError->failureReason, "Can't save the document.");
}

// The first run ends canceled. The second must not inherit that cancel.
TEST_F(ConverterTest, NextRequestClearsTheCancelFlag) {
    script_.cancelOnPage = 1;
    run({1});
    EXPECT_EQ(recorder_.events.back(), "end 406");
    recorder_ = Recorder();
    script_.cancelOnPage = -1;
    run({1});
    EXPECT_EQ(recorder_.events.back(), "end none");
}

TEST_F(ConverterTest, RequestWhileConvertingIsRefused) {
    // The first request is still running when the second is made. The second is refused and leaves
    // the first's output path in place.
    ASSERT_TRUE(converter_.convertPDFAtPath(pdf_, std::nullopt, {1}, "xlsx", folder_ + "/a.xlsx",
                                            QVPDFOptions()));
    EXPECT_FALSE(converter_.convertPDFAtPath(pdf_, std::nullopt, {2}, "xlsx",
                                             folder_ + "/b.xlsx", QVPDFOptions()));
    platform::MainQueue::shared().runUntil([this] { return recorder_.ended; });
    EXPECT_EQ(converter_.destDocPath(), folder_ + "/a.xlsx");
    EXPECT_EQ(recorder_.events.back(), "end none");
}

// One way of giving the converter a source, with the end code the run must reach.
struct SourceCase {
    const char* name;
    std::function<std::string(const std::string& folder)> makeSource;
    std::optional<std::string> password;
    long code; // 0: no error
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class ConverterSources : public ConverterTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ConverterSources, OpenOutcome) {
    const SourceCase& c = GetParam();
    run({1}, c.makeSource(folder_), c.password);
    if (c.code == 0) {
        EXPECT_EQ(recorder_.events, (Events{"start", "ok 1 1 1", "save", "end none"}));
    } else {
        EXPECT_EQ(recorder_.events, (Events{"start", "end " + std::to_string(c.code)}));
        // An open failure happens before any exporter exists, so the call list stays empty.
        EXPECT_TRUE(script_.calls.empty()); // no exporter was made
    }
}

// Both passwords are set. allowPrint false restricts printing, so the owner password is what lifts
// it.
std::string encrypted(const std::string& folder, bool allowPrint = true) {
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "secret"}});
    return b.writeTo(folder + "/locked.pdf", fixtures::Encryption{"user", "owner", allowPrint});
}

// 404 means the path holds no file to open, which covers both a missing file and a folder. 405
// means a file is there but cannot be opened: not a PDF, or locked without the right password.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterSources,
    ::testing::Values(
        SourceCase{"missing_file", [](auto& f) { return f + "/nothing.pdf"; }, std::nullopt, 404},
        SourceCase{"folder", [](auto& f) { return f; }, std::nullopt, 404},
        SourceCase{"not_a_pdf",
                   [](auto& f) {
                       fixtures::PdfBuilder b;
                       std::string p = f + "/text.pdf";
                       FILE* fp = fopen(p.c_str(), "w");
                       fputs("just some text", fp);
                       fclose(fp);
                       return p;
                   },
                   std::nullopt, 405},
        SourceCase{"locked_without_password", [](auto& f) { return encrypted(f); }, std::nullopt,
                   405},
        SourceCase{"locked_empty_password", [](auto& f) { return encrypted(f); }, "", 405},
        SourceCase{"wrong_password", [](auto& f) { return encrypted(f); }, "guess", 405},
        SourceCase{"user_password", [](auto& f) { return encrypted(f); }, "user", 0},
        SourceCase{"owner_password", [](auto& f) { return encrypted(f, false); }, "owner", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConverterTest, UnreadableFileCannotBeLoaded) {
    std::string p = folder_ + "/unreadable.pdf";
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "x"}});
    b.writeTo(p);
    // With every permission bit cleared, only a user whose access ignores the mode bits, such as
    // root, can still read the file. The check below skips the test for such a user.
    chmod(p.c_str(), 0);
    if (access(p.c_str(), R_OK) == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    run({1}, p);
    EXPECT_EQ(recorder_.events, (Events{"start", "end 405"}));
}

TEST(ConverterFormats, TableAndUnknownKey) {
    // The format table has seven entries. Keys match exactly, so "XLSX" is unknown.
    auto table = QVPDFConverter::supportDocTypes();
    EXPECT_EQ(table.size(), 7u);
    EXPECT_EQ(QVPDFConverter::supportDocTypeNameForKey("csv"), "Comma-Separated Values(.csv)");
    EXPECT_EQ(QVPDFConverter::supportDocTypeNameForKey("xlsx"), "Microsoft Excel(.xlsx)");
    EXPECT_FALSE(QVPDFConverter::supportDocTypeNameForKey("XLSX"));
    EXPECT_FALSE(QVPDFConverter::supportDocTypeNameForKey("doc"));

    std::string folder = fixtures::makeTestFolder("formats");
    fixtures::PdfBuilder b;
    b.addTextPage({{72, 700, 12, "x"}});
    std::string pdf = b.writeTo(folder + "/one.pdf");
    QVPDFConverter converter;
    Recorder recorder;
    converter.setDelegate(&recorder);
    // An unknown format is not refused up front. The run starts and then ends with 400, and the
    // reason quotes the key.
    converter.convertPDFAtPath(pdf, std::nullopt, {1}, "doc", folder + "/one.doc", QVPDFOptions());
    platform::MainQueue::shared().runUntil([&] { return recorder.ended; });
    EXPECT_EQ(recorder.events, (Events{"start", "end 400"}));
    EXPECT_NE(recorder.endError->failureReason.find("\"doc\""), std::string::npos);
}

TEST(ConverterOptions, FreshOptionsAreAllZero) {
    QVPDFOptions options;
    const QVExcelOptions& x = *options.excelOptions();
    EXPECT_FALSE(x.allInOneSheet() || x.aiosAddToRow() || x.collectCGPaths() || x.collectFills());
    EXPECT_EQ(x.excelFormatOption(), 0u);
    EXPECT_EQ(x.thousandSepartor(), 0u);
    // The copy does not keep the page count set on the original: 5 is set, and the copy reads 0.
    QVPDFExporter base;
    base.setNumberOfPagesToConvert(5);
    EXPECT_EQ(base.copyWithZone()->numberOfPagesToConvert(), 0);
}

TEST(ConverterLifetime, DestroyingMidRunDropsLateReports) {
    std::string folder = fixtures::makeTestFolder("lifetime");
    fixtures::PdfBuilder b;
    for (int i = 0; i < 20; ++i)
        b.addTextPage({{72, 700, 12, "x"}});
    std::string pdf = b.writeTo(folder + "/many.pdf");
    Recorder recorder;
    {
        // Declared before the converter, so the script is destroyed after it and is still valid
        // while the worker is joined.
        Script script;
        QVPDFConverter converter;
        script.converter = &converter;
        converter.setDelegate(&recorder);
        converter.setExporterFactory([&script](const std::string&, const QVPDFOptions&) {
            return std::make_unique<ScriptedExporter>(script);
        });
        // Twenty requests of page 1, which keeps the worker busy when the converter is destroyed.
        std::vector<int64_t> pages(20, 1);
        converter.convertPDFAtPath(pdf, std::nullopt, pages, "xlsx", folder + "/o.xlsx",
                                   QVPDFOptions());
    } // joins the worker; its queued reports must not reach a dead converter
    // Runs every report still queued. Only "start" may have got through, and never the end.
    platform::MainQueue::shared().drain();
    EXPECT_EQ(recorder.events.front(), "start");
    EXPECT_FALSE(recorder.ended);
}

} // namespace

// A document handed over serves the next request of its path, opened as
// that request would open it, and only that request: the file is changed
// after the hand-over, so which of the two was converted shows.
TEST_F(ConverterTest, AHandedOverDocumentServesOnlyTheNextRequestOfItsPath) {
    struct Case {
        const char* name;
        std::string handedPath; ///< empty: the source itself
        std::optional<std::string> password;
        Events first, second;
        /// The password the handed document was unlocked with.
        std::optional<std::string> handedPassword = std::nullopt;
    };
    // Once the file is rewritten with one page, page 3 is out of range. A success on page 3
    // therefore shows the handed three-page document was used.
    const std::string outOfRange = "fail 3 401 Out of PDF Page Range(3)";
    const std::vector<Case> cases = {
        {"SamePath",
         "",
         std::nullopt,
         {"start", "ok 3 1 1", "save", "end none"},
         {"start", outOfRange, "end 400"}},
        {"EmptyPassword",
         "",
         "",
         {"start", "ok 3 1 1", "save", "end none"},
         {"start", outOfRange, "end 400"}},
        {"AnotherPath",
         "/elsewhere.pdf",
         std::nullopt,
         {"start", outOfRange, "end 400"},
         {"start", outOfRange, "end 400"}},
        // A password asks for the file to be opened with it.
        {"WithAPassword",
         "",
         "secret",
         {"start", outOfRange, "end 400"},
         {"start", outOfRange, "end 400"}},
        // A document unlocked with the request's password is the file opened
        // as the request would open it; one unlocked with another is not.
        {"WithTheSamePassword",
         "",
         "secret",
         {"start", "ok 3 1 1", "save", "end none"},
         {"start", outOfRange, "end 400"},
         "secret"},
        {"WithAnotherPassword",
         "",
         "secret",
         {"start", outOfRange, "end 400"},
         {"start", outOfRange, "end 400"},
         "owner"},
        {"UnlockedButAskedWithout",
         "",
         std::nullopt,
         {"start", outOfRange, "end 400"},
         {"start", outOfRange, "end 400"},
         "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PdfBuilder three;
        for (int i = 0; i < 3; ++i)
            three.addTextPage({{72, 700, 12, "page"}});
        const std::string source = three.writeTo(folder_ + "/changing.pdf");
        // Opened while the file still has three pages, then rewritten with one page underneath it.
        std::shared_ptr<platform::PdfDocument> opened = platform::PdfDocument::open(source);
        ASSERT_TRUE(opened);
        fixtures::PdfBuilder one;
        one.addTextPage({{72, 700, 12, "page"}});
        one.writeTo(source);
        // An empty handed path hands the document over under the source path itself, which is the
        // path the requests below use.
        converter_.handOverDocument(c.handedPath.empty() ? source : folder_ + c.handedPath,
                                    c.handedPassword, std::move(opened));
        // The first run may use the handed document. The second must open the file again and so
        // sees only one page.
        for (const Events* expected : {&c.first, &c.second}) {
            recorder_ = Recorder();
            run({3}, source, c.password);
            EXPECT_EQ(recorder_.events, *expected);
        }
    }
}
