#pragma once
#include "Command.h"
#include "Connection.h"
#include "DataSource.h"
#include "Provider.h"
#include "TableCache.h"
#include <QObject>
#include <memory>
#include <vector>

// The data module: both database connections and, per table, the chain of table
// command (SQL...), provider (DSP...), table cache (TB...) and data source (DS...).
// Every window works on these shared caches.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *owner = nullptr);
    ~TDM() override;

    // Creation steps: reads the configuration file for the business database path, sets
    // the four parameters of both connections and connects them. Throws DataError for
    // the first connection that fails; the caches try again when they are opened.
    void connectDatabases();
    static QString businessDatabasePath();

    Connection *SQLConnection1; // "TARVELO": the business database
    Connection *SQLConnection2; // "CONFIGESTOQUE": the settings database

#define TARVELO_CHAIN(SQLNAME, DSPNAME, TBNAME, DSNAME) \
    TableCommand *SQLNAME;                               \
    Provider *DSPNAME;                                   \
    TableCache *TBNAME;                                  \
    DataSource *DSNAME;
    TARVELO_CHAIN(SQLFORNECEDOR, DSPFORNECEDOR, TBFORNECEDOR, DSFORNECEDOR)
    TARVELO_CHAIN(SQLPRODUTOS, DSPPRODUTOS, TBPRODUTOS, DSPRODUTOS)
    TARVELO_CHAIN(SQLGRUPO, DSPGRUPO, TBGRUPO, DSGRUPO)
    TARVELO_CHAIN(SQLSUBGRUPO, DSPSUBGRUPO, TBSUBGRUPO, DSSUBGRUPO)
    TARVELO_CHAIN(SQLMOVIMENTACAO, DSPMOVIMENTACAO, TBMOVIMENTACAO, DSMOVIMENTACAO)
    TARVELO_CHAIN(SQLUSUARIO, DSPUSUARIO, TBUSUARIO, DSUSUARIO)
    TARVELO_CHAIN(SQLVERSAO, DSPVERSAO, TBVERSAO, DSVERSAO)
    TARVELO_CHAIN(SQLCLIENTE, DSPCLIENTE, TBCLIENTE, DSCLIENTE)
    TARVELO_CHAIN(SQLEMPRESA, DSPEMPRESA, TBEMPRESA, DSEMPRESA)
    TARVELO_CHAIN(SQLCENTRO, DSPCENTRO, TBCENTRO, DSCENTRO)
    TARVELO_CHAIN(SQLCONFIG, DSPCONFIG, TBCONFIG, DSCONFIG)
#undef TARVELO_CHAIN

    // Orders a cache by a field list: reuses an index definition with the same list and
    // options, else adds "Index" + (count + 1).
    void OrdenarDataSet(TableCache *cache, const QString &fields, IndexOptions options = {});

    // A field object by its full name: "TBPRODUTOSESTOQUEATUAL" or "SQLPRODUTOSESTOQUEATUAL".
    Field *fieldByName(const QString &name) const;
    std::vector<TableCache *> caches() const;

private:
    struct Chain {
        QString stem;
        std::unique_ptr<TableCommand> command;
        std::unique_ptr<Provider> provider;
        TableCache *cache;
    };
    void addChain(Connection *connection, const QString &table, const QString &sqlName, const QString &cacheName,
                  const QString &dsName, QStringList columns, TableCommand *&sql, Provider *&dsp,
                  TableCache *&tb, DataSource *&ds);

    std::unique_ptr<Connection> m_business, m_settings;
    std::vector<Chain> m_chains;
};

// The one data module of the run.
extern TDM *DM;
