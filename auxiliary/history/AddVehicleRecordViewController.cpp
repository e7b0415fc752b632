/*
 * Collects one dated record for the current vehicle and sends it in a single request. viewDidLoad
 * builds a scrolling form whose date and type rows open pickers; their callbacks return to
 * TimeWasSelected and catagorySelected, which fill the labels and m_catagoryIndex. The title is
 * copied to m_topicTextView when its field ends editing, while date and content stay in their
 * widgets until save() reads them. As delegate of both text inputs, the screen also runs the
 * hints, the keyboard scrolling and the length limit.
 */
#include "AddVehicleRecordViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KeyboardScrollKeeper.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Toast.h"
#include "Utility.h"
#include "VehicleHistoryViewController.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(AddVehicleRecordViewController)

namespace {
const QColor kLightGray(170, 170, 170);
const QString kBorderColor = u"#D4D4D2"_s;
const QString kCaptionColor = u"#253E7C"_s;
constexpr int kRowX = 20;
constexpr int kRowWidth = 280;
constexpr int kRowHeight = 40;

// The framed picture behind a row, same frame.
void frameBehind(QWidget *parent, const QRect &frame)
{
    // Has to be created before the control it frames: Qt stacks later siblings on top, so the
    // other order would put the picture over the control.
    auto *image = new ImageView(parent);
    image->setGeometry(frame);
    image->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"cell_frame_bottom"_s), 25, 10));
}

// A hint laid over an input as its child. It lets mouse events through, so a click on the hint
// still reaches the input; the delegate methods below hide and show it.
Label *placeholderLabel(QWidget *parent, const QString &text)
{
    auto *label = new Label(text, parent);
    label->setGeometry(8, 0, 280, 40);
    label->setTextColor(kLightGray);
    label->setFont(Fenwold::Label::pixelFont(15));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

AddVehicleRecordViewController::AddVehicleRecordViewController(QObject *parent) : BaseViewController(parent) {}

// The widget returned is a Button, and viewDidLoad relies on that when it casts the QWidget back
// with static_cast. Returning another type would break those casts.
QWidget *AddVehicleRecordViewController::makeRow(QWidget *parent, int y, int tag)
{
    const QRect frame(kRowX, y, kRowWidth, kRowHeight);
    frameBehind(parent, frame);
    auto *row = new Button(parent);
    row->setTag(tag);
    Fenwold::View::setTag(row, tag);
    row->setGeometry(frame);
    Fenwold::View::setBorder(row, Fenwold::Color::colorWithHexString(kBorderColor), 1);
    auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_drop_down_arrow"_s), row);
    arrow->setGeometry(250, 10, 20, 20);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

void AddVehicleRecordViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"---"_s);
    setRightBarButtonItemWithTitleImageTargetAction(u"  保存  "_s, QString(), this, [this] { save(); });
    QWidget *root = view();

    m_scrollView = new ScrollView(root);
    m_scrollView->setGeometry(0, 0, root->width(), visibleHeight());
    m_scrollView->setContentSize(QSizeF(320, 600));
    // The form scrolls the field being edited above the keyboard, in place of moving the view.
    m_keyboardKeeper = new KeyboardScrollKeeper(m_scrollView);
    auto *content = new QWidget;
    m_scrollView->addContentSubview(content, QRectF(0, 0, root->width(), root->height() + 600));

    // Created before the rows and inputs so that they lie on top and get their own clicks. A click
    // on the bare form lands here and runs keyBoardHide.
    auto *backdrop = new Button(content);
    backdrop->setGeometry(0, 0, root->width(), root->height() + 600);
    connect(backdrop, &Button::clicked, this, &AddVehicleRecordViewController::keyBoardHide);

    auto caption = [](QWidget *row, const QString &text) {
        auto *label = new Label(text, row);
        label->setGeometry(10, 10, 50, 20);
        label->setTextColor(Fenwold::Color::colorWithHexString(kCaptionColor));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    };

    auto *dateRow = static_cast<Button *>(makeRow(content, 60, kDateRowTag));
    caption(dateRow, u"日期:"_s);
    m_timeLable = new Label(dateRow);
    m_timeLable->setGeometry(70, 0, 280, 40);
    m_timeLable->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(dateRow, &Button::clicked, this, &AddVehicleRecordViewController::selectDate);
    m_dateRow = dateRow;

    auto *typeRow = static_cast<Button *>(makeRow(content, 140, kTypeRowTag));
    caption(typeRow, u"类型:"_s);
    m_catagoryLabel = new Label(typeRow);
    m_catagoryLabel->setGeometry(70, 0, 280, 40);
    m_catagoryLabel->setTextColor(Qt::black);
    m_catagoryLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(typeRow, &Button::clicked, this, &AddVehicleRecordViewController::selectCatagory);
    m_typeRow = typeRow;

    const QRect titleFrame(kRowX, 220, kRowWidth, kRowHeight);
    frameBehind(content, titleFrame);
    m_topicField = new TextField(content);
    m_topicField->setTag(kTitleTag);
    Fenwold::View::setTag(m_topicField, kTitleTag);
    m_topicField->setGeometry(titleFrame);
    m_topicField->setFont(Fenwold::Label::pixelFont(15));
    m_topicField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // An empty view 10 wide keeps the typed title off the left border, near the hint's own start
    // at x 8.
    auto *leftView = new QWidget;
    leftView->resize(10, 40);
    m_topicField->setLeftView(leftView);
    m_topicField->setLeftViewMode(TextField::ViewMode::Always);
    Fenwold::View::setBorder(m_topicField, Fenwold::Color::colorWithHexString(kBorderColor), 1);
    m_topicField->setDelegate(this);
    m_topicLable = placeholderLabel(m_topicField, u"请输入标题"_s);

    const QRect contentFrame(kRowX, 300, kRowWidth, 150);
    frameBehind(content, contentFrame);
    m_complaintDesc = new TextView(content);
    Fenwold::View::setTag(m_complaintDesc, kContentTag);
    m_complaintDesc->setGeometry(contentFrame);
    m_complaintDesc->setFont(Fenwold::Label::pixelFont(15));
    Fenwold::View::setBorder(m_complaintDesc, Fenwold::Color::colorWithHexString(kBorderColor), 1);
    m_complaintDesc->setDelegate(this);
    m_commentLabel = placeholderLabel(m_complaintDesc, u"请输入内容"_s);
    auto *hide = new Button;
    hide->resize(320, 20);
    hide->setBackgroundImage(Fenwold::Image::pixmapNamed(u"topkeyboard"_s));
    connect(hide, &Button::clicked, this, &AddVehicleRecordViewController::keyBoardHide);
    m_complaintDesc->setInputAccessoryView(hide);

    m_scrollView->show();
}

void AddVehicleRecordViewController::selectDate()
{
    // The choice arrives later, when this screen may be gone. QPointer turns null once the screen
    // is destroyed, so a late choice is dropped instead of reaching a deleted object;
    // selectCatagory() guards itself the same way.
    QPointer<AddVehicleRecordViewController> self(this);
    ActionSheetDatePicker::show(u"请选择时间"_s, ActionSheetDatePicker::Mode::Date, Clock::instance().now(), m_dateRow,
                                [self](const QDateTime &date) {
                                    if (self)
                                        self->TimeWasSelected(date);
                                });
}

void AddVehicleRecordViewController::TimeWasSelected(const QDateTime &date)
{
    // The comparison includes the time of day and uses the clock at the moment of choosing: with
    // now at 14:00, today 14:00 passes and today 15:00 is refused. A refused date leaves the label
    // as it was, so an earlier choice stands.
    if (date > Clock::instance().now()) {
        Toast::showText(futureText());
        return;
    }
    // 24-hour clock, so an afternoon time is not stored as a morning one
    m_timeLable->setText(date.toString(u"yyyy-MM-dd HH:mm"_s));
    m_timeLable->setTextColor(Qt::black);
}

void AddVehicleRecordViewController::selectCatagory()
{
    QPointer<AddVehicleRecordViewController> self(this);
    ActionSheetStringPicker::show(u"请选择类型"_s, VehicleHistoryViewController::vehicleTypeInfo(), 0, m_typeRow,
                                  [self](int index, const QString &) {
                                      if (self)
                                          self->catagorySelected(index);
                                  });
}

// Turns the picker's 0-based row into a 1-based type, kept as a string: row 2 shows 车辆保险 and
// stores "3", the type for which CustomCell::iconNameForType gives the insurance icon. A row
// outside the list changes nothing, and m_catagoryIndex stays unset until the first valid choice.
void AddVehicleRecordViewController::catagorySelected(int row)
{
    const QStringList names = VehicleHistoryViewController::vehicleTypeInfo();
    if (row < 0 || row >= names.size())
        return;
    m_catagoryLabel->setText(names.at(row));
    m_catagoryLabel->setTextColor(Qt::black);
    m_catagoryIndex = QString::number(row + 1);
}

void AddVehicleRecordViewController::keyBoardHide()
{
    if (m_complaintDesc)
        m_complaintDesc->resignFirstResponder();
}

void AddVehicleRecordViewController::textFieldDidBeginEditing(TextField *textField)
{
    // The hint goes when editing starts, before a character is typed, because it covers the place
    // where the text appears.
    m_topicLable->hide();
    if (m_keyboardKeeper)
        m_keyboardKeeper->beginEditing(textField);
}

void AddVehicleRecordViewController::textFieldDidEndEditing(TextField *textField)
{
    if (m_keyboardKeeper)
        m_keyboardKeeper->endEditing(textField);
    // The title for save() is taken here, not on each keystroke. As long as no title has been
    // entered, m_topicTextView stays unset and the hint comes back.
    if (!textField->text().isEmpty()) {
        m_topicTextView = textField->text();
        m_topicLable->hide();
    } else {
        m_topicLable->show();
    }
}

bool AddVehicleRecordViewController::textFieldShouldReturn(TextField *)
{
    // Return moves the user on to the content field.
    if (m_complaintDesc)
        m_complaintDesc->becomeFirstResponder();
    return true;
}

void AddVehicleRecordViewController::textViewDidBeginEditing(TextView *textView)
{
    m_commentLabel->hide();
    if (m_keyboardKeeper)
        m_keyboardKeeper->beginEditing(textView);
}

void AddVehicleRecordViewController::textViewDidEndEditing(TextView *textView)
{
    if (m_keyboardKeeper)
        m_keyboardKeeper->endEditing(textView);
    if (textView->text().isEmpty())
        m_commentLabel->show();
}

void AddVehicleRecordViewController::textViewDidChange(TextView *textView)
{
    const QString text = textView->text();
    // The limit counts UTF-16 units, so an emoji outside the basic plane takes two. Text of
    // exactly 120 is kept; a paste that makes 125 loses the last 5 units, wherever the paste went
    // in. Should setText report a change again, that second call finds 120 and stops.
    if (text.size() > kMaxContent) {
        Toast::showText(tooLongText());
        textView->setText(text.left(kMaxContent));
    }
}

void AddVehicleRecordViewController::save()
{
    // A missing vehicle becomes an empty id and so ends at the same toast as a blank one. The use
    // of vehicle->authId further down depends on this early return.
    const VehiclePtr vehicle = currentVehicle();
    const QString recordId = vehicle ? vehicle->objectId : QString();
    if (Fenwold::String::isStringEmptyOrBlank(recordId)) {
        Toast::showText(u"请选择车辆"_s);
        return;
    }
    // Undefined stands for a value that was not given, which JSON keeps apart from an empty
    // string. Type and title are passed this way while unset; date and content are passed just as
    // their widgets hold them.
    const QJsonValue absent(QJsonValue::Undefined);
    startHttpConnectionWithRequestData(
        NetProtocolDict::addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress(
            recordId, m_timeLable->text(), m_catagoryIndex ? QJsonValue(*m_catagoryIndex) : absent,
            m_topicTextView ? QJsonValue(*m_topicTextView) : absent, m_complaintDesc->text(), vehicle->authId, absent,
            absent, u""_s, u""_s, u""_s));
}

void AddVehicleRecordViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    // The reply itself is not read: arriving here is what counts as saved.
    Toast::showText(u"保存成功"_s);
}

void AddVehicleRecordViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}
