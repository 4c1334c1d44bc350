#include "TableCache.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "Provider.h"
#include "SchemaInfo.h"
#include <QCollator>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <malloc.h>

namespace {

const QCollator &collator(bool caseInsensitive)
{
    // Brazilian order: ÁGUA sorts beside AGUA, before ZINCO.
    static const QCollator sensitive = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static const QCollator insensitive = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseInsensitive ? insensitive : sensitive;
}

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

// Brings a value to the column's type; an empty text is no value.
QVariant coerce(const Field &f, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return nullOf(f.dataType());
    switch (f.dataType()) {
    case FieldType::String: {
        if (v.metaType().id() != QMetaType::QString && v.metaType().id() != QMetaType::QByteArray
            && v.metaType().id() != QMetaType::QChar && !v.canConvert<QString>())
            throw DataError(QStringLiteral("Valor inválido para o campo %1.").arg(f.fieldName()));
        const QString s = v.toString();
        if (s.isEmpty())
            return nullOf(FieldType::String);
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
        if (v.metaType().id() == QMetaType::QString)
            return f.parse(v.toString());
        switch (f.dataType()) {
        case FieldType::Integer: return v.toInt();
        case FieldType::LargeInt: return v.toLongLong();
        case FieldType::Float: return v.toDouble();
        case FieldType::Date: return v.toDate();
        case FieldType::Time: return v.toTime();
        default: return v.toDateTime();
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

TableCache::TableCache(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

TableCache::~TableCache() = default;

void TableCache::setColumnFormat(const QString &column, DisplayFormat format)
{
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
    if (isActive())
        return;
    if (!m_command)
        throw DataError(QStringLiteral("%1 não tem comando de leitura.").arg(objectName()));
    load();
    m_state = DataSetState::Browse;
    rebuildVisible(false);
    emit stateChanged();
}

void TableCache::load()
{
    QSqlQuery q = m_command->execute();
    const QSqlRecord rec = q.record();
    buildFields(rec);

    m_rows.clear();
    m_log.clear();
    const int n = fieldCount();
    std::vector<QVariant> values(static_cast<size_t>(n));
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            values[size_t(c)] = q.value(c);
        m_rows.push_back(m_layout.encode(values));
    }
    m_rows.shrink_to_fit();
}

void TableCache::buildFields(const QSqlRecord &record)
{
    QHash<QString, ColumnInfo> info;
    const QString table = m_command->tableName();
    if (!table.isEmpty())
        info = SchemaInfo::columns(m_command->connection(), table);

    QStringList names;
    std::vector<FieldType> types;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i).toUpper();
        types.push_back(typeOf(record.field(i)));
    }
    if (names == m_names && !m_fields.empty())
        return; // same columns as before: keep the field objects callers may hold

    m_fields.clear();
    m_names = names;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = names[i];
        const ColumnInfo ci = info.value(name);
        int size = ci.length;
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
    if (m_filtered && !m_filterText.isEmpty())
        m_predicate = FilterExpression::compile(m_filterText, m_names, m_layout);
    if (!m_indexName.isEmpty())
        setIndexName(m_indexName);
}

void TableCache::close()
{
    if (!isActive())
        return;
    m_rows.clear();
    m_visible.clear();
    m_log.clear();
    m_edit.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_state = DataSetState::Inactive;
    emit rowsChanged();
    emit stateChanged();
    emit currentChanged();
}

QVariantList TableCache::keyValuesOfCurrent() const
{
    QVariantList keys;
    if (m_cursor < 0)
        return keys;
    for (const auto &f : m_fields)
        if (f->isKey())
            keys << m_layout.value(m_rows[m_visible[size_t(m_cursor)]].get(), f->index());
    return keys;
}

void TableCache::refresh()
{
    checkActive();
    checkBrowse("atualizar");
    QStringList keyNames;
    for (const auto &f : m_fields)
        if (f->isKey())
            keyNames << f->fieldName();
    const QVariantList keys = keyValuesOfCurrent();
    const int oldPosition = m_cursor;
    load();
    rebuildVisible(false);
    if (!keys.isEmpty() && !keyNames.isEmpty() && locate(keyNames.join(';'), keys))
        return;
    moveCursor(std::min(oldPosition, recordCount() - 1));
}

// ---------------------------------------------------------------- fields

Field *TableCache::findField(const QString &name) const
{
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
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_edit[size_t(column)];
    if (m_cursor < 0)
        return nullOf(m_layout.type(column));
    return m_layout.value(m_rows[m_visible[size_t(m_cursor)]].get(), column);
}

void TableCache::setFieldValue(int column, const QVariant &value)
{
    checkActive();
    const QVariant v = coerce(*m_fields[size_t(column)], value);
    if (m_state == DataSetState::Browse)
        edit();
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
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        throw DataError(QStringLiteral("%1: não é possível %2 durante a edição.")
                            .arg(objectName(), QString::fromUtf8(operation)));
}

// Leaving a row that is being edited keeps the change when there is one (like a post)
// and drops an untouched edit.
static void leaveEditing(TableCache &cache)
{
    if (cache.state() == DataSetState::Edit || cache.state() == DataSetState::Insert) {
        emit cache.updatingRecord();
        if (cache.modified())
            cache.post();
        else
            cache.cancel();
    }
}

void TableCache::moveCursor(int position)
{
    const int count = recordCount();
    m_cursor = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    emit currentChanged();
}

void TableCache::first()
{
    checkActive();
    leaveEditing(*this);
    moveCursor(0);
    m_bof = true;
    m_eof = m_visible.empty();
}

void TableCache::last()
{
    checkActive();
    leaveEditing(*this);
    moveCursor(recordCount() - 1);
    m_eof = true;
    m_bof = m_visible.empty();
}

void TableCache::next()
{
    checkActive();
    leaveEditing(*this);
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
    leaveEditing(*this);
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
    leaveEditing(*this);
    moveCursor(position);
    m_bof = m_eof = m_visible.empty();
}

bool TableCache::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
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
                    if (b != QByteArrayView(s.toUtf8()))
                        return false;
                } else {
                    const QString have = QString::fromUtf8(b);
                    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                    if (partial ? !have.startsWith(s, cs) : have.compare(s, cs) != 0)
                        return false;
                }
                break;
            }
            default:
                if (!sameValue(m_layout.value(row, c), w))
                    return false;
            }
        }
        return true;
    };

    for (size_t pos = 0; pos < m_visible.size(); ++pos) {
        if (matches(m_rows[m_visible[pos]].get())) {
            leaveEditing(*this);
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
    if (isActive() && m_filtered && !expression.trimmed().isEmpty())
        p = FilterExpression::compile(expression, m_names, m_layout);
    m_filterText = expression;
    m_predicate = p;
    if (isActive() && m_filtered) {
        leaveEditing(*this);
        rebuildVisible(false);
    }
}

void TableCache::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (on && isActive() && !m_filterText.trimmed().isEmpty())
        m_predicate = FilterExpression::compile(m_filterText, m_names, m_layout);
    if (!on)
        m_predicate = nullptr;
    m_filtered = on;
    if (isActive()) {
        leaveEditing(*this);
        rebuildVisible(false);
    }
}

bool TableCache::passesFilter(const uint8_t *row) const
{
    return !m_filtered || !m_predicate || m_predicate(row);
}

void TableCache::setIndexName(const QString &name)
{
    m_sortColumns.clear();
    m_sortOptions = {};
    if (!name.isEmpty()) {
        auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [&](const IndexDef &d) { return d.name == name; });
        if (it == m_indexDefs.end())
            throw DataError(QStringLiteral("%1: índice '%2' não encontrado.").arg(objectName(), name));
        if (isActive() || !m_names.isEmpty())
            for (const QString &col : it->fields.split(';', Qt::SkipEmptyParts))
                m_sortColumns.push_back(fieldByName(col.trimmed())->index());
        m_sortOptions = it->options;
    }
    m_indexName = name;
    if (isActive()) {
        leaveEditing(*this);
        rebuildVisible(true);
    }
}

int TableCache::compareColumn(uint32_t a, uint32_t b, int c) const
{
    const uint8_t *ra = m_rows[a].get(), *rb = m_rows[b].get();
    const bool na = m_layout.isNull(ra, c), nb = m_layout.isNull(rb, c);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (m_layout.type(c)) {
    case FieldType::Integer: {
        const int32_t x = m_layout.int32At(ra, c), y = m_layout.int32At(rb, c);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Float: {
        const double x = m_layout.doubleAt(ra, c), y = m_layout.doubleAt(rb, c);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::String:
        return collator(m_sortOptions.testFlag(IndexOption::CaseInsensitive))
            .compare(QString::fromUtf8(m_layout.bytes(ra, c)), QString::fromUtf8(m_layout.bytes(rb, c)));
    default: {
        const auto o = QVariant::compare(m_layout.value(ra, c), m_layout.value(rb, c));
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    }
    }
}

bool TableCache::lessThan(uint32_t a, uint32_t b) const
{
    for (int c : m_sortColumns) {
        const int cmp = compareColumn(a, b, c);
        if (cmp != 0)
            return m_sortOptions.testFlag(IndexOption::Descending) ? cmp > 0 : cmp < 0;
    }
    return a < b; // equal keys keep database order
}

void TableCache::sortVisible()
{
    if (m_sortColumns.empty())
        return;
    // Texts are compared through collation keys computed once per row.
    const bool ci = m_sortOptions.testFlag(IndexOption::CaseInsensitive);
    const bool desc = m_sortOptions.testFlag(IndexOption::Descending);
    std::vector<std::vector<QCollatorSortKey>> keys(m_sortColumns.size());
    std::vector<uint32_t> pos(m_rows.size(), 0);
    for (size_t i = 0; i < m_visible.size(); ++i)
        pos[m_visible[i]] = uint32_t(i);
    for (size_t k = 0; k < m_sortColumns.size(); ++k) {
        const int c = m_sortColumns[k];
        if (m_layout.type(c) != FieldType::String)
            continue;
        keys[k].reserve(m_visible.size());
        for (uint32_t slot : m_visible)
            keys[k].push_back(collator(ci).sortKey(QString::fromUtf8(m_layout.bytes(m_rows[slot].get(), c))));
    }
    std::sort(m_visible.begin(), m_visible.end(), [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < m_sortColumns.size(); ++k) {
            const int c = m_sortColumns[k];
            if (m_layout.type(c) == FieldType::String) {
                const uint8_t *ra = m_rows[a].get(), *rb = m_rows[b].get();
                const bool na = m_layout.isNull(ra, c), nb = m_layout.isNull(rb, c);
                int cmp = (na || nb) ? (na == nb ? 0 : (na ? -1 : 1)) : keys[k][pos[a]].compare(keys[k][pos[b]]);
                if (cmp != 0)
                    return desc ? cmp > 0 : cmp < 0;
                continue;
            }
            const int cmp = compareColumn(a, b, c);
            if (cmp != 0)
                return desc ? cmp > 0 : cmp < 0;
        }
        return a < b;
    });
}

void TableCache::rebuildVisible(bool keepCurrent)
{
    const int keep = keepCurrent ? currentSlot() : -1;
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (uint32_t slot = 0; slot < m_rows.size(); ++slot) {
        const uint8_t *row = m_rows[slot].get();
        if (row && passesFilter(row))
            m_visible.push_back(slot);
    }
    sortVisible();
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
    auto it = std::find(m_visible.begin(), m_visible.end(), slot);
    int oldPosition = -1;
    if (it != m_visible.end()) {
        oldPosition = int(it - m_visible.begin());
        m_visible.erase(it);
    }
    if (!passesFilter(m_rows[slot].get()))
        return;
    if (!m_sortColumns.empty()) {
        auto at = std::lower_bound(m_visible.begin(), m_visible.end(), slot,
                                   [&](uint32_t a, uint32_t b) { return lessThan(a, b); });
        m_visible.insert(at, slot);
    } else if (oldPosition >= 0) {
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
    emit stateChanged();
}

void TableCache::insert()
{
    checkActive();
    leaveEditing(*this);
    m_edit.assign(size_t(fieldCount()), QVariant());
    for (int c = 0; c < fieldCount(); ++c)
        m_edit[size_t(c)] = nullOf(m_layout.type(c));
    m_editPosition = m_cursor;
    m_modified = false;
    setState(DataSetState::Insert);
    emit currentChanged();
}

void TableCache::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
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
    emit updatingRecord();
    for (const auto &f : m_fields)
        if (f->required() && m_edit[size_t(f->index())].isNull())
            throw DataError(QStringLiteral("O campo '%1' precisa ser preenchido.").arg(f->fieldName()));

    RowPtr row = m_layout.encode(m_edit);
    uint32_t slot;
    if (m_state == DataSetState::Insert) {
        slot = uint32_t(m_rows.size());
        m_rows.push_back(std::move(row));
        m_log.push_back({Change::Insert, slot, nullptr});
    } else {
        slot = m_visible[size_t(m_cursor)];
        if (!m_modified) {
            m_edit.clear();
            setState(DataSetState::Browse);
            emit currentChanged();
            return;
        }
        auto pending = std::find_if(m_log.begin(), m_log.end(), [&](const Change &c) {
            return c.slot == slot && c.kind != Change::Delete;
        });
        if (pending == m_log.end())
            m_log.push_back({Change::Update, slot, std::move(m_rows[slot])});
        m_rows[slot] = std::move(row);
    }
    m_edit.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    placeSlot(slot);
    emit rowsChanged();
    auto it = std::find(m_visible.begin(), m_visible.end(), slot);
    moveCursor(it != m_visible.end() ? int(it - m_visible.begin()) : m_editPosition);
    m_bof = m_eof = m_visible.empty();
    emit stateChanged();
}

void TableCache::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_edit.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    emit stateChanged();
    emit currentChanged();
}

void TableCache::remove()
{
    checkActive();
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
    if (pending != m_log.end() && pending->kind == Change::Insert) {
        m_log.erase(pending); // never reached the database
        m_rows[slot].reset();
    } else if (pending != m_log.end()) {
        pending->kind = Change::Delete;
        m_rows[slot].reset();
    } else {
        m_log.push_back({Change::Delete, slot, std::move(m_rows[slot])});
    }
    const int position = m_cursor;
    m_visible.erase(m_visible.begin() + position);
    emit rowsChanged();
    moveCursor(position);
    m_eof = m_bof = m_visible.empty();
}

// ---------------------------------------------------------------- writing

void TableCache::clearLogAfterApply() { m_log.clear(); }

void TableCache::recoverAfterFailedApply()
{
    m_log.clear();
    m_edit.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    try {
        refresh();
    } catch (const DataError &) {
        // The original failure is the one worth reporting.
    }
    emit stateChanged();
}

int TableCache::applyUpdates(int maxErrors)
{
    Q_UNUSED(maxErrors) // the first refused change always stops the writing
    applyUpdatesTogether({this});
    return 0;
}

void TableCache::applyUpdatesTogether(const std::vector<TableCache *> &caches)
{
    std::vector<TableCache *> pending;
    for (TableCache *c : caches) {
        c->checkActive();
        if (c->m_state == DataSetState::Edit || c->m_state == DataSetState::Insert)
            c->post();
        if (!c->m_log.empty()) {
            if (!c->m_provider)
                throw DataError(QStringLiteral("%1 é somente leitura.").arg(c->objectName()));
            pending.push_back(c);
        }
    }
    if (pending.empty())
        return;
    Connection *conn = pending.front()->m_provider->connection();
    try {
        conn->inTransaction([&] {
            for (TableCache *c : pending)
                c->m_provider->apply(*c);
        });
    } catch (const DataError &e) {
        for (TableCache *c : pending)
            c->recoverAfterFailedApply();
        throw DataError(QStringLiteral("O banco de dados recusou a gravação; nada foi gravado.\n%1").arg(e.message()),
                        e.nativeCode());
    }
    for (TableCache *c : pending)
        c->clearLogAfterApply();
}

// ---------------------------------------------------------------- direct reading

QVariant TableCache::valueAt(int position, int column) const
{
    if (position < 0 || position >= recordCount())
        return {};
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
    size_t total = m_rows.capacity() * sizeof(RowPtr) + m_visible.capacity() * sizeof(uint32_t);
    for (const RowPtr &r : m_rows)
        if (r)
            total += malloc_usable_size(r.get());
    return total;
}

size_t TableCache::rawValueBytes() const
{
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
