#pragma once

#include "TableViewCell.h"

#include <QPointer>

class Button;

// The gearbox choice: "手动档" and "自动档", at most one selected; a tap on the selected one clears it.
class CarTransmissionSelectTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit CarTransmissionSelectTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                                                QWidget *parent = nullptr);

    Button *manualButton() const { return m_manual; }
    Button *automaticButton() const { return m_automatic; }
    Button *lastBtn() const { return m_lastBtn; }
    void onClick(Button *button);

private:
    Button *m_manual = nullptr;
    Button *m_automatic = nullptr;
    QPointer<Button> m_lastBtn;
};
