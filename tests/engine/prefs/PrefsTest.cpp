/*
 * Checks the preference stores: the file format, what survives a crash or damage, bad paths, and
 * the Prefs facade on top. The file tests work in a temporary folder of their own, write through
 * one FileStore and read through a new one, so that only what reached the disk counts. Damaged
 * files are written by hand, and a log capture opened before the store sees the warnings given
 * while it loads. The facade keeps one current store for the whole process, so tests that set it
 * also reset it.
 */
#include "engine/prefs/Prefs.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wh::prefs {
namespace {

namespace fs = std::filesystem;

// Owns a folder with a unique name and removes it with its contents, so tests cannot see each
// other's files.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change. It also creates the folder.
        std::string pattern = (fs::temp_directory_path() / "wh_prefs_XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

// Binary mode and a std::string keep the bytes exactly as given, zero bytes included, which the
// damage tests rely on.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileStore, RoundTripKeepsEveryKeyAndValue) {
    TempFolder dir;
    // The values include both ends of the int range; the lowest is written as a subtraction
    // because 2147483648 does not fit an int. The keys cover the empty key and characters the
    // format itself uses, such as the equals sign, the hash and the newline. The key with a zero
    // byte needs its length of 7, or it would end at that byte.
    const std::vector<std::pair<std::string, int>> cases = {
        {"ls_current_level", 7},
        {"c_wallet_0", -2147483647 - 1},
        {"WH_diamondsNumber", 2147483647},
        {"", 1},
        {"with space=and%#hash\nnewline", 42},
        {std::string("bin\x01\xff\0x", 7), 3},
        {"ünïcode", 5},
    };
    {
        FileStore store(dir.Path);
        for (const auto& [k, v] : cases) store.SetInt(k, v);
        store.Save();
    }
    FileStore reread(dir.Path);
    for (const auto& [k, v] : cases) {
        EXPECT_TRUE(reread.HasKey(k)) << k;
        EXPECT_EQ(reread.GetInt(k, -1), v) << k;
    }
    // No key may be split or merged on the way: a raw newline in a key, for instance, would
    // otherwise add a line.
    EXPECT_EQ(reread.Values().size(), cases.size());
    // Saving goes through this temporary file, which must be gone once the save has finished.
    EXPECT_FALSE(fs::exists(dir.Path + "/prefs.txt.tmp"));
}

// Save is the only step that writes. The store ends with a changed to 2 and b added, and its
// destructor must not write either.
TEST(FileStore, UnsavedChangesAreNotOnDisk) {
    TempFolder dir;
    {
        FileStore store(dir.Path);
        store.SetInt("a", 1);
        store.Save();
        store.SetInt("a", 2);
        store.SetInt("b", 3);
    }
    FileStore reread(dir.Path);
    EXPECT_EQ(reread.GetInt("a"), 1);
    EXPECT_FALSE(reread.HasKey("b"));
}

TEST(FileStore, DeleteKeyAndHasKey) {
    TempFolder dir;
    FileStore store(dir.Path);
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k", 9), 9);
    // A stored 0 is a value like any other: HasKey must say true, though 0 could be taken for
    // missing.
    store.SetInt("k", 0);
    EXPECT_TRUE(store.HasKey("k"));
    store.Save();
    store.DeleteKey("k");
    // Deleting a key that was not there is allowed and changes nothing.
    store.DeleteKey("never-there");
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetInt("k", 9), 9);
    store.Save();
    FileStore reread(dir.Path);
    // The first save put k on disk, so this shows that a deletion is also written by the next
    // save.
    EXPECT_FALSE(reread.HasKey("k"));
}

TEST(FileStore, CrashBetweenWriteAndRenameKeepsLastSavedState) {
    TempFolder dir;
    {
        FileStore store(dir.Path);
        store.SetInt("ls_current_level", 4);
        store.Save();
    }
    // What a crash after writing the new file but before the rename leaves: a stale (here half-written)
    // temporary file beside the intact old one.
    WriteFile(dir.Path + "/prefs.txt.tmp", "# wrenhollow preferences\nls_current_level=5\nls_cur");
    // Opened before the store, because the file is read while the store is constructed.
    LogCapture log;
    FileStore store(dir.Path);
    EXPECT_EQ(store.GetInt("ls_current_level"), 4);
    // A leftover temporary file is normal after a crash, so it is neither read nor warned about.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The next save replaces the stale file and goes through.
    store.SetInt("ls_current_level", 6);
    store.Save();
    EXPECT_FALSE(fs::exists(dir.Path + "/prefs.txt.tmp"));
    EXPECT_EQ(FileStore(dir.Path).GetInt("ls_current_level"), 6);
}

using Values = std::map<std::string, int, std::less<>>;

// Every well-formed line of a damaged file is kept; only the damaged ones are dropped, each named.
TEST(FileStore, DamagedFileKeepsEveryWellFormedLine) {
    const std::string head = "# wrenhollow preferences\n";
    // An intact file has the header, one key=value per line, and an end line with the number of
    // entries. The cases cut or extend this text.
    const std::string good = head + "c_wallet_0=10\nc_wallet_1=20\n# end 2\n";
    struct Case {
        const char* Name;
        std::string Text;
        Values Kept;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}, "empty"},
        {"truncated mid line", good.substr(0, 40), {{"c_wallet_0", 10}}, "line 3 is cut off"},
        {"truncated at a line end",
         good.substr(0, good.find("c_wallet_1")),
         {{"c_wallet_0", 10}},
         "end line is missing"},
        {"wrong end count", head + "c_wallet_0=10\n# end 2\n", {{"c_wallet_0", 10}}, "end line"},
        {"no header", "c_wallet_0=10\n# end 1\n", {{"c_wallet_0", 10}}, "header"},
        {"not an integer",
         head + "ls_current_level=abc\nc_wallet_0=5\n# end 2\n",
         {{"c_wallet_0", 5}},
         "line 2: value of \"ls_current_level\" is not a 32-bit integer"},
        {"out of range",
         head + "c_wallet_0=2147483648\nc_wallet_1=1\n# end 2\n",
         {{"c_wallet_1", 1}},
         "not a 32-bit integer"},
        {"no equals sign",
         head + "c_wallet_0\nc_wallet_1=3\n# end 1\n",
         {{"c_wallet_1", 3}},
         "line 2: expected key=value"},
        {"bad escape", head + "c%4=1\nok=2\n# end 1\n", {{"ok", 2}}, "key=value"},
        {"garbage bytes", std::string("\x00\x13\xff\xfe", 4), {}, "header"},
        {"text after end",
         good + "x=1\n",
         {{"c_wallet_0", 10}, {"c_wallet_1", 20}, {"x", 1}},
         "after the end"},
        {"repeated key", head + "a=1\na=2\n# end 2\n", {{"a", 1}}, "\"a\" repeats line 2"},
        {"control bytes in a bad key", head + "\x1b[2J=x\nb=1\n# end 2\n", {{"b", 1}}, "key=value"},
        {"one bad line among many",
         head + "a=1\nb=2\nc==\nd=4\n# end 4\n",
         {{"a", 1}, {"b", 2}, {"d", 4}},
         "line 4: value of \"c\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder dir;
        const std::string path = dir.Path + "/prefs.txt";
        WriteFile(path, c.Text);
        LogCapture log;
        FileStore store(dir.Path);
        EXPECT_EQ(store.Values(), c.Kept);
        // One damaged file gives one warning, which must name both the path and the problem.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        const std::string& line = log.Lines()[0].Text;
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(c.Expected), std::string::npos) << line;
        // The key with an escape byte comes from the file, and a raw one in the log could control
        // the terminal that shows it.
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "a control byte reached the log";
        EXPECT_EQ(store.LoadProblems(), std::vector<std::string>{line});
        // The damaged file is kept aside for a person to look at.
        ASSERT_EQ(store.DamagedCopies().size(), 1u);
        // The copy must match the damaged text byte for byte, not the salvaged entries.
        EXPECT_EQ(ReadFile(store.DamagedCopies()[0]), c.Text);
        // The next save writes the salvaged entries back whole.
        store.Save();
        LogCapture again;
        EXPECT_EQ(FileStore(dir.Path).Values(), c.Kept);
        // After the save the file has a header and a correct end line again, so it loads without a
        // warning.
        EXPECT_EQ(again.Count(LogLevel::Warning), 0);
    }
}

TEST(FileStore, KeepsTheLastFewDamagedCopiesUnderDistinctNames) {
    TempFolder dir;
    const std::string path = dir.Path + "/prefs.txt";
    // Each pass overwrites the file with new damage, and constructing the store is what makes the
    // copy.
    for (int i = 1; i <= 5; ++i) {
        WriteFile(path, "damage " + std::to_string(i));
        FileStore store(dir.Path);
        if (i == 5) {
            // The file still holds the damage already copied, so reading it again must not use up
            // a number or push out an older copy.
            FileStore sameDamageAgain(dir.Path); // read twice without a save: no second copy of it
        }
    }
    FileStore store(dir.Path);
    const std::vector<std::string> copies = store.DamagedCopies();
    ASSERT_EQ(copies.size(), FileStore::kKeptDamagedCopies);
    for (size_t i = 0; i < copies.size(); ++i) {
        // Numbers go on rising while old copies are dropped. After five damages the oldest one
        // kept is number 3, and copy n holds the text of damage n.
        EXPECT_EQ(copies[i], path + ".damaged-" + std::to_string(i + 3));
        EXPECT_EQ(ReadFile(copies[i]), "damage " + std::to_string(i + 3));
    }
    EXPECT_FALSE(fs::exists(path + ".damaged-6.tmp"));

    // A copy that cannot be written whole (here its temporary name is taken by a folder, as a full disk
    // would fail the write) is not made, and the kept ones stay as they were.
    fs::create_directory(path + ".damaged-6.tmp");
    WriteFile(path, "damage 6");
    LogCapture log;
    FileStore failed(dir.Path);
    EXPECT_TRUE(log.Contains("the damaged file is kept as nothing (the copy failed)")) << log.Lines()[0].Text;
    // The oldest copy may only be dropped once the new one is complete, or a failed copy would
    // cost a good one.
    EXPECT_EQ(failed.DamagedCopies(), copies);
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(ReadFile(copies[i]), "damage " + std::to_string(i + 3));
}

TEST(FileStore, PathsThatCannotHoldPreferencesAreWarnedAbout) {
    struct Case {
        const char* Name;
        // Gets the temporary folder, builds the bad path in it and returns the folder the store
        // should open, which in some rows is itself the bad path.
        std::function<std::string(const std::string&)> Make; // returns the folder to use
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"file is a dangling link",
         [](const std::string& d) {
             fs::create_symlink(d + "/nowhere", d + "/prefs.txt");
             return d;
         },
         "prefs.txt is a symbolic link to a file that does not exist"},
        {"file is a link loop",
         [](const std::string& d) {
             // The link points at itself, so following it never reaches a file.
             fs::create_symlink(d + "/prefs.txt", d + "/prefs.txt");
             return d;
         },
         "prefs.txt is a symbolic link loop"},
        {"file is a folder",
         [](const std::string& d) {
             fs::create_directory(d + "/prefs.txt");
             return d;
         },
         "prefs.txt is a folder, not a file"},
        {"file is a pipe",
         [](const std::string& d) {
             ::mkfifo((d + "/prefs.txt").c_str(), 0644);
             return d;
         },
         "prefs.txt is a named pipe (FIFO), not a file"},
        {"folder is a file",
         [](const std::string& d) {
             WriteFile(d + "/plain", "x");
             return d + "/plain";
         },
         "plain is a file, not a folder"},
        {"folder is a dangling link",
         [](const std::string& d) {
             fs::create_symlink(d + "/gone", d + "/data");
             return d + "/data";
         },
         "data is a symbolic link to a folder that does not exist"},
        {"folder is a link loop",
         [](const std::string& d) {
             fs::create_symlink(d + "/data", d + "/data");
             return d + "/data";
         },
         "data is a symbolic link loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder dir;
        const std::string folder = c.Make(dir.Path);
        LogCapture log;
        // Constructing the store must return in every row. In the pipe row a plain blocking open
        // for reading would wait for a writer that never comes.
        FileStore store(folder);
        EXPECT_TRUE(store.Values().empty());
        // A bad path does not throw: the store starts empty and gives one warning that says what
        // is wrong.
        ASSERT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_NE(log.Lines()[0].Text.find(c.Expected), std::string::npos) << log.Lines()[0].Text;
    }
}

TEST(FileStore, UnreadablePathIsLoggedAndReadAsEmpty) {
    TempFolder dir;
    fs::create_directory(dir.Path + "/prefs.txt");
    LogCapture log;
    FileStore store(dir.Path);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_TRUE(log.Contains(dir.Path + "/prefs.txt"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // Saving cannot replace a folder; it says so instead of claiming success.
    store.SetInt("a", 1);
    store.Save();
    // A file cannot be renamed over a folder, so the save fails and is logged as an error, one
    // level above the warning given on loading.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The failed save does not lose the value, which stays in memory.
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST(FileStore, MissingFolderIsCreatedOnSave) {
    TempFolder dir;
    const std::string nested = dir.Path + "/a/b";
    LogCapture log;
    FileStore store(nested);
    // A folder that does not exist yet is the normal first start, not a problem, so nothing is
    // logged.
    EXPECT_EQ(log.Lines().size(), 0u);
    store.SetInt("x", 1);
    store.Save();
    // Both missing levels, a and b, have to be created for this to be found.
    EXPECT_EQ(FileStore(nested).GetInt("x"), 1);
}

TEST(FileStore, FileIsReadableByAPerson) {
    TempFolder dir;
    FileStore store(dir.Path);
    store.SetInt("vibro_enabled", 1);
    store.SetInt("a b", -3);
    store.Save();
    // Entries are sorted by key, not kept in the order they were set: a b was set last but comes
    // first. Its space is written as %20, the character's code in hexadecimal, and the end line
    // counts the two entries.
    EXPECT_EQ(ReadFile(store.FilePath()), "# wrenhollow preferences\na%20b=-3\nvibro_enabled=1\n# end 2\n");
}

TEST(FileStore, OneStorePerFolderWhoseReferencesStayValid) {
    TempFolder a, b;
    FileStore& first = FileStore::ForFolder(a.Path);
    first.SetInt("level", 4);
    Prefs::SetStore(first);
    // The same folder spelled differently must give the same store, so the path cannot be compared
    // as plain text.
    FileStore& again = FileStore::ForFolder(a.Path + "/./");
    FileStore& other = FileStore::ForFolder(b.Path);
    // Two stores for one folder would each hold their own values, and the later save would
    // overwrite the other's.
    EXPECT_EQ(&again, &first) << "a second call made a second store for the same folder";
    EXPECT_NE(&other, &first);
    // The earlier reference and the facade still reach the live store, with the unsaved value.
    EXPECT_EQ(first.GetInt("level", -1), 4);
    EXPECT_EQ(Prefs::GetInt("level", -1), 4);
    other.SetInt("level", 9);
    // Stores of different folders share no values, even for the same key.
    EXPECT_EQ(first.GetInt("level", -1), 4);
    // The facade is shared by the whole process, so it is handed back for the tests that follow.
    Prefs::ResetStore();
}

TEST(Prefs, FacadeUsesTheStoreItIsGiven) {
    MemoryStore memory;
    Prefs::SetStore(memory);
    Prefs::SetInt("k", 3);
    Prefs::Save();
    EXPECT_EQ(memory.GetInt("k"), 3);
    // The count shows that Save was passed on once, which a store without a file could not show
    // otherwise.
    EXPECT_EQ(memory.SaveCount(), 1);
    EXPECT_TRUE(Prefs::HasKey("k"));
    Prefs::DeleteKey("k");
    EXPECT_FALSE(memory.HasKey("k"));
    // The fallback goes through the facade too, once the key is gone.
    EXPECT_EQ(Prefs::GetInt("k", 8), 8);
    Prefs::ResetStore();
    EXPECT_EQ(&Prefs::CurrentStore() == &memory, false);
}

} // namespace
} // namespace wh::prefs

namespace wh::prefs {
namespace {

TEST(Prefs, FacadeLetsGoOfADestroyedStore) {
    {
        // The scope destroys the store while the facade still has it as the current one, with no
        // reset before that.
        MemoryStore memory;
        Prefs::SetStore(memory);
        Prefs::SetInt("k", 3);
    }
    // The facade must not reach into the destroyed store (asan checks); it falls back to memory.
    Prefs::SetInt("k", 4);
    // The value is read back, so the fallback really stores and does not just ignore calls.
    EXPECT_EQ(Prefs::GetInt("k"), 4);
    Prefs::DeleteKey("k");
    Prefs::ResetStore();
}

} // namespace
} // namespace wh::prefs
