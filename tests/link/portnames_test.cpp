/*
 * Tests the serial port helpers: chip names from USB ids, port ordering, port labels, and the
 * TALVEX_PORTS environment list that takes the place of the system's ports. Outside Windows, it
 * also checks that SerialLine's open-failure message mentions dialout, using a pseudo-terminal
 * whose slave is restricted to its owner.
 */
#include "link/portnames.h"
#include "link/serialline.h"

#include <QString>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace talvex {
namespace {

TEST(PortNamesTest, UsbIdsNameTheAdapterChip)
{
    struct Case {
        quint16 vendor;
        quint16 product;
        const char* name;
    };
    const Case cases[] = {
        {0x1A86, 0x7523, "CH340/CH341"},
        {0x1A86, 0x5523, "CH340/CH341"},
        {0x1A86, 0x55D4, "CH9102"},
        {0x10C4, 0xEA60, "CP210x"},
        {0x0403, 0x6001, "FTDI"},
        {0x0403, 0x6015, "FTDI"},
        {0x067B, 0x2303, "PL2303"},
        {0x1234, 0x5678, ""},
        {0, 0, ""},
    };
    // Ids missing from the table, including 0:0, give an empty name.
    for (const Case& c : cases)
        EXPECT_EQ(UsbAdapterName(c.vendor, c.product).toStdString(), c.name)
            << std::hex << c.vendor << ":" << c.product;
}

TEST(PortNamesTest, UsbAdaptersComeFirstThenNaturalOrder)
{
    QList<PortInfo> ports = {
        {QStringLiteral("/dev/ttyS10"), 0, 0, {}},
        {QStringLiteral("/dev/ttyS2"), 0, 0, {}},
        {QStringLiteral("/dev/ttyACM0"), 0, 0, {}},
        {QStringLiteral("/dev/ttyAMA0"), 0x0403, 0x6001, {}},
        {QStringLiteral("/dev/ttyUSB1"), 0x1A86, 0x7523, {}},
        {QStringLiteral("/dev/ttyUSB0"), 0x067B, 0x2303, {}},
    };
    // ttyS2 comes before ttyS10, so numbers in device names are compared by value rather than
    // character by character.
    SortPorts(ports);
    QStringList order;
    for (const PortInfo& port : ports)
        order << port.device;
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(),
              "/dev/ttyACM0 /dev/ttyAMA0 /dev/ttyUSB0 /dev/ttyUSB1 /dev/ttyS2 /dev/ttyS10");

    QList<PortInfo> com = {{QStringLiteral("COM10"), 0, 0, {}},
                           {QStringLiteral("COM3"), 0x10C4, 0xEA60, {}},
                           {QStringLiteral("COM1"), 0, 0, {}}};
    // COM3 has a known adapter and comes first; the other two follow in numeric order, 1 before
    // 10.
    SortPorts(com);
    EXPECT_EQ(com.at(0).device, QStringLiteral("COM3"));
    EXPECT_EQ(com.at(1).device, QStringLiteral("COM1"));
    EXPECT_EQ(com.at(2).device, QStringLiteral("COM10"));
}

TEST(PortNamesTest, LabelNamesDeviceAndAdapter)
{
    EXPECT_EQ(PortLabel({QStringLiteral("/dev/ttyUSB0"), 0x1A86, 0x7523, {}}).toStdString(),
              "/dev/ttyUSB0  CH340/CH341");
    // An adapter with no known chip is labelled with its ids as four-digit hex; a port without ids
    // shows only the device.
    EXPECT_EQ(PortLabel({QStringLiteral("COM4"), 0x2E8A, 0x000A, {}}).toStdString(), "COM4  USB 2E8A:000A");
    EXPECT_EQ(PortLabel({QStringLiteral("/dev/ttyS0"), 0, 0, {}}).toStdString(), "/dev/ttyS0");
}

TEST(PortNamesTest, TheEnvironmentListReplacesTheSystemsPorts)
{
    // Entries are split at commas with the surrounding spaces removed. PortDeviceName(2) gives the
    // second entry, and 3 is past the end, so it gives an empty string.
    qputenv("TALVEX_PORTS", "/dev/a, /dev/b");
    EXPECT_EQ(AvailablePortDevices(), (QStringList{QStringLiteral("/dev/a"), QStringLiteral("/dev/b")}));
    EXPECT_EQ(PortDeviceName(2), QStringLiteral("/dev/b"));
    EXPECT_TRUE(PortDeviceName(3).isEmpty());
    // The variable is removed so that later tests see the system's ports.
    qunsetenv("TALVEX_PORTS");
}

#ifndef _WIN32
// A pupil's account outside the dialout group: the message says how to get in.
TEST(SerialLineTest, RefusedPermissionSaysHowToJoinDialout)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString device = QString::fromLocal8Bit(ptsname(master));
    // Mode 0600 on the slave device leaves only its owner able to open it.
    ASSERT_EQ(chmod(ptsname(master), 0600), 0);

    // The lambda returns 0 if opening fails with a message mentioning dialout, 1 if it fails with
    // any other message, and 2 if opening succeeds.
    auto openAndCheck = [&device]() {
        SerialLine line;
        QString error;
        if (line.Open(device, error))
            return 2;
        return error.contains(QStringLiteral("dialout")) ? 0 : 1;
    };
    // Root can open the device regardless of its mode, so a forked child first switches to gid and
    // uid 65534.
    if (geteuid() == 0) {
        // Root opens anything; the pupil is an ordinary user.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed before the user, because once the uid is dropped the gid can no
            // longer be changed; exit code 3 marks a failed switch.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            // _exit ends the child without running the parent's exit handlers.
            _exit(openAndCheck());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(openAndCheck(), 0);
    }
    close(master);
}
#endif

} // namespace
} // namespace talvex
