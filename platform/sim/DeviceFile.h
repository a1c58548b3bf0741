// The devices file: the four sockets' devices as they stand, so that successive runs see the same
// devices, as a real socket does: every programmed page, the OTP pages and their protection, the
// factory bad blocks, the unique and device IDs and the fault settings. Features are not kept
// (they reset at power-up). The format is in DeviceFile.cpp.
//
// A file is untrusted input: every field is checked before anything is loaded, and a refusal says
// what and where ("socket 2: factory bad block 0xFF000005 beyond the device at byte 301").
#ifndef SIM_DEVICEFILE_H
#define SIM_DEVICEFILE_H

#include <string>
#include <vector>

#include "basetypes.h"

namespace sim {

class Board;

// Checks a devices file's bytes; false with error saying what is wrong and at which byte.
bool CheckDevices(const std::vector<u8>& bytes, std::string* error = nullptr);
// Checks the bytes, then loads them into the board's devices; a refused file leaves them as they were.
bool LoadDevices(Board& board, const std::vector<u8>& bytes, std::string* error = nullptr);
// The same from a file, which must be a regular one.
bool LoadDevices(Board& board, const std::string& path, std::string* error = nullptr);
// A true save (HostFile.h): on failure the file is as it was and error gives the cause.
bool SaveDevices(const Board& board, const std::string& path, std::string* error = nullptr);

// One run's hold on its devices file, from before the load to after the save, so that a second
// run on the file is refused at once and no run saves over what another saved after it loaded.
// The lock is on the save's temporary (the file's name + ".tmp"), made when the run starts and
// renamed over the file by the save; its descriptor stays locked until the holder ends. A
// temporary left by a stopped run is no data: it is taken over, and it does not stop a save.
class DevicesFileLock {
 public:
  enum class State {
    HELD,
    IN_USE,  // another run holds it
    NONE,    // no temporary can be made there (a missing or read-only folder, a name taken by a
             // folder): no run can save there either, and this run's save reports why
  };
  explicit DevicesFileLock(std::string path);
  // Releases the lock; a temporary that was never saved is removed.
  ~DevicesFileLock();
  DevicesFileLock(const DevicesFileLock&) = delete;
  DevicesFileLock& operator=(const DevicesFileLock&) = delete;

  State state() const { return m_state; }
  // The file's bytes as they stand under the lock; *exists false (and no bytes) when there is no file.
  bool Read(std::vector<u8>* bytes, bool* exists, std::string* error) const;
  bool Save(const Board& board, std::string* error);

 private:
  std::string m_path;
  std::string m_tmp;
  int m_fd = -1;
  u64 m_dev = 0, m_ino = 0;
  bool m_saved = false;
  State m_state = State::NONE;
};

}  // namespace sim

#endif
