// The shell (app/) opens the subsystems' screens through the screen registry: none of its files
// includes the header of a screen that a subsystem folder holds.

#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// Scans the source tree as text, in two passes that share one map. The first pass reads the
// headers in the subsystem folders and records, by file name, those that declare a view controller
// class. The second reads the headers and sources under app/ and reports each quoted include whose
// name is in that map. Both read below VELMOR_SOURCE_DIR, so the test needs the source tree at run
// time.
class TestAppLayering : public QObject
{
    Q_OBJECT
private slots:
    void appIncludesNoSubsystemScreen()
    {
        const QDir root(QStringLiteral(VELMOR_SOURCE_DIR));
        const QStringList subsystems = {u"account"_qs,  u"vehicles"_qs,  u"tracking"_qs,   u"condition"_qs,
                                        u"navigation"_qs, u"rescue"_qs,  u"services"_qs,   u"Classes"_qs,
                                        u"storefront"_qs, u"market"_qs,  u"auxiliary"_qs};
        // header name -> its path, for every screen header of a subsystem folder
        QHash<QString, QString> screens;
        // A base named plain ViewController matches as well as one with a prefix, with or without
        // final after the class name.
        const QRegularExpression screenClass(QStringLiteral(
            "class\\s+\\w+\\s*(?:final\\s*)?:\\s*public\\s+\\w*ViewController\\b"));
        for (const QString &folder : subsystems) {
            QDirIterator it(root.filePath(folder), {u"*.h"_qs}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                if (screenClass.match(QString::fromUtf8(file.readAll())).hasMatch())
                    screens.insert(it.fileName(), root.relativeFilePath(path));
            }
        }
        // Guards the second pass: with a wrong root or a pattern that matches nothing, the map
        // would be empty and the last check would pass without testing anything.
        QVERIFY2(screens.contains(u"LoginViewController.h"_qs), "the scan finds the subsystems' screens");

        // Without MultilineOption, ^ would match just at the start of the text and miss the
        // includes further down.
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
        QStringList found;
        QDirIterator it(root.filePath(u"app"_qs), {u"*.h"_qs, u"*.cpp"_qs}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString header = m.next().captured(1);
                if (screens.contains(header))
                    found << root.relativeFilePath(path) + u" includes "_qs + screens.value(header);
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

VELMOR_TEST_MAIN(TestAppLayering)
#include "tst_app_layering.moc"
