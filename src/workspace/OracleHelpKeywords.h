#pragma once

// The keyword search of the documentation window: the links of Oracle's keyword index pages
// whose text is the keyword, listed on a results page of the window's own.

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// One keyword index page as read: its title and its links (text, absolute address).
struct TOracleHelpIndexPage {
    QString Title;
    struct TLink {
        QString Text;
        QUrl Address;
    };
    QList<TLink> Links;
};

// Reads the page's title and links with Qt's HTML reader (no script runs); relative links are
// made absolute against PageAddress.
TOracleHelpIndexPage ReadOracleHelpIndexPage(const QByteArray &Html, const QUrl &PageAddress);

// The result lines of one page: each link whose text equals the keyword (WholeWord) or contains
// it, letter case ignored; every text HTML-escaped. An address already in Seen is left out (each
// page is listed once) and the new ones are added to it.
QStringList OracleHelpKeywordLines(const TOracleHelpIndexPage &Page, const QString &Keyword,
                                   bool WholeWord, QSet<QString> &Seen);

// The keyword index pages to read for the address of an index: an index split by letter
// (a file name containing "keywords.htm") gives the page of the keyword's first letter (whole
// word) or the pages a to z; a keyword that starts with no letter reads the unsplit index.
QStringList OracleHelpIndexAddresses(const QString &Address, const QString &Keyword,
                                     bool WholeWord);

// The results page: title, heading and lines, all texts escaped, no script.
QString OracleHelpResultsPage(const QString &Keyword, const QStringList &Lines);
