/*
 * Builds a small popup in which the user types an engine displacement, and hands the number to the
 * caller's callback as text with an L or T suffix. The constructor lays out, shows and focuses the
 * panel; from then on the two buttons, the turbo box and the field's delegate calls drive it. The
 * turbo box sets the flag from which confirm() picks the suffix. Both buttons end in close(), so
 * one panel serves for one answer. The alert variant shares only the formatting and reports L
 * values.
 */
#include "CustomDisplacementPanel.h"

#include "AlertView.h"
#include "Button.h"
#include "ButtonLook.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "Label.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kPanelWidth = 300;
constexpr int kPanelHeight = 165;

Label *plainLabel(const QRect &frame, const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new Label(text, parent);
    label->setGeometry(frame);
    label->setTextColor(Qt::black);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// Reports "确定" (index 1) of the older alert form with the alert's text.
class AlertFormDelegate : public QObject, public AlertViewDelegate
{
public:
    // Parenting the delegate to the alert ties their lifetimes: it is destroyed with the alert, so
    // no caller has to keep or delete it.
    AlertFormDelegate(AlertView *alert, CustomDisplacementPanel::ConfirmBlock confirmed)
        : QObject(alert), m_confirmed(std::move(confirmed))
    {
    }
    void alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex) override
    {
        // A missing field counts as empty text, and empty text reports nothing.
        const QString text = alertView->textFieldAtIndex(0) ? alertView->textFieldAtIndex(0)->text() : QString();
        if (buttonIndex == 1 && !text.isEmpty() && m_confirmed)
            m_confirmed(CustomDisplacementPanel::displacementValue(text, false));
    }

private:
    CustomDisplacementPanel::ConfirmBlock m_confirmed;
};

} // namespace

CustomDisplacementPanel::CustomDisplacementPanel(QWidget *parent, ConfirmBlock confirmed)
    : QWidget(parent), m_confirmed(std::move(confirmed))
{
    // Without a parent a width of 320 is assumed, which puts the panel at x = (320 - 300) / 2 =
    // 10.
    const int parentWidth = parent ? parent->width() : 320;
    setGeometry((parentWidth - kPanelWidth) / 2, 10, kPanelWidth, kPanelHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xDF, 0xDF, 0xDF));
    setPalette(palette);

    Label *title = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(70, 10, 200, 30), QColor(Qt::black));
    title->setParent(this);
    title->setText(u"请选择排量"_s);

    m_field = new ::TextField(this);
    m_field->setGeometry(70, 45, 130, 30);
    m_field->setBorderStyle(::TextField::BorderStyle::RoundedRect);
    m_field->setTextColor(Qt::black);
    m_field->setStyleSheet(u"background-color: white;"_s);
    QFont font = m_field->font();
    font.setPixelSize(16);
    m_field->setFont(font);
    m_field->setKeyboardType(::TextField::KeyboardType::DecimalPad);
    m_field->setDelegate(this);

    m_units = plainLabel(QRect(205, 50, 40, 20), u"L"_s, 16, this);
    plainLabel(QRect(70, 90, 150, 20), u"是否具有涡轮增压（T）"_s, 14, this);

    m_turboBox = new Button(this);
    m_turboBox->setGeometry(215, 90, 20, 20);
    m_turboBox->setBackgroundImage(Fenwold::Image::pixmapNamed(u"checkbuttonImage1"_s), Button::Normal);
    const QPixmap ticked = Fenwold::Image::pixmapNamed(u"checkbuttonImage2"_s);
    m_turboBox->setBackgroundImage(ticked, Button::Selected);
    m_turboBox->setBackgroundImage(ticked, Button::Highlighted);
    connect(m_turboBox, &Button::clicked, this, &CustomDisplacementPanel::checkboxSelected);

    // QRect::bottom() is the last row inside the rectangle, hence the + 1: 74 + 1 + 40 = 115, so
    // the 40-pixel buttons end at 155 in the 165-pixel panel.
    const int buttonsTop = m_field->geometry().bottom() + 1 + 40;
    auto makeButton = [this, buttonsTop](int x, int tag, const QString &title) {
        auto *button = new Button(this);
        ButtonLook::setSystem(button);
        button->setGeometry(x, buttonsTop, 40, 40);
        button->setTag(tag);
        button->setTitle(title);
        return button;
    };
    m_cancel = makeButton(70, kCancelTag, u"取消"_s);
    m_confirm = makeButton(160, kConfirmTag, u"确定"_s);
    connect(m_cancel, &Button::clicked, this, &CustomDisplacementPanel::cancel);
    connect(m_confirm, &Button::clicked, this, &CustomDisplacementPanel::confirm);

    // A child added to a parent that is already visible stays hidden until show() is called;
    // raise() then puts it above its siblings.
    show();
    raise();
    m_field->becomeFirstResponder();
}

// Box, flag and unit label change together here. Ticking the box by other means would leave the
// flag, and so the reported suffix, behind.
void CustomDisplacementPanel::checkboxSelected()
{
    m_turboBox->setSelected(!m_turboBox->isSelected());
    m_buttonSelected = m_turboBox->isSelected();
    m_units->setText(m_buttonSelected ? u"T"_s : u"L"_s);
}

// Rounds to one decimal: "2" gives "2.0L", and "1.84" with turbo gives "1.8T". Text that is not a
// number converts to 0, so "." gives "0.0L".
QString CustomDisplacementPanel::displacementValue(const QString &text, bool turbo)
{
    return QString::asprintf(turbo ? "%.1fT" : "%.1fL", text.toDouble());
}

void CustomDisplacementPanel::confirm()
{
    // Text, flag and callback are copied before closing, so the report below does not depend on
    // the state of a closed panel. With an empty field the panel still closes, but nothing is
    // reported.
    const QString text = m_field->text();
    const bool turbo = m_buttonSelected;
    ConfirmBlock confirmed = m_confirmed;
    close();
    if (!text.isEmpty()) {
        m_buttonSelected = false;
        if (confirmed)
            confirmed(displacementValue(text, turbo));
    }
}

void CustomDisplacementPanel::cancel()
{
    close();
    // The field can still be read here because close() only schedules the deletion.
    if (!m_field->text().isEmpty())
        m_buttonSelected = false;
}

// deleteLater() keeps the panel alive until control returns to the event loop, so the clicked
// signal can finish and callers can still use members afterwards. The delegate is detached before
// the focus is cleared, so that the field no longer calls back into a closing panel.
void CustomDisplacementPanel::close()
{
    m_field->setDelegate(nullptr);
    m_field->clearFocus();
    hide();
    deleteLater();
}

bool CustomDisplacementPanel::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int,
                                                                                     int, const QString &string)
{
    if (textField != m_field)
        return true;
    // Tests only the inserted characters; an empty replacement passes this loop.
    for (const QChar c : string) {
        if ((c < u'0' || c > u'9') && c != u'.')
            return false;
    }
    const QString text = textField->text();
    const int point = int(text.indexOf(u'.'));
    if (point >= 0) {
        if (text.contains(u".."_s) || point == 0)
            return false;
        if (text.size() - point - 1 > 1) {
            textField->setText(text.left(point + 2));
            return false;
        }
        return true;
    }
    if (text.size() >= 3) {
        textField->setText(text.left(2));
        return false;
    }
    return true;
}

AlertView *CustomDisplacementPanel::showAlertForm(ConfirmBlock confirmed)
{
    auto *alert = new AlertView(u"请输入自定义排量"_s, QString(), nullptr, u"取消"_s, {u"确定"_s});
    alert->setDelegate(new AlertFormDelegate(alert, std::move(confirmed)));
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    alert->show();
    return alert;
}
