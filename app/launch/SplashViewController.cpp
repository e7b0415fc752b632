#include "SplashViewController.h"

#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "ScreenRegistry.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The launch picture over the whole view, scaled to it. The bundle keeps only the part of the
// picture that differs from its plain colour, with its place (the image's offset) and the whole
// picture's size (text "Canvas", "<width>x<height>"; without it the part is the whole picture):
// the rest is filled with the colour of the part's top-left pixel. The first frame so decodes and
// scales that part only, not a whole screen of pixels.
class LaunchPictureView : public QWidget
{
public:
    LaunchPictureView(QImage part, QWidget *parent)
        : QWidget(parent)
        , m_part(std::move(part))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_canvas = QRect(QPoint(0, 0), m_part.size());
        m_partRect = m_canvas;
        const QStringList size = m_part.text(QStringLiteral("Canvas")).split(QLatin1Char('x'));
        bool wide = false, high = false;
        const QSize canvas(size.value(0).toInt(&wide), size.value(1).toInt(&high));
        if (size.size() == 2 && wide && high && canvas.width() > 0 && canvas.height() > 0) {
            m_canvas.setSize(canvas);
            m_partRect = QRect(m_part.offset(), m_part.size());
        }
        m_plain = m_part.pixelColor(0, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_plain);
        // Scaled as the whole picture would be, each side on its own, in device pixels: the part
        // alone where its edges fall on whole pixels of the view, else the whole picture made again.
        const qreal ratio = devicePixelRatioF();
        const QSize target = size() * ratio;
        if (target != m_scaledFor) {
            m_scaledFor = target;
            const auto onPixel = [](int v, int to, int from) { return qint64(v) * to % from == 0; };
            const QRect r = m_partRect;
            const int w = m_canvas.width(), h = m_canvas.height();
            if (onPixel(r.left(), target.width(), w) && onPixel(r.right() + 1, target.width(), w)
                && onPixel(r.top(), target.height(), h) && onPixel(r.bottom() + 1, target.height(), h)) {
                m_scaledRect = QRect(int(qint64(r.left()) * target.width() / w), int(qint64(r.top()) * target.height() / h),
                                     int(qint64(r.width()) * target.width() / w), int(qint64(r.height()) * target.height() / h));
                m_scaled = m_part;
            } else {
                m_scaledRect = QRect(QPoint(0, 0), target);
                m_scaled = QImage(m_canvas.size(), QImage::Format_RGB32);
                m_scaled.fill(m_plain);
                QPainter(&m_scaled).drawImage(r.topLeft(), m_part);
            }
            if (!m_scaledRect.isEmpty() && m_scaled.size() != m_scaledRect.size())
                m_scaled = m_scaled.scaled(m_scaledRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(ratio);
        }
        if (!m_scaledRect.isEmpty())
            painter.drawImage(QPointF(m_scaledRect.topLeft()) / ratio, m_scaled);
    }

private:
    QImage m_part;
    QRect m_canvas;
    QRect m_partRect;
    QColor m_plain;
    QSize m_scaledFor;
    QRect m_scaledRect;
    QImage m_scaled;
};

} // namespace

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
    if (QImage picture = Fenwold::Image::imageNamed(m_imageName); !picture.isNull()) {
        layout->addWidget(new LaunchPictureView(std::move(picture), view));
    } else {
        // The bundle has no launch picture yet: the app's name on its colour.
        auto *image = new QLabel(view);
        image->setAlignment(Qt::AlignCenter);
        QFont font = image->font();
        font.setPixelSize(28);
        image->setFont(font);
        image->setStyleSheet(QStringLiteral("color: white;"));
        image->setText(QCoreApplication::applicationName());
        layout->addWidget(image);
    }
    setView(view);
}
