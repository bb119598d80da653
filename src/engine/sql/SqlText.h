#pragma once

// Statement texts as the dynamic views keep them: passwords masked, Oracle's SQL_ID and
// HASH_VALUE, and the 64-character pieces of V$SQLTEXT.

#include <QString>
#include <QStringList>

#include <optional>

namespace engine
{

// The text with every password replaced by asterisks, read from the text's tokens (comments may
// stand between any two): the password after IDENTIFIED BY (bare, quoted or a literal; the hash
// after IDENTIFIED BY VALUES; the old password after REPLACE), in CREATE USER, ALTER USER, GRANT
// and CREATE DATABASE LINK alike; the password of a CONNECT user/password[@db]; anything written
// after the user name of the SQL*Plus PASSWORD command. Literals are read as statements too,
// those joined by || as one text (EXECUTE IMMEDIATE 'alter user u identified by ' || 'pw'), and
// a password found there is masked in the literals it came from. Line breaks and everything else
// are kept as written. The one masker of statement texts: the dynamic views, trace files, the
// redo journal and every client list or file of statements use it.
QString MaskPasswords(const QString &sql);

// Oracle's SQL_ID (13 base-32 digits) and HASH_VALUE of a statement text, both from the MD5 of
// the text, as the server computes them.
struct TSqlIdentity {
    QString SqlId;
    quint32 HashValue = 0;
};
TSqlIdentity SqlIdentityOf(const QString &sql);
// The same of the text in UTF-8.
TSqlIdentity SqlIdentityOfUtf8(const QByteArray &utf8);
// The hash value a SQL_ID stands for (its low 32 bits, as DBMS_UTILITY.SQLID_TO_SQLHASH gives
// it); nothing for a text that is not a SQL_ID's base-32 digits (at most 13, lower case).
std::optional<quint32> SqlHashOfSqlId(const QString &sqlId);

// The text in pieces of at most 64 characters (V$SQLTEXT); with newlines false, line breaks and
// tabs become blanks.
QStringList SqlTextPieces(const QString &sql, bool newlines);

} // namespace engine
