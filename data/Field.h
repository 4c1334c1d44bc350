#pragma once
#include "FieldType.h"
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

class TableCache;

// How a column is shown and typed: its display format and entry mask travel with the
// column, so every bound control and report inherits them.
enum class DisplayFormat { Plain, Currency };

// One column of a table cache, reading and writing the cache's current row.
class Field {
public:
    Field(TableCache *cache, int index, QString fieldName, FieldType type, int size, bool required, bool key);

    TableCache *dataSet() const { return m_cache; }
    int index() const { return m_index; }
    QString fieldName() const { return m_fieldName; }
    // Cache name + column name: "TBPRODUTOSESTOQUEATUAL".
    QString name() const;
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; } // characters, for texts
    bool required() const { return m_required; }
    bool isKey() const { return m_key; }
    bool isNumeric() const;

    DisplayFormat displayFormat() const { return m_display; }
    void setDisplayFormat(DisplayFormat f) { m_display = f; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask) { m_editMask = mask; }

    QVariant value() const;
    void setValue(const QVariant &v); // puts the cache in edit mode when browsing
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    int asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    QDate asDate() const { return value().toDate(); }
    QTime asTime() const { return value().toTime(); }
    QByteArray asBytes() const { return value().toByteArray(); }

    // Parses typed text by the column's type; an empty text clears the value. Throws
    // DataError with a Portuguese message for text that is not a valid value, naming the
    // field by `shownName` (the caption the user sees) or else by its column.
    void setAsString(const QString &text, const QString &shownName = {});
    void setAsInteger(int v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }

    // The text a control shows: currency and dates in the user's format.
    QString displayText() const;
    static QString format(const QVariant &v, FieldType type, DisplayFormat display);
    QVariant parse(const QString &text, const QString &shownName = {}) const;

private:
    TableCache *m_cache;
    int m_index;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    bool m_required;
    bool m_key;
    DisplayFormat m_display = DisplayFormat::Plain;
    QString m_editMask;
};
