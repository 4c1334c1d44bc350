// hash_password PASSWORD: prints the SQL that gives the built-in account MASTER the
// password's hash, for the delivered database; the password itself is never stored.
#include "PasswordHash.h"
#include "DataError.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hash_password PASSWORD\n");
        return 2;
    }
    try {
        const QString hash = PasswordHash::hash(QString::fromUtf8(argv[1]).toUpper());
        std::printf("UPDATE TUSUARIO SET SENHA = '%s' WHERE LOGIN = 'MASTER';\nCOMMIT;\n", qPrintable(hash));
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
