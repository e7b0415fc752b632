/*
 * Shows a form with a two-way choice and a text field, and turns a valid entry into a pushed
 * result screen. The view is built once in viewDidLoad(), which also gives the field the focus.
 * The button and the keyboard's return key both lead to search(), which drops the focus, checks
 * the text and either shows a toast or passes the text and the chosen index on.
 */
#include "AddBuddyViewController.h"

#include "AppWindow.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "UserSearchResultViewController.h"

VELMOR_REGISTER_SCREEN(AddBuddyViewController)

AddBuddyViewController::AddBuddyViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void AddBuddyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("添加车友"));
    QWidget *v = view();
    const int w = v->width();

    m_btnGroup = KZButtonGroup::createRadioGroup(QRect(15, 20, w - 30, 30), {QStringLiteral("用户名"), QStringLiteral("车牌号")}, v);
    m_btnGroup->setButtonFont(Fenwold::Label::defaultFont(2, true));
    m_btnGroup->setOrientation(KZButtonGroup::Row);
    // The user name search is preselected, so search() has a valid kind even if the user never
    // touches the group.
    m_btnGroup->setSelectedIndex(0);

    auto *inputStrip = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_personal_bg-yz")), v);
    inputStrip->setGeometry(9, 65, w - 18, 44);
    // The text field is a child of this image, so the image has to accept input for the field to
    // be reachable.
    inputStrip->setUserInteractionEnabled(true);
    m_key = new TextField(inputStrip);
    // The position is relative to the strip: with a view 320 wide the strip is 302 and the field
    // 282, leaving 10 on each side.
    m_key->setGeometry(10, 7, inputStrip->width() - 20, 30);
    m_key->setFont(Fenwold::Label::defaultFont(1, false));
    m_key->setTextColor(Fenwold::Color::darkGray());
    m_key->setBorderStyle(TextField::BorderStyle::None);
    m_key->setClearButtonMode(TextField::ViewMode::WhileEditing);
    // The delegate is what brings the return key to textFieldShouldReturn().
    m_key->setDelegate(this);

    m_searchButton = new Button(v);
    m_searchButton->setGeometry(9, 130, w - 18, 45);
    m_searchButton->setTitle(QStringLiteral("确定"));
    m_searchButton->setTitleFont(Fenwold::Label::defaultFont(1, true));
    m_searchButton->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_friend_button-qd")));
    connect(m_searchButton, &Button::clicked, this, [this] { search(); });

    m_key->becomeFirstResponder();
}

bool AddBuddyViewController::textFieldShouldReturn(TextField *)
{
    search();
    return true;
}

void AddBuddyViewController::search()
{
    if (!m_key || !m_btnGroup)
        return;
    // The focus is dropped before any check, so the keyboard is out of the way of a toast as well
    // as of the next screen.
    m_key->resignFirstResponder();
    const QString query = m_key->text();
    const int kind = m_btnGroup->selectedIndex();
    if (Fenwold::String::isStringEmptyOrBlank(query)) {
        Toast::showText(kind == 1 ? QStringLiteral("请输入车牌号") : QStringLiteral("请输入用户名"), AppWindow::keyWindow());
        return;
    }
    // The anchors make the whole text match: "京A12345" passes, while "A-123" or a name with a
    // leading space is turned down.
    if (!Fenwold::String::matchRegExp(query, QStringLiteral("^[一-龥A-Za-z0-9_]+$"))) {
        Toast::showText(QStringLiteral("请输入正确的查询条件"), AppWindow::keyWindow());
        return;
    }
    // The result screen is created only when there is a navigation controller to take it.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(new UserSearchResultViewController(query, kind), true);
}
