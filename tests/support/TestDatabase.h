#pragma once
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class TDM;

// A fresh program folder for one test: copies of the template databases made from
// schema/, a configuration file naming the business database, and a data module
// connected to them (set as the process-wide DM).
class TestDatabase {
public:
    explicit TestDatabase(bool connect = true);
    ~TestDatabase();

    QString folder() const;              // ends with '/'
    QString businessPath() const { return folder() + "TARVELO.GDB"; }
    TDM *dm() const { return m_dm.get(); }

    // Runs SQL on the business database through a connection of its own
    // (committed at once). Throws on failure.
    void exec(const QString &sql, const QVariantList &binds = {});
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {});

    static QString businessTemplate();
    static QString settingsTemplate();

private:
    QSqlQuery run(const QString &sql, const QVariantList &binds);
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};
