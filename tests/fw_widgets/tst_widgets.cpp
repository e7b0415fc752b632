/*
 * Exercises button groups, star rows, tips, a check box and a text view by building them directly,
 * driving them through setters, clicks or a manual clock, and reading back geometry, selection and
 * callbacks. Table-driven slots take their rows from the matching _data slot, so expected frames
 * and easing values sit apart from the checking code. Timed behaviour is stepped with FakeClock
 * instead of being waited for, which lets a test look at the exact millisecond before and after a
 * change. Device overrides go into the shared AppSettings instance and are dropped after every
 * test.
 */
#include "AppSettings.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "FakeClock.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZButtonGroup.h"
#include "KZCheckButton.h"
#include "KZPlaceHolderTextView.h"
#include "KZStarView.h"
#include "KZTipView.h"
#include "Label.h"
#include "TestMain.h"

#include <QFontMetricsF>

namespace {

// Writes both delegate callbacks into one list, so a test can check which callback fired, for
// which index and in what order. In the tests below a radio group reports "checked" and a check
// group reports "changed".
class GroupListener : public KZButtonGroupDelegate
{
public:
    QStringList calls;
    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *, int index) override { calls << QStringLiteral("checked %1").arg(index); }
    void buttonGroupButtonCheckChangedAtIndex(KZButtonGroup *, int index) override
    {
        calls << QStringLiteral("changed %1").arg(index);
    }
};

// Numbering starts at 0, so a title's number equals the index of its button.
QStringList titles(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("选项%1").arg(i);
    return list;
}

// The tolerance is absolute because expected frames are typed with four decimals (86.6667 for 260
// / 3) and because many coordinates are 0, where a relative comparison such as qFuzzyCompare does
// not work.
bool fuzzyRect(const QRectF &a, const QRectF &b)
{
    return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01 && qAbs(a.width() - b.width()) < 0.01
           && qAbs(a.height() - b.height()) < 0.01;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when one fails, so an
    // override of the device size cannot leak into the next test through the singleton.
    void cleanup() { AppSettings::instance().clearOverrides(); }

    // ---- button group ----

    void groupLayout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("span");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("frame");

        // With no span the row is simply divided: 300 / 3 gives 100 per button at full height.
        QTest::newRow("row, no span, 0") << 0 << 0 << 0.0 << QSize(300, 40) << 3 << 0 << QRectF(0, 0, 100, 40);
        QTest::newRow("row, no span, 2") << 0 << 0 << 0.0 << QSize(300, 40) << 3 << 2 << QRectF(200, 0, 100, 40);
        // The span is kept at both outer edges as well as between buttons, so three buttons use
        // four spans: (300 - 4 * 10) / 3 = 86.6667 wide. Button 1 then starts at 10 + 86.6667 + 10
        // = 106.6667, and the height loses two spans, 40 - 20 = 20.
        QTest::newRow("row, span 10, 0") << 0 << 0 << 10.0 << QSize(300, 40) << 3 << 0 << QRectF(10, 10, 86.6667, 20);
        QTest::newRow("row, span 10, 1") << 0 << 0 << 10.0 << QSize(300, 40) << 3 << 1 << QRectF(106.6667, 10, 86.6667, 20);
        QTest::newRow("row, span 10, 2") << 0 << 0 << 10.0 << QSize(300, 40) << 3 << 2 << QRectF(203.3333, 10, 86.6667, 20);
        // The same sum runs downwards in a column: (95 - 4 * 5) / 3 = 25 high, and button 2 starts
        // at 5 + 2 * (25 + 5) = 65.
        QTest::newRow("column, span 5") << 1 << 0 << 5.0 << QSize(100, 95) << 3 << 2 << QRectF(5, 65, 90, 25);
        // Five buttons in 2 columns need 3 rows, the last one part filled. Cells are (300 - 3 *
        // 10) / 2 = 135 wide and (130 - 4 * 10) / 3 = 30 high. Index 3 is row 1, column 1, so x =
        // 10 + 145 = 155 and y = 10 + 40 = 50.
        QTest::newRow("grid 5 in 2 columns, 3") << 2 << 2 << 10.0 << QSize(300, 130) << 5 << 3 << QRectF(155, 50, 135, 30);
        QTest::newRow("grid 5 in 2 columns, 4") << 2 << 2 << 10.0 << QSize(300, 130) << 5 << 4 << QRectF(10, 90, 135, 30);
        // A column count of 0 must not be used as a divisor; the expected frame is that of a
        // single column, y = 5 + 30 = 35.
        QTest::newRow("grid without columns is a column") << 2 << 0 << 5.0 << QSize(100, 95) << 3 << 1 << QRectF(5, 35, 90, 25);
    }

    void groupLayout()
    {
        QFETCH(int, orientation);
        QFETCH(int, columns);
        QFETCH(double, span);
        QFETCH(QSize, size);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QRectF, frame);

        std::unique_ptr<KZButtonGroup> group(KZButtonGroup::createRadioGroup(QRect(QPoint(), size), titles(count)));
        group->setOrientation(orientation);
        group->setColumn(columns);
        group->setSpan(float(span));
        const QList<Button *> buttons = group->getAllButtons();
        QCOMPARE(buttons.size(), count);
        // buttonFrame() gives the fractional frame, which is compared before any rounding to whole
        // pixels.
        const QRectF got = KZButtonGroup::buttonFrame(buttons.at(index));
        QVERIFY2(fuzzyRect(got, frame), qPrintable(QStringLiteral("got %1,%2 %3x%4").arg(got.x()).arg(got.y())
                                                       .arg(got.width()).arg(got.height())));
        // A widget's geometry holds integers, so x may be off by half a pixel, and the width by up
        // to one since both edges can round.
        const QRect placed = buttons.at(index)->geometry();
        QVERIFY(qAbs(placed.x() - frame.x()) <= 0.5 && qAbs(placed.width() - frame.width()) <= 1);
        // The tag carries the button's index as an offset from tagBase, so the order of
        // getAllButtons() and the tags must stay in step.
        QCOMPARE(buttons.at(index)->tag(), KZButtonGroup::tagBase + index);

        // A new frame lays the buttons out again.
        group->setFrame(QRect(QPoint(), size * 2));
        // The span stays fixed while the size doubles, so buttons must grow: in the row with span
        // 10 the width goes from 86.67 to (600 - 40) / 3 = 186.67.
        QVERIFY(KZButtonGroup::buttonFrame(buttons.at(index)).width() > frame.width());
    }

    void groupFirstFramesAndOtherOrientations()
    {
        // Before any layout: a row splits the frame without gaps; an unknown orientation keeps frames.
        KZButtonGroup row(QRect(0, 0, 300, 40));
        // The orientation is set before initializes() creates the buttons, so the first frames
        // already follow the row.
        row.setOrientation(0);
        row.initializes(false, titles(3), Qt::black);
        QVERIFY(fuzzyRect(KZButtonGroup::buttonFrame(row.getAllButtons().at(1)), QRectF(100, 0, 100, 40)));
        row.setOrientation(7);
        row.setSpan(10);
        // Had the span of 10 been applied as a row, button 1 would have moved to x = 106.67.
        // Orientation 7 matches no layout, so the old frame stays.
        QVERIFY(fuzzyRect(KZButtonGroup::buttonFrame(row.getAllButtons().at(1)), QRectF(100, 0, 100, 40)));
        row.setButtonFrame(QRectF(1, 2, 3, 4));
        QCOMPARE(KZButtonGroup::buttonFrame(row.getAllButtons().at(2)), QRectF(1, 2, 3, 4));
    }

    void radioGroupTouches()
    {
        std::unique_ptr<KZButtonGroup> group(KZButtonGroup::createRadioGroup(QRect(0, 0, 300, 40), titles(3)));
        GroupListener listener;
        group->setDelegate(&listener);
        const QList<Button *> b = group->getAllButtons();
        QVERIFY(!b.at(0)->imageForState(Button::Normal).isNull());
        QVERIFY(!b.at(0)->imageForState(Button::Selected).isNull());
        QCOMPARE(group->selectedIndex(), -1);

        group->setSelectedIndex(2);
        QVERIFY(b.at(2)->isSelected());
        // Selecting from code is silent; the delegate hears about taps that change the selection.
        // Tapping the button that is already selected changes nothing and is silent too.
        QVERIFY(listener.calls.isEmpty());
        b.at(2)->click();
        QVERIFY(listener.calls.isEmpty());
        b.at(0)->click();
        QCOMPARE(listener.calls, QStringList{"checked 0"});
        QVERIFY(b.at(0)->isSelected());
        // Tapping another button moves the selection: the old button is switched off, yet a single
        // call arrives, for the new index.
        QVERIFY(!b.at(2)->isSelected());
        QCOMPARE(group->selectedIndex(), 0);

        group->setSelectedIndex(3); // out of range
        group->setSelectedIndex(-1);
        // An index outside 0 to 2 is ignored and does not clear the current choice; clearing goes
        // through unSelectedIndex() with the index that is on.
        QCOMPARE(group->selectedIndex(), 0);
        group->unSelectedIndex(1); // off already
        QCOMPARE(group->selectedIndex(), 0);
        group->unSelectedIndex(0);
        QCOMPARE(group->selectedIndex(), -1);
        QVERIFY(!b.at(0)->isSelected());
        // Still the one call from the tap on button 0, so neither the ignored indexes nor the
        // unselecting reached the delegate.
        QCOMPARE(listener.calls.size(), 1);
    }

    void checkGroupTouches()
    {
        std::unique_ptr<KZButtonGroup> group(KZButtonGroup::createCheckGroup(QRect(0, 0, 300, 40), titles(5)));
        GroupListener listener;
        group->setDelegate(&listener);
        const QList<Button *> b = group->getAllButtons();
        b.at(1)->click();
        b.at(3)->click();
        b.at(1)->click();
        // Each tap toggles one button and is reported, switching off included, so index 1 appears
        // twice and ends unchecked while 3 stays on.
        QCOMPARE(listener.calls, (QStringList{"changed 1", "changed 3", "changed 1"}));
        QVERIFY(!b.at(1)->isSelected());
        QVERIFY(b.at(3)->isSelected());
        group->setSelectedIndex(4);
        QVERIFY(b.at(4)->isSelected());
        group->setSelectedIndex(5);
        // Unlike the radio group above, which keeps reporting its choice after a bad index, a
        // check group answers -1 here, even though buttons 3 and 4 had just been checked.
        QCOMPARE(group->selectedIndex(), -1);
        QCOMPARE(listener.calls.size(), 3);
    }

    void emptyGroup()
    {
        KZButtonGroup group(QRect(0, 0, 100, 100));
        // With no titles there is no button to share the frame or to select, so relayout and
        // selection have to cope with a count of zero.
        group.initializes(false, {}, Qt::black);
        group.resetView();
        group.setSelectedIndex(0);
        QVERIFY(group.getAllButtons().isEmpty());
        QCOMPARE(group.selectedIndex(), -1);
    }

    void imageDirectionInsets()
    {
        Button button;
        button.resize(200, 40);
        button.setImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::red, QSizeF(16, 16))));
        // The insets depend on both image and title, so without a title the call must leave them
        // at zero.
        Fenwold::Button::setImageDirectionWithSpan(&button, 1, 10); // no title yet
        QCOMPARE(button.imageEdgeInsets(), Button::EdgeInsets());
        button.setTitle(QStringLiteral("标题"));
        // 5 is not a known direction, so the insets stay untouched even though image and title are
        // now both set.
        Fenwold::Button::setImageDirectionWithSpan(&button, 5, 10);
        QCOMPARE(button.imageEdgeInsets(), Button::EdgeInsets());
        Fenwold::Button::setImageDirectionWithSpan(&button, 1, 10);
        // The span is split in half: 5 to the right of the image and 5 to the left of the title,
        // 10 between them.
        QCOMPARE(button.imageEdgeInsets(), (Button::EdgeInsets{0, 0, 0, 5}));
        QCOMPARE(button.titleEdgeInsets(), (Button::EdgeInsets{0, 5, 0, 0}));
        const QSizeF t = button.titleSize();
        Fenwold::Button::setImageDirectionWithSpan(&button, 0, 4);
        // Stacking works by cancelling the side-by-side places. The image is raised by the title's
        // height plus half the span (4 / 2 = 2) and shifted by the title's width; the title drops
        // by 16 + 2 and moves back by the image's width of 16.
        QCOMPARE(button.imageEdgeInsets(), (Button::EdgeInsets{0, 0, t.height() + 2, -t.width()}));
        QCOMPARE(button.titleEdgeInsets(), (Button::EdgeInsets{16 + 2, -16, 0, 0}));
        // Image above the title: the image is drawn higher than the title.
        QVERIFY(button.imageRect().center().y() < button.titleRect().center().y());
    }

    // ---- small widgets ----

    void starGeometryAndLighting()
    {
        KZStarView stars(20.7, 5);
        // The star size is cut to whole pixels, 20.7 to 20, and neighbours are 4 apart: 5 * 20 + 4
        // * 4 = 116. Stars therefore start every 24 pixels.
        QCOMPARE(stars.size(), QSize(116, 20));
        QCOMPARE(stars.findChildren<QWidget *>().size(), 5);
        const int xs[] = {0, 24, 48, 72, 96};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(stars.stars().at(i)->geometry(), QRect(xs[i], 0, 20, 20));
        QVERIFY(!stars.stars().at(0)->image().isNull());

        // 7 is more than the row holds, so it is limited to 5; without animation the stars are lit
        // at once.
        stars.handleStarAnimated(7, false);
        QCOMPARE(stars.lightStarCount(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(stars.isStarLit(i));

        // A count of 0 is raised to 1, so the row never has an empty size.
        KZStarView one(10, 0);
        QCOMPARE(one.starCount(), 1);
        QCOMPARE(one.size(), QSize(10, 10));
    }

    void starsLightOneByOne()
    {
        // Declared before the host, so the clock is destroyed after the host and its star row.
        FakeClock clock;
        QWidget host;
        host.resize(320, 100);
        auto &stars = *new KZStarView(20, 5, &host);
        stars.move(20, 40);
        host.show();
        stars.handleStarAnimated(3, true);
        QVERIFY(stars.lightTimer());
        auto lit = [&] {
            int n = 0;
            for (int i = 0; i < 5; ++i)
                n += stars.isStarLit(i) ? 1 : 0;
            return n;
        };
        // Nothing lights when the animation starts; the first star waits for the first 500 ms
        // tick.
        QCOMPARE(lit(), 0);
        clock.advance(500);
        QCOMPARE(lit(), 1);
        clock.advance(250); // the star grows meanwhile, unclipped by its row, then snaps back
        // At 750 ms the first star is shown by a separate, larger image while the real one is
        // hidden. Its centre is compared in host coordinates, the row's position (20, 40) plus the
        // star's (0, 0), and its visible region must equal its full size, which fails if the 20
        // pixel high row clips it.
        ImageView *growing = stars.growingStar();
        QVERIFY(growing);
        QVERIFY(growing->width() > 20);
        QCOMPARE(growing->visibleRegion().boundingRect().size(), growing->size());
        QCOMPARE(growing->geometry().center(), QRect(20, 40, 20, 20).center());
        QVERIFY(stars.stars().at(0)->isHidden());
        clock.advance(250);
        QCOMPARE(lit(), 2);
        QVERIFY(stars.stars().at(0)->isVisible());
        QCOMPARE(stars.stars().at(0)->geometry(), QRect(0, 0, 20, 20));
        clock.advance(500);
        QCOMPARE(lit(), 3);
        clock.advance(500);
        // Stars light at 500, 1000 and 1500 ms; by 2000 ms the timer has gone, and further time
        // must not light a fourth.
        QVERIFY(!stars.lightTimer());
        clock.advance(2000);
        QCOMPARE(lit(), 3);
        QCOMPARE(stars.currentLightStarIndex(), 3);

        stars.handleStarAnimated(0, true); // nothing to light: no timer, all dark
        QVERIFY(!stars.lightTimer());
        QCOMPARE(lit(), 0);
    }

    void bounceEaseOut_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected"); // b = 10, c = 20, d = 2
        QTest::newRow("start") << 0.0 << 10.0;
        QTest::newRow("end") << 2.0 << 30.0;
        // The curve has four pieces with joins at p = 1 / 2.75, 2 / 2.75 and 2.5 / 2.75 (about
        // 0.364, 0.727 and 0.909), where p = t / d. The four inner rows fall in one piece each.
        // For t = 0.4, p = 0.2 and 7.5625 * 0.04 = 0.3025, so the result is 16.05.
        QTest::newRow("p 0.2") << 0.4 << 10 + 20 * 0.3025;
        QTest::newRow("p 0.5") << 1.0 << 10 + 20 * 0.765625;
        QTest::newRow("p 0.8") << 1.6 << 10 + 20 * (7.5625 * (0.8 - 2.25 / 2.75) * (0.8 - 2.25 / 2.75) + 0.9375);
        QTest::newRow("p 0.95") << 1.9 << 10 + 20 * (7.5625 * (0.95 - 2.625 / 2.75) * (0.95 - 2.625 / 2.75) + 0.984375);
    }

    void bounceEaseOut()
    {
        QFETCH(double, t);
        QFETCH(double, expected);
        QVERIFY(qAbs(Fenwold::Animation::bounceEaseOut(t, 10, 20, 2) - expected) < 1e-9);
    }

    void tipViewSizeAndLife()
    {
        FakeClock clock;
        QWidget host;
        host.resize(320, 568);
        QFont font;
        font.setPixelSize(14);
        QString text = QStringLiteral("提示");
        // Growing the text until it measures at least 500 pixels makes it wider than the 320 pixel
        // host whatever font is installed, so the tip's width has to be limited.
        while (QFontMetricsF(font).horizontalAdvance(text) < 500)
            text += QStringLiteral("很长的提示文字");
        QPointer<KZTipView> tip = KZTipView::showTipViewWithTextInSuperViewCenter(text, &host, QPointF(160, 200));
        QVERIFY(tip);
        QCOMPARE(tip->parentWidget(), &host);
        QCOMPARE(tip->width(), 320);
        QCOMPARE(tip->geometry().center().x(), 159); // QRect's centre rounds down
        QCOMPARE(tip->label()->geometry(), tip->rect().adjusted(10, 10, -10, -10));
        QVERIFY(!tip->background().isNull());

        // The tip stays opaque for 3000 ms and then fades over 300: at 2999 it is still full, at
        // 3150 partly faded, at 3300 finished.
        clock.advance(2999);
        QCOMPARE(tip->alpha(), 1.0);
        clock.advance(151);
        QVERIFY(tip && tip->alpha() < 1.0 && tip->alpha() > 0.0);
        clock.advance(150);
        // Deferred deletion waits for an event loop, which this test does not run, so the delete
        // events are delivered by hand. The QPointer then turns null by itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tip);
    }

    void tipViewDefaultCentre_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("height");
        QTest::addColumn<QPointF>("centre");
        // Height times scale decides: 568 * 2 = 1136 pixels puts the centre at 568 / 2 = 284. The
        // other two rows, with 568 and 960 pixels, use 240.
        QTest::newRow("640 x 1136") << 2.0 << 568 << QPointF(160, 284);
        QTest::newRow("scale 1") << 1.0 << 568 << QPointF(160, 240);
        QTest::newRow("640 x 960") << 2.0 << 480 << QPointF(160, 240);
    }

    void tipViewDefaultCentre()
    {
        QFETCH(double, scale);
        QFETCH(int, height);
        QFETCH(QPointF, centre);
        AppSettings::instance().setOverride("device/scale", scale);
        AppSettings::instance().setOverride("device/height", height);
        QCOMPARE(KZTipView::defaultCenter(), centre);
        QVERIFY(!KZTipView::showTipViewWithText(QStringLiteral("无窗口"))); // no key window: nothing shown
    }

    void checkButton()
    {
        KZCheckButton box(QRect(0, 0, 100, 30));
        QVERIFY(!box.imageForState(Button::Selected).isNull());
        int told = 0;
        // Held by a smart pointer so the target can be destroyed halfway through, while the box
        // lives on.
        auto target = std::make_unique<QObject>();
        box.setCheckedChangedListenerTargetAction(target.get(), [&](KZCheckButton *b, QObject *arg) {
            QCOMPARE(b, &box);
            QVERIFY(!arg);
            ++told;
        });
        box.setChecked(true);
        QCOMPARE(told, 1);
        box.setChecked(true);
        // Setting the state it already has is not a change, so the listener is not called again.
        QCOMPARE(told, 1);
        box.click();
        QVERIFY(!box.isChecked());
        QCOMPARE(told, 2);
        // Once the target is gone the box still toggles, but its callback must no longer run.
        target.reset();
        box.click();
        QVERIFY(box.isChecked());
        QCOMPARE(told, 2);
    }

    void placeholderTextView()
    {
        KZPlaceHolderTextView view(QRect(0, 0, 200, 100));
        view.setPlaceholder(QStringLiteral("请输入内容"));
        // isVisible() is true only when the ancestors are shown as well, so the label checks below
        // depend on this call.
        view.show();
        // The label is a child of the viewport, not of the text view itself, and is found there by
        // its tag 999.
        auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(view.viewport(), 999));
        QVERIFY(label);
        QCOMPARE(label, view.placeHolderLabel());
        QCOMPARE(label->text(), QStringLiteral("请输入内容"));
        QCOMPARE(label->x(), 8);
        QVERIFY(label->isVisible());
        view.setText("a");
        QVERIFY(!label->isVisible());
        view.setText(QString());
        QVERIFY(label->isVisible());

        QVERIFY(!view.inputAccessoryView());
        view.setShowAccessoryView(true);
        view.becomeFirstResponder();
        QVERIFY(view.inputAccessoryView());
        QCOMPARE(view.inputAccessoryView()->height(), 25);
        QWidget *bar = view.inputAccessoryView();
        // A repeated call has to keep the existing bar; the pointer comparison would catch a
        // replacement.
        view.initKeyboardHideButton(); // one bar only
        QCOMPARE(view.inputAccessoryView(), bar);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
VELMOR_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
