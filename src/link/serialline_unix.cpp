// The serial line on QSerialPort (every system but Windows).

#include "link/serialline.h"

#include <QSerialPort>

#include <cerrno>
#include <mutex>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace talvex {

struct SerialLine::Impl {
    QSerialPort port;
    // The system handle, for the worker to watch the transmit buffer.
    std::mutex handleMutex;
    int handle = -1;

    void SetHandle(int value)
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        handle = value;
    }
};

SerialLine::SerialLine(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>())
{
    QSerialPort& port = m_impl->port;
    port.setBaudRate(QSerialPort::Baud115200);
    port.setParity(QSerialPort::NoParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // No limit on the receive side: no byte may be lost while the worker is slow.
    port.setReadBufferSize(0);
    connect(&port, &QSerialPort::readyRead, this, &SerialLine::ReadyRead);
    connect(&port, &QSerialPort::bytesWritten, this, &SerialLine::BytesWritten);
    connect(&port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A terminal that reads end-of-file or fails to read or write has lost
        // its device; the system would report it again on every event.
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError)
            emit Lost();
    });
}

SerialLine::~SerialLine()
{
    m_impl->SetHandle(-1);
}

bool SerialLine::Open(const QString& device, QString& error)
{
    QSerialPort& port = m_impl->port;
    if (port.isOpen())
        Close();
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite)) {
        error = port.errorString();
        // Serial devices belong to the group dialout; a user outside it is
        // refused until added (or until the package's udev rule applies).
        if (port.error() == QSerialPort::PermissionError)
            error += QString::fromUtf8(u8"\n没有使用这个串口的权限：请运行 \"sudo usermod -aG dialout $USER\" "
                                       u8"把当前用户加入 dialout 组，然后注销并重新登录。");
        port.clearError();
        return false;
    }
    // A pseudo-terminal or a bare adapter has no modem lines; the data path
    // works without them, so a refusal here must not keep the port closed.
    port.setRequestToSend(true);
    port.setDataTerminalReady(true);
    port.clearError();
    m_impl->SetHandle(static_cast<int>(port.handle()));
    return true;
}

void SerialLine::Close()
{
    m_impl->SetHandle(-1);
    if (m_impl->port.isOpen())
        m_impl->port.close();
    m_impl->port.clearError();
}

bool SerialLine::IsOpen() const
{
    return m_impl->port.isOpen();
}

QByteArray SerialLine::ReadAll()
{
    if (m_impl->port.bytesAvailable() <= 0)
        return QByteArray();
    return m_impl->port.readAll();
}

bool SerialLine::Write(const char* data, qint64 size)
{
    QSerialPort& port = m_impl->port;
    if (!port.isOpen())
        return false;
    // The port's own buffer would only add a copy and a notifier round trip for
    // a byte: hand it to the system directly when nothing else is queued.
    if (port.bytesToWrite() == 0) {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::write(static_cast<int>(port.handle()), data + done, size_t(size - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += written;
        }
        if (done == size)
            return true;
        data += done;
        size -= done;
    }
    if (port.write(data, size) != size)
        return false;
    port.flush();
    return true;
}

qint64 SerialLine::BytesToWrite() const
{
    return m_impl->port.bytesToWrite();
}

void SerialLine::Clear()
{
    if (m_impl->port.isOpen())
        m_impl->port.clear(QSerialPort::AllDirections);
}

long SerialLine::PendingOutput()
{
    std::lock_guard<std::mutex> lock(m_impl->handleMutex);
    if (m_impl->handle == -1)
        return -1;
    int pending = 0;
    // A device without the request has no queue to watch: the byte is out.
    if (::ioctl(m_impl->handle, TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

} // namespace talvex
