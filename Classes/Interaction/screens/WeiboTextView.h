#pragma once

#include "Button.h"
#include "DelegatePointer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QTextLayout;

// Receives the tap on a link of a WeiboTextView.
class LinkButtonDelegate
{
public:
    virtual ~LinkButtonDelegate() = default;
    virtual void clickLink(const QString &link) { Q_UNUSED(link) }
};

// Where a face stands in the laid-out text: its placeholder range and its key.
struct ExpressionMark
{
    int location = 0;
    int length = 3;
    QString tag;
};

// One link match of the laid-out text.
struct LinkRange
{
    int location = 0;
    int length = 0;
};

// One detected link, split into one tap area per line it covers. Touching any of them highlights
// all; a touch ending inside one reports the whole link once.
class LinkButton : public QObject
{
    Q_OBJECT
public:
    explicit LinkButton(QObject *parent = nullptr);

    QString link() const { return m_link; }
    void setLink(const QString &link) { m_link = link; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    QList<Button *> buttonArray() const;
    LinkButtonDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LinkButtonDelegate *delegate) { m_delegate = delegate; }

    // Adds one tap area to `view`: the frame grown by 4 pt on every side, the title shown only
    // while highlighted.
    Button *addLinkdButton(QWidget *view, const QRectF &frame, const QString &title, const QFont &font);

    void actionTaped();
    void activateNormalButtons();
    void activateHighilitButtons();

private:
    QString m_link;
    QFont m_font;
    QList<QPointer<Button>> m_buttons;
    DelegatePointer<LinkButtonDelegate> m_delegate;
};

// A short text laid out with faces ("[key]" as a 20 x 20 picture) and coloured, tappable URLs,
// mobile and telephone numbers. The view sizes itself to the text: at most the wrap width given
// at creation, 2 pt taller than the text.
class WeiboTextView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString placeholder = QStringLiteral(" \u2587 ");
    static inline const QColor linkColor = QColor(29, 106, 221);

    // The face keys and picture names of the bundled face list, in file order (read once).
    static QStringList emojiKeyArray();
    static QStringList emojiFileNames();

    WeiboTextView(const QRectF &frame, QWidget *parent = nullptr);
    ~WeiboTextView() override;

    // The laid-out text (faces as the placeholder).
    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    LinkButtonDelegate *delegate() const { return m_delegate.get(); }
    // Also given to the link buttons already laid out.
    void setDelegate(LinkButtonDelegate *delegate);
    qreal wrapWidth() const { return m_width; }

    const QList<ExpressionMark> &iconRangeArray() const { return m_iconRangeArray; }
    const QList<LinkRange> &linkRangeArray() const { return m_linkRangeArray; }
    // The link buttons keyed by the link's index ("%d").
    const QMap<QString, LinkButton *> &linkButtonDictionary() const { return m_linkButtonDictionary; }
    // How many times the text was laid out.
    int layoutCount() const { return m_layoutCount; }

    // Lays the text out again and resizes the view (keeping its origin).
    void makeFrame();
    // The faces of `text` replaced by the placeholder, with their marks.
    QString filterExpressionString(const QString &text, QList<ExpressionMark> *marks) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Line
    {
        int start = 0;
        int length = 0;
        qreal x = 0;
        qreal baseline = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };

    std::unique_ptr<QTextLayout> buildLayout(qreal width) const;
    void addStyleToString(const QString &pattern);
    void redraw();
    void buildIcons(const QTextLayout &layout, const QList<Line> &lines);
    void buildLinkButtons(const QTextLayout &layout, const QList<Line> &lines);
    QList<Line> linesOf(const QTextLayout &layout) const;

    QString m_givenText;
    bool m_hasText = false;
    QString m_text;
    QList<LinkRange> m_linkRangeArray;
    QList<ExpressionMark> m_iconRangeArray;
    QMap<QString, LinkButton *> m_linkButtonDictionary;
    QHash<QString, QString> m_expressionDictionary;
    qreal m_width = 0;
    QFont m_font;
    QColor m_textColor = Qt::black;
    DelegatePointer<LinkButtonDelegate> m_delegate;
    int m_layoutCount = 0;
};
