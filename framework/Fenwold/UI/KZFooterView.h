#pragma once

#include <QWidget>

class ActivityIndicatorView;
class Label;

// The load-more footer below a list: a status text and a spinner.
class KZFooterView : public QWidget
{
    Q_OBJECT
public:
    explicit KZFooterView(const QRectF &frame, QWidget *parent = nullptr);

    // Shows the text; the spinner turns with `activity` and stops (hidden) without it.
    void showTitleWithActivity(const QString &title, bool activity);

    Label *statusLabel() const { return m_statusLabel; }
    ActivityIndicatorView *activityView() const { return m_activityView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    Label *m_statusLabel;
    ActivityIndicatorView *m_activityView;
};
