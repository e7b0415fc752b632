#pragma once

#include "BaseViewController.h"
#include "KZFooterView.h"
#include "TableView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

class Button;
class Label;

// The answer of a traffic-violation query: its records newest first, two rows each (the time,
// then ticket, points, fine, place and description), or the answer's own message in one section
// when it holds none. For a plate among the user's vehicles a record offers a map button that
// opens the place of the violation (PeccancyPoiViewController).
//
// The answer is the query's reply, or the failed query's user-info: `vehicle` (the plate),
// `detail`.`dataList` (the records), `detail`.`queryTime`, `queryTime`, `where`, `result`,
// `tickets`, `WSH` and `resultNote`.
class PeccancyRecordsViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit PeccancyRecordsViewController(const QJsonObject &records, QObject *parent = nullptr);

    // Frames of the content row's multi-line labels for their texts, and the row's height.
    struct ContentLayout
    {
        QRectF place;
        QRectF description;
        qreal height = 0;
    };
    static ContentLayout contentLayout(const QString &address, const QString &description);
    // The font of the place and description labels.
    static QFont multiLineFont();

    const QJsonObject &getDict() const { return m_getDict; }
    // The records, newest `when` first.
    const QList<QJsonObject> &records() const { return m_records; }
    QString lpno() const { return m_lpno; }
    bool hasObjId() const { return m_hasObjId; }
    // Date patterns of the time row and of the answer's times.
    static QString formatter() { return QStringLiteral("yyyy年MM月dd日 EEEE HH:mm:ss"); }
    static QString formatter2() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
    // An answer's time ("yyyy-MM-dd HH:mm:ss") as the time row shows it; "" when it does not parse.
    static QString timeRowText(const QString &time);
    // Whether the records show the map button: the plate is one of the user's, `result` reads as
    // 0 and `tickets` is a non-empty array.
    bool showsMapButton() const;

    TableView *tableView() const { return m_tableView; }
    KZFooterView *footerView() const { return m_footerView; }

    void viewDidLoad() override;
    // Opens the place map for the record of the row holding `sender`.
    void goMap(Button *sender);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;

private:
    struct Content
    {
        QString ticket;
        QString points;
        QString fine;
        QString place;
        QString description;
    };
    Content contentForSection(int section) const;
    TableViewCell *timeCell(TableView *tableView, int section);
    TableViewCell *contentCell(TableView *tableView, int section);

    QJsonObject m_getDict;
    QList<QJsonObject> m_records;
    QString m_lpno;
    bool m_hasObjId = false;
    QPointer<TableView> m_tableView;
    QPointer<KZFooterView> m_footerView;
};
