/*
 * Brings a business database up to date by asking the system tables whether each object exists and
 * creating only the ones that are missing, so every start-up can call run again without tripping
 * over objects already there. run works through a fixed sequence: the reservation table with its
 * added columns and trigger, the last-administrator guard, the value checks, the stock-take
 * tables, the low-stock table and its trigger, the indexes, the retired index drops, the history
 * script and the invoice tables. A script is split by statements and fed through runScript, which
 * asks present whether each statement's object is already defined.
 */
#include "SchemaUpgrade.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include <QRegularExpression>

namespace SchemaUpgrade {

namespace {

// Runs one of the COUNT(*) catalogue queries below with :nome bound to name and answers whether
// any row matched; the comparison is exact, so names are passed upper-case as the catalogue stores
// them.
bool exists(Connection *c, const char *sql, const QString &name)
{
    Query q(c, {QString::fromLatin1(sql)});
    q.setParam(QStringLiteral("nome"), name);
    return q.scalar().toInt() > 0;
}

// Runs a statement without parameters; an error is not caught here and leaves run unless the
// caller catches it.
void execute(Connection *c, const QString &ddl) { Query(c, {ddl}).exec(); }

// Each lookup counts the catalogue rows named :nome, and exists reads a count above zero as
// present.
const char *kRelation = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :nome";
const char *kTrigger = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :nome";
const char *kException = "SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :nome";
const char *kFunction = "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :nome";
// Matches TRESERVA_BI only when its source mentions TARVELO_SESSAO, so a trigger written before
// sessions counts as missing and is replaced by the CREATE OR ALTER in run.
const char *kSessionTrigger = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :nome "
                              "AND RDB$TRIGGER_SOURCE CONTAINING 'TARVELO_SESSAO'";
// Bound to TRESERVA: only that table's added columns are checked through this query.
const char *kColumn = "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TRESERVA' "
                      "AND RDB$FIELD_NAME = :nome";
const char *kConstraint = "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :nome";
const char *kIndex = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :nome";

// The movement windows walk a type by code and take the highest code on these; without
// them every step reads the history. A scanned barcode is looked up on
// IX_PRODUTO_CODIGOBARRAS; the others serve the paged lists.
const struct {
    // name is what kIndex looks up, so it must equal the index name inside ddl; otherwise the
    // index would be created again on the next start and that statement would fail.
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
    // The movement report ordered by a text reads code by code within the period, and
    // ordered by value along the value.
    {"IX_MOV_PRODUTO_DATA", "CREATE INDEX IX_MOV_PRODUTO_DATA ON TMOVIMENTACAO (PRODUTO, DATA)"},
    {"IX_MOV_CLIENTE_DATA", "CREATE INDEX IX_MOV_CLIENTE_DATA ON TMOVIMENTACAO (CLIENTE, DATA)"},
    {"IX_MOV_FORNECEDOR_DATA", "CREATE INDEX IX_MOV_FORNECEDOR_DATA ON TMOVIMENTACAO (FORNECEDOR, DATA)"},
    {"IX_MOV_PRECO_TOTAL", "CREATE INDEX IX_MOV_PRECO_TOTAL ON TMOVIMENTACAO (PRECO_TOTAL)"},
};

// Retired: the (code, date) indexes above start with the same column and serve every
// lookup these served; kept, each would cost every posting one more index entry.
const char *const kRetiredIndexes[] = {"IX_MOV_PRODUTO", "IX_MOV_CLIENTE", "IX_MOV_FORNECEDOR"};

// present falls back to this catalogue for CREATE SEQUENCE, the one kind its map leaves over.
const char *kSequence = "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :nome";

#include "HistorySchema.inc"

// Whether the object a statement of a script creates is there already. Statements of
// other kinds (none so far) always run.
bool present(Connection *c, const QString &statement)
{
    // The pattern is anchored at the start, so only text beginning with CREATE and one of these
    // kinds matches; a CREATE OR ALTER statement does not match and therefore runs every time.
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+(DESCENDING\\s+INDEX|INDEX|TABLE|TRIGGER|EXCEPTION|SEQUENCE|FUNCTION)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Tried first: an ALTER TABLE ... ADD statement counts as present when that table already has
    // the named column.
    static const QRegularExpression addColumn(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Example: "ALTER TABLE treserva ADD suspeita TIMESTAMP" captures TRESERVA and SUSPEITA after
    // upper-casing, and their count in RDB$RELATION_FIELDS decides.
    if (const auto m = addColumn.match(statement); m.hasMatch()) {
        Query q(c, {QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :tabela AND RDB$FIELD_NAME = :coluna")});
        q.setParam(QStringLiteral("tabela"), m.captured(1).toUpper());
        q.setParam(QStringLiteral("coluna"), m.captured(2).toUpper());
        return q.scalar().toInt() > 0;
    }
    const auto m = create.match(statement);
    // Not a recognised CREATE: reported as absent, so the statement is executed.
    if (!m.hasMatch())
        return false;
    const QString kind = m.captured(1).toUpper();
    const QString name = m.captured(2).toUpper();
    // Picks the catalogue from the kind: both index forms end in INDEX and share kIndex, and only
    // SEQUENCE can reach the last branch.
    const char *sql = kind.endsWith(QLatin1String("INDEX")) ? kIndex
                      : kind == QLatin1String("TABLE")      ? kRelation
                      : kind == QLatin1String("TRIGGER")    ? kTrigger
                      : kind == QLatin1String("EXCEPTION")  ? kException
                      : kind == QLatin1String("FUNCTION")   ? kFunction
                                                            : kSequence;
    return exists(c, sql, name);
}

// Range checks on the numeric columns; each name must be the CONSTRAINT name inside its ddl,
// because that name in RDB$RELATION_CONSTRAINTS is what marks the check as added.
const struct {
    const char *name, *ddl;
} kValueChecks[] = {
    {"CK_TPRODUTO_VALORES", "ALTER TABLE TPRODUTO ADD CONSTRAINT CK_TPRODUTO_VALORES CHECK (ESTOQUEINICIAL BETWEEN -1e9 AND 1e9 AND ESTOQUE_MINIMO BETWEEN -1e9 AND 1e9 AND ESTOQUE_MAXIMO BETWEEN -1e9 AND 1e9 AND PRECO_COMPRA BETWEEN -1e9 AND 1e9 AND PRECO_VENDA BETWEEN -1e9 AND 1e9 AND ESTOQUEATUAL BETWEEN -1e15 AND 1e15)"},
    {"CK_TMOVIMENTACAO_VALORES", "ALTER TABLE TMOVIMENTACAO ADD CONSTRAINT CK_TMOVIMENTACAO_VALORES CHECK (QUANTIDADE BETWEEN -1e9 AND 1e9 AND PRECO_UNITARIO BETWEEN -1e9 AND 1e9 AND PRECO_TOTAL BETWEEN -1e18 AND 1e18)"},
};

// The stock-take ("Inventário"), header first: the items refer to it.
const struct {
    // run creates these in array order, which the foreign key of TINVENTARIO_ITEM needs; deleting
    // a stock-take cascades to its items.
    const char *name, *ddl;
} kStockTakeTables[] = {
    {"TINVENTARIO",
     "CREATE TABLE TINVENTARIO (CODIGO INTEGER NOT NULL PRIMARY KEY, DATA DATE NOT NULL, HORARIO TIME NOT NULL, "
     "USUARIO VARCHAR(20), SELECAO VARCHAR(120), SITUACAO VARCHAR(10) DEFAULT 'ABERTO' NOT NULL "
     "CHECK (SITUACAO IN ('ABERTO', 'EFETIVADO')), DATA_EFETIVACAO DATE, HORARIO_EFETIVACAO TIME, "
     "USUARIO_EFETIVACAO VARCHAR(20))"},
    {"TINVENTARIO_ITEM",
     "CREATE TABLE TINVENTARIO_ITEM (INVENTARIO INTEGER NOT NULL, PRODUTO INTEGER NOT NULL, "
     "ESTOQUE_ABERTURA DOUBLE PRECISION, CONTADO DOUBLE PRECISION, ESTOQUE_CONTAGEM DOUBLE PRECISION, "
     "MOMENTO_CONTAGEM TIMESTAMP, USUARIO_CONTAGEM VARCHAR(20), AJUSTE DOUBLE PRECISION, "
     "CONSTRAINT PK_INVENTARIO_ITEM PRIMARY KEY (INVENTARIO, PRODUTO), "
     "CONSTRAINT FK_INVENTARIO_ITEM_INVENTARIO FOREIGN KEY (INVENTARIO) REFERENCES TINVENTARIO (CODIGO) "
     "ON DELETE CASCADE, "
     "CONSTRAINT FK_INVENTARIO_ITEM_PRODUTO FOREIGN KEY (PRODUTO) REFERENCES TPRODUTO (CODIGO))"},
};

// Received electronic invoices: supplier-code links, invoices posted, and the keyed
// lookup of an invoice's supplier.
const struct {
    // TPRODUTO_FORNECEDOR is keyed by supplier and CODIGO_FORNECEDOR with FATOR defaulting to 1;
    // TNFE_IMPORTADA is keyed by CHAVE, so the same invoice cannot be recorded twice.
    const char *name, *ddl;
} kInvoiceTables[] = {
    {"TPRODUTO_FORNECEDOR",
     "CREATE TABLE TPRODUTO_FORNECEDOR (FORNECEDOR INTEGER NOT NULL, CODIGO_FORNECEDOR VARCHAR(60) NOT NULL, "
     "PRODUTO INTEGER NOT NULL, FATOR DOUBLE PRECISION DEFAULT 1 NOT NULL, UNIDADE_FORNECEDOR VARCHAR(6), "
     "PRIMARY KEY (FORNECEDOR, CODIGO_FORNECEDOR))"},
    {"TNFE_IMPORTADA",
     "CREATE TABLE TNFE_IMPORTADA (CHAVE VARCHAR(44) NOT NULL PRIMARY KEY, NUMERO VARCHAR(20), SERIE VARCHAR(3), "
     "FORNECEDOR INTEGER, EMISSAO DATE, LANCADA_EM TIMESTAMP, LOGIN VARCHAR(20))"},
};
// Created after kInvoiceTables in run, because IX_PRODFORN_PRODUTO is built on
// TPRODUTO_FORNECEDOR.
const struct {
    const char *name, *ddl;
} kInvoiceIndexes[] = {
    {"IX_PRODFORN_PRODUTO", "CREATE INDEX IX_PRODFORN_PRODUTO ON TPRODUTO_FORNECEDOR (PRODUTO)"},
    {"IX_FORNECEDOR_CNPJ", "CREATE INDEX IX_FORNECEDOR_CNPJ ON TFORNECEDOR (CNPJ)"},
};

} // namespace

// A statement ends at the first line whose trimmed text ends with the current terminator. Example:
// after SET TERM ^ ;, a trigger body whose inner lines end in ; keeps growing until a line ending
// in ^, and that ^ is cut off.
QStringList statements(const QString &script)
{
    QStringList out;
    // The terminator starts as ";" and lasts until the next SET TERM line.
    QString terminator = QStringLiteral(";"), current;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s+\\S+\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString &raw : script.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank and -- lines are dropped only between statements; inside one they stay in its
        // text.
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        // SET TERM is honoured only outside a statement, and its first token becomes the
        // terminator: "SET TERM ^ ;" gives ^, and "SET TERM ; ^" brings back ;.
        if (const auto m = setTerm.match(line); m.hasMatch() && current.isEmpty()) {
            terminator = m.captured(1);
            continue;
        }
        // The raw line is kept rather than the trimmed one, so the statement reaches the server
        // with its own layout.
        current += raw + QLatin1Char('\n');
        // Only the end of the trimmed line is compared, so a terminator in the middle of a line
        // does not close the statement.
        if (line.endsWith(terminator)) {
            QString statement = current.trimmed();
            // chop removes as many characters as the terminator has: "END^" becomes "END".
            statement.chop(terminator.size());
            statement = statement.trimmed();
            current.clear();
            // COMMIT lines, in any letter case, are left out of the result.
            if (statement.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
                out << statement;
        }
    }
    // Text after the last terminator is not returned.
    return out;
}

// A statement runs only when present finds its object missing; a statement present does not
// recognise runs every time.
void runScript(Connection *c, const QString &script)
{
    for (const QString &statement : statements(script))
        if (!present(c, statement))
            execute(c, statement);
}

// The same definitions as in schema/tarvelo.sql, which explains them.
void run(Connection *c)
{
    // The connection has to be open before the first catalogue query.
    c->ensureOpen();
    // The table is created without SESSAO and SUSPEITA; the loop below adds them, so new and old
    // databases go the same way.
    if (!exists(c, kRelation, QStringLiteral("TRESERVA")))
        execute(c, QStringLiteral("CREATE TABLE TRESERVA (TABELA VARCHAR(31) NOT NULL, CODIGO INTEGER NOT NULL, "
                                  "CONEXAO BIGINT, VERSAO BIGINT, PRIMARY KEY (TABELA, CODIGO))"));
    // Each entry is a column definition whose first word is its name: "SUSPEITA TIMESTAMP" is
    // checked as SUSPEITA and, when missing, added whole.
    for (const char *column : {"SESSAO BIGINT", "SUSPEITA TIMESTAMP"}) {
        const QString name = QString::fromLatin1(column).section(' ', 0, 0);
        if (!exists(c, kColumn, name))
            execute(c, QStringLiteral("ALTER TABLE TRESERVA ADD %1").arg(QString::fromLatin1(column)));
    }
    // Comes after the columns because the trigger assigns NEW.SESSAO; CREATE OR ALTER also
    // replaces a trigger written before sessions.
    if (!exists(c, kSessionTrigger, QStringLiteral("TRESERVA_BI")))
        execute(c, QStringLiteral("CREATE OR ALTER TRIGGER TRESERVA_BI FOR TRESERVA BEFORE INSERT AS\n"
                              "BEGIN\n"
                              "  NEW.CONEXAO = CURRENT_CONNECTION;\n"
                              "  NEW.VERSAO = CURRENT_TRANSACTION;\n"
                              "  NEW.SESSAO = RDB$GET_CONTEXT('USER_SESSION', 'TARVELO_SESSAO');\n"
                              "END"));
    // The exception has to exist before the trigger that raises it is created.
    if (!exists(c, kException, QStringLiteral("E_ULTIMO_ADMINISTRADOR")))
        execute(c, QStringLiteral("CREATE EXCEPTION E_ULTIMO_ADMINISTRADOR 'Este é o último administrador do "
                                  "sistema: ele não pode deixar de ser administrador nem ser excluído.'"));
    // When an administrator row is deleted or loses that type, the no-op update counts the other
    // administrators; with none, the exception makes the statement fail. Example: with admins A
    // and B, demoting A touches B, so it goes through; demoting B after that finds no one.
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
    // Each check is added only when its constraint name is not in the catalogue yet.
    for (const auto &check : kValueChecks)
        if (!exists(c, kConstraint, QString::fromLatin1(check.name)))
            execute(c, QString::fromLatin1(check.ddl));
    for (const auto &table : kStockTakeTables)
        if (!exists(c, kRelation, QString::fromLatin1(table.name)))
            execute(c, QString::fromLatin1(table.ddl));
    // The trigger first, then the rows of the products already below their minimum.
    const bool lowStockTable = !exists(c, kRelation, QStringLiteral("TPRODUTO_ABAIXO_MINIMO"));
    // lowStockTable is true only when the table was created on this run, and only then are the
    // existing products seeded below.
    if (lowStockTable)
        execute(c, QStringLiteral("CREATE TABLE TPRODUTO_ABAIXO_MINIMO (CODIGO INTEGER NOT NULL PRIMARY KEY)"));
    // antes and depois tell whether the old and new row is below its minimum, with a NULL
    // comparison counting as not below, and a change of code moves the entry. Example: stock going
    // from 5 to 2 with a minimum of 3 gives antes false and depois true, so the code is inserted.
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
    // NOT EXISTS skips codes the trigger has already inserted since its creation, so the seeding
    // cannot clash with the primary key.
    if (lowStockTable)
        execute(c, QStringLiteral("INSERT INTO TPRODUTO_ABAIXO_MINIMO (CODIGO) SELECT P.CODIGO FROM TPRODUTO P "
                                  "WHERE P.ESTOQUEATUAL < P.ESTOQUE_MINIMO AND NOT EXISTS "
                                  "(SELECT 1 FROM TPRODUTO_ABAIXO_MINIMO A WHERE A.CODIGO = P.CODIGO)"));
    // Indexes are looked up and created one at a time, each by its own name.
    for (const auto &index : kIndexes)
        if (!exists(c, kIndex, QString::fromLatin1(index.name)))
            execute(c, QString::fromLatin1(index.ddl));
    // This runs after kIndexes, so a retired index is dropped only once its (code, date)
    // replacement has been created.
    for (const char *name : kRetiredIndexes) {
        if (!exists(c, kIndex, QString::fromLatin1(name)))
            continue;
        try {
            execute(c, QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(name)));
        } catch (const DataError &) {
            // In use by another workstation's statement: it only costs postings a little,
            // and a later start drops it.
        }
    }
    // The history definitions go through runScript, so each of their statements runs only when its
    // object is missing.
    runScript(c, QString::fromUtf8(kHistorySchema));
    // Created after the history script and before their indexes.
    for (const auto &table : kInvoiceTables)
        if (!exists(c, kRelation, QString::fromLatin1(table.name)))
            execute(c, QString::fromLatin1(table.ddl));
    for (const auto &index : kInvoiceIndexes)
        if (!exists(c, kIndex, QString::fromLatin1(index.name)))
            execute(c, QString::fromLatin1(index.ddl));
}

} // namespace SchemaUpgrade
