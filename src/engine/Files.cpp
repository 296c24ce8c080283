/*
 * Finds the data and asset folders and does the file work on them through std::filesystem and
 * POSIX calls. Relative names go through path, which puts them under dataDir_. writeAtomic, remove
 * and rename report a success through changed, which runs onChanged on the calling thread. A
 * failed step shows in the return value, and some methods also put a reason in why when that
 * pointer is not null.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace eng {

std::string Files::resolveDataDir(const std::string& flag) {
    if (!flag.empty()) return flag;
    // A variable that is set but empty counts as unset, so the result never becomes /oikist at the
    // root.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/oikist";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/oikist";
    return "./oikist-data";
}

std::string Files::assetDir() {
    if (const char* a = std::getenv("OIKIST_ASSETS"); a && *a) return a;
    std::error_code ec;
    // On Linux this link names the running program: /opt/x/bin/game leads to
    // /opt/x/share/oikist/assets. Where the link or that folder is missing, the path compiled in
    // as OIKIST_ASSET_DIR is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path().parent_path() / "share" / "oikist" / "assets";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return OIKIST_ASSET_DIR;
}

Files::Files(std::string dataDir) : dataDir_(std::move(dataDir)) {}

bool Files::prepare(std::string* why) {
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    if (ec) {
        if (why) *why = "cannot create the data folder " + dataDir_ + ": " + ec.message();
        return false;
    }
    // create_directories also succeeds for a folder that already exists, which may still be
    // read-only.
    if (::access(dataDir_.c_str(), W_OK) != 0) {
        if (why) *why = "the data folder " + dataDir_ + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string Files::path(const std::string& rel) const {
    if (!rel.empty() && rel[0] == '/') return rel;
    return dataDir_ + "/" + rel;
}

bool Files::exists(const std::string& rel) const {
    std::error_code ec;
    return fs::is_regular_file(path(rel), ec);
}

std::optional<std::string> Files::readAbsolute(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::optional<std::string> Files::read(const std::string& rel) const { return readAbsolute(path(rel)); }

bool Files::writeAtomic(const std::string& rel, const std::string& bytes, std::string* why) {
    std::string target = path(rel);
    if (failWrites) {
        if (why) *why = "no space left on device";
        return false;
    }
    std::error_code ec;
    // An error here is left to open below, which fails in turn and gives the reason.
    fs::create_directories(fs::path(target).parent_path(), ec);
    // The temporary file lies beside the target because rename can replace a file in one step only
    // within one file system.
    std::string tmp = tempPathFor(target);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    size_t off = 0;
    while (off < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from off; an interrupted call
        // is repeated.
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (why) *why = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += static_cast<size_t>(n);
    }
    // Close even when the flush failed, or every failed save would leak a descriptor.
    const bool flushed = !flushWrites || ::fsync(fd) == 0;
    // errno is saved before close can overwrite it, so that a failed flush gives its own reason.
    const int flushErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed) {
        if (why) *why = std::strerror(flushed ? errno : flushErr);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        if (why) *why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    changed();
    return true;
}

void Files::changed() {
    if (onChanged) onChanged();
}

bool Files::remove(const std::string& rel) {
    std::error_code ec;
    // False both for an error and for a name that was not there, so changed is not called then.
    bool removed = fs::remove(path(rel), ec);
    if (removed) changed();
    return removed;
}

bool Files::rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(path(from), path(to), ec);
    if (!ec) changed();
    return !ec;
}

bool Files::copy(const std::string& from, const std::string& to) {
    // Holds the whole file in memory; the copy appears under its name only once complete.
    auto bytes = read(from);
    if (!bytes) return false;
    return writeAtomic(to, *bytes);
}

bool Files::makeDirs(const std::string& rel) {
    std::error_code ec;
    fs::create_directories(path(rel), ec);
    return !ec;
}

std::vector<std::string> Files::list(const std::string& rel) const {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an end iterator, hence an empty list. The sort is
    // needed because the system returns entries in no fixed order.
    for (auto& e : fs::directory_iterator(path(rel), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool Files::syncFolderOf(const std::string& rel, std::string* why) {
    if (!flushWrites) return true;
    const std::string dir = fs::path(path(rel)).parent_path().string();
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    // fsync on the folder writes out its entries, which fsync on a file within it need not do.
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok && why) *why = std::strerror(err);
    return ok;
}

bool Files::occupied(const std::string& rel) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path(rel), ec));
}

std::optional<std::string> Files::readLimited(const std::string& rel, size_t maxBytes,
                                              std::string* why) const {
    auto refuse = [&](const std::string& w) -> std::optional<std::string> {
        if (why) *why = w;
        return std::nullopt;
    };
    // Non-blocking, so that a pipe in the file's place cannot hang the game.
    int fd = ::open(path(rel).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(std::strerror(errno));
    struct stat st {};
    // fstat asks about the descriptor already open, so the file checked here is the one read
    // below, even if the name is given to another meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return refuse("it is " + std::to_string(st.st_size) + " bytes, more than the " +
                      std::to_string(maxBytes) + " it may be");
    }
    std::string bytes(size_t(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);  // a file that shrank while read is judged by what was there
    return bytes;
}

int64_t Files::modifiedTime(const std::string& rel) const {
    struct stat st {};
    // lstat, so a link gives its own time. A time of 2 s and 5 ns becomes 2000000005.
    if (::lstat(path(rel).c_str(), &st) != 0) return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string Files::tempPathFor(const std::string& target) {
    // Process 4711 writing a/save gets a/save.4711.tmp; removeStaleTemps looks for that ending.
    return target + "." + std::to_string(::getpid()) + ".tmp";
}

void Files::removeStaleTemps() {
    std::error_code ec;
    // Subfolders are not entered, and the length test below keeps a file named just .tmp.
    for (auto& e : fs::directory_iterator(dataDir_, ec)) {
        const std::string n = e.path().filename().string();
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0 && e.is_regular_file(ec))
            fs::remove(e.path(), ec);
    }
}

}  // namespace eng
