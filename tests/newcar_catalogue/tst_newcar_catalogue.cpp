/*
 * Drives the new-car catalogue screens against faked server replies, from the brand list through
 * series, styles and style detail to the picture pager, and checks an option-row cell on its own.
 * A screen test builds a Stage, sets the reply for a command before the action that sends it, then
 * compares the recorded request and the screen's state. Replies come through the event loop and
 * are awaited with the QTRY macros, while slides, fades and the panel's delayed opening are
 * stepped by advancing the stage's clock. Price and field formatting is checked through static
 * functions with data rows and needs no stage.
 */
#include "BrandViewController.h"
#include "Button.h"
#include "Car4sStoreViewController.h"
#include "CarCalculationViewController.h"
#include "CarDisplacementTableViewCell.h"
#include "FenwoldImage.h"
#include "KZImageDownloader.h"
#include "KZImageView.h"
#include "KZWebImage.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SeriesViewController.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "TestMain.h"
#include "TypeDetailViewController.h"
#include "TypeImageViewController.h"
#include "TypeViewController.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// Wraps a payload as a successful reply: result 0 with the data under "detail". The failure in
// brandSections uses a non-zero result and a resultNote instead.
QJsonObject ok(const QJsonObject &detail)
{
    return {{"result", 0}, {"detail", detail}};
}

// Makes one brand per tag and numbers them from 1 in list order, so a brand can be recognised
// after grouping. The tags A, B, A give the ids "1", "2", "3", and the second A is 品牌3.
QJsonArray brands(const QStringList &tags)
{
    QJsonArray list;
    int id = 1;
    for (const QString &tag : tags) {
        list.append(QJsonObject{{"id", QString::number(id)}, {"sortTag", tag}, {"name", u"品牌%1"_s.arg(id)},
                                {"logoPath", u"logo%1.png"_s.arg(id)}});
        ++id;
    }
    return list;
}

struct Stage : ScreenStage
{
    Stage()
    {
        SigninDetail sign;
        sign.operatorCorpId = u"C01"_s;
        sign.operatorDeptId = u"D01"_s;
        user->setSignData(sign);
        auto init = std::make_shared<SystemInit>();
        init->detail.sysConfig.VecIconDomain = u"http://icons.example"_s;
        init->detail.sysConfig.VecIconPath = u"/vec/"_s;
        app.setSysInitData(init);
    }
    // Gives null when the top screen is of another type, so verifying the pointer also proves
    // which screen was opened. Check it before using it.
    template <class T> T *top() { return qobject_cast<T *>(nav->topViewController()); }
    // Lets the running slide and scroll animations finish.
    void settle() { clock.advance(1000); }
};

QString labelText(QWidget *host, int tag)
{
    auto *label = viewWithTag<::Label>(host, tag);
    return label ? label->text() : u"<none>"_s;
}

Series series()
{
    Series s;
    s.objectId = u"SR21"_s;
    s.name = u"速腾"_s;
    // The {0} is a slot filled in when the address is built; seriesPanel shows a_{0}.jpg becoming
    // a_1.jpg for the argument "1".
    s.imageUrl = u"http://img.example/s_{0}.jpg"_s;
    s.displacementList = u"1.4T 1.6L"_s;
    s.level = u"紧凑型车"_s;
    return s;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row, building a new Stage where it uses one.
class TestNewCarCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, so pending deletions are
    // flushed between rows as well as between tests.
    void cleanup() { VelmorTest::flushDeletes(); }

    // Runs of sortTag give sections and the index; a key coming back starts a section of its own.
    void brandSections()
    {
        Stage s;
        s.api.replyForCmd(u"cmsGetBrandInfo"_s, FakeReply::json(ok({{"dataList", brands({"A", "A", "B", "C"})}})));
        // Created by name, so the registration is tested too. The cast is null for another type,
        // and the QVERIFY below stops the test before the pointer is used.
        auto *screen = qobject_cast<BrandViewController *>(ScreenRegistry::create(u"BrandViewController"_s));
        QVERIFY(screen && s.show(screen));
        const QList<RecordedRequest> sent = s.sent(u"cmsGetBrandInfo"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params(), (QJsonObject{{"carrierId", "C01"}, {"carrierDeptId", "D01"}}));
        // The request is recorded at once but its reply needs the event loop, so the checks on the
        // list's contents have to come after this wait.
        QTRY_VERIFY(screen->brandInfo().has_value());
        // The tags A, A, B, C make three sections, and the first holds both A brands.
        QCOMPARE(screen->indexTitles(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(screen->tableView()->sectionIndexTitles(), screen->indexTitles());
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(BrandViewController::logoAddress(screen->brandsData().at(0).items.at(0)),
                 u"http://icons.example/vec/logo1.png"_s);
        QVERIFY(!screen->isLoading());

        // touching an index title flashes it and scrolls to its section
        QCOMPARE(screen->indexIndicatorOpacity(), 0.0);
        screen->tableView()->selectSectionIndex(2);
        QCOMPARE(screen->indexIndicator()->text(), u"C"_s);
        // Read before the clock is advanced, so the fade has not yet taken the indicator away.
        QVERIFY(screen->indexIndicatorOpacity() > 0.9);
        QCOMPARE(screen->indexIndicator()->size(), QSize(61, 61));
        // centred on the screen (the window), not on the area under the bars
        QWidget *top = screen->indexIndicator()->window();
        // The indicator's position is relative to its parent, so it is mapped to window
        // coordinates before it is compared with the window's centre.
        const QRect shown(screen->indexIndicator()->mapTo(top, QPoint()), screen->indexIndicator()->size());
        // The expected rectangle uses the same whole-number division as a centred 61-point square.
        // In a window 320 wide, (320 - 61) / 2 is 129 and the centre falls at x 159.
        QCOMPARE(shown.center(), QRect(QPoint(), QSize(61, 61)).translated((top->width() - 61) / 2, (top->height() - 61) / 2).center());
        // the letter stands on its backing picture
        const QPixmap backing = Fenwold::Image::pixmapNamed(u"indicator_bg"_s);
        // The picture must have loaded before the comparison below, because a missing picture
        // would equal a missing texture.
        QVERIFY(!backing.isNull() && screen->indexIndicator()->autoFillBackground());
        QCOMPARE(screen->indexIndicator()->palette().brush(QPalette::Window).texture().toImage(), backing.toImage());
        const TableView *table = screen->tableView();
        // A section near the end of the list cannot always reach the top of the table, so the
        // expected offset is the section's top held between the smallest and largest offsets
        // allowed.
        QCOMPARE(table->contentOffset().y(), qBound(table->minimumContentOffset().y(), table->rectForSection(2).top(),
                                                    table->maximumContentOffset().y()));
        s.settle();
        QCOMPARE(screen->indexIndicatorOpacity(), 0.0);

        // A, B, A: three sections, nothing lost; a brand without sortTag goes under ""
        QJsonArray again = brands({"A", "B", "A"});
        again.append(QJsonObject{{"id", "9"}, {"name", "无字母"}});
        s.api.replyForCmd(u"cmsGetBrandInfo"_s, FakeReply::json(ok({{"dataList", again}})));
        screen->getBrandData();
        // The titles of the previous reply stay until the new one is handled, so this has to be a
        // retrying comparison.
        QTRY_COMPARE(screen->indexTitles(), (QStringList{u"A"_s, u"B"_s, u"A"_s, QString()}));
        // The third section holds the third brand, which shows that the second run of A was not
        // merged into the first.
        QCOMPARE(screen->brandsData().at(2).items.first().name, u"品牌3"_s);

        // a failure shows the error's text in the footer and keeps the list
        s.api.replyForCmd(u"cmsGetBrandInfo"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "无权限"}}));
        screen->getBrandData();
        QTRY_COMPARE(screen->footerText(), u"无权限"_s);
        // These are the four sections of the reply before, A, B, A and the untitled one, so the
        // failed reply replaced nothing.
        QCOMPARE(screen->brandsData().size(), 4);
        QVERIFY(!screen->isLoading());
    }

    // The series panel: opening, reloading in place, closing; the series rows; the style list.
    void seriesPanel()
    {
        Stage s;
        s.api.replyForCmd(u"cmsGetBrandInfo"_s, FakeReply::json(ok({{"dataList", brands({"A", "B"})}})));
        // SR1 and SR3 share a maker, with SR2, which has no parentName, between them. They must
        // still form one section of two rows. SR3's empty price is there for the 暂无报价 text.
        const QJsonArray list{
            QJsonObject{{"id", "SR1"}, {"name", "速腾"}, {"parentName", "一汽-大众"}, {"priceRange", "13.18-19.68万"},
                        {"imageUrl", "http://img.example/a_{0}.jpg"}},
            QJsonObject{{"id", "SR2"}, {"name", "无厂商"}, {"priceRange", "9万"}},
            QJsonObject{{"id", "SR3"}, {"name", "迈腾"}, {"parentName", "一汽-大众"}, {"priceRange", ""}},
            QJsonObject{{"id", "SR4"}, {"name", "途观"}, {"parentName", "上汽大众"}}};
        s.api.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::json(ok({{"dataList", list}})));
        auto *screen = new BrandViewController;
        QVERIFY(s.show(screen));
        QTRY_VERIFY(screen->brandInfo().has_value());
        KZSlideView *panel = screen->seriesContainer();
        // Closed, the panel starts at x 320 and is 240 wide. Open, it starts at 80, so its right
        // edge lies at 80 + 240 = 320.
        QCOMPARE(panel->geometry(), QRect(320, 0, 240, panel->height()));

        screen->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        QCOMPARE(s.sent(u"vehicleProductInfoV3"_s).first().params(), (QJsonObject{{"brandId", "1"}, {"serviceScope", "0"}}));
        // The slide runs on the stage's clock, so without this step the panel would not yet be at
        // its open position.
        s.settle();
        QCOMPARE(panel->x(), 80);
        SeriesViewController *series = screen->seriesController();
        QTRY_VERIFY(series->hasSeriesReply());
        QCOMPARE(series->indexTitles(), (QStringList{u"一汽-大众"_s, u"上汽大众"_s}));
        QCOMPARE(series->tableView()->numberOfRowsInSection(0), 2);
        TableViewCell *first = series->tableView()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(first);
        // Tag 1002 is the price label. The first row shows priceRange as sent, and the next one,
        // whose priceRange is empty, shows the no-quote text.
        QCOMPARE(labelText(first->contentView(), 1002), u"13.18-19.68万"_s);
        QCOMPARE(labelText(series->tableView()->cellForRowAtIndexPath(IndexPath(0, 1))->contentView(), 1002),
                 u"暂无报价"_s);
        QCOMPARE(SeriesViewController::imageAddress(series->seriesData().at(0).items.at(0), u"1"_s),
                 u"http://img.example/a_1.jpg"_s);

        // another brand reloads the panel in place; it is empty while loading
        s.api.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::silent());
        // Section 1, row 0 is brand 2, since the tags A and B give a section each. Its reply never
        // comes, which holds the panel in its loading state long enough to see that the old rows
        // are gone.
        screen->tableView()->tapRowAtIndexPath(IndexPath(1, 0));
        QCOMPARE(screen->curBrand()->objectId, u"2"_s);
        QCOMPARE(series->tableView()->numberOfSections(), 0);
        s.settle();
        // Still at 80: choosing a different brand while the panel is open neither closes it nor
        // moves it.
        QCOMPARE(panel->x(), 80);
        QCOMPARE(s.sent(u"vehicleProductInfoV3"_s, 2).last().params().value("brandId"), QJsonValue("2"));

        // tapping the open brand closes the panel, clears curBrand and the selection
        screen->tableView()->tapRowAtIndexPath(IndexPath(1, 0));
        QVERIFY(!screen->curBrand());
        s.settle();
        QCOMPARE(panel->x(), 320);
        QVERIFY(!screen->tableView()->indexPathForSelectedRow());

        // A brand tapped while the one before is still loading gets its own series, never the
        // other's late reply.
        const QJsonArray slowList{QJsonObject{{"id", "SRA"}, {"name", "朗逸"}, {"parentName", "上汽大众"}}};
        const QJsonArray quickList{QJsonObject{{"id", "SRB"}, {"name", "帕萨特"}, {"parentName", "上汽大众"}},
                                   QJsonObject{{"id", "SRC"}, {"name", "途岳"}, {"parentName", "上汽大众"}}};
        s.api.resetReplies();
        // Answers by brand rather than by command, so the same command can be slow for one brand
        // and quick for the other. Brand 1 gets one series after 300 ms and brand 2 gets two
        // without delay; the different counts tell the replies apart below.
        s.api.setHandler([&](const RecordedRequest &r) {
            if (r.cmd() != u"vehicleProductInfoV3"_s)
                return FakeReply::json(QJsonObject{{"result", 0}});
            return r.params().value("brandId").toString() == u"1"_s
                       ? FakeReply::json(ok({{"dataList", slowList}})).delayed(300)
                       : FakeReply::json(ok({{"dataList", quickList}}));
        });
        // The panel was closed and curBrand cleared above, so this tap opens brand 2 instead of
        // closing it.
        screen->tableView()->tapRowAtIndexPath(IndexPath(1, 0)); // brand 2, shown
        QTRY_COMPARE(series->tableView()->numberOfSections(), 1);
        s.settle();
        // Forgets the earlier requests, so the wait below is met by brand 1's request and the
        // second one recorded is brand 2's.
        s.api.clearRequests();
        screen->tableView()->tapRowAtIndexPath(IndexPath(0, 0)); // brand 1, slow
        // Brand 1's request must be out before brand 2 is tapped, or there would be no late reply
        // to test.
        QVERIFY(s.api.waitForRequests(1));
        screen->tableView()->tapRowAtIndexPath(IndexPath(1, 0)); // brand 2 again, at once
        QCOMPARE(screen->curBrand()->objectId, u"2"_s);
        QCOMPARE(s.sent(u"vehicleProductInfoV3"_s, 2).last().params().value("brandId"), QJsonValue("2"));
        // A real wait, not a step of the stage's clock: 500 ms outlasts the 300 ms delay, so the
        // late reply has had its chance to overwrite the list.
        QTest::qWait(500); // brand 1's reply arrives late
        QCOMPARE(series->seriesData().size(), 1);
        // Two items are brand 2's answer; brand 1's reply would have left one.
        QCOMPARE(series->seriesData().at(0).items.size(), 2);
        QCOMPARE(series->seriesData().at(0).items.at(0).name, u"帕萨特"_s);
        s.settle();

        // the panel's touch rule
        QVERIFY(!screen->kzSlideViewShouldInterruptTouchEventAtPoint(panel, QPointF(10, 150)));
        // This point differs from the one before only in y, 100 against 150, and the next differs
        // only in x, 330 against 10. Together they show that the answer depends on both
        // coordinates.
        QVERIFY(screen->kzSlideViewShouldInterruptTouchEventAtPoint(panel, QPointF(10, 100)));
        QVERIFY(screen->kzSlideViewShouldInterruptTouchEventAtPoint(panel, QPointF(330, 150)));
    }

    // The merchant's quote wins over the guide price. A quote of blanks counts as missing, so "  "
    // with a guide price of 14 falls back to 14万. With neither price, the guide caption stays and
    // the value is the no-quote text without the unit.
    void priceLine_data()
    {
        QTest::addColumn<QString>("merchant");
        QTest::addColumn<QString>("guide");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << u"12.5"_s << u"14"_s << u"经销商报价:"_s << u"12.5万"_s;
        QTest::newRow("blank quote") << u"  "_s << u"14"_s << u"指导价:"_s << u"14万"_s;
        QTest::newRow("neither") << QString() << QString() << u"指导价:"_s << u"暂无报价"_s;
    }
    void priceLine()
    {
        QFETCH(QString, merchant);
        QFETCH(QString, guide);
        Car car;
        car.merchantPrice = merchant;
        car.recommondPrice = guide;
        const TypeViewController::PriceLine line = TypeViewController::priceLine(car);
        QTEST(line.caption, "caption");
        QTEST(line.value, "value");
    }

    // A series opens its styles; the styles, the store list, the pictures and a style's detail.
    void stylesAndOpeners()
    {
        Stage s;
        // Two styles of 2024款 and one of 2023款 give sections of two rows and one. Only ST1 has
        // prices, and it has both, so its row also shows which of them wins.
        const QJsonArray cars{QJsonObject{{"styleId", "ST1"}, {"styleYear", "2024款"}, {"styleName", "1.4T 舒适型"},
                                          {"merchantPrice", "13.5"}, {"recommondPrice", "15.9"}},
                              QJsonObject{{"styleId", "ST2"}, {"styleYear", "2024款"}, {"styleName", "1.4T 豪华型"}},
                              QJsonObject{{"styleId", "ST3"}, {"styleYear", "2023款"}, {"styleName", "1.6L"}}};
        s.api.replyForCmd(u"cmsGetStyleOfSeries"_s, FakeReply::json(ok({{"dataList", cars}})));
        // The detail and picture screens opened later are checked only for their type and first
        // request, so they need no answer.
        s.api.replyForCmd(u"vehicleStyleDetail"_s, FakeReply::silent());
        s.api.replyForCmd(u"vehicleProductPic"_s, FakeReply::silent());
        auto *root = new SeriesViewController;
        QVERIFY(s.show(root));
        // The series screen is shown by itself here, not inside the brand panel, so it is handed
        // the controller on which it opens the styles.
        root->setNavController(s.nav);
        const QJsonObject one{{"id", "SR21"}, {"name", "速腾"}, {"parentName", "一汽-大众"},
                              {"imageUrl", "http://img.example/s_{0}.jpg"}};
        s.api.replyForCmd(u"vehicleProductInfoV3"_s, FakeReply::json(ok({{"dataList", QJsonArray{one}}})));
        Brand brand;
        brand.objectId = u"7"_s;
        root->refreshWithBrand(brand);
        // The series row must be there before it can be tapped.
        QTRY_VERIFY(root->hasSeriesReply());
        root->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        auto *styles = s.top<TypeViewController>();
        QVERIFY(styles && styles->view()->isVisible());
        QCOMPARE(styles->title(), u"速腾"_s);
        QCOMPARE(s.sent(u"cmsGetStyleOfSeries"_s).first().params(),
                 (QJsonObject{{"seriesId", "SR21"}, {"carrierId", "C01"}, {"carrierDeptId", "D01"}}));
        QTRY_VERIFY(styles->vehicleTypeInfo().has_value());
        // The sections are the style years in the order of the reply, so ST3 is found at section
        // 1, row 0.
        QCOMPARE(styles->indexTitles(), (QStringList{u"2024款"_s, u"2023款"_s}));
        QWidget *cell = styles->tableView()->cellForRowAtIndexPath(IndexPath(0, 0))->contentView();
        QCOMPARE(labelText(cell, 1001), u"经销商报价:"_s);
        QCOMPARE(labelText(cell, 1002), u"13.5万"_s);

        // "预约试驾": the store list with the series and its id as the product
        styles->goStoreList();
        auto *stores = s.top<Car4sStoreViewController>();
        QVERIFY(stores);
        QCOMPARE(stores->productId(), u"SR21"_s);
        QCOMPARE(stores->series().objectId, u"SR21"_s);
        QCOMPARE(stores->series().name, u"速腾"_s);
        // Goes back to the styles, so the next look at the top screen cannot find the store list
        // again.
        s.nav->popViewController(false);

        // the series picture opens the pager
        auto *picture = styles->view()->findChild<KZImageView *>(u"seriesPicture"_s);
        QVERIFY(picture);
        styles->ImageOnclick();
        auto *pager = s.top<TypeImageViewController>();
        QVERIFY(pager && pager->view()->isVisible());
        // The pictures are asked for by the series id, not by that of a style.
        QCOMPARE(s.sent(u"vehicleProductPic"_s).first().params(), (QJsonObject{{"productId", "SR21"}}));
        s.nav->popViewController(false);

        // a style opens its detail with the list's own record
        styles->tableView()->tapRowAtIndexPath(IndexPath(1, 0));
        auto *detail = s.top<TypeDetailViewController>();
        QVERIFY(detail && detail->view()->isVisible());
        // Compares pointers, not contents: the detail screen shares the list's Car. What it writes
        // there, such as the detailDict filled in the colours test, is therefore seen through the
        // list's record too.
        QCOMPARE(detail->car().get(), styles->carsData().at(1).items.at(0).get());
        QCOMPARE(s.sent(u"vehicleStyleDetail"_s).first().params(), (QJsonObject{{"styleId", "ST3"}}));
    }

    // An empty value becomes 无 and its unit is dropped. For the unit L, a value already ending in
    // T or L stays as it is, so 1.6L does not become 1.6LL, while a bare 1.6 gains the unit. Other
    // units are simply appended, as in 4644mm.
    void getName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << u"高:"_s << QString() << u"mm"_s << u"高:无"_s;
        QTest::newRow("turbo") << QString() << u"1.8T"_s << u"L"_s << u"1.8T"_s;
        QTest::newRow("litre") << QString() << u"1.6L"_s << u"L"_s << u"1.6L"_s;
        QTest::newRow("bare") << QString() << u"1.6"_s << u"L"_s << u"1.6L"_s;
        QTest::newRow("other unit") << u"长:"_s << u"4644"_s << u"mm"_s << u"长:4644mm"_s;
    }
    void getName()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QTEST(TypeDetailViewController::getNameGetValueGetUnit(name, value, unit), "text");
    }

    void fieldText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        // Joined keys are paired with units by position, and a key without a value is dropped
        // along with its unit. K1 is null and K3 absent, so only K2 remains, with rpm and a
        // trailing space. In the next row K4 has no unit at its position and is shown bare.
        QTest::newRow("joined, second only") << u"K1,K2,K3"_s << u"kW,rpm,x"_s << 4 << true << u"T"_s << u"6000rpm "_s;
        QTest::newRow("joined, short units") << u"K2,K4"_s << u"rpm"_s << 4 << true << u"T"_s << u"6000rpm 有 "_s;
        // Sections 7 and 8 hold features and show a mark: ● for 有 and ▬ for a missing key. The
        // same missing key in section 3 reads 无.
        QTest::newRow("feature yes") << u"K4"_s << QString() << 7 << false << u"T"_s << u"●"_s;
        QTest::newRow("feature missing") << u"K9"_s << QString() << 8 << false << u"T"_s << u"▬"_s;
        QTest::newRow("plain missing") << u"K9"_s << QString() << 3 << false << u"T"_s << u"无"_s;
        // In the left column of section 2 this key takes its price from the Car rather than from
        // detailDict, and the caption T is replaced to match. In the right column it is looked up
        // like another key, finds nothing and gives 无.
        QTest::newRow("refer price, quote") << u"CarReferPrice"_s << u"万"_s << 2 << true << u"经销商报价"_s << u"13.5万"_s;
        QTest::newRow("refer price, right column") << u"CarReferPrice"_s << u"万"_s << 2 << false << u"T"_s << u"无"_s;
    }
    void fieldText()
    {
        QFETCH(QString, key);
        QFETCH(QString, units);
        QFETCH(int, section);
        QFETCH(bool, left);
        Car car;
        car.merchantPrice = u"13.5"_s;
        // K1 is present but null, whereas K3 and K9 are absent; the rows expect both cases to
        // count as missing.
        car.detailDict = QJsonObject{{"K2", "6000"}, {"K4", "有"}, {"K1", QJsonValue::Null}};
        const auto text = TypeDetailViewController::fieldText(
            {{u"Key"_s, key}, {u"Title"_s, u"T"_s}, {u"Units"_s, units}}, section, left, car);
        QTEST(text.caption, "caption");
        QTEST(text.value, "value");
    }

    // Before and after the reply; colours; the jump panel; the calculator.
    void detail()
    {
        Stage s;
        QVERIFY(TypeDetailViewController::loadCarParams().size() > 7);
        auto car = std::make_shared<Car>();
        car->styleId = u"ST1"_s;
        car->styleName = u"1.4T 舒适型"_s;
        car->recommondPrice = u"15.9"_s;
        // With no reply coming, the screen stays in its state before the reply, and isLoading
        // remains true for the checks below.
        s.api.replyForCmd(u"vehicleStyleDetail"_s, FakeReply::silent());
        auto *screen = TypeDetailViewController::initWithCar(car);
        QVERIFY(s.show(screen));
        QCOMPARE(s.sent(u"vehicleStyleDetail"_s).first().params(), (QJsonObject{{"styleId", "ST1"}}));
        QVERIFY(screen->isLoading());
        TableView *table = screen->tableView();
        // The closed section panel (84 above the bottom) covers the list's last 20 points only.
        QCOMPARE(screen->view()->height() - screen->moduleSlider()->y(), 84);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. A
        // table of height 100 at y 0 has its bottom at 99.
        QCOMPARE(table->geometry().bottom() + 1 - screen->moduleSlider()->y(), 20);
        QCOMPARE(table->numberOfSections(), screen->CarParams().size());
        // Without colours, section 0 keeps its row and header at zero height instead of being left
        // out, so section numbers still match CarParams.
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 0.0);
        QCOMPARE(table->rectForHeaderInSection(0).height(), 0.0);
        QVERIFY(screen->dimensionTexts().contains(u"最小离地间隙:无"_s));
        QCOMPARE(screen->dimensionTexts().first(), u"高:无"_s);
        // section 2: CarReferPrice from the style, an odd field count
        table->scrollToRowAtIndexPath(IndexPath(2, 0), TableView::ScrollPosition::Top);
        // Tags 1000 and 1001 are the left caption and value, 1002 and 1003 the right ones. This
        // car has no merchantPrice, so the left side falls back to the guide price of 15.9; the
        // right side has no data yet and reads 无.
        QWidget *row = table->cellForRowAtIndexPath(IndexPath(2, 0))->contentView();
        QCOMPARE(labelText(row, 1000), u"厂商指导价"_s);
        QCOMPARE(labelText(row, 1001), u"15.9万"_s);
        QCOMPARE(labelText(row, 1003), u"无"_s);
        const int lastRow = table->numberOfRowsInSection(2) - 1;
        table->scrollToRowAtIndexPath(IndexPath(2, lastRow), TableView::ScrollPosition::Top);
        QWidget *last = table->cellForRowAtIndexPath(IndexPath(2, lastRow))->contentView();
        // With an odd number of fields the last row has nothing on the right. Its labels must
        // exist and be blank, and must not show the 无 of a missing value.
        QCOMPARE(labelText(last, 1002), QString());
        QCOMPARE(labelText(last, 1003), QString());

        // the panel opens by itself after 0.3 s; a section button jumps and closes it
        QVERIFY(!screen->moduleSlider()->isOpen());
        // 299 ms and then 1 more bracket the 300 ms delay, so opening too early fails as surely as
        // opening too late.
        s.clock.advance(299);
        QVERIFY(!screen->moduleSlider()->isOpen());
        s.clock.advance(1);
        QVERIFY(screen->moduleSlider()->isOpen());
        s.settle();
        // The button with tag 5 leads to section 4, the tag being one more than the section index
        // checked below.
        auto *button = viewWithTag<Button>(screen->moduleSlider()->contentView(), 5);
        QVERIFY(button);
        QCOMPARE(button->geometry(), QRect(115, 85, 90, 30));
        button->click();
        // One step finishes both the table's scroll and the panel's closing slide, and both
        // results are read next.
        s.settle();
        QVERIFY(!screen->moduleSlider()->isOpen());
        QCOMPARE(table->contentOffset().y(), qBound(table->minimumContentOffset().y(),
                                                    table->rectForRowAtIndexPath(IndexPath(4, 0)).top(),
                                                    table->maximumContentOffset().y()));

        // "购车计算" opens the calculator with the same style
        screen->buyCarCalution();
        auto *calculator = s.top<CarCalculationViewController>();
        QVERIFY(calculator);
        QCOMPARE(calculator->car().styleId, u"ST1"_s);
        s.nav->popViewController(false);
    }

    // Seven colours need 55 points more than five, a little over the height of a 51-point swatch.
    // With none, the row takes no height.
    void colours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::newRow("seven") << 7 << 353;
        QTest::newRow("five") << 5 << 298;
        QTest::newRow("none") << 0 << 0;
    }
    void colours()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        Stage s;
        QJsonArray list;
        // The first colour is red and the others blue, and the picture addresses are numbered, so
        // both the fill and the address show which colour is chosen.
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{"Url", u"http://img.example/c%1.jpg"_s.arg(i)}, {"RGB", i ? "#0080FF" : "#FF0000"}});
        s.api.replyForCmd(u"vehicleStyleDetail"_s,
                          FakeReply::json(ok({{"CarColorList", list}, {"OutSet_Height", "1462"}, {"Engine_MaxPower", "96"}})));
        auto car = std::make_shared<Car>();
        car->styleId = u"ST1"_s;
        auto *screen = TypeDetailViewController::initWithCar(car);
        QVERIFY(s.show(screen));
        QTRY_VERIFY(!screen->isLoading());
        // The reply is stored in the very Car the test passed in, so it can be read here without
        // going through the screen.
        QCOMPARE(car->detailDict.value("OutSet_Height"), QJsonValue("1462"));
        QCOMPARE(screen->dimensionTexts().first(), u"高:1462mm"_s);
        TableView *table = screen->tableView();
        QCOMPARE(int(table->rectForRowAtIndexPath(IndexPath(0, 0)).height()), height);
        QCOMPARE(int(table->rectForHeaderInSection(0).height()), count ? 20 : 0);
        QCOMPARE(TypeDetailViewController::colourCellHeight(count), height);
        // The rest needs swatches, up to index 2, which the rows of five and seven provide.
        if (!count)
            return;
        QVERIFY(screen->bodyColorCell());
        const QList<Button *> swatches = screen->colourGroup()->getAllButtons();
        QCOMPARE(swatches.size(), count);
        QCOMPARE(swatches.first()->size(), QSize(51, 51));
        // the first colour is chosen and looks it: the chosen picture over its fill, the others'
        // plain one; its picture is the one loading
        const QPixmap chosenPicture = Fenwold::Image::pixmapNamed(u"color_selected"_s);
        const QPixmap plainPicture = Fenwold::Image::pixmapNamed(u"color_normal"_s);
        // If the pictures were missing, the comparisons below would match empty images and prove
        // nothing.
        QVERIFY(!chosenPicture.isNull() && !plainPicture.isNull());
        // Turned into images because QImage compares by content, while QPixmap has no such
        // comparison.
        const auto shows = [](Button *swatch) { return swatch->currentImage().toImage(); };
        QCOMPARE(screen->colourGroup()->selectedIndex(), 0);
        QVERIFY(swatches.at(0)->isSelected() && !swatches.at(1)->isSelected());
        QCOMPARE(shows(swatches.at(0)), chosenPicture.toImage());
        QCOMPARE(shows(swatches.at(1)), plainPicture.toImage());
        QCOMPARE(swatches.at(0)->backgroundColor().name(), u"#ff0000"_s);
        QCOMPARE(swatches.at(1)->backgroundColor().name(), u"#0080ff"_s);
        // The address is read from the picture's downloader, so the check does not depend on the
        // picture ever arriving.
        QCOMPARE(KZWebImage::kzImageDownloader(screen->colourPicture())->url(), QUrl(u"http://img.example/c0.jpg"_s));
        // a tap on another colour chooses it and loads its picture
        swatches.at(2)->click();
        QCOMPARE(screen->colourGroup()->selectedIndex(), 2);
        QVERIFY(!swatches.at(0)->isSelected() && swatches.at(2)->isSelected());
        QCOMPARE(shows(swatches.at(0)), plainPicture.toImage());
        QCOMPARE(shows(swatches.at(2)), chosenPicture.toImage());
        QCOMPARE(KZWebImage::kzImageDownloader(screen->colourPicture())->url(), QUrl(u"http://img.example/c2.jpg"_s));

        // the colour cell is kept over a later reply; the dimension cell is rebuilt with its values
        TableViewCell *colourCell = screen->bodyColorCell();
        table->scrollToRowAtIndexPath(IndexPath(1, 0), TableView::ScrollPosition::Bottom); // the dimensions in sight
        // A QPointer becomes null if the old cell is deleted. A plain pointer could equal the new
        // cell by chance, if that were allocated at the same address.
        QPointer<TableViewCell> sizeCell = screen->baseSizeCell();
        QVERIFY(sizeCell);
        s.api.replyForCmd(u"vehicleStyleDetail"_s,
                          FakeReply::json(ok({{"CarColorList", list}, {"OutSet_Height", "1500"}})));
        screen->vehicleStyleDetail();
        // This waits only because the screen is already loading when the call above returns;
        // otherwise it would pass before the second reply was handled.
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->bodyColorCell(), colourCell);
        QVERIFY(screen->baseSizeCell() && screen->baseSizeCell() != sizeCell);
        QVERIFY(screen->baseSizeCell()->contentView()->isVisibleTo(table));
        QCOMPARE(screen->dimensionTexts().first(), u"高:1500mm"_s);
    }

    // An empty picList and a reply without one must end the same way: no pages and the no-pictures
    // text.
    void pager_data()
    {
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<int>("pages");
        QTest::newRow("three") << QJsonObject{{"picList", QJsonArray{"http://p/1.jpg", "http://p/2.jpg", "http://p/3.jpg"}}} << 3;
        QTest::newRow("empty") << QJsonObject{{"picList", QJsonArray()}} << 0;
        QTest::newRow("missing") << QJsonObject() << 0;
    }
    void pager()
    {
        QFETCH(QJsonObject, detail);
        QFETCH(int, pages);
        Stage s;
        s.api.replyForCmd(u"vehicleProductPic"_s, FakeReply::json(ok(detail)));
        // The series is handed over as a QVariant under the key "series", which takes the place of
        // a constructor argument.
        auto *screen = qobject_cast<TypeImageViewController *>(
            ScreenRegistry::create(u"TypeImageViewController"_s, {{u"series"_s, QVariant::fromValue(series())}}));
        QVERIFY(screen && s.show(screen));
        // Both conditions are needed. An empty connection list alone would also be true before the
        // request was sent; with one request recorded, it means that request is finished.
        QTRY_VERIFY(s.api.requestsForCmd(u"vehicleProductPic"_s).size() == 1 && !screen->conectionArray().size());
        // Under the bars (20 + 44) the pager starts 5 points down and ends 93 − 64 points above the
        // window's bottom, where a view as tall as the window would have ended it.
        const QWidget *pager = screen->pageView();
        // That is 69 points from the window's top, and the line below expects 29 at the bottom.
        // The point at the pager's full height is its lower edge, so no 1 is added there.
        QCOMPARE(pager->mapTo(&s.window, QPoint(0, 0)).y(), 20 + 44 + 5);
        QCOMPARE(s.window.height() - pager->mapTo(&s.window, QPoint(0, pager->height())).y(), 93 - 64);
        if (!pages) {
            QVERIFY(screen->errorLabel()->isVisible());
            QCOMPARE(screen->errorLabel()->text(), u"此车型暂无图片展示"_s);
            QVERIFY(!screen->countLabel()->isVisible());
            return;
        }
        QVERIFY(!screen->errorLabel()->isVisible());
        QCOMPARE(screen->countLabel()->text(), u"1 / 3"_s);
        // Pages are counted from 0 but the label from 1, so index 2 is shown as "3 / 3".
        screen->pageView()->scrollToIndex(2);
        s.settle();
        QTRY_COMPARE(screen->countLabel()->text(), u"3 / 3"_s);
        // value() gives null for an index that does not exist, so a missing page fails the check
        // below instead of stopping the program.
        QWidget *page = screen->pageView()->pageArray().value(2);
        QVERIFY(page && viewWithTag<KZImageView>(page, 100));
    }

    // The option row: three "未获取" without titles, a second row from the fourth, toggling.
    void displacementCell()
    {
        // The cell works without a stage or a table; the width of 320 is what its buttons are laid
        // out in.
        CarDisplacementTableViewCell cell;
        cell.resize(320, 100);
        QCOMPARE(cell.BtnNum(), 3);
        QCOMPARE(cell.displacementBtnArr().first()->currentTitle(), u"未获取"_s);
        cell.setBtnTitleInfo({u"1.4T"_s, u"1.6L"_s, u"1.8T"_s, u"2.0T"_s});
        QCOMPARE(cell.BtnNum(), 4);
        Button *fourth = cell.displacementBtnArr().at(3);
        // The fourth button starts again at x 10 and lower than the first, so a row holds three.
        QCOMPARE(fourth->x(), 10);
        QVERIFY(fourth->y() > cell.displacementBtnArr().at(0)->y());
        cell.btnClick(fourth);
        QCOMPARE(cell.lastBtn(), fourth);
        // Choosing another button must release the one before, which the cell remembers as
        // lastBtn.
        cell.btnClick(cell.displacementBtnArr().at(0));
        QVERIFY(!fourth->isSelected());
        // A second tap on the chosen button clears the choice, leaving lastBtn null.
        cell.btnClick(cell.displacementBtnArr().at(0));
        QVERIFY(!cell.lastBtn());
    }
};

// The Q_OBJECT class is defined in a .cpp, so moc's output is included here, after the class it
// belongs to; without it the test slots would have no meta-object code.
VELMOR_TEST_MAIN(TestNewCarCatalogue)
#include "tst_newcar_catalogue.moc"
