#pragma once

#include "DelegatePointer.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QTextLayout;
class RichTextLabel;

// A link of a rich-text label: its address, the text shown for it and where that text sits in
// the label's plain text.
struct RichTextLink
{
    QString href;
    QString text;
    int start = 0;
    int length = 0;
};

class RichTextLabelDelegate
{
public:
    virtual ~RichTextLabelDelegate() = default;
    // Whether the label follows a tapped link itself; a screen that handles the link answers false.
    virtual bool richTextLabelShouldFollowLink(RichTextLabel *label, const RichTextLink &link)
    {
        Q_UNUSED(label) Q_UNUSED(link) return true;
    }
};

// A label for a small markup: <font color=… size=…> (size in points; colour "#RGB", "#RGBA",
// "#RRGGBB", "#RRGGBBAA" or a colour name), <a href=…>, <b>, <br>, and the entities &amp;, &lt;,
// &gt;, &quot;, &apos;, &nbsp; and &#N;. Unknown tags are dropped; a "<" without its ">" is shown
// as text. Attribute values may be single-, double- or unquoted. Text is top-aligned and wraps at
// words, or at any character with characterWrap. Optionally, telephone numbers in plain text
// become links of their own ("telprompt://N"). A tapped link asks the delegate, then the label
// follows it: only links SystemHandoff takes (web pages, telephone, text, mail, store) are handed
// on, always with the user's confirmation; telephone links obey PhoneLink's rule.
class RichTextLabel : public QWidget
{
    Q_OBJECT
public:
    explicit RichTextLabel(QWidget *parent = nullptr);
    ~RichTextLabel() override;

    QString text() const { return m_markup; }
    void setText(const QString &markup);
    // The text as shown, line breaks as "\n".
    QString plainText() const;
    // `text` written so that the label shows it as it stands (for values from servers).
    static QString escaped(const QString &text);
    // A colour text as the markup takes it; an invalid colour when it names none.
    static QColor colorFromText(const QString &text);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    bool isLinkUnderlined() const { return m_underline; }
    void setLinkUnderlined(bool underlined);
    bool characterWrap() const { return m_characterWrap; }
    void setCharacterWrap(bool anyCharacter);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    bool detectsPhoneNumbers() const { return m_detectPhones; }
    void setDetectsPhoneNumbers(bool detects);

    RichTextLabelDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(RichTextLabelDelegate *delegate) { m_delegate = delegate; }

    // The size the text needs when wrapped at `width` (whole points).
    QSizeF sizeThatFits(qreal width) const;
    QSize sizeHint() const override;

    const QList<RichTextLink> &links() const { return m_links; }
    // The link under `position` (view coordinates), -1 for none.
    int linkIndexAt(const QPointF &position) const;
    // The look of the character at `index` of the plain text.
    QFont fontAt(int index) const;
    QColor colorAt(int index) const;
    bool isUnderlinedAt(int index) const;

    // A tap on the link `href`: asks the delegate, then follows the link. True when the label
    // handed it on and the hand-off went through.
    bool linkTapped(const QString &href);
    // Hands a link on as the label follows it (see the class comment).
    static bool followLink(const QString &href);

signals:
    void linkActivated(const QString &href);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Run
    {
        int start = 0;
        int length = 0;
        std::optional<QColor> color;
        qreal size = 0; // points; 0 for the label's font
        bool bold = false;
        int link = -1;
    };

    void parse();
    void detectPhoneNumbers();
    void splitRunAt(int position);
    const Run *runAt(int index) const;
    std::unique_ptr<QTextLayout> makeLayout(qreal width, qreal *height) const;
    void relayout();

    QString m_markup;
    QString m_plain;
    QList<Run> m_runs;
    QList<RichTextLink> m_links;
    QColor m_textColor = Qt::black;
    QColor m_linkColor{0x00, 0x5b, 0xac};
    bool m_underline = true;
    bool m_characterWrap = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_detectPhones = false;
    DelegatePointer<RichTextLabelDelegate> m_delegate;
    std::unique_ptr<QTextLayout> m_layout;
    int m_pressedLink = -1;
};
