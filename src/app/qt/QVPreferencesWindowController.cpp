/*
 * Builds and runs the preferences window, in which a toolbar with two checkable actions switches a
 * stacked widget between a General pane (open each converted document) and an Update pane
 * (automatic checks, their interval, a check now). There is a single process-wide instance, held
 * in a function-local unique_ptr, created on the first sharedInstance call and destroyed by
 * releaseSharedInstance. Each control writes through at once: the open-file box to the user
 * defaults, the update controls to QVAutoUpdate. Every opening through showWindow refills all
 * controls from those stores, and the shared updater's checkFinished signal refreshes the
 * last-check line.
 */
#include "QVPreferencesWindowController.h"

#include "QVAppDelegate.h"
#include "QVAutoUpdate.h"

#include "app/QVUserDefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
// sharedInstance and releaseSharedInstance both reach the instance through this static; resetting
// the unique_ptr deletes the window.
std::unique_ptr<QVPreferencesWindowController>& slot() {
    static std::unique_ptr<QVPreferencesWindowController> instance;
    return instance;
}
// The three intervals, in seconds, that the interval popup can show; kWeek equals
// QVUpdater::kDefaultInterval.
constexpr double kDay = 86400;
constexpr double kWeek = 604800;
constexpr double kThirtyDays = 2592000;
} // namespace

QVPreferencesWindowController* QVPreferencesWindowController::sharedInstance() {
    if (!slot())
        slot().reset(new QVPreferencesWindowController());
    return slot().get();
}

void QVPreferencesWindowController::releaseSharedInstance() { slot().reset(); }

// Any index other than 0 or 2 gives a week, including 1, -1 (no selection) and out-of-range
// values: 0 → 86400, 2 → 2592000, 5 → 604800.
double QVPreferencesWindowController::intervalForItem(int index) {
    return index == 0 ? kDay : index == 2 ? kThirtyDays : kWeek;
}

QVPreferencesWindowController::QVPreferencesWindowController() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Preferences"));
    // With WA_QuitOnClose off, closing this window never counts toward quitting the application
    // when its last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tb_top_ = new QToolBar(this);
    tb_top_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The action group is exclusive, so checking one toolbar item unchecks the other.
    auto* group = new QActionGroup(this);
    QAction* general = tb_top_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                          QStringLiteral("General"), this,
                                          &QVPreferencesWindowController::toolbarItemGeneralAction);
    // toolbarItemGeneralAction and toolbarItemUpdateAction find the actions by these object names;
    // renaming one here breaks their re-checking.
    general->setObjectName(QStringLiteral("QVToolbarItem_General"));
    QAction* update = tb_top_->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                         QStringLiteral("Update"), this,
                                         &QVPreferencesWindowController::toolbarItemUpdateAction);
    update->setObjectName(QStringLiteral("QVToolbarItem_Update"));
    for (QAction* a : {general, update}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // General starts checked to match the stacked widget's first page.
    general->setChecked(true);
    layout->addWidget(tb_top_);

    contentView_ = new QStackedWidget(this);
    preView_General_ = new QWidget(contentView_);
    auto* g = new QVBoxLayout(preView_General_);
    g->setContentsMargins(24, 18, 24, 12);
    btn_openFile_ = new QCheckBox(QStringLiteral("Open each document after its conversion"), preView_General_);
    g->addWidget(btn_openFile_);
    auto* hint = new QLabel(QStringLiteral("Only documents that converted successfully are opened, "
                                           "each with its default application."),
                            preView_General_);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setContentsMargins(24, 0, 0, 0);
    g->addWidget(hint);
    g->addStretch();

    preView_Update_ = new QWidget(contentView_);
    auto* u = new QVBoxLayout(preView_Update_);
    u->setContentsMargins(24, 18, 24, 12);
    // The pane shows this label only when there is no feed; loadUpdateSettings toggles it.
    tf_noFeed_ =
        new QLabel(QStringLiteral("<b>%1.</b> Corvala cannot check for updates: it was built "
                                  "without the address of an update feed. Get new versions where "
                                  "you got this one.")
                       .arg(QString::fromUtf8(QVAutoUpdate::kNoFeedText)),
                   preView_Update_);
    tf_noFeed_->setObjectName(QStringLiteral("noUpdateFeed"));
    tf_noFeed_->setWordWrap(true);
    u->addWidget(tf_noFeed_);
    btn_autoUpdate_ = new QCheckBox(QStringLiteral("Check for updates automatically"), preView_Update_);
    u->addWidget(btn_autoUpdate_);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->setContentsMargins(24, 0, 0, 0);
    auto* every = new QLabel(QStringLiteral("Check:"), preView_Update_);
    pub_autoUpdateInterval_ = new QComboBox(preView_Update_);
    pub_autoUpdateInterval_->addItems({QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                       QStringLiteral("Every 30 days")});
    every->setBuddy(pub_autoUpdateInterval_);
    intervalRow->addWidget(every);
    intervalRow->addWidget(pub_autoUpdateInterval_);
    intervalRow->addStretch();
    u->addLayout(intervalRow);
    auto* nowRow = new QHBoxLayout;
    btn_checkNow_ = new QPushButton(QStringLiteral("Check Now"), preView_Update_);
    nowRow->addWidget(btn_checkNow_);
    tf_lastCheck_ = new QLabel(preView_Update_);
    tf_lastCheck_->setForegroundRole(QPalette::PlaceholderText);
    // Stretch factor 1 gives the last-check label the spare width of the row beside the button.
    nowRow->addWidget(tf_lastCheck_, 1);
    u->addSpacing(6);
    u->addLayout(nowRow);
    tf_updateAbout_ = new QLabel(
        QStringLiteral("Corvala asks its web site whether a newer version exists and tells "
                       "you. It downloads and installs nothing itself: that stays with you "
                       "or your system's package manager."),
        preView_Update_);
    tf_updateAbout_->setWordWrap(true);
    tf_updateAbout_->setForegroundRole(QPalette::PlaceholderText);
    u->addSpacing(6);
    u->addWidget(tf_updateAbout_);
    u->addStretch();

    // The order of these additions makes General page 0 and Update page 1.
    contentView_->addWidget(preView_General_);
    contentView_->addWidget(preView_Update_);
    layout->addWidget(contentView_, 1);

    // A Close button, Esc and Ctrl+W: the window closes without a window
    // manager's help too.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setContentsMargins(12, 0, 12, 12);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    layout->addWidget(buttons);
    // The starting size; showWindow grows the window back to at least this after adjustSize.
    resize(460, 260);

    connect(btn_openFile_, &QCheckBox::clicked, this, &QVPreferencesWindowController::openFileAfterConversionAction);
    // clicked and activated fire only on user actions, so the setChecked and setCurrentIndex calls
    // in loadUpdateSettings never write back to the settings.
    connect(btn_autoUpdate_, &QCheckBox::clicked, this, &QVPreferencesWindowController::setAutoUpdateAction);
    connect(pub_autoUpdateInterval_, &QComboBox::activated, this,
            &QVPreferencesWindowController::setAutoUpdateTimeIntervalAction);
    connect(btn_checkNow_, &QPushButton::clicked, this, &QVPreferencesWindowController::checkUpdateNowAction);
    // The window is the lambda's context, so the connection ends when the window is destroyed; a
    // finished check updates the Last checked line even while the pane is showing.
    connect(&QVUpdater::sharedUpdater(), &QVUpdater::checkFinished, this, [this] { showLastCheck(); });
    loadSettings();
}

void QVPreferencesWindowController::loadSettings() {
    loadUpdateSettings();
}

// Each call reads everything afresh, so changes made elsewhere (a menu item, another check) appear
// on the next opening.
void QVPreferencesWindowController::loadUpdateSettings() {
    // Without a feed nothing here can be used: the pane says why.
    const bool feed = QVAutoUpdate::hasFeed();
    tf_noFeed_->setVisible(!feed);
    tf_updateAbout_->setVisible(feed);
    btn_autoUpdate_->setEnabled(feed);
    btn_checkNow_->setEnabled(feed);
    // Whether the interval popup is enabled follows the automatic-check switch.
    const bool on = QVAutoUpdate::autoCheckForUpdates();
    btn_autoUpdate_->setChecked(on);
    pub_autoUpdateInterval_->setEnabled(on);
    const double interval = QVAutoUpdate::updateCheckInterval();
    // The comparison is exact, so only the three constants match: a stored 172800 (two days) or
    // 3600 falls to the else branch, shows Weekly and is rewritten as 604800.
    if (interval == kDay) {
        pub_autoUpdateInterval_->setCurrentIndex(0);
    } else if (interval == kThirtyDays) {
        pub_autoUpdateInterval_->setCurrentIndex(2);
    } else {
        // An interval the popup cannot show becomes one week.
        pub_autoUpdateInterval_->setCurrentIndex(1);
        // Writing only on a mismatch means a stored week is not rewritten on every load.
        if (interval != kWeek)
            QVAutoUpdate::setUpdateCheckInterval(kWeek);
    }
    // An absent key reads as off.
    openFileAfterConversion_ = QVUserDefaults::standardUserDefaults().boolForKey(kOpenFileAfterConversionKey);
    btn_openFile_->setChecked(openFileAfterConversion_);
    showLastCheck();
}

void QVPreferencesWindowController::showLastCheck() {
    const auto last = QVUpdater::sharedUpdater().lastUpdateCheckDate();
    // An empty date shows "Never checked"; otherwise the stored time is converted to local time
    // and printed in the locale's short format.
    tf_lastCheck_->setText(last ? QStringLiteral("Last checked: %1")
                                      .arg(QLocale().toString(last->toLocalTime(), QLocale::ShortFormat))
                                : QStringLiteral("Never checked"));
}

void QVPreferencesWindowController::showWindow() {
    // visible_ is set below and cleared in closeEvent, so a second call while the window is open
    // closes it instead of showing it again.
    if (visible_) {
        close();
        return;
    }
    loadSettings();
    // Centred on the main window (with no window manager to place it, it
    // would open at the screen's corner, over the main window's menus).
    adjustSize();
    // adjustSize may shrink the window below 460×260; expandedTo keeps each side at least that
    // large.
    resize(size().expandedTo(QSize(460, 260)));
    QWidget* main = QVAppDelegate::sharedInstance();
    // The main window is used only while it is shown; otherwise the window is centred on its own
    // screen's available area.
    const bool overMain = main && main->isVisible();
    if (QScreen* s = overMain ? main->screen() : screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(overMain ? main->frameGeometry().center() : s->availableGeometry().center());
        const QPoint corner = s->availableGeometry().topLeft();
        // Only the top and left edges are clamped: a centre that puts the top at y = -30 moves the
        // window down to the area's top, while the right and bottom edges may still overflow.
        r.moveTopLeft(QPoint(std::max(r.left(), corner.x()), std::max(r.top(), corner.y())));
        move(r.topLeft());
    }
    show();
    raise();
    activateWindow();
    visible_ = true;
}

void QVPreferencesWindowController::keyPressEvent(QKeyEvent* event) {
    // Esc, the platform's Close sequence, and Ctrl+W with no other modifier all close the window;
    // the explicit check covers Ctrl+W where the platform binds Close to another key.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close) ||
        (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Every path that closes the window passes through here (the button, the keys, the window manager,
// the showWindow toggle), so visible_ stays in step.
void QVPreferencesWindowController::closeEvent(QCloseEvent* event) {
    visible_ = false;
    QWidget::closeEvent(event);
}

void QVPreferencesWindowController::openFileAfterConversionAction() {
    openFileAfterConversion_ = btn_openFile_->isChecked();
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    // The value is stored and flushed at once, with no Apply step.
    d.setObject(kOpenFileAfterConversionKey, openFileAfterConversion_);
    d.synchronize();
}

void QVPreferencesWindowController::setAutoUpdateAction() {
    QVAutoUpdate::setAutoCheckForUpdates(btn_autoUpdate_->isChecked());
    // Same rule as loadUpdateSettings: the interval popup is usable only while automatic checks
    // are on.
    pub_autoUpdateInterval_->setEnabled(btn_autoUpdate_->isChecked());
}

void QVPreferencesWindowController::setAutoUpdateTimeIntervalAction() {
    // The popup index is mapped through intervalForItem, so the three items store 86400, 604800
    // and 2592000.
    QVAutoUpdate::setUpdateCheckInterval(intervalForItem(pub_autoUpdateInterval_->currentIndex()));
}

void QVPreferencesWindowController::checkUpdateNowAction() { QVAutoUpdate::checkForUpdate(this); }

void QVPreferencesWindowController::toolbarItemGeneralAction() {
    // Re-checking the action keeps the toolbar in step when the slot is called directly rather
    // than from the toolbar.
    if (QAction* a = tb_top_->findChild<QAction*>(QStringLiteral("QVToolbarItem_General")))
        a->setChecked(true);
    contentView_->setCurrentWidget(preView_General_);
}

void QVPreferencesWindowController::toolbarItemUpdateAction() {
    if (QAction* a = tb_top_->findChild<QAction*>(QStringLiteral("QVToolbarItem_Update")))
        a->setChecked(true);
    contentView_->setCurrentWidget(preView_Update_);
}
