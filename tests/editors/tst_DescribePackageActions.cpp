#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The describe window showing a package: the procedure frame twice, header and body.
class tst_DescribePackageActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_describe_window_action_has_its_effect_data();
    void every_enabled_describe_window_action_has_its_effect();
};

void tst_DescribePackageActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DescribePackageActions::every_enabled_describe_window_action_has_its_effect_data()
{
    DescribeActionRows(QStringLiteral("WPKG"));
}

void tst_DescribePackageActions::every_enabled_describe_window_action_has_its_effect()
{
    CheckDescribeActionRow();
}

BRENVO_TEST(tst_DescribePackageActions)
#include "tst_DescribePackageActions.moc"
