#pragma once

#include <QPointer>
#include <QString>

#include <exception>

// An Oracle error as the data access layer reports it: the ORA number and the server's message
// text, which already starts with its "ORA-nnnnn:" (or "PLS-", "TNS-") prefix. Errors that do not
// come from Oracle (a missing client library, an unsupported mode) carry ErrorCode 0.
class EOraError : public std::exception {
public:
    EOraError(int errorCode, const QString &message, int errorOffset = -1)
        : FErrorCode(errorCode), FMessage(message), FErrorOffset(errorOffset),
          FUtf8(message.toUtf8())
    {
    }

    int ErrorCode() const { return FErrorCode; }
    QString Message() const { return FMessage; }
    // Characters before the error in the statement text as sent, -1 when the error has none.
    int ErrorOffset() const { return FErrorOffset; }
    const char *what() const noexcept override { return FUtf8.constData(); }

    // The statement, dataset or package whose call failed; null when the error came from
    // elsewhere, or when that component is gone.
    QObject *Component() const { return FComponent.data(); }
    void SetComponent(QObject *component) { FComponent = component; }

    // "ORA-nnnnn: text" for the given number, as the engine and the server write it.
    static EOraError Ora(int errorCode, const QString &text, int errorOffset = -1);

private:
    int FErrorCode = 0;
    QString FMessage;
    int FErrorOffset = -1;
    QByteArray FUtf8;
    QPointer<QObject> FComponent;
};

// Line and column (both from 1) of an error offset (characters before the error) in a statement
// text: CR LF, a lone CR and a lone LF each end a line; 0 and 0 for an empty text or an offset
// of 0 or less.
void OraErrorLineCol(const QString &text, int offset, int &line, int &column);

// The cancel error of a call ended by Break.
constexpr int OraErrUserCancel = 1013;
