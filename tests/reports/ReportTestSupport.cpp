/*
 * Test helpers: openShop and closeShop bracket each test with a fresh TestDatabase, cleared dialog
 * scripts and a temporary export folder whose opened files land in m_opened; the free functions
 * turn report rows, bands and sheet rows into plain lists to compare.
 */
#include "ReportTestSupport.h"
#include "Formats.h"
#include "SpreadsheetExport.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "XlsxReader.h"

void ReportTestFixture::openShop(void (*fill)(TestDatabase &))
{
    m_db = std::make_unique<TestDatabase>();
    fill(*m_db);
    scripted().clear();
    scripted().modalWindows.clear();
    scripted().modalScripts.clear();
    m_out = std::make_unique<QTemporaryDir>();
    SpreadsheetExport::setFolder(m_out->path());
    m_opened.clear();
    // The opener only records the path and reports success; m_opened is emptied just before so it
    // lists this test's files alone.
    SpreadsheetExport::setOpener([this](const QString &path) {
        m_opened << path;
        return true;
    });
}

void ReportTestFixture::closeShop()
{
    m_db.reset();
    DM = nullptr;
}

void insertCompany(TestDatabase &db)
{
    db.exec(QStringLiteral("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, ENDERECO, CIDADE, UF, CNPJ) VALUES "
                           "(1, 'LOJA EXEMPLO LTDA', 'RUA DAS FLORES, 10', 'CURITIBA', 'PR', '12.345.678/0001-90')"));
}

QList<int> codes(const RowSource &rows)
{
    QList<int> out;
    // The walk stops at the first r for which fetch fails, and endWalk then closes it.
    for (int r = 0; rows.fetch(r); ++r)
        out << rows.value(r, QStringLiteral("CODIGO")).toInt();
    rows.endWalk();
    return out;
}

ReportRows rowsOf(const QueryRows &rows)
{
    ReportRows copy;
    copy.load(rows);
    return copy;
}

std::vector<const PlacedBand *> bandsOf(const std::vector<ReportPage> &pages, BandKind kind)
{
    std::vector<const PlacedBand *> out;
    for (const ReportPage &p : pages)
        for (const PlacedBand &b : p.bands)
            if (b.kind == kind)
                out.push_back(&b);
    return out;
}

QString textOf(const PlacedBand &b, const char *item) { return b.item(QString::fromLatin1(item))->text; }

QStringList textsOf(const QVariantList &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << Formats::text(v);
    return out;
}

QStringList shownRow(const XlsxReader &book, int row, qsizetype width)
{
    QStringList shown = book.shownRow(row);
    // A row stored with 3 cells and width 5 gets two empty strings appended; a longer row is kept
    // whole.
    while (shown.size() < width)
        shown << QString();
    return shown;
}
