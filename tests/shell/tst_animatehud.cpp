/*
 * Exercises a waiting display laid over a view: a dark square with a cycling picture and a label.
 * The checks cover placement, drawn pixels, picture timing, fading and the calls that find or hide
 * displays. Time-dependent tests advance a FakeClock, and drawing is judged from grabs of the
 * parent view, which include the display. A hidden display leaves the view's list at once, may
 * fade for a while, and is deleted through a deferred event that the tests deliver themselves;
 * guarded pointers show when it is gone.
 */
#include "AnimateHud.h"
#include "FakeClock.h"
#include "ImageView.h"
#include "Label.h"
#include "TestMain.h"

#include <QPointer>

class TestAnimateHud : public QObject
{
    Q_OBJECT

private slots:
    void content()
    {
        QWidget view;
        view.resize(320, 568);
        view.show();
        AnimateHud *hud = AnimateHud::showHUDAddedTo(&view);
        QVERIFY(hud->isVisible());
        QCOMPARE(hud->geometry(), view.rect());
        QCOMPARE(hud->opacity(), 0.6);
        QCOMPARE(hud->labelText(), QStringLiteral("加载中"));
        QVERIFY(hud->labelFont().bold());
        QCOMPARE(hud->labelFont().pixelSize(), 12);
        QCOMPARE(hud->customView()->size(), QSize(60, 40));
        QCOMPARE(hud->customView()->contentMode(), ImageView::ContentMode::Center);
        QVERIFY(!hud->customView()->image().isNull());
        QCOMPARE(AnimateHud::animationImageNames(),
                 (QStringList{"bsk_common_waiting_1", "bsk_common_waiting_2", "bsk_common_waiting_3"}));
        // Picture and label lie inside the square.
        const QRect square = hud->squareRect();
        QVERIFY(square.contains(hud->customView()->geometry()));
        QVERIFY(square.contains(hud->label()->geometry()));
        // The view's size is followed.
        view.resize(300, 400);
        QCOMPARE(hud->geometry(), view.rect());
        // Centred again for the 74 pixel square: (300 - 74) / 2 = 113 and (400 - 74) / 2 = 163.
        QCOMPARE(hud->squareRect().topLeft(), QPoint(113, 163));
    }

    // The content is laid out by the display's first paint, in time to be drawn in its place.
    void firstPaintLaysOutTheContent()
    {
        FakeClock clock;
        QWidget view;
        view.resize(320, 568);
        view.show();
        AnimateHud *hud = AnimateHud::showHUDAddedTo(&view);
        // Finishes the fade first, so that opacity cannot differ between the two grabs below.
        clock.advance(AnimateHud::fadeMsec);
        const QImage first = view.grab().toImage();
        // If the first paint drew the content before laying it out, the second grab would show it
        // elsewhere and differ.
        QCOMPARE(view.grab().toImage(), first);
        // The white label text lies in the label's place, inside the square.
        const QRect label = hud->label()->geometry();
        QVERIFY(hud->squareRect().contains(label));
        // Counts bright pixels; each comparison adds 0 or 1. More than ten rules out a stray pixel
        // without depending on the exact glyph shapes.
        int white = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                white += first.pixelColor(x, y).lightness() > 200;
        QVERIFY(white > 10);
    }

    void squarePlacement_data()
    {
        QTest::addColumn<QSize>("viewSize");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPoint>("topLeft");
        // (320 - 74) / 2 = 123 and (568 - 74) / 2 = 247; the next row takes 70 off the latter.
        QTest::newRow("centred") << QSize(320, 568) << QPointF(0, 0) << QPoint(123, 247);
        QTest::newRow("70 above centre") << QSize(320, 568) << QPointF(0, -70) << QPoint(123, 177);
        // x is (321 - 74) / 2 + 5 = 128.5, giving 129, and y is (569 - 74) / 2 = 247.5, giving
        // 248. The offset is added before rounding.
        QTest::newRow("half points round up") << QSize(321, 569) << QPointF(5, 0) << QPoint(129, 248);
    }

    void squarePlacement()
    {
        QFETCH(QSize, viewSize);
        QFETCH(QPointF, offset);
        QFETCH(QPoint, topLeft);
        FakeClock clock;
        QWidget view;
        view.resize(viewSize);
        view.show();
        AnimateHud *hud = AnimateHud::showHUDAddedTo(&view, offset.x(), offset.y());
        clock.advance(AnimateHud::fadeMsec);
        // The call with offsets gives 1, even for the row with a zero offset, whereas content()
        // reads 0.6 after the call without them.
        QCOMPARE(hud->opacity(), 1.0);
        QCOMPARE(hud->squareRect(), QRect(topLeft, QSize(74, 74)));
        // Drawn: dark inside, the rounded corner left clear, nothing outside.
        const QImage shot = view.grab().toImage();
        // Halfway across the 74 pixels and just below the top edge.
        const QColor inside = shot.pixelColor(hud->squareRect().topLeft() + QPoint(37, 5));
        QVERIFY(inside.lightness() < 100);
        // The pixel at (5, 5) lies well away from the square in all three rows and serves as the
        // background to compare with.
        QCOMPARE(shot.pixelColor(hud->squareRect().topLeft() + QPoint(1, 1)), shot.pixelColor(5, 5));
        QCOMPARE(shot.pixelColor(hud->squareRect().topLeft() + QPoint(-2, 37)), shot.pixelColor(5, 5));
    }

    void picturesCycleEveryHalfSecond()
    {
        FakeClock clock;
        QWidget view;
        view.resize(320, 568);
        view.show();
        AnimateHud *hud = AnimateHud::showHUDAddedTo(&view);
        QList<int> frames;
        QList<qint64> images;
        for (int step = 0; step < 7; ++step) {
            frames.append(hud->currentFrame());
            // Images with the same cache key share their data, so the key identifies a picture
            // without comparing pixels.
            images.append(hud->customView()->image().cacheKey());
            // Integer division gives 166, plus 1 makes 167, just over a third of 500. The readings
            // fall at 0, 167, 334, 501 ms and so on, each slightly past a picture change; with 166
            // they would fall just short.
            clock.advance(500 / 3 + 1);
        }
        QCOMPARE(frames, (QList<int>{0, 1, 2, 0, 1, 2, 0}));
        // The second round shows the very image of the first, not a freshly loaded one.
        QCOMPARE(images.at(0), images.at(3));
        QVERIFY(images.at(0) != images.at(1) && images.at(1) != images.at(2));
    }

    // Shown and hidden with animation: the square fades in, and out, over 0.3 s; a display fading
    // out takes no more clicks.
    void fadesInAndOut()
    {
        FakeClock clock;
        QWidget view;
        view.resize(320, 568);
        view.show();
        // Background lightness minus that of a point in the square: 0 when the square cannot be
        // seen, larger as it gets more opaque.
        const auto squareDarkness = [&view](AnimateHud *hud) {
            const QImage shot = view.grab().toImage();
            return shot.pixelColor(5, 5).lightness()
                - shot.pixelColor(hud->squareRect().topLeft() + QPoint(37, 5)).lightness();
        };
        // Guarded, because the display is deleted during the test and the last check needs to see
        // that.
        QPointer<AnimateHud> hud = AnimateHud::showHUDAddedTo(&view);
        QVERIFY(hud->isVisible());
        // Visible as a widget, yet still fully transparent, as the clock has not moved.
        QCOMPARE(squareDarkness(hud), 0);
        clock.advance(AnimateHud::fadeMsec / 2);
        const int half = squareDarkness(hud);
        QVERIFY2(half > 20, qPrintable(QString::number(half)));
        // The two halves add up to the full fade only while fadeMsec is even.
        clock.advance(AnimateHud::fadeMsec / 2);
        const int whole = squareDarkness(hud);
        QVERIFY2(whole > half + 20, qPrintable(QStringLiteral("%1 %2").arg(half).arg(whole)));
        QCOMPARE(hud->shownOpacity(), 1.0);

        QVERIFY(!hud->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(AnimateHud::hideAllHUDsForView(&view, true), 1);
        // The list drops the display as soon as hiding starts, though it stays on screen until the
        // fade ends.
        QVERIFY(AnimateHud::allHUDsForView(&view).isEmpty());
        QVERIFY(hud->isVisible());
        QVERIFY(hud->testAttribute(Qt::WA_TransparentForMouseEvents));
        clock.advance(AnimateHud::fadeMsec / 2);
        const int fading = squareDarkness(hud);
        QVERIFY2(fading > 20 && fading < whole - 20, qPrintable(QString::number(fading)));
        clock.advance(AnimateHud::fadeMsec / 2);
        QVERIFY(!hud->isVisible());
        // A deferred delete waits for an event loop, which does not run here, so it is delivered
        // by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hud.isNull());
    }

    void hidingCountsDisplays()
    {
        FakeClock clock;
        QWidget view;
        view.resize(320, 568);
        view.show();
        // With no display present the lookup gives null, the count is 0 and hiding one reports
        // false.
        QVERIFY(!AnimateHud::HUDForView(&view));
        QCOMPARE(AnimateHud::hideAllHUDsForView(&view, true), 0);
        QVERIFY(!AnimateHud::hideHUDForView(&view, true));

        QPointer<AnimateHud> first = AnimateHud::showHUDAddedTo(&view);
        QPointer<AnimateHud> second = AnimateHud::showHUDAddedTo(&view, 0, -70);
        // Listed in the order they were added; the lookup of a single display returns the last.
        QCOMPARE(AnimateHud::allHUDsForView(&view), (QList<AnimateHud *>{first, second}));
        QCOMPARE(AnimateHud::HUDForView(&view), second.data());

        QCOMPARE(AnimateHud::hideAllHUDsForView(&view, true), 2);
        QVERIFY(AnimateHud::allHUDsForView(&view).isEmpty());
        clock.advance(AnimateHud::fadeMsec);
        // Has to come before the deferred deletes are delivered, as both pointers are still
        // followed here.
        QVERIFY(!first->isVisible() && !second->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull() && second.isNull());

        // Hiding the display of a view takes the topmost one only.
        QPointer<AnimateHud> lower = AnimateHud::showHUDAddedTo(&view);
        QPointer<AnimateHud> upper = AnimateHud::showHUDAddedTo(&view);
        QVERIFY(AnimateHud::hideHUDForView(&view, false));
        // Holds without advancing the clock.
        QCOMPARE(AnimateHud::allHUDsForView(&view), QList<AnimateHud *>{lower});
        QCOMPARE(AnimateHud::hideAllHUDsForView(&view, false), 1);
    }
};

VELMOR_TEST_MAIN(TestAnimateHud)
#include "tst_animatehud.moc"
