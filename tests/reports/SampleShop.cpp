/*
 * Reads the two folder arguments, creates the output folder and connects a new data module
 * assigned to DM; with too few arguments it prints the usage and stays not ready.
 */
#include "SampleShop.h"
#include "AppPaths.h"
#include "DataError.h"
#include "UDM.h"
#include <QDir>
#include <cstdio>

SampleShop::SampleShop(int argc, char **argv, const char *usage)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return;
    }
    m_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(m_out);
    AppPaths::setExeFolder(QString::fromLocal8Bit(argv[1]));
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    try {
        m_dm->connectDatabases();
    } catch (const DataError &) {
        // A failed connection is rethrown only when SQLConnection1 is not open.
        if (!m_dm->SQLConnection1->isOpen()) // the settings database is not needed here
            throw;
    }
}

SampleShop::~SampleShop()
{
    if (DM == m_dm.get())
        DM = nullptr;
}
