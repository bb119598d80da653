#include "TestRegistry.h"

#include "browser/LogMinerWindow.h"
#include "browser/OracleInfoData.h"
#include "core/TextUtils.h"
#include "oracle/OraUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What the Oracle information and log miner windows work out without widgets.
class tst_OracleInfoData : public QObject
{
    Q_OBJECT
private slots:
    void data_file_row_texts_data();
    void data_file_row_texts();
    void sga_rows_group_into_pools_with_shares();
    void parameter_file_bytes_data();
    void parameter_file_bytes();
    void parameter_file_is_written_whole_or_not_at_all();
    void numeric_display_format_data();
    void numeric_display_format();
    void parts_follow_the_server_version_data();
    void parts_follow_the_server_version();
    void dictionary_file_uses_the_server_separator_data();
    void dictionary_file_uses_the_server_separator();
    void missing_dictionary_inputs_are_refused_data();
    void missing_dictionary_inputs_are_refused();
    void utl_file_dir_splits_into_folders_data();
    void utl_file_dir_splits_into_folders();
    void option_bits_and_scn_texts();
};

void tst_OracleInfoData::data_file_row_texts_data()
{
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QVariant>("avail");
    QTest::addColumn<QString>("autoext");
    QTest::addColumn<QVariant>("inc");
    QTest::addColumn<QVariant>("max");
    // Total, free, % used, increment, max size, % of max used
    QTest::addColumn<QStringList>("expected");
    const QVariant none;
    QTest::newRow("whole mebibytes") << QVariant(104857600.0) << QVariant(52428800.0) << "NO" << none
                                     << none << QStringList{"100M", "50.0M", "50.0", "", "", ""};
    QTest::newRow("whole kibibytes") << QVariant(15360.0) << QVariant(5120.0) << "NO" << none << none
                                     << QStringList{"15K", "5.0K", "66.7", "", "", ""};
    QTest::newRow("plain byte count") << QVariant(1000.0) << QVariant(250.0) << "NO" << none << none
                                      << QStringList{"1000", "250", "75.0", "", "", ""};
    QTest::newRow("empty file, no free space row")
        << QVariant(0.0) << none << "NO" << none << none << QStringList{"0M", "0.0M", "0.0", "", "", ""};
    QTest::newRow("autoextend to a limit")
        << QVariant(104857600.0) << QVariant(52428800.0) << "YES" << QVariant(1048576.0)
        << QVariant(209715200.0) << QStringList{"100M", "50.0M", "50.0", "1M", "200M", "25.0"};
    QTest::newRow("autoextend UNLIMITED")
        << QVariant(104857600.0) << QVariant(0.0) << "YES" << QVariant(8192.0)
        << QVariant(34359721984.0) << QStringList{"100M", "0.0M", "100.0", "8K", "UNLIMITED", ""};
    QTest::newRow("negative maximum is UNLIMITED")
        << QVariant(104857600.0) << QVariant(0.0) << "YES" << QVariant(1000.0) << QVariant(-1.0)
        << QStringList{"100M", "0.0M", "100.0", "1000", "UNLIMITED", ""};
    QTest::newRow("maximum below the size leaves no share")
        << QVariant(104857600.0) << QVariant(0.0) << "YES" << QVariant(1048576.0)
        << QVariant(52428800.0) << QStringList{"100M", "0.0M", "100.0", "1M", "50M", ""};
    QTest::newRow("maximum just below the unlimited mark")
        << QVariant(1048576.0) << QVariant(0.0) << "YES" << QVariant(1048576.0)
        << QVariant(34359721983.0) << QStringList{"1M", "0.0M", "100.0", "1M", "34359721983", "0.0"};
}

void tst_OracleInfoData::data_file_row_texts()
{
    QFETCH(QVariant, total);
    QFETCH(QVariant, avail);
    QFETCH(QString, autoext);
    QFETCH(QVariant, inc);
    QFETCH(QVariant, max);
    QFETCH(QStringList, expected);
    const TDataFileValues row{"USERS", "/u01/users01.dbf", total, avail, autoext, inc, max, "AVAILABLE"};
    const QStringList cells = DataFileRowTexts(row);
    QCOMPARE(cells.size(), int(dfcCount));
    QCOMPARE((QStringList{cells[dfcTotal], cells[dfcFree], cells[dfcUsed], cells[dfcIncrement],
                          cells[dfcMaxSize], cells[dfcMaxUsed]}),
             expected);
    QCOMPARE(cells[dfcTablespace], QStringLiteral("USERS"));
    QCOMPARE(cells[dfcFileName], QStringLiteral("/u01/users01.dbf"));
    QCOMPARE(cells[dfcAutoExtend], autoext);
    QCOMPARE(cells[dfcStatus], QStringLiteral("AVAILABLE"));
    QVERIFY(cells[dfcUsedGraph].isEmpty() && cells[dfcMaxUsedGraph].isEmpty());
}

void tst_OracleInfoData::sga_rows_group_into_pools_with_shares()
{
    // Rows come ordered by pool; a pool returns only when it changes.
    const QList<TSgaPool> pools = GroupSgaPools({{"java pool", "free memory", "3145728"},
                                                 {"java pool", "joxs heap", "1048576"},
                                                 {"large pool", "free memory", "0"},
                                                 {"other pools", "buffer_cache", "2500000000"}});
    QCOMPARE(pools.size(), 3);
    QCOMPARE(pools[0].Name, QStringLiteral("java pool"));
    QCOMPARE(pools[0].Bytes, 4194304);
    QCOMPARE(pools[0].Parts.size(), 2);
    QCOMPARE(pools[1].Bytes, 0);
    QCOMPARE(pools[2].Bytes, Q_INT64_C(2500000000));

    QCOMPARE(SgaNodeTexts(pools[0].Name, pools[0].Bytes, 0, false),
             (QStringList{"java pool", "4,194,304", "4.00", ""}));
    QCOMPARE(SgaNodeTexts("free memory", 3145728, pools[0].Bytes, true),
             (QStringList{"free memory", "3,145,728", "3.00", "75.00"}));
    // A part of a pool whose sum is 0 shows its share as zero, not as a division by zero.
    QCOMPARE(SgaNodeTexts("free memory", 0, 0, true), (QStringList{"free memory", "0", "0.00", "0.00%"}));
    QCOMPARE(SgaNodeTexts("buffer_cache", Q_INT64_C(2500000000), Q_INT64_C(2500000000), true),
             (QStringList{"buffer_cache", "2,500,000,000", "2384.19", "100.00"}));
}

void tst_OracleInfoData::parameter_file_bytes_data()
{
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("without defaults")
        << false << bom + "# Größe des Caches\r\ndb_cache_size = 64M\r\n\r\n";
    QTest::newRow("with defaults")
        << true
        << bom + "# number of processes\r\nprocesses = 150\r\n\r\n# Größe des Caches\r\n"
                 "db_cache_size = 64M\r\n\r\n# db name\r\ndb_name = \r\n\r\n";
}

void tst_OracleInfoData::parameter_file_bytes()
{
    QFETCH(bool, defaults);
    QFETCH(QByteArray, expected);
    // The rows in the order the list shows them; "Default" compared in any letter case.
    const QList<TParameterFileRow> rows{{"processes", "150", "TRUE", "number of processes"},
                                        {"db_cache_size", "64M", "FALSE", "Größe des Caches"},
                                        {"db_name", "", "true", "db name"}};
    QCOMPARE(ParameterFileBytes(rows, defaults), expected);
}

void tst_OracleInfoData::parameter_file_is_written_whole_or_not_at_all()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("init.ora"));
    WriteParameterFile(name, QByteArray("\xEF\xBB\xBFx = 1\r\n"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFx = 1\r\n"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             WriteParameterFile(dir.filePath(QStringLiteral("no/such/init.ora")), "x"));
}

void tst_OracleInfoData::numeric_display_format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("groups of thousands") << 1234567.0 << "1,234,567";
    QTest::newRow("decimals without trailing zeros") << 1234.5 << "1,234.5";
    QTest::newRow("eight decimals at most") << 0.123456789 << "0.12345679";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -9876543.25 << "-9,876,543.25";
    QTest::newRow("below a thousand") << 999.0 << "999";
}

void tst_OracleInfoData::numeric_display_format()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumericDisplay(value, QString::fromLatin1(NumericDisplayFormat)), expected);
}

void tst_OracleInfoData::parts_follow_the_server_version_data()
{
    QTest::addColumn<QString>("version");
    // Shared pool page, SPFile page, compatibility, memory target, SGA info, SGA target
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("8.1.7") << "8.1.7.0.0" << QList<bool>{false, false, true, false, false, false};
    QTest::newRow("9.0") << "9.0.0.0.0" << QList<bool>{false, false, true, false, false, false};
    QTest::newRow("9.2") << "9.2.0.1.0" << QList<bool>{true, true, true, false, false, false};
    QTest::newRow("10.1") << "10.1.0.2.0" << QList<bool>{true, true, false, false, true, true};
    QTest::newRow("10.2") << "10.2.0.4.0" << QList<bool>{true, true, false, false, true, true};
    QTest::newRow("11.1") << "11.1.0.6.0" << QList<bool>{true, true, false, true, true, true};
    QTest::newRow("19.3") << "19.3.0.0.0" << QList<bool>{true, true, false, true, true, true};
}

void tst_OracleInfoData::parts_follow_the_server_version()
{
    QFETCH(QString, version);
    QFETCH(QList<bool>, shown);
    const TOracleVersion v = ParseOracleVersion(version);
    const QList<TOracleInfoPart> parts{oipSharedPoolPage, oipSPFilePage,  oipCompatibility,
                                       oipMemoryTargetAdvice, oipSgaInfo, oipSgaTargetAdvice};
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(OracleInfoPartAvailable(parts[i], v), shown[i]);
    }
    QCOMPARE(OracleInfoPartNote(oipMemoryTargetAdvice), QStringLiteral("Needs Oracle 11.1 or later."));
    QCOMPARE(OracleInfoPartNote(oipSgaTargetAdvice), QStringLiteral("Needs Oracle 10.1 or later."));
}

void tst_OracleInfoData::dictionary_file_uses_the_server_separator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unix folder") << "/u01/logmnr" << "Linux x86 64-bit" << "/u01/logmnr/dict.ora";
    QTest::newRow("unix folder with separator")
        << "/u01/logmnr/" << "Solaris[tm] OE (64-bit)" << "/u01/logmnr/dict.ora";
    QTest::newRow("backslash is a name character on unix")
        << "/u01/logmnr\\" << "Linux x86 64-bit" << "/u01/logmnr\\/dict.ora";
    QTest::newRow("windows folder")
        << "C:\\oracle\\logmnr" << "Microsoft Windows x86 64-bit" << "C:\\oracle\\logmnr\\dict.ora";
    QTest::newRow("windows folder with separator")
        << "C:\\oracle\\logmnr\\" << "Microsoft Windows IA (32-bit)" << "C:\\oracle\\logmnr\\dict.ora";
    QTest::newRow("windows folder ending in a slash")
        << "C:/oracle/logmnr/" << "Microsoft Windows x86 64-bit" << "C:/oracle/logmnr/dict.ora";
}

void tst_OracleInfoData::dictionary_file_uses_the_server_separator()
{
    QFETCH(QString, folder);
    QFETCH(QString, platform);
    QFETCH(QString, expected);
    QCOMPARE(LogMinerDictionaryFile(folder, QStringLiteral("dict.ora"), platform), expected);
}

void tst_OracleInfoData::missing_dictionary_inputs_are_refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file name") << "" << "/u01" << "Specify a name for the dictionary file first!";
    QTest::newRow("no folder") << "dict.ora" << "" << "Specify the path name for the dictionary file first!";
    QTest::newRow("neither") << "" << "" << "Specify a name for the dictionary file first!";
    QTest::newRow("both") << "dict.ora" << "/u01" << "";
}

void tst_OracleInfoData::missing_dictionary_inputs_are_refused()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QString raised;
    try {
        LogMinerCheckDictionaryInputs(file, folder);
    } catch (const std::exception &e) {
        raised = QString::fromUtf8(e.what());
    }
    QCOMPARE(raised, message);
}

void tst_OracleInfoData::utl_file_dir_splits_into_folders_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("unset") << "" << QStringList{};
    QTest::newRow("commas and blanks") << "/u01/a, /u01/b /u01/c,,/u01/d"
                                       << QStringList{"/u01/a", "/u01/b", "/u01/c", "/u01/d"};
    QTest::newRow("quotes group blanks and commas")
        << "\"C:\\Program Files\\x\",\"/a,b\" /e" << QStringList{"C:\\Program Files\\x", "/a,b", "/e"};
}

void tst_OracleInfoData::utl_file_dir_splits_into_folders()
{
    QFETCH(QString, value);
    QFETCH(QStringList, folders);
    QCOMPARE(LogMinerSplitFolders(value), folders);
}

void tst_OracleInfoData::option_bits_and_scn_texts()
{
    QCOMPARE(LogMinerOptions(false, false), 0);
    QCOMPARE(LogMinerOptions(true, false), 16);
    QCOMPARE(LogMinerOptions(false, true), 32);
    QCOMPARE(LogMinerOptions(true, true), 48);
    QCOMPARE(LogMinerScn(QStringLiteral(" 12345 ")), 12345.0);
    QVERIFY_THROWS_EXCEPTION(EConvertError, LogMinerScn(QStringLiteral("12a")));
    QVERIFY_THROWS_EXCEPTION(EConvertError, LogMinerScn(QString()));
    QCOMPARE(LogMinerMoment(QDate(1988, 1, 1), QTime(13, 30, 5)),
             QDateTime(QDate(1988, 1, 1), QTime(13, 30, 5)));
}

BRENVO_TEST(tst_OracleInfoData)
#include "tst_OracleInfoData.moc"
