#pragma once
#include "TestDatabase.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

// A small file system of the test's own (tmpfs, needs root; 1 to 2 MB more than the
// template) holding a copy of the template business database, to be filled up with a filler file and freed again.
//
//   SmallDisk disk;
//   if (!disk.reason().isEmpty())
//       QSKIP(qPrintable(disk.reason()));
//   disk.fill(0);            // leaves no byte free
//   ...
//   disk.free();
class SmallDisk {
public:
    SmallDisk()
    {
        if (::getuid() != 0) {
            m_reason = QStringLiteral("needs root to mount a small file system");
            return;
        }
        // 1 MB beyond the template, whatever its size: freeing the filler always leaves
        // the database room to grow again.
        m_size = (QFileInfo(TestDatabase::businessTemplate()).size() / (1024 * 1024) + 2) * 1024 * 1024;
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                         QStringLiteral("size=%1").arg(m_size), QStringLiteral("tmpfs"), m_dir.path()})
            != 0) {
            m_reason = QStringLiteral("cannot mount a small file system here");
            return;
        }
        m_mounted = true;
        QFile::copy(TestDatabase::businessTemplate(), database());
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString reason() const { return m_reason; } // why the test cannot run here, or empty
    QString database() const { return m_dir.path() + QStringLiteral("/TARVELO.GDB"); }

    // Writes a filler until at most `leaveFree` bytes are left.
    void fill(qint64 leaveFree)
    {
        QFile filler(m_dir.path() + QStringLiteral("/filler"));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        qint64 room = m_size - QFile(database()).size() - leaveFree;
        while ((leaveFree > 0 ? room >= block.size() : true) && filler.write(block) == block.size() && filler.flush())
            room -= block.size();
    }
    void free() { QFile::remove(m_dir.path() + QStringLiteral("/filler")); }

private:
    QTemporaryDir m_dir;
    qint64 m_size = 0;
    QString m_reason;
    bool m_mounted = false;
};
