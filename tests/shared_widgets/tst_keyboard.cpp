/*
 * Drives the on-screen keyboard classes and compares the geometry they produce with exact numbers.
 * A test puts a FormScreen into a fresh 320 x 568 AppWindow, gives a widget the focus and then
 * looks at where the field, the bar above the keyboard or the scroll offset ends up. The first
 * test uses the keyboard that follows the focus. The others create a FakeKeyboard before the
 * screen and call show, changeHeight and hide themselves, so the expected position follows from
 * the height they chose.
 */
#include "AppWindow.h"
#include "Button.h"
#include "FakeKeyboard.h"
#include "KeyboardScrollKeeper.h"
#include "ScrollView.h"
#include "TestMain.h"
#include "TextField.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

// A screen with a scroll view over its whole view (or none) and a field at y 500.
class FormScreen : public ViewController
{
public:
    explicit FormScreen(bool scrolling)
        : m_scrolling(scrolling)
    {
    }
    void viewDidLoad() override
    {
        QWidget *v = view();
        if (m_scrolling) {
            scroll = new ScrollView(v);
            scroll->setGeometry(v->rect());
            // Content of 800 against a window of 568 leaves a normal scroll range of 232.
            scroll->setContentSize(QSizeF(320, 800));
            field = new TextField;
            scroll->addContentSubview(field, QRectF(10, 500, 300, 30));
        } else {
            // Without a scroll view the field sits directly on the view, so only moving the whole
            // view can lift it.
            field = new TextField(v);
            field->setGeometry(10, 500, 300, 30);
        }
        // The top field ends at 40 and the button at 80. Both are clear of even a 300 high
        // keyboard, which starts at 268.
        top = new TextField(v);
        top->setGeometry(10, 10, 300, 30);
        // Takes the focus but no text, so focusing it is how the tests end editing.
        button = new QPushButton(QStringLiteral("确定"), v);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setGeometry(10, 50, 100, 30);
    }
    // Measured in window coordinates, so both a scrolled content and a moved view show up in it.
    // At rest it is 500 + 30 = 530.
    int fieldBottom() const { return field->mapTo(field->window(), QPoint(0, field->height())).y(); }

    bool m_scrolling;
    // Stays null on a screen without scrolling. The widget pointers are null until viewDidLoad has
    // run.
    ScrollView *scroll = nullptr;
    TextField *field = nullptr;
    TextField *top = nullptr;
    QPushButton *button = nullptr;
};

// Waits in the event loop because activation and focus can arrive late. Show and activate the
// window first, since a widget in an inactive window does not report focus.
void focus(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(w->hasFocus());
}

} // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data slots. A _data
// slot supplies the rows for the function it is named after.
class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and data row. The height of 568 is the base of the expected
    // numbers: a 216 high keyboard begins at 568 - 216 = 352.
    void init()
    {
        window = std::make_unique<AppWindow>();
        window->resize(320, 568);
    }
    void cleanup()
    {
        // The manager switch is static and would otherwise stay on for the next test.
        Keyboard::setManagerEnabled(false);
        window.reset();
        // Runs pending deleteLater calls now, so they do not fire in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void focusShowsAndHidesTheDesktopKeyboard()
    {
        FormScreen screen(false);
        window->setRootViewController(&screen);
        window->makeKeyAndVisible();
        window->activateWindow();
        Keyboard &keyboard = Keyboard::instance();
        // With no FakeKeyboard in scope, the shared instance must be the one driven by focus.
        QVERIFY(qobject_cast<FocusKeyboard *>(&keyboard));
        QSignalSpy shows(&keyboard, &Keyboard::willShow);
        QSignalSpy changes(&keyboard, &Keyboard::willChangeFrame);
        QSignalSpy hides(&keyboard, &Keyboard::willHide);

        focus(screen.top);
        QCOMPARE(shows.size(), 1);
        QCOMPARE(shows.at(0).at(0).toRect(), QRect(0, 352, 320, 216));
        QCOMPARE(keyboard.endFrame(), QRect(0, 352, 320, 216));

        // A second field: the keyboard stays; the manager lifts the new field.
        Keyboard::setManagerEnabled(true);
        focus(screen.field);
        QCOMPARE(shows.size(), 1);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(hides.size(), 0);
        // No signal was emitted for the change of field, yet the field rose from 530, so the
        // manager must react to the focus move itself.
        QCOMPARE(screen.fieldBottom(), 352 - Keyboard::liftMargin);

        // Leaving text input hides the keyboard once and undoes the lift, bringing the field back
        // to 530.
        focus(screen.button);
        QCOMPARE(hides.size(), 1);
        QCOMPARE(screen.fieldBottom(), 530);
        QVERIFY(!keyboard.isVisible());
        QCOMPARE(keyboard.endFrame(), QRect());

        // A read-only field is no input.
        screen.top->setReadOnly(true);
        focus(screen.top);
        QCOMPARE(shows.size(), 1);
        // The screen lives on the stack while the window lasts until cleanup, so the window has to
        // let go of it first.
        window->setRootViewController(nullptr);
    }

    void managerLiftsTheFocusedField_data()
    {
        QTest::addColumn<bool>("scrolling");
        QTest::addColumn<bool>("manager");
        QTest::newRow("scroll view scrolls") << true << true;
        QTest::newRow("view moves") << false << true;
        QTest::newRow("manager off") << true << false;
        QTest::newRow("manager off, no scroll view") << false << false;
    }
    void managerLiftsTheFocusedField()
    {
        QFETCH(bool, scrolling);
        QFETCH(bool, manager);
        FakeKeyboard keyboard;
        Keyboard::setManagerEnabled(manager);
        FormScreen screen(scrolling);
        window->setRootViewController(&screen);
        window->makeKeyAndVisible();
        window->activateWindow();
        focus(screen.field);
        const int before = screen.fieldBottom();
        const QPoint viewPos = screen.view()->pos();
        QCOMPARE(before, 530);

        keyboard.show(216);
        // The keyboard starts at 352, so 10 pt of air puts the field's bottom at 342. With the
        // manager off it stays at 530.
        QCOMPARE(screen.fieldBottom(), manager ? 352 - 10 : before);
        if (scrolling)
            QCOMPARE(screen.view()->pos(), viewPos);

        // A taller keyboard lifts it further; the field stays 10 pt above.
        keyboard.changeHeight(260);
        // 568 - 260 = 308, less 10 gives 298.
        QCOMPARE(screen.fieldBottom(), manager ? 308 - 10 : before);

        // A field already clear of the keyboard does not move anything.
        focus(screen.top);
        // The height is the same but the focused field now ends at 40, so the earlier lift must be
        // taken back.
        keyboard.changeHeight(260);
        QCOMPARE(screen.fieldBottom(), before);

        focus(screen.field);
        keyboard.changeHeight(216);
        keyboard.hide();
        QCOMPARE(screen.fieldBottom(), before);
        // After hiding, neither the view nor the scroll offset may keep a remainder of the lifts.
        QCOMPARE(screen.view()->pos(), viewPos);
        if (scrolling)
            QCOMPARE(screen.scroll->contentOffset(), QPointF(0, 0));
        window->setRootViewController(nullptr);
    }

    void keyboardBarSitsOnTheKeyboard()
    {
        FakeKeyboard keyboard;
        FormScreen screen(false);
        window->setRootViewController(&screen);
        window->makeKeyAndVisible();
        window->activateWindow();
        auto *bar = new Button;
        bar->resize(320, 25);
        screen.top->setInputAccessoryView(bar);
        focus(screen.top);
        QVERIFY(bar->isVisible());
        // Before the keyboard says anything: where a keyboard of the set height begins.
        QCOMPARE(bar->geometry().bottom() + 1, 568 - Keyboard::keyboardHeight());
        keyboard.show(216);
        QCOMPARE(bar->geometry().bottom() + 1, keyboard.endFrame().top());
        keyboard.changeHeight(300);
        QCOMPARE(bar->geometry().bottom() + 1, 268);
        // The keyboard is never told to hide here; the bar goes because its field lost the focus.
        focus(screen.button);
        QVERIFY(!bar->isVisible());
        window->setRootViewController(nullptr);
    }

    // A form's keeper scrolls the edited field (here inside a content widget) to end above the
    // keyboard and its bar, for each keyboard height; the view stays; hiding scrolls back.
    void keeperScrollsTheEditedFieldIntoSight_data()
    {
        QTest::addColumn<int>("keyboardHeight");
        QTest::newRow("set height") << 216;
        QTest::newRow("taller") << 300;
    }
    void keeperScrollsTheEditedFieldIntoSight()
    {
        QFETCH(int, keyboardHeight);
        FakeKeyboard keyboard;
        FormScreen screen(true);
        window->setRootViewController(&screen);
        window->makeKeyAndVisible();
        window->activateWindow();
        auto *keeper = new KeyboardScrollKeeper(screen.scroll);
        auto *content = new QWidget;
        screen.scroll->addContentSubview(content, QRectF(0, 600, 320, 200));
        auto *field = new TextField(content);
        field->setGeometry(10, 150, 300, 40); // content y 750..790, the content's end is 800
        field->show();
        auto *bar = new Button;
        bar->resize(320, 25);
        field->setInputAccessoryView(bar);
        const QPoint viewPlace = screen.view()->pos();

        focus(field);
        // The keeper learns of the field before the keyboard shows, and of the end of editing
        // before it hides.
        keeper->beginEditing(field);
        keyboard.show(keyboardHeight);
        QCOMPARE(screen.view()->pos(), viewPlace);
        const int fieldBottom = field->mapTo(window.get(), QPoint(0, field->height())).y();
        // At the normal scroll end the field's bottom is only at 790 - 232 = 558. A 216 high
        // keyboard and the bar ask for 327 less the margin, so the scroll view needs extra bottom
        // inset, which must be 0 again after hiding.
        QCOMPARE(fieldBottom, 568 - keyboardHeight - 25 - Keyboard::liftMargin);
        QVERIFY(field->mapTo(window.get(), QPoint(0, 0)).y() >= 0);

        keeper->endEditing(field);
        keyboard.hide();
        QCOMPARE(screen.scroll->contentInset().bottom, 0.0);
        // The offset need not return to 0; it only has to lie within the range that is left once
        // the inset is gone.
        QVERIFY(screen.scroll->contentOffset().y() <= screen.scroll->maximumContentOffset().y());
        window->setRootViewController(nullptr);
    }

private:
    std::unique_ptr<AppWindow> window;
};

// The moc output is included after this because a Q_OBJECT class is defined in the .cpp itself.
VELMOR_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
