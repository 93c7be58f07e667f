#pragma once
// The source list as a Qt model: one row per item, in display order. The
// vector is the list itself (the queue manager's run starts from a copy of
// it). Per-item texts that need the document opened (icon, page count) are
// read once when the item is listed, so painting never opens a PDF.

#include <QAbstractListModel>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QVSourceFileItem;

class QVSourceFileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Item = std::shared_ptr<QVSourceFileItem>;

    enum Role {
        TitleRole = Qt::UserRole + 1, ///< the file name
        InfoRole,                     ///< "12 Pages, 1.5 MB"
        StatusRole,                   ///< "All Pages, XLSX, Success!"
        SourceIconRole,               ///< "icon_pdf" / "icon_pdf_pw"
        OutputIconRole,               ///< "icon_xlsx" ...
        OutputEnabledRole,            ///< an output file exists
        StatusIconRole,               ///< "POI_History", "status_success", "status_failure"
        ProgressRole,                 ///< 0..100 while converting
        ConvertingRole,               ///< the row's item is the one converting
    };

    /// The drag type of rows moved inside the list.
    static const char* const kMovedRowsType; // "MOVED_ROWS_TYPE"

    explicit QVSourceFileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    const std::vector<Item>& items() const { return items_; }
    Item itemAt(int row) const;
    int indexOfItem(const QVSourceFileItem* item) const;

    /// Inserts the items as one block at `row` (clamped to the list).
    void insertItems(int row, const std::vector<Item>& items);
    /// Removes the rows (any order, repeats ignored).
    void removeRowsAt(std::vector<size_t> rows);
    /// Moves the rows, in their order, as one block to the gap before
    /// `dropRow` (counted before the move); the gap is kept, so the rows
    /// moved from above it reduce the insertion index. Returns the new rows.
    std::vector<int> moveRowsTo(std::vector<int> rows, int dropRow);

    /// Progress of the converting row; a null item returns every row to idle.
    void setConversion(const QVSourceFileItem* item, double progress);
    /// Re-reads an item's texts (after its password or output changed).
    void refreshItem(const QVSourceFileItem* item);
    void refreshAll();
    /// The last error caught while the item converted (shown with its failure).
    void setLastError(const QVSourceFileItem* item, std::string text);
    std::string lastError(const QVSourceFileItem* item) const;

    /// The items of the run under way that have not ended yet (waiting or
    /// converting): no outcome is told for them. Also forgets the pages
    /// without text of their earlier conversions.
    void setRunItems(const std::vector<const QVSourceFileItem*>& items);
    /// The item's conversion ended; an empty item ends the whole run.
    void endRunItem(const QVSourceFileItem* item);
    bool isInRun(const QVSourceFileItem* item) const;
    /// A page of the item's conversion had no text (a scanned image, likely).
    void addPageWithoutText(const QVSourceFileItem* item);
    size_t pagesWithoutText(const QVSourceFileItem* item) const;
    /// Something a page of the item's conversion left out ("page 1: a 20000
    /// × 20000 image is left out: too large"), told with its outcome.
    void addPageWarning(const QVSourceFileItem* item, std::string message);
    /// Glyphs of the item's conversion that had no Unicode mapping: their
    /// text is left out.
    void addGlyphsWithoutUnicode(const QVSourceFileItem* item, size_t count);
    size_t glyphsWithoutUnicode(const QVSourceFileItem* item) const;
    /// What the item's last conversion came to beyond its status text: why
    /// it failed, or a success with pages that had no text, glyphs whose
    /// text was left out, or that left something else out (one line each);
    /// empty for an item that waits or converts, that is Ready, or a plain
    /// success.
    QString outcome(const QVSourceFileItem& item) const;

signals:
    /// Files dropped between rows, for the check before they are listed.
    void filesDropped(const QStringList& paths, int row);
    /// Rows dragged inside the list now stand at these rows.
    void rowsMoved(const QList<int>& rows);

private:
    struct Cache {
        QString icon;
        QString info;
        std::string stamp; ///< the file's size and time when read
    };
    const Cache& cacheFor(const Item& item) const;

    std::vector<Item> items_;
    mutable std::map<const QVSourceFileItem*, Cache> cache_;
    std::map<const QVSourceFileItem*, std::string> lastErrors_;
    std::set<const QVSourceFileItem*> inRun_;
    std::map<const QVSourceFileItem*, size_t> pagesWithoutText_;
    std::map<const QVSourceFileItem*, std::vector<std::string>> pageWarnings_;
    std::map<const QVSourceFileItem*, size_t> glyphsWithoutUnicode_;
    const QVSourceFileItem* converting_ = nullptr;
    double progress_ = 0;
};
