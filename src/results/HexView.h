#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>

// A small hex editor: offset, sixteen bytes in hexadecimal and their printable characters per
// line. Typing hexadecimal digits overwrites the byte at the caret one half at a time; typing
// past the last byte appends, Delete removes the byte at the caret.
class THexView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit THexView(QWidget *AOwner = nullptr);

    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &Value);
    bool ReadOnlyView() const { return FReadOnly; }
    void SetReadOnlyView(bool Value) { FReadOnly = Value; }
    bool Modified() const { return FModified; }
    // Byte under the caret (may equal the size: the place to append).
    qsizetype CaretPos() const { return FCaret; }
    void SetCaretPos(qsizetype Pos);
    static constexpr int BytesPerLine = 16;

signals:
    void DataChanged();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void UpdateScrollBar();
    void EnsureCaretVisible();
    int LineHeight() const;
    int CharWidth() const;

    QByteArray FData;
    qsizetype FCaret = 0;
    bool FLowNibble = false;
    bool FReadOnly = false;
    bool FModified = false;
};
