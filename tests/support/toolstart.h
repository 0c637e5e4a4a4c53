#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace talvex::testing {

// Starts one of our command-line tools and waits until it runs. Wine on a
// busy machine now and then fails a CreateProcess that works when asked
// again, so a start that fails is tried up to three times; one that keeps
// failing is still a failure (false, with the process's error string).
inline bool StartTool(QProcess& process, const QString& program, const QStringList& args)
{
    for (int attempt = 1;; ++attempt) {
        process.start(program, args);
        if (process.waitForStarted())
            return true;
        if (attempt == 3 || process.error() != QProcess::FailedToStart)
            return false;
    }
}

} // namespace talvex::testing
