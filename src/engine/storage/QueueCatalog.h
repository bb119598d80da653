#pragma once

// Catalogue tables of advanced queues: queue tables, queues and their subscribers
// (plsql/PlsqlPkgDbmsAqadm.cpp writes them, the QUEUE_TABLES, QUEUES and QUEUE_SUBSCRIBERS views
// read them). Made with a new database and where missing when an older file opens.

struct sqlite3;

namespace engine {

void CreateQueueCatalog(sqlite3 *db);

} // namespace engine
