/*
 * Reads and writes Tarvelo.ini through a single QSettings kept in a function-local static, and
 * answers with a built-in default for any key the file lacks. The QSettings is rebuilt whenever
 * the settings path changes and dropped by reload(). ensureFile creates the file from the defaults
 * or narrows an existing file's permissions to its owner.
 */
#include "AppSettings.h"
#include "AppPaths.h"
#include <QFile>
#include <QMap>
#include <QSettings>
#include <memory>

namespace AppSettings {

namespace {

const QMap<QString, QVariant> &defaults()
{
    static const QMap<QString, QVariant> d = {
        {QString::fromLatin1(kDatabasePassword), QStringLiteral("dbpass123")},
        {QString::fromLatin1(kMasterInitialPassword), QStringLiteral("KOVBRN")},
        {QString::fromLatin1(kUpdateServer), QStringLiteral("http://localhost:8080")},
        // The publisher's key of this build (empty unless given when configuring).
        {QString::fromLatin1(kUpdatePublicKey), QString::fromLatin1(TARVELO_UPDATE_PUBLIC_KEY)},
    };
    return d;
}

std::unique_ptr<QSettings> &store()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

QSettings &settings()
{
    auto &s = store();
    // Rebuilt when the settings path differs from the open one, as after setExeFolder points the
    // program at another folder.
    if (!s || s->fileName() != AppPaths::settingsFile())
        s = std::make_unique<QSettings>(AppPaths::settingsFile(), QSettings::IniFormat);
    return *s;
}

} // namespace

QVariant defaultValue(const char *key) { return defaults().value(QString::fromLatin1(key)); }

// The default goes in as QSettings' fallback, so a key missing from the file still gives the
// built-in value.
QVariant value(const char *key) { return settings().value(QString::fromLatin1(key), defaultValue(key)); }

void setValue(const char *key, const QVariant &v)
{
    settings().setValue(QString::fromLatin1(key), v);
    // Synced on every write so the change reaches the file at once.
    settings().sync();
}

void ensureFile()
{
    const QString path = AppPaths::settingsFile();
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // An existing file is never rewritten with defaults; only its group and other permission bits
    // are removed if any is set.
    if (QFile::exists(path)) {
        // It holds the database password: a copy readable by others is closed again.
        const QFile::Permissions now = QFile::permissions(path);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        if (now & others)
            QFile::setPermissions(path, ownerOnly);
        return;
    }
    QSettings &s = settings();
    for (auto it = defaults().begin(); it != defaults().end(); ++it)
        s.setValue(it.key(), it.value());
    s.sync();
    // Set after sync, once the file exists on disk.
    QFile::setPermissions(path, ownerOnly);
}

// The next settings() call builds a new QSettings, which reads the file again.
void reload() { store().reset(); }

} // namespace AppSettings
