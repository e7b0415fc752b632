#pragma once

#include "Button.h"
#include "DelegatePointer.h"
#include "TextField.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class ProvinceAndVehicleNumModel;

// The plate field's text field; adds nothing.
class customField : public TextField
{
    Q_OBJECT
public:
    using TextField::TextField;
};

// The prefix button at the field's left edge: title at a fifth of its width, icon at 0.7.
class customButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class pickInputViewDelegate
{
public:
    virtual ~pickInputViewDelegate() = default;
    // Styles a panel button; answers false when the delegate leaves it to the view.
    virtual bool setPickButtonWithTitle(Button *button, const QString &title)
    {
        Q_UNUSED(button) Q_UNUSED(title) return false;
    }
};

// A plate input: a text field for the rest of the plate with a prefix button ("京A" at start) that
// opens a panel of province abbreviations and their letters. "确定" writes the chosen prefix back;
// "取消" keeps it.
class pickInputView : public QWidget, public TextFieldDelegate
{
    Q_OBJECT
public:
    // Colours read while the view is built; invalid ones take the defaults.
    struct BuildColors
    {
        QColor textfieldBacColor;
        QColor leftViewBtnColor;
        QColor buttomViewColor;
    };
    static constexpr int kProvinceTagBase = 100;
    static constexpr int kCharacterTagBase = 200;

    explicit pickInputView(const QRect &frame, const BuildColors &colors = {}, QWidget *parent = nullptr);
    ~pickInputView() override;

    customField *textField() const { return m_textField; }
    customButton *leftViewButton() const { return m_leftButton; }
    // The prefix confirmed last ("京A", the prefix shown, before any choice).
    QString licenseNum() const { return m_licenseNum; }
    bool isPanelOpen() const { return m_open; }
    QWidget *containerView() const { return m_container; }
    QWidget *pickView() const { return m_pickView; }
    QString strPro() const { return m_strPro; }
    QString strCha() const { return m_strCha; }
    QStringList arrayCharacter() const { return m_arrayCharacter; }
    int lastProvinceSelectedTag() const { return m_lastProvinceSelectedTag; }
    int lastCharacterSeletedTag() const { return m_lastCharacterSeletedTag; }
    // A panel button by tag (provinces 100…, letters 200…), while the panel is open.
    Button *panelButton(int tag) const;
    Button *cancelButton() const { return m_cancel; }
    Button *confirmButton() const { return m_confirm; }

    void setSeletedColor(const QColor &color) { m_seletedColor = color; }
    void setNormalColor(const QColor &color) { m_normalColor = color; }
    void setPickViewColor(const QColor &color) { m_pickViewColor = color; }
    pickInputViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(pickInputViewDelegate *delegate) { m_delegate = delegate; }

    void showPickerView();
    void pickClick(Button *button);
    void enablePick();
    void removeContainerView();

    bool textFieldShouldReturn(TextField *textField) override;

    static void setViewBorder(QWidget *view, qreal radius, qreal width);
    static Button *creatAButtonWithFrame(const QRect &frame, QWidget *parent = nullptr);

private:
    void setUIwithFrame(const QRect &frame, const BuildColors &colors);
    void creatPickView();
    void addChaButton();
    Button *addPanelButton(const QString &title, int tag, const QRectF &frame);
    void setBtn(Button *button, const QColor &color, const QString &name, const QColor &titleColor);
    void highlight(Button *button, bool on);
    void addLine(qreal y);

    customField *m_textField = nullptr;
    customButton *m_leftButton = nullptr;
    QString m_licenseNum;
    bool m_open = false;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_pickView;
    QPointer<Button> m_cancel;
    QPointer<Button> m_confirm;
    QString m_strPro;
    QString m_strCha;
    QStringList m_arrayPorvince;
    QStringList m_arrayCharacter;
    int m_lastProvinceSelectedTag = 0;
    int m_lastCharacterSeletedTag = 0;
    std::unique_ptr<ProvinceAndVehicleNumModel> m_PVNmodal;
    QColor m_seletedColor;
    QColor m_normalColor;
    QColor m_pickViewColor;
    DelegatePointer<pickInputViewDelegate> m_delegate;
    qreal m_u = 0;
    qreal m_h = 0;
    qreal m_w = 0;
};
