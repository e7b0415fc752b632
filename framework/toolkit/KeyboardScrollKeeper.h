#pragma once

#include <QObject>
#include <QPointer>

class ScrollView;
class QWidget;

// Keeps the field being edited in a form's scroll view above the keyboard and the field's keyboard
// bar, in place of moving the screen's view: the part of the scroll view they cover becomes room
// below the content, and the view scrolls the least that shows the whole field with
// Keyboard::liftMargin to spare. The form names the field when its editing begins and ends; the
// keyboard hiding gives the room back. Owned by the scroll view.
class KeyboardScrollKeeper : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardScrollKeeper(ScrollView *scrollView);

    QWidget *editedField() const { return m_editedField; }
    // `field` lies inside the scroll view's content (a TextField or TextView).
    void beginEditing(QWidget *field);
    void endEditing(QWidget *field);

private:
    void keepInSight();

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_editedField;
};
