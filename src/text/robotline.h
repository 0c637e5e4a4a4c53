#pragma once

#include <string_view>

namespace talvex {

// The download's cut of one program line: everything from its first "/*" on
// goes, then the trailing bytes up to code 32. An empty result is a line the
// robot never receives. The download, the simulator and the mapping between
// their line numbers all cut with this one rule.
std::string_view RobotLine(std::string_view line);

} // namespace talvex
