#pragma once

#include "BaseViewController.h"
#include "TableView.h"
#include "TextView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>

#include "KZPlaceHolderTextView.h"

// The form that shares a vehicle with the other users under a share type from the server's list,
// with a short text of at most 20 characters. The share types are asked for at creation. The
// outcome goes to the result block (2 shared, 0 left without sharing) and out as a notification.
class PublicVehicleViewController : public BaseViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public TextViewDelegate
{
    Q_OBJECT
public:
    enum Request { VehicleTypesRequest = 1000, SubmitRequest = 1001 };
    static constexpr int maxTextLength = 20;
    using HandlerBlock = std::function<void(int outcome)>;

    explicit PublicVehicleViewController(QObject *parent = nullptr);

    // Without a vehicle set, the session's current vehicle, kept from the first reading on.
    QString vehicleId();
    void setVehicleId(const QString &vehicleId) { m_vehicleId = vehicleId; }
    void setPublicVehicleHandlerBlock(HandlerBlock block) { m_publicVehicleHandlerBlock = std::move(block); }
    const QList<QJsonObject> &vehicleTypesInfo() const { return m_vehicleTypesInfo; }
    int currentSelectedIndex() const { return m_currentSelectedIndex; }
    bool blockHandlerExcuted() const { return m_blockHandlerExcuted; }
    KZPlaceHolderTextView *contentView() const { return m_contentView; }
    TableView *vehicleTypeTableView() const { return m_vehicleTypeTableView; }

    // The text a submit keeps when it is too long: its first 20 UTF-16 units, one less when the
    // 20th would split a character.
    static QString cutText(const QString &text);

    void setUp();
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void getVehicleTypes();
    void submit();
    void leftBarItemClick() override;
    void closePage();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void finish(int outcome, const QString &notification);

    QString m_vehicleId;
    HandlerBlock m_publicVehicleHandlerBlock;
    QList<QJsonObject> m_vehicleTypesInfo;
    int m_currentSelectedIndex = 0;
    bool m_blockHandlerExcuted = false;
    QPointer<KZPlaceHolderTextView> m_contentView;
    QPointer<TableView> m_vehicleTypeTableView;
};
