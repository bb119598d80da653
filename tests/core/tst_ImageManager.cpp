#include "TestRegistry.h"

#include "core/ImageManager.h"
#include "core/ImageNames.h"

#include <QAction>
#include <QTest>

class tst_ImageManager : public QObject {
    Q_OBJECT
private slots:
    void module_icon_lists_hold_seventeen_drawn_images()
    {
        TImageManager images;
        for (const TImageList *list : {&images.pilMain16x16_white, &images.pilMain16x16_black,
                                       &images.pilMain32x32_black, &images.pilMain32x32_white}) {
            QCOMPARE(list->Count(), 17);
            for (int i = 0; i < list->Count(); ++i) {
                const QImage image = list->Image(i).toImage();
                QCOMPARE(image.size(), list->Size());
                // Something is drawn, and the corners stay transparent.
                QVERIFY(image != QImage(image.size(), image.format()));
                QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            }
            QVERIFY(list->Image(17).isNull());
            QVERIFY(list->Image(-1).isNull());
        }
        QVERIFY(images.pilMain16x16_white.Image(TImageManager::imgSqlEditor).toImage() !=
                images.pilMain16x16_black.Image(TImageManager::imgSqlEditor).toImage());
        QCOMPARE(images.ilTabs.Count(), 10);
        QCOMPARE(images.ilTabs.Image(9).size(), QSize(50, 30));
    }

    // A name the theme does not know gives a null icon: every image the program uses shows.
    void every_named_image_shows_the_theme_icon_data()
    {
        QTest::addColumn<int>("List");
        QTest::addColumn<int>("Index");
        for (const TImageName &row : ImageIconNames()) {
            QTest::addRow("%s %d %s", row.List == ilkMain ? "main" : "toolbar", row.Index,
                          row.IconName)
                << int(row.List) << row.Index;
        }
    }
    void every_named_image_shows_the_theme_icon()
    {
        QFETCH(int, List);
        QFETCH(int, Index);
        const QIcon icon = ImageIcon(Index, TImageListKind(List));
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).isNull());
        // The same through the manager's lists, which the windows read.
        TImageManager images;
        const TImageList &list = List == ilkToolbar ? images.pilToolbar16x16 : images.ilMain;
        QCOMPARE(list.Image(Index).size(), QSize(16, 16));
    }

    // Every action the table names takes an image that has an icon; an action keeps the image
    // its window gives it, and one named nowhere gets none.
    void actions_take_the_image_their_name_stands_for()
    {
        for (const TActionImage &row : ActionImageIndexes()) {
            QVERIFY2(!ImageIconName(ilkMain, row.Index).isEmpty(), row.ActionName);
        }
        QAction run;
        run.setObjectName(QStringLiteral("acRun"));
        ApplyActionImage(&run);
        QVERIFY(!run.icon().isNull());
        QAction given;
        given.setObjectName(QStringLiteral("acRun"));
        SetControlImage(&given, 55, ilkToolbar);
        const QImage home = given.icon().pixmap(16, 16).toImage();
        ApplyActionImage(&given);
        QCOMPARE(given.icon().pixmap(16, 16).toImage(), home);
        QVERIFY(home != run.icon().pixmap(16, 16).toImage());
        QAction unnamed;
        unnamed.setObjectName(QStringLiteral("acNoSuchAction"));
        ApplyActionImage(&unnamed);
        QVERIFY(unnamed.icon().isNull());
    }
};

BRENVO_TEST(tst_ImageManager)
#include "tst_ImageManager.moc"
