/*
 * Checks from the outside in: the path resolves, is a directory, has entries, and holds a regular
 * build.json. The first failed check fills error and returns false; success leaves error
 * untouched.
 */
#include "app/main/AssetFolder.h"

#include "engine/core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace wh::app {

bool CheckAssetFolder(const std::string& folder, const std::string& option, std::string& error) {
    namespace fs = std::filesystem;
    // With option "--assets" and folder "art", messages start "--assets art: ".
    const std::string named = option + " " + folder + ": ";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // Saved now because the lstat below may overwrite errno.
        const int code = errno;
        struct stat link {};
        // stat follows links and lstat does not, so a path missing to the first but found by the
        // second is a dangling link.
        if (code == ENOENT && ::lstat(folder.c_str(), &link) == 0)
            error = named + "is a symbolic link to a folder that does not exist";
        else if (code == ENOENT || code == ENOTDIR)
            error = named + "the folder does not exist";
        else if (code == ELOOP)
            error = named + "is a symbolic link loop";
        else
            error = named + "cannot be reached: " + std::strerror(code);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = named + "is a file, not a folder";
        return false;
    }
    std::error_code ec;
    // A failed open also yields the end iterator, so ec tells an unreadable folder from an empty
    // one.
    if (fs::directory_iterator(folder, ec) == fs::directory_iterator() && !ec) {
        error = named + "the folder is empty; an asset folder holds build.json, catalog.json and the scenes";
        return false;
    }
    std::string why;
    const std::string buildList = (fs::path(folder) / "build.json").string();
    switch (RegularFile::Check(buildList, why)) {
    case RegularFile::Kind::Regular:
        return true;
    case RegularFile::Kind::Missing:
        error = named + "not an asset folder: it has no build list (build.json)";
        return false;
    case RegularFile::Kind::NotAFile:
        error = named + "its build list build.json " + why;
        return false;
    }
    return false;
}

} // namespace wh::app
