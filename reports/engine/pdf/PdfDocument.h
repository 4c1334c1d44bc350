#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QSizeF>
#include <QString>
#include <vector>

// The file structure of a PDF written as it goes: each page is compressed and written
// when it is finished, so memory stays flat however many pages a report has. Objects
// shared by all pages (fonts, pictures) are named in one resource dictionary written at
// the end, with the page tree, the catalogue and the cross-reference table.
class PdfDocument {
public:
    // Writes to `out`, already open for writing; the caller puts the file in place.
    PdfDocument(QIODevice &out, QSizeF paperMm);
    bool open();

    int newObject() { m_offsets.push_back(0); return int(m_offsets.size()) - 1; }
    void writeObject(int number, const QByteArray &body);
    // A stream object; `dict` holds the entries besides /Length and /Filter.
    void writeStream(int number, const QByteArray &dict, const QByteArray &data, bool compress = true);
    void addPage(const QByteArray &content);
    // A font or picture the pages use: /Font or /XObject, its name and object.
    void addResource(const QByteArray &kind, const QByteArray &name, int object);

    // Writes what the pages share; false when anything failed to write.
    bool finish(const QString &title);
    int pageCount() const { return int(m_pages.size()); }

private:
    void write(const QByteArray &bytes);
    static QByteArray textString(const QString &text);

    QIODevice &m_file;
    QSizeF m_paper;
    bool m_ok = true;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets{0}; // by object number; object 0 is the free list's head
    std::vector<int> m_pages;
    int m_pageTree = 0, m_resources = 0;
    QByteArray m_fonts, m_pictures; // resource entries
};
