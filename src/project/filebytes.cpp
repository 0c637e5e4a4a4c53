#include "project/filebytes.h"

#include "text/filemessage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace talvex {

namespace {

Status FileMessage(const char* verb, const QString& fileName, const QString& reason)
{
    return FileFailure(std::string_view(verb) == "create" ? FileVerb::Create : FileVerb::Open, fileName, reason);
}

// Replacing the file by renaming a new one over it fails in a folder the user
// may not create files in (a teacher's pre-made files for pupils), and would
// put a regular file in place of a symbolic link or a device. Those are
// written in place.
bool MustWriteInPlace(const QFileInfo& target)
{
    if (target.isSymLink())
        return true;
    if (!target.exists())
        return false;
    return !target.isFile() || !QFileInfo(target.absolutePath()).isWritable();
}

// Opening a named pipe waits for its other end, which may never come: the
// editor would hang. It is opened without waiting, then read or written as a
// file: a pipe nobody writes reads as empty, one nobody reads fails to open.
// Returns false when the file is no pipe and the caller should open it by name.
bool OpenPipe(QFile& file, const QString& fileName, QIODevice::OpenMode mode, QString& error)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return false;
    const int fd =
        ::open(path.constData(), ((mode & QIODevice::WriteOnly) ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return true;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
    }
    return true;
#else
    Q_UNUSED(file);
    Q_UNUSED(fileName);
    Q_UNUSED(mode);
    Q_UNUSED(error);
    return false;
#endif
}

// Opens by name, or a named pipe without waiting; the reason when it fails.
bool OpenFile(QFile& file, const QString& fileName, QIODevice::OpenMode mode, QString& error)
{
    if (OpenPipe(file, fileName, mode, error))
        return file.isOpen();
    if (file.open(mode))
        return true;
    error = file.errorString();
    return false;
}

Status WriteInPlace(const QString& fileName, std::string_view bytes)
{
    QFile file(fileName);
    QString error;
    if (!OpenFile(file, fileName, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, error))
        return FileMessage("open", fileName, error);
    const qint64 size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush())
        return FileMessage("open", fileName, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return FileMessage("open", fileName, file.errorString());
    return Status();
}

} // namespace

Result<std::string> ReadWholeFile(const QString& fileName, qint64 maxBytes)
{
    const QString tooLarge = QStringLiteral("The file is larger than %1.")
                                 .arg(maxBytes % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(maxBytes >> 20)
                                                                : QStringLiteral("%1 bytes").arg(maxBytes));
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > maxBytes)
        return FileMessage("open", fileName, tooLarge);
    QFile file(fileName);
    QString error;
    if (!OpenFile(file, fileName, QIODevice::ReadOnly, error))
        return FileMessage("open", fileName, error);
    const QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return FileMessage("open", fileName, file.errorString());
    if (data.size() > maxBytes)
        return FileMessage("open", fileName, tooLarge);
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

Status WriteWholeFile(const QString& fileName, std::string_view bytes)
{
    const QFileInfo target(fileName);
    if (MustWriteInPlace(target))
        return WriteInPlace(fileName, bytes);
    const bool exists = target.exists();
    const char* verb = exists ? "open" : "create";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        // The folder refused the temporary file; an existing file may still
        // be writable where it is.
        if (exists)
            return WriteInPlace(fileName, bytes);
        return FileMessage(verb, fileName, file.errorString());
    }
    const qint64 size = static_cast<qint64>(bytes.size());
    // QSaveFile::commit overlooks a failure of the write that empties its
    // buffer on closing (a full disk on the last kilobytes): flush first.
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FileMessage(verb, fileName, reason);
    }
    if (!file.commit())
        return FileMessage(verb, fileName, file.errorString());
    return Status();
}

} // namespace talvex
