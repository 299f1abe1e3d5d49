#include "routing.h"

#include "commands.h"

namespace routing {

Route routeFor(uchar group, uchar sub)
{
    switch (group) {
    case cmd::Config:
        switch (sub) {
        case cmd::config::ReadVolumeOperation: return {Target::CfgRead, 1};
        case cmd::config::ReadVolumeKey: return {Target::CfgRead, 2};
        case cmd::config::ReadKnob: return {Target::CfgRead, 3};
        case cmd::config::ReadPickup: return {Target::CfgRead, 4};
        case cmd::config::ReadPlayback: return {Target::CfgRead, 5};
        case cmd::config::ReadDeviceModel: return {Target::CfgRead, 6};
        case cmd::config::ReadParamSetCount: return {Target::CfgRead, 7};
        case cmd::config::ReadAudioCompensation: return {Target::CfgRead, 8};
        }
        break;
    case cmd::Control:
        switch (sub) {
        case cmd::control::ReadVolume: return {Target::CtrlRead, 0};
        case cmd::control::ReadMute: return {Target::CtrlRead, 1};
        case cmd::control::ReadParamSet: return {Target::CtrlRead, 2};
        case cmd::control::ReadListeningMode: return {Target::CtrlRead, 3};
        case cmd::control::ReadAlgSwitches: return {Target::CtrlRead, 4};
        }
        break;
    case cmd::Algorithm:
        switch (sub) {
        case cmd::alg::ReadChannelCount: return {Target::AlgRead, 9};
        case cmd::alg::ReadWdrcAll: return {Target::AlgRead, 0};
        case cmd::alg::ReadWdrcCt: return {Target::AlgRead, 1};
        case cmd::alg::ReadWdrcCr: return {Target::AlgRead, 2};
        case cmd::alg::ReadWdrcGain: return {Target::AlgRead, 3};
        case cmd::alg::ReadWdrcMpo: return {Target::AlgRead, 4};
        case cmd::alg::ReadWdrcTimes: return {Target::AlgRead, 5};
        case cmd::alg::ReadNr: return {Target::AlgRead, 6};
        case cmd::alg::ReadNli: return {Target::AlgRead, 7};
        case cmd::alg::ReadEq: return {Target::AlgRead, 8};
        }
        break;
    case cmd::Update:
        switch (sub) {
        case cmd::update::ObtainPermission: return {Target::Flash, 0};
        case cmd::update::ClearPassword: return {Target::Flash, 1};
        case cmd::update::ReadFirmwareHeader: return {Target::UpdateRead, 10};
        case cmd::update::FirmwareData:
        case cmd::update::ConfigFileData:
        case cmd::update::ModeFileData:
        case cmd::update::FlashWrite: return {Target::WriteAck, 1};
        case cmd::update::ConfigReadBackStart: return {Target::UpdateRead, 6};
        case cmd::update::ConfigReadBackData: return {Target::UpdateRead, 7, true};
        case cmd::update::ModeReadBackStart: return {Target::UpdateRead, 8};
        case cmd::update::ModeReadBackData: return {Target::UpdateRead, 9, true};
        case cmd::update::FlashRead: return {Target::Flash, 2};
        case cmd::update::FlashVerify: return {Target::Flash, 4};
        }
        break;
    }
    return {};
}

std::optional<uchar> subCommandOf(Target target, int kind)
{
    static const uchar groups[] = {cmd::Config, cmd::Control, cmd::Algorithm, cmd::Update};
    for (uchar group : groups) {
        for (int sub = 0; sub < 256; ++sub) {
            const Route r = routeFor(group, uchar(sub));
            if (r.target == target && r.kind == kind)
                return uchar(sub);
        }
    }
    return std::nullopt;
}

CtrlValues ctrlValues(uchar sub, const QVector<uchar> &p)
{
    const uchar d1 = p.size() > 1 ? p.at(1) : 0;
    const uchar d2 = p.size() > 2 ? p.at(2) : 0;
    switch (sub) {
    case cmd::control::ReadMute:
        return {uchar(d1 & 0x01), uchar((d1 >> 1) & 0x01)};
    case cmd::control::ReadParamSet:
    case cmd::control::ReadListeningMode:
        return {d1, 0xFF};
    default:
        return {d1, d2};
    }
}

int ackedDataBytes(const QByteArray &frame)
{
    return qMax(0, frame.size() - 19);
}

QString spacedHex(const QVector<uchar> &p)
{
    QString s;
    s.reserve(p.size() * 3);
    for (int i = 1; i < p.size(); ++i)
        s += QStringLiteral("%1 ").arg(uint(p.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

QString compactReversedHex(const QVector<uchar> &p)
{
    QString s;
    for (int i = p.size() - 1; i >= 1; --i)
        s += QStringLiteral("%1").arg(uint(p.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

} // namespace routing
