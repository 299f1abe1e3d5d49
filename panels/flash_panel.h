#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

#include "core/flash_codec.h"
#include "session/devicesession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSaveFile;
class QTextEdit;
class HexView;
class SwitchButton;

// The flash page: read a range into the window or into a file, write hex
// typed in the window or a file, erase, verify, copy, and the write
// protection switch.
//
// A read asks for its chunks as it goes: at most kReadWindow frames of it are
// queued or on the line at a time, and more are asked for as answers come,
// so neither the frames nor the time to build them grow with the length
// asked for. Each frame carries its own read's handler, so a second read
// started before the first has finished does not mix into it. A range past
// the end of the device's flash is refused before anything is sent.
//
// The window shows what was read in a hex view, one line per 16 bytes with
// the address of the first; the view keeps the bytes and draws only the
// lines on screen, so a long read neither slows down as it grows nor holds
// up the window. A read into a file goes into a temporary file beside the chosen
// one, which replaces it only once every chunk has arrived; a read that stops
// early says so and leaves the chosen name as it was.
class FlashPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QLineEdit *readAddress = nullptr;  // FlashReadAddressLE
        QLineEdit *readLength = nullptr;   // FlashReadLenthLE
        HexView *readText = nullptr;       // FlashReadTE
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
    // Frames of one read queued or on the line at most; more are asked for
    // once half of them have been answered.
    static constexpr int kReadWindow = 16;

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

signals:
    // To the worker's slotFlashReadToUiOrFile, before a read is queued.
    void flashReadDestinationChanged(int dest);

private:
    struct Read
    {
        int id = 0;
        Destination dest = ToWindow;
        quint32 address = 0;
        quint32 length = 0;
        int chunks = 0;   // frames the whole read takes
        int asked = 0;    // frames submitted so far
        int answered = 0; // frames answered so far
        quint64 received = 0;
        // A window read overtaken by a newer one, or a file that could not
        // be written: asks for nothing more and only counts off what is
        // still under way.
        bool discard = false;
        QString path;
        bool text = false; // .txt: hex pairs; else raw bytes
        std::shared_ptr<QSaveFile> file;
    };

    // The range in the read fields, or nothing (the refusal shown).
    std::optional<flash::ReadRange> readFields();
    Read *findRead(int id);
    // The next frames of a read, up to its window.
    bool askMore(Read &read);
    // While any read is under way, an empty worker queue is not the end of
    // the operation.
    void updateAwaiting();
    void answerRead(int id, const QVector<uchar> &payload);
    void takeChunk(Read &read, const QByteArray &bytes);
    void showRead(quint32 address, const QByteArray &bytes);
    void clearView();
    void storeChunk(Read &read, const QByteArray &bytes);
    void finishFile(Read &read);
    // Every read under way ends here: the worker has dropped its frames.
    void abandonReads(const QString &why);
    bool startRead(Read read);
    void queueWrite(const flash::Operation &op);
    void regroup(QLineEdit *field);

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
    QVector<Read> m_reads; // oldest first
    int m_lastReadId = 0;
    // Where the view goes on (for data handed in without a read).
    quint32 m_viewNext = 0;
    QString m_readDir;
    QString m_writeDir;
};
