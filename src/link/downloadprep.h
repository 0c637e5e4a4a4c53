#pragma once

#include "text/status.h"

#include <functional>
#include <string>

namespace talvex {

// The steps of the download command on a program text already cleaned (each
// kept line followed by CR LF): nothing for a text without lines; a failure
// for one whose lines clean to nothing; otherwise startTransfer is called with
// the cleaned bytes, which it sends as they are.
using StartTransferFunction = std::function<void(const std::string& bytes)>;
Status RunDownloadPreparation(size_t lineCount, const std::string& cleanedBytes,
                              const StartTransferFunction& startTransfer);

} // namespace talvex
