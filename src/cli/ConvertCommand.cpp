#include "cli/ConvertCommand.h"

#include "app/QVCPDFUtilities.h"
#include "app/QVPDFConverterManager.h"
#include "app/QVSandBoxUtilities.h"
#include "app/QVSourceFileItem.h"
#include "cli/ConvertArguments.h"
#include "cli/ConvertReporter.h"
#include "cli/PasswordPrompt.h"
#include "app/ScratchArea.h"
#include "cli/SignalWatcher.h"
#include "converter/QVPDFConverter.h"
#include "platform/Dispatch.h"
#include "platform/Files.h"
#include "platform/pdf/PdfDocument.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>

#include <unistd.h>

namespace {

// How many times the terminal asks for a password before giving up on a file.
constexpr int kPasswordTries = 3;

std::string describeFormat(const std::string& key) {
    if (key == "csv")
        return "a folder NAME.csv of tab-separated UTF-16 text files, \"Table N.csv\", one per "
               "page with text (not comma-separated UTF-8)";
    if (key == "xlsx")
        return "an Excel workbook, one worksheet per page";
    if (key == "docx")
        return "a Word document: each page's text where it stood, as paragraphs, columns and "
               "sections, with turned text, drawings and pictures as floating objects";
    if (key == "pptx")
        return "a PowerPoint presentation, one slide per page: text boxes, drawings and "
               "pictures where they stood";
    if (key == "html" || key == "rtf" || key == "txt")
        return "each page's horizontal text in reading order (vertical, slanted and mirrored "
               "text, pictures and drawings are left out)";
    return "";
}

// Decides the password of a file that needs one; the reason it is turned
// away otherwise. Each password is tried on the file's document itself:
// unlocking it reads the file with that password, once, and the document
// then goes to the conversion as unlocked.
struct PasswordCheck {
    const std::optional<std::string>& fromStdin;

    /// Tries `password` on `doc`: whether it unlocks it (a failed try leaves
    /// the document as it was). An empty password is never tried.
    static bool unlocks(platform::PdfDocument& doc, const std::string& password) {
        return !password.empty() && doc.unlockWithPassword(password);
    }

    /// `doc`: the file opened without a password (none when it does not open).
    std::optional<std::string> problem(QVSourceFileItem& item, platform::PdfDocument* doc) const {
        const std::string& path = item.sourcePath();
        const bool locked = !doc || (doc->isEncrypted() && !doc->isUnlocked());
        if (!locked && doc->allowsPrinting())
            return std::nullopt;
        const std::string need = locked ? "it is locked: it needs its password"
                                        : "printing it is restricted: it needs its owner password";
        if (fromStdin) {
            // As isAllowPrintingPDFDcoumentAtPath: the password must open the
            // file, and the file opened with it must allow printing.
            const bool unlocked = doc && unlocks(*doc, *fromStdin);
            if (unlocked && doc->allowsPrinting()) {
                item.setSourcePassword(*fromStdin);
                return std::nullopt;
            }
            if (locked && unlocked)
                return std::string("the password given opens it, but printing it is restricted: "
                                   "it needs its owner password");
            return locked ? std::string("the password given does not open it")
                          : std::string("the password given does not lift its printing "
                                        "restriction (the owner password is needed)");
        }
        if (!PasswordPrompt::available())
            return need + "; give it with --password-stdin";
        const std::string name = platform::lastPathComponent(path);
        std::cerr << name << ": " << need << "\n";
        // A user password that opens the file is a right answer to the first
        // question, not a wrong try: the owner password is asked for next.
        bool ownerNeeded = !locked;
        bool toldOpens = false;
        int wrong = 0;
        while (wrong < kPasswordTries) {
            auto password = PasswordPrompt::ask(
                (ownerNeeded ? "Owner password for " : "Password for ") + name + ": ");
            if (!password)
                return std::string("no password given");
            const bool unlocked = doc && unlocks(*doc, *password);
            if (unlocked && doc->allowsPrinting()) {
                item.setSourcePassword(*password);
                return std::nullopt;
            }
            if (locked && !toldOpens && unlocked) {
                toldOpens = ownerNeeded = true;
                std::cerr << "That password opens it, but printing it is restricted: it needs "
                             "its owner password.\n";
                continue;
            }
            if (++wrong < kPasswordTries)
                std::cerr << (ownerNeeded ? "That is not its owner password; try again.\n"
                                          : "That password does not open it; try again.\n");
        }
        return std::string(ownerNeeded ? "wrong owner password (" : "wrong password (") +
               std::to_string(kPasswordTries) + " tries)";
    }
};

// One wording for an output folder that cannot take the output, whether
// named by -o or the source's own folder.
std::string outputFolderProblem(const std::string& folder, const std::string& problem) {
    return "output folder " + folder + " " + problem;
}

std::optional<std::string> fileProblem(const std::string& path, const platform::PdfDocument* doc,
                                       const platform::PdfOpenFailure& failure) {
    if (auto unreadable = QVCPDFUtilities::unreadableReason(path))
        return unreadable;
    if (!doc) {
        if (auto reason = QVCPDFUtilities::unsupportedReason(failure))
            return reason;
        return std::string("is not a PDF file (or is too damaged to open)");
    }
    return std::nullopt;
}

} // namespace

int corvalaFormats() {
    auto names = QVPDFConverter::supportDocTypes();
    for (const std::string& key : QVPDFConverter::supportDocTypeKeys()) {
        std::cout << key << "\t" << names[key];
        if (!QVPDFConverter::hasExporterForDocType(key))
            std::cout << "\t(not available yet)";
        else if (auto what = describeFormat(key); !what.empty())
            std::cout << "\t" << what;
        std::cout << "\n";
    }
    return 0;
}

int corvalaConvert(const std::vector<std::string>& args) {
    ConvertArguments o;
    std::string problem;
    if (!ConvertArguments::parse(args, o, problem)) {
        std::cerr << "corvala: " << problem << "\n(see: corvala convert --help)\n";
        return 2;
    }
    if (o.help) {
        std::cout << ConvertArguments::usage();
        return 0;
    }
    if (o.outputFolder) {
        if (auto bad = QVSandBoxUtilities::problemWithFolder(*o.outputFolder)) {
            std::cerr << "corvala: " << outputFolderProblem(*o.outputFolder, *bad) << "\n";
            return 3;
        }
    }
    std::optional<std::string> password;
    if (o.passwordFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = line;
    }

    // A file-size limit makes writes fail with an error the run reports,
    // instead of ending the process with the output half-made.
    std::signal(SIGXFSZ, SIG_IGN);
    ScratchArea scratch;
    // Before any thread starts: whatever ends this process, the watcher
    // clears its scratch folder and reserved output after it.
    scratch.watchFromOutside();
    // After the watcher is forked: it starts as a copy of this process and
    // need not have read the temporary folder.
    ScratchArea::sweepStaleFolders();
    QVPDFConverterManager manager;
    manager.setEndsWithProcess(true);
    std::atomic<bool> running{false};
    // Set with `running` and never cleared: the run has been started.
    std::atomic<bool> started{false};
    SignalWatcher signals([&](int count) {
        // After the run there is nothing left to stop: it has reported what
        // it saved, and the status says so.
        if (started.load() && !running.load())
            return;
        if (count == 1 && running.load()) {
            // Ordinary cancel: the page in progress finishes, nothing else starts.
            platform::MainQueue::shared().async([&manager] { manager.stopConversion(); });
            return;
        }
        // Before the run (a password prompt) or a second signal: out at once,
        // leaving the terminal, the output folder and the scratch area clean.
        // Whatever was unsaved is dropped first; an output saved before that
        // (the last save finished between the signals) stays, and the run,
        // which starts nothing more, ends by itself and reports it, with the
        // status it earned. A third signal leaves at once all the same.
        PasswordPrompt::restoreTerminal();
        const ScratchArea::InProgress found = scratch.abandonUnsaved();
        if (started.load() && count == 2 && found != ScratchArea::InProgress::Unsaved)
            return;
        scratch.cleanUp();
        static const char message[] = "\ncorvala: interrupted\n";
        static const char savedMessage[] =
            "\ncorvala: interrupted (the output in progress had been saved)\n";
        const bool saved = found == ScratchArea::InProgress::Saved;
        [[maybe_unused]] ssize_t n =
            saved ? ::write(STDERR_FILENO, savedMessage, sizeof savedMessage - 1)
                  : ::write(STDERR_FILENO, message, sizeof message - 1);
        _exit(130);
    });

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    ConvertReporter reporter(std::cout, std::cerr, terminal, o.json, &scratch);
    const std::string title = QVPDFConverter::supportDocTypes()[o.format];
    const PasswordCheck passwords{password};

    QVPDFConverterManager::ItemList items;
    size_t considered = 0;
    // Files refused because their own folder cannot take the output: exit 3.
    size_t unusableFolders = 0;
    std::map<std::string, std::optional<std::string>> folderProblems;
    bool keptOpen = false;
    for (const std::string& arg : o.files) {
        if (auto unreachable = platform::unreachablePathReason(arg)) {
            ++considered;
            reporter.refused(arg, *unreachable == "does not exist" ? "no such file or folder"
                                                                   : *unreachable);
            continue;
        }
        const bool folder = platform::isDirectory(arg);
        std::vector<std::shared_ptr<QVSourceFileItem>> found =
            QVSourceFileItem::CreateSourceItemsOfFileOrDirectoryAtPath(arg);
        size_t pdfs = 0;
        for (const auto& item : found) {
            // One open answers every check of the file, and its page count
            // spares the run another open; it is let go before the next file.
            platform::PdfOpenFailure failure;
            auto doc = platform::pathExists(item->sourcePath())
                           ? QVCPDFUtilities::initPDFDocumentAtPath(item->sourcePath(),
                                                                    std::nullopt, &failure)
                           : nullptr;
            auto bad = fileProblem(item->sourcePath(), doc.get(), failure);
            if (bad && folder) {
                reporter.skipped(item->sourcePath(), *bad);
                continue;
            }
            ++considered;
            ++pdfs;
            if (!bad)
                bad = passwords.problem(*item, doc.get());
            if (bad) {
                reporter.refused(item->sourcePath(), *bad);
                continue;
            }
            // The document is now as the item's password opens it: without
            // one, or unlocked with the one the checks took.
            if (doc->isUnlocked()) {
                item->rememberSourcePages(static_cast<int64_t>(doc->pageCount()));
                // The first file converts right after these checks: its run
                // takes this open document. Later files open theirs again
                // when their turn comes; holding a batch's documents open
                // would hold their memory and files for the whole run.
                if (items.empty() && !keptOpen) {
                    item->keepOpenedDocument(std::move(doc));
                    keptOpen = true;
                }
            }
            doc.reset();
            item->setSettings_outputFormat(title);
            if (o.pages) {
                item->setSettings_pageRangeType(1);
                item->setSettings_customPageRange(*o.pages);
            }
            QVExcelOptions& excel = *item->convertOpts().excelOptions();
            if (o.dataStructure)
                excel.setExcelFormatOption(*o.dataStructure);
            if (o.thousandSeparator)
                excel.setThousandSepartor(*o.thousandSeparator);
            excel.setAllInOneSheet(o.oneSheet != ConvertArguments::OneSheet::Off);
            excel.setAiosAddToRow(o.oneSheet == ConvertArguments::OneSheet::Rows);
            std::string outFolder = o.outputFolder
                                        ? *o.outputFolder
                                        : platform::deletingLastPathComponent(item->sourcePath());
            if (outFolder.empty())
                outFolder = ".";
            if (!o.outputFolder) {
                auto known = folderProblems.find(outFolder);
                if (known == folderProblems.end())
                    known = folderProblems
                                .emplace(outFolder, QVSandBoxUtilities::problemWithFolder(outFolder))
                                .first;
                if (known->second) {
                    ++unusableFolders;
                    reporter.refused(item->sourcePath(),
                                     outputFolderProblem(outFolder, *known->second));
                    continue;
                }
            }
            item->setOutputFolder(outFolder);
            items.push_back(item);
        }
        if (folder && pdfs == 0) {
            ++considered;
            reporter.refused(arg, "is a directory with no PDF file in it");
        }
    }

    manager.setMa_sourceItems(items);
    manager.setDelegate(&reporter);
    running = true;
    started = true;
    if (!signals.interrupted()) {
        manager.startConversion();
        platform::MainQueue::shared().runUntil([&manager] { return !manager.isConverting(); });
    }
    running = false;
    manager.setDelegate(nullptr);

    const size_t ended = reporter.succeeded() + reporter.failed() + reporter.canceled();
    const size_t notStarted = considered > ended ? considered - ended : 0;
    reporter.summary(notStarted);
    // A signal stops what has not been saved yet. One that came while the
    // last output was being saved stopped nothing: that save completed and
    // was reported, and the status says so too.
    if (signals.interrupted() && (reporter.canceled() > 0 || notStarted > 0))
        return 130;
    if (unusableFolders)
        return 3;
    return reporter.failed() || reporter.canceled() ? 1 : 0;
}
