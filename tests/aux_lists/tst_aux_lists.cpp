#include "ActionSheetStringPicker.h"
#include "AuthorizationViewControllers.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "FakeClock.h"
#include "FakeNavigation.h"
#include "CoordinateConverter.h"
#include "VehicleAnnotation.h"
#include "Vehicle.h"
#include "AppRig.h"
#include "AuxiliaryReplies.h"
#include "CitySelectViewController.h"
#include "DrivingRecordViewController.h"
#include "FakeKits.h"
#include "FenwoldColor.h"
#include "FenwoldView.h"
#include "FakeMapView.h"
#include "HelpDriveViewController.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ModelRegistry.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PickerView.h"
#include "SOSPhoneViewController.h"
#include "SOSTableViewCell.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "UserData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace VelmorTest;

namespace {

// Reads a reply fixture by file name. A file that can't be opened or doesn't parse gives an empty
// object, so the mistake appears later as a failed comparison or a wait that times out.
QJsonObject readJson(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Builds a successful reply envelope, where result 0 means success. pageNo counts from 0 while
// pages is a total: page 0 of 2 leaves more to load, page 1 of 2 is the last.
QJsonObject reply(const QString &cmd, int pageNo, int pages, const QJsonObject &detail)
{
    return {{"cmd", cmd}, {"result", 0}, {"pageNo", pageNo}, {"pages", pages}, {"detail", detail}};
}

// Builds a well-formed reply with a non-zero result. Unlike a broken connection or an HTTP error,
// it makes the lists drop their rows and show resultNote in the footer.
QJsonObject refusal(const QString &cmd, const QString &note)
{
    return {{"cmd", cmd}, {"result", 1}, {"resultNote", note}};
}

// The footer tells the load states apart: "上拉加载更多内容" when more pages remain, "已加载全部内容" after the
// last page, "加载失败，请重试" after a failure, or the server's note after a refusal.
QString footerText(KZFooterView *footer)
{
    return footer->statusLabel()->text();
}

// Adds the fake map and the recorder of opened links to the logged-in app rig. Both are members,
// so they are in place before a test can open a screen.
struct Rig : AppRig
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakeHandoff handoff;

    // The destructor body runs before the members are destroyed. Resetting app here lets the app
    // and its screens go while maps and handoff still exist; without it they would outlive both,
    // since app belongs to the base class.
    ~Rig() { app.reset(); }

    // Creates a screen by its registered name and pushes it without animation, so it is on the
    // stack on return. If the name yields no object or one of another type, the cast gives null
    // and nothing is pushed.
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<Screen *>(ScreenRegistry::create(name, arguments));
        if (screen)
            app->homeNavController()->pushViewController(screen, false);
        return screen;
    }
    // Runs the event loop until at least n requests for cmd are counted, for at most 5 seconds.
    // Extra requests pass too, so a test that forbids them has to compare the exact count
    // afterwards.
    bool waitFor(const QString &cmd, int n) const
    {
        return QTest::qWaitFor([&] { return count(cmd) >= n; }, 5000);
    }
    // Reads the newest request for cmd. At least one has to exist, because last() on an empty list
    // is invalid; call it after a wait that proves the request went out.
    QJsonObject params(const QString &cmd) const { return api.requestsForCmd(cmd).last().params(); }
};

} // namespace

// Qt Test runs the private slots in declaration order. The slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestAuxLists : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even after a failed check.
    // The local Rig is already destroyed by then, so no running app is using the store.
    void cleanup() { AppRig::clearStore(); }
    void cityGrouping();
    void citySwitchList();
    void drivingCompanies();
    void drivingRowsAndDialling();
    void rescuePhones();
    void replyModels();
    void grantedDistance_data();
    void grantedDistance();
    void grantedVehicles();
    void grantedMap();
};

// Checks the grouping by initial letter that the city screen builds on. A group's position equals
// its letter's position in indexLetters(), so the two have to be changed together.
void TestAuxLists::cityGrouping()
{
    const QList<QStringList> groups = sortArray::sortArrayOf(
        {QStringLiteral("重庆"), QStringLiteral("长沙"), QStringLiteral("北京"), QStringLiteral("Xanadu"),
         QStringLiteral("Ivory"), QStringLiteral("9号"), QStringLiteral("成都"), QStringLiteral("保定")});
    // Letters without a city keep an empty group: three letters are filled here, yet 22 groups
    // come back.
    QCOMPARE(groups.size(), 22);
    const QString letters = sortArray::indexLetters();
    // Cities keep their input order within a group. 重庆 and 长沙 begin with characters that have a
    // second reading under Z, so they also check that the city reading is used.
    QCOMPARE(groups.at(letters.indexOf(QLatin1Char('C'))),
             (QStringList{QStringLiteral("重庆"), QStringLiteral("长沙"), QStringLiteral("成都")}));
    QCOMPARE(groups.at(letters.indexOf(QLatin1Char('B'))), (QStringList{QStringLiteral("北京"), QStringLiteral("保定")}));
    QCOMPARE(groups.at(letters.indexOf(QLatin1Char('X'))), QStringList{QStringLiteral("Xanadu")});
    // The three groups checked above hold 3 + 2 + 1 = 6 names, so a total of 6 also proves that
    // the other 19 groups are empty and no name is listed twice.
    int listed = 0;
    for (const QStringList &g : groups)
        listed += int(g.size());
    QCOMPARE(listed, 6); // "Ivory" and "9号" dropped
}

void TestAuxLists::citySwitchList()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // Two provinces each hold a city named 新城, with ids 1 and 2. The name alone can't tell them
    // apart, which the selection at the end of the test depends on.
    const QJsonObject tree{
        {"provinceList",
         QJsonArray{QJsonObject{{"provinceId", "50"},
                                {"cityList", QJsonArray{QJsonObject{{"cityId", "500100"}, {"cityName", "重庆"}, {"provinceId", "50"}},
                                                        QJsonObject{{"cityId", "1"}, {"cityName", "新城"}, {"provinceId", "50"}}}}},
                    QJsonObject{{"provinceId", "43"},
                                {"cityList", QJsonArray{QJsonObject{{"cityId", "430100"}, {"cityName", "长沙"}, {"provinceId", "43"}},
                                                        QJsonObject{{"cityId", "2"}, {"cityName", "新城"}, {"provinceId", "43"}}}}}}}};
    // The reply has to be set before the screen opens, because the screen sends cityTree by
    // itself; the test doesn't ask for the first load.
    rig.api.replyForCmd(QStringLiteral("cityTree"), FakeReply::json(reply(QStringLiteral("cityTree"), 0, 1, tree)));
    QPointer<CitySelectViewController> screen = rig.open<CitySelectViewController>(QStringLiteral("CitySelectViewController"));
    QVERIFY(screen);
    QCOMPARE(screen->title(), QStringLiteral("切换城市"));
    // These two checks have to stay ahead of waitFor, whose event loop may deliver the reply and
    // fill the table.
    QCOMPARE(screen->numberOfSectionsInTableView(screen->tableView()), 0); // before the reply
    QVERIFY(screen->sectionIndexTitlesForTableView(screen->tableView()).isEmpty());
    QVERIFY(rig.waitFor(QStringLiteral("cityTree"), 1));
    QCOMPARE(rig.params(QStringLiteral("cityTree")).value("userId"), QJsonValue(QString()));
    QVERIFY(QTest::qWaitFor([&] { return !screen->cityData().isEmpty(); }, 5000));
    // The index strip lists just the letters that have cities, while the table has a section for
    // each letter of indexLetters(). A position in this short list is therefore not a section
    // number.
    QCOMPARE(screen->sectionIndexTitlesForTableView(screen->tableView()), (QStringList{"C", "X"}));
    const int c = int(sortArray::indexLetters().indexOf(QLatin1Char('C')));
    QCOMPARE(screen->tableViewTitleForHeaderInSection(screen->tableView(), c), QStringLiteral("C"));
    // Section 0 has no cities, so its header is empty although the section exists.
    QVERIFY(screen->tableViewTitleForHeaderInSection(screen->tableView(), 0).isEmpty());

    // a failed reload keeps the groups and shows the retry text
    rig.api.replyForCmd(QStringLiteral("cityTree"), FakeReply::html(500));
    // The refresh has to set the loading flag before it returns, since the wait below ends at once
    // when the flag is false.
    screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
    QVERIFY(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("加载失败，请重试"));
    QCOMPARE(screen->sectionIndexTitlesForTableView(screen->tableView()), (QStringList{"C", "X"}));

    QVariant posted;
    QObject observer;
    // The screen reports the chosen city through a notification whose object carries the whole
    // CityListData, so the ids can be checked and not just the name.
    NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::switch_city),
                                                    [&posted](const Notification &n) { posted = n.object; });
    const int x = int(sortArray::indexLetters().indexOf(QLatin1Char('X')));
    // The path means section x, row 1: both 新城 entries fall under X, and this picks the second.
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), IndexPath{x, 1});
    const CityListData city = posted.value<CityListData>();
    QCOMPARE(city.cityId, QStringLiteral("2")); // the later province's
    QCOMPARE(city.provinceId, QStringLiteral("43"));
    // The screen may be deleted once it leaves the stack. The QPointer is tested first, so a
    // screen that is already gone counts as closed.
    QTRY_VERIFY(!screen || rig.app->homeNavController()->topViewController() != screen);
}

void TestAuxLists::drivingCompanies()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // Login may leave no sign-in data, so an empty record is created before the city is written to
    // it. The city has to be set before the request goes out, as the request carries it.
    if (!rig.app->userData()->signData())
        rig.app->userData()->setSignData(SigninDetail());
    rig.app->userData()->signData()->cityId = QStringLiteral("110100");
    QPointer<HelpDriveViewController> screen = rig.open<HelpDriveViewController>(QStringLiteral("HelpDriveViewController"));
    QVERIFY(screen);
    // There is no event to wait for when nothing should happen. The short wait runs the event
    // loop, so a request sent too early would be counted by the check below.
    QTest::qWait(100);
    QCOMPARE(rig.count(QStringLiteral("sosDeptList")), 0); // no fix yet
    // A fix of 0, 0 is treated as no position and must not start the load.
    rig.position.sendPosition(0, 0);
    QTest::qWait(50);
    QCOMPARE(rig.count(QStringLiteral("sosDeptList")), 0);

    rig.api.enqueue(FakeReply::json(readJson(QStringLiteral("HelpDriverList.json"))));
    // The long decimals expose rounding: with six significant digits the latitude would go out as
    // 39.9877 and the longitude as 116.483. Both are sent as strings.
    rig.position.sendPosition(39.98765432109, 116.4833121);
    QVERIFY(rig.waitFor(QStringLiteral("sosDeptList"), 1));
    rig.position.sendPosition(39.9, 116.5); // later fixes load nothing
    const QJsonObject p = rig.params(QStringLiteral("sosDeptList"));
    QCOMPARE(p.value("type"), QJsonValue(2));
    QCOMPARE(p.value("cityId"), QJsonValue(QStringLiteral("110100")));
    QCOMPARE(p.value("latitude"), QJsonValue(QStringLiteral("39.98765432109")));
    QCOMPARE(p.value("longitude"), QJsonValue(QStringLiteral("116.4833121")));
    // The first page is number 0, and a page asks for 10 rows.
    QCOMPARE(p.value("pageNo"), QJsonValue(0));
    QCOMPARE(p.value("onePageNum"), QJsonValue(10));
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 2; }, 5000));
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("上拉加载更多内容"));
    // Gives the second fix sent above time to cause a request before the count is required to be
    // exactly 1.
    QTest::qWait(50);
    QCOMPARE(rig.count(QStringLiteral("sosDeptList")), 1);

    // A failed page 2 keeps page 1.
    rig.api.replyForCmd(QStringLiteral("sosDeptList"), FakeReply::close()); // the retry of a closed connection too
    // The footer has just offered more rows, so getData() goes on to the next page instead of
    // starting over as a refresh does.
    screen->getData();
    QVERIFY(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
    QCOMPARE(screen->mData().size(), 2);
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("加载失败，请重试"));
}

// Covers what a company row shows, what is painted around the rows, and how the call button
// chooses between a picker and dialling at once.
void TestAuxLists::drivingRowsAndDialling()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.api.enqueue(FakeReply::json(readJson(QStringLiteral("HelpDriverList.json"))));
    QPointer<HelpDriveViewController> screen = rig.open<HelpDriveViewController>(QStringLiteral("HelpDriveViewController"));
    rig.position.sendPosition(39.9, 116.4);
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 2; }, 5000));

    // Row 1 is the fixture's second company, which has to lack address, price and phone for the
    // dashes to appear. The labels are found by tag, so the tags here must match those the cell
    // sets.
    TableViewCell *bare = screen->tableViewCellForRowAtIndexPath(screen->tableView(), IndexPath{0, 1});
    auto text = [bare](int tag) { return static_cast<Label *>(Fenwold::View::subViewWithTag(bare->contentView(), tag))->text(); };
    QCOMPARE(text(1002), QStringLiteral("地址:--"));
    QCOMPARE(text(1003), QStringLiteral("价格:--"));
    QCOMPARE(text(1004), QStringLiteral("电话:--"));
    // Row numbers shown to the user start at 1, so row index 1 reads "2".
    QCOMPARE(text(1008), QStringLiteral("2"));
    QCOMPARE(screen->tableViewHeightForRowAtIndexPath(screen->tableView(), IndexPath{0, 0}), 130.0);
    QVERIFY(HelpDriveViewController::noteHeight(QString(40, QChar(u'长'))) > 20);

    // Drawn: the grey line under the first row, and the timeline running on below the last row
    // (past the footer) down the screen.
    {
        TableView *table = screen->tableView();
        // With the offset at 0, row rectangles can be used directly as positions inside the
        // visible table.
        table->setContentOffset(QPointF(0, 0));
        // pixelColor() counts image pixels while the geometry is in widget units, so these checks
        // rely on a scale of one pixel per unit.
        const QImage shot = screen->view()->grab().toImage();
        const QPoint inView = table->mapTo(screen->view(), QPoint(0, 0));
        const QRectF first = table->rectForRowAtIndexPath(IndexPath{0, 0});
        const QRectF last = table->rectForRowAtIndexPath(IndexPath{0, 1});
        // QRectF::bottom() is top plus height, just past the row. For a row from 0 to 130, the
        // last painted line is y 129, hence the minus 1.
        QCOMPARE(shot.pixelColor(inView + QPoint(200, int(first.bottom()) - 1)), Fenwold::Color::lightGray());
        const int below = int(last.bottom()) + 100;
        // The sample point has to lie inside the table, or the colours below would say nothing
        // about it.
        QVERIFY(below < table->height());
        QCOMPARE(shot.pixelColor(inView + QPoint(27, below)), Fenwold::Color::lightGray());
        // A second sample 13 pixels to the right rules out a grey background: the grey at x 27 has
        // to be a narrow line.
        QVERIFY(shot.pixelColor(inView + QPoint(40, below)) != Fenwold::Color::lightGray());
    }

    // Two numbers: the picker, then "telprompt://" with the chosen one.
    QPointer<ActionSheetStringPicker> picker = screen->callStore(0);
    QVERIFY(picker);
    QCOMPARE(picker->titleLabel()->text(), QStringLiteral("请选择电话号码"));
    // Selects row 1 of column 0, the second number; done() confirms it, and exactly one link must
    // then have been opened.
    picker->pickerView()->userSelectRow(1, 0);
    picker->done();
    QCOMPARE(rig.handoff.opened.size(), 1);
    QCOMPARE(rig.handoff.opened.last().link, QStringLiteral("telprompt://13800138000"));

    // One number dials at once.
    QJsonObject one = readJson(QStringLiteral("HelpDriverList.json"));
    // toObject() returns a copy, so the edited detail has to be inserted back into the reply to
    // take effect.
    QJsonObject detail = one.value("detail").toObject();
    detail.insert("deptList", QJsonArray{QJsonObject{{"deptName", "单号"}, {"contactPhone", "010-66668888"}}});
    one.insert("detail", detail);
    // With one page in total, page 0 is the last, which turns the footer to "已加载全部内容".
    one.insert("pages", 1);
    rig.api.enqueue(FakeReply::json(one));
    screen->egoRefreshTableHeaderDidTriggerRefresh(nullptr);
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 1; }, 5000));
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("已加载全部内容"));
    QVERIFY(!screen->callStore(0));
    QCOMPARE(rig.handoff.opened.last().link, QStringLiteral("tel://010-66668888"));
}

// Follows one list through paging, refusal, a missing vehicle and malformed details. The steps
// build on each other: a wait on the row count works only because the count before it was
// different.
void TestAuxLists::rescuePhones()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // Makes a page of count entries numbered on from first: page(0, 2, 3, 1) holds 救援1 to 救援3 and
    // page(1, 2, 2, 4) holds 救援4 and 救援5. The odd spelling of the command is also the key of the
    // list.
    auto page = [](int pageNo, int pages, int count, int first) {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{"orgName", QStringLiteral("救援%1").arg(first + i)}, {"phone", "010-5555"}});
        return reply(QStringLiteral("resuceOrgList"), pageNo, pages, {{"resuceOrgList", list}});
    };
    rig.api.enqueue(FakeReply::json(page(0, 2, 3, 1)));
    QPointer<SOSPhoneViewController> screen = rig.open<SOSPhoneViewController>(
        QStringLiteral("SOSPhoneViewController"), {{"type", "1"}, {"title", "救援电话"}});
    QVERIFY(screen);
    QCOMPARE(screen->title(), QStringLiteral("救援电话"));
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 3; }, 5000));
    const QJsonObject p = rig.params(QStringLiteral("resuceOrgList"));
    QCOMPARE(p.value("onePageNum"), QJsonValue(10));
    // Login leaves a current vehicle, so its id is sent; the check further down, with no vehicle,
    // is the counterpart.
    QVERIFY(p.contains("vehicleId"));
    auto *cell = qobject_cast<SOSTableViewCell *>(screen->tableViewCellForRowAtIndexPath(screen->tableView(), IndexPath{0, 2}));
    QCOMPARE(cell->number()->text(), QStringLiteral("3"));
    cell->phoneBtn()->click();
    QCOMPARE(rig.handoff.opened.last().link, QStringLiteral("telprompt://010-5555"));

    rig.api.enqueue(FakeReply::json(page(1, 2, 2, 4)));
    screen->getData();
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 5; }, 5000));
    // Index 3 is the first row after the three of page 0, so this shows that the new page was
    // appended behind them.
    QCOMPARE(screen->mData().at(3).orgName, QStringLiteral("救援4"));
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("已加载全部内容"));

    rig.api.enqueue(FakeReply::json(refusal(QStringLiteral("resuceOrgList"), QStringLiteral("车辆未开通救援服务"))));
    screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
    // The server answered, so the five old rows are cleared rather than kept as they are after a
    // failure.
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().isEmpty(); }, 5000));
    QCOMPARE(footerText(screen->footerView()), QStringLiteral("车辆未开通救援服务"));

    // Without a current vehicle no vehicleId goes out.
    rig.app->userData()->setCurSelectedVechile(nullptr);
    rig.api.enqueue(FakeReply::json(page(0, 1, 1, 1)));
    screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == 1; }, 5000));
    QVERIFY(!rig.params(QStringLiteral("resuceOrgList")).contains("vehicleId"));

    // A page without its list (or with a null one) is an empty page; a list of another type fails
    // and keeps the rows.
    int rows = 2;
    for (const QJsonValue &absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        QJsonObject detail;
        // For the undefined case the key is left out altogether; for the null case it is present
        // with a null value.
        if (!absent.isUndefined())
            detail.insert("resuceOrgList", absent);
        rig.api.enqueue(FakeReply::json(page(0, 1, rows, 1)));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
        QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == rows; }, 5000));
        ++rows;
        rig.api.enqueue(FakeReply::json(reply(QStringLiteral("resuceOrgList"), 0, 1, detail)));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
        QVERIFY(QTest::qWaitFor([&] { return screen->mData().isEmpty(); }, 5000));
        QCOMPARE(footerText(screen->footerView()), QStringLiteral("已加载全部内容"));
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
    }
    // The loop ends with an empty list, so rows are loaded again to have something the bad reply
    // could wrongly clear.
    rig.api.enqueue(FakeReply::json(page(0, 1, rows, 1)));
    screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
    QVERIFY(QTest::qWaitFor([&] { return screen->mData().size() == rows; }, 5000));
    rig.api.enqueue(FakeReply::json(reply(QStringLiteral("resuceOrgList"), 0, 1, {{"resuceOrgList", "none"}})));
    screen->egoRefreshTableHeaderDidTriggerRefresh(screen->headerView());
    // The row count stays the same after a failure, so the wait has to watch the footer instead.
    QVERIFY(QTest::qWaitFor([&] { return footerText(screen->footerView()) == QStringLiteral("加载失败，请重试"); }, 5000));
    QCOMPARE(screen->mData().size(), rows);
}

void TestAuxLists::replyModels()
{
    // known starts as false, so the check passes only if the registry reports the model name as
    // registered.
    bool known = false;
    const QJsonObject out = ModelRegistry::instance().map(QStringLiteral("HelpDriverList"),
                                                          readJson(QStringLiteral("HelpDriverList.json")), nullptr, &known);
    QVERIFY(known);
    QCOMPARE(out, readJson(QStringLiteral("HelpDriverList.out.json")));
}

void TestAuxLists::grantedDistance_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("text");
    // The limit is exclusive: exactly 1000 stays in metres. Above it the value is divided by 1000
    // and shown with one decimal, so 1000.5 gives 1.0005 and reads "1.0 km".
    QTest::newRow("1000") << "1000" << "1000 m";
    QTest::newRow("1000.5") << "1000.5" << "1.0 km";
    QTest::newRow("2500") << "2500" << "2.5 km";
    // Metres are cut, not rounded: 999.9 reads 999, so the text doesn't show 1000 for a shorter
    // distance.
    QTest::newRow("999.9") << "999.9" << "999 m";
}

void TestAuxLists::grantedDistance()
{
    QFETCH(QString, distance);
    QFETCH(QString, text);
    QCOMPARE(AuthorizationListViewController::distanceText(distance), text);
}

namespace {
// Builds one vehicle whose id and plate end in the owner's name. An empty owner therefore gives id
// "v" and plate "京A1", which the checks below expect; the distance of 1500 reads "1.5 km".
QJsonObject granted(const QString &owner, const QString &phone, double lat, double lon, const QString &service = QString())
{
    return {{"objId", "v" + owner}, {"lpno", "京A1" + owner}, {"curUser", owner}, {"curUserPhone", phone},
            {"latitude", lat}, {"longitude", lon}, {"distance", "1500"}, {"serviceTypeDesc", service}};
}
} // namespace

void TestAuxLists::grantedVehicles()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // The fake clock is set up before the screen opens, so the test can move time on with
    // advance() instead of waiting for the screen's delays.
    FakeClock clock;
    QPointer<AuthorizationContainerViewController> screen =
        rig.open<AuthorizationContainerViewController>(QStringLiteral("AuthorizationContainerViewController"));
    QVERIFY(screen);
    QCOMPARE(screen->title(), QStringLiteral("授权车辆"));
    AuthorizationListViewController *list = screen->authorizationListViewController();
    clock.advance(1500);
    QCoreApplication::processEvents();
    QCOMPARE(rig.count(QStringLiteral("grantToMeVehicleList")), 0); // no position yet

    // The first vehicle has a position but no owner or phone, and a 300-character service text to
    // stretch its row. The second has ordinary text, but its coordinates 0.5, 0.3 count as no
    // position although they aren't zero.
    const QJsonObject detail{{"vehicleList", QJsonArray{granted("", "", 39.9, 116.4, QString(300, QChar(u'服'))),
                                                        granted("王", "13800138000", 0.5, 0.3)}}};
    rig.api.enqueue(FakeReply::json(reply(QStringLiteral("grantToMeVehicleList"), 0, 1, detail)));
    FakeMapView::simulateUserLocation(MapCoordinate(39.98765432109, 116.4833121));
    clock.advance(500);
    QVERIFY(rig.waitFor(QStringLiteral("grantToMeVehicleList"), 1));
    const QJsonObject p = rig.params(QStringLiteral("grantToMeVehicleList"));
    QCOMPARE(p.value("pageNo"), QJsonValue(0));
    QCOMPARE(p.value("onePageNum"), QJsonValue(10));
    // The expected value is read from the map, not from the simulated fix, because the request
    // carries the location as the map reports it.
    const MapCoordinate at = list->mapView()->userLocation()->location();
    QCOMPARE(p.value("latitude"), QJsonValue(QString::number(at.latitude, 'g', QLocale::FloatingPointShortest)));
    // Six significant digits would give 116.483, just 7 characters, so more than 8 proves that the
    // longer value was sent.
    QVERIFY(p.value("longitude").toString().size() > 8); // not cut to six digits
    QVERIFY(QTest::qWaitFor([&] { return list->mData().size() == 2; }, 5000));

    TableViewCell *first = list->tableViewCellForRowAtIndexPath(list->tableView(), IndexPath{0, 0});
    auto text = [first](int tag) { return static_cast<Label *>(Fenwold::View::subViewWithTag(first->contentView(), tag))->text(); };
    QCOMPARE(text(1001), QStringLiteral("车主: --"));
    QCOMPARE(text(1002), QStringLiteral("京A1")); // no alias: the plate
    QCOMPARE(text(1003), QStringLiteral("手机: --"));
    QCOMPARE(text(1005), QStringLiteral("1.5 km"));
    // The long service text makes the row taller; its line and the lower line follow the row's bottom.
    const int tall = int(list->tableViewHeightForRowAtIndexPath(list->tableView(), IndexPath{0, 0}));
    QCOMPARE(first->height(), tall);
    QCOMPARE(Fenwold::View::subViewWithTag(first->contentView(), 1006)->geometry(), QRect(65, 0, 1, tall));
    QCOMPARE(Fenwold::View::subViewWithTag(first->contentView(), 1007)->geometry().y(), tall - 1);
    // The last row's line runs on far below it: a row clips its children, so the list draws the run.
    TableViewCell *last = list->tableViewCellForRowAtIndexPath(list->tableView(), IndexPath{0, 1});
    QCOMPARE(Fenwold::View::subViewWithTag(last->contentView(), 1006)->geometry(), QRect(65, 0, 1, 95));
    {
        TableView *table = list->tableView();
        const qreal end = table->rectForRowAtIndexPath(IndexPath{0, 1}).bottom();
        // Scrolling to end - 100 puts the row's end at y 100, so the samples at y 200 lie 100
        // below the last row. x 65 is the line's own position and x 80 is beside it.
        table->setContentOffset(QPointF(0, end - 100)); // the last row's end 100 points down the list
        QVERIFY(table->height() > 200);
        const QImage shot = table->grab().toImage();
        QCOMPARE(shot.pixelColor(65, 200), Fenwold::Color::lightGray());
        QVERIFY(shot.pixelColor(80, 200) != Fenwold::Color::lightGray());
    }
    QVERIFY(list->tableViewHeightForRowAtIndexPath(list->tableView(), IndexPath{0, 0}) > 95);
    QCOMPARE(list->tableViewHeightForRowAtIndexPath(list->tableView(), IndexPath{0, 1}), 95.0);

    QVariant shown;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::show_authorization_vehicle),
                                                    [&shown](const Notification &n) { shown = n.object; });
    // The vehicle without a position is chosen first, while shown is still unset, so the check can
    // tell that no notification was posted.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath{0, 1});
    QVERIFY(!shown.isValid());
    QVERIFY(rig.toasts().contains(QStringLiteral("该车辆没有位置信息")));

    list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath{0, 0});
    QCOMPARE(shown.value<ToMeVehicle>().objId, QStringLiteral("v"));
    AuthorizationMapViewController *map = screen->authorizationMapViewController();
    QVERIFY(map);
    QCOMPARE(screen->currentView(), map->view());
    // The map fills the screen under the bar down to the panel, which ends at the screen's bottom.
    const int h = screen->view()->height();
    QCOMPARE(map->view()->geometry(), screen->view()->rect());
    // The panel takes the bottom 74 units and the map the rest. The car button spans h - 180 to h
    // - 140, and the user button follows 5 lower, from h - 135 to h - 95, clear of the panel's top
    // at h - 74.
    QCOMPARE(map->mapView()->geometry(), QRect(0, 0, 320, h - 74));
    QCOMPARE(map->content()->geometry(), QRect(0, h - 74, 320, 74));
    QCOMPARE(map->buttonWithTag(AuthorizationMapViewController::kLocateCar)->geometry(), QRect(260, h - 180, 40, 40));
    QCOMPARE(map->buttonWithTag(AuthorizationMapViewController::kLocateMe)->geometry(), QRect(260, h - 135, 40, 40));
    // "行车记录" opens the trips of that vehicle over the screen.
    map->buttonWithTag(AuthorizationMapViewController::kRecord)->click();
    auto *trips = qobject_cast<DrivingRecordViewController *>(rig.app->homeNavController()->topViewController());
    QVERIFY(trips);
    QVERIFY(trips->vehicle());
    QCOMPARE(trips->vehicle()->objId, QStringLiteral("v"));
    // Pops the trips so that the container is on top again; the remaining steps need it there.
    rig.app->homeNavController()->popViewController(false);
    QCOMPARE(rig.app->homeNavController()->topViewController(), screen.data());
    clock.advance(300);
    QVERIFY(!screen->rightBarButtonItems().isEmpty());
    auto *listButton = qobject_cast<Button *>(screen->rightBarButtonItems().last()->customView());
    QVERIFY(listButton);
    QCOMPARE(listButton->titleForState(Button::Normal), QStringLiteral("  列表  "));
    listButton->click();
    // Moves time past the change back to the list before the bar and the current view are read.
    // The two rows have to survive the visit to the map without a new load.
    clock.advance(600);
    QVERIFY(screen->rightBarButtonItems().isEmpty());
    QCOMPARE(screen->currentView(), list->view());
    QCOMPARE(list->mData().size(), 2);

    // Choosing a vehicle again builds a new map.
    QPointer<AuthorizationMapViewController> firstMap = map;
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath{0, 0});
    QVERIFY(screen->authorizationMapViewController() && screen->authorizationMapViewController() != firstMap.data());
    QCOMPARE(screen->currentView(), screen->authorizationMapViewController()->view());
    screen->goListView();
    clock.advance(600);

    // A refresh replaces the rows, a later page is appended; a lost connection keeps them.
    const QString cmd = QStringLiteral("grantToMeVehicleList");
    auto vehicles = [](const QString &owner) { return QJsonObject{{"vehicleList", QJsonArray{granted(owner, "1", 39.9, 116.4)}}}; };
    // Page 0 of 2 replaces the two earlier rows with one, so a size of 1 marks its arrival, and
    // the footer offers the next page.
    rig.api.enqueue(FakeReply::json(reply(cmd, 0, 2, vehicles(QStringLiteral("甲")))));
    list->egoRefreshTableHeaderDidTriggerRefresh(list->headerView());
    QVERIFY(QTest::qWaitFor([&] { return list->mData().size() == 1; }, 5000));
    QCOMPARE(footerText(list->footerView()), QStringLiteral("上拉加载更多内容"));
    rig.api.enqueue(FakeReply::json(reply(cmd, 1, 2, vehicles(QStringLiteral("乙")))));
    list->getData();
    QVERIFY(QTest::qWaitFor([&] { return list->mData().size() == 2; }, 5000));
    QCOMPARE(rig.params(cmd).value("pageNo"), QJsonValue(1));
    QCOMPARE(list->mData().at(1).curUser, QStringLiteral("乙"));
    QCOMPARE(footerText(list->footerView()), QStringLiteral("已加载全部内容"));
    rig.api.replyForCmd(cmd, FakeReply::close());
    list->egoRefreshTableHeaderDidTriggerRefresh(list->headerView());
    // Both rows stay after the lost connection, so the footer text is the sign that the load has
    // ended.
    QVERIFY(QTest::qWaitFor([&] { return footerText(list->footerView()) == QStringLiteral("加载失败，请重试"); }, 5000));
    QCOMPARE(list->mData().size(), 2);
    rig.api.replyForCmd(cmd, FakeReply::json(refusal(cmd, QStringLiteral("无授权车辆"))));
    list->egoRefreshTableHeaderDidTriggerRefresh(list->headerView());
    QVERIFY(QTest::qWaitFor([&] { return list->mData().isEmpty(); }, 5000));
    QCOMPARE(footerText(list->footerView()), QStringLiteral("无授权车辆"));
}

// Tests the map screen without its container: the controller is built from a vehicle and pushed
// directly, so its notifications and navigation hand-off can be checked on their own.
void TestAuxLists::grantedMap()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    RecordingNavigation navigation;
    ToMeVehicle vehicle;
    vehicle.objId = QStringLiteral("v9");
    vehicle.lpno = QStringLiteral("京A99999");
    vehicle.picture = QStringLiteral("car.png");
    vehicle.latitude = 39.9;
    vehicle.longitude = 116.4;
    QPointer<AuthorizationMapViewController> map = new AuthorizationMapViewController(vehicle);
    rig.app->homeNavController()->pushViewController(map, false);
    QCOMPARE(map->lpnoLabel()->text(), QStringLiteral("京A99999"));
    QCOMPARE(map->vehicleAnnotation()->coordinate().latitude, 39.9);
    auto *fake = qobject_cast<FakeMapView *>(map->mapView());
    QVERIFY(fake);
    // A positive span shows that the screen asked the map for a real region on opening, before a
    // button was pressed.
    QVERIFY(fake->lastRequestedRegion().span.latitudeDelta > 0);

    // The locate buttons: the car at once; the user only with a fix, else the location toast.
    rig.position.status = PositionSource::Denied;
    // Drops the camera calls made while opening, so the counts below belong to the button clicks.
    fake->clearRecords();
    map->buttonWithTag(AuthorizationMapViewController::kLocateMe)->click();
    QVERIFY(fake->cameraCalls.isEmpty());
    QCOMPARE(rig.toasts(), QStringList{QStringLiteral("您已禁用定位服务，请打开再尝试！")});
    map->buttonWithTag(AuthorizationMapViewController::kLocateCar)->click();
    QCOMPARE(fake->cameraCalls.size(), 1);
    QCOMPARE(fake->cameraCalls.first().kind, FakeMapView::CameraCall::Center);
    QCOMPARE(fake->cameraCalls.first().center, MapCoordinate(39.9, 116.4));
    QVERIFY(fake->cameraCalls.first().animated);
    FakeMapView::simulateUserLocation(MapCoordinate(39.91, 116.41));
    // Cleared again, since the car click and the new location may have left camera calls. The
    // position source still reports Denied, so a fix on the map is enough for this button to work.
    fake->clearRecords();
    map->buttonWithTag(AuthorizationMapViewController::kLocateMe)->click();
    QCOMPARE(fake->cameraCalls.size(), 1);
    QCOMPARE(fake->cameraCalls.first().center, fake->userLocation()->location());
    // The tolerance leaves room for the shift between the simulated fix and the location in the
    // map's own coordinate system.
    QVERIFY(std::abs(fake->cameraCalls.first().center.latitude - 39.91) < 0.01);

    QVariant record;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::show_authorization_record),
                                                    [&record](const Notification &n) { record = n.object; });
    map->buttonWithTag(AuthorizationMapViewController::kRecord)->click();
    // The notification carries a VehiclePtr, not the ToMeVehicle given to the screen, so the id
    // and picture have to survive the conversion.
    const VehiclePtr posted = record.value<VehiclePtr>();
    QVERIFY(posted);
    QCOMPARE(posted->objId, QStringLiteral("v9"));
    QCOMPARE(posted->picture, QStringLiteral("car.png"));

    FakeMapView::simulateUserLocation(MapCoordinate(39.91, 116.41));
    map->buttonWithTag(AuthorizationMapViewController::kNavigate)->click();
    QCOMPARE(navigation.handOffs.size(), 1);
    const auto handOff = navigation.handOffs.first();
    QCOMPARE(handOff.nameFrom, QStringLiteral("我的位置"));
    QCOMPARE(handOff.nameTo, QStringLiteral("京A99999"));
    // The vehicle's coordinates are GCJ-02 and are shown on the map unchanged, but navigation
    // receives WGS-84. The expected target therefore goes through the same converter.
    const MapCoordinate expected = CoordinateConverter::gcj02ToWgs84(MapCoordinate(39.9, 116.4));
    QCOMPARE(handOff.to.latitude, expected.latitude);
    QCOMPARE(handOff.to.longitude, expected.longitude);
    // The fix is converted to the map's system and back, which isn't exact, so 0.0001 degrees of
    // latitude, about 11 metres, is allowed.
    QVERIFY(std::abs(handOff.from.latitude - 39.91) < 1e-4); // the phone's fix, back in WGS-84
}

VELMOR_TEST_MAIN(TestAuxLists)
#include "tst_aux_lists.moc"
