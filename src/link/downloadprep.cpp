#include "link/downloadprep.h"

#include "text/gbk.h"

namespace talvex {

Status RunDownloadPreparation(size_t lineCount, const std::string& cleanedBytes,
                              const StartTransferFunction& startTransfer)
{
    if (lineCount == 0)
        return Status();
    // Comments, blank lines or control bytes alone clean to nothing: the
    // robot would get an empty program and the user a success.
    if (cleanedBytes.empty())
        return Status::Failure(Gbk(u8"程序里只有注释或空行，清理后没有可下载的内容，没有下载"));
    startTransfer(cleanedBytes);
    return Status();
}

} // namespace talvex
