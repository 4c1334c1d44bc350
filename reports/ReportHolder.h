#pragma once
#include "Command.h"
#include "Report.h"
#include "ReportRows.h"
#include <QObject>
#include <functional>
#include <memory>

// What a report's holder keeps between the filter window's build and the preview, print
// or export: the layout, the report query and its rows, read by the report and the
// export as they reach them. Never shown as a window.
class ReportHolder : public QObject {
    Q_OBJECT
public:
    ~ReportHolder() override;

    Report QuickRep1;
    std::unique_ptr<Query> QRelatorio;
    QueryRows TBRelatorio{*QRelatorio}; // the rows of QRelatorio, in the report's order

    // Runs QRelatorio; its rows are read as the report or the export walks them.
    virtual void abrir();

    // Run-time texts of the layout.
    void setTexto(const QString &item, const QString &text);
    QString texto(const QString &item);

protected:
    explicit ReportHolder(QObject *owner);
};
