// The settings file: byte images written out by hand, read back as parsed and from disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/config_file.h"
#include "test_files.h"

namespace {

// The header as its own comments lay it out: the signature stored low byte first, a flags byte,
// eleven reserved bytes, then a name length, also low byte first; here no flag is set and the name
// is empty.
const Bytes DEFAULT_CONFIG = {
    0x3A, 0x30, 0x4C, 0x56,                                       //  0 signature 0x564C303A
    0x00,                                                         //  4 flags
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //  5 reserved
    0x00, 0x00, 0x00, 0x00,                                       // 16 name length
};

// Flags 0x03 set both settings; the name follows as three UTF-16 units of two bytes each, low byte
// first, so 20 + 3 * 2 = 26 bytes.
const Bytes NAMED_CONFIG = {
    0x3A, 0x30, 0x4C, 0x56,                                       //  0 signature
    0x03,                                                         //  4 both flags
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //  5 reserved
    0x03, 0x00, 0x00, 0x00,                                       // 16 name length 3
    0x54, 0x00, 0xE4, 0x00, 0x67, 0x00,                           // 20 "Täg"
};

// expected is read only for Ok; for every other result the test wants the output left as it was.
struct ConfigCase {
    const char* what;
    Bytes bytes;
    ConfigReadResult result;
    ConfigData expected;  // for Ok only
};

ConfigData Settings(bool buttons, bool keep, std::u16string name)
{
    ConfigData data;
    data.buttonsVisible = buttons;
    data.keepTransparency = keep;
    data.defaultTemplate = std::move(name);
    return data;
}

// Only used to shorten an image, to make headers or names that end too soon.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes Appended(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// The signature is compared as a number: equal or larger reads as current (0x574C3039 >
// 0x564C303A), smaller is OldFormat before the name is looked at, and a short header is Unreadable
// even with an old signature. Other flag bits are ignored: 0xFD has bit 0 set and bit 1 clear. A
// name must fit: 24 bytes leave room for two of three units; 0x80000000 doubled in 32 bits is 0,
// yet must still be Unreadable.
const ConfigCase CASES[] = {
    {"defaults: 20 bytes", DEFAULT_CONFIG, ConfigReadResult::Ok, Settings(false, false, u"")},
    {"three-character name: 26 bytes", NAMED_CONFIG, ConfigReadResult::Ok, Settings(true, true, u"T\u00e4g")},
    {"buttons flag alone", Patched(DEFAULT_CONFIG, 4, {0x01}), ConfigReadResult::Ok, Settings(true, false, u"")},
    {"transparency flag alone", Patched(DEFAULT_CONFIG, 4, {0x02}), ConfigReadResult::Ok, Settings(false, true, u"")},
    {"other flag bits ignored", Patched(DEFAULT_CONFIG, 4, {0xFD}), ConfigReadResult::Ok, Settings(true, false, u"")},
    {"reserved bytes ignored", Patched(DEFAULT_CONFIG, 5, Bytes(11, 0xFF)), ConfigReadResult::Ok,
     Settings(false, false, u"")},
    {"bytes after the name ignored", Appended(NAMED_CONFIG, {0x41, 0x00}), ConfigReadResult::Ok,
     Settings(true, true, u"T\u00e4g")},
    {"next signature", Patched(DEFAULT_CONFIG, 0, {0x3B, 0x30, 0x4C, 0x56}), ConfigReadResult::Ok,
     Settings(false, false, u"")},
    {"largest signature", Patched(DEFAULT_CONFIG, 0, {0xFF, 0xFF, 0xFF, 0xFF}), ConfigReadResult::Ok,
     Settings(false, false, u"")},
    // 0x574C3039 is larger, but its bytes read big-endian would be smaller.
    {"larger signature, low byte smaller", Patched(DEFAULT_CONFIG, 0, {0x39, 0x30, 0x4C, 0x57}),
     ConfigReadResult::Ok, Settings(false, false, u"")},
    {"previous signature", Patched(DEFAULT_CONFIG, 0, {0x39, 0x30, 0x4C, 0x56}), ConfigReadResult::OldFormat, {}},
    {"zero signature", Patched(DEFAULT_CONFIG, 0, {0, 0, 0, 0}), ConfigReadResult::OldFormat, {}},
    // The current signature's bytes in big-endian order: 0x3A304C56.
    {"signature bytes reversed", Patched(DEFAULT_CONFIG, 0, {0x56, 0x4C, 0x30, 0x3A}), ConfigReadResult::OldFormat,
     {}},
    {"old format with a name it does not hold", Patched(Patched(DEFAULT_CONFIG, 0, {0x00, 0x00, 0x00, 0x01}), 16, {0x05}),
     ConfigReadResult::OldFormat, {}},
    {"empty file", {}, ConfigReadResult::Unreadable, {}},
    {"header cut short", Cut(DEFAULT_CONFIG, 19), ConfigReadResult::Unreadable, {}},
    {"old signature, header cut short", Cut(Patched(DEFAULT_CONFIG, 0, {0, 0, 0, 0}), 19),
     ConfigReadResult::Unreadable, {}},
    {"name cut short", Cut(NAMED_CONFIG, 25), ConfigReadResult::Unreadable, {}},
    {"name one unit short", Cut(NAMED_CONFIG, 24), ConfigReadResult::Unreadable, {}},
    {"largest name length", Patched(DEFAULT_CONFIG, 16, {0xFF, 0xFF, 0xFF, 0xFF}), ConfigReadResult::Unreadable, {}},
    // Twice 0x80000000 is zero in 32-bit arithmetic.
    {"doubled name length wraps to zero", Patched(DEFAULT_CONFIG, 16, {0x00, 0x00, 0x00, 0x80}),
     ConfigReadResult::Unreadable, {}},
};

void ExpectSettings(const ConfigData& actual, const ConfigData& expected)
{
    EXPECT_EQ(actual.buttonsVisible, expected.buttonsVisible);
    EXPECT_EQ(actual.keepTransparency, expected.keepTransparency);
    EXPECT_EQ(actual.defaultTemplate, expected.defaultTemplate);
}

TEST(ConfigFile, ParsesAndReadsHandMadeImages)
{
    TempDir dir;
    const ConfigData untouched = Settings(true, true, u"untouched");
    for (const ConfigCase& c : CASES) {
        SCOPED_TRACE(c.what);
        // A sentinel unlike any case's result shows whether a failing read wrote into its output.
        const ConfigData& expected = c.result == ConfigReadResult::Ok ? c.expected : untouched;

        ConfigData parsed = untouched;
        // Parsing the bytes and reading them from a file must agree on both the result and the
        // settings.
        EXPECT_EQ(ParseConfig(c.bytes.data(), c.bytes.size(), parsed), c.result);
        ExpectSettings(parsed, expected);

        // Each case overwrites the same file.
        WriteBytes(dir.File("configs.dat"), c.bytes);
        ConfigData read = untouched;
        EXPECT_EQ(ReadConfigFile(dir.File("configs.dat"), read), c.result);
        ExpectSettings(read, expected);
    }
}

TEST(ConfigFile, MissingAndNonRegularFiles)
{
    TempDir dir;
    ConfigData data = Settings(true, false, u"kept");
    // A missing file has its own result, separate from an unreadable one, and leaves the settings
    // as they were.
    EXPECT_EQ(ReadConfigFile(dir.File("configs.dat"), data), ConfigReadResult::Missing);
    // A directory in the file's place must not reach the converter, which would replace it.
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    EXPECT_EQ(ReadConfigFile(dir.File("folder"), data), ConfigReadResult::Unreadable);
    // Neither failing read touched the settings passed in.
    ExpectSettings(data, Settings(true, false, u"kept"));
}

TEST(ConfigFile, WritesTheExpectedBytes)
{
    // Default ConfigData serializes to exactly the 20-byte image: both flags off, empty name.
    EXPECT_EQ(SerializeConfig(ConfigData{}), DEFAULT_CONFIG);

    TempDir dir;
    ASSERT_EQ(WriteConfigFile(dir.File("configs.dat"), Settings(true, true, u"T\u00e4g")), WriteResult::Ok);
    EXPECT_EQ(ReadBytes(dir.File("configs.dat")), NAMED_CONFIG);
    // Writing the 20-byte image over the 26-byte one must leave no trailing bytes, so the file is
    // replaced, not overwritten in place.
    ASSERT_EQ(WriteConfigFile(dir.File("configs.dat"), ConfigData{}), WriteResult::Ok);
    EXPECT_EQ(ReadBytes(dir.File("configs.dat")), DEFAULT_CONFIG);
}

TEST(ConfigFile, NameOutsideTheBasicPlaneRoundTrips)
{
    TempDir dir;
    const ConfigData written = Settings(false, true, u"\U0001F4DD notes");
    ASSERT_EQ(WriteConfigFile(dir.File("configs.dat"), written), WriteResult::Ok);
    // The emoji takes two UTF-16 units as a surrogate pair; with the space and five letters that
    // makes 8 units, 16 bytes after the header.
    EXPECT_EQ(ReadBytes(dir.File("configs.dat")).size(), CONFIG_HEADER_SIZE + 2 * 8);
    ConfigData read;
    ASSERT_EQ(ReadConfigFile(dir.File("configs.dat"), read), ConfigReadResult::Ok);
    ExpectSettings(read, written);
}

}  // namespace
