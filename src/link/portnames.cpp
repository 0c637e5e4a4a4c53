/*
 * Names, orders and picks the serial ports the download dialog offers. AvailablePorts takes either
 * the comma-separated list in TALVEX_PORTS or the platform's SystemPorts sorted by SortPorts, and
 * PortForNumber and PortDeviceName turn a dialog number into one of these. The USB ids found by
 * the platform code drive both the order (IsUsbPort) and the label (UsbAdapterName, PortLabel). On
 * Windows without TALVEX_PORTS, a number maps straight to COMn instead of to a list position.
 */
#include "link/portnames.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace talvex {

namespace {

// Keeps what follows the last slash or backslash; with neither, both indices are -1 and the whole
// name stays: "/dev/ttyS2" gives "ttyS2", "COM3" stays "COM3".
QString DeviceBaseName(const QString& device)
{
    const qsizetype slash = device.lastIndexOf(QLatin1Char('/'));
    const qsizetype backslash = device.lastIndexOf(QLatin1Char('\\'));
    return device.mid(std::max(slash, backslash) + 1);
}

// "ttyS2" before "ttyS10": compare the letters, then the trailing number.
std::pair<QString, long long> NaturalKey(const QString& device)
{
    const QString name = DeviceBaseName(device);
    // Walks back over the trailing digits: "ttyS10" splits into "TTYS" and 10; a name without
    // digits gets 0, since toLongLong of an empty string gives 0.
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    // The letters are uppercased so that "com2" and "COM2" sort together.
    return {name.left(digits).toUpper(), name.mid(digits).toLongLong()};
}

} // namespace

QString UsbAdapterName(quint16 vendorId, quint16 productId)
{
    struct Chip {
        quint16 vendor;
        quint16 product; // 0: any product of the vendor
        const char* name;
    };
    // The USB serial chips found in robot cables and school adapters.
    static const Chip kChips[] = {
        {0x1A86, 0x55D4, "CH9102"},  {0x1A86, 0, "CH340/CH341"},     {0x10C4, 0, "CP210x"},
        {0x0403, 0, "FTDI"},         {0x067B, 0, "PL2303"},          {0x04D8, 0x00DD, "MCP2221"},
        {0x04D8, 0x000A, "MCP2200"}, {0x0483, 0x5740, "STM32 VCP"},  {0x2341, 0, "Arduino"},
        {0x1366, 0, "J-Link CDC"},   {0x0557, 0x2008, "ATEN UC232"}, {0x0711, 0x0230, "MCT U232"},
    };
    for (const Chip& chip : kChips) {
        if (chip.vendor == vendorId && (chip.product == 0 || chip.product == productId))
            return QString::fromLatin1(chip.name);
    }
    return QString();
}

bool IsUsbPort(const PortInfo& port)
{
    // Any nonzero vendor id counts, even one UsbAdapterName does not know.
    if (port.vendorId != 0)
        return true;
    const QString name = DeviceBaseName(port.device);
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

void SortPorts(QList<PortInfo>& ports)
{
    // The comparator returns true when only a is USB, which puts USB ports first, then compares
    // NaturalKey pairs letters first; the stable sort keeps the system's order among equal keys.
    std::stable_sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) {
        const bool usbA = IsUsbPort(a);
        const bool usbB = IsUsbPort(b);
        if (usbA != usbB)
            return usbA;
        return NaturalKey(a.device) < NaturalKey(b.device);
    });
}

QString PortLabel(const PortInfo& port)
{
    QString label = port.device;
    QString adapter = UsbAdapterName(port.vendorId, port.productId);
    // Unknown chips still show their ids, zero-padded hex in capitals: vendor 0x1234 with product
    // 0xAB gives "USB 1234:00AB".
    if (adapter.isEmpty() && port.vendorId != 0)
        adapter = QStringLiteral("USB %1:%2")
                      .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                      .arg(port.productId, 4, 16, QLatin1Char('0'))
                      .toUpper();
    if (!adapter.isEmpty())
        label += QStringLiteral("  ") + adapter;
    return label;
}

QString NoPortsMessage()
{
    return QString::fromUtf8(u8"没有找到串口：机器人的USB串口线没有插上，或它的驱动程序没有安装"
                             u8"（常见芯片：CH340/CH341、CP210x、FTDI、PL2303）。");
}

QList<PortInfo> AvailablePorts()
{
    // A non-empty variable replaces detection: each comma-separated part, trimmed, becomes a port
    // without ids, kept in the given order and not sorted; empty parts are skipped.
    const QString fromEnvironment = qEnvironmentVariable("TALVEX_PORTS");
    if (!fromEnvironment.isEmpty()) {
        QList<PortInfo> ports;
        for (const QString& part : fromEnvironment.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ports.append(PortInfo{part.trimmed(), 0, 0, QString()});
        return ports;
    }
    QList<PortInfo> ports = SystemPorts();
    SortPorts(ports);
    return ports;
}

QStringList AvailablePortDevices()
{
    QStringList devices;
    for (const PortInfo& port : AvailablePorts())
        devices.append(port.device);
    return devices;
}

PortInfo PortForNumber(int number)
{
    // The port list is built anew on each call.
    return PortForNumber(number, AvailablePorts());
}

PortInfo PortForNumber(int number, const QList<PortInfo>& ports)
{
#ifdef Q_OS_WIN
    // Item n is COMn, whatever the system has; the adapter is named if known.
    if (qEnvironmentVariableIsEmpty("TALVEX_PORTS")) {
        // Number n is COMn even when the system lists no such port; a listed one is returned so
        // that its ids and description come along.
        const QString device = QStringLiteral("COM%1").arg(number);
        for (const PortInfo& port : ports) {
            if (port.device.compare(device, Qt::CaseInsensitive) == 0)
                return port;
        }
        return PortInfo{device, 0, 0, QString()};
    }
#endif
    // Elsewhere the number is 1-based into the list; out of range gives a PortInfo with an empty
    // device.
    if (number < 1 || number > ports.size())
        return PortInfo();
    return ports.at(number - 1);
}

QString PortDeviceName(int number)
{
#ifdef Q_OS_WIN
    // Here the name alone is needed, so no port list is built.
    if (qEnvironmentVariableIsEmpty("TALVEX_PORTS"))
        return QStringLiteral("COM%1").arg(number);
#endif
    return PortForNumber(number).device;
}

} // namespace talvex
