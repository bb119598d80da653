#include "TestRegistry.h"

#include "core/ImageManager.h"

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
};

BRENVO_TEST(tst_ImageManager)
#include "tst_ImageManager.moc"
