#pragma once
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <map>

class Connection;

// What a table cache reads its rows from: a whole table, or a window's own query.
class Command {
public:
    explicit Command(Connection *connection) : m_connection(connection) {}
    virtual ~Command() = default;

    Connection *connection() const { return m_connection; }
    virtual QString sql() const = 0;
    // The text handed to the driver: sql() unless a placeholder must go by position.
    virtual QString statement() const { return sql(); }
    // The base table, for reading column widths, required columns and keys; empty for
    // queries that are only read.
    virtual QString tableName() const { return {}; }
    // Runs the statement forward-only; throws DataError.
    virtual QSqlQuery execute();
    // A short keyed read a table cache takes through NativeRead instead of Qt's driver:
    // outside a transaction guard it costs no transaction and no preparation of its own.
    virtual bool readsNatively() const { return false; }
    // The named parameters' values, for such a read.
    virtual QVariantMap boundValues() const { return {}; }

protected:
    virtual void bind(QSqlQuery &) {}

private:
    Connection *m_connection;
};

// Reads all rows of one table (all listed columns), in database order.
class TableCommand : public Command {
public:
    TableCommand(Connection *connection, QString table, QStringList columns = {});
    QString sql() const override;
    QString tableName() const override { return m_table; }

private:
    QString m_table;
    QStringList m_columns;
};

// A query with named parameters (":grupo"), the same name allowed several times.
// Values are always bound, never pasted into the text. In an EXECUTE BLOCK the
// placeholders belong in its parameter list ("EXECUTE BLOCK (P_DATA DATE = :data) ...");
// its body names the block's variables (":P_DATA") and binds nothing.
class Query : public Command {
public:
    explicit Query(Connection *connection, QStringList lines = {});
    void setSql(QStringList lines) { m_lines = std::move(lines); }
    QStringList lines() const { return m_lines; }
    QString sql() const override { return m_lines.join('\n'); }

    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    bool hasParam(const QString &name) const { return m_params.count(name.toLower()) > 0; }
    void clearParams() { m_params.clear(); }

    // Runs a statement that returns no rows (or reads a single value) with the
    // current parameters; throws DataError.
    QSqlQuery exec();
    QVariant scalar();

    QString statement() const override;
    QVariantMap boundValues() const override;
    // The text with positional placeholders where the driver needs them (a block's
    // parameter list) and the names they stand for, in order.
    std::pair<QString, QStringList> positional() const;

protected:
    void bind(QSqlQuery &q) override;
    QVariant valueOf(const QString &name) const;

private:
    QStringList m_lines;
    std::map<QString, QVariant> m_params;
};
