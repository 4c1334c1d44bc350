#include "ReportRows.h"
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

FieldType typeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::Short: return FieldType::Integer;
    case QMetaType::LongLong: return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

} // namespace

ReportRows::ReportRows(QStringList columns, std::vector<FieldType> types)
    : m_columns(std::move(columns)), m_layout(std::move(types))
{
    for (QString &c : m_columns)
        c = c.toUpper();
}

void ReportRows::load(QSqlQuery &query, const std::function<void(int)> &progress)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    std::vector<FieldType> types;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i).toUpper();
        types.push_back(typeOf(rec.field(i)));
    }
    *this = ReportRows(names, types);
    std::vector<QVariant> values(types.size());
    while (query.next()) {
        for (int c = 0; c < int(values.size()); ++c)
            values[size_t(c)] = query.value(c);
        m_rows.push_back(m_layout.encode(values));
        if (progress && m_rows.size() % 4096 == 0)
            progress(int(m_rows.size()));
    }
    m_rows.shrink_to_fit();
}

void ReportRows::append(const std::vector<QVariant> &values) { m_rows.push_back(m_layout.encode(values)); }

QVariant ReportRows::value(int row, int column) const { return m_layout.value(m_rows[size_t(row)].get(), column); }
