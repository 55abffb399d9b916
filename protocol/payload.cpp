// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/payload.h"

#include "protocol/codepage.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text)
{
    // The text is converted from the code page to UTF-8 first. The Writer escapes quotes, reverse
    // solidi and control characters.
    const std::string utf8 = Utf8FromCodePage(text);
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

} // namespace

std::string JsonConfigurePayload(bool dhcp, std::string_view ip, std::string_view netmask,
                                 std::string_view gateway, std::string_view mac)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("IWan");
    writer.StartObject();
    writer.Key("Dhcp");
    // Dhcp is written as the number 1 or 0, not as a JSON boolean.
    writer.Int(dhcp ? 1 : 0);
    writer.Key("IPAddr");
    WriteString(writer, ip);
    writer.Key("NetMask");
    WriteString(writer, netmask);
    writer.Key("Gateway");
    WriteString(writer, gateway);
    writer.Key("MAC");
    WriteString(writer, mac);
    writer.EndObject();
    writer.EndObject();
    // Exactly GetSize bytes are copied, with no trailing zero byte.
    return {buffer.GetString(), buffer.GetSize()};
}

std::string TextConfigurePayload(std::string_view mac, std::string_view ip,
                                 std::string_view netmask, std::string_view gateway)
{
    std::string payload{mac};
    // Nothing is escaped, so a comma inside any text adds a field.
    for (const std::string_view text : {ip, netmask, gateway}) {
        payload += ',';
        payload += text;
    }
    return payload;
}
