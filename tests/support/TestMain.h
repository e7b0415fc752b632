/*
 * Supplies the main() of a test program, which points the application's settings and environment
 * at a data root of its own before the test object is made.
 */
#pragma once

#include "AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace VelmorTest {

// Gives the test a fresh data root: the folder CTest names in VELMOR_TEST_DATA_ROOT (wiped first,
// kept afterwards for inspection), else a temporary folder removed at exit.
inline std::unique_ptr<QTemporaryDir> prepareDataRoot()
{
    const QString named = QString::fromLocal8Bit(qgetenv("VELMOR_TEST_DATA_ROOT"));
    std::unique_ptr<QTemporaryDir> temp;
    QString root = named;
    if (!named.isEmpty()) {
        QDir(named).removeRecursively();
        QDir().mkpath(named);
    } else {
        temp = std::make_unique<QTemporaryDir>();
        root = temp->path();
    }
    qputenv("VELMOR_DATA_ROOT", root.toLocal8Bit());
    // A value inherited from the shell would otherwise still be seen by the test and the processes
    // it starts.
    qunsetenv("VELMOR_CONFIG");
    AppSettings::instance().configure(QString(), root);
    return temp;
}

} // namespace VelmorTest

// The returned pointer is kept in a variable because a QTemporaryDir deletes its folder when
// destroyed. Locals go in reverse order, so the test object is gone before the folder is, and the
// application goes last.
#define VELMOR_TEST_MAIN(TestObject)                                      \
    int main(int argc, char *argv[])                                      \
    {                                                                     \
        QApplication app(argc, argv);                                     \
        auto velmorDataRoot = VelmorTest::prepareDataRoot();              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                          \
        TestObject tc;                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&tc, argc, argv);                             \
    }
