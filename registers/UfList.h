#pragma once
#include <QStringList>

// The items of the state (UF) lists of the clients and suppliers registers, in the order
// the lists offer them: "XX" for none, then the states.
inline QStringList ufItems()
{
    return {"XX", "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",
            "PA", "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
}
