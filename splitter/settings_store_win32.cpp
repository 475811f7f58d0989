// The settings store on the registry: one key under HKEY_LOCAL_MACHINE. Texts
// are REG_SZ values written with their terminating zero, as readers of
// strings expect (settings stored without it still load: texts are read up to
// the first zero or the data's end); numbers are REG_DWORD values.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "splitter/settings_store.h"
#include "platform/stack_guard_win32.h"
#include "platform/box_texts.h"
#include "platform/host_fatal.h"

namespace morvanta {
namespace {

const char kCaption[] = "Morvanta";
const char kKeyFailure[] = "Cannot open or create the registry key!\nProbably the registry is corrupt!";
const char kSetFailure[] = "Cannot set the registry value!\nProbably the registry is corrupt!";
const char kQueryFailure[] = "Cannot query the registry value!\nProbably the registry is corrupt!";

// Closes the key on every way out, a fatal host that unwinds included.
struct OpenKey {
    HKEY key = nullptr;
    ~OpenKey() {
        if (key) RegCloseKey(key);
    }
};

bool open_key(const char *key_path, OpenKey *out) {
    return RegCreateKeyA(HKEY_LOCAL_MACHINE, key_path, &out->key) == ERROR_SUCCESS;
}

// A text as it is stored: the bytes up to the first zero, or all of them.
std::string stored_text(const char *data, DWORD size) {
    const void *zero = std::memchr(data, 0, size);
    return std::string(data, zero ? size_t(static_cast<const char *>(zero) - data) : size_t(size));
}

bool write_field(HKEY key, const PackageSettings &s, const StoredField &field) {
    if (field.text) {
        const std::string &text = s.*field.text;
        return RegSetValueExA(key, field.name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                              DWORD(text.size() + 1)) == ERROR_SUCCESS;
    }
    DWORD value = s.*field.number;
    return RegSetValueExA(key, field.name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

// Sets the field's default and writes it back at once.
void restore_default(HKEY key, PackageSettings *s, const StoredField &field, const Host *host) {
    apply_default(s, field);
    if (!write_field(key, *s, field)) host_fatal(host, kCaption, kSetFailure);
}

// Returns false when the value is missing or holds a text over 260
// characters. A text of 260 characters is stored as 261 bytes with its zero
// (the registry may add one to a value stored without it): its place takes
// one byte more than the text, and the text is what counts.
MORVANTA_STACK_CHECKED bool read_text260(HKEY key, const char *name, std::string *out) {
    char buffer[kMaxPath + 1];
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size) != ERROR_SUCCESS)
        return false;
    std::string text = stored_text(buffer, size);
    if (text.size() > kMaxPath) return false;
    *out = text;
    return true;
}

// Returns false when the value is missing; a value whose size was read but
// whose data cannot be ends the program.
bool read_free_text(HKEY key, const char *name, std::string *out, const Host *host) {
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    char *block = static_cast<char *>(std::malloc(size_t(size) + 1));  // the extra byte ends the text
    if (!block) host_fatal(host, kCaption, kMemoryProblemText);
    LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(block), &size);
    if (status == ERROR_SUCCESS) *out = stored_text(block, size);
    std::free(block);
    if (status != ERROR_SUCCESS) host_fatal(host, kCaption, kQueryFailure);
    return true;
}

bool read_number(HKEY key, const char *name, uint32_t *out) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
        return false;
    *out = value;
    return true;
}

}  // namespace

void load_settings(PackageSettings *s, const Host *host, const char *key_path) {
    OpenKey key;
    if (!open_key(key_path, &key)) host_fatal(host, kCaption, kKeyFailure);
    for (const StoredField &field : kLoadOrder) {
        bool read = false;
        switch (field.kind) {
            case StoredKind::Text260: read = read_text260(key.key, field.name, &(s->*field.text)); break;
            case StoredKind::FreeText: read = read_free_text(key.key, field.name, &(s->*field.text), host); break;
            case StoredKind::Number: read = read_number(key.key, field.name, &(s->*field.number)); break;
        }
        if (!read) restore_default(key.key, s, field, host);
    }
}

void save_settings(const PackageSettings &s, const Host *host, const char *key_path) {
    OpenKey key;
    if (!open_key(key_path, &key)) host_fatal(host, kCaption, kKeyFailure);
    for (const StoredField &field : kSaveOrder)
        if (!write_field(key.key, s, field)) host_fatal(host, kCaption, kSetFailure);
}

void remove_settings(const char *key_path) {
    DWORD values = 0;
    {
        OpenKey key;
        if (!open_key(key_path, &key)) return;
        for (const StoredField &field : kSaveOrder) RegDeleteValueA(key.key, field.name);
        if (RegQueryInfoKeyA(key.key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
    }
    if (values == 0) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_path);
}

}  // namespace morvanta
