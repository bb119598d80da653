#pragma once

// Base of the export dialogs that write database objects: an OK/Cancel dialog that keeps the
// connection, the object and the schema it was opened for, and a scratch list for the text of
// the dictionary queries it runs.

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "oracle/QueryFactory.h"

#include <QString>

class TfrmStandardExportDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    TfrmStandardExportDialog(QWidget *AOwner, TConnID AConnID, const QString &AObjName,
                             const QString &ASchema);

    TConnID ConnID() const { return FConnID; }
    const QString &ObjectName() const { return FObjectName; }
    const QString &SchemaName() const { return FSchemaName; }

protected:
    TConnID FConnID = NoConnection;
    QString FObjectName;
    QString FSchemaName;
    TSQLLines FSQL;
};
