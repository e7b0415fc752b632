/*
 * Checks a text view that turns bracketed face keys into pictures and lays buttons over links, a
 * paged panel of faces, and animated pop-ups stacked over a window. The text tests set a string,
 * then read back the laid-out text, the recorded ranges and the child widgets. The panel tests
 * compare frames, pictures and delegate calls with the expected grid. The pop-up tests share the
 * one stack behind Animation::View, so each sets up a FakeClock and a key window first, steps time
 * by hand and leaves the stack empty for the next.
 */
#include "AppWindow.h"
#include "Button.h"
#include "FacialView.h"
#include "FakeClock.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "PageControl.h"
#include "TestMain.h"
#include "ViewAnimation.h"
#include "WeiboTextView.h"

#include <QFontMetricsF>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// An index outside the list gives an empty string instead of an assertion, because value() is used
// and not at().
QString key(int i)
{
    return WeiboTextView::emojiKeyArray().value(i);
}

// The bracketed form is what setText() looks for in a text; the panel reports the bare key to its
// delegate.
QString mark(int i)
{
    return u"["_s + key(i) + u"]"_s;
}

// Only direct children count, so an ImageView nested deeper, say inside a button, does not disturb
// the number of faces.
QList<ImageView *> faceImages(WeiboTextView &view)
{
    return view.findChildren<ImageView *>(QString(), Qt::FindDirectChildrenOnly);
}

struct LinkSpy : LinkButtonDelegate
{
    QStringList links;
    void clickLink(const QString &link) override { links.append(link); }
};

// Inside selectedFacialView the parameter hides the free function key(), so the bare key passed in
// is what gets recorded.
struct FaceSpy : facialViewDelegate
{
    QStringList keys;
    void selectedFacialView(const QString &key) override { keys.append(key); }
};

// QImage's comparison also looks at the format, so both sides are brought to the same one before
// their pixels are compared.
QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestCarFriendWidgets : public QObject
{
    Q_OBJECT

private slots:
    void faceListHas112UniqueKeys()
    {
        const QStringList keys = WeiboTextView::emojiKeyArray();
        QCOMPARE(keys.size(), 112);
        // A set drops repeats, so 112 entries here too mean that no two faces share a key.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 112);
        QCOMPARE(WeiboTextView::emojiFileNames().first(), u"000"_s);
        QCOMPARE(WeiboTextView::emojiFileNames().last(), u"111"_s);
        for (const QString &name : WeiboTextView::emojiFileNames())
            QVERIFY2(!Fenwold::Image::imageNamed(name).isNull(), qPrintable(name));
    }

    // A recognised mark is laid out as three characters: a space, U+2587 and a space. Locations
    // count in that laid-out text, not in the given one: after "abc" the face stands at 3, and of
    // two adjacent faces the second stands at 3 however long the first key was. Text with no valid
    // mark must come through unchanged.
    void faceMarks_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("laidOut");
        QTest::addColumn<QList<int>>("locations");
        QTest::newRow("known key") << u"abc"_s + mark(0) << u"abc \u2587 "_s << QList<int>{3};
        QTest::newRow("two faces") << mark(5) + mark(111) << u" \u2587  \u2587 "_s << QList<int>{0, 3};
        QTest::newRow("unknown key") << u"a[没有这个]b"_s << u"a[没有这个]b"_s << QList<int>{};
        // The second opening bracket spoils the match, even though a known key with its closing
        // bracket follows.
        QTest::newRow("nested bracket") << u"x[["_s + key(0) + u"]y"_s << u"x[["_s + key(0) + u"]y"_s << QList<int>{};
        QTest::newRow("unclosed") << u"x["_s + key(0) << u"x["_s + key(0) << QList<int>{};
        QTest::newRow("line end kept") << u"a\n"_s + mark(1) << u"a\n \u2587 "_s << QList<int>{2};
    }
    void faceMarks()
    {
        QFETCH(QString, given);
        QFETCH(QString, laidOut);
        QFETCH(QList<int>, locations);
        WeiboTextView view(QRectF(0, 0, 200, 0));
        view.setText(given);
        QCOMPARE(view.text(), laidOut);
        QList<int> found;
        for (const ExpressionMark &m : view.iconRangeArray()) {
            found.append(m.location);
            QCOMPARE(m.length, 3);
        }
        QCOMPARE(found, locations);
        QCOMPARE(faceImages(view).size(), locations.size());
    }

    // A stretch that matches twice is kept twice. The text holds one address and one number, yet
    // three ranges are expected: the address at 0 and the number at 12 two times over, each with
    // its own dictionary entry.
    void linksInPatternOrder()
    {
        WeiboTextView view(QRectF(0, 0, 300, 0));
        view.setText(u"http://a.cn 13812345678"_s);
        const QList<LinkRange> links = view.linkRangeArray();
        QCOMPARE(links.size(), 3);
        QCOMPARE(view.text().mid(links[0].location, links[0].length), u"http://a.cn"_s);
        QCOMPARE(view.text().mid(links[1].location, links[1].length), u"13812345678"_s);
        QCOMPARE(view.text().mid(links[2].location, links[2].length), u"13812345678"_s);
        QCOMPARE(view.linkButtonDictionary().keys(), (QStringList{u"0"_s, u"1"_s, u"2"_s}));
    }

    // The width given to the constructor is an upper limit: short text shrinks the view to its own
    // advance, long text wraps at 200 and adds height. The origin stays where it was.
    void sizeFollowsText()
    {
        WeiboTextView view(QRectF(10, 20, 200, 0));
        view.setText(u"短"_s);
        const qreal natural = QFontMetricsF(view.font()).horizontalAdvance(u"短"_s);
        // Widget sizes are whole pixels while the advance may be fractional, hence the tolerance
        // of 1.
        QVERIFY(qAbs(view.width() - natural) <= 1);
        QCOMPARE(view.pos(), QPoint(10, 20));
        const int oneLine = view.height();

        view.setText(QString(60, u'字'));
        QCOMPARE(view.width(), 200);
        QVERIFY(view.height() > 2 * oneLine);

        view.setText(QString());
        QCOMPARE(view.size(), QSize(0, 2));

        view.setText(u"abc"_s);
        // Setting an equal text must not lay out again, so the count taken here has to hold after
        // the second call.
        const int layouts = view.layoutCount();
        const QList<ImageView *> before = faceImages(view);
        view.setText(u"abc"_s);
        QCOMPARE(view.layoutCount(), layouts);
        QCOMPARE(faceImages(view), before);
    }

    // A placeholder broken at a line end shows its face at the next line's start when less than
    // 20 pt are left, and never reaches out of the view.
    void faceAtLineEnd()
    {
        bool moved = false;
        // Letter widths depend on the font, so no single length is sure to put the face at the
        // line end. Lengths 0 to 19 are tried, and at least one must wrap.
        for (int k = 0; k < 20; ++k) {
            WeiboTextView view(QRectF(0, 0, 100, 0));
            view.setText(QString(k, u'x') + mark(0));
            const QList<ImageView *> images = faceImages(view);
            QCOMPARE(images.size(), 1);
            const QRect image = images.first()->geometry();
            QVERIFY2(image.right() < view.width() + 2, qPrintable(QString::number(k)));
            // If one letter more than the text holds would still fit in 100, the letters
            // themselves did not wrap, so a face at x 0 on a lower line got there through its own
            // placeholder.
            const bool lettersFit = QFontMetricsF(view.font()).horizontalAdvance(QString(k + 1, u'x')) < 100;
            if (lettersFit && image.x() == 0 && image.y() > 10)
                moved = true;
        }
        QVERIFY(moved);
    }

    void linkOverThreeLines()
    {
        WeiboTextView view(QRectF(0, 0, 90, 0));
        view.show();
        LinkSpy spy;
        LinkButton *link = nullptr;
        // The link grows letter by letter until it needs three lines in this font. The loop stops
        // at once on success, since another setText() would lay the text out anew and the pointer
        // would no longer belong to the current layout.
        for (int n = 5; n < 80 && !link; ++n) {
            view.setText(u"http://"_s + QString(n, u'a') + u".com"_s);
            LinkButton *candidate = view.linkButtonDictionary().value(u"0"_s);
            if (candidate && candidate->buttonArray().size() == 3)
                link = candidate;
        }
        QVERIFY(link);
        view.setDelegate(&spy); // reaches the buttons already laid out
        QCOMPARE(view.linkButtonDictionary().size(), 1);
        const QList<Button *> buttons = link->buttonArray();
        QString titles;
        int lastY = -1000;
        // There is one button per line, running downwards. Each carries its piece of the link as
        // the highlighted title only, and the pieces joined in order must give the whole link.
        for (Button *b : buttons) {
            titles += b->titleForState(Button::Highlighted);
            QVERIFY(b->titleForState(Button::Normal).isEmpty());
            QVERIFY(b->y() > lastY);
            lastY = b->y();
        }
        QCOMPARE(titles, link->link());
        QCOMPARE(link->link(), view.text());

        // Pressing the middle piece highlights all three, and the release reports the full link
        // once, not just the piece under the pointer.
        QTest::mousePress(buttons[1], Qt::LeftButton, {}, QPoint(2, 2));
        for (Button *b : buttons)
            QVERIFY(b->isDown());
        QTest::mouseRelease(buttons[1], Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(spy.links, QStringList{link->link()});
        for (Button *b : buttons)
            QVERIFY(!b->isDown());

        // The release point is relative to the button and lies outside it, which cancels the
        // click: the spy still holds one link, and all pieces come up again.
        QTest::mousePress(buttons[0], Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(buttons[0], Qt::LeftButton, {}, QPoint(-50, 300));
        QCOMPARE(spy.links.size(), 1);
        for (Button *b : buttons)
            QVERIFY(!b->isDown());
    }

    // A page holds 4 rows of 7, so 28 faces. Face 27 is the last on page 0 and 28 opens page 1;
    // 111 = 3 * 28 + 27 is the last cell of page 3.
    void facesStandOnTheirPages_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("0") << 0 << 0 << 0 << 0;
        QTest::newRow("27") << 27 << 0 << 3 << 6;
        QTest::newRow("28") << 28 << 1 << 0 << 0;
        QTest::newRow("111") << 111 << 3 << 3 << 6;
    }
    void facesStandOnTheirPages()
    {
        QFETCH(int, face);
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(int, column);
        FaceSpy spy;
        EmojiView panel(320, &spy, {});
        Button *button = nullptr;
        // The tag is the face's index over all pages, not its place on the page, so a face on the
        // wrong page is not found and the check below fails.
        for (Button *b : panel.pages().at(page)->findChildren<Button *>()) {
            if (b->tag() == face)
                button = b;
        }
        QVERIFY(button);
        const QRectF frame = FacialView::faceFrame(row, column, QSizeF(45, 45), 320);
        QCOMPARE(button->geometry(), frame.toRect());
        const QString name = u"%1"_s.arg(face, 3, 10, QLatin1Char('0'));
        QCOMPARE(imageOf(button->imageForState(Button::Normal)),
                 imageOf(Fenwold::Image::pixmapNamed(name)));
        button->click();
        QCOMPARE(spy.keys, QStringList{key(face)});
    }

    void panelGeometryAndPaging()
    {
        // Seven cells of 45 take 315 of 320; the remaining 5 shared among eight gaps gives 0.625.
        // Rows have no gap, so the fourth ends at 4 * 45 = 180.
        QCOMPARE(FacialView::faceFrame(0, 0, QSizeF(45, 45), 320), QRectF(0.625, 0, 45, 45));
        QCOMPARE(FacialView::faceFrame(3, 6, QSizeF(45, 45), 320).bottom(), 180.0);
        int sends = 0;
        FaceSpy spy;
        EmojiView panel(320, &spy, [&sends] { ++sends; });
        QCOMPARE(panel.geometry(), QRect(0, 40, 320, 216));
        QCOMPARE(panel.sendButton()->geometry(), QRect(235, 183, 70, 30));
        QCOMPARE(panel.sendButton()->titleForState(Button::Normal), u"发送"_s);
        panel.sendButton()->click();
        QCOMPARE(sends, 1);
        QCOMPARE(panel.scrollView()->contentSize(), QSizeF(1280, 216));

        ScrollView *scroll = panel.scrollView();
        // The drag moves from 640 to 790, less than half of a 320 page, and must still turn to the
        // next page at 960 instead of falling back.
        scroll->setContentOffset(QPointF(640, 0));
        scroll->beginDragging();
        scroll->dragBy(QPointF(-150, 0));
        scroll->endDragging();
        QCOMPARE(scroll->contentOffset().x(), 960.0);
        QCOMPARE(panel.pageControl()->currentPage(), 3);
    }

    void popUpsStackAndAnimate()
    {
        FakeClock clock;
        AppWindow window;
        window.resize(320, 568);
        window.makeKeyWindow();
        // Declared after the window, these are destroyed before it. A view still parented to the
        // window then detaches itself, and the window never tries to delete an object on the
        // stack.
        QWidget first, second;
        QStringList order;

        Animation::View::showView(&first, 1, QRectF(80, 200, 160, 160), [&order](bool) { order << u"show1"_s; });
        // The entrance of type 1 ends at exactly 700: its handler must stay silent at 699 and run
        // on the next step.
        clock.advance(699);
        QVERIFY(order.isEmpty());
        clock.advance(1);
        QCOMPARE(order, QStringList{u"show1"_s});
        QCOMPARE(first.parentWidget(), &window);
        QCOMPARE(first.geometry(), QRect(80, 200, 160, 160));
        QCOMPARE(Animation::View::viewInfoStack().first()->maskAlpha, 0.2);

        Animation::View::showView(&second, 0, QRectF(0, 0, 100, 100));
        clock.advance(500);
        QCOMPARE(Animation::View::viewInfoStack().size(), 2);

        // The mask ignores taps once told so; a hide still works, last first.
        Animation::View::setTopMaskViewCanTouch(false);
        // Taking the pop-up down may delete its mask, so a guarded pointer is held; further down,
        // both a deleted and a hidden mask are accepted.
        QPointer<QWidget> mask = Animation::View::viewInfoStack().last()->maskView;
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advance(1000);
        QCOMPARE(Animation::View::viewInfoStack().size(), 2);

        Animation::View::hideViewByCompletion([&order, &second](bool) {
            // Records that the handler runs while the view still has its parent; it is detached
            // only afterwards.
            order << (second.parentWidget() ? u"hide2 in window"_s : u"hide2 gone"_s);
        });
        clock.advance(500);
        QCOMPARE(order.last(), u"hide2 in window"_s);
        QCOMPARE(Animation::View::viewInfoStack().size(), 1);
        QVERIFY(!second.parentWidget());
        QVERIFY(!mask || mask->isHidden());

        // A tap on the first pop-up's mask (taps on by default) takes it down.
        QTest::mouseClick(Animation::View::viewInfoStack().last()->maskView, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advance(300);
        QVERIFY(Animation::View::viewInfoStack().isEmpty());
        QVERIFY(!first.parentWidget());
        // Still two entries: the tap brought no handler of its own, and the earlier ones did not
        // run again.
        QCOMPARE(order.size(), 2);
    }

    void hideByTypeUsesThatExit()
    {
        FakeClock clock;
        AppWindow window;
        window.resize(320, 568);
        window.makeKeyWindow();
        QWidget view;
        Animation::View::showView(&view, 1, QRectF(0, 0, 50, 50));
        clock.advance(700);
        Animation::View::showView(&view, 7, QRectF(0, 0, 50, 50)); // no such type: nothing
        QCOMPARE(Animation::View::viewInfoStack().size(), 1);
        // The pop-up came in with type 1 but leaves by the exit named here. After 200 it is
        // flattened with the mask still at 0.2, and after 300 more it is gone.
        Animation::View::hideViewByType(0);
        clock.advance(200);
        ViewInfo *info = Animation::View::viewInfoStack().value(0);
        QVERIFY(info);
        QCOMPARE(info->scale, QSizeF(1, 0.007)); // flattened: the TV exit's first step
        QCOMPARE(info->maskAlpha, 0.2);
        clock.advance(300);
        QVERIFY(Animation::View::viewInfoStack().isEmpty());
    }

    // A second hide during the exit restarts it on the same pop-up and takes down only that one.
    void doubleHideLeavesOthersIntact()
    {
        FakeClock clock;
        AppWindow window;
        window.resize(320, 568);
        window.makeKeyWindow();
        QWidget below, above;
        int hides = 0;
        Animation::View::showView(&below, 1, QRectF(0, 0, 50, 50));
        Animation::View::showView(&above, 1, QRectF(0, 0, 50, 50));
        clock.advance(700);
        Animation::View::hideViewByCompletion([&hides](bool) { ++hides; });
        clock.advance(100);
        Animation::View::hideView();
        // Long enough for two exits in a row, so a second hide that went on to the next pop-up
        // would show up as an empty stack.
        clock.advance(1000);
        QCOMPARE(hides, 1);
        QCOMPARE(Animation::View::viewInfoStack().size(), 1);
        QCOMPARE(Animation::View::viewInfoStack().first()->displayView.data(), &below);
        window.show();
        Animation::View::hideView();
        clock.advance(300);
        QVERIFY(Animation::View::viewInfoStack().isEmpty());
        // Deferred deletions otherwise wait for the event loop, so they are carried out now; a
        // child that remains must at least be hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY(!w->isVisibleTo(&window));
        Animation::View::hideView(); // empty stack: nothing
    }
};

VELMOR_TEST_MAIN(TestCarFriendWidgets)
#include "tst_carfriend_widgets.moc"
