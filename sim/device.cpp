/*
 * Bytes from the line go to the FrameReceiver, which calls back once per good frame; feed()
 * collects those frames and answers each through answerFrame(), which builds the reply frame
 * around handle(). handle() applies any forced result, then the command table's length rule, then
 * the password level, and only then the group handler. Every change to persistent state goes
 * through touch(), which raises the revision. restoreState() parses into fresh parts and swaps
 * them in only on success.
 */
#include "device.h"

#include "payload_bytes.h"
#include "persistence.h"

#include "core/access_codec.h"
#include "core/calibration.h"
#include "core/config_codec.h"
#include "core/file_header.h"
#include "core/puretone_codec.h"
#include "core/transfer.h"
#include "link/commands.h"
#include "link/commandtable.h"

#include <QRegularExpression>

using namespace cmd;
using sim::code;

VirtualHearingAid::VirtualHearingAid() : VirtualHearingAid(Options()) {}

VirtualHearingAid::VirtualHearingAid(const Options &options) : m_options(options)
{
    // An unsupported channel count in the options falls back to 16 rather than failing.
    m_state.channels = isSupportedChannelCount(options.channels) ? options.channels : 16;
    // A seed of 0 is taken as 1, so the noise state never starts at zero.
    m_noiseState = options.noiseSeed ? options.noiseSeed : 1;
    resetToFactory();
}

bool VirtualHearingAid::isSupportedChannelCount(int n)
{
    return algo::isWdrcChannelCount(n);
}

bool VirtualHearingAid::isFirmwareVersion(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d\\.\\d\\d\\.\\d\\d$"));
    // Example: "1.02.03" matches; "1.2.3" and "10.02.03" do not.
    return re.match(text).hasMatch() && text.size() == 7;
}

bool VirtualHearingAid::setChannels(int n)
{
    if (!isSupportedChannelCount(n))
        return false;
    // Setting the count it already has returns true without raising the revision.
    if (n != m_state.channels) {
        m_state.channels = n;
        touch();
    }
    return true;
}

void VirtualHearingAid::resetToFactory()
{
    m_state.resetToFactory();
    m_access = sim::AccessControl();
    m_flash = sim::FlashMemory();
    m_files.reset(m_options.firmwareCode, m_options.firmwareVersion);
}

// --- line side ---------------------------------------------------------------

QVector<VirtualHearingAid::Exchange> VirtualHearingAid::feed(const QByteArray &bytes)
{
    struct Got {
        ReceivedFrame frame;
        quint16 seq;
    };
    QVector<Got> got;
    // The handler captures the local list by reference and is removed straight after, so it never
    // outlives that list; frames are answered only after the receiver has finished with all the
    // bytes.
    m_receiver.setHandler([&got](const ReceivedFrame &f, quint16 seq) { got.append({f, seq}); });
    m_receiver.feed(bytes);
    m_receiver.setHandler(nullptr);

    QVector<Exchange> out;
    out.reserve(got.size());
    for (const Got &g : got) {
        Exchange e;
        answerFrame(g.frame, g.seq, &e);
        out.append(e);
    }
    return out;
}

QByteArray VirtualHearingAid::handleFrame(const QByteArray &requestFrame)
{
    const QVector<Exchange> ex = feed(requestFrame);
    // Only the first exchange is returned; empty when the bytes held no complete good frame.
    return ex.isEmpty() ? QByteArray() : ex.first().frame;
}

quint64 VirtualHearingAid::rejectedFrames() const
{
    return m_receiver.crcErrorCount() + m_receiver.droppedCount();
}

QByteArray VirtualHearingAid::answerFrame(const ReceivedFrame &request, quint16 seq, Exchange *e)
{
    e->cmd = request.cmd;
    e->subCmd = request.subCmd;
    e->sequence = seq;
    e->request = QByteArray(reinterpret_cast<const char *>(request.payload.constData()),
                            request.payload.size());
    e->answer = handle(request.cmd, request.subCmd, e->request);
    // The answer carries the request sequence plus one, wrapping in 16 bits: 0xFFFF is answered
    // with 0.
    e->frame = frame::build(request.cmd, request.subCmd, quint16(seq + 1), e->answer);
    return e->frame;
}

void VirtualHearingAid::endConnection()
{
    m_access.endConnection();
    m_receiver.reset();
}

void VirtualHearingAid::forceResult(uchar cmdGroup, uchar subCmd, uchar resultCode)
{
    // Forcing the same command again replaces its earlier code.
    m_forced.insert(sim::commandKey(cmdGroup, subCmd), resultCode);
}

void VirtualHearingAid::clearForcedResults()
{
    m_forced.clear();
}

// --- command side -------------------------------------------------------------

std::optional<bool> VirtualHearingAid::lengthOk(uchar c, uchar sub, const QByteArray &p) const
{
    // Firmware from before audio compensation does not know its commands.
    if (m_options.oldFirmware && c == Config
        && (sub == cfg::WriteAudioCompensation || sub == cfg::ReadAudioCompensation))
        return std::nullopt;
    // The lengths the console's command table gives; what the device does
    // not know is unsupported.
    const cmdtable::Command *command = cmdtable::find(c, sub);
    if (!command)
        return std::nullopt;
    return cmdtable::requestLengthOk(*command, p, m_state.channels);
}

int VirtualHearingAid::requiredLevel(uchar c, uchar sub)
{
    // Configuration writes and file downloads are the installer's business
    // (level 1); algorithm writes are fitting (level 0). Reads, control and
    // the flash (which has its own write protection) need nothing.
    if (c == Config && (sub % 2) == 0)
        return 1;
    if (c == Update) {
        switch (sub) {
        case update::FirmwareStart:
        case update::FirmwareData:
        case update::ConfigFileStart:
        case update::ConfigFileData:
        case update::ModeFileStart:
        case update::ModeFileData:
            return 1;
        default:
            return -1;
        }
    }
    // Here a write is told apart from a read by an even sub-command number, with ReadChannelCount
    // the one even read.
    if (c == Algorithm && sub != algo::ReadChannelCount && (sub % 2) == 0)
        return 0;
    return -1;
}

QByteArray VirtualHearingAid::handle(uchar c, uchar sub, const QByteArray &p)
{
    // A forced result is looked up before anything else, so it overrides the unknown-command,
    // length and permission checks alike.
    const auto forced = m_forced.constFind(sim::commandKey(c, sub));
    if (forced != m_forced.constEnd())
        return code(forced.value());

    const std::optional<bool> lengthRule = lengthOk(c, sub, p);
    if (!lengthRule)
        return code(result::Unsupported);
    // Length is checked before permission, so a wrongly sized request without permission answers
    // BadLength, not NoPermission.
    if (!*lengthRule)
        return code(result::BadLength);
    if (!m_access.permitted(requiredLevel(c, sub)))
        return code(result::NoPermission);

    switch (c) {
    case Config: return handleConfig(sub, p);
    case Control: return handleControl(sub, p);
    case Algorithm: return handleAlgorithm(sub, p);
    case Update: return handleUpdate(sub, p);
    }
    // A group outside the four reaches here only if the command table lists it.
    return code(result::Unsupported);
}

QByteArray VirtualHearingAid::storedHeader(uchar fileKind, int modeIndex) const
{
    const sim::StoredFiles::File *f = m_files.slot(fileKind, modeIndex);
    return f ? f->header : QByteArray();
}

// --- persistent state -------------------------------------------------------------

QJsonObject VirtualHearingAid::saveState() const
{
    return sim::stateToJson(m_state, m_access, m_flash, m_files);
}

bool VirtualHearingAid::restoreState(const QJsonObject &root, QString *error)
{
    // Everything is read into fresh parts first, so a malformed field leaves
    // the device as it was.
    sim::DeviceState state = m_state;
    // The copy is reset to factory values before parsing, so stateFromJson fills in factory state
    // rather than the live one.
    state.resetToFactory();
    sim::AccessControl access;
    sim::FlashMemory flash;
    sim::StoredFiles files;
    files.reset(m_options.firmwareCode, m_options.firmwareVersion);
    if (!sim::stateFromJson(root, state, access, flash, files, error))
        return false;

    // Power-on state: volume, mute, listening mode and permissions do not
    // survive a restart of a real device, nor does a half-received request.
    state.clampVolumes();
    m_state = state;
    m_access = access;
    m_flash = flash;
    m_files = files;
    // The receiver is reset and the revision raised even when the loaded state equals the old one.
    m_receiver.reset();
    touch();
    return true;
}
