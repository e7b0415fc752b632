/*
 * Edits one part of the own vCard, picked by the change type: nickname, gender, signature or
 * vehicle. viewDidLoad copies the session's vCard and builds only the control for that type. The
 * save button runs doChange, which writes the control's value into the copy, hands the copy to
 * InteractionController, posts a refresh notification and pops the screen. The gender and vehicle
 * tables share one set of callbacks that tell them apart by pointer, and their marked rows reach
 * the copy only on saving.
 */
#include "UserinfoChangeController.h"

#include "AppDelegate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ServerPictures.h"
#include "SessionReplies.h"

namespace {

const bool g_registered = [] {
    // Argument: "changeType" ("昵称", "性别", "签名" or "车辆") and "vehicled" (a vehicle id).
    ScreenRegistry::registerScreen(QStringLiteral("UserinfoChangeController"),
                                   {QStringLiteral("changeType"), QStringLiteral("vehicled")},
                                   [](const QVariantMap &arguments) {
        // The vehicle id is set before the editor is returned, since viewDidLoad looks it up to
        // mark a row.
        auto *editor = new UserinfoChangeController(arguments.value(QStringLiteral("changeType")).toString());
        editor->setVehicled(arguments.value(QStringLiteral("vehicled")).toString());
        return editor;
    });
    return true;
}();

const QString kCell = QStringLiteral("Cell");

} // namespace

UserinfoChangeController::UserinfoChangeController(const QString &changeType, QObject *parent)
    : BaseViewController(parent)
    , m_changeType(changeType)
{
    // The change type is also the visible word of the title: "昵称" gives "修改昵称".
    setTitle(QStringLiteral("修改%1").arg(changeType));
}

QList<XMPPvCardVehicle> UserinfoChangeController::vehicles() const
{
    // A null vCard and one without a vehicle list both read as an empty list, so callers can loop
    // over it or take its size without a check.
    return m_vCardTemp.isNull() ? QList<XMPPvCardVehicle>() : m_vCardTemp.vehicles().value_or(QList<XMPPvCardVehicle>());
}

void UserinfoChangeController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Edited on a copy: the session's own vCard changes only when it is published.
    m_vCardTemp = InteractionController::sharedInteractionController().myvCardTemp().copy();
    const QList<XMPPvCardVehicle> list = vehicles();
    // The first vehicle with the given id gets the mark; without a match the marked row stays as
    // it was.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).vehicleId() == m_vehicled) {
            m_vehicleSelectRow = i;
            break;
        }
    }
    setRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("  保存  "), QString(), this, [this] { doChange(); });
    // doChange compares the same four strings and uses the text controls without a null check, so
    // a type handled there must have its control built here. An unknown type builds none.
    if (m_changeType == QStringLiteral("昵称"))
        initNickNameChange();
    else if (m_changeType == QStringLiteral("性别"))
        initSexChange();
    else if (m_changeType == QStringLiteral("签名"))
        initSignatureChange();
    else if (m_changeType == QStringLiteral("车辆"))
        initVehicleChange();
}

void UserinfoChangeController::initNickNameChange()
{
    const int w = view()->width();
    // The picture is created before the field and has the same rectangle, so it lies underneath
    // and serves as the frame of the borderless field.
    auto *background = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_friend_input-yz")), view());
    background->setGeometry(25, 40, w - 50, 32);
    m_nickNameTf = new TextField(view());
    m_nickNameTf->setGeometry(25, 40, w - 50, 32);
    m_nickNameTf->setBorderStyle(TextField::BorderStyle::None);
    m_nickNameTf->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // An empty view, 10 wide and always shown in the field's left slot, keeps the text off the
    // edge of the picture.
    auto *margin = new QWidget;
    margin->resize(10, 32);
    m_nickNameTf->setLeftView(margin);
    m_nickNameTf->setLeftViewMode(TextField::ViewMode::Always);
    m_nickNameTf->setText(m_vCardTemp.isNull() ? QString() : m_vCardTemp.nickname());
    m_nickNameTf->setDelegate(this);
}

void UserinfoChangeController::initSignatureChange()
{
    const int w = view()->width();
    auto *background = new ImageView(view());
    background->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_friend_input-yz")), 130, 15));
    background->setGeometry(25, 40, w - 50, 120);
    m_signatureTv = new TextView(view());
    // Five less than the background at top and bottom: the text runs from 45 to 155 within a
    // picture from 40 to 160.
    m_signatureTv->setGeometry(25, 45, w - 50, 110);
    m_signatureTv->setFont(Fenwold::Label::defaultFont(0, false));
    m_signatureTv->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    const QString signature = m_vCardTemp.isNull() ? QString() : m_vCardTemp.signature();
    // A signature equal to the default one shows as an empty box, so the user need not delete the
    // stock text before typing.
    m_signatureTv->setText(signature == XMPPvCardTemp::defaultSignature() ? QString() : signature);
    m_signatureTv->setDelegate(this);
}

void UserinfoChangeController::initSexChange()
{
    // GENDER 1 or 2 marks its row; an unknown gender marks none (and saves as 0).
    m_genderSelectRow = (m_vCardTemp.isNull() ? 0 : m_vCardTemp.gender()) - 1;
    m_genderTableView = new TableView(TableView::Style::Plain, view());
    // A height of 90 has room for the two cells of 44 each.
    m_genderTableView->setGeometry(9, 40, 302, 90);
    m_genderTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_genderTableView->setDataSource(this);
    m_genderTableView->setDelegate(this);
}

void UserinfoChangeController::initVehicleChange()
{
    m_vehcileTableView = new TableView(TableView::Style::Plain, view());
    // The view lies under the navigation bar: the list ends at its bottom.
    m_vehcileTableView->setGeometry(9, 20, 302, visibleHeight() - 20);
    m_vehcileTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_vehcileTableView->setDataSource(this);
    m_vehcileTableView->setDelegate(this);
}

int UserinfoChangeController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    if (tableView == m_genderTableView)
        return 2;
    if (tableView == m_vehcileTableView)
        return int(vehicles().size());
    return 0;
}

TableViewCell *UserinfoChangeController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Any table other than the gender one is handled as the vehicle list from here on.
    const bool gender = tableView == m_genderTableView;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        auto *background = new ImageView(cell);
        background->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_personal_bg-yz")), 100, 20));
        background->setGeometry(0, 0, 302, 44);
        // The background belongs to the cell itself and not to its content view, so it is lowered
        // to keep it behind the label and the logo.
        background->lower();
        auto *label = new Label(cell->contentView());
        // The tags are how a reused cell's label and logo are found again further down; both
        // places must use the same numbers.
        Fenwold::View::setTag(label, 1001);
        label->setFont(Fenwold::Label::defaultFont(2, true));
        label->setTextColor(Qt::black); // the platform's dark text colour
        label->setBackgroundColor(Qt::transparent);
        // A vehicle's name starts at 50 to clear the logo, which spans 10 to 35. The gender rows
        // have no logo and start at 10.
        label->setGeometry(gender ? QRect(10, 0, 100, 44) : QRect(50, 0, 100, 44));
        if (!gender) {
            auto *logo = new KZImageView(cell->contentView());
            Fenwold::View::setTag(logo, 1002);
            logo->setGeometry(10, 10, 25, 25);
        }
    }
    cell->setGeometry(0, 0, 302, 44);
    const int row = indexPath.row;
    // The cast is unchecked and relies on tag 1001 being given to a Label alone.
    auto *label = static_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), 1001));
    if (gender) {
        label->setText(row == 0 ? QStringLiteral("男") : QStringLiteral("女"));
        cell->setAccessoryType(row == m_genderSelectRow ? TableViewCell::AccessoryType::Checkmark
                                                        : TableViewCell::AccessoryType::None);
        return cell;
    }
    const QList<XMPPvCardVehicle> list = vehicles();
    if (row < 0 || row >= list.size())
        return cell;
    label->setText(list.at(row).lpno());
    // Reached for vehicle cells only, the ones that were given a logo under tag 1002, so the
    // result is used without a check.
    static_cast<KZImageView *>(Fenwold::View::subViewWithTag(cell->contentView(), 1002))
        ->setImageWithURL(vehicleIconBase() + list.at(row).logoPath(),
                          Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_default_car_50")));
    cell->setAccessoryType(row == m_vehicleSelectRow ? TableViewCell::AccessoryType::Checkmark
                                                     : TableViewCell::AccessoryType::None);
    return cell;
}

void UserinfoChangeController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // A reference, so the assignment below changes the member of whichever table was tapped. With
    // one row number per table, the reload moves the checkmark and never leaves two.
    int &marked = tableView == m_genderTableView ? m_genderSelectRow : m_vehicleSelectRow;
    if (indexPath.row == marked)
        return;
    marked = indexPath.row;
    tableView->reloadData();
}

bool UserinfoChangeController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int, int,
                                                                                      const QString &)
{
    const QString edited = textField->text();
    if (edited.size() >= kNickNameMax + 1) {
        textField->setText(edited.left(kNickNameMax));
        return false;
    }
    return true;
}

bool UserinfoChangeController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location,
                                                                             int length, const QString &text)
{
    QString edited = textView->text();
    // The edit is tried on a copy, so the limit is tested against the text as it would become. If
    // that is too long, the cut text is set here and the edit refused, or it would be applied a
    // second time. With ten characters left, a paste of 30 at the end keeps its first ten.
    edited.replace(location, length, text);
    if (edited.size() >= kSignatureMax + 1) {
        textView->setText(edited.left(kSignatureMax));
        return false;
    }
    return true;
}

void UserinfoChangeController::doChange()
{
    if (!m_vCardTemp.isNull()) {
        if (m_changeType == QStringLiteral("昵称")) {
            m_nickNameTf->resignFirstResponder();
            m_vCardTemp.setNickname(m_nickNameTf->text());
        } else if (m_changeType == QStringLiteral("性别")) {
            // Reverses the offset from initSexChange: row 0 (男) saves 1, row 1 (女) saves 2, and no
            // mark, -1, saves 0.
            m_vCardTemp.setGender(m_genderSelectRow + 1);
        } else if (m_changeType == QStringLiteral("签名")) {
            m_signatureTv->resignFirstResponder();
            m_vCardTemp.setSignature(m_signatureTv->text());
        } else if (m_changeType == QStringLiteral("车辆")) {
            // The row number can serve as the index because the table's rows come from this same
            // copy, in the same order.
            m_vCardTemp.brinVehicleToFirstAtIndex(m_vehicleSelectRow);
        }
    }
    // The copy is handed over before the notification is posted, so a screen that refreshes on it
    // does not run ahead of this call.
    InteractionController::sharedInteractionController().updateMyvCardIfNeed(m_vCardTemp);
    NotificationCenter::defaultCenter().post(QString(NotificationName::refreshInteractionUserinfo));
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}
