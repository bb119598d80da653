#pragma once

#include <QDomDocument>
#include <QObject>
#include <QString>

#include <stdexcept>

class QIODevice;

// A settings file or folder that cannot be written or created.
class ESettingsFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The per-user settings folder for a maker: <user data folder>/<Maker>/Brenvo.
QString GetSettingsFolder(const QString &Maker);
// The path of a settings file in the settings folder. A reader (ForWrite false) falls back to
// the former maker's folder while the file does not exist in ours yet; a writer gets our folder,
// created when missing (ESettingsFileError when that fails).
QString GetSettingsFileName(const QString &FileName, bool ForWrite);

// Base of every XML file reader and writer: one document, attribute readers with defaults, and
// a save that keeps ten backup generations F.~0 (newest) to F.~9 (oldest). Files are written
// UTF-8 with a byte-order mark, indented with one tab per level.
class TdtmXMLSettingsLoader : public QObject
{
    Q_OBJECT
public:
    explicit TdtmXMLSettingsLoader(QObject *AOwner = nullptr);
    ~TdtmXMLSettingsLoader() override;

    QDomDocument XMLDocument;

    // A fresh document whose root element carries LastUpdated; the caller adds Version and
    // the children.
    QDomElement ResetXMLDocument(const QString &RootName);
    // Reads FileName into the document; false when it is missing or not well-formed XML.
    bool LoadXMLDocument(const QString &FileName);

    static QString ReadAttribute(const QDomNode &Node, const QString &Name, const QString &Default);
    static bool ReadBoolAttribute(const QDomNode &Node, const QString &Name, bool Default);

    // Shifts F.~0..F.~8 one generation older (F.~9 is dropped) and copies the live file to F.~0;
    // the live file stays in place. Steps that fail are skipped.
    static void RotateBackups(const QString &FileName);
    // Rotates the backups, writes the document to a temporary file beside FileName and renames
    // it over FileName, so a failed write leaves the previous file intact. Throws
    // ESettingsFileError (or whatever the writer throws) on failure.
    void SaveXMLDocument(const QString &FileName);

    // The text as saved: byte-order mark, declaration, tab-indented elements.
    QByteArray XMLText() const;

protected:
    // Writes the whole text to the temporary file; a seam for tests that fail a save half-way.
    virtual void WriteXMLText(QIODevice &Device, const QByteArray &Data);
};
