#include "TestRegistry.h"

#include <QTest>

class tst_Smoke : public QObject {
    Q_OBJECT
private slots:
    void build_runs_tests() { QVERIFY(true); }
};

BRENVO_TEST(tst_Smoke)
#include "tst_Smoke.moc"
