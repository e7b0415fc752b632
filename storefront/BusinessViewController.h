#pragma once

#include "BaseViewController.h"
#include "MerchantReplies.h"
#include "RichTextLabel.h"
#include "WeiboTextView.h"

#include <QPointer>
#include <optional>

class Label;
class ScrollView;

// "商家详情": a merchant's service department (`serviceDeptDetail`): name, description with links,
// address, a telephone link and the type; a loading row while the request runs and a row with
// "刷新" after a failure. Registry arguments "deptId" and "source".
class BusinessViewController : public BaseViewController, public LinkButtonDelegate, public RichTextLabelDelegate
{
    Q_OBJECT
public:
    explicit BusinessViewController(QObject *parent = nullptr);

    QString deptId() const { return m_deptId; }
    void setDeptId(const QString &deptId) { m_deptId = deptId; }
    QString source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }
    QWidget *indicatorView() const { return m_indicatorView; }
    QWidget *refreshView() const { return m_refreshView; }
    const std::optional<DeptDetail> &deptDetail() const { return m_deptDetail; }
    ScrollView *detailView() const { return m_scrollView; }
    WeiboTextView *noteView() const { return m_noteView; }
    RichTextLabel *phoneLabel() const { return m_phoneLabel; }
    // The labels of the address and type rows.
    Label *addressLabel() const { return m_addressLabel; }

    // The description as shown: every "\r\n\r\n" made "\r\n" in one pass.
    static QString noteText(const QString &note);
    // The telephone markup, the number escaped as text.
    static QString phoneMarkup(const QString &contactPhone);

    void viewDidLoad() override;
    void getDetail();
    void showDetailWithdic(const DeptDetail &detail);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // A link of the description: a web address opens, anything else dials.
    void clickLink(const QString &link) override;
    // The telephone link: the label follows it (through the system, with confirmation).
    bool richTextLabelShouldFollowLink(RichTextLabel *label, const RichTextLink &link) override;
    // The attributed label's link question: "电话：" removed, what is left dialled; always true.
    bool attributedLabelShouldFollowLink(const QString &phoneNumber);

private:
    QString m_deptId;
    QString m_source;
    QPointer<QWidget> m_indicatorView;
    QPointer<QWidget> m_refreshView;
    std::optional<DeptDetail> m_deptDetail;
    QPointer<ScrollView> m_scrollView;
    QPointer<WeiboTextView> m_noteView;
    QPointer<RichTextLabel> m_phoneLabel;
    QPointer<Label> m_addressLabel;
};
