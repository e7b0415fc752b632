/*
 * Lays out a scrolling renewal form, sends the registration date, seat code and car price to the
 * server, and shows the premiums that come back. The figures live in m_quote: replies, ticks,
 * amount choices and edits of the two loss fields change it, and render() then copies its texts
 * into labels found by tag. Date and price are read back from their widgets when a calculation
 * starts, while the seat code is kept apart in m_countSeat. A second request, sent on load,
 * fetches insurers; if it yields some, a bar button opens a sheet that leads to the chosen
 * insurer's page.
 */
#include "InsuranceCalculatorViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "ApiAddress.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "KZCheckButton.h"
#include "Keyboard.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "Toast.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(InsuranceCalculatorViewController)

const FieldTable<insuranceData> &insuranceData::fields()
{
    // The table is a function-local static, built on the first call and then shared by reference.
    // The quoted names are the JSON keys, so they must match the reply's spelling exactly.
    static const FieldTable<insuranceData> table = FieldTable<insuranceData>()
        .text("insuranceName", &insuranceData::insuranceName)
        .text("insuranceUrl", &insuranceData::insuranceUrl);
    return table;
}

const FieldTable<appInsuranceCompanyListDetail> &appInsuranceCompanyListDetail::fields()
{
    // Each element of "dataList" is mapped through insuranceData's own table.
    static const FieldTable<appInsuranceCompanyListDetail> table = FieldTable<appInsuranceCompanyListDetail>()
        .list<insuranceData>("dataList", &appInsuranceCompanyListDetail::dataList);
    return table;
}

namespace {

const QColor kMoney(0xF4, 0x5B, 0x1E);
const QColor kDarkGrey(0x55, 0x55, 0x55);
constexpr int kRowHeight = 40;
constexpr int kRowStep = 39;
// kSeatRows and kSeatCodes are parallel: seatChosen() uses one index for both, so an entry added
// to one needs its partner in the other at the same position.
const QStringList kSeatRows{u"6座以下"_s, u"6-10座"_s, u"10座以上"_s};
const QStringList kSeatCodes{u"5"_s, u"8"_s, u"11"_s};

} // namespace

InsuranceCalculatorViewController::InsuranceCalculatorViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void InsuranceCalculatorViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    buildForm();
    getData();
    setTitle(u"续保计算"_s);
    Keyboard &keyboard = Keyboard::instance();
    // Passing this as the context object drops the connection when the controller is destroyed.
    // The extra content height equals the keyboard's, so the lowest rows can still be scrolled
    // clear of it; a keyboard 260 high gives keyboardContentHeight + 260.
    connect(&keyboard, &Keyboard::willShow, this, [this](const QRect &endFrame) {
        if (m_scrollView)
            m_scrollView->setContentSize(QSizeF(m_scrollView->contentSize().width(), endFrame.height() + keyboardContentHeight));
    });
    connect(&keyboard, &Keyboard::willHide, this, [this]() {
        if (m_scrollView)
            m_scrollView->setContentSize(QSizeF(m_scrollView->contentSize().width(), keyboardContentHeight));
    });
}

::Label *InsuranceCalculatorViewController::addLabel(QWidget *row, const QRect &frame, const QString &text, int tag,
                                                      bool money)
{
    auto *label = new ::Label(row);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setTextColor(money ? kMoney : kDarkGrey);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(text);
    // Tag 0 marks a fixed caption that nobody looks up later. Any other tag must be unique, since
    // a second insert under the same key would replace the first label and render() would no
    // longer reach it.
    if (tag)
        m_labels.insert(tag, label);
    return label;
}

TextField *InsuranceCalculatorViewController::addField(QWidget *row, const QRect &frame, const QString &placeholder,
                                                        int tag)
{
    auto *field = new TextField(row);
    field->setGeometry(frame);
    field->setPlaceholder(placeholder);
    field->setTag(tag);
    field->setKeyboardType(TextField::KeyboardType::NumberPad);
    field->setReturnKeyType(TextField::ReturnKeyType::Done);
    field->setDelegate(this);
    // Stored by tag so that caculate(), seatChosen() and closeAllInput() can find the field again.
    m_fields.insert(tag, field);
    return field;
}

// Rows are stacked from top to bottom through the running offset y, so the order of the statements
// is the order on screen. Tagged labels, fields and check boxes are registered on the way, which
// is why the initial ticks and the first render() come last.
void InsuranceCalculatorViewController::buildForm()
{
    QWidget *v = view();
    const int width = v->width();
    m_scrollView = new ScrollView(v);
    // The clamp keeps the height from going negative when there is no visible space.
    m_scrollView->setGeometry(0, 0, width,
                              qMax(0, visibleHeight()));
    m_scrollView->setContentSize(QSizeF(width, contentHeight));
    auto *closer = new Button;
    // Added before any row, so the rows and their controls lie above it and it receives only
    // clicks that land on bare background.
    m_scrollView->addContentSubview(closer, QRectF(0, 0, width, 1100));
    connect(closer, &Button::clicked, this, [this]() { closeAllInput(); });

    int y = 10;
    const int rowWidth = width - 20;
    // Captures y by reference: each call places a row at the current offset and moves the offset
    // on.
    const auto row = [&](int height = kRowHeight) {
        auto *r = new QWidget;
        // An alpha of 204 out of 255 is 80 percent opacity.
        Fenwold::View::setBackgroundColor(r, QColor(250, 250, 250, 204));
        Fenwold::View::setBorder(r, QColor(0xdc, 0xdc, 0xdc), 1);
        m_scrollView->addContentSubview(r, QRectF(10, y, rowWidth, height));
        // One pixel less than the height, so neighbouring rows share a border line instead of
        // drawing a double one. The first row starts at 10 and the second at 49; the double-height
        // row advances y by 79.
        y += height - 1;
        return r;
    };
    const auto heading = [&](QWidget *r, const QString &text) {
        ::Label *l = addLabel(r, QRect(10, 0, 150, kRowHeight), text);
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
        return l;
    };
    const QPixmap dropdown = Fenwold::Image::pixmapNamed(u"icon_dropdown"_s);

    QWidget *dateRow = row();
    addLabel(dateRow, QRect(10, 0, 100, kRowHeight), u"初次登记时间:"_s);
    addLabel(dateRow, QRect(110, 0, 150, kRowHeight), QString(), DateTag);
    // Created after the label and laid over it, so a click anywhere right of the caption opens the
    // date picker.
    auto *dateButton = new Button(dateRow);
    dateButton->setGeometry(110, 0, rowWidth - 110, kRowHeight);
    connect(dateButton, &Button::clicked, this, [this]() { selectDate(); });
    (new ImageView(dropdown, dateRow))->setGeometry(rowWidth - 25, 15, 12, 10);

    QWidget *conditions = row();
    addLabel(conditions, QRect(10, 0, 75, kRowHeight), u"投保座位数:"_s);
    addField(conditions, QRect(85, 5, 60, 30), u"位"_s, SeatFieldTag);
    auto *divider = new QWidget(conditions);
    divider->setGeometry(150, 5, 1, 30);
    Fenwold::View::setBackgroundColor(divider, QColor(0xdc, 0xdc, 0xdc));
    addLabel(conditions, QRect(160, 0, 40, kRowHeight), u"车价:"_s);
    addField(conditions, QRect(200, 5, rowWidth - 210, 30), u"元"_s, PriceFieldTag);

    // After two rows y is 88, one pixel short of the last border's end at 89. Adding 11 puts the
    // button at 99, a gap of 10.
    y += 11;
    ::Button *calculate = Fenwold::Button::btnDefaultFrameTitle(QRect((width - 200) / 2, y, 200, 30), u"计    算"_s);
    calculate->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_login_button"_s), 50, 20));
    calculate->setBackgroundImage(QPixmap(), Button::Highlighted);
    m_scrollView->addContentSubview(calculate, QRectF((width - 200) / 2, y, 200, 30));
    connect(calculate, &Button::clicked, this, [this]() { caculate(); });
    y += 40;

    const QStringList names = InsuranceQuote::coverageNames();
    // Builds the row of coverage k: check box, name and premium label, plus an amount chooser if
    // an option list belongs to it. names.at(k) needs an entry for every k passed in.
    const auto coverageRow = [&](int k) {
        // Row 9 is twice as high because it holds two input fields, one under the other.
        QWidget *r = row(k == 9 ? 2 * kRowHeight : kRowHeight);
        auto *box = new KZCheckButton(QRect(5, 10, 20, 20), r);
        m_checks.insert(k, box);
        box->setTag(CheckTagBase + k);
        // k is captured by value, so each box keeps reporting its own coverage after this lambda
        // has returned.
        box->setCheckedChangedListenerTargetAction(this, [this, k](KZCheckButton *, QObject *) { buttonChecked(k); });
        addLabel(r, QRect(30, 0, 130, kRowHeight), names.at(k));
        addLabel(r, QRect(rowWidth - 70, 0, 65, kRowHeight), QString(), PremiumTagBase + k);
        for (int list = 0; list < InsuranceQuote::optionLists; ++list) {
            if (InsuranceQuote::coverageOfList(list) != k)
                continue;
            addLabel(r, QRect(160, 0, 60, kRowHeight), QString(), AmountTagBase + list, true);
            auto *choose = new Button(r);
            // The 75 pixels span 160 to 235, covering both the amount label and the arrow drawn at
            // 222 to 234.
            choose->setGeometry(160, 0, 75, kRowHeight);
            connect(choose, &Button::clicked, this, [this, list]() { selectAmount(list); });
            (new ImageView(dropdown, r))->setGeometry(222, 15, 12, 10);
        }
        if (k == 9) {
            addLabel(r, QRect(130, 0, 65, kRowHeight), u"停驶保额:"_s);
            addField(r, QRect(195, 5, 60, 30), u"元"_s, LossAmountFieldTag);
            addLabel(r, QRect(130, kRowHeight, 65, kRowHeight), u"停驶天数:"_s);
            addField(r, QRect(195, kRowHeight + 5, 60, 30), u"天"_s, LossDaysFieldTag);
        }
    };
    QWidget *basic = row();
    heading(basic, u"基本险"_s);
    // heading() returns its label so that this one can be moved to the right, over the premium
    // labels that coverageRow() places at the same x.
    heading(basic, u"标准保费"_s)->setGeometry(rowWidth - 70, 0, 65, kRowHeight);
    // Taken after the heading row, so the vertical rule starts where the coverage rows do.
    const int columnTop = y;
    for (int k = 0; k <= 4; ++k)
        coverageRow(k);
    heading(row(), u"附加险"_s);
    for (int k = 5; k <= 9; ++k)
        coverageRow(k);
    heading(row(), u"不计免陪特约险"_s);
    for (int k = 10; k <= 15; ++k)
        coverageRow(k);
    // The rule left of the premium column, over the coverage rows.
    auto *rule = new QWidget;
    rule->setObjectName(u"premiumColumnRule"_s);
    Fenwold::View::setBackgroundColor(rule, QColor(0xdc, 0xdc, 0xdc));
    // Rows begin at x 10 and premium labels at rowWidth - 70 inside them, so the rule stands 2
    // pixels to their left. y is one pixel short of the last row's bottom, hence the + 1. It has
    // to be added before the totals rows move y further.
    m_scrollView->addContentSubview(rule, QRectF(10 + rowWidth - 72, columnTop, 1, y + 1 - columnTop));
    const std::pair<QString, int> totals[] = {{u"交强险"_s, CompulsoryTag},
                                              {u"商业保险总计"_s, CommercialTotalTag},
                                              {u"保险总计"_s, GrandTotalTag}};
    for (const auto &[caption, tag] : totals) {
        QWidget *r = row();
        heading(r, caption);
        addLabel(r, QRect(rowWidth - 90, 0, 85, kRowHeight), QString(), tag, true);
    }
    m_scrollView->show();

    for (int k = 0; k < InsuranceQuote::coverageCount; ++k) {
        // Coverages 7, 8 and 9 start unticked, the others ticked. The pointer is used without a
        // null check, so the coverageRow() loops above must have built a box for each index below
        // coverageCount.
        if (k < 7 || k > 9)
            m_checks.value(k)->setChecked(true);
    }
    render();
}

// Rewrites every figure from m_quote, so callers change the quote first and then call this,
// without tracking which labels are affected. A tag with no label is skipped.
void InsuranceCalculatorViewController::render()
{
    const auto set = [this](int tag, const QString &text) {
        if (::Label *l = m_labels.value(tag))
            l->setText(text);
    };
    for (int k = 0; k < InsuranceQuote::coverageCount; ++k)
        set(PremiumTagBase + k, m_quote.premium(k));
    for (int list = 0; list < InsuranceQuote::optionLists; ++list)
        set(AmountTagBase + list, m_quote.amount(list));
    set(CompulsoryTag, m_quote.compulsory());
    set(CommercialTotalTag, m_quote.commercialTotal());
    set(GrandTotalTag, m_quote.grandTotal());
}

void InsuranceCalculatorViewController::getData()
{
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::getAppInsuranceCompanyList(), InsurerListTag,
                                                        QVariant());
}

// Only the field that has focus is asked to resign; as_const keeps the loop from detaching the
// container.
void InsuranceCalculatorViewController::closeAllInput()
{
    for (const QPointer<TextField> &field : std::as_const(m_fields)) {
        if (field && field->hasFocus())
            field->resignFirstResponder();
    }
}

void InsuranceCalculatorViewController::caculate()
{
    closeAllInput();
    const QString date = m_labels.value(DateTag) ? m_labels.value(DateTag)->text() : QString();
    const QString price = m_fields.value(PriceFieldTag) ? m_fields.value(PriceFieldTag)->text() : QString();
    // The seat check looks at m_countSeat, not at the field, because the field shows a description
    // while the request needs the code.
    if (date.isEmpty() || m_countSeat.isEmpty() || price.isEmpty()) {
        Toast::showText(u"计算条件输入的信息不完整"_s, view()->window());
        return;
    }
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(
        NetProtocolDict::renewalCalculationSeatNumPrice(date, m_countSeat, price), ApiAddress::urlString(),
        CalculationTag, QVariant());
    setShowProgressHUD(true);
}

void InsuranceCalculatorViewController::selectDate()
{
    // The picker's callback can run after this controller is gone; the guarded pointer then reads
    // null and the choice is dropped.
    QPointer<InsuranceCalculatorViewController> self(this);
    ActionSheetDatePicker::show(u"请选择"_s, ActionSheetDatePicker::Mode::Date, Clock::instance().now(),
                                m_labels.value(DateTag), [self](const QDateTime &date) {
                                    if (self)
                                        self->showDate(date);
                                });
}

void InsuranceCalculatorViewController::showDate(const QDateTime &date)
{
    // The present moment is rejected as well as the future, and the label then keeps its earlier
    // date.
    if (date >= Clock::instance().now()) {
        Toast::showText(u"设置的时间不能大于当前时间"_s, view()->window());
        return;
    }
    if (::Label *label = m_labels.value(DateTag))
        label->setText(date.toString(u"yyyy-MM-dd"_s));
}

void InsuranceCalculatorViewController::selectAmount(int list)
{
    // Without options for this list there is nothing to pick, so the user is told to calculate
    // first. The index picked later refers to the order of these keys.
    const QStringList keys = m_quote.keys(list);
    if (keys.isEmpty()) {
        Toast::showText(u"还未完成标准保费计算"_s, view()->window());
        return;
    }
    QPointer<InsuranceCalculatorViewController> self(this);
    ActionSheetStringPicker::show(u"选择"_s, keys, 0, m_labels.value(AmountTagBase + list),
                                  [self, list](int index, const QString &) {
                                      if (self)
                                          self->amountChosen(list, index);
                                  });
}

void InsuranceCalculatorViewController::amountChosen(int list, int index)
{
    // A choice the quote does not accept leaves the display as it was.
    if (m_quote.chooseOption(list, index))
        render();
}

void InsuranceCalculatorViewController::seatChosen(int index)
{
    // Guards both at() calls below. Index 1, for instance, shows "6-10座" and stores "8".
    if (index < 0 || index >= kSeatRows.size())
        return;
    if (TextField *field = m_fields.value(SeatFieldTag))
        field->setText(kSeatRows.at(index));
    m_countSeat = kSeatCodes.at(index);
}

void InsuranceCalculatorViewController::buttonChecked(int k)
{
    if (KZCheckButton *box = m_checks.value(k))
        m_quote.setChecked(k, box->isChecked());
    // Redraws the totals too, not just row k.
    render();
}

// The seat field never enters editing: returning false keeps the keyboard away, and a picker
// supplies the value instead. The other fields edit normally.
bool InsuranceCalculatorViewController::textFieldShouldBeginEditing(TextField *textField)
{
    if (textField->tag() != SeatFieldTag)
        return true;
    // Since the seat field does not take over the focus, the field edited before has to be told to
    // give it up.
    if (m_curTextField)
        m_curTextField->resignFirstResponder();
    QPointer<InsuranceCalculatorViewController> self(this);
    ActionSheetStringPicker::show(u"投保座位数"_s, kSeatRows, 0, textField, [self](int index, const QString &) {
        if (self)
            self->seatChosen(index);
    });
    return false;
}

void InsuranceCalculatorViewController::textFieldDidBeginEditing(TextField *textField)
{
    m_curTextField = textField;
}

bool InsuranceCalculatorViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField,
                                                                                               int, int, const QString &)
{
    const int tag = textField->tag();
    // Only the two loss fields feed the quote while typing; price is read when the calculation
    // starts.
    if (tag != LossAmountFieldTag && tag != LossDaysFieldTag)
        return true;
    const QString edited = textField->text(); // the text after the edit
    const QString shown = m_quote.editLossField(tag == LossAmountFieldTag, edited);
    render();
    // The quote may answer with a different text than was typed. That text is then put into the
    // field, and false keeps the edit itself from replacing it.
    if (shown == edited)
        return true;
    textField->setText(shown);
    return false;
}

void InsuranceCalculatorViewController::showCompanyList()
{
    // The list is copied on first showing and reused from then on. Clicks are resolved against
    // this copy, so buttons and insurers stay in step even if m_mData is cleared or replaced
    // meanwhile.
    if (!m_sheetInsurers)
        m_sheetInsurers = m_mData;
    auto *sheet = new ActionSheet(u"保险报价"_s, this, QString(), QString());
    // Cancel must be added first: it takes index 0 and pushes insurer i to button i + 1, which the
    // click handler reverses.
    sheet->addButtonWithTitle(u"取消"_s);
    sheet->setCancelButtonIndex(0);
    for (const insuranceData &insurer : std::as_const(*m_sheetInsurers))
        sheet->addButtonWithTitle(insurer.insuranceName);
    m_insuranceCompanySheet = sheet;
    sheet->showInView(view());
}

void InsuranceCalculatorViewController::actionSheetClickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    // Button 3 is insurer 2; cancel gives -1 and is turned away by the range check below.
    const int index = buttonIndex - 1;
    if (!m_sheetInsurers || index < 0 || index >= m_sheetInsurers->size())
        return;
    pushScreen(ScreenRegistry::create(u"OnlineInsureDetailViewController"_s,
                                      {{u"url"_s, m_sheetInsurers->at(index).insuranceUrl}}));
}

void InsuranceCalculatorViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                         const QJsonObject &reply)
{
    if (connection->tag() == InsurerListTag) {
        const appInsuranceCompanyList list = ModelMapper::fromJson<appInsuranceCompanyList>(reply);
        m_mData = list.detail.dataList;
        // With an empty list no button is added, so the sheet cannot be opened from here without
        // insurers.
        if (!m_mData.isEmpty())
            setRightBarButtonItemWithTitleImageTargetAction(u"保险报价"_s, QString(), this, [this]() { showCompanyList(); });
        return;
    }
    // Any tag other than the insurer list's is handled as a calculation. If "detail" is missing or
    // not an object, toObject() yields an empty one, and that is what the quote receives.
    m_quote.applyReply(reply.value(u"detail"_s).toObject());
    render();
}

void InsuranceCalculatorViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() == InsurerListTag) {
        // A failed insurer request stays silent, as the form works without it. A failed
        // calculation shows a message and leaves m_quote, and with it the figures on screen,
        // unchanged.
        m_mData.clear();
        return;
    }
    Utility::showHttpErrorMessage(error);
}
