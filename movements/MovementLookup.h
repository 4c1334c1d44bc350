#pragma once
#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// The registers a movement names, looked up one row at a time by key in the database:
// what a typed product code or a scanned barcode stands for, and whether a supplier,
// client or cost-centre code exists. Nothing here reads a whole register.
class MovementLookup {
public:
    explicit MovementLookup(Connection *connection) : m_connection(connection) {}

    struct ProductMatch {
        enum Kind { Empty, Found, NotFound, Ambiguous } kind = Empty;
        QVariant code;    // Found
        QString description; // Found
        QList<int> codes; // Ambiguous: the products that share the barcode
        // The text to show the user when nothing was found, or more than one product.
        QString message() const;
    };
    // A product's CODIGO, else the one product whose CODIGOBARRAS it is.
    ProductMatch product(const QString &typed) const;

    enum class Register { Supplier, Client, CostCentre };
    bool exists(Register r, const QVariant &code) const;
    // "Fornecedor não encontrado: ..." for a code that is not there.
    static QString notFoundMessage(Register r, const QVariant &code);

private:
    Connection *m_connection;
};
