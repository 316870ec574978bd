#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wh::prefs {
namespace {

constexpr std::string_view kHeader = "# wrenhollow preferences";
constexpr std::string_view kEndPrefix = "# end ";
constexpr const char* kFileName = "prefs.txt";

Store* g_store = nullptr;

MemoryStore& BuiltInStore() {
    static MemoryStore store;
    return store;
}

bool NeedsEscape(unsigned char c) {
    return c < 0x21 || c > 0x7e || c == '%' || c == '=' || c == '#';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ParseInt(std::string_view text, int& out) {
    if (text.empty() || text.size() > 11) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
        if (text.size() == 1) return false;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Writes the whole buffer to `path`, creating or truncating it, and syncs it to the disk.
bool WriteSynced(const std::string& path, const std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + ErrnoText();
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + path + ": " + ErrnoText();
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot sync " + path + ": " + ErrnoText();
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + ErrnoText();
        return false;
    }
    return true;
}

// Makes a rename durable; best effort, some file systems refuse to sync a folder.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// ---- file format ----------------------------------------------------------------------------------

std::string EscapeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c)) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

bool UnescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            key.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (NeedsEscape(static_cast<unsigned char>(c))) {
            return false;
        } else {
            key.push_back(c);
        }
    }
    return true;
}

std::string Serialize(const std::map<std::string, int, std::less<>>& values) {
    std::string out;
    out += kHeader;
    out += '\n';
    for (const auto& [key, value] : values) {
        out += EscapeKey(key);
        out += '=';
        out += std::to_string(value);
        out += '\n';
    }
    out += kEndPrefix;
    out += std::to_string(values.size());
    out += '\n';
    return out;
}

bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& values, std::string& error) {
    values.clear();
    std::map<std::string, int, std::less<>> read;
    size_t lineNumber = 0;
    size_t pos = 0;
    bool ended = false;
    size_t entries = 0;
    while (pos < text.size()) {
        const size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            if (lineNumber == 0 && text.substr(0, kHeader.size()) != kHeader) {
                error = "line 1: not a preferences file (missing header)";
                return false;
            }
            error = Format("line %zu is cut off (no line end): the file is truncated", lineNumber + 1);
            return false;
        }
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (ended) {
            error = Format("line %zu: text after the end line", lineNumber);
            return false;
        }
        if (lineNumber == 1) {
            if (line != kHeader) {
                error = "line 1: not a preferences file (missing header)";
                return false;
            }
            continue;
        }
        if (line.substr(0, kEndPrefix.size()) == kEndPrefix) {
            int count = -1;
            if (!ParseInt(line.substr(kEndPrefix.size()), count) || count < 0 ||
                static_cast<size_t>(count) != entries) {
                error = Format("line %zu: end line does not match the %zu entries read", lineNumber, entries);
                return false;
            }
            ended = true;
            continue;
        }
        const size_t eq = line.find('=');
        std::string key;
        int value = 0;
        if (eq == std::string_view::npos || !UnescapeKey(line.substr(0, eq), key)) {
            error = Format("line %zu: expected key=value", lineNumber);
            return false;
        }
        if (!ParseInt(line.substr(eq + 1), value)) {
            error = Format("line %zu: value of \"%s\" is not a 32-bit integer", lineNumber,
                           std::string(line.substr(0, eq)).c_str());
            return false;
        }
        read[key] = value;
        ++entries;
    }
    if (lineNumber == 0) {
        error = "the file is empty";
        return false;
    }
    if (!ended) {
        error = "the end line is missing: the file is truncated";
        return false;
    }
    values = std::move(read);
    return true;
}

Store::~Store() {
    if (g_store == this) g_store = nullptr;
}

// ---- memory store ---------------------------------------------------------------------------------

int MemoryStore::GetInt(std::string_view key, int def) {
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second;
}

void MemoryStore::SetInt(std::string_view key, int value) {
    auto it = _values.find(key);
    if (it == _values.end())
        _values.emplace(std::string(key), value);
    else
        it->second = value;
}

bool MemoryStore::HasKey(std::string_view key) {
    return _values.find(key) != _values.end();
}

void MemoryStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

// ---- file store -----------------------------------------------------------------------------------

std::string FileStore::DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/wrenhollow";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/wrenhollow";
    return "wrenhollow-data";
}

FileStore::FileStore(std::string folder) : _folder(folder.empty() ? std::string(".") : std::move(folder)) {
    _path = _folder + "/" + kFileName;
    Load();
}

void FileStore::Load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(_path, ec);
    if (ec || status.type() == fs::file_type::not_found) return; // first start: nothing saved yet
    if (status.type() != fs::file_type::regular) {
        Log::Warning(
            Format("preferences %s: not a regular file; starting with empty preferences", _path.c_str()));
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    std::stringstream buffer;
    if (in) buffer << in.rdbuf();
    if (!in || in.bad()) {
        Log::Warning(Format("preferences %s: cannot be read (%s); starting with empty preferences",
                            _path.c_str(), ErrnoText().c_str()));
        return;
    }
    std::string error;
    if (!Parse(buffer.str(), _values, error)) {
        const std::string aside = _path + ".corrupt";
        fs::copy_file(_path, aside, fs::copy_options::overwrite_existing, ec);
        Log::Warning(Format("preferences %s: %s; starting with empty preferences (damaged file kept as %s)",
                            _path.c_str(), error.c_str(), ec ? "nothing, copy failed" : aside.c_str()));
        _values.clear();
    }
}

void FileStore::SetInt(std::string_view key, int value) {
    auto it = _values.find(key);
    if (it != _values.end() && it->second == value) return;
    MemoryStore::SetInt(key, value);
    _dirty = true;
}

void FileStore::DeleteKey(std::string_view key) {
    if (!HasKey(key)) return;
    MemoryStore::DeleteKey(key);
    _dirty = true;
}

void FileStore::Save() {
    MemoryStore::Save();
    if (!_dirty) return;
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    if (ec) {
        Log::Error(
            Format("preferences %s: cannot create the folder: %s", _folder.c_str(), ec.message().c_str()));
        return;
    }
    const std::string temp = _path + ".tmp";
    std::string error;
    if (!WriteSynced(temp, Serialize(_values), error)) {
        Log::Error("preferences not saved: " + error);
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), _path.c_str()) != 0) {
        Log::Error(Format("preferences not saved: cannot rename %s to %s: %s", temp.c_str(), _path.c_str(),
                          ErrnoText().c_str()));
        ::unlink(temp.c_str());
        return;
    }
    SyncFolder(_folder);
    _dirty = false;
}

FileStore& FileStore::ForFolder(const std::string& folder) {
    // Never destroyed before exit: references handed out stay valid, and one folder never has two stores
    // writing over each other's file.
    static std::map<std::string, std::unique_ptr<FileStore>> stores;
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(folder, ec);
    std::filesystem::path normal = (ec ? std::filesystem::path(folder) : key).lexically_normal();
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path(); // "a/" is "a"
    std::unique_ptr<FileStore>& store = stores[normal.string()];
    if (!store) store = std::make_unique<FileStore>(folder);
    return *store;
}

// ---- facade ---------------------------------------------------------------------------------------

void Prefs::SetStore(Store& store) {
    g_store = &store;
}
void Prefs::ResetStore() {
    g_store = nullptr;
}
Store& Prefs::CurrentStore() {
    return g_store ? *g_store : BuiltInStore();
}

} // namespace wh::prefs
