// The update check against a feed server of the test's own on 127.0.0.1:
// what the user is told for each feed and each way the fetch can fail, what
// an automatic check says and when it runs (by a clock the test sets), the
// Update pane, the feed address written at every launch, and the menu item.

#include "TestSupport.h"

#include "QVAppDelegate.h"
#include "QVAutoUpdate.h"
#include "QVPreferencesWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>

#include <map>
#include <memory>

namespace {

// A tiny HTTP/1.0 server: each path answers with its status and body, or
// not at all ("hang"); every request is counted.
class FeedServer : public QObject {
public:
    // One canned reply for a path. With hang set the request is counted but never answered, and
    // its socket is kept open. With sendLength false no Content-Length is sent, so the client
    // learns where the body ends only when the connection closes.
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hang = false;
        bool sendLength = true;
    };
    // Keyed by the second token of the request line, compared exactly. A path with no entry gets a
    // default-constructed Answer changed to 404 with the body "not here".
    std::map<QString, Answer> answers;
    // Raised once per connection, when its header block is complete, whether or not the request is
    // answered.
    int requests = 0;
    // Sockets of hung requests. They are never written to here. Sockets returned by
    // nextPendingConnection are children of the QTcpServer, so these go away with server_.
    QList<QTcpSocket*> held;

    // Port 0 lets the system choose a free port, and url() reads back the chosen one. A failed
    // listen is not reported here; isListening() exposes it.
    explicit FeedServer(quint16 port = 0) {
        server_.listen(QHostAddress::LocalHost, port);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // Each connection gets its own buffer, shared by its readyRead handler. It
                // collects chunks until the header block is complete, because a request may arrive
                // in several reads.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    // A blank line ends the headers. Until it arrives the request is neither
                    // counted nor answered, and any request body is ignored.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // Only the request line is split on spaces. For "GET /feed.xml HTTP/1.1" the
                    // tokens are GET, /feed.xml and HTTP/1.1, and the path is token 1.
                    const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
                    auto it = answers.find(path);
                    // Copied, so tests changing answers later do not affect a reply already being
                    // written.
                    Answer a = it != answers.end() ? it->second : Answer{404, "not here"};
                    // A hung request returns with nothing written, leaving the client's timeout or
                    // abort to end the exchange.
                    if (a.hang) {
                        held << s;
                        return;
                    }
                    // Only 200 and 404 get their usual reason phrase; any other status reads
                    // "Error". The Content-Type is always the RSS type, even for the HTML bodies
                    // some tests serve.
                    QByteArray head = "HTTP/1.0 " + QByteArray::number(a.status) +
                                      (a.status == 200 ? " OK" : a.status == 404 ? " Not Found" : " Error") +
                                      "\r\nContent-Type: application/rss+xml\r\n";
                    if (a.sendLength)
                        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
                    // Headers, blank line and body go out in one write. Closing afterwards follows
                    // HTTP/1.0 and marks the end of the body, which the rows without a length rely
                    // on.
                    s->write(head + "\r\n" + a.body);
                    s->disconnectFromHost();
                });
                // Each socket is freed once the connection drops.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    bool isListening() const { return server_.isListening(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    QTcpServer server_;
};

// Builds one RSS item. The version attributes are written only when non-empty, so item("", "")
// gives an enclosure with no version at all. The enclosure file name and the title use
// shortVersion, falling back to version.
QByteArray item(const QString& version, const QString& shortVersion, const QString& notes = QString(),
                const QString& extra = QString()) {
    QString enclosure = QStringLiteral("<enclosure url=\"https://corvala.example/download/corvala-%1.tar.gz\"")
                            .arg(shortVersion.isEmpty() ? version : shortVersion);
    if (!version.isEmpty())
        enclosure += QStringLiteral(" sparkle:version=\"%1\"").arg(version);
    if (!shortVersion.isEmpty())
        enclosure += QStringLiteral(" sparkle:shortVersionString=\"%1\"").arg(shortVersion);
    enclosure += QStringLiteral(" length=\"100\" type=\"application/octet-stream\"/>");
    // Placeholders in order: title, optional description wrapped in CDATA, the raw extra markup,
    // then the enclosure. The link element, which the tests expect as the download page, sits
    // between extra and the enclosure.
    return QStringLiteral("<item><title>Corvala %1</title><pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate>"
                          "%2%3<link>https://corvala.example/download</link>%4</item>")
        .arg(shortVersion.isEmpty() ? version : shortVersion,
             notes.isEmpty() ? QString() : QStringLiteral("<description><![CDATA[%1]]></description>").arg(notes),
             extra, enclosure)
        .toUtf8();
}

// Declares the sparkle prefix on the root. Without it, the sparkle: attributes written by item()
// would not be in the namespace the parser reads.
QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Corvala</title>" +
           items + "</channel></rss>";
}

// Returns the first visible top-level widget of type T with that object name, else nullptr. Hidden
// windows are skipped, so a closed dialog stops matching even before it is deleted. Callers poll
// it with QTRY_VERIFY because dialogs appear asynchronously.
template <class T> T* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->objectName() == name && t->isVisible())
            return t;
    return nullptr;
}

// Closes every top-level window carrying one of the three result dialog names, visible or not. It
// then runs pending deferred deletions, so widgets deleted on close are gone before the next step
// or test.
void closeUpdateDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "updateAvailable" || w->objectName() == "upToDate" ||
            w->objectName() == "updateCheckFailed")
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// init gives each test function its own environment, server and clock, and cleanup tears them down
// in reverse.
class UpdateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FeedServer> server;
    // The updater's notion of now. Moving this member moves time for the updater, because the
    // clock lambda reads it on every call.
    QDateTime clock;

    // Always the shared instance; cleanup releases it after each test.
    QVUpdater& updater() { return QVUpdater::sharedUpdater(); }
    void useFeed(const QString& path) { updater().setFeedURL(QUrl(server->url(path))); }
    // The spy is created before the check starts, so an emission during the call is still caught.
    // On a 15-second timeout it returns a default-constructed result, whose flags then fail the
    // caller's checks instead of blocking.
    QVUpdateResult checkAndWait(bool user) {
        QSignalSpy done(&updater(), &QVUpdater::checkFinished);
        if (user)
            updater().checkForUpdates(nullptr);
        else
            updater().checkForUpdatesInBackground();
        if (!done.wait(15000))
            return {};
        // The first emission's first argument, converted back from QVariant.
        return done.takeFirst().at(0).value<QVUpdateResult>();
    }

private slots:
    // Registration lets QSignalSpy store the QVUpdateResult argument and value<>() convert it
    // back.
    void initTestCase() { qRegisterMetaType<QVUpdateResult>(); }
    // The clock starts at 12:00 UTC on the day of the pubDate item() writes, two hours after it.
    // The current version 1.9.3 is what every feed is compared with.
    void init() {
        env = std::make_unique<TestEnvironment>("update");
        server = std::make_unique<FeedServer>();
        clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
        // Captures this, not the value, so later assignments to clock take effect.
        updater().setClock([this] { return clock; });
        updater().setCurrentVersion(QStringLiteral("1.9.3"));
    }
    // Dialogs close before the preferences window and updater are released. Unsetting the variable
    // lets the next test see only the built-in feed address. The server goes after the updater,
    // and the environment last.
    void cleanup() {
        closeUpdateDialogs();
        QVPreferencesWindowController::releaseSharedInstance();
        QVUpdater::releaseSharedUpdater();
        qunsetenv(QVAutoUpdate::kFeedEnvironmentVariable);
        server.reset();
        env.reset();
    }

    // Each row gives the expected sign of comparing a with b; the test also checks the reverse.
    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("1.10 after 1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << 0;
        QTest::newRow("leading zeros") << "01.02" << "1.2" << 0;
        QTest::newRow("10 after 9") << "9" << "10" << -1;
        // A suffix such as b1 orders a pre-release before the plain release with the same numbers.
        QTest::newRow("beta before release") << "2.0b1" << "2.0" << -1;
        QTest::newRow("beta 2 after beta 1") << "2.0b2" << "2.0b1" << 1;
        // The first number part exceeds 64 bits, yet must still compare as larger than 99.
        QTest::newRow("longer than any integer") << "1.123456789012345678901234" << "1.99" << 1;
        QTest::newRow("third part decides") << "0.1.1" << "0.1.0" << 1;
    }
    // Checking both orders proves the comparison is antisymmetric for every row.
    void versionsCompareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(QVCompareVersions(a, b), expected);
        QCOMPARE(QVCompareVersions(b, a), -expected);
    }

    // The first item uses attributes and inline notes. The second has no version and may only be
    // counted. The third gives its versions as child elements and has an enclosure address that is
    // not a web page.
    void feedItemsAreRead() {
        const QVAppcast::Feed f = QVAppcast::parse(feed(
            item("210", "2.1", "<p>Faster.</p>") + item("", "") +
            "<item><title>Corvala 2.2</title><sparkle:version>220</sparkle:version>"
            "<sparkle:shortVersionString>2.2</sparkle:shortVersionString>"
            "<sparkle:releaseNotesLink>https://corvala.example/notes/2.2.html</sparkle:releaseNotesLink>"
            "<enclosure url=\"javascript:alert(1)\"/></item>"));
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.itemsWithoutVersion, 1);
        QCOMPARE(f.items.size(), size_t(2));
        QCOMPARE(f.items[0].version, QString("210"));
        QCOMPARE(f.items[0].shortVersion, QString("2.1"));
        QCOMPARE(f.items[0].description, QString("<p>Faster.</p>"));
        QCOMPARE(f.items[0].pubDate, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
        // The first item has both a link element and an enclosure URL, and the download page is
        // the link.
        QCOMPARE(f.items[0].downloadPage(), QUrl("https://corvala.example/download"));
        QCOMPARE(f.items[1].displayVersion(), QString("2.2"));
        QCOMPARE(f.items[1].releaseNotesLink, QUrl("https://corvala.example/notes/2.2.html"));
        // A download address that is no web page is never opened.
        QVERIFY(!f.items[1].downloadPage().isValid());
        // The second stored item, version 220, beats 210.
        QCOMPARE(QVAppcast::newest(f.items)->displayVersion(), QString("2.2"));
        // The version attributes count only in the appcast namespace.
        const QVAppcast::Feed other = QVAppcast::parse(
            "<rss xmlns:x=\"urn:other\"><channel><item><enclosure url=\"https://a.example/x\" "
            "x:version=\"9.0\"/></item></channel></rss>");
        QVERIFY(other.items.empty());
        QCOMPARE(other.itemsWithoutVersion, 1);
    }

    // A user's check answers in every case, in words that say what happened.
    void userCheckAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("sendLength");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("says");
        // Over 20000 bytes of whitespace, valid in XML, so only the 8 KB limit set in the test can
        // reject it.
        const QByteArray big = feed(QByteArray(20000, ' ') + item("300", "3.0"));
        // The newest item, 1.10.0 (1100), is listed in the middle. Numeric comparison puts it
        // above 1.9.3.
        QTest::newRow("newer") << feed(item("190", "1.9.0") + item("1100", "1.10.0", "<b>New:</b> faster tables") +
                                       item("150", "1.5"))
                               << 200 << false << true << "updateAvailable"
                               << "Corvala 1.10.0 is available — you have 1.9.3";
        QTest::newRow("same") << feed(item("193", "1.9.3")) << 200 << false << true << "upToDate"
                              << "You're up to date";
        // The up-to-date result shows short versions are what is compared with 1.9.3. Compared as
        // a bare version, "9" would come out newer.
        QTest::newRow("older") << feed(item("120", "1.2") + item("9", "1.9.2")) << 200 << false << true << "upToDate"
                               << "You're up to date";
        // Unclosed elements make the XML itself unreadable, which is worded apart from a
        // well-formed page that is not RSS.
        QTest::newRow("malformed XML") << QByteArray("<rss><channel><item><title>x</channel>") << 200 << false << true
                                       << "updateCheckFailed" << "The update feed could not be read";
        QTest::newRow("not a feed") << QByteArray("<html><body>Hello</body></html>") << 200 << false << true
                                    << "updateCheckFailed" << "it is not an RSS feed";
        // A feed whose only item names no version is a failure, not "up to date".
        QTest::newRow("item without version") << feed(item("", "")) << 200 << false << true << "updateCheckFailed"
                                              << "names no version";
        QTest::newRow("HTTP 404") << QByteArray("gone") << 404 << false << true << "updateCheckFailed"
                                  << "answered HTTP 404";
        // The message uses the 1000 ms timeout set below, expressed in seconds.
        QTest::newRow("never answers") << QByteArray() << 200 << true << true << "updateCheckFailed"
                                       << "did not answer within 1 seconds";
        QTest::newRow("oversized, length given") << big << 200 << false << true << "updateCheckFailed"
                                                 << "larger than 8 KB";
        // With no Content-Length the limit must be enforced while the body arrives, not from the
        // header.
        QTest::newRow("oversized, no length") << big << 200 << false << false << "updateCheckFailed"
                                              << "larger than 8 KB";
    }
    void userCheckAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, hang);
        QFETCH(bool, sendLength);
        QFETCH(QString, dialog);
        QFETCH(QString, says);
        // Brace order follows Answer's fields: status, body, hang, sendLength.
        server->answers["/release/corvala/App_Update.xml"] = {status, body, hang, sendLength};
        useFeed("/release/corvala/App_Update.xml");
        // These limits apply to this updater only; cleanup releases it before the next row.
        updater().setTimeout(1000);
        updater().setMaximumFeedSize(8 * 1024);
        const QVUpdateResult r = checkAndWait(true);
        QVERIFY(r.userInitiated);
        QWidget* shown = nullptr;
        // QTRY_VERIFY polls while processing events until the dialog appears or its default time
        // runs out. The assignment keeps the found widget.
        QTRY_VERIFY((shown = topLevel<QWidget>(dialog)) != nullptr);
        QString text;
        // Results may come as a QMessageBox, with text and informative text, or as a dialog with a
        // "heading" label; both are read.
        if (auto* box = qobject_cast<QMessageBox*>(shown))
            text = box->text() + "\n" + box->informativeText();
        else
            text = shown->findChild<QLabel*>("heading")->text();
        QVERIFY2(text.contains(says), qPrintable(text));
        // One request per check: no retry, and these rows need no separate notes page.
        QCOMPARE(server->requests, 1);
        // The check is remembered, whatever it found.
        QCOMPARE(updater().lastUpdateCheckDate(), clock);
    }

    // Both items are newer than 1.9.3. The dialog must show 1.11.0 (1200), whose notes are a link
    // on the same server rather than inline.
    void theNewVersionsDialog() {
        server->answers["/feed.xml"] = {200, feed(item("1100", "1.10.0", "<b>New:</b> faster tables") +
                                                  item("1200", "1.11.0", QString(),
                                                       "<sparkle:releaseNotesLink>" + server->url("/notes.html") +
                                                           "</sparkle:releaseNotesLink>"))};
        server->answers["/notes.html"] = {200, "<h1>Corvala 1.11</h1><p>Reads <i>every</i> table.</p>"};
        useFeed("/feed.xml");
        checkAndWait(true);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = topLevel<QDialog>("updateAvailable")) != nullptr);
        QCOMPARE(dialog->findChild<QLabel*>("heading")->text(), QString("Corvala 1.11.0 is available — you have 1.9.3"));
        // The notes come from their own page, fetched for the dialog.
        auto* notes = dialog->findChild<QTextBrowser*>("releaseNotes");
        // The notes arrive by a second request, so the text is polled. Rendered HTML reads as
        // plain "Reads every table."
        QTRY_VERIFY(notes->toPlainText().contains("Reads every table."));
        QVERIFY(dialog->findChild<QLabel*>("installNote")->text().contains("package manager"));
        // The button's address is recorded in the test environment's workspace URL list, which the
        // next line checks.
        dialog->findChild<QPushButton*>("openDownloadPage")->click();
        QCOMPARE(env->workspace->urls, QList<QUrl>{QUrl("https://corvala.example/download")});
        // Opening the page also closes the dialog.
        QTRY_VERIFY(!topLevel<QDialog>("updateAvailable"));
    }

    // An automatic check speaks only of a newer version.
    void automaticCheckSpeaksOnlyOfNews_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("speaks");
        QTest::newRow("newer") << feed(item("200", "2.0")) << 200 << true;
        QTest::newRow("same") << feed(item("193", "1.9.3")) << 200 << false;
        // An empty 404, checked automatically, must stay silent.
        QTest::newRow("404") << QByteArray() << 404 << false;
        QTest::newRow("malformed") << QByteArray("<rss") << 200 << false;
    }
    void automaticCheckSpeaksOnlyOfNews() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, speaks);
        server->answers["/feed.xml"] = {status, body};
        useFeed("/feed.xml");
        // One pass of the event loop gives a dialog posted with the result a chance to show before
        // windows are counted.
        const QVUpdateResult r = checkAndWait(false);
        QVERIFY(!r.userInitiated);
        QCoreApplication::processEvents();
        const bool spoke = topLevel<QWidget>("updateAvailable") || topLevel<QWidget>("upToDate") ||
                           topLevel<QWidget>("updateCheckFailed");
        QCOMPARE(spoke, speaks);
    }

    // Dialogs are turned off, so the up-to-date results of these checks open no windows.
    void automaticChecksFollowTheInterval() {
        server->answers["/feed.xml"] = {200, feed(item("193", "1.9.3"))};
        useFeed("/feed.xml");
        updater().setShowsDialogs(false);
        // Off by default: nothing is planned, nothing asked.
        QVERIFY(!updater().automaticallyChecksForUpdates());
        QVERIFY(!updater().nextCheckDate());
        QVERIFY(!updater().checkIfDue());
        // Until the switch is set, its key is absent from the settings file.
        QVERIFY(!env->settingsText().contains(QVUpdater::kAutomaticChecksKey));

        // Turned on, never checked: at once.
        QSignalSpy done(&updater(), &QVUpdater::checkFinished);
        // The interval is set before the switch, so the first plan uses a day.
        updater().setUpdateCheckInterval(86400);
        updater().setAutomaticallyChecksForUpdates(true);
        QVERIFY(done.wait(10000));
        QCOMPARE(server->requests, 1);
        QCOMPARE(updater().lastUpdateCheckDate(), clock);
        QVERIFY(env->settingsText().contains("SULastCheckTime="));

        // One step of the table: the interval in seconds, the clock offset from the last check,
        // and whether checkIfDue must start a check.
        struct Step {
            double interval;
            qint64 later; // seconds after the last check
            bool due;
        };
        // A full interval is due, so exactly 86400 s after a daily check is due. Interval 0 is not
        // due at 6 days but -5 is at 7, so non-positive intervals act as longer than 6 days and at
        // most 7. A 60 s interval is not due at 30 minutes but is at an hour.
        const Step steps[] = {{86400, 23 * 3600, false},     {86400, 86400, true},
                              {604800, 6 * 86400, false},    {604800, 7 * 86400 + 1, true},
                              {2592000, 29 * 86400, false},  {2592000, 30 * 86400, true},
                              {0, 6 * 86400, false},         {-5, 7 * 86400, true},
                              {60, 30 * 60, false},          {60, 3600, true}};
        for (const Step& s : steps) {
            // Read at each step, because due steps move the last check to the new clock.
            const QDateTime last = *updater().lastUpdateCheckDate();
            updater().setUpdateCheckInterval(s.interval);
            clock = last.addSecs(s.later);
            const int before = server->requests;
            QCOMPARE(updater().checkIfDue(), s.due);
            if (s.due) {
                QVERIFY(done.wait(10000));
                QCOMPARE(server->requests, before + 1);
                QCOMPARE(updater().lastUpdateCheckDate(), clock);
            } else {
                QCOMPARE(server->requests, before);
                // A step that is not due must still plan a check strictly after now.
                QVERIFY(*updater().nextCheckDate() > clock);
            }
        }

        // A last check in the future (the clock was set back): one interval
        // from now, not a wait until then.
        updater().setUpdateCheckInterval(86400);
        // Moving back 100 days puts the last check in the future. The plan then becomes one
        // interval from the new now.
        clock = clock.addDays(-100);
        QCOMPARE(*updater().nextCheckDate(), clock.addDays(1));
        // Off again: nothing planned.
        updater().setAutomaticallyChecksForUpdates(false);
        QVERIFY(!updater().nextCheckDate());
        // Once switched off, even a year later nothing is due.
        clock = clock.addYears(1);
        QVERIFY(!updater().checkIfDue());
    }

    // Columns: the stored interval, the popup item expected (0 a day, 1 a week, 2 thirty days),
    // and the interval stored once the pane is shown. An hour is not offered, so it shows as a
    // week and a week is written back.
    void updatePane_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("item");
        QTest::addColumn<double>("after");
        QTest::newRow("an hour shows a week") << 3600.0 << 1 << 604800.0;
        QTest::newRow("a day") << 86400.0 << 0 << 86400.0;
        QTest::newRow("a week") << 604800.0 << 1 << 604800.0;
        QTest::newRow("thirty days") << 2592000.0 << 2 << 2592000.0;
    }
    void updatePane() {
        QFETCH(double, stored);
        QFETCH(int, item);
        QFETCH(double, after);
        QVAutoUpdate::setUpdateCheckInterval(stored);
        // The variable gives the updater a feed address, which keeps the pane enabled even in a
        // build without one.
        qputenv(QVAutoUpdate::kFeedEnvironmentVariable, server->url("/feed.xml").toUtf8());
        QVPreferencesWindowController* prefs = QVPreferencesWindowController::sharedInstance();
        prefs->showWindow();
        QCOMPARE(prefs->pub_autoUpdateInterval()->currentIndex(), item);
        // Showing the pane writes an unlisted interval back as the item it displays.
        QCOMPARE(QVAutoUpdate::updateCheckInterval(), after);
        // Off: the popup is disabled; the switch enables it at once.
        QVERIFY(!prefs->btn_autoUpdate()->isChecked());
        QVERIFY(!prefs->pub_autoUpdateInterval()->isEnabled());
        // No answer is set for /feed.xml, so the server returns 404.
        useFeed("/feed.xml"); // answers 404: the switch's first check fails quietly
        prefs->btn_autoUpdate()->click();
        QVERIFY(prefs->pub_autoUpdateInterval()->isEnabled());
        QVERIFY(QVAutoUpdate::autoCheckForUpdates());
        // setCurrentIndex does not emit activated, so the test emits it as a user choice would.
        // Adding 1 mod 3 always picks a different item.
        prefs->pub_autoUpdateInterval()->setCurrentIndex((item + 1) % 3);
        emit prefs->pub_autoUpdateInterval()->activated((item + 1) % 3);
        QCOMPARE(QVAutoUpdate::updateCheckInterval(),
                 QVPreferencesWindowController::intervalForItem((item + 1) % 3));
        // A second click turns checks off and disables the popup again.
        prefs->btn_autoUpdate()->click();
        QVERIFY(!prefs->pub_autoUpdateInterval()->isEnabled());
        QVERIFY(!QVAutoUpdate::autoCheckForUpdates());
        prefs->close();
    }

    void checkNowAnswersOverThePane() {
        server->answers["/feed.xml"] = {200, feed(item("193", "1.9.3"))};
        useFeed("/feed.xml");
        qputenv(QVAutoUpdate::kFeedEnvironmentVariable, server->url("/feed.xml").toUtf8());
        QVPreferencesWindowController* prefs = QVPreferencesWindowController::sharedInstance();
        prefs->showWindow();
        // Switches the content view to the Update pane before its button is used.
        prefs->toolbarItemUpdateAction();
        QCOMPARE(prefs->contentView()->currentWidget(), prefs->preView_Update());
        prefs->btn_checkNow()->click();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = topLevel<QMessageBox>("upToDate")) != nullptr);
        // The answer is parented to the preferences window, not free-standing.
        QCOMPARE(box->parentWidget(), prefs);
        // Wide enough for its title and the title bar's buttons, though
        // its own texts are short.
        QVERIFY2(box->width() >=
                     QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) + 200,
                 qPrintable(QString::number(box->width())));
        QCOMPARE(server->requests, 1);
        prefs->close();
    }

    // Every launch writes the feed address, replacing what was stored; the
    // menu item checks against it.
    void launchStoresTheFeedAndTheMenuChecks() {
        // A stale stored address that this launch must overwrite.
        env->defaults->setObject(QVAutoUpdate::kFeedURLKey, std::string("http://elsewhere.example/feed.xml"));
        // The built-in address, unless the variable names another.
        QCOMPARE(QVAutoUpdate::feedURLString(),
                 QString::fromUtf8(QVAutoUpdate::kFeedURL).trimmed());
        server->answers["/feed.xml"] = {200, feed(item("300", "3.0", "Three"))};
        // Set before the delegate exists, so this launch writes the server's address.
        qputenv(QVAutoUpdate::kFeedEnvironmentVariable, server->url("/feed.xml").toUtf8());
        {
            // Scoped so this window is destroyed before the second launch below.
            QVAppDelegate window;
            window.show();
            // The stored address is replaced as soon as the delegate is built and shown.
            QVERIFY(env->settingsText().contains("SUFeedURL=" + server->url("/feed.xml")));
            // The first launch asks nothing and checks nothing.
            QCoreApplication::processEvents();
            QCOMPARE(server->requests, 0);
            QAction* check = window.menuBar()->findChild<QAction*>("checkForUpdates");
            QVERIFY(check);
            // The ampersand marks the U as the menu shortcut letter.
            QCOMPARE(check->text(), QString("Check for &Updates…"));
            check->trigger();
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = topLevel<QDialog>("updateAvailable")) != nullptr);
            // A check from the menu parents its dialog to the main window.
            QCOMPARE(dialog->parentWidget(), &window);
            QVERIFY(dialog->findChild<QTextBrowser*>("releaseNotes")->toPlainText().contains("Three"));
            // Closed while its parent window still exists.
            closeUpdateDialogs();
        }
        // A launch with automatic checks on and a check due asks at once.
        QVUpdater::sharedUpdater().setClock([this] { return clock; });
        QVUpdater::sharedUpdater().setCurrentVersion("3.0");
        env->defaults->setObject(QVUpdater::kAutomaticChecksKey, true);
        // With no last check time and checks on, a check is due at launch.
        env->defaults->removeObjectForKey(QVUpdater::kLastCheckTimeKey);
        QVAppDelegate again;
        // One request came from the menu and this launch adds the second.
        QTRY_COMPARE(server->requests, 2);
    }

    // A build without a feed address says so in the Help menu and the
    // Update pane, asks no server, and cannot turn automatic checks on.
    void aBuildWithoutAFeedSaysSo() {
        // kFeedURL is a C string; a non-zero first character means this build has a feed.
        if (*QVAutoUpdate::kFeedURL)
            QSKIP("this build has an update feed");
        QVERIFY(!QVAutoUpdate::hasFeed());
        QCOMPARE(QVAutoUpdate::feedURLString(), QString());
        // Stored by an earlier build with a feed: the address and the switch.
        env->defaults->setObject(QVAutoUpdate::kFeedURLKey, server->url("/feed.xml").toStdString());
        env->defaults->setObject(QVUpdater::kAutomaticChecksKey, true);
        server->answers["/feed.xml"] = {200, feed(item("300", "3.0"))};
        QVAppDelegate window;
        window.show();
        // Gives any check a chance to start; none may reach the server.
        QTest::qWait(200);
        QCOMPARE(server->requests, 0);
        // After this launch the settings text holds no feed address at all.
        QVERIFY(!env->settingsText().contains("SUFeedURL"));
        QAction* check = window.menuBar()->findChild<QAction*>("checkForUpdates");
        QVERIFY(check);
        QCOMPARE(check->text(), QString("Check for Updates: This build has no update feed"));
        QVERIFY(!check->isEnabled());
        // Asked for all the same, the check says so instead of starting.
        QVAutoUpdate::checkForUpdate(&window);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = topLevel<QMessageBox>("noUpdateFeed")) != nullptr);
        QCOMPARE(box->text(), QString("This build has no update feed."));
        // The refusal starts no fetch.
        QVERIFY(!QVUpdater::sharedUpdater().isChecking());
        box->close();

        QVPreferencesWindowController* prefs = QVPreferencesWindowController::sharedInstance();
        prefs->showWindow();
        prefs->toolbarItemUpdateAction();
        QVERIFY(prefs->tf_noFeed()->isVisible());
        QVERIFY(prefs->tf_noFeed()->text().contains("This build has no update feed"));
        QVERIFY(!prefs->btn_autoUpdate()->isEnabled());
        QVERIFY(!prefs->btn_autoUpdate()->isChecked());
        QVERIFY(!prefs->pub_autoUpdateInterval()->isEnabled());
        QVERIFY(!prefs->btn_checkNow()->isEnabled());
        // Turning checks on is refused, and no next check is planned.
        QVAutoUpdate::setAutoCheckForUpdates(true);
        QVERIFY(!QVAutoUpdate::autoCheckForUpdates());
        QVERIFY(!QVUpdater::sharedUpdater().nextCheckDate());
        QTest::qWait(100);
        QCOMPARE(server->requests, 0);
        prefs->close();

        // The variable gives it a feed at run time: the pane is usable again.
        qputenv(QVAutoUpdate::kFeedEnvironmentVariable, server->url("/feed.xml").toUtf8());
        prefs->showWindow();
        QVERIFY(!prefs->tf_noFeed()->isVisible());
        QVERIFY(prefs->btn_autoUpdate()->isEnabled());
        QVERIFY(prefs->btn_checkNow()->isEnabled());
        prefs->close();
    }

    // A build with a feed address checks that address from the menu, with no
    // variable set (built with a 127.0.0.1 address, the test serves it).
    void aBuildWithAFeedChecksIt() {
        // Trimmed the same way feedURLString() trims the built-in address.
        const QUrl built(QString::fromUtf8(QVAutoUpdate::kFeedURL).trimmed());
        if (built.isEmpty())
            QSKIP("this build has no update feed");
        // QUrl::port() is -1 when no port is given, so only a local address with an explicit port
        // can be served.
        if (built.host() != QLatin1String("127.0.0.1") || built.port() <= 0)
            QSKIP("the built-in feed is not on this computer");
        // Replaces init's server, destroying it, and listens on the built-in port. The next line
        // fails the test if that port is taken.
        server = std::make_unique<FeedServer>(static_cast<quint16>(built.port()));
        QVERIFY(server->isListening());
        // Served at the built-in address's own path.
        server->answers[built.path()] = {200, feed(item("300", "3.0", "Three"))};
        QVERIFY(QVAutoUpdate::hasFeed());
        QVAppDelegate window;
        window.show();
        // With no variable set, launch stores the built-in address.
        QVERIFY(env->settingsText().contains("SUFeedURL=" + built.toString()));
        QAction* check = window.menuBar()->findChild<QAction*>("checkForUpdates");
        QCOMPARE(check->text(), QString("Check for &Updates…"));
        QVERIFY(check->isEnabled());
        check->trigger();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = topLevel<QDialog>("updateAvailable")) != nullptr);
        QCOMPARE(server->requests, 1);
        closeUpdateDialogs();
    }

    // Release notes still loading when their dialog closes: the request
    // ends and its reply is freed with the dialog.
    void releaseNotesStillLoadingGoWithTheirDialog() {
        // The notes link points at a path that never answers, so that fetch stays open.
        server->answers["/feed.xml"] = {
            200, feed(item("1200", "1.11.0", QString(),
                           "<sparkle:releaseNotesLink>" + server->url("/slow.html") +
                               "</sparkle:releaseNotesLink>"))};
        server->answers["/slow.html"] = {200, QByteArray(), true};
        useFeed("/feed.xml");
        checkAndWait(true);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = topLevel<QDialog>("updateAvailable")) != nullptr);
        // The second request is the notes fetch, now held open by the server.
        QTRY_COMPARE(server->requests, 2);
        // The reply is looked up as a child of the updater's network manager. Only the notes reply
        // is still open.
        auto* network = updater().findChild<QNetworkAccessManager*>();
        QVERIFY(network);
        QCOMPARE(network->findChildren<QNetworkReply*>().size(), 1);
        closeUpdateDialogs();
        // Closing the dialog must end and free that reply, which the poll waits for.
        QTRY_COMPARE(network->findChildren<QNetworkReply*>().size(), 0);
    }

    // For the eye: the Update pane and the dialog of a new version (under
    // Xvfb also as the screen shows them).
    void screenshots() {
        // CORVALA_BINARY_DIR is a string literal pasted in front, so the folder lies under the
        // build directory.
        const QString shots = QStringLiteral(CORVALA_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        // On xcb, an X server such as Xvfb, the whole screen can be grabbed as well as the widget.
        const bool realScreen = QGuiApplication::platformName() == QLatin1String("xcb");
        server->answers["/feed.xml"] = {
            200, feed(item("1100", "1.10.0",
                           "<h3>What's new</h3><ul><li>Tables split across pages read as one.</li>"
                           "<li>Right-to-left text keeps its order.</li><li>Faster start.</li></ul>"))};
        useFeed("/feed.xml");
        // Switched off, so the pane shows its off state and starts no check.
        QVAutoUpdate::setAutoCheckForUpdates(false);
        QVPreferencesWindowController* prefs = QVPreferencesWindowController::sharedInstance();
        prefs->showWindow();
        prefs->toolbarItemUpdateAction();
        // Waits for the window to be exposed, since grabbing before then can capture an unpainted
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        QVERIFY(prefs->grab().save(shots + "/preferences-update.png"));
        if (realScreen)
            QVERIFY(prefs->screen()->grabWindow(0).save(shots + "/screen-preferences-update.png"));
        prefs->close();
        // A user check with no parent, left to run while the dialog is polled for.
        updater().checkForUpdates(nullptr);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = topLevel<QDialog>("updateAvailable")) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->grab().save(shots + "/update-available.png"));
        if (realScreen)
            QVERIFY(dialog->screen()->grabWindow(0).save(shots + "/screen-update-available.png"));
    }
};

// Returns a new UpdateTest owned by the caller.
std::unique_ptr<QObject> makeUpdateTest() { return std::make_unique<UpdateTest>(); }

#include "UpdateTest.moc"
