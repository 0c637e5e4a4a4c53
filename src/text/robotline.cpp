/*
 * Cuts a program line to what the robot receives, by the rule in its header.
 */
#include "text/robotline.h"

namespace talvex {

std::string_view RobotLine(std::string_view line)
{
    std::string_view code = line.substr(0, line.find("/*"));
    size_t end = code.size();
    while (end > 0 && static_cast<unsigned char>(code[end - 1]) <= 32)
        --end;
    return code.substr(0, end);
}

} // namespace talvex
