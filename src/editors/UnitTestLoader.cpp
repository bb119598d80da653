#include "editors/UnitTestLoader.h"

#include "editors/ParameterManager.h"
#include "editors/UnitTests.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace
{

const QString FileDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

[[noreturn]] void LoadError(const QString &Text)
{
    throw EUnitTestFileError(Text.toStdString());
}

QString Attribute(const QDomElement &Element, const char *Name)
{
    return Element.attribute(QString::fromLatin1(Name));
}

// The text of an element: its text and CDATA children, joined.
QString ElementText(const QDomElement &Element)
{
    QString text;
    for (QDomNode n = Element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection()) {
            text += n.nodeValue();
        }
    }
    return text;
}

void ReadTest(const QDomElement &Element, TUnitTestGroup &Group)
{
    TUnitTest *test = Group.AddTest(Attribute(Element, "name"));
    for (QDomElement child = Element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("script")) {
            test->SetScript(ElementText(child));
        } else if (tag == QLatin1String("assert")) {
            const QString name = Attribute(child, "variable");
            TUnitTestGroupVariable *variable = Group.FindVariable(name);
            if (variable == nullptr) {
                LoadError(QStringLiteral("Assertion found for undefined variable: ") + name);
            }
            TUnitTestAssert *assert = test->AddAssert(variable);
            assert->SetAssertOperator(TextToOperator(Attribute(child, "operator")));
            assert->SetAssertText(Attribute(child, "text"));
            assert->SetValue(
                UnitTestFileTextToValue(variable->DataType(), Attribute(child, "value")));
        } else {
            LoadError(QStringLiteral("Unexpected test details node name: '") + tag +
                      QStringLiteral("'"));
        }
    }
}

void ReadGroup(const QDomElement &Element, TUnitTestGroup &Group)
{
    for (QDomElement child = Element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("test")) {
            ReadTest(child, Group);
        } else if (tag == QLatin1String("variable")) {
            TUnitTestGroupVariable *variable = Group.AddVariable(Attribute(child, "name"));
            variable->SetDataType(ParamTypeFromName(Attribute(child, "datatype")));
            variable->SetInitValue(
                UnitTestFileTextToValue(variable->DataType(), Attribute(child, "value")));
        } else {
            LoadError(QStringLiteral("Unexpected test node name: '") + tag + QStringLiteral("'"));
        }
    }
    Group.SetSavePoint();
}

} // namespace

QString UnitTestValueToFileText(TParamType DataType, const QVariant &Value)
{
    if (DataType == ptRefCursor) {
        return QStringLiteral("Ref cursor");
    }
    if (!Value.isValid() || Value.isNull()) {
        return QString();
    }
    switch (DataType) {
    case ptFloat: {
        bool ok = false;
        const double d = Value.toDouble(&ok);
        return ok ? QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest) : QString();
    }
    case ptDate: {
        const QDateTime dt = Value.toDateTime();
        return dt.isValid() ? dt.toString(FileDateFormat) : QString();
    }
    default:
        // Integers, Longs, texts and Booleans have one form in every locale already.
        return ParamValueToText(DataType, Value);
    }
}

QVariant UnitTestFileTextToValue(TParamType DataType, const QString &Text)
{
    switch (DataType) {
    case ptFloat: {
        bool ok = false;
        const double d = QLocale::c().toDouble(Text.trimmed(), &ok);
        if (ok) {
            return d;
        }
        break;
    }
    case ptDate: {
        const QDateTime dt = QDateTime::fromString(Text.trimmed(), FileDateFormat);
        if (dt.isValid()) {
            return dt;
        }
        break;
    }
    case ptRefCursor:
    case ptUndefined:
        return QVariant();
    default:
        break;
    }
    return ParamTextToValue(DataType, Text);
}

TdtmUnitTestLoader::TdtmUnitTestLoader(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner) {}

void TdtmUnitTestLoader::LoadFromFile(const QString &AFileName, TUnitTestGroupList &Groups)
{
    XMLDocument = QDomDocument();
    if (!QFileInfo::exists(AFileName)) {
        return;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!XMLDocument.setContent(&file, &message, &line, &column)) {
        LoadError(QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column));
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("unittests")) {
        LoadError(QStringLiteral("Unexpected root node name: '") + root.tagName() +
                  QStringLiteral("'"));
    }
    // Read into a list of our own: a file that fails half-way adds nothing.
    TUnitTestGroupList read;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("group")) {
            LoadError(QStringLiteral("Unexpected group node name: '") + child.tagName() +
                      QStringLiteral("'"));
        }
        ReadGroup(child, *read.Add(Attribute(child, "name")));
    }
    Groups.AppendFrom(read);
}

void TdtmUnitTestLoader::SaveToFile(const QString &AFileName, TUnitTestGroupList &Groups)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("unittests"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    for (int g = 0; g < Groups.Count(); ++g) {
        TUnitTestGroup *group = Groups.Get(g);
        QDomElement groupNode = XMLDocument.createElement(QStringLiteral("group"));
        groupNode.setAttribute(QStringLiteral("name"), group->Name());
        root.appendChild(groupNode);
        for (int v = 0; v < group->VariableCount(); ++v) {
            TUnitTestGroupVariable *variable = group->GetVariable(v);
            QDomElement node = XMLDocument.createElement(QStringLiteral("variable"));
            node.setAttribute(QStringLiteral("name"), variable->Name());
            node.setAttribute(QStringLiteral("datatype"),
                              ParamTypeNames().value(int(variable->DataType())));
            node.setAttribute(QStringLiteral("value"),
                              UnitTestValueToFileText(variable->DataType(), variable->InitValue()));
            groupNode.appendChild(node);
        }
        for (int t = 0; t < group->TestCount(); ++t) {
            TUnitTest *test = group->GetTest(t);
            QDomElement testNode = XMLDocument.createElement(QStringLiteral("test"));
            testNode.setAttribute(QStringLiteral("name"), test->Name());
            groupNode.appendChild(testNode);
            QDomElement script = XMLDocument.createElement(QStringLiteral("script"));
            script.appendChild(XMLDocument.createTextNode(test->Script()));
            testNode.appendChild(script);
            for (int a = 0; a < test->AssertCount(); ++a) {
                TUnitTestAssert *assert = test->GetAssert(a);
                TUnitTestGroupVariable *variable = assert->Variable();
                QDomElement node = XMLDocument.createElement(QStringLiteral("assert"));
                node.setAttribute(QStringLiteral("variable"),
                                  variable ? variable->Name() : QString());
                node.setAttribute(QStringLiteral("operator"),
                                  OperatorToText(assert->AssertOperator()));
                node.setAttribute(QStringLiteral("text"), assert->AssertText());
                node.setAttribute(
                    QStringLiteral("value"),
                    UnitTestValueToFileText(variable ? variable->DataType() : ptUndefined,
                                            assert->Value()));
                testNode.appendChild(node);
            }
        }
    }
    SaveXMLDocument(AFileName);
    // Only a file that was written clears the modified marks: a failed save keeps the question.
    for (int g = 0; g < Groups.Count(); ++g) {
        Groups.Get(g)->SetSavePoint();
    }
}
