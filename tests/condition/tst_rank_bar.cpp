/*
 * Checks a striped progress bar by stepping a fake clock and inspecting the bar's state or its
 * rendered pixels. A new progress value is not reached at once: the bar glides there by about 0.01
 * every 8 ms of clock time, so tests advance the clock before they render or measure the fill, and
 * 800 ms covers a glide of 1.0. Where a test uses a clock it is declared before the bar, so the
 * bar is destroyed first.
 */
#include "FakeClock.h"
#include "LDProgressView.h"
#include "TestMain.h"

#include <QImage>

using namespace Qt::StringLiterals;

namespace {

QImage render(LDProgressView &bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Draws without the window background, so pixels the bar leaves alone stay transparent; the
    // clipping check at the end of drawing() relies on that.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Distinct colours along the middle row of the fill area.
QSet<QRgb> rowColours(const QImage &image, int fromX, int toX)
{
    QSet<QRgb> colours;
    const int y = image.height() / 2;
    for (int x = fromX; x < toX; ++x)
        colours.insert(image.pixel(x, y));
    return colours;
}

} // namespace

class TestRankBar : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        LDProgressView bar(QRect(0, 0, 200, 20));
        QCOMPARE(bar.progress(), 0.f);
        QCOMPARE(bar.color(), QColor::fromRgbF(0.07f, 0.56f, 1.0f, 1.0f));
        QVERIFY(!bar.flat());
        // animate() is true from the start, yet the stripes stand still until setAnimate() is
        // called.
        QVERIFY(bar.animate());
        QVERIFY(!bar.isPatternMoving());
        QVERIFY(bar.showText());
        QCOMPARE(bar.borderRadius(), 10.0);
        QVERIFY(bar.drawText());
        QCOMPARE(bar.type(), 0);
        QCOMPARE(bar.title(), 0);
        // The width is capped at 50, and choosing type 1 replaces it with 15.
        bar.setStripeWidth(99);
        QCOMPARE(bar.stripeWidth(), 50.f);
        bar.setType(1);
        QCOMPARE(bar.stripeWidth(), 15.f);
    }

    void glideReachesTargetExactly()
    {
        FakeClock clock;
        LDProgressView bar(QRect(0, 0, 200, 20));
        bar.setProgress(0.5f);
        int ticks = 0;
        while (bar.isGliding() && ticks < 100) {
            clock.advance(8);
            ++ticks;
        }
        // 0.5 at 0.01 a tick is 50 ticks; one either way allows for float rounding.
        QVERIFY2(ticks >= 49 && ticks <= 51, qPrintable(QString::number(ticks)));
        QCOMPARE(bar.progress(), 0.5f);
        QCOMPARE(clock.pendingTimers(), 0);

        // A new target mid-way continues from the value drawn at that moment.
        bar.setProgress(0.0f);
        clock.advance(8 * 10);
        QVERIFY(qAbs(bar.progress() - 0.4f) < 0.001f);
        bar.setProgress(0.45f);
        // The change of target in mid-glide must not leave two timers running.
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(8 * 10);
        QCOMPARE(bar.progress(), 0.45f);
    }

    void drawing()
    {
        FakeClock clock;
        LDProgressView bar(QRect(0, 0, 200, 20));
        bar.setFlat(true);
        bar.setColor(Qt::red);
        bar.setShowText(false);

        // Nothing but the grey track at 0 and below.
        for (float value : {0.f, -0.3f}) {
            bar.setProgress(value);
            clock.advance(8 * 100);
            const QImage image = render(bar);
            // The columns stop 10 short of both ends, where the corners are rounded.
            QCOMPARE(rowColours(image, 10, 190), QSet<QRgb>({qRgb(211, 211, 211)}));
        }

        // Stripes over a partial fill; none at exactly 1.
        bar.setProgress(0.5f);
        clock.advance(8 * 100);
        // At 0.5 the fill ends near x = 100, so columns 10 to 89 lie inside it and x = 150 lies on
        // the bare track.
        QVERIFY(rowColours(render(bar), 10, 90).size() > 1);
        QCOMPARE(render(bar).pixel(150, 10), qRgb(211, 211, 211));
        bar.setProgress(1.f);
        clock.advance(8 * 100);
        QCOMPARE(rowColours(render(bar), 10, 190), QSet<QRgb>({qRgb(255, 0, 0)}));
        // The text is drawn in white over the full fill.
        bar.setShowText(true);
        // Red above 240 rules out the grey track at 211, green above 200 rules out the pure red
        // fill.
        const auto whitish = [](const QImage &image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qRed(image.pixel(x, y)) > 240 && qGreen(image.pixel(x, y)) > 200)
                        return true;
            return false;
        };
        QVERIFY(whitish(render(bar)));
        bar.setShowText(false);
        QVERIFY(!whitish(render(bar)));

        // Bands: the cached image is dropped by a new colour and rebuilt in it.
        bar.setType(1);
        bar.setProgress(0.5f);
        clock.advance(8 * 100);
        // The band image is built while painting, so a render has to come before a check that it
        // exists.
        render(bar);
        QVERIFY(!bar.gradientProgress().isNull());
        QCOMPARE(bar.stripeSize(), QSizeF(15, 19));
        bar.setColor(Qt::blue);
        QVERIFY(bar.gradientProgress().isNull());
        const QImage blue = render(bar);
        QVERIFY(!bar.gradientProgress().isNull());
        QVERIFY(qBlue(blue.pixel(50, 10)) > 100 && qRed(blue.pixel(50, 10)) < 50);

        // A target above 1 stays clipped to the track.
        bar.setType(2);
        bar.setProgress(1.3f);
        clock.advance(8 * 100);
        QCOMPARE(bar.progress(), 1.3f);
        // The top right corner pixel lies outside the rounded end; it would be coloured if the
        // long fill were not clipped.
        QCOMPARE(qAlpha(render(bar).pixel(199, 0)), 0);
    }

    void text_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("title");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("model") << 300 << 0 << 0.853f << u"击败全国同车型85%的车辆"_s;
        QTest::newRow("displacement") << 300 << 1 << 0.5f << u"击败全国同排量50%的车辆"_s;
        QTest::newRow("other title") << 300 << 2 << 0.5f << QString();
        // The fill is width times value less 1: 40.5 - 1 = 39.5 is too narrow for text, while 42 -
        // 1 = 41 in the next row is wide enough.
        QTest::newRow("fill 40 wide") << 100 << 0 << 0.405f << QString();
        QTest::newRow("fill just over 40") << 100 << 0 << 0.42f << u"击败全国同车型42%的车辆"_s;
    }
    void text()
    {
        QFETCH(int, width);
        QFETCH(int, title);
        QFETCH(float, value);
        QFETCH(QString, text);
        FakeClock clock;
        LDProgressView bar(QRect(0, 0, width, 20));
        bar.setTitle(title);
        bar.setProgress(value);
        clock.advance(8 * 100);
        const QRectF fill = bar.fillRect(bar.rect());
        QCOMPARE(bar.textForFill(fill.width()), text);
        bar.setDrawText(false);
        QCOMPARE(bar.textForFill(fill.width()), QString());
        bar.setDrawText(true);
        bar.setShowText(false);
        QCOMPARE(bar.textForFill(fill.width()), QString());
    }

    // A normal fill is drawn half a point in on every side, so 50 by 20 becomes 49 by 19. A fill
    // of 2 is widened instead, by half a point to the left and right, to 3 starting at -0.5.
    void fillInsetRule()
    {
        FakeClock clock;
        LDProgressView bar(QRect(0, 0, 100, 20));
        bar.setProgress(0.5f);
        clock.advance(8 * 100);
        QCOMPARE(bar.fillRect(bar.rect()), QRectF(0.5, 0.5, 49, 19));
        bar.setProgress(0.02f);
        clock.advance(8 * 100);
        const QRectF narrow = bar.fillRect(bar.rect());
        QCOMPARE(narrow.x(), -0.5);
        QVERIFY(qAbs(narrow.width() - 3) < 1e-4);
    }

    void gradientColours()
    {
        // Brightness is multiplied by 1.3 or 0.75 and capped at 1: 0.5 gives 0.65, 0.8 gives 0.6,
        // and 0.9 would give 1.17.
        const QColor lighter = LDProgressView::lighterColor(QColor::fromHsvF(0.5, 0.5, 0.5));
        QVERIFY(qAbs(lighter.valueF() - 0.65) < 0.01);
        QVERIFY(qAbs(LDProgressView::darkerColor(QColor::fromHsvF(0.5, 0.5, 0.8)).valueF() - 0.6) < 0.01);
        QCOMPARE(LDProgressView::lighterColor(QColor::fromHsvF(0.5, 0.5, 0.9)).valueF(), 1.0f);
        // White and black do not follow those factors: white comes out at 0.99 and black at 0.01.
        QVERIFY(qAbs(LDProgressView::lighterColor(Qt::white).redF() - 0.99) < 0.005);
        QVERIFY(qAbs(LDProgressView::darkerColor(Qt::black).greenF() - 0.01) < 0.005);
    }

    void patternMotion()
    {
        FakeClock clock;
        LDProgressView bar(QRect(0, 0, 200, 20));
        bar.setAnimate(true);
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(20);
        // The offset climbs by 1 every 20 ms and jumps from 0 back to -50; the first tick gives
        // that same -50.
        QCOMPARE(bar.offset(), -50.f);
        clock.advance(20 * 3);
        QCOMPARE(bar.offset(), -47.f);
        bar.setAnimate(false);
        QVERIFY(!bar.isPatternMoving());
        clock.advance(200);
        // Stopping freezes the offset, and a restart goes on from there.
        QCOMPARE(bar.offset(), -47.f);
        bar.setAnimate(true);
        // A second call while moving must not add a timer, or the offset would advance two steps
        // in 20 ms.
        bar.setAnimate(true);
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(20);
        QCOMPARE(bar.offset(), -46.f);
        clock.advance(20 * 46);
        QCOMPARE(bar.offset(), 0.f);
        clock.advance(20);
        QCOMPARE(bar.offset(), -50.f);
    }
};

VELMOR_TEST_MAIN(TestRankBar)
#include "tst_rank_bar.moc"
