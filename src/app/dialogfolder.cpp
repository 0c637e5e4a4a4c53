/*
 * Picks where a file dialog starts: the last chosen file's folder, else the open project's folder
 * when that still exists, else documents or home.
 */
#include "app/dialogfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace talvex {

QString UserDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents location that is empty or not a directory falls back to the home folder.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString DialogFolder::Start() const
{
    if (!m_last.isEmpty())
        return m_last;
    const QString project = m_projectFile ? m_projectFile() : QString();
    if (!project.isEmpty()) {
        const QFileInfo file(project);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    return UserDocumentsFolder();
}

void DialogFolder::Remember(const QString& chosenFile)
{
    if (!chosenFile.isEmpty())
        m_last = QFileInfo(chosenFile).absolutePath();
}

} // namespace talvex
