#pragma once

#include "core/XMLSettingsLoader.h"

#include <QString>

#include <stdexcept>

class QDomElement;
class TBrenvoDiagram;

// A diagram file that cannot be read: missing, not XML, or holding nodes a diagram cannot hold.
class EDiagramFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads and writes diagram files (".bdx"): root "Diagram" with the options, the tables with
// their columns and positions, and the foreign keys by table and column names. Table sizes,
// aliases, the default schema, the selection and the zoom are not kept.
class TdtmDiagramLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    explicit TdtmDiagramLoader(QObject *AOwner = nullptr);

    // Keeps ten backups of the previous file, then writes the diagram. Throws
    // ESettingsFileError when the file cannot be written; the previous file then stays intact.
    void SaveToFile(const QString &AFileName, const TBrenvoDiagram &Diagram);
    // Appends the file's tables and keys to Diagram; its connection description and default
    // schema stay. Throws EDiagramFileError; what was read before the fault stays in Diagram,
    // so a caller that must not lose its diagram reads into a new one.
    void LoadFromFile(const QString &AFileName, TBrenvoDiagram &Diagram);

private:
    void ReadTables(const QDomElement &Tables, TBrenvoDiagram &Diagram);
    void ReadForeignKeys(const QDomElement &ForeignKeys, TBrenvoDiagram &Diagram);
};
