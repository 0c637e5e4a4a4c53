// talvexc: the editor's project files and program text without a screen.

#include "commands.h"
#include "tsansuppressions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace talvex::cli {

namespace {

// name must match argv[1] exactly. synopsis is printed after "talvexc ", and its continuation
// lines carry their own indentation.
struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const QStringList& args);
};

// One line per command.
const Command kCommands[] = {
    {"gen", u8"gen FILE.lcc   输出项目生成的程序文本（GBK，每行以 CR LF 结束）", RunGenCommand},
    {"fmt", u8"fmt FILE.lcc   输出编辑器打开后保存的项目文件", RunFmtCommand},
    {"check",
     u8"check FILE...  按机器人语言的规则检查程序文本和项目：FILE:LINE:COL: 错误|警告: 说明，UTF-8；\n"
     u8"                 任一文件有错误时退出状态为 1",
     RunCheckCommand},
    {"import",
     u8"import FILE.txt   输出把程序文本转成流程图后编辑器保存的项目文件；\n"
     u8"                 无法转换时在标准错误上列出 FILE:LINE:COL: 错误: 说明，退出状态为 1",
     RunImportCommand},
    {"export", u8"export FILE.lcc OUT.png|OUT.svg|OUT.pdf   按编辑器的画法画出流程图（PNG 两倍大小，PDF 为 A4 页）",
     RunExportCommand},
    {"send", u8"send --port DEVICE FILE   把程序文本文件下载到机器人", ::RunSendCommand},
    {"run",
     u8"run [--arena NAME|FILE] [--seconds S] [--clap MS]... [--max-records N] [--vars] FILE\n"
     u8"                 在仿真机器人上运行项目或程序文本；标准输出上每次状态变化一行 JSON，\n"
     u8"                 block 为正在运行的模块在流程图中的序号（从 1 起，0 为无），\n"
     u8"                 --vars 加上改变了的变量（变量改变也算状态变化），\n"
     u8"                 每行约 200 字节：闪烁 LED 的循环运行 600 秒可写出数百 MB，\n"
     u8"                 --max-records N 在写满 N 行后停止运行",
     RunRunCommand},
    {"grade",
     u8"grade TASK FILE|FOLDER... [--csv FILE] [--html FILE] [--jobs N]\n"
     u8"                 在任务的场地和每个变体里运行每个项目或程序文本（多核并行），每个文件一行：得分和是否通过；\n"
     u8"                 --csv 写出成绩表，--html 写出带机器人路线图的班级报告（GBK）；任务无法读取时退出状态为 1",
     RunGradeCommand},
};

// Goes to stdout for --help and to stderr for wrong usage.
void PrintUsage(std::FILE* out)
{
    std::fputs(u8"用法：talvexc COMMAND ARGS...\n\n命令：\n", out);
    for (const Command& command : kCommands)
        std::fprintf(out, "  talvexc %s\n", command.synopsis);
    std::fputs(u8"  talvexc --help        显示本说明\n\n"
               u8"退出状态：0 完成，1 文件无法读取或使用、输出无法写出，2 用法错误。\n",
               out);
}

} // namespace

int UsageError()
{
    PrintUsage(stderr);
    return kExitUsage;
}

// arguments[0] is the program and arguments[1] the command, and the command gets the rest. Every
// status goes through FinishOutput, so a failed write to stdout turns even help or success into
// exit status 1.
int Main(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return UsageError();
    const QString& name = arguments.at(1);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        PrintUsage(stdout);
        return FinishOutput(kExitOk);
    }
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name))
            return FinishOutput(command.run(arguments.mid(2)));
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
    // stderr is switched too, since check and import write their findings there as raw UTF-8
    // bytes.
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    // Drawing needs fonts and so a GUI application, but never a display:
    // the offscreen platform unless the caller chose one.
    if (argc > 1 && std::strcmp(argv[1], "export") == 0) {
        // The platform must be chosen before QGuiApplication is constructed, so export is picked
        // out from the raw argv. A platform the caller has already set in the environment is left
        // alone.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return talvex::cli::Main(QCoreApplication::arguments());
    }
    // Every other command needs no GUI, so a core application is enough.
    QCoreApplication app(argc, argv);
    return talvex::cli::Main(QCoreApplication::arguments());
}
