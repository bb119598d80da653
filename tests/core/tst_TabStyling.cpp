#include "TestRegistry.h"

#include "core/TabStyling.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class tst_TabStyling : public QObject
{
    Q_OBJECT
private slots:
    void gradient_draws_one_band_per_step_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("bands");
        QTest::newRow("more steps than pixels") << 256 << 100;
        QTest::newRow("ten steps") << 10 << 10;
        QTest::newRow("no steps") << 0 << 1;
    }
    void gradient_draws_one_band_per_step()
    {
        QFETCH(int, steps);
        QFETCH(int, bands);
        QImage image(20, 100, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            QPainter p(&image);
            GradientFillRect(p, Qt::black, Qt::white, steps, image.rect(), false);
        }
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            colours.insert(image.pixel(5, y));
            QCOMPARE(image.pixel(0, y), image.pixel(19, y)); // a band spans the full width
        }
        QCOMPARE(colours.size(), bands);
        QVERIFY(!colours.contains(QColor(Qt::magenta).rgb()));
        QCOMPARE(image.pixel(5, 0), QColor(Qt::black).rgb());
    }

    void switching_back_to_default_restores_the_classic_tabs()
    {
        QTabWidget pages;
        pages.addTab(new QWidget, QStringLiteral("a"));
        StylePageControl(&pages, tsePyramid, 0);
        QCOMPARE(pages.tabBar()->property("brenvoTabHeight").toInt(), 26);
        QCOMPARE(pages.tabBar()->property("brenvoTabImages").toList(), (QVariantList{8, 9}));
        StylePageControl(&pages, tseDefault, 0);
        QCOMPARE(pages.tabBar()->property("brenvoTabHeight").toInt(), 21);
        QVERIFY(!pages.tabBar()->property("brenvoTabImages").isValid());
        QVERIFY(pages.tabBar()->styleSheet().contains(QStringLiteral("font-weight: bold")));
    }

    void a_tagged_page_control_is_styled_only_with_its_tag()
    {
        QTabWidget pages;
        SetComponentTag(&pages, 5);
        StylePageControl(&pages, tseRounded, 0);
        QVERIFY(!pages.property("brenvoTabStyle").isValid());
        StylePageControl(&pages, tseRounded, 5);
        QCOMPARE(pages.property("brenvoTabStyle").toInt(), int(tseRounded));
    }

    void active_tab_bottom_skips_hidden_tabs()
    {
        QTabWidget pages;
        for (int i = 0; i < 4; ++i) {
            pages.addTab(new QWidget, QStringLiteral("page %1").arg(i));
        }
        pages.resize(300, 200);
        pages.show();
        pages.setTabVisible(0, false);
        pages.setTabVisible(1, false);
        pages.setCurrentIndex(2);
        const int bottom = GetActiveTabBottom(&pages);
        QVERIFY(bottom > 0);
        QCOMPARE(bottom,
                 pages.tabBar()->geometry().top() + pages.tabBar()->tabRect(2).bottom() + 1);
    }

    void transparent_colour_leaves_the_background()
    {
        QImage bitmap(4, 4, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        bitmap.setPixel(1, 1, QColor(Qt::red).rgb());
        QImage target(4, 4, QImage::Format_RGB32);
        target.fill(Qt::blue);
        {
            QPainter p(&target);
            DrawTransparentBitmap(p, bitmap, 0, 0, Qt::green);
        }
        QCOMPARE(target.pixel(0, 0), QColor(Qt::blue).rgb());
        QCOMPARE(target.pixel(1, 1), QColor(Qt::red).rgb());
    }
};

BRENVO_TEST(tst_TabStyling)
#include "tst_TabStyling.moc"
