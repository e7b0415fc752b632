#pragma once

#include "BaseTableViewController.h"
#include "Button.h"
#include "Label.h"
#include "TableViewCell.h"

#include <QJsonArray>
#include <QPointer>
#include <optional>

// One parameter: its name, its current value (plain or with a colour markup) and an info button.
class ConditionDetailCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit ConditionDetailCell(const QString &reuseIdentifier);

    // Fills the cell from row `index` of `rows` (nothing for an empty list).
    void setCellData(const QJsonArray &rows, int index);
    // The value text: <font color='C'>VALUE&nbsp;UNIT</font> shows "VALUE UNIT" in colour C; a plain
    // text is white. Markup without "&nbsp;" or without quoted colour shows its inner text in black.
    void showCurrentValue(const QString &text);
    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name; none for anything else.
    static std::optional<QColor> colorFromText(const QString &text);

    Label *dataItem() const { return m_dataItem; }
    Label *currentValue() const { return m_currentValue; }
    Button *infoBtn() const { return m_infoBtn; }

protected:
    void layoutSubviews() override;

private:
    QPointer<Label> m_dataItem;
    QPointer<Label> m_currentValue;
    QPointer<Button> m_infoBtn;
};

// "详细参数": the vehicle's real-time diagnostic parameters from "realTimeDetect" as a table of
// name, value and an info button explaining the parameter (from the bundled ParamDetail.plist).
// Registered argument: "vehicleId".
class ConditionDetailViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    explicit ConditionDetailViewController(const QString &vehicleId = {}, QObject *parent = nullptr);

    QString vehicleId() const { return m_vehicleId; }
    QStringList paramDetailArray() const { return m_paramDetailArray; }
    QStringList heardArr() const { return m_heardArr; }
    QJsonArray detailArr() const { return m_detailArr; }

    void viewDidLoad() override;
    void getData() override;
    // Shows the explanation of the row whose info button was tapped.
    void infoBtn(Button *sender);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;

private slots:
    void infoButtonClicked();

private:
    QString m_vehicleId;
    QStringList m_paramDetailArray;
    QStringList m_heardArr;
    QJsonArray m_detailArr;
};
