// The serial line on the Win32 communications functions. Qt's serial port
// module is not part of the Windows build, so this is our own: the device is
// opened for overlapped I/O, a reader thread waits for incoming bytes and
// hands them to the line's thread, and writes complete before Write returns.

#include "link/serialline.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <thread>

#include <windows.h>

namespace talvex {

namespace {

QString SystemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                              : QStringLiteral("Windows error %1").arg(code);
    if (buffer)
        LocalFree(buffer);
    return text;
}

// "COM3" and "\\.\COM3" both name the third port; COM10 and above only work
// in the second form.
std::wstring DevicePath(const QString& device)
{
    QString path = device;
    if (!path.startsWith(QLatin1String("\\\\.\\")))
        path.prepend(QLatin1String("\\\\.\\"));
    return path.toStdWString();
}

// Waits for an overlapped operation; false on failure (error set).
bool Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD& transferred, DWORD& error)
{
    if (!started) {
        error = GetLastError();
        if (error != ERROR_IO_PENDING)
            return false;
    }
    if (!GetOverlappedResult(handle, &overlapped, &transferred, TRUE)) {
        error = GetLastError();
        return false;
    }
    error = ERROR_SUCCESS;
    return true;
}

} // namespace

struct SerialLine::Impl {
    SerialLine* owner = nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::mutex handleMutex; // handle, for PendingOutput from the worker
    HANDLE stopEvent = nullptr;
    HANDLE writeEvent = nullptr; // one for every write: each costs a system call
    std::thread reader;

    std::mutex bufferMutex;
    QByteArray buffer;
    bool notified = false;

    // One read at a time is pending: it completes once bytes have arrived and
    // the line has then been quiet for a moment (the read timeouts), so the
    // bytes reach the queue at once, without polling. Stopping cancels it.
    void ReadLoop(HANDLE line)
    {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        char bytes[4096];
        bool failed = false;
        while (WaitForSingleObject(stopEvent, 0) != WAIT_OBJECT_0) {
            ResetEvent(overlapped.hEvent);
            DWORD got = 0;
            if (!ReadFile(line, bytes, sizeof bytes, &got, &overlapped)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    failed = true;
                    break;
                }
                HANDLE waits[2] = {overlapped.hEvent, stopEvent};
                if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    CancelIo(line);
                    GetOverlappedResult(line, &overlapped, &got, TRUE);
                    break;
                }
                if (!GetOverlappedResult(line, &overlapped, &got, FALSE)) {
                    failed = GetLastError() != ERROR_OPERATION_ABORTED;
                    break;
                }
            }
            if (got > 0)
                Deliver(bytes, got);
        }
        CloseHandle(overlapped.hEvent);
        if (failed && WaitForSingleObject(stopEvent, 0) != WAIT_OBJECT_0) {
            // The device failed under us (unplugged); tell the line's thread.
            QMetaObject::invokeMethod(
                owner, [line = owner] { emit line->Lost(); }, Qt::QueuedConnection);
        }
    }

    void Deliver(const char* bytes, DWORD count)
    {
        bool notify = false;
        {
            std::lock_guard<std::mutex> lock(bufferMutex);
            buffer.append(bytes, qsizetype(count));
            notify = !notified;
            notified = true;
        }
        // One pending notice at a time: the slot takes everything that came.
        if (notify)
            QMetaObject::invokeMethod(
                owner, [line = owner] { emit line->ReadyRead(); }, Qt::QueuedConnection);
    }

    void StopReader()
    {
        if (reader.joinable()) {
            SetEvent(stopEvent);
            reader.join();
        }
        if (stopEvent) {
            CloseHandle(stopEvent);
            stopEvent = nullptr;
        }
    }
};

SerialLine::SerialLine(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
}

SerialLine::~SerialLine()
{
    Close();
}

bool SerialLine::Open(const QString& device, QString& error)
{
    if (IsOpen())
        Close();
    const std::wstring path = DevicePath(device);
    HANDLE line = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (line == INVALID_HANDLE_VALUE) {
        error = SystemMessage(GetLastError());
        return false;
    }
    auto refuse = [&error, line] {
        error = SystemMessage(GetLastError());
        CloseHandle(line);
        return false;
    };
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(line, &dcb))
        return refuse();
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE; // NUL bytes are data
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(line, &dcb))
        return refuse();
    SetupComm(line, 4096, 4096);
    // A read waits for the first byte without limit and returns when the line
    // has been quiet for a millisecond after it; a write may not block for
    // longer than the link's own limit.
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = 1;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 2000;
    SetCommTimeouts(line, &timeouts);
    PurgeComm(line, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);

    {
        std::lock_guard<std::mutex> lock(m_impl->handleMutex);
        m_impl->handle = line;
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->bufferMutex);
        m_impl->buffer.clear();
        m_impl->notified = false;
    }
    m_impl->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_impl->writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_impl->reader = std::thread([impl = m_impl.get(), line] { impl->ReadLoop(line); });
    return true;
}

void SerialLine::Close()
{
    m_impl->StopReader();
    HANDLE line = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> lock(m_impl->handleMutex);
        line = m_impl->handle;
        m_impl->handle = INVALID_HANDLE_VALUE;
    }
    if (line != INVALID_HANDLE_VALUE)
        CloseHandle(line);
    if (m_impl->writeEvent) {
        CloseHandle(m_impl->writeEvent);
        m_impl->writeEvent = nullptr;
    }
}

bool SerialLine::IsOpen() const
{
    return m_impl->handle != INVALID_HANDLE_VALUE;
}

QByteArray SerialLine::ReadAll()
{
    std::lock_guard<std::mutex> lock(m_impl->bufferMutex);
    m_impl->notified = false;
    QByteArray bytes;
    bytes.swap(m_impl->buffer);
    return bytes;
}

bool SerialLine::Write(const char* data, qint64 size)
{
    if (!IsOpen())
        return false;
    HANDLE line = m_impl->handle;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = m_impl->writeEvent;
    bool ok = true;
    while (size > 0 && ok) {
        DWORD written = 0;
        DWORD error = ERROR_SUCCESS;
        const BOOL started = WriteFile(line, data, DWORD(size), &written, &overlapped);
        ok = Finish(line, overlapped, started, written, error) && written > 0;
        data += written;
        size -= written;
    }
    return ok;
}

qint64 SerialLine::BytesToWrite() const
{
    return 0; // Write hands everything to the system before it returns
}

void SerialLine::Clear()
{
    if (IsOpen())
        PurgeComm(m_impl->handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    std::lock_guard<std::mutex> lock(m_impl->bufferMutex);
    m_impl->buffer.clear();
}

long SerialLine::PendingOutput()
{
    std::lock_guard<std::mutex> lock(m_impl->handleMutex);
    if (m_impl->handle == INVALID_HANDLE_VALUE)
        return -1;
    COMSTAT status = {};
    DWORD errors = 0;
    if (!ClearCommError(m_impl->handle, &errors, &status))
        return -1;
    return static_cast<long>(status.cbOutQue);
}

} // namespace talvex
