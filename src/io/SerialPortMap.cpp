/*
 * Finds the device behind each COM number and records which SerialLink holds each port open.
 * DevicePath rereads the mapping file on every call, and Claim and Release keep one holder per
 * port in m_holders.
 */
#include "io/SerialPortMap.h"

#include "core/IniStore.h"

#include <QDir>

namespace io {

SerialPortMap::SerialPortMap(QString programDirectory) : m_programDirectory(std::move(programDirectory))
{
}

QString SerialPortMap::DevicePath(int port) const
{
    config::IniStore ini;
    // A read result other than 0, an item result other than 1, or a blank item falls through to
    // the platform default.
    if (ini.Ini_ReadFromFile(QDir(m_programDirectory).filePath(QStringLiteral("SerialPorts.ini"))) == 0) {
        QString device;
        if (ini.Ini_GetStringIntoBuffer(u"Serial Ports", QStringLiteral("COM%1").arg(port), &device, 1024) ==
                1 &&
            !device.trimmed().isEmpty())
            return device.trimmed();
    }
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // COM1 becomes /dev/ttyS0 and COM4 becomes /dev/ttyS3.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

SerialLink* SerialPortMap::Holder(int port) const
{
    const auto it = m_holders.find(port);
    return it == m_holders.end() ? nullptr : it->second;
}

void SerialPortMap::Claim(int port, SerialLink* link)
{
    m_holders[port] = link;
}

void SerialPortMap::Release(int port, const SerialLink* link)
{
    const auto it = m_holders.find(port);
    // Only the current holder may release, so a link whose port another link took cannot erase the
    // new claim.
    if (it != m_holders.end() && it->second == link)
        m_holders.erase(it);
}

} // namespace io
