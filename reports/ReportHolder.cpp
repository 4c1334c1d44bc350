/*
 * Creates the report query on DM's connection and points the layout at its rows. setTexto ignores
 * an item name the layout lacks, and texto returns an empty text for one.
 */
#include "ReportHolder.h"
#include "Command.h"
#include "UDM.h"

// QRelatorio is declared before TBRelatorio, so the query exists when TBRelatorio binds to it.
ReportHolder::ReportHolder(QObject *owner) : QObject(owner), QRelatorio(std::make_unique<Query>(DM->SQLConnection1))
{
    QuickRep1.setSource(&TBRelatorio);
}

ReportHolder::~ReportHolder() = default;

void ReportHolder::abrir() { TBRelatorio.open(); }

void ReportHolder::setTexto(const QString &item, const QString &text)
{
    if (ReportItem *i = QuickRep1.item(item))
        i->text = text;
}

QString ReportHolder::texto(const QString &item)
{
    ReportItem *i = QuickRep1.item(item);
    return i ? i->text : QString();
}
