#include "engine/storage/QueueCatalog.h"

#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

// brv_queue_tables: obj_id is the queue table's TABLE object. brv_queues: obj_id is the QUEUE
// object (its QID). Subscribers belong to a queue and go with it. When the objects go without
// DBMS_AQADM (DROP USER .. CASCADE) the trigger takes their rows, and a table's queues with it.
const char *const kQueueSql = R"SQL(
CREATE TABLE IF NOT EXISTS brv_queue_tables(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, queue_table TEXT NOT NULL, type TEXT NOT NULL,
  object_type TEXT, sort_order TEXT NOT NULL, recipients TEXT NOT NULL, message_grouping TEXT NOT NULL,
  compatible TEXT NOT NULL, primary_instance INTEGER NOT NULL DEFAULT 0,
  secondary_instance INTEGER NOT NULL DEFAULT 0, user_comment TEXT, secure TEXT NOT NULL DEFAULT 'NO',
  storage_clause TEXT, UNIQUE(owner, queue_table));
CREATE TABLE IF NOT EXISTS brv_queues(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, name TEXT NOT NULL, table_obj_id INTEGER NOT NULL,
  queue_type TEXT NOT NULL, max_retries INTEGER, retry_delay INTEGER NOT NULL DEFAULT 0,
  enqueue_enabled TEXT NOT NULL DEFAULT 'NO', dequeue_enabled TEXT NOT NULL DEFAULT 'NO',
  retention INTEGER NOT NULL DEFAULT 0, user_comment TEXT, dependency_tracking TEXT NOT NULL DEFAULT 'NO',
  UNIQUE(owner, name));
CREATE INDEX IF NOT EXISTS brv_queues_table ON brv_queues(table_obj_id);
CREATE TABLE IF NOT EXISTS brv_queue_subscribers(
  queue_obj_id INTEGER NOT NULL, subscriber_id INTEGER NOT NULL, consumer_name TEXT, address TEXT,
  protocol INTEGER NOT NULL DEFAULT 0, transformation TEXT, rule TEXT, delivery_mode TEXT NOT NULL,
  queue_to_queue TEXT NOT NULL DEFAULT 'FALSE', PRIMARY KEY(queue_obj_id, subscriber_id));
CREATE TRIGGER IF NOT EXISTS brv_queue_objects_gone AFTER DELETE ON brv_objects
 WHEN OLD.object_type IN ('QUEUE', 'TABLE') BEGIN
  DELETE FROM brv_queue_subscribers WHERE queue_obj_id = OLD.obj_id
    OR queue_obj_id IN (SELECT obj_id FROM brv_queues WHERE table_obj_id = OLD.obj_id);
  DELETE FROM brv_objects WHERE obj_id IN (SELECT obj_id FROM brv_queues WHERE table_obj_id = OLD.obj_id);
  DELETE FROM brv_queues WHERE obj_id = OLD.obj_id OR table_obj_id = OLD.obj_id;
  DELETE FROM brv_queue_tables WHERE obj_id = OLD.obj_id; END;
)SQL";

} // namespace

void CreateQueueCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(kQueueSql));
}

} // namespace engine
