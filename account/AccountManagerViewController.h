#pragma once

#include "BaseViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "UserLoginHis.h"

#include "Button.h"

// The saved accounts of the login history, newest login first, the session's account marked
// "√". An account is added after the server accepted its name and password (`signin` on this
// screen's own connection; the session is not touched), deleted (never row 0) or logged in with
// one tap (the chat session is closed first).
class AccountManagerViewController : public BaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag {
        NavButtonTag = 4096,
        AddButtonTag = 4097,
        UserNameTag = 4098,
        PasswordTag = 4099,
        NameLabelTag = 1000,
        MarkLabelTag = 1001,
    };

    explicit AccountManagerViewController(QObject *parent = nullptr);

    const QList<UserLoginHis> &datas() const { return m_datas; }
    TableView *tableView() const { return m_tableView; }
    QWidget *addAccountContainer() const { return m_addAccountContainer; }
    TextField *tfUserName() const { return m_tfUserName; }
    TextField *tfPassword() const { return m_tfPassword; }
    Button *btnNavRight() const { return m_btnNavRight; }
    Button *btnAdd() const { return m_btnAdd; }

    void viewDidLoad() override;
    void getData();
    void btnAction(Button *sender);
    void showAddAccountView();
    void hideAddAccountView();
    // Checks the fields and the list, then asks the server with the name in lower case.
    void attemptCheckUser();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableViewCanEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tableView, TableViewCell::EditingStyle style,
                                                      const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool textFieldShouldReturn(TextField *textField) override;

private:
    TextField *makeField(const QString &caption, const QString &placeholder, const QString &background, int y, int tag);
    void moveAddAccountView(bool shown);

    QList<UserLoginHis> m_datas;
    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_addAccountContainer;
    QPointer<TextField> m_tfUserName;
    QPointer<TextField> m_tfPassword;
    QPointer<Button> m_btnNavRight;
    QPointer<Button> m_btnAdd;
};
