/*
 * Guards the data folder with an exclusive flock, held for as long as the descriptor stays open.
 */
#include "engine/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

DataLock::~DataLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

bool DataLock::acquire(const std::string& dataDir, std::string* why) {
    // A repeated call succeeds at once, without looking at dataDir.
    if (fd_ >= 0) return true;
    const std::string path = dataDir + "/" + fileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (why) *why = "cannot lock the data folder " + dataDir + ": " + std::strerror(errno);
        return false;
    }
    // LOCK_NB makes a held lock fail immediately instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        busy_ = err == EWOULDBLOCK;
        if (why)
            *why = err == EWOULDBLOCK ? "another game is already using the data folder " + dataDir
                                      : "cannot lock the data folder " + dataDir + ": " + std::strerror(err);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace eng
