#include "TestRegistry.h"

#include "core/XMLSettingsLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <stdexcept>

namespace
{

// Fails half-way through writing, as a full disk would.
class TFailingXMLLoader : public TdtmXMLSettingsLoader
{
protected:
    void WriteXMLText(QIODevice &Device, const QByteArray &Data) override
    {
        Device.write(Data.left(Data.size() / 2));
        throw std::runtime_error("disk full");
    }
};

QByteArray ReadAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &name, const QByteArray &data)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QString Generation(const QString &name, int n)
{
    return name + ".~" + QString::number(n);
}

} // namespace

class tst_XMLSettingsLoader : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(FDir.isValid()); }
    void saved_file_has_bom_declaration_and_tab_indents();
    void saved_file_loads_back();
    void backups_rotate_through_ten_generations();
    void rotation_skips_missing_generations();
    void interrupted_save_leaves_the_old_file_intact();
    void save_into_a_missing_folder_fails_cleanly();
    void read_attribute_data();
    void read_attribute();
    void read_bool_attribute_data();
    void read_bool_attribute();
    void settings_file_name_falls_back_to_the_legacy_folder();

private:
    QTemporaryDir FDir;
};

void tst_XMLSettingsLoader::saved_file_has_bom_declaration_and_tab_indents()
{
    TdtmXMLSettingsLoader loader;
    QDomElement root = loader.ResetXMLDocument("state");
    root.setAttribute("Version", 2);
    QDomElement child = loader.XMLDocument.createElement("connection");
    child.setAttribute("name", QString::fromUtf8("sc\xc3\xb6tt"));
    child.appendChild(loader.XMLDocument.createElement("window"));
    root.appendChild(child);
    const QString name = FDir.filePath("bom.xml");
    loader.SaveXMLDocument(name);

    const QByteArray data = ReadAll(name);
    QVERIFY(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<state "));
    QVERIFY(
        data.contains("\n\t<connection name=\"sc\xc3\xb6tt\">\n\t\t<window/>\n\t</connection>"));
    QVERIFY(data.contains("LastUpdated=\""));
    QVERIFY(data.contains("Version=\"2\""));
}

void tst_XMLSettingsLoader::saved_file_loads_back()
{
    TdtmXMLSettingsLoader writer;
    QDomElement root = writer.ResetXMLDocument("history");
    root.setAttribute("Version", 1);
    QDomElement item = writer.XMLDocument.createElement("item");
    item.appendChild(writer.XMLDocument.createTextNode("select 1 < 2 & 'x'"));
    root.appendChild(item);
    const QString name = FDir.filePath("roundtrip.xml");
    writer.SaveXMLDocument(name);

    TdtmXMLSettingsLoader reader;
    QVERIFY(reader.LoadXMLDocument(name));
    const QDomElement loaded = reader.XMLDocument.documentElement();
    QCOMPARE(loaded.tagName(), QString("history"));
    QCOMPARE(TdtmXMLSettingsLoader::ReadAttribute(loaded, "Version", ""), QString("1"));
    QCOMPARE(loaded.firstChildElement("item").text(), QString("select 1 < 2 & 'x'"));
    QVERIFY(!reader.LoadXMLDocument(FDir.filePath("missing.xml")));
}

void tst_XMLSettingsLoader::backups_rotate_through_ten_generations()
{
    const QString name = FDir.filePath("rotate.xml");
    TdtmXMLSettingsLoader loader;
    for (int save = 1; save <= 12; ++save) {
        loader.ResetXMLDocument("root").setAttribute("Save", save);
        loader.SaveXMLDocument(name);
    }
    const auto saveOf = [](const QString &file) {
        TdtmXMLSettingsLoader reader;
        return reader.LoadXMLDocument(file)
                   ? reader.XMLDocument.documentElement().attribute("Save").toInt()
                   : 0;
    };
    QCOMPARE(saveOf(name), 12);
    for (int n = 0; n <= 9; ++n) {
        QCOMPARE(saveOf(Generation(name, n)), 11 - n);
    }
    QVERIFY(!QFile::exists(Generation(name, 10)));
    QCOMPARE(QDir(FDir.path()).entryList({"rotate.xml*"}, QDir::Files).size(), 11);
}

void tst_XMLSettingsLoader::rotation_skips_missing_generations()
{
    const QString name = FDir.filePath("gaps.xml");
    WriteAll(name, "live");
    WriteAll(Generation(name, 3), "three");
    TdtmXMLSettingsLoader::RotateBackups(name);
    QCOMPARE(ReadAll(Generation(name, 4)), QByteArray("three"));
    QCOMPARE(ReadAll(Generation(name, 0)), QByteArray("live"));
    QCOMPARE(ReadAll(name), QByteArray("live"));
    QVERIFY(!QFile::exists(Generation(name, 3)));

    // Without a live file only the generations move.
    const QString other = FDir.filePath("nolive.xml");
    WriteAll(Generation(other, 9), "dropped");
    TdtmXMLSettingsLoader::RotateBackups(other);
    QVERIFY(!QFile::exists(Generation(other, 9)));
    QVERIFY(!QFile::exists(Generation(other, 0)));
}

void tst_XMLSettingsLoader::interrupted_save_leaves_the_old_file_intact()
{
    const QString name = FDir.filePath("interrupted.xml");
    TdtmXMLSettingsLoader good;
    good.ResetXMLDocument("root").setAttribute("Save", "old");
    good.SaveXMLDocument(name);
    const QByteArray before = ReadAll(name);

    TFailingXMLLoader failing;
    failing.ResetXMLDocument("root").setAttribute("Save", "new");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.SaveXMLDocument(name));

    QCOMPARE(ReadAll(name), before);
    QCOMPARE(ReadAll(Generation(name, 0)), before);
    // No half-written temporary file stays behind.
    QCOMPARE(QDir(FDir.path()).entryList({"interrupted.xml*"}, QDir::Files | QDir::Hidden),
             QStringList({"interrupted.xml", "interrupted.xml.~0"}));
}

void tst_XMLSettingsLoader::save_into_a_missing_folder_fails_cleanly()
{
    TdtmXMLSettingsLoader loader;
    loader.ResetXMLDocument("root");
    QVERIFY_THROWS_EXCEPTION(ESettingsFileError,
                             loader.SaveXMLDocument(FDir.filePath("no/such/folder/x.xml")));
}

void tst_XMLSettingsLoader::read_attribute_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("value");

    QTest::newRow("present") << "<r a=\"x\"/>"
                             << "x";
    QTest::newRow("absent") << "<r/>"
                            << "default";
    QTest::newRow("empty") << "<r a=\"\"/>"
                           << "";
}

void tst_XMLSettingsLoader::read_attribute()
{
    QFETCH(QString, xml);
    QFETCH(QString, value);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(TdtmXMLSettingsLoader::ReadAttribute(document.documentElement(), "a", "default"),
             value);
}

void tst_XMLSettingsLoader::read_bool_attribute_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("value");

    QTest::newRow("one") << "<r a=\"1\"/>" << false << true;
    QTest::newRow("zero") << "<r a=\"0\"/>" << true << false;
    QTest::newRow("other number") << "<r a=\"-3\"/>" << false << true;
    QTest::newRow("true any case") << "<r a=\"tRUE\"/>" << false << true;
    QTest::newRow("false") << "<r a=\"False\"/>" << true << false;
    QTest::newRow("yes gives default") << "<r a=\"yes\"/>" << true << true;
    QTest::newRow("yes gives default false") << "<r a=\"yes\"/>" << false << false;
    QTest::newRow("absent") << "<r/>" << true << true;
}

void tst_XMLSettingsLoader::read_bool_attribute()
{
    QFETCH(QString, xml);
    QFETCH(bool, defaultValue);
    QFETCH(bool, value);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    QCOMPARE(
        TdtmXMLSettingsLoader::ReadBoolAttribute(document.documentElement(), "a", defaultValue),
        value);
}

void tst_XMLSettingsLoader::settings_file_name_falls_back_to_the_legacy_folder()
{
    // A name no other test uses, as the test-mode data folder is shared.
    const QString file = "tst_settings_" + QUuid::createUuid().toString(QUuid::Id128) + ".xml";
    const QString ours = GetSettingsFolder("Torv") + "/" + file;
    const QString legacy = GetSettingsFolder("Norvat") + "/" + file;
    QVERIFY(ours.endsWith("/Torv/Brenvo/" + file));

    QCOMPARE(GetSettingsFileName(file, false), legacy);
    QCOMPARE(GetSettingsFileName(file, true), ours);
    QVERIFY(QDir(GetSettingsFolder("Torv")).exists());

    WriteAll(ours, "x");
    QCOMPARE(GetSettingsFileName(file, false), ours);
    QFile::remove(ours);
}

BRENVO_TEST(tst_XMLSettingsLoader)
#include "tst_XMLSettingsLoader.moc"
