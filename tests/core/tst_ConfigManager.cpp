#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Gives every stored property of an item tree a value other than its default.
void ConfigTestChangeAll(TConfigItem *Item, int &Counter)
{
    for (const TConfigProperty &p : Item->Properties()) {
        ++Counter;
        switch (p.Type) {
        case cptObject:
            if (p.Item != nullptr) {
                ConfigTestChangeAll(p.Item, Counter);
            } else if (p.StringList != nullptr) {
                p.StringList->Add(QStringLiteral("entry %1").arg(Counter));
            } else if (p.Collection != nullptr) {
                ConfigTestChangeAll(p.Collection->AddConfigItem(), Counter);
            }
            break;
        case cptEnumeration:
            p.Set((p.Get().toInt() + 1) % int(p.EnumNames->size()));
            break;
        case cptDouble:
            p.Set(p.Get().toDouble() + 0.5);
            break;
        case cptDateTime:
            p.Set(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
            break;
        case cptString:
        case cptEncryptedString:
        case cptEncodedString:
            p.Set(p.Get().toString() + QStringLiteral("x%1").arg(Counter));
            break;
        case cptInt64:
            p.Set(QVariant::fromValue(p.Get().toLongLong() + (qint64(1) << 40)));
            break;
        case cptCardinal:
            p.Set(QVariant::fromValue(p.Get().toUInt() + 7u));
            break;
        default:
            p.Set(QVariant::fromValue(qint32(p.Get().toInt() + Counter)));
            break;
        }
    }
}

// Compares every stored property of two item trees; returns the first difference.
QString ConfigTestDifference(const TConfigItem *A, const TConfigItem *B)
{
    const auto &pa = A->Properties();
    const auto &pb = B->Properties();
    for (size_t i = 0; i < pa.size(); ++i) {
        const QString where = A->Path() + u'.' + pa[i].Name;
        if (!pa[i].Stored) {
            continue;
        }
        if (pa[i].Item != nullptr) {
            const QString d = ConfigTestDifference(pa[i].Item, pb[i].Item);
            if (!d.isEmpty()) {
                return d;
            }
        } else if (pa[i].StringList != nullptr) {
            if (*pa[i].StringList != *pb[i].StringList) {
                return where;
            }
        } else if (pa[i].Collection != nullptr) {
            if (pa[i].Collection->ConfigItemCount() != pb[i].Collection->ConfigItemCount()) {
                return where;
            }
            for (int j = 0; j < pa[i].Collection->ConfigItemCount(); ++j) {
                const QString d = ConfigTestDifference(pa[i].Collection->ConfigItems(j),
                                                       pb[i].Collection->ConfigItems(j));
                if (!d.isEmpty()) {
                    return d;
                }
            }
        } else if (pa[i].Get() != pb[i].Get()) {
            return where + QStringLiteral(": ") + pa[i].Get().toString() + QStringLiteral(" / ") +
                   pb[i].Get().toString();
        }
    }
    return QString();
}

} // namespace

class tst_ConfigManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FDir->path());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
    }

    void cleanup()
    {
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        FDir.reset();
    }

    void a_fresh_profile_holds_the_defaults()
    {
        TConfigManager mgr;
        QCOMPARE(mgr.Items().size(), size_t(11));
        QCOMPARE(mgr.General()->UpdateSource, dusBeta);
        QCOMPARE(mgr.General()->ConnectionStartType, cstLoginHistory);
        QCOMPARE(mgr.General()->CreateNewWindows, cnwOnePerConnection);
        QCOMPARE(static_cast<QStringList &>(*mgr.General()->DefaultWindows),
                 QStringList{QStringLiteral("TModuleSQLEditor=True")});
        QVERIFY(mgr.General()->OpenProjectPath.endsWith(u'/'));
        QCOMPARE(mgr.Oracle()->QueryProgressDelay, 5u);
        QCOMPARE(mgr.Oracle()->WarnPasswordExpirationDays, 14.0);
        QCOMPARE(mgr.Oracle()->PlanTableName, QStringLiteral("BRENVO_PLAN_TABLE"));
        QCOMPARE(mgr.Oracle()->Tools->NLSLanguage, QStringLiteral(".AL32UTF8"));
        QCOMPARE(mgr.StandardEditor()->TabStyle, tseRounded);
        QCOMPARE(mgr.Interfac()->TabStyle, tseDefault);
        QCOMPARE(mgr.Interfac()->MainTreeWidth, 169);
        QCOMPARE(mgr.Interfac()->EditorGutterColor, TColor(0x00DDB399));
        QCOMPARE(mgr.StandardEditor()->FindHistory->MaxCount(), 25);
        QCOMPARE(mgr.StandardEditor()->SQLEditor->DBMSOutputBufferSize, 20000);
        QCOMPARE(mgr.StandardEditor()->PLSQLEditor->HorizontalSplitterPosition, -1);
        QCOMPARE(mgr.StandardEditor()->Formatter->FormatSQLCharcaseException, ccInitCap);
        QCOMPARE(mgr.SchemaBrowser()->Grid->DefaultFontName, QStringLiteral("Segoe UI"));
        QCOMPARE(mgr.Exporter()->CSVStringQuotation, QStringLiteral("\""));
        QCOMPARE(mgr.Exporter()->Name(), QStringLiteral("Export"));
        QCOMPARE(mgr.Interfac()->Name(), QStringLiteral("Interface"));
        QCOMPARE(mgr.StandardEditor()->SQLEditor->Path(),
                 QStringLiteral("StandardEditor\\SQLEditor"));
    }

    void every_setting_round_trips()
    {
        int counter = 0;
        TConfigManager written;
        for (const auto &item : written.Items()) {
            ConfigTestChangeAll(item.get(), counter);
        }
        QVERIFY(counter > 300);
        written.WriteConfiguration();
        TConfigManager read;
        for (size_t i = 0; i < read.Items().size(); ++i) {
            const QString difference =
                ConfigTestDifference(written.Items()[i].get(), read.Items()[i].get());
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        QVERIFY(read.General()->UpdateSource != dusBeta);
        QCOMPARE(read.Oracle()->ConnectionHistory->ConfigItemCount(), 1);
    }

    void the_legacy_settings_move_once()
    {
        {
            TTypedSettings legacy(QStringLiteral("Norvat"), QStringLiteral("Brenvo"));
            legacy.WriteString(QStringLiteral("General"), QStringLiteral("UpdateSource"),
                               QStringLiteral("dusStable"));
            legacy.Sync();
        }
        const QString legacyFile = FDir->path() + QStringLiteral("/Norvat/Brenvo.settings");
        QVERIFY(QFile::exists(legacyFile));
        {
            TConfigManager mgr;
            QCOMPARE(mgr.General()->UpdateSource, dusStable);
        }
        QVERIFY(!QFile::exists(legacyFile));
        TConfigManager mgr;
        QCOMPARE(mgr.General()->UpdateSource, dusStable);
    }

    void with_both_keys_the_new_one_is_used_and_the_old_one_stays()
    {
        {
            TTypedSettings legacy(QStringLiteral("Norvat"), QStringLiteral("Brenvo"));
            legacy.WriteString(QStringLiteral("General"), QStringLiteral("UpdateSource"),
                               QStringLiteral("dusStable"));
            TTypedSettings current(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            current.WriteString(QStringLiteral("General"), QStringLiteral("UpdateSource"),
                                QStringLiteral("dusNone"));
        }
        TConfigManager mgr;
        QCOMPARE(mgr.General()->UpdateSource, dusNone);
        QVERIFY(QFile::exists(FDir->path() + QStringLiteral("/Norvat/Brenvo.settings")));
    }

    void the_where_clause_never_reaches_the_store()
    {
        TConfigManager mgr;
        mgr.Exporter()->WhereClause = QStringLiteral("x = 1");
        mgr.WriteConfigItem(mgr.Exporter());
        QVERIFY(!mgr.Store().ValueExists(QStringLiteral("Export"), QStringLiteral("WhereClause")));
        QVERIFY(mgr.Store().ValueExists(QStringLiteral("Export"), QStringLiteral("ViewExport")));
    }

    void restoring_the_colour_scheme_keeps_the_other_settings()
    {
        TConfigManager mgr;
        TInterfaceConfig *i = mgr.Interfac();
        i->ColorScheme = 3;
        i->MainScreenColor = clRed;
        i->MainMenuVisible = false;
        i->MainTreeWidth = 300;
        i->TabStyle = tsePyramid;
        i->RestoreDefaultValues();
        QCOMPARE(i->ColorScheme, 0);
        QCOMPARE(i->MainScreenColor, TColor(0x00555555));
        QCOMPARE(i->MainMenuVisible, true);
        QCOMPARE(i->MainTreeWidth, 300);
        QCOMPARE(i->TabStyle, tsePyramid);
    }

    void the_stored_project_list_size_limits_the_list()
    {
        {
            TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            s.WriteDWord(QStringLiteral("General"), QStringLiteral("LRUProjectSize"), 3);
        }
        TConfigManager mgr;
        for (int i = 0; i < 5; ++i) {
            mgr.General()->LRUProjectFiles->Add(QStringLiteral("p%1.bpx").arg(i));
        }
        mgr.WriteConfigItem(mgr.General());
        QCOMPARE(mgr.Store().ValueNames(QStringLiteral("General\\LRUProjectFiles")).size(), 3);
    }

    void history_entries_differing_in_case_are_similar()
    {
        TConfigManager mgr;
        TConnectionHistoryCollection *h = mgr.Oracle()->ConnectionHistory.get();
        auto *a = h->AddConfigItem();
        a->UserName = QStringLiteral("Scott");
        a->Database = QStringLiteral("orcl");
        auto *b = h->AddConfigItem();
        b->UserName = QStringLiteral("SCOTT");
        b->Database = QStringLiteral("ORCL");
        QVERIFY(a->When.isValid());
        QCOMPARE(h->ContainsSimilar(b), a);
        h->RemoveDuplicates(b);
        QCOMPARE(h->ConfigItemCount(), 1);
        QCOMPARE(h->ConfigItems(0), b);
    }

    void the_management_password_is_stored_encrypted()
    {
        {
            TConfigManager mgr;
            mgr.Oracle()->Connection->ManagementPassword = QStringLiteral("Wächter");
            mgr.WriteConfigItem(mgr.Oracle());
            const QString stored = mgr.Store()
                                       .ReadString(QStringLiteral("Oracle\\Connection"),
                                                   QStringLiteral("ManagementPassword"))
                                       .value();
            QVERIFY(IsEncryptedPasswordText(stored));
            QVERIFY(!stored.contains(QStringLiteral("Wächter")));
        }
        TConfigManager mgr;
        // Not narrowed to a single-byte code page any more.
        QCOMPARE(mgr.Oracle()->Connection->ManagementPassword, QStringLiteral("Wächter"));
    }
};

BRENVO_TEST(tst_ConfigManager)
#include "tst_ConfigManager.moc"
