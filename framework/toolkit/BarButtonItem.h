#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// An item of the navigation bar: a title and/or image button, a custom widget, or a fixed space
// (whose width may be negative, pulling the next item towards the edge).
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Button, CustomView, FixedSpace, FlexibleSpace };

    explicit BarButtonItem(const QString &title = {}, QObject *parent = nullptr);
    BarButtonItem(const QIcon &image, const QString &title, QObject *parent = nullptr);
    // The item owns `view` and shows it in the bar at its own size.
    explicit BarButtonItem(QWidget *view, QObject *parent = nullptr);
    static BarButtonItem *fixedSpace(qreal width, QObject *parent = nullptr);
    static BarButtonItem *flexibleSpace(QObject *parent = nullptr);
    ~BarButtonItem() override;

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image);
    QWidget *customView() const { return m_customView; }
    void setCustomView(QWidget *view);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Runs on a tap of a title/image item (in addition to the triggered() signal).
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    void trigger();

signals:
    void triggered();
    void changed();

private:
    Kind m_kind = Kind::Button;
    QString m_title;
    QIcon m_image;
    QPointer<QWidget> m_customView;
    qreal m_width = 0;
    bool m_enabled = true;
    int m_tag = 0;
    std::function<void()> m_action;
};
