#pragma once

#include "DelegatePointer.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class Button;
class KZButtonGroup;

// Told of touches on a group's buttons; both optional. Neither is sent for setSelectedIndex or
// unSelectedIndex.
class KZButtonGroupDelegate
{
public:
    virtual ~KZButtonGroupDelegate() = default;
    // A radio button was chosen.
    virtual void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index)
    {
        Q_UNUSED(group) Q_UNUSED(index)
    }
    // A check box was switched.
    virtual void buttonGroupButtonCheckChangedAtIndex(KZButtonGroup *group, int index)
    {
        Q_UNUSED(group) Q_UNUSED(index)
    }
};

// Titled buttons laid out in a row, a column or a grid inside the group's frame, behaving as radio
// buttons (one chosen; selectedIndex) or as check boxes (each on or off). Button i carries the tag
// 100000 + i. Frames are computed in 32-bit floats and kept per button (buttonFrame); the widget
// geometry is that frame rounded to whole points.
class KZButtonGroup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tagBase = 100000;
    enum Orientation { Row = 0, Column = 1, Grid = 2 };

    explicit KZButtonGroup(const QRect &frame = QRect(), QWidget *parent = nullptr);
    // A radio or check group with one button per title (title colour dark grey by default).
    static KZButtonGroup *createRadioGroup(const QRect &frame, const QStringList &titles, QWidget *parent = nullptr,
                                           const QColor &titleColor = defaultTitleColor());
    static KZButtonGroup *createCheckGroup(const QRect &frame, const QStringList &titles, QWidget *parent = nullptr,
                                           const QColor &titleColor = defaultTitleColor());
    static QColor defaultTitleColor(); // dark grey

    // Sets multiSelectable and, given at least one title, replaces the buttons by one per title.
    // First frames: a row or a column of equal cells without gaps; all zero for a grid.
    void initializes(bool multiSelectable, const QStringList &titles, const QColor &titleColor);
    // One button of the group's kind, added to the group (not to radios()).
    Button *createRadioButtonWithFrame(const QRectF &frame, const QString &title, const QColor &titleColor);

    // Lays the buttons out by orientation, column and span in the group's frame.
    void resetView();
    void setFrame(const QRect &frame);
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    int column() const { return m_column; }
    void setColumn(int column);
    float span() const { return m_span; }
    void setSpan(float span);

    void setButtonFrame(const QRectF &frame);
    static QRectF buttonFrame(const Button *button);
    void setBtnImageNormal(const QPixmap &normal, const QPixmap &selected);
    // Pictures of the application's bundle.
    void setBtnImageNormalName(const QString &normal, const QString &selected);
    // Every button: image direction and spacing; content centred for direction 4, else left.
    void setBtnImageDirection(int direction, int span);

    QList<Button *> getAllButtons() const { return m_radios; }
    QList<Button *> radios() const { return m_radios; }
    void setRadios(const QList<Button *> &radios) { m_radios = radios; }

    // A touch on one of the buttons.
    void radioAction(Button *button);
    int selectedIndex() const { return m_selectedIndex; }
    // Switches that button on (a radio group also switches the former one off); out of range does
    // nothing.
    void setSelectedIndex(int index);
    void unSelectedIndex(int index);

    bool isMultiSelectable() const { return m_multiSelectable; }
    void setMultiSelectable(bool multi) { m_multiSelectable = multi; }
    QFont buttonFont() const { return m_font; }
    void setButtonFont(const QFont &font);
    KZButtonGroupDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZButtonGroupDelegate *delegate) { m_delegate = delegate; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static void placeButton(Button *button, const QRectF &frame);

    QList<Button *> m_radios;
    int m_orientation = Grid;
    DelegatePointer<KZButtonGroupDelegate> m_delegate;
    int m_selectedIndex = -1;
    int m_column = 0;
    float m_span = 0;
    bool m_multiSelectable = false;
    QFont m_font;
};
