#pragma once

// The engine fixture of the operator, sequence, synonym and type frames: an operator with two
// bindings and an ancillary operator over it, sequences, private and public synonyms (one over a
// database link, one to a table, one to nothing), a type with errors in its specification and
// body, and a type hierarchy.

#include "TableBrowserTestUtil.h"

#include "browser/BrowserMisc.h"
#include "browser/SourceViewer.h"

#include <Qsci/qsciscintilla.h>

inline const char *const MiscFixtureSQL[] = {
    "create function txt_contains_f(doc varchar2, key varchar2) return number is\n"
    "begin\n  return instr(doc, key);\nend;",
    "create function txt_contains_n(doc number, key varchar2) return number is\n"
    "begin\n  return instr(to_char(doc), key);\nend;",
    "create function txt_score_f(label number) return number is\nbegin\n  return label * 10;\nend;",
    "create type txt_index_methods as object (dummy number)",
    "create operator txt_contains binding\n"
    "  (varchar2, varchar2) return number\n"
    "    with index context, scan context txt_index_methods compute ancillary data\n"
    "    using txt_contains_f,\n"
    "  (number, varchar2) return number using txt_contains_n",
    "create operator txt_score binding (number) return number\n"
    "  ancillary to txt_contains(varchar2, varchar2) using txt_score_f",
    "create sequence ms_seq",
    "create sequence ms_step_seq start with 5 increment by 5 maxvalue 1000 cache 10",
    "create table ms_dept (deptno number(2) primary key, dname varchar2(20))",
    "create synonym ms_dept_syn for ms_dept",
    "create synonym ms_link_syn for scott.remote_t@far_link",
    "create synonym ms_gone_syn for ms_no_such_table",
    "create type ms_shape as object (id number, member function area return number) not final",
    "create type body ms_shape as\n  member function area return number is\n  begin\n"
    "    return 0;\n  end;\nend;",
    "create type ms_circle under ms_shape (radius number(6, 2), "
    "overriding member function area return number)",
    "create type body ms_circle as\n  overriding member function area return number is\n  begin\n"
    "    return 3.14 * radius * radius;\n  end;\nend;",
};

class TMiscFixture : public TTableFixture
{
public:
    TMiscFixture()
    {
        RegisterMiscBrowserFrames();
        Exec(QStringLiteral("create public database link far_link using 'far'"), Sys);
        for (const char *sql : MiscFixtureSQL) {
            Exec(QString::fromUtf8(sql));
        }
        Exec(QStringLiteral("create public synonym ms_pub_dept for demo.ms_dept"), Sys);
        // A type whose specification and body both fail to compile: each is kept with errors.
        for (const char *sql :
             {"create type ms_broken as object (a number, b ms_no_such_type)",
              "create type body ms_broken as\n  member function f return number is\n  begin\n"
              "    return ms_undefined;\n  end;\nend;"}) {
            try {
                Exec(QString::fromUtf8(sql));
            } catch (const EBrenvoOracleError &e) {
                if (e.ErrorCode() != 24344) {
                    throw;
                }
            }
        }
    }

    template <class TFrame>
    std::unique_ptr<TFrame> MiscFrame(const QString &Schema, const QString &Name, int Page,
                                      TConnID Conn = NoConnection)
    {
        auto frame = std::make_unique<TFrame>();
        frame->SetConnID(Conn == NoConnection ? ConnID : Conn);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(Schema, Name, 0, QString());
        return frame;
    }
};

// The captions the frame's FillBrowseList adds, with " [image/expanded/data]" after each.
inline QStringList FilledNodes(TfreOracleBrowser *Frame, const QString &Schema, bool *HasImages = nullptr)
{
    QStringList added;
    bool hasImages = false;
    Frame->FillBrowseList(nullptr, Schema,
                          [&added](TfreBasic *, TNodeItem *, const QString &Caption, int Image,
                                   int ImageExpanded, quintptr Data, bool) {
                              added << QStringLiteral("%1 [%2/%3/%4]")
                                           .arg(Caption)
                                           .arg(Image)
                                           .arg(ImageExpanded)
                                           .arg(Data);
                              return nullptr;
                          },
                          hasImages);
    if (HasImages) {
        *HasImages = hasImages;
    }
    return added;
}
