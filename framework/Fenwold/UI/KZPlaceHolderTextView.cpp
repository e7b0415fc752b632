/*
 * Lays a wrapped hint label over an empty text editor and supplies a bar that ends editing when
 * clicked. Changes to the hint, its colour, the font or the size all go through
 * refreshPlaceHolder, which creates the label on first need and lays it out again; typing just
 * switches its visibility. The bar is built on the first editing start with the option on, and is
 * handed to placeInputAccessory whenever focus comes or goes.
 */
#include "KZPlaceHolderTextView.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "InputAccessory.h"
#include "Label.h"

#include <QEvent>
#include <QScrollBar>

KZPlaceHolderTextView::KZPlaceHolderTextView(const QRect &frame, QWidget *parent)
    : TextView(parent)
{
    setGeometry(frame);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
    // The signal is named through QPlainTextEdit because this class's own textChanged() hides it.
    connect(this, &QPlainTextEdit::textChanged, this, &KZPlaceHolderTextView::textChanged);
}

KZPlaceHolderTextView::~KZPlaceHolderTextView()
{
    // The bar is created without a parent, so it is deleted here; the QPointer is null if it is
    // already gone.
    delete m_accessory.data();
}

void KZPlaceHolderTextView::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    refreshPlaceHolder();
}

void KZPlaceHolderTextView::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    refreshPlaceHolder();
}

void KZPlaceHolderTextView::refreshPlaceHolder()
{
    // An empty hint hides the label but keeps it for later use.
    if (m_placeholder.isEmpty()) {
        if (m_placeHolderLabel)
            m_placeHolderLabel->hide();
        return;
    }
    if (!m_placeHolderLabel) {
        m_placeHolderLabel = new Label(viewport());
        Fenwold::View::setTag(m_placeHolderLabel, placeHolderTag);
        m_placeHolderLabel->setNumberOfLines(0);
        // Clicks on the hint pass through to the viewport, so they still place the cursor.
        m_placeHolderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_placeHolderLabel->hide();
    }
    Label *label = m_placeHolderLabel;
    label->setFont(font());
    label->setTextColor(m_placeholderColor);
    label->setText(m_placeholder);
    // Leaves 8 pixels on both sides: a viewport 300 wide gives a label 284 wide, whose height
    // follows from wrapping at that width. The lower bound keeps a very narrow viewport from
    // giving a negative width.
    const int width = qMax(0, viewport()->width() - 16);
    label->setGeometry(8, 0, width, label->sizeThatFits(QSize(width, 0)).height());
    label->lower();
    label->setVisible(toPlainText().isEmpty());
}

void KZPlaceHolderTextView::textChanged()
{
    if (!m_placeholder.isEmpty() && m_placeHolderLabel)
        m_placeHolderLabel->setVisible(toPlainText().isEmpty());
}

QWidget *KZPlaceHolderTextView::inputAccessoryView() const
{
    return m_accessory;
}

bool KZPlaceHolderTextView::becomeFirstResponder()
{
    if (m_showAccessoryView)
        initKeyboardHideButton();
    return TextView::becomeFirstResponder();
}

void KZPlaceHolderTextView::initKeyboardHideButton()
{
    // Both editing entry points call this, so an existing bar is kept. If it was destroyed
    // elsewhere the QPointer is null and a new one is made.
    if (m_accessory)
        return;
    auto *bar = new Button;
    bar->setBackgroundImage(QPixmap::fromImage(Fenwold::Image::kzImageNamed(QStringLiteral("topkeyboard"))),
                            Button::Normal);
    bar->resize(Geometry::deviceSize().width(), 25);
    bar->hide();
    connect(bar, &Button::clicked, this, &KZPlaceHolderTextView::hideKeyboardByTopButton);
    m_accessory = bar;
}

void KZPlaceHolderTextView::hideKeyboardByTopButton()
{
    resignFirstResponder();
}

void KZPlaceHolderTextView::focusInEvent(QFocusEvent *event)
{
    // Focus can arrive by click or Tab without becomeFirstResponder(), so the bar is prepared here
    // as well.
    if (m_showAccessoryView)
        initKeyboardHideButton();
    TextView::focusInEvent(event);
    placeInputAccessory(this, m_accessory);
}

void KZPlaceHolderTextView::focusOutEvent(QFocusEvent *event)
{
    TextView::focusOutEvent(event);
    placeInputAccessory(this, m_accessory);
}

void KZPlaceHolderTextView::showEvent(QShowEvent *event)
{
    TextView::showEvent(event);
    refreshPlaceHolder();
}

void KZPlaceHolderTextView::resizeEvent(QResizeEvent *event)
{
    TextView::resizeEvent(event);
    // A new width changes where the hint wraps, and with it the label's height.
    refreshPlaceHolder();
}

void KZPlaceHolderTextView::changeEvent(QEvent *event)
{
    TextView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refreshPlaceHolder();
}
