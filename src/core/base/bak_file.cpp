#include "core/base/bak_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace rw {

bool RenameWithoutReplacing(const std::filesystem::path& from,
                            const std::filesystem::path& to) noexcept {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // File systems without RENAME_NOREPLACE say EINVAL; a link refuses an
    // existing name the same way, and the old name then goes.
    if (errno != EINVAL || ::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    return true;
}

std::filesystem::path BakPathFor(const std::filesystem::path& path) {
    // The last dot of the name starts the extension, also at its very start
    // (".avi" -> ".bak"), unlike std::filesystem's rule.
    std::string name = path.filename().string();
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        name.resize(dot);
    }
    name += ".bak";
    std::filesystem::path bak = path;
    bak.replace_filename(name);
    return bak;
}

bool MoveAsideToBak(const std::filesystem::path& path) noexcept {
    try {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            return false;
        }
        return RenameWithoutReplacing(path, BakPathFor(path));
    } catch (...) {  // only a path's text that cannot be allocated
        return false;
    }
}

}  // namespace rw
