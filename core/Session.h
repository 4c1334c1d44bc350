#pragma once
#include <QString>

// Values that cross windows for the whole run.
struct Session {
    QString currentLogin;          // as typed at the last successful login
    bool pickMode = false;         // suppliers and clients registers opened to pick a row
    bool productPick = false;      // products register opened to pick a product
    int pickedProduct = 0;         // the product picked last; kept until the program ends
    enum class QueryType { Entries, Exits } queryType = QueryType::Entries;

    static Session &instance();
    void reset() { *this = Session(); }
};
