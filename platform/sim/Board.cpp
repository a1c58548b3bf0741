#include "Board.h"

#include "Firmware.h"

namespace sim {

namespace {
std::array<NandDevice*, Board::SOCKETS> Pointers(const std::array<std::unique_ptr<NandDevice>, Board::SOCKETS>& d) {
  return {d[0].get(), d[1].get(), d[2].get(), d[3].get()};
}
std::array<std::unique_ptr<NandDevice>, Board::SOCKETS> MakeDevices() {
  std::array<std::unique_ptr<NandDevice>, Board::SOCKETS> d;
  for (int k = 0; k < Board::SOCKETS; ++k) d[size_t(k)] = std::make_unique<NandDevice>(u32(k));
  return d;
}
}  // namespace

Board::Board(const BoardConfig& config)
    : m_mc(config.board, config.wait_states),
      m_devices(MakeDevices()),
      m_fpga(Pointers(m_devices), config.fpga_version, config.fpga_revision),
      m_stream(m_fpga) {
  m_fpga.StreamAttach(&m_stream);
  m_bus.SprSet(SPR_IMMR, IMMR_BASE);
  m_bus.Map(IMMR_BASE, IMMR_SIZE, &m_mc);
  m_bus.Map(FPGA_BASE, FPGA_SIZE, &m_fpga);
  m_bus.Map(MASS_STORAGE_BASE, MASS_STORAGE_SIZE, &m_stream);
}

Board::~Board() {
  if (Bus::Installed() == &m_bus) Bus::Install(nullptr);
}

void Board::Install() { Bus::Install(&m_bus); }

void Board::StreamConnect(Firmware& fw) {
  m_stream.SourceSet([&fw](u64 offset, u8* dst, u32 n) { return fw.ImageCopy(offset, dst, n); });
  StreamEngine* stream = &m_stream;
  fw.rl_control = [stream](u32 command, u32* status, u64* position, u32* extra) {
    return stream->Control(command, status, position, extra);
  };
}

void Board::PowerCycle() {
  for (auto& d : m_devices) d->PowerCycle();
}

}  // namespace sim
