#pragma once
// The data folder belongs to one game at a time: a lock file in it, held for the life of the
// process (the system drops it when the process ends, however it ends).
#include <string>

namespace eng {

class DataLock {
  public:
    static constexpr const char* fileName = "oikist.lock";

    DataLock() = default;
    ~DataLock();
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

    // False, with the reason, when another game holds the folder or the lock cannot be made.
    bool acquire(const std::string& dataDir, std::string* why);
    bool held() const { return fd_ >= 0; }
    // The last acquire failed because another process holds the lock.
    bool busy() const { return busy_; }

  private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace eng
