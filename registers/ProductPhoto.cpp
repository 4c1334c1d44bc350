/*
 * Keeps one product's photo loaded in the TBFoto cache through QFoto and writes photos through
 * QAtualizaFoto. store writes at once and reloads. hold keeps bytes in memory and only shows them
 * in the cache's row, and writeHeld later writes them inside the caller's transaction. reload
 * shows the held photo again when it reloads the same product, so a pending photo stays visible.
 */
#include "ProductPhoto.h"
#include "Command.h"
#include "DataSource.h"
#include "TableCache.h"
#include "Transaction.h"
#include "UDM.h"

ProductPhoto::ProductPhoto()
    : QFoto(std::make_unique<Query>(DM->SQLConnection1,
                                    QStringList{QStringLiteral("SELECT TPRODUTO.FOTO FROM TPRODUTO "),
                                                QStringLiteral("WHERE TPRODUTO.CODIGO = :produto")})),
      TBFoto(std::make_unique<TableCache>(QStringLiteral("TBFoto"))),
      m_source(std::make_unique<DataSource>(QStringLiteral("DSFoto"), TBFoto.get())),
      QAtualizaFoto(std::make_unique<Query>(
          DM->SQLConnection1,
          QStringList{QStringLiteral("UPDATE TPRODUTO SET FOTO = :foto"), QStringLiteral("WHERE CODIGO = :produto")}))
{
    TBFoto->setCommand(QFoto.get());
}

ProductPhoto::~ProductPhoto() = default;

void ProductPhoto::reload(const QVariant &product)
{
    TBFoto->close();
    // A null product is bound as a typed null int rather than an untyped null.
    QFoto->setParam(QStringLiteral("produto"), product.isNull() ? QVariant(QMetaType(QMetaType::Int)) : product);
    TBFoto->open();
    if (holding() && m_heldFor == product)
        showHeld();
}

bool ProductPhoto::store(const QVariant &product, const QByteArray &bytes)
{
    QAtualizaFoto->setParam(QStringLiteral("foto"), bytes);
    QAtualizaFoto->setParam(QStringLiteral("produto"), product);
    // True only when the UPDATE affected at least one row.
    const bool stored = QAtualizaFoto->exec().numRowsAffected() > 0;
    reload(product);
    return stored;
}

void ProductPhoto::hold(const QVariant &product, const QByteArray &bytes)
{
    m_heldFor = product;
    m_held = bytes;
    showHeld();
}

void ProductPhoto::dropHeld()
{
    m_heldFor = QVariant();
    m_held.clear();
}

void ProductPhoto::writeHeld(Transaction &t)
{
    // Nothing is written unless a photo is held; the same UPDATE text runs inside the caller's
    // transaction.
    if (holding())
        t.execOneRow(QAtualizaFoto->sql(), {{QStringLiteral("foto"), m_held}, {QStringLiteral("produto"), m_heldFor}});
}

// Shown in the picture control without touching the database: the photo cache has no
// writer, its row only carries the bytes for display.
void ProductPhoto::showHeld()
{
    // Before the cache has been opened there is no row to set.
    if (!TBFoto->isActive())
        return;
    TBFoto->fieldByName(QStringLiteral("FOTO"))->setValue(m_held);
}
