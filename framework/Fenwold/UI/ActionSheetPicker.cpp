/*
 * Puts a dimmed sheet with a toolbar and a wheel over a host window and turns its two buttons into
 * one answer followed by closing. Showing builds the sheet first, then asks the subclass for its
 * wheel and moves that into the panel. Done and Cancel both run through answerAndClose(), which
 * calls the subclass's hook while the sheet still exists and then dismisses it. The m_shown flag
 * ties this together: it blocks a second showing, ignores late answers, and keeps the sheet's
 * destruction from releasing the picker twice.
 */
#include "ActionSheetPicker.h"

#include "AppWindow.h"
#include "Label.h"
#include "PickerView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// The dimmed overlay over the host window with the panel (toolbar and wheel) at its bottom. It
// takes every touch outside the panel, so nothing behind reacts while the picker is up.
class ActionSheetPicker::Sheet : public QWidget
{
public:
    // Being a child of the host, the sheet is destroyed along with it, which is what lets the
    // picker notice that its window has gone.
    explicit Sheet(QWidget *host)
        : QWidget(host)
    {
        setProperty("toolkitOverlay", true);
        setProperty("toolkitOverlayFill", true);
        panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("actionSheetPickerPanel"));
        panel->setAttribute(Qt::WA_StyledBackground, true);
        // The rule is bound to the object name so that the white background does not cascade to
        // the toolbar, the buttons or the wheel inside the panel.
        panel->setStyleSheet(QStringLiteral("#actionSheetPickerPanel { background: white; }"));
        toolbar = new QWidget(panel);
        toolbar->setObjectName(QStringLiteral("actionSheetPickerToolbar"));
        toolbar->setAttribute(Qt::WA_StyledBackground, true);
        toolbar->setStyleSheet(QStringLiteral("#actionSheetPickerToolbar { background: #f7f7f7;"
                                              " border-bottom: 1px solid #c8c7cc; }"));
        const QString buttonStyle = QStringLiteral("QPushButton { background: transparent; border: none; color: #005bac;"
                                                   " font-size: 16px; padding: 0 12px; %1 }"
                                                   " QPushButton:pressed { color: #7fadd5; }");
        cancelButton = new QPushButton(QStringLiteral("取消"), toolbar);
        cancelButton->setStyleSheet(buttonStyle.arg(QString()));
        doneButton = new QPushButton(QStringLiteral("完成"), toolbar);
        doneButton->setStyleSheet(buttonStyle.arg(QStringLiteral("font-weight: bold;")));
        for (QPushButton *b : {cancelButton, doneButton}) {
            // Without focus, a tap on either button leaves the keyboard focus where it was.
            b->setFocusPolicy(Qt::NoFocus);
            b->setCursor(Qt::PointingHandCursor);
        }
        titleLabel = new Label(toolbar);
        QFont f = titleLabel->font();
        f.setPixelSize(16);
        f.setBold(true);
        titleLabel->setFont(f);
        titleLabel->setTextAlignment(Qt::AlignCenter);
        if (host)
            setGeometry(host->rect());
        else
            resize(320, 568);
    }

    // Pins the panel to the bottom edge. In a sheet 320 by 568 the panel is 40 + 216 = 256 high
    // and starts at y = 312, and the title gets 320 - 144 = 176 between the two 72-wide buttons.
    // Below a width of 144 the title shrinks to nothing instead of going negative.
    void place()
    {
        const int h = toolbarHeight + pickerHeight;
        panel->setGeometry(0, height() - h, width(), h);
        toolbar->setGeometry(0, 0, width(), toolbarHeight);
        cancelButton->setGeometry(0, 0, 72, toolbarHeight);
        doneButton->setGeometry(width() - 72, 0, 72, toolbarHeight);
        titleLabel->setGeometry(72, 0, qMax(0, width() - 144), toolbarHeight);
    }

    QWidget *panel;
    QWidget *toolbar;
    QPushButton *cancelButton;
    QPushButton *doneButton;
    Label *titleLabel;

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 100));
    }
    // An ignored press would travel on to the parent, the host window; accepting it ends it here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// Whether an origin was given is stored separately, because the guarded pointer reads null both
// when there never was one and when it has been destroyed.
ActionSheetPicker::ActionSheetPicker(QObject *target, SuccessAction successAction, CancelAction cancelAction,
                                     QWidget *origin)
    : m_target(target)
    , m_successAction(std::move(successAction))
    , m_cancelAction(std::move(cancelAction))
    , m_origin(origin)
    , m_hadOrigin(origin != nullptr)
{
}

ActionSheetPicker::~ActionSheetPicker()
{
    // Cleared before the sheet is deleted, since the handler connected to its destroyed signal
    // would otherwise call deleteLater() on a picker already being destroyed.
    m_shown = false;
    delete m_sheet.data();
}

void ActionSheetPicker::setTitle(const QString &title)
{
    m_title = title;
    if (m_sheet)
        m_sheet->titleLabel->setText(title);
}

PickerView *ActionSheetPicker::pickerView() const
{
    return m_pickerView;
}

void ActionSheetPicker::setPickerView(PickerView *pickerView)
{
    m_pickerView = pickerView;
}

// Tries the origin's window, then the key window, then Qt's active window. The result can be null,
// in which case the sheet becomes a top-level window of its own fixed size.
QWidget *ActionSheetPicker::hostWindow() const
{
    if (m_origin)
        return m_origin->window();
    if (AppWindow *key = AppWindow::keyWindow())
        return key;
    return QApplication::activeWindow();
}

// The wheel has no parent yet; showActionSheetPicker() moves it into the panel, which then owns
// it.
PickerView *ActionSheetPicker::makePickerView(PickerViewDataSource *dataSource, PickerViewDelegate *delegate)
{
    auto *wheel = new PickerView(QRect(0, toolbarHeight, viewSize().width(), pickerHeight));
    wheel->setShowsSelectionIndicator(true);
    wheel->setDelegate(delegate);
    wheel->setDataSource(dataSource);
    setPickerView(wheel);
    return wheel;
}

QSize ActionSheetPicker::viewSize() const
{
    // Once the sheet exists its actual parent is used, so the width stays that of the window it
    // was put in even if another window becomes key. With no host it falls back to 320.
    QWidget *host = m_sheet ? m_sheet->parentWidget() : hostWindow();
    return {host ? host->width() : 320, toolbarHeight + pickerHeight};
}

// Like the other accessors below, gives null before showing. After dismissal it can still return a
// hidden widget until the deferred deletion runs.
QWidget *ActionSheetPicker::sheetView() const
{
    return m_sheet ? m_sheet->panel : nullptr;
}

QPushButton *ActionSheetPicker::doneButton() const
{
    return m_sheet ? m_sheet->doneButton : nullptr;
}

QPushButton *ActionSheetPicker::cancelButton() const
{
    return m_sheet ? m_sheet->cancelButton : nullptr;
}

Label *ActionSheetPicker::titleLabel() const
{
    return m_sheet ? m_sheet->titleLabel : nullptr;
}

void ActionSheetPicker::showActionSheetPicker()
{
    if (m_shown)
        return;
    QWidget *host = hostWindow();
    m_sheet = new Sheet(host);
    m_sheet->titleLabel->setText(m_title);
    m_sheet->place();
    connect(m_sheet->doneButton, &QPushButton::clicked, this, &ActionSheetPicker::done);
    connect(m_sheet->cancelButton, &QPushButton::clicked, this, &ActionSheetPicker::cancel);
    // The window going away takes the sheet with it, and the picker follows.
    connect(m_sheet, &QObject::destroyed, this, [this]() {
        if (m_shown) {
            m_shown = false;
            deleteLater();
        }
    });
    // Set before the subclass is asked for its wheel, so the hook already sees the picker as shown
    // and can measure through viewSize().
    m_shown = true;
    if (PickerView *wheel = configuredPickerView()) {
        wheel->setParent(m_sheet->panel);
        // Reparenting a widget hides it, so it has to be shown explicitly.
        wheel->show();
    }
    m_sheet->show();
    m_sheet->raise();
}

void ActionSheetPicker::done()
{
    answerAndClose(true);
}

void ActionSheetPicker::cancel()
{
    answerAndClose(false);
}

void ActionSheetPicker::answerAndClose(bool succeeded)
{
    if (!m_shown)
        return;
    // The hook runs caller code that may delete the picker, so the object is checked before it is
    // touched again.
    QPointer<ActionSheetPicker> self(this);
    if (succeeded)
        notifyTargetDidSucceedWithAction(m_target, m_successAction, m_origin);
    else
        notifyTargetDidCancelWithAction(m_target, m_cancelAction, m_origin);
    if (self)
        dismiss();
}

void ActionSheetPicker::dismiss()
{
    if (!m_shown)
        return;
    // Cleared first, so that the sheet's later destruction does not schedule a second release.
    m_shown = false;
    if (m_sheet) {
        m_sheet->hide();
        // Deletion is deferred because this normally runs inside a click signal from one of the
        // sheet's own buttons. Listeners to dismissed() still find a live picker, as its own
        // release is scheduled after the signal.
        m_sheet->deleteLater();
    }
    emit dismissed();
    deleteLater();
}
