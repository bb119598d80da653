#include "core/DDEServer.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace
{

bool DDEIsCutChar(QChar c)
{
    return c == u' ' || c == u'(' || c == u')' || c == u',';
}

QString DDECutEnds(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && DDEIsCutChar(s[from])) {
        ++from;
    }
    while (to > from && DDEIsCutChar(s[to - 1])) {
        --to;
    }
    return s.mid(from, to - from);
}

// ("text") with inner quotes doubled: the one argument without its quotes.
bool DDEUnquoteSingleArgument(const QString &args, QString &param)
{
    if (args.size() < 4 || !args.startsWith(QStringLiteral("(\"")) ||
        !args.endsWith(QStringLiteral("\")"))) {
        return false;
    }
    const QStringView inner = QStringView(args).mid(2, args.size() - 4);
    QString result;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'"') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'"') {
                return false;
            }
            ++i;
        }
        result += inner[i];
    }
    if (result.isEmpty()) {
        return false;
    }
    param = result;
    return true;
}

} // namespace

TdtmDDEServer::TdtmDDEServer(QObject *AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dtmDDEServer"));
    FErrorReporter = [](const QString &message) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
    };
}

TdtmDDEServer::~TdtmDDEServer() = default;

void TdtmDDEServer::BrenvoDDEExecuteMacro(const QStringList &Msg)
{
    FCommandQueue += Msg;
    if (FMainWindow != nullptr) {
        RunQueue();
    }
}

void TdtmDDEServer::RegisterMainWindow(QObject *AWindow, TFileOpenHandler OpenFile)
{
    FMainWindow = AWindow;
    FOpenFile = std::move(OpenFile);
    if (FMainWindow != nullptr) {
        RunQueue();
    }
}

bool TdtmDDEServer::ParseMacro(const QString &Macro, QString &Command, QStringList &Params)
{
    Command.clear();
    Params.clear();
    if (Macro.size() <= 2 || !Macro.startsWith(u'[') || !Macro.endsWith(u']')) {
        return false;
    }
    const QString body = Macro.mid(1, Macro.size() - 2);
    const qsizetype paren = body.indexOf(u'(');
    Command = paren < 0 ? body : body.left(paren);
    QString rest = paren < 0 ? QString() : body.mid(paren);
    QString quoted;
    if (DDEUnquoteSingleArgument(rest.trimmed(), quoted)) {
        Params.append(quoted);
        return true;
    }
    for (;;) {
        rest = DDECutEnds(rest);
        if (rest.isEmpty()) {
            break;
        }
        const qsizetype comma = rest.indexOf(u',');
        const QString param = DDECutEnds(comma < 0 ? rest : rest.left(comma));
        rest = comma < 0 ? QString() : rest.mid(comma);
        if (!param.isEmpty()) {
            Params.append(param);
        }
    }
    return true;
}

void TdtmDDEServer::RunQueue()
{
    // Each command leaves the queue before it runs, so a nested run (a message box lets the
    // next request in) takes only what is still waiting, and a failure leaves the rest queued.
    while (!FCommandQueue.isEmpty() && FMainWindow != nullptr) {
        const QString macro = FCommandQueue.takeFirst();
        QString command;
        QStringList params;
        if (ParseMacro(macro, command, params)) {
            ExecuteCommand(macro, command, params);
        }
    }
}

void TdtmDDEServer::ExecuteCommand(const QString &Macro, const QString &Command,
                                   const QStringList &Params)
{
    if (Command.compare(QLatin1String("FileOpen"), Qt::CaseInsensitive) != 0 ||
        Params.size() != 1) {
        if (FErrorReporter) {
            FErrorReporter(QStringLiteral("Invalid DDE Macro command: ") + Macro);
        }
        return;
    }
    if (FOpenFile) {
        FOpenFile(Params.first());
    }
}
