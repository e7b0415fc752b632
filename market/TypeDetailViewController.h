#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "KZButtonGroup.h"
#include "KZSlideView.h"
#include "PagedListScreen.h"
#include "TypeViewController.h"

#include <QPointer>
#include <QVariantList>

class KZImageView;

// One style in full: body colours with a picture per colour, the dimension drawing and the
// parameter sections of newCarParam.plist filled from `vehicleStyleDetail`. A panel sliding up
// from the bottom jumps to a section; "购车计算" opens the calculator for the style. The Car is the
// style list's own record: the reply's detail is stored in its detailDict. Registry argument
// "car": a CarPtr, a Car or its JSON map.
class TypeDetailViewController : public BaseViewController,
                                 public PagedListScreen,
                                 public TableViewDataSource,
                                 public KZButtonGroupDelegate,
                                 public KZSlideViewDelegate
{
    Q_OBJECT
public:
    explicit TypeDetailViewController(CarPtr car = nullptr, QObject *parent = nullptr);
    static TypeDetailViewController *initWithCar(CarPtr car);

    // Name, value and unit as one text: an empty value gives the name and "无"; with the unit "L"
    // a value that holds "L" or "T" keeps no unit.
    static QString getNameGetValueGetUnit(const QString &name, const QString &value, const QString &unit);
    // The sections of newCarParam.plist.
    static QVariantList loadCarParams();
    // A parameter field's caption and value for `car` in section `section` (the left column of a
    // row when `left`).
    struct FieldText
    {
        QString caption;
        QString value;
    };
    static FieldText fieldText(const QVariantMap &field, int section, bool left, const Car &car);
    // The height of the colour cell for `colours` body colours (0: hidden).
    static int colourCellHeight(int colours);

    const CarPtr &car() const { return m_car; }
    const QVariantList &CarParams() const { return m_carParams; }
    TableViewCell *bodyColorCell() const { return m_bodyColorCell; }
    TableViewCell *baseSizeCell() const { return m_baseSizeCell; }
    KZSlideView *moduleSlider() const { return m_moduleSlider; }
    KZImageView *colourPicture() const { return m_colourPicture; }
    KZButtonGroup *colourGroup() const { return m_colourGroup; }
    bool isLoading() const { return m_paging.isLoading(); }
    // The texts of the nine dimension labels, in the table's order.
    QStringList dimensionTexts() const;

    void viewDidLoad() override;
    void vehicleStyleDetail();
    void getData() override { vehicleStyleDetail(); }
    void buyCarCalution();
    void moduleSliderChange();
    void sectionBtnClick(int tag);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;

    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;

private:
    QJsonArray colours() const;
    void initModuleAreaView(QWidget *content);
    TableViewCell *buildColourCell();
    TableViewCell *buildSizeCell();
    TableViewCell *paramCell(TableView *tableView, const IndexPath &indexPath);

    CarPtr m_car;
    QVariantList m_carParams;
    QPointer<TableViewCell> m_bodyColorCell;
    QPointer<TableViewCell> m_baseSizeCell;
    QPointer<KZSlideView> m_moduleSlider;
    QPointer<KZImageView> m_colourPicture;
    QPointer<KZButtonGroup> m_colourGroup;
    int m_sizeGeneration = 0;
};
