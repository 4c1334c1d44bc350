#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

// What the benchmarks share: timing, alternating runs, the bare fetch reference and the
// report of a measured pair.
namespace Bench {

// Runs the two measurements in turn, each first every other time, so neither always
// meets a cache the other warmed.
template <typename A, typename B>
void alternate(int i, A &&own, B &&ref)
{
    if (i % 2) {
        own();
        ref();
    } else {
        ref();
        own();
    }
}

double median(std::vector<double> v);
double seconds(const std::function<void()> &work);

// The reference for reading a table: the same SELECT read forward-only through Qt's
// driver, every value of every row taken once. Returns the rows read.
qint64 bareFetch(const QSqlDatabase &db, const QString &sql);

// Our time and the reference's, run after run.
struct Pairs {
    std::vector<double> ours, reference;
    void add(double own, double ref)
    {
        ours.push_back(own);
        reference.push_back(ref);
    }
};

// Prints the medians and the median of the per-run ratios with their spread.
void report(const QString &name, const Pairs &pairs, double target);

} // namespace Bench
