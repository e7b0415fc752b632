#pragma once

#include <QWidget>

class Label;

// A short message in a dark rounded box in the centre of a window, gone after its duration
// (2 s by default, timed by ClockTimer). It does not take touches. Several toasts may be up at
// once; each releases itself when its time is over.
class Toast : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultDuration = 2000;
    // A longer text is cut (Label::cutText) before it is laid out.
    static constexpr int maxLength = 200;

    // Shows `text` centred over `host` (default: the key window, else the active window).
    static Toast *showText(const QString &text, QWidget *host = nullptr, int msec = defaultDuration);
    // The same near the bottom of `host`, bottomMargin above its lower edge.
    static constexpr int bottomMargin = 30;
    static Toast *showTextAtBottom(const QString &text, QWidget *host = nullptr, int msec = defaultDuration);
    bool isAtBottom() const { return m_atBottom; }
    // Toasts now shown over `host` (every window when null), oldest first.
    static QList<Toast *> visibleToasts(QWidget *host = nullptr);

    QString text() const;

private:
    Toast(const QString &text, QWidget *host);
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void place();

    Label *m_label = nullptr;
    bool m_atBottom = false;
};
