#include "TestRegistry.h"

#include "dac/OraHomes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString DacHomeFixture(const QString &name)
{
    return QDir::cleanPath(TestDataPath(QStringLiteral("/homes/")) + name);
}

QStringList DacHomeNames(const TOraHomes &homes)
{
    QStringList names;
    for (const TOraHome &home : homes.Homes()) {
        names.append(home.Name);
    }
    return names;
}
} // namespace

class tst_OraHomes : public QObject {
    Q_OBJECT
private slots:
    void embedded_home_is_always_listed()
    {
        TOraHomes homes;
        homes.Discover(TOraHomeSources{QString(), "/no/such/oratab", QString()});
        QCOMPARE(DacHomeNames(homes), QStringList{"Embedded"});
        QCOMPARE(homes.DefaultHome()->Kind, hkEmbedded);
        QVERIFY(!homes.DefaultClientHome());
        QVERIFY(homes.FindHome("embedded"));
    }

    void homes_come_from_oracle_home_oratab_and_instant_client_folder()
    {
        QTemporaryDir dir;
        QFile oratab(dir.filePath("oratab"));
        QVERIFY(oratab.open(QIODevice::WriteOnly | QIODevice::Text));
        oratab.write(QStringLiteral("# comment line\n\n"
                                    "ORCL:%1:N   # trailing comment\n"
                                    "TEST:%2:Y\n"
                                    "DUP:%1/:N\n"
                                    "GONE:/no/such/home:N\n"
                                    "malformed line\n")
                         .arg(DacHomeFixture("nolib"), DacHomeFixture("fakelib"))
                         .toUtf8());
        oratab.close();
        TOraHomes homes;
        homes.Discover(TOraHomeSources{DacHomeFixture("fakelib"), oratab.fileName(),
                                       DacHomeFixture("instant")});
        // ORACLE_HOME first; the same folder from oratab is not listed twice; missing folders
        // are left out; the engine comes last.
        QCOMPARE(DacHomeNames(homes), (QStringList{"fakelib", "nolib", "InstantClient", "Embedded"}));
        QCOMPARE(homes.DefaultHome()->Name, QString("fakelib"));
        QCOMPARE(homes.FindHome("InstantClient")->Kind, hkInstantClient);
        QCOMPARE(homes.FindHome("nolib")->NetworkAdminFolder(),
                 DacHomeFixture("nolib") + "/network/admin");
        QCOMPARE(homes.FindHome("fakelib")->LibraryFolders().first(),
                 DacHomeFixture("fakelib") + "/lib");
    }

    void a_folder_holding_the_library_is_an_instant_client()
    {
        TOraHomes homes;
        homes.Discover(TOraHomeSources{DacHomeFixture("instant"), QString(), QString()});
        QCOMPARE(homes.Items(0).Kind, hkInstantClient);
        QCOMPARE(homes.Items(0).LibraryFolders().first(), DacHomeFixture("instant"));
    }

    void added_homes_stay_before_the_engine_and_replace_by_name()
    {
        TOraHomes homes;
        homes.AddHome("InstantClient", "  " + DacHomeFixture("instant") + "  ", hkInstantClient);
        homes.AddHome("InstantClient", DacHomeFixture("nolib"), hkInstantClient);
        QCOMPARE(DacHomeNames(homes), (QStringList{"InstantClient", "Embedded"}));
        QCOMPARE(homes.Items(0).Path, DacHomeFixture("nolib"));
        QCOMPARE(homes.DefaultHome()->Name, QString("InstantClient"));
    }
};

BRENVO_TEST(tst_OraHomes)
#include "tst_OraHomes.moc"
