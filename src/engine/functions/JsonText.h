#pragma once

// JSON documents read and changed outside SQL statements (the PL/SQL JSON types), on SQLite's
// own JSON functions like SQL/JSON (JsonFunctions.cpp).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace engine::fn {

// Runs one SELECT of SQLite's JSON functions over the values on this thread's private
// in-memory connection. rows receives the first column of every row (a null QByteArray for
// NULL); false when SQLite refuses the statement or its arguments (bad JSON, bad path).
bool JsonEvaluate(const char *sql, const QVariantList &args, QList<QByteArray> *rows);
// A string as a JSON string literal.
QByteArray JsonQuoted(const QString &text);

}  // namespace engine::fn
