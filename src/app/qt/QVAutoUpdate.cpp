/*
 * Reads an update feed in RSS form, picks its newest release by version, and tells the user about
 * it. QVAppcast::parse turns the feed's bytes into items, and newest picks the highest of them by
 * QVCompareVersions. The one shared QVUpdater fetches the feed, compares that release with the
 * running version, and emits the result as a signal. It also shows a dialog when the user asked or
 * when an update exists. Automatic checks rest on stored defaults (the switch, the interval, the
 * time of the last check) and a single-shot timer that is re-armed after every check. QVAutoUpdate
 * is the application's front: it works out the feed address from the environment or the build and
 * hands it to the updater before checking.
 */
#include "QVAutoUpdate.h"

#include "QVImages.h"
#include "QVWorkspace.h"

#include "app/QVUserDefaults.h"
#include "platform/AppInfo.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

// --- The feed -----------------------------------------------------------

namespace QVAppcast {

const char* const kNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

namespace {
// Only an http or https address with a host counts; a relative address or a file: address does
// not.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty();
}

// A version names a release only when it starts with a number.
bool looksLikeVersion(const QString& v) { return !v.isEmpty() && v.front().isDigit(); }
} // namespace

// The item's link wins over its enclosure's URL; when neither is a web address the result is an
// empty, invalid URL, which leaves the download button disabled.
QUrl Item::downloadPage() const {
    if (isWebAddress(link))
        return link;
    if (isWebAddress(downloadURL))
        return downloadURL;
    return {};
}

// Walks the XML as a stream: elements count only after an rss element was opened, and item fields
// are read only between an item's start and its end. On a parse error every item is dropped and
// the error names the line; a well-formed document without rss is reported as not a feed and
// yields no items.
Feed parse(const QByteArray& xml) {
    Feed feed;
    QXmlStreamReader r(xml);
    const QString ns = QString::fromLatin1(kNamespace);
    bool sawRss = false;
    bool inItem = false;
    Item item;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView name = r.name();
            // Plain elements, with no namespace, are RSS's own; the version fields are told apart
            // by the feed's extension namespace in ns.
            const bool plain = r.namespaceUri().isEmpty();
            // Outside an item only rss and item matter; anything else, such as the channel's own
            // title, is passed over.
            if (!inItem) {
                if (plain && name == QLatin1String("rss"))
                    sawRss = true;
                else if (plain && name == QLatin1String("item") && sawRss) {
                    inItem = true;
                    // Resets the fields so nothing from the previous item carries over.
                    item = Item{};
                }
                continue;
            }
            if (r.namespaceUri() == ns) {
                // Newer feeds also give the versions as elements of the item.
                if (name == QLatin1String("version"))
                    item.version = r.readElementText().trimmed();
                else if (name == QLatin1String("shortVersionString"))
                    item.shortVersion = r.readElementText().trimmed();
                else if (name == QLatin1String("releaseNotesLink"))
                    item.releaseNotesLink = QUrl(r.readElementText().trimmed());
            } else if (plain) {
                // Title and description may hold markup as child elements; IncludeChildElements
                // keeps their text instead of raising an error.
                if (name == QLatin1String("title"))
                    item.title = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("pubDate"))
                    item.pubDate = QDateTime::fromString(r.readElementText().trimmed(), Qt::RFC2822Date);
                else if (name == QLatin1String("description"))
                    item.description = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("link"))
                    item.link = QUrl(r.readElementText().trimmed());
                else if (name == QLatin1String("enclosure")) {
                    // Only the url attribute and the two version attributes are read, and the
                    // version attributes must carry the extension namespace.
                    const QXmlStreamAttributes a = r.attributes();
                    item.downloadURL = QUrl(a.value(QLatin1String("url")).toString().trimmed());
                    // The enclosure's attributes are the classic place and win.
                    const QString v = a.value(ns, QLatin1String("version")).toString().trimmed();
                    const QString s = a.value(ns, QLatin1String("shortVersionString")).toString().trimmed();
                    if (!v.isEmpty())
                        item.version = v;
                    if (!s.isEmpty())
                        item.shortVersion = s;
                }
            }
        } else if (r.isEndElement() && inItem && r.namespaceUri().isEmpty() && r.name() == QLatin1String("item")) {
            // A version must start with a digit, so "v2" or "beta" is cleared. An item left with
            // an empty display version is only counted, which lets the caller tell "no versions"
            // from "no items".
            inItem = false;
            if (!looksLikeVersion(item.shortVersion))
                item.shortVersion.clear();
            if (!looksLikeVersion(item.version))
                item.version.clear();
            if (item.displayVersion().isEmpty())
                ++feed.itemsWithoutVersion;
            else
                feed.items.push_back(item);
        }
    }
    // Items read before an error are discarded, so a truncated feed never offers a partial list.
    if (r.hasError()) {
        feed.items.clear();
        feed.error = QStringLiteral("%1 (line %2)").arg(r.errorString()).arg(r.lineNumber());
    } else if (!sawRss) {
        feed.error = QStringLiteral("it is not an RSS feed");
    }
    return feed;
}

// Keeps the first of equal versions, since only a strictly greater one replaces it; an empty list
// gives nullopt.
std::optional<Item> newest(const std::vector<Item>& items) {
    std::optional<Item> best;
    for (const Item& i : items)
        if (!best || QVCompareVersions(i.displayVersion(), best->displayVersion()) > 0)
            best = i;
    return best;
}

} // namespace QVAppcast

// Compares dot-separated parts from left to right, a missing part counting as "0", so "1.2" equals
// "1.2.0". Each part splits into leading digits and a suffix, and the digits are compared as
// numbers, so "1.10" beats "1.9". A part without a suffix beats one with a suffix, so "2.0" beats
// "2.0rc1"; otherwise the suffixes compare as strings. Returns -1, 0 or 1.
int QVCompareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        auto split = [](const QString& part) {
            qsizetype d = 0;
            while (d < part.size() && part[d].isDigit())
                ++d;
            QString digits = part.left(d);
            // Compared as digit strings: no part is too long for a number.
            while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
                digits.remove(0, 1);
            // A part with no leading digits, such as "rc", counts as 0 followed by that suffix.
            return std::make_pair(digits.isEmpty() ? QStringLiteral("0") : digits, part.mid(d));
        };
        const auto [nx, sx] = split(x);
        const auto [ny, sy] = split(y);
        // With leading zeros gone, a longer digit string is the larger number; at equal length the
        // string comparison below gives numeric order.
        if (nx.size() != ny.size())
            return nx.size() < ny.size() ? -1 : 1;
        if (const int c = nx.compare(ny); c != 0)
            return c < 0 ? -1 : 1;
        if (sx.isEmpty() != sy.isEmpty())
            return sx.isEmpty() ? 1 : -1;
        if (const int c = sx.compare(sy); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

// --- The updater --------------------------------------------------------

namespace {
// Holds the shared updater: sharedUpdater builds it on first use and releaseSharedUpdater destroys
// it, after which the next call builds a new one.
std::unique_ptr<QVUpdater>& updaterSlot() {
    static std::unique_ptr<QVUpdater> updater;
    return updater;
}

// A release-notes view that shows the text it is given and loads nothing:
// no images or style sheets from the web or from this computer.
class NotesView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Returning an empty value for every resource keeps the images and style sheets that notes
    // refer to from loading.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Room a title bar takes besides its text: the icon and the window buttons.
constexpr int kTitleBarButtons = 200;

// Rounds up, so 1025 bytes reads as 2 KB and a cap is never shown smaller than it is.
QString kilobytes(qint64 bytes) { return QString::number((bytes + 1023) / 1024); }

// A message box sizes itself to its texts only: a short one ("You're up to
// date") leaves the window narrower than its title, which the title bar's
// buttons then cut off. Its grid takes a row as wide as the title needs,
// in a bold, larger font as title bars use, with room for their buttons.
void widenForTitle(QMessageBox* box) {
    QFont title = box->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    // Example: a title 150 pixels wide needs 150 + 200 = 350, so the 360 minimum wins.
    const int width =
        std::max(360, QFontMetrics(title).horizontalAdvance(box->windowTitle()) + kTitleBarButtons);
    // The spacer goes into a new last row spanning every column, which forces the width without
    // adding height; a layout that is not a grid is left unchanged.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// Qt::mightBeRichText guesses from the text, so HTML notes render as such and anything else shows
// verbatim.
void setNotes(QTextBrowser* view, const QString& text) {
    if (Qt::mightBeRichText(text))
        view->setHtml(text);
    else
        view->setPlainText(text);
}
} // namespace

QVUpdater& QVUpdater::sharedUpdater() {
    if (!updaterSlot())
        updaterSlot().reset(new QVUpdater());
    return *updaterSlot();
}

void QVUpdater::releaseSharedUpdater() { updaterSlot().reset(); }

// Both helpers are children of the updater and are destroyed with it. The single-shot timer drives
// automatic checks: each firing calls checkIfDue, which either checks or re-arms it.
QVUpdater::QVUpdater()
    : network_(new QNetworkAccessManager(this)), timer_(new QTimer(this)),
      currentVersion_(QString::fromStdString(platform::applicationVersion())) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { checkIfDue(); });
}

// Disconnecting first keeps the abort's finished signal from reaching finishCheck and presenting
// anything.
QVUpdater::~QVUpdater() {
    // A check cut short by the window's end tells no one.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

// reply_ is set only for fetches whose context is the updater, that is the feed itself and not
// release notes, and finishCheck clears it.
bool QVUpdater::isChecking() const { return !reply_.isNull(); }

// The key must be present and true; a missing key reads as off.
bool QVUpdater::automaticallyChecksForUpdates() const {
    // Off until the user turns it on: a first launch checks nothing.
    const auto v = QVUserDefaults::standardUserDefaults().objectForKey(kAutomaticChecksKey);
    return v && QVUserDefaults::standardUserDefaults().boolForKey(kAutomaticChecksKey);
}

// Stored and flushed at once, then the timer is re-armed so the change applies without waiting for
// the old due date.
void QVUpdater::setAutomaticallyChecksForUpdates(bool on) {
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.setObject(kAutomaticChecksKey, on);
    d.synchronize();
    scheduleNextCheck();
}

// A missing key gives kDefaultInterval; a stored value is returned unchecked, and nextCheckDate
// bounds it.
double QVUpdater::updateCheckInterval() const {
    if (!QVUserDefaults::standardUserDefaults().objectForKey(kCheckIntervalKey))
        return kDefaultInterval;
    return QVUserDefaults::standardUserDefaults().floatForKey(kCheckIntervalKey);
}

void QVUpdater::setUpdateCheckInterval(double seconds) {
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.setObject(kCheckIntervalKey, seconds);
    d.synchronize();
    scheduleNextCheck();
}

// The time is stored as ISO text; a missing or unreadable value counts as never checked.
std::optional<QDateTime> QVUpdater::lastUpdateCheckDate() const {
    const auto text = QVUserDefaults::standardUserDefaults().stringForKey(kLastCheckTimeKey);
    if (!text)
        return std::nullopt;
    QDateTime t = QDateTime::fromString(QString::fromStdString(*text), Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Never having checked means due now. Example: an interval of 86400 seconds and a last check at
// 10:00 yesterday make the check due at 10:00 today.
std::optional<QDateTime> QVUpdater::nextCheckDate() const {
    // Without a feed there is nothing to ask, whatever the switch says.
    if (!automaticallyChecksForUpdates() || feedURL_.isEmpty())
        return std::nullopt;
    const QDateTime current = now();
    const auto last = lastUpdateCheckDate();
    if (!last)
        return current;
    double interval = updateCheckInterval();
    // A stored interval that is no interval, or a tiny one, would have the
    // program ask the server at every turn.
    if (!std::isfinite(interval) || interval <= 0)
        interval = kDefaultInterval;
    // The interval is bounded between kShortestInterval and one year.
    interval = std::clamp(interval, kShortestInterval, 365.0 * 86400);
    // A last check in the future (the clock was set back) counts as now, so
    // checks wait one interval rather than stop until that moment.
    const QDateTime from = *last > current ? current : *last;
    return from.addMSecs(static_cast<qint64>(interval * 1000));
}

// Stopping first leaves at most one pending firing.
void QVUpdater::scheduleNextCheck() {
    timer_->stop();
    const auto next = nextCheckDate();
    if (!next)
        return;
    // A due date already past gives a negative wait, clamped to 0, so the timer fires on the next
    // turn of the event loop; the one-day cap also keeps the value within int milliseconds.
    const qint64 wait = now().msecsTo(*next);
    // A timer runs at most a day; then the due date is worked out again
    // (the interval or the clock may have changed meanwhile).
    timer_->start(static_cast<int>(std::clamp<qint64>(wait, 0, 86400000)));
}

// Returns true only when it started a background check; when the check is not yet due, or one is
// already running, it re-arms the timer instead.
bool QVUpdater::checkIfDue() {
    const auto next = nextCheckDate();
    if (!next)
        return false;
    if (*next > now() || isChecking()) {
        scheduleNextCheck();
        return false;
    }
    checkForUpdatesInBackground();
    return true;
}

// parent_ is set before the early return, so the running check's answer appears over this window.
void QVUpdater::checkForUpdates(QWidget* parent) {
    parent_ = parent;
    if (isChecking()) {
        // An automatic check under way answers the user now.
        userInitiated_ = true;
        return;
    }
    startCheck(true, parent);
}

// An automatic check never overlaps another feed check.
void QVUpdater::checkForUpdatesInBackground() {
    if (isChecking())
        return;
    startCheck(false, nullptr);
}

// Stopping the timer keeps it from firing in mid-check, and finishCheck re-arms it. A missing or
// invalid feed ends at once through finishCheck with a reason, so a user-started check still gets
// an answer.
void QVUpdater::startCheck(bool userInitiated, QWidget* parent) {
    userInitiated_ = userInitiated;
    parent_ = parent;
    timer_->stop();
    // Kept at the start, so a server that fails is not asked again at once.
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    d.setObject(kLastCheckTimeKey, now().toUTC().toString(Qt::ISODate).toStdString());
    d.synchronize();
    if (!feedURL_.isValid() || feedURL_.isEmpty()) {
        finishCheck({}, QStringLiteral("No update feed is set."));
        return;
    }
    fetch(feedURL_, this, [this](const QByteArray& body, const QString&, const QString& error) {
        finishCheck(body, error);
    });
}

// Downloads url with a transfer timeout, at most five redirects and a size cap of maxBytes_. It
// then calls done with the body, the Content-Type header and an error text, and on any error the
// body handed over is empty. The finished handler runs only while context exists.
void QVUpdater::fetch(const QUrl& url, QObject* context,
                      std::function<void(const QByteArray&, const QString&, const QString&)> done) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    // Never from https down to http on a redirect.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Corvala/%1").arg(currentVersion_));
    QNetworkReply* reply = network_->get(request);
    if (context == this)
        reply_ = reply;
    // A fetch for something that goes away first (the release notes of a
    // dialog closed before they came) is dropped with it: the request
    // stops and its reply is freed, instead of living as long as the updater.
    if (context && context != this)
        connect(context, &QObject::destroyed, reply, [reply] {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        });
    // Shared pointers let the handlers below share the body and the over-cap flag after this call
    // returns.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 cap = maxBytes_;
    // Aborting ends the transfer early; finished still fires, and the flag makes it report "too
    // large" rather than a cancellation.
    auto overCap = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    // A declared Content-Length over the cap stops the download before any body arrives.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, overCap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            overCap();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, cap, overCap] {
        if (*tooLarge)
            return;
        // Reads at most one byte past the cap, enough to tell that the body is too large without
        // buffering more. Example: with a cap of 1000 and 998 bytes held, it reads up to 3 more,
        // and 1001 bytes means over.
        body->append(reply->read(cap + 1 - body->size()));
        if (body->size() > cap)
            overCap();
    });
    // Whole seconds for the message, at least 1, so a timeout under a second never reads as 0
    // seconds.
    const int timeoutSeconds = std::max(1, timeoutMs_ / 1000);
    connect(reply, &QNetworkReply::finished, context ? context : this,
            [reply, body, tooLarge, cap, timeoutSeconds, done = std::move(done)] {
                // deleteLater, because the reply is still delivering this signal.
                reply->deleteLater();
                // Collects whatever is still buffered when finished arrives, under the same
                // one-past-the-cap limit.
                if (!*tooLarge && body->size() <= cap && reply->isOpen())
                    body->append(reply->read(cap + 1 - body->size()));
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const QString host = reply->url().host();
                QString error;
                // Errors are chosen in this order: size first, then an HTTP status of 300 or more
                // (so a redirect that was not followed counts), then abort or timeout, then any
                // other network error.
                if (*tooLarge || body->size() > cap) {
                    error = QStringLiteral("The answer from %1 is larger than %2 KB, more than an update feed "
                                           "can be; it was not read.")
                                .arg(host, kilobytes(cap));
                } else if (status >= 300) {
                    const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                    error = QStringLiteral("The update server %1 answered HTTP %2%3.")
                                .arg(host)
                                .arg(status)
                                .arg(phrase.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(phrase));
                } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                           reply->error() == QNetworkReply::TimeoutError) {
                    // Cancellation and timeout both read as no answer in time; aborts over the
                    // size cap were already caught above.
                    error = QStringLiteral("The update server %1 did not answer within %2 seconds.")
                                .arg(host)
                                .arg(timeoutSeconds);
                } else if (reply->error() != QNetworkReply::NoError) {
                    error = QStringLiteral("The update server %1 could not be reached: %2. Check the network "
                                           "connection.")
                                .arg(host, reply->errorString());
                }
                done(error.isEmpty() ? *body : QByteArray(),
                     reply->header(QNetworkRequest::ContentTypeHeader).toString(), error);
            });
}

// Clears reply_ first, so isChecking is false while the result is presented. A release newer than
// the running version gives UpdateAvailable and any other release gives UpToDate; only then is a
// kind set, and every failure sets a reason instead.
void QVUpdater::finishCheck(const QByteArray& body, const QString& error) {
    reply_ = nullptr;
    QVUpdateResult result;
    result.userInitiated = userInitiated_;
    result.currentVersion = currentVersion_;
    if (!error.isEmpty()) {
        result.reason = error;
    } else {
        const QVAppcast::Feed feed = QVAppcast::parse(body);
        if (!feed.error.isEmpty())
            result.reason = QStringLiteral("The update feed could not be read: %1.").arg(feed.error);
        else if (const auto newest = QVAppcast::newest(feed.items)) {
            result.item = *newest;
            result.kind = QVCompareVersions(newest->displayVersion(), currentVersion_) > 0
                              ? QVUpdateResult::Kind::UpdateAvailable
                              : QVUpdateResult::Kind::UpToDate;
        } else if (feed.itemsWithoutVersion > 0)
            result.reason = QStringLiteral("The update feed names no version for its releases.");
        else
            result.reason = QStringLiteral("The update feed lists no release.");
    }
    // The last-check time was stored when the check began, so the next due date counts one
    // interval from the start of this check.
    present(result);
    scheduleNextCheck();
}

void QVUpdater::present(const QVUpdateResult& result) {
    // The signal goes out for every result; a dialog follows only when the user asked or an update
    // exists, and only while showsDialogs_ is on.
    emit checkFinished(result);
    if (!result.userInitiated && result.kind != QVUpdateResult::Kind::UpdateAvailable) {
        // An automatic check does not interrupt the user for this.
        if (result.kind == QVUpdateResult::Kind::Failed)
            std::fprintf(stderr, "corvala-app: automatic update check: %s\n", qPrintable(result.reason));
        return;
    }
    if (!showsDialogs_)
        return;
    // The window that asked, else window_; if both are gone, the dialog has no parent.
    QWidget* over = parent_ ? parent_.data() : window_.data();
    if (result.kind == QVUpdateResult::Kind::UpToDate || result.kind == QVUpdateResult::Kind::Failed) {
        const bool ok = result.kind == QVUpdateResult::Kind::UpToDate;
        // Opened without blocking and deleted on close, so the box frees itself and nothing waits
        // on it.
        auto* box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning,
                                    QStringLiteral("Software Update"),
                                    ok ? QStringLiteral("You're up to date")
                                       : QStringLiteral("Corvala could not check for updates"),
                                    QMessageBox::Ok, over);
        box->setObjectName(ok ? QStringLiteral("upToDate") : QStringLiteral("updateCheckFailed"));
        box->setInformativeText(ok ? QStringLiteral("Corvala %1 is the newest version available.")
                                         .arg(result.currentVersion)
                                   : result.reason);
        box->setAttribute(Qt::WA_DeleteOnClose);
        widenForTitle(box);
        box->open();
        return;
    }

    const QVAppcast::Item& item = result.item;
    auto* dialog = new QDialog(over);
    dialog->setObjectName(QStringLiteral("updateAvailable"));
    dialog->setWindowTitle(QStringLiteral("Software Update"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* columns = new QHBoxLayout(dialog);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    auto* icon = new QLabel(dialog);
    icon->setPixmap(QVImages::applicationIcon().pixmap(64, 64));
    columns->addWidget(icon, 0, Qt::AlignTop);
    auto* content = new QVBoxLayout;
    columns->addLayout(content, 1);
    auto* heading = new QLabel(QStringLiteral("Corvala %1 is available — you have %2")
                                   .arg(item.displayVersion(), result.currentVersion),
                               dialog);
    heading->setObjectName(QStringLiteral("heading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    heading->setFont(f);
    heading->setWordWrap(true);
    content->addWidget(heading);
    if (item.pubDate.isValid()) {
        auto* date = new QLabel(QStringLiteral("Released %1.")
                                    .arg(QLocale().toString(item.pubDate.date(), QLocale::LongFormat)),
                                dialog);
        date->setForegroundRole(QPalette::PlaceholderText);
        content->addWidget(date);
    }
    content->addSpacing(6);
    content->addWidget(new QLabel(QStringLiteral("Release notes:"), dialog));
    auto* notes = new NotesView(dialog);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    // Links are not followed inside the view; only http and https links are handed to the system
    // through QVWorkspace.
    notes->setOpenLinks(false);
    notes->setMinimumSize(440, 180);
    connect(notes, &QTextBrowser::anchorClicked, dialog, [](const QUrl& url) {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QVWorkspace::sharedWorkspace().openURL(url);
    });
    content->addWidget(notes, 1);
    // Notes come from the item's description if it has one, else they are fetched from an http(s)
    // notes link, else a fixed text says none were given.
    const QUrl notesLink = item.releaseNotesLink;
    if (!item.description.isEmpty()) {
        setNotes(notes, item.description);
    } else if (notesLink.isValid() &&
               (notesLink.scheme() == QLatin1String("https") || notesLink.scheme() == QLatin1String("http"))) {
        notes->setPlainText(QStringLiteral("Loading the release notes…"));
        // With the dialog as context, closing it first drops the request and keeps the handler
        // away from notes, which the dialog owns.
        fetch(notesLink, dialog, [notes, notesLink](const QByteArray& body, const QString&, const QString& error) {
            if (!error.isEmpty())
                notes->setPlainText(QStringLiteral("The release notes could not be loaded from %1.\n%2")
                                        .arg(notesLink.toString(), error));
            else
                setNotes(notes, QString::fromUtf8(body));
        });
    } else {
        notes->setPlainText(QStringLiteral("No release notes were given for this version."));
    }
    auto* note = new QLabel(QStringLiteral("Corvala does not download or install updates by itself: get the new "
                                           "version from its download page, or install it with your system's "
                                           "package manager."),
                            dialog);
    note->setObjectName(QStringLiteral("installNote"));
    note->setWordWrap(true);
    content->addWidget(note);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* download = buttons->addButton(QStringLiteral("Open Download Page"), QDialogButtonBox::AcceptRole);
    download->setObjectName(QStringLiteral("openDownloadPage"));
    QPushButton* later = buttons->addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("later"));
    // Without a web address the button is disabled and not the default, and its tooltip says why.
    const QUrl page = item.downloadPage();
    download->setEnabled(page.isValid());
    download->setDefault(page.isValid());
    if (!page.isValid())
        download->setToolTip(QStringLiteral("The update feed gives no web address to download from."));
    // Opens the page, then closes the dialog as accepted; Later rejects it.
    connect(download, &QPushButton::clicked, dialog, [dialog, page] {
        QVWorkspace::sharedWorkspace().openURL(page);
        dialog->accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    content->addWidget(buttons);
    dialog->open();
}

// --- The application's side ----------------------------------------------

#ifndef CORVALA_UPDATE_FEED_URL
#define CORVALA_UPDATE_FEED_URL ""
#endif

// Empty unless the build defines CORVALA_UPDATE_FEED_URL; at run time an environment variable of
// the same name overrides it.
const char* const QVAutoUpdate::kFeedURL = CORVALA_UPDATE_FEED_URL;
const char* const QVAutoUpdate::kFeedEnvironmentVariable = "CORVALA_UPDATE_FEED_URL";
const char* const QVAutoUpdate::kNoFeedText = "This build has no update feed";

// A non-blank environment value wins; otherwise the built-in address, trimmed. An empty result
// means no feed.
QString QVAutoUpdate::feedURLString() {
    const QString other = qEnvironmentVariable(kFeedEnvironmentVariable).trimmed();
    return other.isEmpty() ? QString::fromUtf8(kFeedURL).trimmed() : other;
}

bool QVAutoUpdate::hasFeed() {
    return !feedURLString().isEmpty();
}

// Brings the stored feed address and the updater in line with the current feed address.
void QVAutoUpdate::setDefaults() {
    const QString feed = feedURLString();
    QVUserDefaults& d = QVUserDefaults::standardUserDefaults();
    // No feed: none stored either, so no address from an earlier build stays.
    if (feed.isEmpty())
        d.removeObjectForKey(kFeedURLKey);
    else
        d.setObject(kFeedURLKey, feed.toStdString());
    d.synchronize();
    QVUpdater::sharedUpdater().setFeedURL(QUrl(feed));
}

// The box is shown over the sender's top-level window. The feed address is set again before each
// check, so the updater uses the current environment value.
void QVAutoUpdate::checkForUpdate(QWidget* sender) {
    QWidget* over = sender ? sender->window() : nullptr;
    if (!hasFeed()) {
        // Said plainly, instead of a check that cannot answer and would
        // blame the network.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Software Update"),
                                    QString::fromUtf8(kNoFeedText) + QStringLiteral("."),
                                    QMessageBox::Ok, over);
        box->setObjectName(QStringLiteral("noUpdateFeed"));
        widenForTitle(box);
        box->setInformativeText(QStringLiteral(
            "Corvala cannot check for updates: it was built without the address of an update "
            "feed. Get new versions where you got this one (for example your system's package "
            "manager), or set the feed with CORVALA_UPDATE_FEED_URL."));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    QVUpdater& updater = QVUpdater::sharedUpdater();
    updater.setFeedURL(QUrl(feedURLString()));
    updater.checkForUpdates(over);
}

void QVAutoUpdate::setAutoCheckForUpdates(bool on) {
    // The switch cannot be turned on without a feed: off is stored instead.
    QVUpdater::sharedUpdater().setAutomaticallyChecksForUpdates(on && hasFeed());
}

bool QVAutoUpdate::autoCheckForUpdates() {
    // Reads as off without a feed, even when the stored switch is on.
    return hasFeed() && QVUpdater::sharedUpdater().automaticallyChecksForUpdates();
}

void QVAutoUpdate::setUpdateCheckInterval(double seconds) {
    // Stored as given; nextCheckDate bounds it when working out the due date.
    QVUpdater::sharedUpdater().setUpdateCheckInterval(seconds);
}

double QVAutoUpdate::updateCheckInterval() { return QVUpdater::sharedUpdater().updateCheckInterval(); }
