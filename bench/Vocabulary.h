#pragma once
#include <QStringList>
#include <vector>

// Word lists for believable Brazilian shop data. Lists are '|'-separated in the source
// to keep it readable; split once at start.
namespace Vocabulary {

struct ProductFamily {
    QString group;        // group name
    QStringList nouns;    // each noun also names a subgroup of the group
    QStringList qualifiers;
    QStringList measures;
    QStringList units;
    double minPrice, maxPrice; // purchase price range in R$
    bool fractional;      // sold by weight or length: quantities in halves
};

const std::vector<ProductFamily> &families();
const QStringList &extraSubgroups(); // subgroups beyond the nouns of a group
const QStringList &brands();
const QStringList &firstNames();
const QStringList &surnames();
const QStringList &streets();
const QStringList &districts();
struct City { QString name, uf, cepPrefix; };
const std::vector<City> &cities();
const QStringList &companyWords();   // "MATERIAIS DE CONSTRUÇÃO", "FERRAGENS"...
const QStringList &costCentres();
const QStringList &colours();
const QStringList &notes();

} // namespace Vocabulary
