#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16/MODBUS (poly 0x8005 reflected = 0xA001, init 0xFFFF, no final XOR).
// The same checksum protects serial frames and parameter file bodies.
quint16 crc16Modbus(const uchar *data, qsizetype len, quint16 crc = 0xFFFF);
quint16 crc16Modbus(const QByteArray &data, quint16 crc = 0xFFFF);
