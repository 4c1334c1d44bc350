#pragma once
#include "Field.h"
#include "FilterExpression.h"
#include "Provider.h"
#include "RowLayout.h"
#include "RowOrder.h"
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Command;
class Transaction;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

struct IndexDef {
    QString name;
    QString fields; // "DESCRICAO" or "A;B"
    IndexOptions options;
};

// The in-memory copy of one table or query: rows, a current row, a state, a filter, an
// order, and a log of pending inserts, changes and deletes that applyUpdates writes in
// one database transaction. It knows nothing of widgets; controls listen to its signals.
//
// When the database refuses a write, the cache undoes the change in memory and reads the
// touched rows again, so it never shows what is not stored; if even that read fails the
// cache closes. Several lists over one cache with their own filter and order: CacheView.
// Several caches and extra statements in one transaction: Transaction (or
// applyUpdatesTogether with `extra`).
class TableCache : public QObject {
    Q_OBJECT
public:
    explicit TableCache(const QString &name, QObject *parent = nullptr);
    ~TableCache() override;

    void setCommand(Command *command) { m_command = command; }
    Command *command() const { return m_command; }
    void setProvider(Provider *provider) { m_provider = provider; }
    Provider *provider() const { return m_provider; }

    // Display attributes that the fields get whenever the cache is opened.
    void setColumnFormat(const QString &column, DisplayFormat format);
    void setColumnMask(const QString &column, const QString &mask);

    // ---- opening ----
    void open();    // does nothing when already open
    void close();
    void refresh(); // loads the rows again, keeping the current row by key when it can
    // Runs `work` (say, leaving an edit and reading the row again) and tells the changes
    // of state and of the current row it made once, at its end: the controls show where
    // the work ends, not each step on the way.
    void tellOnceAfter(const std::function<void()> &work);
    // Opens, or refreshes an open cache that is browsing: rows other workstations wrote
    // meanwhile come in. A cache with an edit in progress is left alone.
    void openFresh();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    // ---- reading by pages ----
    // While set, loading reads only the first `pageSize` rows of the table in the order
    // of (textColumn, keyColumn), along the index over both, and fetchMore the page after
    // the last row read (keyset paging): a list over a large table costs the rows shown.
    // Whatever needs every row (a filter, firstMatchingFilter, last, a locate that
    // misses) reads the rest first. Switched off, the next open or refresh reads the rest.
    void setPages(const QString &textColumn, const QString &keyColumn, int pageSize = 200);
    void clearPages() { m_paged = false; }
    bool paged() const { return m_paged; }
    bool canFetchMore() const { return isActive() && !m_allRead; }
    void fetchMore(); // the next page, placed in the current order and filter
    void fetchAll();

    // ---- fields ----
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields[size_t(index)].get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws DataError when absent
    QStringList fieldNames() const { return m_names; }

    // ---- cursor over the visible rows ----
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty() && m_state != DataSetState::Insert; }
    int recNo() const { return m_cursor; } // 0-based position among visible rows, -1 when none
    void setRecNo(int position);

    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {})
    {
        return locate(field, QVariantList{value}, options);
    }

    // ---- filter ----
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // The first of these filter expressions that some stored row passes, all tried in
    // one pass over the rows (a search that stops at the first step finding anything);
    // -1 when none does. The visible rows, the filter and the cursor stay as they are.
    int firstMatchingFilter(const QStringList &expressions);

    // ---- order ----
    QList<IndexDef> indexDefs() const { return m_indexDefs; }
    void addIndexDef(const IndexDef &def) { m_indexDefs.append(def); }
    void setIndexName(const QString &name); // "" for database order
    QString indexName() const { return m_indexName; }

    // ---- editing ----
    void insert();
    void append() { insert(); }
    void edit();
    void post();   // throws DataError when a required column is empty
    void cancel();
    void remove(); // deletes the current row
    bool modified() const { return m_modified; }

    QVariant fieldValue(int column) const;
    void setFieldValue(int column, const QVariant &value);

    // ---- writing ----
    int changeCount() const { return int(m_log.size()); }
    // Writes the log in one transaction. The first refused change rolls everything
    // back, reloads the rows from the database and throws DataError with its message.
    int applyUpdates(int maxErrors = 0);
    // Writes the logs of several caches on one connection in one transaction.
    static void applyUpdatesTogether(const std::vector<TableCache *> &caches);
    // The same, with extra statements run in the same transaction after the caches'
    // changes (for example a counter moved by SQL). Inside an open Transaction of the
    // same connection it joins that transaction.
    static void applyUpdatesTogether(const std::vector<TableCache *> &caches,
                                     const std::function<void(Transaction &)> &extra);
    // Writes this cache's log inside `t` (see Transaction::apply). The log is kept until
    // the outermost transaction ends: cleared on commit, undone on rollback; post nothing
    // more to the cache in between.
    void applyIn(Transaction &t);

    // ---- reading one row again ----
    // Reads the row with these key values (in key column order) from the table: the
    // cached copy is replaced, added when new, dropped when the row is gone. Answers
    // whether the row exists. Needs a table command and a key; not while editing.
    bool reloadRow(const QVariantList &keyValues);
    bool reloadCurrentRow(); // the current row; false when there is none
    QStringList keyFieldNames() const;

    // For a bound control that cannot write its typed text while the row is posted:
    // called from an updatingRecord handler, the post then throws `refusal`.
    void refuseUpdate(const class DataError &refusal);

    // ---- reading visible rows directly (grids, reports) ----
    QVariant valueAt(int position, int column) const;
    QString displayTextAt(int position, int column) const;

    // ---- measuring ----
    size_t memoryBytes() const;
    size_t rawValueBytes() const;

    // For the provider: the pending changes in the order they happened.
    struct Change {
        enum Kind { Insert, Update, Delete } kind;
        uint32_t slot;      // row slot (Insert, Update)
        RowPtr original;    // values as loaded (Update, Delete)
    };
    const std::vector<Change> &changes() const { return m_log; }
    const RowLayout &layout() const { return m_layout; }
    const uint8_t *slotRow(uint32_t slot) const { return m_rows[slot].get(); }
    // The row store: slots 0..slotCount()-1, a removed row's slot holds null.
    uint32_t slotCount() const { return uint32_t(m_rows.size()); }

signals:
    void stateChanged();
    void currentChanged();            // the cursor moved, or the current row's values changed
    void fieldChanged(int column);    // a value of the row being edited changed
    void rowsChanged();               // rows loaded, filtered, sorted, inserted or deleted
    void rowsAppended(int first, int last); // a page read, its rows after the visible ones
    // The row being edited is about to be posted or left: bound controls holding typed
    // text write it into the row now (a slot may throw DataError to stop the post).
    void updatingRecord();
    // The stored rows changed (loaded, posted, deleted, undone or reread), not only what
    // is visible: views over the cache rebuild on this.
    void storeChanged();

private:
    void load();
    bool readsByPages() const;
    void readPage(bool rest = false); // the page after the last row read (or all the rest), into the store only
    void rememberPageEnd(const std::vector<QVariant> &values);
    void holdKey(const uint8_t *row);
    void placeAppended(uint32_t firstSlot);
    void buildFields(const class QSqlRecord &record);
    void rebuildVisible(bool keepCurrent);
    void placeSlot(uint32_t slot);
    bool passesFilter(const uint8_t *row) const;
    bool lessThan(uint32_t a, uint32_t b) const;
    void sortVisible();
    void forgetOrder() { m_orderedValid = false; }
    void compileFilter();
    void emitUpdating();
    void leaveEditing();
    void finishApply(bool committed, const std::vector<uint32_t> &slots,
                     const std::vector<Provider::StoredValue> &stored);
    void undoLog(std::vector<uint32_t> &touched);
    QVariantList keyValuesOf(const uint8_t *row) const;
    void setState(DataSetState s);
    void checkActive() const;
    void checkBrowse(const char *operation) const;
    int currentSlot() const { return m_cursor >= 0 ? int(m_visible[size_t(m_cursor)]) : -1; }
    void moveCursor(int position);
    void tellState();   // stateChanged, or held for the end of tellOnceAfter
    void tellCurrent(); // currentChanged, likewise
    void recoverAfterFailedApply(std::vector<uint32_t> touched = {});
    QVariantList keyValuesOfCurrent() const;

    Command *m_command = nullptr;
    Provider *m_provider = nullptr;

    std::vector<std::unique_ptr<Field>> m_fields;
    QStringList m_names;
    RowLayout m_layout;
    std::map<QString, DisplayFormat> m_formats;
    std::map<QString, QString> m_masks;

    std::vector<RowPtr> m_rows;       // slots; a deleted row leaves a null slot
    std::vector<uint32_t> m_visible;  // slots of the visible rows, in the current order
    // Every stored row's slot in m_order, kept between filter changes so that a new
    // filter only picks rows from it instead of sorting again (a search box filters on
    // every keystroke). Valid while m_orderedValid; may hold slots of removed rows.
    std::vector<uint32_t> m_ordered;
    bool m_orderedValid = false;
    int m_cursor = -1;
    int m_newsHolds = 0;           // tellOnceAfter calls running
    bool m_stateNewsHeld = false, m_currentNewsHeld = false;
    bool m_eof = true, m_bof = true;

    DataSetState m_state = DataSetState::Inactive;
    std::vector<QVariant> m_edit;     // the row being edited or inserted
    int m_editPosition = -1;
    bool m_modified = false;

    QString m_filterText;
    bool m_filtered = false;
    FilterExpression::Predicate m_predicate;

    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    RowOrder m_order;
    std::unique_ptr<class DataError> m_refusal;
    bool m_applyPending = false;

    std::vector<Change> m_log;

    // Reading by pages: the order columns, whether loading reads the first page only,
    // whether every row has been read, the last row read, and the keys held (a row that
    // moved in the order by an edit is read again by a later page and must not double).
    QString m_pageText, m_pageKey;
    bool m_paged = false;
    int m_pageSize = 200;
    bool m_allRead = true;
    QVariant m_lastText, m_lastKey;
    QSet<qlonglong> m_heldKeys;
};
