#pragma once
// Data folder and file access: the only door from the rules to the file system.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Files {
  public:
    // dataDir: --data-dir, else $XDG_DATA_HOME/oikist, else ~/.local/share/oikist.
    static std::string resolveDataDir(const std::string& flag);
    // The folder of shipped content (assets/).
    static std::string assetDir();

    explicit Files(std::string dataDir);
    const std::string& dataDir() const { return dataDir_; }
    // Creates the data folder; false (with a reason) when it cannot be made or written.
    bool prepare(std::string* why = nullptr);

    // Paths given to these are relative to the data folder unless absolute.
    std::string path(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    std::optional<std::string> read(const std::string& rel) const;
    // Written whole to a temporary file in the same folder, flushed, then renamed over the old one.
    bool writeAtomic(const std::string& rel, const std::string& bytes, std::string* why = nullptr);
    bool remove(const std::string& rel);
    // Flushes the folder holding rel, so that renames in it survive a power cut.
    bool syncFolderOf(const std::string& rel, std::string* why = nullptr);
    bool rename(const std::string& from, const std::string& to);
    bool copy(const std::string& from, const std::string& to);
    bool makeDirs(const std::string& rel);
    std::vector<std::string> list(const std::string& rel) const;

    // Something is there (a file, a folder, a link even if it leads nowhere, a pipe, ...).
    bool occupied(const std::string& rel) const;
    // A regular file of at most maxBytes, read whole; anything else is refused by its size or
    // kind before a byte is read, with the reason.
    std::optional<std::string> readLimited(const std::string& rel, size_t maxBytes, std::string* why) const;
    // Nanoseconds since the epoch of the last change of the file, 0 when there is none.
    int64_t modifiedTime(const std::string& rel) const;
    // Removes the temporary files of writes that never finished (a game killed mid-write).
    // Only safe while this process holds the data folder's lock.
    void removeStaleTemps();
    // The per-process temporary name for a write to target, so two writers never share one.
    static std::string tempPathFor(const std::string& target);

    // Absolute-path helpers for shipped content.
    static std::optional<std::string> readAbsolute(const std::string& path);

    // Called after every change that reached the folder (a write, a rename, a removal): the
    // browser build copies its in-memory folder to the page's persistent store then.
    std::function<void()> onChanged;

    // Fault injection for tests: every write fails as a full disk would.
    // Read by the writer thread too.
    std::atomic<bool> failWrites = false;
    // Benchmarks only: writes without flushing to the disk, the anchor of the play budget.
    std::atomic<bool> flushWrites = true;

  private:
    void changed();
    std::string dataDir_;
};

}  // namespace eng
