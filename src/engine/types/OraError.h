#pragma once

#include <QString>

#include <exception>

namespace engine {

// An Oracle error raised by value codecs, format models and SQL functions. The codecs throw it;
// SQL function callbacks catch it and hand its Text() to sqlite3_result_error, so it never
// crosses a C callback.
class EOraError : public std::exception {
public:
    EOraError(int code, QString message) : FCode(code), FMessage(std::move(message)) {}

    int Code() const { return FCode; }
    const QString &Message() const { return FMessage; }
    // "ORA-01722: invalid number"
    QString Text() const;
    const char *what() const noexcept override;

private:
    int FCode = 0;
    QString FMessage;
    mutable QByteArray FWhat;
};

// Oracle's message text for a code, with %s placeholders filled from args in order.
QString OraMessage(int code, const QStringList &args = {});
// Throws EOraError(code, OraMessage(code, args)).
[[noreturn]] void ThrowOra(int code, const QStringList &args = {});
// "ORA-%05d: <message>"
QString OraErrorText(int code, const QString &message);

} // namespace engine
