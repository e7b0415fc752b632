#pragma once

#include "TableViewCell.h"

#include <QPointer>
#include <QStringList>

class Button;

// A row of up to six bordered option buttons, three a row; a tap selects one and clears the
// former, a tap on the selected one clears it. Setting the titles rebuilds the buttons; without
// titles there are three, each "未获取".
class CarDisplacementTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit CarDisplacementTableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    QStringList BtnTitleInfo() const { return m_btnTitleInfo; }
    void setBtnTitleInfo(const QStringList &titles);
    int BtnNum() const { return m_btnNum; }
    const QList<Button *> &displacementBtnArr() const { return m_displacementBtnArr; }
    Button *lastBtn() const { return m_lastBtn; }

    void btnClick(Button *button);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutButtons();

    QStringList m_btnTitleInfo;
    int m_btnNum = 3;
    QList<Button *> m_displacementBtnArr;
    QPointer<Button> m_lastBtn;
};
