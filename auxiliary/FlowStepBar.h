#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ImageView;

// A row of step pictures joined by lines; the first n steps and the lines before them are
// highlighted to show how far a flow has come.
class FlowStepBar : public QWidget
{
    Q_OBJECT
public:
    // `stepImages` holds a normal and a highlighted picture name per step; nothing is built for
    // fewer than two names or an odd count.
    FlowStepBar(const QRect &frame, const QStringList &stepImages, qreal offset, QWidget *parent = nullptr);

    QList<ImageView *> steps() const { return m_steps; }
    QList<ImageView *> lines() const { return m_lines; }
    void setStepIndex(int index);

private:
    QList<ImageView *> m_steps;
    QList<ImageView *> m_lines;
};
