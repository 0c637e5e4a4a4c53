#pragma once

#include "lang/program.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace talvex::sim {

// The program text the robot receives, cut from the lines the user sees, and
// the way back from its line numbers to theirs. The robot gets neither
// comments nor blank lines, so its line 3 may be the user's line 5; the
// simulator runs the robot's text and speaks of the user's lines, so that
// its current line, its breakpoints and its messages are the code view's.
struct RobotText {
    std::string text;             // the kept lines (GBK), each ending in CR LF
    std::vector<int> sourceLines; // line k of text (from 1) is the user's line sourceLines[k - 1]
};

// The code view's text as the view gives it (lines split at "\n"), cut as
// the download cuts it (ViewTextToFileBytes, then line by line). A lone CR or
// LF byte inside a view line (a raw-byte character, from a generated value)
// breaks the download's text there; both pieces keep that view line's number.
RobotText CleanViewText(const QString& viewText);
// The same for lines (GBK) that are the user's lines one to one, as the
// generator's lines are the code view's: a lone CR or LF byte inside one
// breaks the download's text there, and both pieces keep that line's number.
RobotText CleanUserLines(const std::vector<std::string>& lines);
// A program text's bytes (a file, a download, a generated text): its lines
// are counted as the checker counts them.
RobotText CleanProgramText(std::string_view bytes);

// The code view's line of each line the checker counts in the view's text
// (lang::ParseProgram(ToGbk(viewText)) numbers them): the same numbers unless
// a raw CR or LF byte stands inside a view line.
std::vector<int> ViewLinesOfCheckedLines(const QString& viewText);

// Gives every line number in the program (statements, heads, braces,
// expressions, findings) as lineOf[number - 1]; numbers beyond the table
// stay as they are.
void RenumberLines(lang::Program& program, const std::vector<int>& lineOf);

} // namespace talvex::sim
