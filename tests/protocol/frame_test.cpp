// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/frame.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;

// Builds the header the tests expect: the byte 0x02 that BuildFrame writes here for cmdConfigure,
// then the instance, the eight-byte tag and the payload length.
std::string Header(std::uint32_t instance, std::uint8_t length)
{
    std::string header = "\x02"s;
    for (int shift = 0; shift < 32; shift += 8) {
        // This writes the instance least significant byte first, so 0x01020304 becomes 04 03 02
        // 01.
        header.push_back(static_cast<char>((instance >> shift) & 0xFFu));
    }
    // The s suffix keeps the tag's zero byte; a plain char literal appended here would end at it
    // and lose a byte.
    return header + "QUENDAR\0"s + static_cast<char>(length);
}

// A discovery frame with no payload is the fourteen-byte header alone, with length byte 0.
// 0x7FFFFFFE shows the little-endian order as FE FF FF 7F.
TEST(BuildFrame, DiscoveryIsFourteenBytesLittleEndian)
{
    EXPECT_EQ(BuildFrame(cmdDiscover, 5, ""), "\x01\x05\x00\x00\x00QUENDAR\x00\x00"s);
    EXPECT_EQ(BuildFrame(cmdDiscover, 0x7FFFFFFE, ""), "\x01\xFE\xFF\xFF\x7FQUENDAR\x00\x00"s);
}

// Sizes 1, 65 and 255 show that the length byte equals the payload size up to its one-byte
// maximum. The payload follows byte 14 unchanged.
TEST(BuildFrame, PayloadFollowsHeaderWithItsLength)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{65}, std::size_t{255}}) {
        SCOPED_TRACE(size);
        const std::string payload(size, 'p');
        const std::string frame = BuildFrame(cmdConfigure, 0x01020304, payload);
        // ASSERT stops this size at once if the length is wrong, since the substr checks below
        // would then compare misplaced bytes.
        ASSERT_EQ(frame.size(), 14 + size);
        EXPECT_EQ(frame.substr(0, 14), Header(0x01020304, static_cast<std::uint8_t>(size)));
        EXPECT_EQ(frame.substr(14), payload);
    }
}

TEST(BuildFrame, KeepsZeroBytesInPayload)
{
    const std::string payload = "a\0b"s;
    EXPECT_EQ(BuildFrame(cmdConfigure, 1, payload).substr(14), payload);
}

// From 256 bytes on, the size no longer fits the length byte (256 would read as 0), so BuildFrame
// throws FrameError. The message names the size.
TEST(BuildFrame, RefusesPayloadOverOneByteLength)
{
    for (const std::size_t size : {std::size_t{256}, std::size_t{300}, std::size_t{600}}) {
        SCOPED_TRACE(size);
        try {
            BuildFrame(cmdConfigure, 1, std::string(size, 'x'));
            FAIL() << "no error";
        } catch (const FrameError& error) {
            EXPECT_EQ(std::string{error.what()}, "the request is too long to send: " +
                                                     std::to_string(size) + " bytes, at most 255");
        }
    }
}

// These cases show how the reply is read. ReadReply compares all four instance bytes and returns
// nullopt on a mismatch. Otherwise it returns the bytes from offset 14 up to the first of Length,
// the datagram's end or a zero byte. Missing bytes count as zero, so an empty datagram carries
// instance 0 and is accepted only when 0 is expected. The command byte and tag are not checked.
TEST(ReadReply, GatesOnInstanceAndStopsAtLengthOrZero)
{
    const std::string header10 = Header(7, 10);
    struct Case
    {
        const char* name;
        std::string datagram;
        std::uint32_t instance;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"whole payload", Header(7, 5) + "hello", 7, "hello"},
        {"bytes after Length are not read", Header(7, 3) + "hello", 7, "hel"},
        {"zero byte inside Length", header10 + "abc\0efghij"s, 7, "abc"},
        {"Length past the datagram's end", Header(7, 20) + "12345678", 7, "12345678"},
        {"Length zero", Header(7, 0) + "ignored", 7, ""},
        {"header only", Header(7, 9), 7, ""},
        {"another instance", Header(8, 5) + "hello", 7, std::nullopt},
        {"instance differs in its high byte", Header(7 | 0x01000000, 5) + "hello", 7, std::nullopt},
        {"command and tag are not examined", "\x09\x07\x00\x00\x00XXXXXXXX\x02ok"s, 7, "ok"},
        {"empty datagram, instance 0", "", 0, ""},
        {"empty datagram, another instance", "", 7, std::nullopt},
        {"one byte, instance 0", "\x01"s, 0, ""},
        {"one byte, another instance", "\x01"s, 7, std::nullopt},
        {"four bytes completed with zero", "\x01\x07\x00\x00"s, 7, ""},
        {"four bytes, another instance", "\x01\x07\x00\x00"s, 0x07000000, std::nullopt},
        {"longer than the record", Header(7, 4) + "abcd" + std::string(70000, 'z'), 7, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is copied into a std::string before comparing, so the expected text is
        // matched as bytes.
        const auto text = ReadReply(c.datagram, c.instance);
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text) {
            EXPECT_EQ(std::string{*text}, *c.text);
        }
    }
}

// A frame built by BuildFrame must read back to its payload when the same instance is given.
TEST(ReadReply, ReadsWhatBuildFrameWrites)
{
    const std::string payload = "X1,2.05,192.168.1.30,255.255.255.0,192.168.1.1,00-11-22-33-44-66";
    EXPECT_EQ(ReadReply(BuildFrame(cmdDiscover, 2147483646, payload), 2147483646), payload);
}

} // namespace
