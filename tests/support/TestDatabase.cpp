/*
 * Gives each test a temporary folder holding copies of the business and settings template
 * databases, points the application's paths and settings at it and writes the config file naming
 * the business database; it can also create the data module and connect it. The test's own queries
 * go through a separate QIBASE connection named "test-side", opened lazily by run() and reused,
 * with every failure thrown as DataError; exec(), scalar() and rows() wrap run(). The destructor
 * drops the data module first, then closes and removes that connection.
 */
#include "TestDatabase.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "Connection.h"
#include "DataError.h"
#include "UDM.h"
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>

QString TestDatabase::businessTemplate() { return QStringLiteral(TARVELO_TEMPLATE_PATH); }
QString TestDatabase::settingsTemplate() { return QStringLiteral(CONFIG_TEMPLATE_PATH); }

TestDatabase::TestDatabase(bool connect)
{
    // The copies are made readable and writable by the owner.
    QFile::copy(businessTemplate(), folder() + "TARVELO.GDB");
    QFile::copy(settingsTemplate(), folder() + "CONFIG.GDB");
    QFile::setPermissions(folder() + "TARVELO.GDB", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(folder() + "CONFIG.GDB", QFile::ReadOwner | QFile::WriteOwner);
    // Settings are reloaded after the folder changes, so they are read from the temporary folder.
    AppPaths::setExeFolder(m_dir.path());
    AppSettings::reload();
    QFile cfg(AppPaths::configFile());
    cfg.open(QIODevice::WriteOnly);
    cfg.write(businessPath().toUtf8());
    cfg.close();
    if (connect) {
        m_dm = std::make_unique<TDM>();
        // The global DM points at this module until the destructor resets it.
        DM = m_dm.get();
        m_dm->connectDatabases();
    }
}

TestDatabase::~TestDatabase()
{
    m_dm.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("test-side"), false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-side"));
}

QString TestDatabase::folder() const { return m_dir.path() + '/'; }

QSqlQuery TestDatabase::run(const QString &sql, const QVariantList &binds)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("test-side"), false);
    if (!db.isValid())
        db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("test-side"));
    // A connection left pointing at another file is closed and pointed at this folder's business
    // database.
    if (db.databaseName() != businessPath()) {
        db.close();
        db.setDatabaseName(businessPath());
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("dbpass123"));
    }
    if (!db.isOpen() && !db.open())
        throw DataError(db.lastError().text());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DataError(q.lastError().text());
    // Binds are positional, in the order of the list.
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw DataError(q.lastError().text());
    return q;
}

void TestDatabase::exec(const QString &sql, const QVariantList &binds) { run(sql, binds); }

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(sql, binds);
    // The first column of the first row, or an invalid QVariant when no row comes back.
    return q.next() ? q.value(0) : QVariant();
}

QList<QVariantList> TestDatabase::rows(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(sql, binds);
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}
