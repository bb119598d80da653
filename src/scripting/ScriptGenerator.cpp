#include "scripting/ScriptGenerator.h"

#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <memory>
#include <stdexcept>

namespace
{

[[noreturn]] void RaiseGeneratorError(const QString &Message)
{
    throw std::runtime_error(Message.toStdString());
}

} // namespace

QString TOracleScriptGenerator::ObjectTypeOf(TScriptGeneratorClass Generator)
{
    switch (Generator) {
    case TScriptGeneratorClass::TScriptTableGenerator:
        return QStringLiteral("TABLE");
    case TScriptGeneratorClass::TScriptConstraintGenerator:
        return QStringLiteral("CONSTRAINT");
    case TScriptGeneratorClass::TScriptIndexGenerator:
        return QStringLiteral("INDEX");
    case TScriptGeneratorClass::TScriptViewGenerator:
        return QStringLiteral("VIEW");
    case TScriptGeneratorClass::TScriptTriggerGenerator:
        return QStringLiteral("TRIGGER");
    case TScriptGeneratorClass::TScriptFunctionGenerator:
        return QStringLiteral("FUNCTION");
    case TScriptGeneratorClass::TScriptProcedureGenerator:
        return QStringLiteral("PROCEDURE");
    case TScriptGeneratorClass::TScriptPackageGenerator:
        return QStringLiteral("PACKAGE");
    case TScriptGeneratorClass::TScriptPackageBodyGenerator:
        return QStringLiteral("PACKAGE BODY");
    case TScriptGeneratorClass::TScriptOperatorGenerator:
        return QStringLiteral("OPERATOR");
    case TScriptGeneratorClass::TScriptSequenceGenerator:
        return QStringLiteral("SEQUENCE");
    case TScriptGeneratorClass::TScriptSynonymGenerator:
        return QStringLiteral("SYNONYM");
    case TScriptGeneratorClass::TScriptTypeGenerator:
        return QStringLiteral("TYPE");
    case TScriptGeneratorClass::TScriptTypeBodyGenerator:
        return QStringLiteral("TYPE BODY");
    }
    return QString();
}

bool TOracleScriptGenerator::GivesStoredSource(TScriptGeneratorClass Generator)
{
    switch (Generator) {
    case TScriptGeneratorClass::TScriptTriggerGenerator:
    case TScriptGeneratorClass::TScriptFunctionGenerator:
    case TScriptGeneratorClass::TScriptProcedureGenerator:
    case TScriptGeneratorClass::TScriptPackageGenerator:
    case TScriptGeneratorClass::TScriptPackageBodyGenerator:
    case TScriptGeneratorClass::TScriptTypeGenerator:
    case TScriptGeneratorClass::TScriptTypeBodyGenerator:
        return true;
    default:
        return false;
    }
}

QString TOracleScriptGenerator::SourceScript(const QStringList &StoredLines)
{
    if (StoredLines.isEmpty()) {
        return QString();
    }
    QStringList lines = StoredLines;
    lines[0] = QStringLiteral("CREATE OR REPLACE ") + lines[0];
    return lines.join(u'\n');
}

QString TOracleScriptGenerator::GenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                                               const QString &TypeName, const QString &Item,
                                               const QString &Schema, const QStringList &Params)
{
    (void)Params;
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || ConnID <= 0) {
        RaiseGeneratorError(QStringLiteral("No connection to generate the DDL of %1.").arg(Item));
    }
    const QString objectType =
        TypeName.trimmed().isEmpty() ? ObjectTypeOf(Generator) : TypeName.trimmed().toUpper();
    const QString owner =
        Schema.trimmed().isEmpty() ? manager->GetCurrentSchema(ConnID) : Schema.trimmed();

    if (GivesStoredSource(Generator)) {
        TSQLLines sql;
        sql.Add(QStringLiteral("select text from all_source"));
        sql.Add(QStringLiteral("where owner = "));
        sql.AddBind(QStringLiteral(":p_owner"), owner);
        sql.Add(QStringLiteral("  and name = "));
        sql.AddBind(QStringLiteral(":p_name"), Item);
        sql.Add(QStringLiteral("  and type = "));
        sql.AddBind(QStringLiteral(":p_type"), objectType);
        sql.Add(QStringLiteral("order by line"));
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID, nullptr, sql));
        QStringList lines;
        while (!ds->Eof()) {
            QString text = ds->Fields(0).AsString();
            // The dictionary keeps each line with its line break.
            if (text.endsWith(u'\n')) {
                text.chop(1);
            }
            if (text.endsWith(u'\r')) {
                text.chop(1);
            }
            lines.append(text);
            ds->Next();
        }
        if (lines.isEmpty()) {
            RaiseGeneratorError(QStringLiteral("The source of %1 %2.%3 was not found.")
                                    .arg(objectType.toLower(), owner, Item));
        }
        return SourceScript(lines);
    }

    TSQLLines sql;
    sql.Add(QStringLiteral("select dbms_metadata.get_ddl("));
    sql.AddBind(QStringLiteral(":p_type"), QString(objectType).replace(u' ', u'_'));
    sql.Add(QStringLiteral(", "));
    sql.AddBind(QStringLiteral(":p_name"), Item);
    sql.Add(QStringLiteral(", "));
    sql.AddBind(QStringLiteral(":p_owner"), owner);
    sql.Add(QStringLiteral(") from dual"));
    QString ddl;
    try {
        std::unique_ptr<TBrenvoDataset> ds(manager->OpenQuery(ConnID, nullptr, sql));
        if (!ds->Eof()) {
            ddl = ds->Fields(0).AsString();
        }
    } catch (const std::exception &e) {
        RaiseGeneratorError(QStringLiteral("The DDL of %1 %2.%3 could not be generated:\n%4")
                                .arg(objectType.toLower(), owner, Item,
                                     QString::fromUtf8(e.what())));
    }
    if (ddl.trimmed().isEmpty()) {
        RaiseGeneratorError(QStringLiteral("The DDL of %1 %2.%3 could not be generated.")
                                .arg(objectType.toLower(), owner, Item));
    }
    return ddl;
}

void RegisterScriptGenerator()
{
    TSeam<TScriptGeneratorSeam>::SetFactory(
        []() -> std::unique_ptr<TScriptGeneratorSeam> {
            return std::make_unique<TOracleScriptGenerator>();
        });
}
