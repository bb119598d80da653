#include "dac/OraPackage.h"

#include "dac/OraError.h"
#include "dac/OraSQL.h"

#include <QRegularExpression>

namespace {
bool DacIsPlainName(const QString &name, bool qualified)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    static const QRegularExpression dotted(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)?$"));
    return (qualified ? dotted : plain).match(name).hasMatch();
}
} // namespace

TOraPackage::TOraPackage(QObject *parent) : QObject(parent) {}

void TOraPackage::ExecProcEx(const QString &name, const TNamedValues &params)
{
    if (!DacIsPlainName(FPackageName.trimmed(), true) || !DacIsPlainName(name.trimmed(), false)) {
        throw EOraError(0, QStringLiteral("Invalid package or procedure name: %1.%2")
                               .arg(FPackageName, name));
    }
    QStringList arguments;
    for (int i = 0; i < params.size(); ++i) {
        if (!DacIsPlainName(params.at(i).first, false)) {
            throw EOraError(0, QStringLiteral("Invalid parameter name: %1").arg(params.at(i).first));
        }
        arguments.append(QStringLiteral("%1 => :p%2").arg(params.at(i).first).arg(i + 1));
    }
    TOraSQL statement;
    statement.SetSession(FSession);
    statement.SetParamCheck(false);
    statement.SetSQLText(QStringLiteral("begin ") + FPackageName.trimmed() + u'.' + name.trimmed() +
                         (arguments.isEmpty() ? QString()
                                              : u'(' + arguments.join(QStringLiteral(", ")) + u')') +
                         QStringLiteral("; end;"));
    for (int i = 0; i < params.size(); ++i) {
        TOraParam &param = statement.Params().CreateParam(ftUnknown, QStringLiteral("p%1").arg(i + 1));
        param.SetValue(params.at(i).second);
        if (param.DataType() == ftUnknown) {
            param.SetDataType(ftString);
        }
    }
    try {
        statement.Execute();
    } catch (EOraError &e) {
        e.SetComponent(this);
        throw;
    }
}

void TOraPackage::BreakExec()
{
    if (TOraSession *session = FSession.data()) {
        session->BreakExec();
    }
}
