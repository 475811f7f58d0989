// The settings store against the registry of the tests' private Wine prefix,
// under a key of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "splitter/settings_store.h"

namespace morvanta {
namespace {

// Stands in for the end of the program, so that a test can catch it and go on. Its text is the
// caption and the message joined by a bar.
struct FatalEnd : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Host throwing_host() {
    Host h;
    // Leaving by an exception means the store function that reported the error is not resumed,
    // just as it would not be if the program had ended.
    h.fatal = [](void *, const char *caption, const char *text) {
        throw FatalEnd(std::string(caption) + "|" + text);
    };
    return h;
}

// GoogleTest builds a new fixture for each test, so every test starts without the key and removes
// it afterwards. The process id in the path keeps test processes running at the same time apart,
// and the drop in the constructor clears what an interrupted run with the same id may have left.
class SettingsStore : public ::testing::Test {
protected:
    SettingsStore() : key_path("Software\\MorvantaTest" + std::to_string(GetCurrentProcessId())) {
        drop_key();
    }
    ~SettingsStore() override { drop_key(); }

    void drop_key() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            for (char name[512]; ;) {
                // Set anew on each turn, because RegEnumValueA overwrites it with the length of
                // the name it found.
                DWORD size = sizeof name;
                // The index stays 0: once a value is deleted the others move down, and counting up
                // would skip every second one.
                if (RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
                RegDeleteValueA(key, name);
            }
            RegCloseKey(key);
        }
        // The handle is closed by now. Windows keeps a deleted key until its last handle is
        // closed, and a lingering key would disturb the next use of the path. For a missing key
        // the call just fails, and the result is ignored.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_path.c_str());
    }
    bool key_exists() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // Gives 0 both for a missing key and for one without values; key_exists tells the two apart.
    DWORD value_count() {
        HKEY key;
        DWORD values = 0;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(key);
        return values;
    }
    // RegCreateKeyA opens the key or creates it, so a test can plant values before the first load.
    // A failed ASSERT leaves only this helper, not the test that called it.
    void set_value(const char *name, DWORD type, const void *data, DWORD size) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, key_path.c_str(), &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The size passed leaves out the terminating zero, but a zero inside the text is counted and
    // handed over.
    void set_text(const char *name, const std::string &text) { set_value(name, REG_SZ, text.data(), DWORD(text.size())); }
    void set_number(const char *name, DWORD number) { set_value(name, REG_DWORD, &number, sizeof number); }
    // The stored value's type and text (up to its first zero); type 0 when missing.
    DWORD stored(const char *name, std::string *text = nullptr) {
        std::string data;
        DWORD type = stored_data(name, &data);
        // Without a zero, find gives npos and substr takes the whole text.
        if (text) *text = data.substr(0, data.find('\0'));
        return type;
    }
    DWORD stored_data(const char *name, std::string *out) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
        // Type 0 is the answer for a missing value. If the key itself cannot be opened, the
        // function returns earlier and leaves the caller's string as it was.
        DWORD type = 0, size = 0;
        std::string data;
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            data.resize(size + 1);
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&data[0]), &size);
            // Cuts off the spare byte added above; left in, it would look like a second
            // terminating zero to a test that compares the stored bytes exactly.
            data.resize(size);
        }
        RegCloseKey(key);
        *out = data;
        return type;
    }
    DWORD stored_number(const char *name) {
        std::string data;
        EXPECT_EQ(stored_data(name, &data), DWORD(REG_DWORD)) << name;
        DWORD value = 0;
        // The smaller length keeps the copy inside both buffers. Data shorter than four bytes
        // leaves the rest of the value zero, and a missing value gives 0 after the failed check
        // above.
        std::memcpy(&value, data.data(), std::min<size_t>(data.size(), 4));
        return value;
    }
    PackageSettings load() {
        PackageSettings s;
        // Must be set before loading, since the defaults that replace missing values are built
        // from this folder.
        s.programFolder = "C:\\Tools\\";
        load_settings(&s, &host, key_path.c_str());
        return s;
    }

    // Members are initialised before the constructor's body runs, so drop_key already has its path
    // there.
    const std::string key_path;
    const Host host = throwing_host();
};

void expect_stored_fields_equal(const PackageSettings &a, const PackageSettings &b) {
    for (const StoredField &field : kLoadOrder) {
        // A null text member marks the entry as a number. Fields outside the table, such as the
        // password, are not compared here.
        if (field.text)
            EXPECT_EQ(a.*field.text, b.*field.text) << field.name;
        else
            EXPECT_EQ(a.*field.number, b.*field.number) << field.name;
    }
}

TEST_F(SettingsStore, FirstRunWritesAllEighteenDefaults) {
    PackageSettings s = load();
    expect_stored_fields_equal(s, default_settings("C:\\Tools\\"));
    EXPECT_EQ(value_count(), 18u);
    std::string text;
    EXPECT_EQ(stored("leftsideImagePath", &text), DWORD(REG_SZ));
    EXPECT_EQ(text, "C:\\Tools\\default_leftside_bitmap.bmp");
    EXPECT_EQ(stored("aboutBoxText", &text), DWORD(REG_SZ));
    EXPECT_EQ(text, "\r\nPacked using\r\nMORVANTA 1.01");
    EXPECT_EQ(stored("defExtractPath", &text), DWORD(REG_SZ));
    EXPECT_EQ(text, "");
    EXPECT_EQ(stored_number("maxVolumeSize"), 1457664u);
    EXPECT_EQ(stored_number("firstVolumeNumber"), 1u);
    EXPECT_EQ(stored_number("extractZip"), 0u);
}

TEST_F(SettingsStore, SaveAndLoadKeepEveryStoredField) {
    PackageSettings saved = default_settings("C:\\Tools\\");
    saved.leftsideImagePath = std::string(257, 'p') + ".bm";  // exactly 260 characters
    saved.firstVolumeFormat = "*a_*h4";
    // The default is "mrv", so this shows that a stored empty text stays empty and is not taken
    // for a missing one.
    saved.nextVolumeFormatExt = "";
    saved.defExtractPath = "*p\\Out";
    saved.headpieceFilename = saved.firstCusStubFilename = "C:\\stubs\\first.zip";
    saved.tailpieceFilename = "";
    saved.descriptionText = "Line one\r\nLine two";
    saved.nextVolumeMessage = "";
    saved.maxVolumeSize = 4294967295u;
    saved.firstVolumeNumber = 0;
    saved.extractZip = 7;
    saved.packageName = "never stored";
    saved.password = "never stored";
    save_settings(saved, &host, key_path.c_str());
    EXPECT_EQ(value_count(), 18u);

    PackageSettings loaded = load();
    expect_stored_fields_equal(loaded, saved);
    EXPECT_EQ(loaded.packageName, "");
    EXPECT_EQ(loaded.password, "");
    EXPECT_EQ(stored("packageName"), 0u);
}

// Each text is stored with its terminating zero; a text stored without one,
// as earlier versions did, still loads.
TEST_F(SettingsStore, TextsAreStoredWithTheirZeroAndLoadWithoutIt) {
    PackageSettings saved = default_settings("C:\\Tools\\");
    saved.defExtractPath = "";
    saved.leftsideImagePath = std::string(257, 'p') + ".bm";  // exactly 260 characters
    save_settings(saved, &host, key_path.c_str());
    for (const StoredField &field : kSaveOrder) {
        if (!field.text) continue;
        std::string data;
        EXPECT_EQ(stored_data(field.name, &data), DWORD(REG_SZ)) << field.name;
        // The 260 character path therefore takes 261 bytes in the registry, and the empty extract
        // path a single zero byte.
        EXPECT_EQ(data, saved.*field.text + std::string(1, '\0')) << field.name;
    }

    set_text("firstVolumeFormat", "*a_*h4");  // no zero
    set_text("leftsideMaskPath", std::string(260, 'm'));
    set_text("descriptionText", "Line one\r\nLine two");
    PackageSettings loaded = load();
    EXPECT_EQ(loaded.firstVolumeFormat, "*a_*h4");
    EXPECT_EQ(loaded.leftsideMaskPath, std::string(260, 'm'));
    EXPECT_EQ(loaded.descriptionText, "Line one\r\nLine two");
    EXPECT_EQ(loaded.leftsideImagePath, saved.leftsideImagePath);
}

TEST_F(SettingsStore, TextOver260BytesIsReplacedByItsDefaultAndWrittenBack) {
    // One character over the limit. The limit applies to the text without its zero: the test above
    // loads 260 characters stored in 261 bytes.
    set_text("firstVolumeFormat", std::string(261, 'x'));
    set_text("nextVolumeFormat", std::string(260, 'y'));
    PackageSettings s = load();
    EXPECT_EQ(s.firstVolumeFormat, "*n - *d2");
    EXPECT_EQ(s.nextVolumeFormat, std::string(260, 'y'));
    std::string text;
    stored("firstVolumeFormat", &text);
    EXPECT_EQ(text, "*n - *d2");
}

TEST_F(SettingsStore, FreeTextOfAnyLengthLoadsWhole) {
    std::string caption;
    // Each piece has nine characters, so the caption reaches 5400, far past the 260 allowed for
    // the volume name rules.
    for (int i = 0; i < 600; ++i) caption += "Caption" + std::to_string(i % 10) + " ";
    set_text("windowCaptionText", caption);
    // The explicit length of 7 keeps the inner zero and what follows it; from the literal alone
    // the string would end at "abc".
    std::string with_zero("abc\0def", 7);  // a text ends at its first zero byte
    set_text("descriptionText", with_zero);
    PackageSettings s = load();
    EXPECT_EQ(s.windowCaptionText, caption);
    EXPECT_EQ(s.descriptionText, "abc");
}

// Presence decides, not the value: 0 is kept although the default is 1457664, and 42 is kept
// although only 1 turns on auto-extraction. The number that is missing gets its default, which is
// also written back.
TEST_F(SettingsStore, PresentNumbersAreKeptWhateverTheirValue) {
    set_number("maxVolumeSize", 0);
    set_number("extractZip", 42);
    PackageSettings s = load();
    EXPECT_EQ(s.maxVolumeSize, 0u);
    EXPECT_EQ(s.extractZip, 42u);
    EXPECT_EQ(s.firstVolumeNumber, 1u);
    EXPECT_EQ(stored_number("maxVolumeSize"), 0u);
    EXPECT_EQ(stored_number("firstVolumeNumber"), 1u);
}

TEST_F(SettingsStore, RemovalKeepsAKeyWithForeignValues) {
    load();
    set_text("someoneElses", "value");
    // The key holds nineteen values here, the eighteen written by load and the foreign one. Only
    // the eighteen may go, and the one left keeps the key alive.
    remove_settings(key_path.c_str());
    EXPECT_TRUE(key_exists());
    EXPECT_EQ(value_count(), 1u);
    EXPECT_EQ(stored("someoneElses"), DWORD(REG_SZ));

    // Clears the foreign value, so that the second removal finds nothing but the store's own
    // values and deletes the key as well.
    drop_key();
    load();
    remove_settings(key_path.c_str());
    EXPECT_FALSE(key_exists());

    remove_settings(key_path.c_str());  // a missing key: created and deleted again
    EXPECT_FALSE(key_exists());
}

TEST_F(SettingsStore, KeyThatCannotBeOpenedEndsTheProgram) {
    // With 300 characters in one key name, neither opening nor creating can succeed.
    const std::string bad_path = "Software\\" + std::string(300, 'k');  // a key name is at most 255 characters
    PackageSettings s;
    try {
        load_settings(&s, &host, bad_path.c_str());
        // Reached only if the load comes back without the fatal callback having thrown.
        FAIL() << "load_settings returned";
    } catch (const FatalEnd &end) {
        EXPECT_STREQ(end.what(), "Morvanta|Cannot open or create the registry key!\nProbably the registry is corrupt!");
    }
    EXPECT_THROW(save_settings(s, &host, bad_path.c_str()), FatalEnd);
}

}  // namespace
}  // namespace morvanta
