/*
 * Checks that screens get the arguments they are opened with. One test reads the program's own
 * source text, collects the ScreenRegistry::create calls with literal names and keys, and compares
 * those keys with the names the registry holds for each screen. The others check how the registry
 * reports unread arguments, and follow a place picked on the map back into the form that asked for
 * it.
 */
#include "AddHistoryViewController.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "ParkingMapViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"
#include "TextField.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// One ScreenRegistry::create call of the tree with a literal screen name and literal argument keys.
struct CreateCall
{
    QString where; // file:line
    QString screen;
    // In source order. An element whose key is not a plain literal adds nothing, so such a key
    // goes unchecked.
    QStringList keys;
};

// Has two capture groups, one for each way of writing a literal, and just one of them is filled.
// Groups that follow it in a larger pattern shift by two.
const QString kLiteral = uR"re((?:u"(\w+)"_s|QStringLiteral\("(\w+)"\)))re"_s;

QString literalOf(const QRegularExpressionMatch &m, int first)
{
    // \w+ needs at least one character, so an empty group means the literal was written the other
    // way.
    return m.captured(first).isEmpty() ? m.captured(first + 1) : m.captured(first);
}

// The first key of each element of the brace list that opens at `open`.
QStringList keysOfList(const QString &text, qsizetype open)
{
    // \G ties the match to the offset given to match(). Without it the search would run on and
    // report the key of a later element.
    static const QRegularExpression key(uR"re(\G\{\s*)re"_s + kLiteral + uR"re(\s*,)re"_s);
    QStringList keys;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Jumps to the closing quote so that braces inside a string do not change the depth.
        if (c == u'"') {
            i = text.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'{') {
            // Depth 1 is the list itself, depth 2 one of its elements, and anything deeper belongs
            // to a value. From {{u"a"_s, 1}, {u"b"_s, {2}}} this takes a and b.
            if (++depth == 2) {
                const QRegularExpressionMatch m = key.match(text, i);
                if (m.hasMatch())
                    keys.append(literalOf(m, 1));
            }
        } else if (c == u'}' && --depth == 0) {
            // The brace that closes the list; what follows belongs to other code.
            break;
        }
    }
    return keys;
}

// Every create call of the program's sources (tests aside) whose arguments are a literal list.
QList<CreateCall> createCalls()
{
    // The pattern ends with the opening brace of the list, so capturedEnd() - 1 is the position
    // keysOfList() starts from.
    static const QRegularExpression call(uR"re(ScreenRegistry::create\(\s*)re"_s + kLiteral + uR"re(\s*,\s*\{)re"_s);
    QList<CreateCall> calls;
    const QDir root(QStringLiteral(VELMOR_SOURCE_DIR));
    QDirIterator it(root.path(), {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Filtering on the relative path keeps folder names above the source tree from mattering.
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(u"tests/") || relative.startsWith(u"build"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (QRegularExpressionMatchIterator m = call.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            const int line = int(text.left(found.capturedStart()).count(u'\n')) + 1;
            calls.append({u"%1:%2"_s.arg(relative).arg(line), literalOf(found, 1),
                          keysOfList(text, found.capturedEnd() - 1)});
        }
    }
    return calls;
}

} // namespace

class TestScreenArguments : public QObject
{
    Q_OBJECT
private slots:
    void registryReportsIgnoredArguments()
    {
        ScreenRegistry::registerScreen(u"ArgumentProbe"_s, {u"a"_s}, [](const QVariantMap &) {
            return new PlaceholderViewController(u"ArgumentProbe"_s);
        });
        QCOMPARE(ScreenRegistry::argumentNames(u"ArgumentProbe"_s), std::optional<QStringList>(QStringList{u"a"_s}));
        // `title` is not reported although the probe states just `a`; in the next check `b` is.
        QCOMPARE(ScreenRegistry::ignoredArguments(u"ArgumentProbe"_s, {{u"a"_s, 1}, {u"title"_s, u"t"_s}}), QStringList());
        QCOMPARE(ScreenRegistry::ignoredArguments(u"ArgumentProbe"_s, {{u"a"_s, 1}, {u"b"_s, 2}}), QStringList{u"b"_s});
        // A stand-in keeps the names stated; removing the screen forgets them.
        ScreenRegistry::registerScreen(u"ArgumentProbe"_s, [](const QVariantMap &) { return new BaseViewController; });
        QCOMPARE(ScreenRegistry::ignoredArguments(u"ArgumentProbe"_s, {{u"b"_s, 2}}), QStringList{u"b"_s});
        ScreenRegistry::registerScreen(u"ArgumentProbe"_s, {}, {});
        // No value means that nothing is known about a screen's arguments; an empty list means it
        // is known to read none.
        QVERIFY(!ScreenRegistry::argumentNames(u"ArgumentProbe"_s));
        // Screens made without arguments read none.
        QCOMPARE(ScreenRegistry::argumentNames(u"ParkingMeterViewController"_s), std::optional<QStringList>(QStringList()));
    }

    // No screen of the program is opened with an argument its factory does not read.
    void everyCreateCallIsRead()
    {
        const QList<CreateCall> calls = createCalls();
        // If the scan broke and found nothing, the loop below would pass without checking
        // anything; this lower limit catches that.
        QVERIFY2(calls.size() > 40, qPrintable(u"only %1 calls found"_s.arg(calls.size())));
        // Faults are gathered and reported together, so one run shows all calls that need a
        // change.
        QStringList faults;
        for (const CreateCall &call : calls) {
            if (!ScreenRegistry::isRegistered(call.screen))
                continue; // a placeholder
            QVariantMap arguments;
            // Just the keys are compared, so any value will do.
            for (const QString &key : call.keys)
                arguments.insert(key, true);
            if (!ScreenRegistry::argumentNames(call.screen))
                faults << u"%1: %2 states no argument names"_s.arg(call.where, call.screen);
            else if (const QStringList ignored = ScreenRegistry::ignoredArguments(call.screen, arguments); !ignored.isEmpty())
                faults << u"%1: %2 ignores %3"_s.arg(call.where, call.screen, ignored.join(u", "_s));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The expense form's place comes from the map screen it opens.
    void expenseFormTakesThePlacePickedOnTheMap()
    {
        VelmorTest::ScreenStage stage;
        // The fakes stand before the screens are created, and as locals they are destroyed in
        // reverse order when the test ends.
        std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
        FakePositionSource position;
        FakeReverseGeocoder geocoder;
        // The place starts with the country name; the text expected further down is the same
        // without it.
        geocoder.places = {Placemark{u"中国广东省深圳市福田区"_s}};
        stage.user->setCurSelectedVechile(std::make_shared<Vehicle>());
        auto *form = qobject_cast<AddHistoryViewController *>(ScreenRegistry::create(u"AddHistoryViewController"_s));
        QVERIFY(form);
        QVERIFY(stage.show(form));
        form->selectPosition();
        // selectPosition() puts the map screen on top of the stack, which is where the test picks
        // it up.
        auto *picker = qobject_cast<ParkingMapViewController *>(stage.nav->topViewController());
        QVERIFY(picker);
        FakeMapView::simulateUserLocation(MapCoordinate(22.54, 114.05));
        // The address arrives after the location has been looked up, so the test has to wait for
        // it.
        QTRY_COMPARE(picker->positonName().value_or(QString()), u"广东省深圳市福田区"_s);
        // Hands the place to the form and leaves the map, after which the form is on top again.
        picker->sendPostion();
        QTRY_COMPARE(stage.nav->topViewController(), form);
        QCOMPARE(form->addressTextField()->text(), u"广东省深圳市福田区"_s);
        QCOMPARE(form->infoDict().value(u"des"_s).toString(), u"广东省深圳市福田区"_s);
        QVERIFY(form->infoDict().value(u"latitude"_s).toDouble() != 0);
    }
};

// As the test class is declared in this source file, its moc output has to be included here.
VELMOR_TEST_MAIN(TestScreenArguments)
#include "tst_screen_arguments.moc"
