#pragma once

#include "lang/program.h"

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::cli {

// Exit statuses shared by every command.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Each command gets the arguments after its name and returns the exit status.
int RunGenCommand(const QStringList& args);
int RunFmtCommand(const QStringList& args);
int RunCheckCommand(const QStringList& args);
int RunExportCommand(const QStringList& args);
int RunRunCommand(const QStringList& args);
int RunImportCommand(const QStringList& args);
int RunGradeCommand(const QStringList& args);

// Prints the usage text on stderr and returns kExitUsage.
int UsageError();
// Writes the project file of these blocks' node texts to stdout, as Save
// writes it; the exit status.
int WriteProjectOf(const std::vector<std::string_view>& nodeTexts);
// Writes bytes to stdout as they are; false once any write to stdout failed
// (a full disk, /dev/full), after which nothing more is written.
bool WriteOut(const std::string& bytes);
// Whether a write to stdout failed.
bool OutputFailed();
// A command's exit status after the last flush of stdout: a failed write
// turns success into kExitFailed, with the reason on stderr.
int FinishOutput(int status);
// FILE:LINE:COL: 错误|警告: message and a line break, in UTF-8: how check and
// import name a place in a file.
std::string FindingLine(const QString& file, int line, int column, lang::Severity severity,
                        const std::string& gbkMessage);
// The text with control characters (escape sequences, NUL, DEL, C1) shown
// as \xHH, so a file's bytes quoted in a message cannot steer the terminal;
// line breaks and tabs stay, CR LF becomes one line break.
QString Printable(const QString& text);
// Writes a GBK message and a line break to stderr in the terminal's encoding,
// its control characters shown as by Printable.
void WriteError(const std::string& gbkMessage);

} // namespace talvex::cli

// The serial download command, in send.cpp, enters the table with one line.
int RunSendCommand(const QStringList& args);
