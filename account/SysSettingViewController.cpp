/*
 * Shows the settings list, with its titles read from a property list and its behaviour fixed in
 * code by position. viewDidLoad fills m_array before the table loads, and the data source methods
 * answer from it. A tap is turned into a number made of section and row, which performActionForKey
 * maps to a screen or to logout. Moving a row in the settings file therefore means changing the
 * positions and keys used here too.
 */
#include "SysSettingViewController.h"

#include "AppDelegate.h"
#include "FenwoldColor.h"
#include "InteractionController.h"
#include "Label.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UserData.h"

#include <QCoreApplication>

VELMOR_REGISTER_SCREEN(SysSettingViewController)

namespace {
const QString kCellIdentifier = QStringLiteral("cellIdentifier");
const QString kVersionLabel = QStringLiteral("versionLabel");

// The sections of the settings file; none when it is missing or not an array of title arrays.
QList<QStringList> readSections(const QString &path)
{
    const PropertyList::ReadResult read = PropertyList::readFile(path);
    QList<QStringList> sections;
    if (!read.ok() || read.value.typeId() != QMetaType::QVariantList)
        return sections;
    // Each entry becomes a section, even one without titles, so section numbers keep to the order
    // in the file.
    for (const QVariant &section : read.value.toList()) {
        QStringList titles;
        for (const QVariant &title : section.toList())
            titles.append(title.toString());
        sections.append(titles);
    }
    return sections;
}
} // namespace

SysSettingViewController::SysSettingViewController(const QString &settingsFile, QObject *parent)
    : BaseViewController(parent), m_settingsFile(settingsFile)
{
}

void SysSettingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("系统设置"));
    m_array = readSections(m_settingsFile);

    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    m_tableView->reloadData();
}

void SysSettingViewController::setFrame(const QRect &frame)
{
    view()->setGeometry(frame);
    // The table is a child of the view, so it starts at 0, 0 whatever the frame's own origin. It
    // does not exist until viewDidLoad has run.
    if (m_tableView)
        m_tableView->setGeometry(0, 0, frame.width(), frame.height());
}

int SysSettingViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_array.size());
}

int SysSettingViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // value() gives an empty list for a section out of range, so the answer is then 0 rows.
    return int(m_array.value(section).size());
}

TableViewCell *SysSettingViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    Label *extra = nullptr;
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Value1, kCellIdentifier);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        cell->resize(tableView->width(), int(tableView->rowHeight()));
        extra = new Label(cell);
        extra->setObjectName(kVersionLabel);
        // In a table 320 wide the label runs from 210 to 290, which leaves 30 on the right for the
        // disclosure arrow.
        extra->setGeometry(tableView->width() - 110, 5, 80, int(tableView->rowHeight()) - 10);
        extra->setBackgroundColor(Qt::transparent);
        extra->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        extra->setTextColor(Fenwold::Color::darkGray());
    } else {
        // A reused cell already has its label, which is found again by object name; adding another
        // would stack them.
        extra = cell->findChild<Label *>(kVersionLabel);
    }

    QString title = m_array.value(indexPath.section).value(indexPath.row);
    if (indexPath.section == 0 && indexPath.row == 0) {
        const UserDataPtr session = Session::current();
        // The first row's title may hold a %@ placeholder for the user name. With no session the
        // placeholder is replaced by nothing, so it is not shown to the user.
        if (title.contains(QStringLiteral("%@")))
            title.replace(QStringLiteral("%@"), session ? session->userName() : QString());
    }
    cell->textLabel()->setText(title);
    if (extra) {
        const bool versionRow = indexPath.section == 2 && indexPath.row == 0;
        // The text is set for every row, with an empty one outside the version row, because a
        // reused cell could still show the version from its earlier place.
        extra->setText(versionRow ? QStringLiteral("v%1").arg(QCoreApplication::applicationVersion()) : QString());
    }
    return cell;
}

qreal SysSettingViewController::tableViewHeightForHeaderInSection(TableView *, int section)
{
    // Together with the footer of 9, a header of 1 gives a gap of 10 between sections, equal to
    // the header above the first one.
    return section == 0 ? 10 : 1;
}

qreal SysSettingViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 9;
}

void SysSettingViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Section 2, row 1 gives 21. The keys stay distinct only while a section has at most ten rows:
    // row 10 of section 0 would give 10, the same as row 0 of section 1.
    performActionForKey(indexPath.section * 10 + indexPath.row);
}

void SysSettingViewController::performActionForKey(int key)
{
    switch (key) {
    case accountKey:
        pushScreen(ScreenRegistry::create(QStringLiteral("AccountManagerViewController")));
        break;
    case userInfoKey:
        pushScreen(ScreenRegistry::create(QStringLiteral("UserInfoViewController")));
        break;
    case aboutKey:
        pushScreen(ScreenRegistry::create(QStringLiteral("AboutViewController")));
        break;
    case termsKey:
        pushScreen(ScreenRegistry::create(QStringLiteral("ServiceProtocolViewController")));
        break;
    case feedbackKey:
        pushScreen(ScreenRegistry::create(QStringLiteral("FeedBackViewController")));
        break;
    case logoutKey:
        logout();
        break;
    default:
        // A row without a key of its own is deselected and does nothing more.
        break;
    }
}

void SysSettingViewController::logout()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    const UserDataPtr session = app ? app->userData() : Session::current();
    // Automatic login is switched off and the session updated before setUserData(nullptr) below
    // takes it away from the delegate. With no session there is nothing to update and the rest
    // still runs.
    if (session) {
        session->setAutoLogin(false);
        session->updateToCoreData();
    }
    if (app) {
        app->showLoginViewWithAnimated(true);
        app->setIsLogin(false);
        app->setUserData(nullptr);
    }
    // Outside the delegate check, so it runs even when there is no application delegate.
    InteractionController::sharedInteractionController().disconnect();
}
