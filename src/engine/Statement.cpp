#include "engine/Engine.h"

#include "engine/SessionImpl.h"
#include "engine/SqliteUtil.h"

#include <sqlite3.h>

namespace engine {

class TStatementImpl {
public:
    TSessionImpl *Session = nullptr; // not owned
    QString Sql;
    int CommandCode = 0;
    bool Query = false;
    std::vector<TColumnInfo> Columns;
    QStringList BindNames;
    std::vector<TBindValue> Binds;
    long long Rows = 0;
};

TStatement::TStatement() : FImpl(std::make_unique<TStatementImpl>()) {}
TStatement::~TStatement() = default;

QString TStatement::Sql() const
{
    return FImpl->Sql;
}

int TStatement::CommandCode() const
{
    return FImpl->CommandCode;
}

bool TStatement::IsQuery() const
{
    return FImpl->Query;
}

QStringList TStatement::BindNames() const
{
    return FImpl->BindNames;
}

void TStatement::Bind(const QString &name, const TBindValue &value)
{
    QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    key = key.toUpper();
    const int index = int(FImpl->BindNames.indexOf(key));
    if (index < 0) {
        throw EEngineError(1036, QStringLiteral("illegal variable name/number"));
    }
    FImpl->Binds[size_t(index)] = value;
}

void TStatement::Bind(int position, const TBindValue &value)
{
    if (position < 1 || position > FImpl->BindNames.size()) {
        throw EEngineError(1036, QStringLiteral("illegal variable name/number"));
    }
    FImpl->Binds[size_t(position - 1)] = value;
}

TBindValue TStatement::BindValue(const QString &name) const
{
    const QString key = (name.startsWith(QLatin1Char(':')) ? name.mid(1) : name).toUpper();
    const int index = int(FImpl->BindNames.indexOf(key));
    return index < 0 ? TBindValue{} : FImpl->Binds[size_t(index)];
}

void TStatement::Execute()
{
    throw EEngineError(3001, QStringLiteral("unimplemented feature"));
}

bool TStatement::Next()
{
    return false;
}

const std::vector<TColumnInfo> &TStatement::Columns() const
{
    return FImpl->Columns;
}

QVariant TStatement::Value(int) const
{
    return {};
}

QVariantList TStatement::Row() const
{
    return {};
}

long long TStatement::RowsProcessed() const
{
    return FImpl->Rows;
}

void TStatement::Close() {}

std::unique_ptr<TStatement> TSession::Prepare(const QString &sql)
{
    std::unique_ptr<TStatement> statement(new TStatement());
    statement->FImpl->Session = FImpl.get();
    statement->FImpl->Sql = sql;
    throw EEngineError(3001, QStringLiteral("unimplemented feature"));
}

long long TSession::Execute(const QString &sql, const QVariantList &binds)
{
    auto statement = Prepare(sql);
    for (int i = 0; i < binds.size(); ++i) {
        statement->Bind(i + 1, binds.at(i));
    }
    statement->Execute();
    return statement->RowsProcessed();
}

} // namespace engine
