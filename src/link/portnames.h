#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace talvex {

// A serial port the system offers, and the USB adapter behind it if known.
struct PortInfo {
    QString device;       // what opening it takes: "/dev/ttyUSB0", "COM3"
    quint16 vendorId = 0; // USB ids; 0 when the port is no USB adapter
    quint16 productId = 0;
    QString description; // the system's own description, may be empty
};

// The USB serial chip a vendor and product id stand for ("CH340/CH341",
// "CP210x", "FTDI", "PL2303", ...); empty when the ids are not known.
QString UsbAdapterName(quint16 vendorId, quint16 productId);

// Whether the port is a USB adapter: it has USB ids, or its device is one of
// the names USB serial drivers give (ttyUSB*, ttyACM*).
bool IsUsbPort(const PortInfo& port);

// USB adapters first, since that is how the robot's cable shows up, then in
// natural order (ttyS2 before ttyS10, COM2 before COM10).
void SortPorts(QList<PortInfo>& ports);

// How the download dialog names a port: its device, then the adapter
// ("/dev/ttyUSB0  CH340/CH341").
QString PortLabel(const PortInfo& port);

// The sentence the download dialog shows when the system has no serial port.
QString NoPortsMessage();

// The ports of the system (platform code), unsorted.
QList<PortInfo> SystemPorts();

// The ports in the dialog's order. The environment variable TALVEX_PORTS
// (comma-separated device paths) replaces the list.
QList<PortInfo> AvailablePorts();
QStringList AvailablePortDevices();

// The device port number (1 to 8) opens: COMn on Windows, elsewhere the
// number-th entry of AvailablePorts(); empty when there is none.
QString PortDeviceName(int number);

// What is known of the port number stands for; device empty when there is none.
PortInfo PortForNumber(int number);
// The same, from a list AvailablePorts() gave.
PortInfo PortForNumber(int number, const QList<PortInfo>& ports);

} // namespace talvex
