#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>

class ClockAnimation;

// One pop-up that is up: the borrowed view, its animation type (0 TV style, 1 popping), the mask
// behind it and the frame it takes in the window.
struct ViewInfo
{
    QPointer<QWidget> displayView;
    int aType = 0;
    QPointer<QWidget> maskView;
    QRectF displayRect;
    std::function<void(bool finished)> showBlock;
    std::function<void(bool finished)> hideBlock;
    // Drawing state of the running animation.
    QSizeF scale = QSizeF(1, 1);
    qreal maskAlpha = 0;
    bool maskCanTouch = true;
    bool hiding = false;
    std::unique_ptr<ClockAnimation> animation;

    ViewInfo();
    ~ViewInfo();
};

// Pop-ups over the whole application window on a dimming mask, stacked: each hide acts on the
// most recent one. The shown view is borrowed: it is put into the window while up and taken out
// (parentless, hidden) when it leaves; its owner keeps it. Animations run on the framework clock.
namespace Animation::View {

QWidget *getTopView();

void showView(QWidget *view, int aType, const QRectF &finalRect, std::function<void(bool)> completion = {});
void hideViewByCompletion(std::function<void(bool)> completion);
void hideViewByType(int aType, std::function<void(bool)> completion = {});
void hideView();
void setTopMaskViewCanTouch(bool canTouch);
void maskViewTouch();
void removeMaskViewAndDisplay(ViewInfo *info);
void showTV();
void hideTV();
void showPopping();
void hidePopping();

// The pop-ups that are up, the most recent last.
QList<ViewInfo *> viewInfoStack();

} // namespace Animation::View
