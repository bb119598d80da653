#include "TestRegistry.h"

#include "core/ConfigStore.h"
#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <Qsci/qscilexersql.h>

#include <stdexcept>

namespace
{

enum TTestFruit { tfApple, tfPear, tfPlum };

} // namespace

template <> const QStringList &EnumNames<TTestFruit>()
{
    static const QStringList names{QStringLiteral("tfApple"), QStringLiteral("tfPear"),
                                   QStringLiteral("tfPlum")};
    return names;
}

namespace
{

const QStringList TestFruitSetNames{QStringLiteral("tfApple"), QStringLiteral("tfPear"),
                                    QStringLiteral("tfPlum")};

class TTestNestedConfig : public TConfigItem
{
public:
    TTestNestedConfig(TConfigItem *AParent, const QString &AName) : TConfigItem(AParent, AName)
    {
        Prop(QStringLiteral("Depth"), &Depth);
    }
    qint32 Depth = 1;
};

class TTestEntryConfig : public TCollectedConfigItem
{
public:
    TTestEntryConfig(TConfigItem *AParent, const QString &AName)
        : TCollectedConfigItem(AParent, AName)
    {
        Prop(QStringLiteral("Name"), &Name);
    }
    QString Name;
};

// One property of every kind the store knows.
class TTestConfig : public TConfigItem
{
public:
    TTestConfig(TCustomConfigManager *AMgr, const QString &AName) : TConfigItem(AMgr, AName)
    {
        Prop(QStringLiteral("Int"), &Int);
        Prop(QStringLiteral("Card"), &Card);
        Prop(QStringLiteral("Big"), &Big);
        Prop(QStringLiteral("Flag"), &Flag);
        EnumProp(QStringLiteral("Fruit"), &Fruit);
        SetProp(QStringLiteral("Fruits"), &Fruits, TestFruitSetNames);
        Prop(QStringLiteral("Real"), &Real);
        Prop(QStringLiteral("When"), &When);
        Prop(QStringLiteral("Str"), &Str);
        ColorProp(QStringLiteral("Color"), &Color);
        EncryptedProp(QStringLiteral("Secret"), &Secret);
        EncodedProp(QStringLiteral("Encoded"), &Encoded);
        Nested = Make<TTestNestedConfig>(this, QStringLiteral("Nested"));
        ObjectProp(QStringLiteral("Nested"), Nested.get());
        List = std::make_unique<TConfigStringList>();
        ObjectProp(QStringLiteral("List"), List.get());
        Entries = std::make_unique<TConfigCollectionOf<TTestEntryConfig>>(this);
        ObjectProp(QStringLiteral("Entries"), Entries.get());
        Prop(QStringLiteral("Memory"), &Memory);
        NotStored();
    }

    qint32 Int = 7;
    quint32 Card = 8;
    qint64 Big = 9;
    bool Flag = true;
    TTestFruit Fruit = tfPear;
    quint32 Fruits = 0;
    double Real = 1.5;
    QDateTime When;
    QString Str = QStringLiteral("default");
    TColor Color = clYellow;
    QString Secret;
    QString Encoded;
    std::unique_ptr<TTestNestedConfig> Nested;
    std::unique_ptr<TConfigStringList> List;
    std::unique_ptr<TConfigCollectionOf<TTestEntryConfig>> Entries;
    QString Memory;
};

class TTestConfigManager : public TCustomConfigManager
{
public:
    TTestConfigManager() : TCustomConfigManager(QStringLiteral("Torv"), QStringLiteral("Brenvo"))
    {
        Initialize();
    }
    TTestConfig *Test = nullptr;

protected:
    void CreateItems() override { Test = AddItem<TTestConfig>(QStringLiteral("Test")); }
};

} // namespace

class TTestForm : public QWidget
{
    Q_OBJECT
};

class tst_ConfigStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

    static void SetNonDefaults(TTestConfig *C)
    {
        C->Int = -42;
        C->Card = 0xFFFFFFF0u;
        C->Big = (qint64(1) << 32) + 5;
        C->Flag = false;
        C->Fruit = tfPlum;
        C->Fruits = 0b101;
        C->Real = -2.25;
        C->When = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15));
        C->Str = QStringLiteral("Grüße, \"quoted\" \\ / =");
        C->Color = 0x00123456;
        C->Secret = QStringLiteral("tiger€");
        C->Encoded = QStringLiteral("lion");
        C->Nested->Depth = 3;
        *C->List = QStringList{QStringLiteral("one"), QStringLiteral("two")};
        C->Entries->AddConfigItem()->Name = QStringLiteral("first");
        C->Entries->AddConfigItem()->Name = QStringLiteral("second");
        C->Memory = QStringLiteral("not for disk");
    }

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
        TTypedSettings::SetWriteHook({});
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        FDir.reset();
    }

    void every_kind_round_trips()
    {
        {
            TTestConfigManager mgr;
            SetNonDefaults(mgr.Test);
            mgr.WriteConfigItem(mgr.Test);
        }
        TTestConfigManager mgr;
        TTestConfig *c = mgr.Test;
        QCOMPARE(c->Int, -42);
        QCOMPARE(c->Card, 0xFFFFFFF0u);
        QCOMPARE(c->Big, (qint64(1) << 32) + 5);
        QCOMPARE(c->Flag, false);
        QCOMPARE(c->Fruit, tfPlum);
        QCOMPARE(c->Fruits, 0b101u);
        QCOMPARE(c->Real, -2.25);
        QCOMPARE(c->When, QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
        QCOMPARE(c->Str, QStringLiteral("Grüße, \"quoted\" \\ / ="));
        QCOMPARE(c->Color, TColor(0x00123456));
        QCOMPARE(c->Secret, QStringLiteral("tiger€"));
        QCOMPARE(c->Encoded, QStringLiteral("lion"));
        QCOMPARE(c->Nested->Depth, 3);
        QCOMPARE(*c->List, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(c->Entries->ConfigItemCount(), 2);
        QCOMPARE(c->Entries->ConfigItems(1)->Name, QStringLiteral("second"));
        QVERIFY(c->Memory.isEmpty());

        // The stored forms: names for enumerations, sets and colours, passwords encrypted.
        TTypedSettings &s = mgr.Store();
        QCOMPARE(s.ReadString(QStringLiteral("Test"), QStringLiteral("Fruit")).value(),
                 QStringLiteral("tfPlum"));
        QCOMPARE(s.ReadString(QStringLiteral("Test"), QStringLiteral("Fruits")).value(),
                 QStringLiteral("tfApple,tfPlum"));
        QCOMPARE(s.ReadString(QStringLiteral("Test"), QStringLiteral("Color")).value(),
                 QStringLiteral("$00123456"));
        QCOMPARE(s.ReadQWord(QStringLiteral("Test"), QStringLiteral("Big")).value(),
                 (qint64(1) << 32) + 5);
        QVERIFY(!s.ValueExists(QStringLiteral("Test"), QStringLiteral("Memory")));
        for (const char *name : {"Secret", "Encoded"}) {
            const QString stored =
                s.ReadString(QStringLiteral("Test"), QLatin1String(name)).value();
            QVERIFY(IsEncryptedPasswordText(stored));
        }
    }

    void a_stored_value_of_the_wrong_kind_keeps_the_default_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::newRow("integer as string") << "Int" << int(svkString) << "5";
        QTest::newRow("integer as 64-bit") << "Int" << int(svkQWord) << "5";
        QTest::newRow("cardinal as string") << "Card" << int(svkString) << "5";
        QTest::newRow("boolean as number") << "Flag" << int(svkDWord) << "0";
        QTest::newRow("boolean not a member") << "Flag" << int(svkString) << "Maybe";
        QTest::newRow("enumeration empty") << "Fruit" << int(svkString) << "";
        QTest::newRow("set with a stranger") << "Fruits" << int(svkString) << "tfApple,tfKiwi";
        QTest::newRow("double of four bytes") << "Real" << int(svkBinary) << "0000803f";
        QTest::newRow("string as number") << "Str" << int(svkDWord) << "5";
        QTest::newRow("colour as binary") << "Color" << int(svkBinary) << "ff";
        QTest::newRow("colour not a name") << "Color" << int(svkString) << "clPink";
        QTest::newRow("nested item as value") << "Nested" << int(svkDWord) << "5";
    }
    void a_stored_value_of_the_wrong_kind_keeps_the_default()
    {
        QFETCH(QString, Name);
        QFETCH(int, Kind);
        QFETCH(QString, Text);
        QVariant expected;
        {
            TTestConfigManager mgr;
            expected =
                mgr.Test->FindProperty(Name) ? mgr.Test->FindProperty(Name)->Default : QVariant();
            TTypedSettings &s = mgr.Store();
            const QString key = QStringLiteral("Test");
            switch (Kind) {
            case svkString:
                s.WriteString(key, Name, Text);
                break;
            case svkDWord:
                s.WriteDWord(key, Name, Text.toUInt());
                break;
            case svkQWord:
                s.WriteQWord(key, Name, Text.toLongLong());
                break;
            default:
                s.WriteBinary(key, Name, QByteArray::fromHex(Text.toLatin1()));
                break;
            }
            // A good value after the bad one is still read.
            s.WriteString(key, QStringLiteral("Memory"), QStringLiteral("x"));
            s.WriteDWord(
                key, QStringLiteral("Int") == Name ? QStringLiteral("Card") : QStringLiteral("Int"),
                99);
            s.Sync();
        }
        TTestConfigManager mgr;
        const TConfigProperty *p = mgr.Test->FindProperty(Name);
        if (Name == QLatin1String("Nested")) {
            QCOMPARE(mgr.Test->Nested->Depth, 1);
        } else {
            QCOMPARE(p->Get(), expected);
        }
        if (Name == QLatin1String("Int")) {
            QCOMPARE(mgr.Test->Card, 99u);
        } else {
            QCOMPARE(mgr.Test->Int, 99);
        }
    }

    void stored_texts_in_other_forms_are_read_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Kind");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QVariant>("Expected");
        QTest::newRow("enumeration in other case")
            << "Fruit" << int(svkString) << "TFPLUM" << QVariant(int(tfPlum));
        QTest::newRow("colour as number") << "Color" << int(svkDWord) << "255" << QVariant(clRed);
        QTest::newRow("colour by name") << "Color" << int(svkString) << "clred" << QVariant(clRed);
        QTest::newRow("colour as hex text")
            << "Color" << int(svkString) << "$000000FF" << QVariant(clRed);
        QTest::newRow("64-bit from an older 32-bit value")
            << "Big" << int(svkDWord) << "4294967295" << QVariant(qint64(-1));
        QTest::newRow("old Base64 password")
            << "Encoded" << int(svkString) << EncodeBase64Text(QStringLiteral("tiger"))
            << QVariant(QStringLiteral("tiger"));
        QTest::newRow("old scrambled password")
            << "Secret" << int(svkString) << QString::fromLatin1(ScrambleText("tiger"))
            << QVariant(QStringLiteral("tiger"));
    }
    void stored_texts_in_other_forms_are_read()
    {
        QFETCH(QString, Name);
        QFETCH(int, Kind);
        QFETCH(QString, Text);
        QFETCH(QVariant, Expected);
        {
            TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            if (Kind == svkString) {
                s.WriteString(QStringLiteral("Test"), Name, Text);
            } else {
                s.WriteDWord(QStringLiteral("Test"), Name, Text.toUInt());
            }
        }
        TTestConfigManager mgr;
        QCOMPARE(mgr.Test->FindProperty(Name)->Get().toString(), Expected.toString());
    }

    void a_password_of_another_key_reads_as_not_stored()
    {
        {
            TTestConfigManager mgr;
            mgr.Test->Secret = QStringLiteral("tiger");
            mgr.Test->Encoded = QStringLiteral("lion");
            mgr.WriteConfigItem(mgr.Test);
        }
        QTemporaryDir otherUser;
        TPasswordKeyStore::Instance().SetKeyFolder(otherUser.path());
        TTestConfigManager mgr;
        QCOMPARE(mgr.Test->Secret, QString());
        QCOMPARE(mgr.Test->Encoded, QString());
        QCOMPARE(mgr.Test->Int, 7);
    }

    void a_write_failing_half_way_keeps_the_old_values()
    {
        {
            TTestConfigManager mgr;
            SetNonDefaults(mgr.Test);
            mgr.WriteConfigItem(mgr.Test);
            // A value of a property that no longer exists.
            mgr.Store().WriteDWord(QStringLiteral("Test"), QStringLiteral("Obsolete"), 1);
            mgr.Store().Sync();
        }
        {
            TTestConfigManager mgr;
            mgr.Test->Int = 1000;
            mgr.Test->Str = QStringLiteral("new");
            mgr.Test->List->clear();
            TTypedSettings::SetWriteHook([](const QString &, const QString &Name) {
                if (Name == QLatin1String("Str")) {
                    throw std::runtime_error("disk full");
                }
            });
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, mgr.WriteConfigItem(mgr.Test));
            TTypedSettings::SetWriteHook({});
        }
        {
            TTestConfigManager mgr;
            QCOMPARE(mgr.Test->Int, 1000); // written before the failure
            QCOMPARE(mgr.Test->Str, QStringLiteral("Grüße, \"quoted\" \\ / ="));
            QCOMPARE(mgr.Test->List->size(), 2);
            QCOMPARE(mgr.Test->Entries->ConfigItemCount(), 2);
            QCOMPARE(mgr.Test->Secret, QStringLiteral("tiger€"));
            QVERIFY(mgr.Store().ValueExists(QStringLiteral("Test"), QStringLiteral("Obsolete")));
            // A write that succeeds removes what no longer exists.
            mgr.Test->List->clear();
            mgr.WriteConfigItem(mgr.Test);
            QVERIFY(!mgr.Store().ValueExists(QStringLiteral("Test"), QStringLiteral("Obsolete")));
        }
        TTestConfigManager mgr;
        QVERIFY(mgr.Test->List->isEmpty());
        QVERIFY(mgr.Test->List->RegKeyAvailable());
    }

    void a_nested_item_is_written_alone()
    {
        TTestConfigManager mgr;
        mgr.Test->Int = 5;
        mgr.Test->Nested->Depth = 9;
        mgr.WriteConfigItem(mgr.Test->Nested.get());
        TTestConfigManager again;
        QCOMPARE(again.Test->Nested->Depth, 9);
        QCOMPARE(again.Test->Int, 7);
    }

    void string_lists_data()
    {
        QTest::addColumn<QStringList>("Stored"); // "-" leaves the value out
        QTest::addColumn<QStringList>("Read");
        QTest::newRow("gap ends the list")
            << QStringList{"a", "b", "-", "d"} << QStringList{"a", "b"};
        QTest::newRow("empty value ends the list") << QStringList{"a", "", "c"} << QStringList{"a"};
    }
    void string_lists()
    {
        QFETCH(QStringList, Stored);
        QFETCH(QStringList, Read);
        {
            TTypedSettings s(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
            for (int i = 0; i < Stored.size(); ++i) {
                if (Stored.at(i) != QLatin1String("-")) {
                    s.WriteString(QStringLiteral("Test\\List"), QString::number(i), Stored.at(i));
                }
            }
        }
        TTestConfigManager mgr;
        QCOMPARE(static_cast<QStringList &>(*mgr.Test->List), Read);
    }

    void a_string_list_is_cut_to_its_maximum()
    {
        TTestConfigManager mgr;
        mgr.Test->List->SetMaxCount(25);
        for (int i = 0; i < 30; ++i) {
            mgr.Test->List->Add(QString::number(i));
        }
        mgr.WriteConfigItem(mgr.Test);
        QCOMPARE(mgr.Test->List->size(), 25);
        QCOMPARE(mgr.Store().ValueNames(QStringLiteral("Test\\List")).size(), 25);
        QCOMPARE(mgr.Test->List->last(), QStringLiteral("24"));
    }

    void a_sorted_list_ignores_duplicates()
    {
        TConfigStringList list;
        list.SetSorted(true);
        list.Add(QStringLiteral("b"));
        list.Add(QStringLiteral("a"));
        QCOMPARE(list.Add(QStringLiteral("B")), -1);
        QCOMPARE(static_cast<QStringList &>(list), (QStringList{"a", "b"}));
    }

    void colours_convert_to_and_from_text_data()
    {
        QTest::addColumn<int>("Color");
        QTest::addColumn<QString>("Text");
        QTest::newRow("named") << int(clRed) << "clRed";
        QTest::newRow("system") << int(clWindow) << "clWindow";
        QTest::newRow("none") << int(clNone) << "clNone";
        QTest::newRow("unnamed") << 0x00FFE1E1 << "$00FFE1E1";
    }
    void colours_convert_to_and_from_text()
    {
        QFETCH(int, Color);
        QFETCH(QString, Text);
        QCOMPARE(ColorToString(Color), Text);
        QCOMPARE(StringToColor(Text).value(), Color);
        QCOMPARE(TColorToQColor(clRed), QColor(255, 0, 0));
    }

    void form_position_round_trips_and_stays_on_screen()
    {
        TTestConfigManager mgr;
        {
            TTestForm form;
            form.move(40, 50);
            form.resize(300, 200);
            mgr.WriteFormPos(&form);
        }
        {
            TTestForm form;
            mgr.ReadFormPos(&form);
            QCOMPARE(form.pos(), QPoint(40, 50));
            QCOMPARE(form.size(), QSize(300, 200));
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        mgr.Store().WriteDWord(QStringLiteral("FormPos\\TTestForm"), QStringLiteral("Left"),
                               quint32(screen.width() + 500));
        mgr.Store().WriteDWord(QStringLiteral("FormPos\\TTestForm"), QStringLiteral("Top"),
                               quint32(-30));
        TTestForm form;
        mgr.ReadFormPos(&form);
        QCOMPARE(form.pos(), QPoint(screen.width() - 300, 0));
    }

    void writing_a_form_position_keeps_its_column_widths()
    {
        TTestConfigManager mgr;
        TTestForm form;
        auto *tree = new QTreeWidget(&form);
        tree->setObjectName(QStringLiteral("lvConnections"));
        tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
        tree->header()->resizeSection(0, 120);
        mgr.WriteColumnWidths(&form, tree);
        mgr.WriteFormPos(&form);
        tree->header()->resizeSection(0, 60);
        mgr.ReadColumnWidths(&form, tree);
        QCOMPARE(tree->header()->sectionSize(0), 120);
    }

    void column_widths_are_clamped()
    {
        TTestConfigManager mgr;
        TTestForm form;
        auto *tree = new QTreeWidget(&form);
        tree->setObjectName(QStringLiteral("lvConnections"));
        tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
        tree->header()->setMinimumSectionSize(1);
        const QString key = QStringLiteral("FormPos\\TTestForm\\lvConnections");
        mgr.Store().WriteDWord(key, QStringLiteral("0.Name"), 10);
        mgr.Store().WriteDWord(key, QStringLiteral("1.Value"), 5000);
        mgr.ReadColumnWidths(&form, tree);
        QCOMPARE(tree->header()->sectionSize(0), 25);
        QCOMPARE(tree->header()->sectionSize(1), 4000);
    }

    void list_view_sort_order_round_trips()
    {
        TTestConfigManager mgr;
        TTestForm form;
        form.setObjectName(QStringLiteral("frmTest"));
        auto *list = new QTreeWidget(&form);
        list->setObjectName(QStringLiteral("lvItems"));
        list->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        list->setProperty("Tag", 11);
        mgr.WriteListViewSortOrder(list);
        QCOMPARE(mgr.Store()
                     .ReadDWord(QStringLiteral("ListViews\\frmTest\\lvItems"),
                                QStringLiteral("SortOrder"))
                     .value(),
                 11u);
        list->setProperty("Tag", 0);
        mgr.ReadListViewSortOrder(list);
        QCOMPARE(list->property("Tag").toInt(), 11);
        QVERIFY(list->isSortingEnabled());
        QCOMPARE(list->header()->sortIndicatorSection(), 1);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        list->setProperty("Tag", 0);
        mgr.WriteListViewSortOrder(list);
        QVERIFY(!mgr.Store().KeyExists(QStringLiteral("ListViews\\frmTest\\lvItems")));
    }

    void highlighter_defaults_then_stored_colours()
    {
        TTestConfigManager mgr;
        QsciLexerSQL lexer;
        mgr.ReadHighlighterSettings(&lexer);
        QCOMPARE(lexer.color(QsciLexerSQL::Comment), QColor(0, 0, 128));
        QVERIFY(lexer.font(QsciLexerSQL::Comment).italic());
        QVERIFY(lexer.font(QsciLexerSQL::Keyword).bold());
        QVERIFY(!lexer.font(QsciLexerSQL::Identifier).bold());

        lexer.setColor(QColor(1, 2, 3), QsciLexerSQL::Keyword);
        QFont font = lexer.font(QsciLexerSQL::Keyword);
        font.setBold(false);
        font.setUnderline(true);
        lexer.setFont(font, QsciLexerSQL::Keyword);
        mgr.WriteHighlighterSettings(&lexer);

        QsciLexerSQL again;
        mgr.ReadHighlighterSettings(&again);
        QCOMPARE(again.color(QsciLexerSQL::Keyword), QColor(1, 2, 3));
        QVERIFY(!again.font(QsciLexerSQL::Keyword).bold());
        QVERIFY(again.font(QsciLexerSQL::Keyword).underline());
        QCOMPARE(again.color(QsciLexerSQL::Comment), QColor(0, 0, 128));
    }

    void styler_colours_round_trip()
    {
        TTestConfigManager mgr;
        QList<TStylerStyleSettings> styles{{QStringLiteral("Keywords"), clYellow, clNavy, 1 | 4},
                                           {QStringLiteral("Higlight"), clWhite, clRed, 2},
                                           {QString(), clRed, clRed, 0}};
        mgr.WriteStylerSettings(QStringLiteral("TAdvOracleSQLMemoStyler"), styles);
        QVERIFY(mgr.Store().KeyExists(QStringLiteral("Styler\\TAdvOracleSQLMemoStyler\\Higlight")));
        QList<TStylerStyleSettings> read{{QStringLiteral("Keywords"), clNone, clBlack, 0},
                                         {QStringLiteral("Higlight"), clNone, clBlack, 0},
                                         {QStringLiteral("Number"), clAqua, clBlue, 8}};
        mgr.ReadStylerSettings(QStringLiteral("TAdvOracleSQLMemoStyler"), read);
        QCOMPARE(read[0].Background, clYellow);
        QCOMPARE(read[0].Foreground, clNavy);
        QCOMPARE(read[0].Style, 5);
        QCOMPARE(read[1].Foreground, clRed);
        QCOMPARE(read[2].Background, clAqua); // nothing stored: unchanged
    }
};

BRENVO_TEST(tst_ConfigStore)
#include "tst_ConfigStore.moc"
