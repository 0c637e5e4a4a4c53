/*
 * Builds the GBK status shown when a file cannot be opened or created: a Chinese sentence, then CR
 * LF and an English one with the reason; VerbFor picks Create only for a missing file.
 */
#include "text/filemessage.h"

#include "text/gbk.h"

#include <QFileInfo>

namespace talvex {

Status FileFailure(FileVerb verb, const QString& fileName, const QString& reason)
{
    const bool create = verb == FileVerb::Create;
    const std::string name = ToGbk(fileName);
    return Status::Failure(Gbk(create ? u8"无法创建文件" : u8"无法打开文件") + "\"" + name + "\"" + Gbk(u8"。") +
                           "\r\nCannot " + (create ? "create" : "open") + " file \"" + name + "\". " + ToGbk(reason));
}

FileVerb VerbFor(const QString& fileName)
{
    return QFileInfo::exists(fileName) ? FileVerb::Open : FileVerb::Create;
}

} // namespace talvex
