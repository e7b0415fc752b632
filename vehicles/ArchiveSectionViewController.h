#pragma once

#include "BaseViewController.h"
#include "TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>


// Base of the three read-only archive sections of the archive page: one section of labelled rows
// (title label tag 110, value label tag 111, a divider), values read from the whole archive reply
// the page hands over, "未设置" for an empty value. Telephone rows show their value in blue and a
// tap on it hands "telprompt://" + the text to SystemHandoff; no number set dials nothing. A
// reused cell takes the look and the tap of the row it shows now.
class ArchiveSectionViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kTitleTag = 110;
    static constexpr int kValueTag = 111;
    static constexpr int kRowHeight = 44;

    explicit ArchiveSectionViewController(QObject *parent = nullptr);

    QJsonObject propertyDict() const { return m_propertyDict; }
    void setPropertyDict(const QJsonObject &reply) { m_propertyDict = reply; }
    TableView *tableView() const { return m_tableView; }
    const QVariantMap &staticInfoKeyDict() const { return m_staticInfoKeyDict; }

    void viewDidLoad() override;
    virtual void showTableView();

    // The shown texts of a row, as its cell shows them.
    QString titleForRow(int row) const;
    QString valueForRow(int row);
    // Whether the row's value is a telephone that dials.
    virtual bool isPhoneRow(int row) const = 0;
    // What a tap on a value label with `text` does on a telephone row.
    static void dial(const QString &text);
    static QString unsetText();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(TableView *tableView, int section) override;

protected:
    virtual int rowCount() const = 0;
    virtual QString rowTitle(int row) const = 0;
    // The row's value before the "未设置" fallback.
    virtual QString rowValue(int row) = 0;
    // The section's record in the reply.
    QJsonObject record(const QString &sectionKey) const;
    // Frames in the cell and the table's frame in the view.
    virtual QRect titleFrame() const { return QRect(20, 2, 120, 40); }
    virtual QRect valueFrame(int tableWidth) const = 0;
    virtual int dividerX() const { return 145; }
    virtual Qt::Alignment valueAlignment() const { return Qt::AlignLeft | Qt::AlignVCenter; }
    virtual bool valueShrinksToFit() const { return false; }
    virtual QRect tableFrame() const;
    // A height `less` points short of the whole screen, cut to the view: the sections lay out for
    // a view of the whole screen, and the archive page's pager shows them in shorter pages.
    int screenHeightLess(int less) const;

private:
    QJsonObject m_propertyDict;
    QVariantMap m_staticInfoKeyDict;
    QPointer<TableView> m_tableView;
};
