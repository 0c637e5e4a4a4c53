#pragma once

// A program text as pupils write it, shared by the checker and import benchmarks.

#include <iterator>
#include <string>

namespace talvex::bench {

// A pupil's program: nested loops and conditions around device statements,
// sensor reads and arithmetic, one statement or brace per line.
inline std::string SampleProgram(int lines)
{
    static const char* const kChunk[] = {
        "loop(3)",
        "{",
        "fd(20);",
        "a=adc3();",
        "if(a>500 && b<2)",
        "{",
        "motor(-255,255);",
        "wait(100);",
        "}",
        "else if(pc0()==1)",
        "{",
        "b=(b+1)*2%7;",
        "servoe(0,9,18,9,9,3);",
        "}",
        "else",
        "{",
        "play(\"8481F8\");",
        "}",
        "/* a comment",
        "portb(255);",
        "}",
    };
    std::string text = "qzrobot\r\nstart\r\n";
    int n = 2;
    while (n + 22 < lines) {
        for (const char* line : kChunk) {
            text += line;
            text += "\r\n";
        }
        n += static_cast<int>(std::size(kChunk));
    }
    while (++n < lines)
        text += "a=a+1;\r\n";
    return text + "end\r\n";
}

} // namespace talvex::bench
