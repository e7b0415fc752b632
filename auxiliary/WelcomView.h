#pragma once

#include <QWidget>

class ImageView;

// The launch picture over the whole view: "Default" on a 3.5-inch screen, else "Default-568h".
class WelcomView : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomView(const QRect &frame = QRect(), QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }
    // The picture name for the main screen's current mode.
    static QString imageName();

private:
    ImageView *m_imageView = nullptr;
};
