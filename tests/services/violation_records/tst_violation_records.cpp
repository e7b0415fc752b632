/*
 * Runs two screens, the list of traffic violation records and the map of one violation's place,
 * inside a real window and navigation controller. A test sets the process-wide session first,
 * builds a server answer as JSON, then creates the screen through ScreenRegistry and reads results
 * back from its cells, labels and buttons by object name. Where the map is involved, a fake map
 * and a fake API server are installed before the screen exists, and the test waits for the request
 * to finish before tearing down. Session and toasts outlive a single test, so cleanup() resets
 * them.
 */
#include "AnimateHud.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "FakeApiServer.h"
#include "FakeMapView.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapCalloutView.h"
#include "ModelMapper.h"
#include "POIAnnotation.h"
#include "PeccancyPoiViewController.h"
#include "PeccancyRecordsViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "ImageView.h"
#include "TestMain.h"
#include "VehicleLists.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// Used both as the `vehicle` of every answer and as a plate in the session; whether the two meet
// decides if the map button shows.
const QString kPlate = u"沪A12345"_s;
// The id the place map must send as `objId` in its getPosition request.
const QString kObjId = u"880013"_s;

class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// A session whose own vehicles have these plates; the current vehicle is kObjId.
void startSession(const QStringList &plates)
{
    // Every listed vehicle gets the same objId, so only `lpno` tells them apart.
    QJsonArray privates;
    for (const QString &plate : plates)
        privates.append(QJsonObject{{"objId", kObjId}, {"lpno", plate}});
    auto session = std::make_shared<UserData>();
    session->setAvailableObjList(ModelMapper::fromJson<AvailableObjList>(
        QJsonObject{{"result", 0}, {"detail", QJsonObject{{"hasPrivate", 1}, {"private", privates}}}}));
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->objId = kObjId;
    // value(0) yields an empty string for an empty list, so a session without vehicles still has a
    // current vehicle with kObjId but no plate.
    vehicle->lpno = plates.value(0);
    session->setCurSelectedVechile(vehicle);
    Session::setCurrent(session);
}

QJsonObject record(const QString &when, const QJsonObject &members = {})
{
    // The first ten characters of `when` make `where` and `num` unique per record: "2024-03-05
    // 09:15:00" gives "中山北路2024-03-05" and "N2024-03-05". `address` stays the same for all, which
    // lets a test tell it from `where`.
    QJsonObject r{{"when", when}, {"date", when}, {"where", u"中山北路"_s + when.left(10)},
                  {"num", u"N"_s + when.left(10)}, {"address", u"中山北路"_s}, {"detail", u"违反禁令标志"_s},
                  {"point", 3}, {"money", 200}};
    // insert() replaces an existing key, so `members` overrides the defaults. A JSON null stays in
    // the record as a present key with a null value.
    for (auto it = members.begin(); it != members.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// A successful answer about kPlate holding these records.
QJsonObject answer(const QJsonValue &dataList, const QJsonObject &members = {})
{
    // The defaults meet every condition for the map button: result 0, the plate kPlate and a
    // non-empty `tickets` array. A test switches the button off by overriding one of them.
    // `dataList` is a QJsonValue so that something other than an array can be passed too.
    QJsonObject a{{"result", 0}, {"vehicle", kPlate}, {"tickets", QJsonArray{1}},
                  {"detail", QJsonObject{{"dataList", dataList}, {"queryTime", u"2024-03-08 10:00:00"_s}}}};
    for (auto it = members.begin(); it != members.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

// The records screen made from the registry and pushed on a plain root in a shown window.
struct Stage
{
    AppWindow window;
    BaseUINavigationController *nav;
    PeccancyRecordsViewController *screen = nullptr;

    explicit Stage(const QVariant &records)
    {
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The answer goes in as the screen's `records` parameter, the way any caller using the
        // registry would pass it. The session must already be set at this point.
        ViewController *made = ScreenRegistry::create(u"PeccancyRecordsViewController"_s, {{u"records"_s, records}});
        // A null result or a screen of another type leaves `screen` null; deleting a null `made`
        // does nothing.
        screen = qobject_cast<PeccancyRecordsViewController *>(made);
        if (screen)
            nav->pushViewController(screen, false);
        else
            delete made;
    }
    // Runs before the members are destroyed, so the controllers go while the window still exists.
    ~Stage() { delete nav; }

    // Scrolls the row to the top first, so that it is on screen when its cell is looked up. In a
    // 504 pixel high table, later sections may otherwise lie outside the visible part.
    TableViewCell *cell(int section, int row) const
    {
        TableView *table = screen->tableView();
        table->scrollToRowAtIndexPath(IndexPath(section, row), TableView::ScrollPosition::Top);
        return table->cellForRowAtIndexPath(IndexPath(section, row));
    }
    // A missing cell or label gives "<no label>", which keeps it distinct from a label that exists
    // but is blank; several tests expect the blank one.
    QString text(int section, int row, const QString &label) const
    {
        TableViewCell *c = cell(section, row);
        Label *l = c ? c->contentView()->findChild<Label *>(label) : nullptr;
        return l ? l->text() : u"<no label>"_s;
    }
    // The button sits in the content row, row 1. It is returned even when hidden, so callers check
    // visibility separately; null means that there is no such cell or button.
    Button *mapButton(int section) const
    {
        TableViewCell *c = cell(section, 1);
        return c ? c->contentView()->findChild<Button *>(u"map"_s) : nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in `_data` fills a table for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH; column names must
// match in both.
class TestViolationRecords : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test and every data row, also when a check failed and the
    // test returned early, so no session or toast leaks into the next one.
    void cleanup()
    {
        Session::setCurrent(nullptr);
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // Records come newest first by `when`, whatever their order; elements that are not objects
    // are skipped; the time row shows `date` in Chinese, empty when it does not parse.
    void recordsNewestFirst()
    {
        startSession({kPlate});
        // The order is neither ascending nor descending: merely reversing the list would give
        // 03-07, 01-20, 03-05 and fail. The January record has an unreadable `date` but a good
        // `when`, so it must still sort to the end.
        const QJsonArray list{record(u"2024-03-05 09:15:00"_s), u"not a record"_s,
                              record(u"2024-01-20 18:30:05"_s, {{"date", u"20/01/2024"_s}}),
                              record(u"2024-03-07 09:15:00"_s)};
        Stage stage(answer(list));
        QVERIFY(stage.screen);
        QCOMPARE(stage.screen->title(), u"违章记录"_s);
        QStringList whens;
        for (const QJsonObject &r : stage.screen->records())
            whens << r.value("when").toString();
        QCOMPARE(whens, (QStringList{u"2024-03-07 09:15:00"_s, u"2024-03-05 09:15:00"_s, u"2024-01-20 18:30:05"_s}));

        TableView *table = stage.screen->tableView();
        // A 320 wide window less 10 on each side leaves 300; the height is what remains below the
        // 64 pixels of bars.
        QCOMPARE(table->geometry(), QRect(10, 0, 300, 568 - 64));
        // Four elements went in and the text one is dropped, leaving one section per record with
        // two rows each: time and content.
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(table->numberOfRowsInSection(2), 2);
        QCOMPARE(table->rectForHeaderInSection(1).height(), 20.0);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 60.0);
        QCOMPARE(stage.text(0, 0, u"time"_s), u"2024年03月07日 星期四 09:15:00"_s);
        QCOMPARE(stage.text(1, 1, u"ticket"_s), u"单号  N2024-03-05"_s);
        // Blank rather than "<no label>": the label is there, only its text is empty.
        QCOMPARE(stage.text(2, 0, u"time"_s), QString());
        QVERIFY(table->tableFooterView());
        QCOMPARE(table->tableFooterView()->height(), 60);

        // Framed rows: the time row is a top frame, the content row the bottom one.
        for (int row : {0, 1}) {
            const QString name = row == 0 ? u"cell_frame_top"_s : u"cell_frame_bottom"_s;
            auto *normal = qobject_cast<ImageView *>(stage.cell(0, row)->backgroundView());
            auto *pressed = qobject_cast<ImageView *>(stage.cell(0, row)->selectedBackgroundView());
            QVERIFY(normal && pressed);
            // QImage comparison also looks at the pixel format, which may change on the way
            // through the image view, so both sides are brought to one format.
            const auto argb = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
            QCOMPARE(argb(normal->image().toImage()), argb(Fenwold::Image::imageNamed(name)));
            QCOMPARE(argb(pressed->image().toImage()), argb(Fenwold::Image::imageNamed(name + u"_selected"_s)));
            // Two null images would compare equal above; this proves that a picture was really
            // loaded.
            QVERIFY(!normal->image().isNull());
            QCOMPARE(normal->stretchable().capInsets().left, 25.0);
            QCOMPARE(normal->stretchable().capInsets().top, 10.0);
            QCOMPARE(stage.cell(0, row)->selectionStyle(), TableViewCell::SelectionStyle::None);
        }
    }

    // Number and text forms of each field must print alike, and an empty or null value becomes 未知
    // while the unit after it stays.
    void contentLabels_data()
    {
        QTest::addColumn<QJsonObject>("members");
        QTest::addColumn<QStringList>("texts"); // ticket, points, fine

        QTest::newRow("numbers") << QJsonObject{{"num", u"310104"_s}, {"point", 3}, {"money", 200}}
                                 << QStringList{u"单号  310104"_s, u"扣分  3 分"_s, u"罚款  200 元"_s};
        // Types are swapped against the row above: a numeric `num`, and text for the others.
        // "150.5" keeps its fraction.
        QTest::newRow("texts") << QJsonObject{{"num", 77}, {"point", u"6"_s}, {"money", u"150.5"_s}}
                               << QStringList{u"单号  77"_s, u"扣分  6 分"_s, u"罚款  150.5 元"_s};
        QTest::newRow("empty") << QJsonObject{{"num", u""_s}, {"point", u""_s}, {"money", u""_s}}
                               << QStringList{u"单号  未知"_s, u"扣分  未知 分"_s, u"罚款  未知 元"_s};
        QTest::newRow("null") << QJsonObject{{"num", QJsonValue()}, {"point", QJsonValue()}, {"money", QJsonValue()}}
                              << QStringList{u"单号  未知"_s, u"扣分  未知 分"_s, u"罚款  未知 元"_s};
    }

    void contentLabels()
    {
        QFETCH(QJsonObject, members);
        QFETCH(QStringList, texts);
        startSession({kPlate});
        Stage stage(answer(QJsonArray{record(u"2024-03-05 09:15:00"_s, members)}));
        QCOMPARE((QStringList{stage.text(0, 1, u"ticket"_s), stage.text(0, 1, u"points"_s),
                              stage.text(0, 1, u"fine"_s)}),
                 texts);
        // The place label shows `address`; `where` would read 中山北路2024-03-05 here and is what the
        // map gets instead.
        QCOMPARE(stage.text(0, 1, u"place"_s), u"中山北路"_s);
        QCOMPARE(stage.text(0, 1, u"description"_s), u"违反禁令标志"_s);
    }

    // One-line place, three-line description: 75 + 20 + 10 + description + 10.
    void contentRowHeight()
    {
        startSession({kPlate});
        // The line breaks fix the count at three as long as each part fits the 280 pixel width, so
        // the test does not depend on where text would wrap.
        const QString detail = u"机动车违反禁令标志指示的\n驾驶中型以上载客载货汽车\n超过规定时速未达百分之二十的"_s;
        Stage stage(answer(QJsonArray{record(u"2024-03-05 09:15:00"_s, {{"detail", detail}})}));
        TableViewCell *cell = stage.cell(0, 1);
        QVERIFY(cell);
        auto *place = cell->contentView()->findChild<Label *>(u"place"_s);
        auto *description = cell->contentView()->findChild<Label *>(u"description"_s);
        QCOMPARE(place->geometry(), QRect(10, 75, 280, 20));
        // The label spans the 300 wide row less 10 on each side. It ends at 75 + 20 = 95, and the
        // gap of 10 puts the description at 105.
        QCOMPARE(description->y(), 105);
        QCOMPARE(description->width(), 280);
        const QFontMetricsF metrics(PeccancyRecordsViewController::multiLineFont());
        // Font metrics differ between machines, so the height is only bounded: three lines, less
        // one pixel for rounding, up to just under four.
        QVERIFY2(description->height() >= 3 * metrics.height() - 1 && description->height() < 4 * metrics.height(),
                 qPrintable(QString::number(description->height())));
        // Built from the label's real height: a description 60 high would need a row of 175. The
        // table's row height and the cell's own height must both match it, or the text would be
        // cut off or leave a gap.
        const qreal expected = 75 + 20 + 10 + description->height() + 10;
        QCOMPARE(stage.screen->tableView()->rectForRowAtIndexPath(IndexPath(0, 1)).height(), expected);
        QCOMPARE(qreal(cell->height()), expected);
    }

    void noRecords_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("time");

        const QJsonObject failed{{"result", 5}, {"resultNote", u"车辆信息有误"_s}, {"vehicle", kPlate}};
        QTest::newRow("failed query") << failed << u"单号  未知"_s << u"车辆信息有误"_s << QString();
        QJsonObject withWsh = failed;
        withWsh.insert("WSH", u"W0099"_s);
        QTest::newRow("failed query with WSH") << withWsh << u"单号  W0099"_s << u"车辆信息有误"_s << QString();
        // An empty object has no note either, so the description is blank too.
        QTest::newRow("network failure") << QJsonObject{} << u"单号  未知"_s << QString() << QString();
        QTest::newRow("empty list") << answer(QJsonArray{}, {{"resultNote", u"没有违章记录"_s}}) << u"单号  未知"_s
                                    << u"没有违章记录"_s << u"2024年03月08日 星期五 10:00:00"_s;
        // An object in place of the array counts as no records, even though it holds a valid one.
        QTest::newRow("list not an array")
            << answer(QJsonObject{{"0", record(u"2024-03-05 09:15:00"_s)}}, {{"resultNote", u"无记录"_s}})
            << u"单号  未知"_s << u"无记录"_s << u"2024年03月08日 星期五 10:00:00"_s;
    }

    void noRecords()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, ticket);
        QFETCH(QString, description);
        QFETCH(QString, time);
        startSession({kPlate});
        Stage stage(answer.toVariantMap()); // the failure's user-info comes as a QVariantMap
        QVERIFY(stage.screen->records().isEmpty());
        QCOMPARE(stage.screen->tableView()->numberOfSections(), 1);
        QCOMPARE(stage.screen->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(stage.text(0, 0, u"time"_s), time);
        QCOMPARE(stage.text(0, 1, u"ticket"_s), ticket);
        // Points and fine are blank here, unlike a real record with empty values, which shows 未知
        // with its unit.
        QCOMPARE(stage.text(0, 1, u"points"_s), QString());
        QCOMPARE(stage.text(0, 1, u"fine"_s), QString());
        QCOMPARE(stage.text(0, 1, u"place"_s), QString());
        QCOMPARE(stage.text(0, 1, u"description"_s), description);
    }

    void mapButton_data()
    {
        QTest::addColumn<QStringList>("plates");
        QTest::addColumn<QJsonObject>("members");
        QTest::addColumn<bool>("shown");

        // kPlate comes second, so it is not the current vehicle's plate; the match has to search
        // the whole list.
        const QStringList mine{u"沪B00001"_s, kPlate};
        const QStringList others{u"沪B00001"_s};
        QTest::newRow("all three") << mine << QJsonObject{} << true;
        QTest::newRow("result as text 0") << mine << QJsonObject{{"result", u"0"_s}} << true;
        QTest::newRow("not my plate") << others << QJsonObject{} << false;
        // The current vehicle still carries kObjId here, so having an id alone must not show the
        // button.
        QTest::newRow("no vehicles") << QStringList{} << QJsonObject{} << false;
        // The records are still listed with this result, as both sections are checked below; only
        // the button is hidden.
        QTest::newRow("result 3") << mine << QJsonObject{{"result", 3}} << false;
        QTest::newRow("tickets empty") << mine << QJsonObject{{"tickets", QJsonArray{}}} << false;
        // Text does not count as tickets, even when it is not empty.
        QTest::newRow("tickets not an array") << mine << QJsonObject{{"tickets", u"1"_s}} << false;
    }

    void mapButton()
    {
        QFETCH(QStringList, plates);
        QFETCH(QJsonObject, members);
        QFETCH(bool, shown);
        startSession(plates);
        QJsonObject a = answer(QJsonArray{record(u"2024-03-05 09:15:00"_s), record(u"2024-03-06 09:15:00"_s)}, members);
        Stage stage(a);
        // hasObjId() follows the plate match alone; changing `result` or `tickets` leaves it as it
        // was.
        QCOMPARE(stage.screen->hasObjId(), plates.contains(kPlate));
        for (int section : {0, 1}) {
            Button *button = stage.mapButton(section);
            QVERIFY(button);
            // isVisibleTo() asks only whether the button itself is hidden within its parent,
            // whatever the scroll position or window state.
            QCOMPARE(button->isVisibleTo(button->parentWidget()), shown);
            QCOMPARE(button->geometry(), QRect(210, 10, 70, 24));
        }
        // An absent key is a case of its own beside the empty array, and it hides the button even
        // in rows where everything else allows it.
        a.remove("tickets");
        Stage withoutTickets(a);
        QVERIFY(!withoutTickets.mapButton(0)->isVisibleTo(withoutTickets.mapButton(0)->parentWidget()));
    }

    // The map button opens the place map with the record's `when` and `where`, or without records
    // with the answer's own `queryTime` and `where`; the map asks for that time's position.
    void goMap_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("time");

        // Listed oldest first, so sorting puts 03-07 in section 0 and 03-05 in section 1. The
        // button of section 1 must open the 03-05 record; using the unsorted index would open the
        // other one.
        const QJsonArray list{record(u"2024-03-05 09:15:00"_s), record(u"2024-03-07 11:00:00"_s)};
        QTest::newRow("older record") << answer(list) << 1 << u"中山北路2024-03-05"_s << u"2024-03-05 09:15:00"_s;
        // `queryTime` here is at the top level of the answer. The one inside `detail` stays
        // 2024-03-08 10:00:00, so the expected time shows which of the two goes to the map.
        QTest::newRow("no records") << answer(QJsonArray{}, {{"queryTime", u"2024-02-01 08:00:00"_s},
                                                             {"where", u"延安高架"_s}})
                                    << 0 << u"延安高架"_s << u"2024-02-01 08:00:00"_s;
    }

    void goMap()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, section);
        QFETCH(QString, place);
        QFETCH(QString, time);
        // Installed before the map screen is created, so that the screen picks up the fake. Locals
        // are destroyed in reverse order, so the stage goes first, then the server, then this
        // installation.
        std::unique_ptr<FakeMapView::Installation> maps(FakeMapView::install());
        FakeApiServer server;
        server.useAsApi();
        server.replyForCmd(u"getPosition"_s, FakeReply::json(QJsonObject{{"result", 3}}));
        startSession({kPlate});
        Stage stage(answer);
        Button *button = stage.mapButton(section);
        QVERIFY(button && button->isVisibleTo(button->parentWidget()));
        // click() runs the handler at once and the push is complete on return, so the top
        // controller can be checked without waiting.
        button->click();
        auto *map = qobject_cast<PeccancyPoiViewController *>(stage.nav->topViewController());
        QVERIFY(map);
        QCOMPARE(map->address(), place);
        QCOMPARE(map->time(), time);
        QVERIFY(server.waitForRequests(1));
        QCOMPARE(server.requests().at(0).params(), (QJsonObject{{"objId", kObjId}, {"time", time}}));
        // Lets the request end before the stage and the server are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(map->conectionArray().isEmpty(), 5000);
    }

    // A pin needs result 0 and two readable coordinates, as numbers or text. In every other case
    // `resultNote` appears as a toast, and without a note nothing is shown.
    void placeMap_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("toasts");

        QTest::newRow("position") << QJsonObject{{"result", 0}, {"detail", QJsonObject{{"latitude", 31.2304567},
                                                                                      {"longitude", 121.4737012}}}}
                                  << true << QStringList{};
        QTest::newRow("position as text")
            << QJsonObject{{"result", 0}, {"detail", QJsonObject{{"latitude", u"31.2304567"_s},
                                                                {"longitude", u"121.4737012"_s}}}}
            << true << QStringList{};
        QTest::newRow("no position then")
            << QJsonObject{{"result", 4}, {"resultNote", u"该时间段没有车辆位置信息"_s}} << false
            << QStringList{u"该时间段没有车辆位置信息"_s};
        QTest::newRow("failure without note") << QJsonObject{{"result", 4}} << false << QStringList{};
        QTest::newRow("success without coordinates") << QJsonObject{{"result", 0}, {"detail", QJsonObject{}}} << false
                                                     << QStringList{};
        // One unreadable coordinate is enough to drop the pin, though the longitude is good; the
        // note is shown despite result 0.
        QTest::newRow("success with unreadable coordinates")
            << QJsonObject{{"result", 0}, {"resultNote", u"位置无效"_s},
                           {"detail", QJsonObject{{"latitude", u"north"_s}, {"longitude", 121.47}}}}
            << false << QStringList{u"位置无效"_s};
    }

    void placeMap()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, pinned);
        QFETCH(QStringList, toasts);
        std::unique_ptr<FakeMapView::Installation> maps(FakeMapView::install());
        FakeApiServer server;
        server.useAsApi();
        // The delay keeps the reply from arriving before the progress display has been checked.
        server.replyForCmd(u"getPosition"_s, FakeReply::json(reply).delayed(50));
        startSession({kPlate});

        AppWindow window;
        window.resize(320, 568);
        auto *nav = new BaseUINavigationController(new PlainScreen);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The time has no leading zeros, and the request below must carry it unchanged rather than
        // reformatted.
        ViewController *made = ScreenRegistry::create(
            u"PeccancyPoiViewController"_s, {{u"poi"_s, u"中山北路"_s}, {u"time"_s, u"2024-3-5 9:15"_s}});
        auto *screen = qobject_cast<PeccancyPoiViewController *>(made);
        QVERIFY(screen);
        nav->pushViewController(screen, false);
        QCOMPARE(screen->title(), u"违章地点"_s);
        FakeMapView *map = maps->last();
        QVERIFY(map);
        QCOMPARE(screen->mapView(), map);
        QCOMPARE(map->geometry(), QRect(0, 0, 320, 568 - 64)); // the area under the bars
        QVERIFY(AnimateHud::HUDForView(screen->view())); // progress display while asking

        QVERIFY(server.waitForRequests(1));
        QCOMPARE(server.requests().at(0).cmd(), u"getPosition"_s);
        QCOMPARE(server.requests().at(0).params(), (QJsonObject{{"objId", kObjId}, {"time", u"2024-3-5 9:15"_s}}));
        // The checks on the display, toasts and pins hold only once the reply has been handled, so
        // wait for the connection list to empty.
        QTRY_VERIFY_WITH_TIMEOUT(screen->conectionArray().isEmpty(), 5000);
        QVERIFY(!AnimateHud::HUDForView(screen->view()));

        QCOMPARE(toastTexts(&window), toasts);
        const QList<POIAnnotation *> pins = map->annotationsOfType<POIAnnotation>();
        if (!pinned) {
            QVERIFY(pins.isEmpty());
            // Without a position the map must also keep its view: no camera call at all.
            QVERIFY(map->cameraCalls.isEmpty());
            // Deleted by hand before returning, while the window, server and map installation are
            // still alive; the pinned path does the same at its end.
            delete nav;
            return;
        }
        QCOMPARE(pins.size(), 1);
        POIAnnotation *pin = pins.first();
        QCOMPARE(pin->title(), u"中山北路"_s);
        QCOMPARE(pin->coordinate(), MapCoordinate(31.2304567, 121.4737012)); // as received
        // The region is centred on the pin and the move is not animated, so it takes effect at
        // once.
        QCOMPARE(map->lastRequestedRegion(),
                 MapRegion::withDistance(MapCoordinate(31.2304567, 121.4737012), 1000, 1000));
        QVERIFY(!map->cameraCalls.last().animated);
        // The screen selects the pin itself, without a tap, which opens the callout with the place
        // name.
        QCOMPARE(map->selectedAnnotations(), QList<MapAnnotation *>{pin});
        QVERIFY(map->calloutView()->isVisibleTo(map));
        QCOMPARE(map->calloutView()->titleText(), u"中山北路"_s);
        delete nav;
    }

    // The shared pin keeps every field it is given; its numbers may stay unset.
    void poiAnnotationFields()
    {
        POIAnnotation pin;
        // Unset differs from 0: has_value() tells them apart, yet isVendorPin() is false for both
        // and true for 1.
        QVERIFY(!pin.isVendor().has_value());
        QVERIFY(!pin.distance().has_value());
        QVERIFY(!pin.isVendorPin());
        pin.setIsVendor(0);
        QVERIFY(pin.isVendor().has_value());
        QVERIFY(!pin.isVendorPin());
        pin.setIsVendor(1);
        QVERIFY(pin.isVendorPin());
        // Attached before the change, so it counts exactly the one signal that setCoordinate()
        // emits.
        QSignalSpy moved(&pin, &MapAnnotation::coordinateChanged);
        pin.setCoordinate(MapCoordinate(30.5, 114.3));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(pin.coordinate(), MapCoordinate(30.5, 114.3));
    }
};

// The .moc include after this line is needed because classes with Q_OBJECT are declared in this
// .cpp; without it their meta-object code would be missing at link time.
VELMOR_TEST_MAIN(TestViolationRecords)
#include "tst_violation_records.moc"
