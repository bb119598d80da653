// UTL_HTTP, UTL_TCP, UTL_SMTP and UTL_INADDR. The engine has no network access: every call that
// would reach the network fails with ORA-24247, as on a server where no access control list
// grants it. Their types are declared so that code using them compiles.

#include "engine/plsql/PlsqlPkgCommon.h"

namespace engine {

namespace {

TPlValue UnDenied(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    PlsqlRaise(24247, QStringLiteral("network access denied by access control list (ACL)"));
}

TPlValue UnNothing(TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &)
{
    return TPlValue();
}

struct TUnField {
    const char *Name;
    TPlTypeKind Kind;
};

void UnRecord(const char *package, const char *name, std::initializer_list<TUnField> fields)
{
    auto info = std::make_shared<TPlTypeInfo>();
    info->Kind = TPlTypeInfo::ckRecord;
    info->Name = QString::fromLatin1(name);
    for (const TUnField &f : fields) {
        TPlVarType t;
        t.Kind = f.Kind;
        info->FieldNames.push_back(QString::fromLatin1(f.Name));
        info->FieldTypes.push_back(t);
        info->FieldDefaults.push_back(nullptr);
    }
    PlsqlDefineBuiltinType(package, name, std::move(info));
}

}  // namespace

void PlsqlRegisterUtlNetwork()
{
    constexpr TPlTypeKind text = TPlTypeKind::tkString;
    constexpr TPlTypeKind number = TPlTypeKind::tkInt;
    UnRecord("UTL_HTTP", "REQ", {{"URL", text}, {"METHOD", text}, {"HTTP_VERSION", text}, {"PRIVATE_HNDL", number}});
    UnRecord("UTL_HTTP", "RESP", {{"STATUS_CODE", number}, {"REASON_PHRASE", text}, {"HTTP_VERSION", text}, {"PRIVATE_HNDL", number}});
    UnRecord("UTL_TCP", "CONNECTION", {{"REMOTE_HOST", text}, {"REMOTE_PORT", number}, {"LOCAL_HOST", text}, {"LOCAL_PORT", number},
                                       {"CHARSET", text}, {"NEWLINE", text}, {"TX_TIMEOUT", number}, {"PRIVATE_SD", number}});
    UnRecord("UTL_SMTP", "CONNECTION", {{"HOST", text}, {"PORT", number}, {"TX_TIMEOUT", number}, {"PRIVATE_TCP_CON", number},
                                        {"PRIVATE_STATE", number}});
    UnRecord("UTL_SMTP", "REPLY", {{"CODE", number}, {"TEXT", text}});

    const char *http = "UTL_HTTP";
    PlsqlDefineBuiltin(http, "REQUEST(URL VARCHAR2, PROXY VARCHAR2 :=, WALLET_PATH VARCHAR2 :=, WALLET_PASSWORD VARCHAR2 :=) VARCHAR2",
                       UnDenied);
    PlsqlDefineBuiltin(http, "BEGIN_REQUEST(URL VARCHAR2, METHOD VARCHAR2 :=, HTTP_VERSION VARCHAR2 :=) REQ", UnDenied);
    PlsqlDefineBuiltin(http, "SET_HEADER(R IN OUT REQ, NAME VARCHAR2, VALUE VARCHAR2 :=)", UnDenied);
    PlsqlDefineBuiltin(http, "WRITE_TEXT(R IN OUT REQ, DATA VARCHAR2)", UnDenied);
    PlsqlDefineBuiltin(http, "WRITE_RAW(R IN OUT REQ, DATA RAW)", UnDenied);
    PlsqlDefineBuiltin(http, "GET_RESPONSE(R IN OUT REQ) RESP", UnDenied);
    PlsqlDefineBuiltin(http, "READ_TEXT(R IN OUT RESP, DATA OUT VARCHAR2, LEN PLS_INTEGER :=)", UnDenied);
    PlsqlDefineBuiltin(http, "READ_LINE(R IN OUT RESP, DATA OUT VARCHAR2, REMOVE_CRLF BOOLEAN :=)", UnDenied);
    PlsqlDefineBuiltin(http, "READ_RAW(R IN OUT RESP, DATA OUT RAW, LEN PLS_INTEGER :=)", UnDenied);
    PlsqlDefineBuiltin(http, "END_RESPONSE(R IN OUT RESP)", UnDenied);
    PlsqlDefineBuiltin(http, "END_REQUEST(R IN OUT REQ)", UnDenied);
    // settings that reach no network
    PlsqlDefineBuiltin(http, "SET_WALLET(PATH VARCHAR2, PASSWORD VARCHAR2 :=)", UnNothing);
    PlsqlDefineBuiltin(http, "SET_TRANSFER_TIMEOUT(TIMEOUT PLS_INTEGER :=)", UnNothing);
    PlsqlDefineBuiltin(http, "SET_DETAILED_EXCP_SUPPORT(ENABLE BOOLEAN :=)", UnNothing);

    const char *tcp = "UTL_TCP";
    PlsqlDefineBuiltin(tcp,
                       "OPEN_CONNECTION(REMOTE_HOST VARCHAR2, REMOTE_PORT PLS_INTEGER, LOCAL_HOST VARCHAR2 :=, "
                       "LOCAL_PORT PLS_INTEGER :=, IN_BUFFER_SIZE PLS_INTEGER :=, OUT_BUFFER_SIZE PLS_INTEGER :=, "
                       "CHARSET VARCHAR2 :=, NEWLINE VARCHAR2 :=, TX_TIMEOUT PLS_INTEGER :=) CONNECTION",
                       UnDenied);
    PlsqlDefineBuiltin(tcp, "WRITE_LINE(C IN OUT CONNECTION, DATA VARCHAR2 :=) PLS_INTEGER", UnDenied);
    PlsqlDefineBuiltin(tcp, "WRITE_TEXT(C IN OUT CONNECTION, DATA VARCHAR2, LEN PLS_INTEGER :=) PLS_INTEGER", UnDenied);
    PlsqlDefineBuiltin(tcp, "GET_LINE(C IN OUT CONNECTION, REMOVE_CRLF BOOLEAN :=, PEEK BOOLEAN :=) VARCHAR2", UnDenied);
    PlsqlDefineBuiltin(tcp, "CLOSE_CONNECTION(C IN OUT CONNECTION)", UnNothing);
    PlsqlDefineBuiltin(tcp, "CLOSE_ALL_CONNECTIONS", UnNothing);

    const char *smtp = "UTL_SMTP";
    PlsqlDefineBuiltin(smtp, "OPEN_CONNECTION(HOST VARCHAR2, PORT PLS_INTEGER :=, TX_TIMEOUT PLS_INTEGER :=) CONNECTION", UnDenied);
    for (const char *header : {"HELO(C IN OUT CONNECTION, DOMAIN VARCHAR2)", "EHLO(C IN OUT CONNECTION, DOMAIN VARCHAR2)",
                               "MAIL(C IN OUT CONNECTION, SENDER VARCHAR2, PARAMETERS VARCHAR2 :=)",
                               "RCPT(C IN OUT CONNECTION, RECIPIENT VARCHAR2, PARAMETERS VARCHAR2 :=)",
                               "DATA(C IN OUT CONNECTION, BODY VARCHAR2)", "OPEN_DATA(C IN OUT CONNECTION)",
                               "WRITE_DATA(C IN OUT CONNECTION, DATA VARCHAR2)", "WRITE_RAW_DATA(C IN OUT CONNECTION, DATA RAW)",
                               "CLOSE_DATA(C IN OUT CONNECTION)", "QUIT(C IN OUT CONNECTION)"}) {
        PlsqlDefineBuiltin(smtp, header, UnDenied);
    }

    PlsqlDefineBuiltin("UTL_INADDR", "GET_HOST_ADDRESS(HOST VARCHAR2 :=) VARCHAR2", UnDenied);
    PlsqlDefineBuiltin("UTL_INADDR", "GET_HOST_NAME(IP VARCHAR2 :=) VARCHAR2", UnDenied);
}

}  // namespace engine
