#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The describe window showing a trigger: the trigger frame without an object list.
class tst_DescribeTriggerActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_describe_action_has_its_effect_data();
    void every_enabled_describe_action_has_its_effect();
};

void tst_DescribeTriggerActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DescribeTriggerActions::every_enabled_describe_action_has_its_effect_data()
{
    DescribeActionRows(QStringLiteral("WTRG"));
}

void tst_DescribeTriggerActions::every_enabled_describe_action_has_its_effect()
{
    CheckDescribeActionRow();
}

BRENVO_TEST(tst_DescribeTriggerActions)
#include "tst_DescribeTriggerActions.moc"
