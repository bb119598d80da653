/*
 * Builds four Oracle tool dialogs whose choices become a script: granting object privileges,
 * dropping objects, recompiling objects and creating a synonym. The constructors lay out the
 * controls and read the data dictionary inside Guarded; BuildSQLStatement later reads the controls
 * back and hands the script over line by line through AddProc. In the grant and synonym dialogs
 * owner, type and object name form a cascade, where a change in one box refills the boxes after
 * it. The fill helper blocks signals, so the handlers start the next step themselves. The
 * recompile dialog also keeps state between calls: building the script records its targets, and
 * the report after the run checks those same targets against the dictionary.
 */
#include "browser/ToolObjectDialogs.h"

#include "browser/BrowserManager.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryUserRoleProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace
{

// An empty string stands for "nothing chosen" in these dialogs. The cascade turns it into empty
// lists further down, and the statement builders test for it before they write a line.
QString TodChoice(const QComboBox *Combo)
{
    return Combo->currentIndex() < 0 ? QString() : Combo->currentText();
}

// Replaces the items without emitting currentIndexChanged and leaves nothing selected. The caller
// has to select an item and run the next step of its cascade. Items is taken by value, so sorting
// does not touch the caller's list.
void TodFill(QComboBox *Combo, QStringList Items, bool Sorted)
{
    if (Sorted) {
        Items.sort();
    }
    // The block ends when this function returns, so a later setCurrentIndex by the caller does
    // emit, unless the caller holds a blocker of its own.
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(-1);
}

QComboBox *TodCombo(QWidget *Parent, const char *Name)
{
    auto *combo = new QComboBox(Parent);
    combo->setObjectName(QString::fromLatin1(Name));
    return combo;
}

// A drop-down list that fills itself when it first drops down.
class TodLazyCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Runs before each drop-down, not just the first, so the callback decides whether to read
    // again: the user and role lists return early once they hold items, while the owner list is
    // reread each time.
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup) {
            BeforePopup();
        }
        QComboBox::showPopup();
    }
};

// The object privileges each kind of object can be granted; a kind not listed here cannot be
// granted at all (an index, a cluster, a dimension, a trigger, a body).
const QHash<QString, QStringList> &TodKindRights()
{
    // Built once, on the first call, and shared by all later calls. The order inside each list
    // matters: ShowKindRights ticks the first entry when no offered right is ticked, so a TABLE
    // falls back to SELECT and a DIRECTORY to READ.
    static const QHash<QString, QStringList> rights = [] {
        const QStringList code{QStringLiteral("EXECUTE")};
        QHash<QString, QStringList> r;
        r.insert(QStringLiteral("TABLE"), {QStringLiteral("SELECT"), QStringLiteral("DELETE"),
                                           QStringLiteral("REFERENCES"), QStringLiteral("UPDATE"),
                                           QStringLiteral("INSERT"), QStringLiteral("ALTER"),
                                           QStringLiteral("READ")});
        r.insert(QStringLiteral("VIEW"), {QStringLiteral("SELECT"), QStringLiteral("DELETE"),
                                          QStringLiteral("REFERENCES"), QStringLiteral("UPDATE"),
                                          QStringLiteral("INSERT"), QStringLiteral("READ")});
        r.insert(QStringLiteral("MATERIALIZED VIEW"),
                 {QStringLiteral("SELECT"), QStringLiteral("READ")});
        r.insert(QStringLiteral("SEQUENCE"), {QStringLiteral("SELECT"), QStringLiteral("ALTER")});
        // A grant on a synonym is a grant on what it stands for.
        r.insert(QStringLiteral("SYNONYM"), {QStringLiteral("SELECT"), QStringLiteral("DELETE"),
                                             QStringLiteral("REFERENCES"), QStringLiteral("EXECUTE"),
                                             QStringLiteral("UPDATE"), QStringLiteral("INSERT")});
        // These kinds share the one-entry list, so EXECUTE is both the sole right offered and the
        // one ticked by default.
        for (const char *kind : {"PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "LIBRARY", "OPERATOR",
                                 "INDEXTYPE", "JAVA SOURCE", "JAVA CLASS", "JAVA RESOURCE"}) {
            r.insert(QString::fromLatin1(kind), code);
        }
        r.insert(QStringLiteral("DIRECTORY"), {QStringLiteral("READ"), QStringLiteral("WRITE"),
                                               QStringLiteral("EXECUTE")});
        return r;
    }();
    return rights;
}

// Selects Text when the box holds it, else the first item.
void TodSelect(QComboBox *Combo, const QString &Text)
{
    // findText matches the whole text with its case. An unknown text falls back to item 0, and an
    // empty box to -1, so the index set here is valid for the box as it stands.
    const int index = Combo->findText(Text);
    Combo->setCurrentIndex(index >= 0 ? index : (Combo->count() > 0 ? 0 : -1));
}

// Selects the object a dialog was opened on. When the box does not hold it, nothing is selected
// and the box says that it was not found: the dialog never acts on another object in its stead.
// Without an object to open on, the first item is selected.
void TodSelectOpened(QComboBox *Combo, const QString &Name, const QString &NotFound)
{
    const int index = Combo->findText(Name);
    if (Name.isEmpty() || index >= 0) {
        Combo->setPlaceholderText(QString());
        TodSelect(Combo, Name);
        return;
    }
    Combo->setCurrentIndex(-1);
    // The placeholder is more than decoration: the grant dialog's BuildSQLStatement throws this
    // same text, with a full stop added, when no object is selected.
    Combo->setPlaceholderText(NotFound);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grant rights

TfrmToolGrantRightsOnObject::TfrmToolGrantRightsOnObject(QWidget *AOwner, TConnID AConnID,
                                                         const QString &ASchemaName,
                                                         const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Grant rights on object"));
    auto *grid = new QGridLayout(tsGeneral);
    rbnUser = new QRadioButton(tr("&User"), tsGeneral);
    rbnUser->setObjectName(QStringLiteral("rbnUser"));
    rbnUser->setChecked(true);
    rbnRole = new QRadioButton(tr("&Role"), tsGeneral);
    rbnRole->setObjectName(QStringLiteral("rbnRole"));
    rbnPublic = new QRadioButton(tr("&Public"), tsGeneral);
    rbnPublic->setObjectName(QStringLiteral("rbnPublic"));
    auto *users = new TodLazyCombo(tsGeneral);
    users->setObjectName(QStringLiteral("cbxUserName"));
    // The list is loaded on demand, so opening the dialog does not wait for the user and role
    // queries. The dictionary access runs inside Guarded here too, because it starts from a popup
    // and not from the constructor.
    users->BeforePopup = [this] { Guarded([this] { FillUsers(); }); };
    cbxUserName = users;
    auto *roles = new TodLazyCombo(tsGeneral);
    roles->setObjectName(QStringLiteral("cbxRoleName"));
    roles->BeforePopup = [this] { Guarded([this] { FillRoles(); }); };
    cbxRoleName = roles;
    auto *owners = new TodLazyCombo(tsGeneral);
    owners->setObjectName(QStringLiteral("cbxOwner"));
    // The owner list is read again on each drop-down, keeping the chosen owner.
    owners->BeforePopup = [this] {
        Guarded([this] {
            // Held until the old owner is selected again, so that rereading the list does not run
            // OwnerChanged and reset the type and object already chosen. The blocker inside
            // TodFill restores the state it found, so it does not lift this one.
            const QSignalBlocker block(cbxOwner);
            const QString current = TodChoice(cbxOwner);
            TodFill(cbxOwner,
                    DictionaryValues(TDDQuerySchemaList::Class(), QString(), QString(),
                                     QStringLiteral("USERNAME")),
                    true);
            TodSelect(cbxOwner, current);
        });
    };
    cbxOwner = owners;
    cbxType = TodCombo(tsGeneral, "cbxType");
    cbxObjectName = TodCombo(tsGeneral, "cbxObjectName");
    cbxGrantOption = new QCheckBox(tr("With GRANT option"), tsGeneral);
    cbxGrantOption->setObjectName(QStringLiteral("cbxGrantOption"));
    pnlRights = new QGroupBox(tr("Rights"), tsGeneral);
    pnlRights->setObjectName(QStringLiteral("pnlRights"));
    auto *rightsLayout = new QVBoxLayout(pnlRights);
    // The caption is the privilege itself: it is looked up in TodKindRights and written into the
    // GRANT, so it is not translated. A right added to that table also needs a box here, or it
    // cannot be offered.
    for (const char *right : {"SELECT", "DELETE", "REFERENCES", "EXECUTE", "UPDATE", "INSERT",
                              "ALTER", "READ", "WRITE"}) {
        auto *box = new QCheckBox(QString::fromLatin1(right), pnlRights);
        box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(right));
        rightsLayout->addWidget(box);
        Rights << box;
    }
    // A starting tick that ShowKindRights corrects as soon as a kind is known. For a PROCEDURE,
    // SELECT is not offered and loses its tick, and EXECUTE is ticked instead.
    Rights.first()->setChecked(true);
    grid->addWidget(rbnUser, 0, 0);
    grid->addWidget(cbxUserName, 0, 1);
    grid->addWidget(rbnRole, 1, 0);
    grid->addWidget(cbxRoleName, 1, 1);
    grid->addWidget(rbnPublic, 2, 0);
    grid->addWidget(cbxGrantOption, 3, 1);
    grid->addWidget(new QLabel(tr("Object owner"), tsGeneral), 4, 0);
    grid->addWidget(cbxOwner, 4, 1);
    grid->addWidget(new QLabel(tr("Object type"), tsGeneral), 5, 0);
    grid->addWidget(cbxType, 5, 1);
    grid->addWidget(new QLabel(tr("Object name"), tsGeneral), 6, 0);
    grid->addWidget(cbxObjectName, 6, 1);
    grid->addWidget(pnlRights, 0, 2, 7, 1);

    // Oracle does not accept WITH GRANT OPTION for a role. A tick may stay in the disabled box,
    // which does no harm because BuildSQLStatement reads it in the user branch alone.
    connect(rbnUser, &QRadioButton::toggled, this,
            [this](bool On) { cbxGrantOption->setEnabled(On); });
    connect(cbxOwner, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { OwnerChanged(); }); });
    connect(cbxType, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { TypeChanged(); }); });
    // Choosing a name in a box chooses its kind of grantee.
    connect(cbxUserName, &QComboBox::activated, this, [this](int) { rbnUser->setChecked(true); });
    // The activated signal comes from a choice made by the user and not from setCurrentIndex,
    // which is why SetUser and SetRole check the matching radio button themselves.
    connect(cbxRoleName, &QComboBox::activated, this, [this](int) { rbnRole->setChecked(true); });
    // Comes last because the cascade it starts uses the owner, type, object and rights controls,
    // all of which must exist by now.
    Guarded([this] { FillOwners(); });
}

// Loads the list while it is empty and otherwise leaves it alone, so a user already selected
// survives the next drop-down. If a read brings no names, the box stays empty and the next
// drop-down tries again. The names keep the order of the query.
void TfrmToolGrantRightsOnObject::FillUsers()
{
    if (cbxUserName->count() == 0) {
        TodFill(cbxUserName,
                DictionaryValues(TDDQueryUserList::Class(), QString(), QString(),
                                 QStringLiteral("USERNAME")),
                false);
    }
}

void TfrmToolGrantRightsOnObject::FillRoles()
{
    if (cbxRoleName->count() == 0) {
        TodFill(cbxRoleName,
                DictionaryValues(TDDQueryRoleList::Class(), QString(), QString(),
                                 QStringLiteral("ROLE")),
                false);
    }
}

// Refills the owners and selects the current one again, or the browsed schema when none is chosen
// yet. The browsed schema is added when the dictionary list lacks it, so that the dialog can still
// stand on the schema it was opened for.
void TfrmToolGrantRightsOnObject::FillOwners()
{
    const QString current = cbxOwner->currentIndex() >= 0 ? cbxOwner->currentText() : FSchemaName;
    QStringList owners = DictionaryValues(TDDQuerySchemaList::Class(), QString(), QString(),
                                          QStringLiteral("USERNAME"));
    if (!FSchemaName.isEmpty() && !owners.contains(FSchemaName)) {
        owners << FSchemaName;
    }
    TodFill(cbxOwner, owners, true);
    TodSelect(cbxOwner, current);
    // Called directly because selecting an owner emits a signal only when the index changes: with
    // an empty list it stays at -1, and the type, object and rights controls would not be brought
    // into line.
    OwnerChanged();
}

// Names the kind of object the dialog is opened on. It goes back to the browsed schema and reruns
// the cascade, in which OwnerChanged prefers this type and TypeChanged then looks for the object
// name under it. The type is stored first because the cascade reads it.
void TfrmToolGrantRightsOnObject::SetObjectType(const QString &AType)
{
    FObjectType = AType;
    Guarded([this] {
        if (cbxOwner->findText(FSchemaName) < 0 && !FSchemaName.isEmpty()) {
            cbxOwner->addItem(FSchemaName);
        }
        // With the signal blocked, the cascade runs once, through the direct call below, whether
        // or not the index moves.
        const QSignalBlocker block(cbxOwner);
        TodSelect(cbxOwner, FSchemaName);
        OwnerChanged();
    });
}

// Preselects a user as grantee. The list has to be loaded before the search because it normally
// waits for its first drop-down. A name that is not in it gives index -1, and BuildSQLStatement
// then asks for a username.
void TfrmToolGrantRightsOnObject::SetUser(const QString &UserName)
{
    rbnUser->setChecked(true);
    Guarded([this] { FillUsers(); });
    cbxUserName->setCurrentIndex(cbxUserName->findText(UserName));
}

void TfrmToolGrantRightsOnObject::SetRole(const QString &RoleName)
{
    rbnRole->setChecked(true);
    Guarded([this] { FillRoles(); });
    cbxRoleName->setCurrentIndex(cbxRoleName->findText(RoleName));
}

// Second step of the cascade: lists the types the owner has objects of, leaving out those without
// an entry in TodKindRights, since nothing could be granted on them. It prefers the type the
// dialog was opened for, else takes the first, and passes on to TypeChanged.
void TfrmToolGrantRightsOnObject::OwnerChanged()
{
    const QString owner = TodChoice(cbxOwner);
    QStringList types;
    if (!owner.isEmpty()) {
        for (const QString &type : DictionaryValues(TDDQueryObjectTypesPerUser::Class(), owner,
                                                    QString(), QStringLiteral("OBJECT_TYPE"))) {
            if (TodKindRights().contains(type)) {
                types << type;
            }
        }
    }
    TodFill(cbxType, types, true);
    {
        // Keeps the selection from starting TypeChanged through its signal. The direct call after
        // this block runs it once, also when there is no type to select and the object list has to
        // be emptied.
        const QSignalBlocker block(cbxType);
        TodSelect(cbxType, FObjectType);
    }
    TypeChanged();
}

// Third step of the cascade: lists the objects of the chosen owner and type, then shows the rights
// of that type. The opened name is searched for again each time, so moving to an owner or type
// without that name leaves the object unselected until the user picks one.
void TfrmToolGrantRightsOnObject::TypeChanged()
{
    const QString owner = TodChoice(cbxOwner);
    const QString type = TodChoice(cbxType);
    // The owner goes in as the third argument here, while the query for object types takes it as
    // the second. With no owner or no type the dictionary is not asked and the box ends up empty.
    TodFill(cbxObjectName,
            owner.isEmpty() || type.isEmpty()
                ? QStringList()
                : DictionaryValues(TDDQueryObjectsPerUser::Class(), QString(), owner,
                                   QStringLiteral("OBJECT_NAME"), {type}),
            false);
    TodSelectOpened(cbxObjectName, FObjectName,
                    QStringLiteral("%1 %2.%3 was not found")
                        .arg(type.isEmpty() ? QStringLiteral("Object") : type,
                             VisibleOracleName(owner), VisibleOracleName(FObjectName)));
    ShowKindRights();
}

// Brings the right boxes into line with the chosen type. With no type the lookup gives an empty
// list, so every box is hidden and cleared, and the fallback tick is skipped because there is no
// first entry to take.
void TfrmToolGrantRightsOnObject::ShowKindRights()
{
    // Only the kind's own privileges are offered; when none of them is ticked, its first is.
    const QStringList own = TodKindRights().value(TodChoice(cbxType));
    bool ticked = false;
    for (QCheckBox *right : std::as_const(Rights)) {
        const bool offered = own.contains(right->text());
        right->setVisible(offered);
        right->setEnabled(offered);
        if (!offered) {
            // Hiding the box is not enough: BuildSQLStatement writes every ticked right whether it
            // is visible or not, so a tick left over from a TABLE would end up in the grant on a
            // SEQUENCE.
            right->setChecked(false);
        }
        ticked = ticked || right->isChecked();
    }
    // Ticks that the new kind also offers are kept. Going from a TABLE with SELECT and DELETE
    // ticked to a SEQUENCE keeps SELECT; with DELETE alone ticked nothing is left, and SELECT is
    // ticked as the first right of the sequence.
    if (!ticked && !own.isEmpty()) {
        for (QCheckBox *right : std::as_const(Rights)) {
            if (right->text() == own.first()) {
                right->setChecked(true);
            }
        }
    }
}

// Writes one GRANT over several lines: the keyword, one line for each ticked right, the object,
// and the grantee with the closing semicolon. The grantee is put together first, although it is
// written last, so that a missing user, role or object throws before any line has been added.
void TfrmToolGrantRightsOnObject::BuildSQLStatement(const TAddLineProc &AddProc)
{
    QString grantee;
    if (rbnRole->isChecked()) {
        const QString role = TodChoice(cbxRoleName);
        if (role.isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify a role name first!"));
        }
        grantee = Kw(QStringLiteral("TO ")) + DictName(role) + QLatin1Char(';');
    } else if (rbnUser->isChecked()) {
        const QString user = TodChoice(cbxUserName);
        if (user.isEmpty()) {
            throw EToolDialogError(QStringLiteral("Specify a username first!"));
        }
        grantee = Kw(QStringLiteral("TO ")) + DictName(user)
                  + (cbxGrantOption->isChecked() ? Kw(QStringLiteral(" WITH GRANT OPTION")) : QString())
                  + QLatin1Char(';');
    } else {
        grantee = Kw(QStringLiteral("TO PUBLIC")) + QLatin1Char(';');
    }
    if (TodChoice(cbxObjectName).isEmpty()) {
        // An empty placeholder means that no particular object was looked for in vain, so the
        // general message applies. Otherwise the user is told which object was not found.
        throw EToolDialogError(cbxObjectName->placeholderText().isEmpty()
                                   ? QStringLiteral("Select the object to grant rights on first!")
                                   : cbxObjectName->placeholderText() + QLatin1Char('.'));
    }
    AddProc(Kw(QStringLiteral("GRANT")));
    bool first = true;
    for (const QCheckBox *right : Rights) {
        if (right->isChecked()) {
            // Both prefixes are two characters wide, so the rights line up: "  SELECT" comes first
            // and " ,UPDATE" follows. The comma leads each later line, so no line needs to know
            // whether another right comes after it.
            AddProc((first ? QStringLiteral("  ") : QStringLiteral(" ,")) + Kw(right->text()));
            first = false;
        }
    }
    if (TodChoice(cbxType) == QLatin1String("DIRECTORY")) {
        // A directory has no owner in the statement.
        AddProc(Kw(QStringLiteral("ON DIRECTORY ")) + DictName(TodChoice(cbxObjectName)));
    } else {
        AddProc(Kw(QStringLiteral("ON ")) + DictName(TodChoice(cbxOwner)) + QLatin1Char('.')
                + DictName(TodChoice(cbxObjectName)));
    }
    AddProc(grantee);
}

// ---------------------------------------------------------------------------------------------
// Drop objects

TfrmToolDropObjects::TfrmToolDropObjects(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectType,
                                         const QString &ASuffix)
    : TfrmToolDropObjects(AOwner, AConnID, ASchemaName,
                          AnObjectType.isEmpty() ? QStringList() : QStringList{AnObjectType},
                          ASuffix)
{
}

// The suffix is stored with a leading space, or empty, so that it can be put straight behind the
// object name: "CASCADE" becomes " CASCADE", and no suffix leaves no stray space before the
// semicolon.
TfrmToolDropObjects::TfrmToolDropObjects(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName,
                                         const QStringList &ObjectTypes, const QString &ASuffix)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, QString()), FObjectTypes(ObjectTypes),
      FSuffix(ASuffix.isEmpty() ? QString() : QLatin1Char(' ') + ASuffix)
{
    setWindowTitle(tr("Drop objects"));
    auto *layout = new QVBoxLayout(tsGeneral);
    lbxObjects = new QListWidget(tsGeneral);
    lbxObjects->setObjectName(QStringLiteral("lbxObjects"));
    lbxObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbxObjects->setUniformItemSizes(true);
    layout->addWidget(lbxObjects);
    Guarded([this] { Fill(); });
}

// Reads the objects of the wanted types and lists them by name. The rows are collected first
// because a list can mix types, and name and type have to move together when sorted. The sort is
// stable, so objects of the same name, such as a package and its body, stay in the order of the
// query.
void TfrmToolDropObjects::Fill()
{
    lbxObjects->clear();
    struct TEntry {
        QString Name;
        QString Type;
    };
    std::vector<TEntry> entries;
    // The dictionary calls a public synonym a SYNONYM of PUBLIC.
    const QString publicSynonym = QStringLiteral("PUBLIC SYNONYM");
    const bool publicSynonyms = FObjectTypes.contains(publicSynonym);
    QStringList types = FObjectTypes;
    if (publicSynonyms) {
        // PUBLIC SYNONYM is swapped for SYNONYM for the query alone. Rows of the PUBLIC schema get
        // the longer name back in the loop below, because that is the kind the DROP statement has
        // to name.
        types.replace(types.indexOf(publicSynonym), QStringLiteral("SYNONYM"));
    }
    auto dataset = OpenDictionary(TDDQueryObjectsPerUser::Class(), QString(), FSchemaName, types);
    // The two fields are looked up once and read on each pass; they give the values of the row the
    // dataset stands on, so both must be read before Next.
    TOraField &name = dataset->FieldByName(QStringLiteral("OBJECT_NAME"));
    TOraField &type = dataset->FieldByName(QStringLiteral("OBJECT_TYPE"));
    while (!dataset->Eof()) {
        const QString kind = type.AsString();
        entries.push_back({name.AsString(), publicSynonyms && kind == QLatin1String("SYNONYM")
                                                && FSchemaName == QLatin1String("PUBLIC")
                                                ? publicSynonym
                                                : kind});
        dataset->Next();
    }
    // Sorted by name; each object keeps its own type.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry &A, const TEntry &B) { return A.Name < B.Name; });
    for (const TEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.Name);
        // The type travels with the item, as BuildSQLStatement and TypeOf have no other source for
        // it. Without it a list of mixed types could not be turned into the right DROP statements.
        item->setData(Qt::UserRole, entry.Type);
        item->setToolTip(entry.Type);
        lbxObjects->addItem(item);
    }
}

// A row outside the list has no item and gives an empty string, so callers need not check the
// range first.
QString TfrmToolDropObjects::TypeOf(int Row) const
{
    const QListWidgetItem *item = lbxObjects->item(Row);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Selects the whole list on Ctrl+A even when another control has the focus, provided that control
// leaves the key unhandled. The modifiers must be exactly Ctrl; other combinations go to the base
// dialog.
void TfrmToolDropObjects::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        lbxObjects->selectAll();
        return;
    }
    TfrmBasicOracleDialog::keyPressEvent(event);
}

// Turns to the source page before asking, so that the statements can be read behind the question.
bool TfrmToolDropObjects::ConfirmExecute()
{
    pcMain->setCurrentWidget(tsSource);
    return Dialogs()->Confirm(QStringLiteral("Are you sure you want to drop these objects?"));
}

// Writes one DROP for each selected object in list order, which is by name and takes no account of
// dependencies between the objects. With nothing selected it writes nothing. The suffix goes on
// every statement, so it has to suit all the types listed.
void TfrmToolDropObjects::BuildSQLStatement(const TAddLineProc &AddProc)
{
    const QString schema = QuoteOracleName(FSchemaName);
    for (int i = 0; i < lbxObjects->count(); ++i) {
        const QListWidgetItem *item = lbxObjects->item(i);
        if (item->isSelected()) {
            // A public synonym is named without a schema.
            const QString kind = item->data(Qt::UserRole).toString();
            AddProc(Kw(QStringLiteral("DROP ") + kind) + QLatin1Char(' ')
                    + (kind == QLatin1String("PUBLIC SYNONYM") ? QString() : schema + QLatin1Char('.'))
                    + QuoteOracleName(item->text())
                    + Kw(FSuffix) + QLatin1Char(';'));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Recompile objects

namespace
{

// Describes how one check box becomes ALTER statements. Caption must equal the text of a box in
// TodRecompileBoxes, because KindBox finds the box by that text and a kind without a box is passed
// over. The position in the table serves as the kind's number in FTargets, so the table must not
// change between building the script and reporting on it.
struct TRecompileKind {
    const char *Caption;
    TOracleFactoryQueryClass (*QueryClass)();
    const char *Name;
    // The status that marks an object as due for compiling. It limits the script when only invalid
    // objects are wanted, and it is always the filter when the report asks what is still invalid.
    const char *Status;
    bool Debug;
    // Follows COMPILE and the optional DEBUG, and so begins with a space when not empty. It
    // separates kinds that share a Name: PACKAGE BODY is written as ALTER PACKAGE with COMPILE
    // BODY.
    const char *Suffix;
};

// In the order the statements are written.
const TRecompileKind TodRecompileKinds[] = {
    {"FUNCTION", &TDDQueryFunctionList::Class, "FUNCTION", "INVALID", true, ""},
    {"JAVA CLASS", &TDDQueryJavaClassList::Class, "JAVA CLASS", "INVALID", false, ""},
    {"JAVA SOURCE", &TDDQueryJavaSourceList::Class, "JAVA SOURCE", "INVALID", false, ""},
    {"MATERIALIZED VIEWS", &TDDQueryMViewList::Class, "MATERIALIZED VIEW", "NEEDS_COMPILE", false, ""},
    {"PACKAGE", &TDDQueryPackageList::Class, "PACKAGE", "INVALID", true, " SPECIFICATION"},
    {"PACKAGE BODY", &TDDQueryPackageBodyList::Class, "PACKAGE", "INVALID", true, " BODY"},
    {"PROCEDURE", &TDDQueryProcList::Class, "PROCEDURE", "INVALID", true, ""},
    {"SYNONYM", &TDDQuerySynonymList::Class, "SYNONYM", "INVALID", true, ""},
    {"TRIGGER", &TDDQueryTriggerList::Class, "TRIGGER", "INVALID", true, ""},
    {"TYPE", &TDDQueryTypeList::Class, "TYPE", "INVALID", false, " SPECIFICATION"},
    {"TYPE BODY", &TDDQueryTypeBodyList::Class, "TYPE", "INVALID", false, " BODY"},
    {"VIEW", &TDDQueryViewList::Class, "VIEW", "INVALID", false, ""},
};

// The check boxes in the order of the form, with their start state.
const QPair<const char *, bool> TodRecompileBoxes[] = {
    {"FUNCTION", true},   {"PACKAGE", true},    {"PACKAGE BODY", true},
    {"PROCEDURE", true},  {"VIEW", true},       {"TYPE", true},
    {"TYPE BODY", true},  {"TRIGGER", true},    {"JAVA SOURCE", true},
    {"JAVA CLASS", true}, {"SYNONYM", false},   {"MATERIALIZED VIEWS", true}};

} // namespace

TfrmToolRecompileObjects::TfrmToolRecompileObjects(QWidget *AOwner, TConnID AConnID,
                                                   const QString &ASchemaName,
                                                   const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Recompile objects"));
    auto *layout = new QHBoxLayout(tsGeneral);
    auto *left = new QVBoxLayout;
    auto *kinds = new QGroupBox(tr("Object types"), tsGeneral);
    auto *kindsLayout = new QGridLayout(kinds);
    int index = 0;
    for (const auto &[caption, on] : TodRecompileBoxes) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), kinds);
        // The object name is the caption without its spaces, so "PACKAGE BODY" gives
        // "chkPACKAGEBODY". The caption itself keeps its spaces, since KindBox compares against
        // it.
        box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(caption).remove(QLatin1Char(' ')));
        box->setChecked(on);
        // Two boxes to a row: index 5 lands in row 2, column 1.
        kindsLayout->addWidget(box, index / 2, index % 2);
        Kinds << box;
        ++index;
    }
    left->addWidget(kinds);
    rbnInvalidObjects = new QRadioButton(tr("Recompile only invalid objects"), tsGeneral);
    rbnInvalidObjects->setObjectName(QStringLiteral("rbnInvalidObjects"));
    rbnInvalidObjects->setChecked(true);
    rbnAllObjects = new QRadioButton(tr("Recompile all objects"), tsGeneral);
    rbnAllObjects->setObjectName(QStringLiteral("rbnAllObjects"));
    chkDebug = new QCheckBox(tr("Compile with debug information"), tsGeneral);
    chkDebug->setObjectName(QStringLiteral("chkDebug"));
    left->addWidget(rbnInvalidObjects);
    left->addWidget(rbnAllObjects);
    left->addWidget(chkDebug);
    left->addStretch(1);
    layout->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Select which schemas to recompile:"), tsGeneral));
    clxSchemaList = new QListWidget(tsGeneral);
    clxSchemaList->setObjectName(QStringLiteral("clxSchemaList"));
    right->addWidget(clxSchemaList);
    layout->addLayout(right, 1);

    Guarded([this] {
        TdtmBrowserManager *store = BrowserManager();
        for (const QString &schema : DictionaryValues(TDDQuerySchemaList::Class(), QString(),
                                                      QString(), QStringLiteral("USERNAME"))) {
            auto *item = new QListWidgetItem(schema, clxSchemaList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const bool own = schema.compare(FSchemaName, Qt::CaseInsensitive) == 0;
            // The browsed schema is ticked from the start; others are ticked when the browser
            // manager remembers them from an earlier script for the same connection and schema.
            // Without a manager only the browsed schema is ticked.
            const bool chosen =
                own || (store && store->IsSelectedRecompileSchema(FConnID, FSchemaName, schema));
            item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
            if (own) {
                clxSchemaList->setCurrentItem(item);
            }
        }
    });
}

// Gives null for a caption that has no box, and the caller then treats that kind as not chosen.
QCheckBox *TfrmToolRecompileObjects::KindBox(const QString &Caption) const
{
    for (QCheckBox *box : Kinds) {
        if (box->text() == Caption) {
            return box;
        }
    }
    return nullptr;
}

// Writes the script for every ticked schema and kind, and has two side effects. It starts FTargets
// and FSkipped afresh, so the report describes the script built last and repeated builds do not
// add up. It also replaces the remembered schemas with those ticked now.
void TfrmToolRecompileObjects::BuildSQLStatement(const TAddLineProc &AddProc)
{
    FTargets.clear();
    FSkipped.clear();
    TdtmBrowserManager *store = BrowserManager();
    if (store) {
        store->ClearRecompileSchemas(FConnID, FSchemaName);
    }
    const QString prompt = Kw(QStringLiteral("PROMPT"));
    const QString alter = Kw(QStringLiteral("ALTER"));
    const QString compile = Kw(QStringLiteral("COMPILE"));
    const QString debug = Kw(QStringLiteral("DEBUG"));
    const QString rem = Kw(QStringLiteral("REM"));
    for (int i = 0; i < clxSchemaList->count(); ++i) {
        const QListWidgetItem *item = clxSchemaList->item(i);
        if (item->checkState() != Qt::Checked) {
            continue;
        }
        const QString schema = item->text();
        if (store) {
            store->AddRecompileSchemas(FConnID, FSchemaName, schema);
        }
        const QString owner = DictName(schema);
        // Must stay a reference: the address of kind is used below to work out its position in the
        // table, and a copy would not lie inside it.
        for (const TRecompileKind &kind : TodRecompileKinds) {
            const QCheckBox *box = KindBox(QString::fromLatin1(kind.Caption));
            if (box == nullptr || !box->isChecked()) {
                continue;
            }
            // An empty list means no filter on the status, so valid objects are recompiled as
            // well.
            const QStringList status = rbnAllObjects->isChecked()
                                           ? QStringList()
                                           : QStringList{QString::fromLatin1(kind.Status)};
            const QString kindName = Kw(QString::fromLatin1(kind.Name));
            // Holds everything after COMPILE. For a PACKAGE BODY with debug information that is "
            // DEBUG BODY;"; for a VIEW it is just ";", because its Debug flag is off and the check
            // box has no effect on it.
            const QString tail = (kind.Debug && chkDebug->isChecked() ? QLatin1Char(' ') + debug : QString())
                                 + Kw(QString::fromLatin1(kind.Suffix)) + QLatin1Char(';');
            const QStringList objects = DictionaryValues(kind.QueryClass(), schema, QString(),
                                                         QStringLiteral("OBJECT_NAME"), status);
            for (const QString &object : objects) {
                // The statement first: a name no script can carry is left out before any line of
                // it is written, and the rest is recompiled; the report names it. The PROMPT and
                // REM lines show the names, never more than one line.
                QString statement;
                try {
                    statement = alter + QLatin1Char(' ') + kindName + QLatin1Char(' ') + owner +
                                QLatin1Char('.') + QuoteOracleName(object) + QLatin1Char(' ') +
                                compile + tail;
                } catch (const EOracleNameError &) {
                    const QString shown = QString::fromLatin1(kind.Name) + QLatin1Char(' ') +
                                          VisibleOracleName(schema) + QLatin1Char('.') +
                                          VisibleOracleName(object);
                    FSkipped << shown;
                    AddProc(rem + QStringLiteral(" Skipped, its name cannot be written into a script: ") +
                            shown);
                    // Leaves the object out of FTargets too, so the report counts it as skipped
                    // and not as compiled.
                    continue;
                }
                // Recorded once the statement has been built. The name is kept as the dictionary
                // gave it, without quotes, because the report compares it with names read from the
                // dictionary again.
                FTargets.append({schema, int(&kind - TodRecompileKinds), object});
                AddProc(prompt + QStringLiteral(" Recompiling ") + kindName + QStringLiteral(": ")
                        + VisibleOracleName(schema) + QLatin1Char('.') + VisibleOracleName(object));
                AddProc(statement);
            }
            // A REM line sets the groups apart; a kind with no objects leaves no empty group
            // behind.
            if (!objects.isEmpty()) {
                AddProc(rem);
            }
        }
    }
}

// Judges the run by the dictionary and not by the script's output: a target counts as valid when
// its name is no longer among the objects with the kind's status. With 5 targets of which 2 are
// still listed, the first line says 3 valid and 2 still invalid. Returns an empty string when the
// script had neither targets nor skipped names.
QString TfrmToolRecompileObjects::RecompileReport(bool &AnyInvalid)
{
    AnyInvalid = false;
    if (FTargets.isEmpty() && FSkipped.isEmpty()) {
        return {};
    }
    // What is still invalid now, asked once per schema and kind as the script was written.
    QHash<QPair<QString, int>, QStringList> invalid;
    for (const TRecompileTarget &target : std::as_const(FTargets)) {
        const QPair<QString, int> key(target.Schema, target.Kind);
        // A schema with 200 invalid views costs one query, not 200. The key holds the kind's
        // number and not its name, since a package and its body share the name PACKAGE but come
        // from different queries.
        if (!invalid.contains(key)) {
            const TRecompileKind &kind = TodRecompileKinds[target.Kind];
            invalid.insert(key, DictionaryValues(kind.QueryClass(), target.Schema, QString(),
                                                 QStringLiteral("OBJECT_NAME"),
                                                 {QString::fromLatin1(kind.Status)}));
        }
    }
    QStringList compiled;
    QStringList stillInvalid;
    for (const TRecompileTarget &target : std::as_const(FTargets)) {
        const TRecompileKind &kind = TodRecompileKinds[target.Kind];
        // The body is named as such, while the " SPECIFICATION" suffix is left out, so the report
        // says PACKAGE or PACKAGE BODY.
        const QString kindName =
            QString::fromLatin1(kind.Name) +
            (qstrcmp(kind.Suffix, " BODY") == 0 ? QStringLiteral(" BODY") : QString());
        const QString line =
            kindName + QLatin1Char(' ') + target.Schema + QLatin1Char('.') + target.Object;
        if (invalid.value({target.Schema, target.Kind}).contains(target.Object)) {
            stillInvalid << line;
        } else {
            compiled << line;
        }
    }
    // Skipped objects count as well, since they were not recompiled. The caller shows a warning in
    // either case.
    AnyInvalid = !stillInvalid.isEmpty() || !FSkipped.isEmpty();
    QStringList report{QStringLiteral("Recompiled %1 object(s): %2 valid, %3 still invalid.")
                           .arg(FTargets.size())
                           .arg(compiled.size())
                           .arg(stillInvalid.size())};
    if (!FSkipped.isEmpty()) {
        report.first() += QStringLiteral(" Skipped %1 object(s).").arg(FSkipped.size());
    }
    // Adds a blank line, the heading and the indented names. A list without entries adds nothing,
    // so its heading does not appear over an empty section.
    const auto section = [&report](const QString &Heading, const QStringList &Lines) {
        if (!Lines.isEmpty()) {
            report << QString() << Heading;
            for (const QString &line : Lines) {
                report << QStringLiteral("  ") + line;
            }
        }
    };
    section(QStringLiteral("Compiled:"), compiled);
    section(QStringLiteral("Still invalid (see their errors in the schema browser):"),
            stillInvalid);
    section(QStringLiteral("Skipped, their names cannot be written into a script (a line break "
                           "or another control character):"),
            FSkipped);
    return report.join(QLatin1Char('\n'));
}

// Reports after a run whatever its outcome, because the state of the objects is read anew. Nothing
// is shown when reading it fails or when the script had no objects.
void TfrmToolRecompileObjects::AfterRun(bool Clean)
{
    (void)Clean;
    bool anyInvalid = false;
    QString report;
    if (!Guarded([&] { report = RecompileReport(anyInvalid); }) || report.isEmpty()) {
        return;
    }
    // On the Output page for a run that stays open, and in a message for one that closes.
    mmoOutput->appendPlainText(QString());
    mmoOutput->appendPlainText(report);
    Dialogs()->MessageDlg(report, anyInvalid ? mtWarning : mtInformation, QMessageBox::Ok, false);
}

// ---------------------------------------------------------------------------------------------
// New synonym

TfrmToolNewSynonym::TfrmToolNewSynonym(QWidget *AOwner, TConnID AConnID,
                                       const QString &ASchemaName, const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create a new synonym"));
    auto *form = new QFormLayout(tsGeneral);
    cbxOwner = TodCombo(tsGeneral, "cbxOwner");
    cbxType = TodCombo(tsGeneral, "cbxType");
    cbxObjectName = TodCombo(tsGeneral, "cbxObjectName");
    edtName = new QLineEdit(tsGeneral);
    edtName->setObjectName(QStringLiteral("edtName"));
    chkPublic = new QCheckBox(tr("Create a public synonym"), tsGeneral);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    form->addRow(tr("Object owner"), cbxOwner);
    form->addRow(tr("Object type"), cbxType);
    form->addRow(tr("Object name"), cbxObjectName);
    form->addRow(tr("Synonym name"), edtName);
    form->addRow(QString(), chkPublic);
    // The first fill happens before the signals are connected, so the object selected at the start
    // does not yet write its name into the synonym box. Later changes of owner, type or object do,
    // through ObjectChanged.
    Guarded([this] {
        TodFill(cbxOwner,
                DictionaryValues(TDDQuerySchemaList::Class(), QString(), QString(),
                                 QStringLiteral("USERNAME")),
                true);
        const QSignalBlocker block(cbxOwner);
        TodSelect(cbxOwner, FSchemaName);
        OwnerChanged();
    });
    connect(cbxOwner, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { OwnerChanged(); }); });
    connect(cbxType, &QComboBox::currentIndexChanged, this,
            [this](int) { Guarded([this] { TypeChanged(); }); });
    connect(cbxObjectName, &QComboBox::currentIndexChanged, this, [this](int) { ObjectChanged(); });
}

// Offers every type the owner has, with no filter like the one in the grant dialog. It selects the
// first type with signals blocked and then calls TypeChanged itself, so the object list is
// refilled once, and also when there are no types.
void TfrmToolNewSynonym::OwnerChanged()
{
    const QString owner = TodChoice(cbxOwner);
    TodFill(cbxType,
            owner.isEmpty() ? QStringList()
                            : DictionaryValues(TDDQueryObjectTypesPerUser::Class(), owner,
                                               QString(), QStringLiteral("OBJECT_TYPE")),
            true);
    {
        const QSignalBlocker block(cbxType);
        cbxType->setCurrentIndex(cbxType->count() > 0 ? 0 : -1);
    }
    TypeChanged();
}

void TfrmToolNewSynonym::TypeChanged()
{
    const QString owner = TodChoice(cbxOwner);
    const QString type = TodChoice(cbxType);
    TodFill(cbxObjectName,
            owner.isEmpty() || type.isEmpty()
                ? QStringList()
                : DictionaryValues(TDDQueryObjectsPerUser::Class(), QString(), owner,
                                   QStringLiteral("OBJECT_NAME"), {type}),
            true);
    // Signals are not blocked here, unlike in the steps before. TodFill has left the index at -1,
    // so selecting item 0 counts as a change and lets ObjectChanged suggest a name.
    cbxObjectName->setCurrentIndex(cbxObjectName->count() > 0 ? 0 : -1);
}

// Suggests the object's own name as the synonym name, but only while the box is blank. A name that
// is already there stays, whether typed or suggested for an object chosen earlier, so moving from
// EMP to DEPT does not replace it.
void TfrmToolNewSynonym::ObjectChanged()
{
    if (edtName->text().trimmed().isEmpty() && cbxObjectName->currentIndex() >= 0) {
        // A name from the dictionary, written so that the typed-name rule reads it back.
        edtName->setText(DictName(cbxObjectName->currentText()));
    }
}

// Checks the name and then the object before the first line is added, so a missing entry leaves no
// half statement behind. A private synonym is created in the browsed schema and carries it as a
// prefix; a public one belongs to no schema and is written without it. The object behind FOR is
// always given with its owner.
void TfrmToolNewSynonym::BuildSQLStatement(const TAddLineProc &AddProc)
{
    const QString name =
        DictName(TypedName(edtName->text(), QStringLiteral("Specify a name for the synonym first!")));
    const QString owner = TodChoice(cbxOwner);
    const QString object = TodChoice(cbxObjectName);
    if (owner.isEmpty() || object.isEmpty()) {
        throw EToolDialogError(QStringLiteral("Select the object of the synonym first!"));
    }
    AddProc(Kw(QStringLiteral("CREATE ")) + (chkPublic->isChecked() ? Kw(QStringLiteral("PUBLIC ")) : QString())
            + Kw(QStringLiteral("SYNONYM "))
            + (chkPublic->isChecked() ? QString() : DictName(FSchemaName) + QLatin1Char('.')) + name);
    // Ended by ";": the script run refuses a statement without its terminator.
    AddProc(Kw(QStringLiteral("  FOR ")) + DictName(owner) + QLatin1Char('.') + DictName(object)
            + QLatin1Char(';'));
}
