#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The describe window showing a view: the view frame without an object list.
class tst_DescribeWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_describe_window_action_has_its_effect_data();
    void every_enabled_describe_window_action_has_its_effect();
};

void tst_DescribeWindowActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_DescribeWindowActions::every_enabled_describe_window_action_has_its_effect_data()
{
    DescribeActionRows(QStringLiteral("WV"));
}

void tst_DescribeWindowActions::every_enabled_describe_window_action_has_its_effect()
{
    CheckDescribeActionRow();
}

BRENVO_TEST(tst_DescribeWindowActions)
#include "tst_DescribeWindowActions.moc"
