#pragma once

#include "DelegatePointer.h"

#include <QColor>
#include <QPointer>
#include <QVector>
#include <QWidget>

class ClockAnimation;
class PickerView;

// Rows of a PickerView: asked again whenever the picker reloads.
class PickerViewDataSource
{
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView *pickerView) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) = 0;
};

// Look and events of a PickerView, all optional.
class PickerViewDelegate
{
public:
    virtual ~PickerViewDelegate() = default;
    // A column's row width; 0 or less: an equal share of the width.
    virtual qreal pickerViewWidthForComponent(PickerView *pickerView, int component)
    {
        Q_UNUSED(pickerView) Q_UNUSED(component) return 0;
    }
    // A column's row height; 0 or less: PickerView::defaultRowHeight.
    virtual qreal pickerViewRowHeightForComponent(PickerView *pickerView, int component)
    {
        Q_UNUSED(pickerView) Q_UNUSED(component) return 0;
    }
    virtual QString pickerViewTitleForRow(PickerView *pickerView, int row, int component)
    {
        Q_UNUSED(pickerView) Q_UNUSED(row) Q_UNUSED(component) return QString();
    }
    // A view showing the row, in place of its title. `reusingView` is the view last returned for
    // this column (null the first time); return it, updated, or a new view (the picker then
    // releases the former one). The view keeps its own x and size; it is centred in the row's
    // height. Null: the row shows its title.
    virtual QWidget *pickerViewViewForRow(PickerView *pickerView, int row, int component, QWidget *reusingView)
    {
        Q_UNUSED(pickerView) Q_UNUSED(row) Q_UNUSED(component) Q_UNUSED(reusingView) return nullptr;
    }
    // The user let a wheel settle on a row.
    virtual void pickerViewDidSelectRow(PickerView *pickerView, int row, int component)
    {
        Q_UNUSED(pickerView) Q_UNUSED(row) Q_UNUSED(component)
    }
};

// A wheel picker of one or more columns. Rows are not widgets: only the rows in sight are asked
// of the data source and delegate when painting, so a column may hold millions of rows. Each
// column has one selected row, which lies under the selection band in the middle; moving the
// wheel by code (selectRow) tells nobody, a user's drag, tap or mouse wheel tells the delegate
// once the wheel settles. Animated moves are stepped by ClockAnimation (FakeClock in tests);
// the selected row changes at once.
class PickerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal defaultRowHeight = 36;
    static constexpr qreal columnSpacing = 4;
    static constexpr int animationMs = 250;

    explicit PickerView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~PickerView() override;

    PickerViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(PickerViewDataSource *dataSource);
    PickerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(PickerViewDelegate *delegate);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool shows);
    // The drum's colour (white by default), faded towards the top and bottom edges.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color)
    {
        m_background = color;
        update();
    }

    int numberOfComponents() const { return int(m_columns.size()); }
    int numberOfRowsInComponent(int component) const;
    // Row width and height of a column; empty for a column that does not exist.
    QSizeF rowSizeForComponent(int component) const;
    // The column's place in the picker (its row width, the picker's height).
    QRectF columnRect(int component) const;
    // -1 for a column without rows or that does not exist.
    int selectedRowInComponent(int component) const;
    // Moves the wheel to the row (clamped into the column); tells nobody.
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);

    QString titleForRow(int row, int component) const;
    // The view the delegate gives for the row (null when it gives none). Valid until the column
    // is asked for another row.
    QWidget *viewForRow(int row, int component);
    // The row drawn at the picker's point, -1 for none.
    int rowAtPoint(const QPointF &point, int *component = nullptr) const;
    bool isAnimating(int component) const;

    // What a user's gesture ends in: the wheel settles on the row (clamped) and the delegate is
    // told, animated as a user's move.
    void userSelectRow(int row, int component);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Column
    {
        int rows = 0;
        int selected = 0;
        qreal width = 0;
        qreal rowHeight = defaultRowHeight;
        qreal x = 0;
        qreal offset = 0; // scroll position: the row index under the band times the row height
        QPointer<QWidget> reusingView;
        QPointer<ClockAnimation> animation;
    };

    void layoutColumns();
    void readColumn(int component);
    void scrollTo(int component, qreal offset, bool animated);
    void settle(int component, int row);
    int columnAt(qreal x) const;
    bool valid(int component) const { return component >= 0 && component < m_columns.size(); }

    DelegatePointer<PickerViewDataSource> m_dataSource;
    DelegatePointer<PickerViewDelegate> m_delegate;
    QVector<Column> m_columns;
    bool m_showsSelectionIndicator = false;

    int m_dragColumn = -1;
    qreal m_dragStartY = 0;
    qreal m_dragStartOffset = 0;
    bool m_dragMoved = false;
    QColor m_background = Qt::white;
    int m_wheelColumn = -1;
    qreal m_wheelRemainder = 0; // wheel or touchpad movement short of a row
};
