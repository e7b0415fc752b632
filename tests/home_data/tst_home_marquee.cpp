/*
 * Checks the scrolling notice strip on a fake clock: pass length, label position and restart. The
 * fixture builds the widgets, a test fills the label and calls run, and advancing the clock then
 * replaces waiting. Text has to be set before run, since an empty label makes the marquee ask for
 * text and stay still.
 */
#include "FakeClock.h"
#include "NoticeMarquee.h"
#include "TestMain.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

// A 320-wide screen whose notice strip has a 60-wide left part over the label.
struct Strip
{
    // Built in this order and destroyed in reverse: the children need the screen as parent, and
    // the marquee takes pointers to them, so it comes last and goes first.
    QWidget screen;
    QWidget *strip = new QWidget(&screen);
    QLabel *label = new QLabel(strip);
    QWidget *leftPart = new QWidget(strip);
    NoticeMarquee marquee{label, strip, leftPart, &screen};

    Strip()
    {
        screen.resize(320, 480);
        strip->setGeometry(0, 100, 320, 30);
        label->setGeometry(0, 0, 10, 30);
        leftPart->setGeometry(0, 0, 60, 30);
    }
};

class TestHomeMarquee : public QObject
{
    Q_OBJECT
private slots:
    void slidesUnderTheLeftPartAndStartsOver()
    {
        FakeClock clock;
        Strip s;
        s.label->setText(QString(20, u'通'));
        s.marquee.run(u"2"_s);
        // 20 characters: 180 <= 260 free, so 260 / 18 gives 14 s.
        QCOMPARE(s.marquee.durationSeconds(), 14);
        const int width = QFontMetrics(s.label->font()).horizontalAdvance(s.label->text());
        QCOMPARE(s.label->width(), width);
        QCOMPARE(s.label->x(), 320);
        // Left edge of the label when its right edge touches the 60-wide left part. The motion is
        // even, so 7 of 14 s in, x is midway between 320 and this, within a pixel of rounding.
        const int end = 60 - width;
        clock.advance(7000);
        QVERIFY(qAbs(s.label->x() - (320 + end) / 2) <= 1);
        clock.advance(7000);
        // The pass ended at the left part and the next one began at the right edge.
        QCOMPARE(s.label->x(), 320);
        QVERIFY(s.marquee.isRunning());
        clock.advance(14000);
        QCOMPARE(s.label->x(), 320);
    }

    void frequencyAndShortTexts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<int>("seconds");
        // 40 characters at frequency 2 take 40 / 2 = 20 s; zero and a non-number give 40 s, as
        // dividing by 1 would.
        QTest::newRow("long text") << 40 << u"2"_s << 20;
        QTest::newRow("frequency 0") << 40 << u"0"_s << 40;
        QTest::newRow("frequency not a number") << 40 << u"x"_s << 40;
        // Fewer characters than the frequency: a zero-second pass would restart without end.
        QTest::newRow("shorter than the frequency") << 30 << u"50"_s << 1;
    }
    void frequencyAndShortTexts()
    {
        QFETCH(int, length);
        QFETCH(QString, frequency);
        QFETCH(int, seconds);
        FakeClock clock;
        Strip s;
        s.label->setText(QString(length, u'告'));
        s.marquee.run(frequency);
        QCOMPARE(s.marquee.durationSeconds(), seconds);
        // Three full passes and 5 ms more, 3005 ms for the one-second row, so the marquee has to
        // survive several restarts.
        clock.advance(seconds * 1000 * 3 + 5);
        QVERIFY(s.marquee.isRunning());
    }

    void anEmptyTextAsksForOne()
    {
        FakeClock clock;
        Strip s;
        QSignalSpy needed(&s.marquee, &NoticeMarquee::textNeeded);
        s.marquee.run(u"2"_s);
        QCOMPARE(needed.size(), 1);
        QVERIFY(!s.marquee.isRunning());
    }
};

VELMOR_TEST_MAIN(TestHomeMarquee)
#include "tst_home_marquee.moc"
