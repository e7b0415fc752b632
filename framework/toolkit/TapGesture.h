#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

// Runs a block when a view is tapped (pressed and released inside it without moving away).
// The gesture is a child of the view and goes with it; attaching makes the view touchable.
class TapGesture : public QObject
{
    Q_OBJECT
public:
    static TapGesture *attach(QWidget *view, std::function<void()> block);
    // Removes every tap gesture of the view.
    static void detachAll(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TapGesture(QWidget *view, std::function<void()> block);

    QWidget *m_view;
    std::function<void()> m_block;
    QPoint m_pressPos;
    bool m_pressed = false;
};
