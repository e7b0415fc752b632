#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"

#include <QPointer>

// A refreshable list of partner companies, each with its icon (icon address base + path) and
// name; a tap opens the company's page. The list command has no page member: a reply replaces the
// rows, and a further page is asked only while the reply announces one.
class CorpListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    struct Row
    {
        QString name;
        QString icon; // path below the icon address base
        QString url;  // the company's page
    };
    enum Tag { kIconTag = 1000, kNameTag = 1001 };

    ~CorpListViewController() override;

    const QList<Row> &mData() const { return m_data; }
    // The address of a row's icon.
    static QString iconAddress(const QString &path);

    void viewDidLoad() override;
    void getData() override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    explicit CorpListViewController(QObject *parent = nullptr);
    virtual QString listTitle() const = 0;
    virtual QJsonObject listRequest() const = 0;
    // The rows of a reply.
    virtual QList<Row> rowsOf(const QJsonObject &reply) const = 0;
    // The registry name of the page a row opens (argument "url").
    virtual QString pageScreen() const = 0;

private:
    QList<Row> m_data;
};

// "在线投保": the insurers that sell car insurance online.
class OnlineInsureViewController : public CorpListViewController
{
    Q_OBJECT
public:
    explicit OnlineInsureViewController(QObject *parent = nullptr) : CorpListViewController(parent) {}

protected:
    QString listTitle() const override;
    QJsonObject listRequest() const override;
    QList<Row> rowsOf(const QJsonObject &reply) const override;
    QString pageScreen() const override;
};

// "汽修汽配": the repair and parts companies.
class CarRepairViewController : public CorpListViewController
{
    Q_OBJECT
public:
    explicit CarRepairViewController(QObject *parent = nullptr) : CorpListViewController(parent) {}

protected:
    QString listTitle() const override;
    QJsonObject listRequest() const override;
    QList<Row> rowsOf(const QJsonObject &reply) const override;
    QString pageScreen() const override;
};
