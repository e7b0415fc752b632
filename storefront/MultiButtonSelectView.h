#pragma once

#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>

#include "Button.h"
#include "Label.h"

// A single choice among a few picture buttons with captions under a centred title. Each option is
// a map with "title", "image" (selected picture), "image2" (unselected picture) and "reservedType"
// (the number reported for it). Buttons are tagged 3001, 3002, … in option order; the choice is made
// on touch-down and reported through buttonIndex(), also when the selected option is tapped again.
class MultiButtonSelectView : public QWidget
{
    Q_OBJECT
public:
    using IndexBlock = std::function<void(int reservedType)>;
    static constexpr int firstTag = 3001;

    // Lays the options out and calls `created` once with the first option's value (not at all for
    // no options: nothing is selected then). `created` is not kept.
    MultiButtonSelectView(const QRect &frame, const QVariantList &buttons, const QString &title, IndexBlock created,
                          QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    IndexBlock buttonIndex() const { return m_buttonIndex; }
    void setButtonIndex(IndexBlock block) { m_buttonIndex = std::move(block); }
    QVariantList btnArr() const { return m_btnArr; }
    Label *titleLab() const { return m_titleLab; }
    Button *temporayBtn() const { return m_temporayBtn; }
    // The button of option `index` (from 0), or null.
    Button *buttonAt(int index) const;

    void makeUI();
    void buttonTarget(Button *button);

private:
    QString m_title;
    IndexBlock m_buttonIndex;
    QVariantList m_btnArr;
    QPointer<Label> m_titleLab;
    QPointer<Button> m_temporayBtn;
};
