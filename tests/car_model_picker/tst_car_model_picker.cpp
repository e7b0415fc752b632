/*
 * Tests the car model picker from its letter table up to whole runs with taps, mouse drags and a
 * fake server. The picker shows brands, models and styles in three sliding panels: a tap on a row
 * opens the next panel, and the list for that panel is requested only when the slide has ended.
 * Tests therefore tap, advance the fake clock by the animation time and then wait for the request
 * and the rows. Stage sets up this whole path, while Panels holds a bare panel stack for the
 * geometry and gesture tests. The remaining tests call the cells and static helpers directly.
 */
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "CarInfoSelectTableViewCell.h"
#include "CarInfoSelectViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FenwoldString.h"
#include "KZImageView.h"
#include "KZStackView.h"
#include "MyUIPageControl.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ScrollView.h"
#include "TestMain.h"
#include "TopBrandsTableViewCell.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// Reply shape shared by the brand, hot brand, model and style requests. A result other than 0
// marks a refusal and fills in the note that the picker shows as a toast.
QJsonObject listReply(const QJsonArray &list, int result = 0)
{
    return QJsonObject{{u"result"_s, result}, {u"resultNote"_s, result ? u"车型查询失败"_s : u""_s},
                       {u"detail"_s, QJsonObject{{u"dataList"_s, list}}}};
}

// The logo key is logopath here and logoPath in hotBrands(). JSON keys are case-sensitive, so the
// two builders can't simply share one spelling.
QJsonObject brand(const QString &id, const QString &name)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"logopath"_s, u"http://127.0.0.1:9/logo/"_s + id}};
}

// Ids run from B1 to Bn and match none of the brands the tests use. A test that wants a working
// hot brand has to replace an entry with a known id.
QJsonArray hotBrands(int n)
{
    QJsonArray out;
    for (int k = 1; k <= n; ++k)
        out.append(QJsonObject{{u"id"_s, u"B%1"_s.arg(k)}, {u"name"_s, u"Brand%1"_s.arg(k)}, {u"logoPath"_s, u""_s}});
    return out;
}

// Ready-made items for tests that fill a cell directly, with ids "1" to "n" that make their order
// easy to read.
QList<GridItem> items(int n)
{
    QList<GridItem> out;
    for (int k = 1; k <= n; ++k) {
        GridItem item;
        item.identification = QString::number(k);
        item.itemDescription = u"Brand%1"_s.arg(k);
        out.append(item);
    }
    return out;
}

// Bare root screen beneath the picker, so that a pop has somewhere to return to and the top screen
// changes.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Three plain panels at offsets 0, 64 and 170, loaded into a 320×480 stack on a fake clock.
class Panels : public KZStackViewDataSource
{
public:
    // Declared before the stack, so it exists when the stack is built and outlives it. The clock
    // is not passed to anything; creating one is enough for advance() to move the animations.
    FakeClock clock;
    KZStackView stack{QRectF(0, 0, 320, 480)};

    Panels()
    {
        // The source has to be set first, because reloadData() asks it for the number, offsets and
        // contents of the panels.
        stack.setDataSource(this);
        stack.reloadData();
    }
    int numberOfStackView(KZStackView *) override { return 3; }
    // value() gives 0 for an index outside the list, where at() would fail an assertion.
    qreal stackViewViewOffSetAtIndex(KZStackView *, int index) override { return QList<qreal>{0, 64, 170}.value(index); }
    QWidget *stackViewCustomViewAtIndexWithContainerView(KZStackView *, int, QWidget *container) override
    {
        // Parented to the container, which thereby owns and deletes it.
        return new QWidget(container);
    }
};

// The picker pushed on a plain root in a shown 320×568 window, against the fake API.
struct Stage
{
    FakeApiServer server;
    AppWindow window;
    // Deleted in the destructor body, which runs before the members are destroyed. The screens
    // thus go while the window and the server still exist.
    BaseUINavigationController *nav;
    // Popping the picker can destroy it, and the pointer then reads as null instead of dangling.
    QPointer<CarInfoSelectViewController> picker = new CarInfoSelectViewController;
    int finished = 0;
    // The outcome is copied while the finish handler runs, because the picker may be gone by the
    // time a test looks at it.
    bool styleAtFinish = false;
    GridItem style;

    explicit Stage(const QJsonArray &brands, const QJsonArray &hot)
    {
        // Server and replies are ready before the picker is pushed, since the push alone makes it
        // request brands and hot brands. Replies for models and styles can be added later, as long
        // as it is before the tap.
        server.useAsApi();
        server.replyForCmd(u"vehicleBrandInfoV3"_s, FakeReply::json(listReply(brands)));
        server.replyForCmd(u"getHotBrandInfo"_s, FakeReply::json(listReply(hot)));
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        picker->setFinishHandler([this] {
            ++finished;
            styleAtFinish = picker->currentSelectedDisplacementItem().has_value();
            style = picker->currentSelectedDisplacementItem().value_or(GridItem());
        });
        nav->pushViewController(picker, false);
    }
    ~Stage() { delete nav; }

    // Waits for the two opening requests and for the table to agree with the section names. Hot
    // brands, if there are some, form a ★ section in front, which shifts the index of every letter
    // section by one.
    void waitForBrands(int withHot)
    {
        QVERIFY(server.waitForRequests(2));
        QTRY_COMPARE(picker->brandSectionNames().contains(u"★"_s), bool(withHot));
        QTRY_VERIFY(picker->tableview1()->numberOfSections() == picker->brandSectionNames().size());
    }
    // Commands in the order in which the server received them; the first two are the brand and hot
    // brand requests.
    QStringList cmds() const
    {
        QStringList out;
        for (const RecordedRequest &r : server.requests())
            out << r.cmd();
        return out;
    }
};

} // namespace

// The tests with a running picker create their FakeClock before the Stage, so the clock is there
// when the picker is built and is destroyed after it.
class TestCarModelPicker : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. The height matches the 568-point window of Stage, and the
    // corporation and department ids come back as carrierId and carrierDeptId in the brand
    // request.
    void initTestCase()
    {
        AppSettings::instance().setOverride(u"device/height"_s, 568);
        RequestContextValues values;
        values.userName = u"13800000001"_s;
        values.operatorCorpId = u"C01"_s;
        values.operatorDeptId = u"D01"_s;
        // Static, because install() is given only its address and later tests still use it after
        // this function has returned.
        static ValueRequestContext context(values);
        RequestContext::install(&context);
    }

    void cleanup()
    {
        // A toast left over from one test would otherwise turn up in the texts the next test
        // compares.
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    void pinyinTable()
    {
        using namespace Fenwold::String;
        // The table holds one reading per character. 长 gives z here, yet sectionNames() expects 长安
        // under C, so the picker has to treat that character separately.
        const QList<QPair<QString, char16_t>> telling{{u"安"_s, u'a'}, {u"宝"_s, u'b'}, {u"奥"_s, u'a'},
                                                      {u"现"_s, u'x'}, {u"众"_s, u'z'}, {u"长"_s, u'z'}};
        for (const auto &[ch, letter] : telling)
            QCOMPARE(firstLetterOfHanCharacter(ch.at(0).unicode()), letter);
        // The letters i, u and v are left out because no pinyin syllable begins with them.
        const QString allowed = u"abcdefghjklmnopqrstwxyz"_s;
        // Goes through the whole range, 20902 characters, so a gap or a shifted entry anywhere in
        // the table shows up, with the character's code in the message.
        for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
            QVERIFY(isHanCharacter(c));
            QVERIFY2(allowed.contains(QChar(firstLetterOfHanCharacter(c))), qPrintable(QString::number(c, 16)));
        }
        // The direct neighbours of the range on both sides, then a Latin letter and the largest
        // 16-bit value. Outside the range a character is returned unchanged.
        for (char16_t c : {char16_t(0x4DFF), char16_t(0x9FA6), char16_t(u'A'), char16_t(0xFFFF)}) {
            QVERIFY(!isHanCharacter(c));
            QCOMPARE(firstLetterOfHanCharacter(c), c);
        }
    }

    // Qt Test pairs this with sectionNames() by the _data suffix and runs that test once for each
    // row. Latin letters are put in upper case, and whatever has no letter, an empty name
    // included, goes to "#".
    void sectionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::newRow("长 read zhang") << u"长安"_s << u"C"_s;
        QTest::newRow("宝") << u"宝马"_s << u"B"_s;
        QTest::newRow("lower-case latin") << u"audi"_s << u"A"_s;
        QTest::newRow("digit") << u"3系"_s << u"#"_s;
        QTest::newRow("symbol") << u"·x"_s << u"#"_s;
        QTest::newRow("empty") << u""_s << u"#"_s;
        QTest::newRow("众") << u"众泰"_s << u"Z"_s;
    }
    void sectionNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, section);
        QCOMPARE(CarInfoSelectViewController::getFirstLetter(name), section);
    }

    void brandSectionsSortByCodePoint()
    {
        CarInfoSelectViewController picker;
        QList<GridItem> brands;
        for (const QString &name : {u"宝马"_s, u"奥迪"_s, u"audi"_s, u"3系"_s, u"长安"_s, u"Benz"_s, u"Alfa"_s}) {
            GridItem item;
            item.itemDescription = name;
            brands.append(item);
        }
        picker.createBrandData(brands);
        // "#" is U+0023 and so sorts before the letters.
        QCOMPARE(picker.brandSectionNames(), (QStringList{u"#"_s, u"A"_s, u"B"_s, u"C"_s}));
        QStringList a;
        for (const GridItem &item : picker.brandDic().value(u"A"_s))
            a << item.itemDescription;
        // Upper case comes before lower case and both before Chinese characters, so Alfa, audi, 奥迪
        // is the code point order. The input has them in another order, which shows that the list
        // really is sorted.
        QCOMPARE(a, (QStringList{u"Alfa"_s, u"audi"_s, u"奥迪"_s}));
        // No brand may be lost or filed twice: 1 under "#", 3 under A, 2 under B and 1 under C
        // make the 7 given.
        int total = 0;
        for (const auto &list : picker.brandDic())
            total += int(list.size());
        QCOMPARE(total, brands.size());
    }

    // The whole path: brands, hot brands, a brand, its models, a model without styles.
    void requestsAndFinishWithoutStyle()
    {
        FakeClock clock;
        Stage stage({brand(u"7"_s, u"宝马"_s), brand(u"9"_s, u"奥迪"_s)}, hotBrands(1));
        stage.server.replyForCmd(u"vehicleProductInfoV3"_s,
                                 FakeReply::json(listReply({QJsonObject{{u"id"_s, u"P1"_s}, {u"name"_s, u"3系"_s},
                                                                        {u"displacementList"_s, QJsonArray{u"2.0T"_s}}}})));
        stage.server.replyForCmd(u"vehicleStyleInfoV3"_s, FakeReply::json(listReply({})));
        stage.waitForBrands(1);
        QCOMPARE(stage.picker->brandSectionNames(), (QStringList{u"★"_s, u"A"_s, u"B"_s}));
        QCOMPARE(stage.picker->tableview1()->sectionIndexTitles(), stage.picker->brandSectionNames());
        // All hot brands share a single row, whose cell lays them out as a grid.
        QCOMPARE(stage.picker->tableview1()->numberOfRowsInSection(0), 1);

        const RecordedRequest first = stage.server.requests().at(0);
        QCOMPARE(first.cmd(), u"vehicleBrandInfoV3"_s);
        QCOMPARE(first.params(), (QJsonObject{{u"carrierId"_s, u"C01"_s}, {u"carrierDeptId"_s, u"D01"_s}}));
        // The brand request carries the auth part and the company ids, while the hot brand request
        // goes out without auth and with no parameters.
        QVERIFY(first.envelope.contains(u"auth"_s));
        const RecordedRequest hot = stage.server.requests().at(1);
        QCOMPARE(hot.cmd(), u"getHotBrandInfo"_s);
        QVERIFY(!hot.envelope.contains(u"auth"_s));
        QCOMPARE(hot.params(), QJsonObject());

        TableView *brands = stage.picker->tableview1();
        // Section 0 is ★ and section 1 is A, so B is at index 2.
        brands->tapRowAtIndexPath(IndexPath(2, 0)); // B: 宝马
        QCOMPARE(stage.picker->currentSelectedBrandItem()->identification, u"7"_s);
        QVERIFY(!stage.picker->stackView()->viewHiddenAtIndex(1));
        QCOMPARE(stage.server.requests().size(), 2); // the model list loads once the panel is in
        // The end of the slide is what triggers the model request. Without advancing the clock the
        // third request would never come.
        clock.advance(KZStackView::kAnimationMs);
        QCOMPARE(stage.picker->stackView()->panelFrame(1).x(), 64.0);
        QVERIFY(stage.server.waitForRequests(3));
        QCOMPARE(stage.server.requests().at(2).params(),
                 (QJsonObject{{u"brandId"_s, u"7"_s}, {u"serviceScope"_s, u"0"_s}}));
        QTRY_COMPARE(stage.picker->tableview2()->numberOfRowsInSection(0), 1);

        stage.picker->tableview2()->tapRowAtIndexPath(IndexPath(0, 0));
        // The model's displacementList travels along unchanged in expandInfo.
        QCOMPARE(stage.picker->currentSelectedModelItem()->expandInfo.toList(), QVariantList{u"2.0T"_s});
        clock.advance(KZStackView::kAnimationMs);
        QCOMPARE(stage.picker->stackView()->panelFrame(2).x(), 170.0);
        QVERIFY(stage.server.waitForRequests(4));
        QCOMPARE(stage.server.requests().at(3).params(), (QJsonObject{{u"productId"_s, u"P1"_s}}));
        // An empty but successful style list ends the selection by itself: the handler runs once,
        // no style is set, and the picker leaves the navigation.
        QTRY_COMPARE(stage.finished, 1);
        QVERIFY(!stage.styleAtFinish);
        QTRY_VERIFY(stage.nav->topViewController() != stage.picker);
    }

    void styleChosenFinishesWithIt()
    {
        FakeClock clock;
        Stage stage({brand(u"7"_s, u"宝马"_s)}, {});
        stage.server.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::json(listReply({QJsonObject{{u"id"_s, u"P1"_s}}})));
        // The style id arrives as the number 31 and is expected as the string "31" in the chosen
        // item.
        stage.server.replyForCmd(u"vehicleStyleInfoV3"_s,
                                 FakeReply::json(listReply({QJsonObject{{u"styleId"_s, 31}, {u"styleName"_s, u"运动版"_s},
                                                                        {u"displacement"_s, u"2.0"_s},
                                                                        {u"transmissionType"_s, u"0"_s}}})));
        stage.waitForBrands(0);
        QCOMPARE(stage.picker->brandSectionNames(), QStringList{u"B"_s});
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QTRY_COMPARE(stage.picker->tableview2()->numberOfRowsInSection(0), 1);
        stage.picker->tableview2()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QTRY_COMPARE(stage.picker->tableview3()->numberOfRowsInSection(0), 1);
        // With a style to choose from, loading the list must not finish the picker; only the tap
        // does.
        QCOMPARE(stage.finished, 0);
        stage.picker->tableview3()->tapRowAtIndexPath(IndexPath(0, 0));
        // Checked without waiting, because the handler runs within the tap itself.
        QCOMPARE(stage.finished, 1);
        QVERIFY(stage.styleAtFinish);
        const GridItem style = stage.style;
        QCOMPARE(style.identification, u"31"_s);
        QCOMPARE(style.itemDescription, u"运动版"_s);
        QCOMPARE(style.displacement, u"2.0"_s);
        QCOMPARE(style.transmissionType, u"0"_s);
    }

    void refusedStyleListShowsTheErrorAndStays()
    {
        FakeClock clock;
        Stage stage({brand(u"7"_s, u"宝马"_s)}, {});
        stage.server.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::json(listReply({QJsonObject{{u"id"_s, u"P1"_s}}})));
        // The list is empty here too, but result 1 makes it a refusal. It must not be taken for a
        // model without styles, which would finish the picker.
        stage.server.replyForCmd(u"vehicleStyleInfoV3"_s, FakeReply::json(listReply({}, 1)));
        stage.waitForBrands(0);
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QTRY_COMPARE(stage.picker->tableview2()->numberOfRowsInSection(0), 1);
        stage.picker->tableview2()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stage.server.waitForRequests(4));
        QTRY_COMPARE(toastTexts(&stage.window), QStringList{u"车型查询失败"_s});
        QCOMPARE(stage.finished, 0);
        // The style panel stays open and the picker stays on top, so the user can choose another
        // model.
        QVERIFY(!stage.picker->stackView()->viewHiddenAtIndex(2));
        QCOMPARE(stage.nav->topViewController(), stage.picker.data());
    }

    void failedModelRequestAsksAgainOnTheNextTap()
    {
        FakeClock clock;
        Stage stage({brand(u"7"_s, u"宝马"_s)}, {});
        // The model request gets no usable reply. The panel has already slid in by then and stays
        // there with no rows.
        stage.server.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::close());
        stage.waitForBrands(0);
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stage.server.waitForRequests(3));
        QTRY_VERIFY(!toastTexts(&stage.window).isEmpty());
        QVERIFY(!stage.picker->stackView()->viewHiddenAtIndex(1));
        QCOMPARE(stage.picker->tableview2()->numberOfRowsInSection(0), 0);
        // The same brand is tapped again. The failed attempt must not count as loaded, so a second
        // model request has to follow.
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stage.server.waitForRequests(4));
        // mid(2) skips the brand and hot brand requests from the opening.
        QCOMPARE(stage.cmds().mid(2), (QStringList{u"vehicleProductInfoV3"_s, u"vehicleProductInfoV3"_s}));
    }

    void hotBrandTaps()
    {
        FakeClock clock;
        QJsonArray hot = hotBrands(2);
        // Gives the first hot brand the id of a listed brand, so only this one leads anywhere; B2
        // stays unknown.
        hot.replace(0, QJsonObject{{u"id"_s, u"7"_s}, {u"name"_s, u"宝马"_s}, {u"logoPath"_s, u""_s}});
        Stage stage({brand(u"9"_s, u"奥迪"_s), brand(u"7"_s, u"宝马"_s)}, hot);
        stage.waitForBrands(1);
        auto *grid = qobject_cast<TopBrandsTableViewCell *>(
            stage.picker->tableview1()->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(grid);
        const QList<GridItemView *> views = grid->itemViews();
        // Two brands are padded with two fillers to a full page of four.
        QCOMPARE(views.size(), 4);
        // Brand2 is not among the brands, the fillers carry no id: nothing happens.
        views.at(1)->onClick();
        views.at(3)->onClick();
        QVERIFY(!stage.picker->currentSelectedBrandItem());
        QVERIFY(stage.picker->stackView()->viewHiddenAtIndex(1));
        views.at(0)->onClick();
        QCOMPARE(stage.picker->currentSelectedBrandItem()->identification, u"7"_s);
        // A tap in the grid also selects the brand's row in the list below: ★ is section 0, A is
        // 1, and 宝马 is in B at 2.
        QCOMPARE(stage.picker->tableview1()->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath(2, 0)));
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stage.server.waitForRequests(3));
        QCOMPARE(stage.server.requests().at(2).params().value(u"brandId"_s), QJsonValue(u"7"_s));
    }

    // Real mouse drags through the window, starting on the model list: sideways they move the
    // panel (not the list, not the navigation's pop) and tap no row; a slow short drag snaps back,
    // a long one hides the panel and keeps the choices.
    void modelPanelDraggedFromItsList()
    {
        FakeClock clock;
        Stage stage({brand(u"7"_s, u"宝马"_s)}, {});
        stage.server.replyForCmd(u"vehicleProductInfoV3"_s,
                                 FakeReply::json(listReply({QJsonObject{{u"id"_s, u"P1"_s}, {u"name"_s, u"3系"_s}},
                                                            QJsonObject{{u"id"_s, u"P2"_s}, {u"name"_s, u"5系"_s}}})));
        stage.waitForBrands(0);
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        TableView *models = stage.picker->tableview2();
        QTRY_COMPARE(models->numberOfRowsInSection(0), 2);
        QWidget *top = models->window();
        // Events go to the native window, not to the list, so that Qt itself decides which widget
        // receives them, grabs included.
        QWindow *window = top->windowHandle();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Centre of the first model row in window coordinates, taken while the panel is at rest.
        // It holds again once the panel is back at 64.
        const QPoint at = models->mapTo(top, models->rectForRowAtIndexPath(IndexPath(0, 0)).center().toPoint());
        KZStackView *stack = stage.picker->stackView();

        // Drags to the right in steps of 10 points, 100 ms apart. The speed stays far below a
        // flick, so only the distance decides what happens.
        const auto drag = [&](int distance) {
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            for (int dx = 10; dx <= distance; dx += 10) {
                clock.advance(100); // 100 points a second: never a flick
                QTest::mouseMove(window, at + QPoint(dx, 0));
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(distance, 0));
        };
        // Done by hand instead of with drag(), because the position has to be checked before the
        // button is released.
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        for (int dx = 10; dx <= 100; dx += 10) {
            clock.advance(100);
            QTest::mouseMove(window, at + QPoint(dx, 0));
        }
        // The panel follows the pointer exactly, 64 + 100 = 164, and the list beneath it doesn't
        // scroll.
        QCOMPARE(stack->panelFrame(1).x(), 164.0);
        QCOMPARE(models->contentOffset(), QPointF(0, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(100, 0));
        // 164 is short of the 170.7 limit, so the panel returns to 64. The press began on a row,
        // but the drag must neither choose that row nor leave the mouse grabbed.
        clock.advance(KZStackView::kSnapBackMs);
        QCOMPARE(stack->panelFrame(1).x(), 64.0);
        QVERIFY(!stage.picker->currentSelectedModelItem());
        QVERIFY(!QWidget::mouseGrabber());

        drag(180); // left edge at 244, beyond two thirds of the panel's 256
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stack->viewHiddenAtIndex(1));
        // The same sideways movement could pop the whole screen; the picker must still be on top.
        // Hiding the panel also keeps the brand and its two models and sends no new request.
        QCOMPARE(stage.nav->topViewController(), stage.picker.data());
        QCOMPARE(stage.picker->currentSelectedBrandItem()->identification, u"7"_s);
        QCOMPARE(stage.picker->modelArray()->size(), 2);
        QVERIFY(!stage.picker->currentSelectedModelItem());
        QCOMPARE(stage.cmds().size(), 3);

        // A click on a row still chooses it once the panel is back.
        stage.picker->tableview1()->tapRowAtIndexPath(IndexPath(0, 0));
        clock.advance(KZStackView::kAnimationMs);
        QTRY_COMPARE(models->numberOfRowsInSection(0), 2);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(stage.picker->currentSelectedModelItem()->identification, u"P1"_s);
    }

    void backNeverFinishes()
    {
        Stage stage({brand(u"7"_s, u"宝马"_s)}, {});
        stage.waitForBrands(0);
        stage.picker->leftBarItemClick();
        QTRY_VERIFY(stage.nav->topViewController() != stage.picker);
        // The count is checked only after the flush, so a finish call made while the picker is
        // torn down would be noticed as well.
        flushDeletes();
        QCOMPARE(stage.finished, 0);
    }

    void shownWithThreePanels()
    {
        Stage stage({brand(u"7"_s, u"宝马"_s)}, hotBrands(5));
        stage.waitForBrands(1);
        KZStackView *stack = stage.picker->stackView();
        QCOMPARE(stack->stackViewNumber(), 3);
        // The offsets match those in Panels, so the numbers in the stack tests hold for the real
        // picker too.
        QCOMPARE(stack->offsetArray(), (QList<qreal>{0, 64, 170}));
        QVERIFY(stage.picker->tableview1()->isVisibleTo(&stage.window));
        QVERIFY(stage.picker->tableview1()->sectionIndexView()->isVisibleTo(&stage.window));
        QCOMPARE(stage.picker->tableview1()->sectionIndexColor(), QColor(0x00, 0x5b, 0xac));
        QCOMPARE(stage.picker->title(), u"车款信息"_s);
        QVERIFY(!stage.window.grab().isNull());
    }

    // Touching an index entry puts row 0 of its section at the top, at once.
    void indexBarScrollsToSection()
    {
        QJsonArray brands;
        // Ten one-brand sections, A to J. The ids are the character codes, "65" for A, since
        // number() takes the letter as an integer.
        for (char letter = 'A'; letter <= 'J'; ++letter)
            brands.append(brand(QString::number(letter), QString(QChar(letter)) + u"brand"_s));
        Stage stage(brands, {});
        stage.waitForBrands(0);
        TableView *list = stage.picker->tableview1();
        QCOMPARE(list->sectionIndexTitles().mid(0, 3), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        // Titles a 12-point bold line plus 5 points apart.
        QFont bold12 = list->font();
        // Built from the list's own font, so the expected spacing follows the font of the machine
        // running the test.
        bold12.setPixelSize(12);
        bold12.setBold(true);
        QCOMPARE(list->sectionIndexTitleRect(1).top() - list->sectionIndexTitleRect(0).top(),
                 QFontMetricsF(bold12).height() + 5);
        list->selectSectionIndex(2);
        // Comes to 218 points: two sections of 94 each and C's 30-point header. The check follows
        // directly, as the jump isn't animated.
        QCOMPARE(list->contentOffset().y(), 2 * (30 + 64) + 30.0); // two sections of a header and a row, then C's header
        QCOMPARE(list->indexPathsForVisibleRows().value(0), IndexPath(2, 0));
    }

    void hotBrandLayout()
    {
        int pages = 0;
        // Five items need two pages of four, hence three fillers. A copy of the last page goes in
        // front and one of the first page at the end, so 4 × 4 = 16 items come out and paging can
        // wrap round.
        const QList<GridItem> five = TopBrandsTableViewCell::layoutItems(items(5), &pages);
        QCOMPARE(pages, 2);
        QStringList ids;
        for (const GridItem &item : five)
            ids << item.identification;
        QCOMPARE(ids, (QStringList{u"5"_s, {}, {}, {}, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, {}, {}, {}, u"1"_s,
                                   u"2"_s, u"3"_s, u"4"_s}));
        QVERIFY(five.at(1).isFiller());

        TopBrandsTableViewCell cell;
        cell.resize(320, 136);
        cell.setCarInfoArray(items(5));
        cell.show();
        QCOMPARE(cell.itemViews().size(), 16);
        QVERIFY(cell.itemViews().at(4)->sortNameLabel()->clipsAtEnd()); // a long name is cut, no "…"
        ScrollView *sv = cell.scrollContainerView();
        QCOMPARE(sv->geometry(), QRect(0, 0, 300, 100));
        // Four pages of 300 points. The cell starts at 300, the first real page, because offset 0
        // shows the copy of the last one.
        QCOMPARE(sv->contentSize(), QSizeF(1200, 100));
        QCOMPARE(sv->contentOffset().x(), 300.0);
        QCOMPARE(cell.pageControl()->numberOfPages(), 2);
        QVERIFY(cell.pageControl()->isVisible());
        QCOMPARE(cell.pageControl()->currentPage(), 0);
        sv->setContentOffset(QPointF(600, 0)); // second real page
        QCOMPARE(cell.pageControl()->currentPage(), 1);
        // Landing on a copy moves the offset to the identical real page, so paging can go on in
        // the same direction. Here 900 becomes 300, and below, 0 becomes 600.
        sv->setContentOffset(QPointF(900, 0)); // the first page's copy jumps to the real one
        QCOMPARE(sv->contentOffset().x(), 300.0);
        QCOMPARE(cell.pageControl()->currentPage(), 0);
        sv->setContentOffset(QPointF(0, 0)); // the last page's copy
        QCOMPARE(sv->contentOffset().x(), 600.0);
        QCOMPARE(cell.pageControl()->currentPage(), 1);

        // Four items fill just one page. There are no copies and no dots then, and the 100-point
        // grid sits in the middle of the 136-point cell, 18 points from the top.
        TopBrandsTableViewCell single;
        single.resize(320, 136);
        single.setCarInfoArray(items(4));
        single.show();
        QCOMPARE(single.pageCount(), 1);
        QCOMPARE(single.itemViews().size(), 4);
        QCOMPARE(single.scrollContainerView()->geometry(), QRect(0, 18, 300, 100));
        QVERIFY(!single.pageControl()->isVisible());
    }

    // The rows describe 5 pages of 100 points, of which 3 are real. The dot is the nearest page
    // minus one, wrapped at both ends: 249 is nearest to page 2 and gives dot 1, 250 rounds to
    // page 3 and gives dot 2.
    void dotMapping_data()
    {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<int>("dot");
        QTest::newRow("copy of the last page") << 0.0 << 2;
        QTest::newRow("first real page") << 100.0 << 0;
        QTest::newRow("short of half-way stays") << 249.0 << 1;
        QTest::newRow("half-way rounds on") << 250.0 << 2;
        QTest::newRow("last real page") << 300.0 << 2;
        QTest::newRow("copy of the first page") << 400.0 << 0;
    }
    void dotMapping()
    {
        QFETCH(qreal, x);
        QFETCH(int, dot);
        QCOMPARE(TopBrandsTableViewCell::dotForOffset(x, 100, 5, 3), dot);
    }

    void gridAndRowGeometry()
    {
        // The three results fit the given size less 20, held between 0 and 64: 19 gives 0, 50
        // gives 30, and 90 would give 70 but is capped.
        QCOMPARE(GridItemView::pictureSide(19), 0.0);
        QCOMPARE(GridItemView::pictureSide(50), 30.0);
        QCOMPARE(GridItemView::pictureSide(90), 64.0);

        CarInfoSelectTableViewCell row;
        row.resize(320, 64);
        GridItem item;
        item.itemDescription = u"宝马"_s;
        row.setItemInfo(item);
        // Without a picture the logo takes no room: the mark sits at 4, and the text begins 4
        // points after it, at 4 + 6 + 4 = 14, and fills the remaining 306.
        QCOMPARE(row.carLogoView()->size(), QSize(0, 0));
        QCOMPARE(row.selectedTipView()->geometry(), QRect(4, 29, 6, 6));
        QCOMPARE(row.itemDescriptionLabel()->geometry(), QRect(14, 0, 306, 64));
        item.imageUrl = u"https://127.0.0.1:9/logo.png"_s; // not http: a bundle name, no such picture
        row.setItemInfo(item);
        // Setting an image name is enough to reserve the 44-point logo, even if no picture is
        // found. The mark moves to 10 + 44 + 4 = 58.
        QCOMPARE(row.carLogoView()->geometry(), QRect(10, 10, 44, 44));
        QCOMPARE(row.selectedTipView()->geometry(), QRect(58, 29, 6, 6));
        QVERIFY(row.carLogoView()->image().isNull());
        row.setSelected(true);
        QVERIFY(!row.selectedTipView()->isHidden());
        QCOMPARE(row.itemDescriptionLabel()->textColor(), QColor(0x00, 0x5b, 0xac));
    }

    void panelStack()
    {
        Panels panels;
        KZStackView &stack = panels.stack;
        FakeClock &clock = panels.clock;
        QVERIFY(!stack.viewHiddenAtIndex(0));
        QVERIFY(stack.viewHiddenAtIndex(1));
        QVERIFY(stack.viewHiddenAtIndex(2));
        // An index beyond the last panel counts as hidden.
        QVERIFY(stack.viewHiddenAtIndex(3));
        // A hidden panel waits just outside the right edge at x = 320, already at its final width
        // of 320 − 170 = 150.
        QCOMPARE(stack.panelFrame(2), QRectF(320, 0, 150, 480));
        // Panel 0 is the base and stays visible even when hiding starts from it.
        stack.hideStackViewFromIndex(0, false);
        QVERIFY(!stack.viewHiddenAtIndex(0));
        stack.showStackViewAtIndex(5, false); // beyond the panels: nothing
        QVERIFY(stack.viewHiddenAtIndex(1));

        int done = 0;
        // Without animation the callback runs before the call returns; with animation it runs only
        // when the full time is over, which the check 16 ms before the end confirms.
        stack.showStackViewAtIndex(1, false, [&] { ++done; });
        QCOMPARE(done, 1);
        stack.showStackViewAtIndex(2, true, [&] { ++done; });
        clock.advance(KZStackView::kAnimationMs - 16);
        QCOMPARE(done, 1);
        clock.advance(16);
        QCOMPARE(done, 2);
        QCOMPARE(stack.panelFrame(2).x(), 170.0);

        // A slow drag of panel 1 to the right moves panel 2 with it and snaps back.
        using S = KZStackView::GestureState;
        stack.dragTableView(1, S::Began, 100);
        QCOMPARE(stack.panelFrame(1).x(), 164.0);
        QCOMPARE(stack.panelFrame(2).x(), 270.0);
        // Both limits are missed, 200 against 500 points a second and an edge at 164 against
        // 170.7, so the panels go back.
        stack.dragTableView(1, S::Ended, 0, 200);
        clock.advance(KZStackView::kSnapBackMs);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);
        QCOMPARE(stack.panelFrame(2).x(), 170.0);
        QVERIFY(!stack.viewHiddenAtIndex(2));

        // Dragging left stops at the resting offset.
        stack.dragTableView(1, S::Changed, -50);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);

        // A flick above 500 pt/s hides panels 1 and 2.
        stack.dragTableView(1, S::Changed, 10);
        stack.dragTableView(1, S::Ended, 0, 510);
        QVERIFY(stack.viewHiddenAtIndex(1));
        QVERIFY(stack.viewHiddenAtIndex(2));
        clock.advance(KZStackView::kAnimationMs);
        QCOMPARE(stack.panelFrame(1).x(), 320.0);

        // Past two thirds of the panel's width (256 · 2/3 ≈ 170.7) hides too.
        stack.showStackViewAtIndex(1, false);
        // The left edge is what is measured, not the distance dragged: 64 + 107 = 171 is just past
        // 170.7. With one point less the panel would snap back.
        stack.dragTableView(1, S::Changed, 107);
        stack.dragTableView(1, S::Ended, 0, 0);
        QVERIFY(stack.viewHiddenAtIndex(1));
    }

    // A panel with children of its own (its content and its shade) follows the mouse; removing
    // the pan leaves those children alone and stops the drags.
    // A sideways touchpad swipe or wheel over a panel pans it as a drag does; up and down stay with
    // the list.
    void panelPannedBySidewaysWheel()
    {
        Panels panels;
        KZStackView &stack = panels.stack;
        FakeClock &clock = panels.clock;
        stack.showStackViewAtIndex(1, false);
        QWidget *panel = stack.stackViewArray().at(1);
        // Sends one wheel event straight to the panel. Touchpads report pixels and phases, whereas
        // a plain mouse wheel gives only angle steps and no phase.
        const auto wheel = [panel](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
            QWheelEvent event(QPointF(20, 10), QPointF(20, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
            return QCoreApplication::sendEvent(panel, &event) && event.isAccepted();
        };
        wheel({}, {}, Qt::ScrollBegin);
        wheel(QPoint(100, 0), QPoint(100, 0), Qt::ScrollUpdate);
        QCOMPARE(stack.panelFrame(1).x(), 164.0);
        wheel({}, {}, Qt::ScrollEnd);
        clock.advance(KZStackView::kSnapBackMs);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);

        wheel({}, {}, Qt::ScrollBegin);
        // A vertical swipe must leave the panel where it is, even though it comes with the same
        // begin and end phases.
        wheel(QPoint(0, -40), QPoint(0, -40), Qt::ScrollUpdate);
        wheel({}, {}, Qt::ScrollEnd);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);

        // A mouse's sideways wheel (no phases) ends with a pause; far enough, the panel goes.
        wheel({}, QPoint(720, 0), Qt::NoScrollPhase);
        QCOMPARE(stack.panelFrame(1).x(), 244.0);
        // Two separate steps, because the slide out starts only when the pause has ended the drag.
        clock.advance(ScrollView::wheelPauseMsec);
        clock.advance(KZStackView::kAnimationMs);
        QVERIFY(stack.viewHiddenAtIndex(1));
    }

    void panelDraggedByMouse()
    {
        Panels panels;
        KZStackView &stack = panels.stack;
        FakeClock &clock = panels.clock;
        stack.showStackViewAtIndex(1, false);
        QWidget *panel = stack.stackViewArray().at(1);
        stack.addPanGestureRecognizer(panel); // it has one already: a drag still counts once
        const QList<QWidget *> children = panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), 2);

        // Qt reports the buttons held after the event, so a release has none, and a move names no
        // button of its own.
        const auto mouse = [panel](QEvent::Type type, qreal x, Qt::MouseButton button) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(x, 10), QPointF(x, 10), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(panel, &event);
        };
        mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton);
        mouse(QEvent::MouseMove, 120, Qt::NoButton);
        // Press at 20 and move to 120: the panel shifts by 100 once. Were the second recognizer
        // counted as well, it would end up further right.
        QCOMPARE(stack.panelFrame(1).x(), 164.0);
        mouse(QEvent::MouseButtonRelease, 120, Qt::LeftButton);
        clock.advance(KZStackView::kSnapBackMs);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);

        stack.removePanGestureRecognizer(panel);
        QCOMPARE(panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly), children);
        // children() also lists objects that are not widgets. Equal counts show that the
        // recognizer left no helper object behind in the panel.
        QCOMPARE(panel->children().size(), children.size());
        // The same press and move as before, now without effect, as nothing handles the pan any
        // more.
        mouse(QEvent::MouseButtonPress, 20, Qt::LeftButton);
        mouse(QEvent::MouseMove, 120, Qt::NoButton);
        QCOMPARE(stack.panelFrame(1).x(), 64.0);
    }
};

// As Q_OBJECT classes are defined in this .cpp, PlainScreen and the test class both need the moc
// output included below them.
VELMOR_TEST_MAIN(TestCarModelPicker)
#include "tst_car_model_picker.moc"
