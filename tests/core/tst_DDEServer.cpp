#include "TestRegistry.h"

#include "core/DDEServer.h"

#include <QTest>

#include <stdexcept>

class tst_DDEServer : public QObject
{
    Q_OBJECT
private slots:
    void macro_is_parsed_data();
    void macro_is_parsed();
    void requests_before_start_up_wait_and_run_once_in_order();
    void invalid_command_is_reported_and_the_run_goes_on();
    void failure_stops_the_run_and_keeps_the_rest_queued();
};

void tst_DDEServer::macro_is_parsed_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("params");

    QTest::newRow("quoted") << "[FileOpen(\"/a/b.sql\")]" << true << "FileOpen"
                            << QStringList{"/a/b.sql"};
    QTest::newRow("quoted with comma")
        << "[FileOpen(\"/a/b,c.sql\")]" << true << "FileOpen" << QStringList{"/a/b,c.sql"};
    QTest::newRow("unquoted") << "[fileopen(/a.bpx)]" << true << "fileopen"
                              << QStringList{"/a.bpx"};
    QTest::newRow("two names") << "[FileOpen(a.sql, b.sql)]" << true << "FileOpen"
                               << QStringList{"a.sql", "b.sql"};
    QTest::newRow("no arguments") << "[FileOpen]" << true << "FileOpen" << QStringList{};
    QTest::newRow("no brackets") << "FileOpen(a.sql)" << false << "" << QStringList{};
    QTest::newRow("too short") << "[]" << false << "" << QStringList{};
}

void tst_DDEServer::macro_is_parsed()
{
    QFETCH(QString, macro);
    QFETCH(bool, ok);
    QFETCH(QString, command);
    QFETCH(QStringList, params);
    QString gotCommand;
    QStringList gotParams;
    QCOMPARE(TdtmDDEServer::ParseMacro(macro, gotCommand, gotParams), ok);
    QCOMPARE(gotCommand, command);
    QCOMPARE(gotParams, params);
}

void tst_DDEServer::requests_before_start_up_wait_and_run_once_in_order()
{
    TdtmDDEServer server;
    QObject window;
    QStringList opened;
    server.BrenvoDDEExecuteMacro({"[FileOpen(\"/p/one.sql\")]"});
    server.BrenvoDDEExecuteMacro({"[FileOpen(\"/p/two.bpx\")]", "not a macro"});
    QVERIFY(opened.isEmpty());
    QCOMPARE(server.CommandQueue().size(), 3);

    server.RegisterMainWindow(&window, [&](const QString &name) { opened << name; });
    QCOMPARE(opened, QStringList({"/p/one.sql", "/p/two.bpx"}));
    QVERIFY(server.CommandQueue().isEmpty());

    server.BrenvoDDEExecuteMacro({"[FileOpen(\"/p/three.bdx\")]"});
    QCOMPARE(opened, QStringList({"/p/one.sql", "/p/two.bpx", "/p/three.bdx"}));
}

void tst_DDEServer::invalid_command_is_reported_and_the_run_goes_on()
{
    TdtmDDEServer server;
    QObject window;
    QStringList opened;
    QStringList errors;
    server.SetErrorReporter([&](const QString &message) { errors << message; });
    server.RegisterMainWindow(&window, [&](const QString &name) { opened << name; });
    server.BrenvoDDEExecuteMacro(
        {"[FileOpen(a.sql,b.sql)]", "[Print(\"/x\")]", "[FileOpen(/c.sql)]"});
    QCOMPARE(errors, QStringList({"Invalid DDE Macro command: [FileOpen(a.sql,b.sql)]",
                                  "Invalid DDE Macro command: [Print(\"/x\")]"}));
    QCOMPARE(opened, QStringList({"/c.sql"}));
}

void tst_DDEServer::failure_stops_the_run_and_keeps_the_rest_queued()
{
    TdtmDDEServer server;
    QObject window;
    QStringList opened;
    server.BrenvoDDEExecuteMacro({"[FileOpen(\"/a.txt\")]", "[FileOpen(\"/b.sql\")]"});
    const auto open = [&](const QString &name) {
        if (name.endsWith(".txt")) {
            throw std::runtime_error("Unknown file extension");
        }
        opened << name;
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, server.RegisterMainWindow(&window, open));
    QCOMPARE(server.CommandQueue(), QStringList({"[FileOpen(\"/b.sql\")]"}));
    server.BrenvoDDEExecuteMacro({"[FileOpen(\"/c.sql\")]"});
    QCOMPARE(opened, QStringList({"/b.sql", "/c.sql"}));
}

BRENVO_TEST(tst_DDEServer)
#include "tst_DDEServer.moc"
