// Gallery pages of the shared pickers, the keyboard and the message composers.
#include "SharedWidgetsPages.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "Button.h"
#include "Clock.h"
#include "ComposerKit.h"
#include "Keyboard.h"
#include "Label.h"
#include "ScrollView.h"
#include "TextField.h"
#include "Toast.h"
#include "ViewController.h"

#include <QPointer>

namespace {

const QColor brandBlue(0x00, 0x5b, 0xac);

Button *pageButton(const QString &title, QWidget *parent, int y)
{
    auto *b = new Button(parent);
    b->setTitle(title);
    b->setBackgroundColor(brandBlue);
    b->setCornerRadius(4);
    b->setGeometry(15, y, 290, 40);
    return b;
}

Label *resultLabel(QWidget *parent, int y)
{
    // The dash stands in until a callback writes a result.
    auto *l = new Label(QStringLiteral("—"), parent);
    l->setTextAlignment(Qt::AlignCenter);
    l->setGeometry(15, y, 290, 30);
    return l;
}

void lightBackground(QWidget *view)
{
    // Needed for the palette colour to show: a child QWidget does not fill its own background by
    // default.
    view->setAutoFillBackground(true);
    QPalette p = view->palette();
    p.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
    view->setPalette(p);
}

// The string picker and the three date pickers; the chosen value shows below the buttons.
class PickersPage : public ViewController
{
public:
    PickersPage() { setTitle(QStringLiteral("字符串与日期选择")); }

    void viewDidLoad() override
    {
        QWidget *v = view();
        lightBackground(v);
        // Assigned before the buttons exist, so the pickers' callbacks have a label to write to.
        m_result = resultLabel(v, 230);
        connect(pageButton(QStringLiteral("燃油类型"), v, 20), &Button::clicked, this, [this] {
            // The index is shown as delivered, with no one added: index 0 with 汽油 reads 0：汽油.
            ActionSheetStringPicker::show(
                QStringLiteral("选择燃油类型"),
                {QStringLiteral("汽油"), QStringLiteral("柴油"), QStringLiteral("天然气"), QStringLiteral("电")}, 2,
                view(), [this](int i, const QString &text) { m_result->setText(QStringLiteral("%1：%2").arg(i).arg(text)); });
        });
        connect(pageButton(QStringLiteral("生日（1900-01-01 至今天）"), v, 70), &Button::clicked, this, [this] {
            // The time is read at each click, not when the page loads, so the upper limit is still
            // the current moment on a page that has been open for long.
            const QDateTime now = Clock::instance().now();
            ActionSheetDatePicker::show(QStringLiteral("请选择生日"), ActionSheetDatePicker::Mode::Date,
                                        QDateTime(QDate(1990, 1, 31), QTime(0, 0)),
                                        QDateTime(QDate(1900, 1, 1), QTime(0, 0)), now, view(), show("yyyy-MM-dd"));
        });
        connect(pageButton(QStringLiteral("时间（00:00 至 12:30）"), v, 120), &Button::clicked, this, [this] {
            // One date serves the start value and both limits. Reading the clock separately for
            // each could put them on different days around midnight. The format prints hours and
            // minutes only, so the date does not show in the result.
            const QDate today = Clock::instance().now().date();
            ActionSheetDatePicker::show(QStringLiteral("请选择时间"), ActionSheetDatePicker::Mode::Time,
                                        QDateTime(today, QTime(9, 0)), QDateTime(today, QTime(0, 0)),
                                        QDateTime(today, QTime(12, 30)), view(), show("HH:mm"));
        });
        connect(pageButton(QStringLiteral("日期和时间（现在起）"), v, 170), &Button::clicked, this,
                [this] { openDateAndTime(); });
    }

    // The date-and-time sheet: a minute from now, nothing earlier than now.
    ActionSheetDatePicker *openDateAndTime()
    {
        // Read once, so the start value is exactly 60 seconds after the lower limit; two readings
        // would drift apart. The null QDateTime passes no date as the upper limit. The picker is
        // returned so that the screenshot step can cancel it, while the button's handler ignores
        // it.
        const QDateTime now = Clock::instance().now();
        return ActionSheetDatePicker::show(QStringLiteral("请选择预约时间"), ActionSheetDatePicker::Mode::DateAndTime,
                                           now.addSecs(60), now, QDateTime(), view(), show("yyyy-MM-dd HH:mm:ss"));
    }

private:
    // Makes the callback that the three date pickers share; only the format differs.
    ActionSheetDatePicker::DoneBlock show(const char *format)
    {
        // The text is copied into a QString that the callback owns, so the callback does not
        // depend on the char pointer staying valid.
        const QString f = QString::fromLatin1(format);
        return [this, f](const QDateTime &d) { m_result->setText(d.toString(f)); };
    }

    Label *m_result = nullptr;
};

// Fields down a scroll view, the keyboard manager on while the page shows, and the keyboard's
// announcements.
class KeyboardPage : public ViewController
{
public:
    KeyboardPage() { setTitle(QStringLiteral("键盘")); }

    void viewDidLoad() override
    {
        QWidget *v = view();
        lightBackground(v);
        auto *scroll = new ScrollView(v);
        scroll->setGeometry(0, 0, v->width(), v->height() - 64);
        scroll->setContentSize(QSizeF(v->width(), 700));
        m_events = new Label(QStringLiteral("点一个输入框，键盘从底部出现"));
        m_events->setNumberOfLines(2);
        scroll->addContentSubview(m_events, QRectF(15, 10, 290, 44));
        const QStringList placeholders{QStringLiteral("车牌号"), QStringLiteral("车架号"), QStringLiteral("发动机号"),
                                       QStringLiteral("备注（管理器将其移到键盘上方）")};
        for (int i = 0; i < placeholders.size(); ++i) {
            auto *field = new TextField;
            field->setBorderStyle(TextField::BorderStyle::RoundedRect);
            field->setPlaceholder(placeholders[i]);
            // Only the first field gets an accessory bar, so moving between it and the others
            // shows the keyboard with and without one.
            if (i == 0) {
                auto *bar = new Label(QStringLiteral("  键盘工具条"));
                bar->setBackgroundColor(QColor(0xd1, 0xd5, 0xdb));
                bar->resize(v->width(), 30);
                field->setInputAccessoryView(bar);
            }
            // The first three fields sit at 70, 120 and 170. The fourth drops to 420, low enough
            // for the keyboard manager to have something to lift, and still inside the 700-high
            // content.
            scroll->addContentSubview(field, QRectF(15, i < 3 ? 70 + i * 50 : 420, 290, 36));
            // Overwritten on each pass, so after the loop it holds the fourth field, the one
            // editLastField() uses.
            m_lastField = field;
        }
        // The desktop keyboard draws nothing: a grey stand-in marks its frame.
        m_standIn = new Label;
        m_standIn->setBackgroundColor(QColor(0xd1, 0xd5, 0xdb));
        m_standIn->setTextAlignment(Qt::AlignCenter);
        m_standIn->setNumberOfLines(2);
        Keyboard &keyboard = Keyboard::instance();
        const auto place = [this](const QString &what, const QRect &r) {
            const QString text = QStringLiteral("%1 (%2, %3, %4, %5)").arg(what).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            m_events->setText(text);
            m_standIn->setText(QStringLiteral("键盘\n") + text);
            if (QWidget *window = Keyboard::instance().window()) {
                m_standIn->setParent(window);
                m_standIn->setGeometry(r);
                m_standIn->show();
                m_standIn->raise();
            }
        };
        // The keyboard is a shared instance that can outlive this page. Passing `this` as the
        // context ends the connections with the page, which matters because `place` holds the page
        // pointer.
        connect(&keyboard, &Keyboard::willShow, this, [place](const QRect &r) { place(QStringLiteral("willShow"), r); });
        connect(&keyboard, &Keyboard::willChangeFrame, this,
                [place](const QRect &r) { place(QStringLiteral("willChangeFrame"), r); });
        connect(&keyboard, &Keyboard::willHide, this, [this] {
            m_events->setText(QStringLiteral("willHide"));
            m_standIn->hide();
        });
    }
    ~KeyboardPage() override { delete m_standIn.data(); }

    // The manager is a global switch, so it is turned off again when the page leaves; otherwise it
    // would stay on for other screens.
    void viewWillAppear(bool) override { Keyboard::setManagerEnabled(true); }
    void viewWillDisappear(bool) override { Keyboard::setManagerEnabled(false); }

    // Types into the lowest field: the keyboard comes up and the field is lifted above it.
    void editLastField()
    {
        // A widget receives keyboard focus only in an active window, so the window is activated
        // first. The page must already be loaded and in a window, since m_lastField is set in
        // viewDidLoad().
        view()->window()->activateWindow();
        m_lastField->setFocus(Qt::OtherFocusReason);
    }
    void endEditing() { m_lastField->clearFocus(); }

private:
    Label *m_events = nullptr;
    QPointer<Label> m_standIn;
    TextField *m_lastField = nullptr;
};

// Opens the text and mail composers; the result shows below.
class ComposerPage : public ViewController
{
public:
    ComposerPage() { setTitle(QStringLiteral("短信与邮件")); }

    void viewDidLoad() override
    {
        QWidget *v = view();
        lightBackground(v);
        auto *result = resultLabel(v, 120);
        QPointer<ComposerPage> self(this);
        // One handler serves both composers and is stored before the buttons are connected. It may
        // run after the page is gone, so `self` is checked before `result` is touched: that label
        // belongs to the page's view and goes with it.
        finished = [self, result](ComposerKit::Result r) {
            if (!self)
                return;
            // Any result other than Sent or Cancelled is shown as a failure.
            result->setText(r == ComposerKit::Result::Sent        ? QStringLiteral("已发送")
                            : r == ComposerKit::Result::Cancelled ? QStringLiteral("已取消")
                                                                  : QStringLiteral("发送失败"));
            // The composer is closed here for every result, after the label has been updated.
            self->dismissViewController(true);
        };
        connect(pageButton(QStringLiteral("发短信"), v, 20), &Button::clicked, this, [this] {
            ComposerKit &kit = ComposerKit::instance();
            // Asked at each click. Without a text composer the user gets a toast, nothing is
            // presented and `finished` does not run.
            if (!kit.hasTextComposer()) {
                Toast::showText(QStringLiteral("本机不能发送短信"));
                return;
            }
            kit.presentText(this, {QStringLiteral("10086")}, QStringLiteral("我正在使用车联网服务，推荐给你。"), finished);
        });
        connect(pageButton(QStringLiteral("写邮件"), v, 70), &Button::clicked, this, [this] {
            ComposerKit &kit = ComposerKit::instance();
            if (!kit.hasMailComposer()) {
                Toast::showText(QStringLiteral("本机不能发送邮件"));
                return;
            }
            kit.presentMail(this, {QStringLiteral("service@example.com")}, QStringLiteral("意见反馈"),
                            QStringLiteral("您好："), false, finished);
        });
    }

    // Public because the screenshot step below passes the same handler to ComposerKit. It is empty
    // until viewDidLoad() has run, so the screen has to be shown first.
    ComposerKit::Finished finished;
};

} // namespace

QList<GalleryPage> sharedWidgetsPages()
{
    return {
        {QStringLiteral("字符串与日期选择"), [] { return new PickersPage; },
         [](ViewController *screen) -> std::function<void()> {
             // The cast holds because this entry's own factory made the screen; keep the two
             // lambdas in step. The picker may be closed before the undo step runs, and the
             // QPointer then turns null and the cancel is skipped.
             QPointer<ActionSheetDatePicker> picker = static_cast<PickersPage *>(screen)->openDateAndTime();
             return [picker] {
                 if (picker)
                     picker->cancel();
             };
         }},
        {QStringLiteral("键盘"), [] { return new KeyboardPage; },
         [](ViewController *screen) -> std::function<void()> {
             auto *page = static_cast<KeyboardPage *>(screen);
             page->editLastField();
             // The undo step holds a plain pointer, so it has to run while the page still exists.
             return [page] { page->endEditing(); };
         }},
        {QStringLiteral("短信与邮件"), [] { return new ComposerPage; },
         [](ViewController *screen) -> std::function<void()> {
             auto *page = static_cast<ComposerPage *>(screen);
             ComposerKit::instance().presentText(page, {QStringLiteral("10086")}, QStringLiteral("查询余额"),
                                                 page->finished);
             // Passes false where the page's own handler passes true, as nobody needs to watch the
             // composer close after a screenshot.
             return [page] { page->dismissViewController(false); };
         }},
    };
}
