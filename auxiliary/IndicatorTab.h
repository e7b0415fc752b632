#pragma once

#include "DelegatePointer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class Button;
class ClockAnimation;
class IndicatorTab;
class Label;

class IndicatorTabDelegate
{
public:
    virtual ~IndicatorTabDelegate() = default;
    virtual void indicatorTabSelectedIndex(IndicatorTab *tab, int index) { Q_UNUSED(tab) Q_UNUSED(index) }
};

// A strip of equal-width titled tabs (buttons tagged 1000 + index) with a marker that slides under
// the selected one in 0.3 s.
class IndicatorTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTagBase = 1000;
    static constexpr int kSlideMsec = 300;

    IndicatorTab(const QRect &frame, const QStringList &titles, bool defaultGap = false, QWidget *parent = nullptr);

    QStringList titleArray() const { return m_titleArray; }
    QList<Button *> tabs() const { return m_tabs; }
    QList<Label *> titleLabels() const { return m_titleLabels; }
    QWidget *indicator() const { return m_indicator; }
    int curSelectedIndex() const { return m_curSelectedIndex; }

    IndicatorTabDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(IndicatorTabDelegate *delegate) { m_delegate = delegate; }

    // Selects the tab as a tap would; out-of-range indices are ignored.
    void setSelctedIndex(int index);

private:
    void initTabsWithDefaultGap(bool gap);
    void onTabBtnClick(Button *button);

    QStringList m_titleArray;
    QList<Button *> m_tabs;
    QList<Label *> m_titleLabels;
    QWidget *m_indicator = nullptr;
    QPointer<ClockAnimation> m_slide;
    int m_curSelectedIndex = 0;
    DelegatePointer<IndicatorTabDelegate> m_delegate;
};
