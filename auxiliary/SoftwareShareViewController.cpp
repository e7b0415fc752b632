#include "SoftwareShareViewController.h"

#include "AlertView.h"
#include "AppSettings.h"
#include "Button.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "SystemHandoff.h"
#include "WeiboShareViewController.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 9;
} // namespace

QStringList SoftwareShareViewController::rowTitles()
{
    return {u"短信分享"_s, u"邮件分享"_s, u"微博分享"_s};
}

QString SoftwareShareViewController::mailtoAddress(const QString &storeUrl)
{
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
    auto *table = new QWidget(v);
    table->setObjectName(u"tableView"_s);
    table->setGeometry(0, 0, v->width(), v->height() - 44);
    const QStringList titles = rowTitles();
    for (int row = 0; row < titles.size(); ++row) {
        auto *cell = new Button(table);
        cell->setObjectName(u"Cell"_s);
        cell->setGeometry(0, kHeaderHeight + row * kRowHeight, v->width(), kRowHeight - 1);
        cell->setTitle(titles.at(row));
        cell->setTitleColor(Qt::black);
        cell->setBackgroundColor(Qt::white);
        connect(cell, &Button::clicked, this, [this, row] { didSelectRow(row); });
    }
    auto *footer = new KZFooterView(QRectF(0, kHeaderHeight + titles.size() * kRowHeight + 1, v->width(), 40), table);
    Q_UNUSED(footer)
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

void SoftwareShareViewController::showSMSPicker()
{
    SystemHandoff &handoff = SystemHandoff::instance();
    if (!handoff.canSendText()) {
        auto *alert = new AlertView(QString(), u"无法发送短信"_s, nullptr, u"确定"_s);
        alert->show();
        return;
    }
    handoff.composeText({}, u"短信分享Korvane"_s);
}

void SoftwareShareViewController::showMailPicker()
{
    SystemHandoff &handoff = SystemHandoff::instance();
    if (handoff.canSendMail()) {
        handoff.composeMail({}, u"软件分享"_s, u"邮件分享！！！"_s, true);
        return;
    }
    launchMailAppOnDevice();
}

void SoftwareShareViewController::launchMailAppOnDevice()
{
    SystemHandoff::instance().openUrl(mailtoAddress(AppSettings::instance().string(u"app/storePageUrl"_s)));
}

void SoftwareShareViewController::weiboShare()
{
    pushScreen(new WeiboShareViewController);
}

VELMOR_REGISTER_SCREEN(SoftwareShareViewController)
