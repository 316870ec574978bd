/*
 * Classifies paths and reads whole regular files, reporting each refusal as words that follow the
 * path. Both Read overloads go through ReadWhole, which runs Check on the path, opens it, and
 * tests the type again on the open descriptor, since the path may name something else by then. The
 * bytes are then read in chunks under a size limit. A failed read leaves the output empty.
 */
#include "engine/core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wh {
namespace {

// Expects a mode already known not to be regular. Symbolic links need no case, as the callers pass
// modes from stat and fstat, which follow links.
std::string TypeProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

std::string ErrnoProblem(int error) {
    switch (error) {
    case ENOENT:
        return "does not exist";
    case ENOTDIR:
        return "does not exist (a folder on its path is a file)";
    case ELOOP:
        return "is a symbolic link loop";
    case ENAMETOOLONG:
        return "is a path too long for the system";
    default:
        return std::string("cannot be read: ") + std::strerror(error);
    }
}

} // namespace

RegularFile::Kind RegularFile::Check(const std::string& path, std::string& why) {
    why.clear();
    if (path.empty()) {
        why = "is an empty path";
        return Kind::Missing;
    }
    // lstat looks at the link itself and stat at what it points to. If the first succeeds and the
    // second gives ENOENT, the link exists but its target does not, which counts as NotAFile
    // rather than Missing.
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        why = ErrnoProblem(errno);
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::NotAFile;
    }
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        const int error = errno;
        if (S_ISLNK(link.st_mode) && error == ENOENT) {
            why = "is a symbolic link to a file that does not exist";
            return Kind::NotAFile;
        }
        why = ErrnoProblem(error);
        return Kind::NotAFile;
    }
    if (!S_ISREG(target.st_mode)) {
        why = TypeProblem(target.st_mode);
        return Kind::NotAFile;
    }
    return Kind::Regular;
}

namespace {

// One body serves std::string and std::vector<char>; a buffer needs clear, reserve, size and
// insert at the end.
template <class Buffer>
bool ReadWhole(const std::string& path, Buffer& text, std::string& why, size_t maxBytes) {
    text.clear();
    if (RegularFile::Check(path, why) != RegularFile::Kind::Regular) return false;
    // Non-blocking: should a pipe replace the file after the check, the open does not hang on it; fstat
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = ErrnoProblem(errno);
        return false;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        why = ErrnoProblem(errno);
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        why = TypeProblem(opened.st_mode);
        return false;
    }
    auto tooLarge = [&] {
        why = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    };
    // The reported size allows an early refusal and a single allocation, but it is only a hint:
    // the file may grow, and some system files report 0. The loop therefore reads to the end and
    // checks the limit itself.
    if (opened.st_size > 0 && static_cast<unsigned long long>(opened.st_size) > maxBytes) return tooLarge();
    if (opened.st_size > 0) text.reserve(static_cast<size_t>(opened.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            why = ErrnoProblem(errno);
            text.clear();
            return false;
        }
        // Checked before appending, so the text never exceeds maxBytes. With a limit of 100000, a
        // full first chunk leaves 34464 bytes: a second chunk of that size passes, one byte more
        // is refused.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            text.clear();
            return tooLarge();
        }
        text.insert(text.end(), chunk, chunk + n);
    }
    return true;
}

} // namespace

bool RegularFile::Read(const std::string& path, std::string& text, std::string& why, size_t maxBytes) {
    return ReadWhole(path, text, why, maxBytes);
}

bool RegularFile::Read(const std::string& path, std::vector<char>& text, std::string& why, size_t maxBytes) {
    return ReadWhole(path, text, why, maxBytes);
}

} // namespace wh
