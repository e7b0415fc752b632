#pragma once

#include <QKeySequence>
#include <QObject>

// The phone's shake gesture. Screens listen to shaken() and act while they are on top; the
// platform's own recognition is the only threshold.
//
// Desktop: the key shortcut shortcut() (Ctrl+Shift+Y) anywhere in the application stands for a
// shake.
class ShakeSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static ShakeSource &instance();
    static void setInstance(ShakeSource *source);

signals:
    // A shake motion has ended.
    void shaken();
};

class DesktopShakeSource : public ShakeSource
{
    Q_OBJECT
public:
    explicit DesktopShakeSource(QObject *parent = nullptr);
    ~DesktopShakeSource() override;

    static QKeySequence shortcut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
