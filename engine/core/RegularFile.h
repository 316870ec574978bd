// Reading a file that content, preferences or scripts name, after checking that it is a regular file: a
// folder, a named pipe, a device, a dangling symbolic link or a link loop is refused with the reason,
// never read (a pipe would block, a folder has no size). The text is read to its end in chunks, never
// into a buffer sized from a seek, and is bounded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wh {

struct RegularFile {
    // Larger files are refused: no file of the game comes near it.
    static constexpr size_t kDefaultMaxBytes = size_t{256} << 20;

    enum class Kind : unsigned char { Regular, Missing, NotAFile };

    // What `path` is; for anything but a regular file, `why` says what is wrong in words that follow the
    // path ("is a folder, not a file", "does not exist").
    static Kind Check(const std::string& path, std::string& why);
    // The whole file into `text`; false with `why` (without the path) when it is not a regular file or
    // cannot be read to its end.
    static bool Read(const std::string& path, std::string& text, std::string& why,
                     size_t maxBytes = kDefaultMaxBytes);
    static bool Read(const std::string& path, std::vector<char>& text, std::string& why,
                     size_t maxBytes = kDefaultMaxBytes);
};

} // namespace wh
