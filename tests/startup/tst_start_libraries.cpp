// What a plain start maps: the app starts without the web engine, multimedia, charts, positioning,
// the crypto library, the voice codec and the keychain (they are plugins opened on first use),
// without the SQLite driver (the chat stores open on first use) and without the project's own
// shared libraries (the executable carries its layers).

#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// What to preload: the copier, after the sanitizer's runtime in a sanitizer build (its runtime
// must come first among the libraries a program loads; this test's own copy is the app's).
QString preload()
{
    QString libraries = QStringLiteral(VELMOR_MAPS_SHIM);
#if defined(VELMOR_SANITIZE)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const qsizetype path = line.indexOf('/');
            if (path >= 0 && line.contains("/libasan.so")) {
                libraries.prepend(QString::fromLocal8Bit(line.mid(path)) + u' ');
                break;
            }
        }
    }
#endif
    return libraries;
}
} // namespace

class TestStartLibraries : public QObject
{
    Q_OBJECT
private slots:
    void quitAfterStartMapsNoHeavyModule()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString maps = dir.filePath(QStringLiteral("maps.txt"));
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), preload());
        env.insert(QStringLiteral("VELMOR_MAPS_OUT"), maps);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(VELMOR_APP_PATH),
                  {QStringLiteral("--quit-after-start"), QStringLiteral("--data-root"), dir.filePath(QStringLiteral("root"))});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        QFile file(maps);
        QVERIFY2(file.open(QIODevice::ReadOnly), "the preloaded copier wrote no maps");
        const QByteArray mapped = file.readAll();
        QVERIFY(mapped.contains("libQt6Widgets.so")); // the copy is the app's own
        for (const char *library : {"libQt6WebEngineCore", "libQt6WebEngineWidgets", "libQt6Multimedia",
                                    "libQt6Charts", "libQt6Positioning", "libcrypto.so", "libopencore-amrnb",
                                    "libqsqlite", "libqt6keychain", "velmor-plugins/", "libvelmor_"}) {
            QVERIFY2(!mapped.contains(library), library);
        }
    }
};

VELMOR_TEST_MAIN(TestStartLibraries)
#include "tst_start_libraries.moc"
