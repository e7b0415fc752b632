/*
 * Tests pictures, animations, controls and application state notices of the toolkit by exact
 * numbers: rectangles, angles, pixels, and how often a signal or callback came. Widgets are drawn
 * with grab() or sent events directly, so no window has to be shown. Where time matters, a
 * FakeClock is stepped by hand and the state is read between steps, which makes moments such as
 * 799 ms and 800 ms distinguishable. Tests with several cases take them from a table in the slot
 * of the same name ending in _data.
 */
#include "AppDelegate.h"
#include "BaseViewController.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "FakeClock.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "SegmentedControl.h"
#include "StretchableImage.h"
#include "TableViewCell.h"
#include "TestMain.h"

#include <QPainter>
#include <QSignalSpy>

#include <numbers>

namespace {

// Angles in these tests are in radians; a full turn is 2 * pi.
constexpr qreal pi = std::numbers::pi;

// A 9 x 9 picture: a red border 3 points wide around a green middle.
QPixmap framedPicture()
{
    QPixmap p(9, 9);
    p.fill(Qt::red);
    QPainter painter(&p);
    painter.fillRect(3, 3, 3, 3, Qt::green);
    return p;
}

// Each call makes a new pixmap with its own cacheKey(), which lets the animation test tell frames
// apart by identity.
QPixmap solid(const QColor &color, int size = 4)
{
    QPixmap p(size, size);
    p.fill(color);
    return p;
}

// Where a picture stretched over the widget differs from the expected nine parts, as "x,y".
QString firstStrayPixel(QWidget *widget, int border)
{
    // The loops count pixels of the grab while the border is given in points, so the two agree at
    // a device pixel ratio of 1.
    const QImage shot = widget->grab().toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // For a 100 x 40 widget and a border of 3, red is expected at x 0 to 2 and 97 to 99
            // and at y 0 to 2 and 37 to 39, and green everywhere else.
            const bool edge = x < border || y < border || x >= shot.width() - border || y >= shot.height() - border;
            if (shot.pixelColor(x, y) != QColor(edge ? Qt::red : Qt::green))
                return QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    // Empty means that all pixels matched. Callers compare with an empty string, so a failing test
    // prints the position of the first wrong pixel.
    return {};
}

void sendClick(QWidget *w, const QPointF &pos)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // buttons() holds the state after the event: the left button is down on the press, and
        // nothing is held on the release.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

} // namespace

// Tests that step time create their FakeClock before the widgets, so it is destroyed after them
// and outlives their animations. Keep that order in new tests.
class TestToolkitAdditions : public QObject
{
    Q_OBJECT

private slots:
    // Each widget that takes a stretchable picture draws it in nine parts.
    void stretchedPictureDrawsNineParts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("image view") << QStringLiteral("ImageView");
        QTest::newRow("button background") << QStringLiteral("Button");
        QTest::newRow("cell background") << QStringLiteral("TableViewCell");
        QTest::newRow("cell selected background") << QStringLiteral("TableViewCell selected");
    }
    void stretchedPictureDrawsNineParts()
    {
        QFETCH(QString, widget);
        // Insets of 3 on the 9-point picture leave the 3 x 3 green middle to stretch. If the
        // border were stretched too, red would reach past the third pixel.
        const StretchableImage picture = Fenwold::Image::stretchable(framedPicture(), Geometry::EdgeInsets{3, 3, 3, 3});
        std::unique_ptr<QWidget> view;
        if (widget == QLatin1String("ImageView")) {
            auto *v = new ImageView;
            v->setImage(picture);
            view.reset(v);
        } else if (widget == QLatin1String("Button")) {
            auto *b = new Button;
            // The normal state gets a plain blue picture, so a button that ignored being pressed
            // would show blue and be reported at "0,0".
            b->setBackgroundImage(solid(Qt::blue));
            b->setBackgroundImage(picture, Button::Highlighted);
            b->setDown(true);
            view.reset(b);
        } else {
            auto *cell = new TableViewCell;
            const bool selected = widget.endsWith(QLatin1String("selected"));
            if (selected) {
                cell->setSelectedBackgroundImage(picture);
                cell->setSelected(true);
            } else {
                cell->setBackgroundImage(picture);
            }
            view.reset(cell);
        }
        // The four corners keep their 3 x 3 size, and the middle has to grow from 3 x 3 to 94 x
        // 34.
        view->resize(100, 40);
        QCOMPARE(firstStrayPixel(view.get(), 3), QString());
    }

    // The older form keeps `leftCap` and `topCap`, stretches the next point and keeps the rest.
    void olderFormCaps_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // The rectangle merely carries four numbers as two points. Its second point may lie before
        // the first, as in the last row, so don't normalise it.
        QTest::addColumn<QRectF>("caps"); // left, top, right, bottom
        // One point is stretched and the far side gets the rest: 9 - 3 - 1 = 5.
        QTest::newRow("border") << 3 << 3 << QRectF(QPointF(3, 3), QPointF(5, 5));
        // A top cap of 0 gives a bottom cap of 0 as well, not 8, so the height is not divided at
        // all.
        QTest::newRow("sideways only") << 4 << 0 << QRectF(QPointF(4, 0), QPointF(4, 0));
        // Both 20 and 9 are cut to 8, the largest cap that still leaves one of the 9 points to
        // stretch; nothing remains for the far side.
        QTest::newRow("past the picture") << 20 << 9 << QRectF(QPointF(8, 8), QPointF(0, 0));
    }
    void olderFormCaps()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(QRectF, caps);
        const Geometry::EdgeInsets insets = Fenwold::Image::stretchable(framedPicture(), left, top).capInsets();
        QCOMPARE(QRectF(QPointF(insets.left, insets.top), QPointF(insets.right, insets.bottom)), caps);
    }

    // Caps that do not fit the frame or the picture shrink in proportion: nothing negative, the
    // parts still tile the frame exactly.
    void capsLargerThanTheFrame_data()
    {
        QTest::addColumn<qreal>("cap");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QSizeF>("corner");
        // Caps of 3 + 3 need 6 points where 4 are there, so each becomes 3 * 4 / 6 = 2 and no
        // middle is left.
        QTest::newRow("4-point frame") << qreal(3) << QSizeF(4, 4) << QSizeF(2, 2);
        // Here the picture is the limit, not the frame: 10 + 10 does not fit into 9 points, and 4
        // + 4 leaves one point to stretch.
        QTest::newRow("caps past the picture") << qreal(10) << QSizeF(100, 40) << QSizeF(4, 4);
        // Width and height shrink separately: the height of 1 is shared as 0.5 + 0.5 while the
        // sideways caps stay 3.
        QTest::newRow("flat frame") << qreal(3) << QSizeF(100, 1) << QSizeF(3, 0.5);
    }
    void capsLargerThanTheFrame()
    {
        QFETCH(qreal, cap);
        QFETCH(QSizeF, frame);
        QFETCH(QSizeF, corner);
        const StretchableImage picture(framedPicture(), {cap, cap, cap, cap});
        const auto parts = picture.parts(QRectF(QPointF(0, 0), frame));
        QVERIFY(!parts.isEmpty());
        qreal area = 0;
        for (const auto &part : parts) {
            // A part without width or height must be left out of the list, such as the middle when
            // the corners already fill the frame.
            QVERIFY(part.target.width() > 0 && part.target.height() > 0);
            QVERIFY(QRectF(QPointF(0, 0), frame).contains(part.target));
            // Together with the check that parts stay inside the frame, the sum tests the tiling:
            // a gap alone makes it too small, an overlap alone too large.
            area += part.target.width() * part.target.height();
        }
        QCOMPARE(area, frame.width() * frame.height());
        // Relies on the top left corner coming first in the list.
        QCOMPARE(parts.first().target.size(), corner);
        QVERIFY(picture.parts(QRectF()).isEmpty());
        ImageView tiny;
        tiny.setImage(picture);
        tiny.resize(frame.toSize());
        QVERIFY(!tiny.grab().isNull());
    }

    // Caps are in points: a picture at scale 2 is cut at twice the pixels.
    void capsAreInPoints()
    {
        QPixmap big = framedPicture().scaled(18, 18);
        big.setDevicePixelRatio(2);
        const auto parts = StretchableImage(big, {3, 3, 3, 3}).parts(QRectF(0, 0, 100, 40));
        QCOMPARE(parts.size(), 9);
        // Pieces are cut in picture pixels and targets are in points, so a cap of 3 reads 3 * 2 =
        // 6 pixels but still covers 3 points. The last part is the bottom right corner, at 100 - 3
        // = 97 and 40 - 3 = 37.
        QCOMPARE(parts.first().piece.size(), QSize(6, 6));
        QCOMPARE(parts.first().target, QRectF(0, 0, 3, 3));
        QCOMPARE(parts.last().target, QRectF(97, 37, 3, 3));
    }

    // 400 ms is the length of one round, so four frames get 100 ms each and two rounds end at 800
    // ms. The still picture must come back both when the rounds run out and when the animation is
    // stopped early.
    void frameAnimationSteps()
    {
        FakeClock clock;
        ImageView view;
        const QPixmap still = solid(Qt::black);
        view.setImage(still);
        const QList<QPixmap> frames{solid(Qt::red), solid(Qt::green), solid(Qt::blue), solid(Qt::yellow)};
        view.setAnimationImages(frames);
        view.setAnimationDuration(400);
        view.setAnimationRepeatCount(2);
        view.startAnimating();
        QVERIFY(view.isAnimating());
        QList<int> seen;
        for (int i = 0; i < 5; ++i) {
            seen << view.animationFrameIndex();
            QCOMPARE(view.displayedImage().cacheKey(), frames.at(seen.last()).cacheKey());
            clock.advance(100);
        }
        // The samples were taken at 0, 100, 200, 300 and 400 ms; the last one is already in the
        // second round. The clock now stands at 500 ms.
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 0}));
        clock.advance(299); // 799 ms: the last frame of the second round
        QCOMPARE(view.animationFrameIndex(), 3);
        clock.advance(1);
        QVERIFY(!view.isAnimating());
        QCOMPARE(view.displayedImage().cacheKey(), still.cacheKey());
        // A finished animation must not leave a timer running.
        QCOMPARE(clock.pendingTimers(), 0);

        view.startAnimating(); // starts over at the first frame
        clock.advance(150);
        QCOMPARE(view.animationFrameIndex(), 1);
        view.stopAnimating();
        QVERIFY(!view.isAnimating());
        QCOMPARE(view.displayedImage().cacheKey(), still.cacheKey());
        clock.advance(1000);
        // -1 is the index while no animation runs.
        QCOMPARE(view.animationFrameIndex(), -1);
    }

    // No duration: 1/30 s a frame; no repeat count (or one below 0): forever; no frames: no start.
    void frameAnimationDefaults()
    {
        FakeClock clock;
        ImageView view;
        view.setAnimationDuration(-5);
        view.setAnimationRepeatCount(-1);
        view.startAnimating();
        QVERIFY(!view.isAnimating());
        view.setAnimationImages({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
        // The duration of -5 set above reads back as 0, which selects the default pace.
        QCOMPARE(view.animationDuration(), 0);
        view.startAnimating();
        // Three frames at 1/30 s make a round of 100 ms, and the second frame starts at 33.3 ms.
        // So 33 ms still shows the first frame and 34 ms the second.
        clock.advance(33);
        QCOMPARE(view.animationFrameIndex(), 0);
        clock.advance(1); // 34 ms
        QCOMPARE(view.animationFrameIndex(), 1);
        clock.advance(66); // 100 ms: three frames shown, the first again
        QCOMPARE(view.animationFrameIndex(), 0);
        clock.advance(60000);
        QVERIFY(view.isAnimating());
        // Taking the frames away during a run has to end it.
        view.setAnimationImages({});
        QVERIFY(!view.isAnimating());
    }

    // Checks the angle part-way and at the end of a turn, then what happens when another turn
    // interrupts it. The callbacks are counted so that a replaced turn cannot report itself as
    // finished.
    void rotateFollowsTheCurve()
    {
        FakeClock clock;
        ImageView view;
        view.resize(40, 40);
        const QEasingCurve curve(QEasingCurve::InOutQuad);
        int finished = 0;
        view.rotate(pi / 2, 300, curve, [&] { ++finished; });
        const int tick = ClockAnimation::frameInterval * 9; // 144 ms, the last step before half-way
        clock.advance(tick);
        QCOMPARE(view.rotation(), pi / 2 * curve.valueForProgress(tick / 300.0));
        // At 144 of 300 ms a linear turn would be at 0.48 of the way, which is pi / 4 * 0.96. The
        // curve gives 2 * 0.48 * 0.48 = 0.4608, just below that bound.
        QVERIFY(view.rotation() < pi / 4 * 0.96); // eased, not linear
        clock.advance(300 - tick);
        QCOMPARE(view.rotation(), pi / 2);
        clock.advance(500);
        QCOMPARE(finished, 1);
        // Turning affects the painting and leaves the widget's frame alone.
        QCOMPARE(view.geometry(), QRect(0, 0, 40, 40));

        // A new turn replaces the running one from where it is; the first never finishes.
        view.rotate(pi, 300, QEasingCurve::Linear, [&] { ++finished; });
        clock.advance(ClockAnimation::frameInterval * 6);
        const qreal reached = view.rotation();
        QVERIFY(reached > pi / 2 && reached < pi);
        int second = 0;
        view.rotate(0, 200, QEasingCurve::Linear, [&] { ++second; });
        QCOMPARE(view.rotation(), reached);
        clock.advance(ClockAnimation::frameInterval * 5);
        // The new turn runs from the reached angle down to 0, so after 80 of 200 ms 60 percent of
        // that angle is left.
        QCOMPARE(view.rotation(), reached * (1 - ClockAnimation::frameInterval * 5 / 200.0));
        clock.advance(1000);
        QCOMPARE(view.rotation(), 0.0);
        QCOMPARE(finished, 1);
        QCOMPARE(second, 1);
    }

    // One turn takes 1000 ms and starts from the angle already set. The angle keeps growing past 2
    // * pi instead of wrapping: after 1250 ms it is 0.5 + 2.5 * pi, and stopping leaves it there.
    void spinningAdvancesAndStopsWhereItIs()
    {
        FakeClock clock;
        ImageView view;
        view.setRotation(0.5);
        view.startSpinning(1000);
        QVERIFY(view.isSpinning());
        clock.advance(250);
        QCOMPARE(view.rotation(), 0.5 + pi / 2);
        clock.advance(750);
        QCOMPARE(view.rotation(), 0.5 + 2 * pi);
        clock.advance(250);
        view.stopSpinning();
        QVERIFY(!view.isSpinning());
        QCOMPARE(view.rotation(), 0.5 + 2.5 * pi);
        clock.advance(1000);
        QCOMPARE(view.rotation(), 0.5 + 2.5 * pi);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The anchor point stays where it was in the parent, so the view moves; painting turns the
    // picture about it and reaches beyond the frame, within the parent.
    void paintingTurnsAboutTheAnchor_data()
    {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("blue");
        QTest::addColumn<QPoint>("bare");
        // The picture: red left half, blue right half, 40 x 40 at 20, 20 in an 80 x 80 host.
        QTest::newRow("centre") << QPointF(0.5, 0.5) << QRect(20, 20, 40, 40) << QPoint(55, 40) << QPoint(25, 40)
                                << QPoint(10, 10);
        // The middle of the view lies at 40, 40 in the host. Making the top left corner the anchor
        // puts that corner there, so the frame moves to 40, 40. Half a turn about it then paints
        // the picture over 0 to 40 both ways, with red on the right, and the frame itself stays
        // bare.
        QTest::newRow("top left corner") << QPointF(0, 0) << QRect(40, 40, 40, 40) << QPoint(30, 20)
                                         << QPoint(10, 20) << QPoint(60, 60);
        // The anchor is 20, 40 inside the view, so the frame starts at 40 - 20 = 20 and 40 - 40 =
        // 0. The turned picture covers y 40 to 80, below the frame.
        QTest::newRow("bottom middle") << QPointF(0.5, 1) << QRect(20, 0, 40, 40) << QPoint(55, 60)
                                       << QPoint(25, 60) << QPoint(40, 20);
    }
    void paintingTurnsAboutTheAnchor()
    {
        QFETCH(QPointF, anchor);
        QPixmap halves(40, 40);
        halves.fill(Qt::red);
        // The temporary painter ends with this statement, so the pixmap is no longer being painted
        // on when the view takes it.
        QPainter(&halves).fillRect(20, 0, 20, 40, Qt::blue);
        QWidget host;
        host.resize(80, 80);
        Fenwold::View::setBackgroundColor(&host, Qt::white);
        auto *view = new ImageView(halves, &host);
        // The move comes before the anchor is set, because the expected frames are worked out from
        // a view at 20, 20.
        view->move(20, 20);
        view->setAnchorPoint(anchor.x(), anchor.y());
        QTEST(view->geometry(), "frame");
        QCOMPARE(view->anchorPoint(), anchor);
        view->setRotation(pi);
        QTEST(view->geometry(), "frame");
        const QImage shot = host.grab().toImage();
        QFETCH(QPoint, red);
        QFETCH(QPoint, blue);
        QFETCH(QPoint, bare);
        QCOMPARE(shot.pixelColor(red), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(blue), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(bare), QColor(Qt::white));
    }

    // A tap reports the new value at once and lets the thumb follow over 200 ms, while a selection
    // made by the program moves the thumb immediately and sends no valueChanged.
    void thumbSlidesOnATap()
    {
        FakeClock clock;
        SegmentedControl control({QStringLiteral("日"), QStringLiteral("周"), QStringLiteral("月")});
        control.resize(300, 30);
        control.setIndicatorStyle(SegmentedControl::IndicatorStyle::Thumb);
        control.setThumbAnimationDuration(200);
        control.setSelectedSegmentIndex(0);
        QCOMPARE(control.indicatorRect(), control.segmentRect(0));
        QSignalSpy changed(&control, &SegmentedControl::valueChanged);

        sendClick(&control, control.segmentRect(2).center());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        QCOMPARE(control.selectedSegmentIndex(), 2);
        QCOMPARE(control.indicatorRect(), control.segmentRect(0)); // it has not moved yet
        control.setSelectedSegmentIndex(2); // a page confirming the tap leaves the thumb sliding
        clock.advance(96);
        const QRectF midway = control.indicatorRect();
        QVERIFY(midway.left() > control.segmentRect(0).left() && midway.left() < control.segmentRect(2).left());
        QCOMPARE(midway.width(), control.segmentRect(2).width());
        clock.advance(104);
        QCOMPARE(control.indicatorRect(), control.segmentRect(2));
        QCOMPARE(changed.size(), 1);

        // Unlike the tap, this call puts the thumb in place without any time passing; the later
        // count shows that it sent no signal.
        control.setSelectedSegmentIndex(0);
        QCOMPARE(control.indicatorRect(), control.segmentRect(0));
        clock.advance(500);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!control.grab().isNull());
    }

    void stripeSitsUnderTheSelectedTitle()
    {
        SegmentedControl control({QStringLiteral("全部"), QStringLiteral("未读")});
        control.resize(200, 40);
        control.setIndicatorStyle(SegmentedControl::IndicatorStyle::Stripe);
        control.setIndicatorColor(Qt::red);
        control.setStripeHeight(3);
        // Nothing is selected yet, so there is no stripe to place.
        QVERIFY(control.indicatorRect().isEmpty());
        QSignalSpy changed(&control, &SegmentedControl::valueChanged);
        control.setSelectedSegmentIndex(1);
        // Two segments share 200 points, so the second starts at 100; the stripe fills the lowest
        // 3 of 40 points, from y 37. The pixels checked below at y 38 lie inside that band.
        QCOMPARE(control.indicatorRect(), QRectF(100, 37, 100, 3));
        QCOMPARE(control.grab().toImage().pixelColor(150, 38), QColor(Qt::red));
        QVERIFY(control.grab().toImage().pixelColor(50, 38) != QColor(Qt::red));
        QCOMPARE(changed.size(), 0);
    }

    void applicationStateBroadcasts()
    {
        FakeClock clock;
        AppDelegate app;
        // Sent before anyone listens, so the run starts from the active state and this change is
        // not among the names heard.
        app.applicationStateChanged(Qt::ApplicationActive);
        const QStringList names{NotificationName::application_will_resign_active,
                                NotificationName::application_did_enter_background,
                                NotificationName::application_will_enter_foreground,
                                NotificationName::application_did_become_active};
        QObject listener;
        QStringList heard;
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(&listener, name, [&](const Notification &n) { heard << n.name; });
        auto *screen = new BaseViewController;
        QStringList hooks;
        screen->observeApplicationState([&] { hooks << QStringLiteral("background"); },
                                        [&] { hooks << QStringLiteral("foreground"); });

        for (Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationSuspended, Qt::ApplicationActive})
            app.applicationStateChanged(state);
        // Three state changes must give four notices in exactly this order, so a single change can
        // post more than one.
        QCOMPARE(heard, names);
        QCOMPARE(hooks, (QStringList{QStringLiteral("background"), QStringLiteral("foreground")}));

        // A second call replaces the first pair.
        int replaced = 0;
        // The foreground callback is empty here, and returning to the active state must cope with
        // that.
        screen->observeApplicationState([&] { ++replaced; }, {});
        // Hidden counts as background just as Suspended does, even when no Inactive came before
        // it.
        app.applicationStateChanged(Qt::ApplicationHidden);
        app.applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(replaced, 1);
        QCOMPARE(hooks.size(), 2);

        // Deleting the screen has to end its observation: the counters below stay as they were
        // while the separate listener still hears everything.
        delete screen;
        heard.clear();
        app.applicationStateChanged(Qt::ApplicationSuspended);
        app.applicationStateChanged(Qt::ApplicationActive);
        // The application went from active to suspended without passing through inactive, and
        // still four notices are expected for the round trip.
        QCOMPARE(heard.size(), 4);
        QCOMPARE(replaced, 1);
        QCOMPARE(hooks.size(), 2);
    }
};

VELMOR_TEST_MAIN(TestToolkitAdditions)
#include "tst_toolkit_additions.moc"
