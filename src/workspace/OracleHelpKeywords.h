#pragma once

// The keyword search of the documentation window: the links of Oracle's keyword index pages
// whose text is the keyword, listed on a results page of the window's own.

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// One keyword index page as read: its address, its title and its links (text, address as
// written). A page holds tens of thousands of links and a search hits a few, so a link's address
// is made absolute when it is hit (LinkAddress).
struct TOracleHelpIndexPage {
    QUrl Address;
    QString Title;
    struct TLink {
        QString Text;
        QString Href;
    };
    QList<TLink> Links;

    // The link's absolute address: its href resolved against the page's address.
    QUrl LinkAddress(const TLink &Link) const { return Address.resolved(QUrl(Link.Href)); }
};

// Reads the page's title and links (text with character references replaced and white space
// collapsed; a link split by block elements gives a link per piece; links without text are left
// out) by a scan of its tags: no script runs, nothing is laid out. PageAddress is the page's
// Address, against which its links resolve.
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
