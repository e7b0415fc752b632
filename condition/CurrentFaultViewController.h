#pragma once

#include "BaseViewController.h"
#include "ConditionReplies.h"
#include "ImageView.h"
#include "KZStarView.h"
#include "LDProgressView.h"
#include "Label.h"
#include "ScrollView.h"
#include "TableView.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>

class ClockAnimation;
class ClockTimer;

// "车况指数": the vehicle's condition score with its stars, an animated check that runs through the
// bundled fault code list family by family, and then the current faults in five families, each
// opening its list. "历史故障" opens the fault history, "晒分" shares a screenshot.
class CurrentFaultViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString conditionIndex READ conditionIndex WRITE setConditionIndex)
public:
    static constexpr int checkTickMs = 100;
    static constexpr int shareButtonTag = 65541;
    static constexpr int familyCount = 5;
    // Preference holding the parsed check list once the bundle's copy has been read.
    static QString troubleJsonKey() { return QStringLiteral("troubleJson"); }
    static QString bundleCheckListPath() { return QStringLiteral(":/trouble.json"); }
    static QString completeText() { return QStringLiteral("车况检测完成"); }

    explicit CurrentFaultViewController(QObject *parent = nullptr);
    ~CurrentFaultViewController() override;

    QString conditionIndex() const { return m_conditionIndex; }
    void setConditionIndex(const QString &conditionIndex) { m_conditionIndex = conditionIndex; }

    // Stars for a score text: its leading integer compared as an unsigned number; 0 to 59 give
    // 2, to 74 give 3, to 89 give 4, to 100 give 5, anything else none.
    static int starsForScore(const QString &score);
    // The check list: the stored copy, else the bundle's file, parsed and then stored.
    static QJsonObject loadCheckList();

    // State.
    int lightStarCount() const { return m_lightStarCount; }
    const QJsonObject &jsonDict() const { return m_jsonDict; }
    int checkListCount() const { return int(m_rows.size()); }
    float codeP() const { return m_codeP; }
    float codeC() const { return m_codeC; }
    float codeB() const { return m_codeB; }
    float codeU() const { return m_codeU; }
    float scrollRow() const { return m_scrollRow; }
    bool isChecking() const;
    const QList<QList<DetailData>> &troubleArray() const { return m_troubleArray; }
    QImage screenShot() const { return m_screenShot; }

    LDProgressView *progress() const { return m_progress; }
    KZStarView *starView() const { return m_starView; }
    Button *btnConditionIndex() const { return m_btnConditionIndex; }
    Label *noteLbl() const { return m_noteLbl; }
    Label *conditionIndexLbl() const { return m_conditionIndexLbl; }
    TableView *checkingTableView() const { return m_checkingTableView; }
    TableView *tableView() const { return m_tableView; }
    Button *historyBtn() const { return m_historyBtn; }
    ImageView *animPointer() const { return m_animPointer; }
    ImageView *animPointerMid() const { return m_animPointerMid; }
    ImageView *animPointerTop() const { return m_animPointerTop; }
    ScrollView *contentContainerView() const { return m_contentContainerView; }
    Label *messageLabel() const { return m_messageLb; }
    Button *shareButton() const { return m_shareButton; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void checkStart();
    void changeProgress();
    void checkComplete();
    void getData();
    void faultHistory();
    void shareCondition();

    void onVehicleChoiced(const Notification &notification) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // The family rows' texts: name, icon, toast when empty and title of the opened list.
    struct Family
    {
        QString name;
        QString icon;
        QString emptyToast;
        QString listTitle;
    };
    static const QList<Family> &families();
    // The check list icon of a code: by its first letter among "PCBU"; none for others.
    static QString checkIconName(const QString &code);

private:
    void loadCheckRows();
    void buildHeader();
    void buildCheckingTable();
    void buildFamilyTable();
    void buildFooter();
    void animPointerRemove();
    TableViewCell *checkCell(TableView *tableView, int row);
    TableViewCell *familyCell(TableView *tableView, int row);

    QString m_conditionIndex;
    int m_lightStarCount = 0;
    QJsonObject m_jsonDict;
    QList<QJsonObject> m_rows;
    float m_codeP = 0;
    float m_codeC = 0;
    float m_codeB = 0;
    float m_codeU = 0;
    float m_scrollRow = 0;
    ClockAnimation *m_fade;
    QPointer<ClockTimer> m_timer;
    QList<QList<DetailData>> m_troubleArray;
    QImage m_screenShot;

    QPointer<ScrollView> m_contentContainerView;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_header;
    QPointer<LDProgressView> m_progress;
    QPointer<KZStarView> m_starView;
    QPointer<Button> m_btnConditionIndex;
    QPointer<Label> m_noteLbl;
    QPointer<Label> m_conditionIndexLbl;
    QPointer<TableView> m_checkingTableView;
    QPointer<TableView> m_tableView;
    QPointer<Button> m_historyBtn;
    QPointer<ImageView> m_animPointer;
    QPointer<ImageView> m_animPointerMid;
    QPointer<ImageView> m_animPointerTop;
    QPointer<Label> m_messageLb;
    QPointer<Button> m_shareButton;
};
