#pragma once

// What the application tells about itself through DBMS_APPLICATION_INFO and DBMS_SESSION: module,
// action, client info and identifier, and the application contexts SYS_CONTEXT reads. A part of
// TSessionImpl (SessionImpl.h).

#include <QString>

#include <map>

namespace engine {

struct TSessionAppInfoPart {
    // Other sessions read them for V$SESSION: write them under Dyn->Mutex (DynSetModule,
    // DynSetAction, DynSetClientInfo, DynSetClientIdentifier in DynamicState.h).
    QString Module;
    QString Action;
    QString ClientInfo;
    QString ClientIdentifier; // DBMS_SESSION.SET_IDENTIFIER
    // Application contexts set through DBMS_SESSION.SET_CONTEXT: namespace -> attribute -> value
    // (names in upper case).
    std::map<QString, std::map<QString, QString>> AppContexts;
};

} // namespace engine
