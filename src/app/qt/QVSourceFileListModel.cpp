/*
 * Backs the source list view: the vector holds the items in display order, and side maps keyed by
 * item pointer hold each item's cached icon and info text, its last error, whether it is still in
 * the current run, and what its conversion reported (pages without text, glyphs without Unicode,
 * page warnings). Conversion feedback arrives through setRunItems, endRunItem, the add methods and
 * setConversion; outcome() and the Info and ToolTip roles turn those maps into text. Rows dragged
 * inside the list travel as row numbers in a private MIME type and are rearranged by moveRowsTo,
 * while dropped local files are only announced through filesDropped. removeRowsAt erases a removed
 * item from every map, so no entry outlives its row.
 */
#include "QVSourceFileListModel.h"

#include "QVSourceItemText.h"

#include "app/QVSourceFileItem.h"
#include "platform/Files.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <set>

#include <sys/stat.h>

const char* const QVSourceFileListModel::kMovedRowsType = "MOVED_ROWS_TYPE";

namespace {
// The full MIME type built from the fixed prefix and kMovedRowsType; mimeTypes, mimeData,
// canDropMimeData and dropMimeData all call this, so the type written by a drag is the one a drop
// looks for.
QString mimeMovedRows() {
    return QStringLiteral("application/x-corvala-") +
           QLatin1String(QVSourceFileListModel::kMovedRowsType);
}
} // namespace

QVSourceFileListModel::QVSourceFileListModel(QObject* parent) : QAbstractListModel(parent) {}

int QVSourceFileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows, and a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVSourceFileListModel::Item QVSourceFileListModel::itemAt(int row) const {
    // Any row outside the list, such as the -1 of an invalid index, yields null, and data() and
    // the controller's callers test for that.
    if (row < 0 || row >= static_cast<int>(items_.size()))
        return nullptr;
    return items_[static_cast<size_t>(row)];
}

// Linear search by pointer identity; -1 means the item is not listed, which refreshItem and the
// controller check before building an index.
int QVSourceFileListModel::indexOfItem(const QVSourceFileItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

namespace {
// Size and modification time, or nothing for a file that is gone: a cheap
// look that tells when the texts read from the document are stale.
std::string fileStamp(const std::string& path) {
    // The stamp is size, then seconds and nanoseconds of the modification time, e.g.
    // "1500000:S.N"; it always contains ":", so the empty stamp of a file that cannot be stat'ed
    // never matches a real one.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}
} // namespace

// A const method that fills the mutable cache_: it reuses the entry while the file's stamp is
// unchanged, and otherwise rebuilds the icon and info texts and stores the new stamp. The returned
// reference lives in a std::map node, so it stays valid until the entry is overwritten or erased.
const QVSourceFileListModel::Cache& QVSourceFileListModel::cacheFor(const Item& item) const {
    const std::string stamp = fileStamp(item->sourcePath());
    auto it = cache_.find(item.get());
    if (it != cache_.end() && it->second.stamp == stamp)
        return it->second;
    if (it != cache_.end())
        item->rememberSourcePages(0); // changed or gone: count its pages again
    Cache fresh{QVSourceItemText::icon(*item), QVSourceItemText::info(*item), stamp};
    // Insert on first sight, overwrite otherwise, so each item has at most one entry.
    if (it == cache_.end())
        it = cache_.emplace(item.get(), fresh).first;
    else
        it->second = fresh;
    return it->second;
}

// An empty text removes the entry, so lastError returns an empty string both for a cleared error
// and for one never set.
void QVSourceFileListModel::setLastError(const QVSourceFileItem* item, std::string text) {
    if (text.empty())
        lastErrors_.erase(item);
    else
        lastErrors_[item] = std::move(text);
}

std::string QVSourceFileListModel::lastError(const QVSourceFileItem* item) const {
    auto it = lastErrors_.find(item);
    return it == lastErrors_.end() ? std::string() : it->second;
}

// Replaces the whole run set rather than adding to it, and clears the counts and warnings of these
// items' earlier conversions, then repaints every row so no row keeps showing an old outcome.
void QVSourceFileListModel::setRunItems(const std::vector<const QVSourceFileItem*>& items) {
    inRun_ = {items.begin(), items.end()};
    for (const QVSourceFileItem* item : items) {
        pagesWithoutText_.erase(item);
        pageWarnings_.erase(item);
        glyphsWithoutUnicode_.erase(item);
    }
    refreshAll();
}

// Called as each item ends; a null item ends the run for every item left in it.
void QVSourceFileListModel::endRunItem(const QVSourceFileItem* item) {
    if (item)
        inRun_.erase(item);
    else
        inRun_.clear();
}

bool QVSourceFileListModel::isInRun(const QVSourceFileItem* item) const {
    return inRun_.count(item) > 0;
}

void QVSourceFileListModel::addPageWithoutText(const QVSourceFileItem* item) {
    // operator[] creates a zero count on the first page, so the first call leaves 1.
    ++pagesWithoutText_[item];
}

void QVSourceFileListModel::addPageWarning(const QVSourceFileItem* item, std::string message) {
    pageWarnings_[item].push_back(std::move(message));
}

size_t QVSourceFileListModel::pagesWithoutText(const QVSourceFileItem* item) const {
    auto it = pagesWithoutText_.find(item);
    return it == pagesWithoutText_.end() ? 0 : it->second;
}

void QVSourceFileListModel::addGlyphsWithoutUnicode(const QVSourceFileItem* item, size_t count) {
    glyphsWithoutUnicode_[item] += count;
}

size_t QVSourceFileListModel::glyphsWithoutUnicode(const QVSourceFileItem* item) const {
    auto it = glyphsWithoutUnicode_.find(item);
    return it == glyphsWithoutUnicode_.end() ? 0 : it->second;
}

// A failure text takes precedence; after that, a success with something to report gets one line
// per kind of loss. Example: 2 blank pages, no glyphs, 7 warnings gives "Success — 2 pages had no
// text (scanned images?)", five warning lines, then "and 2 more".
QString QVSourceFileListModel::outcome(const QVSourceFileItem& item) const {
    // Until its conversion ends an item has no outcome: its output is not
    // there yet, which is no failure.
    if (isInRun(&item))
        return {};
    const QString why = QVSourceItemText::failure(item, lastError(&item));
    if (!why.isEmpty())
        return why;
    const size_t blank = pagesWithoutText(&item), glyphs = glyphsWithoutUnicode(&item);
    const auto warnings = pageWarnings_.find(&item);
    const size_t told = warnings == pageWarnings_.end() ? 0 : warnings->second.size();
    // Nothing lost, or a finished item that is not a success, leaves no outcome beyond the status
    // text.
    if ((blank == 0 && glyphs == 0 && told == 0) || !QVSourceItemText::isSuccess(item))
        return {};
    QStringList parts;
    if (blank > 0)
        parts << (blank == 1 ? QStringLiteral("1 page had no text (scanned image?)")
                             : QStringLiteral("%1 pages had no text (scanned images?)").arg(blank));
    if (glyphs > 0)
        parts << (glyphs == 1
                      ? QStringLiteral("1 glyph had no Unicode mapping; its text is left out")
                      : QStringLiteral("%1 glyphs had no Unicode mapping; their text is left out")
                            .arg(glyphs));
    QStringList lines;
    if (!parts.isEmpty())
        lines << QStringLiteral("Success — ") + parts.join(QStringLiteral("; "));
    // A few lines say what else was lost; a document losing it on every page
    // would fill the screen.
    constexpr size_t kLinesShown = 5;
    // The bound on told also keeps warnings from being dereferenced when the item has no entry,
    // since told is 0 then.
    for (size_t i = 0; i < told && i < kLinesShown; ++i) {
        const QString line = QString::fromStdString(warnings->second[i]);
        // When there were no blank pages or glyphs, the first warning line carries the "Success —
        // " prefix instead.
        lines << (lines.isEmpty() ? QStringLiteral("Success — ") + line : line);
    }
    if (told > kLinesShown)
        lines << QStringLiteral("and %1 more").arg(told - kLinesShown);
    return lines.join(QLatin1Char('\n'));
}

QVariant QVSourceFileListModel::data(const QModelIndex& index, int role) const {
    // An index with no item (invalid or past the end) answers every role with an empty QVariant.
    const Item item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return QString::fromStdString(platform::lastPathComponent(item->sourcePath()));
    case Qt::ToolTipRole: {
        // The path, and for a finished file why it failed or what it lacked.
        const QString why = outcome(*item);
        const QString path = QString::fromStdString(item->sourcePath());
        return why.isEmpty() ? path : path + QStringLiteral("\n") + why;
    }
    case InfoRole: {
        // A success with pages that had no text says so on its row too.
        const size_t blank = pagesWithoutText(item.get());
        const size_t glyphs = glyphsWithoutUnicode(item.get());
        // Only a finished success with blank pages or unmapped glyphs gets text added; rows still
        // in the run and failed rows show the cached info alone.
        if ((blank == 0 && glyphs == 0) || isInRun(item.get()) ||
            !QVSourceItemText::isSuccess(*item))
            return cacheFor(item).info;
        QString info = cacheFor(item).info;
        // Example: the cached "12 Pages, 1.5 MB" with 2 blank pages and 3 glyphs becomes "12
        // Pages, 1.5 MB — no text on 2 pages — 3 glyphs without Unicode".
        if (blank > 0)
            info +=
                QStringLiteral(" — no text on %1 %2").arg(blank).arg(blank == 1 ? "page" : "pages");
        if (glyphs > 0)
            info += QStringLiteral(" — %1 %2 without Unicode")
                        .arg(glyphs)
                        .arg(glyphs == 1 ? "glyph" : "glyphs");
        return info;
    }
    case StatusRole:
        return QVSourceItemText::status(*item);
    case SourceIconRole:
        return cacheFor(item).icon;
    case OutputIconRole:
        // An item with no output icon yet shows the fallback icon name.
        return QString::fromStdString(item->outputFileIcon().value_or("icon_unknown"));
    case OutputEnabledRole:
        return item->outputFileIconEnable();
    case StatusIconRole: {
        // The icon is chosen from the end of the status text, so status texts must keep these
        // endings for the icons to match.
        const QString status = QVSourceItemText::status(*item);
        if (status.endsWith(QLatin1String("Success!")))
            return QStringLiteral("status_success");
        if (status.endsWith(QLatin1String("Failed!")))
            return QStringLiteral("status_failure");
        return QStringLiteral("POI_History");
    }
    case ProgressRole:
        // Only the converting row reports progress; every other row reads 0.
        return item.get() == converting_ ? progress_ : 0.0;
    case ConvertingRole:
        return item.get() == converting_;
    default:
        return {};
    }
}

Qt::ItemFlags QVSourceFileListModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty space and the gaps between rows; accepting drops
    // there is what lets a drop land before a row or at the end.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Rows are not drop targets: a drop lands between rows.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions QVSourceFileListModel::supportedDropActions() const {
    // Dropping accepts copies (files from other applications) and moves (rows dragged inside the
    // list), while a drag out of the list is offered only as a move.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions QVSourceFileListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

QStringList QVSourceFileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), mimeMovedRows()};
}

// The row numbers are sorted and deduplicated, then written as a qint32 count followed by each
// row. Example: indexes for rows 4, 1, 4 write 2, 1, 4.
QMimeData* QVSourceFileListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<qint32>(rows.size());
    for (int r : rows)
        out << static_cast<qint32>(r);
    auto* mime = new QMimeData;
    mime->setData(mimeMovedRows(), bytes);
    // Other applications get the files themselves.
    QList<QUrl> urls;
    for (int r : rows)
        urls << QUrl::fromLocalFile(
            QString::fromStdString(items_[static_cast<size_t>(r)]->sourcePath()));
    mime->setUrls(urls);
    return mime;
}

bool QVSourceFileListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                            const QModelIndex& parent) const {
    if (!data)
        return false;
    // A drop onto a row (rather than between rows) is refused.
    if (parent.isValid() && row < 0)
        return false;
    return data->hasFormat(mimeMovedRows()) || data->hasUrls();
}

bool QVSourceFileListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                         int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Row -1 with no parent is a drop on the empty space below the rows, which appends.
    const int dropRow = row < 0 ? rowCount() : row;
    if (data->hasFormat(mimeMovedRows())) {
        QDataStream in(data->data(mimeMovedRows()));
        qint32 n = 0;
        in >> n;
        std::vector<int> rows;
        // Reading stops at the end of the data even if the count promises more rows; moveRowsTo
        // later discards any row number outside the list.
        for (qint32 i = 0; i < n && !in.atEnd(); ++i) {
            qint32 r = -1;
            in >> r;
            rows.push_back(r);
        }
        const std::vector<int> now = moveRowsTo(rows, dropRow);
        emit rowsMoved(QList<int>(now.begin(), now.end()));
        // The rows are in place already: the view must not remove the
        // originals as it would after a move to another model.
        return false;
    }
    // Only local files are taken; other URLs are ignored, and the drop still counts as accepted.
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        emit filesDropped(paths, dropRow);
    return true;
}

void QVSourceFileListModel::insertItems(int row, const std::vector<Item>& items) {
    if (items.empty())
        return;
    // The row is clamped first, so e.g. row 99 on a 3-row list appends at 3, and row -1 inserts at
    // 0.
    row = std::clamp(row, 0, rowCount());
    // One insert notification covers the whole block, from row to row plus count minus one.
    beginInsertRows({}, row, row + static_cast<int>(items.size()) - 1);
    items_.insert(items_.begin() + row, items.begin(), items.end());
    endInsertRows();
}

// Each row is removed with its own notification, and a row past the end is skipped rather than
// failing. Every map entry for the item is erased with it, and a removed converting item clears
// converting_, so no row later shows its progress.
void QVSourceFileListModel::removeRowsAt(std::vector<size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, so the rows still to remove keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it >= items_.size())
            continue;
        const int r = static_cast<int>(*it);
        beginRemoveRows({}, r, r);
        cache_.erase(items_[*it].get());
        lastErrors_.erase(items_[*it].get());
        inRun_.erase(items_[*it].get());
        pagesWithoutText_.erase(items_[*it].get());
        pageWarnings_.erase(items_[*it].get());
        glyphsWithoutUnicode_.erase(items_[*it].get());
        if (items_[*it].get() == converting_)
            converting_ = nullptr;
        items_.erase(items_.begin() + r);
        endRemoveRows();
    }
}

// Example: rows {1,3} and dropRow 4 over A B C D E: moved is B D, above is 2, rest is A C E, at is
// 2, the list becomes A C B D E and the result is {2,3}, with both moved rows still just before E.
std::vector<int> QVSourceFileListModel::moveRowsTo(std::vector<int> rows, int dropRow) {
    std::set<int> unique;
    // Invalid and repeated rows are dropped; std::set also sorts them, so the moved block keeps
    // the list's top-to-bottom order.
    for (int r : rows)
        if (r >= 0 && r < rowCount())
            unique.insert(r);
    if (unique.empty())
        return {};
    dropRow = std::clamp(dropRow, 0, rowCount());
    std::vector<Item> moved;
    std::vector<Item> rest;
    int above = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (unique.count(r)) {
            moved.push_back(items_[static_cast<size_t>(r)]);
            if (r < dropRow)
                ++above;
        } else {
            rest.push_back(items_[static_cast<size_t>(r)]);
        }
    }
    // Subtracting the moved rows that stood above the gap turns the gap, counted before the move,
    // into an index into rest.
    const int at = dropRow - above;
    // A reset rather than move notifications: the view loses its selection here, and the rowsMoved
    // signal sent by dropMimeData lets the controller select the moved rows again.
    beginResetModel();
    rest.insert(rest.begin() + at, moved.begin(), moved.end());
    items_ = std::move(rest);
    endResetModel();
    std::vector<int> now;
    for (int i = 0; i < static_cast<int>(moved.size()); ++i)
        now.push_back(at + i);
    return now;
}

// When the converting item changes, the previous row is repainted too so its bar disappears; a
// null item sets progress to 0 and repaints only the old row.
void QVSourceFileListModel::setConversion(const QVSourceFileItem* item, double progress) {
    const QVSourceFileItem* before = converting_;
    converting_ = item;
    progress_ = item ? progress : 0;
    if (before && before != item)
        refreshItem(before);
    if (item)
        refreshItem(item);
}

// Only signals that the row changed; its cached icon and info are rebuilt on the repaint only if
// the file's stamp differs.
void QVSourceFileListModel::refreshItem(const QVSourceFileItem* item) {
    const int row = indexOfItem(item);
    if (row < 0)
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

void QVSourceFileListModel::refreshAll() {
    // The cached icon and page count stay: neither changes while listed, and
    // reading them again opens every document on the GUI thread.
    if (!items_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}
