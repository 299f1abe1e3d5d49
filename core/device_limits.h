#pragma once

// Sizes the device's file storage and its data frames are built around. The
// console sizes what it sends by them and the simulator refuses what a device
// would refuse, so both read them from here.
//
// The number of parameter sets is control::kParamSetCount (core/control_codec.h)
// and the number of EQ bands algo::kMaxEqBands (core/alg_limits.h).
namespace devlimits {

// Data bytes in one download, read-back or flash data frame; a longer body
// travels as several frames of this size, the last one holding the rest. The
// transfer layouts chunk by it (xfer::kChunkSize is this constant).
constexpr int kMaxTransferChunk = 512;

// Bodies of the parameter files as the console makes them.
constexpr int kConfigBodySize = 512;
constexpr int kModeBodySize = 1024;

// Room the device has for a downloaded body: the firmware slot of its flash
// image, and the 4 KiB of a parameter file slot less what the start record
// (index, header, time stamp) takes there.
constexpr int kMaxFirmwareBody = 0x3F000;
constexpr int kMaxParamFileBody = 0x1000 - 128;

} // namespace devlimits
