#pragma once

#include "ViewController.h"

#include <QPixmap>

// A black full-screen viewer of one picture, fitted whole; a tap anywhere closes it.
// Registry argument: "image" (QPixmap).
class PhotoViewController : public ViewController
{
    Q_OBJECT
public:
    explicit PhotoViewController(QObject *parent = nullptr) : ViewController(parent) {}

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image) { m_image = image; }
    void viewDidLoad() override;
    void close();

private:
    QPixmap m_image;
};
