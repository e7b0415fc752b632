#include "ViewController.h"

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    delete m_view.data();
}

QWidget *ViewController::view()
{
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(new QWidget);
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

void ViewController::loadView()
{
    setView(new QWidget);
}

void ViewController::setView(QWidget *view)
{
    m_view = view;
}
