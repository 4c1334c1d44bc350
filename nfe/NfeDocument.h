#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

// What the import takes from a supplier's electronic invoice (NF-e, layout 4.00).
struct NfeSupplier {
    QString cnpj;       // 14 digits, as in the file
    QString name;       // xNome
    QString tradeName;  // xFant, may be empty
    QString stateRegistration;
    QString street, number, complement, district, city, state, postalCode, country, phone;
};

struct NfeItem {
    int number = 0;       // det/@nItem
    QString code;         // cProd: the supplier's own product code
    QString barcode;      // cEAN, else cEANTrib; empty for "SEM GTIN"
    QString description;  // xProd
    QString unit;         // uCom
    double quantity = 0;  // qCom
    double unitPrice = 0; // vUnCom
    double total = 0;     // vProd
};

struct NfeDocument {
    QString key;          // the 44-digit access key (infNFe/@Id without "NFe")
    QString number;       // ide/nNF
    QString series;       // ide/serie
    QDate issueDate;      // ide/dhEmi, as written (the supplier's local date)
    QTime issueTime;
    NfeSupplier supplier;
    std::vector<NfeItem> items;
    bool authorised = false; // carries an authorisation protocol with cStat 100 or 150
    QString status;          // the protocol's cStat, empty without a protocol
    QString statusText;      // xMotivo
};
