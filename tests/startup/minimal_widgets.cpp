// The yardstick of the start-up benchmark: the least Qt Widgets program that shows a window (one
// label) and exits once the event loop runs, as `velmor --quit-after-start` does.

#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Velmor"));
    label.resize(375, 667);
    label.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
