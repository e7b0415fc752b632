#pragma once

#include "BaseWebViewController.h"

#include "ImageView.h"
#include "Button.h"

// The help picture with a button that opens the help page in the system browser.
class HelpViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    explicit HelpViewController(QObject *parent = nullptr) : BaseWebViewController({}, {}, parent) {}

    static QString helpImageName(const QSize &modePixels);
    QString helpImageName() const { return m_imageName; }
    Button *quesButton() const { return m_button; }

    void viewDidLoad() override;
    void openQues();

private:
    QString m_imageName;
    QPointer<Button> m_button;
};
