/*
 * Shows one picture on black beneath an invisible-purpose button of the same size that closes the
 * screen. The image must be set before viewDidLoad, which copies it into the view once; the
 * registered factory does so.
 */
#include "PhotoViewController.h"

#include "Button.h"
#include "ImageView.h"
#include "ScreenRegistry.h"

#include <QEvent>
#include <QPalette>

using namespace Qt::StringLiterals;

// Argument: "image" (QPixmap).
namespace {
const bool registered = [] {
    ScreenRegistry::registerScreen(u"PhotoViewController"_s, {u"image"_s}, [](const QVariantMap &arguments) {
        auto *viewer = new PhotoViewController;
        viewer->setImage(arguments.value(u"image"_s).value<QPixmap>());
        return viewer;
    });
    return true;
}();

// Keeps a child covering its parent.
class Filler : public QObject
{
public:
    // The child must already have a parent. It also owns this filler, so both go together, and the
    // first fill is done here because no resize event may follow.
    Filler(QWidget *child) : QObject(child), m_child(child) { child->parentWidget()->installEventFilter(this); fill(); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fill();
        // False lets the parent still handle its own resize.
        return false;
    }
    void fill() { m_child->setGeometry(m_child->parentWidget()->rect()); }

private:
    QWidget *m_child;
};
} // namespace

void PhotoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *v = view();
    v->setAutoFillBackground(true);
    QPalette palette = v->palette();
    palette.setColor(QPalette::Window, Qt::black);
    v->setPalette(palette);
    auto *picture = new ImageView(v);
    picture->setObjectName(u"photo"_s);
    picture->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    picture->setImage(m_image);
    new Filler(picture);
    // Created after the picture, the button stacks above it and receives the taps.
    auto *closer = new Button(v);
    closer->setObjectName(u"closeButton"_s);
    new Filler(closer);
    connect(closer, &Button::clicked, this, [this] { close(); });
}

void PhotoViewController::close()
{
    dismissViewController(true);
}
