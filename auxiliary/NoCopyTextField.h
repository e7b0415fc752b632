#pragma once

#include "TextField.h"

// A text field without edit menu: every edit action (copy, cut, paste, select all, ...) is refused,
// and so are text dropped on it and the middle button's paste.
class NoCopyTextField : public TextField
{
    Q_OBJECT
public:
    explicit NoCopyTextField(QWidget *parent = nullptr);

    // Always false.
    bool canPerformActionWithSender(const QString &action, QObject *sender) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
