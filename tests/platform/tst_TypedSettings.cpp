#include "TestRegistry.h"

#include "platform/TypedSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class tst_TypedSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

    void WriteAllKinds(TTypedSettings &S, const QString &Key)
    {
        S.WriteString(Key, QStringLiteral("Text"), QStringLiteral("a=b %c/d\r\nÄ€"));
        S.WriteDWord(Key, QStringLiteral("Small"), 0xFFFFFFFFu);
        S.WriteQWord(Key, QStringLiteral("Big"), (qint64(1) << 32) + 5);
        S.WriteBinary(Key, QStringLiteral("Bytes"), QByteArray("\x00\x01\xFF", 3));
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FDir->path());
    }

    void cleanup()
    {
        TTypedSettings::SetWriteHook({});
        SetUnreadableReportHook({});
        FDir.reset();
    }

    void every_kind_round_trips_through_the_file()
    {
        {
            TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            QVERIFY(s.FileName().startsWith(FDir->path()));
            WriteAllKinds(s, QStringLiteral("Item\\Sub"));
            s.CreateKey(QStringLiteral("Empty\\Key"));
            // A value name may hold the characters that separate keys.
            s.WriteDWord(QStringLiteral("Cols"), QStringLiteral("0.In/Out\\x"), 7);
            s.Sync();
        }
        TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
        const QString key = QStringLiteral("Item/Sub");
        QCOMPARE(s.ReadString(key, QStringLiteral("Text")).value(),
                 QStringLiteral("a=b %c/d\r\nÄ€"));
        QCOMPARE(s.ReadDWord(key, QStringLiteral("Small")).value(), 0xFFFFFFFFu);
        QCOMPARE(s.ReadQWord(key, QStringLiteral("Big")).value(), (qint64(1) << 32) + 5);
        QCOMPARE(s.ReadBinary(key, QStringLiteral("Bytes")).value(), QByteArray("\x00\x01\xFF", 3));
        QVERIFY(s.KeyExists(QStringLiteral("Empty\\Key")));
        QVERIFY(s.ValueNames(QStringLiteral("Empty\\Key")).isEmpty());
        QCOMPARE(s.ValueNames(QStringLiteral("Cols")), QStringList{QStringLiteral("0.In/Out\\x")});
        QCOMPARE(s.ReadDWord(QStringLiteral("Cols"), QStringLiteral("0.In/Out\\x")).value(), 7u);
        QCOMPARE(s.SubKeys(QStringLiteral("Item")), QStringList{QStringLiteral("Sub")});
        QVERIFY(!s.KeyExists(QStringLiteral("Missing")));
    }

    void a_value_of_another_kind_reads_as_missing_data()
    {
        QTest::addColumn<int>("Kind");
        QTest::newRow("string") << int(svkString);
        QTest::newRow("dword") << int(svkDWord);
        QTest::newRow("qword") << int(svkQWord);
        QTest::newRow("binary") << int(svkBinary);
    }
    void a_value_of_another_kind_reads_as_missing()
    {
        QFETCH(int, Kind);
        TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
        const QString key = QStringLiteral("K");
        const QString name = QStringLiteral("V");
        switch (Kind) {
        case svkString:
            s.WriteString(key, name, QStringLiteral("5"));
            break;
        case svkDWord:
            s.WriteDWord(key, name, 5);
            break;
        case svkQWord:
            s.WriteQWord(key, name, 5);
            break;
        default:
            s.WriteBinary(key, name, QByteArray("5"));
            break;
        }
        QCOMPARE(int(s.ValueKind(key, name)), Kind);
        QCOMPARE(s.ReadString(key, name).has_value(), Kind == svkString);
        QCOMPARE(s.ReadDWord(key, name).has_value(), Kind == svkDWord);
        QCOMPARE(s.ReadQWord(key, name).has_value(), Kind == svkQWord);
        QCOMPARE(s.ReadBinary(key, name).has_value(), Kind == svkBinary);
    }

    void replacing_removes_only_what_was_not_written_again()
    {
        TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("Kept"), 1);
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("Gone"), 2);
        s.WriteDWord(QStringLiteral("Item\\OldSub"), QStringLiteral("X"), 3);
        s.WriteDWord(QStringLiteral("Other"), QStringLiteral("Y"), 4);

        s.BeginReplace(QStringLiteral("Item"));
        s.CreateKey(QStringLiteral("Item"));
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("Kept"), 10);
        s.CreateKey(QStringLiteral("Item\\NewSub"));
        s.CommitReplace();

        QCOMPARE(s.ReadDWord(QStringLiteral("Item"), QStringLiteral("Kept")).value(), 10u);
        QVERIFY(!s.ValueExists(QStringLiteral("Item"), QStringLiteral("Gone")));
        QVERIFY(!s.KeyExists(QStringLiteral("Item\\OldSub")));
        QVERIFY(s.KeyExists(QStringLiteral("Item\\NewSub")));
        QCOMPARE(s.ReadDWord(QStringLiteral("Other"), QStringLiteral("Y")).value(), 4u);
    }

    void a_write_failing_half_way_keeps_the_old_values()
    {
        TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("A"), 1);
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("B"), 2);
        s.WriteDWord(QStringLiteral("Item"), QStringLiteral("C"), 3);
        s.Sync();

        TTypedSettings::SetWriteHook([](const QString &, const QString &Name) {
            if (Name == QLatin1String("B")) {
                throw std::runtime_error("disk full");
            }
        });
        s.BeginReplace(QStringLiteral("Item"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, {
            s.WriteDWord(QStringLiteral("Item"), QStringLiteral("A"), 10);
            s.WriteDWord(QStringLiteral("Item"), QStringLiteral("B"), 20);
        });
        s.AbortReplace();
        TTypedSettings::SetWriteHook({});
        s.Sync();

        TTypedSettings fresh(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
        QCOMPARE(fresh.ReadDWord(QStringLiteral("Item"), QStringLiteral("A")).value(), 10u);
        QCOMPARE(fresh.ReadDWord(QStringLiteral("Item"), QStringLiteral("B")).value(), 2u);
        QCOMPARE(fresh.ReadDWord(QStringLiteral("Item"), QStringLiteral("C")).value(), 3u);
    }

    void a_damaged_line_costs_only_its_own_value()
    {
        {
            TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            s.WriteDWord(QStringLiteral("K"), QStringLiteral("A"), 1);
            s.WriteDWord(QStringLiteral("K"), QStringLiteral("B"), 2);
            s.Sync();
        }
        const QString fileName = FDir->path() + QStringLiteral("/Torv/Brenvo.settings");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace("d K/A=1", "d K/A=notanumber");
        text.append("garbage without form\n");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        // Another organisation name gives a QSettings of its own, reading the file anew.
        QVERIFY(QFile::copy(fileName, FDir->path() + QStringLiteral("/Torv2/Brenvo.settings")) ||
                (QDir().mkpath(FDir->path() + QStringLiteral("/Torv2")) &&
                 QFile::copy(fileName, FDir->path() + QStringLiteral("/Torv2/Brenvo.settings"))));
        TTypedSettings s(QStringLiteral("Torv2"), QStringLiteral("Brenvo"));
        QVERIFY(!s.ValueExists(QStringLiteral("K"), QStringLiteral("A")));
        QCOMPARE(s.ReadDWord(QStringLiteral("K"), QStringLiteral("B")).value(), 2u);
    }

    void unreadable_lines_survive_a_load_and_a_save_with_one_report()
    {
        QStringList reports;
        SetUnreadableReportHook([&reports](const QString &Message) { reports << Message; });
        const QString folder = FDir->path() + QStringLiteral("/Kept");
        QVERIFY(QDir().mkpath(folder));
        const QString fileName = folder + QStringLiteral("/Brenvo.settings");
        const QList<QByteArray> damaged{
            "x Editor/Future=written by a newer version", // unknown kind letter
            "d Editor/TabWidth=4x",                        // malformed number
            "q Editor/Big=",                               // empty number
            "b Editor/Bytes=0g",                           // not hexadecimal
            "line without any form",
            "# a note of the user"};
        QByteArray text = "# Brenvo settings 1\ns Editor/Font=Mono\nd Editor/Size=10\n";
        for (const QByteArray &line : damaged) {
            text += line + '\n';
        }
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        {
            TTypedSettings s(QStringLiteral("Kept"), QStringLiteral("Brenvo"));
            QCOMPARE(s.UnreadLineCount(), int(damaged.size()));
            QCOMPARE(s.ReadString(QStringLiteral("Editor"), QStringLiteral("Font")).value(),
                     QStringLiteral("Mono"));
            QVERIFY(!s.ValueExists(QStringLiteral("Editor"), QStringLiteral("TabWidth")));
            QCOMPARE(s.ValueNames(QString()), QStringList());
            QCOMPARE(s.SubKeys(QString()), QStringList{QStringLiteral("Editor")});
            // The configuration's way of saving a key: its values are replaced as a whole.
            s.BeginReplace(QStringLiteral("Editor"));
            s.WriteString(QStringLiteral("Editor"), QStringLiteral("Font"), QStringLiteral("Sans"));
            s.CommitReplace();
            s.BeginReplace(QString());
            s.WriteString(QStringLiteral("Editor"), QStringLiteral("Font"), QStringLiteral("Sans"));
            s.CommitReplace();
            s.Sync();
        }
        TTypedSettings again(QStringLiteral("Kept"), QStringLiteral("Brenvo"));
        QCOMPARE(again.ReadString(QStringLiteral("Editor"), QStringLiteral("Font")).value(),
                 QStringLiteral("Sans"));
        QVERIFY(!again.ValueExists(QStringLiteral("Editor"), QStringLiteral("Size")));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> written = file.readAll().split('\n');
        for (const QByteArray &line : damaged) {
            QVERIFY2(written.contains(line), line.constData());
        }
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(QStringLiteral("6 line(s)")) &&
                     reports.first().contains(fileName),
                 qPrintable(reports.first()));
    }
};

BRENVO_TEST(tst_TypedSettings)
#include "tst_TypedSettings.moc"
