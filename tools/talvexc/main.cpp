// talvexc: the editor's project files and program text without a screen.

#include "commands.h"
#include "tsansuppressions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace talvex::cli {

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const QStringList& args);
};

// One line per command.
const Command kCommands[] = {
    {"gen", "gen FILE.lcc   print the program text of a project (GBK, CR LF after every line)", RunGenCommand},
    {"fmt", "fmt FILE.lcc   print the project file as the editor saves it after opening it", RunFmtCommand},
    {"check",
     "check FILE...  check program texts and projects: FILE:LINE:COL: 错误|警告: message, in UTF-8;\n"
     "                 exit 1 when any file has an error",
     RunCheckCommand},
    {"import",
     "import FILE.txt   print the project file the editor saves after turning the program text into a\n"
     "                 flowchart; errors that prevent it: FILE:LINE:COL: 错误: message on stderr, exit 1",
     RunImportCommand},
    {"export",
     "export FILE.lcc OUT.png|OUT.svg|OUT.pdf   draw the flowchart as the editor does (PNG at 2x, PDF in A4 pages)",
     RunExportCommand},
    {"send", "send --port DEVICE FILE   download a program text file to the robot", ::RunSendCommand},
    {"run",
     "run [--arena NAME|FILE] [--seconds S] [--clap MS]... FILE\n"
     "                 run a project or program text on the simulated robot; JSON Lines on stdout",
     RunRunCommand},
};

void PrintUsage(std::FILE* out)
{
    std::fputs("Usage: talvexc COMMAND ARGS...\n\nCommands:\n", out);
    for (const Command& command : kCommands)
        std::fprintf(out, "  talvexc %s\n", command.synopsis);
    std::fputs("  talvexc --help        show this text\n\n"
               "Exit status: 0 done, 1 the file could not be read or used, 2 wrong usage.\n",
               out);
}

} // namespace

int UsageError()
{
    PrintUsage(stderr);
    return kExitUsage;
}

int Main(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return UsageError();
    const QString& name = arguments.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        PrintUsage(stdout);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return command.run(arguments.mid(2));
    }
    return UsageError();
}

} // namespace talvex::cli

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Program texts and projects are bytes: no CR LF translation on the way
    // out. The console shows the messages, which are UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Drawing needs fonts and so a GUI application, but never a display:
    // the offscreen platform unless the caller chose one.
    if (argc > 1 && std::strcmp(argv[1], "export") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return talvex::cli::Main(QCoreApplication::arguments());
    }
    QCoreApplication app(argc, argv);
    return talvex::cli::Main(QCoreApplication::arguments());
}
