#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QVector>
#include <QWidget>

class PickerView;

// A skin painted over a wheel picker: textured frame, side panes, one drum per column with
// separators between them, a glass band across the middle and thin edge lines, all from the
// framework bundle's "ixPickerOverlay…" pictures. Place it over the picker with the picker's
// frame; it finds the picker inside its host view and fits its drawing to the picker's columns,
// again on every resize and locale change. It takes no touches.
class IXPickerOverlayView : public QWidget
{
    Q_OBJECT
public:
    // One drawn piece of the skin, in the overlay's coordinates (points).
    struct Piece
    {
        enum Kind { LeftPane, RightPane, EdgeLine, Drum, Separator, Glass };
        Kind kind;
        QRectF frame;
        QColor color; // edge lines only
    };

    explicit IXPickerOverlayView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~IXPickerOverlayView() override;

    // The view itself when it is a picker, else the first picker among its descendants (children
    // in order, depth first), else null.
    static PickerView *findPickerInView(QWidget *view);

    QWidget *hostPickerView() const { return m_host; }
    void setHostPickerView(QWidget *view);

    static QImage imageForLeftPane();
    static QImage imageForRightPane();
    static QImage imageForSectionWheel();
    static QImage imageForSectionsSeparator();
    static QImage imageForTexture();
    static QImage imageForGlass();

    // Builds the skin for the host's picker; without a picker, or one without columns, the skin
    // is empty. Hides the picker's own selection band.
    void layoutSubviews();
    const QVector<Piece> &pieces() const { return m_pieces; }
    // The area the texture covers: the frame around the inner rectangle (even-odd).
    QPainterPath texturePath() const { return m_texturePath; }
    int layoutCount() const { return m_layoutCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_host;
    QVector<Piece> m_pieces;
    QPainterPath m_texturePath;
    int m_layoutCount = 0;
};
