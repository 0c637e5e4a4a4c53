/*
 * Checks TraceJson, which turns one TraceRecord into a single line of JSON. Each test parses that
 * line with Qt's JSON parser and reads the fields back. State fields are always present and
 * rounded, and each event adds its own fields, with GBK text coming out as UTF-8.
 */
#include "sim/tracejson.h"
#include "text/gbk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

// A parse failure is reported with the offending line, and the empty object that comes back lets
// the test go on.
QJsonObject Parse(const std::string& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    return document.object();
}

TEST(TraceJsonTest, TheStateFieldsAreAlwaysThere)
{
    TraceRecord record;
    // 12345678 µs gives t_ms 12345; the milliseconds are cut off, not rounded to 12346.
    record.timeUs = 12345678;
    // 1234.56 becomes 1234.6, -0.04 becomes 0.0, and 359.96 rounds to 360.0, which wraps to 0.0.
    record.pose = {1234.56, -0.04, 359.96};
    record.leds = 5;
    record.line = 7;
    record.motorLeft = -255;
    record.switches = 0x11;
    record.port[3] = 255;
    const std::string line = TraceJson(record);
    // No newline, so each record takes exactly one line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const QJsonObject o = Parse(line);
    EXPECT_EQ(o["t_ms"].toInt(), 12345);
    EXPECT_EQ(o["x_mm"].toDouble(), 1234.6);
    EXPECT_EQ(line.find("-0.0"), std::string::npos) << line; // -0.04 rounds to 0.0, without a sign
    EXPECT_EQ(o["heading_deg"].toDouble(), 0.0);             // not 360.0
    EXPECT_EQ(o["leds"].toInt(), 5);
    EXPECT_EQ(o["line"].toInt(), 7);
    EXPECT_EQ(o["motors"].toArray().at(0).toInt(), -255);
    EXPECT_EQ(o["switches"].toInt(), 0x11);
    EXPECT_EQ(o["port"].toArray().at(3).toInt(), 255);
    // The pin and servo arrays keep their lengths of 4 and 5 even when nothing was set.
    EXPECT_EQ(o["pin"].toArray().size(), 4);
    EXPECT_EQ(o["servos"].toArray().size(), 5);
    EXPECT_FALSE(o.contains("event"));
}

TEST(TraceJsonTest, EventsCarryTheirDetailsInUtf8)
{
    TraceRecord voice;
    voice.event = TraceRecord::Event::kVoice;
    voice.voiceIndex = 3;
    // Quotes and a backslash in GBK text must be escaped and come back unchanged as UTF-8.
    voice.voiceText = Gbk("你好\"机器人\"\\");
    QJsonObject o = Parse(TraceJson(voice));
    EXPECT_EQ(o["event"].toString(), "voice");
    EXPECT_EQ(o["index"].toInt(), 3);
    EXPECT_EQ(o["text"].toString(), QStringLiteral("你好\"机器人\"\\"));

    TraceRecord note;
    note.event = TraceRecord::Event::kPlay;
    note.note = "F1";
    // 1046.502 rounds to one decimal, 1046.5.
    note.pitchHz = 1046.502;
    note.durationMs = 125;
    o = Parse(TraceJson(note));
    EXPECT_EQ(o["note"].toString(), "F1");
    EXPECT_EQ(o["pitch_hz"].toDouble(), 1046.5);
    EXPECT_EQ(o["duration_ms"].toInt(), 125);

    TraceRecord error;
    error.event = TraceRecord::Event::kError;
    // The embedded newline must be escaped so the record still fits on one line.
    error.message = Gbk("第3行: 错\n误");
    o = Parse(TraceJson(error));
    EXPECT_EQ(o["message"].toString(), QStringLiteral("第3行: 错\n误"));

    TraceRecord end;
    end.event = TraceRecord::Event::kEnd;
    end.reason = sim::EndReason::kTime;
    EXPECT_EQ(Parse(TraceJson(end))["reason"].toString(), "time");
}

} // namespace
} // namespace talvex::sim
