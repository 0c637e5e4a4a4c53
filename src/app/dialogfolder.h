#pragma once

#include <QString>

#include <functional>

namespace talvex {

// Where a file dialog starts. The first time in a run it is the open
// project's folder, or else the user's documents folder (the home folder
// where there is none), never the program's own folder, which an installed
// copy cannot write; after that, the folder of the last file chosen in it.
class DialogFolder {
  public:
    // projectFile names the open project's file, empty while it is untitled.
    explicit DialogFolder(std::function<QString()> projectFile = {}) : m_projectFile(std::move(projectFile)) {}

    QString Start() const;
    // The dialog has chosen this file (or folder's file); empty changes nothing.
    void Remember(const QString& chosenFile);

  private:
    std::function<QString()> m_projectFile;
    QString m_last;
};

// The user's documents folder, or the home folder when there is none.
QString UserDocumentsFolder();

} // namespace talvex
