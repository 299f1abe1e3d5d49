/*
 * Keeps the last known facts of the connected device and updates them from decoded answers.
 * takeAnswer dispatches on the (group, subCmd) pair of a successful answer, stores what the
 * matching decoder yields and emits the matching signal. takeResult reacts only to the result
 * codes of the channel-count query and the audio-compensation commands. Stored file headers share
 * one hash keyed by headerKey, so each (kind, mode) pair holds only its latest answer, and reset
 * puts every fact back to its starting value.
 */
#include "hearing_aid.h"

#include "core/alg_bytes.h"
#include "core/alg_limits.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/wdrc_codec.h"
#include "link/commands.h"
#include "link/routing.h"

HearingAid::HearingAid(QObject *parent)
    : QObject(parent)
{
    // Registers StageBytes with the meta-type system so stageBytesChanged can carry it through
    // queued signal connections.
    qRegisterMetaType<control::StageBytes>();
}

std::optional<fw::HeaderAnswer> HearingAid::storedHeader(int kind, int mode) const
{
    // headerKey shifts kind above the low eight bits and ORs in mode: kind 2 with mode 3 gives
    // 515.
    const auto it = m_headers.constFind(headerKey(kind, mode));
    if (it == m_headers.constEnd())
        return std::nullopt;
    return *it;
}

void HearingAid::reset()
{
    // Goes through setChannelCount so a change back to the start count is signalled; the other
    // facts are reset without signals.
    setChannelCount(algo::kWdrcStartChannelCount);
    m_paramSetCount = 0;
    m_stages = control::StageBytes();
    m_volumeByKeys = true;
    m_firmwareVersion.clear();
    m_headers.clear();
    m_audioUnsupported = false;
    m_volume[0] = m_volume[1] = 0;
    m_mute[0] = m_mute[1] = 0;
    m_mode = 0;
}

void HearingAid::setChannelCount(int n)
{
    // Only a real change emits channelCountChanged, while takeAnswer emits channelCountReported on
    // every report.
    if (m_channelCount == n)
        return;
    m_channelCount = n;
    emit channelCountChanged(n);
}

void HearingAid::takeAnswer(uchar group, uchar subCmd, const QByteArray &request, const QVector<uchar> &payload)
{
    using namespace cmd;
    if (group == Algorithm && subCmd == algo::ReadChannelCount) {
        // A body the decoder rejects leaves the count unchanged and emits neither signal.
        if (const std::optional<int> n = algo::decodeWdrcChannelCount(algo::answerBody(payload))) {
            setChannelCount(*n);
            emit channelCountReported(*n);
        }
    } else if (group == Config && subCmd == cfg::ReadParamSetCount) {
        if (const std::optional<int> n = cfg::decodeParamSetCountAnswer(payload)) {
            m_paramSetCount = *n;
            emit paramSetCountChanged(*n);
        }
    } else if (group == Config && subCmd == cfg::ReadVolumeOperation) {
        if (const std::optional<bool> keys = cfg::decodeVolumeOperationAnswer(payload)) {
            m_volumeByKeys = *keys;
            emit volumeOperationReported(*keys);
        }
    } else if (group == Control && subCmd == control::ReadVolume) {
        const routing::CtrlValues v = routing::ctrlValues(subCmd, payload);
        m_volume[0] = v.left;
        m_volume[1] = v.right;
        emit volumeReported(v.left, v.right);
    } else if (group == Control && subCmd == control::ReadMute) {
        const routing::CtrlValues v = routing::ctrlValues(subCmd, payload);
        m_mute[0] = v.left;
        m_mute[1] = v.right;
        emit muteReported(v.left, v.right);
    } else if (group == Control && subCmd == control::ReadListeningMode) {
        // Only the left value of the control answer is used as the listening mode.
        m_mode = routing::ctrlValues(subCmd, payload).left;
        emit listeningModeReported(m_mode);
    } else if (group == Control && subCmd == control::ReadAlgSwitches) {
        const routing::CtrlValues v = routing::ctrlValues(subCmd, payload);
        // The left and right values become the two stage bytes in that order.
        m_stages = control::StageBytes{v.left, v.right};
        emit stageBytesChanged(m_stages);
    } else if (group == Update && subCmd == update::ReadFirmwareHeader) {
        const fw::HeaderAnswer head = fw::parseHeaderAnswer(payload);
        // The firmware header is always stored under mode 0, and firmwareVersionChanged fires only
        // when the version text differs.
        m_headers.insert(headerKey(filehead::KindFirmware, 0), head);
        emit storedHeaderChanged(filehead::KindFirmware, 0);
        if (m_firmwareVersion != head.version) {
            m_firmwareVersion = head.version;
            emit firmwareVersionChanged(head.version);
        }
    } else if (group == Update && (subCmd == update::ConfigReadBackStart || subCmd == update::ModeReadBackStart)) {
        const bool mode = subCmd == update::ModeReadBackStart;
        const int kind = mode ? filehead::KindMode : filehead::KindConfig;
        // Mode numbers are one-based: request byte 0 stores the header as mode 1, request byte 2
        // as mode 3, and an empty request falls back to mode 1. Config headers use 0.
        const int number = mode ? (request.isEmpty() ? 1 : uchar(request.at(0)) + 1) : 0;
        m_headers.insert(headerKey(kind, number), fw::parseHeaderAnswer(payload));
        emit storedHeaderChanged(kind, number);
    } else if (group == Config && subCmd == cfg::ReadAudioCompensation) {
        // A successful audio-compensation read clears an earlier unsupported flag and signals only
        // if the flag was set.
        if (m_audioUnsupported) {
            m_audioUnsupported = false;
            emit audioCompensationUnsupportedChanged(false);
        }
    }
}

void HearingAid::takeResult(uchar group, uchar subCmd, uchar result)
{
    using namespace cmd;
    // Any non-Ok result to the channel-count query makes the full count assumed, and no further
    // checks run.
    if (group == Algorithm && subCmd == algo::ReadChannelCount && result != cmd::result::Ok) {
        setChannelCount(algo::kMaxWdrcChannels);
        emit channelCountDefaulted();
        return;
    }
    // Only the Unsupported code sets the flag, for either the read or the write, and a repeated
    // refusal is not signalled again.
    if (group == Config && (subCmd == cfg::ReadAudioCompensation || subCmd == cfg::WriteAudioCompensation)
        && result == cmd::result::Unsupported && !m_audioUnsupported) {
        m_audioUnsupported = true;
        emit audioCompensationUnsupportedChanged(true);
    }
}
