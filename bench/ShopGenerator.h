#pragma once
#include <QString>
#include <functional>

// Fills a copy of the delivered business database with a whole shop's worth of
// believable data: registers, products and three years of stock movements. Same size,
// same seed: same bytes of data.
struct ShopSize {
    QString name;
    int groups, subgroups, suppliers, clients, costCentres, products, movements;

    static ShopSize small();
    static ShopSize large();
    static bool byName(const QString &name, ShopSize *out);
};

namespace ShopGenerator {

// Writes folder/TARVELO.GDB (through a temporary name, so a half-made file is never
// taken for a finished one) and folder/CONFIG.GDB. Throws DataError.
void generate(const ShopSize &size, const QString &folder, const std::function<void(const QString &)> &log);

// Path of the finished business database in a folder (may not exist).
QString databasePath(const QString &folder);

} // namespace ShopGenerator
