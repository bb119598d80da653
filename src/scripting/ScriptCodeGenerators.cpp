#include "scripting/ScriptCodeGenerators.h"

#include "core/CharCase.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OracleManager.h"

#include <QHash>

namespace
{

QString CgField(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field == nullptr || field->IsNull() ? QString() : field->AsString();
}

QString CgKw(const QString &Text)
{
    return ApplyKeywordCase(Text);
}

// A dictionary text as the scripts write it: without blanks and control characters at both ends.
QString CgClean(const QString &Text)
{
    return TrimRightLineBreaks(TrimControlChars(Text));
}

// A string literal of a DDL statement (a file, a path, a connect string).
QString CgLiteral(const QString &Text)
{
    return Text.isEmpty() ? QStringLiteral("''") : QuoteSQLStringChr(Text, 0);
}

bool CgIsNameChar(QChar C)
{
    return C.isLetterOrNumber() || C == u'_' || C == u'$' || C == u'#';
}

// Text without Prefix (compared ignoring case) when Prefix stands at its start as a whole
// name; true when it was removed.
bool CgRemoveName(QString &Text, const QString &Prefix)
{
    if (Prefix.isEmpty() || !Text.startsWith(Prefix, Qt::CaseInsensitive)) {
        return false;
    }
    if (Text.size() > Prefix.size() && !Prefix.endsWith(u'"') &&
        CgIsNameChar(Text[Prefix.size()])) {
        return false;
    }
    Text.remove(0, Prefix.size());
    return true;
}

// A qualified name "SCHEMA.NAME" with each part quoted where it needs it.
QString CgQualified(const QString &Schema, const QString &Name)
{
    if (Schema.isEmpty()) {
        return TOracleItemGenerator::QuoteName(Name);
    }
    return TOracleItemGenerator::QuoteName(Schema) + u'.' + TOracleItemGenerator::QuoteName(Name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Trigger

void TScriptTriggerGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                       const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryTriggerSource::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    QString description = CgClean(CarriedText(CgField(*ds, QStringLiteral("DESCRIPTION"))));
    const QString ownPrefix = u'"' + SchemaName + QStringLiteral("\".");
    if (description.startsWith(ownPrefix)) {
        description.remove(0, ownPrefix.size());
    }
    OutputProc(QStringLiteral("CREATE OR REPLACE TRIGGER ") + description.trimmed());
    const QString when = CgClean(CarriedText(CgField(*ds, QStringLiteral("WHEN_CLAUSE"))));
    if (!when.isEmpty()) {
        OutputProc(QStringLiteral("  WHEN (") + when + u')');
    }
    OutputProc(CgClean(CarriedText(CgField(*ds, QStringLiteral("TRIGGER_BODY")))));
    OutputProc(QStringLiteral("/"));
    // A trigger is made enabled: one that is off is switched off again.
    auto status = OpenOwnQuery(StatusText(), SchemaName, ObjectName);
    if (!status->Eof() && CgField(*status, QStringLiteral("STATUS")) == QLatin1String("DISABLED")) {
        OutputProc(ApplyKeywordCase(QStringLiteral("ALTER TRIGGER ")) + QuoteName(ObjectName) +
                   ApplyKeywordCase(QStringLiteral(" DISABLE")) + u';');
    }
}

QString TScriptTriggerGenerator::StatusText()
{
    return QStringLiteral("select status from %V_triggers where owner = :p_owner and trigger_name = :p_name");
}

// ---------------------------------------------------------------------------------------------
// Types

QString TScriptTypeGenerator::CollectionText()
{
    return QStringLiteral("select coll_type, upper_bound, elem_type_owner, elem_type_name, length, precision, "
                          "scale from %V_coll_types where owner = :p_owner and type_name = :p_name");
}

void TScriptTypeGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                    const TAddLineProc &OutputProc)
{
    QString typeCode;
    {
        auto ds = OpenQuery(TDDQueryTypeInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            typeCode = CgField(*ds, QStringLiteral("TYPECODE")).trimmed();
        }
    }
    if (typeCode == QLatin1String("COLLECTION")) {
        WriteCollectionType(ObjectName, SchemaName, OutputProc);
        return;
    }
    if (WriteTypeSource(QStringLiteral("TYPE"), ObjectName, SchemaName, OutputProc)) {
        OutputProc(QStringLiteral("/"));
    }
    if (WriteTypeSource(QStringLiteral("TYPE BODY"), ObjectName, SchemaName, OutputProc)) {
        OutputProc(QStringLiteral("/"));
    }
}

void TScriptTypeGenerator::WriteCollectionType(const QString &ObjectName,
                                               const QString &SchemaName,
                                               const TAddLineProc &OutputProc)
{
    auto ds = OpenOwnQuery(CollectionText(), SchemaName, ObjectName);
    for (; !ds->Eof(); ds->Next()) {
        QString line = QStringLiteral("CREATE OR REPLACE TYPE ") + QuoteName(ObjectName) +
                       QStringLiteral(" AS ");
        const QString collType = CgField(*ds, QStringLiteral("COLL_TYPE")).trimmed();
        if (collType != QLatin1String("VARYING ARRAY")) {
            line += collType;
        } else {
            line += QStringLiteral("VARRAY(") + CgField(*ds, QStringLiteral("UPPER_BOUND")) + u')';
        }
        line += QStringLiteral(" OF ");
        const QString owner = CgField(*ds, QStringLiteral("ELEM_TYPE_OWNER"));
        const QString element = CgField(*ds, QStringLiteral("ELEM_TYPE_NAME"));
        if (!owner.isEmpty() && owner.compare(SchemaName, Qt::CaseInsensitive) != 0) {
            line += QuoteName(owner) + u'.';
        }
        // A user type is a name; a built-in type is written as the dictionary spells it.
        line += owner.isEmpty() ? element : QuoteName(element);
        if (CgField(*ds, QStringLiteral("LENGTH")).toLongLong() > 0) {
            line += u'(' + CgField(*ds, QStringLiteral("LENGTH")) + u')';
        }
        OutputProc(line + u';');
        OutputProc(QStringLiteral("/"));
    }
}

bool TScriptTypeGenerator::WriteTypeSource(const QString &Word, const QString &ObjectName,
                                           const QString &SchemaName,
                                           const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryObjectSource::Class(), SchemaName, ObjectName, {Word});
    TOraField &text = ds->FieldByName(QStringLiteral("TEXT"));
    bool header = false;
    bool pending = false;
    for (; !ds->Eof(); ds->Next()) {
        if (pending) {
            OutputProc(QString());
        }
        QString line = TrimRightLineBreaks(CarriedText(text.AsString()));
        pending = true;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!header) {
            if (line.startsWith(Word, Qt::CaseInsensitive)) {
                line.remove(0, Word.size());
            }
            while (!line.isEmpty() && line[0].isSpace()) {
                line.remove(0, 1);
            }
            // The name as stored may carry its schema.
            const QString quotedSchema = u'"' + SchemaName + QStringLiteral("\".");
            if (!CgRemoveName(line, quotedSchema) && CgRemoveName(line, SchemaName) &&
                line.startsWith(u'.')) {
                line.remove(0, 1);
            }
            if (!CgRemoveName(line, u'"' + ObjectName + u'"')) {
                CgRemoveName(line, ObjectName);
            }
            OutputProc(QStringLiteral("CREATE OR REPLACE ") + Word + u' ' + QuoteName(ObjectName) +
                       u' ' + line.trimmed());
            header = true;
        } else {
            OutputProc(line);
        }
        pending = false;
    }
    return header;
}

void TScriptTypeBodyGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                        const TAddLineProc &OutputProc)
{
    if (WriteTypeSource(QStringLiteral("TYPE BODY"), ObjectName, SchemaName, OutputProc)) {
        OutputProc(QStringLiteral("/"));
    }
}

// ---------------------------------------------------------------------------------------------
// Operator

QString TScriptOperatorGenerator::GetBindingArguments(const QString &SchemaName,
                                                      const QString &OperatorName, int Binding)
{
    QStringList types;
    auto ds = OpenQuery(TDDQueryArgumentsPerOperator::Class(), SchemaName, OperatorName,
                        {QString::number(Binding)});
    for (; !ds->Eof(); ds->Next()) {
        types << CgField(*ds, QStringLiteral("ARGUMENT_TYPE"));
    }
    return types.isEmpty() ? QString() : u'(' + types.join(QStringLiteral(", ")) + u')';
}

void TScriptOperatorGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                        const TAddLineProc &OutputProc)
{
    int binds = 0;
    {
        auto ds = OpenQuery(TDDQueryOperatorInfo::Class(), SchemaName, ObjectName);
        if (!ds->Eof()) {
            binds = CgField(*ds, QStringLiteral("NUMBER_OF_BINDS")).toInt();
        }
    }
    // The properties of the bindings: a primary binding that computes ancillary data must say
    // so, or its ancillary operators cannot be made again.
    QHash<int, QString> properties;
    {
        TSQLLines sql;
        sql.Add(QStringLiteral("select binding#, property"));
        sql.Add(FUseDBAViews ? QStringLiteral("from sys.dba_opbindings")
                             : QStringLiteral("from sys.all_opbindings"));
        sql.Add(QStringLiteral("where owner = "));
        sql.AddBind(QStringLiteral(":p_schemaname"), SchemaName);
        sql.Add(QStringLiteral("and operator_name = "));
        sql.AddBind(QStringLiteral(":p_operatorname"), ObjectName);
        std::unique_ptr<TBrenvoDataset> ds(
            TOracleManager::Instance()->OpenQuery(FConnID, nullptr, sql, nullptr, true));
        for (; !ds->Eof(); ds->Next()) {
            properties.insert(CgField(*ds, QStringLiteral("BINDING#")).toInt(),
                              CgField(*ds, QStringLiteral("PROPERTY")));
        }
    }
    OutputProc(QStringLiteral("CREATE OR REPLACE OPERATOR ") + QuoteName(ObjectName));
    OutputProc(QStringLiteral("BINDING"));
    for (int i = 1; i <= binds; ++i) {
        const QString arguments = GetBindingArguments(SchemaName, ObjectName, i);
        QString prefix = i == 1 ? QStringLiteral("  ") : QStringLiteral(" ,");
        bool wrote = false;
        if (!arguments.isEmpty()) {
            OutputProc(prefix + arguments);
            prefix = QStringLiteral("  ");
            wrote = true;
        }
        QString function;
        {
            auto ds = OpenQuery(TDDQueryBindingsPerOperator::Class(), SchemaName, ObjectName,
                                {QString::number(i)});
            if (!ds->Eof()) {
                const QString returnSchema = CgField(*ds, QStringLiteral("RETURN_SCHEMA"));
                OutputProc(prefix + QStringLiteral("RETURN ") +
                           (returnSchema.isEmpty() ? QString() : returnSchema + u'.') +
                           CgField(*ds, QStringLiteral("RETURN_TYPE")));
                const QString implementation =
                    CgField(*ds, QStringLiteral("IMPLEMENTATION_TYPE"));
                if (!implementation.isEmpty()) {
                    OutputProc(QStringLiteral("  WITH INDEX CONTEXT, SCAN CONTEXT ") +
                               CgQualified(CgField(*ds, QStringLiteral("IMPLEMENTATION_TYPE_SCHEMA")),
                                           implementation));
                }
                const QString property = properties.value(i);
                if (property.startsWith(QLatin1String("COMPUTE ANCILLARY DATA"))) {
                    OutputProc(QStringLiteral("  COMPUTE ANCILLARY DATA"));
                }
                if (property.contains(QLatin1String("COLUMN CONTEXT"))) {
                    OutputProc(QStringLiteral("  WITH COLUMN CONTEXT"));
                }
                function = CgField(*ds, QStringLiteral("FUNCTION_NAME"));
                wrote = true;
            }
        }
        if (!wrote) {
            continue;
        }
        auto ds = OpenQuery(TDDQueryAncillariesPerOperator::Class(), SchemaName, ObjectName,
                            {QString::number(i)});
        bool first = true;
        for (; !ds->Eof(); ds->Next()) {
            if (first) {
                OutputProc(QStringLiteral("  ANCILLARY TO"));
            }
            const QString owner = CgField(*ds, QStringLiteral("PRIMOP_OWNER"));
            const QString name = CgField(*ds, QStringLiteral("PRIMOP_NAME"));
            OutputProc((first ? QStringLiteral("    ") : QStringLiteral("   ,")) +
                       CgQualified(owner, name) +
                       GetBindingArguments(owner, name,
                                           CgField(*ds, QStringLiteral("PRIMOP_BIND#")).toInt()));
            first = false;
        }
        if (!function.isEmpty()) {
            OutputProc(QStringLiteral("  USING ") + function);
        }
    }
    OutputProc(QStringLiteral("/"));
    if (FSchemaBrowser) {
        AddObjectComments(FConnID, FUseDBAViews, SchemaName, ObjectName, OutputProc);
    }
}

// ---------------------------------------------------------------------------------------------
// Index type

void TScriptIndexTypeGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                         const TAddLineProc &OutputProc)
{
    OutputProc(CgKw(QStringLiteral("CREATE OR REPLACE INDEXTYPE ")) + QuoteName(ObjectName));
    OutputProc(CgKw(QStringLiteral("  FOR")));
    {
        auto ds = OpenQuery(TDDQueryOperatorsPerIndexType::Class(), SchemaName, ObjectName);
        bool first = true;
        for (; !ds->Eof(); ds->Next()) {
            const QString schema = CgField(*ds, QStringLiteral("OPERATOR_SCHEMA"));
            const QString name = CgField(*ds, QStringLiteral("OPERATOR_NAME"));
            const QString binding = CgField(*ds, QStringLiteral("BINDING#"));
            QString line = first ? QStringLiteral("    ") : QStringLiteral("   ,");
            first = false;
            if (schema.compare(SchemaName, Qt::CaseInsensitive) != 0) {
                line += QuoteName(schema) + u'.';
            }
            line += QuoteName(name);
            auto args = OpenQuery(TDDQueryArgumentsPerOperator::Class(), schema, name);
            if (!args->Eof()) {
                QStringList types;
                for (; !args->Eof(); args->Next()) {
                    if (CgField(*args, QStringLiteral("BINDING#")) == binding) {
                        types << CgField(*args, QStringLiteral("ARGUMENT_TYPE"));
                    }
                }
                line += u'(' + types.join(QStringLiteral(", ")) + u')';
            }
            OutputProc(line);
        }
    }
    // The implementation type: without it the statement is not valid.
    {
        TSQLLines sql;
        sql.Add(QStringLiteral("select implementation_schema, implementation_name"));
        sql.Add(FUseDBAViews ? QStringLiteral("from sys.dba_indextypes")
                             : QStringLiteral("from sys.all_indextypes"));
        sql.Add(QStringLiteral("where owner = "));
        sql.AddBind(QStringLiteral(":p_schemaname"), SchemaName);
        sql.Add(QStringLiteral("and indextype_name = "));
        sql.AddBind(QStringLiteral(":p_indextype_name"), ObjectName);
        std::unique_ptr<TBrenvoDataset> ds(
            TOracleManager::Instance()->OpenQuery(FConnID, nullptr, sql, nullptr, true));
        if (!ds->Eof()) {
            OutputProc(CgKw(QStringLiteral("  USING ")) +
                       CgQualified(CgField(*ds, QStringLiteral("IMPLEMENTATION_SCHEMA")),
                                   CgField(*ds, QStringLiteral("IMPLEMENTATION_NAME"))));
        }
    }
    {
        auto ds = OpenQuery(TDDQueryArrayTypesPerIndexType::Class(), SchemaName, ObjectName);
        bool first = true;
        for (; !ds->Eof(); ds->Next()) {
            if (first) {
                OutputProc(CgKw(QStringLiteral("  WITH ARRAY DML")));
            }
            OutputProc((first ? QStringLiteral("    (") : QStringLiteral("   ,(")) +
                       CgQualified(CgField(*ds, QStringLiteral("BASE_TYPE_SCHEMA")),
                                   CgField(*ds, QStringLiteral("BASE_TYPE_NAME"))) +
                       QStringLiteral(", ") +
                       CgQualified(CgField(*ds, QStringLiteral("ARRAY_TYPE_SCHEMA")),
                                   CgField(*ds, QStringLiteral("ARRAY_TYPE_NAME"))) +
                       u')');
            first = false;
        }
    }
    OutputProc(QStringLiteral("/"));
    OutputProc(QString());
}

// ---------------------------------------------------------------------------------------------
// Dimension

void TScriptDimensionGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                         const TAddLineProc &OutputProc)
{
    OutputProc(CgKw(QStringLiteral("CREATE DIMENSION ")) + QuoteName(ObjectName));
    const auto column = [](TBrenvoDataset &Ds) {
        return QuoteName(CgField(Ds, QStringLiteral("DETAILOBJ_OWNER"))) + u'.' +
               QuoteName(CgField(Ds, QStringLiteral("DETAILOBJ_NAME"))) + u'.' +
               QuoteName(CgField(Ds, QStringLiteral("COLUMN_NAME")));
    };
    {
        auto ds = OpenQuery(TDDQueryDimensionLevels::Class(), SchemaName, ObjectName);
        QString line;
        QString level;
        bool open = false;
        for (; !ds->Eof(); ds->Next()) {
            const QString name = CgField(*ds, QStringLiteral("LEVEL_NAME"));
            if (!open || name != level) {
                if (open) {
                    OutputProc(line + u')');
                }
                line = QStringLiteral("  ") + CgKw(QStringLiteral("LEVEL")) + u' ' +
                       QuoteName(name) + u' ' + CgKw(QStringLiteral("IS ("));
                level = name;
                open = true;
            }
            if (CgField(*ds, QStringLiteral("KEY_POSITION")).toInt() > 1) {
                line += QStringLiteral(", ");
            }
            line += column(*ds);
        }
        if (open) {
            OutputProc(line + u')');
        }
    }
    {
        auto ds = OpenQuery(TDDQueryDimensionHierarchies::Class(), SchemaName, ObjectName);
        QString hierarchy;
        QString parent;
        bool open = false;
        for (; !ds->Eof(); ds->Next()) {
            const QString name = CgField(*ds, QStringLiteral("HIERARCHY_NAME"));
            if (!open || name != hierarchy) {
                if (open) {
                    OutputProc(QStringLiteral("    ") + QuoteName(parent));
                    OutputProc(QStringLiteral("  )"));
                }
                OutputProc(QStringLiteral("  ") + CgKw(QStringLiteral("HIERARCHY")) + u' ' +
                           QuoteName(name) + QStringLiteral(" ("));
                hierarchy = name;
                open = true;
            }
            OutputProc(QStringLiteral("    ") +
                       QuoteName(CgField(*ds, QStringLiteral("CHILD_LEVEL_NAME"))) + u' ' +
                       CgKw(QStringLiteral("CHILD OF")));
            parent = CgField(*ds, QStringLiteral("PARENT_LEVEL_NAME"));
        }
        if (open) {
            OutputProc(QStringLiteral("    ") + QuoteName(parent));
            OutputProc(QStringLiteral("  )"));
        }
    }
    {
        auto ds = OpenQuery(TDDQueryDimensionAttributes::Class(), SchemaName, ObjectName);
        QString line;
        QString attribute;
        bool open = false;
        for (; !ds->Eof(); ds->Next()) {
            const QString name = CgField(*ds, QStringLiteral("ATTRIBUTE_NAME"));
            if (!open || name != attribute) {
                if (open) {
                    OutputProc(line + u')');
                }
                line = QStringLiteral("  ") + CgKw(QStringLiteral("ATTRIBUTE")) + u' ' +
                       QuoteName(name) + u' ' + CgKw(QStringLiteral("DETERMINES ("));
                attribute = name;
                open = true;
            } else {
                line += QStringLiteral(", ");
            }
            line += column(*ds);
        }
        if (open) {
            OutputProc(line + u')');
        }
    }
    OutputProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// Library, outline, directory

void TScriptLibraryGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                       const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryLibraryInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    OutputProc(CgKw(QStringLiteral("CREATE OR REPLACE LIBRARY ")) + QuoteName(ObjectName));
    OutputProc(CgKw(QStringLiteral("  IS ")) +
               CgLiteral(CgField(*ds, QStringLiteral("FILE_SPEC")).trimmed()) + u';');
    // CREATE LIBRARY is read as a PL/SQL unit by script tools: it ends at a "/".
    OutputProc(QStringLiteral("/"));
}

void TScriptOutlineGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                       const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryOutlineInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    OutputProc(QStringLiteral("CREATE OR REPLACE OUTLINE ") + QuoteName(ObjectName));
    const QString category = CgField(*ds, QStringLiteral("CATEGORY"));
    if (!category.isEmpty()) {
        OutputProc(QStringLiteral("  FOR CATEGORY ") + QuoteName(category));
    }
    OutputProc(QStringLiteral("  ON ") + CgClean(CgField(*ds, QStringLiteral("SQL_TEXT"))) + u';');
}

void TScriptDirectoryGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                         const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryDirectoryInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    OutputProc(CgKw(QStringLiteral("CREATE OR REPLACE DIRECTORY ")) + QuoteName(ObjectName));
    OutputProc(CgKw(QStringLiteral("  AS ")) +
               CgLiteral(CgField(*ds, QStringLiteral("DIRECTORY_PATH")).trimmed()) + u';');
}

// ---------------------------------------------------------------------------------------------
// Database link

void TScriptDBLinkGenerator::Generate(const QString &ObjectName, const QString &SchemaName,
                                      const TAddLineProc &OutputProc)
{
    auto ds = OpenQuery(TDDQueryDBLinkInfo::Class(), SchemaName, ObjectName);
    if (ds->Eof()) {
        return;
    }
    // A link name holds domain parts: each part is a name.
    QStringList parts = ObjectName.split(u'.');
    for (QString &part : parts) {
        part = QuoteName(part);
    }
    QStringList lines;
    lines << CgKw(QStringLiteral("CREATE ")) +
                 (SchemaName == QLatin1String("PUBLIC") ? CgKw(QStringLiteral("PUBLIC "))
                                                        : QString()) +
                 CgKw(QStringLiteral("DATABASE LINK ")) + parts.join(u'.');
    const QString user = CgField(*ds, QStringLiteral("USERNAME"));
    if (!user.isEmpty()) {
        if (user == QLatin1String("CURRENT_USER")) {
            lines << CgKw(QStringLiteral("  CONNECT TO CURRENT_USER"));
        } else {
            // No dictionary view holds the password: the script asks for it when it runs.
            lines << CgKw(QStringLiteral("  CONNECT TO ")) + QuoteName(user);
            lines << CgKw(QStringLiteral("  IDENTIFIED BY ")) +
                         QStringLiteral("\"&&_LINK_PASSWORD_\"");
        }
    }
    const QString host = CgField(*ds, QStringLiteral("HOST"));
    if (!host.isEmpty()) {
        lines << CgKw(QStringLiteral("  USING")) + u' ' + CgLiteral(host);
    }
    lines.last() += u';';
    for (const QString &line : std::as_const(lines)) {
        OutputProc(line);
    }
}
