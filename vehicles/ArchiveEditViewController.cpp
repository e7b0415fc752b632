/*
 * Runs an editable form whose rows come from rows() and whose values live in the JSON record
 * m_editDict. Each row is built once as a cell with a text field, and its tag, kFirstTag plus the
 * row, leads from the field back to the row. Typed text reaches the record when a field ends
 * editing, while picker rows never take the keyboard and report through a callback. Leaving a
 * field therefore has to happen before a picker opens or another screen is pushed.
 */
#include "ArchiveEditViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "AddVehicleHelpInfo.h"
#include "AppWindow.h"
#include "ArchiveCodes.h"
#include "CellFrame.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Keyboard.h"
#include "NavigationController.h"
#include "Toast.h"
#include "Utility.h"

#include <QEvent>

using namespace Qt::Literals::StringLiterals;

ArchiveEditViewController::ArchiveEditViewController(QObject *parent)
    : BaseViewController(parent)
{
}

ArchiveEditViewController::~ArchiveEditViewController() = default;

void ArchiveEditViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(formTitle());
    // Loaded before the table exists, so the code tables are ready when the first cell is made.
    m_staticInfoKeyDict = ArchiveCodes::loadStaticInfoKeyDict();

    QWidget *root = view();
    m_tableView = new TableView(TableView::Style::Plain, root);
    m_tableView->setGeometry(tableFrame());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setAllowsSelection(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_footerView = new KZFooterView(QRectF(0, 0, root->width(), 30));
    m_tableView->setTableFooterView(m_footerView);
    m_tableView->show();

    setRightBarButtonItemWithTitleImageTargetAction(u"  保存  "_s, QString(), this, [this] { modifySataticProperty(); });
    connect(&Keyboard::instance(), &Keyboard::willShow, this, [this] { keyboardWillShow(); });
    connect(&Keyboard::instance(), &Keyboard::willHide, this, [this] { keyboardWillHide(); });
}

// Needs a loaded view. A root 320 wide gives a table 300 wide with 10 free on either side.
QRect ArchiveEditViewController::tableFrame() const
{
    QWidget *root = viewIfLoaded();
    int height = visibleHeight();
    return QRect(10, 0, root->width() - 20, height);
}

QList<ArchiveEditViewController::FieldRow>
ArchiveEditViewController::withLabels(QList<FieldRow> rows, const QList<std::pair<QString, QString>> &labels)
{
    // Pairs by position and stops at the shorter list, so surplus rows keep their own label and
    // key.
    for (int i = 0; i < rows.size() && i < labels.size(); ++i) {
        rows[i].label = labels.at(i).first;
        rows[i].key = labels.at(i).second;
    }
    return rows;
}

void ArchiveEditViewController::setRecord(const QJsonObject &record)
{
    // Until this is called the table reports no rows. Cells already made are not touched and keep
    // their text.
    m_editDict = record;
    m_hasRecord = true;
}

void ArchiveEditViewController::helpBtnClick()
{
    // Ending the edit first writes the typed text into the record before the screen is covered.
    resignCurrent();
    pushScreen(new AddVehicleHelpInfo);
}

QString ArchiveEditViewController::initialValue(int row) const
{
    // A missing key, or null in the record, gives an empty text.
    return ArchiveCodes::textOf(m_editDict.value(rows().value(row).key));
}

QWidget *ArchiveEditViewController::rightViewForTag(int, const QRect &frame)
{
    auto *drop = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s));
    // A square as high as the field: a frame of 260 by 40 gives a 40 by 40 arrow.
    drop->resize(frame.height(), frame.height());
    drop->setContentMode(ImageView::ContentMode::Center);
    return drop;
}

TextField *ArchiveEditViewController::textFieldWithTagWithNameWithValueWithFrameWithCell(int tag, const QString &name,
                                                                                       const QString &value,
                                                                                       const QRect &frame,
                                                                                       TableViewCell *cell)
{
    // value() returns a default row for a tag outside the list, so the field is then built without
    // a placeholder of its own.
    const FieldRow row = rows().value(tag - kFirstTag);
    QWidget *right = rightViewForTag(tag, frame);
    TextField *field = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(frame, 0, name, right);
    field->setText(value);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setReturnKeyType(TextField::ReturnKeyType::Done);
    field->setDelegate(this);
    field->setTag(tag);
    if (!placeholderOnlyWhenEmpty() || Fenwold::String::isStringEmptyOrBlank(value))
        field->setPlaceholder(row.placeholder);
    field->setKeyboardType(row.keyboard);
    // The right view is made for each row and merely switched on or off here.
    field->setRightViewMode(showsRightView(tag) ? TextField::ViewMode::Always : TextField::ViewMode::Never);
    // Lets eventFilter() see a press before the field does.
    field->installEventFilter(this);
    if (cell) {
        field->setParent(cell->contentView());
        field->setGeometry(frame);
        auto *line = new QWidget(cell->contentView());
        // A plain QWidget paints its palette's window colour only with this switched on; without
        // it the line would be invisible.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
        line->setPalette(palette);
        line->setGeometry(145, 0, 1, kRowHeight);
    }
    return field;
}

// Gives the field of a row even if the table has not asked for its cell yet, by building the cell
// on the spot. Null means there is no record, no table or no such row.
TextField *ArchiveEditViewController::rowField(int tag)
{
    const int row = tag - kFirstTag;
    if (!m_hasRecord || row < 0 || row >= rows().size() || !m_tableView)
        return nullptr;
    if (!m_fields.value(row))
        tableViewCellForRowAtIndexPath(m_tableView, IndexPath(0, row));
    return m_fields.value(row);
}

int ArchiveEditViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return m_hasRecord ? int(rows().size()) : 0;
}

TableViewCell *ArchiveEditViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                        const IndexPath &indexPath)
{
    const int row = indexPath.row;
    // Cells are kept per row and not recycled among rows, because their fields hold what the user
    // has entered.
    if (TableViewCell *made = m_cells.value(row))
        return made;
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QString::number(row), tableView);
    // Starts hidden, since rowField() may make a cell before the table has laid it out.
    cell->hide();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    CellFrame::apply(cell, row == rows().size() - 1);
    // With a table 300 wide the field is 260 wide, leaving 20 on both sides.
    const QRect frame(20, 2, tableView->width() - 40, 40);
    TextField *field = textFieldWithTagWithNameWithValueWithFrameWithCell(kFirstTag + row, rows().value(row).label,
                                                                          initialValue(row), frame, cell);
    m_cells.insert(row, cell);
    m_fields.insert(row, field);
    return cell;
}

qreal ArchiveEditViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

qreal ArchiveEditViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 10;
}

qreal ArchiveEditViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    // Height and view of the section footer both follow hasSectionFooter() and must agree.
    return hasSectionFooter() ? 10 : 0;
}

QWidget *ArchiveEditViewController::tableViewViewForHeaderInSection(TableView *, int)
{
    return new QWidget;
}

QWidget *ArchiveEditViewController::tableViewViewForFooterInSection(TableView *, int)
{
    return hasSectionFooter() ? new QWidget : nullptr;
}

bool ArchiveEditViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on a field asks first, as becomeFirstResponder() does: picker rows open their picker.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *field = qobject_cast<TextField *>(watched);
        // Swallowing the press keeps focus away from a field that refuses editing. A field that
        // already has focus is passed over, so taps can still move its cursor.
        if (field && field->delegate() == this && !field->hasFocus() && !textFieldShouldBeginEditing(field))
            return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

void ArchiveEditViewController::resignCurrent()
{
    if (m_curTextField)
        m_curTextField->resignFirstResponder();
}

// False means the field gets no keyboard: the row is locked, or its picker was opened instead. The
// lock is tested first, so a tap on a locked row leaves the current edit alone. The previous field
// is resigned before the picker opens, which stores its text.
bool ArchiveEditViewController::textFieldShouldBeginEditing(TextField *textField)
{
    // A locked (greyed) row neither edits nor opens its picker.
    if (!textField->isEnabled())
        return false;
    resignCurrent();
    const int row = textField->tag() - kFirstTag;
    if (row < 0 || row >= rows().size() || !rows().at(row).picker)
        return true;
    openPicker(textField);
    return false;
}

void ArchiveEditViewController::textFieldDidBeginEditing(TextField *textField)
{
    // Remembered so that resignCurrent() can end this edit later.
    m_curTextField = textField;
    const int row = textField->tag() - kFirstTag;
    if (row >= 0 && row < rows().size())
        scrollForEditingRow(row);
}

void ArchiveEditViewController::textFieldDidEndEditing(TextField *textField)
{
    const int row = textField->tag() - kFirstTag;
    if (row < 0 || row >= rows().size())
        return;
    const FieldRow &field = rows().at(row);
    // Picker rows are left out because their choice is handed to the picker's callback. A row
    // without a key has no place in the record.
    if (!field.picker && !field.key.isEmpty())
        m_editDict.insert(field.key, textField->text());
}

bool ArchiveEditViewController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

void ArchiveEditViewController::keyboardWillShow()
{
    if (!m_tableView)
        return;
    // The content height is changed while the keyboard is up and set back in keyboardWillHide(),
    // which alters how far the rows can scroll.
    m_tableView->setContentSize(QSizeF(m_tableView->contentSize().width(), keyboardShownContentHeight()));
}

void ArchiveEditViewController::keyboardWillHide()
{
    if (!m_tableView)
        return;
    m_tableView->setContentSize(QSizeF(m_tableView->contentSize().width(), keyboardHiddenContentHeight()));
}

void ArchiveEditViewController::scrollRowTo(int row, TableView::ScrollPosition position)
{
    // Rows past the end are ignored, which also covers a table that has no record yet.
    if (m_tableView && row < m_tableView->numberOfRowsInSection(0))
        m_tableView->scrollToRowAtIndexPath(IndexPath(0, row), position, true);
}

void ArchiveEditViewController::scrollToOffsetY(qreal y)
{
    if (m_tableView)
        m_tableView->setContentOffset(QPointF(m_tableView->contentOffset().x(), y), true);
}

void ArchiveEditViewController::toast(const QString &text) const
{
    QWidget *v = viewIfLoaded();
    // Falls back to the key window while this screen's view is not loaded or has no window.
    Toast::showText(text, v && v->window() ? v->window() : AppWindow::keyWindow(), kToastMsec);
}

void ArchiveEditViewController::setCurrentPicker(ActionSheetPicker *picker)
{
    m_currentPicker = picker;
}

ActionSheetPicker *ArchiveEditViewController::showStringPicker(const QString &title, const QStringList &names,
                                                               TextField *field,
                                                               std::function<void(int, const QString &)> chosen)
{
    resignCurrent();
    QPointer<ArchiveEditViewController> self(this);
    QPointer<TextField> target(field);
    m_currentPicker = ActionSheetStringPicker::show(title, names, 0, field,
                                                    [self, target, chosen](int index, const QString &text) {
                                                        // The picker can outlast the screen or the field, so
                                                        // both are held weakly and checked when the choice
                                                        // arrives.
                                                        if (!self)
                                                            return;
                                                        // The text is set before the callback runs, so the
                                                        // callback may read the field or replace its text.
                                                        if (target)
                                                            target->setText(text);
                                                        if (chosen)
                                                            chosen(index, text);
                                                    });
    return m_currentPicker;
}

// Reports the day as text such as "2024-03-05" in local time. Unlike showStringPicker() it does
// not set the field's text; the callback has to.
ActionSheetPicker *ArchiveEditViewController::showDatePicker(const QString &title, TextField *field, bool limitToday,
                                                             std::function<void(const QString &)> chosen)
{
    const QDateTime now = Clock::instance().now();
    QPointer<ArchiveEditViewController> self(this);
    auto done = [self, chosen](const QDateTime &date) {
        if (self && chosen)
            chosen(date.toLocalTime().date().toString(u"yyyy-MM-dd"_s));
    };
    // With the limit there is no earliest date, and the same moment serves as start value and
    // latest date, so the start value lies within the range.
    m_currentPicker = limitToday ? ActionSheetDatePicker::show(title, ActionSheetDatePicker::Mode::Date, now,
                                                               QDateTime(), now, field, done)
                                 : ActionSheetDatePicker::show(title, ActionSheetDatePicker::Mode::Date, now, field, done);
    return m_currentPicker;
}

// Progress is shown before the request starts, and the tag tells the reply handler which save was
// answered.
void ArchiveEditViewController::sendSave(const QJsonObject &envelope, int tag)
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(envelope, tag);
}

void ArchiveEditViewController::popSelf()
{
    // Takes the top screen off the stack, so it fits only while this screen is on top. Outside a
    // stack it does nothing.
    if (NavigationController *stack = navigationController())
        stack->popViewController(true);
}

// The edited record is kept after a failure, so the user can save again without retyping.
void ArchiveEditViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    hideWindowProgress();
    Utility::showHttpErrorMessage(error, AppWindow::keyWindow());
}
