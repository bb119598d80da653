/*
 * Exercises TdtmBrowserManager, a store of sort orders, filters, sequences and recompile lists
 * kept by connection descriptor, schema and object, together with its XML file. Most tests fill a
 * store through its methods or from XML text, flatten it to lines with DumpStore() and compare the
 * whole text, so that a leftover entry shows up as well as a missing one. Before each test init()
 * points the global OracleManager at TDescriptorManager, which turns connection ids into
 * descriptors, and deletes the settings file with its backups; cleanup() undoes this. A store
 * built with default arguments reads the settings file when it is made and may write it when it is
 * freed, so the tests write that file before the store exists and check it after the store's scope
 * has closed.
 */
#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "browser/BrowserManager.h"
#include "core/Seams.h"
#include "oracle/BrenvoDataset.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <map>

namespace
{

// Ids 1 and 2 are two accounts whose descriptors differ only in letter case, 3 a third one. Other
// ids are not open and give the empty descriptor.
class TDescriptorManager : public TOracleManagerSeam
{
public:
    QString ConnectionDescriptor(TConnID connID) const override
    {
        static const std::map<TConnID, QString> names{{1, QStringLiteral("DEMO@SANDBOX")},
                                                      {2, QStringLiteral("demo@SANDBOX")},
                                                      {3, QStringLiteral("SCOTT@ORCL")}};
        // find() leaves the shared const map as it is; id 99, for example, ends at names.end() and
        // gives the empty descriptor.
        const auto it = names.find(connID);
        return it == names.end() ? QString() : it->second;
    }
};

// Collects error texts in a list instead of opening a window. The list is static because the
// dialog manager is made by a factory and the test holds no pointer to it; it outlives the
// instances, so a test has to clear it first.
class TErrorDialogs : public TDialogManagerSeam
{
public:
    void ShowError(QWidget *, const QString &text) override { Errors << text; }
    static inline QStringList Errors;
};

// Writes an object as its name followed by the settings that differ from the default, in a fixed
// order. An object with nothing set gives its bare name, such as "EMP", which is how the tests see
// an entry that has not been pruned yet.
QString DumpObject(const TObjectName &Object)
{
    QString text = Object.ID();
    if (!Object.OrderBy().isEmpty()) {
        text += QStringLiteral(" order=") + Object.OrderBy();
    }
    if (Object.SelectDistinct()) {
        text += QStringLiteral(" distinct");
    }
    if (Object.AdvancedFilter()) {
        text += QStringLiteral(" advanced=[") + Object.FilterSQL().join(u'/') + u']';
    }
    // Lines are printed whether or not the filter is advanced, so an expected text with
    // "advanced=" and no "line=" shows that the lines are really gone. The four values go into one
    // arg() call, which replaces the markers in a single pass; a percent sign in the data, as in
    // 'Ab%', is not taken for a marker.
    for (const TFilterLine &line : Object.Filter()) {
        text += QStringLiteral(" line=%1:%2:%3:%4")
                    .arg(FilterOperatorText(line.LogicOperator()), line.FieldName(),
                         line.FilterOperator(), line.Data());
    }
    for (const TFieldName &field : Object.Fields()) {
        // The colon stays when the sequence is empty, so a column entry without a sequence name
        // reads "seq=X:".
        text += QStringLiteral(" seq=%1:%2").arg(field.ID(), field.Sequence());
    }
    return text;
}

// The whole store as lines: "descriptor|schema [recompile=...]" and
// "descriptor|schema|object settings", then the switched-off tabs.
QString DumpStore(const TdtmBrowserManager &Store)
{
    QStringList lines;
    for (const auto &connection : Store.Connections()) {
        for (const auto &schema : connection->Schemas()) {
            QString line = connection->ID() + u'|' + schema->ID();
            // Tests the list and not its text: a list holding one empty name still prints "
            // recompile=" with nothing after it.
            if (!schema->RecompileSchemas().isEmpty()) {
                line += QStringLiteral(" recompile=") + schema->RecompileSchemas().join(u',');
            }
            // A schema gets a line of its own even without objects, so a schema left behind by
            // pruning is visible. A connection without schemas adds no line.
            lines << line;
            for (const auto &object : schema->Tables()) {
                lines << connection->ID() + u'|' + schema->ID() + u'|' + DumpObject(*object);
            }
        }
    }
    if (!Store.InActiveTabs().isEmpty()) {
        lines << QStringLiteral("tabs=") + Store.InActiveTabs().join(u',');
    }
    // Without lines the result is the empty string, which the data rows write as "".
    return lines.join(u'\n');
}

// Builds the path from the manager's own FileName constant, so the tests and a default store work
// on the same file.
QString SettingsFile()
{
    return GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true);
}

// Deletes the settings file and the backups ".~0" to ".~9". A file that does not exist only makes
// QFile::remove() return false, which is ignored here. A leftover ".~0" would spoil the check that
// no backup was made.
void RemoveSettingsFiles()
{
    const QString file = SettingsFile();
    QFile::remove(file);
    for (int i = 0; i < 10; ++i) {
        QFile::remove(file + QStringLiteral(".~") + QString::number(i));
    }
}

// Replaces the whole content of the file. The data is flushed and the file closed when the local
// QFile goes out of scope, so a store may be opened right after the call. On a failed open QVERIFY
// records the failure and leaves only this helper, not the calling test.
void WriteFile(const QString &Path, const QByteArray &Text)
{
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
}

// Gives the raw bytes, without line end conversion, so files can be compared byte for byte. A file
// that cannot be opened reads as empty.
QByteArray ReadFile(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TStoreScript = std::function<void(TdtmBrowserManager &)>;

// At namespace scope the script lambdas can use it without a capture.
const QString HR = QStringLiteral("HR");

} // namespace

// Lets QVariant carry the std::function, which addColumn() and QFETCH need for the "script"
// column. It has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TStoreScript)

class tst_BrowserManager : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and, for data-driven tests,
    // around each row, so rows do not see each other's settings file.
    void init();
    void cleanup();
    void empty_store_answers_nothing_and_saves_the_bare_file();
    void operations_keep_and_prune_entries_data();
    void operations_keep_and_prune_entries();
    void filter_sql_joins_lines_or_gives_the_advanced_text_data();
    void filter_sql_joins_lines_or_gives_the_advanced_text();
    void getters_find_entries_by_name_and_descriptor();
    void file_round_trip_keeps_every_setting();
    void reading_rules_data();
    void reading_rules();
    void failed_load_leaves_the_file_until_a_change();
    void a_truncated_file_keeps_what_was_read();
    void filters_run_on_the_engine_with_mixed_case_columns();

private:
    // A member and not a local, because the global OracleManager points to it for the whole length
    // of a test.
    TDescriptorManager FManager;
    TOracleManagerSeam *FSavedManager = nullptr;
};

void tst_BrowserManager::init()
{
    // The old pointer has to be saved before it is overwritten, or cleanup() would have nothing to
    // put back.
    FSavedManager = OracleManager;
    OracleManager = &FManager;
    RemoveSettingsFiles();
}

void tst_BrowserManager::cleanup()
{
    // By now the stores local to the test function are gone, so a file written by their
    // destructors is deleted too.
    OracleManager = FSavedManager;
    RemoveSettingsFiles();
}

// Asks an empty store for each kind of setting, then checks the file it leaves behind. The inner
// scope matters: the file is written when the store is freed and cannot be read before that.
void tst_BrowserManager::empty_store_answers_nothing_and_saves_the_bare_file()
{
    {
        TdtmBrowserManager store;
        QVERIFY(store.LoadError().isEmpty());
        QCOMPARE(store.GetSortOrder(1, HR, "EMP"), QString());
        QVERIFY(!store.GetSelectDistinct(1, HR, "EMP"));
        QCOMPARE(store.GetFilterSQL(1, HR, "EMP"), QString());
        QCOMPARE(store.GetSequence(1, HR, "EMP", "ID"), QString());
        QVERIFY(!store.FindObject(1, HR, "EMP"));
        QVERIFY(!store.IsSelectedRecompileSchema(1, HR, "SCOTT"));
        QVERIFY(store.IsTabActive("Tables"));
        // The list starts with an entry to show that GetSequenceFields() leaves the caller's
        // content alone when it finds nothing.
        QStringList fields{"KEPT"};
        store.GetSequenceFields(1, HR, "EMP", fields);
        QCOMPARE(fields, QStringList{"KEPT"});
        // Remove and clear on missing entries change nothing.
        store.RemoveSortOrder(1, HR, "EMP");
        store.ClearFilterSettings(1, HR, "EMP");
        store.RemoveSequence(1, HR, "EMP", "ID");
        store.ClearRecompileSchemas(1, HR);
        QCOMPARE(DumpStore(store), QString());
    }
    QDomDocument doc;
    // The cast to bool works whether setContent() returns a plain bool or a result object with an
    // explicit conversion.
    QVERIFY(bool(doc.setContent(ReadFile(SettingsFile()))));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("schemabrowser"));
    QCOMPARE(root.attributes().count(), 1);
    // The value changes from run to run, so only its presence is checked.
    QVERIFY(!root.attribute("LastUpdated").isEmpty());
    // The inactivetabs element is written even when no tab is switched off, and it is then the
    // only child of the root.
    QCOMPARE(root.childNodes().count(), 1);
    QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("inactivetabs"));
    QVERIFY(!root.firstChildElement().hasChildNodes());
}

// Each row holds a script that changes an empty store and the complete dump expected afterwards.
// An expected "" means that object, schema and connection entries have all gone, not just the
// setting.
void tst_BrowserManager::operations_keep_and_prune_entries_data()
{
    QTest::addColumn<TStoreScript>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sort order creates the path")
        << TStoreScript([](TdtmBrowserManager &s) { s.SetSortOrder(1, HR, "EMP", "ENAME desc"); })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP order=ENAME desc";
    // The removal spells the names "hr" and "emp" to show that lookup ignores letter case here
    // too.
    QTest::newRow("removing the only setting removes the whole path")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSortOrder(1, HR, "EMP", "ENAME");
               s.RemoveSortOrder(1, "hr", "emp");
           })
        << "";
    // Setting distinct to false does not prune, and neither does the SetSortOrder() call after it,
    // so EMP remains as a bare name.
    QTest::newRow("a setting switched off stays until the next pass")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSelectDistinct(1, HR, "EMP", true);
               s.SetSelectDistinct(1, HR, "EMP", false);
               s.SetSortOrder(1, HR, "DEPT", "DNAME");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP\nDEMO@SANDBOX|HR|DEPT order=DNAME";
    // RemoveSortOrder() is called for DEPT only, yet the pass it starts goes over other objects as
    // well: the empty EMP goes too, and with it the schema.
    QTest::newRow("the pass removes it") << TStoreScript([](TdtmBrowserManager &s) {
        s.SetSelectDistinct(1, HR, "EMP", true);
        s.SetSelectDistinct(1, HR, "EMP", false);
        s.SetSortOrder(1, HR, "DEPT", "DNAME");
        s.RemoveSortOrder(1, HR, "DEPT");
    }) << "";
    // Clearing DEPT starts the same pass. EMP has neither order nor filter, but distinct alone
    // counts as a setting and keeps it.
    QTest::newRow("select distinct survives clearing another object's filter")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSelectDistinct(1, HR, "EMP", true);
               s.AddFilterSetting(1, HR, "DEPT", foAnd, "DEPTNO", "=", "10");
               s.ClearFilterSettings(1, HR, "DEPT");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP distinct";
    // Removing the order of T prunes T and the then empty schema APP. HR has no objects either,
    // but its recompile list counts as content.
    QTest::newRow("a schema with only its recompile list survives")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddRecompileSchemas(1, HR, "SCOTT");
               s.SetSortOrder(1, "APP", "T", "X");
               s.RemoveSortOrder(1, "APP", "T");
           })
        << "DEMO@SANDBOX|HR recompile=SCOTT";
    QTest::newRow("field and operator lower-cased, data kept")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddFilterSetting(1, HR, "EMP", foOr, "ID", "LIKE", "'Ab%'");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP line=or:id:like:'Ab%'";
    QTest::newRow("a quoted field name is kept whole") << TStoreScript([](TdtmBrowserManager &s) {
        s.AddFilterSetting(1, HR, "EMP", foAnd, "\"MyCol\"", "IS NOT", "null");
    }) << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP line=and:\"MyCol\":is not:null";
    QTest::newRow("an advanced filter replaces the lines")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddFilterSetting(1, HR, "EMP", foAnd, "ID", "=", "1");
               s.AddAdvancedFilter(1, HR, "EMP", {"a = 1", "or b = 2"});
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP advanced=[a = 1/or b = 2]";
    // The sort order keeps EMP alive, so the dump can show that the advanced text is gone while
    // other settings stay.
    QTest::newRow("clearing the filter leaves neither kind")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSortOrder(1, HR, "EMP", "ID");
               s.AddAdvancedFilter(1, HR, "EMP", {"a = 1"});
               s.ClearFilterSettings(1, HR, "EMP");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP order=ID";
    // The third call matches the first column despite "emp" and "id". It replaces EMP_SEQ by
    // EMP_SEQ2 but keeps the spelling "ID" and its place before CODE.
    QTest::newRow("sequences by column, letter case aside")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSequence(1, HR, "EMP", "ID", "EMP_SEQ");
               s.SetSequence(1, HR, "EMP", "CODE", "CODE_SEQ");
               s.SetSequence(1, HR, "emp", "id", "EMP_SEQ2");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP seq=ID:EMP_SEQ2 seq=CODE:CODE_SEQ";
    QTest::newRow("removing the last sequence prunes") << TStoreScript([](TdtmBrowserManager &s) {
        s.SetSequence(1, HR, "EMP", "ID", "EMP_SEQ");
        s.RemoveSequence(1, HR, "EMP", "Id");
    }) << "";
    // Id 3 has a list of its own under the same schema name. ClearRecompileSchemas() empties it
    // without pruning, so "SCOTT@ORCL|HR" stays as a bare line, while the list of id 1 is
    // untouched.
    QTest::newRow("recompile list keeps repeats; clearing keeps the schema")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddRecompileSchemas(1, HR, "SCOTT");
               s.AddRecompileSchemas(1, HR, "SCOTT");
               s.AddRecompileSchemas(1, "hr", "APP");
               s.AddRecompileSchemas(3, HR, "X");
               s.ClearRecompileSchemas(3, "Hr");
           })
        << "DEMO@SANDBOX|HR recompile=SCOTT,SCOTT,APP\nSCOTT@ORCL|HR";
    // The entry keeps the spelling it was created with, here "hr", although the later call says
    // "HR".
    QTest::newRow("schemas differing in case are one entry")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSortOrder(1, "hr", "EMP", "A");
               s.SetSelectDistinct(1, "HR", "emp", true);
           })
        << "DEMO@SANDBOX|hr\nDEMO@SANDBOX|hr|EMP order=A distinct";
    QTest::newRow("descriptors differing in case are two entries")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetSortOrder(1, HR, "EMP", "A");
               s.SetSortOrder(2, HR, "EMP", "B");
           })
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP order=A\ndemo@SANDBOX|HR\ndemo@SANDBOX|HR|EMP "
           "order=B";
    // Id 99 has no descriptor, so the settings are kept under an empty connection name and the
    // lines start with the bar.
    QTest::newRow("a connection that is not open is the empty descriptor")
        << TStoreScript([](TdtmBrowserManager &s) { s.SetSortOrder(99, HR, "EMP", "A"); })
        << "|HR\n|HR|EMP order=A";
    // "TABLES" matches the listed "Tables" and adds nothing; "views" switched on takes "Views" off
    // the list. Only "Tables" is left, in its first spelling.
    QTest::newRow("a tab switched off twice is listed once")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.SetTabActive("Tables", false);
               s.SetTabActive("TABLES", false);
               s.SetTabActive("Views", false);
               s.SetTabActive("views", true);
           })
        << "tabs=Tables";
}

// Relies on init() having removed the settings file, so the store starts empty and the dump shows
// only what the script did.
void tst_BrowserManager::operations_keep_and_prune_entries()
{
    QFETCH(TStoreScript, script);
    QFETCH(QString, expected);
    TdtmBrowserManager store;
    script(store);
    QCOMPARE(DumpStore(store), expected);
}

void tst_BrowserManager::filter_sql_joins_lines_or_gives_the_advanced_text_data()
{
    QTest::addColumn<TStoreScript>("script");
    QTest::addColumn<QString>("expected");
    // Nothing stands before the first line, so its "or" has nothing to join and is left out of the
    // SQL; the field name appears in lower case.
    QTest::newRow("the first line's logic operator is not used")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddFilterSetting(1, HR, "EMP", foOr, "ID", "=", "5");
           })
        << "(id = 5)";
    // Each condition gets its own parentheses and is preceded by its own operator, in the order
    // added. No further grouping is put in, so SQL precedence applies: "and" binds tighter than
    // the "or" before it.
    QTest::newRow("lines joined by their own operator") << TStoreScript([](TdtmBrowserManager &s) {
        s.AddFilterSetting(1, HR, "EMP", foAnd, "ID", "=", "5");
        s.AddFilterSetting(1, HR, "EMP", foOr, "NAME", "LIKE", "'A%'");
        s.AddFilterSetting(1, HR, "EMP", foAnd, "\"MyCol\"", ">", "0");
    }) << "(id = 5) or (name like 'A%') and (\"MyCol\" > 0)";
    QTest::newRow("advanced lines each end with a line break")
        << TStoreScript([](TdtmBrowserManager &s) {
               s.AddAdvancedFilter(1, HR, "EMP", {"id in (1, 2)", "and name is not null"});
           })
        << "id in (1, 2)\nand name is not null\n";
    // The filter is stored for id 2, "demo@SANDBOX", but the test asks for id 1, "DEMO@SANDBOX".
    // Descriptors compare with case, so nothing is found.
    QTest::newRow("another account sees nothing") << TStoreScript([](TdtmBrowserManager &s) {
        s.AddFilterSetting(2, HR, "EMP", foAnd, "ID", "=", "5");
    }) << "";
}

void tst_BrowserManager::filter_sql_joins_lines_or_gives_the_advanced_text()
{
    QFETCH(TStoreScript, script);
    QFETCH(QString, expected);
    TdtmBrowserManager store;
    script(store);
    // Queried with other letter case than the scripts use, so each row also covers the lookup by
    // name.
    QCOMPARE(store.GetFilterSQL(1, "hr", "Emp"), expected);
}

// Fills one store and reads it back with names in other letter case, which must match, and with
// another account's id, which must not.
void tst_BrowserManager::getters_find_entries_by_name_and_descriptor()
{
    TdtmBrowserManager store;
    store.SetSortOrder(1, HR, "EMP", "ENAME");
    store.SetSelectDistinct(1, HR, "EMP", true);
    store.SetSequence(1, HR, "EMP", "ID", "EMP_SEQ");
    store.SetSequence(1, HR, "EMP", "CODE", "CODE_SEQ");
    store.AddRecompileSchemas(1, HR, "Scott");
    QCOMPARE(store.GetSortOrder(1, "hr", "emp"), QStringLiteral("ENAME"));
    QCOMPARE(store.GetSortOrder(2, HR, "EMP"), QString());
    QVERIFY(store.GetSelectDistinct(1, "Hr", "Emp"));
    QCOMPARE(store.GetSequence(1, HR, "EMP", "id"), QStringLiteral("EMP_SEQ"));
    // "FIRST" is expected to stay in front: the column names are appended, in the order in which
    // the sequences were set.
    QStringList fields{"FIRST"};
    store.GetSequenceFields(1, "hr", "EMP", fields);
    QCOMPARE(fields, (QStringList{"FIRST", "ID", "CODE"}));
    // The list holds "Scott"; the comparison ignores case.
    QVERIFY(store.IsSelectedRecompileSchema(1, "hr", "SCOTT"));
    QVERIFY(!store.IsSelectedRecompileSchema(1, HR, "APP"));
    QVERIFY(!store.IsSelectedRecompileSchema(2, HR, "SCOTT"));
    TObjectName *object = store.FindObject(1, HR, "emp");
    QVERIFY(object);
    QVERIFY(object->SelectDistinct());
    QVERIFY(!object->AdvancedFilter());
    store.SetTabActive("Tables", false);
    QVERIFY(!store.IsTabActive("TABLES"));
    QVERIFY(store.IsTabActive("Views"));
    // Only ASCII letters compare without regard to case.
    store.SetSortOrder(1, QStringLiteral("ÄRGER"), "T", "A");
    // "Ä" and "ä" count as different letters, so this is another schema and gives nothing. The
    // next check differs from the stored name only in R and r and finds the entry.
    QCOMPARE(store.GetSortOrder(1, QStringLiteral("äRGER"), "T"), QString());
    QCOMPARE(store.GetSortOrder(1, QStringLiteral("ÄrGER"), "t"), QStringLiteral("A"));
}

// Saves a store with each kind of setting, checks the order of the XML elements and then compares
// the dump of a second store that has loaded the file. The names and values contain non-ASCII
// letters, quotes and XML special characters, which have to survive encoding and escaping.
void tst_BrowserManager::file_round_trip_keeps_every_setting()
{
    const QString file =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tst_browser_roundtrip.xml"));
    // Removes a file that an earlier run may have left. RemoveSettingsFiles() does not cover this
    // name, so the test deletes it itself, here and at the end.
    QFile::remove(file);
    QString before;
    {
        TdtmBrowserManager store(nullptr, false);
        store.SetSortOrder(1, HR, QStringLiteral("Straße"), QStringLiteral("\"Größe\" desc"));
        store.SetSelectDistinct(1, HR, QStringLiteral("Straße"), true);
        store.SetSequence(1, HR, QStringLiteral("Straße"), QStringLiteral("ID"),
                          QStringLiteral("SEQ_Ω"));
        store.AddFilterSetting(1, HR, "EMP", foAnd, "ID", ">", "10");
        store.AddFilterSetting(1, HR, "EMP", foOr, "NAME", "like", "'O''Neil & <Co>'");
        // The leading blanks of the second line and the empty third line must come back unchanged,
        // so the XML code may not trim or skip whitespace.
        store.AddAdvancedFilter(1, HR, "DEPT",
                                {"deptno in (10,", "  20)", "", "and loc = 'Zürich'"});
        store.AddRecompileSchemas(1, HR, "SCOTT");
        store.AddRecompileSchemas(1, HR, "SCOTT");
        store.SetSortOrder(3, QStringLiteral("ÖKO"), "T", "A");
        store.SetTabActive("Tables", false);
        store.SetTabActive(QStringLiteral("Ünits"), false);
        before = DumpStore(store);
        store.SaveToFile(file);
    }
    QDomDocument doc;
    QVERIFY(bool(doc.setContent(ReadFile(file))));
    const QDomElement root = doc.documentElement();
    // Fixes the element order of the file: connections before inactivetabs, objects before
    // recompile names, and within an object orderby, selectdistinct, fieldname.
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        order << e.tagName();
    }
    QCOMPARE(order, (QStringList{"connection", "connection", "inactivetabs"}));
    const QDomElement schema = root.firstChildElement().firstChildElement();
    order.clear();
    for (QDomElement e = schema.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        order << e.tagName();
    }
    // The three objects of HR are Straße, EMP and DEPT; SCOTT was added twice and is written
    // twice.
    QCOMPARE(order,
             (QStringList{"objectname", "objectname", "objectname", "recompile", "recompile"}));
    order.clear();
    for (QDomElement e = schema.firstChildElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        order << e.tagName();
    }
    QCOMPARE(order, (QStringList{"orderby", "selectdistinct", "fieldname"}));
    // Walks to the second object, EMP, and to the first line of its filter. The field was given as
    // "ID" and is already stored in lower case.
    const QDomElement line = schema.firstChildElement()
                                 .nextSiblingElement()
                                 .firstChildElement("filter")
                                 .firstChildElement("line");
    QCOMPARE(line.attribute("logic"), QStringLiteral("and"));
    QCOMPARE(line.attribute("field"), QStringLiteral("id"));

    TdtmBrowserManager read(nullptr, false);
    read.LoadFromFile(file);
    QCOMPARE(DumpStore(read), before);
    // The empty line shows as two line breaks in a row after "20)".
    QCOMPARE(read.GetFilterSQL(1, HR, "DEPT"),
             QStringLiteral("deptno in (10,\n  20)\n\nand loc = 'Zürich'\n"));
    QCOMPARE(read.GetFilterSQL(1, HR, "EMP"),
             QStringLiteral("(id > 10) or (name like 'O''Neil & <Co>')"));
    QFile::remove(file);
}

// Each row gives a file, the dump of what a store keeps from it and the exact LoadError() text,
// empty when the file is accepted.
void tst_BrowserManager::reading_rules_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");
    // Puts the body inside one connection and one schema, so rows about objects and filters need
    // to spell out only their own part.
    const auto wrap = [](const char *body) {
        return QStringLiteral("<schemabrowser LastUpdated=\"x\"><connection id=\"DEMO@SANDBOX\">"
                              "<schemaname id=\"HR\">%1</schemaname></connection></schemabrowser>")
            .arg(QString::fromUtf8(body));
    };
    // The presence of the attribute decides, not its value. The text is split at line breaks, and
    // the last break does not produce an empty third line.
    QTest::newRow("advanced=\"false\" is still advanced")
        << wrap("<objectname id=\"EMP\"><filter advanced=\"false\">a = 1\nor b = "
                "2\n</filter></objectname>")
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP advanced=[a = 1/or b = 2]"
        << "";
    // The unknown element between the lines is passed over without an error, unlike foreign
    // elements at the outer levels.
    QTest::newRow("logic OR reads as or, anything else as and")
        << wrap("<objectname id=\"EMP\"><filter><line logic=\"OR\" field=\"a\" operator=\"=\" "
                "data=\"1\"/>"
                "<other/><line logic=\"xor\" field=\"b\" operator=\"=\" "
                "data=\"2\"/></filter></objectname>")
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP line=or:a:=:1 line=and:b:=:2"
        << "";
    // Without a logic attribute the line reads as "and"; operator and data stay empty, hence
    // "and:a::". The empty recompile element still adds one name, the empty one.
    QTest::newRow("missing attributes read as empty text")
        << wrap("<objectname id=\"EMP\"><filter><line "
                "field=\"a\"/></filter></objectname><recompile/>")
        << "DEMO@SANDBOX|HR recompile=\nDEMO@SANDBOX|HR|EMP line=and:a::"
        << "";
    // A missing id and an empty id differ: the first object is skipped, while id="" makes an
    // object with an empty name, which dumps as "| distinct". The same holds for the fieldname
    // without an id.
    QTest::newRow("an element without its id makes no entry")
        << wrap("<objectname><orderby>X</orderby></objectname><objectname id=\"\"><selectdistinct/>"
                "</objectname><objectname id=\"EMP\"><fieldname><sequence>S</sequence></fieldname>"
                "<fieldname id=\"ID\"><sequence>S1</sequence></fieldname></objectname>")
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR| distinct\nDEMO@SANDBOX|HR|EMP seq=ID:S1"
        << "";
    // An empty sequence element is enough to make the entry for X; ID has none and is left out.
    QTest::newRow("a fieldname without a sequence makes no column entry")
        << wrap("<objectname id=\"EMP\"><fieldname id=\"ID\"/><fieldname "
                "id=\"X\"><sequence/></fieldname>"
                "</objectname>")
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP seq=X:"
        << "";
    QTest::newRow("the first orderby and filter count")
        << wrap("<objectname id=\"EMP\"><orderby>A</orderby><orderby>B</orderby><filter "
                "advanced=\"true\">x\n"
                "</filter><filter advanced=\"true\">y\n</filter></objectname>")
        << "DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP order=A advanced=[x]"
        << "";
    QTest::newRow("wrong root") << "<browser/>"
                                << ""
                                << "Invalid root node name, \"schemabrowser\" expected!";
    // Reading stops at the foreign element: connection A, already complete, is kept and B after it
    // is not read.
    QTest::newRow("foreign element below the root keeps the connections before it")
        << "<schemabrowser><connection id=\"A\"><schemaname id=\"S\"/></connection><tabs/>"
           "<connection id=\"B\"><schemaname id=\"S\"/></connection></schemabrowser>"
        << "A|S"
        << "Invalid node name, \"connection\" or \"inactivetabs\" expected!";
    QTest::newRow("foreign element in inactivetabs keeps the tabs before it")
        << "<schemabrowser><inactivetabs><inactivetab>Tables</inactivetab><tab>Views</tab>"
           "</inactivetabs></schemabrowser>"
        << "tabs=Tables"
        << "Invalid node name, \"inactivetab\" expected!";
    // Schema S of connection B is well formed, but a connection counts only when it has been read
    // to its end, so B leaves nothing.
    QTest::newRow("foreign element in a connection drops that connection")
        << "<schemabrowser><connection id=\"A\"><schemaname id=\"S\"/></connection>"
           "<connection id=\"B\"><schemaname id=\"S\"/><schema "
           "id=\"T\"/></connection></schemabrowser>"
        << "A|S"
        << "Invalid node name, \"schemaname\" expected!";
    // The error inside the schema drops the schema and its connection, including the object EMP
    // read before it.
    QTest::newRow("foreign element in a schema")
        << wrap("<objectname id=\"EMP\"/><table id=\"X\"/>") << ""
        << "Invalid node name, \"objectname\" expected!";
}

// The file has to be written before the store is made, because the constructor loads it.
void tst_BrowserManager::reading_rules()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    WriteFile(SettingsFile(), xml.toUtf8());
    TdtmBrowserManager store;
    QCOMPARE(store.LoadError(), error);
    QCOMPARE(DumpStore(store), expected);
}

// Runs the manager through its seam, as created by the registered factory, on a file that can be
// read only in part. The first instance is freed unchanged, the second after a change, to show
// that only a change replaces the file.
void tst_BrowserManager::failed_load_leaves_the_file_until_a_change()
{
    // The first connection is good and is kept; the second contains a foreign element and stops
    // the reading.
    const QByteArray broken =
        "<?xml version=\"1.0\"?>\n<schemabrowser><connection id=\"DEMO@SANDBOX\"><schemaname "
        "id=\"HR\">"
        "<objectname id=\"EMP\"><orderby>ENAME</orderby></objectname></schemaname></connection>"
        "<connection id=\"X\"><bad/></connection><inactivetabs/></schemabrowser>\n";
    const QString file = SettingsFile();
    WriteFile(file, broken);
    // The list is static and could still hold texts from earlier use.
    TErrorDialogs::Errors.clear();
    // The factory is set before FreeDialogManager() is called, so the dialog manager made for the
    // next error comes from it.
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TErrorDialogs>(); });
    FreeDialogManager();
    RegisterBrowserManager();
    {
        // Made and freed without a change: the file stays as it is, no backup is made.
        const std::unique_ptr<TBrowserManagerSeam> seam = TSeam<TBrowserManagerSeam>::Create();
        // BrowserManager() gives the very object that the seam pointer owns, so it may be used
        // only while that pointer lives.
        QCOMPARE(BrowserManager(), dynamic_cast<TdtmBrowserManager *>(seam.get()));
        QCOMPARE(BrowserManager()->GetSortOrder(1, HR, "EMP"), QStringLiteral("ENAME"));
        QCOMPARE(TErrorDialogs::Errors, QStringList{"Invalid node name, \"schemaname\" expected!"});
    }
    QCOMPARE(ReadFile(file), broken);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".~0")));
    {
        // A change writes the store and keeps the broken file as the newest backup.
        const std::unique_ptr<TBrowserManagerSeam> seam = TSeam<TBrowserManagerSeam>::Create();
        // The second instance has loaded the broken file again, so EMP is in the store when DEPT
        // is added, and both are written when the scope closes.
        BrowserManager()->SetSelectDistinct(1, HR, "DEPT", true);
    }
    TSeam<TBrowserManagerSeam>::SetFactory({});
    TSeam<TDialogManagerSeam>::SetFactory({});
    FreeDialogManager();
    // One error for each of the two instances, since each one read the broken file.
    QCOMPARE(TErrorDialogs::Errors.size(), 2);
    QCOMPARE(ReadFile(file + QStringLiteral(".~0")), broken);
    // The rewritten file loads without an error: it holds EMP from the part that could be read and
    // the new DEPT, but nothing of connection X.
    TdtmBrowserManager reread;
    QVERIFY(reread.LoadError().isEmpty());
    QCOMPARE(DumpStore(reread), QStringLiteral("DEMO@SANDBOX|HR\nDEMO@SANDBOX|HR|EMP order=ENAME\n"
                                               "DEMO@SANDBOX|HR|DEPT distinct"));
}

// The text breaks off inside an attribute of connection B. A is complete and is kept, B is dropped
// as a whole.
void tst_BrowserManager::a_truncated_file_keeps_what_was_read()
{
    const QByteArray truncated =
        "<schemabrowser><connection id=\"A\"><schemaname id=\"S\"/></connection>"
        "<connection id=\"B\"><schemaname id=\"T\"><objectname id=\"X";
    WriteFile(SettingsFile(), truncated);
    {
        TdtmBrowserManager store;
        // The message contains text that depends on the file, so only its fixed parts are
        // compared; qPrintable() shows the full message on failure.
        QVERIFY2(store.LoadError().startsWith(QStringLiteral("The file \"")) &&
                     store.LoadError().contains(QStringLiteral("is not a readable XML file")),
                 qPrintable(store.LoadError()));
        QCOMPARE(DumpStore(store), QStringLiteral("A|S"));
    }
    // Read after the store has been freed: without a change the damaged file is not overwritten.
    QCOMPARE(ReadFile(SettingsFile()), truncated);
}

// Runs the SQL built by GetFilterSQL() against a real table, to show that the quoted column name
// still fits and that the result is a valid condition.
void tst_BrowserManager::filters_run_on_the_engine_with_mixed_case_columns()
{
    TManagerTestDatabase db;
    auto manager = NewTestOracleManager();
    // Replaces the manager set by init(), so the store gets its descriptor from the connection
    // opened here.
    OracleManager = manager.get();
    const TConnID id = manager->CreateConnection("demo", "demo", db.Path());
    manager->ExecQuery(id, nullptr,
                       QStringLiteral("create table flt (id number, \"MyCol\" varchar2(10))"));
    manager->ExecQuery(id, nullptr, QStringLiteral("insert into flt values (1, 'a')"));
    manager->ExecQuery(id, nullptr, QStringLiteral("insert into flt values (2, 'B')"));
    manager->ExecQuery(id, nullptr, QStringLiteral("insert into flt values (3, 'b')"));
    TdtmBrowserManager store;
    // The condition becomes ("MyCol" = 'b') or (id = 1). Row 1 matches by id and row 3 by its
    // text; row 2 holds 'B' and does not match, because data compares with case.
    store.AddFilterSetting(id, "DEMO", "FLT", foAnd, "\"MyCol\"", "=", "'b'");
    store.AddFilterSetting(id, "DEMO", "FLT", foOr, "ID", "=", "1");
    const QString where = store.GetFilterSQL(id, "DEMO", "FLT");
    // The unique_ptr takes over the dataset, which the test has to free before the manager.
    std::unique_ptr<TBrenvoDataset> rows(manager->OpenQuery(
        id, nullptr,
        QStringLiteral("select id from flt where ") + where + QStringLiteral(" order by id")));
    QStringList ids;
    for (; !rows->Eof(); rows->Next()) {
        ids << rows->FieldByName("ID").AsString();
    }
    QCOMPARE(ids, (QStringList{"1", "3"}));
    // The order matters: the dataset goes first, then OracleManager is pointed back at FManager,
    // and only then is the manager freed. Otherwise the global would point to a freed object while
    // the store still exists.
    rows.reset();
    OracleManager = &FManager;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its Q_OBJECT code to be compiled.
BRENVO_TEST(tst_BrowserManager)
#include "tst_BrowserManager.moc"
