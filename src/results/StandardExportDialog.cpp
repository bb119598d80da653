#include "results/StandardExportDialog.h"

TfrmStandardExportDialog::TfrmStandardExportDialog(QWidget *AOwner, TConnID AConnID,
                                                   const QString &AObjName, const QString &ASchema)
    : TfrmBasicOkCancelDialog(AOwner), FConnID(AConnID), FObjectName(AObjName), FSchemaName(ASchema)
{
}
