// Credential store: an encrypted JSON object of key -> value, written through by temp file and rename.
#include "engine/platform/SecureStore.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace engine {
namespace {

// Holds credentials in one in-process map and rewrites the whole encrypted file after a change.
// The public operations on entries start with Ensure, which loads the map when the persistent
// folder is new or the state was reset; those that changed something end with Persist. Loading
// goes through ReadFile, LoadKey, Open and a JSON parse; saving goes through LoadKey, Seal and
// WritePrivate. The shared state has no lock, and Persist relies on the folder that Ensure
// recorded.
constexpr const char* kFileName = "secure-store.bin";
constexpr const char* kKeyName = "secure-store.key";
constexpr char kMagic[4] = {'B', 'S', 'S', '1'};
constexpr std::size_t kKeySize = 32;
// 12 bytes is OpenSSL's default IV length for GCM, so neither Seal nor Open sets a length; another
// size would need that extra call in both.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Bytes = std::vector<unsigned char>;

// values mirrors the file in folder, in clear text, so it must be wiped before it is dropped. An
// empty map with loaded set is a valid state: there was no file, or it could not be used.
struct State {
    bool loaded = false;
    std::string folder;
    std::map<std::string, std::string> values;
};

State& S() {
    static State s;
    return s;
}

// OPENSSL_cleanse is not optimised away as a plain memset on dying memory can be. It must run
// before clear(), which sets the size to 0.
void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

void Wipe(Bytes& b) {
    if (!b.empty()) OPENSSL_cleanse(b.data(), b.size());
    b.clear();
}

void WipeAll(std::map<std::string, std::string>& values) {
    for (auto& [k, v] : values) Wipe(v);
    values.clear();
}

// Missing and Failed are kept apart because LoadKey may create a key for the first but must not
// for the second.
enum class ReadResult { Missing, Ok, Failed };

// A read error (EIO, a folder in the file's place) is Failed, never an exception.
ReadResult ReadFile(const std::string& path, Bytes& out) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // This test comes before the one on ec, since a missing file can set ec as well.
    if (status.type() == std::filesystem::file_type::not_found) return ReadResult::Missing;
    if (ec || status.type() != std::filesystem::file_type::regular) return ReadResult::Failed;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return ReadResult::Failed;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.bad() ? ReadResult::Failed : ReadResult::Ok;
    } catch (const std::exception&) {
        // The buffer may already hold part of a key.
        Wipe(out);
        return ReadResult::Failed;
    }
}

// Whether the text can go into the store's JSON, which takes well-formed UTF-8 only (no overlong forms,
// no surrogates). Checked in place, so no copy of a credential is made.
bool Storable(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t len = 1;
        std::uint32_t cp = c;
        // The lead byte gives the length and the top bits, and each following byte adds six. For
        // C3 A9, len is 2 and cp starts at 3; (3 << 6) | 0x29 gives 0xE9.
        if (c >= 0x80) {
            if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
            else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
            else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
            else return false;
            if (i + len > n) return false;
            for (std::size_t k = 1; k < len; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) return false;
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            // Smallest code point allowed for each length. C0 80 decodes to 0 in two bytes, below
            // 0x80, so it is refused as overlong.
            static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        }
        i += len;
    }
    return true;
}

// Writes bytes to path through a temporary file created with mode 0600, then renames it into place.
bool WritePrivate(const std::string& path, const Bytes& bytes) {
    // One fixed temporary name: a write cut off leaves at most this file, which the next write replaces.
    const std::string temp = path + ".writing";
    ::unlink(temp.c_str());
    // O_EXCL makes sure the file is newly created, because open() applies the mode only then; a
    // leftover file would keep its old permissions. The unlink above clears such a leftover.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first in the expression so that the descriptor is released even after a
    // failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The tick count keeps copies from different times apart. If the rename fails, the file is removed
// instead.
void MoveAside(const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(path, path + ".corrupt-" + std::to_string(WallClock::UtcNow().Ticks), ec);
    if (ec) std::filesystem::remove(path, ec);
}

// The store's key, made on first use.
bool LoadKey(const std::string& folder, Bytes& key, bool create) {
    const std::string path = folder + "/" + kKeyName;
    const ReadResult read = ReadFile(path, key);
    // A readable key file of another size, say 31 bytes, doesn't count as a key: it is replaced
    // when create is true and makes the call fail otherwise.
    if (read == ReadResult::Ok && key.size() == kKeySize) return true;
    Wipe(key);
    // A key file that can't be read now is never replaced: the store sealed with it would be lost.
    if (!create || read == ReadResult::Failed) return false;
    key.resize(kKeySize);
    // The key is handed out only once it is on disk; data sealed with an unsaved key could not be
    // opened after a restart.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1 || !WritePrivate(path, key)) {
        Wipe(key);
        Log::Error("SecureStore: can't create the key file \"" + path + "\"");
        return false;
    }
    return true;
}

// Builds magic (4), nonce (12), ciphertext, tag (16); the text "{}" gives 34 bytes. The output is
// usable only when the result is true.
bool Seal(const Bytes& key, const std::string& plain, Bytes& out) {
    unsigned char nonce[kNonceSize];
    // A fresh nonce for every write is essential: GCM loses its protection when a nonce repeats
    // under the same key.
    if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
    out.assign(kMagic, kMagic + 4);
    out.insert(out.end(), nonce, nonce + kNonceSize);
    const std::size_t header = out.size();
    out.resize(header + plain.size() + kTagSize);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int total = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx, out.data() + header, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + header + total, &len) == 1;
    total += len;
    // The tag exists only after EncryptFinal, so this call can't move up.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + header + total) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(header + static_cast<std::size_t>(total) + kTagSize);
    return ok;
}

bool Open(const Bytes& key, const Bytes& sealed, std::string& plain) {
    const std::size_t header = 4 + kNonceSize;
    // The size test also guards the subtraction below, which is unsigned and would wrap for fewer
    // than 32 bytes.
    if (sealed.size() < header + kTagSize || !std::equal(kMagic, kMagic + 4, sealed.begin())) return false;
    const std::size_t bodySize = sealed.size() - header - kTagSize;
    plain.assign(bodySize, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    Bytes tag(sealed.end() - kTagSize, sealed.end());
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), sealed.data() + 4) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, sealed.data() + header,
                                static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    int finalLen = 0;
    // This is where the tag is checked. DecryptUpdate has already written text by then, so plain
    // must not be used before this succeeds, and it is wiped on failure.
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &finalLen) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) Wipe(plain);
    return ok;
}

void Ensure() {
    auto& s = S();
    const std::string& folder = Application::persistentDataPath();
    if (s.loaded && s.folder == folder) return;
    WipeAll(s.values);
    // Set before reading, so a failed load is not repeated on every call for the same folder.
    s.loaded = true;
    s.folder = folder;
    const std::string path = folder + "/" + kFileName;
    Bytes sealed;
    const ReadResult read = ReadFile(path, sealed);
    if (read == ReadResult::Missing) return;  // no store yet
    if (read == ReadResult::Failed) {
        Log::Error("SecureStore: \"" + path + "\" can't be read (read error); the credentials start empty");
        return;
    }
    Bytes key;
    std::string plain;
    bool ok = LoadKey(folder, key, false) && Open(key, sealed, plain);
    Wipe(key);
    if (ok) {
        // Parse without exceptions: an error text could quote the content.
        auto doc = nlohmann::json::parse(plain, nullptr, false);
        // A failed parse yields a discarded value, which is not an object, so bad syntax and a
        // wrong top-level type share one failure path.
        ok = doc.is_object();
        if (ok) {
            for (auto& [k, v] : doc.items()) {
                if (v.is_string()) s.values[k] = v.get<std::string>();
            }
        }
    }
    Wipe(plain);
    if (!ok) {
        Log::Error("SecureStore: \"" + path + "\" can't be read; it is moved aside and the credentials start empty");
        MoveAside(path);
    }
}

// Call Ensure first, as s.folder comes from there. The folder is created before LoadKey, which may
// have to write the key file into it.
bool Persist() {
    auto& s = S();
    std::error_code ec;
    std::filesystem::create_directories(s.folder, ec);
    Bytes key;
    if (!LoadKey(s.folder, key, true)) return false;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : s.values) doc[k] = v;
    std::string plain = doc.dump();
    Bytes sealed;
    bool ok = Seal(key, plain, sealed);
    Wipe(plain);
    Wipe(key);
    ok = ok && WritePrivate(s.folder + "/" + kFileName, sealed);
    if (!ok) Log::Error("SecureStore: can't write \"" + s.folder + "/" + kFileName + "\"");
    return ok;
}

}  // namespace

// Defined in this file because Wipe has internal linkage here. Each copy of a Secret wipes its own
// buffer.
Secret::~Secret() { Wipe(value_); }

bool SecureStore::Set(const std::string& key, const Secret& value) {
    Ensure();
    // Checked before anything changes, because dump() in Persist throws on text that is not valid
    // UTF-8.
    if (!Storable(key) || !Storable(value.reveal())) {
        Log::Error("SecureStore: a key or value that is not UTF-8 is refused; the store is unchanged");
        return false;
    }
    auto& slot = S().values[key];
    // Assigning a longer string may free the old buffer, so the old value is wiped first. For a
    // new key the slot is empty and this does nothing.
    Wipe(slot);
    slot = value.reveal();
    return Persist();
}

// Hands out a copy, which stays valid after a later Set, Delete or Clear.
std::optional<Secret> SecureStore::Get(const std::string& key) {
    Ensure();
    auto& values = S().values;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return Secret(it->second);
}

bool SecureStore::Has(const std::string& key) {
    Ensure();
    return S().values.contains(key);
}

// False means either that the key was absent, in which case nothing is written, or that the write
// failed.
bool SecureStore::Delete(const std::string& key) {
    Ensure();
    auto& values = S().values;
    auto it = values.find(key);
    if (it == values.end()) return false;
    Wipe(it->second);
    values.erase(it);
    return Persist();
}

// Leaves a file holding an encrypted empty object instead of deleting it; the key file stays in
// use.
bool SecureStore::Clear() {
    Ensure();
    WipeAll(S().values);
    return Persist();
}

std::string SecureStore::FilePath() { return Application::persistentDataPath() + "/" + kFileName; }
std::string SecureStore::KeyPath() { return Application::persistentDataPath() + "/" + kKeyName; }

void SecureStore::ResetStatics() {
    auto& s = S();
    WipeAll(s.values);
    // Makes the next Ensure read the disk again, even in the same folder.
    s.loaded = false;
    s.folder.clear();
}

}  // namespace engine
