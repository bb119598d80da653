#include "TestRegistry.h"

#include "platform/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void file_open_macro_is_checked_strictly_data();
    void file_open_macro_is_checked_strictly();
    void macro_round_trips_awkward_paths();
    void second_instance_hands_its_files_to_the_first();
    void malformed_lines_of_a_peer_are_dropped();
    void oversized_request_is_cut_off_without_taking_anything();
    void stale_socket_is_removed_when_nobody_answers();

private:
    QTemporaryDir FDir;
};

void tst_SingleInstance::file_open_macro_is_checked_strictly_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << "[FileOpen(\"/home/u/a.sql\")]" << true << "/home/u/a.sql";
    QTest::newRow("command in any case") << "[fileopen(\"/a.bpx\")]" << true << "/a.bpx";
    QTest::newRow("comma inside quotes") << "[FileOpen(\"/x/a,b.sql\")]" << true << "/x/a,b.sql";
    QTest::newRow("doubled quote") << "[FileOpen(\"/x/a\"\"b.sql\")]" << true << "/x/a\"b.sql";
    QTest::newRow("two arguments") << "[FileOpen(\"/a.sql\",\"/b.sql\")]" << false << "";
    QTest::newRow("lone quote inside") << "[FileOpen(\"/a\"b.sql\")]" << false << "";
    QTest::newRow("unquoted") << "[FileOpen(/a.sql)]" << false << "";
    QTest::newRow("relative path") << "[FileOpen(\"a.sql\")]" << false << "";
    QTest::newRow("empty path") << "[FileOpen(\"\")]" << false << "";
    QTest::newRow("other command") << "[FileDelete(\"/a.sql\")]" << false << "";
    QTest::newRow("no brackets") << "FileOpen(\"/a.sql\")" << false << "";
    QTest::newRow("trailing text") << "[FileOpen(\"/a.sql\")]x" << false << "";
    QTest::newRow("control character") << "[FileOpen(\"/a\nb.sql\")]" << false << "";
    QTest::newRow("too long") << "[FileOpen(\"/" +
                                     QString(TSingleInstanceGuard::MaxMacroLength, u'a') + "\")]"
                              << false << "";
}

void tst_SingleInstance::file_open_macro_is_checked_strictly()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, path);
    QString parsed;
    QCOMPARE(TSingleInstanceGuard::ParseFileOpenMacro(line, &parsed), accepted);
    if (accepted) {
        QCOMPARE(parsed, path);
    }
}

void tst_SingleInstance::macro_round_trips_awkward_paths()
{
    for (const QString &path : {QStringLiteral("/t/\"q\".sql"), QStringLiteral("/t/a, b (1).bdx"),
                                QStringLiteral("/t/\u00e9t\u00e9.butx")}) {
        QString parsed;
        QVERIFY(TSingleInstanceGuard::ParseFileOpenMacro(
            TSingleInstanceGuard::MakeFileOpenMacro(path), &parsed));
        QCOMPARE(parsed, path);
    }
}

void tst_SingleInstance::second_instance_hands_its_files_to_the_first()
{
    const QString name = FDir.filePath("handover.sock");
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy spy(&first, &TSingleInstanceGuard::MacroReceived);

    // The second start blocks while it sends, so it runs beside the first one's event loop.
    TInstanceRole secondRole = irNone;
    bool sent = false;
    std::thread second([&] {
        TSingleInstanceGuard guard(name);
        secondRole = guard.Start();
        if (secondRole == irSecondary) {
            sent = guard.SendFiles({"/data/one.sql", "/data/two,three.bpx"});
        }
    });
    QTRY_COMPARE(spy.count(), 1);
    second.join();
    QCOMPARE(secondRole, irSecondary);
    QVERIFY(sent);
    QCOMPARE(spy.first().first().toStringList(),
             QStringList({"[FileOpen(\"/data/one.sql\")]", "[FileOpen(\"/data/two,three.bpx\")]"}));
}

namespace
{

QByteArray SendRaw(const QString &name, const QByteArray &payload)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(3000)) {
        return "no connection";
    }
    socket.write(payload);
    socket.waitForBytesWritten(3000);
    QByteArray reply;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000)) {
        reply += socket.readAll();
    }
    return reply + socket.readAll();
}

} // namespace

void tst_SingleInstance::malformed_lines_of_a_peer_are_dropped()
{
    const QString name = FDir.filePath("malformed.sock");
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy spy(&first, &TSingleInstanceGuard::MacroReceived);

    QByteArray reply;
    std::thread peer([&] {
        reply = SendRaw(name, "[FileOpen(\"/ok.sql\")]\n"
                              "[FileOpen(\"/a.sql\",\"/b.sql\")]\n"
                              "rm -rf /\n"
                              "[FileOpen(\"\xff\xfe.sql\")]\n"
                              "[FileOpen(\"rel.sql\")]\r\n"
                              "[FILEOPEN(\"/ok2.bpx\")]\r\n"
                              "\n");
    });
    QTRY_COMPARE(spy.count(), 1);
    peer.join();
    QCOMPARE(reply, QByteArray("OK\n"));
    QCOMPARE(spy.first().first().toStringList(),
             QStringList({"[FileOpen(\"/ok.sql\")]", "[FileOpen(\"/ok2.bpx\")]"}));
}

void tst_SingleInstance::oversized_request_is_cut_off_without_taking_anything()
{
    const QString name = FDir.filePath("oversized.sock");
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QSignalSpy spy(&first, &TSingleInstanceGuard::MacroReceived);

    QByteArray payload = "[FileOpen(\"/ok.sql\")]\n";
    payload += QByteArray(TSingleInstanceGuard::MaxMacroLength * 4, 'x');
    payload += "\n\n";
    std::atomic<bool> done = false;
    QByteArray reply;
    std::thread peer([&] {
        reply = SendRaw(name, payload);
        done = true;
    });
    QTRY_VERIFY(done.load());
    peer.join();
    QVERIFY(!reply.startsWith("OK"));
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0);
}

void tst_SingleInstance::stale_socket_is_removed_when_nobody_answers()
{
    const QString name = FDir.filePath("stale.sock");
    {
        // What a crashed instance leaves behind: the socket's file with nobody listening.
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstanceGuard first(name);
    QCOMPARE(first.Start(), irPrimary);
    QVERIFY(first.ErrorString().isEmpty());
}

BRENVO_TEST(tst_SingleInstance)
#include "tst_SingleInstance.moc"
