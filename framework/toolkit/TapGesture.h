#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

// Runs a block when a view is tapped (pressed and released inside it without moving away), or
// tapped a number of times in a row: taps count while each follows the former within
// tapIntervalMsec on the Clock; a longer pause starts the count again, and the count starts again
// after the block ran. The gesture is a child of the view and goes with it; attaching makes the
// view touchable.
class TapGesture : public QObject
{
    Q_OBJECT
public:
    static constexpr int tapIntervalMsec = 350;

    static TapGesture *attach(QWidget *view, std::function<void()> block);
    static TapGesture *attach(QWidget *view, int numberOfTapsRequired, std::function<void()> block);
    int numberOfTapsRequired() const { return m_tapsRequired; }
    // Removes every tap gesture of the view.
    static void detachAll(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TapGesture(QWidget *view, int tapsRequired, std::function<void()> block);
    void tapped();

    QWidget *m_view;
    std::function<void()> m_block;
    QPoint m_pressPos;
    bool m_pressed = false;
    int m_tapsRequired = 1;
    int m_taps = 0;
    qint64 m_lastTap = 0;
};
