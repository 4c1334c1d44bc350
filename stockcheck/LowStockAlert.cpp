/*
 * Keeps a status-bar label in step with the number of products below their minimum stock. Postings
 * send a count through StockEvents, and mostrar either shows that count or recounts through
 * atualizar. display stores the count, sets the text and hides the label at zero. A left-button
 * release inside the label emits clicked, which opens the below-minimum report for the label's
 * window.
 */
#include "LowStockAlert.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "StockEvents.h"
#include "UDM.h"
#include "UFiltroEstoque.h"
#include <QMouseEvent>

LowStockAlert::LowStockAlert(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("txtEstoqueMinimo"));
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold; padding: 0 8px;"));
    setToolTip(QStringLiteral("Clique para ver os produtos abaixo do estoque mínimo"));
    hide();
    // Queued: shown after the posting's commit has returned, never inside it.
    connect(&StockEvents::instance(), &StockEvents::belowMinimumChanged, this, &LowStockAlert::mostrar,
            Qt::QueuedConnection);
    connect(this, &LowStockAlert::clicked, this, [this] { Relatorios::abrirEstoqueAbaixoDoMinimo(window()); });
}

QString LowStockAlert::countSql() { return StockEvents::belowMinimumCountSql(); }

int LowStockAlert::count(Connection *connection)
{
    return Query(connection, {countSql()}).scalar().toInt();
}

QString LowStockAlert::texto(int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 produto abaixo do estoque mínimo");
    return QStringLiteral("%1 produtos abaixo do estoque mínimo").arg(count);
}

void LowStockAlert::atualizar()
{
    int counted = 0;
    // A failed count leaves counted at 0, so display hides the note instead of keeping an old
    // number on screen.
    try {
        counted = count(DM->SQLConnection1);
    } catch (const DataError &) {
    }
    display(counted);
}

void LowStockAlert::mostrar(int belowMinimum)
{
    if (belowMinimum < 0)
        atualizar();
    else
        display(belowMinimum);
}

void LowStockAlert::display(int count)
{
    m_count = count;
    setText(texto(m_count));
    setVisible(m_count > 0);
}

void LowStockAlert::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Only a left release that is still inside the label counts as a click, so pressing and then
    // dragging off the label cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
