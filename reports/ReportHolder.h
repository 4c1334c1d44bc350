#pragma once
#include "Report.h"
#include "ReportRows.h"
#include <QObject>
#include <functional>
#include <memory>

class Query;

// What a report's holder keeps between the filter window's build and the preview, print
// or export: the layout, the report query and the copy of its rows that the report and
// the export read. Never shown as a window.
class ReportHolder : public QObject {
    Q_OBJECT
public:
    ~ReportHolder() override;

    Report QuickRep1;
    std::unique_ptr<Query> QRelatorio;
    ReportRows TBRelatorio; // the rows of QRelatorio, in the report's order

    // Runs QRelatorio into TBRelatorio.
    virtual void abrir(const std::function<void(int)> &progress = {});

    // Run-time texts of the layout.
    void setTexto(const QString &item, const QString &text);
    QString texto(const QString &item);

protected:
    explicit ReportHolder(QObject *owner);
};
