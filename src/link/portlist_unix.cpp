// The system's serial ports through QSerialPortInfo.

#include "link/portnames.h"

#include <QSerialPortInfo>

namespace talvex {

QList<PortInfo> SystemPorts()
{
    QList<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo port;
        // systemLocation is the full path that opening takes, such as /dev/ttyUSB0, not the bare
        // port name.
        port.device = info.systemLocation();
        // Ids are kept only when both are known; otherwise both stay 0, which IsUsbPort and
        // PortLabel read as no USB adapter.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vendorId = info.vendorIdentifier();
            port.productId = info.productIdentifier();
        }
        port.description = info.description();
        ports.append(port);
    }
    return ports;
}

} // namespace talvex
