/*
 * Turns the robot's command line into Options. Each argument is matched by name, and options that
 * take a value consume the next argument through a shared lambda. Numbers go through strtol, which
 * must use up the whole text. Colon-separated fault specs are split and then checked field by
 * field. Rules that tie options together are checked only after the loop, so the error names the
 * first bad option or else the first broken combination.
 */
#include "robotoptions.h"

#include <cstdlib>
#include <sstream>

namespace talvex::robot {

namespace {

// Succeeds only when strtol consumed every character: "12" gives 12, while "12x" and "" give
// false. Leading spaces and a sign pass through strtol, so each caller checks the range itself.
bool ParseInt(const std::string& text, int base, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, base);
    return end && *end == '\0';
}

// getline splits at every colon and yields no empty trailing piece. So "3:2" and "3:2:" both give
// {"3","2"}. "3::2" gives {"3","","2"}, whose empty middle part then fails ParseInt. An empty text
// gives no parts at all.
std::vector<std::string> SplitColons(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ':'))
        parts.push_back(part);
    return parts;
}

// Needs an even count of hex digits, at most 512, which is 1 to 256 bytes: "A5FF" becomes {0xA5,
// 0xFF}. When a pair fails, bytes keeps the pairs decoded before it, but ParseOptions gives up at
// once in that case.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.empty() || text.size() % 2 != 0 || text.size() > 512)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        long value = 0;
        // Each byte is parsed from its own two characters, so one non-hex pair such as "G1" fails
        // the whole value.
        if (!ParseInt(text.substr(i, 2), 16, value))
            return false;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

} // namespace

// The defaults printed here (2000, 60000, 4F4B, A5) are the initial values of Options and
// Rejection.
const char* UsageText()
{
    return u8"用法：talvex-robot [选项]\n"
           u8"\n"
           u8"在伪终端上扮演机器人一方，接收下载。标准输出的第一行是要当作串口打开的设备。\n"
           u8"\n"
           u8"数据包在一次传送中按到达顺序计数：0 是命令包，1 是头包，2 + k 是第 k 个数据包。\n"
           u8"\n"
           u8"  --out FILE            把收到的程序写到 FILE\n"
           u8"  --log FILE            把收到的每个字节原样写到 FILE\n"
           u8"  --loop                一次传送后不退出，接着接收下一次\n"
           u8"  --linger MS           传送结束后线路再保持这么多毫秒（2000）\n"
           u8"  --idle MS             主机这么多毫秒没有发送就放弃（60000）\n"
           u8"  --first-reply HEX     第一个应答包的数据（十六进制，默认 4F4B）\n"
           u8"  --reject K:N[:BYTE]   对第 K 个包回答 BYTE（十六进制，默认 A5），共 N 次\n"
           u8"  --corrupt-reply R:N   应答 R（0 第一个应答，1 准许）的校验和错 N 次\n"
           u8"  --refuse-grant        对头包回答 AA 55，而不是 AA AA\n"
           u8"  --short-grant         对头包只回答一个数据字节 AA\n"
           u8"  --silent-after K      第 K 个包到达后不再应答\n"
           u8"  --close-after K       第 K 个包到达后关闭线路并退出\n"
           u8"  --arena [NAME|FILE]   打开场地（默认空房间）上的仿真窗口，运行收到的每个程序；\n"
           u8"                        窗口关闭前一直等待下载\n"
           u8"  --trace FILE          与 --arena 同用：把每次运行的记录按 JSON Lines 写到 FILE；\n"
           u8"                        状态每变一次一行，约 200 字节，闪烁 LED 的循环每小时可达数 GB\n"
           u8"  --max-records N       与 --trace 同用：最多写 N 条记录，之后不再写\n"
           u8"  --speed N             与 --arena 同用：时钟以实际时间的 1、4 或 16 倍运行\n"
           u8"  --help                显示本说明\n";
}

// Works in place on options, so values set by earlier arguments stay set when a later one fails. A
// repeated scalar option overwrites the earlier value, while --reject and --corrupt-reply append
// another entry. --help returns at once, ignoring everything after it, even arguments that are
// bad.
bool ParseOptions(int argc, char** argv, Options& options, std::string& message, bool& help)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Takes the next argument whatever it looks like, so "--out --loop" stores "--loop" as the
        // path. It fails only when no argument is left, and the message then names the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                message = name + u8" 需要一个值";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        long number = 0;
        if (name == "--help" || name == "-h") {
            help = true;
            return true;
        } else if (name == "--loop") {
            options.loop = true;
        } else if (name == "--arena") {
            options.arena = true;
            // The value is optional. The next argument becomes the arena name only if it does not
            // start with '-', so "--arena --loop" keeps the default "room".
            if (i + 1 < argc && argv[i + 1][0] != '-')
                options.arenaName = argv[++i];
        } else if (name == "--trace") {
            if (!value(options.tracePath))
                return false;
        } else if (name == "--max-records") {
            if (!value(text))
                return false;
            // A limit of 0 would mean no limit, so an explicit value must be at least 1.
            if (!ParseInt(text, 10, number) || number < 1) {
                message = u8"--max-records 的值须是正整数";
                return false;
            }
            options.maxRecords = number;
        } else if (name == "--speed") {
            if (!value(text))
                return false;
            if (!ParseInt(text, 10, number) || (number != 1 && number != 4 && number != 16)) {
                message = u8"--speed 的值须是 1、4 或 16";
                return false;
            }
            options.speed = static_cast<int>(number);
        } else if (name == "--refuse-grant") {
            options.refuseGrant = true;
        } else if (name == "--short-grant") {
            options.shortGrant = true;
        } else if (name == "--out") {
            if (!value(options.outPath))
                return false;
        } else if (name == "--log") {
            if (!value(options.logPath))
                return false;
        } else if (name == "--first-reply") {
            if (!value(text))
                return false;
            if (!ParseHexBytes(text, options.firstReply)) {
                message = u8"--first-reply 的值须是 1 到 256 个字节的十六进制";
                return false;
            }
        } else if (name == "--linger" || name == "--idle" || name == "--silent-after" || name == "--close-after") {
            if (!value(text))
                return false;
            if (!ParseInt(text, 10, number) || number < 0) {
                message = name + u8" 的值须是非负整数";
                return false;
            }
            // The four non-negative options share one check and pick their field through a
            // reference. Negatives are refused, so the -1 "off" default of silentAfter and
            // closeAfter can only come from leaving the option out.
            int& target = name == "--linger"         ? options.lingerMs
                          : name == "--idle"         ? options.idleMs
                          : name == "--silent-after" ? options.silentAfter
                                                     : options.closeAfter;
            target = static_cast<int>(number);
        } else if (name == "--reject") {
            if (!value(text))
                return false;
            const std::vector<std::string> parts = SplitColons(text);
            Rejection rejection;
            long packet = 0;
            long times = 0;
            long byte = 0xA5;
            // Accepts "K:N" or "K:N:BYTE", where BYTE is hex and defaults to 0xA5. "5:2" answers
            // packet 5 with A5 twice; "0:1:FF" answers the command packet with FF once. N = 0 is
            // allowed and gives an entry that never fires.
            if ((parts.size() != 2 && parts.size() != 3) || !ParseInt(parts[0], 10, packet) ||
                !ParseInt(parts[1], 10, times) || (parts.size() == 3 && !ParseInt(parts[2], 16, byte)) || packet < 0 ||
                times < 0 || byte < 0 || byte > 0xFF) {
                message = u8"--reject 的值须是 K:N 或 K:N:BYTE";
                return false;
            }
            rejection.packet = static_cast<int>(packet);
            rejection.times = static_cast<int>(times);
            rejection.byte = static_cast<uint8_t>(byte);
            options.rejections.push_back(rejection);
        } else if (name == "--corrupt-reply") {
            if (!value(text))
                return false;
            const std::vector<std::string> parts = SplitColons(text);
            long reply = 0;
            long times = 0;
            if (parts.size() != 2 || !ParseInt(parts[0], 10, reply) || !ParseInt(parts[1], 10, times) || reply < 0 ||
                reply > 1 || times < 0) {
                message = u8"--corrupt-reply 的值须是 R:N，R 为 0 或 1";
                return false;
            }
            options.corruptions.push_back({static_cast<int>(reply), static_cast<int>(times)});
        } else {
            message = u8"未知的选项 " + name;
            return false;
        }
    }
    // These checks come after the loop, so option order does not matter: "--trace t --arena"
    // passes. --speed is detected only by a value other than 1, so "--speed 1" without --arena is
    // accepted.
    if ((!options.tracePath.empty() || options.speed != 1) && !options.arena) {
        message = u8"--trace 和 --speed 只能与 --arena 同用";
        return false;
    }
    if (options.refuseGrant && options.shortGrant) {
        message = u8"--refuse-grant 和 --short-grant 不能同用";
        return false;
    }
    // Accepted values are at least 1, so maxRecords > 0 means --max-records was given.
    if (options.maxRecords > 0 && options.tracePath.empty()) {
        message = u8"--max-records 只能与 --trace 同用";
        return false;
    }
    return true;
}

} // namespace talvex::robot
