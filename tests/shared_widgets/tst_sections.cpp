/*
 * Checks how a flat list is cut into sections by key. runs starts a new section whenever the key
 * changes, while groups joins equal keys and sorts the sections. items() numbers its entries by
 * arrival and describe() flattens the result into one string, so a single comparison covers the
 * section order, the membership and the order inside a section.
 */
#include "FenwoldSections.h"
#include "TestMain.h"

#include <QJsonDocument>

namespace {

QVariantList items(const QStringList &keys)
{
    QVariantList list;
    for (int i = 0; i < keys.size(); ++i) {
        // "n" records the arrival position, which later shows whether a section kept its items in
        // order.
        QVariantMap item{{QStringLiteral("n"), i}};
        if (keys[i] != QLatin1String("-"))
            item.insert(QStringLiteral("day"), keys[i]);
        list << item;
    }
    return list;
}

// "KEY:n,n|KEY:n" of sections of items made by items().
QString describe(const QList<Fenwold::Sections::Section<QVariant>> &sections)
{
    // Runs over the keys A, B, A read "A:0|B:1|A:2", and groups read "A:0,2|B:1".
    QStringList parts;
    for (const auto &s : sections) {
        QStringList numbers;
        for (const QVariant &item : s.items)
            numbers << item.toMap().value(QStringLiteral("n")).toString();
        parts << s.key + QLatin1Char(':') + numbers.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestSections : public QObject
{
    Q_OBJECT
private slots:
    void runsAndGroups_data()
    {
        QTest::addColumn<QStringList>("keys"); // "-": no key member
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("groups");
        QTest::newRow("A A B") << QStringList{"A", "A", "B"} << "A:0,1|B:2" << "A:0,1|B:2";
        QTest::newRow("A B A: a key that comes back") << QStringList{"A", "B", "A"} << "A:0|B:1|A:2" << "A:0,2|B:1";
        QTest::newRow("keys sorted, arrival order kept") << QStringList{"C", "A", "C", "B", "A"}
                                                         << "C:0|A:1|C:2|B:3|A:4" << "A:1,4|B:3|C:0,2";
        // An item without the key is not dropped. It counts as having an empty key, which sorts
        // before "A".
        QTest::newRow("absent key is the empty key") << QStringList{"-", "A", "-"} << ":0|A:1|:2" << ":0,2|A:1";
        QTest::newRow("empty list") << QStringList() << "" << "";
    }
    void runsAndGroups()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, runs);
        QFETCH(QString, groups);
        QCOMPARE(describe(Fenwold::Sections::runs(items(keys), QStringLiteral("day"))), runs);
        QCOMPARE(describe(Fenwold::Sections::groups(items(keys), QStringLiteral("day"))), groups);
    }

    void groupsOverTwoPagesKeepArrivalOrder()
    {
        const QVariantList all = items({"2024-03-02", "2024-03-01", "2024-03-02", "2024-03-01", "2024-02-28"});
        auto sections = Fenwold::Sections::groups(all.mid(0, 3), QStringLiteral("day"), Qt::DescendingOrder);
        // The second page holds items 3 and 4. Item 3 joins the existing 2024-03-01 section after
        // item 1, and item 4 opens a new last section. The order given must match the first call's
        // for new keys to land correctly.
        Fenwold::Sections::addToGroups<QVariant>(
            sections, all.mid(3), [](const QVariant &v) { return Fenwold::Sections::keyOf(v, QStringLiteral("day")); },
            Qt::DescendingOrder);
        const QString expected = QStringLiteral("2024-03-02:0,2|2024-03-01:1,3|2024-02-28:4");
        QCOMPARE(describe(sections), expected);
        QCOMPARE(describe(Fenwold::Sections::groups(all, QStringLiteral("day"), Qt::DescendingOrder)), expected);
    }

    void jsonItemsAndKeyFunctions()
    {
        // The number 1 becomes the key "1". The object without "t" breaks the run, so the last
        // item opens a fourth section.
        const QJsonArray array = QJsonDocument::fromJson(R"([{"t":1},{"t":1},{"t":2},{"x":0},{"t":1}])").array();
        const auto runs = Fenwold::Sections::runs(array, QStringLiteral("t"));
        QStringList keys;
        qsizetype total = 0;
        for (const auto &s : runs) {
            keys << s.key;
            total += s.items.size();
        }
        QCOMPARE(keys, (QStringList{"1", "2", "", "1"}));
        // No item may be lost or doubled by the cutting.
        QCOMPARE(total, array.size());

        const QList<int> numbers{15, 3, 27, 8, 21};
        // Integer division gives 15 the key "1", 3 and 8 the key "0", and 27 and 21 the key "2".
        // Sections are sorted by key, but 27 stays ahead of 21 because it arrived first.
        const auto tens = Fenwold::Sections::groups<int>(numbers, [](const int &n) { return QString::number(n / 10); });
        QCOMPARE(tens.size(), 3);
        QCOMPARE(tens[0].items, (QList<int>{3, 8}));
        QCOMPARE(tens[2].items, (QList<int>{27, 21}));
    }
};

VELMOR_TEST_MAIN(TestSections)
#include "tst_sections.moc"
