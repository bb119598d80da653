#pragma once

// Generations of the shadow catalogue: what sessions keep of it (prepared queries, look-ups,
// privileges, compiled code, dictionary answers) is good while the generation it was made under
// holds.

#include <QtGlobal>

namespace engine {

// The catalogue generation of this process. It moves on whenever a connection writes a brv_
// table (the session's update hook), and again when a session that wrote the catalogue ends its
// transaction, so that what other sessions prepared while the change was not yet committed is
// not kept past the commit.
quint64 CatalogGeneration();
void CatalogChanged();
// The generation of the system privileges and role grants, which moves on in the same way when
// brv_sys_privs or brv_role_privs is written, so that what a session knows of its privileges
// holds across the DDL that leaves them alone.
quint64 PrivilegeGeneration();
void PrivilegesChanged();

} // namespace engine
