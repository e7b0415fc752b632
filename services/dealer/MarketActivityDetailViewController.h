#pragma once

#include "AlertView.h"
#include "CmsDetailViewController.h"
#include "DealerContentReplies.h"

// A marketing activity of a 4S store: the header and the article of `cmsInfoDetail` (tag 10000)
// and the sign-up button on the right of the navigation bar, whose title and state follow the
// reply's `preorderStatus`. "参加活动" asks first (the guest account may not sign up); the sign-up
// (`cmsApply4Activity`, tag 10002) runs with the progress display.
//
// Registered arguments: "newsId" (the content id) or "news" (the list record, a MarketActivity
// as a JSON object or map).
class MarketActivityDetailViewController : public CmsDetailViewController, public AlertViewDelegate
{
    Q_OBJECT
public:
    static constexpr int detailRequestTag = 10000;
    static constexpr int signUpTag = 10002;

    // initWithNewsId: (a record holding only infoId) / initWithNews:
    explicit MarketActivityDetailViewController(const QString &newsId, QObject *parent = nullptr);
    explicit MarketActivityDetailViewController(const MarketActivity &activity, QObject *parent = nullptr);

    const MarketActivity &marketActivity() const { return m_marketActivity; }
    const MarketActivityDetail &marketActivityDetail() const { return m_marketActivityDetail; }
    QString alreadyPartyState() const { return m_alreadyPartyState; }
    Button *btnRightNav() const { return m_btnRightNav; }

    // The tap on the sign-up button.
    void rightBarItemClick();
    // The sign-up request: infoId, the session's userId, the current vehicle's objId, else the
    // login's defaultPrivObjId.
    QJsonObject signUpRequest() const;
    // The confirmation's message: the title, cut to its first 15 characters and "......" from 16.
    static QString confirmationMessage(const QString &title);
    // The button's title and whether it is enabled for a `preorderStatus` (null when absent).
    static std::pair<QString, bool> buttonStateFor(const QString &preorderStatus);

    void alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

protected:
    QString infoId() const override { return m_marketActivity.infoId; }
    int detailTag() const override { return detailRequestTag; }
    void readyPageButtons() override;
    void detailDidArrive(const QJsonObject &reply) override;
    void otherRequestSucceeded(KZHttpConnection *connection, const QJsonObject &reply) override;

private:
    void setButtonState(const QString &title, bool enabled);
    void sendSignUp();

    MarketActivity m_marketActivity;
    MarketActivityDetail m_marketActivityDetail;
    QString m_alreadyPartyState;
    QPointer<Button> m_btnRightNav;
};
