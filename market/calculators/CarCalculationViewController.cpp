/*
 * Collects the figures of a car purchase, has the server work out the costs and shows its answer.
 * Input lives in m_inputDict: text fields, pickers and radio groups write to it, and calculate
 * sends part of it as one of two commands, for full payment or for a loan. The reply is kept in
 * m_result, whose presence gives the table its second section; showResult copies it into whichever
 * labels exist. Cells are built once per row and kept with their contents, so the label and field
 * members point into them, and reset starts a new generation of cells to get rid of old input.
 */
#include "CarCalculationViewController.h"

#include "ActionSheetStringPicker.h"
#include "ApiAddress.h"
#include "Button.h"
#include "CellFrame.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "Utility.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The constant exists so that its initialiser runs at program start and registers the screen
// before anyone asks for it by name. The argument may be a Car or its JSON form.
const bool velmorScreen_CarCalculationViewController = [] {
    ScreenRegistry::registerScreen(u"CarCalculationViewController"_s, {u"car"_s}, [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"car"_s);
        const Car car = value.metaType() == QMetaType::fromType<Car>()
                            ? value.value<Car>()
                            : ModelMapper::fromJson<Car>(ScreenRegistry::objectArgument(value));
        return CarCalculationViewController::initWithCar(car);
    });
    return true;
}();

const QColor kMoney = QColor(0xF4, 0x5B, 0x1E);
const QColor kDarkGrey = QColor(0x55, 0x55, 0x55);
constexpr int kRowHeight = 40;
constexpr int kLoanTotalHeight = 65;
// The lowest boxes of the panel start at 175 and are 30 high, so they end at 205 and leave 10
// below them. Changing a box means changing this value too.
constexpr int kPanelHeight = 215;

::Label *label(QWidget *parent, const QRect &frame, const QString &text, qreal points, const QColor &color = Qt::black)
{
    auto *l = new ::Label(parent);
    l->setGeometry(frame);
    QFont font = l->font();
    font.setPixelSize(qRound(points));
    l->setFont(font);
    l->setTextColor(color);
    l->setText(text);
    return l;
}

// Caption at the left of a row.
::Label *addLabel2InCell(TableViewCell *cell, const QString &text)
{
    return label(cell->contentView(), QRect(10, 0, 80, kRowHeight), text, 14);
}

// The unit text and the value label over its gap.
::Label *addLabelMoneyInCell(TableViewCell *cell, int y = 0)
{
    label(cell->contentView(), QRect(100, y, 190, kRowHeight), u"￥                          元"_s, 13, kDarkGrey);
    ::Label *money = label(cell->contentView(), QRect(115, y, 160, kRowHeight), QString(), 14, kMoney);
    money->setTextAlignment(Qt::AlignCenter);
    money->setObjectName(u"money"_s);
    return money;
}

Button *addDropDownBoxInCell(TableViewCell *cell, const QString &text)
{
    auto *button = new Button(cell->contentView());
    button->setGeometry(100, 5, 170, 30);
    button->setTitle(text);
    button->setTitleColor(kDarkGrey);
    button->setTitleFont(Fenwold::Label::pixelFont(14, false));
    button->setContentHorizontalAlignment(Qt::AlignLeft);
    auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s), button);
    arrow->setGeometry(150, 10, 12, 10);
    return button;
}

// One box of the instalment panel; answers the value label.
// One box of the instalment panel; its caption, value and unit stand on a line `lineHeight` high
// at its top (the whole box when 0).
::Label *detailCell(QWidget *panel, const QRect &frame, const QString &caption, const QString &unit, const QColor &color,
                    bool bottom, int lineHeight = 0)
{
    auto *box = new ImageView(panel);
    box->setGeometry(frame);
    box->setImage(Fenwold::Image::stretchable(
        Fenwold::Image::imageNamed(bottom ? u"cell_frame_bottom"_s : u"cell_frame_top"_s), CellFrame::leftCap,
        CellFrame::topCap));
    const int line = lineHeight > 0 ? lineHeight : frame.height();
    label(box, QRect(5, 0, 60, line), caption, 11);
    label(box, QRect(frame.width() - 17, 0, 12, line), unit, 11);
    ::Label *value = label(box, QRect(60, 0, frame.width() - 80, line), QString(), 11, color);
    // In a box 135 wide the value gets 135 - 80 = 55, from x = 60 to 115, just short of the unit
    // at 118. A long amount is shrunk to fit instead of running into it.
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAdjustsFontSizeToFitWidth(true);
    return value;
}

// An amount is accepted as a JSON string or as a number. Anything else, including a missing key,
// becomes an empty text, so the label goes blank.
QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : value.isDouble() ? value.toVariant().toString() : QString();
}

} // namespace

CarCalculationViewController::CarCalculationViewController(const Car &car, QObject *parent)
    : BaseViewController(parent)
    , m_car(car)
{
}

CarCalculationViewController *CarCalculationViewController::initWithCar(const Car &car)
{
    return new CarCalculationViewController(car);
}

// The order matters: pickerChose stores the position plus one as the number of years, so "三年期" at
// position 2 is sent as 3.
QStringList CarCalculationViewController::yearsArray()
{
    return {u"一年期"_s, u"两年期"_s, u"三年期"_s, u"四年期"_s, u"五年期"_s};
}

// Like the years, each entry stands for its position plus one, here in tenths of the price.
QStringList CarCalculationViewController::downRatioArray()
{
    return {u"一成"_s, u"两成"_s, u"三成"_s, u"四成"_s, u"五成"_s, u"六成"_s, u"七成"_s, u"八成"_s, u"九成"_s};
}

// Answers the starting price in yuan. The merchant's price comes first, then the recommended one,
// and 100000 stands in when both are blank. Quotes are in units of ten thousand, so "12.8万"
// becomes "128000".
QString CarCalculationViewController::defaultPrice(const Car &car)
{
    const bool noMerchant = Fenwold::String::isStringEmptyOrBlank(car.merchantPrice);
    if (noMerchant && Fenwold::String::isStringEmptyOrBlank(car.recommondPrice))
        return u"100000"_s;
    QString quote = noMerchant ? car.recommondPrice : car.merchantPrice;
    quote.remove(u'万');
    bool ok = false;
    // The C locale keeps the point as the decimal sign whatever the device's language. A quote
    // that is not a number gives "0". Part of a yuan is cut off, not rounded up: 5.99999 is
    // 59999.9 yuan and gives 59999.
    const double tenThousands = QLocale::c().toDouble(quote.trimmed(), &ok);
    // Exactly in decimal: 5.99 gives 59900, not one yuan less.
    const double yuan = ok ? std::floor(std::round(tenThousands * 10000.0 * 1000.0) / 1000.0) : 0;
    return QString::number(qint64(yuan));
}

void CarCalculationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"购车计算"_s);
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(10, 10, 300, qMax(0, visibleHeight() - 10));
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    // Comes last because it fills the inputs and reloads the table, which has to exist by then.
    // Opening the screen and pressing "重   置" thus share one path.
    reset();
}

void CarCalculationViewController::reset()
{
    const QString price = defaultPrice(m_car);
    // The entries ending in "Des" are display texts that buildCell reads, the others are what gets
    // sent. Each pair has to agree, such as "3" with "三成".
    m_inputDict = {
        {u"price"_s, price},
        {u"factoryPrice"_s, price},
        {u"seatNum"_s, u"5"_s},
        {u"downPayment"_s, u"3"_s},
        {u"loanPeriod"_s, u"3"_s},
        {u"annualRate"_s, u"9.98"_s},
        {u"downPaymentDes"_s, u"三成"_s},
        {u"loanPeriodDes"_s, u"三年期"_s},
        {u"annualRateDes"_s, u"9.98%"_s},
    };
    m_needLoan = false;
    m_result.reset();
    // The map is emptied before the reload, so no row finds a kept cell and each is built again
    // from the fresh inputs.
    const QHash<QString, QPointer<TableViewCell>> old = std::exchange(m_cells, {});
    // The old number is saved while the counter moves on, because the former cells carry it in
    // their identifiers: "cell_0_1#0" gives way to "cell_0_1#1".
    const int oldGeneration = m_generation++;
    if (m_tableView) {
        // Has to run before the loop below, which can fetch a former cell only once the table has
        // put it back into its pool.
        m_tableView->reloadData();
        // The former cells wait in the table's pool under identifiers no row asks for again.
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            // Taking a cell out of the pool and deleting it keeps repeated resets from piling up
            // unused cells.
            if (TableViewCell *cell = m_tableView->dequeueReusableCellWithIdentifier(
                    it.key() + u'#' + QString::number(oldGeneration)))
                cell->deleteLater();
        }
    }
}

QString CarCalculationViewController::cellKey(const IndexPath &indexPath) const
{
    QString key = u"cell_%1_%2"_s.arg(indexPath.section).arg(indexPath.row);
    // The total row has two layouts, one line for full payment and two for a loan. Separate keys,
    // "cell_1_4_0" and "cell_1_4_1", stop a mode change from bringing back the cell of the other
    // layout.
    if (indexPath.section == 1 && indexPath.row == 4)
        key += m_needLoan ? u"_1"_s : u"_0"_s;
    return key;
}

void CarCalculationViewController::hideKeyBoard()
{
    if (m_curFocusField && m_curFocusField->hasFocus())
        m_curFocusField->resignFirstResponder();
}

void CarCalculationViewController::calculate()
{
    // Ending the edit comes first, because a field's text reaches m_inputDict in
    // textFieldDidEndEditing. Otherwise the checks and the request would use the value from before
    // the edit.
    hideKeyBoard();
    QWidget *window = view()->window();
    if (m_inputDict.value(u"price"_s).toString().isEmpty()) {
        Toast::showText(u"请输入购车价格"_s, window);
        return;
    }
    // The rate is required in loan mode alone, as the full payment request does not contain it.
    if (m_needLoan && m_inputDict.value(u"annualRate"_s).toString().isEmpty()) {
        Toast::showText(u"请输入年利率"_s, window);
        return;
    }
    if (m_needLoan)
        paidInLoan();
    else
        paidInFull();
}

// Puts the chosen inputs under "params" beside the command. Values keep the type they have in
// m_inputDict, so typed text goes out as a JSON string and a picker's choice as a number. The tag
// is how the reply is recognised later.
void CarCalculationViewController::send(const QString &cmd, const QStringList &keys, int tag)
{
    QJsonObject params;
    for (const QString &key : keys)
        params.insert(key, QJsonValue::fromVariant(m_inputDict.value(key)));
    const QJsonObject envelope{{u"cmd"_s, cmd}, {u"params"_s, params}};
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(envelope, ApiAddress::urlString(), tag, QVariant());
}

void CarCalculationViewController::paidInFull()
{
    send(u"paidInFull"_s, {u"price"_s, u"factoryPrice"_s, u"seatNum"_s}, FullRequestTag);
}

void CarCalculationViewController::paidInLoan()
{
    send(u"paidInLoan"_s,
         {u"price"_s, u"factoryPrice"_s, u"seatNum"_s, u"downPayment"_s, u"loanPeriod"_s, u"annualRate"_s},
         LoanRequestTag);
}

// May be called at any time: a label whose row has not been built is a null QPointer and is
// skipped, and without a result the texts are blank. That is why a new reply, a mode change and a
// newly built result cell can all use it.
void CarCalculationViewController::showResult()
{
    const QJsonObject detail = m_result.value_or(QJsonObject());
    const auto set = [](const QPointer<::Label> &l, const QString &value) {
        if (l)
            l->setText(value);
    };
    set(m_gzs, text(detail, u"purchaseTax"_s));
    set(m_spfy, text(detail, u"lpnoFee"_s));
    set(m_jqx, text(detail, u"compulInsurance"_s));
    set(m_syx, text(detail, u"commerInsurance"_s));
    // Full payment has one total and no instalments, so the loan labels are left alone.
    if (!m_needLoan) {
        set(m_gczfy, text(detail, u"allCost"_s));
        return;
    }
    set(m_gczfy1, text(detail, u"equaAllCost"_s));
    set(m_sf, text(detail, u"firstCost"_s));
    const QJsonObject equal = detail.value(u"equalInstalment"_s).toObject();
    set(m_dkze, text(equal, u"loanCost"_s));
    set(m_hkys, text(equal, u"loanMonths"_s));
    set(m_myhk, text(equal, u"costPerMonth"_s));
    set(m_zzflx, text(equal, u"allInterest"_s));
    set(m_bxhj, text(equal, u"loanAndInterest"_s));
    const QJsonObject decrease = detail.value(u"decreaseInstalment"_s).toObject();
    set(m_dkze1, text(decrease, u"loanCost"_s));
    set(m_hkys1, text(decrease, u"loanMonths"_s));
    set(m_syhk, text(decrease, u"firstMonthCost"_s));
    // Caption and amount share one label here, unlike the other values, so the caption has to be
    // written again each time.
    const QString dec = text(decrease, u"decCostPerMonth"_s);
    set(m_mydj, dec.isEmpty() ? u"每月递减:    "_s : u"每月递减:"_s + dec);
    set(m_zzflx1, text(decrease, u"allInterest"_s));
    set(m_bxhj1, text(decrease, u"loanAndInterest"_s));
}

QString CarCalculationViewController::resultText(int row) const
{
    // The total comes from the label of the current mode, as both layouts may exist at once. A row
    // outside 0 to 4, or one not yet built, answers an empty text.
    const QPointer<::Label> labels[] = {m_gzs, m_spfy, m_jqx, m_syx, m_needLoan ? m_gczfy1 : m_gczfy};
    if (row < 0 || row > 4 || !labels[row])
        return QString();
    return labels[row]->text();
}

// Five texts of the equal plan, then six of the decreasing one. A label that is not built adds ""
// so that the list keeps its 11 places.
QStringList CarCalculationViewController::instalmentTexts() const
{
    QStringList out;
    for (const QPointer<::Label> &l : {m_dkze, m_hkys, m_myhk, m_zzflx, m_bxhj, m_dkze1, m_hkys1, m_syhk, m_mydj,
                                       m_zzflx1, m_bxhj1})
        out << (l ? l->text() : QString());
    return out;
}

void CarCalculationViewController::openPicker(int tag)
{
    Button *button = tag == DownPaymentTag ? m_downPaymentButton.data() : m_termButton.data();
    const QStringList rows = tag == DownPaymentTag ? downRatioArray() : yearsArray();
    // The picker opens on the row whose text the button shows. A text that is not in the list
    // gives -1, which is raised to the first row.
    const QString current = button ? button->titleForState(Button::Normal) : QString();
    // The sheet's callback can arrive after this screen is gone, and the guarded pointer turns it
    // into nothing.
    QPointer<CarCalculationViewController> self(this);
    ActionSheetStringPicker::show(tag == DownPaymentTag ? u"请首付比例"_s : u"请选择贷款年限"_s, rows,
                                  qMax(0, int(rows.indexOf(current))), button, [self, tag](int index, const QString &) {
                                      if (self)
                                          self->pickerChose(tag, index);
                                  });
}

void CarCalculationViewController::pickerChose(int tag, int index)
{
    const QStringList rows = tag == DownPaymentTag ? downRatioArray() : yearsArray();
    if (index < 0 || index >= rows.size())
        return;
    Button *button = tag == DownPaymentTag ? m_downPaymentButton.data() : m_termButton.data();
    if (button)
        button->setTitle(rows.at(index));
    // Rows count from 0 but values from 1: "五年期" is row 4 and stores 5. An index outside the list
    // has already been turned away above.
    m_inputDict.insert(tag == DownPaymentTag ? u"downPayment"_s : u"loanPeriod"_s, index + 1);
}

void CarCalculationViewController::switchMode(int index)
{
    if (!m_tableView)
        return;
    // Runs while m_needLoan still holds the old mode, so the table's row counts are up to date
    // before the batch below changes them.
    m_tableView->reloadData();
    const bool loan = index == 1;
    // Choosing the current mode again ends here; going on would insert or delete the loan rows a
    // second time.
    if (loan == m_needLoan)
        return;
    // Changed before the batch, because heights and cell keys depend on it and must answer for the
    // new mode while the rows are being changed.
    m_needLoan = loan;
    const QList<IndexPath> inputs{{0, 3}, {0, 4}, {0, 5}};
    constexpr auto animation = TableView::RowAnimation::Automatic;
    m_tableView->beginUpdates();
    if (loan)
        m_tableView->insertRowsAtIndexPaths(inputs, animation);
    else
        m_tableView->deleteRowsAtIndexPaths(inputs, animation);
    // Result rows change only if there are any. Row 4 is reloaded to swap its one-line and
    // two-line layouts, and row 5, the instalment panel, comes or goes with the loan mode.
    if (m_result) {
        m_tableView->reloadRowsAtIndexPaths({{1, 4}}, animation);
        if (loan)
            m_tableView->insertRowsAtIndexPaths({{1, 5}}, animation);
        else
            m_tableView->deleteRowsAtIndexPaths({{1, 5}}, animation);
    }
    m_tableView->endUpdates();
    // After the batch, so that labels of the rows just built are filled from the result already
    // held.
    showResult();
}

void CarCalculationViewController::chooseSeat(int index)
{
    // Each range of seats is sent as a single number: "6-10座" is option 1 and stores "9". The
    // order follows the options in buildCell.
    static const QStringList seats{u"5"_s, u"9"_s, u"11"_s};
    if (index >= 0 && index < seats.size())
        m_inputDict.insert(u"seatNum"_s, seats.at(index));
}

void CarCalculationViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index)
{
    if (group == m_modeGroup)
        switchMode(index);
    else if (group == m_seatGroup)
        chooseSeat(index);
}

void CarCalculationViewController::textFieldDidBeginEditing(TextField *textField)
{
    // Remembered so that hideKeyBoard can end this edit when calculate is pressed.
    m_curFocusField = textField;
    // The edited row is selected and scrolled into place: the price's to the middle, the rate's
    // to the top.
    if (textField == m_priceField) {
        if (m_tableView)
            m_tableView->selectRowAtIndexPath(IndexPath(0, 1), true, TableView::ScrollPosition::Middle);
    } else if (textField == m_rateField) {
        if (m_tableView)
            m_tableView->selectRowAtIndexPath(IndexPath(0, 5), true, TableView::ScrollPosition::Top);
        // The percent sign is taken away while typing, leaving a plain number to edit;
        // textFieldDidEndEditing puts it back.
        textField->setText(textField->text().remove(u'%'));
    }
}

void CarCalculationViewController::textFieldDidEndEditing(TextField *textField)
{
    if (textField == m_priceField) {
        m_inputDict.insert(u"price"_s, textField->text());
    } else if (textField == m_rateField) {
        // Removing the sign before adding one means the field ends with exactly one, whether the
        // text was "9.98" or "9.98%". The dictionary gets the bare "9.98". An emptied field stores
        // an empty rate, which calculate refuses in loan mode.
        const QString rate = textField->text().remove(u'%');
        m_inputDict.insert(u"annualRate"_s, rate);
        textField->setText(rate + u'%');
    }
}

int CarCalculationViewController::numberOfSectionsInTableView(TableView *)
{
    // The result section appears with the first reply and goes away when reset drops m_result.
    return m_result ? 2 : 1;
}

int CarCalculationViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? inputRows() : resultRows();
}

// Builds one row and stores its inner controls in members, which later code uses to read and fill
// them. The identifier must be the one for this row and generation, since the cell is found again
// by it.
TableViewCell *CarCalculationViewController::buildCell(const IndexPath &indexPath, const QString &identifier)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, identifier);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    cell->resize(300, int(tableViewHeightForRowAtIndexPath(m_tableView, indexPath)));
    QWidget *content = cell->contentView();
    const bool last = indexPath.row == tableViewNumberOfRowsInSection(m_tableView, indexPath.section) - 1;
    CellFrame::apply(cell, last);
    if (indexPath.section == 0) {
        switch (indexPath.row) {
        case 0:
            m_modeGroup = KZButtonGroup::createRadioGroup(QRect(10, 5, 280, 30), {u"全款计算"_s, u"贷款计算"_s}, content);
            m_modeGroup->setObjectName(QString::number(ModeTag));
            // The selection is set before the delegate, so building the cell cannot call
            // switchMode and reload the table in the middle of it.
            m_modeGroup->setSelectedIndex(m_needLoan ? 1 : 0);
            m_modeGroup->setDelegate(this);
            break;
        case 1: {
            addLabel2InCell(cell, u"购车价格"_s);
            m_priceField = new TextField(content);
            m_priceField->setGeometry(100, 5, 150, 30);
            m_priceField->setFont(Fenwold::Label::pixelFont(14, false));
            m_priceField->setTag(PriceTag);
            m_priceField->setPlaceholder(u"请输入购车价格"_s);
            // Filled from m_inputDict, so a cell that has to be built again shows the price last
            // stored.
            m_priceField->setText(m_inputDict.value(u"price"_s).toString());
            m_priceField->setKeyboardType(TextField::KeyboardType::DecimalPad);
            m_priceField->setClearButtonMode(TextField::ViewMode::WhileEditing);
            m_priceField->setReturnKeyType(TextField::ReturnKeyType::Next);
            m_priceField->setDelegate(this);
            label(content, QRect(260, 0, 30, kRowHeight), u"元"_s, 14);
            break;
        }
        case 2: {
            addLabel2InCell(cell, u"座  位  数"_s);
            m_seatGroup = KZButtonGroup::createRadioGroup(QRect(90, 5, 200, 30), {u"6座以下"_s, u"6-10座"_s, u"10座以上"_s},
                                                          content);
            m_seatGroup->setObjectName(QString::number(SeatTag));
            m_seatGroup->setOrientation(KZButtonGroup::Row); // the three options side by side
            for (Button *option : m_seatGroup->getAllButtons())
                option->setAdjustsTitleFontSizeToFitWidth(true);
            QFont small = m_seatGroup->buttonFont();
            small.setPixelSize(13);
            m_seatGroup->setButtonFont(small);
            m_seatGroup->setSelectedIndex(0);
            m_seatGroup->setDelegate(this);
            break;
        }
        case 3:
        case 4: {
            // Two rows share this code and differ in caption, text, tag and member. The tag
            // captured by the click tells openPicker which list to show.
            const bool down = indexPath.row == 3;
            addLabel2InCell(cell, down ? u"首       付"_s : u"贷款年限"_s);
            Button *button = addDropDownBoxInCell(
                cell, m_inputDict.value(down ? u"downPaymentDes"_s : u"loanPeriodDes"_s).toString());
            const int tag = down ? DownPaymentTag : TermTag;
            button->setTag(tag);
            connect(button, &Button::clicked, this, [this, tag]() { openPicker(tag); });
            (down ? m_downPaymentButton : m_termButton) = button;
            break;
        }
        default: {
            addLabel2InCell(cell, u"年  利  率"_s);
            m_rateField = new TextField(content);
            m_rateField->setGeometry(100, 5, 170, 30);
            m_rateField->setFont(Fenwold::Label::pixelFont(14, false));
            m_rateField->setTag(RateTag);
            m_rateField->setPlaceholder(u"请输入年利率"_s);
            m_rateField->setText(m_inputDict.value(u"annualRateDes"_s).toString());
            m_rateField->setKeyboardType(TextField::KeyboardType::DecimalPad);
            m_rateField->setClearButtonMode(TextField::ViewMode::WhileEditing);
            m_rateField->setReturnKeyType(TextField::ReturnKeyType::Next);
            m_rateField->setDelegate(this);
            break;
        }
        }
        return cell;
    }
    static const QString captions[] = {u"购置税"_s, u"上牌费用"_s, u"交强险"_s, u"商业险"_s, u"购车总费用"_s};
    if (indexPath.row < 4) {
        addLabel2InCell(cell, captions[indexPath.row]);
        // Captions and targets are paired by row number, so both lists must keep the same order.
        QPointer<::Label> *targets[] = {&m_gzs, &m_spfy, &m_jqx, &m_syx};
        *targets[indexPath.row] = addLabelMoneyInCell(cell);
    } else if (indexPath.row == 4) {
        addLabel2InCell(cell, captions[4]);
        // Each layout has its own total label, because the cells of both modes may be kept side by
        // side and a shared member would point at just one of them.
        if (m_needLoan) {
            m_gczfy1 = addLabelMoneyInCell(cell);
            label(content, QRect(10, kRowHeight - 10, 80, 30), u"首付"_s, 14);
            m_sf = addLabelMoneyInCell(cell, kRowHeight - 10);
        } else {
            m_gczfy = addLabelMoneyInCell(cell);
        }
    } else {
        ::Label *heading = label(content, QRect(10, 5, 280, 25), u"每月等额还款                   逐月递减还款"_s, 13);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        struct Box
        {
            int y, height;
            const char16_t *left, *right, *unit;
        };
        // The boxes are stacked without gaps, each starting where the one before ends: 35 + 30 =
        // 65, 65 + 30 = 95, 95 + 50 = 145. A new height therefore moves all the boxes below it.
        const Box boxes[] = {{35, 30, u"贷款总额", u"贷款总额", u"元"}, {65, 30, u"还款月数", u"还款月数", u"月"},
                             {95, 50, u"每月还款", u"首月还款", u"元"}, {145, 30, u"总支付利息", u"总支付利息", u"元"},
                             {175, 30, u"本息合计", u"本息合计", u"元"}};
        QPointer<::Label> *lefts[] = {&m_dkze, &m_hkys, &m_myhk, &m_zzflx, &m_bxhj};
        QPointer<::Label> *rights[] = {&m_dkze1, &m_hkys1, &m_syhk, &m_zzflx1, &m_bxhj1};
        for (int i = 0; i < 5; ++i) {
            // The loan sum and the number of months stay black; the three payment amounts below
            // them use the money colour.
            const QColor color = i < 2 ? QColor(Qt::black) : kMoney;
            // The first-month box holds two lines: its own on top, the monthly decrease below.
            *lefts[i] = detailCell(content, QRect(10, boxes[i].y, 135, boxes[i].height), QString::fromUtf16(boxes[i].left),
                                   QString::fromUtf16(boxes[i].unit), color, i == 4);
            *rights[i] = detailCell(content, QRect(155, boxes[i].y, 135, boxes[i].height), QString::fromUtf16(boxes[i].right),
                                    QString::fromUtf16(boxes[i].unit), color, i == 4, i == 2 ? 25 : 0);
        }
        // Lies in the lower half of the first-month box: that box starts at 95 and its own line is
        // 25 high, so this one begins at 120. It is created after the boxes in order to be drawn
        // over them.
        m_mydj = label(content, QRect(160, 120, 110, 25), u"每月递减:0"_s, 11, Fenwold::Color::gray());
        label(content, QRect(273, 120, 12, 25), u"元"_s, 11);
    }
    return cell;
}

TableViewCell *CarCalculationViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    const QString key = cellKey(indexPath);
    const QString identifier = key + u'#' + QString::number(m_generation);
    // A row gets back its own former cell, never that of another row, so typed text and chosen
    // options survive scrolling. If the cell is gone or not in the table's pool, a new one is
    // built and takes over the key.
    if (m_cells.value(key)) {
        if (TableViewCell *kept = tableView->dequeueReusableCellWithIdentifier(identifier))
            return kept;
    }
    TableViewCell *cell = buildCell(indexPath, identifier);
    m_cells.insert(key, cell);
    if (indexPath.section == 1 && m_result)
        showResult(); // a result row scrolled into view after the answer shows it too
    return cell;
}

qreal CarCalculationViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 1 && indexPath.row == 4 && m_needLoan)
        return kLoanTotalHeight;
    if (indexPath.section == 1 && indexPath.row == 5)
        return kPanelHeight;
    return kRowHeight;
}

qreal CarCalculationViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 0;
}

qreal CarCalculationViewController::tableViewHeightForFooterInSection(TableView *, int section)
{
    return section == 0 ? footerHeight : 0;
}

// The buttons are the footer of the input section, which keeps them between the inputs and the
// results once there are any.
QWidget *CarCalculationViewController::tableViewViewForFooterInSection(TableView *, int section)
{
    if (section != 0)
        return nullptr;
    auto *footer = new QWidget;
    footer->resize(300, footerHeight);
    const StretchableImage background =
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_periphery_common_button"_s), 35, 12);
    // Captures by reference, which is fine because it is called only within this method. The
    // action is moved into the connection, and the buttons belong to the footer and go with it.
    const auto add = [&](int x, const QString &title, int tag, std::function<void()> action) {
        auto *button = new Button(footer);
        button->setGeometry(x, 10, 100, 35);
        button->setTag(tag);
        button->setTitle(title);
        button->setTitleColor(kDarkGrey);
        button->setBackgroundImage(background);
        connect(button, &Button::clicked, this, std::move(action));
    };
    add(40, u"计   算"_s, CalculateTag, [this]() { calculate(); });
    add(160, u"重   置"_s, ResetTag, [this]() { reset(); });
    return footer;
}

void CarCalculationViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    const qreal offset = scrollView->contentOffset().y();
    // The top inset follows the scroll position with the opposite sign: an offset of 10 gives -10,
    // and past insetLimit it stays at -insetLimit. A negative offset, when the table is pulled
    // down, leaves the inset alone.
    Geometry::EdgeInsets inset = scrollView->contentInset();
    if (offset >= 0 && offset <= insetLimit)
        inset.top = -offset;
    else if (offset > insetLimit)
        inset.top = -insetLimit;
    else
        return;
    scrollView->setContentInset(inset);
}

void CarCalculationViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() != FullRequestTag && connection->tag() != LoanRequestTag)
        return;
    // A reply without "detail" still gives an empty object, so the result section appears with
    // blank values.
    m_result = reply.value(u"detail"_s).toObject();
    // Comes before showResult, since the result rows and their labels may not exist until the
    // table has asked for them.
    if (m_tableView)
        m_tableView->reloadData();
    showResult();
}

void CarCalculationViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // m_result is not touched, so the figures of an earlier calculation stay on screen after a
    // failure.
    Utility::showHttpErrorMessage(error);
}
