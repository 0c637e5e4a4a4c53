#include "link/serialportadapter.h"

#include "link/portnames.h"
#include "text/gbk.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>
#include <thread>

namespace talvex {

namespace {

// One byte at 115200 baud, 10 bit times.
constexpr std::chrono::microseconds kByteTime{87};
#ifdef Q_OS_WIN
// Waking a thread that sleeps costs more than the hand-over itself there.
constexpr std::chrono::microseconds kHandOverSpin{2000};
#else
constexpr std::chrono::microseconds kHandOverSpin{100};
#endif
#ifdef Q_OS_WIN
// The worker asks for its next byte a few microseconds after the last one has
// drained; waking the port thread through its event loop for every byte costs
// several times the byte's own time there.
constexpr std::chrono::microseconds kNextByteWatch{1000};
#else
constexpr std::chrono::microseconds kNextByteWatch{0};
#endif
#ifdef Q_OS_WIN
// Windows sleeps in whole timer ticks (1 to 15.6 ms), two orders of magnitude
// longer than a byte takes on the line: the transmit buffer is watched
// without sleeping for this long before the wait falls back to sleeps.
constexpr std::chrono::microseconds kDrainSpin{20000};
#else
constexpr std::chrono::microseconds kDrainSpin{0};
#endif

} // namespace

SerialPortAdapter::SerialPortAdapter(QObject* parent) : QObject(parent), m_nextByteWatchUs(kNextByteWatch.count())
{
    m_writeMethod = metaObject()->method(metaObject()->indexOfSlot("WritePendingByte()"));
    connect(&m_port, &SerialLine::ReadyRead, this, &SerialPortAdapter::MSComm1Comm);
    connect(&m_port, &SerialLine::Lost, this, &SerialPortAdapter::OnLost);
    connect(&m_port, &SerialLine::BytesWritten, this, [this] {
        if (m_pendingTicket != 0 && m_port.BytesToWrite() == 0)
            FinishWrite(true);
    });
}

SerialPortAdapter::~SerialPortAdapter()
{
    Interrupt();
    m_port.Close();
}

Status SerialPortAdapter::OpenPort(int number)
{
    const QString device = PortDeviceName(number);
    if (device.isEmpty())
        return Status::Failure(Gbk(u8"串口") + std::to_string(number) + Gbk(u8"不存在"));
    return OpenDevice(device);
}

Status SerialPortAdapter::OpenDevice(const QString& device)
{
    if (m_port.IsOpen())
        ClosePort();
    QString error;
    if (!m_port.Open(device, error))
        return Status::Failure(Gbk(u8"无法打开串口") + ToGbk(device) + Gbk(u8"。") + ToGbk(error));
    m_device = device;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_interrupted = false;
    }
    m_queue.Clear();
    return Status();
}

void SerialPortAdapter::ClosePort()
{
    // A transfer that is still writing fails now rather than at its time limit.
    Interrupt();
    m_port.Close();
}

bool SerialPortAdapter::IsOpen() const
{
    return m_port.IsOpen();
}

QString SerialPortAdapter::DeviceName() const
{
    return m_port.IsOpen() ? m_device : QString();
}

void SerialPortAdapter::DiscardPortBuffers()
{
    m_port.Clear();
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_pendingTicket = 0;
    m_interrupted = !m_port.IsOpen();
}

void SerialPortAdapter::ClearReceiveQueue()
{
    m_queue.Clear();
}

void SerialPortAdapter::SetTimeLimits(std::chrono::milliseconds send, std::chrono::milliseconds receive)
{
    m_sendLimitMs = send.count();
    m_receiveLimitMs = receive.count();
}

void SerialPortAdapter::SetNextByteWatch(std::chrono::microseconds watch)
{
    m_nextByteWatchUs = watch.count();
}

bool SerialPortAdapter::SendByte(uint8_t byte)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_sendLimitMs.load());
    uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_interrupted)
            return false;
        ticket = ++m_sendTicket;
        m_sendByte = byte;
        m_requestedTicket.store(ticket);
    }
    // The byte itself travels under m_sendMutex, not inside the queued call.
    // A port thread that is watching takes it without one.
    if (!m_watching.load())
        m_writeMethod.invoke(this, Qt::QueuedConnection);
    // The port thread usually hands the byte over within a few microseconds;
    // catching that without going to sleep keeps the per-byte cost near the
    // line's own byte time.
    const auto spinEnd = std::chrono::steady_clock::now() + kHandOverSpin;
    while (m_handledTicket.load(std::memory_order_acquire) < ticket && std::chrono::steady_clock::now() < spinEnd) {
#ifdef Q_OS_WIN
        std::this_thread::yield();
#endif
    }
    {
        std::unique_lock<std::mutex> lock(m_sendMutex);
        const bool handled =
            m_sendDone.wait_until(lock, deadline, [&] { return m_interrupted || m_writtenTicket >= ticket; });
        if (!handled || m_interrupted || !m_writeOk)
            return false;
    }
    // The byte is with the system; wait until it has left the transmit buffer.
    const auto drainSpinEnd = std::chrono::steady_clock::now() + kDrainSpin;
    for (;;) {
        const long pending = m_port.PendingOutput();
        if (pending < 0)
            return false;
        if (pending == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            if (m_interrupted)
                return false;
        }
        if (std::chrono::steady_clock::now() < drainSpinEnd)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::min(kByteTime * pending, std::chrono::microseconds(2000)));
    }
}

void SerialPortAdapter::WritePendingByte()
{
    WriteRequestedByte();
    WatchForNextByte();
}

void SerialPortAdapter::WatchForNextByte()
{
    const std::chrono::microseconds watch(m_nextByteWatchUs.load());
    if (watch.count() <= 0)
        return;
    m_watching.store(true);
    auto end = std::chrono::steady_clock::now() + watch;
    for (;;) {
        // A byte BytesWritten has yet to finish ends the watch: the worker
        // asks for nothing new until then.
        if (m_pendingTicket != 0)
            break;
        if (m_requestedTicket.load() > m_handledTicket.load()) {
            WriteRequestedByte();
            end = std::chrono::steady_clock::now() + watch;
            continue;
        }
        // The acknowledgement the worker waits for after a packet's last byte
        // must not wait for the watch to end.
        MSComm1Comm();
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::yield();
    }
    m_watching.store(false);
    // A byte asked for just as the watch ended found it still on and queued
    // no call; it is written here.
    if (m_pendingTicket == 0 && m_requestedTicket.load() > m_handledTicket.load())
        WriteRequestedByte();
}

void SerialPortAdapter::WriteRequestedByte()
{
    uint64_t ticket = 0;
    char c = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_writtenTicket >= m_sendTicket || m_pendingTicket == m_sendTicket)
            return; // handled by an earlier call
        ticket = m_sendTicket;
        c = static_cast<char>(m_sendByte);
    }
    if (!m_port.IsOpen() || !m_port.Write(&c, 1)) {
        FinishWrite(false);
        return;
    }
    if (m_port.BytesToWrite() == 0) {
        FinishWrite(true);
        return;
    }
    // The system would not take the byte yet; BytesWritten finishes it later.
    m_pendingTicket = ticket;
}

void SerialPortAdapter::FinishWrite(bool ok)
{
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_writtenTicket = m_sendTicket;
        m_writeOk = ok;
    }
    m_handledTicket.store(m_writtenTicket, std::memory_order_release);
    m_pendingTicket = 0;
    m_sendDone.notify_all();
}

bool SerialPortAdapter::ReceiveByte(uint8_t& byte)
{
    return m_queue.PopByte(byte, std::chrono::milliseconds(m_receiveLimitMs.load()));
}

void SerialPortAdapter::Interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_interrupted = true;
    }
    m_sendDone.notify_all();
    m_queue.Interrupt();
}

void SerialPortAdapter::MSComm1Comm()
{
    const QByteArray bytes = m_port.ReadAll();
    if (!bytes.isEmpty())
        m_queue.PushBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void SerialPortAdapter::OnLost()
{
    // The device is gone and would be reported again on every event: close it,
    // so any transfer on it fails at once.
    Interrupt();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_port.IsOpen())
                return;
            ClosePort();
            emit PortLost();
        },
        Qt::QueuedConnection);
}

} // namespace talvex
