/*
 * Declares the editing screen for a single profile field, where the change type given to the
 * constructor has a getter but no setter. The same object serves as delegate for the text inputs
 * and as data source and delegate for the tables. Table choices are held as row numbers, apart
 * from the vCard copy in m_vCardTemp.
 */
#pragma once

#include "BaseViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "TextView.h"
#include "XMPPvCardTemp.h"

#include <QPointer>

// "修改%@": edits one field of the own car-friend vCard — "昵称" (at most 20 characters), "签名" (at
// most 140; the default signature shows as empty), "性别" or "车辆" (which vehicle comes first).
// "  保存  " writes it, publishes the vCard, posts refreshInteractionUserinfo and closes.
class UserinfoChangeController : public BaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public TextFieldDelegate,
                                 public TextViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kNickNameMax = 20;
    static constexpr int kSignatureMax = 140;
    explicit UserinfoChangeController(const QString &changeType, QObject *parent = nullptr);

    QString changeType() const { return m_changeType; }
    QString vehicled() const { return m_vehicled; }
    // Stores the id only; m_vehicleSelectRow and the table stay as they are.
    void setVehicled(const QString &vehicleId) { m_vehicled = vehicleId; }
    // Returned by value, so assigning to the result's fields does not alter the controller's own
    // member.
    XMPPvCardTemp vCardTemp() const { return m_vCardTemp; }
    // This getter and the three below return null until the matching view has been made, and again
    // once it is destroyed.
    TextField *nickNameField() const { return m_nickNameTf; }
    TextView *signatureView() const { return m_signatureTv; }
    TableView *genderTableView() const { return m_genderTableView; }
    TableView *vehcileTableView() const { return m_vehcileTableView; }
    int genderTableViewSelectRow() const { return m_genderSelectRow; }
    int vehcileTableViewSelectRow() const { return m_vehicleSelectRow; }

    void viewDidLoad() override;
    void doChange();

    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                       const QString &text) override;

    // The asking table arrives as an argument, which is what can tell the gender list from the
    // vehicle list.
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void initNickNameChange();
    void initSexChange();
    void initSignatureChange();
    void initVehicleChange();
    QList<XMPPvCardVehicle> vehicles() const;

    QString m_changeType;
    QString m_vehicled;
    XMPPvCardTemp m_vCardTemp;
    // QPointer does not own the widget and turns null when it is deleted, so these four cannot
    // dangle.
    QPointer<TextField> m_nickNameTf;
    QPointer<TextView> m_signatureTv;
    QPointer<TableView> m_genderTableView;
    QPointer<TableView> m_vehcileTableView;
    int m_genderSelectRow = 0;
    int m_vehicleSelectRow = 0;
};
