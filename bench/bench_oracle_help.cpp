// The documentation catalogue and the documentation window's keyword search: the shipped
// catalogue loaded with a settings file of 5,000 bookmarks, 10,000 error codes looked up, and a
// keyword search over 27 index pages of 1 MB each, read once (the window's first search) and
// again from the window's cache. Best of the rounds.
//   bench_oracle_help [rounds]

#include "workspace/OracleHelpBrowser.h"
#include "workspace/OracleHelpFiles.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/OracleHelpWindow.h"
#include "workspace/OracleHelpKeywords.h"
#include "workspace/OracleHelpModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace
{

double Best(int Rounds, const std::function<void()> &Work)
{
    double best = 1e300;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        Work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QByteArray IndexPage(char Letter)
{
    QByteArray page = "<html><head><title>Index ";
    page += Letter;
    page += "</title></head><body>\n";
    int n = 0;
    while (page.size() < 1024 * 1024) {
        page += "<a href=\"../sql/page" + QByteArray::number(n % 997) + ".htm#i" +
                QByteArray::number(n) + "\">" + QByteArray(1, Letter) + "keyword" +
                QByteArray::number(n) + "</a><br>\n";
        ++n;
    }
    page += "<a href=\"../sql/select.htm\">SELECT</a></body></html>";
    return page;
}

// A browser that shows nothing: the window's own work is measured, not Chromium's.
class TBlankBrowser : public THelpBrowser
{
public:
    explicit TBlankBrowser(QWidget *Parent) : THelpBrowser(Parent), FWidget(new QWidget(Parent)) {}
    QWidget *Widget() override { return FWidget; }
    void Navigate(const QUrl &Address) override { FAddress = Address; }
    void Back() override {}
    void Forward() override {}
    void Stop() override {}
    void Reload() override {}
    void Clear() override {}
    QString Title() const override { return QString(); }
    QUrl Address() const override { return FAddress; }
    void SetImagesShown(bool) override {}

private:
    QWidget *FWidget;
    QUrl FAddress;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;

    // The settings file: 5,000 bookmarks of version 19 in 50 categories.
    const QString settings = dir.filePath(QStringLiteral("settings.xml"));
    {
        QFile file(settings);
        file.open(QIODevice::WriteOnly);
        file.write("<oraclehelp><server version=\"19\" default=\"Y\"><locations/><bookmarks>\n");
        for (int i = 0; i < 5000; ++i) {
            file.write(QStringLiteral("<topic category=\"Category %1\" id=\"Bookmark %2\" "
                                      "path=\"book%1/page%2.htm\"/>\n")
                           .arg(i % 50)
                           .arg(i)
                           .toUtf8());
        }
        file.write("</bookmarks></server></oraclehelp>\n");
    }
    std::unique_ptr<TOracleHelpVersionList> versions;
    const double load = Best(rounds, [&] {
        versions = TdtmOracleHelpLoader().LoadFromFile(QStringLiteral(BRENVO_HELP_CATALOGUE));
        TdtmOracleHelpSettingsLoader().LoadFromFile(settings, *versions);
    });
    std::printf("load: shipped catalogue + 5,000 bookmarks        %8.2f ms (goal < 100 ms; %d "
                "bookmarks)\n",
                load, versions->FindVersion(QStringLiteral("19"))->BookmarkCount());

    // 10,000 codes against a version of 200 ranges over ORA, PLS and TNS.
    TOracleHelpVersion version(QStringLiteral("19"));
    for (int i = 0; i < 200; ++i) {
        const char *prefix = i % 3 == 0 ? "ORA" : i % 3 == 1 ? "PLS" : "TNS";
        TOracleHelpErrorMessage *range = version.AddErrorMessage(QLatin1String(prefix));
        range->SetNrFrom(i * 500);
        range->SetNrTo(i * 500 + 499);
        range->SetFileName(QStringLiteral("e%1.htm").arg(i));
    }
    QStringList codes;
    for (int i = 0; i < 10000; ++i) {
        codes << QStringLiteral("%1-%2")
                     .arg(i % 3 == 0   ? "ORA"
                          : i % 3 == 1 ? "PLS"
                                       : "TNS")
                     .arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
    }
    int found = 0;
    const double lookups = Best(rounds, [&] {
        found = 0;
        for (const QString &code : codes) {
            found += version.FindErrorMessageFileName(code).isEmpty() ? 0 : 1;
        }
    });
    std::printf("lookup: 10,000 codes, 200 ranges               %8.2f ms (%.4f ms per code, goal "
                "< 1 ms; %d found)\n",
                lookups, lookups / codes.size(), found);

    // 27 index pages of 1 MB (a to z and the unsplit one).
    QList<QByteArray> pages;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        pages << IndexPage(letter);
    }
    pages << IndexPage('_');
    QList<TOracleHelpIndexPage> parsed;
    const double read = Best(std::min(rounds, 2), [&] {
        parsed.clear();
        for (int i = 0; i < pages.size(); ++i) {
            parsed << ReadOracleHelpIndexPage(
                pages[i], QUrl(QStringLiteral("file:///doc/index/k%1.htm").arg(i)));
        }
    });
    qsizetype links = 0;
    for (const TOracleHelpIndexPage &page : parsed) {
        links += page.Links.size();
    }
    int lines = 0;
    const double search = Best(rounds, [&] {
        lines = 0;
        QSet<QString> seen;
        for (const TOracleHelpIndexPage &page : parsed) {
            lines += int(
                OracleHelpKeywordLines(page, QStringLiteral("keyword1234"), false, seen).size());
        }
    });
    const double whole = Best(rounds, [&] {
        QSet<QString> seen;
        for (const TOracleHelpIndexPage &page : parsed) {
            OracleHelpKeywordLines(page, QStringLiteral("select"), true, seen);
        }
    });
    std::printf("search: 27 pages of 1 MB read (first search)   %8.2f ms (%lld links)\n", read,
                static_cast<long long>(links));
    std::printf(
        "search: cached pages, part of a word           %8.2f ms (goal < 500 ms; %d lines)\n",
        search, lines);
    std::printf("search: cached pages, whole word               %8.2f ms\n", whole);

    // The window's own search over the same pages as local files: the first search reads them,
    // the next ones use the window's cache; a 1 ms timer measures the longest stall.
    const QString doc = dir.filePath(QStringLiteral("doc"));
    QDir().mkpath(doc + QStringLiteral("/index"));
    for (int i = 0; i < 26; ++i) {
        QFile file(doc + QStringLiteral("/index/keywords-%1.htm").arg(QChar(u'a' + i)));
        file.open(QIODevice::WriteOnly);
        file.write(pages[i]);
    }
    {
        QFile file(doc + QStringLiteral("/index/keywords.htm"));
        file.open(QIODevice::WriteOnly);
        file.write(pages[26]);
    }
    const QString catalogue = dir.filePath(QStringLiteral("catalogue.xml"));
    {
        QFile file(catalogue);
        file.open(QIODevice::WriteOnly);
        file.write(
            QStringLiteral("<oraclehelp><server version=\"9.2\"><locations><file path=\"%1/\"/>"
                           "</locations><keywords><topic id=\"k\" order=\"1\" "
                           "path=\"index/keywords.htm\"/></keywords></server></oraclehelp>")
                .arg(doc)
                .toUtf8());
    }
    TOracleHelpManager::SetDefaultCatalogueFileName(catalogue);
    SetHelpBrowserFactory([](QWidget *Parent) { return std::make_unique<TBlankBrowser>(Parent); });
    auto *window = new TfrmOracleHelp;
    window->show();
    QElapsedTimer ticks;
    qint64 last = 0;
    qint64 stall = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = ticks.elapsed();
        stall = std::max(stall, now - last);
        last = now;
    });
    timer.start(1);
    const auto windowSearch = [&](const QString &Keyword) {
        QElapsedTimer t;
        t.start();
        ticks.start();
        last = 0;
        stall = 0;
        window->LoadHelp_Keyword(Keyword, false);
        const double ms = t.nsecsElapsed() / 1e6;
        stall = std::max(stall, ticks.elapsed() - last);
        return ms;
    };
    const double first = windowSearch(QStringLiteral("keyword1234"));
    const qint64 firstStall = stall;
    double cached = 1e300;
    qint64 cachedStall = 0;
    for (int i = 0; i < rounds; ++i) {
        cached = std::min(cached, windowSearch(QStringLiteral("keyword%1").arg(2000 + i)));
        cachedStall = std::max(cachedStall, stall);
    }
    std::printf("window: first search, 27 pages read           %8.2f ms (longest stall %lld ms)\n",
                first, static_cast<long long>(firstStall));
    std::printf(
        "window: search from the cache                 %8.2f ms (longest stall %lld ms; goal "
        "< 500 ms)\n",
        cached, static_cast<long long>(cachedStall));
    window->reject();
    return 0;
}
