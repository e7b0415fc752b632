#pragma once

#include "BaseViewController.h"

// Recommends the app by text message, mail or microblog.
class SoftwareShareViewController : public BaseViewController
{
    Q_OBJECT
public:
    explicit SoftwareShareViewController(QObject *parent = nullptr) : BaseViewController(parent) {}

    static QStringList rowTitles();
    // The "mailto:" address handed to the system when no mail composer is available.
    static QString mailtoAddress(const QString &storeUrl);

    void viewDidLoad() override;
    void showTableView();
    void didSelectRow(int row);
    void showSMSPicker();
    void showMailPicker();
    void launchMailAppOnDevice();
    void weiboShare();
};
