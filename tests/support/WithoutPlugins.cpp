/*
 * Runs one test function of this program again in a child process, started from a copy in a
 * temporary folder with a data root of its own, and reports success only when the child ends
 * normally in time and prints the pass line.
 */
#include "WithoutPlugins.h"

#include "ModulePlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

bool VelmorTest::pluginsPresent()
{
    return QFileInfo::exists(ModulePlugin::folder());
}

bool VelmorTest::runWithoutPlugins(const char *function, QByteArray *output)
{
    QTemporaryDir dir;
    const QString program = QCoreApplication::applicationFilePath();
    const QString copy = dir.filePath(QStringLiteral("bin/") + QFileInfo(program).fileName());
    if (!QDir(dir.path()).mkpath(QStringLiteral("bin")) || !QFile::copy(program, copy)) {
        *output = "cannot copy the test program";
        return false;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMOR_TEST_DATA_ROOT"), dir.filePath(QStringLiteral("data")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {QString::fromLatin1(function)});
    const bool finished = child.waitForFinished(60000);
    *output = child.readAll();
    // An exit code of 0 alone would also accept a skipped function. The empty brackets match `PASS
    // : TestX::name()` but not a data row's `PASS   : TestX::name(row)`.
    const QRegularExpression passed(QStringLiteral("^PASS   : \\w+::%1\\(\\)$").arg(QLatin1String(function)),
                                    QRegularExpression::MultilineOption);
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && passed.match(QString::fromUtf8(*output)).hasMatch();
}
