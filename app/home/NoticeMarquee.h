#pragma once

#include <QObject>
#include <QPointer>

class ClockAnimation;
class QLabel;
class QWidget;

// The scrolling notice of the home page. Its label starts just right of the screen and slides
// left, at a constant speed, until it has passed under the strip's left part, then starts over.
class NoticeMarquee : public QObject
{
    Q_OBJECT
public:
    // `label` lies inside `strip`; `leftPart` covers the strip's left end; `screen` gives the width
    // the text starts from.
    NoticeMarquee(QLabel *label, QWidget *strip, QWidget *leftPart, QWidget *screen, QObject *parent = nullptr);

    // Starts the animation afresh with the label's text; with no text it asks for one instead.
    void run(const QString &frequencyText);
    void stop();
    bool isRunning() const;
    // Seconds of one pass, as last started.
    int durationSeconds() const { return m_duration; }

signals:
    void textNeeded();

private:
    void startPass();

    QPointer<QLabel> m_label;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_leftPart;
    QPointer<QWidget> m_screen;
    ClockAnimation *m_animation;
    int m_duration = 0;
    int m_fromX = 0;
    int m_toX = 0;
};
