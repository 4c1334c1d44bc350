#include "SchemaUpgrade.h"
#include "Command.h"
#include "Connection.h"

namespace SchemaUpgrade {

namespace {

bool exists(Connection *c, const char *sql, const QString &name)
{
    Query q(c, {QString::fromLatin1(sql)});
    q.setParam(QStringLiteral("nome"), name);
    return q.scalar().toInt() > 0;
}

void execute(Connection *c, const QString &ddl) { Query(c, {ddl}).exec(); }

const char *kRelation = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :nome";
const char *kTrigger = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :nome";
const char *kException = "SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :nome";
const char *kIndex = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :nome";

// The movement windows walk a type by code and take the highest code on these; without
// them every step reads the history. A scanned barcode is looked up on
// IX_PRODUTO_CODIGOBARRAS; the others serve the paged lists.
const struct {
    const char *name, *ddl;
} kIndexes[] = {
    {"IX_MOV_TIPO_CODIGO", "CREATE INDEX IX_MOV_TIPO_CODIGO ON TMOVIMENTACAO (TIPO, CODIGO)"},
    {"IX_MOV_TIPO_CODIGO_DESC", "CREATE DESCENDING INDEX IX_MOV_TIPO_CODIGO_DESC ON TMOVIMENTACAO (TIPO, CODIGO)"},
    {"IX_MOV_CODIGO_DESC", "CREATE DESCENDING INDEX IX_MOV_CODIGO_DESC ON TMOVIMENTACAO (CODIGO)"},
    // Lists over registers that can grow read pages in the order of their text.
    {"IX_PRODUTO_DESCRICAO", "CREATE INDEX IX_PRODUTO_DESCRICAO ON TPRODUTO (DESCRICAO, CODIGO)"},
    {"IX_FORNECEDOR_DESCRICAO", "CREATE INDEX IX_FORNECEDOR_DESCRICAO ON TFORNECEDOR (DESCRICAO, CODIGO)"},
    {"IX_CLIENTE_NOME", "CREATE INDEX IX_CLIENTE_NOME ON TCLIENTE (NOME, CODIGO)"},
    {"IX_PRODUTO_CODIGOBARRAS", "CREATE INDEX IX_PRODUTO_CODIGOBARRAS ON TPRODUTO (CODIGOBARRAS)"},
};

} // namespace

// The same definitions as in schema/tarvelo.sql, which explains them.
void run(Connection *c)
{
    c->ensureOpen();
    if (!exists(c, kRelation, QStringLiteral("TRESERVA")))
        execute(c, QStringLiteral("CREATE TABLE TRESERVA (TABELA VARCHAR(31) NOT NULL, CODIGO INTEGER NOT NULL, "
                                  "CONEXAO BIGINT, VERSAO BIGINT, PRIMARY KEY (TABELA, CODIGO))"));
    if (!exists(c, kTrigger, QStringLiteral("TRESERVA_BI")))
        execute(c, QStringLiteral("CREATE TRIGGER TRESERVA_BI FOR TRESERVA BEFORE INSERT AS\n"
                                  "BEGIN\n"
                                  "  NEW.CONEXAO = CURRENT_CONNECTION;\n"
                                  "  NEW.VERSAO = CURRENT_TRANSACTION;\n"
                                  "END"));
    if (!exists(c, kException, QStringLiteral("E_ULTIMO_ADMINISTRADOR")))
        execute(c, QStringLiteral("CREATE EXCEPTION E_ULTIMO_ADMINISTRADOR 'Este é o último administrador do "
                                  "sistema: ele não pode deixar de ser administrador nem ser excluído.'"));
    if (!exists(c, kTrigger, QStringLiteral("TUSUARIO_ULTIMO_ADMINISTRADOR")))
        execute(c, QStringLiteral("CREATE TRIGGER TUSUARIO_ULTIMO_ADMINISTRADOR FOR TUSUARIO BEFORE UPDATE OR "
                                  "DELETE AS\n"
                                  "BEGIN\n"
                                  "  IF (OLD.TIPO = 'ADMINISTRADOR' AND (DELETING OR NEW.TIPO IS DISTINCT FROM "
                                  "'ADMINISTRADOR')) THEN\n"
                                  "  BEGIN\n"
                                  "    UPDATE TUSUARIO SET TIPO = TIPO WHERE TIPO = 'ADMINISTRADOR' AND LOGIN <> "
                                  "OLD.LOGIN;\n"
                                  "    IF (ROW_COUNT = 0) THEN\n"
                                  "      EXCEPTION E_ULTIMO_ADMINISTRADOR;\n"
                                  "  END\n"
                                  "END"));
    // The trigger first, then the rows of the products already below their minimum.
    const bool lowStockTable = !exists(c, kRelation, QStringLiteral("TPRODUTO_ABAIXO_MINIMO"));
    if (lowStockTable)
        execute(c, QStringLiteral("CREATE TABLE TPRODUTO_ABAIXO_MINIMO (CODIGO INTEGER NOT NULL PRIMARY KEY)"));
    if (!exists(c, kTrigger, QStringLiteral("TPRODUTO_ABAIXO_MINIMO_AIUD")))
        execute(c, QStringLiteral("CREATE TRIGGER TPRODUTO_ABAIXO_MINIMO_AIUD FOR TPRODUTO AFTER INSERT OR UPDATE OR "
                                  "DELETE AS\n"
                                  "DECLARE antes BOOLEAN = FALSE;\n"
                                  "DECLARE depois BOOLEAN = FALSE;\n"
                                  "BEGIN\n"
                                  "  IF (NOT INSERTING) THEN antes = COALESCE(OLD.ESTOQUEATUAL < OLD.ESTOQUE_MINIMO, FALSE);\n"
                                  "  IF (NOT DELETING) THEN depois = COALESCE(NEW.ESTOQUEATUAL < NEW.ESTOQUE_MINIMO, FALSE);\n"
                                  "  IF (antes AND (NOT depois OR NEW.CODIGO <> OLD.CODIGO)) THEN\n"
                                  "    DELETE FROM TPRODUTO_ABAIXO_MINIMO WHERE CODIGO = OLD.CODIGO;\n"
                                  "  IF (depois AND (NOT antes OR NEW.CODIGO <> OLD.CODIGO)) THEN\n"
                                  "    INSERT INTO TPRODUTO_ABAIXO_MINIMO (CODIGO) VALUES (NEW.CODIGO);\n"
                                  "END"));
    if (lowStockTable)
        execute(c, QStringLiteral("INSERT INTO TPRODUTO_ABAIXO_MINIMO (CODIGO) SELECT P.CODIGO FROM TPRODUTO P "
                                  "WHERE P.ESTOQUEATUAL < P.ESTOQUE_MINIMO AND NOT EXISTS "
                                  "(SELECT 1 FROM TPRODUTO_ABAIXO_MINIMO A WHERE A.CODIGO = P.CODIGO)"));
    for (const auto &index : kIndexes)
        if (!exists(c, kIndex, QString::fromLatin1(index.name)))
            execute(c, QString::fromLatin1(index.ddl));
}

} // namespace SchemaUpgrade
