#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <QVector>

// A read-only hex view of bytes read from the device: one line per 16 bytes,
// each the address of its first byte and the bytes as hex pairs (the lines
// of flash::dumpLines). It keeps the bytes, not their text, and draws only
// the lines on screen, so appending costs the same however much it already
// holds, and its memory is the bytes themselves. Ctrl+C and the context
// menu copy every line, whatever is scrolled into view.
class HexView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit HexView(QWidget *parent = nullptr);

    void clear();
    // Bytes read from `address` on; they follow the lines already shown.
    void append(quint32 address, const QByteArray &bytes);

    int lineCount() const { return m_lines; }
    QString lineText(int line) const;
    // Every line, joined by '\n': what copying gives.
    QString text() const;
    void copyAll() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A run of bytes at consecutive addresses; a run whose length is a
    // whole number of lines takes the next bytes at the following address.
    struct Run
    {
        quint32 address = 0;
        int offset = 0; // into m_bytes
        int size = 0;
        int firstLine = 0;
    };
    int runOfLine(int line) const;
    void updateScrollBars();

    QByteArray m_bytes;
    QVector<Run> m_runs;
    int m_lines = 0;
    bool m_follow = true; // scrolled to the end: stays there as lines come
};
