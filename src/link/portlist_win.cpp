// The system's serial ports on Windows: the "Ports" device class through the
// setup API (which knows the USB ids), then any port named only in the
// registry's SERIALCOMM map (virtual ports, Wine's mapped devices).

#include "link/portnames.h"

#include <QRegularExpression>

#include <windows.h>
// After windows.h, which it builds on.
#include <setupapi.h>

namespace talvex {

namespace {

// GUID_DEVCLASS_PORTS, spelt out so no GUID library is needed.
const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Reads a REG_SZ value into 256 characters; the size passed is one character short, so the zeroed
// last character ends the string even when the stored value has no terminator. Any failure or
// other type gives an empty string.
QString RegistryString(HKEY key, const wchar_t* name)
{
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return QString();
    return QString::fromWCharArray(buffer);
}

// Reads a device property into 1024 characters, keeping two zeroed characters at the end so a
// string or multi-string without its own terminators still ends; failure gives an empty string.
QString DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t buffer[1024] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer - 2 * sizeof(wchar_t), nullptr))
        return QString();
    return QString::fromWCharArray(buffer); // the first string of a multi-string
}

void AddSetupPorts(QList<PortInfo>& ports)
{
    // DIGCF_PRESENT limits the set to devices now attached; the set is freed by
    // SetupDiDestroyDeviceInfoList at the end.
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    // Takes the two four-digit hex groups after VID_ and PID_, in either case; a hardware id
    // without them leaves vendorId and productId at 0.
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4}).*PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    // The walk ends when SetupDiEnumDeviceInfo fails past the last index; device is reused for
    // every index.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        // The port name is in the device's own registry key, which is closed right after the read.
        HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        PortInfo port;
        port.device = RegistryString(key, L"PortName");
        RegCloseKey(key);
        if (!port.device.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue; // printer ports share the class
        const QRegularExpressionMatch match = ids.match(DeviceProperty(set, device, SPDRP_HARDWAREID));
        if (match.hasMatch()) {
            port.vendorId = quint16(match.captured(1).toUInt(nullptr, 16));
            port.productId = quint16(match.captured(2).toUInt(nullptr, 16));
        }
        port.description = DeviceProperty(set, device, SPDRP_FRIENDLYNAME);
        ports.append(port);
    }
    SetupDiDestroyDeviceInfoList(set);
}

// Adds each REG_SZ value of the SERIALCOMM map that names no port already listed (ignoring case),
// with no ids or description.
void AddMappedPorts(QList<PortInfo>& ports)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        // The name length counts characters and the value size bytes, each one character short so
        // the zeroed end stays; both are reset on each pass because the call overwrites them.
        DWORD nameLength = 255;
        wchar_t value[256] = {};
        DWORD valueSize = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        // Any failure, the end of the values included, stops the walk.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueSize) !=
            ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        const QString device = QString::fromWCharArray(value);
        bool known = false;
        for (const PortInfo& port : ports)
            known = known || port.device.compare(device, Qt::CaseInsensitive) == 0;
        if (!known)
            ports.append(PortInfo{device, 0, 0, QString()});
    }
    RegCloseKey(key);
}

} // namespace

QList<PortInfo> SystemPorts()
{
    QList<PortInfo> ports;
    // Setup ports go first, so a COM port found both ways keeps the USB ids that only the setup
    // API gives.
    AddSetupPorts(ports);
    AddMappedPorts(ports);
    return ports;
}

} // namespace talvex
