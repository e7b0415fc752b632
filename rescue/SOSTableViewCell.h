#pragma once

#include "SOSOrgReplies.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"
#include "Button.h"
#include "TableViewCell.h"

#include <QJsonObject>
#include <QPointer>

class Button;
class ImageView;
class KZImageView;
class Label;

// A rescue organisation (or 4S store) row: numbered badge on a timeline, name, distance, picture,
// description, address, phone, and the map and phone buttons. `view` is the row's size.
class SOSTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit SOSTableViewCell(const QString &reuseIdentifier, int screenWidth = 320, QWidget *parent = nullptr);

    // Fills the row from records[row] (nothing when the list is empty); the badge shows row + 1.
    void setSOSData(const QList<SOSOrgDetail> &records, int row);
    // Fills the row from a `departmentDetail` record.
    void setSOS4sData(const QJsonObject &store);
    // Unlimited lines, height the text needs at `width`.
    static void adjustLabelHeight(Label *label, int width);
    // H1/H2: the height of `text` in the system font 13 at `width`; above 20 gives h + 4, else 20.
    static int measuredHeight(const QString &text, int width);
    QRect getCellViewFrame() const;

    Label *orgName() const { return m_orgName; }
    Label *desc() const { return m_desc; }
    Label *orgAddress() const { return m_orgAddress; }
    Label *Phone() const { return m_phone; }
    Label *distance() const { return m_distance; }
    Label *number() const { return m_number; }
    KZImageView *imgView() const { return m_imgView; }
    ImageView *circleView() const { return m_circleView; }
    Button *mapBtn() const { return m_mapBtn; }
    Button *phoneBtn() const { return m_phoneBtn; }
    QWidget *view() const { return m_view; }
    QWidget *verticalLine() const { return m_verticalLine; }
    QWidget *horizontalLine() const { return m_horizontalLine; }
    qreal LabelWidth() const { return m_labelWidth; }

private:
    void createVehicleDetail();
    void fill(const QString &name, const QString &distance, const QString &desc, const QString &address,
              const QString &phone);

    int m_width;
    qreal m_labelWidth = 0;
    QPointer<Label> m_orgName, m_desc, m_orgAddress, m_phone, m_distance, m_number;
    QPointer<KZImageView> m_imgView;
    QPointer<ImageView> m_circleView;
    QPointer<Button> m_mapBtn, m_phoneBtn;
    QPointer<QWidget> m_view, m_verticalLine, m_horizontalLine;
};
