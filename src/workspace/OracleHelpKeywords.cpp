#include "workspace/OracleHelpKeywords.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

TOracleHelpIndexPage ReadOracleHelpIndexPage(const QByteArray &Html, const QUrl &PageAddress)
{
    TOracleHelpIndexPage page;
    QTextDocument document;
    document.setHtml(QString::fromUtf8(Html));
    page.Title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
    QString href;
    QString text;
    const auto flush = [&] {
        if (!href.isEmpty()) {
            page.Links.append({text.simplified(), PageAddress.resolved(QUrl(href))});
        }
        href.clear();
        text.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString target = format.isAnchor() ? format.anchorHref() : QString();
            if (target != href) {
                flush();
                href = target;
            }
            if (!href.isEmpty()) {
                text += fragment.text();
            }
        }
        flush();
    }
    return page;
}

QStringList OracleHelpKeywordLines(const TOracleHelpIndexPage &Page, const QString &Keyword,
                                   bool WholeWord, QSet<QString> &Seen)
{
    QStringList lines;
    const QString keyword = Keyword.trimmed();
    for (const TOracleHelpIndexPage::TLink &link : Page.Links) {
        const bool hit = WholeWord ? link.Text.compare(keyword, Qt::CaseInsensitive) == 0
                                   : link.Text.contains(keyword, Qt::CaseInsensitive);
        if (!hit) {
            continue;
        }
        const QString address = link.Address.toString(QUrl::FullyEncoded);
        if (Seen.contains(address)) {
            continue;
        }
        Seen.insert(address);
        lines.append(QStringLiteral("  <a href=\"%1\">%2</a> (%3)<br>")
                         .arg(address.toHtmlEscaped(), link.Text.toHtmlEscaped(),
                              Page.Title.toHtmlEscaped()));
    }
    return lines;
}

QStringList OracleHelpIndexAddresses(const QString &Address, const QString &Keyword, bool WholeWord)
{
    const qsizetype slash = std::max(Address.lastIndexOf(u'/'), Address.lastIndexOf(u'\\'));
    const QString fileName = Address.mid(slash + 1);
    if (!fileName.contains(QLatin1String("keywords.htm"), Qt::CaseInsensitive)) {
        return {Address};
    }
    const QChar first = Keyword.trimmed().isEmpty() ? QChar() : Keyword.trimmed()[0].toLower();
    if (!(first >= u'a' && first <= u'z')) {
        return {Address};
    }
    const QString stem = Address.left(Address.size() - 4);
    if (WholeWord) {
        return {stem + u'-' + first + QStringLiteral(".htm")};
    }
    QStringList pages;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        pages.append(stem + u'-' + QChar(letter) + QStringLiteral(".htm"));
    }
    return pages;
}

QString OracleHelpResultsPage(const QString &Keyword, const QStringList &Lines)
{
    const QString keyword = Keyword.toHtmlEscaped();
    QStringList page;
    page << QStringLiteral("<html>")
         << QStringLiteral(" <head><meta charset=\"utf-8\"><title>Help for: %1</title></head>")
                .arg(keyword)
         << QStringLiteral(" <body>") << QStringLiteral(" <h2>Help for \"%1\"</h2>").arg(keyword);
    page << Lines;
    page << QStringLiteral(" </body>") << QStringLiteral("</html>");
    return page.join(u'\n');
}
