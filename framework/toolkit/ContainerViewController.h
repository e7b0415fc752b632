#pragma once

#include "ViewController.h"

// Base of screens that show other screens (navigation stack, tab bar): the shown child answers
// the orientation questions and gets the container's appearance calls; children are adopted as
// owned QObject children; the root widget lays the container out on every resize.
class ContainerViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;
    ~ContainerViewController() override;

    // The shown child's answers; with none: no, none, portrait.
    bool shouldAutorotate() const override;
    Qt::ScreenOrientations supportedInterfaceOrientations() const override;
    Qt::ScreenOrientation preferredInterfaceOrientationForPresentation() const override;

protected:
    // The child on display, if any.
    virtual ViewController *shownChildViewController() const = 0;
    // Lays the container's widgets out; called on every resize of the root widget.
    virtual void layoutViews() = 0;
    // Called after an adopted child was destroyed.
    virtual void childDestroyed() {}

    // A root widget (device-sized) that calls layoutViews() when resized.
    QWidget *makeRootView();
    // Makes `child` ours: owned, with this container as its parent screen.
    void adoptChild(ViewController *child);
    // Undoes adoptChild() without deleting the child.
    void disownChild(ViewController *child);
    void forwardAppearanceTransition(bool begin, bool appearing, bool animated) override;

private:
    void onChildDestroyed();
};
