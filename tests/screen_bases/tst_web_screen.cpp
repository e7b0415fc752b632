#include "TestMain.h"
class T : public QObject { Q_OBJECT };
VELMOR_TEST_MAIN(T)
#include "tst_web_screen.moc"
