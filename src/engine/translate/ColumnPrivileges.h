#pragma once

// Column grants (GRANT UPDATE (a, b) ON t TO u; INSERT and REFERENCES likewise). A statement that
// writes named columns holds a scope with them while its target is resolved: without a grant on
// the whole table, TTranslator::CheckObjectPrivilege then accepts column grants that cover every
// one of them ("*" stands for all the columns of the object), and refuses others with ORA-01031.

#include <QStringList>

namespace engine {

class TColumnPrivilegeScope {
public:
    explicit TColumnPrivilegeScope(QStringList columns);
    ~TColumnPrivilegeScope();
    TColumnPrivilegeScope(const TColumnPrivilegeScope &) = delete;
    TColumnPrivilegeScope &operator=(const TColumnPrivilegeScope &) = delete;

    // The columns of the innermost scope of this thread; null outside any.
    static const QStringList *Current();

private:
    QStringList FColumns;
    const QStringList *FSaved = nullptr;
};

}  // namespace engine
