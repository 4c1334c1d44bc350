#pragma once
#include "ProcessLocale.h"
#include "FirebirdEnvironment.h"
#include <QCoreApplication>
#include <QTest>

// Like QTEST_GUILESS_MAIN, for test programs of the layers below the windows: no
// widgets are linked, failures of start-up reach the test through a callback.
#define TARVELO_CORE_TEST_MAIN(TestClass)                             \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        FirebirdEnvironment::prepareLockFolder();                     \
        QCoreApplication app(argc, argv);                             \
        ProcessLocale::keepCForLibraries();                           \
        TestClass tc;                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&tc, argc, argv);                         \
    }
