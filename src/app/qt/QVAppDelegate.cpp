/*
 * Main window of the desktop app and the delegate of its file list, settings panel and converter
 * manager: the list and its bottom bar fill the left column, the panel sits at a fixed width on
 * the right, and the menus call into the list or back into this class. A run starts in
 * startOrStopConversion, which may first ask about page ranges that select nothing and then about
 * the output folder, and ends in startOrStopConversionGo, which hands the remaining items to the
 * manager. The manager's callbacks then move each row's progress from start to save to end and
 * record warnings and errors in the list's model. Shared state across these steps is leftOut_
 * (files the user chose to skip), currentPageCount_ (the page count of the file converting now)
 * and quitting_ (set once the user confirmed quitting during a run). The destructor stops any run,
 * gives back the output name it had reserved and removes the scratch folder.
 */
#include "QVAppDelegate.h"

#include "QVAboutWindowController.h"
#include "QVAutoUpdate.h"
#include "QVFileChooser.h"
#include "QVImageButton.h"
#include "QVImages.h"
#include "QVPreferencesWindowController.h"
#include "QVSourceFileListModel.h"
#include "QVSourceItemText.h"
#include "QVSupport.h"
#include "QVWorkspace.h"

#include "app/QVCUtilities.h"
#include "app/QVPDFConverterManager.h"
#include "app/QVSandBoxUtilities.h"
#include "app/QVSourceFileItem.h"
#include "app/QVUserDefaults.h"
#include "converter/QVPDFConverter.h"
#include "platform/Files.h"
#include "platform/Resources.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Set only at the end of the constructor and cleared only by the destructor of the same window, so
// sharedInstance returns null until construction has finished.
QVAppDelegate* gShared = nullptr;
// The panel's fixed width; showing or hiding the panel grows or shrinks the window by this amount.
constexpr int kSettingsWidth = 300;
constexpr int kListMinimumWidth = 440;
} // namespace

QVAppDelegate* QVAppDelegate::sharedInstance() { return gShared; }

// The widgets are built before buildMenus, because the menu actions connect to the list
// controller. A null converter makes the manager use its own default converter; a given one is
// moved into it.
QVAppDelegate::QVAppDelegate(std::unique_ptr<QVPDFConverter> converter) {
    // The feed address goes into the settings at every launch.
    QVAutoUpdate::setDefaults();
    setWindowTitle(QStringLiteral("Corvala"));
    setWindowIcon(QVImages::applicationIcon());
    setUnifiedTitleAndToolBarOnMac(true);

    // Both columns and their layouts have zero margins and spacing, so the bar's top border and
    // the panel's left border run right up to the window edges.
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    leftView_ = new QWidget(central);
    auto* left = new QVBoxLayout(leftView_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    sourceFileViewController_ = new QVSourceFileViewController(leftView_);
    sourceFileViewController_->setDelegate(this);
    left->addWidget(sourceFileViewController_, 1);

    auto* bar = new QWidget(leftView_);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setStyleSheet(QStringLiteral("#bottomBar { border-top: 1px solid palette(mid); }"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    auto* add = new QPushButton(QStringLiteral("Add Files…"), bar);
    connect(add, &QPushButton::clicked, sourceFileViewController_, &QVSourceFileViewController::sourceFileBrowse);
    barLayout->addWidget(add);
    tf_summary_ = new QLabel(bar);
    tf_summary_->setForegroundRole(QPalette::PlaceholderText);
    barLayout->addSpacing(8);
    barLayout->addWidget(tf_summary_, 1);
    // One button both starts and stops a run; setConvertImages switches its images, its tooltip
    // and the menu text to match.
    btn_convert_ = new QVImageButton(bar);
    btn_convert_->setFixedSize(132, 34);
    btn_convert_->setToolTip(QStringLiteral("Convert every file of the list"));
    connect(btn_convert_, &QAbstractButton::clicked, this, &QVAppDelegate::startOrStopConversion);
    barLayout->addWidget(btn_convert_);
    left->addWidget(bar);
    columns->addWidget(leftView_, 1);

    rightView_ = new QWidget(central);
    rightView_->setObjectName(QStringLiteral("rightView"));
    rightView_->setStyleSheet(QStringLiteral("#rightView { border-left: 1px solid palette(mid); }"));
    rightView_->setFixedWidth(kSettingsWidth);
    auto* right = new QVBoxLayout(rightView_);
    right->setContentsMargins(0, 0, 0, 0);
    settingsViewController_ = new QVSettingsViewController(rightView_);
    settingsViewController_->setDelegate(this);
    // The panel asks the list's model for an item's outcome through this lambda. It captures this,
    // so it is valid only while the window lives.
    settingsViewController_->setOutcomeOf([this](const QVSourceFileItem& item) {
        return sourceFileViewController_->model()->outcome(item);
    });
    right->addWidget(settingsViewController_);
    columns->addWidget(rightView_);
    setCentralWidget(central);
    // Called before buildMenus, so mi_convert_ is still null here and only the button is set.
    setConvertImages(false);
    buildMenus();

    // The list keeps room for a row's name, status and icons; the window's
    // minimum follows what its columns need, with or without the panel.
    leftView_->setMinimumWidth(kListMinimumWidth);
    // The minimum comes from the layouts; the first size is at least 900×600, and larger if the
    // minimum needs it.
    updateMinimumSize();
    resize(std::max(900, minimumWidth()), std::max(600, minimumHeight()));
    // A panel hidden in an earlier session is hidden again. This shrinks the window and unchecks
    // the Show Settings item that buildMenus created checked.
    if (QVCUtilities::boolValueForKey(kHiddenSettingsKey, false))
        hidenSettingView();

    // The manager is made after every widget, because its delegate callbacks use the list and the
    // panel.
    converterManager_ = converter ? std::make_unique<QVPDFConverterManager>(std::move(converter))
                                  : std::make_unique<QVPDFConverterManager>();
    converterManager_->setDelegate(this);
    sourceFileViewController_->setConverterManager(converterManager_.get());
    // Called directly once, so the title, the summary label and the menu states match the list
    // before any change comes in.
    QVSourceFileViewControllerDidUpdateCount(*sourceFileViewController_);
    gShared = this;
    // Automatic checks, when the user turned them on, come up over this window.
    QVUpdater::sharedUpdater().setWindow(this);
    QVUpdater::sharedUpdater().scheduleNextCheck();
}

QVAppDelegate::~QVAppDelegate() {
    // With the delegate cleared, no callback reaches this half-destroyed window while the manager
    // below is torn down.
    converterManager_->setDelegate(nullptr);
    // A run still going ends here: the converter stops and joins its worker,
    // the name reserved for its output is given back, and the scratch folder
    // (work folders, extracted images) goes, however the run ended.
    const std::shared_ptr<QVSourceFileItem> inFlight =
        converterManager_->isConverting() ? converterManager_->currentConvertItem() : nullptr;
    converterManager_.reset();
    if (inFlight)
        inFlight->releaseOutputReservation();
    // Removed whether the run finished, failed or was cut short here.
    platform::removeAll(platform::scratchFolder());
    QVPreferencesWindowController::releaseSharedInstance();
    QVUpdater::releaseSharedUpdater();
    // A newer window may already have taken the shared slot; only a slot still pointing at this
    // window is cleared.
    if (gShared == this)
        gShared = nullptr;
}

// The list and the panel share one chooser.
void QVAppDelegate::setFileChooser(std::shared_ptr<QVFileChooser> chooser) {
    sourceFileViewController_->setFileChooser(chooser);
    settingsViewController_->setFileChooser(chooser);
}

void QVAppDelegate::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* add = file->addAction(QStringLiteral("&Add Files…"), sourceFileViewController_,
                                   &QVSourceFileViewController::sourceFileBrowse);
    add->setShortcut(QKeySequence::Open);
    file->addSeparator();
    mi_showSource_ = file->addAction(QStringLiteral("Show Source File in File Manager"), sourceFileViewController_,
                                     &QVSourceFileViewController::sourceFileRevealInFinder);
    mi_showOutput_ = file->addAction(QStringLiteral("Show Output File in File Manager"), sourceFileViewController_,
                                     &QVSourceFileViewController::outputFileRevealInFinder);
    file->addSeparator();
    mi_remove_ = file->addAction(QStringLiteral("&Remove"), sourceFileViewController_,
                                 &QVSourceFileViewController::sourceFileRemoveItemFromQueue);
    // Both Delete and Backspace remove the selected row.
    mi_remove_->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    mi_removeAll_ = file->addAction(QStringLiteral("Remove &All"), sourceFileViewController_,
                                    &QVSourceFileViewController::sourceFileRemoveAllFromQueue);
    file->addSeparator();
    // Quit goes through close(), and so through closeEvent and its confirmation while a run is
    // going.
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* prefs = edit->addAction(QStringLiteral("&Preferences…"), this, &QVAppDelegate::showPreferences);
    prefs->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    mi_showSettings_ = view->addAction(QStringLiteral("Show Settings"), this, &QVAppDelegate::showOrHidenSettingView);
    mi_showSettings_->setCheckable(true);
    mi_showSettings_->setChecked(true);
    mi_showSettings_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));

    QMenu* convert = menuBar()->addMenu(QStringLiteral("&Convert"));
    mi_convert_ = convert->addAction(QStringLiteral("Convert All"), this, &QVAppDelegate::startOrStopConversion);
    mi_convert_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));

    QMenu* support = menuBar()->addMenu(QStringLiteral("&Support"));
    support->addAction(QStringLiteral("Add Sample PDF"), this, &QVAppDelegate::support_copySampleFiles);
    support->addSeparator();
    support->addAction(QStringLiteral("User Manual"), this, &QVAppDelegate::support_userManual);
    support->addAction(QStringLiteral("Technical Support…"), this, &QVAppDelegate::support_TechnicalSupport);
    support->addAction(QStringLiteral("Tell a Friend…"), this, &QVAppDelegate::support_tellAFriend);
    support->addSeparator();
    support->addAction(QStringLiteral("Follow Us"), this, &QVAppDelegate::support_followUs);
    support->addAction(QStringLiteral("Visit Product Page"), this, &QVAppDelegate::support_VisitProductPage);
    support->addAction(QStringLiteral("Visit Our Website"), this, &QVAppDelegate::support_VistOurWebsite);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* check = help->addAction(QStringLiteral("Check for &Updates…"), this, &QVAppDelegate::checkForUpdates);
    check->setObjectName(QStringLiteral("checkForUpdates"));
    // A build without a feed says so where the check would be, and has no
    // check to start.
    if (!QVAutoUpdate::hasFeed()) {
        check->setText(QStringLiteral("Check for Updates: %1")
                           .arg(QString::fromUtf8(QVAutoUpdate::kNoFeedText)));
        check->setEnabled(false);
    }
    help->addSeparator();
    help->addAction(QStringLiteral("&About Corvala"), this, &QVAppDelegate::showAboutBox);
    // Sets the first enabled states now that every action exists.
    updateActions();
}

void QVAppDelegate::updateActions() {
    // The list's delegate is set before buildMenus runs, so this can be reached while the actions
    // are still null.
    if (!mi_remove_)
        return;
    const auto selected = sourceFileViewController_->selectedItem();
    const bool any = !sourceFileViewController_->ma_sourceItems().empty();
    mi_remove_->setEnabled(selected != nullptr);
    mi_removeAll_->setEnabled(any);
    mi_showSource_->setEnabled(selected != nullptr);
    // Showing the output needs a selected row whose item has its output icon enabled, not just a
    // selection.
    mi_showOutput_->setEnabled(selected && selected->outputFileIconEnable());
}

void QVAppDelegate::setConvertImages(bool cancel) {
    if (cancel)
        btn_convert_->setImages("btn-cancel", "btn-cancel-down", "btn-cancel-hover");
    else
        btn_convert_->setImages("btn-convert", "btn-convert-down", "btn-convert-hover");
    btn_convert_->setToolTip(cancel ? QStringLiteral("Stop the conversion") : QStringLiteral("Convert every file of the list"));
    // mi_convert_ is null during the first call from the constructor.
    if (mi_convert_)
        mi_convert_->setText(cancel ? QStringLiteral("Cancel Conversion") : QStringLiteral("Convert All"));
}

void QVAppDelegate::application_openFiles(const QStringList& paths) {
    // The window first, so a sheet the check opens comes up over it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // An empty list of paths only brings the window forward.
    if (!paths.isEmpty())
        sourceFileViewController_->addFilesToCheckQueue(paths);
}

// --- Conversion ---------------------------------------------------------

std::vector<std::shared_ptr<QVSourceFileItem>> QVAppDelegate::itemsWhoseRangeSelectsNoPage() const {
    // Collects items whose range type is 1, whose source has a known page count above zero, and
    // whose computed page indices are empty. Items with zero source pages are not counted here.
    std::vector<std::shared_ptr<QVSourceFileItem>> bad;
    for (const auto& item : sourceFileViewController_->ma_sourceItems())
        if (item->settings_pageRangeType() == 1 && item->sourcePages() > 0 && item->outputPDFPageIndexs().empty())
            bad.push_back(item);
    return bad;
}

void QVAppDelegate::startOrStopConversion() {
    // While converting, this is the stop path: Go sees isConverting and stops the run.
    if (converterManager_->isConverting()) {
        startOrStopConversionGo();
        return;
    }
    if (sourceFileViewController_->ma_sourceItems().empty())
        return;
    // A range that selects no page would be passed over without a word:
    // name those files first, and let the user mend them or leave them out.
    leftOut_.clear();
    if (const auto bad = itemsWhoseRangeSelectsNoPage(); !bad.empty()) {
        askAboutEmptyRanges(bad);
        return;
    }
    startWithOutputFolder();
}

void QVAppDelegate::askAboutEmptyRanges(const std::vector<std::shared_ptr<QVSourceFileItem>>& bad) {
    // One line per file, such as: report.pdf: “40-50”, showing its name and its custom range as
    // typed.
    QStringList lines;
    for (const auto& item : bad)
        lines << QStringLiteral("%1: “%2”")
                     .arg(QString::fromStdString(platform::lastPathComponent(item->sourcePath())),
                          QString::fromStdString(item->settings_customPageRange()));
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Page Range Selects No Page"),
                                bad.size() == 1 ? QStringLiteral("The page range of this file selects no page:")
                                                : QStringLiteral("The page ranges of these files select no page:"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("pageRangeProblem"));
    box->setInformativeText(lines.join(QLatin1Char('\n')) +
                            QStringLiteral("\n\nFix the range, or convert the other files and leave these out."));
    QPushButton* fix = box->addButton(QStringLiteral("Fix Range"), QMessageBox::RejectRole);
    // In QMessageBox the accept role goes on the button that starts the run without the listed
    // files.
    QPushButton* leave = box->addButton(QStringLiteral("Leave Out and Convert"), QMessageBox::AcceptRole);
    fix->setObjectName(QStringLiteral("fixRange"));
    leave->setObjectName(QStringLiteral("leaveOut"));
    // When every file of the list is listed, leaving them out would leave nothing to convert, so
    // that choice is disabled.
    leave->setEnabled(bad.size() < sourceFileViewController_->ma_sourceItems().size());
    box->setDefaultButton(fix);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // bad is captured by value, because the box is window-modal and opened without blocking, so
    // this function has already returned when a button is clicked.
    connect(box, &QMessageBox::buttonClicked, this, [this, leave, bad](QAbstractButton* b) {
        if (b == leave) {
            leftOut_ = bad;
            startWithOutputFolder();
            return;
        }
        // Fixing a range needs the panel: it is shown if hidden, the first listed file is
        // selected, and its range field gets focus with its text selected.
        if (rightView_->isHidden())
            showOrHidenSettingView();
        sourceFileViewController_->selectTableRowWithItem(bad.front());
        settingsViewController_->tf_ouputPageRange()->setFocus();
        settingsViewController_->tf_ouputPageRange()->selectAll();
    });
    box->open();
}

void QVAppDelegate::startWithOutputFolder() {
    // With a readable and writable output folder already chosen, the run starts at once. Otherwise
    // the panel asks for a folder and later calls
    // QVSettingsViewControllerDidCreationFirstOutputDirectory, which starts the run. leftOut_
    // stays set across that wait.
    if (QVSandBoxUtilities::isReadAndWritableUserSelectedOutputURLBookmark()) {
        startOrStopConversionGo();
        return;
    }
    settingsViewController_->browseOutputDirectryBeforeConversion();
}

void QVAppDelegate::startOrStopConversionGo() {
    // Starts only with a non-empty list and no run going. Every other case, including an empty
    // list, takes the stop branch.
    if (!sourceFileViewController_->ma_sourceItems().empty() && !converterManager_->isConverting()) {
        std::vector<std::shared_ptr<QVSourceFileItem>> items;
        for (const auto& item : sourceFileViewController_->ma_sourceItems())
            if (std::find(leftOut_.begin(), leftOut_.end(), item) == leftOut_.end())
                items.push_back(item);
        // Cleared here, so the next run takes every file again.
        leftOut_.clear();
        // Nothing remains after leaving files out: no run starts and the button keeps its convert
        // look.
        if (items.empty())
            return;
        converterManager_->setMa_sourceItems(items);
        setConvertImages(true);
        converterManager_->startConversion();
    } else {
        converterManager_->stopConversion();
        setConvertImages(false);
    }
}

void QVAppDelegate::managerWillStartConversion(QVPDFConverterManager& manager) {
    // Every item of the run starts again from Ready, on screen or not.
    const auto& queue = manager.ma_readyToConvertItems();
    // The manager's queue is copied into a vector, so rows are reset even for items not currently
    // on screen.
    sourceFileViewController_->resetBeforeConversion({queue.begin(), queue.end()});
}

void QVAppDelegate::didStartConversion(QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item,
                                       const std::optional<QVError>&) {
    // Saved for the page callbacks, which need the total to scale progress.
    currentPageCount_ = item->outputPDFPageIndexs().size();
    sourceFileViewController_->model()->setLastError(item.get(), {});
    sourceFileViewController_->selectTableRowWithItem(item);
    // Progress goes from 1 at start, up to 85 over the pages, to 90 before saving and 100 at the
    // end.
    sourceFileViewController_->updateConversion(item.get(), 1.0);
}

void QVAppDelegate::didConversionConvertPDFPageIndex(QVPDFConverterManager&,
                                                     const std::shared_ptr<QVSourceFileItem>& item, int64_t,
                                                     size_t, size_t finshedWordPageCount) {
    // The total is at least 1, so a file with no selected pages does not divide by zero. Example:
    // 10 of 40 pages done gives 85 × 10 / 40 = 21.25. No pages done still shows 0.1.
    const double pages = static_cast<double>(std::max<size_t>(currentPageCount_, 1));
    sourceFileViewController_->updateConversion(
        item.get(), std::max(0.1, 85.0 * static_cast<double>(finshedWordPageCount) / pages));
}

void QVAppDelegate::didConversionCatchException(QVPDFConverterManager&,
                                                const std::shared_ptr<QVSourceFileItem>& item,
                                                const QVException& exception) {
    // The exception's reason becomes the row's last error; didStartConversion cleared the previous
    // one.
    sourceFileViewController_->model()->setLastError(item.get(), exception.reason);
}

void QVAppDelegate::didConversionConvertPDFPageIndexWarning(
    QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item, int64_t,
    const std::string& message) {
    // The command line prints each warning; the window counts the pages
    // without text and the glyphs without Unicode, and tells them, and what
    // else pages left out, with the file's outcome.
    if (message.find("has no text") != std::string::npos)
        sourceFileViewController_->model()->addPageWithoutText(item.get());
    else if (auto glyphs = QVPDFConverter::glyphsWithoutUnicodeIn(message))
        sourceFileViewController_->model()->addGlyphsWithoutUnicode(item.get(), *glyphs);
    else
        sourceFileViewController_->model()->addPageWarning(item.get(), message);
}

void QVAppDelegate::didConversionWillSaveDoc(QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item) {
    sourceFileViewController_->updateConversion(item.get(), 90.0);
}

void QVAppDelegate::didEndConversion(QVPDFConverterManager&, const std::shared_ptr<QVSourceFileItem>& item,
                                     const std::optional<QVError>& error) {
    // The row reaches 100 whether the file succeeded, failed or was cancelled.
    sourceFileViewController_->updateConversion(item.get(), 100.0);
    updateActions();
    // The panel shows the file's outcome (why it failed) when it is the one shown.
    if (settingsViewController_->sourceFileItem() == item)
        settingsViewController_->setSourceFileItem(item);
    // Only a document that was written is opened; a failed or cancelled one
    // has nothing to show.
    if (!error && item->outputFileIconEnable() &&
        QVPreferencesWindowController::sharedInstance()->openFileAfterConversion()) {
        const QString path = QString::fromStdString(*item->outputPath());
        if (!QVWorkspace::sharedWorkspace().openFile(path))
            QVWorkspace::sharedWorkspace().selectFile(path);
    }
}

void QVAppDelegate::managerDidEndConversion(QVPDFConverterManager&) {
    // A null item with progress 0 clears the progress display after the last file.
    sourceFileViewController_->updateConversion(nullptr, 0);
    setConvertImages(false);
    updateActions();
    // The window comes forward at the end of a run.
    raise();
    activateWindow();
}

// --- List and panel -----------------------------------------------------

void QVAppDelegate::QVSourceFileViewControllerDidUpdateSelection(QVSourceFileViewController& list) {
    // The panel follows the list's selection; a null selection is passed on as is.
    settingsViewController_->setSourceFileItem(list.selectedItem());
    updateActions();
}

void QVAppDelegate::QVSourceFileViewControllerDidUpdateCount(QVSourceFileViewController& list) {
    // The count the Dock badge would carry goes into the title.
    const size_t n = list.ma_sourceItems().size();
    // For example, 3 files give the title "Corvala — 3 files" and the label "3 files"; an empty
    // list gives the plain title and an empty label.
    setWindowTitle(n == 0 ? QStringLiteral("Corvala")
                          : QStringLiteral("Corvala — %1 %2").arg(n).arg(n == 1 ? "file" : "files"));
    tf_summary_->setText(n == 0 ? QString() : QStringLiteral("%1 %2").arg(n).arg(n == 1 ? "file" : "files"));
    updateActions();
}

void QVAppDelegate::QVSettingsViewControllerDidUpdateSettings(QVSettingsViewController& panel) {
    // With Apply to All checked, the shown item's format is copied to every row before the table
    // reloads.
    if (panel.btn_outputApplyToAll()->isChecked())
        sourceFileViewController_->applyFormatToAllData(panel.sourceFileItem());
    sourceFileViewController_->reloadTableView();
}

void QVAppDelegate::QVSettingsViewControllerDidCreationFirstOutputDirectory(QVSettingsViewController&) {
    // Reached once the panel has a first output folder, continuing the start that
    // startWithOutputFolder paused.
    startOrStopConversionGo();
}

void QVAppDelegate::updateMinimumSize() {
    // The minimum is reset before the layouts are activated, so the size hint reflects the columns
    // now visible and is not held up by the old minimum. It never goes below 560×520.
    setMinimumSize(0, 0);
    if (QLayout* l = centralWidget()->layout())
        l->activate();
    if (layout())
        layout()->activate();
    setMinimumSize(minimumSizeHint().expandedTo(QSize(560, 520)));
}

void QVAppDelegate::hidenSettingView() {
    if (rightView_->isHidden())
        return;
    rightView_->hide();
    updateMinimumSize();
    // Shrinks by the panel's width but not below the new minimum; for example, a 1200-wide window
    // becomes 900 wide.
    resize(std::max(minimumWidth(), width() - kSettingsWidth), height());
    if (mi_showSettings_)
        mi_showSettings_->setChecked(false);
}

void QVAppDelegate::showOrHidenSettingView() {
    if (rightView_->isHidden()) {
        rightView_->show();
        updateMinimumSize();
        const int max = maximumWidth();
        // Grows by the panel's width, capped at the window's maximum width.
        resize(std::min(max, width() + kSettingsWidth), height());
    } else {
        hidenSettingView();
    }
    // mi_showSettings_ is used unchecked here, so this needs buildMenus to have run.
    mi_showSettings_->setChecked(!rightView_->isHidden());
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    // Saved under the key the constructor reads, so the next launch opens with the panel in the
    // same state.
    d.setObject(kHiddenSettingsKey, rightView_->isHidden());
    d.synchronize();
}

// --- Windows and menus --------------------------------------------------

void QVAppDelegate::showAboutBox() {
    auto* about = new QVAboutWindowController(this);
    // The about window deletes itself when closed, so each call makes a new one.
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setObjectName(QStringLiteral("aboutBox"));
    about->open();
}

void QVAppDelegate::checkForUpdates() { QVAutoUpdate::checkForUpdate(this); }

void QVAppDelegate::showPreferences() { QVPreferencesWindowController::sharedInstance()->showWindow(); }

void QVAppDelegate::support_copySampleFiles() {
    const std::string sample = platform::appendPathComponent(platform::resourceRoot(), "Print-Area.pdf");
    // The sample is added only when the resource file exists; otherwise nothing happens.
    if (platform::pathExists(sample))
        sourceFileViewController_->addFilesToCheckQueue({QString::fromStdString(sample)});
}

void QVAppDelegate::support_userManual() { QVWorkspace::sharedWorkspace().openURL(QUrl(QVSupport::kSupportPage)); }

void QVAppDelegate::support_TechnicalSupport() { QVWorkspace::sharedWorkspace().openURL(QV_TechnicalSupportMailURL()); }

void QVAppDelegate::support_tellAFriend() {
    const std::string text = platform::appendPathComponent(platform::resourceRoot(), "tellfriend-short.txt");
    QVWorkspace::sharedWorkspace().openURL(QV_TellAFriendMailURL(QString::fromStdString(text)));
}

void QVAppDelegate::support_followUs() { QVWorkspace::sharedWorkspace().openURL(QUrl(QVSupport::kFollowUsPage)); }

void QVAppDelegate::support_VisitProductPage() { QVWorkspace::sharedWorkspace().openURL(QUrl(QVSupport::kProductPage)); }

void QVAppDelegate::support_VistOurWebsite() { QVWorkspace::sharedWorkspace().openURL(QUrl(QVSupport::kHomePage)); }

void QVAppDelegate::closeEvent(QCloseEvent* event) {
    // A run in progress, with no confirmed quit yet, holds the close and asks first. "Keep
    // Converting" is the default and changes nothing.
    if (converterManager_->isConverting() && !quitting_) {
        // With no dock to bring the window back, closing ends the program;
        // a run in progress is not thrown away without asking.
        event->ignore();
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Quit Corvala?"),
                                    QStringLiteral("A conversion is in progress."), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("quitConfirmation"));
        box->setInformativeText(QStringLiteral("Quitting cancels it; the file being converted is not saved."));
        QPushButton* quit = box->addButton(QStringLiteral("Cancel Conversion and Quit"), QMessageBox::DestructiveRole);
        QPushButton* keep = box->addButton(QStringLiteral("Keep Converting"), QMessageBox::RejectRole);
        box->setDefaultButton(keep);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton* b) {
            if (b != quit)
                return;
            // quitting_ is set before the queued close, so when closeEvent runs again it skips
            // this question and accepts. Queuing the close lets the button handler return first.
            quitting_ = true;
            converterManager_->stopConversion();
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
        box->open();
        return;
    }
    // On the way out the preferences window is closed if open, and quitRequested tells whoever
    // listens that the program should end.
    event->accept();
    if (QVPreferencesWindowController* prefs = QVPreferencesWindowController::sharedInstance(); prefs->isVisible())
        prefs->close();
    emit quitRequested();
}
