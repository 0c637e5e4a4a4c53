/*
 * Finds arena files by name across the data folders and loads them, and reads the phrase list.
 * ArenaFolders collects each existing arenas folder under the data folders, plus a build-time
 * source folder when defined, without duplicates. ShippedArenaNames lists the arena files in those
 * folders. FindArena resolves a name or path to one file, which LoadArena reads; when nothing is
 * found, LoadArena's failure lists the known names.
 */
#include "sim/arenafiles.h"

#include "project/datapaths.h"
#include "project/phraselist.h"
#include "text/gbk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace talvex::sim {

namespace {

QString Utf8(const std::string& s)
{
    // Passing the size keeps bytes after an embedded zero.
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

} // namespace

std::vector<std::string> ArenaFolders()
{
    std::vector<std::string> folders;
    auto add = [&](const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        // Compared by canonical path, so two routes to one folder count once; the earlier one
        // keeps its place.
        const std::string canonical = QFileInfo(path).canonicalFilePath().toUtf8().toStdString();
        if (std::find(folders.begin(), folders.end(), canonical) == folders.end())
            folders.push_back(canonical);
    };
    for (const std::string& folder : DataFolders())
        add(QDir(Utf8(folder)).filePath(QStringLiteral("arenas")));
#ifdef TALVEX_SOURCE_ARENA_DIR
    add(QStringLiteral(TALVEX_SOURCE_ARENA_DIR));
#endif
    return folders;
}

std::vector<std::string> ShippedArenaNames()
{
    std::vector<std::string> names;
    for (const std::string& folder : ArenaFolders()) {
        const QStringList files = QDir(Utf8(folder)).entryList({QStringLiteral("*.arena")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // completeBaseName drops only the last suffix, so "maze.v2.arena" gives "maze.v2"; a
            // name found in several folders is listed once.
            const std::string name = QFileInfo(file).completeBaseName().toUtf8().toStdString();
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FindArena(const std::string& nameOrFile)
{
    if (nameOrFile.empty())
        return {};
    if (QFileInfo(Utf8(nameOrFile)).isFile())
        return nameOrFile;
    // A path with '/' that is not a file is not looked up in the folders.
    if (nameOrFile.find('/') != std::string::npos)
        return {};
    for (const std::string& folder : ArenaFolders()) {
        // The first folder in ArenaFolders' order that holds the name plus kArenaExtension wins.
        const QString path = QDir(Utf8(folder)).filePath(Utf8(nameOrFile + kArenaExtension));
        if (QFileInfo(path).isFile())
            return path.toUtf8().toStdString();
    }
    return {};
}

Result<Arena> LoadArena(const std::string& nameOrFile)
{
    const std::string path = FindArena(nameOrFile);
    if (path.empty()) {
        std::string known;
        for (const std::string& name : ShippedArenaNames())
            known += (known.empty() ? "" : ", ") + name;
        return Status::Failure(Gbk("找不到场地“") + ToGbk(Utf8(nameOrFile)) + Gbk("”") +
                               (known.empty() ? Gbk(", 也没有找到自带的场地") : Gbk(", 自带的场地有: ") + known));
    }
    return ReadArenaFile(path);
}

std::vector<std::string> PhraseTexts()
{
    const std::string path = FindDataFile(kPhraseListFileName);
    // With no phrase file the list is empty, not an error.
    return path.empty() ? std::vector<std::string>() : ReadPhraseList(path);
}

} // namespace talvex::sim
