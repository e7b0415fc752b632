/*
 * Offers three ways to recommend the app. A tapped row goes by its number to didSelectRow, so the
 * order of rowTitles and the cases there must agree. Text and mail open a composer, which the
 * callback from composerFinished closes; mail falls back to a "mailto:" address, and the microblog
 * row pushes a screen of its own.
 */
#include "SoftwareShareViewController.h"

#include "AlertView.h"
#include "AppSettings.h"
#include "KZFooterView.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "SystemHandoff.h"
#include "WeiboShareViewController.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QStringList SoftwareShareViewController::rowTitles()
{
    return {u"短信分享"_s, u"邮件分享"_s, u"微博分享"_s};
}

QString SoftwareShareViewController::mailtoAddress(const QString &storeUrl)
{
    // One arg call fills both places of %1. The address is escaped so that an "&" or "<" in it
    // stays plain text within the link.
    const QString link = u"<a href='%1'>%1</a>"_s.arg(storeUrl.toHtmlEscaped());
    const QString body = u"《Korvane》是一款非常好用的软件，强烈推荐! \n下载地址："_s + link;
    // Each value escaped whole, so an "&" of the store address cannot end the body early.
    return u"mailto:?cc=&subject="_s + QString::fromLatin1(QUrl::toPercentEncoding(u"软件分享"_s))
           + u"&body="_s + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

void SoftwareShareViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"推荐分享"_s);
    showTableView();
}

void SoftwareShareViewController::showTableView()
{
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Grouped, v);
    m_tableView->setObjectName(u"tableView"_s);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setTableFooterView(new KZFooterView(QRectF(0, 0, v->width(), 40)));
    m_tableView->reloadData();
}

int SoftwareShareViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(rowTitles().size());
}

TableViewCell *SoftwareShareViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    const QString identifier = u"Cell"_s;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value2, identifier);
    // value() gives an empty text for a row outside the list, where at() would assert.
    cell->detailTextLabel()->setText(rowTitles().value(indexPath.row));
    return cell;
}

qreal SoftwareShareViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 9;
}

qreal SoftwareShareViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 1;
}

void SoftwareShareViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    didSelectRow(indexPath.row);
}

void SoftwareShareViewController::didSelectRow(int row)
{
    switch (row) {
    case 0: showSMSPicker(); break;
    case 1: showMailPicker(); break;
    case 2: weiboShare(); break;
    default: break;
    }
}

ComposerKit::Finished SoftwareShareViewController::composerFinished()
{
    // Held weakly, because the callback runs only when the composer ends, and the navigation
    // controller may be gone by then; nothing is dismissed in that case. The lambda does not
    // capture this, so it does not depend on the screen being alive either.
    QPointer<ViewController> presenter(navigationController());
    return [presenter](ComposerKit::Result) {
        if (presenter)
            presenter->dismissViewController(true);
    };
}

void SoftwareShareViewController::showSMSPicker()
{
    ComposerKit &composer = ComposerKit::instance();
    // Two cases are told apart: without a text composer the tap does nothing, while a composer on
    // a system that cannot send texts leads to the alert.
    if (!composer.hasTextComposer())
        return;
    if (!SystemHandoff::instance().canSendText()) {
        auto *alert = new AlertView(QString(), u"无法发送短信"_s, nullptr, u"确定"_s);
        alert->show();
        return;
    }
    composer.presentText(navigationController(), {}, u"短信分享Korvane"_s, composerFinished());
}

void SoftwareShareViewController::showMailPicker()
{
    ComposerKit &composer = ComposerKit::instance();
    // Both conditions are needed. A composer without the means to send mail goes to the "mailto:"
    // address just like no composer at all.
    if (composer.hasMailComposer() && SystemHandoff::instance().canSendMail()) {
        composer.presentMail(navigationController(), {}, u"软件分享"_s, u"邮件分享！！！"_s, true, composerFinished());
        return;
    }
    launchMailAppOnDevice();
}

void SoftwareShareViewController::launchMailAppOnDevice()
{
    // The store address is read from the settings at each call, so the link follows their current
    // value.
    SystemHandoff::instance().openUrl(mailtoAddress(AppSettings::instance().string(u"app/storePageUrl"_s)));
}

void SoftwareShareViewController::weiboShare()
{
    pushScreen(new WeiboShareViewController);
}

VELMOR_REGISTER_SCREEN(SoftwareShareViewController)
