#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "SpecialListViewController.h"
#include "SpecialMapViewController.h"

#include <QPointer>

struct Notification;

// "特色服务": the merchant list and the merchant map as child screens, switched with a 0.5-s flip by
// the right bar button; a merchant announced by either opens its detail.
class SpecialServiceViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kFlipMs = 500;

    explicit SpecialServiceViewController(QObject *parent = nullptr);
    ~SpecialServiceViewController() override;

    bool isList() const { return m_isList; }
    ViewController *currentVC() const { return m_currentVC; }
    ViewController *newVC() const { return m_newVC; }
    ViewController *oldVC() const { return m_oldVC; }
    SpecialListViewController *listViewController() const { return m_list; }
    SpecialMapViewController *mapViewController() const { return m_map; }
    Button *rightButton() const { return m_rightButton; }
    bool isSwitching() const { return m_switching; }

    void viewDidLoad() override;
    void changeView();
    void leftBarItemClick() override;
    void showPOI(const QVariant &merchant);

private:
    void transitionFinished(bool finished);

    bool m_isList = true;
    bool m_switching = false;
    QPointer<ViewController> m_currentVC;
    QPointer<ViewController> m_newVC;
    QPointer<ViewController> m_oldVC;
    QPointer<SpecialListViewController> m_list;
    QPointer<SpecialMapViewController> m_map;
    QPointer<Button> m_rightButton;
};
