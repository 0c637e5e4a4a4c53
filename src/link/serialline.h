#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace talvex {

// The system's serial device, set to the robot's line: 115200 baud, 8 data
// bits, no parity, one stop bit, no flow control, RTS and DTR on. QSerialPort
// on Linux; on Windows our own layer on the Win32 communications functions.
// Lives on the user-interface thread and is called there, except for
// PendingOutput, which the transfer worker may call.
class SerialLine : public QObject {
    Q_OBJECT
  public:
    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    // Opens device ("/dev/ttyUSB0", "COM3"); on failure error holds the
    // system's own words and the line stays closed.
    bool Open(const QString& device, QString& error);
    void Close();
    bool IsOpen() const;

    // Every byte received so far, removed from the line.
    QByteArray ReadAll();
    // Hands bytes to the system; false when the line refuses them.
    bool Write(const char* data, qint64 size);
    // Bytes Write accepted that have not yet reached the system.
    qint64 BytesToWrite() const;
    // Drops what the line and the system hold in either direction.
    void Clear();
    // Bytes still in the system's transmit buffer; -1 when the line is closed.
    // Safe to call from any thread.
    long PendingOutput();

  signals:
    // Bytes are waiting for ReadAll.
    void ReadyRead();
    // Bytes counted by BytesToWrite have reached the system.
    void BytesWritten();
    // The device failed for good (unplugged, the other end hung up).
    void Lost();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace talvex
