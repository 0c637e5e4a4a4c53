/*
 * Plays the receiving robot in a download over a PtyLine. ServeTransfer walks a fixed order:
 * command packet, first reply, header, grant, then the data packets. ReceivePacket reads and
 * acknowledges each incoming packet, and SendReply sends the robot's own packets until the host
 * accepts one. The fault options in m_options are checked at each step, and their counts go down
 * as they fire, so a count spent in one ServeTransfer stays spent in the next call on the same
 * object.
 */
#include "robotside.h"

#include "link/packet.h"

#include <fstream>

namespace talvex::robot {

RobotSide::RobotSide(PtyLine& line, const Options& options) : m_line(line), m_options(options) {}

// Loops until one copy of the packet is accepted. A checksum mismatch or a configured rejection
// writes a single byte and waits for the host to resend, and index stays the same. So "--reject
// 2:3" answers the first three copies of data packet 0 with A5 and accepts the fourth.
RobotSide::Packet RobotSide::ReceivePacket(int index, std::vector<uint8_t>& data)
{
    for (;;) {
        uint8_t lengthByte = 0;
        if (m_line.ReadByte(lengthByte) != PtyLine::Read::kByte)
            return Packet::kClosed;
        // The length byte is followed by n data bytes, then three check bytes. The remaining count
        // is passed as expected, so PtyLine can let them gather instead of waking for each byte.
        const int n = PacketDataSize(lengthByte);
        data.assign(static_cast<size_t>(n), 0);
        uint8_t check[3] = {};
        for (int i = 0; i < n + 3; ++i) {
            uint8_t& target = i < n ? data[static_cast<size_t>(i)] : check[i - n];
            if (m_line.ReadByte(target, -1, static_cast<size_t>(n + 3 - i)) != PtyLine::Read::kByte)
                return Packet::kClosed;
        }
        const Checksum sum = PacketChecksum(data.data(), lengthByte);
        // The 16-bit sum arrives low byte first, then comes the xor byte.
        if (sum.sum != check[0] + 256 * check[1] || sum.xorValue != check[2]) {
            if (!m_line.Write(std::string(1, static_cast<char>(kRejectByte))))
                return Packet::kClosed;
            continue;
        }
        // The close and silence faults act only on a copy whose checksum passed. The line is
        // closed without acknowledging that packet.
        if (index == m_options.closeAfter) {
            m_line.Close();
            return Packet::kClosed;
        }
        if (index == m_options.silentAfter)
            return Packet::kSilent;
        bool rejected = false;
        // Only the first rejection with times left fires for each copy. Two entries for the same
        // packet are therefore spent one after the other.
        for (Rejection& rejection : m_options.rejections) {
            if (rejection.packet == index && rejection.times > 0) {
                --rejection.times;
                if (!m_line.Write(std::string(1, static_cast<char>(rejection.byte))))
                    return Packet::kClosed;
                rejected = true;
                break;
            }
        }
        if (rejected)
            continue;
        if (!m_line.Write(std::string(1, static_cast<char>(kAcceptByte))))
            return Packet::kClosed;
        return Packet::kGood;
    }
}

// The packet is rebuilt on every attempt, so a corruption flips the low bit of one byte in one
// attempt only. That byte comes right after the length byte and the data, where ReceivePacket
// expects the checksum. Any answer other than kAcceptByte uses up an attempt.
bool RobotSide::SendReply(int reply, const std::vector<uint8_t>& data)
{
    for (int attempt = 0; attempt < kAttemptsPerExchange; ++attempt) {
        std::string packet = EncodePacket(data.data(), static_cast<uint8_t>(data.size() & 0xFF));
        for (CorruptReply& corruption : m_options.corruptions) {
            if (corruption.reply == reply && corruption.times > 0) {
                --corruption.times;
                packet[1 + data.size()] = static_cast<char>(packet[1 + data.size()] ^ 0x01);
                break;
            }
        }
        if (!m_line.Write(packet))
            return false;
        uint8_t answer = 0;
        if (m_line.ReadByte(answer) != PtyLine::Read::kByte)
            return false;
        if (answer == kAcceptByte)
            return true;
    }
    return false;
}

// Returns only once ReadByte yields something other than a byte, whether a timeout or a closed
// line.
RobotSide::Outcome RobotSide::GoSilent()
{
    // Keep taking (and logging) whatever comes, answering nothing.
    uint8_t ignored = 0;
    while (m_line.ReadByte(ignored) == PtyLine::Read::kByte) {
    }
    return Outcome::kClosed;
}

RobotSide::Outcome RobotSide::ServeTransfer(std::string& program)
{
    program.clear();
    std::vector<uint8_t> packet;
    int index = 0;
    auto receive = [&]() {
        const Packet got = ReceivePacket(index++, packet);
        return got;
    };

    Packet got = receive(); // command
    if (got != Packet::kGood)
        return got == Packet::kSilent ? GoSilent() : Outcome::kClosed;
    if (!SendReply(0, m_options.firstReply))
        return Outcome::kFailed;

    got = receive(); // header
    if (got != Packet::kGood)
        return got == Packet::kSilent ? GoSilent() : Outcome::kClosed;
    // The size arrives low byte first: header bytes 0x34 0x12 give 0x1234 = 4660. A header shorter
    // than two bytes gives size 0.
    const int size = packet.size() >= 2 ? packet[0] + 256 * packet[1] : 0;

    std::vector<uint8_t> grant{kGrantByte, kGrantByte};
    if (m_options.refuseGrant)
        grant = {kGrantByte, 0x55};
    else if (m_options.shortGrant)
        grant = {kGrantByte};
    if (!SendReply(1, grant))
        return Outcome::kFailed;
    // The faulty grant is still sent and must be accepted first; only then does the transfer end
    // as refused.
    if (m_options.refuseGrant || m_options.shortGrant)
        return Outcome::kRefused;

    for (int k = 0; k < DataPacketCount(size); ++k) {
        got = receive();
        if (got != Packet::kGood)
            return got == Packet::kSilent ? GoSilent() : Outcome::kClosed;
        // Each data packet is appended whole, so program's length is the sum of the packet sizes,
        // not necessarily the size from the header.
        program.append(reinterpret_cast<const char*>(packet.data()), packet.size());
    }
    return Outcome::kReceived;
}

bool WriteProgram(const std::string& path, const std::string& program)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(program.data(), static_cast<std::streamsize>(program.size()));
    out.close();
    // The stream state after close reflects a failure to open, to write or to flush.
    return static_cast<bool>(out);
}

} // namespace talvex::robot
