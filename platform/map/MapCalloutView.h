#pragma once

#include <QPointer>
#include <QWidget>

class MapAnnotationView;
class QLabel;

// The bubble the map shows above a selected annotation view that can show a callout: title,
// subtitle and the view's accessory widgets, with a pointer at the bottom centre.
class MapCalloutView : public QWidget
{
    Q_OBJECT
public:
    explicit MapCalloutView(QWidget *parent = nullptr);
    ~MapCalloutView() override;

    MapAnnotationView *annotationView() const { return m_view; }
    // Takes the view's texts and accessory widgets (returned to the view by release()).
    void showFor(MapAnnotationView *view);
    void release();
    void refreshTexts();

    QString titleText() const;
    QString subtitleText() const;

signals:
    void accessoryTapped(QWidget *control);
    void bodyTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();

    QPointer<MapAnnotationView> m_view;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    QLabel *m_title;
    QLabel *m_subtitle;
    QList<QMetaObject::Connection> m_connections;
};
