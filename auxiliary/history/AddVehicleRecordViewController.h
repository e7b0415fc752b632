#pragma once

#include "BaseViewController.h"
#include "TextField.h"
#include "TextView.h"

#include <QDateTime>
#include <QPointer>
#include <optional>

#include "Label.h"
#include "ScrollView.h"

// "---": one dated business record of the current vehicle (date and time, one of the six history
// types, a title and at most 120 characters of content) sent as addVehicleBusinessHis without
// cost and place. It sends at once, without checking the input; the form keeps its input.
class KeyboardScrollKeeper;

class AddVehicleRecordViewController : public BaseViewController, public TextFieldDelegate, public TextViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kDateRowTag = 1000, kTypeRowTag = 1001, kTitleTag = 1002, kContentTag = 1003 };
    static constexpr int kMaxContent = 120;

    explicit AddVehicleRecordViewController(QObject *parent = nullptr);

    static QString tooLongText() { return QStringLiteral("字符个数不能大于120"); }
    static QString futureText() { return QStringLiteral("设置的时间不能大于当前时间"); }

    Label *timeLable() const { return m_timeLable; }
    Label *catagoryLabel() const { return m_catagoryLabel; }
    std::optional<QString> catagoryIndex() const { return m_catagoryIndex; }
    std::optional<QString> topicTextView() const { return m_topicTextView; }
    TextField *topicField() const { return m_topicField; }
    TextView *complaintDesc() const { return m_complaintDesc; }
    Label *topicLable() const { return m_topicLable; }
    Label *commentLabel() const { return m_commentLabel; }
    ScrollView *scrollView() const { return m_scrollView; }

    void viewDidLoad() override;

    void selectDate();
    void TimeWasSelected(const QDateTime &date);
    void selectCatagory();
    // The picker's done: the row chosen among the six types.
    void catagorySelected(int row);
    void keyBoardHide();
    void save();

    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;
    void textViewDidBeginEditing(TextView *textView) override;
    void textViewDidEndEditing(TextView *textView) override;
    void textViewDidChange(TextView *textView) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QWidget *makeRow(QWidget *parent, int y, int tag);

    QPointer<Label> m_timeLable;
    QPointer<Label> m_catagoryLabel;
    std::optional<QString> m_catagoryIndex;
    std::optional<QString> m_topicTextView;
    QPointer<TextField> m_topicField;
    QPointer<TextView> m_complaintDesc;
    QPointer<Label> m_topicLable;
    QPointer<Label> m_commentLabel;
    QPointer<ScrollView> m_scrollView;
    QPointer<KeyboardScrollKeeper> m_keyboardKeeper;
    QPointer<QWidget> m_dateRow;
    QPointer<QWidget> m_typeRow;
};
