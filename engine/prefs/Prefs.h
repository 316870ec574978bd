// Integer key-value preferences with an explicit flush. The game talks to the static `Prefs` facade; the
// platform picks the store behind it (a file on desktop, browser storage on the web, memory in tests).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wh::prefs {

class Store {
public:
    // A store destroyed while the facade uses it hands the facade back to the built-in memory store.
    virtual ~Store();
    virtual int GetInt(std::string_view key, int def = 0) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Makes every change so far durable.
    virtual void Save() = 0;
};

// Values held in memory only; Save counts flushes so tests can see them.
class MemoryStore : public Store {
public:
    int GetInt(std::string_view key, int def = 0) override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void Save() override { ++_saves; }

    int SaveCount() const { return _saves; }
    const std::map<std::string, int, std::less<>>& Values() const { return _values; }

protected:
    std::map<std::string, int, std::less<>> _values;

private:
    int _saves = 0;
};

// Values kept in `<folder>/prefs.txt`, one `key=value` line each, keys percent-escaped. The file is read
// once at construction; Save writes a temporary file, syncs it and renames it over the old one, so a crash
// at any point leaves either the old or the new file whole. A damaged file keeps every well-formed line
// (a line with a value that is not an integer leaves that key alone out); the damage is logged as one
// warning (path and what was wrong) and the damaged text is kept as `prefs.txt.damaged-<n>`, the last
// three copies under increasing numbers. A path that is not a regular file (a folder, a pipe, a dangling
// link, a link loop) or a folder that is a file is logged and read as empty.
class FileStore : public MemoryStore {
public:
    explicit FileStore(std::string folder);

    void SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    // Writes only when something changed since the last successful save. Failures are logged as errors
    // and leave the values in memory (a later Save tries again).
    void Save() override;

    const std::string& FilePath() const { return _path; }
    // The warnings the load logged, for a run's trace (the store is made before the trace opens).
    const std::vector<std::string>& LoadProblems() const { return _loadProblems; }
    // The kept damaged copies, oldest first.
    std::vector<std::string> DamagedCopies() const;
    static constexpr size_t kKeptDamagedCopies = 3;
    const std::string& Folder() const { return _folder; }

    // `$XDG_DATA_HOME/wrenhollow`, else `$HOME/.local/share/wrenhollow`, else `./wrenhollow-data`.
    static std::string DefaultFolder();
    // The process's one store for `folder` (the same folder however it is spelled), made on first use and
    // kept until the process ends.
    static FileStore& ForFolder(const std::string& folder);

private:
    void Load();
    // Keeps `text` as the next numbered damaged copy and drops the oldest beyond the kept count; returns
    // the copy's path, or "" when it could not be written whole.
    std::string KeepDamagedCopy(const std::string& text);

    std::string _folder;
    std::string _path;
    bool _dirty = false;
    std::vector<std::string> _loadProblems;
};

// The file format, exposed for tests and tools. Parse reads every well-formed entry of `text` into
// `values`; for a damaged text it returns false and lists each problem (a line and what is wrong with it),
// or, in the second form, the first few joined in one line.
std::string EscapeKey(std::string_view key);
bool UnescapeKey(std::string_view text, std::string& key);
std::string Serialize(const std::map<std::string, int, std::less<>>& values);
bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& values,
           std::vector<std::string>& problems);
bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& values, std::string& error);

// The store the game uses. Until SetStore is called, a process-wide MemoryStore serves.
class Prefs {
public:
    static void SetStore(Store& store);
    static void ResetStore(); // back to the built-in memory store
    static Store& CurrentStore();

    static int GetInt(std::string_view key, int def = 0) { return CurrentStore().GetInt(key, def); }
    static void SetInt(std::string_view key, int value) { CurrentStore().SetInt(key, value); }
    static bool HasKey(std::string_view key) { return CurrentStore().HasKey(key); }
    static void DeleteKey(std::string_view key) { CurrentStore().DeleteKey(key); }
    static void Save() { CurrentStore().Save(); }
};

} // namespace wh::prefs
