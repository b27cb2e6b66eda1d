// A fresh directory for a test's files, removed when the test ends, and a
// guard that restores the working directory.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes bytes to path() + "/" + name, creating parent directories.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Restores the working directory on destruction.
class WorkingDirectoryGuard {
public:
    WorkingDirectoryGuard();
    ~WorkingDirectoryGuard();

private:
    std::string saved_;
};
