/*
 * Writes a PDF front to back through one QIODevice, counting the bytes written so each object's
 * offset is known when it is written. open() writes the header and reserves the numbers of the
 * page tree and the resource dictionary, which every page refers to before either exists.
 * addPage() writes each page's compressed stream and page object at once, and addResource()
 * gathers shared entries as text. finish() comes last and writes the page tree, resources,
 * catalogue, information, cross-reference table and trailer. A failed write or compression leaves
 * m_ok false for good, and finish() reports it.
 */
#include "PdfDocument.h"
#include <QDateTime>
#include <QFileDevice>
#include <zlib.h>

namespace {
// Millimetres to PDF points: 210 mm times 72/25.4 gives 595.28 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
}

PdfDocument::PdfDocument(QIODevice &out, QSizeF paperMm) : m_file(out), m_paper(paperMm) {}

bool PdfDocument::open()
{
    if (!m_file.isWritable())
        return false;
    // The header must be the first bytes of the file, before any object offset is taken.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Reserved here because each page object names them, and they are only written in finish().
    m_pageTree = newObject();
    m_resources = newObject();
    return m_ok;
}

void PdfDocument::write(const QByteArray &bytes)
{
    // A short write is recorded rather than returned; m_written still advances, so later offsets
    // count the bytes that were meant to be there.
    if (m_file.write(bytes) != bytes.size())
        m_ok = false;
    m_written += bytes.size();
}

void PdfDocument::writeObject(int number, const QByteArray &body)
{
    // The cross-reference table needs each object's byte offset, taken just before its header is
    // written.
    m_offsets[size_t(number)] = m_written;
    write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

void PdfDocument::writeStream(int number, const QByteArray &dict, const QByteArray &data, bool compress)
{
    QByteArray packed;
    if (compress) {
        // The fastest level: pages are mostly repeated operators, which it packs nearly as
        // well as the default level at a fraction of the time.
        uLongf size = compressBound(uLong(data.size()));
        // compressBound gives the worst-case size; the buffer is cut to the real size once
        // compress2 reports it.
        packed.resize(qsizetype(size));
        if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                      uLong(data.size()), Z_BEST_SPEED) != Z_OK) {
            m_ok = false;
            return;
        }
        packed.resize(qsizetype(size));
    }
    const QByteArray &body = compress ? packed : data;
    m_offsets[size_t(number)] = m_written;
    write(QByteArray::number(number) + " 0 obj\n<< " + dict + " /Length " + QByteArray::number(body.size()) +
          (compress ? " /Filter /FlateDecode" : "") + " >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

void PdfDocument::addPage(const QByteArray &content)
{
    // The stream is numbered first so the page can point at it; only the page number is kept, for
    // the page tree's Kids.
    const int stream = newObject(), page = newObject();
    writeStream(stream, {}, content);
    writeObject(page, "<< /Type /Page /Parent " + QByteArray::number(m_pageTree) + " 0 R /Resources " +
                          QByteArray::number(m_resources) + " 0 R /Contents " + QByteArray::number(stream) + " 0 R >>");
    m_pages.push_back(page);
}

// Any kind other than /Font goes into the XObject entries.
void PdfDocument::addResource(const QByteArray &kind, const QByteArray &name, int object)
{
    (kind == "/Font" ? m_fonts : m_pictures) += name + ' ' + QByteArray::number(object) + " 0 R ";
}

// Texts of the document information in UTF-16 with its byte order mark, so any
// character of a title survives.
QByteArray PdfDocument::textString(const QString &text)
{
    QByteArray hex("<FEFF");
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

bool PdfDocument::finish(const QString &title)
{
    const QByteArray width = QByteArray::number(m_paper.width() * kPointsPerMm, 'f', 2),
                     height = QByteArray::number(m_paper.height() * kPointsPerMm, 'f', 2);
    QByteArray kids;
    for (int p : m_pages)
        kids += QByteArray::number(p) + " 0 R ";
    // The MediaBox sits in the page tree, so every page inherits the one paper size.
    writeObject(m_pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(m_pages.size())) +
                                " /MediaBox [0 0 " + width + ' ' + height + "] >>");
    writeObject(m_resources, "<< /ProcSet [/PDF /Text /ImageC /ImageB] /Font << " + m_fonts + ">> /XObject << " +
                                 m_pictures + ">> >>");
    const int catalogue = newObject(), info = newObject();
    writeObject(catalogue, "<< /Type /Catalog /Pages " + QByteArray::number(m_pageTree) + " 0 R >>");
    writeObject(info, "<< /Title " + textString(title) + " /Creator (Tarvelo) /Producer (Tarvelo) /CreationDate (D:" +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ") >>");
    const qint64 xref = m_written;
    // Object 0 heads the free list with generation 65535; every other object gets a ten-digit
    // offset with generation 0.
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t k = 1; k < m_offsets.size(); ++k)
        table += QByteArray::number(m_offsets[k]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root " +
          QByteArray::number(catalogue) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
          QByteArray::number(xref) + "\n%%EOF\n");
    if (auto *file = qobject_cast<QFileDevice *>(&m_file); file && !file->flush())
        m_ok = false;
    return m_ok;
}
