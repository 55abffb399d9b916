// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/devicerecord.h"
#include "search/records/inventory.h"
#include "search/rows/replyrouter.h"

#include <gtest/gtest.h>

namespace {

// The full device header: a CSV with this first line holds every field, in this order, and is also
// accepted as an empty inventory.
const char* const kHeader = "family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,"
                            "http_port,https_open,https_port,adapter,source,flags\n";

// The changes as "kind mac field:old>new ..." lines, for reading a failure at a glance.
std::vector<std::string> Summary(const std::vector<InventoryChange>& changes)
{
    // Collects one summary line per change, keeping the order in which Compare returned them.
    std::vector<std::string> lines;
    for (const InventoryChange& change : changes) {
        // A missing device has no now record, so the old one is used; otherwise the MAC is spelt
        // as in the new file, which is why the first test expects 02:00:00:00:00:AA rather than
        // the old 02-00-00-00-00-aa.
        const InventoryDevice& device = change.now != nullptr ? *change.now : *change.was;
        std::string line = std::string{ChangeName(change.kind)} + " " + device.mac;
        for (const FieldChange& field : change.fields) {
            // A field emptied in the new file prints with nothing after '>', as in dhcp:true>.
            line += std::string{" "} + field.field + ":" + field.was + ">" + field.now;
        }
        lines.push_back(line);
    }
    return lines;
}

// Devices are matched by MAC across both files; only device fields count, while adapter, source
// and flags differ freely without making a change.
TEST(Inventory, ComparedByMacTheyGiveNewMissingChangedAndSame)
{
    // Four devices; the text device has empty dhcp and HTTP cells, and its MAC is written with
    // dashes and lower case.
    const Inventory was = ReadInventory(
        std::string{kHeader} +
            "json,QM7093E,1.0,true,10.0.0.1,255.255.255.0,10.0.0.254,02-00-00-00-00-01,true,80,"
            "false,443,eth0,10.0.0.1,\n"
            "json,QM7093E,1.0,true,10.0.0.2,255.255.255.0,10.0.0.254,02-00-00-00-00-02,true,80,"
            "false,443,eth0,10.0.0.2,\n"
            "text,QM7093,2.1,,10.0.0.3,255.255.255.0,10.0.0.254,02-00-00-00-00-aa,,,,,eth0,"
            "10.0.0.3,\n"
            "json,QM7093E,1.0,true,10.0.0.4,255.255.255.0,10.0.0.254,02-00-00-00-00-04,true,80,"
            "false,443,eth0,10.0.0.4,\n",
        "old.csv");
    // Heard elsewhere and judged otherwise (adapter, source, flags): no change of the device.
    const Inventory now = ReadInventory(
        std::string{kHeader} +
            "json,QM7093E,1.1,true,10.0.0.9,255.255.255.0,10.0.0.254,02-00-00-00-00-02,true,80,"
            "false,443,wlan0,10.0.0.9,other_subnet\n"
            "text,QM7093,2.1,,10.0.0.3,255.255.255.0,10.0.0.254,02:00:00:00:00:AA,,,,,wlan0,"
            "10.0.0.3,duplicate_ip\n"
            "json,QM7093E,1.0,true,10.0.0.5,255.255.255.0,10.0.0.254,02-00-00-00-00-05,true,80,"
            "false,443,eth0,10.0.0.5,\n"
            "text,QM7093,1.0,,10.0.0.4,255.255.255.0,10.0.0.254,02-00-00-00-00-04,,,,,eth0,"
            "10.0.0.4,\n",
        "new.csv");
    // The order follows the new file's records (02, AA, 05, 04) and then lists what the new file
    // lacks (01). Device 04 turned from json to text: product and family differ, the dhcp and HTTP
    // cells the text row leaves blank are reported as emptied, and firmware, ip and netmask stay
    // out because they match. Fields are listed in header order.
    EXPECT_EQ(Summary(Compare(was, now)),
              (std::vector<std::string>{
                  "changed 02-00-00-00-00-02 firmware:1.0>1.1 ip:10.0.0.2>10.0.0.9",
                  "same 02:00:00:00:00:AA",
                  "new 02-00-00-00-00-05",
                  "changed 02-00-00-00-00-04 family:json>text product:QM7093E>QM7093 dhcp:true> "
                  "http_open:true> http_port:80> https_open:false> https_port:443>",
                  "missing 02-00-00-00-00-01",
              }));
}

// A field counts only when both headers name it, so a sparse old file does not report every extra
// column of a full one as changed.
TEST(Inventory, OnlyFieldsBothFilesHoldAreCompared)
{
    // Only mac, family and ip, all of which match the second file.
    const Inventory was = ReadInventory("mac,family,ip\n02-00-00-00-00-01,json,10.0.0.1\n", "a");
    // A full row with empty source and flags; product, firmware and the rest are absent from the
    // first file and so ignored.
    const Inventory now =
        ReadInventory(std::string{kHeader} + "json,QM7093E,1.0,true,10.0.0.1,255.255.255.0,10.0.0."
                                             "254,02-00-00-00-00-01,true,80,false,443,eth0,,\n",
                      "b");
    EXPECT_EQ(Summary(Compare(was, now)), std::vector<std::string>{"same 02-00-00-00-00-01"});
}

// What either front end writes, in any format, reads back as the devices it held: texts that
// needed the formula guard, a list of flags, truth values and ports.
TEST(Inventory, EveryFormatWrittenReadsBackAsTheRowsItWasMadeOf)
{
    // The router is fed raw cells, as a search would deliver them, and is then the source for both
    // the expected inventory and every export.
    ReplyRouter router;
    // Eleven cells for a json device, following the json fields of kHeader; the first begins with
    // '=', and the truth values are capitalised, and the last port cell is no number.
    router.TakeCellStrings(DeviceFamily::Json,
                           std::vector<std::string>{"=cmd|' /C calc'!A0", "1.0", "True", "10.0.0.1",
                                                    "255.255.255.0", "10.0.0.254",
                                                    "02-00-00-00-00-01", "True", "80", "False",
                                                    "not a port"});
    // Six cells for a text device; the first already starts with an apostrophe and the second with
    // a minus sign.
    router.TakeCellStrings(DeviceFamily::Text,
                           std::vector<std::string>{"'quoted", "-2", "10.0.0.2", "255.255.255.0",
                                                    "10.0.0.254", "02-00-00-00-00-02"});
    // A non-ASCII letter, a comma and double quotes in one cell test quoting in every format.
    router.TakeCellStrings(DeviceFamily::Text,
                           std::vector<std::string>{"QM7093", "Ä, \"x\"", "10.0.0.2",
                                                    "255.255.255.0", "10.0.0.254",
                                                    "02-00-00-00-00-03"});
    // Built straight from the router, without writing text, so it is the reference each format
    // must reproduce.
    const Inventory rows = InventoryOf(router);
    ASSERT_EQ(rows.devices.size(), 3u);
    for (const Format format : {Format::Csv, Format::Json, Format::Jsonl}) {
        // The format's number names the failing format in the test output.
        SCOPED_TRACE(static_cast<int>(format));
        std::vector<Record> records;
        for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
            for (std::size_t row = 0; row < router.Rows(family).Size(); ++row) {
                // One record per row of each family, json rows first, which makes device 0 the
                // json one.
                records.push_back(DeviceRecord(router, {family, row}, {}));
            }
        }
        std::string text;
        WriteRecords(StringSink(text), format, DeviceFields(), records);
        // Reads the export back as if a user had handed it in.
        const Inventory read = ReadInventory(text, "export");
        ASSERT_EQ(read.devices.size(), 3u);
        // The cell that began with '=' reads back exactly as the router held it.
        EXPECT_EQ(read.devices[0].values, rows.devices[0].values);
        // A text that already started with an apostrophe keeps it after the round trip.
        EXPECT_EQ(read.devices[1].values[0], "'quoted");
        // Comparing the read-back with the reference must give no change for any of the three
        // devices.
        EXPECT_EQ(Summary(Compare(read, rows)),
                  (std::vector<std::string>{"same 02-00-00-00-00-01", "same 02-00-00-00-00-02",
                                            "same 02-00-00-00-00-03"}));
    }
}

// Each input must be refused with both an error kind and a message naming the file plus a line or
// record number.
TEST(Inventory, AFileThatIsNoInventoryIsRefusedWithWhereAndWhy)
{
    using Kind = InventoryError::Kind;
    // A named input with the kind and the exact message it must raise.
    struct Case
    {
        const char* name;
        std::string text;
        Kind kind;
        std::string clause;
    };
    const Case cases[] = {
        {"broken quoting", "mac,family\n\"02-00,json\n", Kind::Unreadable,
         "f.csv, line 2: a quoted field is not closed"},
        {"a results file", "mac,family,result\n02-00-00-00-00-01,json,verified\n",
         Kind::NotInventory, "f.csv, line 1: \"result\" is no field of a device record"},
        {"no family", "mac,ip\n02-00-00-00-00-01,10.0.0.1\n", Kind::NotInventory,
         "f.csv, line 1: no \"family\" field, so this is no inventory"},
        {"no MAC in a record", "mac,family\n02-00-00-00-00-01,json\n,json\n", Kind::BadRecord,
         "f.csv, line 3: no MAC"},
        {"a family that is none", "mac,family\n02-00-00-00-00-01,xml\n", Kind::BadRecord,
         "f.csv, line 2: family \"xml\" is neither json nor text"},
        {"one device twice, spelt two ways",
         "mac,family\n02-00-00-00-00-0a,json\n02:00:00:00:00:0A,text\n", Kind::MacTwice,
         "f.csv, line 3: MAC 02:00:00:00:00:0A is there already (line 2)"},
        {"a short line", "mac,family,ip\n02-00-00-00-00-01,json\n", Kind::BadRecord,
         "f.csv, line 2: 2 fields where the header has 3"},
        {"broken JSON", "[\n{\"mac\": \"02-00-00-00-00-01\",\n\"family\": json}]", Kind::Unreadable,
         "f.csv, line 3: invalid value"},
        {"JSON not of objects", "[\"02-00-00-00-00-01\"]", Kind::NotInventory,
         "f.csv, record 1: not an object, so this is no inventory"},
        {"JSON lines, one broken",
         "{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\"}\n{\"mac\"\n", Kind::Unreadable,
         "f.csv, line 2: missing a colon after a name of object member"},
        {"JSON lines, a device twice",
         "{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\"}\n\n"
         "{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\"}\n",
         Kind::MacTwice, "f.csv, line 3: MAC 02-00-00-00-00-01 is there already (line 1)"},
        {"an empty file, as a failed search leaves", "", Kind::NotInventory,
         "f.csv is empty, so this is no inventory"},
        {"a byte order mark alone", "\xEF\xBB\xBF\r\n", Kind::NotInventory,
         "f.csv is empty, so this is no inventory"},
        {"UTF-16 with its mark", std::string("\xFF\xFEm\0a\0c\0", 8), Kind::Unreadable,
         "f.csv is UTF-16: save it as UTF-8"},
        {"UTF-16 without one", std::string("m\0a\0c\0", 6), Kind::Unreadable,
         "f.csv is UTF-16: save it as UTF-8"},
        {"bytes that are not UTF-8", "mac,family\n02-00-00-00-00-01,json\n\xC3(,json\n",
         Kind::Unreadable, "f.csv, line 3: not UTF-8: save it as UTF-8"},
        {"a key twice, which readers take differently",
         "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":\"1\",\"ip\":\"2\"}]",
         Kind::BadRecord, "f.csv, record 1: \"ip\" is there twice"},
        {"a NUL and a control byte in a value are shown, not cut at",
         std::string("mac,family\n02-00-00-00-00-01,js") + '\0' + "n\x1b\n", Kind::BadRecord,
         "f.csv, line 2: family \"js\\x00n\\x1b\" is neither json nor text"},
        {"a long value is cut with its size",
         "mac,family\n02-00-00-00-00-01," + std::string(4000, 'x') + "\n", Kind::BadRecord,
         "f.csv, line 2: family \"" + std::string(80, 'x') +
             "… (4000 bytes)\" is neither json nor text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadInventory(c.text, "f.csv");
            // Reaching this line means nothing was thrown, so the case fails.
            ADD_FAILURE() << "read";
        } catch (const InventoryError& error) {
            // What() gives the kind and what() the message, so both parts are checked.
            EXPECT_EQ(error.What(), c.kind);
            EXPECT_EQ(error.what(), c.clause);
        }
    }
}

// Extra columns such as site, CRLF line ends and a mixture of CSV and JSON still compare device by
// device.
TEST(Inventory, AMergedInventoryOfManySitesComparesWithoutItsSites)
{
    const Inventory merged = ReadInventory(
        "site,family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,http_port,https_open,"
        "https_port\r\n"
        "plant-a,json,QM7093E,1.0,false,10.0.0.1,255.255.255.0,10.0.0.254,02-00-00-00-00-01,true,"
        "80,false,443\r\n"
        "plant-b,text,QM7093,2.0,,10.0.1.1,255.255.255.0,10.0.1.254,02-00-00-00-00-02,,,,\r\n",
        "merged.csv");
    // The first record names another site and the second none, yet neither is reported: site is no
    // device field.
    const Inventory now =
        ReadInventory("[{\"site\":\"plant-c\",\"family\":\"json\",\"mac\":\"02-00-00-00-00-01\","
                      "\"ip\":\"10.0.0.1\"},{\"family\":\"text\",\"mac\":\"02-00-00-00-00-02\","
                      "\"ip\":\"10.0.1.9\"}]",
                      "now.json");
    // Only ip, a field both files hold, differs for device 02.
    EXPECT_EQ(Summary(Compare(merged, now)),
              (std::vector<std::string>{"same 02-00-00-00-00-01",
                                        "changed 02-00-00-00-00-02 ip:10.0.1.1>10.0.1.9"}));
}

// A file with no devices is an inventory, not an error, whether an empty JSON array, a header only
// or a header after a byte order mark.
TEST(Inventory, EmptyInventoriesAreInventories)
{
    for (const char* text : {"[]", kHeader,
                             "\xEF\xBB\xBF"
                             "mac,family\n"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ReadInventory(text, "f").devices.empty());
    }
}

TEST(Inventory, AChangeIsOneRecordOrOneRecordAFieldAndCarriesItsLabel)
{
    // The old file carries its own label column; device 02's label is what the missing record must
    // show.
    const Inventory was =
        ReadInventory("mac,family,ip,firmware,label\n02-00-00-00-00-01,json,10.0.0.1,1,old name\n"
                      "02-00-00-00-00-02,json,10.0.0.2,1,Pump 2\n",
                      "a");
    // Device 01 keeps its MAC but has a new ip and firmware, and device 02 is gone.
    const Inventory now =
        ReadInventory("mac,family,ip,firmware\n02-00-00-00-00-01,json,10.0.0.9,2\n", "b");
    // The user's file names the first device anew; the second keeps its inventory's name.
    Labels labels;
    // The user's label, set under the colon spelling, still reaches the dashed MAC in the records
    // and replaces "old name"; its quotes, comma and '=' test escaping in both formats.
    labels.Set("02:00:00:00:00:01", "Hall \"3\", =left");
    const std::vector<InventoryChange> changes = Compare(was, now);
    ASSERT_EQ(changes.size(), 2u);
    std::string json;
    // Passing false gives one record per device, holding its changed fields as an object of [old,
    // new] pairs.
    RecordWriter lines(StringSink(json), Format::Jsonl, ChangeRecordFields(false));
    std::string csv;
    // Passing true gives one CSV row per changed field, with field, old and new columns.
    RecordWriter rows(StringSink(csv), Format::Csv, ChangeRecordFields(true));
    for (const InventoryChange& change : changes) {
        for (const Record& record : ChangeRecords(change, false, labels)) {
            lines.Write(record);
        }
        for (const Record& record : ChangeRecords(change, true, labels)) {
            rows.Write(record);
        }
    }
    // Both writers are finished before their text is compared.
    lines.Finish();
    rows.Finish();
    // The changed device shows its new ip; the missing one shows its old ip and an empty changes
    // object.
    EXPECT_EQ(json, "{\"change\":\"changed\",\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\","
                    "\"ip\":\"10.0.0.9\",\"changes\":{\"firmware\":[\"1\",\"2\"],"
                    "\"ip\":[\"10.0.0.1\",\"10.0.0.9\"]},\"label\":\"Hall \\\"3\\\", =left\"}\n"
                    "{\"change\":\"missing\",\"mac\":\"02-00-00-00-00-02\",\"family\":\"json\","
                    "\"ip\":\"10.0.0.2\",\"changes\":{},\"label\":\"Pump 2\"}\n");
    // The changed device takes two rows, one per field, each repeating its label; the missing
    // device has one row with empty field, old and new cells. The label is quoted because of its
    // comma and quotes, with no apostrophe, since its first character is a letter.
    EXPECT_EQ(csv,
              "change,mac,family,ip,field,old,new,label\r\n"
              "changed,02-00-00-00-00-01,json,10.0.0.9,firmware,1,2,\"Hall \"\"3\"\", =left\"\r\n"
              "changed,02-00-00-00-00-01,json,10.0.0.9,ip,10.0.0.1,10.0.0.9,"
              "\"Hall \"\"3\"\", =left\"\r\n"
              "missing,02-00-00-00-00-02,json,10.0.0.2,,,,Pump 2\r\n");
}

} // namespace

// Extreme JSON must either yield one device or throw an InventoryError, and nothing else.
TEST(Inventory, HostileJsonIsReadOrRefusedWithoutCrashing)
{
    // Nesting 200,000 deep with nothing else in the file.
    const std::string deepArrays = std::string(200000, '[') + std::string(200000, ']');
    // An ip value wrapped in 50,000 arrays inside an otherwise valid record.
    const std::string deepField =
        "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":" + std::string(50000, '[') +
        std::string(50000, ']') + "}]";
    struct Case
    {
        const char* name;
        std::string text;
        // True when the text must be read, false when it must be refused.
        bool read;      // else refused
        // The ip the read device must hold; refused cases leave it empty.
        std::string ip; // of the one device read
    };
    // The number with its huge negative exponent is kept as the text it was written as, in both
    // JSON and JSON lines. The deeply nested ip is read as an empty cell, while deep nesting alone
    // or unclosed nesting is refused.
    const Case cases[] = {
        {"a number whose conversion crashes",
         "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":1.0000000001e-2147483639}]",
         true, "1.0000000001e-2147483639"},
        {"the same as JSON lines",
         "{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":1.0000000001e-2147483639}\n",
         true, "1.0000000001e-2147483639"},
        {"200,000 nested arrays", deepArrays, false, {}},
        {"a known field nested 50,000 deep", deepField, true, ""},
        {"unclosed nesting", std::string(200000, '['), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Inventory read = ReadInventory(c.text, "f.json");
            ASSERT_TRUE(c.read);
            ASSERT_EQ(read.devices.size(), 1u);
            // Takes the ip cell by its json column index, from the one device read.
            EXPECT_EQ(InventoryCell(read.devices[0], DeviceFamily::Json,
                                    static_cast<std::size_t>(JsonColumn::IpAddress)),
                      c.ip);
        } catch (const InventoryError& error) {
            // A refusal is only right for the cases marked as refused; the message is printed if
            // it is not.
            EXPECT_FALSE(c.read) << error.what();
        }
    }
}
