#pragma once

// Values between the engine and a client's buffers: a column's cell into a define or an OUT
// bind, a bind's buffer into an engine bind value.

#include "StubHandles.h"

namespace stub {

// One value as the engine gave it. Data points into the engine's row or into Owned.
struct TCell {
    enum TKind { ckNull, ckInt, ckDouble, ckText, ckBytes } Kind = ckNull;
    qint64 Int = 0;
    double Double = 0;
    const char *Data = nullptr;
    int Size = 0;
    QByteArray Owned;
    void SetText(const QString &text)
    {
        Owned = text.toUtf8();
        Kind = ckText;
        Data = Owned.constData();
        Size = int(Owned.size());
    }
};

TCell CellOf(const engine::TRawCell &raw);
TCell CellOf(const QVariant &value);

// Where a value goes: element `index` of a client's buffer array.
struct TTarget {
    void *Value = nullptr;
    qint64 Size = 0;
    ub2 Dty = 0;
    sb2 *Ind = nullptr;
    ub2 *Len = nullptr;
    ub4 *Len4 = nullptr;
    ub2 *RCode = nullptr;
    ub1 Form = SQLCS_IMPLICIT;
};

// Stores a value of that type into element index. Returns OCI_SUCCESS, OCI_SUCCESS_WITH_INFO
// for a truncated value (ORA-01406 recorded) or OCI_ERROR.
sword StoreValue(TEnv *env, engine::TSession *session, const TCell &cell, const engine::TOraType &type,
                 const TTarget &target, ub4 index, TErr *err);

// The engine bind value of element index of a client's bind buffer; false with an error recorded.
bool ReadBind(TEnv *env, const TBind &bind, ub4 index, engine::TBindValue &value, TErr *err);
// The engine type an OUT bind of that external type takes.
engine::TOraType OutTypeOf(const TBind &bind, const TEnv *env);
// Whether the external type is one this client converts.
bool KnownType(ub2 dty);

} // namespace stub
