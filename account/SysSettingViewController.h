#pragma once

#include "BaseViewController.h"
#include "FramedChildScreen.h"
#include "TableView.h"

#include <QStringList>

// The settings list of the personal centre. Its rows come from a property list (an array of
// sections, each an array of row titles); a row's action key is section * 10 + row:
// 0 saved accounts, 10 user information, 20 about (the row shows "v" + version), 21 terms,
// 22 feedback, 30 logout. Row (0, 0) shows its title with "%@" replaced by the user name.
class SysSettingViewController : public BaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public FramedChildScreen
{
    Q_OBJECT
public:
    static constexpr int accountKey = 0;
    static constexpr int userInfoKey = 10;
    static constexpr int aboutKey = 20;
    static constexpr int termsKey = 21;
    static constexpr int feedbackKey = 22;
    static constexpr int logoutKey = 30;

    // The bundle's settings file.
    static QString bundleSettingsFile() { return QStringLiteral(":/SysSetting.plist"); }

    explicit SysSettingViewController(QObject *parent = nullptr) : SysSettingViewController(bundleSettingsFile(), parent) {}
    explicit SysSettingViewController(const QString &settingsFile, QObject *parent = nullptr);

    TableView *tableView() const { return m_tableView; }
    const QList<QStringList> &array() const { return m_array; }

    void viewDidLoad() override;
    // Places the page: the view takes `frame`, the list fills it.
    void setFrame(const QRect &frame) override;
    // What choosing the row of `key` does.
    void performActionForKey(int key);
    // Switches automatic login off, writes the login history, shows the login screen, ends the
    // session and closes the chat session, in this order. Sends nothing.
    void logout();

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString m_settingsFile;
    QList<QStringList> m_array;
    QPointer<TableView> m_tableView;
};
