/*
 * Builds the data module: a business connection and a settings connection, and for each table a
 * chain of command, provider, cache and data source whose pointers are also stored in the module's
 * named members. The commands and providers are owned through m_chains, the caches and data
 * sources have the module as their parent, and the global DM points at the module until it is
 * destroyed. connectDatabases sets both connections' parameters and opens them; fieldByName and
 * caches search the chains.
 */
#include "UDM.h"
#include "Placeholders.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "ConfigFile.h"
#include "DataError.h"
#include "Formats.h"

// Set by Startup::run; the destructor clears it only when it still points at the module being
// destroyed.
TDM *DM = nullptr;

namespace {

// Connection names must be unique per process; tests create several data modules.
QString uniqueName(const QString &base)
{
    // The counter is shared by every base name: the first call gives "TARVELO" and leaves serial
    // at 1, the second gives "CONFIGESTOQUE_2", and a second module gives "TARVELO_3".
    static int serial = 0;
    return serial++ == 0 ? base : QStringLiteral("%1_%2").arg(base).arg(serial);
}

} // namespace

TDM::TDM(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DM"));
    m_business = std::make_unique<Connection>(uniqueName(QStringLiteral("TARVELO")));
    m_settings = std::make_unique<Connection>(uniqueName(QStringLiteral("CONFIGESTOQUE")));
    // The unique_ptrs keep ownership; these members are plain views of the same connections.
    SQLConnection1 = m_business.get();
    SQLConnection2 = m_settings.get();
    // Placeholder rows this program is filling in stay its own across a server restart.
    PlaceholderReservations::claimOnAttach(SQLConnection1, this);

    auto *c1 = SQLConnection1;
    // Each addChain call also fills the four named members passed at its end.
    addChain(c1, "TFORNECEDOR", "SQLFORNECEDOR", "TBFORNECEDOR", "DSFORNECEDOR", {}, SQLFORNECEDOR, DSPFORNECEDOR,
             TBFORNECEDOR, DSFORNECEDOR);
    // The product picture is read and written by its own statements, never cached.
    addChain(c1, "TPRODUTO", "SQLPRODUTOS", "TBPRODUTOS", "DSPRODUTOS",
             {"CODIGO", "CODIGOBARRAS", "DESCRICAO", "REFERENCIA", "ESTOQUEINICIAL", "ESTOQUE_MINIMO",
              "ESTOQUE_MAXIMO", "PRECO_COMPRA", "PRECO_VENDA", "ESTOQUEATUAL", "UNIDADE", "FORNECEDOR", "GRUPO",
              "SUBGRUPO", "POS_PRATELEIRA", "OBS", "COR", "MODELO", "TAMANHO"},
             SQLPRODUTOS, DSPPRODUTOS, TBPRODUTOS, DSPRODUTOS);
    // Stock moves by postings of every workstation: written as a change, never a value.
    DSPPRODUTOS->addCounterColumn("ESTOQUEATUAL");
    addChain(c1, "TGRUPO", "SQLGRUPO", "TBGRUPO", "DSGRUPO", {}, SQLGRUPO, DSPGRUPO, TBGRUPO, DSGRUPO);
    addChain(c1, "TSUBGRUPO", "SQLSUBGRUPO", "TBSUBGRUPO", "DSSUBGRUPO", {}, SQLSUBGRUPO, DSPSUBGRUPO, TBSUBGRUPO,
             DSSUBGRUPO);
    addChain(c1, "TMOVIMENTACAO", "SQLMOVIMENTACAO", "TBMOVIMENTACAO", "DSMOVIMENTACAO", {}, SQLMOVIMENTACAO,
             DSPMOVIMENTACAO, TBMOVIMENTACAO, DSMOVIMENTACAO);
    addChain(c1, "TUSUARIO", "SQLUSUARIO", "TBUSUARIO", "DSUSUARIO", {}, SQLUSUARIO, DSPUSUARIO, TBUSUARIO, DSUSUARIO);
    addChain(c1, "TVERSAO", "SQLVERSAO", "TBVERSAO", "DSVERSAO", {}, SQLVERSAO, DSPVERSAO, TBVERSAO, DSVERSAO);
    addChain(c1, "TCLIENTE", "SQLCLIENTE", "TBCLIENTE", "DSCLIENTE", {}, SQLCLIENTE, DSPCLIENTE, TBCLIENTE, DSCLIENTE);
    addChain(c1, "TEMPRESA", "SQLEMPRESA", "TBEMPRESA", "DSEMPRESA", {}, SQLEMPRESA, DSPEMPRESA, TBEMPRESA, DSEMPRESA);
    addChain(c1, "CENTRO_CUSTO", "SQLCENTRO", "TBCENTRO", "DSCENTRO", {}, SQLCENTRO, DSPCENTRO, TBCENTRO, DSCENTRO);
    addChain(SQLConnection2, "TCONFIGURACAO", "SQLCONFIG", "TBCONFIG", "DSCONFIG", {}, SQLCONFIG, DSPCONFIG, TBCONFIG,
             DSCONFIG);

    // Only the display format changes; the stored values stay as they are.
    for (const char *col : {"PRECO_COMPRA", "PRECO_VENDA"})
        TBPRODUTOS->setColumnFormat(QString::fromLatin1(col), DisplayFormat::Currency);
    for (const char *col : {"PRECO_UNITARIO", "PRECO_TOTAL"})
        TBMOVIMENTACAO->setColumnFormat(QString::fromLatin1(col), DisplayFormat::Currency);
    // Input masks for the movement cache's date and time columns.
    TBMOVIMENTACAO->setColumnMask(QStringLiteral("DATA"), Formats::kDateMask);
    TBMOVIMENTACAO->setColumnMask(QStringLiteral("HORARIO"), Formats::kTimeMask);
}

TDM::~TDM()
{
    // Leaves DM alone when another module has replaced this one as the global.
    if (DM == this)
        DM = nullptr;
}

void TDM::addChain(Connection *connection, const QString &table, const QString &sqlName, const QString &cacheName,
                   const QString &dsName, QStringList columns, TableCommand *&sql, Provider *&dsp, TableCache *&tb,
                   DataSource *&ds)
{
    Chain chain;
    // The stem drops the two-letter prefix of the cache name, so TBPRODUTOS gives PRODUTOS, which
    // fieldByName matches after TB or SQL.
    chain.stem = cacheName.mid(2);
    chain.command = std::make_unique<TableCommand>(connection, table, std::move(columns));
    chain.provider = std::make_unique<Provider>(connection, table);
    // The cache has the module as parent; the command and provider it is given are owned by the
    // chain.
    chain.cache = new TableCache(cacheName, this);
    chain.cache->setCommand(chain.command.get());
    chain.cache->setProvider(chain.provider.get());
    // Moving the chain into m_chains moves only the unique_ptrs, so these pointers stay valid when
    // the vector grows.
    sql = chain.command.get();
    dsp = chain.provider.get();
    tb = chain.cache;
    ds = new DataSource(dsName, chain.cache, this);
    Q_UNUSED(sqlName)
    m_chains.push_back(std::move(chain));
}

QString TDM::businessDatabasePath()
{
    bool exists = false;
    const QString line = ConfigFile::firstLine(AppPaths::configFile(), &exists);
    // An empty first line, a missing file included, falls back to the default business database.
    return line.isEmpty() ? AppPaths::defaultBusinessDatabase() : line;
}

void TDM::connectDatabases()
{
    const QString password = AppSettings::databasePassword();
    // Both parameter lists are set before connecting, so a later cache open can retry.
    QString businessPath = AppPaths::defaultBusinessDatabase();
    QString failure;
    try {
        businessPath = businessDatabasePath();
    } catch (const DataError &e) {
        failure = e.message();
    }
    SQLConnection1->setParams(businessPath, QStringLiteral("SYSDBA"), password);
    SQLConnection2->setParams(AppPaths::settingsDatabase(), QStringLiteral("SYSDBA"), password);
    // The read failure is raised only now, after the business connection has been pointed at the
    // default database.
    if (!failure.isEmpty())
        throw DataError(failure);
    // The business database is opened first; if opening it throws, the settings database is not
    // opened.
    SQLConnection1->open();
    SQLConnection2->open();
}

void TDM::OrdenarDataSet(TableCache *cache, const QString &fields, IndexOptions options)
{
    // An index with the same fields and options is reused, so asking for the order already in
    // force costs nothing.
    const QList<IndexDef> defs = cache->indexDefs();
    for (const IndexDef &d : defs) {
        if (d.fields == fields && d.options == options) {
            // Already in force: the rows are in this order, sorting them again only costs.
            if (cache->indexName() != d.name)
                cache->setIndexName(d.name);
            return;
        }
    }
    // New names count on from the existing definitions: with two defined, the new one is Index3.
    const QString name = QStringLiteral("Index%1").arg(defs.size() + 1);
    cache->addIndexDef({name, fields, options});
    cache->setIndexName(name);
}

Field *TDM::fieldByName(const QString &name) const
{
    // Example: "TBPRODUTOSDESCRICAO" matches stem PRODUTOS after TB and looks up DESCRICAO, and
    // "SQLPRODUTOSDESCRICAO" finds the same field; chains are tried in creation order and the
    // first match wins.
    for (const Chain &c : m_chains) {
        for (const QString &prefix : {QStringLiteral("TB"), QStringLiteral("SQL")}) {
            const QString p = prefix + c.stem;
            if (name.startsWith(p))
                if (Field *f = c.cache->findField(name.mid(p.size())))
                    return f;
        }
    }
    throw DataError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

std::vector<TableCache *> TDM::caches() const
{
    // Caches come back in the order their chains were added.
    std::vector<TableCache *> out;
    for (const Chain &c : m_chains)
        out.push_back(c.cache);
    return out;
}
