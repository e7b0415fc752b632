#include "SplashViewController.h"

#include "FenwoldScreen.h"
#include "ScreenRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QString SplashViewController::launchImageName(const QSize &px)
{
    if (px == QSize(640, 960) || px == QSize(320, 480))
        return QStringLiteral("LaunchImage");
    if (px == QSize(640, 1136) || px == QSize(320, 568))
        return QStringLiteral("LaunchImage-700-568h");
    if (px == QSize(750, 1334) || px == QSize(375, 667))
        return QStringLiteral("LaunchImage-800-667h");
    return QStringLiteral("LaunchImage-800-Portrait-736h");
}

QSize SplashViewController::screenPixels()
{
    return Fenwold::Screen::currentModePixels();
}

void SplashViewController::loadView()
{
    m_imageName = launchImageName(screenPixels());
    QWidget *view = ScreenRegistry::filledView(QStringLiteral("splash"), QColor(0x00, 0x5b, 0xac));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(view);
    image->setAlignment(Qt::AlignCenter);
    const QString path = QStringLiteral(":/images/%1.png").arg(m_imageName);
    if (QFile::exists(path)) {
        image->setPixmap(QPixmap(path));
        image->setScaledContents(true);
    } else {
        // The bundle has no launch picture yet: the app's name on its colour.
        QFont font = image->font();
        font.setPixelSize(28);
        image->setFont(font);
        image->setStyleSheet(QStringLiteral("color: white;"));
        image->setText(QCoreApplication::applicationName());
    }
    layout->addWidget(image);
    setView(view);
}
