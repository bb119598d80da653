#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "oracle/BrenvoDataset.h"

#include <QTest>

// An XMLTYPE column of the embedded engine read through the data layer: the field reports
// XMLTYPE and holds the whole document.
class tst_XmlTypeDataset : public QObject
{
    Q_OBJECT
private slots:
    void xmltype_column_reads_back_whole()
    {
        TManagerTestDatabase db;
        auto manager = NewTestOracleManager();
        const TConnID id = manager->CreateConnection("DEMO", "demo", db.Path());
        const QString big = QStringLiteral("<doc>") + QString(QStringLiteral("<line>text &amp; more</line>")).repeated(400) +
                            QStringLiteral("</doc>");
        {
            auto s = engine::TSession::Logon(engine::TDatabase::OpenFile(db.Path()), QStringLiteral("demo"),
                                             QStringLiteral("demo"));
            s->Execute(QStringLiteral("create table xml_docs (id number primary key, doc xmltype)"));
            s->Execute(QStringLiteral("insert into xml_docs values (1, xmltype(:1))"), {big});
            s->Execute(QStringLiteral("insert into xml_docs values (2, xmltype.createxml(to_clob('<xml/>')))"));
            s->Commit();
        }
        std::unique_ptr<TBrenvoDataset> ds(
            manager->OpenQuery(id, nullptr, QStringLiteral("select id, doc from xml_docs order by id")));
        TOraField *doc = ds->FindField(QStringLiteral("DOC"));
        QVERIFY(doc != nullptr);
        QVERIFY(ds->IsXMLType(doc));
        QVERIFY(!ds->IsXMLType(ds->FindField(QStringLiteral("ID"))));
        QCOMPARE(doc->AsString(), big);
        ds->Next();
        QCOMPARE(doc->AsString(), QStringLiteral("<xml/>"));
        // The placeholder an XML field starts from.
        std::unique_ptr<TBrenvoDataset> placeholder(
            manager->OpenQuery(id, nullptr, QStringLiteral("select xmltype.createxml(to_clob('<xml/>')) x from dual")));
        QVERIFY(placeholder->IsXMLType(placeholder->FindField(QStringLiteral("X"))));
        QCOMPARE(placeholder->FindField(QStringLiteral("X"))->AsString(), QStringLiteral("<xml/>"));
    }
};

BRENVO_TEST(tst_XmlTypeDataset)
#include "tst_XmlTypeDataset.moc"
