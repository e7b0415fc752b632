#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Base of every screen controller. The controller owns its root widget (`view()`), made on first
// use by loadView() and followed by viewDidLoad(); the appearance calls come from whoever shows
// the screen (window, navigation stack, modal presentation).
// (Minimal form; the screen toolkit fills in navigation, bar items and presentation.)
class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }

signals:
    void titleChanged(const QString &title);

protected:
    void setView(QWidget *view);

private:
    QPointer<QWidget> m_view;
    QString m_title;
};
