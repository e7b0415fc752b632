/*
 * Edits the basic section of a vehicle's archive as a list of text rows backed by a JSON record. A
 * row shows readable text while the record holds what is sent, often a code, so handlers here
 * update both, and saving reads the record alone. Brand, model and style form a chain: the m_query
 * ids remember the current choice, and a different choice higher up clears what depends on it.
 * Pickers are filled from fixed lists or from a request whose reply opens them, told apart by
 * connection tag. After a successful save the session's vehicles are updated and other pages are
 * notified.
 */
#include "VehicleBaseArchivesEditViewController.h"

#include "AddVehicleViewController.h"
#include "ApiAddress.h"
#include "ArchiveCodes.h"
#include "Button.h"
#include "CarInfoSelectViewController.h"
#include "CustomDisplacementPanel.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "KZActionSheetNetServicePicker.h"
#include "KZFooterView.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UserData.h"
#include "VehicleLists.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

using KT = TextField::KeyboardType;

const QString kBasic = u"basicProperty"_s;

// The model's displacement choices: its list split at "、"; a single empty piece is "自定义" alone;
// no list gives none.
QStringList displacementChoices(const QVariant &list)
{
    // The three results lead to different behaviour. No list gives no choices, which makes
    // openDisplacement ask the server; an empty string splits into one empty piece and gives the
    // custom entry alone; "1.6L、2.0L" gives two choices.
    if (!list.isValid() || list.isNull())
        return {};
    const QStringList pieces = list.toString().split(u"、"_s);
    if (pieces.size() == 1 && pieces.first().isEmpty())
        return {u"自定义"_s};
    return pieces;
}

// Keeps the type the server used, so a numeric id goes back into the record as a number, while the
// m_query fields hold the same id as text for comparing.
QJsonValue jsonOf(const QVariant &value)
{
    return QJsonValue::fromVariant(value);
}

} // namespace

VehicleBaseArchivesEditViewController::VehicleBaseArchivesEditViewController(QObject *parent)
    : ArchiveEditViewController(parent)
{
}

VehicleBaseArchivesEditViewController *
VehicleBaseArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(const QJsonObject &reply)
{
    auto *form = new VehicleBaseArchivesEditViewController;
    // Filling the record before the page appears matters, because viewWillAppear requests the
    // archive when hasRecord() is false.
    form->setDetailDataWith(reply);
    return form;
}

VehicleBaseArchivesEditViewController *
VehicleBaseArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithObjId(const QString &objId)
{
    auto *form = new VehicleBaseArchivesEditViewController;
    // Only the id is set, so the record is left to the request made in viewWillAppear.
    form->m_objId = objId;
    return form;
}

const QList<ArchiveEditViewController::FieldRow> &VehicleBaseArchivesEditViewController::rows() const
{
    // The order is part of the contract: a row's tag is its position plus kFirstTag, and
    // scrollForEditingRow tests positions directly, so inserting or moving a row means adjusting
    // the tag constants and those limits. The second string is the record key. The rows marked
    // true are the ones openPicker has a case for.
    static const QList<FieldRow> list = {
        {u"车牌号"_s, u"licensePlateNo"_s, u"请输入车牌号"_s},
        {u"车辆别名"_s, u"idName"_s, u"请输入车辆别名"_s},
        {u"品牌"_s, u"brandName"_s, u"请选择品牌"_s, true},
        {u"车型"_s, u"productName"_s, u"请选择车型"_s, true},
        {u"车款"_s, u"styleName"_s, u"请选择车款"_s, true},
        {u"颜色"_s, u"color"_s, u"请输入颜色"_s},
        {u"发动机排量"_s, u"engineDisplacement"_s, u"未设置"_s, true},
        {u"变速箱类型"_s, u"transmissionType"_s, u"未设置"_s, true},
        {u"燃油类型"_s, u"fuelType"_s, u"请选择燃油类型"_s, true},
        {u"排放标准"_s, u"emissionStd"_s, u"请选择排放标准"_s, true},
        {u"登记车型"_s, u"vehicleType"_s, u"请选择登记车型"_s, true},
        {u"车辆所有者姓名"_s, u"ownerName"_s, u"请输入所有者姓名"_s},
        {u"车辆所有者电话"_s, u"ownerTelephone"_s, u"请输入电话"_s, false, KT::PhonePad},
        {u"生产时间"_s, u"produceTime"_s, u"请选择生产时间"_s, true},
        {u"车辆服务属性"_s, u"serviceType"_s, u"请选择服务属性"_s, true},
        {u"车辆上牌时间"_s, u"registTime"_s, u"请选择上牌时间"_s, true},
        {u"登记的交管所"_s, u"registAgency"_s, u"请输入交管所"_s},
        {u"当前里程（公里）"_s, u"displayDistance"_s, u"请输入当前里程"_s, false, KT::NumberPad},
        {u"车架号"_s, u"vin"_s, u"请输入车架号"_s},
    };
    return list;
}

QString VehicleBaseArchivesEditViewController::objId()
{
    // The current vehicle is only a fallback, and its id is stored once taken, so a later change
    // of the current vehicle does not redirect an open form. With no vehicle the id stays blank
    // and the next call tries again.
    if (Fenwold::String::isStringEmptyOrBlank(m_objId)) {
        if (const VehiclePtr vehicle = currentVehicle())
            m_objId = vehicle->objId;
    }
    return m_objId;
}

void VehicleBaseArchivesEditViewController::setDetailDataWith(const QJsonObject &reply)
{
    const QJsonObject basic = ArchiveCodes::section(reply, kBasic);
    setRecord(basic);
    // The ids are taken from the record so that picking the brand, model or style already set
    // counts as no change; without them the first such pick would clear the dependent rows.
    m_objId = ArchiveCodes::textOf(basic.value(u"vehicleId"_s));
    m_queryBrandId = ArchiveCodes::textOf(basic.value(u"brandId"_s));
    m_queryProductId = ArchiveCodes::textOf(basic.value(u"productId"_s));
    m_queryStyleId = ArchiveCodes::textOf(basic.value(u"styleId"_s));
}

bool VehicleBaseArchivesEditViewController::checkVehicleNo(const QString &plate)
{
    return AddVehicleViewController::checkVehicleNo(plate);
}

bool VehicleBaseArchivesEditViewController::buttonSelected() const
{
    return m_panel && m_panel->buttonSelected();
}

void VehicleBaseArchivesEditViewController::viewDidLoad()
{
    ArchiveEditViewController::viewDidLoad();
    // buildFooter uses footerView() without a null test, so it has to follow the base class's
    // loading step.
    buildFooter();
}

void VehicleBaseArchivesEditViewController::buildFooter()
{
    KZFooterView *footer = footerView();
    const int width = view()->width();
    auto *mark = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_registered_detail"_s), footer);
    mark->setGeometry(width - 40, 10, 15, 14);
    // The list makes its footer as wide as itself, 20 points narrower than the view: the tap area
    // keeps over the mark, inside the footer.
    auto *help = new Button(footer);
    // With a view 320 wide and a footer of 300, the mark spans x 280 to 295 and the button starts
    // at min(280, 270) = 270, so it spans 270 to 300 and still covers the mark.
    help->setGeometry(std::min(width - 40, footer->width() - 30), 0, 30, 30);
    help->setObjectName(u"helpBtn"_s);
    connect(help, &Button::clicked, this, &VehicleBaseArchivesEditViewController::helpBtnClick);
}

void VehicleBaseArchivesEditViewController::viewWillAppear(bool animated)
{
    ArchiveEditViewController::viewWillAppear(animated);
    // The archive is fetched only when there is no record, so an appearance after that does not
    // overwrite the values being edited.
    if (!hasRecord())
        getVehicleDetail();
}

void VehicleBaseArchivesEditViewController::getVehicleDetail()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getArchivesInfo(objId()), kArchiveRequest);
}

QString VehicleBaseArchivesEditViewController::initialValue(int row) const
{
    const FieldRow &field = rows().at(row);
    const QJsonValue value = editDict().value(field.key);
    // The record holds codes for five of these rows, and they are turned into names through the
    // static dictionary under the row's own key. Displacement has its own display form, and other
    // rows show the record's text as it is.
    switch (row + kFirstTag) {
    case kDisplacementTag:
        return ArchiveCodes::shownDisplacement(ArchiveCodes::textOf(value));
    case kGearboxTag:
    case kFuelTag:
    case kEmissionTag:
    case kVehicleTypeTag:
    case kServiceTypeTag:
        return ArchiveCodes::nameForCode(staticInfoKeyDict(), field.key, value);
    default:
        return ArchiveCodes::textOf(value);
    }
}

QWidget *VehicleBaseArchivesEditViewController::rightViewForTag(int tag, const QRect &frame)
{
    // Only the VIN row gets a scan button, a square with the side of the row's frame height.
    // showsRightView has to name the same tag, so change the two together.
    if (tag != kVinTag)
        return ArchiveEditViewController::rightViewForTag(tag, frame);
    auto *scan = new Button;
    scan->resize(frame.height(), frame.height());
    scan->setImage(Fenwold::Image::pixmapNamed(u"bsk_dimension_code"_s));
    connect(scan, &Button::clicked, this, &VehicleBaseArchivesEditViewController::scanBarCode);
    return scan;
}

bool VehicleBaseArchivesEditViewController::showsRightView(int tag) const
{
    return tag == kVinTag || ArchiveEditViewController::showsRightView(tag);
}

// Changes the shown text only; callers write the record themselves. If there is no field for the
// tag nothing happens, so a record update beside this call still takes effect.
void VehicleBaseArchivesEditViewController::setRowText(int tag, const QString &text)
{
    if (TextField *field = rowField(tag))
        field->setText(text);
}

void VehicleBaseArchivesEditViewController::setRowEditable(int tag, bool editable)
{
    if (TextField *field = rowField(tag))
        field->setEnabled(editable);
}

// Undoes the locks that onSelectedStyle sets. A new brand or model drops the style, and a row left
// locked could no longer be filled in by the user.
void VehicleBaseArchivesEditViewController::releaseStyleLocks()
{
    setRowEditable(kDisplacementTag, true);
    setRowEditable(kGearboxTag, true);
}

void VehicleBaseArchivesEditViewController::openPicker(TextField *field)
{
    switch (field->tag()) {
    case kBrandTag:
        showServerPicker(u"请选择品牌"_s, NetProtocolDict::vehicleBrandInfoV3(), u"name"_s, field,
                         &VehicleBaseArchivesEditViewController::onSelectedBrand);
        break;
    case kProductTag:
        // The model request is built from the chosen brand's id, so an empty brand row ends in a
        // hint and no request is made. The style case below tests the model row in the same way.
        if (TextField *brand = rowField(kBrandTag); !brand || brand->text().isEmpty()) {
            toast(u"请先选择品牌"_s);
            break;
        }
        showServerPicker(u"请选择车型"_s, NetProtocolDict::vehicleProductInfoV3(m_queryBrandId), u"name"_s, field,
                         &VehicleBaseArchivesEditViewController::onSelectedType);
        break;
    case kStyleTag:
        if (TextField *product = rowField(kProductTag); !product || product->text().isEmpty()) {
            toast(u"请先选择车型"_s);
            break;
        }
        showServerPicker(u"请选择车款"_s, NetProtocolDict::vehicleStyleInfoV3(m_queryProductId), u"styleName"_s,
                         field, &VehicleBaseArchivesEditViewController::onSelectedStyle);
        break;
    case kDisplacementTag:
        openDisplacement(field);
        break;
    case kGearboxTag:
        showPickerwitharrayWith(Vehicle::transmissionArray(), field);
        break;
    case kFuelTag:
        showPickerwitharrayWith(ArchiveCodes::choiceList(u"AchiveFuelType"_s), field);
        break;
    case kEmissionTag:
        showPickerwitharrayWith(ArchiveCodes::choiceList(u"AchiveEmissionStd"_s), field);
        break;
    case kVehicleTypeTag:
        showPickerwitharrayWith(ArchiveCodes::choiceList(u"AchiveVehicleType"_s), field);
        break;
    case kProduceTimeTag:
        showDatePicker(u"请选择生产时间"_s, field, true, [this](const QString &day) { showDate(day); });
        break;
    case kServiceTypeTag:
        // The choices arrive with a later reply, so the field is remembered here for the picker
        // that the reply handler opens.
        m_currentTextField = field;
        getVehicleTypes();
        break;
    case kRegistTimeTag:
        showDatePicker(u"请选择车辆上牌时间"_s, field, true, [this](const QString &day) { showRegDate(day); });
        break;
    default:
        break;
    }
}

void VehicleBaseArchivesEditViewController::showPickerwitharrayWith(const QStringList &names, TextField *field)
{
    static const QHash<int, QString> titles = {
        {kDisplacementTag, u"请选择排量"_s},       {kGearboxTag, u"请选择变速箱类型"_s},
        {kFuelTag, u"请选择燃油类型"_s},           {kEmissionTag, u"请选择排放标准"_s},
        {kVehicleTypeTag, u"请选择登记车型"_s},    {kServiceTypeTag, u"请选择车辆服务属性"_s},
    };
    // The tag is read now and captured by value, so the callback does not depend on the field
    // still existing. A field destroyed while its request was running arrives as null and gives
    // tag 0.
    const int tag = field ? field->tag() : 0;
    showStringPicker(titles.value(tag), names, field, [this, tag](int, const QString &text) {
        static const QHash<int, QString> tables = {
            {kFuelTag, u"fuelType"_s},
            {kEmissionTag, u"emissionStd"_s},
            {kVehicleTypeTag, u"vehicleType"_s},
            {kServiceTypeTag, u"serviceType"_s},
        };
        // The picker returns the shown name, but the record needs the stored form. Displacement is
        // handled by its own method, the gearbox through its code table, and the four rows in the
        // table map through the static dictionary.
        if (tag == kDisplacementTag) {
            displacementChosen(text);
        } else if (tag == kGearboxTag) {
            const QString code = ArchiveCodes::transmissionCodeForName(text);
            if (!code.isNull())
                m_transmissionType = code;
            if (!m_transmissionType.isNull())
                record().insert(u"transmissionType"_s, m_transmissionType);
        } else if (tables.contains(tag)) {
            const QString table = tables.value(tag);
            // The dictionary's table name and the record key are the same word for these rows,
            // which is why it is passed twice.
            ArchiveCodes::storeCodeForName(record(), staticInfoKeyDict(), table, table, text);
        }
    });
}

void VehicleBaseArchivesEditViewController::showDate(const QString &day)
{
    setRowText(kProduceTimeTag, day);
    // Setting the row's text is not enough, since saving reads the record and not the fields.
    // showRegDate pairs the two steps for the same reason.
    record().insert(u"produceTime"_s, day);
}

void VehicleBaseArchivesEditViewController::showRegDate(const QString &day)
{
    setRowText(kRegistTimeTag, day);
    record().insert(u"registTime"_s, day);
}

void VehicleBaseArchivesEditViewController::getVehicleTypes()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::bareEnvelope(u"vehicleServiceTypeList"_s, QJsonObject()),
                                              kServiceTypeRequest);
}

void VehicleBaseArchivesEditViewController::scrollForEditingRow(int row)
{
    // Aiming three rows below the edited one leaves room under it: editing row 12, the owner's
    // phone, brings row 15 to the bottom edge. With 19 rows the last index is 18, so rows 16 to 18
    // have no row three further down; rows 13 and 14 use the fixed offset 500, and later ones 650.
    if (row <= 12)
        scrollRowTo(row + 3, TableView::ScrollPosition::Bottom);
    else if (row <= 14)
        scrollToOffsetY(500);
    else
        scrollToOffsetY(650);
}

qreal VehicleBaseArchivesEditViewController::footerBottom() const
{
    TableView *table = tableView();
    KZFooterView *footer = footerView();
    // Before the table or footer exists the result is 0, so the content height is then 300 with
    // the keyboard shown and 0 with it hidden.
    if (!table || !footer)
        return 0;
    return table->contentFrame(footer).bottom();
}

qreal VehicleBaseArchivesEditViewController::keyboardShownContentHeight() const
{
    // The extra 300 points let the last rows scroll up above the keyboard; hiding it returns the
    // height to the footer's edge.
    return footerBottom() + 300;
}

qreal VehicleBaseArchivesEditViewController::keyboardHiddenContentHeight() const
{
    return footerBottom();
}

void VehicleBaseArchivesEditViewController::scanBarCode()
{
    resignCurrent();
    auto *scanner = new BarCodeScanerViewController;
    // The result comes back through barCodeScanerDidFinish, which this form implements as the
    // scanner's delegate.
    scanner->setDelegat(this);
    presentViewController(scanner, true);
}

void VehicleBaseArchivesEditViewController::barCodeScanerDidFinish(BarCodeScanerViewController *scaner,
                                                                   const BarCodeData &data)
{
    // The scanned text is stored unchecked; a non-empty VIN is validated when the form is saved.
    setRowText(kVinTag, data.codeText);
    record().insert(u"vin"_s, data.codeText);
    // Dismissal is skipped if the scanner is no longer presented.
    if (scaner && scaner->presentingViewController())
        scaner->dismissViewController(true);
}

// ---- brand, model, style and displacement

KZActionSheetNetServicePicker *VehicleBaseArchivesEditViewController::showServerPicker(
    const QString &title, const QJsonObject &envelope, const QString &nameKey, TextField *field,
    void (VehicleBaseArchivesEditViewController::*chosen)(const QVariantMap &))
{
    // The picker's callback can run after the form is gone, so it holds a QPointer and tests it,
    // together with the item, before calling the handler. The envelope, name key and handler are
    // captured by value because they must outlive this call.
    QPointer<VehicleBaseArchivesEditViewController> self(this);
    auto *picker = new KZActionSheetNetServicePicker(
        title,
        [envelope](const KZHttpConnectionPtr &connection) {
            connection->setParamDictionary(envelope);
            connection->startRequestWithURL(ApiAddress::urlString());
        },
        [](KZHttpConnection *, const QJsonObject &reply) {
            return reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray().toVariantList();
        },
        [nameKey](const QVariant &item) { return item.toMap().value(nameKey).toString(); },
        [self, chosen](const QVariant &item, QWidget *) {
            if (self && item.isValid())
                (self.data()->*chosen)(item.toMap());
        },
        field);
    picker->showActionSheetPicker();
    setCurrentPicker(picker);
    return picker;
}

void VehicleBaseArchivesEditViewController::onSelectedBrand(const QVariantMap &item)
{
    const QString id = item.value(u"id"_s).toString();
    const QString name = item.value(u"name"_s).toString();
    setRowText(kBrandTag, name);
    // Choosing the same brand again ends here, with the model, style and dependent values
    // untouched.
    if (id == m_queryBrandId)
        return;
    for (int tag : {kProductTag, kStyleTag, kDisplacementTag, kGearboxTag, kFuelTag})
        setRowText(tag, QString());
    releaseStyleLocks();
    m_queryProductId = QString();
    m_queryStyleId = QString();
    // The list belongs to the old model. Left in place, it would be offered by openDisplacement,
    // which asks the server only when the list is empty.
    m_diplaceValueArray.clear();
    QJsonObject &edit = record();
    // The record is cleared along with the rows; otherwise a save could send the old model's
    // values under the new brand.
    for (const QString &key : {u"productId"_s, u"productName"_s, u"styleId"_s, u"styleName"_s,
                               u"engineDisplacement"_s, u"transmissionType"_s, u"fuelType"_s})
        edit.insert(key, QString());
    m_queryBrandId = id;
    edit.insert(u"brandId"_s, jsonOf(item.value(u"id"_s)));
    edit.insert(u"brandName"_s, name);
}

void VehicleBaseArchivesEditViewController::onSelectedType(const QVariantMap &item)
{
    // The list is stored before the id test because this method also handles the series reply,
    // where the item is usually the model already chosen: then only the displacement choices are
    // refreshed and the rest stays as it is.
    m_diplaceValueArray = displacementChoices(item.value(u"displacementList"_s));
    const QString id = item.value(u"id"_s).toString();
    const QString name = item.value(u"name"_s).toString();
    setRowText(kProductTag, name);
    QJsonObject &edit = record();
    if (item.isEmpty()) {
        // No model matched: the record loses its model.
        edit.remove(u"productId"_s);
        edit.remove(u"productName"_s);
    }
    // An empty item has an empty id. If a model was set, say 12, the ids differ, so the style,
    // displacement and gearbox are cleared and the method stops before writing a model. Unlike a
    // new brand, a new model leaves the fuel type alone.
    if (id == m_queryProductId)
        return;
    for (int tag : {kStyleTag, kDisplacementTag, kGearboxTag})
        setRowText(tag, QString());
    releaseStyleLocks();
    m_queryStyleId = QString();
    for (const QString &key : {u"styleId"_s, u"styleName"_s, u"engineDisplacement"_s, u"transmissionType"_s})
        edit.insert(key, QString());
    m_queryProductId = id;
    if (item.isEmpty())
        return;
    edit.insert(u"productId"_s, jsonOf(item.value(u"id"_s)));
    edit.insert(u"productName"_s, name);
}

void VehicleBaseArchivesEditViewController::onSelectedStyle(const QVariantMap &item)
{
    const QString styleId = item.value(u"styleId"_s).toString();
    setRowText(kStyleTag, item.value(u"styleName"_s).toString());
    if (styleId == m_queryStyleId)
        return;
    // What the style carries is shown and locked; a row it leaves open can be edited again.
    const QString displacement = item.value(u"displacement"_s).toString();
    if (!displacement.isEmpty())
        setRowText(kDisplacementTag, ArchiveCodes::shownDisplacement(displacement));
    // A row is locked exactly when the style supplies its value. For a style with displacement 1.6
    // and no gearbox, the displacement row is locked, the gearbox row stays editable and
    // transmissionType leaves the record.
    setRowEditable(kDisplacementTag, displacement.isEmpty());
    const QString gearbox =
        ArchiveCodes::nameForCode(staticInfoKeyDict(), u"transmissionType"_s, jsonOf(item.value(u"transmissionType"_s)));
    if (!gearbox.isEmpty())
        setRowText(kGearboxTag, gearbox);
    setRowEditable(kGearboxTag, gearbox.isEmpty());
    m_queryStyleId = styleId;
    QJsonObject &edit = record();
    const QList<std::pair<QString, QString>> keys = {{u"styleId"_s, u"styleId"_s},
                                                     {u"styleName"_s, u"styleName"_s},
                                                     {u"engineDisplacement"_s, u"displacement"_s},
                                                     {u"transmissionType"_s, u"transmissionType"_s}};
    // Each record key is paired with the item's key, since displacement is named differently in
    // the two. A missing or null value removes the key, so nothing of the previous style remains
    // in the record.
    for (const auto &[recordKey, itemKey] : keys) {
        if (item.contains(itemKey) && !item.value(itemKey).isNull())
            edit.insert(recordKey, jsonOf(item.value(itemKey)));
        else
            edit.remove(recordKey);
    }
}

void VehicleBaseArchivesEditViewController::openDisplacement(TextField *field)
{
    if (TextField *product = rowField(kProductTag); !product || product->text().isEmpty()) {
        toast(u"请先选择车型"_s);
        return;
    }
    // A model picked in this form has usually brought its list along, and no request is needed
    // then. A record loaded from the archive has not, so the brand's models are requested and the
    // reply handler looks up the current one by id.
    if (!m_diplaceValueArray.isEmpty()) {
        showPickerwitharrayWith(m_diplaceValueArray, field);
        return;
    }
    setShowProgressHUD(false);
    showProgressDisplay();
    // The field travels with the request as a QPointer, so the reply sees null if the row was
    // destroyed in the meantime.
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::getCarType(m_queryBrandId), kSeriesRequest,
                                                        QVariant::fromValue(QPointer<TextField>(field)));
}

void VehicleBaseArchivesEditViewController::displacementChosen(const QString &text)
{
    // The custom entry is a command and not a value: it opens the panel and leaves the record as
    // it was until a value is confirmed.
    if (text == u"自定义"_s) {
        showCustomDisplacement();
        return;
    }
    m_displacementTextField = rowField(kDisplacementTag);
    // An empty choice can come from a list with a trailing separator, because the split keeps
    // empty pieces; it removes the key and does not store an empty value.
    if (text.isEmpty())
        record().remove(u"engineDisplacement"_s);
    else
        record().insert(u"engineDisplacement"_s, ArchiveCodes::storedDisplacement(text));
}

void VehicleBaseArchivesEditViewController::showCustomDisplacement()
{
    // Deleting the earlier panel first keeps at most one on the page; overwriting the pointer
    // alone would leave the old panel in the view.
    if (m_panel)
        delete m_panel.data();
    QPointer<VehicleBaseArchivesEditViewController> self(this);
    m_panel = new CustomDisplacementPanel(view(), [self](const QString &value) {
        if (self)
            self->customDisplacementConfirmed(value);
    });
    m_panel->move(10, 10);
    m_panel->displacementTextField()->setDelegate(m_panel);
    m_panel->show();
    m_panel->raise();
    // Points at the panel's input while the panel is in use; customDisplacementConfirmed points it
    // back at the form's row.
    m_displacementTextField = m_panel->displacementTextField();
    m_displacementTextField->setFocus();
}

void VehicleBaseArchivesEditViewController::showCustomDisplacementAlert()
{
    QPointer<VehicleBaseArchivesEditViewController> self(this);
    // Uses the same confirmation handler as the panel, so both ways of entering a value end in the
    // same row and record update.
    CustomDisplacementPanel::showAlertForm([self](const QString &value) {
        if (self)
            self->customDisplacementConfirmed(value);
    });
}

void VehicleBaseArchivesEditViewController::customDisplacementConfirmed(const QString &value)
{
    setRowText(kDisplacementTag, value);
    m_displacementTextField = rowField(kDisplacementTag);
    // The row keeps the value as entered while the record gets its stored form, the same
    // conversion a picked displacement goes through.
    record().insert(u"engineDisplacement"_s, ArchiveCodes::storedDisplacement(value));
}

// ---- save

void VehicleBaseArchivesEditViewController::modifySataticProperty()
{
    resignCurrent();
    const QJsonObject &edit = editDict();
    // The checks read the record, so a value that is shown in a row but was never written to the
    // record counts as missing.
    const auto text = [&edit](const QString &key) { return ArchiveCodes::textOf(edit.value(key)); };
    const QString plate = text(u"licensePlateNo"_s);
    const QString vin = text(u"vin"_s);
    const QString phone = text(u"ownerTelephone"_s);
    const QString mileage = text(u"displayDistance"_s);
    // The chain stops at the first failure, so one message is shown at a time, and its order
    // decides which. VIN and mileage may be empty and are checked only when filled in. The phone
    // is required and may have up to 12 characters: 12 pass, 13 are refused.
    QString failure;
    if (plate.isEmpty() || !Fenwold::String::validateLicensePlateNo(plate))
        failure = u"请输入正确的车牌号"_s;
    else if (!vin.isEmpty() && !Fenwold::String::validateVIN(vin))
        failure = u"请输入正确车架号"_s;
    else if (text(u"brandName"_s).isEmpty())
        failure = u"请选择品牌"_s;
    else if (text(u"productName"_s).isEmpty())
        failure = u"请选择车型"_s;
    else if (Fenwold::String::isStringEmptyOrBlank(text(u"engineDisplacement"_s)))
        failure = u"请选择排量"_s;
    else if (Fenwold::String::isStringEmptyOrBlank(text(u"transmissionType"_s)))
        failure = u"请选择变速箱类型"_s;
    else if (phone.isEmpty())
        failure = u"请输入电话号码"_s;
    else if (phone.size() >= 13)
        failure = u"请输入正确电话号码"_s;
    else if (!mileage.isEmpty() && !Fenwold::String::validateNumber(mileage, 3))
        failure = u"请输入正确的当前里程"_s;
    if (!failure.isEmpty()) {
        toast(failure);
        return;
    }
    sendSave(NetProtocolDict::modVehiclePropertyByBasicDict(edit), kSaveRequest);
}

void VehicleBaseArchivesEditViewController::saveSucceeded()
{
    // The id and both values are copied into locals before the form is popped, so the notification
    // sent after popSelf needs nothing from the form.
    const QString id = objId();
    const QString mileage = ArchiveCodes::textOf(editDict().value(u"displayDistance"_s));
    const QString registTime = ArchiveCodes::textOf(editDict().value(u"registTime"_s));
    if (const UserDataPtr session = Session::current()) {
        const auto &list = session->availableObjList();
        if (list && list->detail.privates) {
            // The session's own list entry is updated in place, so pages that read it see the new
            // mileage and registration date without asking for the list again. The search ends at
            // the first matching id.
            for (const VehiclePtr &vehicle : *list->detail.privates) {
                if (vehicle && vehicle->objId == id) {
                    vehicle->displayDistance = mileage;
                    vehicle->registTime = registTime;
                    break;
                }
            }
        }
    }
    // The current vehicle may be a different object from the list entry, so it is updated
    // separately. The home price refresh is posted only when the saved vehicle is the current one.
    if (const VehiclePtr current = currentVehicle(); current && current->objId == id) {
        current->displayDistance = mileage;
        current->registTime = registTime;
        NotificationCenter::defaultCenter().post(NotificationName::refresh_home_price);
    }
    popSelf();
    // The archive page listens for this and requests the archive again, which replaces the data it
    // showed before the edit.
    NotificationCenter::defaultCenter().post(NotificationName::refresh_archive, id);
}

void VehicleBaseArchivesEditViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                             const QJsonObject &reply)
{
    hideWindowProgress();
    switch (connection->tag()) {
    case kSaveRequest:
        saveSucceeded();
        break;
    case kArchiveRequest:
        // Replaces the record and the remembered ids before the reload, because the rows take
        // their text from the record through initialValue.
        setDetailDataWith(reply);
        if (TableView *table = tableView())
            table->reloadData();
        break;
    case kServiceTypeRequest: {
        // The list is a member that lives on between requests; without clearing it, a second
        // opening would show each service type twice.
        m_vehicleTypeArr.clear();
        for (const QJsonValue &item : reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray())
            m_vehicleTypeArr.append(ArchiveCodes::textOf(item.toObject().value(u"serviceTypeName"_s)));
        showPickerwitharrayWith(m_vehicleTypeArr, m_currentTextField);
        break;
    }
    case kSeriesRequest: {
        // The map stays empty when the brand's list no longer holds the current model, and
        // onSelectedType then drops that model. Ids are compared as text, so a numeric id in the
        // reply still matches.
        QVariantMap match;
        for (const QJsonValue &item : reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray()) {
            const QJsonObject series = item.toObject();
            if (ArchiveCodes::textOf(series.value(u"id"_s)) == m_queryProductId) {
                match = series.toVariantMap();
                break;
            }
        }
        onSelectedType(match);
        const auto field = connection->obj().value<QPointer<TextField>>();
        // Must follow onSelectedType, which fills the list shown here from the matched model.
        showPickerwitharrayWith(m_diplaceValueArray, field);
        break;
    }
    default:
        break;
    }
}

// Arguments, all optional: "reply" (a vehicleProperty reply: the form edits its basic section),
// "objId" (the vehicle to read). Without either the form reads the current vehicle's archive.
namespace {
const bool velmorScreen_VehicleBaseArchivesEditViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleBaseArchivesEditViewController"_s, {u"reply"_s, u"objId"_s},
                                   [](const QVariantMap &arguments) {
        // The reply is tested first, so objId is not read when both are given; the form then takes
        // its id from the reply's basic section.
        if (arguments.contains(u"reply"_s))
            return VehicleBaseArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(
                ScreenRegistry::objectArgument(arguments.value(u"reply"_s)));
        if (arguments.contains(u"objId"_s))
            return VehicleBaseArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithObjId(
                arguments.value(u"objId"_s).toString());
        return new VehicleBaseArchivesEditViewController;
    });
    return true;
}();
} // namespace
