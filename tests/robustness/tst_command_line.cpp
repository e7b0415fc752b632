// The programs as a new user starts them: without a display, with options or settings that are
// wrong. Each mistake ends at once with one clear line and status 2, before any window.
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

struct Run
{
    // Keeps -1 if the program did not end in time, a value that none of the tests expects.
    int status = -1;
    QString out;
    QString err;
};

// Runs a program of the build without any display (and without the test's own platform).
Run run(const QString &program, const QStringList &arguments, const QMap<QString, QString> &env = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These would otherwise leak from the machine or the test runner into the program. They are
    // removed before the caller's entries go in, so a test can still set one of them on purpose.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VELMOR_CONFIG", "VELMOR_DATA_ROOT"})
        environment.remove(QString::fromLatin1(name));
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    // Programs are looked up next to the test's own executable, so they have to be built into the
    // same folder.
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), arguments);
    Run result;
    // Also false when the program could not be started at all, so a missing binary is reported
    // with the same text as one that hangs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        result.err = QStringLiteral("(did not end)");
        return result;
    }
    // A crash is moved out of the range of normal exit codes: one that leaves code 2 reads as 1002
    // and cannot pass for the expected status 2.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1000 + process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// The file is closed when the function returns, so the content is on disk before a program is
// started with the path. The path is returned even if the file could not be opened.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void configurationMistakesExitWithStatus2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("configEnv");
        QTest::addColumn<QString>("path");   // named in the message
        QTest::addColumn<QString>("reason"); // part of the message

        // Static because the rows hold paths that are used after this function has returned. A
        // local folder would be deleted, files included, before the first row runs.
        static QTemporaryDir dir;
        // A usable data root for the rows about the settings file, so that the settings are their
        // only mistake.
        const QString root = dir.filePath(QStringLiteral("root"));
        const QString missing = dir.filePath(QStringLiteral("missing.ini"));
        const QString json = writeFile(dir, QStringLiteral("settings.json"), "{\"api\": {\"host\": \"x\"}}\n");
        // The length is given because the data ends in zero bytes, at which a plain conversion
        // from the literal would stop. The name ends in .ini, so only the content can give the
        // file away.
        const QString binary = writeFile(dir, QStringLiteral("picture.ini"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        const QString file = writeFile(dir, QStringLiteral("plain-file"), "x");
        QTest::newRow("missing --config") << QStringList{"--config", missing, "--data-root", root} << QString() << missing
                                          << "does not exist";
        QTest::newRow("missing VELMOR_CONFIG") << QStringList{"--data-root", root} << missing << missing << "does not exist";
        QTest::newRow("config is a folder") << QStringList{"--config", dir.path(), "--data-root", root} << QString()
                                            << dir.path() << "is a folder";
        QTest::newRow("config is JSON") << QStringList{"--config", json, "--data-root", root} << QString() << json
                                        << "not an INI settings file";
        QTest::newRow("config is binary") << QStringList{"--config", binary, "--data-root", root} << QString() << binary
                                          << "not an INI settings file";
        QTest::newRow("data root is a file") << QStringList{"--data-root", file} << QString() << file << "is not a folder";
        QTest::newRow("data root inside a file") << QStringList{"--data-root", file + "/sub"} << QString() << file + "/sub"
                                                 << "cannot be created";
        // The superuser may write regardless of permission bits, so as root the program would not
        // fail here; the row is left out in that case.
        if (::geteuid() != 0) {
            const QString locked = dir.filePath(QStringLiteral("locked"));
            QDir().mkpath(locked);
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            QTest::newRow("data root not writable") << QStringList{"--data-root", locked} << QString() << locked
                                                    << "not writable";
        }
    }
    void configurationMistakesExitWithStatus2()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, configEnv);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // Gives the program a platform, so that the missing display does not become the error that
        // is reported.
        QMap<QString, QString> env{{"QT_QPA_PLATFORM", "offscreen"}};
        if (!configEnv.isEmpty())
            env.insert("VELMOR_CONFIG", configEnv);
        // If a mistake were accepted by accident, the program would end after starting and the
        // status check would fail, without waiting for the timeout in run().
        const Run r = run("velmor", arguments + QStringList{"--quit-after-start"}, env);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("velmor: ") && r.err.contains(path) && r.err.contains(reason), qPrintable(r.err));
        // trimmed() takes off the final line break, so any break still counted means a second
        // line.
        QCOMPARE(r.err.trimmed().count(QLatin1Char('\n')), 0); // one line
    }

    void demoLoginWithoutADemoAccountIsRefused()
    {
        QTemporaryDir dir;
        // A readable settings file that lacks just the demo account. The error has to name the
        // missing key, so that the user knows what to add.
        const QString config = writeFile(dir, "empty.ini", "[api]\nhost=127.0.0.1\n");
        const Run r = run("velmor", {"--config", config, "--data-root", dir.filePath("root"), "--demo-login", "--quit-after-start"},
                          {{"QT_QPA_PLATFORM", "offscreen"}});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("demo/userName"), qPrintable(r.err));
    }

    void optionsWithoutADisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("velmor --bogus") << "velmor" << QStringList{"--bogus"} << 2 << "" << "unknown option";
        QTest::newRow("velmor --config without file") << "velmor" << QStringList{"--config"} << 2 << "" << "missing value";
        // Starting without a display must fail with advice, so the message has to contain the
        // setting that makes it work. The help and version rows below show that those options need
        // no display.
        QTest::newRow("velmor") << "velmor" << QStringList{"--data-root", QDir::tempPath() + "/velmor-cli-test"} << 2 << ""
                                << "QT_QPA_PLATFORM=offscreen";
        QTest::newRow("velmor --help") << "velmor" << QStringList{"--help"} << 0 << "--demo-login" << "";
        QTest::newRow("velmor --version") << "velmor" << QStringList{"--version"} << 0 << "velmor " << "";
        QTest::newRow("gallery --help") << "velmor-gallery" << QStringList{"--help"} << 0 << "--screenshots" << "";
        QTest::newRow("gallery --bogus") << "velmor-gallery" << QStringList{"--bogus"} << 2 << "" << "unknown option";
        QTest::newRow("gallery") << "velmor-gallery" << QStringList{"--data-root", QDir::tempPath() + "/velmor-cli-test"} << 2
                                 << "" << "QT_QPA_PLATFORM=offscreen";
        QTest::newRow("sandbox --port abc") << "velmor-sandbox-api" << QStringList{"--port", "abc"} << 2 << "" << "abc";
        // The highest port number is 65535, so 70000 is a number but not a port. The row above
        // covers text that is no number at all.
        QTest::newRow("sandbox --violation-port 70000")
            << "velmor-sandbox-api" << QStringList{"--violation-port", "70000"} << 2 << "" << "70000";
        QTest::newRow("sandbox --bogus") << "velmor-sandbox-api" << QStringList{"--bogus"} << 2 << "" << "unknown option";
        QTest::newRow("sandbox --help") << "velmor-sandbox-api" << QStringList{"--help"} << 0 << "--write-config" << "";
        QTest::newRow("protodump --help") << "protodump" << QStringList{"--help"} << 0 << "usage: protodump" << "";
        QTest::newRow("modeldump --help") << "modeldump" << QStringList{"--help"} << 0 << "usage: modeldump" << "";
    }
    void optionsWithoutADisplay()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        // No extra environment is passed, so the program sees neither a display nor a chosen
        // platform.
        const Run r = run(program, arguments);
        // The program's error text is put into the failure message, since a bare comparison of two
        // numbers would not tell why it stopped.
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("status %1; stderr: %2").arg(r.status).arg(r.err)));
        QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        // An unknown option must also print the usage text. The other mistakes with status 2 are
        // not held to that.
        if (status == 2 && stderrHas == "unknown option")
            QVERIFY2(r.err.contains("Usage:"), qPrintable(r.err));
    }
};

VELMOR_TEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
