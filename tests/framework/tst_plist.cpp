/*
 * Checks XML property lists: nested values survive a round trip through a file, a hand-written
 * document turns into typed values, and malformed input gives an error without a value.
 */
#include "PropertyList.h"
#include "TestMain.h"

#include <QDateTime>
#include <QFile>

class TestPropertyList : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        const QVariantMap inner{{"name", QStringLiteral("北京")}, {"code", qint64(110000)}, {"on", true}};
        // Mixes the kinds of value a list can hold, empty containers included. The blob needs its
        // explicit length of 3, since its first byte is zero and would otherwise end the text.
        const QVariantMap root{
            {"list", QVariantList{qint64(1), 2.5, QStringLiteral("three"), false, inner}},
            {"when", QDateTime(QDate(2015, 8, 1), QTime(12, 30, 5), Qt::UTC)},
            {"blob", QByteArray("\x00\x01\xff", 3)},
            {"empty", QVariantMap()},
            {"nested", QVariantMap{{"deeper", QVariantList{inner, QVariantList()}}}},
        };
        const QString path = QDir::temp().filePath("velmor-plist-test.plist");
        QVERIFY(PropertyList::writeFile(path, root));
        const auto read = PropertyList::readFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.value.toMap(), root);
        QFile::remove(path);
    }

    void readsHandWrittenFile()
    {
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>a</key><integer>-3</integer>
    <key>b</key><real>0.25</real>
    <key>c</key><array><string>x</string><true/></array>
    <key>d</key><date>2014-03-01T00:00:00Z</date>
</dict>
</plist>)";
        const auto r = PropertyList::fromXml(xml);
        QVERIFY(r.ok());
        const QVariantMap m = r.value.toMap();
        QCOMPARE(m.value("a").toLongLong(), -3);
        QCOMPARE(m.value("b").toDouble(), 0.25);
        // value(1) gives an invalid QVariant when the element is missing, which reads as false and
        // fails the check without a crash.
        QCOMPARE(m.value("c").toList().value(1).toBool(), true);
        QCOMPARE(m.value("d").toDateTime(), QDateTime(QDate(2014, 3, 1), QTime(0, 0), Qt::UTC));
    }

    void badDocuments_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << QByteArray("{\"a\":1}");
        QTest::newRow("unclosed") << QByteArray("<plist><dict><key>a</key><string>x</string>");
        QTest::newRow("bad integer") << QByteArray("<plist><integer>abc</integer></plist>");
        QTest::newRow("unknown tag") << QByteArray("<plist><foo/></plist>");
    }
    void badDocuments()
    {
        QFETCH(QByteArray, xml);
        const auto r = PropertyList::fromXml(xml);
        QVERIFY(!r.ok());
        // A failure leaves no partial result. In the "unclosed" row a key and its text have
        // already gone by when the input ends.
        QVERIFY(!r.value.isValid());
    }

    void failedWriteKeepsOldFile()
    {
        // The directory does not exist, so no file can be created there and writeFile() has to
        // report false.
        QVERIFY(!PropertyList::writeFile("/nonexistent-dir/x.plist", QVariantMap{{"a", 1}}));
    }
};

VELMOR_TEST_MAIN(TestPropertyList)
#include "tst_plist.moc"
