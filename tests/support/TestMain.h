/*
 * Builds a test program's main like QTEST_MAIN, but with the program's own application object and
 * scripted dialogs installed before the test object exists. The offscreen platform variable must
 * be set before the application is constructed, because Qt picks its platform plugin at that
 * point.
 */
#pragma once
#include "FirebirdEnvironment.h"
#include "ScriptedDialogs.h"
#include "TarveloApplication.h"
#include <QTest>

// Like QTEST_MAIN, with the program's application object (general error box) and
// scripted dialogs installed.
#define TARVELO_TEST_MAIN(TestClass)                                  \
    int main(int argc, char **argv)                                   \
    {                                                                 \
        qputenv("QT_QPA_PLATFORM", "offscreen");                      \
        FirebirdEnvironment::prepareLockFolder();                     \
        TarveloApplication app(argc, argv);                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                      \
        ScriptedDialogs dialogs;                                      \
        Dialogs::setInstance(&dialogs);                               \
        TestClass tc;                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                    \
        return QTest::qExec(&tc, argc, argv);                         \
    }

// Valid only while the ScriptedDialogs from TARVELO_TEST_MAIN is the installed instance; the
// static_cast does not check the type.
inline ScriptedDialogs &scripted() { return static_cast<ScriptedDialogs &>(Dialogs::instance()); }
