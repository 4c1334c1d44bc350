/*
 * Resolves what is typed in a movement against the registers, with one keyed query per step
 * through NativeRead. product tries the text as a product CODIGO first and only then as a barcode.
 * It fills a ProductMatch whose kind tells the caller whether to use the product or show
 * message(). exists counts the rows with a code in one of three registers, and notFoundMessage
 * words the refusal for that register.
 */
#include "MovementLookup.h"
#include "NativeRead.h"
#include <climits>

namespace {

// An INTEGER column holds no more than this; longer digit strings are barcodes.
bool asProductCode(const QString &text, int *code)
{
    bool ok = false;
    // Text that is not a number, e.g. "12A", fails here; a 13-digit EAN such as 7891234567890 is
    // above INT_MAX (2147483647) and is treated only as a barcode.
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    *code = int(v);
    return true;
}

} // namespace

QString MovementLookup::ProductMatch::message() const
{
    // Example: codes 3 and 17 give "(códigos 3, 17)".
    if (kind == Ambiguous) {
        QStringList list;
        for (int c : codes)
            list << QString::number(c);
        return QStringLiteral("Este código de barras pertence a mais de um produto (códigos %1). "
                              "Informe o código do produto.")
            .arg(list.join(QStringLiteral(", ")));
    }
    // Every other kind gets this text, Found and Empty included.
    return QStringLiteral("Produto não encontrado");
}

MovementLookup::ProductMatch MovementLookup::product(const QString &typed) const
{
    const QString text = typed.trimmed();
    ProductMatch m;
    // Blank or whitespace-only text is Empty and runs no query.
    if (text.isEmpty())
        return m;
    int code = 0;
    // Digits that match a product code win over any product whose barcode is the same digits;
    // digits that match no code fall through to the barcode search.
    if (asProductCode(text, &code)) {
        const auto byCode = NativeRead::rows(m_connection,
                                             QStringLiteral("SELECT CODIGO, DESCRICAO FROM TPRODUTO WHERE CODIGO = :codigo"),
                                             {{QStringLiteral("codigo"), code}});
        if (!byCode.empty()) {
            m.kind = ProductMatch::Found;
            m.code = byCode[0][0].toInt();
            m.description = byCode[0][1].toString();
            return m;
        }
    }
    // Longer than TPRODUTO.CODIGOBARRAS holds: no product has it (the engine would refuse
    // the comparison instead of answering).
    constexpr int kBarcodeLength = 30;
    // The length is measured after trimming.
    if (text.size() > kBarcodeLength) {
        m.kind = ProductMatch::NotFound;
        return m;
    }
    // A few rows are enough to tell one product from several and name them.
    const auto byBarcode = NativeRead::rows(
        m_connection,
        QStringLiteral("SELECT FIRST 10 CODIGO, DESCRICAO FROM TPRODUTO WHERE CODIGOBARRAS = :barras ORDER BY CODIGO"),
        {{QStringLiteral("barras"), text}});
    // The description ends as that of the last row read; it is kept only when exactly one product
    // matched.
    for (const NativeRead::Row &r : byBarcode) {
        m.codes << r[0].toInt();
        m.description = r[1].toString();
    }
    if (m.codes.isEmpty()) {
        m.kind = ProductMatch::NotFound;
    } else if (m.codes.size() == 1) {
        m.kind = ProductMatch::Found;
        // takeFirst leaves codes empty for a Found match. With more than ten products on one
        // barcode, only the ten lowest codes are listed.
        m.code = m.codes.takeFirst();
    } else {
        m.description.clear();
        m.kind = ProductMatch::Ambiguous;
    }
    return m;
}

bool MovementLookup::exists(Register r, const QVariant &code) const
{
    // Indexed by the Register enum's order (Supplier 0 is TFORNECEDOR), so the enum and this array
    // must stay in step.
    static const char *const tables[] = {"TFORNECEDOR", "TCLIENTE", "CENTRO_CUSTO"};
    // A null code matches no row, since CODIGO = NULL is never true, so it counts as not existing.
    return NativeRead::scalar(m_connection,
                              QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = :codigo")
                                  .arg(QLatin1String(tables[int(r)])),
                              {{QStringLiteral("codigo"), code}})
               .toInt()
           > 0;
}

QString MovementLookup::notFoundMessage(Register r, const QVariant &code)
{
    const QString c = code.toString();
    switch (r) {
    case Register::Supplier:
        return QStringLiteral("Fornecedor não encontrado: não há fornecedor com o código %1.").arg(c);
    case Register::Client:
        return QStringLiteral("Cliente não encontrado: não há cliente com o código %1.").arg(c);
    case Register::CostCentre:
        return QStringLiteral("Centro de custo não encontrado: não há centro de custo com o código %1.").arg(c);
    }
    // Reached only by a value outside the enum.
    return {};
}
