/*
 * Keeps integer preferences by string key, in memory or in a text file, behind one replaceable
 * current store. A file store reads its file when constructed, through Parse, and from then on
 * answers from memory; changes reach the disk when Save is called, and only if something was
 * marked dirty. Saving serializes the whole map to a temporary file, syncs it and renames it over
 * the old one. When Parse finds damage, the readable entries are kept, the damaged text is set
 * aside as a numbered copy, and the store is marked dirty so that the next save writes a whole
 * file.
 */
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace wh::prefs {
namespace {

// Parse compares the first line with this text exactly, so changing it makes existing files load
// as damaged.
constexpr std::string_view kHeader = "# wrenhollow preferences";
// The trailing space is part of the prefix: what follows it must be the bare entry count, which
// ParseInt reads without skipping blanks.
constexpr std::string_view kEndPrefix = "# end ";
constexpr const char* kFileName = "prefs.txt";
constexpr const char* kDamagedSuffix = ".damaged-";

// Not owned. Null means that the built-in memory store is in use; the Store destructor resets it
// when the current store goes away.
Store* g_store = nullptr;

// Built on first use, so it is ready even when preferences are read during static initialization.
MemoryStore& BuiltInStore() {
    static MemoryStore store;
    return store;
}

// True for bytes that may not stand raw in a key: space and control bytes, which include line
// ends, DEL and all non-ASCII bytes, and the three characters the format itself uses. With '#'
// escaped, an entry line can't be taken for the header or the end line.
bool NeedsEscape(unsigned char c) {
    return c < 0x21 || c > 0x7e || c == '%' || c == '=' || c == '#';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict decimal: no plus sign, blanks or trailing text, and `out` is untouched on failure. The
// limit of 11 characters is the length of "-2147483648"; it also keeps the int64_t sum far from
// overflow before the range check.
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

// A key as a message shows it: at most 40 characters, control bytes escaped.
std::string Quote(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Tested before each character, so exactly 40 plain characters come out without dots. An
        // escape added at length 39 can bring the text to 43 before the dots.
        if (out.size() >= 40) return out + "...";
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\')
            out += Format("\\x%02X", c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// The first few problems in one line; a file damaged on every line does not flood the log.
std::string JoinProblems(const std::vector<std::string>& problems) {
    // Seven problems give the first five joined with "; ", then "; and 2 more".
    constexpr size_t kShown = 5;
    std::string out;
    for (size_t i = 0; i < problems.size() && i < kShown; ++i) out += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) out += Format("; and %zu more", problems.size() - kShown);
    return out;
}

// Call it before any cleanup such as close or unlink, which may overwrite errno.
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
    // write may accept fewer bytes than asked, so the loop goes on from `done`. A signal that
    // interrupts it before any byte is written is a retry, not a failure.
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
    // The data must be on the disk before the caller renames the file into place; otherwise a
    // crash could leave the final name on an empty or partial file. On failure the partial file
    // stays at `path`, and the callers unlink it.
    if (::fsync(fd) != 0) {
        error = "cannot sync " + path + ": " + ErrnoText();
        ::close(fd);
        return false;
    }
    // Some file systems report a delayed write error only at close, so its result counts too.
    if (::close(fd) != 0) {
        error = "cannot close " + path + ": " + ErrnoText();
        return false;
    }
    return true;
}

// What keeps `folder` from holding the preferences, or "" when it is a folder or does not exist yet (a
// save creates it).
std::string FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::string() : "is a file, not a folder (saves will fail)";
    // Saved at once because the lstat call below can change errno.
    const int error = errno;
    // stat follows links, so a link with a missing target gives the same ENOENT as a missing
    // folder. lstat looks at the link itself and tells the two apart.
    if (error == ENOENT) {
        struct stat link {};
        if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "is a symbolic link to a folder that does not exist";
        return {};
    }
    if (error == ELOOP) return "is a symbolic link loop";
    if (error == ENOTDIR) return "is under a file, not a folder (saves will fail)";
    return std::string("cannot be reached: ") + std::strerror(error);
}

// Makes a rename durable; best effort, some file systems refuse to sync a folder.
void SyncFolder(const std::string& folder) {
    // The rename lives in the folder's own data, so syncing the file alone does not make the new
    // name last through a crash.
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
            // High half first: a space, 0x20, becomes "%20", and a two-byte UTF-8 character such
            // as C3 A9 becomes "%C3%A9".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Reverses EscapeKey and refuses a raw byte that EscapeKey would have escaped. Lowercase hex
// digits are accepted as well. On false, `key` may hold a partly decoded text.
bool UnescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must be present: "%4" has size 2, so 0 + 2 >= 2 fails it, while "%41"
            // passes and gives "A".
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

// Writes the header, the entries in key order and the entry count. {"a": 1} gives the lines "#
// wrenhollow preferences", "a=1" and "# end 1"; an empty map still gets "# end 0". The count lets
// Parse notice lines that were lost from the middle.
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

// Returns true only if no problem was found, but `values` holds the entries that could be read in
// either case, and Load relies on that to salvage a damaged file.
bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& values,
           std::vector<std::string>& problems) {
    values.clear();
    problems.clear();
    if (text.empty()) {
        problems.push_back("the file is empty");
        return false;
    }
    std::map<std::string, size_t, std::less<>> lineOf; // where each key was read
    size_t lineNumber = 0;
    size_t pos = 0;
    bool ended = false, truncated = false;
    size_t entries = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        const bool cut = eol == std::string_view::npos;
        if (cut) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        // For a cut line this lands past the end of the text, which stops the loop even when the
        // line is skipped with continue.
        pos = eol + 1;
        ++lineNumber;
        // Accepts a file whose line ends were turned into CRLF by an editor.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line == kHeader && !cut) continue;
            if (line == kHeader) {
                problems.push_back("line 1 is cut off (no line end): the file is truncated");
                truncated = true;
                break;
            }
            problems.push_back("line 1: not a preferences file (missing header)");
            // A first line that looks like a damaged header is skipped. One that looks like
            // key=value falls through and is read as an entry, so losing just the header line does
            // not cost the first entry.
            if (line.substr(0, 1) == "#" || line.find('=') == std::string_view::npos) continue;
        }
        // A line without its end may have lost digits: nothing on it is trusted.
        if (cut) {
            problems.push_back(
                Format("line %zu is cut off (no line end): the file is truncated", lineNumber));
            truncated = true;
            break;
        }
        if (ended) {
            problems.push_back(Format("line %zu: text after the end line", lineNumber));
            ended = false; // the lines after it are read like any others, and a later end line counts them
        }
        if (line.substr(0, kEndPrefix.size()) == kEndPrefix) {
            // Starts at -1 so that a count that can't be parsed never passes for a real one.
            int count = -1;
            if (!ParseInt(line.substr(kEndPrefix.size()), count) || count < 0 ||
                static_cast<size_t>(count) != entries)
                problems.push_back(
                    Format("line %zu: end line does not match the %zu entries read", lineNumber, entries));
            ended = true;
            continue;
        }
        // The first '=' is always the separator, because one inside a key is written as "%3D".
        const size_t eq = line.find('=');
        std::string key;
        int value = 0;
        if (eq == std::string_view::npos || !UnescapeKey(line.substr(0, eq), key)) {
            problems.push_back(Format("line %zu: expected key=value", lineNumber));
            continue;
        }
        // Counted before the value and duplicate checks, to match the number of lines written.
        // With "a=1", "b=x" and "# end 2", two entries are counted and one is stored, so the bad
        // value is reported but the end line is not.
        ++entries;
        if (!ParseInt(line.substr(eq + 1), value)) {
            problems.push_back(
                Format("line %zu: value of \"%s\" is not a 32-bit integer; the key is left out", lineNumber,
                       Quote(line.substr(0, eq)).c_str()));
            continue;
        }
        if (auto it = lineOf.find(key); it != lineOf.end()) {
            problems.push_back(Format("line %zu: \"%s\" repeats line %zu; the first value is kept",
                                      lineNumber, Quote(line.substr(0, eq)).c_str(), it->second));
            continue;
        }
        // Reached only with a valid value, so a key whose first line had a bad value can still be
        // taken from a later line.
        lineOf.emplace(key, lineNumber);
        values[key] = value;
    }
    // A cut line has already been reported as truncation, so the missing end line is not reported
    // a second time.
    if (!ended && !truncated) problems.push_back("the end line is missing: the file is truncated");
    return problems.empty();
}

// Same parsing with the problems joined into one line. `error` is written only on failure, and
// `values` keeps the salvaged entries then too.
bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& values, std::string& error) {
    std::vector<std::string> problems;
    if (Parse(text, values, problems)) return true;
    error = JoinProblems(problems);
    return false;
}

// Keeps the facade from pointing at a destroyed store: CurrentStore falls back to the built-in
// one.
Store::~Store() {
    if (g_store == this) g_store = nullptr;
}

// ---- memory store ---------------------------------------------------------------------------------

int MemoryStore::GetInt(std::string_view key, int def) {
    // The map compares with std::less<>, so the lookup takes the view directly and builds no
    // std::string.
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
    // A variable that is set but empty counts as unset; otherwise the path would start at the root
    // folder.
    if (xdg && *xdg) return std::string(xdg) + "/wrenhollow";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/wrenhollow";
    // With neither variable set, the folder is relative to the working directory.
    return "wrenhollow-data";
}

// An empty folder becomes ".", so the path is "./prefs.txt" and not "/prefs.txt".
FileStore::FileStore(std::string folder) : _folder(folder.empty() ? std::string(".") : std::move(folder)) {
    _path = _folder + "/" + kFileName;
    Load();
}

void FileStore::Load() {
    namespace fs = std::filesystem;
    _loadProblems.clear();
    // Each problem goes both to the log and to the list kept in the store.
    auto warn = [&](const std::string& text) {
        _loadProblems.push_back(text);
        Log::Warning(text);
    };
    if (const std::string problem = FolderProblem(_folder); !problem.empty()) {
        warn(Format("preferences folder %s %s; starting with empty preferences", _folder.c_str(),
                    problem.c_str()));
        return;
    }
    std::string why;
    std::string text;
    const RegularFile::Kind kind = RegularFile::Check(_path, why);
    if (kind == RegularFile::Kind::Missing) return; // first start: nothing saved yet
    if (kind != RegularFile::Kind::Regular || !RegularFile::Read(_path, text, why)) {
        warn(Format("preferences %s %s; starting with empty preferences", _path.c_str(), why.c_str()));
        return;
    }
    std::vector<std::string> problems;
    if (Parse(text, _values, problems)) return;
    // The copy has to be made now, since the next save replaces the damaged file.
    const std::string kept = KeepDamagedCopy(text);
    warn(Format("preferences %s is damaged (%s); kept the %zu well-formed entr%s, left out the rest; the "
                "damaged file is kept as %s",
                _path.c_str(), JoinProblems(problems).c_str(), _values.size(),
                _values.size() == 1 ? "y" : "ies",
                kept.empty() ? "nothing (the copy failed)" : kept.c_str()));
    // The next save writes the salvaged entries back as a whole file.
    _dirty = true;
}

// Returns the numbered copies, oldest first; KeepDamagedCopy depends on that order to find the
// newest and to drop the oldest.
std::vector<std::string> FileStore::DamagedCopies() const {
    std::vector<std::pair<unsigned long, std::string>> found;
    const std::string prefix = std::string(kFileName) + kDamagedSuffix;
    // With an error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
        const std::string number = name.substr(prefix.size());
        // The digit test skips a leftover such as "prefs.txt.damaged-3.tmp", and the limit of 9
        // digits keeps std::stoul in range.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) continue;
        found.emplace_back(std::stoul(number), entry.path().string());
    }
    // Sorts by number first, so copy 10 comes after copy 9; sorted as text it would come before.
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [n, path] : found) paths.push_back(std::move(path));
    return paths;
}

// Returns the path of the copy that holds `text`, new or already there, or an empty string if it
// could not be written.
std::string FileStore::KeepDamagedCopy(const std::string& text) {
    std::vector<std::string> copies = DamagedCopies();
    unsigned long next = 1;
    if (!copies.empty()) {
        const std::string& newest = copies.back();
        std::string kept, why;
        // The same damage read again (no save in between) is already kept.
        if (RegularFile::Read(newest, kept, why) && kept == text) return newest;
        // One above the newest number, not the number of copies, since old ones are deleted and
        // their count would lead to a name in use. rfind takes the last match because the folder's
        // name may contain the suffix too.
        next = std::stoul(newest.substr(newest.rfind(kDamagedSuffix) + std::strlen(kDamagedSuffix))) + 1;
    }
    const std::string name = _path + kDamagedSuffix + std::to_string(next);
    const std::string temp = name + ".tmp";
    std::string error;
    // Written whole under a temporary name first: a full disk leaves no partial copy under a kept name.
    if (!WriteSynced(temp, text, error) || ::rename(temp.c_str(), name.c_str()) != 0) {
        ::unlink(temp.c_str());
        return {};
    }
    SyncFolder(_folder);
    copies.push_back(name);
    // The new copy is last in the list, so removing from the front drops the oldest.
    while (copies.size() > kKeptDamagedCopies) {
        ::unlink(copies.front().c_str());
        copies.erase(copies.begin());
    }
    return name;
}

void FileStore::SetInt(std::string_view key, int value) {
    auto it = _values.find(key);
    // Setting the value a key already has leaves the store as it was, so a later Save need not
    // touch the disk.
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
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(_folder, ec);
    if (ec) {
        Log::Error(
            Format("preferences %s: cannot create the folder: %s", _folder.c_str(), ec.message().c_str()));
        return;
    }
    // The temporary file sits in the same folder, since rename can't move a file across file
    // systems.
    const std::string temp = _path + ".tmp";
    std::string error;
    if (!WriteSynced(temp, Serialize(_values), error)) {
        Log::Error("preferences not saved: " + error);
        ::unlink(temp.c_str());
        return;
    }
    // rename replaces the old file in one step, so a crash leaves either the old preferences or
    // the new ones under the final name.
    if (::rename(temp.c_str(), _path.c_str()) != 0) {
        Log::Error(Format("preferences not saved: cannot rename %s to %s: %s", temp.c_str(), _path.c_str(),
                          ErrnoText().c_str()));
        ::unlink(temp.c_str());
        return;
    }
    SyncFolder(_folder);
    // Cleared only here, so after a failed save the next Save tries again.
    _dirty = false;
}

FileStore& FileStore::ForFolder(const std::string& folder) {
    // Never destroyed before exit: references handed out stay valid, and one folder never has two stores
    // writing over each other's file.
    static std::map<std::string, std::unique_ptr<FileStore>> stores;
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(folder, ec);
    // Normalizing the text maps "a/./b" and "a/b" to one store and works for a folder that does
    // not exist yet. If no absolute path can be made, the folder is used as given.
    std::filesystem::path normal = (ec ? std::filesystem::path(folder) : key).lexically_normal();
    // The root "/" has an empty filename as well, but no relative part, so it is left alone.
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path(); // "a/" is "a"
    std::unique_ptr<FileStore>& store = stores[normal.string()];
    if (!store) store = std::make_unique<FileStore>(folder);
    return *store;
}

// ---- facade ---------------------------------------------------------------------------------------

void Prefs::SetStore(Store& store) {
    // Keeps only the address, so the caller still owns the store.
    g_store = &store;
}
void Prefs::ResetStore() {
    g_store = nullptr;
}
Store& Prefs::CurrentStore() {
    // The built-in store keeps its values while another store is current, so they are there again
    // after ResetStore.
    return g_store ? *g_store : BuiltInStore();
}

} // namespace wh::prefs
