#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <memory>

// A text label: font, colour, alignment (vertically centred, as the screens expect), a number of
// lines (1 by default, 0 for as many as fit; a cut last line ends in "…"), an optional text shadow
// and background colour. A one-line label lays out at most maxOneLineLength characters of its text
// (a longer text ends in "…"); the layout is kept until text, font, width or line rule change.
class Label : public QWidget
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    Label(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF &offset);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor highlightedTextColor() const { return m_highlightedColor; }
    void setHighlightedTextColor(const QColor &color) { m_highlightedColor = color; update(); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // A one-line label whose text is wider than the label draws it in a smaller font that fits,
    // down to minimumFontPixelSize(); below that the text is cut as usual.
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    static constexpr int minimumFontPixelSize = 6;
    // A text wider than the label is cut at its end, without "…" (off by default).
    bool clipsAtEnd() const { return m_clipsAtEnd; }
    void setClipsAtEnd(bool clips);
    static constexpr int maxOneLineLength = 500;

    // `text` cut to at most `maxLength` characters, the last of them "…" when it was longer (a
    // character pair is never split). For texts from replies, before any layout.
    static QString cutText(const QString &text, int maxLength);
    // Whether the whole text is drawn now: nothing elided or cut by the length limit, and the
    // lines fit the label's height.
    bool showsWholeText() const;
    // The font the text is drawn in now (the label's font, or the smaller one that fits).
    QFont drawnFont() const;

    // Size of the text in the label's font, wrapped within `box` by the line rule.
    QSizeF textSize(const QSizeF &box) const;
    QSize sizeThatFits(const QSize &size) const;
    void sizeToFit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout;
    // The lines for `width` in the drawn font, laid out once per text, font, width and line rule.
    const Layout &laidOut(qreal width, bool drawn) const;
    void textChanged();
    QString shownText() const;

    QString m_text;
    QColor m_textColor = Qt::black;
    QColor m_highlightedColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_lines = 1;
    QColor m_shadowColor;
    QPointF m_shadowOffset{0, -1};
    QColor m_background = Qt::transparent;
    bool m_highlighted = false;
    bool m_adjustsFontSize = false;
    bool m_clipsAtEnd = false;
    mutable std::shared_ptr<Layout> m_paintLayout;
    mutable std::shared_ptr<Layout> m_measureLayout;
};
