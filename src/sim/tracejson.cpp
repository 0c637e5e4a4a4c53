/*
 * Turns one trace record into a single JSON object by string concatenation. The fixed pose, output
 * and register fields come first, then the extras that were asked for, then the fields of the
 * event. Text fields are converted from GBK to UTF-8 and escaped. Real numbers are printed with a
 * fixed number of decimals, and a negative zero loses its sign.
 */
#include "sim/tracejson.h"

#include "text/gbk.h"

#include <cmath>
#include <cstdio>

namespace talvex::sim {

namespace {

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    // The precision comes from the argument, so Fixed(-0.04, 1) prints "-0.0", which the next step
    // turns into "0.0".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // -0.0 and 0.0 are the same place.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
        text.erase(0, 1);
    return text;
}

std::string JsonString(const std::string& gbk)
{
    // Escaping works on UTF-8 bytes; bytes of 0x80 and above fall through to the last branch and
    // are copied unchanged, so multi-byte characters stay whole.
    const QByteArray utf8 = FromGbk(gbk).toUtf8();
    std::string out = "\"";
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The array's length is taken from its type, so every element of each register or servo array is
// written.
template <size_t N> std::string IntArray(const int (&values)[N])
{
    std::string out = "[";
    for (size_t i = 0; i < N; ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

const char* EventName(TraceRecord::Event event)
{
    switch (event) {
    case TraceRecord::Event::kPlay:
        return "play";
    case TraceRecord::Event::kVoice:
        return "voice";
    case TraceRecord::Event::kBump:
        return "bump";
    case TraceRecord::Event::kClap:
        return "clap";
    case TraceRecord::Event::kEnd:
        return "end";
    case TraceRecord::Event::kError:
        return "error";
    case TraceRecord::Event::kNone:
        break;
    }
    // kNone, or any value outside the cases, gives an empty name; TraceJson asks only for events
    // other than kNone.
    return "";
}

} // namespace

std::string TraceJson(const TraceRecord& r, const TraceJsonExtras& extras)
{
    // A heading that rounds to 360.0 is shown as 0.0, the same direction.
    const double heading = r.pose.headingDeg >= 359.95 ? 0.0 : r.pose.headingDeg;
    // Microseconds become milliseconds by integer division, so 1999 us is written as 1.
    std::string out = "{\"t_ms\":" + std::to_string(r.timeUs / 1000) + ",\"x_mm\":" + Fixed(r.pose.x, 1) +
                      ",\"y_mm\":" + Fixed(r.pose.y, 1) + ",\"heading_deg\":" + Fixed(heading, 1) +
                      ",\"leds\":" + std::to_string(r.leds) + ",\"line\":" + std::to_string(r.line) + ",\"motors\":[" +
                      std::to_string(r.motorLeft) + "," + std::to_string(r.motorRight) +
                      "],\"switches\":" + std::to_string(r.switches) + ",\"ddr\":" + IntArray(r.ddr) +
                      ",\"port\":" + IntArray(r.port) + ",\"pin\":" + IntArray(r.pin) +
                      ",\"servos\":" + IntArray(r.servos) + ",\"servo_speed\":" + std::to_string(r.servoSpeed);
    // The default of -1 leaves the field out.
    if (extras.block >= 0)
        out += ",\"block\":" + std::to_string(extras.block);
    if (extras.variables) {
        out += ",\"vars\":{";
        bool first = true;
        for (int i = 0; i < kVariableCount; ++i) {
            // Bit i of the mask marks variable i, written under the letter 'a' + i; a mask of
            // 0b101 writes "a" and "c".
            if (!(r.changedVariables & (1u << i)))
                continue;
            out += std::string(first ? "" : ",") + "\"" + static_cast<char>('a' + i) +
                   "\":" + std::to_string(r.variables[i]);
            first = false;
        }
        out += "}";
    }
    if (r.event != TraceRecord::Event::kNone)
        out += std::string(",\"event\":\"") + EventName(r.event) + "\"";
    // Bump and clap events carry no details beyond their name.
    switch (r.event) {
    case TraceRecord::Event::kPlay:
        out += ",\"note\":" + JsonString(r.note) + ",\"pitch_hz\":" + Fixed(r.pitchHz, 2) +
               ",\"duration_ms\":" + std::to_string(r.durationMs);
        break;
    case TraceRecord::Event::kVoice:
        out += ",\"index\":" + std::to_string(r.voiceIndex);
        // Empty voice text leaves out the "text" field.
        if (!r.voiceText.empty())
            out += ",\"text\":" + JsonString(r.voiceText);
        break;
    case TraceRecord::Event::kEnd:
        out += ",\"reason\":" + JsonString(EndReasonName(r.reason));
        break;
    case TraceRecord::Event::kError:
        out += ",\"message\":" + JsonString(r.message);
        break;
    default:
        break;
    }
    return out + "}";
}

} // namespace talvex::sim
