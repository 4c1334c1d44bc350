/*
 * Turns a parsed supplier invoice into stock entries. plan finds the supplier by CNPJ and matches
 * each item to a product, by a unique barcode or by a remembered supplier-code link. post writes
 * the plan in one StockPosting transaction: it checks the access key against TNFE_IMPORTADA and
 * that every chosen product still exists, registers a missing supplier and any new products,
 * records the invoice, refreshes the supplier-code links, and hands back one ENTRADA row per item.
 * New codes are MAX(CODIGO)+1 read inside that same transaction.
 */
#include "NfeImport.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "Formats.h"
#include "StockPosting.h"
#include "Transaction.h"
#include <QHash>
#include <QSqlQuery>

namespace {

// Trims, then cuts to the column width, so "  abc " at width 2 gives "ab"; an empty result becomes
// a null QString variant, writing NULL instead of an empty text.
QVariant textOrNull(const QString &text, int width)
{
    const QString t = text.trimmed().left(width);
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

const QVariant kNoInt{QMetaType::fromType<int>()};

} // namespace

// An empty item list passes all_of, so only the supplier decides then; any item with neither a
// product nor newProduct, or with a factor of zero or less, blocks the plan.
bool NfePlan::ready() const
{
    if (supplier.isNull() && !registerSupplier)
        return false;
    return std::all_of(items.begin(), items.end(), [](const NfeItemPlan &p) { return p.ready() && p.factor > 0; });
}

// Only exactly 14 characters are punctuated: "12345678000190" gives "12.345.678/0001-90"; anything
// else comes back unchanged.
QString NfeImport::formattedCnpj(const QString &d)
{
    if (d.size() != 14)
        return d;
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// For the check before posting; post runs the same query again inside its own transaction before
// writing anything.
std::optional<QString> NfeImport::postedBefore(const QString &key) const
{
    std::optional<QString> out;
    Transaction::run(m_connection, [&](Transaction &t) { out = postedBefore(t, key); });
    return out;
}

std::optional<QString> NfeImport::postedBefore(Transaction &t, const QString &key)
{
    QSqlQuery q = t.exec(QStringLiteral("SELECT LANCADA_EM, LOGIN FROM TNFE_IMPORTADA WHERE CHAVE = :chave"),
                         {{QStringLiteral("chave"), key}});
    if (!q.next())
        return std::nullopt;
    // Only the date part of LANCADA_EM is shown.
    return QStringLiteral("Esta NF-e já foi lançada em %1 por %2")
        .arg(Formats::date(q.value(0).toDateTime().date()), q.value(1).toString());
}

// A CNPJ is stored as typed: with or without its punctuation.
QVariant NfeImport::findSupplier(const QString &cnpj) const
{
    // When several suppliers share the CNPJ, ORDER BY CODIGO with FIRST 1 takes the lowest code;
    // no row gives a null QVariant.
    Query q(m_connection, {QStringLiteral("SELECT FIRST 1 CODIGO FROM TFORNECEDOR"),
                           QStringLiteral("WHERE CNPJ = :digitos OR CNPJ = :formatado ORDER BY CODIGO")});
    q.setParam(QStringLiteral("digitos"), cnpj);
    q.setParam(QStringLiteral("formatado"), formattedCnpj(cnpj));
    QSqlQuery r = q.exec();
    return r.next() ? r.value(0) : QVariant();
}

QString NfeImport::productName(const QVariant &code) const
{
    if (code.isNull())
        return {};
    Query q(m_connection, {QStringLiteral("SELECT DESCRICAO FROM TPRODUTO WHERE CODIGO = :codigo")});
    q.setParam(QStringLiteral("codigo"), code);
    return q.scalar().toString();
}

// Reads the supplier's link first, but a barcode held by exactly one product wins over it; the
// link is used only when the barcode gives nothing. The join with TPRODUTO drops links whose
// product was deleted.
NfeItemPlan NfeImport::match(const QVariant &supplier, const NfeItem &item) const
{
    NfeItemPlan plan;
    std::optional<std::pair<QVariant, double>> link;
    if (!supplier.isNull()) {
        Query q(m_connection, {QStringLiteral("SELECT L.PRODUTO, L.FATOR FROM TPRODUTO_FORNECEDOR L"),
                               QStringLiteral("JOIN TPRODUTO P ON P.CODIGO = L.PRODUTO"),
                               QStringLiteral("WHERE L.FORNECEDOR = :fornecedor AND L.CODIGO_FORNECEDOR = :codigo")});
        q.setParam(QStringLiteral("fornecedor"), supplier);
        q.setParam(QStringLiteral("codigo"), item.code);
        QSqlQuery r = q.exec();
        // A stored factor of zero, below zero or null is taken as 1.
        if (r.next())
            link = std::pair(r.value(0), r.value(1).toDouble() > 0 ? r.value(1).toDouble() : 1.0);
    }
    if (!item.barcode.isEmpty()) {
        // A barcode that older data holds twice names no product: the user chooses.
        Query q(m_connection, {QStringLiteral("SELECT FIRST 2 CODIGO FROM TPRODUTO"),
                               QStringLiteral("WHERE CODIGOBARRAS = :barras")});
        q.setParam(QStringLiteral("barras"), item.barcode);
        QSqlQuery r = q.exec();
        const QVariant first = r.next() ? r.value(0) : QVariant();
        // Exactly one row is needed: a second row means the barcode is shared, and matching falls
        // through to the link.
        if (!first.isNull() && !r.next()) {
            r.finish();
            plan.match = NfeItemPlan::Match::Barcode;
            plan.product = first;
            // A remembered factor for the same product still holds (a box's barcode).
            if (link && link->first.toInt() == plan.product.toInt())
                plan.factor = link->second;
        }
    }
    // With neither a barcode nor a link, match stays None and product stays null, so ready() fails
    // until the user decides.
    if (plan.product.isNull() && link) {
        plan.match = NfeItemPlan::Match::Link;
        plan.product = link->first;
        plan.factor = link->second;
    }
    plan.productName = productName(plan.product);
    return plan;
}

// With no supplier found, registerSupplier starts true and items are matched by barcode only,
// since match skips the link query for a null supplier.
NfePlan NfeImport::plan(const NfeDocument &document) const
{
    NfePlan p;
    p.document = document;
    p.supplier = findSupplier(document.supplier.cnpj);
    if (!p.supplier.isNull()) {
        Query q(m_connection, {QStringLiteral("SELECT DESCRICAO FROM TFORNECEDOR WHERE CODIGO = :codigo")});
        q.setParam(QStringLiteral("codigo"), p.supplier);
        p.supplierName = q.scalar().toString();
    }
    p.registerSupplier = p.supplier.isNull();
    for (const NfeItem &item : document.items)
        p.items.push_back(match(p.supplier, item));
    return p;
}

// An empty table gives MAX NULL, read as 0, so the first code is 1. The table name is pasted into
// the SQL; the callers shown pass only fixed names.
int NfeImport::nextCode(Transaction &t, const char *table)
{
    QSqlQuery q = t.exec(QStringLiteral("SELECT MAX(CODIGO) FROM %1").arg(QString::fromLatin1(table)));
    return (q.next() ? q.value(0).toInt() : 0) + 1;
}

// The address is "street, number complement", as in "RUA A", "10", "SALA 2" giving "RUA A, 10 SALA
// 2" before upper-casing and the 80-character cut.
int NfeImport::registerSupplier(Transaction &t, const NfeSupplier &s)
{
    const int code = nextCode(t, "TFORNECEDOR");
    QString address = s.street.trimmed();
    if (!s.number.trimmed().isEmpty())
        address += QStringLiteral(", ") + s.number.trimmed();
    if (!s.complement.trimmed().isEmpty())
        address += QStringLiteral(" ") + s.complement.trimmed();
    // The trade name when there is one, else the legal name.
    const QString name = (s.tradeName.trimmed().isEmpty() ? s.name : s.tradeName).toUpper();
    t.exec(QStringLiteral("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO, CNPJ, RAZAO_SOCIAL, ENDERECO, BAIRRO, CIDADE,\n"
                          "  UF, CEP, PAIS_NACAO, TELEFONE1, INSCRICAO_ESTADUAL)\n"
                          "VALUES (:codigo, :descricao, :cnpj, :razao, :endereco, :bairro, :cidade, :uf, :cep, :pais,\n"
                          "  :telefone, :ie)"),
           {{QStringLiteral("codigo"), code},
            {QStringLiteral("descricao"), textOrNull(name, 50)},
            {QStringLiteral("cnpj"), NfeImport::formattedCnpj(s.cnpj)},
            {QStringLiteral("razao"), textOrNull(s.name.toUpper(), 50)},
            {QStringLiteral("endereco"), textOrNull(address.toUpper(), 80)},
            {QStringLiteral("bairro"), textOrNull(s.district.toUpper(), 30)},
            {QStringLiteral("cidade"), textOrNull(s.city.toUpper(), 30)},
            {QStringLiteral("uf"), textOrNull(s.state.toUpper(), 2)},
            {QStringLiteral("cep"), textOrNull(s.postalCode, 20)},
            {QStringLiteral("pais"), textOrNull(s.country.toUpper(), 30)},
            {QStringLiteral("telefone"), textOrNull(s.phone, 14)},
            {QStringLiteral("ie"), textOrNull(s.stateRegistration, 30)}});
    return code;
}

// A product made from the item: its barcode, description and unit, the price paid, and
// no stock of its own before this entry.
int NfeImport::registerProduct(Transaction &t, const NfeItem &item, const NfeItemPlan &plan, const QVariant &supplier)
{
    const int code = nextCode(t, "TPRODUTO");
    // With factor 1 the supplier's unit is ours; with any other factor the product is counted in
    // single units, "UN".
    const QString unit = plan.factor == 1 ? item.unit.toUpper() : QStringLiteral("UN");
    t.exec(QStringLiteral("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO, REFERENCIA, UNIDADE, PRECO_COMPRA,\n"
                          "  FORNECEDOR, ESTOQUEINICIAL, ESTOQUEATUAL)\n"
                          "VALUES (:codigo, :barras, :descricao, :referencia, :unidade, :preco, :fornecedor, 0, 0)"),
           {{QStringLiteral("codigo"), code},
            {QStringLiteral("barras"), textOrNull(item.barcode, 30)},
            {QStringLiteral("descricao"), textOrNull(item.description.toUpper(), 50)},
            {QStringLiteral("referencia"), textOrNull(item.code, 50)},
            {QStringLiteral("unidade"), textOrNull(unit, 10)},
            {QStringLiteral("preco"), plan.unitPrice(item)},
            {QStringLiteral("fornecedor"), supplier}});
    return code;
}

std::vector<int> NfeImport::post(const NfePlan &plan, const QString &login) const
{
    const NfeDocument &doc = plan.document;
    StockPosting posting(m_connection);
    // The rows returned by the lambda are what StockPosting inserts; a throw anywhere in it leaves
    // nothing written.
    return posting.insert([&](Transaction &t) {
        if (auto before = postedBefore(t, doc.key))
            throw NfeAlreadyPosted(*before);
        // Before any new product takes a code: a code freed by a deletion would otherwise
        // carry the deleted product's entries.
        for (size_t i = 0; i < plan.items.size(); ++i) {
            const NfeItemPlan &p = plan.items[i];
            if (p.newProduct)
                continue;
            if (!t.exec(QStringLiteral("SELECT 1 FROM TPRODUTO WHERE CODIGO = :codigo"),
                        {{QStringLiteral("codigo"), p.product}})
                     .next())
                throw DataError(QStringLiteral("O produto %1 (item %2 da NF-e) não existe mais: foi excluído em outra "
                                               "estação. Nada foi gravado.")
                                    .arg(p.product.toString())
                                    .arg(doc.items[i].number));
        }
        QVariant supplier = plan.supplier;
        // A supplier registered here belongs to the same transaction, so a later failure undoes it
        // too.
        if (supplier.isNull())
            supplier = registerSupplier(t, doc.supplier);
        t.exec(QStringLiteral("INSERT INTO TNFE_IMPORTADA (CHAVE, NUMERO, SERIE, FORNECEDOR, EMISSAO, LANCADA_EM, LOGIN)\n"
                              "VALUES (:chave, :numero, :serie, :fornecedor, :emissao, CURRENT_TIMESTAMP, :login)"),
               {{QStringLiteral("chave"), doc.key},
                {QStringLiteral("numero"), textOrNull(doc.number, 20)},
                {QStringLiteral("serie"), textOrNull(doc.series, 3)},
                {QStringLiteral("fornecedor"), supplier},
                {QStringLiteral("emissao"), doc.issueDate},
                {QStringLiteral("login"), textOrNull(login.toUpper(), 20)}});

        // A second item with the same barcode reuses the product made for the first; items without
        // a barcode each get a product of their own.
        QHash<QString, int> madeHere; // one new product per barcode, however many items carry it
        std::vector<QVariantMap> rows;
        for (size_t i = 0; i < doc.items.size(); ++i) {
            const NfeItem &item = doc.items[i];
            const NfeItemPlan &p = plan.items[i];
            QVariant product = p.product;
            if (p.newProduct) {
                if (!item.barcode.isEmpty() && madeHere.contains(item.barcode))
                    product = madeHere.value(item.barcode);
                else
                    product = registerProduct(t, item, p, supplier);
                if (!item.barcode.isEmpty())
                    madeHere.insert(item.barcode, product.toInt());
            }
            // One link per supplier code: a later invoice overwrites its product and factor, which
            // match reads the next time. The code is cut to 60 characters.
            t.exec(QStringLiteral("UPDATE OR INSERT INTO TPRODUTO_FORNECEDOR\n"
                                  "  (FORNECEDOR, CODIGO_FORNECEDOR, PRODUTO, FATOR, UNIDADE_FORNECEDOR)\n"
                                  "VALUES (:fornecedor, :codigo, :produto, :fator, :unidade)\n"
                                  "MATCHING (FORNECEDOR, CODIGO_FORNECEDOR)"),
                   {{QStringLiteral("fornecedor"), supplier},
                    {QStringLiteral("codigo"), item.code.left(60)},
                    {QStringLiteral("produto"), product},
                    {QStringLiteral("fator"), p.factor},
                    {QStringLiteral("unidade"), textOrNull(item.unit, 6)}});
            // Quantity is in our units: 5 boxes with factor 12 give 60.
            rows.push_back({{QStringLiteral("TIPO"), QStringLiteral("ENTRADA")},
                            {QStringLiteral("PRODUTO"), product},
                            {QStringLiteral("QUANTIDADE"), p.quantity(item)},
                            {QStringLiteral("PRECO_UNITARIO"), p.unitPrice(item)},
                            // What the invoice charged for the line, in cents as every total.
                            {QStringLiteral("PRECO_TOTAL"), Formats::cents(item.total)},
                            {QStringLiteral("FORNECEDOR"), supplier},
                            {QStringLiteral("DATA"), doc.issueDate},
                            {QStringLiteral("HORARIO"), doc.issueTime.isValid()
                                                             ? QVariant(doc.issueTime)
                                                             : QVariant(QMetaType::fromType<QTime>())},
                            {QStringLiteral("NOTA_COMPRA"), textOrNull(doc.number, 50)}});
        }
        // One row per item, in the invoice's order.
        return rows;
    });
}
