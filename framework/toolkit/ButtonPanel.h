#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;

// Common part of AlertView and ActionSheet: a list of button titles with a cancel and a
// destructive index, shown over the window as a dimmed overlay that is not application-modal (the
// rest of the program, and tests, keep running). A press reports clicked, then will-dismiss, hides
// the panel, reports did-dismiss and releases the panel.
class ButtonPanel : public QWidget
{
    Q_OBJECT
public:
    ~ButtonPanel() override;

    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index);
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index);
    // The first button that is neither cancel nor destructive, -1 when none.
    int firstOtherButtonIndex() const;
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isPanelVisible() const { return m_shown; }
    // Shows the panel over `host` (default: the key window, else the active window).
    void showIn(QWidget *host = nullptr);
    // What a user's press of button `index` does.
    void clickButtonAtIndex(int index);
    // Dismisses as if button `index` was the answer, without reporting a click.
    void dismissWithClickedButtonIndex(int index, bool animated = false);
    // The push button showing button `index` while shown.
    QPushButton *buttonAt(int index) const;

signals:
    void clickedButtonAtIndex(int index);
    void willDismissWithButtonIndex(int index);
    void didDismissWithButtonIndex(int index);
    void didPresent();

protected:
    explicit ButtonPanel(QWidget *parent = nullptr);
    // Builds the panel's content inside `this` (a full-window overlay) once shown.
    virtual void buildPanel() = 0;
    virtual void reportClicked(int index) { Q_UNUSED(index) }
    virtual void reportWillDismiss(int index) { Q_UNUSED(index) }
    virtual void reportDidDismiss(int index) { Q_UNUSED(index) }
    virtual void reportDidPresent() {}
    QPushButton *makeButton(int index, QWidget *parent);

    QStringList m_titles;
    QString m_title;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;

private:
    void finish(int index);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QPointer<QPushButton>> m_buttons;
    QPointer<QWidget> m_host;
    bool m_shown = false;
    bool m_finished = false;
    int m_tag = 0;
};
