// Text fields and views as desktop input reaches them: the phone's keypads take only what they
// can type, editing ends when the focus leaves or the control stops being editable, and a
// placeholder in a font of its own is drawn once.
#include "Button.h"
#include "DesktopInput.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using KeyboardType = TextField::KeyboardType;

namespace {

// Types `text` key by key, as a keyboard (or a keyboard layout of another script) does.
void typeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes of printable ASCII are their upper-case codes.
        const int key = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

void dropText(QWidget *target, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(target->width() - 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// Records the editing calls of a field or a view, and may refuse to end editing.
struct Recorder : TextFieldDelegate, TextViewDelegate
{
    QStringList calls;
    bool mayEnd = true;

    bool textFieldShouldEndEditing(TextField *) override
    {
        calls << u"shouldEnd"_s;
        return mayEnd;
    }
    void textFieldDidBeginEditing(TextField *) override { calls << u"didBegin"_s; }
    void textFieldDidEndEditing(TextField *) override { calls << u"didEnd"_s; }
    bool textViewShouldEndEditing(TextView *) override
    {
        calls << u"shouldEnd"_s;
        return mayEnd;
    }
    void textViewDidBeginEditing(TextView *) override { calls << u"didBegin"_s; }
    void textViewDidEndEditing(TextView *) override { calls << u"didEnd"_s; }
};

// Dark pixels of a picture.
int ink(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return count;
}

} // namespace

class TestTextInput : public QObject
{
    Q_OBJECT

private slots:
    void keypadsTakeWhatTheyCanType_data()
    {
        QTest::addColumn<KeyboardType>("type");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const KeyboardType number = KeyboardType::NumberPad;
        const KeyboardType decimal = KeyboardType::DecimalPad;
        const KeyboardType phone = KeyboardType::PhonePad;
        // Keys one by one: what the pad lacks is left out.
        QTest::newRow("number, keys") << number << u"keys"_s << u""_s << u"15万abc0"_s << u"150"_s;
        QTest::newRow("decimal, keys") << decimal << u"keys"_s << u""_s << u"1.5.2e"_s << u"1.52"_s;
        QTest::newRow("phone, keys") << phone << u"keys"_s << u""_s << u"+86 138-0*#,;x"_s << u"+86138-0*#,;"_s;
        QTest::newRow("default, keys") << KeyboardType::Default << u"keys"_s << u""_s << u"15万"_s << u"15万"_s;
        // A paste, a drop or an input method's text comes whole or not at all.
        QTest::newRow("number, paste") << number << u"paste"_s << u"1"_s << u"5万"_s << u"1"_s;
        QTest::newRow("number, paste digits") << number << u"paste"_s << u"1"_s << u"50000"_s << u"150000"_s;
        QTest::newRow("decimal, paste") << decimal << u"paste"_s << u""_s << u"9.98"_s << u"9.98"_s;
        QTest::newRow("decimal, paste a second point") << decimal << u"paste"_s << u"9.9"_s << u".8"_s << u"9.9"_s;
        QTest::newRow("phone, paste") << phone << u"paste"_s << u""_s << u"010-8888"_s << u"010-8888"_s;
        QTest::newRow("phone, paste a name") << phone << u"paste"_s << u""_s << u"张三 010-8888"_s << u""_s;
        QTest::newRow("number, drop") << number << u"drop"_s << u"1"_s << u"abc"_s << u"1"_s;
        QTest::newRow("number, drop digits") << number << u"drop"_s << u"1"_s << u"23"_s << u"123"_s;
        QTest::newRow("number, input method") << number << u"ime"_s << u""_s << u"十五万"_s << u""_s;
        QTest::newRow("number, wide digits") << number << u"ime"_s << u""_s << u"１５"_s << u""_s;
        QTest::newRow("number, input method digits") << number << u"ime"_s << u"1"_s << u"5"_s << u"15"_s;
        QTest::newRow("decimal, input method") << decimal << u"ime"_s << u"2"_s << u".5"_s << u"2.5"_s;
        QTest::newRow("default, input method") << KeyboardType::Default << u"ime"_s << u""_s << u"十五万"_s
                                               << u"十五万"_s;
    }

    void keypadsTakeWhatTheyCanType()
    {
        QFETCH(KeyboardType, type);
        QFETCH(QString, way);
        QFETCH(QString, start);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QWidget host;
        host.resize(320, 100);
        auto *field = new TextField(&host);
        field->resize(300, 40);
        field->setKeyboardType(type);
        field->setText(start);
        host.show();
        QVERIFY(field->becomeFirstResponder());
        field->end(false);
        QSignalSpy changes(field, &TextField::editingChanged);
        if (way == u"keys") {
            typeKeys(field, input);
        } else if (way == u"paste") {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (way == u"drop") {
            dropText(field, input);
        } else {
            VelmorTest::commitInputMethod(field, input);
        }
        QCOMPARE(field->text(), expected);
        QCOMPARE(changes.isEmpty(), expected == start);
        // Text set by code is the caller's.
        field->setText(u"abc"_s);
        QCOMPARE(field->text(), u"abc"_s);
    }

    // The focus leaving a field or a view (a click elsewhere, Tab, another window) asks the
    // delegate and ends editing; a refusal keeps it editing. Becoming read-only or disabled ends
    // editing whatever the delegate says.
    void focusLeavingEndsEditing_data()
    {
        QTest::addColumn<bool>("view");
        QTest::newRow("field") << false;
        QTest::newRow("view") << true;
    }

    void focusLeavingEndsEditing()
    {
        QFETCH(bool, view);
        Recorder recorder;
        QWidget host;
        host.resize(320, 300);
        QWidget *control = nullptr;
        if (view) {
            auto *textView = new TextView(&host);
            textView->setDelegate(&recorder);
            textView->setTabChangesFocus(true);
            control = textView;
        } else {
            auto *field = new TextField(&host);
            field->setDelegate(&recorder);
            control = field;
        }
        control->setGeometry(10, 10, 300, 60);
        auto *other = new TextField(&host);
        other->setGeometry(10, 100, 300, 40);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const auto editing = [&] {
            return view ? static_cast<TextView *>(control)->isEditing() : static_cast<TextField *>(control)->isEditing();
        };
        const auto click = [](QWidget *w) {
            QWidget *target = qobject_cast<QAbstractScrollArea *>(w) ? static_cast<QAbstractScrollArea *>(w)->viewport() : w;
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        };

        click(control);
        QTRY_VERIFY(control->hasFocus());
        QCOMPARE(recorder.calls, QStringList{u"didBegin"_s});
        QVERIFY(editing());

        // A click on another field: asked, and ended.
        click(other);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(recorder.calls, (QStringList{u"didBegin"_s, u"shouldEnd"_s, u"didEnd"_s}));
        QVERIFY(!editing());

        // Tab out, refused: the control keeps editing and takes the focus back.
        recorder.calls.clear();
        click(control);
        QTRY_VERIFY(control->hasFocus());
        recorder.mayEnd = false;
        QTest::keyClick(control, Qt::Key_Tab);
        QTRY_VERIFY(control->hasFocus());
        QCOMPARE(recorder.calls, (QStringList{u"didBegin"_s, u"shouldEnd"_s}));
        QVERIFY(editing());

        // Another window taking the focus asks too; refused, editing goes on when it comes back.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(control, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(control, &in);
        QCOMPARE(recorder.calls, (QStringList{u"didBegin"_s, u"shouldEnd"_s, u"shouldEnd"_s}));
        QVERIFY(editing());

        // Read-only: ends, refusal or not, and the focus goes.
        recorder.calls.clear();
        control->setProperty("readOnly", true);
        QCOMPARE(recorder.calls, (QStringList{u"shouldEnd"_s, u"didEnd"_s}));
        QVERIFY(!editing());
        QVERIFY(!control->hasFocus());
        control->setProperty("readOnly", false);

        // Disabled: the same.
        recorder.calls.clear();
        click(control);
        QTRY_VERIFY(control->hasFocus());
        control->setEnabled(false);
        QCOMPARE(recorder.calls, (QStringList{u"didBegin"_s, u"shouldEnd"_s, u"didEnd"_s}));
        QVERIFY(!editing());
    }

    // resignFirstResponder() asks once; a refusal keeps the focus.
    void resignAsksOnce()
    {
        Recorder recorder;
        QWidget host;
        host.resize(320, 200);
        auto *view = new TextView(&host);
        view->setDelegate(&recorder);
        host.show();
        QApplication::setActiveWindow(&host);
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QVERIFY(view->becomeFirstResponder());
        recorder.mayEnd = false;
        QVERIFY(!view->resignFirstResponder());
        QVERIFY(view->hasFocus());
        recorder.mayEnd = true;
        QVERIFY(view->resignFirstResponder());
        QVERIFY(!view->hasFocus());
        QCOMPARE(recorder.calls, (QStringList{u"didBegin"_s, u"shouldEnd"_s, u"shouldEnd"_s, u"didEnd"_s}));
    }

    // A field given a placeholder font draws its placeholder once, in that font: as a field whose
    // own font is that font draws it. Set up as the forms do: a framed field, moved into its
    // screen, coloured, then shown.
    void placeholderDrawnOnce()
    {
        QFont bold12;
        bold12.setPixelSize(12);
        bold12.setBold(true);
        QFont plain14;
        plain14.setPixelSize(14);
        QWidget host;
        host.resize(320, 120);
        QPixmap white(1, 1);
        white.fill(Qt::white);
        const auto make = [&](int y) {
            auto *field = new TextField;
            field->setFont(plain14);
            field->setGeometry(10, y, 260, 40);
            field->setParent(&host);
            field->setBackground(white);
            auto *pad = new QWidget;
            pad->resize(5, 40);
            field->setLeftView(pad);
            field->setLeftViewMode(TextField::ViewMode::Always);
            field->setTextColor(QColor(0x55, 0x55, 0x55));
            field->setPlaceholder(u"请输入新的Wi-Fi名称"_s);
            field->setFocusPolicy(Qt::NoFocus); // no cursor in the pictures
            return field;
        };
        TextField *ownFont = make(10);
        ownFont->setPlaceholderFont(bold12);
        TextField *reference = make(60);
        reference->setFont(bold12);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage drawn = ownFont->grab().toImage();
        const QImage expected = reference->grab().toImage();
        const int expectedInk = ink(expected);
        QVERIFY(expectedInk > 50);
        QVERIFY2(qAbs(ink(drawn) - expectedInk) <= expectedInk / 20,
                 qPrintable(u"ink %1, expected %2"_s.arg(ink(drawn)).arg(expectedInk)));
        // The text colour set before the polish is kept too.
        QCOMPARE(ownFont->palette().color(QPalette::Text), QColor(0x55, 0x55, 0x55));
        // Typed text is drawn in the field's font, without the placeholder.
        ownFont->setText(u"MW"_s);
        reference->setFont(plain14);
        reference->setText(u"MW"_s);
        QCOMPARE(ink(ownFont->grab().toImage()), ink(reference->grab().toImage()));
    }
};

VELMOR_TEST_MAIN(TestTextInput)
#include "tst_text_input.moc"
