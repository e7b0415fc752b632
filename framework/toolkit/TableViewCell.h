#pragma once

#include "ImageView.h"
#include "Label.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// A row of a TableView. Subviews go into contentView(); the standard text label, detail label
// and image view are made on first use and laid out by the cell style. A cell made with a reuse
// identifier is kept by its table when it scrolls away and handed out again by
// dequeueReusableCellWithIdentifier(), after prepareForReuse().
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
    enum class SelectionStyle { None, Blue, Gray, Default };
    enum class EditingStyle { None, Delete, Insert };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    ~TableViewCell() override;

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget *contentView() const { return m_contentView; }
    Label *textLabel();
    Label *detailTextLabel();
    ImageView *imageView();

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    // Owned; shown at the right edge in place of the accessory type.
    QWidget *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget *view);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    // Owned; fills the cell behind the content (the selected one while selected or highlighted).
    QWidget *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget *view);
    QWidget *selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(QWidget *view);
    // A picture as the (selected) background view: an ImageView filling the cell, so a
    // stretchable picture is drawn in nine parts. A null picture removes the view.
    void setBackgroundImage(const StretchableImage &image);
    void setSelectedBackgroundImage(const StretchableImage &image);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);

    // Set by the table from its separator settings.
    void setSeparator(bool visible, const QColor &color, qreal leftInset);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    virtual void prepareForReuse() {}

protected:
    // Places the standard subviews; called on every resize. Call the base first when overriding.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateBackgrounds();

    Style m_style;
    QString m_reuseIdentifier;
    QWidget *m_contentView = nullptr;
    Label *m_textLabel = nullptr;
    Label *m_detailTextLabel = nullptr;
    ImageView *m_imageView = nullptr;
    AccessoryType m_accessoryType = AccessoryType::None;
    QPointer<QWidget> m_accessoryView;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_selectedBackgroundView;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background = Qt::white;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_separatorVisible = false;
    QColor m_separatorColor = QColor(0xc8, 0xc7, 0xcc);
    qreal m_separatorInset = 15;
    int m_tag = 0;
};
