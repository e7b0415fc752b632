/*
 * Checks the home screen's smaller widgets: weather cells, menu cell frames, the condition tile
 * with its gauge, the page control and the first-run guide. Most tests build one widget, call its
 * setters and read back text, frames or picture names; the click tests also show a window, because
 * hit testing needs visible children. The guide tests go through shared state, the application
 * version and the stored preferences, so each of them that records a visit uses its own version
 * number.
 */
#include "AppSettings.h"
#include "Button.h"
#include "FakeClock.h"
#include "GuideViewManager.h"
#include "KZPageView.h"
#include "Label.h"
#include "ModuleCellView.h"
#include "MyUIPageControl.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "WeatherView.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

class TestHomeWidgets : public QObject
{
    Q_OBJECT
private slots:
    void weatherPicture_data()
    {
        QTest::addColumn<int>("img");
        QTest::addColumn<QString>("picture");
        // Codes are grouped by the picture they share. The last group holds codes with no picture
        // of their own, including 29 and -1, which lie outside the range the other groups cover.
        const QList<std::pair<QList<int>, QString>> table = {
            {{0}, u"ic_weather_sunny"_s},
            {{1}, u"ic_weather_cloudy"_s},
            {{3, 6, 7, 8, 9, 21, 22, 23, 24, 25}, u"ic_weather_light_rain"_s},
            {{4}, u"ic_weather_rainstorm"_s},
            {{5}, u"ic_weather_thunderstorm"_s},
            {{10, 11}, u"ic_weather_moderate_rain"_s},
            {{12}, u"ic_weather_heavy_rain"_s},
            {{13, 14, 15, 16, 17}, u"ic_weather_zsnow"_s},
            {{19, 20}, u"ic_weather_snow"_s},
            {{26, 27, 28}, u"ic_weather_dsnow"_s},
            {{2, 18, 29, -1}, u"ic_weather_yin"_s},
        };
        // Flattens the groups to one row per code, named after the code, so a failure names the
        // exact value.
        for (const auto &[codes, picture] : table)
            for (int code : codes)
                QTest::addRow("%d", code) << code << picture;
    }
    void weatherPicture()
    {
        QFETCH(int, img);
        QFETCH(QString, picture);
        Weather weather;
        weather.img = img;
        weather.temp = u"12℃"_s;
        WeatherCellView cell(QRectF(0, 0, 125, 28));
        cell.setWeather(weather);
        QCOMPARE(cell.imageName(), picture);
        QCOMPARE(cell.text(), u"12℃"_s);
    }

    void noRecord()
    {
        WeatherView strip(QRectF(0, 0, 320, 28));
        // The old text is put in first so that the empty text below proves the missing record
        // cleared the cell rather than left it untouched.
        strip.weatherCell1()->setText(u"old"_s);
        strip.refreshWeather(std::nullopt);
        QCOMPARE(strip.weatherCell1()->imageName(), u"ic_weather_yin"_s);
        QCOMPARE(strip.weatherCell1()->text(), QString());
        strip.refreshRestLicense(u"3和8"_s);
        strip.refreshWash(u"适宜"_s);
        QCOMPARE(strip.weatherCell2()->text(), u"3和8"_s);
        QCOMPARE(strip.weatherCell2()->imageName(), u"ic_limit_line"_s);
        QCOMPARE(strip.weatherCell3()->text(), u"适宜"_s);
        QCOMPARE(strip.weatherCell3()->imageName(), u"ic_wash_index"_s);
    }

    void layout()
    {
        // The 54-wide picture is centred: (80 - 54) / 2 = 13. The title starts 6 below it, at 60,
        // and is inset 6 on both sides, leaving 80 - 12 = 68.
        QCOMPARE(MenuCellView::pictureFrame(QSizeF(80, 90)), QRectF(13, 0, 54, 54));
        QCOMPARE(MenuCellView::titleFrame(QSizeF(80, 90)), QRectF(6, 60, 68, 24));
        // The 20-high picture is centred in 28, so y is 4. The tip starts 10 after the picture:
        // 22.5 + 20 + 10 = 52.5.
        QCOMPARE(WeatherCellView::pictureFrame(QSizeF(125, 28)), QRectF(22.5, 4, 20, 20));
        QCOMPARE(WeatherCellView::tipFrame(QSizeF(125, 28)), QRectF(52.5, 0, 60, 28));
        const QList<QRectF> separators = WeatherView::separatorFrames(QSizeF(320, 28));
        // Three equal cells of 320 / 3 = 106.667 put the separators at one and two thirds. The
        // values are not exact in binary, hence the tolerance.
        QVERIFY(qAbs(separators.at(0).x() - 106.667) < 0.01);
        QVERIFY(qAbs(separators.at(1).x() - 213.333) < 0.01);
        QCOMPARE(separators.at(0).y(), 4.0);
        QCOMPARE(separators.at(0).bottom(), 24.0);
        QVERIFY(qAbs(WeatherView::cellFrames(QSizeF(320, 28)).at(2).width() - 106.667) < 0.01);

        MenuCellView menu(QRectF(0, 0, 80, 90));
        menu.setTitle(u"违章查询"_s);
        QCOMPARE(menu.title(), u"违章查询"_s);
    }

    void conditionTile()
    {
        ModuleCellView tile(QRectF(0, 0, 320, 116));
        // Percent is divided by 100 and held to 0..1, so 150 gives 1 and -5 gives 0.
        tile.setPercent(150, true);
        QCOMPARE(tile.conditionProgressView()->progress(), 1.0);
        tile.setPercent(-5, false);
        QCOMPARE(tile.conditionProgressView()->progress(), 0.0);
        tile.setPercent(87, true);
        QCOMPARE(tile.conditionProgressView()->progress(), 0.87);
        // Comparisons with NaN are false, so a simple range clamp can let it through; it has to
        // end as 0. The 87 set just before makes sure that the 0 is not left over from an earlier
        // call.
        tile.setPercent(qQNaN(), false);
        QCOMPARE(tile.conditionProgressView()->progress(), 0.0);

        tile.setTitle(u"87"_s);
        tile.setSubDetail1(u"12km"_s);
        QCOMPARE(tile.titleLabel()->text(), u"87"_s);
        QCOMPARE(tile.subDetail1Label()->text(), u"12km"_s);

        // Clicks land where the window shows them: on the gauge (under its value) and on the first
        // value on the right.
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // Sends the click to the child found at that point, as a window would, instead of to a
        // chosen label. A widget lying over the target would therefore take the click and show up
        // as a missing tap. The point is converted to the child's own coordinates first.
        auto clickAt = [&tile](const QPoint &point) {
            QWidget *hit = tile.childAt(point);
            QVERIFY(hit);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&tile, point));
        };
        const QPoint gauge = tile.conditionProgressView()->geometry().center();
        const QPoint rightValue = tile.subDetail1Label()->geometry().center();
        QStringList taps;
        clickAt(gauge); // no block yet: nothing
        tile.setLeftClickBlock([&] { taps << u"left"_s; });
        tile.setRightClickBlock([&] { taps << u"right"_s; });
        clickAt(gauge);
        clickAt(rightValue);
        QCOMPARE(taps, (QStringList{u"left"_s, u"right"_s}));
    }

    // An animated percent sweeps the gauge from where it stands; a plain one, or a redraw, puts it
    // there at once.
    void conditionGaugeSweeps()
    {
        // progress() is the target and changes at once, while displayedProgress() is what the
        // gauge currently draws. The sweep to 0.8 is near 0 at the start, somewhere between at 400
        // ms and exactly on target by 800 ms. The middle check is a wide range, so it does not
        // depend on the easing curve.
        FakeClock clock;
        ModuleCellView tile(QRectF(0, 0, 320, 116));
        CircularProgressView *gauge = tile.conditionProgressView();
        tile.setPercent(80, true);
        QCOMPARE(gauge->progress(), 0.8);
        QVERIFY(gauge->displayedProgress() < 0.01);
        clock.advance(400);
        QVERIFY2(gauge->displayedProgress() > 0.2 && gauge->displayedProgress() < 0.8,
                 qPrintable(QString::number(gauge->displayedProgress())));
        clock.advance(400);
        QCOMPARE(gauge->displayedProgress(), 0.8);

        tile.setPercent(0, false);
        QCOMPARE(gauge->displayedProgress(), 0.0);

        tile.setPercent(50, true);
        clock.advance(100);
        QVERIFY(gauge->displayedProgress() < 0.5);
        // A redraw 100 ms into the sweep jumps to the target. The further second shows that the
        // interrupted animation does not move the gauge afterwards.
        tile.setNeedsDisplay();
        QCOMPARE(gauge->displayedProgress(), 0.5);
        clock.advance(1000);
        QCOMPARE(gauge->displayedProgress(), 0.5);
    }

    void pageControl()
    {
        QWidget host;
        host.resize(320, 200);
        MyUIPageControl control(QPointF(160, 100), &host);
        QCOMPARE(control.numberOfPages(), 0);
        control.setNumberOfPages(3);
        // Bars start 21 apart and the last one at 42 is 15 wide, which makes 57 for three pages.
        // The control is centred on the given point: 160 - 57 / 2 = 131.5.
        QCOMPARE(control.frameF(), QRectF(131.5, 99, 57, 3));
        QCOMPARE(MyUIPageControl::sizeForNumberOfPages(3), QSizeF(57, 3));
        QCOMPARE(control.bar(0)->x(), 0);
        QCOMPARE(control.bar(1)->x(), 21);
        QCOMPARE(control.bar(2)->x(), 42);
        QCOMPARE(control.bar(0)->backgroundColor(), QColor(0x00, 0x5b, 0xac));
        QCOMPARE(control.bar(1)->backgroundColor(), QColor(0x90, 0x90, 0x90));
        // Pages count from 0, so 3 is past the end of three pages and the current page stays 0.
        control.setCurrentPage(3);
        QCOMPARE(control.currentPage(), 0);
        control.setCurrentPage(2);
        QVERIFY(control.bar(2)->isSelected());
        QVERIFY(!control.bar(0)->isSelected());

        // A child whose window was never shown reports itself hidden too. Showing the host first
        // makes isHidden() below depend on the page count: one page hides the control, two bring
        // it back.
        host.show();
        control.setNumberOfPages(1);
        QVERIFY(control.isHidden());
        control.setNumberOfPages(2);
        QVERIFY(!control.isHidden());
        // The count went from 3 to 1 to 2. Bars left from an earlier count, even ones waiting for
        // deferred deletion, would still be found here.
        QCOMPARE(control.findChildren<Button *>().size(), 2);
    }

    void guideRecordsTheVersion()
    {
        QCoreApplication::setApplicationVersion(u"2.3.1"_s);
        QCOMPARE(GuideViewManager::guideKey(), u"guide_2.3.1"_s);
        // Trying to show the guide neither records the version as seen nor creates guide pages;
        // the record appears after markSeen().
        GuideViewManager::tryShowGuide();
        QVERIFY(!AppSettings::instance().preferences().contains(u"guide_2.3.1"_s));
        // Nothing shows: no guide pages anywhere.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!top->findChild<KZPageView *>());
        GuideViewManager::markSeen();
        QSettings stored(AppSettings::instance().preferences().fileName(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"guide_2.3.1"_s).toString(), u"1"_s);
    }

    void guidePictures()
    {
        // Both small sizes have a height of 1.5 times the width, against 1.775 for 640 by 1136. A
        // default QSize is invalid and counts as not small.
        QVERIFY(GuideViewManager::isSmallScreen(QSize(640, 960)));
        QVERIFY(GuideViewManager::isSmallScreen(QSize(320, 480)));
        QVERIFY(!GuideViewManager::isSmallScreen(QSize(640, 1136)));
        QVERIFY(!GuideViewManager::isSmallScreen(QSize()));
        QCOMPARE(GuideViewManager::pictureName(0, true), u"Guide1.jpg"_s);
        QCOMPARE(GuideViewManager::pictureName(1, true), u"Guide2.jpg"_s);
        QCOMPARE(GuideViewManager::pictureName(0, false), u"Guide1-568h.jpg"_s);
        QCOMPARE(GuideViewManager::pictureName(1, false), u"Guide2-568h.jpg"_s);
        // Page indexes start at 0 while picture numbers start at 1, and there are two pictures, so
        // index 2 yields an empty name.
        QVERIFY(GuideViewManager::pictureName(2, false).isEmpty());
    }

    void guideClosesFromItsSecondPage()
    {
        QCoreApplication::setApplicationVersion(u"2.3.2"_s);
        QWidget window;
        window.resize(320, 568);
        GuideViewManager *guide = GuideViewManager::getInstance();
        guide->showGuide(&window);
        KZPageView *pages = guide->pageView();
        QCOMPARE(pages->parentWidget(), &window);
        QCOMPARE(pages->size(), window.size());
        QCOMPARE(guide->pageControl()->numberOfPages(), 2);
        QCOMPARE(pages->pageArray().size(), 2);
        QVERIFY(pages->pageArray()[0] && pages->pageArray()[1]);
        QVERIFY(!pages->pageArray()[0]->findChild<Button *>());
        // Reaching the second page moves the page control but does not record the guide as seen;
        // that happens when it is closed.
        guide->nowPageNumIs(1);
        QCOMPARE(guide->pageControl()->currentPage(), 1);
        QVERIFY(!AppSettings::instance().preferences().contains(u"guide_2.3.2"_s));

        auto *close = pages->pageArray()[1]->findChild<Button *>(u"guideCloseButton"_s);
        QVERIFY(close);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Pages lie side by side, so an offset of one window width brings the second page, and its
        // button, into view. Without it the button would be outside the window and the tap could
        // not reach it.
        pages->setContentOffset(QPointF(window.width(), 0)); // on the second page
        QVERIFY(VelmorTest::tapWhereItIs(&window, close)); // a click on the page reaches the button
        // The guide drops its page control pointer at once, but the widgets may go later through
        // the event loop, so their removal is polled for.
        QVERIFY(!guide->pageControl());
        QTRY_VERIFY(window.findChildren<KZPageView *>().isEmpty() && window.findChildren<MyUIPageControl *>().isEmpty());
        QSettings stored(AppSettings::instance().preferences().fileName(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"guide_2.3.2"_s).toString(), u"1"_s);
    }
};

VELMOR_TEST_MAIN(TestHomeWidgets)
#include "tst_home_widgets.moc"
