#pragma once

#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QVector>

#include <memory>

#include "core/flash_codec.h"
#include "session/devicesession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSaveFile;
class QTextEdit;
class SwitchButton;

// The flash page: read a range into the window or into a file, write hex
// typed in the window or a file, erase, verify, copy, and the write
// protection switch.
//
// Read answers come in order, one per chunk asked for, so each read keeps a
// place in a queue of reads under way and takes exactly its own chunks: a
// second read started before the first has finished does not mix into it. A
// read into a file goes into a temporary file beside the chosen one, which
// replaces it only once every chunk has arrived; a read that stops early
// says so and leaves the chosen name as it was.
class FlashPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QLineEdit *readAddress = nullptr;  // FlashReadAddressLE
        QLineEdit *readLength = nullptr;   // FlashReadLenthLE
        QTextEdit *readText = nullptr;     // FlashReadTE
        QLineEdit *eraseAddress = nullptr; // FlashEraseAddressLE
        QComboBox *eraseType = nullptr;    // FlashEraseCombox
        QLineEdit *verifyAddress = nullptr; // FlashVerifyAddressLE
        QLineEdit *verifyLength = nullptr;  // FlashVerifyLenthLE
        QLabel *verifyResult = nullptr;     // flashVerifyResultLb
        QLineEdit *copySource = nullptr;      // FLashCopySrcAddressLE
        QLineEdit *copyDestination = nullptr; // FlashCopyDestAddrLE
        QLineEdit *copyLength = nullptr;      // FlashCopyLenthLE
        SwitchButton *protect = nullptr;      // flashSwitchBtn
        QLineEdit *writeAddress = nullptr; // FlashFromAddressLE
        QLineEdit *writeLength = nullptr;  // FlashFromLenthLE
        QTextEdit *writeText = nullptr;    // FlashFromTE
        QCheckBox *wholeFile = nullptr;    // IsFileFullSizecheckBox
        QLineEdit *writeFile = nullptr;    // FlashFromFileNameLE
    };

    // Where the worker's read answers are meant to go (its flash read
    // destination): 1 the window, 2 a file.
    enum Destination { ToWindow = 1, ToFile = 2 };

    FlashPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);
    ~FlashPanel() override;

    void readToWindow();
    void readToFile();
    void erase();
    void verify();
    void copy();
    void protectSwitched(bool checked);
    void writeFromWindow();
    void writeTextEdited();
    void browseWriteFile();
    void wholeFileToggled(bool checked);
    void writeFromFile();

    // Texts of the worker's flash data by kind: 2 read data for the window,
    // 3 read data for a file, 4 the verify result.
    void showFlashData(const QString &text, int kind);

    // Start folders of the two file dialogs.
    QString readDirectory() const { return m_readDir; }
    void setReadDirectory(const QString &dir) { m_readDir = dir; }
    QString writeDirectory() const { return m_writeDir; }
    void setWriteDirectory(const QString &dir) { m_writeDir = dir; }

    // Reads whose chunks have not all arrived.
    int readsUnderWay() const { return m_reads.size(); }

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

signals:
    // To the worker's slotFlashReadToUiOrFile, before a read is queued.
    void flashReadDestinationChanged(int dest);

private:
    struct Read
    {
        Destination dest = ToWindow;
        int chunksLeft = 0;
        quint64 expected = 0;
        quint64 received = 0;
        bool discard = false; // a window read overtaken by a newer one
        QString path;
        bool text = false; // .txt: hex pairs; else raw bytes
        std::shared_ptr<QSaveFile> file;
    };

    void answerRead(const QVector<uchar> &payload);
    void appendToWindow(const QString &text);
    void storeChunk(const QByteArray &bytes);
    void finishFile(Read &read);
    // Every read under way ends here: the worker has dropped its frames.
    void abandonReads(const QString &why);
    bool startRead(Destination dest, const flash::Operation &op, Read read);
    void queueWrite(const flash::Operation &op);
    void regroup(QLineEdit *field);

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
    QQueue<Read> m_reads;
    QString m_readDir;
    QString m_writeDir;
};
