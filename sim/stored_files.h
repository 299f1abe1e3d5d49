#pragma once

#include "core/control_codec.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace sim {

struct DeviceState;

// The files the device holds: the running firmware's header, the
// configuration file and one mode file per parameter set. Owns the download
// and read-back under way, and is the one place where a downloaded
// configuration or mode body is taken apart and applied to the settings.
class StoredFiles
{
public:
    struct File {
        QByteArray header;    // 64 bytes, as downloaded
        QByteArray timeStamp; // 14 ASCII digits, as downloaded
        QByteArray body;
        bool present() const { return !header.isEmpty(); }
    };

    // Factory contents: no parameter files and the factory firmware, whose
    // header carries this code and version.
    void reset(const QString &firmwareCode, const QString &firmwareVersion);

    // Command group 3. Each answers the payload (result code first); the
    // caller has checked the payload length. *changed tells whether a file
    // was stored (and with it, for parameter files, the settings changed).
    QByteArray firmwareHeader(const QByteArray &p) const;
    QByteArray downloadStart(uchar kind, const QByteArray &p, bool *changed);
    // `loseEvery` > 0: every that many downloads that arrive whole are
    // acknowledged but neither stored nor applied (a flash write that fails
    // without a word); the file and settings before stay.
    QByteArray downloadData(uchar kind, const QByteArray &p, DeviceState &state, bool oldFirmware, int loseEvery,
                            bool *changed);
    QByteArray readBackStart(uchar kind, const QByteArray &p);
    QByteArray readBackData(uchar kind, const QByteArray &p) const;

    // The slot of a file kind and index; nullptr when there is no such slot.
    const File *slot(uchar kind, int index) const;
    // True once a firmware package was downloaded; until then the firmware
    // slot holds the factory header, which belongs to the start options.
    bool firmwareDownloaded() const { return m_firmwareDownloaded; }
    // Puts a file back into its slot as if it had been downloaded; the slot
    // must exist.
    void restore(uchar kind, int index, const File &file);

    // Both check the whole body first and change nothing unless all of it is
    // acceptable; they answer the result code of the last download chunk.
    static uchar applyModeBody(DeviceState &state, int set, const QByteArray &body);
    static uchar applyConfigBody(DeviceState &state, const QByteArray &body, bool oldFirmware);

private:
    // Download in progress: which file and how far it got.
    struct Transfer {
        bool active = false;
        uchar kind = 0;
        int index = 0;
        File file;
        quint32 expectedLength = 0;
        quint32 nextChunk = 0;
    };

    File *mutableSlot(uchar kind, int index);

    File m_firmware;
    bool m_firmwareDownloaded = false;
    File m_configFile;
    std::array<File, control::kParamSetCount> m_modeFiles;
    Transfer m_transfer;
    quint64 m_wholeDownloads = 0; // downloads that arrived whole and correct
    int m_readBackMode = -1; // mode index of the last mode read-back start
    bool m_configReadBackStarted = false;
};

} // namespace sim
