#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "KZButtonGroup.h"
#include "TableView.h"
#include "TextField.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <optional>

// "购车计算": a style's price and seat class, in loan mode also down payment, term and rate, sent
// as paidInFull / paidInLoan; the server's figures are shown as they come. Cells are built once
// and kept until a reset. Registry argument "car" (Car, or its JSON map).
class CarCalculationViewController : public BaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public KZButtonGroupDelegate,
                                     public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag {
        ModeTag = 1001,
        PriceTag = 1002,
        SeatTag = 1003,
        DownPaymentTag = 1004,
        TermTag = 1005,
        RateTag = 1006,
        CalculateTag = 1007,
        ResetTag = 1008,
    };
    enum RequestTag { LoanRequestTag = 1010, FullRequestTag = 1011 };
    static constexpr int footerHeight = 55;
    static constexpr int insetLimit = 55;

    explicit CarCalculationViewController(const Car &car = Car(), QObject *parent = nullptr);
    static CarCalculationViewController *initWithCar(const Car &car);

    // The default price in yuan of a style: the dealer quote, else the recommended price (ten
    // thousands of yuan, "万" dropped, "." the decimal point), "100000" without either.
    static QString defaultPrice(const Car &car);
    static QStringList yearsArray();
    static QStringList downRatioArray();

    const Car &car() const { return m_car; }
    bool needLoan() const { return m_needLoan; }
    const QVariantMap &inputDict() const { return m_inputDict; }
    const std::optional<QJsonObject> &result() const { return m_result; }
    TableView *tableView() const { return m_tableView; }
    // The cell stored under `key` ("cell_%d_%d", row 4 of section 1 with "_0" / "_1").
    TableViewCell *storedCell(const QString &key) const { return m_cells.value(key); }
    int cellGeneration() const { return m_generation; }
    // The value shown in result row `row` (row 4: the total of the mode shown).
    QString resultText(int row) const;
    // The labels of the instalment panel, left column then right column.
    QStringList instalmentTexts() const;
    ::Label *firstCostLabel() const { return m_sf; }
    TextField *priceField() const { return m_priceField; }
    TextField *rateField() const { return m_rateField; }
    KZButtonGroup *modeGroup() const { return m_modeGroup; }
    KZButtonGroup *seatGroup() const { return m_seatGroup; }

    void viewDidLoad() override;
    void reset();
    void calculate();
    void paidInFull();
    void paidInLoan();
    void showResult();
    void hideKeyBoard();
    // The down-payment (1004) or term (1005) choice: the picker, and what choosing `index` does.
    void openPicker(int tag);
    void pickerChose(int tag, int index);
    void switchMode(int index);
    void chooseSeat(int index);

    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(TableView *tableView, int section) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QString cellKey(const IndexPath &indexPath) const;
    TableViewCell *buildCell(const IndexPath &indexPath, const QString &identifier);
    void send(const QString &cmd, const QStringList &keys, int tag);
    int inputRows() const { return m_needLoan ? 6 : 3; }
    int resultRows() const { return m_needLoan ? 6 : 5; }

    Car m_car;
    bool m_needLoan = false;
    QVariantMap m_inputDict;
    std::optional<QJsonObject> m_result;
    QHash<QString, QPointer<TableViewCell>> m_cells;
    int m_generation = 0;
    QPointer<TableView> m_tableView;
    QPointer<TextField> m_curFocusField;
    QPointer<TextField> m_priceField;
    QPointer<TextField> m_rateField;
    QPointer<KZButtonGroup> m_modeGroup;
    QPointer<KZButtonGroup> m_seatGroup;
    QPointer<Button> m_downPaymentButton;
    QPointer<Button> m_termButton;
    // Result labels: fees, totals, the two instalment columns.
    QPointer<::Label> m_gzs, m_spfy, m_jqx, m_syx, m_gczfy, m_gczfy1, m_sf;
    QPointer<::Label> m_dkze, m_hkys, m_myhk, m_zzflx, m_bxhj;
    QPointer<::Label> m_dkze1, m_hkys1, m_syhk, m_mydj, m_zzflx1, m_bxhj1;
};
