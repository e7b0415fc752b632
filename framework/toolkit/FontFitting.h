#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class QLineEdit;

// `font`, or a smaller size of it in which `text` fits `width`, down to `minimumPixelSize`.
QFont fontFittingWidth(const QFont &font, const QString &text, qreal width, int minimumPixelSize);

// Draws a one-line field's text in a smaller size of the font the field had when the fitter was
// made, so that the whole text fits between the field's side views (a child of the field).
class TextFieldFontFitter : public QObject
{
    Q_OBJECT
public:
    explicit TextFieldFontFitter(QLineEdit *field);
    QFont fullFont() const { return m_fullFont; }
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_field;
    QFont m_fullFont;
};
