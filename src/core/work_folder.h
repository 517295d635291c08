#pragma once

#include <filesystem>

namespace rw {

// The folder that holds the frame files of this run: documents + "/zek/".
// While one instance holds it, another instance takes "zek-2", "zek-3", ...
// so that it never deletes or overwrites the first one's frames. The hold is a
// lock on a file in the folder, so it ends with the process, also after a crash.
class WorkFolder {
public:
    // Creates (when missing) and takes the folder. Throws rw::Error
    // "Cannot create temporary directory" when no folder can be had.
    static WorkFolder Create(const std::filesystem::path& documents);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&& other) noexcept;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    WorkFolder(std::filesystem::path path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}

    std::filesystem::path path_;
    int lockFd_ = -1;
};

}  // namespace rw
