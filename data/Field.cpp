/*
 * Reads and writes one column of the owning cache's current row through the cache's fieldValue and
 * setFieldValue, by column index, and converts between values and text. parse() yields a typed
 * QVariant, gives a typed NULL for empty input, or throws DataError; setAsString() stores only
 * what parse() accepted.
 */
#include "Field.h"
#include "DataError.h"
#include "Formats.h"
#include "TableCache.h"

Field::Field(TableCache *cache, int index, QString fieldName, FieldType type, int size, bool required, bool key)
    : m_cache(cache), m_index(index), m_fieldName(std::move(fieldName)), m_type(type), m_size(size),
      m_required(required), m_key(key)
{
}

// There is no separator: the cache name and the column name are joined directly.
QString Field::name() const { return m_cache->objectName() + m_fieldName; }

bool Field::isNumeric() const
{
    return m_type == FieldType::Integer || m_type == FieldType::LargeInt || m_type == FieldType::Float;
}

QVariant Field::value() const { return m_cache->fieldValue(m_index); }

void Field::setValue(const QVariant &v) { m_cache->setFieldValue(m_index, v); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Date: return Formats::date(v.toDate());
    case FieldType::Time: return Formats::time(v.toTime());
    case FieldType::DateTime: return Formats::dateTime(v.toDateTime());
    // This uses Formats::number and ignores the display format, while format() uses quantity for
    // floats, or currency.
    case FieldType::Float: return Formats::number(v.toDouble());
    default: return v.toString();
    }
}

QString Field::format(const QVariant &v, FieldType type, DisplayFormat display)
{
    if (v.isNull())
        return {};
    if (display == DisplayFormat::Currency)
        return Formats::currency(v.toDouble());
    switch (type) {
    case FieldType::Date: return Formats::date(v.toDate());
    case FieldType::Time: return Formats::time(v.toTime());
    case FieldType::DateTime: return Formats::dateTime(v.toDateTime());
    case FieldType::Float: return Formats::quantity(v.toDouble());
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

QString Field::displayText() const { return format(value(), m_type, m_display); }

QVariant Field::parse(const QString &text) const
{
    // Numbers and dates read the trimmed text, but strings keep the text as typed, so a text of
    // spaces is stored, not cleared.
    const QString t = text.trimmed();
    auto invalid = [&](const char *kind) {
        return DataError(QStringLiteral("'%1' não é %2 para o campo %3.")
                             .arg(text.trimmed(), QString::fromUtf8(kind), m_fieldName));
    };
    switch (m_type) {
    case FieldType::String:
        if (text.isEmpty())
            return nullOf(FieldType::String);
        // The length is counted in QChars, and a size of 0 or less means no limit. With size 10,
        // an 11-character text throws.
        if (m_size > 0 && text.size() > m_size)
            throw DataError(QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(m_fieldName).arg(m_size));
        return text;
    case FieldType::Blob:
        return text.isEmpty() ? nullOf(FieldType::Blob) : QVariant(text.toUtf8());
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: {
        if (t.isEmpty())
            return nullOf(m_type);
        // One rule for every number typed; integers read its digits, not the double.
        const Formats::TypedNumber n = Formats::readNumber(t);
        if (m_type == FieldType::Float) {
            if (!n.ok)
                throw DataError(invalid("um número válido").message()
                                + (n.advice.isEmpty() ? QString() : u' ' + n.advice));
            return n.value;
        }
        bool ok = false;
        // Integers come from the digit text, so 3000000000 is accepted for LargeInt but rejected
        // for Integer as outside the 32-bit range.
        const qlonglong whole = n.plain.toLongLong(&ok);
        if (!n.ok || !ok || (m_type == FieldType::Integer && (whole > INT32_MAX || whole < INT32_MIN)))
            throw invalid("um número inteiro válido");
        return m_type == FieldType::Integer ? QVariant(int(whole)) : QVariant(whole);
    }
    case FieldType::Date: {
        // Formats judges emptiness on the untrimmed text; only a non-empty date is parsed, and
        // from the trimmed one.
        if (Formats::isEmptyDateText(text))
            return nullOf(FieldType::Date);
        const QDate d = Formats::parseDate(t);
        if (!d.isValid())
            throw invalid("uma data válida");
        return d;
    }
    case FieldType::Time: {
        if (Formats::isEmptyTimeText(text))
            return nullOf(FieldType::Time);
        const QTime tm = Formats::parseTime(t);
        if (!tm.isValid())
            throw invalid("um horário válido");
        return tm;
    }
    case FieldType::DateTime: {
        if (t.isEmpty())
            return nullOf(FieldType::DateTime);
        // This is one fixed pattern that includes seconds, so a text without the seconds part does
        // not parse and throws.
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!dt.isValid())
            throw invalid("uma data e hora válida");
        return dt;
    }
    }
    // Only a type value outside the switch's cases reaches this line.
    return text;
}

// parse throws before setValue, so invalid text leaves the row and its edit state unchanged.
void Field::setAsString(const QString &text) { setValue(parse(text)); }
