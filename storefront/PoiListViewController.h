#pragma once

#include "BaseTableViewController.h"
#include "KZImageView.h"
#include "Label.h"
#include "MerchantReplies.h"
#include "PositionLookup.h"

#include <QPointer>

class ActionSheetStringPicker;

// A partner business row: picture, name, address, telephone (tappable) and distance.
class POITableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit POITableViewCell(const QString &reuseIdentifier = QStringLiteral("Cell"), QWidget *parent = nullptr);

    const FindBusinessDetail &detailData() const { return m_detailData; }
    void setDetailData(const FindBusinessDetail &detail);
    KZImageView *logoImageView() const { return m_logoImageView; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *addressLabel() const { return m_addressLabel; }
    Label *phoneLabel() const { return m_phoneLabel; }
    Label *distanceLabel() const { return m_distanceLabel; }
    // The telephone picker opened by the last tap on a number of several parts, while it is up.
    ActionSheetStringPicker *phonePicker() const;

    void setUP();
    // A tap on the telephone: one part dials the whole text, several parts open the picker.
    void phoneTapped();
    void layoutSubviews() override;

private:
    FindBusinessDetail m_detailData;
    QPointer<KZImageView> m_logoImageView;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_addressLabel;
    QPointer<Label> m_phoneLabel;
    QPointer<Label> m_distanceLabel;
    QPointer<QObject> m_picker;
    qreal m_contentPadding = 8;
};

// The partner businesses of one category within 3000 m of the phone's first fix, 40 a page
// (`findBusinessList`); every page hands the first 60 records to the map (show_poilist) and a
// tapped row is announced with show_poi.
class PoiListViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int pageSize = 40;
    static constexpr int mapRecords = 60;

    explicit PoiListViewController(QObject *parent = nullptr);
    // initWithCategory:
    explicit PoiListViewController(const QString &category, QObject *parent = nullptr);

    static QString noPositionText() { return QStringLiteral("定位失败，请确认系统设置中定位服务是否开启."); }
    static QString emptyText() { return QStringLiteral("此类信息未及时更新，若给您造成不便，敬请谅解"); }
    static QString failedText() { return QStringLiteral("加载失败，请重试"); }

    QString category() const { return m_category; }
    const QList<FindBusinessDetail> &mData() const { return m_mData; }
    bool getLocation() const { return m_getLocation; }
    const GeoPosition &myLocation() const { return m_myLocation; }

    void viewDidLoad() override;
    void beginLogPageView() override;
    void endLogPageView() override;
    void locationUpdated(const GeoPosition &position);
    void locationFailed();
    void getData() override;
    void goMap(QWidget *sender);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    // Every place is loaded once the pages asked for hold more rows than arrived.
    bool isLastPageLoaded() const override { return qint64(curPageNo()) * pageSize > m_mData.size(); }
    // The next page loads without a footer text.
    void showNextPageLoading() override {}

private:
    QString pageTitle() const;

    QString m_category;
    QList<FindBusinessDetail> m_mData;
    GeoPosition m_myLocation;
    bool m_getLocation = false;
    PositionLookup *m_lookup = nullptr;
    bool m_showingLocationFailure = false;
};
