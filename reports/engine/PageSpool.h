#pragma once
#include "ReportPage.h"
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <vector>

// Laid-out pages kept compactly in a temporary file instead of in memory, so that a
// report of any length can be previewed, printed and saved with memory that does not
// grow with its pages. What the painter needs is kept; names and columns are not.
// Pictures (the company logo on every page) are kept once, in memory.
class PageSpool {
public:
    PageSpool();

    bool append(const ReportPage &page); // false when the file cannot be written
    int count() const { return int(m_offsets.size()); }
    ReportPage page(int index) const;
    qint64 bytes() const { return m_end; } // on disk

private:
    QByteArray encode(const ReportPage &page);
    ReportPage decode(const QByteArray &bytes) const;
    int intern(const QString &family);

    mutable QTemporaryFile m_file;
    std::vector<qint64> m_offsets;
    qint64 m_end = 0;
    QStringList m_families;
    QHash<QString, int> m_familyIndex;
    QHash<qint64, QImage> m_pictures; // by cacheKey: the items share one image
};
