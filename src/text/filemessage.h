#pragma once

#include "text/status.h"

#include <QString>

namespace talvex {

// What a failed file operation tells the user: a Chinese sentence naming the
// file, then on the next line the platform's words, "Cannot open file \"%s\".
// %s" for a file that exists or "Cannot create file \"%s\". %s" for a new one.
enum class FileVerb { Open, Create };
Status FileFailure(FileVerb verb, const QString& fileName, const QString& reason);
// Create when the file does not exist yet, else Open.
FileVerb VerbFor(const QString& fileName);

} // namespace talvex
