#pragma once
#include "NfeDocument.h"
#include <QDateTime>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <vector>

class Connection;
class Transaction;

// How one invoice item becomes an entry: the product it goes to (or a new one made from
// the item) and the factor that turns the supplier's unit into ours.
struct NfeItemPlan {
    enum class Match { Barcode, Link, Chosen, None };
    Match match = Match::None;
    QVariant product;          // TPRODUTO.CODIGO; null while unmatched or for a new product
    QString productName;       // what the product is called here
    bool newProduct = false;   // register a product from the item's data
    double factor = 1;         // our units per supplier unit (a box of 12: 12)

    double quantity(const NfeItem &item) const { return item.quantity * factor; }
    double unitPrice(const NfeItem &item) const { return factor > 0 ? item.unitPrice / factor : item.unitPrice; }
    bool ready() const { return newProduct || !product.isNull(); }
};

struct NfePlan {
    NfeDocument document;
    QVariant supplier;             // TFORNECEDOR.CODIGO found by CNPJ; null when unknown
    QString supplierName;
    bool registerSupplier = false; // make the supplier from the invoice's data
    std::vector<NfeItemPlan> items;

    bool ready() const;
};

// The invoice was posted before (by this or another workstation).
struct NfeAlreadyPosted : std::runtime_error {
    NfeAlreadyPosted(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// Matches an invoice against the database and posts it. Every read is keyed (CNPJ,
// barcode, supplier code); posting writes everything in one transaction.
class NfeImport {
public:
    explicit NfeImport(Connection *connection) : m_connection(connection) {}

    // "Esta NF-e já foi lançada em dd/mm/aaaa por LOGIN", or nothing when it was not.
    std::optional<QString> postedBefore(const QString &key) const;

    NfePlan plan(const NfeDocument &document) const;
    // Matches one item again (after the supplier changed, say).
    NfeItemPlan match(const QVariant &supplier, const NfeItem &item) const;
    QString productName(const QVariant &code) const;

    // Posts every item as an entry, with the supplier and new products made as the plan
    // says and the supplier-code links remembered. Throws NfeAlreadyPosted or DataError;
    // nothing is written then. Returns the movement codes written.
    std::vector<int> post(const NfePlan &plan, const QString &login) const;

    static QString formattedCnpj(const QString &digits); // 12.345.678/0001-90

private:
    QVariant findSupplier(const QString &cnpj) const;
    static std::optional<QString> postedBefore(Transaction &t, const QString &key);
    static int nextCode(Transaction &t, const char *table);
    static int registerSupplier(Transaction &t, const NfeSupplier &supplier);
    static int registerProduct(Transaction &t, const NfeItem &item, const NfeItemPlan &plan, const QVariant &supplier);

    Connection *m_connection;
};
