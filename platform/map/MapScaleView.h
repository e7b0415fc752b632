#pragma once

#include <QPointer>
#include <QWidget>

class MapView;

// The scale bar of a map, in its lower left corner: a bar of a round length (1, 2 or 5 times a
// power of ten metres) no longer than 80 points, with its length as text ("500米", "2公里"). It
// reads the map's camera whenever it is painted, which the map's own repaints bring about.
class MapScaleView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxBarWidth = 80;

    explicit MapScaleView(MapView *map);

    // The longest round length not above `meters` (at least 1).
    static double roundLength(double meters);
    // "<n>米" below a kilometre, else "<n>公里".
    static QString lengthText(double meters);
    // The bar's length and width in points at the map's present camera; 0 without a map size.
    double barMeters(double *widthPoints = nullptr) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Keeps the bar in the corner as the map resizes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<MapView> m_map;
};
