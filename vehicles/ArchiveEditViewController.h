#pragma once

#include "ActionSheetPicker.h"
#include "BaseViewController.h"
#include "KZFooterView.h"
#include "TableView.h"
#include "TextField.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>


// Base of the three archive edit forms: one section of labelled fields (tag 100 + row), each row's
// cell made once and kept for the form's life; the record being edited as a JSON object, so keys
// no row shows travel back unchanged; the "  保存  " bar button; typed rows store their text when
// editing ends; picker rows open their picker instead of the keyboard, a disabled (locked) row
// neither; the list's content height
// follows the keyboard; a failed request hides the progress display and toasts its message.
class ArchiveEditViewController : public BaseViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TextFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int kFirstTag = 100;
    static constexpr int kRowHeight = 44;
    static constexpr int kToastMsec = 2000;

    struct FieldRow
    {
        QString label;
        QString key;         // record key the typed text goes to ("" for none)
        QString placeholder;
        bool picker = false; // opens a picker, never the keyboard; shows the drop-down mark
        TextField::KeyboardType keyboard = TextField::KeyboardType::Default;
    };

    explicit ArchiveEditViewController(QObject *parent = nullptr);
    ~ArchiveEditViewController() override;

    const QJsonObject &editDict() const { return m_editDict; }
    bool hasRecord() const { return m_hasRecord; }
    const QVariantMap &staticInfoKeyDict() const { return m_staticInfoKeyDict; }
    TableView *tableView() const { return m_tableView; }
    KZFooterView *footerView() const { return m_footerView; }
    TextField *curTextField() const { return m_curTextField; }
    // The field of a row by its tag, its cell made when it was not yet.
    TextField *rowField(int tag);
    // The picker opened last, while it is up.
    ActionSheetPicker *currentPicker() const { return m_currentPicker; }

    void viewDidLoad() override;
    // Ends editing, runs the checks and sends the record.
    virtual void modifySataticProperty() = 0;
    // Pushes the add-vehicle help page.
    void helpBtnClick();

    TextField *textFieldWithTagWithNameWithValueWithFrameWithCell(int tag, const QString &name, const QString &value,
                                                                  const QRect &frame, TableViewCell *cell);

    void keyboardWillShow();
    void keyboardWillHide();

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(TableView *tableView, int section) override;

    // TextFieldDelegate
    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual const QList<FieldRow> &rows() const = 0;
    virtual QString formTitle() const = 0;
    // The row's first text: the record value's text form unless a subclass shows a name.
    virtual QString initialValue(int row) const;
    // The right view of a row's field (the drop-down mark unless a subclass has another).
    virtual QWidget *rightViewForTag(int tag, const QRect &frame);
    // Whether the right view shows (the picker rows' drop-down mark).
    virtual bool showsRightView(int tag) const { return rows().value(tag - kFirstTag).picker; }
    // A picker row's tap (the keyboard never opens for it).
    virtual void openPicker(TextField *field) = 0;
    // Scrolls the list for the row that began editing.
    virtual void scrollForEditingRow(int row) = 0;
    virtual QRect tableFrame() const;
    virtual bool hasSectionFooter() const { return true; }
    // Whether a row gets its placeholder only when its first value is empty or blank (else every
    // row has it, shown whenever the field is empty, also after its text was cleared).
    virtual bool placeholderOnlyWhenEmpty() const { return false; }
    // The list's content height while the keyboard shows and after it hid.
    virtual qreal keyboardShownContentHeight() const = 0;
    virtual qreal keyboardHiddenContentHeight() const = 0;

    // `rows` with the labels and record keys of a section's rows, in order.
    static QList<FieldRow> withLabels(QList<FieldRow> rows, const QList<std::pair<QString, QString>> &labels);
    // Sets the record (a copy of the section) and lets the list show its rows.
    void setRecord(const QJsonObject &record);
    QJsonObject &record() { return m_editDict; }
    void resignCurrent();
    void toast(const QString &text) const;
    // Scrolls row `row` to the middle (or bottom) of the list, or the list to offset y, in 0.3 s.
    void scrollRowTo(int row, TableView::ScrollPosition position);
    void scrollToOffsetY(qreal y);
    // A list picker with its first row selected, anchored at `field`; Done puts the chosen text
    // into the field first (empty for no rows) and then runs `chosen` while the form exists.
    ActionSheetPicker *showStringPicker(const QString &title, const QStringList &names, TextField *field,
                                        std::function<void(int index, const QString &text)> chosen);
    // A date picker starting now (latest day today when `limitToday`); the chosen day, as
    // "yyyy-MM-dd", goes to `chosen` while the form exists.
    ActionSheetPicker *showDatePicker(const QString &title, TextField *field, bool limitToday,
                                      std::function<void(const QString &day)> chosen);
    void setCurrentPicker(ActionSheetPicker *picker);
    // Sends the record with the progress display.
    void sendSave(const QJsonObject &envelope, int tag);
    void popSelf();

private:
    bool m_hasRecord = false;
    QJsonObject m_editDict;
    QVariantMap m_staticInfoKeyDict;
    QPointer<TableView> m_tableView;
    QPointer<KZFooterView> m_footerView;
    QPointer<TextField> m_curTextField;
    QHash<int, QPointer<TableViewCell>> m_cells;
    QHash<int, QPointer<TextField>> m_fields;
    QPointer<ActionSheetPicker> m_currentPicker;
};
