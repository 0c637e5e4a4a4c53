#include "commands.h"

#include "text/gbk.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace talvex::cli {

namespace {

// The first failed write to stdout, with the system's reason; later writes
// are not tried, so a full disk costs no more time.
bool g_outputFailed = false;
int g_outputErrno = 0;

} // namespace

QString Printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue; // a message's own line break, CR LF, prints as one
        if (u == '\n' || u == '\t' || (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0))) {
            out += c;
            continue;
        }
        out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool WriteOut(const std::string& bytes)
{
    if (g_outputFailed)
        return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        g_outputFailed = true;
        g_outputErrno = errno;
    }
    return !g_outputFailed;
}

bool OutputFailed()
{
    return g_outputFailed;
}

int FinishOutput(int status)
{
    errno = 0;
    if (!g_outputFailed && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        g_outputFailed = true;
        g_outputErrno = errno;
    }
    if (!g_outputFailed)
        return status;
    std::string reason = g_outputErrno != 0 ? std::strerror(g_outputErrno) : "write error";
    WriteError(Gbk(u8"无法写出结果（标准输出）：输出不完整。") + ToGbk(QString::fromLocal8Bit(reason.c_str())));
    return status == kExitOk ? kExitFailed : status;
}

std::string FindingLine(const QString& file, int line, int column, lang::Severity severity,
                        const std::string& gbkMessage)
{
    return QStringLiteral("%1:%2:%3: %4: %5\n")
        .arg(Printable(file))
        .arg(line)
        .arg(column)
        .arg(FromGbk(lang::SeverityText(severity)), Printable(FromGbk(gbkMessage)))
        .toUtf8()
        .toStdString();
}

void WriteError(const std::string& gbkMessage)
{
#ifdef Q_OS_WIN
    // main() set the console to UTF-8; the ANSI code page may lack Chinese.
    const QByteArray local = Printable(FromGbk(gbkMessage)).toUtf8();
#else
    const QByteArray local = Printable(FromGbk(gbkMessage)).toLocal8Bit();
#endif
    std::fwrite(local.constData(), 1, static_cast<size_t>(local.size()), stderr);
    std::fputc('\n', stderr);
}

} // namespace talvex::cli
