// Records and collections of the PL/SQL interpreter: their values, types, targets, element
// access and collection methods.

#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"

namespace engine
{

// ---------------------------------------------------------------------------------------------
// Values

int TPlTypeInfo::FieldIndex(const QString &name) const
{
    // Names are compared exactly, case included, and the first match wins. The result is -1 when
    // no field has the name, so a caller has to test for a negative index before using it on
    // FieldTypes or Values.
    for (size_t i = 0; i < FieldNames.size(); ++i) {
        if (FieldNames[i] == name) {
            return int(i);
        }
    }
    return -1;
}

// Makes a deep copy: nested records and collections are cloned in turn, so a change to the copy
// never shows in the source. A cursor is the exception and stays shared, since both values must go
// on seeing the same open state and position.
std::shared_ptr<TPlComposite> TPlRecord::Clone() const
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = Type;
    r->Values.reserve(Values.size());
    for (const TPlValue &v : Values) {
        // This copy still points at the same nested composite as the source field; the next lines
        // replace that pointer with a clone of its own.
        TPlValue copy = v;
        if (copy.C && !dynamic_cast<const TPlCursor *>(copy.C.get())) {
            copy.C = copy.C->Clone();
        }
        r->Values.push_back(std::move(copy));
    }
    return r;
}

std::shared_ptr<TPlComposite> TPlCollection::Clone() const
{
    // The copy constructor brings over the type, the size and both maps, but nested composites in
    // the maps are still shared with the source. The two loops below separate them, leaving
    // cursors shared as TPlRecord::Clone does.
    auto c = std::make_shared<TPlCollection>(*this);
    for (auto &item : c->Items) {
        if (item.second.C && !dynamic_cast<const TPlCursor *>(item.second.C.get())) {
            item.second.C = item.second.C->Clone();
        }
    }
    for (auto &item : c->Named) {
        if (item.second.C && !dynamic_cast<const TPlCursor *>(item.second.C.get())) {
            item.second.C = item.second.C->Clone();
        }
    }
    return c;
}

// Copies the cursor object itself. The record and collection clones do not come here for their
// elements, because they test for a cursor first and keep it shared.
std::shared_ptr<TPlComposite> TPlCursor::Clone() const
{
    return std::make_shared<TPlCursor>(*this);
}

void PlCompositeMisuse()
{
    PlThrow(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call"));
}

namespace
{

// Maps the SQL type of a column to the type of a record field. A column whose type matches none of
// the branches keeps a default TPlVarType, so its value is not tied to a kind.
TPlVarType PlDataTypeOfColumn(const TColumnInfo &c)
{
    TPlVarType t;
    if (c.Type.IsNumeric()) {
        t.Kind = TPlTypeKind::tkNumber;
        if (c.Type.Code == TOraTypeCode::otBinaryDouble || c.Type.Code == TOraTypeCode::otBinaryFloat) {
            t.Code = c.Type.Code;
        } else if (c.Type.Code == TOraTypeCode::otNumber && c.Type.Precision > 0) {
            // Precision and scale are copied just for a NUMBER with a positive precision; a plain
            // NUMBER leaves both at their defaults and so carries no constraint.
            t.Precision = c.Type.Precision;
            // A negative scale other than -1 is kept, while -1 becomes 0: scale 2 stays 2, -2
            // stays -2, and -1 gives max(-1, 0) = 0.
            t.Scale = c.Type.Scale < 0 && c.Type.Scale != -1 ? c.Type.Scale : std::max(c.Type.Scale, 0);
        }
    } else if (c.Type.Code == TOraTypeCode::otDate) {
        t.Kind = TPlTypeKind::tkDate;
    } else if (c.Type.IsTimestamp()) {
        t.Kind = TPlTypeKind::tkDate;
        t.Code = c.Type.Code;
    } else if (c.Type.IsInterval()) {
        // Intervals share the tkDate kind with dates and timestamps, and Code tells them apart.
        // Precision and Scale are reused here for the leading field digits and the fractional
        // second digits; the latter exist for day to second intervals alone, so the other interval
        // type gets 0.
        t.Kind = TPlTypeKind::tkDate;
        t.Code = c.Type.Code;
        t.Precision = c.Type.EffectiveLeading();
        t.Scale = c.Type.Code == TOraTypeCode::otIntervalDS ? c.Type.EffectiveFractional() : 0;
    } else if (c.Type.Code == TOraTypeCode::otVarchar2 ||
               c.Type.Code == TOraTypeCode::otNVarchar2 || c.Type.Code == TOraTypeCode::otChar ||
               c.Type.Code == TOraTypeCode::otNChar || c.Type.Code == TOraTypeCode::otClob ||
               c.Type.Code == TOraTypeCode::otNClob || c.Type.Code == TOraTypeCode::otLong) {
        // No length is carried over, so a field made from a VARCHAR2(10) column does not bring
        // that limit of 10 with it.
        t.Kind = TPlTypeKind::tkString;
    }
    return t;
}

const TPlTypeInfo *PlDataInfoOf(const TPlVarType &t)
{
    // Null stands for "not a composite type", which is also the answer for a place whose type is
    // unknown, such as a host bind. Callers use the null test to tell these cases from records and
    // collections.
    return t.Kind == TPlTypeKind::tkComposite ? t.Composite.get() : nullptr;
}

// A record type whose fields come from a table or cursor: known once a session is at hand.
TPlTypeInfoPtr PlResolveRowType(TPlExec &x, const TPlTypeInfo &info)
{
    // The result is kept in the type info itself, so the statement is prepared once and later
    // records of the same type reuse its field list.
    if (info.Resolved) {
        return info.Resolved;
    }
    // Null here means the type needs no resolving because its fields were declared; PlNewRecord
    // then keeps the type it was given.
    if (info.RowTypeOf.isEmpty() && !info.RowTypeCursor) {
        return nullptr;
    }
    if (!x.Ctx->Session) {
        PlThrow(1012, QStringLiteral("not logged on"));
    }
    // The statement is prepared for its column list and no row is fetched. A cursor supplies its
    // own query text, and otherwise the stored name goes into the SELECT as it is, so it must
    // already be quoted if it needs to be.
    const QString sql = info.RowTypeCursor ? info.RowTypeCursor->Query->Sql
                                           : QStringLiteral("SELECT * FROM %1").arg(info.RowTypeOf);
    try {
        auto stmt = x.Ctx->Session->Prepare(sql);
        // The cast away from const is sound because PlRowTypeOf has just created this object with
        // make_shared as a non-const one. It is needed to set the name, which PlFitsByReference
        // compares.
        auto resolved = std::const_pointer_cast<TPlTypeInfo>(PlRowTypeOf(*stmt, x.Ctx->Host));
        resolved->Name = info.Name;
        info.Resolved = resolved;
    } catch (const EEngineError &e) {
        PlRaiseEngineError(e);
    }
    return info.Resolved;
}

// Builds a record with its nested composites set up and its field defaults evaluated. Defaults run
// at each creation, so a default that calls a function gives a fresh value for every new record.
std::shared_ptr<TPlRecord> PlNewRecord(TPlExec &x, const TPlTypeInfoPtr &type)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = type;
    // The record takes the resolved type rather than the declared one, since the declared row type
    // has no fields yet. Code that holds a record should therefore read its fields through
    // r->Type.
    if (TPlTypeInfoPtr resolved = PlResolveRowType(x, *type)) {
        r->Type = resolved;
    }
    r->Values.resize(r->Type->FieldNames.size());
    for (size_t i = 0; i < r->Values.size(); ++i) {
        // A nested composite is set up before the default is applied, so that the default is
        // coerced into a slot that already has its proper starting value.
        if (r->Type->FieldTypes[i].Kind == TPlTypeKind::tkComposite) {
            PlInitComposite(x, r->Values[i], r->Type->FieldTypes[i]);
        }
        // FieldDefaults can be shorter than the field list: PlRowTypeOf leaves it empty, so the
        // index is checked before the null test.
        if (i < r->Type->FieldDefaults.size() && r->Type->FieldDefaults[i]) {
            PlCoerceInto(r->Values[i], r->Type->FieldTypes[i], r->Type->FieldDefaults[i]->Eval(x));
        }
    }
    return r;
}

} // namespace

// Gives a slot the value that a newly declared variable of the type has. Records and index-by
// tables exist at once, while nested tables, varrays, objects and cursor variables start as NULL.
// A type that is no composite also gives NULL.
void PlInitComposite(TPlExec &x, TPlValue &slot, const TPlVarType &type)
{
    const TPlTypeInfo *info = PlDataInfoOf(type);
    if (!info) {
        slot = TPlValue();
        return;
    }
    switch (info->Kind) {
    case TPlTypeInfo::ckRecord:
        if (info->IsObject) {
            slot = TPlValue();  // atomically NULL until constructed
            return;
        }
        // PlNewRecord calls back into this function for fields that are composites themselves, so
        // a record within a record is built down to its innermost level.
        slot = TPlValue::Composite(PlNewRecord(x, type.Composite));
        return;
    case TPlTypeInfo::ckAssoc: {
        auto c = std::make_shared<TPlCollection>();
        c->Type = type.Composite;
        slot = TPlValue::Composite(std::move(c));
        return;
    }
    // These stay NULL until something is assigned or constructed. For the two collection kinds
    // that is what makes PlDataCollection raise ORA-06531 on access instead of treating them as
    // empty.
    case TPlTypeInfo::ckNested:
    case TPlTypeInfo::ckVarray:
    case TPlTypeInfo::ckRefCursor:
        slot = TPlValue();
        return;
    case TPlTypeInfo::ckCursor:
        slot = TPlValue::Composite(std::make_shared<TPlCursor>());
        return;
    }
}

// Tells whether a value can stand for a place of the given type as it is, without being converted
// or copied field by field. NULL, scalars and cursors give false, as does a type that is not
// composite.
bool PlFitsByReference(const TPlValue &v, const TPlVarType &type)
{
    const TPlTypeInfo *info = PlDataInfoOf(type);
    if (!info || v.Kind != TPlValue::vkComposite || !v.C) {
        return false;
    }
    // a type of a package is compiled again for each unit that uses it: the same by its name
    if (const auto *r = dynamic_cast<const TPlRecord *>(v.C.get())) {
        // An object fits if its type is a subtype of the wanted one. For a plain record an equal
        // name is not enough, and the field names must agree in number, order and spelling as
        // well.
        return info->IsObject ? r->Type->IsSubtypeOf(*info)
                              : r->Type.get() == info || (r->Type->Name == info->Name && r->Type->FieldNames == info->FieldNames);
    }
    if (const auto *c = dynamic_cast<const TPlCollection *>(v.C.get())) {
        // Collections are matched by kind and name; their element types are not compared.
        return c->Type.get() == info || (c->Type->Kind == info->Kind && c->Type->Name == info->Name);
    }
    return false;
}

// Assigns to a composite slot with value semantics: afterwards slot and source are independent,
// except for cursors, which stay shared. The order of the tests matters, since NULL and SQL
// strings are dealt with before the value is required to be a composite.
void PlStoreComposite(TPlValue &slot, const TPlVarType &type, TPlValue &&v)
{
    if (v.Kind == TPlValue::vkComposite && slot.Kind == TPlValue::vkComposite && v.C == slot.C) {
        return;  // the value itself back where it is (an IN OUT NOCOPY argument)
    }
    if (v.Kind == TPlValue::vkNull) {
        const TPlTypeInfo *info = PlDataInfoOf(type);
        if (info && info->Kind == TPlTypeInfo::ckRecord && !info->IsObject && slot.Kind == TPlValue::vkComposite) {
            // a record assigned NULL keeps its fields, all NULL
            auto *r = static_cast<TPlRecord *>(slot.C.get());
            // The record object stays in place and just its contents change. Nested composites
            // become plain NULL too, and TCLValue::Walk builds such a nested record again when a
            // path next goes through it.
            for (TPlValue &f : r->Values) {
                f = TPlValue();
            }
            return;
        }
        slot = TPlValue();
        return;
    }
    // Cursor types are left out, so a string assigned to a cursor variable goes on to the wrong
    // type error below.
    if (v.Kind == TPlValue::vkString && PlDataInfoOf(type) && !PlDataInfoOf(type)->IsCursor()) {
        v = PlCompositeFromSql(v.S, type);  // a collection or object fetched from SQL
        if (v.Kind == TPlValue::vkNull) {
            // The conversion itself can give NULL, and the test for vkNull above has already been
            // passed, so the case is handled again here.
            slot = TPlValue();
            return;
        }
    }
    if (v.Kind != TPlValue::vkComposite) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    const TPlTypeInfo *info = PlDataInfoOf(type);
    if (info && info->IsCursor()) {
        if (!dynamic_cast<TPlCursor *>(v.C.get())) {
            PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        slot = std::move(v); // cursor variables share the cursor
        return;
    }
    if (info && info->IsCollection()) {
        auto *c = dynamic_cast<TPlCollection *>(v.C.get());
        // Collections of two different type objects are accepted when their kinds agree, so a
        // nested table goes into a nested table, but a varray into a nested table raises
        // PLS-00382.
        if (!c || (c->Type != type.Composite && c->Type->Kind != info->Kind)) {
            PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
    } else if (info && info->Kind == TPlTypeInfo::ckRecord) {
        auto *r = dynamic_cast<TPlRecord *>(v.C.get());
        if (!r) {
            PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        if (info->IsObject) {
            // an object variable holds an instance of its type or of any subtype
            if (r->Type.get() != info && !r->Type->IsSubtypeOf(*info)) {
                PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
            }
            // A count above 1 means that another variable or element still holds the object, so it
            // is cloned. With a count of 1 the value is a temporary, such as a function result,
            // and is moved without the cost of a copy.
            if (v.C.use_count() > 1) {
                v.C = v.C->Clone();
            }
            slot = std::move(v);
            return;
        }
        // This part is for two distinct record objects. If their types are the same, control goes
        // on to the end of the function, where the whole record is replaced.
        if (slot.Kind == TPlValue::vkComposite && slot.C.get() != r) {
            auto *target = static_cast<TPlRecord *>(slot.C.get());
            if (target->Type != r->Type) {
                // records of different types: field by field, as many as both have
                if (target->Values.size() != r->Values.size()) {
                    // The field counts have to be equal: a record of 3 fields into one of 2 raises
                    // ORA-06504 before the target has changed. Field names play no part, as the
                    // copy goes by position.
                    PlThrow(6504, PlDefaultMessage(6504));
                }
                for (size_t i = 0; i < target->Values.size(); ++i) {
                    // Each source value is copied because PlCoerceInto takes an rvalue and the
                    // source record may still be in use. The target keeps its own type, so its
                    // field types decide how the values are converted.
                    PlCoerceInto(target->Values[i], target->Type->FieldTypes[i],
                                 TPlValue(r->Values[i]));
                }
                return;
            }
        }
    }
    // For a := b the object is still held by b, so a receives a clone; without it a later a.f := 1
    // would change b as well.
    if (v.C.use_count() > 1) {
        v.C = v.C->Clone();
    }
    slot = std::move(v);
}

// Describes one row of a statement as a record type. No FieldDefaults are filled in, and RowTypeOf
// stays empty, so the result counts as a type whose fields are known.
TPlTypeInfoPtr PlRowTypeOf(const TStatement &stmt, TSessionImpl *host)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    for (const TColumnInfo &c : stmt.Columns()) {
        // FieldIndex compares exactly, so after this line a field has to be looked up by its name
        // in upper case, even if the column was created with a mixed-case name.
        info->FieldNames.push_back(c.Name.toUpper());
        TPlVarType t = PlDataTypeOfColumn(c);
        // Without a host session, or when the resolver does not find the type, the field keeps
        // what PlDataTypeOfColumn gave it. REF columns are left out because they point to an
        // object instead of holding one.
        if (host && c.Type.IsNamed() && c.Type.Code != TOraTypeCode::otRef) {
            // an object or collection column: the field holds an instance of its type
            if (TPlTypeInfoPtr named = PlsqlSessionResolver(*host)->FindType({c.Type.NamedOwner(), c.Type.NamedName()})) {
                t.Kind = TPlTypeKind::tkComposite;
                t.Composite = std::move(named);
            }
        }
        info->FieldTypes.push_back(std::move(t));
    }
    return info;
}

// Turns the current row of the statement into a record, matching columns to fields by position.
// The type must not have more fields than the statement has columns, since Columns() is indexed
// without a check.
TPlValue PlRecordFromRow(const TStatement &stmt, const TPlTypeInfoPtr &type)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = type;
    const int n = int(type->FieldNames.size());
    r->Values.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // The value goes first from its SQL form to an interpreter value, using the column type,
        // and then into the field under the field's own declared type.
        PlCoerceInto(r->Values[size_t(i)], type->FieldTypes[size_t(i)],
                     PlValueOfSql(stmt.Value(i), stmt.Columns()[size_t(i)].Type));
    }
    return TPlValue::Composite(std::move(r));
}

// ---------------------------------------------------------------------------------------------
// Targets and element access

namespace
{

// Gives the integer form of a subscript. Element access, the collection methods and the bulk
// attributes share it, so a NULL subscript raises the same error in each, unless the caller tests
// for NULL beforehand.
qint64 PlDataIntIndex(const TPlValue &v)
{
    if (v.IsNull()) {
        PlValueError(QStringLiteral("NULL index table key value"));
    }
    const TPlValue n = PlToNumber(v);
    return PlRoundedInt(n);
}

// Gives the collection stored at v and raises an error if there is none, so the result is never
// null. The type of the place is needed because a NULL value does not tell what kind of collection
// it would be.
TPlCollection *PlDataCollection(TPlValue *v, const TPlVarType &type, TPlExec &x, bool write)
{
    if (v->Kind == TPlValue::vkNull) {
        const TPlTypeInfo *info = PlDataInfoOf(type);
        if (write && (!info || info->Kind == TPlTypeInfo::ckAssoc)) {
            // an index-by table comes into being when written (also a host bind)
            TPlVarType t = type;
            // No type is known for a host bind, so a new index-by type is made up for it.
            // IndexByString is not set, and the table then keeps that type for later accesses.
            if (!info) {
                auto assoc = std::make_shared<TPlTypeInfo>();
                assoc->Kind = TPlTypeInfo::ckAssoc;
                t.Kind = TPlTypeKind::tkComposite;
                t.Composite = assoc;
            }
            PlInitComposite(x, *v, t);
        } else if (info && info->Kind == TPlTypeInfo::ckAssoc) {
            // Reading from an index-by table that is still NULL reports ORA-01403, the same as a
            // missing element. The other kinds need a constructor first and report ORA-06531.
            PlThrow(1403, PlDefaultMessage(1403));
        } else {
            PlThrow(6531, PlDefaultMessage(6531));
        }
    }
    auto *c =
        v->Kind == TPlValue::vkComposite ? dynamic_cast<TPlCollection *>(v->C.get()) : nullptr;
    // Reached when something other than a collection is subscripted, for example v(1) where v
    // holds a number or a record.
    if (!c) {
        PlThrow(6550, QStringLiteral("PLS-00222: no function with this name exists in this scope"));
    }
    return c;
}

} // namespace

// Finds the place a path stands for, starting from a host bind, a stored package's variable or a
// slot of a stack frame, and lets Walk follow the steps. The pointer leads into live storage: it
// stays valid while other elements are added to a std::map, but not after its own element is
// deleted.
TPlValue *TCLValue::Resolve(TPlExec &x, bool write, TPlVarType *type)
{
    TPlValue *cur = nullptr;
    if (!Bind.isEmpty()) {
        if (!x.Ctx->Binds) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        auto it = x.Ctx->Binds->find(Bind);
        if (it == x.Ctx->Binds->end()) {
            PlThrow(1008, QStringLiteral("not all variables bound"));
        }
        cur = &it->second;
    } else if (External) {
        cur = External->Ref(*x.Ctx);
    } else {
        // Up selects the frame and Slot the variable in it; BuildPath set both from the symbol it
        // found at compile time.
        cur = &x.FrameAt(Up)->Slots[size_t(Slot)];
    }
    return Walk(x, cur, write, type);
}

// Follows the steps from cur to the final place. With write set, missing elements are created on
// the way, while without it they raise ORA-01403. The type of the place goes to *type if the
// caller asks for it, so that a value can be coerced to it.
TPlValue *TCLValue::Walk(TPlExec &x, TPlValue *cur, bool write, TPlVarType *type)
{
    // The declared type is carried along beside the value, since a NULL found on the way has no
    // type of its own and the next step depends on what it should have been.
    TPlVarType curType = Type;
    for (TStep &step : Steps) {
        if (!step.Index) {
            if (cur->Kind == TPlValue::vkNull) {
                const TPlTypeInfo *info = PlDataInfoOf(curType);
                if (info && info->IsObject) {
                    // an attribute of a NULL object reads as NULL; writing it is an error
                    if (write) {
                        PlThrow(6530, PlDefaultMessage(6530));
                    }
                    // The caller expects a pointer, but a NULL object has no place to point to, so
                    // one slot per thread stands in. It is reset on each use and shared by all
                    // such reads on the thread, so the value must be copied out before the next
                    // one.
                    static thread_local TPlValue nullAttribute;
                    nullAttribute = TPlValue();
                    const int f = info->FieldIndex(step.Field);
                    if (type) {
                        *type = f >= 0 ? info->FieldTypes[size_t(f)] : TPlVarType();
                    }
                    return &nullAttribute;
                }
                // Only a plain record can be brought into being here. A field of any other NULL
                // value raises ORA-06530, and so does a field of a value whose type is unknown.
                if (!info || info->Kind != TPlTypeInfo::ckRecord) {
                    PlThrow(6530, PlDefaultMessage(6530));
                }
                // This also happens on a read: a nested record that became NULL through its
                // parent's assignment is built again, so the path can go on to its fields.
                PlInitComposite(x, *cur, curType);
            }
            auto *r = cur->Kind == TPlValue::vkComposite ? dynamic_cast<TPlRecord *>(cur->C.get())
                                                         : nullptr;
            if (!r) {
                PlThrow(6550, QStringLiteral("PLS-00487: Invalid reference to variable '%1'")
                                  .arg(step.Field));
            }
            const int f = r->Type->FieldIndex(step.Field);
            if (f < 0) {
                PlThrow(
                    6550,
                    QStringLiteral("PLS-00302: component '%1' must be declared").arg(step.Field));
            }
            // The type comes from the record itself and not from curType, because the record may
            // be of a resolved row type or an object subtype with fields the declared type does
            // not list.
            curType = r->Type->FieldTypes[size_t(f)];
            cur = &r->Values[size_t(f)];
            continue;
        }
        TPlCollection *c = PlDataCollection(cur, curType, x, write);
        const TPlValue key = step.Index->Eval(x);
        const TPlTypeInfo &info = *c->Type;
        // From here on curType is the element type, which is needed below to set up a new element
        // and is the type of the next step's starting point.
        curType = info.Element;
        if (info.IndexByString) {
            if (key.IsNull()) {
                PlValueError(QStringLiteral("NULL index table key value"));
            }
            const QString k = PlToText(key);
            auto it = c->Named.find(k);
            if (it == c->Named.end()) {
                if (!write) {
                    PlThrow(1403, PlDefaultMessage(1403));
                }
                it = c->Named.emplace(k, TPlValue()).first;
                // A new composite element gets its starting value at once, so that t('A').f := 1
                // finds a record to store the field in.
                if (curType.Kind == TPlTypeKind::tkComposite) {
                    PlInitComposite(x, it->second, curType);
                }
            }
            cur = &it->second;
            continue;
        }
        const qint64 i = PlDataIntIndex(key);
        // Nested tables and varrays have bounds, and index-by tables do not. For a varray with
        // limit 10 and Size 3, subscript 11 raises ORA-06532, 5 raises ORA-06533 and 2 goes on.
        // Writing past Size never grows the collection; that takes EXTEND.
        if (info.Kind != TPlTypeInfo::ckAssoc) {
            if (i < 1 || (info.Kind == TPlTypeInfo::ckVarray && i > info.Limit) ||
                i > 2147483647LL) {
                PlThrow(6532, PlDefaultMessage(6532));
            }
            if (i > c->Size) {
                PlThrow(6533, PlDefaultMessage(6533));
            }
        }
        auto it = c->Items.find(i);
        // For a bounded collection this is a gap left by DELETE: the subscript is within Size but
        // the element is gone. Reading it raises ORA-01403, and writing puts the element back.
        if (it == c->Items.end()) {
            if (!write) {
                PlThrow(1403, PlDefaultMessage(1403));
            }
            it = c->Items.emplace(i, TPlValue()).first;
            if (curType.Kind == TPlTypeKind::tkComposite) {
                PlInitComposite(x, it->second, curType);
            }
        }
        cur = &it->second;
    }
    if (type) {
        *type = curType;
    }
    return cur;
}

// The value is coerced to the type of the place that was reached, not of the variable the path
// starts from, so v.f(3) := x follows the element type of f.
void TCLValue::Store(TPlExec &x, TPlValue &&v)
{
    TPlVarType t;
    TPlValue *slot = Resolve(x, true, &t);
    PlCoerceInto(*slot, t, std::move(v));
}

namespace
{

struct TCPathRead : TCExpr {
    std::unique_ptr<TCLValue> Path;
    TPlValue Eval(TPlExec &x) override { return Path->Read(x); }
};

// An element or field of what a function returns: f(x)(i), f(x).field, f(x)(i).field
struct TCResultPathRead : TCExpr {
    TCExprPtr Source;
    std::unique_ptr<TCLValue> Path;
    TPlValue Eval(TPlExec &x) override
    {
        // The function result lives in this local while Walk points into it, and the return
        // statement copies the value out before the local goes away. The path starts without a
        // type, so a NULL result raises ORA-06530 on a field and ORA-06531 on a subscript.
        TPlValue held = Source->Eval(x);
        return *Path->Walk(x, &held, false, nullptr);
    }
};

}  // namespace

// Wraps an expression so that the named fields are read from its result one after another: fields
// A and B give source.A.B. The source is evaluated once per read.
TCExprPtr PlFieldsOf(TCExprPtr source, const QStringList &fields)
{
    auto r = std::make_unique<TCResultPathRead>();
    r->Source = std::move(source);
    r->Path = std::make_unique<TCLValue>();
    for (const QString &f : fields) {
        TCLValue::TStep step;
        step.Field = f;
        r->Path->Steps.push_back(std::move(step));
    }
    return r;
}

namespace {

struct TCPathAssign : TCStmt {
    std::unique_ptr<TCLValue> Target;
    TCExprPtr Value;
    TPlFlow Exec(TPlExec &x) override
    {
        // The value is computed before the target is resolved. If the expression fails, no element
        // has been created for the target, and subscripts in the target are evaluated after the
        // right-hand side.
        TPlValue v = Value->Eval(x);
        Target->Store(x, std::move(v));
        return TPlFlow::flNormal;
    }
};

// ---- collection methods

enum class TPlCollMethod {
    cmCount,
    cmFirst,
    cmLast,
    cmNext,
    cmPrior,
    cmExists,
    cmLimit,
    cmDelete,
    cmExtend,
    cmTrim
};

// Names must be in upper case to match. *m is left untouched when the answer is false, so it may
// be used only after a true result.
bool PlDataMethodOf(const QString &name, TPlCollMethod *m)
{
    static const std::pair<const char *, TPlCollMethod> names[] = {
        {"COUNT", TPlCollMethod::cmCount},   {"FIRST", TPlCollMethod::cmFirst},
        {"LAST", TPlCollMethod::cmLast},     {"NEXT", TPlCollMethod::cmNext},
        {"PRIOR", TPlCollMethod::cmPrior},   {"EXISTS", TPlCollMethod::cmExists},
        {"LIMIT", TPlCollMethod::cmLimit},   {"DELETE", TPlCollMethod::cmDelete},
        {"EXTEND", TPlCollMethod::cmExtend}, {"TRIM", TPlCollMethod::cmTrim},
    };
    for (const auto &n : names) {
        if (name == QLatin1String(n.first)) {
            *m = n.second;
            return true;
        }
    }
    return false;
}

// Turns a position in the collection into a key value, with the end position giving NULL. Just the
// iterator chosen by named is looked at, so callers pass any valid iterator for the other map.
TPlValue PlDataKey(const TPlCollection &c, bool named, std::map<qint64, TPlValue>::const_iterator i,
                   std::map<QString, TPlValue>::const_iterator s)
{
    if (named) {
        return s == c.Named.end() ? TPlValue() : TPlValue::Str(s->first);
    }
    return i == c.Items.end() ? TPlValue() : TPlValue::Int(i->first);
}

// A call such as v.COUNT or v.EXTEND(2). Exactly one of Coll and Source is to be set: Coll works
// on the stored collection in place, while Source yields a temporary on which changes would be
// lost.
struct TCCollMethod : TCExpr {
    std::unique_ptr<TCLValue> Coll;
    TCExprPtr Source;  // instead of Coll: the collection a function returns, f(x).COUNT
    TPlCollMethod Method = TPlCollMethod::cmCount;
    TCExprPtr Arg1, Arg2;

    TPlValue Eval(TPlExec &x) override
    {
        TPlVarType type;
        TPlValue held;
        TPlValue *v = &held;
        if (Source) {
            held = Source->Eval(x);
        } else {
            v = Coll->Resolve(x, false, &type);
        }
        if (v->Kind == TPlValue::vkNull) {
            const TPlTypeInfo *info = PlDataInfoOf(type);
            // EXISTS is the one method that accepts a NULL collection of any kind and answers
            // false; the test comes before the error for uninitialized collections for that
            // reason.
            if (Method == TPlCollMethod::cmExists) {
                return TPlValue::Bool(false);
            }
            if (!info || info->Kind != TPlTypeInfo::ckAssoc) {
                PlThrow(6531, PlDefaultMessage(6531));
            }
        }
        // Write access is asked for even by methods that just read, so a NULL index-by table
        // becomes an empty one and COUNT works on it instead of raising ORA-01403.
        TPlCollection *c = PlDataCollection(v, type, x, true);
        const bool named = c->Type->IndexByString;
        const TPlTypeInfo::TKind kind = c->Type->Kind;
        switch (Method) {
        case TPlCollMethod::cmCount:
            return TPlValue::Int(c->Count());
        case TPlCollMethod::cmLimit:
            // Nested tables and index-by tables have no upper bound and answer NULL.
            return kind == TPlTypeInfo::ckVarray ? TPlValue::Int(c->Type->Limit) : TPlValue();
        case TPlCollMethod::cmFirst:
            // In an empty map begin() equals end(), which PlDataKey turns into NULL.
            return PlDataKey(*c, named, c->Items.begin(), c->Named.begin());
        case TPlCollMethod::cmLast:
            // std::prev may not be applied to the begin of an empty map, so the empty case passes
            // end() and also gives NULL.
            return PlDataKey(*c, named,
                             c->Items.empty() ? c->Items.end() : std::prev(c->Items.end()),
                             c->Named.empty() ? c->Named.end() : std::prev(c->Named.end()));
        case TPlCollMethod::cmNext:
        case TPlCollMethod::cmPrior:
        case TPlCollMethod::cmExists: {
            const TPlValue key = Arg1->Eval(x);
            // A NULL key is no error for these three methods, so it is answered here before
            // PlDataIntIndex would raise one.
            if (key.IsNull()) {
                return Method == TPlCollMethod::cmExists ? TPlValue::Bool(false) : TPlValue();
            }
            if (named) {
                const QString k = PlToText(key);
                if (Method == TPlCollMethod::cmExists) {
                    return TPlValue::Bool(c->Named.count(k) > 0);
                }
                if (Method == TPlCollMethod::cmNext) {
                    // The key need not be in the collection, as upper_bound gives the first key
                    // above it. With keys A and C, NEXT('B') is C and NEXT('C') is NULL. String
                    // keys follow the QString order of the map.
                    return PlDataKey(*c, true, c->Items.end(), c->Named.upper_bound(k));
                }
                auto it = c->Named.lower_bound(k);
                return PlDataKey(*c, true, c->Items.end(),
                                 it == c->Named.begin() ? c->Named.end() : std::prev(it));
            }
            const qint64 k = PlDataIntIndex(key);
            if (Method == TPlCollMethod::cmExists) {
                return TPlValue::Bool(c->Items.count(k) > 0);
            }
            if (Method == TPlCollMethod::cmNext) {
                return PlDataKey(*c, false, c->Items.upper_bound(k), c->Named.end());
            }
            // lower_bound finds the first key not below k, so the entry before it is the nearest
            // lower one. With keys 1, 3 and 7, PRIOR(3) is 1, PRIOR(4) is 3 and PRIOR(1) is NULL
            // because nothing comes before the first entry.
            auto it = c->Items.lower_bound(k);
            return PlDataKey(*c, false, it == c->Items.begin() ? c->Items.end() : std::prev(it),
                             c->Named.end());
        }
        case TPlCollMethod::cmDelete: {
            // Without arguments Size goes back to 0, so a nested table needs EXTEND before it can
            // be written again. The forms with arguments leave Size alone: after DELETE(2) on
            // three elements, subscript 2 is a gap that can be assigned again.
            if (!Arg1) {
                c->Items.clear();
                c->Named.clear();
                c->Size = 0;
                return TPlValue();
            }
            const TPlValue a = Arg1->Eval(x);
            // A single argument is treated as a range from that key to itself. If either bound is
            // NULL nothing is deleted.
            const TPlValue b = Arg2 ? Arg2->Eval(x) : a;
            if (a.IsNull() || b.IsNull()) {
                return TPlValue();
            }
            if (named) {
                const QString from = PlToText(a);
                const QString to = PlToText(b);
                if (from <= to) {
                    c->Named.erase(c->Named.lower_bound(from), c->Named.upper_bound(to));
                }
            } else {
                const qint64 from = PlDataIntIndex(a);
                const qint64 to = PlDataIntIndex(b);
                // Keys 1, 3, 5, 8 with DELETE(2, 5): lower_bound(2) is at 3 and upper_bound(5) at
                // 8, so 3 and 5 go. A reversed range deletes nothing and must not reach erase,
                // which needs its iterators in order.
                if (from <= to) {
                    c->Items.erase(c->Items.lower_bound(from), c->Items.upper_bound(to));
                }
            }
            return TPlValue();
        }
        case TPlCollMethod::cmExtend: {
            qint64 n = 1;
            if (Arg1) {
                const TPlValue a = Arg1->Eval(x);
                // EXTEND(NULL) adds nothing, whereas EXTEND without an argument adds one element.
                n = a.IsNull() ? 0 : PlDataIntIndex(a);
            }
            if (n < 0) {
                PlThrow(6532, PlDefaultMessage(6532));
            }
            // Checked before anything is added, so a failing call leaves the varray as it was.
            // With limit 10 and Size 8, EXTEND(3) gives 11 and raises ORA-06532, while EXTEND(2)
            // just fits.
            if (kind == TPlTypeInfo::ckVarray && c->Size + n > c->Type->Limit) {
                PlThrow(6532, PlDefaultMessage(6532));
            }
            TPlValue fill;
            if (Arg2) {
                // The second argument is the subscript of an element to repeat, so EXTEND(2, 1) on
                // (10, 20) gives (10, 20, 10, 10). It must lie within 1 to Size; an element that
                // was deleted is allowed and fills with NULL.
                const qint64 from = PlDataIntIndex(Arg2->Eval(x));
                auto it = c->Items.find(from);
                if (from < 1 || from > c->Size) {
                    PlThrow(6533, PlDefaultMessage(6533));
                }
                if (it != c->Items.end()) {
                    fill = it->second;
                }
            }
            for (qint64 i = 0; i < n; ++i) {
                // New elements go after Size and not into gaps: with Size 3 and element 2 deleted,
                // EXTEND creates subscript 4. An element that is neither filled nor composite
                // stays NULL.
                TPlValue &slot = c->Items[++c->Size];
                if (Arg2) {
                    PlCoerceInto(slot, c->Type->Element, TPlValue(fill));
                } else if (c->Type->Element.Kind == TPlTypeKind::tkComposite) {
                    PlInitComposite(x, slot, c->Type->Element);
                }
            }
            return TPlValue();
        }
        case TPlCollMethod::cmTrim: {
            qint64 n = 1;
            if (Arg1) {
                const TPlValue a = Arg1->Eval(x);
                n = a.IsNull() ? 0 : PlDataIntIndex(a);
            }
            // The limit is Size, which includes deleted elements. TRIM(4) on a collection of Size
            // 3 raises ORA-06533, and TRIM(0) or TRIM(NULL) changes nothing.
            if (n < 0 || n > c->Size) {
                PlThrow(6533, PlDefaultMessage(6533));
            }
            // Size has to shrink first, because the erase uses the new value to find what lies
            // beyond it. Deleted positions count too: at Size 5 with element 5 already gone,
            // TRIM(2) gives Size 3 and removes element 4 alone.
            c->Size -= n;
            c->Items.erase(c->Items.upper_bound(c->Size), c->Items.end());
            return TPlValue();
        }
        }
        return TPlValue();
    }
};

// Runs a collection method for its effect and drops the result. CompileCollectionCall lets only
// DELETE, EXTEND and TRIM through to here.
struct TCCollMethodStmt : TCStmt {
    std::unique_ptr<TCCollMethod> Method;
    TPlFlow Exec(TPlExec &x) override
    {
        Method->Eval(x);
        return TPlFlow::flNormal;
    }
};

// A nested table or varray made by its type's constructor.
struct TCConstruct : TCExpr {
    TPlTypeInfoPtr Type;
    std::vector<TCExprPtr> Args;
    TPlValue Eval(TPlExec &x) override
    {
        auto c = std::make_shared<TPlCollection>();
        c->Type = Type;
        // The count is known before any argument is evaluated, so too many values for a varray
        // raise ORA-06532 without running the argument expressions.
        if (Type->Kind == TPlTypeInfo::ckVarray && qint64(Args.size()) > Type->Limit) {
            PlThrow(6532, PlDefaultMessage(6532));
        }
        for (auto &a : Args) {
            // Arguments take subscripts 1, 2, 3 and so on in the order written, each coerced to
            // the element type. With no arguments the result is an empty collection of Size 0,
            // which is not the same as NULL.
            PlCoerceInto(c->Items[++c->Size], Type->Element, a->Eval(x));
        }
        return TPlValue::Composite(std::move(c));
    }
};

// SQL%BULK_EXCEPTIONS: without Index its COUNT, else the j-th failure's iteration or code
struct TCBulkException : TCExpr {
    TCExprPtr Index;
    bool Code = false;
    TPlValue Eval(TPlExec &x) override
    {
        if (!Index) {
            return TPlValue::Int(qint64(x.BulkExceptions.size()));
        }
        const qint64 j = PlDataIntIndex(Index->Eval(x));
        // j counts from 1 while the vector counts from 0, hence j - 1 below. With two failures
        // recorded, j may be 1 or 2, and 0 or 3 raises ORA-01403.
        if (j < 1 || j > qint64(x.BulkExceptions.size())) {
            PlThrow(1403, PlDefaultMessage(1403));
        }
        const auto &e = x.BulkExceptions[size_t(j - 1)];
        return TPlValue::Int(Code ? e.second : e.first);
    }
};

// Gives the row count recorded for one iteration of a bulk statement. An iteration without an
// entry answers 0 and raises no error.
struct TCBulkRowCount : TCExpr {
    TCExprPtr Index;
    TPlValue Eval(TPlExec &x) override
    {
        const qint64 i = PlDataIntIndex(Index->Eval(x));
        auto it = x.BulkRowCounts.find(i);
        return it == x.BulkRowCounts.end() ? TPlValue::Int(0) : TPlValue::Int(it->second);
    }
};

} // namespace

namespace
{

// A qualified expression of an associative array (t(k => v, ..)) or a record (r(v, ..),
// r(f => v, ..)).
struct TCQualified : TCExpr {
    TPlTypeInfoPtr Type;
    std::vector<std::pair<TCExprPtr, TCExprPtr>> Entries;  // associative arrays: key, value
    std::vector<TCExprPtr> Fields;                         // records: by field (null: NULL)
    TPlValue Eval(TPlExec &x) override
    {
        if (Type->Kind == TPlTypeInfo::ckRecord) {
            auto r = std::make_shared<TPlRecord>();
            r->Type = Type;
            r->Values.resize(Type->FieldNames.size());
            // Fields is sized to the number of fields by CompileQualified, so i is valid for the
            // type's vectors as well.
            for (size_t i = 0; i < Fields.size(); ++i) {
                if (Type->FieldTypes[i].Kind == TPlTypeKind::tkComposite) {
                    PlInitComposite(x, r->Values[i], Type->FieldTypes[i]);
                }
                // A field that was given wins over its default, and a field without either stays
                // at its starting value. For a record (a DEFAULT 5, b), r(b => 2) gives a = 5 and
                // b = 2.
                if (Fields[i]) {
                    PlCoerceInto(r->Values[i], Type->FieldTypes[i], Fields[i]->Eval(x));
                } else if (i < Type->FieldDefaults.size() && Type->FieldDefaults[i]) {
                    PlCoerceInto(r->Values[i], Type->FieldTypes[i], Type->FieldDefaults[i]->Eval(x));
                }
            }
            return TPlValue::Composite(std::move(r));
        }
        auto c = std::make_shared<TPlCollection>();
        c->Type = Type;
        // Entries run in the order written, the key before its value. A key that comes twice
        // reaches the same slot again, so t(1 => 'x', 1 => 'y') ends with 'y'.
        for (auto &[keyExpr, valueExpr] : Entries) {
            const TPlValue key = keyExpr->Eval(x);
            if (key.IsNull()) {
                PlValueError(QStringLiteral("NULL index table key value"));
            }
            TPlValue &slot = Type->IndexByString ? c->Named[PlToText(key)] : c->Items[PlDataIntIndex(key)];
            PlCoerceInto(slot, Type->Element, valueExpr->Eval(x));
        }
        return TPlValue::Composite(std::move(c));
    }
};

} // namespace

TCExprPtr TPlCompiler::CompileQualified(const TPlTypeInfoPtr &type, const TFunctionCallExpr &call)
{
    auto q = std::make_unique<TCQualified>();
    q->Type = type;
    // The code after each call of this relies on Fail not returning: it goes on to use a pair or a
    // field index that the test has just found to be missing.
    const auto wrong = [&] {
        Fail(call.Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(type->Name));
    };
    // k => v with an expression for the key is a call named "=>" (the SQL parser's form)
    const auto keyed = [](const TFunctionArg &a) -> const TFunctionCallExpr * {
        const auto *pair = a.Name.IsEmpty() && a.Value ? a.Value->As<TFunctionCallExpr>() : nullptr;
        return pair && !pair->Object && pair->Name.size() == 1 && pair->Name[0].Name == QLatin1String("=>") &&
                       pair->Args.size() == 2
                   ? pair
                   : nullptr;
    };
    if (type->Kind == TPlTypeInfo::ckAssoc) {
        for (const TFunctionArg &a : call.Args) {
            const TFunctionCallExpr *pair = keyed(a);
            // An index-by table has no positions to fill, so an argument with neither a key
            // expression nor a name is rejected.
            if (!pair && a.Name.IsEmpty()) {
                wrong();
            }
            TCExprPtr key;
            if (pair) {
                key = CompileExpr(pair->Args[0].Value.get());
                q->Entries.emplace_back(std::move(key), CompileExpr(pair->Args[1].Value.get()));
                continue;
            } else {
                // k => v with a name for the key: a variable or constant of that name
                TColumnRefExpr ref;
                ref.Offset = a.Name.Offset;
                ref.Parts.push_back(a.Name);
                // The parser took the key for an argument name, so it is wrapped in a column
                // reference and compiled like any other use of that variable or constant.
                key = CompileExpr(&ref);
            }
            q->Entries.emplace_back(std::move(key), CompileExpr(a.Value.get()));
        }
        return q;
    }
    // Entries that remain null mark the fields that were left out; TCQualified then falls back on
    // their defaults.
    q->Fields.resize(type->FieldNames.size());
    for (size_t i = 0; i < call.Args.size(); ++i) {
        const TFunctionArg &a = call.Args[i];
        size_t f = i;
        if (!a.Name.IsEmpty()) {
            const int named = type->FieldIndex(a.Name.Name);
            if (named < 0) {
                wrong();
            }
            f = size_t(named);
        }
        // Three mistakes are caught here: an expression as key, more arguments than fields, and a
        // field given twice. In r(1, a => 2) with a as the first field, the first argument has
        // filled position 0, so the second one fails.
        if (keyed(a) || f >= q->Fields.size() || q->Fields[f]) {
            wrong();
        }
        q->Fields[f] = CompileExpr(a.Value.get());
    }
    return q;
}

// Builds a constructor call from arguments that are already compiled, for callers that cannot name
// TCConstruct because it is local to this namespace. The varray limit is checked when the
// expression runs, not here.
TCExprPtr PlMakeConstructor(const TPlTypeInfoPtr &type, std::vector<TCExprPtr> args)
{
    auto c = std::make_unique<TCConstruct>();
    c->Type = type;
    c->Args = std::move(args);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Compiler

bool TPlCompiler::CompositeTypeOf(const TTypeSpec &t, TPlVarType *out)
{
    // A %ROWTYPE name is first looked up as a cursor or a cursor variable in scope, and otherwise
    // taken as a table. For a cursor or a table just the origin is recorded; the columns become
    // known when PlResolveRowType or PlResolveRowTypeIn prepares the query.
    if (t.Attribute == QLatin1String("ROWTYPE")) {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->Name = t.Text.toUpper();
        int up = 0;
        const TPlSymbol *s = t.Schema.IsEmpty() ? Find(t.TypeIdent.Name, &up) : nullptr;
        const TPlTypeInfo *cursor = s ? PlDataInfoOf(s->Type) : nullptr;
        if (cursor && cursor->Kind == TPlTypeInfo::ckCursor && cursor->Cursor) {
            // The row type keeps a bare pointer, so the cursor declaration has to live at least as
            // long as this type info.
            info->RowTypeCursor = cursor->Cursor.get();
        } else if (cursor && cursor->Kind == TPlTypeInfo::ckRefCursor && s->Kind != TPlSymbol::syType &&
                   cursor->Element.Kind == TPlTypeKind::tkComposite) {
            // a cursor variable of a REF CURSOR type with a RETURN type: that row type
            *out = cursor->Element;
            return true;
        } else {
            // This text is put into SELECT * FROM later, so a schema and a table are joined with a
            // dot. Whether the table exists is not known until then.
            info->RowTypeOf = t.Schema.IsEmpty()
                                  ? t.TypeIdent.Name
                                  : QStringLiteral("%1.%2").arg(t.Schema.Name, t.TypeIdent.Name);
            if (t.TypeIdent.Quoted) {
                info->RowTypeOf = QStringLiteral("\"%1\"").arg(t.TypeIdent.Name);
            }
        }
        out->Kind = TPlTypeKind::tkComposite;
        out->Composite = info;
        return true;
    }
    if (t.Attribute == QLatin1String("TYPE")) {
        int up = 0;
        const TPlSymbol *s = t.Schema.IsEmpty() ? Find(t.TypeIdent.Name, &up) : nullptr;
        if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            *out = s->Type;
            // The new variable takes over the type but not the NOT NULL constraint, which would
            // demand an initial value for it.
            out->NotNull = false;
            return true;
        }
        // record.field%TYPE: the field's declared type
        if (!t.Schema.IsEmpty()) {
            // In REC.F%TYPE the parser's Schema part holds the record name, and TypeIdent the
            // field.
            s = Find(t.Schema.Name, &up);
            const TPlTypeInfo *info = s ? PlDataInfoOf(s->Type) : nullptr;
            if (info && info->Kind == TPlTypeInfo::ckRecord) {
                const int f = info->FieldIndex(t.TypeIdent.Name);
                // A field that is not found is no error yet, because the same two parts may also
                // name a table and a column.
                if (f >= 0) {
                    *out = info->FieldTypes[size_t(f)];
                    return true;
                }
            }
        }
        // table.column%TYPE: the column's value as it comes; its SQL type tells overloads apart
        *out = TPlVarType();
        if (!t.Schema.IsEmpty()) {
            QStringList table;
            // With three parts, S.T.C, the table is S.T and the column C; with two parts, T.C, the
            // Schema part is the table itself.
            if (!t.Middle.IsEmpty()) {
                table << t.Schema.Name << t.Middle.Name;
            } else {
                table << t.Schema.Name;
            }
            // If the column cannot be found, or has an object or collection type, SqlCode stays
            // unset and the variable is simply untyped. No error is raised.
            if (TOraType column; Names().ColumnType(table, t.TypeIdent.Name, column) && !column.IsNamed()) {
                out->SqlCode = column.Code;
            }
        }
        return true;
    }
    if (t.UserDefined && t.Schema.IsEmpty()) {
        if (t.Name == QLatin1String("SYS_REFCURSOR")) {
            // SYS_REFCURSOR is checked before the symbols in scope. Its type info has no Element,
            // so %ROWTYPE of such a variable does not find a row type through it.
            auto info = std::make_shared<TPlTypeInfo>();
            info->Kind = TPlTypeInfo::ckRefCursor;
            info->Name = t.Name;
            out->Kind = TPlTypeKind::tkComposite;
            out->Composite = info;
            return true;
        }
        int up = 0;
        const TPlSymbol *s = Find(t.Name, &up);
        if (s && s->Kind == TPlSymbol::syType) {
            // Type symbols come in two forms, as CompileTypeDecl creates them: a set TypeInfo is a
            // record, collection or cursor type, and a null one means a subtype whose definition
            // is in Type.
            if (s->TypeInfo) {
                out->Kind = TPlTypeKind::tkComposite;
                out->Composite = s->TypeInfo;
            } else {
                *out = s->Type; // SUBTYPE
            }
            return true;
        }
    }
    if (t.UserDefined && t.Attribute.isEmpty()) {
        QStringList parts;
        if (!t.Schema.IsEmpty()) {
            parts << t.Schema.Name;
        }
        parts << t.Name;
        // A schema type has at most two parts, so it is tried only when there is no middle one. It
        // comes before packages, which means that for A.B a type B in schema A wins over a type B
        // in package A.
        if (TPlTypeInfoPtr schemaType = t.Middle.IsEmpty() ? SchemaType(parts, t.Offset) : nullptr) {
            out->Kind = TPlTypeKind::tkComposite;
            out->Composite = schemaType;
            return true;
        }
        // PKG.TYPE and SCHEMA.PKG.TYPE: a type of a package specification
        if (!t.Schema.IsEmpty()) {
            QStringList pkgParts;
            pkgParts << t.Schema.Name;
            if (!t.Middle.IsEmpty()) {
                pkgParts << t.Middle.Name;
            }
            pkgParts << t.Name;
            // The sources are tried in turn and the first hit decides: members of the unit's own
            // package, built-in types, built-in subtypes, then the specifications of other
            // packages.
            if (const TPlSymbol *own = FindOwnMember(pkgParts); own && own->Kind == TPlSymbol::syType) {
                if (own->TypeInfo) {
                    out->Kind = TPlTypeKind::tkComposite;
                    out->Composite = own->TypeInfo;
                } else {
                    *out = own->Type;
                }
                return true;
            }
            if (TPlTypeInfoPtr builtin = PlsqlFindBuiltinType(pkgParts)) {
                out->Kind = TPlTypeKind::tkComposite;
                out->Composite = builtin;
                return true;
            }
            if (PlsqlFindBuiltinSubtype(pkgParts, *out)) {
                return true;
            }
            if (Names().FindPackageType(pkgParts, *out)) {
                return true;
            }
            // A qualified name that nothing above knows can only be an error. An unqualified one
            // falls out of this block and returns false, which leaves the decision to the caller.
            Fail(t.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(pkgParts.join(QLatin1Char('.'))));
        }
    }
    return false;
}

// Compiles a TYPE or SUBTYPE declaration into a type symbol. The symbol is declared last, so a
// failing declaration leaves none behind, and a type that names itself in its own fields does not
// find itself.
void TPlCompiler::CompileTypeDecl(const TPlDecl &d)
{
    const TPlTypeDef &def = *d.TypeDef;
    auto info = std::make_shared<TPlTypeInfo>();
    info->Name = d.Name.Name;
    TPlVarType subtype;
    switch (def.Kind) {
    case TPlTypeDefKind::tdRecord:
        info->Kind = TPlTypeInfo::ckRecord;
        for (const TPlField &f : def.Fields) {
            // Each field is compared with those already added, so the error points at the second
            // of two equal names.
            if (info->FieldIndex(f.Name.Name) >= 0) {
                Fail(f.Name.Offset, 410,
                     QStringLiteral(
                         "duplicate fields in RECORD,TABLE or argument list are not permitted"));
            }
            // FieldNames, FieldTypes and FieldDefaults are parallel vectors and must grow
            // together; a field without a default adds a null entry to keep the positions in step.
            info->FieldNames.push_back(f.Name.Name);
            TPlVarType ft = TypeOf(f.Type);
            ft.NotNull = f.NotNull;
            info->FieldTypes.push_back(ft);
            info->FieldDefaults.push_back(
                f.Default ? std::shared_ptr<TCExpr>(CompileExpr(f.Default.get())) : nullptr);
        }
        break;
    case TPlTypeDefKind::tdAssocArray:
    case TPlTypeDefKind::tdNestedTable:
    case TPlTypeDefKind::tdVarray: {
        info->Kind = def.Kind == TPlTypeDefKind::tdAssocArray
                         ? TPlTypeInfo::ckAssoc
                         : (def.Kind == TPlTypeDefKind::tdVarray ? TPlTypeInfo::ckVarray
                                                                 : TPlTypeInfo::ckNested);
        info->Element = TypeOf(def.ElementType);
        info->Element.NotNull = def.ElementNotNull;
        info->Limit = def.Limit;
        if (def.Kind == TPlTypeDefKind::tdAssocArray) {
            const TPlVarType key = TypeOf(def.IndexType);
            // The key type decides which map the collection uses: strings go to Named and integers
            // to Items. Any other key type, such as NUMBER or DATE, is refused.
            if (key.Kind == TPlTypeKind::tkString) {
                info->IndexByString = true;
            } else if (key.Kind != TPlTypeKind::tkInt) {
                Fail(def.IndexType.Offset, 315,
                     QStringLiteral("Implementation restriction: unsupported table index type"));
            }
        }
        break;
    }
    case TPlTypeDefKind::tdRefCursor:
        info->Kind = TPlTypeInfo::ckRefCursor;
        if (def.HasElementType) {
            info->Element = TypeOf(def.ElementType);  // RETURN: the row type, for v%ROWTYPE
        }
        break;
    case TPlTypeDefKind::tdSubtype:
        subtype = TypeOf(def.ElementType);
        if (def.HasRange) {
            // A range makes sense for integers and numbers alone; the bounds are stored with the
            // subtype and travel along wherever its type is copied.
            if (subtype.Kind != TPlTypeKind::tkInt && subtype.Kind != TPlTypeKind::tkNumber) {
                Fail(def.ElementType.Offset, 572, QStringLiteral("improper constraint form used"));
            }
            subtype.HasRange = true;
            subtype.RangeLow = def.RangeLow;
            subtype.RangeHigh = def.RangeHigh;
        }
        // The flag is only ever set here and not cleared, so a subtype of a NOT NULL subtype stays
        // NOT NULL without repeating it.
        if (def.ElementNotNull) {
            subtype.NotNull = true;
        }
        break;
    case TPlTypeDefKind::tdObject:
        Fail(
            d.Offset, 999,
            QStringLiteral("implementation restriction (may be temporary) object types in blocks"));
    }
    TPlSymbol &s = Declare(d.Name);
    s.Kind = TPlSymbol::syType;
    // A subtype is stored as a plain variable type with TypeInfo left null. CompositeTypeOf tells
    // the two forms apart by that null.
    if (def.Kind == TPlTypeDefKind::tdSubtype) {
        s.Type = subtype;
    } else {
        s.TypeInfo = info;
    }
}

// Translates an expression into a starting variable plus field and index steps, for TCLValue to
// follow at run time. False means the expression is no path and the caller may try another
// reading; lv can be partly filled by then, so every attempt needs a new one. *type follows the
// declared type, and a default type means it is not known.
bool TPlCompiler::BuildPath(const TExprNode *e, TCLValue &lv, TPlVarType *type)
{
    auto addIndex = [&](const TExprNode *index) {
        TCLValue::TStep step;
        step.Index = CompileExpr(index);
        lv.Steps.push_back(std::move(step));
        const TPlTypeInfo *info = PlDataInfoOf(*type);
        *type = info && info->IsCollection() ? info->Element : TPlVarType();
    };
    bool method = false;  // a method of an object where a field was looked for: no path
    auto addField = [&](const TIdent &name) {
        if (method) {
            return;
        }
        const TPlTypeInfo *info = PlDataInfoOf(*type);
        // A name that is both missing from the attributes and present among the methods ends the
        // path. Later names are then skipped, and BuildPath returns false so that the method call
        // can be compiled elsewhere.
        if (info && info->IsObject && info->FieldIndex(name.Name) < 0 && info->Methods.count(name.Name)) {
            method = true;
            return;
        }
        // Fields are checked at compile time only if the list is known. A row type of a table or
        // cursor has none yet, so its field becomes an untyped step and Walk reports an unknown
        // name when the code runs.
        if (info && info->Kind == TPlTypeInfo::ckRecord && info->RowTypeOf.isEmpty() &&
            !info->RowTypeCursor && !info->FieldNames.empty()) {
            const int f = info->FieldIndex(name.Name);
            if (f < 0) {
                Fail(name.Offset, 302,
                     QStringLiteral("component '%1' must be declared").arg(name.Name));
            }
            *type = info->FieldTypes[size_t(f)];
        } else if (info && info->Kind != TPlTypeInfo::ckRecord) {
            Fail(name.Offset, 302,
                 QStringLiteral("component '%1' must be declared").arg(name.Name));
        } else {
            *type = TPlVarType();
        }
        TCLValue::TStep step;
        step.Field = name.Name;
        lv.Steps.push_back(std::move(step));
    };
    auto base = [&](const TIdent &name) -> bool {
        int up = 0;
        const TPlSymbol *s = Find(name.Name, &up);
        // An attribute of SELF is considered only if no symbol has the name, so a local variable
        // or parameter hides the attribute.
        if (!s && SelfAttribute(name.Name, lv, type)) {
            return true;
        }
        if (!s || (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst)) {
            return false;
        }
        lv.Up = up;
        lv.Slot = s->Slot;
        lv.Type = s->Type;
        *type = s->Type;
        return true;
    };
    // SUB.V, LBL.V, PKG.V: *first becomes the index of the first part after the qualified name
    auto qualifiedBase = [&](const std::vector<TIdent> &parts, size_t *first) -> bool {
        int up = 0;
        const TPlSymbol *s = FindQualified(parts, &up, first);
        if (!s) {
            return false;
        }
        lv.Up = up;
        lv.Slot = s->Slot;
        lv.Type = s->Type;
        *type = s->Type;
        return true;
    };
    // PKG.V, SCHEMA.PKG.V: a variable of a stored package
    auto externalBase = [&](const std::vector<TIdent> &parts, size_t *first) -> bool {
        int up = 0;
        // A first part that is declared in scope hides a package of the same name, so the stored
        // packages are not asked.
        if (parts.size() < 2 || Find(parts[0].Name, &up)) {
            return false;
        }
        // The longest name is tried first. A.B.C is looked up as variable C of package B in schema
        // A, and after that as variable B of package A, with C left over as a field step.
        for (size_t n = std::min<size_t>(3, parts.size()); n >= 2; --n) {
            QStringList names;
            for (size_t i = 0; i < n; ++i) {
                names << parts[i].Name;
            }
            TPlExternalVarPtr v = Names().FindVariable(names);
            if (v && !v->IsException && v->Ref && v->Type) {
                lv.External = v;
                lv.Type = *v->Type;
                *type = *v->Type;
                *first = n;
                return true;
            }
        }
        return false;
    };
    if (const auto *b = e->As<TBindExpr>()) {
        // A bind with a field list, such as :t.COUNT, is no path; CompileCompositeRef handles the
        // forms of it that are supported.
        if (!b->Fields.empty()) {
            return false;
        }
        lv.Bind = b->Name;
        *type = TPlVarType();
        if (b->Index) {
            TCLValue::TStep step;
            step.Index = CompileExpr(b->Index.get());
            lv.Steps.push_back(std::move(step));
        }
        return true;
    }
    if (const auto *c = e->As<TColumnRefExpr>()) {
        if (c->Star || c->Parts.empty() || IsPseudo(*c)) {
            return false;
        }
        size_t first = 1;
        // The order gives local variables precedence over qualified names, and those over stored
        // packages. base() uses up one part, which is why first starts at 1; the other two set it
        // to the number of parts they used.
        if (!base(c->Parts[0]) && !qualifiedBase(c->Parts, &first) && !externalBase(c->Parts, &first)) {
            return false;
        }
        for (size_t i = first; i < c->Parts.size(); ++i) {
            addField(c->Parts[i]);
        }
        return !method;
    }
    if (const auto *f = e->As<TFunctionCallExpr>()) {
        size_t first = 0;
        if (f->Object) {
            // For a(i)(j) or a(i).f the inner expression is built into the same lv first, and this
            // call then adds its own names and subscript behind it. No name has been used up yet,
            // so first stays 0.
            if (!BuildPath(f->Object.get(), lv, type)) {
                return false;
            }
        } else {
            if (f->Name.empty()) {
                return false;
            }
            first = 1;
            if (!base(f->Name[0]) && !qualifiedBase(f->Name, &first) && !externalBase(f->Name, &first)) {
                return false;
            }
        }
        for (size_t i = first; i < f->Name.size(); ++i) {
            addField(f->Name[i]);
        }
        if (method) {
            return false;
        }
        if (f->HasParens || !f->Args.empty()) {
            // A subscript is exactly one unnamed argument. f() or f(1, 2) cannot be an element
            // access, so it is left for the function call compiler.
            if (f->Args.size() != 1 || !f->Args[0].Name.IsEmpty()) {
                return false;
            }
            addIndex(f->Args[0].Value.get());
        }
        return true;
    }
    return false;
}

// Compiles an expression that reads through a composite: an element, a field, a collection method,
// a constructor, or a cursor or bulk attribute. A null result means that it is none of these and
// the caller goes on with other readings. The order of the tests decides what an ambiguous form
// such as a.b(1) means.
TCExprPtr TPlCompiler::CompileCompositeRef(const TExprNode *e)
{
    // A collection method (COUNT, EXTEND(n), DELETE(i), ..) of the collection lv reaches, its
    // arguments checked.
    auto collectionMethodOf = [this](std::unique_ptr<TCLValue> lv, const TPlTypeInfo &collection, TPlCollMethod method,
                                     const TFunctionCallExpr *call, int offset, const QString &last) -> TCExprPtr {
        const TPlTypeInfo *info = &collection;
        auto m = std::make_unique<TCCollMethod>();
        m->Coll = std::move(lv);
        m->Method = method;
        const size_t argc = call ? call->Args.size() : 0;
        const bool needsArg = method == TPlCollMethod::cmNext ||
                              method == TPlCollMethod::cmPrior ||
                              method == TPlCollMethod::cmExists;
        const size_t maxArgs =
            needsArg                                                                   ? 1
            : (method == TPlCollMethod::cmDelete || method == TPlCollMethod::cmExtend) ? 2
            : method == TPlCollMethod::cmTrim                                          ? 1
                                                                                       : 0;
        // NEXT, PRIOR and EXISTS take exactly one argument, DELETE and EXTEND up to two, TRIM up
        // to one, and COUNT, FIRST, LAST and LIMIT none.
        if ((needsArg && argc != 1) || argc > maxArgs) {
            Fail(
                offset, 306,
                QStringLiteral("wrong number or types of arguments in call to '%1'").arg(last));
        }
        // An index-by table has no Size to grow or shrink, as its elements come into being when
        // they are written.
        if (info->Kind == TPlTypeInfo::ckAssoc &&
            (method == TPlCollMethod::cmExtend || method == TPlCollMethod::cmTrim)) {
            Fail(
                offset, 306,
                QStringLiteral("wrong number or types of arguments in call to '%1'").arg(last));
        }
        // A varray may not have gaps, so deleting single elements is refused and just DELETE
        // without arguments is left.
        if (info->Kind == TPlTypeInfo::ckVarray && method == TPlCollMethod::cmDelete &&
            argc > 0) {
            Fail(
                offset, 306,
                QStringLiteral("wrong number or types of arguments in call to '%1'").arg(last));
        }
        if (argc > 0) {
            m->Arg1 = CompileExpr(call->Args[0].Value.get());
        }
        if (argc > 1) {
            m->Arg2 = CompileExpr(call->Args[1].Value.get());
        }
        return m;
    };
    if (const auto *b = e->As<TBindExpr>()) {
        TPlCollMethod method;
        // The type of a bind is not known at compile time, so whether it holds a collection shows
        // when the method runs. Only these three methods are accepted, and they take no argument
        // to check.
        if (!b->Index && b->Fields.size() == 1 && PlDataMethodOf(b->Fields[0].Name, &method) &&
            (method == TPlCollMethod::cmCount || method == TPlCollMethod::cmFirst ||
             method == TPlCollMethod::cmLast)) {
            // :t.COUNT of a bound index-by table
            auto m = std::make_unique<TCCollMethod>();
            m->Coll = std::make_unique<TCLValue>();
            m->Coll->Bind = b->Name;
            m->Method = method;
            return m;
        }
        // A bind without a subscript is a plain value and is compiled elsewhere.
        if (!b->Index) {
            return nullptr;
        }
        auto r = std::make_unique<TCPathRead>();
        r->Path = std::make_unique<TCLValue>();
        TPlVarType t;
        BuildPath(e, *r->Path, &t);
        return r;
    }
    const std::vector<TIdent> *name = nullptr;
    const TFunctionCallExpr *call = e->As<TFunctionCallExpr>();
    if (call && !call->Object && call->Name.size() == 1) {
        if (TCExprPtr o = CompileObjectForm(call)) {
            return o;
        }
        if (TCExprPtr o = CompileCollectionForm(call)) {
            return o;
        }
    }
    if (call) {
        name = &call->Name;
        if (call->Object && call->Name.empty()) {
            // an element of what precedes: a(i)(j) of a variable, f(x)(i) of a function result
            auto r = std::make_unique<TCPathRead>();
            r->Path = std::make_unique<TCLValue>();
            TPlVarType t;
            if (BuildPath(e, *r->Path, &t)) {
                return r;
            }
            return CompileResultRef(call);
        }
    } else if (const auto *c = e->As<TColumnRefExpr>()) {
        if (c->Star || IsPseudo(*c)) {
            return nullptr;
        }
        name = &c->Parts;
    }
    if (!name || name->empty()) {
        return nullptr;
    }
    // c%FOUND, c%ROWCOUNT, ..
    if (!call && name->size() == 1 && name->front().Name.contains(QLatin1Char('%')) &&
        !name->front().Name.startsWith(QLatin1String("SQL%"))) {
        // The cursor attribute arrives as part of the identifier, so C%FOUND is one name
        // containing a percent sign. Names starting with SQL% belong to the implicit cursor and do
        // not come here.
        return CompileCursorAttr(name->front());
    }
    // PKG.C%FOUND, ..
    if (!call && name->size() >= 2 && name->size() <= 3 && name->back().Name.contains(QLatin1Char('%'))) {
        int up = 0;
        // Only when the first part is not declared in scope is it taken as a package; the parts
        // before the last one become the qualifiers.
        if (!Find(name->front().Name, &up)) {
            QStringList qualifiers;
            for (size_t i = 0; i + 1 < name->size(); ++i) {
                qualifiers << (*name)[i].Name;
            }
            return CompileCursorAttr(name->back(), qualifiers);
        }
    }
    // SQL%BULK_EXCEPTIONS.COUNT, SQL%BULK_EXCEPTIONS(j).ERROR_INDEX / .ERROR_CODE
    if (!call && name->size() == 2 && name->front().Name == QLatin1String("SQL%BULK_EXCEPTIONS") &&
        name->back().Name == QLatin1String("COUNT")) {
        auto r = std::make_unique<TCBulkException>();
        return r;
    }
    if (call && call->Object && name->size() == 1 &&
        (name->front().Name == QLatin1String("ERROR_INDEX") || name->front().Name == QLatin1String("ERROR_CODE"))) {
        // SQL%BULK_EXCEPTIONS(2).ERROR_CODE arrives as a call named ERROR_CODE whose Object is the
        // call SQL%BULK_EXCEPTIONS with the argument 2, so the subscript is taken from the inner
        // call.
        const auto *inner = call->Object->As<TFunctionCallExpr>();
        if (inner && !inner->Object && inner->Name.size() == 1 &&
            inner->Name.front().Name == QLatin1String("SQL%BULK_EXCEPTIONS") && inner->Args.size() == 1) {
            auto r = std::make_unique<TCBulkException>();
            r->Index = CompileExpr(inner->Args[0].Value.get());
            r->Code = name->front().Name == QLatin1String("ERROR_CODE");
            return r;
        }
    }
    if (call && !call->Object && name->size() == 1 &&
        name->front().Name == QLatin1String("SQL%BULK_ROWCOUNT") && call->Args.size() == 1) {
        auto r = std::make_unique<TCBulkRowCount>();
        r->Index = CompileExpr(call->Args[0].Value.get());
        return r;
    }
    TPlCollMethod elementMethod;
    if (call && call->Object && name->size() == 1 && PlDataMethodOf(name->front().Name, &elementMethod)) {
        // a(i).COUNT, a(i).f.EXTEND(2), a(i)(j).DELETE: a method of a collection a path reaches
        auto lv = std::make_unique<TCLValue>();
        TPlVarType t;
        if (BuildPath(call->Object.get(), *lv, &t)) {
            const TPlTypeInfo *info = PlDataInfoOf(t);
            // If the path does not end at a known collection, the name may still be a field called
            // COUNT or FIRST, and the general case below reads it as one.
            if (info && info->IsCollection()) {
                return collectionMethodOf(std::move(lv), *info, elementMethod, call, e->Offset, name->front().Name);
            }
        }
    }
    if (call && call->Object) {
        // a(i).f, f(x).g: a path when its start is a variable
        auto r = std::make_unique<TCPathRead>();
        r->Path = std::make_unique<TCLValue>();
        TPlVarType t;
        if (!BuildPath(e, *r->Path, &t)) {
            return CompileResultRef(call);
        }
        return r;
    }
    // a collection method of what the name's other parts reach (a variable, a field, an attribute
    // of SELF); failed when those parts are no path
    bool failed = false;
    // Handles names such as v.COUNT or r.list.EXTEND(2). A null result has two meanings, told
    // apart by failed: the last part is no method of a collection, or the parts before it could
    // not be built into a path.
    const auto prefixMethod = [&]() -> TCExprPtr {
        TPlCollMethod method;
        const QString &last = name->back().Name;
        if (name->size() < 2 || !PlDataMethodOf(last, &method) || (call && call->Object)) {
            return nullptr;
        }
        auto lv = std::make_unique<TCLValue>();
        TPlVarType t;
        bool built = false;
        if (call) {
            TFunctionCallExpr prefix;
            // The method name is cut off and the arguments are not copied, since they belong to
            // the method and would otherwise be taken for a subscript of the collection.
            prefix.Name.assign(name->begin(), name->end() - 1);
            built = BuildPath(&prefix, *lv, &t);
        } else {
            TColumnRefExpr prefix;
            prefix.Parts.assign(name->begin(), name->end() - 1);
            built = BuildPath(&prefix, *lv, &t);
        }
        if (!built) {
            failed = true;
            return nullptr;
        }
        const TPlTypeInfo *info = PlDataInfoOf(t);
        if (info && info->IsCollection()) {
            return collectionMethodOf(std::move(lv), *info, method, call, e->Offset, last);
        }
        return nullptr;
    };
    int up = 0;
    const TPlSymbol *s = Find(name->front().Name, &up);
    bool qualified = false;
    if (!s || (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst)) {
        size_t used = 0;
        int qup = 0;
        if (const TPlSymbol *q = FindQualified(*name, &qup, &used)) {
            TPlCollMethod qm;
            // The qualified name covers all parts, as in LBL.V, so this is a plain variable and no
            // path is needed.
            if (used == name->size() && !call) {
                auto v = std::make_unique<TCVar>();
                v->Up = qup;
                v->Slot = q->Slot;
                return v;
            }
            // Parts are left over. If the last one is a method name, the symbol is kept and
            // prefixMethod decides below; in all other cases the rest is read as fields and
            // subscripts.
            if (!(used < name->size() && PlDataMethodOf(name->back().Name, &qm))) {
                auto r = std::make_unique<TCPathRead>();
                r->Path = std::make_unique<TCLValue>();
                TPlVarType t;
                if (BuildPath(e, *r->Path, &t)) {
                    return r;
                }
                return nullptr;
            }
            // a collection method of a qualified collection: continue below
            s = q;
            up = qup;
            qualified = true;
        }
    }
    if (!s) {
        // a collection method of an attribute of SELF named alone (xs.COUNT) or of a stored
        // package's variable (pkg.v.DELETE(1))
        if (TCExprPtr m = prefixMethod()) {
            return m;
        }
        failed = false;
        if (TCExprPtr o = CompileObjectRef(e, *name, call)) {
            return o;
        }
        // an attribute of SELF named alone (a, a.f, a(i)), or an element or field of a stored
        // package's variable (pkg.v(i), pkg.r.f)
        auto r = std::make_unique<TCPathRead>();
        r->Path = std::make_unique<TCLValue>();
        TPlVarType t;
        // Inside an object type a bare attribute is accepted as a path without steps. Elsewhere a
        // path without steps is a whole package variable, and null leaves it to the caller.
        if ((SelfType || name->size() >= 2) && BuildPath(e, *r->Path, &t) && (SelfType || !r->Path->Steps.empty())) {
            return r;
        }
        return nullptr;
    }
    // collection constructor: t(1, 2, 3)
    if (s->Kind == TPlSymbol::syType && name->size() == 1 && !call) {
        return nullptr;
    }
    if (s->Kind == TPlSymbol::syType && name->size() == 1 && call && !call->Object) {
        const TPlTypeInfo *info = s->TypeInfo.get();
        // Index-by tables and records with known fields are written as qualified expressions with
        // their own argument rules. A row type taken from a table or cursor has no field list yet,
        // so it cannot be checked that way and fails below.
        if (info && (info->Kind == TPlTypeInfo::ckAssoc ||
                     (info->Kind == TPlTypeInfo::ckRecord && !info->IsObject && info->RowTypeOf.isEmpty() && !info->RowTypeCursor))) {
            return CompileQualified(s->TypeInfo, *call);
        }
        if (!info || (info->Kind != TPlTypeInfo::ckNested && info->Kind != TPlTypeInfo::ckVarray)) {
            Fail(e->Offset, 222,
                 QStringLiteral("no function with name '%1' exists in this scope")
                     .arg(name->front().Name));
        }
        auto c = std::make_unique<TCConstruct>();
        c->Type = s->TypeInfo;
        for (const TFunctionArg &a : call->Args) {
            c->Args.push_back(CompileExpr(a.Value.get()));
        }
        return c;
    }
    if (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst) {
        return nullptr;
    }
    // a method of an XMLTYPE variable (PlsqlXmlTypes.cpp)
    if (s->Type.Code == TOraTypeCode::otXmlType && name->size() >= 2 && call && !call->Object && !qualified) {
        TColumnRefExpr self;
        self.Offset = e->Offset;
        self.Parts.assign(name->begin(), name->end() - 1);
        if (TCExprPtr m = CompileXmlMethod(&self, name->back().Name, call, e->Offset)) {
            return m;
        }
    }
    if (s->Type.Kind != TPlTypeKind::tkComposite && !(call && call->Object)) {
        return nullptr;
    }
    if (name->size() >= 2 && (!call || !call->Object) && !qualified) {
        // A method or attribute of an object variable is tried before the collection methods, so
        // an object's own member named COUNT is found first.
        if (TCExprPtr m = CompileObjectRef(e, *name, call)) {
            return m;
        }
    }
    // a collection method: last name part is a method and what precedes it is a collection
    if (TCExprPtr m = prefixMethod(); m || failed) {
        return m;
    }
    auto r = std::make_unique<TCPathRead>();
    r->Path = std::make_unique<TCLValue>();
    TPlVarType t;
    if (!BuildPath(e, *r->Path, &t)) {
        return nullptr;
    }
    if (r->Path->Steps.empty()) {
        return nullptr; // a plain variable
    }
    return r;
}

// What a function returns, read: f(x).COUNT and the other collection methods that do not change
// the collection, f(x)(i), f(x).field. Null for other forms.
TCExprPtr TPlCompiler::CompileResultRef(const TFunctionCallExpr *call)
{
    const TExprNode *object = call->Object.get();
    // Only the result of a function call is handled here; other objects give null.
    if (object->Kind != TNodeKind::nkFunctionCall) {
        return nullptr;
    }
    if (const auto *inner = object->As<TFunctionCallExpr>();
        !call->Name.empty() && inner && !inner->Object && inner->Name.size() == 1 &&
        inner->Name.front().Name == QLatin1String("SELF AS")) {
        return CompileMemberOf(call);
    }
    if (call->Name.empty()) {
        // The second pair of parentheses in f(x)(i) is a subscript and takes one unnamed value.
        // The message quotes the source text of the function call, since the expression has no
        // name of its own.
        if (call->Args.size() != 1 || !call->Args[0].Name.IsEmpty()) {
            Fail(call->Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'")
                                        .arg(FText.mid(object->Offset, object->Length).toUpper()));
        }
        auto r = std::make_unique<TCResultPathRead>();
        r->Source = CompileExpr(object);
        r->Path = std::make_unique<TCLValue>();
        TCLValue::TStep step;
        step.Index = CompileExpr(call->Args[0].Value.get());
        r->Path->Steps.push_back(std::move(step));
        return r;
    }
    TPlCollMethod method;
    if (call->Name.size() == 1 && PlDataMethodOf(call->Name[0].Name, &method)) {
        // The result is a temporary, so changing it would have no lasting effect; these methods
        // are refused with the error for an invalid assignment target.
        if (method == TPlCollMethod::cmDelete || method == TPlCollMethod::cmExtend || method == TPlCollMethod::cmTrim) {
            Fail(object->Offset, 363, QStringLiteral("expression '%1' cannot be used as an assignment target")
                                          .arg(FText.mid(object->Offset, object->Length).toUpper()));
        }
        const bool needsArg = method == TPlCollMethod::cmNext || method == TPlCollMethod::cmPrior ||
                              method == TPlCollMethod::cmExists;
        const size_t argc = call->Args.size();
        if (argc != (needsArg ? 1u : 0u) || (argc == 1 && !call->Args[0].Name.IsEmpty())) {
            Fail(call->Offset, 306,
                 QStringLiteral("wrong number or types of arguments in call to '%1'").arg(call->Name[0].Name));
        }
        auto m = std::make_unique<TCCollMethod>();
        // Source is set in place of Coll, so Eval works on the returned value and does not resolve
        // a variable.
        m->Source = CompileExpr(object);
        m->Method = method;
        if (argc == 1) {
            m->Arg1 = CompileExpr(call->Args[0].Value.get());
        }
        return m;
    }
    if (call->HasParens || call->Name.size() == 1) {
        return CompileMemberOf(call);  // a method or attribute of an object the expression gives
    }
    auto r = std::make_unique<TCResultPathRead>();
    r->Source = CompileExpr(object);
    r->Path = std::make_unique<TCLValue>();
    // What remains is a chain of two or more fields without parentheses, as in f(x).a.b, with one
    // step for each name.
    for (const TIdent &field : call->Name) {
        TCLValue::TStep step;
        step.Field = field.Name;
        r->Path->Steps.push_back(std::move(step));
    }
    return r;
}

// Compiles the left side of an assignment or another place to store into. It never returns null:
// whatever cannot be a path is reported as an error.
std::unique_ptr<TCLValue> TPlCompiler::CompileTarget(const TExprNode *e, bool readOnly)
{
    auto lv = std::make_unique<TCLValue>();
    TPlVarType t;
    if (!BuildPath(e, *lv, &t)) {
        const auto *ref = e->As<TColumnRefExpr>();
        // A single name that gives no path is most likely undeclared and gets PLS-00201; a longer
        // expression exists but cannot be assigned to, which is PLS-00363.
        if (ref && ref->Parts.size() == 1) {
            Fail(e->Offset, 201,
                 QStringLiteral("identifier '%1' must be declared").arg(ref->Parts[0].Name));
        }
        Fail(e->Offset, 363,
             QStringLiteral("expression '%1' cannot be used as an assignment target")
                 .arg(FText.mid(e->Offset, e->Length).toUpper()));
    }
    // BuildPath accepts constants as well as variables, so the starting symbol is looked up once
    // more to refuse writing to a constant. A host bind has no symbol to check.
    if (lv->Bind.isEmpty()) {
        int up = 0;
        const auto *ref = e->As<TColumnRefExpr>();
        const auto *call = e->As<TFunctionCallExpr>();
        const TIdent *first =
            ref ? &ref->Parts[0]
                : (call && !call->Name.empty() && !call->Object ? &call->Name[0] : nullptr);
        const TPlSymbol *s = first ? Find(first->Name, &up) : nullptr;
        if (first && (!s || (s->Kind != TPlSymbol::syVar && s->Kind != TPlSymbol::syConst))) {
            size_t used = 0;
            const std::vector<TIdent> &parts = ref ? ref->Parts : call->Name;
            // The first name may be a label or a unit, as in LBL.C, so the constant has to be
            // found through the qualified name.
            if (const TPlSymbol *q = FindQualified(parts, &up, &used)) {
                s = q;
            }
        }
        // With readOnly set the caller does not store through the path, so a constant is allowed.
        if (s && s->Kind == TPlSymbol::syConst && !readOnly) {
            Fail(e->Offset, 363,
                 QStringLiteral("expression '%1' cannot be used as an assignment target")
                     .arg(FText.mid(e->Offset, e->Length).toUpper()));
        }
    }
    return lv;
}

TCStmtPtr TPlCompiler::CompileCompositeAssign(const TPlAssignStmt &a)
{
    auto c = std::make_unique<TCPathAssign>();
    c->Target = CompileTarget(a.Target.get());
    c->Value = CompileExpr(a.Value.get());
    return c;
}

TCStmtPtr TPlCompiler::CompileCollectionCall(const TExprNode *e)
{
    // WantProcedure tells the nested compile steps that the call stands as a statement. It has to
    // be cleared on both ways out, or expressions compiled later would still be treated as
    // statements.
    WantProcedure = true;
    TCExprPtr m;
    try {
        m = CompileCompositeRef(e);
    } catch (...) {
        WantProcedure = false;
        throw;
    }
    WantProcedure = false;
    // Null means this is no composite form, so the caller can still compile it as an ordinary
    // procedure call.
    if (!m) {
        return nullptr;
    }
    if (TCStmtPtr call = PlMethodStatement(m)) {
        return call;
    }
    auto *method = dynamic_cast<TCCollMethod *>(m.get());
    if (!method) {
        Fail(e->Offset, 221,
             QStringLiteral("'%1' is not a procedure or is undefined")
                 .arg(FText.mid(e->Offset, e->Length).toUpper()));
    }
    // The other methods just return a value, so v.COUNT; as a statement is rejected.
    if (method->Method != TPlCollMethod::cmDelete && method->Method != TPlCollMethod::cmExtend &&
        method->Method != TPlCollMethod::cmTrim) {
        Fail(e->Offset, 221,
             QStringLiteral("'%1' is not a procedure or is undefined")
                 .arg(FText.mid(e->Offset, e->Length).toUpper()));
    }
    auto s = std::make_unique<TCCollMethodStmt>();
    // Ownership passes from the base pointer to the one of the exact type. The statement is
    // allocated before the release, so nothing can throw while the method has no owner.
    m.release();
    s->Method.reset(method);
    return s;
}

// Resolves a row type with just a session at hand, outside a running block. It shares the Resolved
// cache with PlResolveRowType, so whichever runs first does the work for both.
TPlTypeInfoPtr PlResolveRowTypeIn(TSessionImpl &session, const TPlTypeInfo &info)
{
    if (info.Resolved || (info.RowTypeOf.isEmpty() && !info.RowTypeCursor) || !session.Owner) {
        // Gives the cached type, or null if the type needs no resolving or the session has no
        // owner to prepare the query.
        return info.Resolved;
    }
    const QString sql = info.RowTypeCursor ? info.RowTypeCursor->Query->Sql : QStringLiteral("SELECT * FROM %1").arg(info.RowTypeOf);
    try {
        auto stmt = session.Owner->Prepare(sql);
        auto resolved = std::const_pointer_cast<TPlTypeInfo>(PlRowTypeOf(*stmt, &session));
        resolved->Name = info.Name;
        info.Resolved = resolved;
    } catch (const EEngineError &) {
        // A query that cannot be prepared gives null and raises no error, unlike PlResolveRowType.
        // Nothing is cached in that case, so a later call tries again.
        return nullptr;
    }
    return info.Resolved;
}

} // namespace engine
