/*
 * Builds a centred alert box with texts, optional input fields and buttons, and forwards its
 * events to an optional delegate. Titles are registered in the constructor, and input fields are
 * created when the style is set, so callers can reach them before the box exists. buildPanel()
 * then moves the fields into the box and arranges the buttons, whose screen order is worked out
 * separately from their indexes.
 */
#include "AlertView.h"

#include "Label.h"
#include "TextField.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int boxWidth = 270;
const char *buttonStyle = "QPushButton { background: white; color: #007aff; border: none; border-top: 1px solid #dbdbdf;"
                          " font-size: 17px; min-height: 44px; } QPushButton:pressed { background: #e6e6e6; }";
} // namespace

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles, QWidget *parent)
    : ButtonPanel(parent)
    , m_message(message)
    , m_delegate(delegate)
{
    m_title = title;
    // Cancel is registered first here, so it has index 0 and the others start at 1; with a null
    // cancel title the others start at 0. An empty but non-null title still adds a button.
    if (!cancelButtonTitle.isNull())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
}

void AlertView::setAlertViewStyle(Style style)
{
    m_style = style;
    // Changing the style destroys the earlier fields with whatever was typed, so pointers obtained
    // from textFieldAtIndex() become invalid. Set the style before the panel is built:
    // buildPanel() places only the fields that exist when it runs.
    qDeleteAll(m_fields);
    m_fields.clear();
    if (style == Style::Default)
        return;
    const int count = style == Style::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto *f = new TextField(this);
        f->hide();
        // In the two-field style, field 0 is the login and field 1 the password, so only the
        // second hides its text.
        if (style == Style::SecureTextInput || (style == Style::LoginAndPasswordInput && i == 1))
            f->setSecureTextEntry(true);
        m_fields.append(f);
    }
}

TextField *AlertView::textFieldAtIndex(int index) const
{
    // value() returns null for an index out of range, including any index when the style has no
    // fields.
    return m_fields.value(index);
}

void AlertView::show()
{
    showIn(nullptr);
}

void AlertView::buildPanel()
{
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("alertBox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_box->setStyleSheet(QStringLiteral("#alertBox { background: #f7f7f7; border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(0);
    auto addText = [&](const QString &text, int px, bool bold) {
        if (text.isEmpty())
            return;
        auto *l = new Label(text, m_box);
        QFont f = l->font();
        f.setPixelSize(px);
        f.setBold(bold);
        l->setFont(f);
        l->setNumberOfLines(0);
        l->setTextAlignment(Qt::AlignHCenter);
        // Wrapping is measured at 270 - 32 = 238 pixels, the same width the label is then fixed
        // to; another width could make the computed height wrong.
        const QSize s = l->sizeThatFits(QSize(boxWidth - 32, 0));
        l->setFixedSize(boxWidth - 32, s.height() + 4);
        layout->addWidget(l, 0, Qt::AlignHCenter);
    };
    // Texts from replies may be of any length: they are cut before layout.
    addText(Label::cutText(m_title, maxTitleLength), 17, true);
    addText(Label::cutText(m_message, maxMessageLength), 13, false);
    for (TextField *f : std::as_const(m_fields)) {
        // setParent() hides a widget, so show() is needed after it even though the box itself is
        // shown later.
        f->setParent(m_box);
        f->setFixedSize(boxWidth - 32, 28);
        f->show();
        layout->addSpacing(8);
        layout->addWidget(f, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(16);
    // Button order on screen: with two buttons side by side, cancel left; else stacked, cancel last.
    QList<int> order;
    // With cancel at 0 and one other button the order becomes 0, 1; with two others it becomes 1,
    // 2, 0. Only the order changes: makeButton() still gets the original index, which the reports
    // depend on.
    for (int i = 0; i < m_titles.size(); ++i) {
        if (i != m_cancelIndex)
            order.append(i);
    }
    if (m_cancelIndex >= 0) {
        if (m_titles.size() == 2)
            order.prepend(m_cancelIndex);
        else
            order.append(m_cancelIndex);
    }
    if (m_titles.size() == 2) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (int i : order) {
            QPushButton *b = makeButton(i, m_box);
            b->setStyleSheet(QString::fromLatin1(buttonStyle));
            if (i == m_cancelIndex)
                b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { font-weight: bold; }"));
            row->addWidget(b);
        }
        // The row is created without a parent; adding it to the box's layout hands over its
        // ownership.
        layout->addLayout(row);
    } else {
        for (int i : order) {
            QPushButton *b = makeButton(i, m_box);
            b->setStyleSheet(QString::fromLatin1(buttonStyle));
            if (i == m_cancelIndex)
                b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { font-weight: bold; }"));
            layout->addWidget(b);
        }
    }
    // Width comes first, so that adjustSize() settles the height for it; centring then uses the
    // final size.
    m_box->setFixedWidth(boxWidth);
    m_box->adjustSize();
    m_box->show();
    resizeEvent(nullptr);
    // Focus goes to the first field so that typing can start without a click.
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
}

void AlertView::resizeEvent(QResizeEvent *)
{
    // A resize can arrive before the box is built, hence the test. In a panel 320 wide, the box
    // starts at x = (320 - 270) / 2 = 25.
    if (m_box)
        m_box->move((width() - m_box->width()) / 2, (height() - m_box->height()) / 2);
}

void AlertView::reportClicked(int index)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertViewClickedButtonAtIndex(this, index);
}

void AlertView::reportWillDismiss(int index)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertViewWillDismissWithButtonIndex(this, index);
}

void AlertView::reportDidDismiss(int index)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertViewDidDismissWithButtonIndex(this, index);
}

void AlertView::reportDidPresent()
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->didPresentAlertView(this);
}
