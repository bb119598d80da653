// Takes the record edit screenshot under a bare X server (see screenshot-record-edit.sh): the
// "Edit data of DEMO.REC_T" dialog of a row with its typed editors (foreign-key lookups, the
// drop-down of a CHECK list, a sequence editor, date-time pickers and the LOB sizes). Writes the
// PNG file into the folder named by its argument.

#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/RecordDialogs.h"
#include "results/ResultGridModel.h"

#include "ScreenshotUtil.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shots.db"));
    engine::TDatabase::OpenFile(path);
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID demo = manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    for (const char *sql : {
             "create table rec_parent (p1 number(10), p2 varchar2(10), pname varchar2(20), "
             "constraint rec_parent_pk primary key (p1, p2))",
             "insert into rec_parent values (1, 'X', 'first')",
             "create sequence rec_seq start with 100",
             "create table rec_t (id number(10) constraint rec_t_pk primary key, seq_no number(10), "
             "name varchar2(30) not null, status varchar2(5) constraint rec_t_status check (STATUS IN ('A','B,C')), "
             "sal number(8,2) constraint rec_t_sal check (SAL > 0), fk1 number(10), fk2 varchar2(10), "
             "descr varchar2(400), hired date, ts timestamp(6), notes clob, nnotes nclob, pic blob, "
             "bits raw(16), doc xmltype, "
             "constraint rec_t_fk foreign key (fk1, fk2) references rec_parent (p1, p2))",
             "insert into rec_t values (1, 100, 'Smith', 'B,C', 1250.5, 1, 'X', 'Hired in the spring.', "
             "to_date('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS'), timestamp '2024-03-04 05:06:07.5', "
             "rpad('c', 12345, 'c'), null, hextoraw('010203'), hextoraw('0A0B'), xmltype('<a>1</a>'))",
             "commit"}) {
        manager->ExecQuery(demo, nullptr, QString::fromUtf8(sql));
    }
    std::unique_ptr<TBrenvoDataset> ds(
        manager->OpenQuery(demo, nullptr, QStringLiteral("select rowid, t.* from rec_t t")));
    RunOnSession(ds.get(), [&ds] { ds->Edit(); });
    bool saved = false;
    {
        TfrmEditRecordDialog dialog;
        dialog.SetSequenceLookup([](const QString &Field) {
            return Field == QLatin1String("SEQ_NO") ? QStringLiteral("REC_SEQ") : QString();
        });
        dialog.SetData(demo, ds.get(), QStringLiteral("DEMO"), QStringLiteral("REC_T"),
                       &ds->FieldByName(QStringLiteral("NAME")));
        dialog.resize(620, 760);
        dialog.move(20, 20);
        dialog.show();
        Settle();
        const QRect area = dialog.frameGeometry().adjusted(-10, -10, 10, 10);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
            0, std::max(0, area.x()), std::max(0, area.y()), area.width(), area.height());
        saved = shot.save(out + QStringLiteral("/record-edit-dialog.png"));
        dialog.hide();
    }
    RunOnSession(ds.get(), [&ds] { ds->Cancel(); });
    ds.reset();
    SetQueryFactoryConnectionInfo(nullptr);
    manager.reset();
    return saved ? 0 : 1;
}
