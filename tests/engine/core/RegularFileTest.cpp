/*
 * Builds a temporary folder holding one of each kind of path, then checks how RegularFile
 * classifies it, what reason it gives and what text it reads. Check and Read run on the same path,
 * so the table ties the kind to the message. The size limit is tested last, and the folder is
 * removed at the end.
 */
#include "engine/core/RegularFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace wh {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, RefusesWhatIsNotAFileWithTheReasonAndReadsFilesWhole) {
    // mkdtemp replaces the X characters in place, so it needs a writable string rather than a
    // temporary.
    std::string pattern = (fs::temp_directory_path() / "wh_regular_XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir / "file.txt") << "hello";
    std::ofstream(dir / "empty.txt");
    std::ofstream(dir / "big.txt") << std::string(100, 'x');
    fs::create_directory(dir / "folder");
    // A blocking open of a pipe for reading waits for a writer, and none ever comes here, so Read
    // has to refuse it without waiting.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_symlink(dir / "gone", dir / "dangling");
    fs::create_symlink(dir / "loop", dir / "loop");
    fs::create_symlink(dir / "file.txt", dir / "link");

    struct Case {
        const char* Name;
        std::string Path;
        RegularFile::Kind Kind;
        const char* Why; // for Read; empty when it reads
        const char* Text;
    };
    const std::vector<Case> cases = {
        {"file", (dir / "file.txt").string(), RegularFile::Kind::Regular, "", "hello"},
        {"empty file", (dir / "empty.txt").string(), RegularFile::Kind::Regular, "", ""},
        {"link to a file", (dir / "link").string(), RegularFile::Kind::Regular, "", "hello"},
        {"missing", (dir / "nothing").string(), RegularFile::Kind::Missing, "does not exist", ""},
        {"under a file", (dir / "file.txt" / "x").string(), RegularFile::Kind::Missing,
         "does not exist (a folder on its path is a file)", ""},
        {"empty path", "", RegularFile::Kind::Missing, "is an empty path", ""},
        {"folder", (dir / "folder").string(), RegularFile::Kind::NotAFile, "is a folder, not a file", ""},
        {"fifo", (dir / "pipe").string(), RegularFile::Kind::NotAFile, "is a named pipe (FIFO), not a file",
         ""},
        {"device", "/dev/null", RegularFile::Kind::NotAFile, "is a device, not a file", ""},
        {"dangling link", (dir / "dangling").string(), RegularFile::Kind::NotAFile,
         "is a symbolic link to a file that does not exist", ""},
        {"link loop", (dir / "loop").string(), RegularFile::Kind::NotAFile, "is a symbolic link loop", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts with text in the output so that a refused or empty file must clear it, not merely
        // leave it alone.
        std::string why, text = "left over";
        EXPECT_EQ(RegularFile::Check(c.Path, why), c.Kind);
        const bool read = RegularFile::Read(c.Path, text, why);
        EXPECT_EQ(read, std::string(c.Why).empty());
        // On success the reason must be empty as well.
        EXPECT_EQ(why, c.Why);
        EXPECT_EQ(text, c.Text);
    }
    std::string text, why;
    // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_FALSE(RegularFile::Read((dir / "big.txt").string(), text, why, 99));
    EXPECT_EQ(why, "is larger than 99 bytes");
    EXPECT_TRUE(RegularFile::Read((dir / "big.txt").string(), text, why, 100));
    EXPECT_EQ(text.size(), 100u);
    fs::remove_all(dir);
}

} // namespace
} // namespace wh
