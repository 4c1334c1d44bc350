/*
 * Holds the rows of a command's result in memory as packed RowLayout blocks, one per slot, with a
 * cursor for browsing, editing, filtering and ordering. m_rows holds every slot, and a freed slot
 * is a deleted row. m_ordered holds every live slot in index order while m_orderedValid is set,
 * and m_visible is the filtered pick the cursor moves over. post() stores m_edit into a slot and
 * logs the change with the row as first read. Writing hands that log to the Provider inside a
 * Transaction, and finishApply then clears it or undoes it and rereads.
 */
#include "TableCache.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "KeyedPages.h"
#include "NativeRead.h"
#include "Provider.h"
#include "SchemaInfo.h"
#include "Transaction.h"
#include <optional>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QPointer>
#include <algorithm>
#include <malloc.h>

namespace {

// Maps the driver's value type to a column type. UInt goes to LargeInt because it can exceed 32
// bits, and any type not listed becomes String.
FieldType typeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: return FieldType::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::UInt: return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// Under Qt 6 a QVariant holding an invalid QDate is not null; for a column it is no value.
bool isInvalidDateOrTime(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

// Brings a value to the column's type; an empty text is no value.
QVariant coerce(const Field &f, const QVariant &v)
{
    // A missing value, a null, or an invalid date or time becomes the column type's null.
    if (!v.isValid() || v.isNull() || isInvalidDateOrTime(v))
        return nullOf(f.dataType());
    switch (f.dataType()) {
    case FieldType::String: {
        if (v.metaType().id() != QMetaType::QString && v.metaType().id() != QMetaType::QByteArray
            && v.metaType().id() != QMetaType::QChar && !v.canConvert<QString>())
            throw DataError(QStringLiteral("Valor inválido para o campo %1.").arg(f.fieldName()));
        const QString s = v.toString();
        // An empty text is stored as null, so "" and NULL read back the same way.
        if (s.isEmpty())
            return nullOf(FieldType::String);
        // The width is counted in QString characters: for a column of size 10, an 11-character
        // text throws.
        if (f.size() > 0 && s.size() > f.size())
            throw DataError(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(f.fieldName()).arg(f.size()));
        return s;
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // A number or date typed as text goes through the field's parse.
        if (v.metaType().id() == QMetaType::QString)
            return f.parse(v.toString());
        switch (f.dataType()) {
        case FieldType::Integer: return v.toInt();
        case FieldType::LargeInt: return v.toLongLong();
        case FieldType::Float: return v.toDouble();
        case FieldType::Date: return v.toDate().isValid() ? QVariant(v.toDate()) : nullOf(FieldType::Date);
        case FieldType::Time: return v.toTime().isValid() ? QVariant(v.toTime()) : nullOf(FieldType::Time);
        default: return v.toDateTime().isValid() ? QVariant(v.toDateTime()) : nullOf(FieldType::DateTime);
        }
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

// The object name appears in every error message this class throws.
TableCache::TableCache(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

TableCache::~TableCache() = default;

void TableCache::setColumnFormat(const QString &column, DisplayFormat format)
{
    // Kept by upper-case name so that buildFields gives the format to field objects made later.
    m_formats[column.toUpper()] = format;
    if (Field *f = findField(column))
        f->setDisplayFormat(format);
}

void TableCache::setColumnMask(const QString &column, const QString &mask)
{
    m_masks[column.toUpper()] = mask;
    if (Field *f = findField(column))
        f->setEditMask(mask);
}

// ---------------------------------------------------------------- opening

void TableCache::open()
{
    // Already open: everything not yet read is fetched now, unless the cache is set to read by
    // pages.
    if (isActive()) {
        // Left partly read by a list that read it by pages: whoever opens it now sees all.
        if (!paged())
            fetchAll();
        return;
    }
    if (!m_command)
        throw DataError(QStringLiteral("%1 não tem comando de leitura.").arg(objectName()));
    load();
    // A filter set or switched on while the cache was closed applies from now on.
    compileFilter();
    // The state is set before rebuildVisible, which puts the cursor on the first visible row.
    m_state = DataSetState::Browse;
    emit storeChanged();
    rebuildVisible(false);
    tellState();
}

bool TableCache::readsByPages() const
{
    // A filter needs every row; so does a query that is not a table.
    return paged() && !(m_filtered && !m_filterText.trimmed().isEmpty()) && !m_command->tableName().isEmpty();
}

// The statement of one page (every row left when `size` is 0): the first one, or the one
// after the last row read.
static Query pageQuery(Command *command, const QString &text, const QString &key, int size, bool first,
                       const QVariant &lastText, const QVariant &lastKey)
{
    // The key after the text makes the order total, so a page can begin just after the last row of
    // the one before. Example: a page size of 200 adds ROWS 200. With the last text null,
    // KeyedPages::after is asked for its null form and no texto parameter is bound.
    QString order = QStringLiteral("ORDER BY %1, %2").arg(text, key);
    if (size > 0)
        order += QStringLiteral(" ROWS %1").arg(size);
    Query q(command->connection(),
            {command->sql(), first ? QString() : QStringLiteral("WHERE ") + KeyedPages::after(text, key, lastText.isNull()),
             order});
    if (!first) {
        q.setParam(QStringLiteral("chave"), lastKey);
        if (!lastText.isNull())
            q.setParam(QStringLiteral("texto"), lastText);
    }
    return q;
}

void TableCache::load()
{
    const bool byPages = readsByPages();
    // A complete read through NativeRead: all rows in one call, so m_allRead is always set on this
    // path.
    if (!byPages && m_command->readsNatively()) {
        QSqlRecord rec;
        std::vector<std::vector<QVariant>> rows = NativeRead::rows(m_command->connection(), m_command->sql(),
                                                                   m_command->boundValues(), 0, &rec);
        buildFields(rec);
        m_rows.clear();
        // A load drops the held keys, the order and the change log, so unsaved changes are lost.
        m_heldKeys.clear();
        forgetOrder();
        m_log.clear();
        for (const auto &values : rows)
            m_rows.push_back(m_layout.encode(values));
        m_allRead = true;
        m_rows.shrink_to_fit();
        return;
    }
    std::optional<Query> firstPage;
    if (byPages)
        firstPage.emplace(pageQuery(m_command, m_pageText, m_pageKey, m_pageSize, true, {}, {}));
    QSqlQuery q = firstPage ? firstPage->execute() : m_command->execute();
    const QSqlRecord rec = q.record();
    buildFields(rec);

    // Cleared after buildFields, so the field objects and layout are rebuilt before any row is
    // encoded.
    m_rows.clear();
    m_heldKeys.clear();
    forgetOrder();
    m_log.clear();
    const int n = fieldCount();
    std::vector<QVariant> values(static_cast<size_t>(n));
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            values[size_t(c)] = q.value(c);
        m_rows.push_back(m_layout.encode(values));
        // Keys are only held while reading by pages, so later pages can skip rows already in the
        // cache.
        if (byPages)
            holdKey(m_rows.back().get());
    }
    // next() answers false for the end of the rows and for a failed fetch alike.
    if (q.lastError().isValid()) {
        // Partly read rows are dropped so no half table stays behind. The fields keep the new
        // columns.
        m_rows.clear();
        throw m_command->connection()->failure(q.lastError());
    }
    // A short page means the end. With a page size of 200, 150 rows mark everything read, while
    // exactly 200 asks for another page, which may come back empty.
    m_allRead = !byPages || int(m_rows.size()) < m_pageSize;
    if (!m_rows.empty() && byPages)
        rememberPageEnd(values);
    if (m_allRead)
        m_rows.shrink_to_fit();
}

void TableCache::setPages(const QString &textColumn, const QString &keyColumn, int pageSize)
{
    m_pageText = textColumn.toUpper();
    m_pageKey = keyColumn.toUpper();
    // A page size of 0 or less becomes 1. The setting takes effect at the next load.
    m_pageSize = std::max(pageSize, 1);
    m_paged = true;
}

void TableCache::rememberPageEnd(const std::vector<QVariant> &values)
{
    // fieldByName throws if the page columns are not in the query's result.
    m_lastText = values[size_t(fieldByName(m_pageText)->index())];
    m_lastKey = values[size_t(fieldByName(m_pageKey)->index())];
}

void TableCache::holdKey(const uint8_t *row)
{
    // The key is held as an integer; nothing is held when the page key is not a column.
    if (const Field *key = findField(m_pageKey); key && row)
        m_heldKeys.insert(m_layout.value(row, key->index()).toLongLong());
}

void TableCache::readPage(bool rest)
{
    // With rest set, the size passed is 0, so the statement has no ROWS clause and reads to the
    // end.
    Query page = pageQuery(m_command, m_pageText, m_pageKey, rest ? 0 : m_pageSize, false, m_lastText, m_lastKey);
    QSqlQuery q = page.execute();
    const int n = fieldCount();
    const int key = fieldByName(m_pageKey)->index();
    std::vector<QVariant> values(static_cast<size_t>(n));
    int read = 0;
    while (q.next()) {
        // read counts every row fetched, skipped ones included. With 200 fetched and 3 already
        // held, 197 are stored, but the page still counts as full and another one follows.
        ++read;
        for (int c = 0; c < n; ++c)
            values[size_t(c)] = q.value(c);
        // A row edited here may have moved past the rows read: it is held already.
        if (m_heldKeys.contains(values[size_t(key)].toLongLong()))
            continue;
        m_rows.push_back(m_layout.encode(values));
        holdKey(m_rows.back().get());
    }
    if (q.lastError().isValid())
        throw m_command->connection()->failure(q.lastError());
    // values is the last row fetched, even if it was skipped, so the next page starts after it.
    if (read > 0)
        rememberPageEnd(values);
    m_allRead = rest || read < m_pageSize;
}

void TableCache::fetchMore()
{
    // Does nothing while a row is being edited: post finds the edited row by its cursor position,
    // which placing new rows could shift.
    if (!canFetchMore() || m_state != DataSetState::Browse)
        return;
    const auto first = uint32_t(m_rows.size());
    readPage();
    placeAppended(first);
}

void TableCache::fetchAll()
{
    if (!canFetchMore())
        return;
    const auto first = uint32_t(m_rows.size());
    readPage(true); // in one statement, along the index: the rows come in order
    placeAppended(first);
}

// Rows just read, placed where the filter and the order want them. Read in the order of
// the index, they nearly always go after the rows shown: the list then only grows.
void TableCache::placeAppended(uint32_t firstSlot)
{
    const int current = currentSlot();
    const int oldCount = recordCount();
    bool atEnd = true;
    auto place = [&](std::vector<uint32_t> &list, uint32_t slot) {
        // Appends when the slot does not sort before the current last entry. Otherwise it does a
        // binary insert and reports false, which means the list did more than grow.
        if (list.empty() || !lessThan(slot, list.back())) {
            list.push_back(slot);
            return true;
        }
        list.insert(std::lower_bound(list.begin(), list.end(), slot,
                                     [&](uint32_t a, uint32_t b) { return lessThan(a, b); }),
                    slot);
        return false;
    };
    for (uint32_t slot = firstSlot; slot < m_rows.size(); ++slot) {
        const uint8_t *row = m_rows[slot].get();
        if (!row)
            continue;
        // Without an order, rows join in slot order and always go at the end.
        if (m_order.isEmpty()) {
            if (passesFilter(row))
                m_visible.push_back(slot);
            continue;
        }
        if (!m_orderedValid) {
            // No valid sorted list to insert into: rebuildVisible below sorts all rows together.
            atEnd = false; // sorted below with everything else
            continue;
        }
        // m_ordered takes every row, including rows the filter hides.
        place(m_ordered, slot);
        if (passesFilter(row) && !place(m_visible, slot))
            atEnd = false;
    }
    emit storeChanged();
    if (!atEnd && !m_order.isEmpty() && !m_orderedValid) {
        rebuildVisible(true);
        return;
    }
    // Example: 200 rows shown and 150 appended gives rowsAppended(200, 349). An empty list that
    // now has rows also gets a cursor on row 0.
    if (atEnd) {
        if (recordCount() > oldCount)
            emit rowsAppended(oldCount, recordCount() - 1);
        if (m_cursor < 0 && recordCount() > 0)
            moveCursor(0);
        m_eof = m_visible.empty();
        return;
    }
    // Rows landed between those shown, so views reload everything and the cursor follows its slot.
    emit rowsChanged();
    auto it = current >= 0 ? std::find(m_visible.begin(), m_visible.end(), uint32_t(current)) : m_visible.end();
    moveCursor(it != m_visible.end() ? int(it - m_visible.begin()) : 0);
    m_eof = m_visible.empty();
}

void TableCache::buildFields(const QSqlRecord &record)
{
    QHash<QString, ColumnInfo> info;
    const QString table = m_command->tableName();
    // Column width, NOT NULL and key come from the schema only when the command names a table. A
    // free query gets none of them.
    if (!table.isEmpty())
        info = SchemaInfo::columns(m_command->connection(), table);

    QStringList names;
    std::vector<FieldType> types;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i).toUpper();
        types.push_back(typeOf(record.field(i)));
    }
    // The same column names keep both the field objects and the current layout.
    if (names == m_names && !m_fields.empty())
        return; // same columns as before: keep the field objects callers may hold

    m_fields.clear();
    m_names = names;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = names[i];
        const ColumnInfo ci = info.value(name);
        int size = ci.length;
        // With no width known from the schema, a text column takes the driver's reported length,
        // if any.
        if (size == 0 && types[size_t(i)] == FieldType::String)
            size = record.field(i).length() > 0 ? record.field(i).length() : 0;
        auto f = std::make_unique<Field>(this, i, name, types[size_t(i)], size, ci.required, ci.key);
        if (auto it = m_formats.find(name); it != m_formats.end())
            f->setDisplayFormat(it->second);
        if (auto it = m_masks.find(name); it != m_masks.end())
            f->setEditMask(it->second);
        m_fields.push_back(std::move(f));
    }
    m_layout = RowLayout(types);
    // The index's column numbers are resolved again against the new fields.
    if (!m_indexName.isEmpty())
        setIndexName(m_indexName);
}

void TableCache::close()
{
    if (!isActive())
        return;
    // Rows, order, log, edit and held keys all go, and every view and field hears of it through
    // the four notices below.
    m_rows.clear();
    m_visible.clear();
    m_ordered.clear();
    forgetOrder();
    m_log.clear();
    m_edit.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_allRead = true;
    m_heldKeys.clear();
    m_state = DataSetState::Inactive;
    emit storeChanged();
    emit rowsChanged();
    tellState();
    tellCurrent();
}

QVariantList TableCache::keyValuesOfCurrent() const
{
    QVariantList keys;
    // Empty with no current row, and also when the table has no key fields.
    if (m_cursor < 0)
        return keys;
    for (const auto &f : m_fields)
        if (f->isKey())
            keys << m_layout.value(m_rows[m_visible[size_t(m_cursor)]].get(), f->index());
    return keys;
}

void TableCache::openFresh()
{
    // Refreshes only in Browse, so an edit in progress is left alone.
    if (!isActive())
        open();
    else if (state() == DataSetState::Browse)
        refresh();
}

void TableCache::refresh()
{
    checkActive();
    checkBrowse("atualizar");
    QStringList keyNames;
    for (const auto &f : m_fields)
        if (f->isKey())
            keyNames << f->fieldName();
    // The key is captured before the reload, because the load replaces every row.
    const QVariantList keys = keyValuesOfCurrent();
    const int oldPosition = m_cursor;
    // The cursor passes the first row on its way back: the fields hear only where it ends.
    tellOnceAfter([&] {
        tellCurrent(); // told even when the row stays the same: its values may not
        load();
        emit storeChanged();
        rebuildVisible(false);
        // Without a key, or when the row is gone, the old position is kept, clamped. Example:
        // cursor 40 with 30 rows left moves to 29.
        if (keys.isEmpty() || keyNames.isEmpty() || !locate(keyNames.join(';'), keys))
            moveCursor(std::min(oldPosition, recordCount() - 1));
    });
}

// ---------------------------------------------------------------- fields

Field *TableCache::findField(const QString &name) const
{
    // Case-insensitive, because m_names holds upper-case names.
    const qsizetype i = m_names.indexOf(name.toUpper());
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field *TableCache::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataError(QStringLiteral("%1: campo '%2' não encontrado.").arg(objectName(), name));
    return f;
}

QVariant TableCache::fieldValue(int column) const
{
    // During an edit or insert the buffer is read, including for an inserted row that has no slot
    // yet.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_edit[size_t(column)];
    if (m_cursor < 0)
        return nullOf(m_layout.type(column));
    return m_layout.value(m_rows[m_visible[size_t(m_cursor)]].get(), column);
}

void TableCache::setFieldValue(int column, const QVariant &value)
{
    checkActive();
    // Coerced before entering Edit, so a value that is refused throws and leaves the cache as it
    // was.
    const QVariant v = coerce(*m_fields[size_t(column)], value);
    // In Browse this calls edit(), which starts an insert when there is no current row.
    if (m_state == DataSetState::Browse)
        edit();
    // Setting the same value again marks nothing as modified and emits nothing.
    if (sameValue(m_edit[size_t(column)], v))
        return;
    m_edit[size_t(column)] = v;
    m_modified = true;
    emit fieldChanged(column);
}

// ---------------------------------------------------------------- cursor

void TableCache::checkActive() const
{
    if (!isActive())
        throw DataError(QStringLiteral("%1 não está aberto.").arg(objectName()));
}

void TableCache::checkBrowse(const char *operation) const
{
    // operation is inserted into the message, such as "atualizar".
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        throw DataError(QStringLiteral("%1: não é possível %2 durante a edição.")
                            .arg(objectName(), QString::fromUtf8(operation)));
}

// Leaving a row that is being edited keeps the change when there is one (like a post)
// and drops an untouched edit.
void TableCache::leaveEditing()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // If a bound control refuses, emitUpdating throws and the edit stays open.
        emitUpdating();
        if (m_modified)
            post();
        else
            cancel();
    }
}

// Bound controls write their typed text now; one that cannot refuses through
// refuseUpdate(), never by throwing through the signal.
void TableCache::emitUpdating()
{
    // Cleared first so a refusal left from earlier cannot be thrown now.
    m_refusal.reset();
    emit updatingRecord();
    // Only the first refusal is kept, and it is thrown after every connected slot has run. The
    // member is cleared before throwing so it is clean next time.
    if (m_refusal) {
        const DataError refusal = *m_refusal;
        m_refusal.reset();
        throw refusal;
    }
}

void TableCache::refuseUpdate(const DataError &refusal)
{
    if (!m_refusal)
        m_refusal = std::make_unique<DataError>(refusal);
}

void TableCache::moveCursor(int position)
{
    const int count = recordCount();
    // Example: with 5 rows, position 9 becomes 4 and -1 becomes 0. With no rows the cursor is -1.
    m_cursor = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    tellCurrent();
}

void TableCache::tellState()
{
    // While tellOnceAfter holds the notices, only a flag is set.
    if (m_newsHolds > 0)
        m_stateNewsHeld = true;
    else
        emit stateChanged();
}

void TableCache::tellCurrent()
{
    if (m_newsHolds > 0)
        m_currentNewsHeld = true;
    else
        emit currentChanged();
}

void TableCache::tellOnceAfter(const std::function<void()> &work)
{
    // Holds may nest. Only the outermost release emits, with each signal at most once and state
    // before current. The release also runs when work throws, so a hold is never left behind.
    ++m_newsHolds;
    const auto release = [this] {
        if (--m_newsHolds > 0)
            return;
        if (std::exchange(m_stateNewsHeld, false))
            emit stateChanged();
        if (std::exchange(m_currentNewsHeld, false))
            emit currentChanged();
    };
    try {
        work();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TableCache::first()
{
    checkActive();
    leaveEditing();
    moveCursor(0);
    // bof is set even when rows exist; eof is set only when there are none.
    m_bof = true;
    m_eof = m_visible.empty();
}

void TableCache::last()
{
    checkActive();
    leaveEditing();
    // Fetches everything first, so a paged cache lands on the real last row.
    fetchAll();
    moveCursor(recordCount() - 1);
    m_eof = true;
    m_bof = m_visible.empty();
}

void TableCache::next()
{
    checkActive();
    leaveEditing();
    // At the last row a page is fetched. If none arrives, eof is set and the cursor stays where it
    // is.
    if (m_cursor + 1 >= recordCount())
        fetchMore();
    if (m_cursor + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    moveCursor(m_cursor + 1);
    m_bof = false;
    m_eof = false;
}

void TableCache::prior()
{
    checkActive();
    leaveEditing();
    if (m_cursor <= 0) {
        m_bof = true;
        return;
    }
    moveCursor(m_cursor - 1);
    m_bof = false;
    m_eof = false;
}

void TableCache::setRecNo(int position)
{
    checkActive();
    leaveEditing();
    // Reads pages until the position exists or everything is read, then clamps the position.
    while (position >= recordCount() && canFetchMore())
        fetchMore();
    moveCursor(position);
    m_bof = m_eof = m_visible.empty();
}

bool TableCache::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    // Field names are separated by ';' and must match the values one for one.
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DataError(QStringLiteral("Localizar: %1 campos e %2 valores.").arg(names.size()).arg(values.size()));
    std::vector<int> cols;
    std::vector<QVariant> wanted;
    for (int i = 0; i < names.size(); ++i) {
        Field *f = fieldByName(names[i].trimmed());
        cols.push_back(f->index());
        QVariant w;
        try {
            // Text values skip coerce, so there is no width check and an empty text stays empty.
            // Other values go through coerce, and one it refuses means no row matches.
            w = f->dataType() == FieldType::String ? QVariant(values[i].toString())
                : values[i].isNull()             ? QVariant()
                                                 : coerce(*f, values[i]);
        } catch (const DataError &) {
            return false; // a value of the wrong kind matches nothing
        }
        wanted.push_back(w);
    }
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);

    auto matches = [&](const uint8_t *row) {
        for (size_t k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            const QVariant &w = wanted[k];
            const bool null = m_layout.isNull(row, c);
            // A null or empty search value matches only a null column, which fits coerce storing
            // an empty text as null.
            if (w.isNull() || (m_layout.type(c) == FieldType::String && w.toString().isEmpty())) {
                if (!null)
                    return false;
                continue;
            }
            if (null)
                return false;
            switch (m_layout.type(c)) {
            case FieldType::Integer:
                if (m_layout.int32At(row, c) != w.toInt())
                    return false;
                break;
            case FieldType::String: {
                const QByteArrayView b = m_layout.bytes(row, c);
                const QString s = w.toString();
                if (!ci && !partial) {
                    // The exact case-sensitive match compares the stored UTF-8 bytes without
                    // decoding them.
                    if (b != QByteArrayView(s.toUtf8()))
                        return false;
                } else {
                    const QString have = QString::fromUtf8(b);
                    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                    // PartialKey matches rows whose text starts with the search value.
                    if (partial ? !have.startsWith(s, cs) : have.compare(s, cs) != 0)
                        return false;
                }
                break;
            }
            default:
                // The remaining types are compared as decoded values.
                if (!sameValue(m_layout.value(row, c), w))
                    return false;
            }
        }
        return true;
    };

    // A row not read yet: a key is looked for page by page, anything else among all rows.
    if (canFetchMore()) {
        // A single search on the page key reads page by page until that key is held. Any other
        // search reads everything, unless the row is already among those shown.
        const bool byKey = cols.size() == 1 && names[0].trimmed().compare(m_pageKey, Qt::CaseInsensitive) == 0 &&
                           !wanted[0].isNull();
        const auto held = [&] { return byKey && m_heldKeys.contains(wanted[0].toLongLong()); };
        if (!held() && !std::any_of(m_visible.begin(), m_visible.end(),
                                    [&](uint32_t slot) { return matches(m_rows[slot].get()); })) {
            // Page by page only in Browse: fetchMore does nothing otherwise, and this loop would
            // never end.
            if (byKey && m_state == DataSetState::Browse)
                while (canFetchMore() && !held())
                    fetchMore();
            else
                fetchAll();
        }
    }
    for (size_t pos = 0; pos < m_visible.size(); ++pos) {
        if (matches(m_rows[m_visible[pos]].get())) {
            // Leaving an edit may post and move rows, so the row is searched for again.
            leaveEditing();
            // Leaving an edit may reorder rows; find the row again.
            for (size_t p = 0; p < m_visible.size(); ++p)
                if (matches(m_rows[m_visible[p]].get())) {
                    moveCursor(int(p));
                    m_bof = m_eof = false;
                    return true;
                }
            return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------- filter and order

void TableCache::setFilter(const QString &expression)
{
    if (expression == m_filterText)
        return;
    FilterExpression::Predicate p;
    // Compiled before anything changes, so if compile throws, the old filter stays. A cache that
    // is closed or unfiltered compiles the filter at open.
    if (isActive() && m_filtered && !expression.trimmed().isEmpty()) {
        p = FilterExpression::compile(expression, m_names, m_layout);
        fetchAll(); // a filter picks from every row
    }
    m_filterText = expression;
    m_predicate = p;
    if (isActive() && m_filtered) {
        leaveEditing();
        rebuildVisible(false);
    }
}

void TableCache::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (on && isActive() && !m_filterText.trimmed().isEmpty()) {
        m_predicate = FilterExpression::compile(m_filterText, m_names, m_layout);
        fetchAll(); // a filter picks from every row
    }
    // Switching off drops the compiled predicate. The text stays for the next time the filter is
    // on.
    if (!on)
        m_predicate = nullptr;
    m_filtered = on;
    if (isActive()) {
        leaveEditing();
        rebuildVisible(false);
    }
}

int TableCache::firstMatchingFilter(const QStringList &expressions)
{
    checkActive();
    std::vector<FilterExpression::Predicate> tests;
    for (const QString &e : expressions)
        tests.push_back(FilterExpression::compile(e, m_names, m_layout));
    fetchAll();
    // Only the steps before the best one found so far are still worth trying.
    size_t best = tests.size();
    // Tries the expressions in list order against every stored row, ignoring the current filter.
    // Example: with 3 expressions, a row matching the third makes best 2, so later rows only try
    // the first two. The scan stops at 0. The result is -1 when no expression matches any row.
    for (const RowPtr &stored : m_rows) {
        const uint8_t *row = stored.get();
        if (!row)
            continue;
        for (size_t k = 0; k < best; ++k)
            if (tests[k](row)) {
                best = k;
                break;
            }
        if (best == 0)
            break;
    }
    return best < tests.size() ? int(best) : -1;
}

void TableCache::compileFilter()
{
    m_predicate = nullptr;
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        m_predicate = FilterExpression::compile(m_filterText, m_names, m_layout);
}

bool TableCache::passesFilter(const uint8_t *row) const
{
    return !m_filtered || !m_predicate || m_predicate(row);
}

void TableCache::setIndexName(const QString &name)
{
    std::vector<int> columns;
    IndexOptions options;
    if (!name.isEmpty()) {
        auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [&](const IndexDef &d) { return d.name == name; });
        if (it == m_indexDefs.end())
            throw DataError(QStringLiteral("%1: índice '%2' não encontrado.").arg(objectName(), name));
        // With no fields known yet, the order has no columns, and buildFields resolves the name
        // later.
        if (isActive() || !m_names.isEmpty())
            for (const QString &col : it->fields.split(';', Qt::SkipEmptyParts))
                columns.push_back(fieldByName(col.trimmed())->index());
        options = it->options;
    }
    // m_order keeps a pointer to m_layout. buildFields assigns m_layout in place, so the pointer
    // stays valid.
    m_order = RowOrder(&m_layout, std::move(columns), options);
    m_indexName = name;
    forgetOrder();
    if (isActive()) {
        leaveEditing();
        rebuildVisible(true);
    }
}

bool TableCache::lessThan(uint32_t a, uint32_t b) const
{
    return m_order.less(m_rows[a].get(), a, m_rows[b].get(), b);
}

// Sorts every stored row once; the visible rows are then a filtered pick from that list.
void TableCache::sortVisible()
{
    if (m_orderedValid)
        return;
    m_ordered.clear();
    m_ordered.reserve(m_rows.size());
    for (uint32_t slot = 0; slot < m_rows.size(); ++slot)
        if (m_rows[slot])
            m_ordered.push_back(slot);
    // m_ordered holds every live slot, filtered or not, and stays valid until forgetOrder.
    m_order.sort(m_ordered, [this](uint32_t slot) { return m_rows[slot].get(); }, m_rows.size());
    m_orderedValid = true;
}

void TableCache::rebuildVisible(bool keepCurrent)
{
    // The current row is kept when it is still shown; otherwise the cursor goes to row 0. bof is
    // always set afterwards.
    const int keep = keepCurrent ? currentSlot() : -1;
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    if (m_order.isEmpty()) {
        for (uint32_t slot = 0; slot < m_rows.size(); ++slot) {
            const uint8_t *row = m_rows[slot].get();
            if (row && passesFilter(row))
                m_visible.push_back(slot);
        }
    } else {
        // The order ties equal keys by slot, so the filtered rows of the sorted list are
        // exactly the filtered rows sorted. The filter reads the rows in stored order
        // (walking them in sorted order misses the memory cache).
        sortVisible();
        // passes is indexed by slot and is later read in sorted order.
        std::vector<uint8_t> passes(m_rows.size(), 0);
        for (uint32_t slot = 0; slot < m_rows.size(); ++slot) {
            const uint8_t *row = m_rows[slot].get();
            passes[slot] = row && passesFilter(row);
        }
        for (uint32_t slot : m_ordered)
            if (passes[slot])
                m_visible.push_back(slot);
    }
    int position = 0;
    if (keep >= 0) {
        auto it = std::find(m_visible.begin(), m_visible.end(), uint32_t(keep));
        if (it != m_visible.end())
            position = int(it - m_visible.begin());
    }
    emit rowsChanged();
    moveCursor(position);
    m_bof = true;
    m_eof = m_visible.empty();
}

// Puts one changed or new row where the filter and the order want it.
void TableCache::placeSlot(uint32_t slot)
{
    // Used after a post or a reread: the slot is taken out of the visible list and put back in its
    // place.
    auto it = std::find(m_visible.begin(), m_visible.end(), slot);
    int oldPosition = -1;
    if (it != m_visible.end()) {
        oldPosition = int(it - m_visible.begin());
        m_visible.erase(it);
    }
    // The re-insert also purges freed slots from m_ordered, and lower_bound relies on the rest
    // still being sorted.
    if (m_orderedValid && !m_order.isEmpty()) {
        // The kept order follows the row whether or not the filter shows it.
        std::erase_if(m_ordered, [&](uint32_t s) { return s == slot || !m_rows[s]; });
        m_ordered.insert(std::lower_bound(m_ordered.begin(), m_ordered.end(), slot,
                                          [&](uint32_t a, uint32_t b) { return lessThan(a, b); }),
                         slot);
    }
    if (!passesFilter(m_rows[slot].get()))
        return;
    if (!m_order.isEmpty()) {
        // m_visible is a sorted pick from the same order, so binary search fits it too.
        auto at = std::lower_bound(m_visible.begin(), m_visible.end(), slot,
                                   [&](uint32_t a, uint32_t b) { return lessThan(a, b); });
        m_visible.insert(at, slot);
    } else if (oldPosition >= 0) {
        // Without an order, an edited row keeps its place and a new row goes last.
        m_visible.insert(m_visible.begin() + oldPosition, slot);
    } else {
        m_visible.push_back(slot);
    }
}

// ---------------------------------------------------------------- editing

void TableCache::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    tellState();
}

void TableCache::insert()
{
    checkActive();
    leaveEditing();
    // The buffer starts with a typed null per column. The cursor does not move, and the insert has
    // no slot until post.
    m_edit.assign(size_t(fieldCount()), QVariant());
    for (int c = 0; c < fieldCount(); ++c)
        m_edit[size_t(c)] = nullOf(m_layout.type(c));
    // Remembered so that post can go back to this position if the filter hides the new row.
    m_editPosition = m_cursor;
    m_modified = false;
    setState(DataSetState::Insert);
    tellCurrent();
}

void TableCache::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With no current row, editing becomes an insert.
    if (m_cursor < 0) {
        insert();
        return;
    }
    m_edit = m_layout.decode(m_rows[m_visible[size_t(m_cursor)]].get());
    m_editPosition = m_cursor;
    m_modified = false;
    setState(DataSetState::Edit);
}

void TableCache::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    emitUpdating();
    // required is set for NOT NULL and primary-key columns, so either kind needs a value.
    for (const auto &f : m_fields)
        if (f->required() && m_edit[size_t(f->index())].isNull())
            throw DataError(QStringLiteral("O campo '%1' precisa ser preenchido.").arg(f->fieldName()));

    RowPtr row = m_layout.encode(m_edit);
    uint32_t slot;
    if (m_state == DataSetState::Insert) {
        slot = uint32_t(m_rows.size());
        m_rows.push_back(std::move(row));
        m_log.push_back({Change::Insert, slot, nullptr});
        // While pages remain, the new key is held so a later page does not add the row a second
        // time.
        if (!m_allRead)
            holdKey(m_rows.back().get());
    } else {
        slot = m_visible[size_t(m_cursor)];
        // An untouched edit returns to Browse without logging anything.
        if (!m_modified) {
            m_edit.clear();
            setState(DataSetState::Browse);
            tellCurrent();
            return;
        }
        auto pending = std::find_if(m_log.begin(), m_log.end(), [&](const Change &c) {
            return c.slot == slot && c.kind != Change::Delete;
        });
        // Logged once per slot. A second edit, or an edit of an inserted row, keeps the first
        // entry, so the Provider compares against the row as first read.
        if (pending == m_log.end())
            m_log.push_back({Change::Update, slot, std::move(m_rows[slot])});
        m_rows[slot] = std::move(row);
    }
    m_edit.clear();
    m_modified = false;
    // The state is set directly, and tellState goes out only after the cursor has moved.
    m_state = DataSetState::Browse;
    placeSlot(slot);
    emit storeChanged();
    emit rowsChanged();
    auto it = std::find(m_visible.begin(), m_visible.end(), slot);
    // The cursor follows the row. If the filter now hides it, the cursor goes to the old position.
    moveCursor(it != m_visible.end() ? int(it - m_visible.begin()) : m_editPosition);
    m_bof = m_eof = m_visible.empty();
    tellState();
}

void TableCache::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Nothing was logged, so the row stays as it was stored.
    m_edit.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    tellState();
    tellCurrent();
}

void TableCache::remove()
{
    checkActive();
    // Removing during an insert only drops the insert; an edit in progress is dropped before the
    // delete.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_cursor < 0)
        throw DataError(QStringLiteral("Não há registro para excluir."));
    const uint32_t slot = m_visible[size_t(m_cursor)];
    auto pending = std::find_if(m_log.begin(), m_log.end(), [&](const Change &c) {
        return c.slot == slot && c.kind != Change::Delete;
    });
    // A row inserted here and never written just disappears, together with its log entry.
    if (pending != m_log.end() && pending->kind == Change::Insert) {
        m_log.erase(pending); // never reached the database
        m_rows[slot].reset();
    } else if (pending != m_log.end()) {
        // A pending update becomes a delete. It keeps the original row, so the database row is
        // matched by the values as read.
        pending->kind = Change::Delete;
        m_rows[slot].reset();
    } else {
        // Moving the row into the log also leaves the slot empty.
        m_log.push_back({Change::Delete, slot, std::move(m_rows[slot])});
    }
    const int position = m_cursor;
    m_visible.erase(m_visible.begin() + position);
    emit storeChanged();
    emit rowsChanged();
    moveCursor(position);
    m_eof = m_bof = m_visible.empty();
}

// ---------------------------------------------------------------- writing

QStringList TableCache::keyFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        if (f->isKey())
            names << f->fieldName();
    return names;
}

QVariantList TableCache::keyValuesOf(const uint8_t *row) const
{
    QVariantList keys;
    for (const auto &f : m_fields)
        if (f->isKey())
            keys << m_layout.value(row, f->index());
    return keys;
}

// Puts every logged row back as it was read; inserted rows go.
void TableCache::undoLog(std::vector<uint32_t> &touched)
{
    // Walks the log newest first and collects the slots it touches. Originals move back into their
    // slots and inserted rows are freed.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        touched.push_back(it->slot);
        if (it->kind == Change::Insert)
            m_rows[it->slot].reset();
        else
            m_rows[it->slot] = std::move(it->original);
    }
    m_log.clear();
    forgetOrder();
}

void TableCache::recoverAfterFailedApply(std::vector<uint32_t> touched)
{
    // The rows to read again: those changed or deleted, and the keys of new rows (another
    // station may have taken them).
    std::vector<QVariantList> keys;
    // Keys are taken before undoLog, because undoLog moves the original rows out of the log.
    for (const Change &c : m_log) {
        const uint8_t *row = c.kind == Change::Insert ? m_rows[c.slot].get() : c.original.get();
        if (row)
            keys.push_back(keyValuesOf(row));
    }
    // Row-by-row rereading needs a table and a key; otherwise the whole query is loaded again.
    const bool rowByRow = m_command && !m_command->tableName().isEmpty() && !keyFieldNames().isEmpty();
    undoLog(touched);
    m_edit.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    // After the undo the log is empty, so reloadRow cannot refuse a row for unsaved changes.
    rebuildVisible(true);
    emit storeChanged();
    try {
        // Show what the database holds now: another station may have changed the rows.
        if (rowByRow) {
            for (const QVariantList &k : keys)
                reloadRow(k);
        } else {
            refresh();
        }
    } catch (const DataError &) {
        // Nothing on screen may differ from the database: show nothing rather than a guess.
        close();
    }
    tellState();
}

void TableCache::finishApply(bool committed, const std::vector<uint32_t> &, const std::vector<Provider::StoredValue> &stored)
{
    // A failed commit undoes the log and rereads. A successful one clears the log and stores the
    // counters.
    if (!committed) {
        recoverAfterFailedApply();
        return;
    }
    m_log.clear();
    if (stored.empty())
        return;
    for (const Provider::StoredValue &v : stored) {
        // A slot removed since the apply is skipped.
        if (v.slot >= m_rows.size() || !m_rows[v.slot])
            continue;
        std::vector<QVariant> values = m_layout.decode(m_rows[v.slot].get());
        // The block is decoded, the one column replaced and the row encoded again.
        values[size_t(v.column)] = v.value.isNull() ? nullOf(m_layout.type(v.column)) : v.value;
        m_rows[v.slot] = m_layout.encode(values);
    }
    forgetOrder(); // a value the database filled in may be in the order
    emit storeChanged();
    emit rowsChanged();
    tellCurrent();
}

void TableCache::applyIn(Transaction &t)
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    if (m_log.empty())
        return;
    // A cache with no provider cannot write its changes, so this throws before anything is sent.
    if (!m_provider)
        throw DataError(QStringLiteral("%1 é somente leitura.").arg(objectName()));
    t.require(m_provider->connection());
    std::vector<Provider::StoredValue> stored;
    m_provider->apply(*this, stored);
    // Held as a QPointer, so a cache destroyed before the transaction ends is skipped.
    QPointer<TableCache> self(this);
    t.onFinish([self, stored](bool committed) {
        if (self)
            self->finishApply(committed, {}, stored);
    });
}

int TableCache::applyUpdates(int maxErrors)
{
    // Always returns 0; any failure throws instead.
    Q_UNUSED(maxErrors) // the first refused change always stops the writing
    applyUpdatesTogether({this});
    return 0;
}

void TableCache::applyUpdatesTogether(const std::vector<TableCache *> &caches)
{
    applyUpdatesTogether(caches, {});
}

void TableCache::applyUpdatesTogether(const std::vector<TableCache *> &caches,
                                      const std::function<void(Transaction &)> &extra)
{
    std::vector<TableCache *> pending;
    for (TableCache *c : caches) {
        c->checkActive();
        // Each cache's open edit is posted first. A read-only cache with changes throws before
        // anything is written.
        if (c->m_state == DataSetState::Edit || c->m_state == DataSetState::Insert)
            c->post();
        if (!c->m_log.empty()) {
            if (!c->m_provider)
                throw DataError(QStringLiteral("%1 é somente leitura.").arg(c->objectName()));
            pending.push_back(c);
        }
    }
    if (pending.empty() && !extra)
        return;
    // The connection comes from the first cache with changes. With only extra work, it comes from
    // the first cache's provider or command.
    Connection *conn = !pending.empty() ? pending.front()->m_provider->connection()
                       : caches.empty()  ? nullptr
                       : caches.front()->m_provider ? caches.front()->m_provider->connection()
                                                     : caches.front()->m_command->connection();
    if (!conn)
        throw DataError(QStringLiteral("Nenhum banco de dados para gravar."));
    // All caches and extra share one Transaction::run. After a failure, caches that still hold a
    // log are recovered here only if the connection is no longer in a transaction.
    try {
        Transaction::run(conn, [&](Transaction &t) {
            for (TableCache *c : pending)
                t.apply(*c);
            if (extra)
                extra(t);
        });
    } catch (const DataError &e) {
        // A failure before the caches were applied (no transaction, lost connection)
        // leaves their logs: they too go back in step with the database.
        if (!conn->isInTransaction())
            for (TableCache *c : pending)
                if (!c->m_log.empty())
                    c->recoverAfterFailedApply();
        // The lost-connection code and a refusal get different opening texts, and the native code
        // goes on with the new error.
        QString text = e.nativeCode() == Connection::kLostCode
                           ? QStringLiteral("A gravação não foi concluída; nada foi gravado.\n%1").arg(e.message())
                           : QStringLiteral("O banco de dados recusou a gravação; nada foi gravado.\n%1").arg(e.message());
        if (conn->takeReestablished())
            text += QStringLiteral("\nA conexão com o banco de dados foi restabelecida; a tela mostra o que está gravado.");
        else if (conn->wasLost())
            text += QStringLiteral("\nA conexão será restabelecida na próxima operação.");
        throw DataError(text, e.nativeCode());
    }
}

// ---------------------------------------------------------------- reading one row again

bool TableCache::reloadCurrentRow()
{
    checkActive();
    if (m_cursor < 0)
        return false;
    // false when there is no current row.
    return reloadRow(keyValuesOfCurrent());
}

bool TableCache::reloadRow(const QVariantList &keyValues)
{
    checkActive();
    checkBrowse("reler um registro");
    const QString table = m_command ? m_command->tableName() : QString();
    std::vector<int> keyColumns;
    QStringList where;
    for (const auto &f : m_fields)
        if (f->isKey()) {
            keyColumns.push_back(f->index());
            where << f->fieldName() + QStringLiteral(" = :k%1").arg(keyColumns.size() - 1);
        }
    // Works only for a query on one table that has key fields.
    if (table.isEmpty() || keyColumns.empty())
        throw DataError(QStringLiteral("%1: esta consulta não permite reler um registro.").arg(objectName()));
    // Example: a two-column key with one value throws.
    if (size_t(keyValues.size()) != keyColumns.size())
        throw DataError(QStringLiteral("%1: a chave tem %2 campos.").arg(objectName()).arg(keyColumns.size()));

    // Outside a guard, in the connection's standing read transaction: no transaction and no
    // preparation of its own (a posting refreshes its product this way).
    std::vector<QVariant> wanted;
    QVariantMap params;
    for (size_t k = 0; k < keyColumns.size(); ++k) {
        // Key values are coerced and bound as k0, k1 and so on, and at most one row is read.
        wanted.push_back(coerce(*m_fields[size_t(keyColumns[k])], keyValues[qsizetype(k)]));
        params.insert(QStringLiteral("k%1").arg(k), wanted.back());
    }
    const std::vector<std::vector<QVariant>> read = NativeRead::rows(
        m_command->connection(),
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_names.join(QStringLiteral(", ")), table, where.join(" AND ")),
        params, 1);
    RowPtr fresh;
    if (!read.empty())
        fresh = m_layout.encode(read.front());

    int slot = -1;
    for (uint32_t s = 0; s < m_rows.size() && slot < 0; ++s) {
        const uint8_t *row = m_rows[s].get();
        if (!row)
            continue;
        bool same = true;
        for (size_t k = 0; k < keyColumns.size() && same; ++k)
            same = sameValue(m_layout.value(row, keyColumns[k]), wanted[k]);
        if (same)
            slot = int(s);
    }
    // A row with unsent changes is not overwritten.
    if (slot >= 0 && std::any_of(m_log.begin(), m_log.end(), [&](const Change &c) { return c.slot == uint32_t(slot); }))
        throw DataError(QStringLiteral("%1: o registro tem alterações não gravadas.").arg(objectName()));
    // false when the row is neither in the database nor in the cache.
    if (!fresh && slot < 0)
        return false;

    const int current = currentSlot();
    const int oldPosition = m_cursor;
    const bool exists = bool(fresh);
    if (fresh) {
        // A row found only in the database is added as a new slot and held while pages remain.
        if (slot < 0) {
            slot = int(m_rows.size());
            m_rows.push_back(std::move(fresh));
            if (!m_allRead)
                holdKey(m_rows.back().get());
        } else {
            m_rows[size_t(slot)] = std::move(fresh);
        }
        placeSlot(uint32_t(slot));
    } else {
        // Gone from the database: the slot is freed and taken out of the visible list.
        m_rows[size_t(slot)].reset();
        auto it = std::find(m_visible.begin(), m_visible.end(), uint32_t(slot));
        if (it != m_visible.end())
            m_visible.erase(it);
    }
    emit storeChanged();
    emit rowsChanged();
    auto it = current >= 0 ? std::find(m_visible.begin(), m_visible.end(), uint32_t(current)) : m_visible.end();
    moveCursor(it != m_visible.end() ? int(it - m_visible.begin()) : oldPosition);
    m_bof = m_eof = m_visible.empty();
    // true when the row exists in the database now.
    return exists;
}

// ---------------------------------------------------------------- direct reading

QVariant TableCache::valueAt(int position, int column) const
{
    // A position outside the visible rows gives an invalid QVariant.
    if (position < 0 || position >= recordCount())
        return {};
    // The buffer is used only in Edit, because an inserted row has no visible position.
    if (position == m_cursor && (m_state == DataSetState::Edit))
        return m_edit[size_t(column)];
    return m_layout.value(m_rows[m_visible[size_t(position)]].get(), column);
}

QString TableCache::displayTextAt(int position, int column) const
{
    const Field *f = field(column);
    return Field::format(valueAt(position, column), f->dataType(), f->displayFormat());
}

size_t TableCache::memoryBytes() const
{
    // malloc_usable_size counts what the allocator actually gave each block, rounding included, on
    // top of the vectors' capacities.
    size_t total = m_rows.capacity() * sizeof(RowPtr) + (m_visible.capacity() + m_ordered.capacity()) * sizeof(uint32_t);
    for (const RowPtr &r : m_rows)
        if (r)
            total += malloc_usable_size(r.get());
    return total;
}

size_t TableCache::rawValueBytes() const
{
    // Adds up the bytes of non-null values only, so the gap from memoryBytes is the packing and
    // allocator overhead.
    size_t total = 0;
    for (const RowPtr &r : m_rows) {
        if (!r)
            continue;
        for (int c = 0; c < m_layout.columnCount(); ++c) {
            if (m_layout.isNull(r.get(), c))
                continue;
            const FieldType t = m_layout.type(c);
            total += isFixedSize(t) ? size_t(fixedSize(t)) : size_t(m_layout.bytes(r.get(), c).size());
        }
    }
    return total;
}
