// The simulated-channel back end: one Unix-socket connection to the channel
// simulator per socket path, shared by the capture and playback devices. The
// simulator sends what the station hears in frames at 48 kHz real time; each
// frame is delivered to capture and answered at once with as many samples of
// playback, so the station's playback runs on the simulator's clock. Keying
// is sent as its own frame when it changes.
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound_backend.h"
#include "platform/sound_sim_protocol.h"

namespace platform {
namespace {

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

class SimConnection {
 public:
  explicit SimConnection(std::string path) : path_(std::move(path)) {}
  ~SimConnection() {
    stop_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  int Connect() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path_.size() >= sizeof addr.sun_path) {
      SoundNote("simulator socket path too long: " + path_);
      return kWaveInvalParam;
    }
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      SoundNote("cannot reach the channel simulator at " + path_ + ": " + std::strerror(errno));
      return kWaveNoDriver;
    }
    thread_ = std::thread([this] { Run(); });
    return kWaveOk;
  }

  // Attach and detach wait for a frame being handled, so once detached the
  // device gets no further call.
  void SetInput(WaveIn* in) {
    std::lock_guard<std::mutex> l(m_);
    in_ = in;
  }
  void SetOutput(WaveOut* out) {
    std::lock_guard<std::mutex> l(m_);
    out_ = out;
  }

  void SendKey(bool keyed) {
    const SimFrameHeader h{kSimKey, keyed ? 1u : 0u};
    std::lock_guard<std::mutex> l(send_m_);
    WriteAll(fd_, &h, sizeof h);
  }

 private:
  // Reads exactly n bytes; false at the end of the stream or on stop.
  bool ReadAll(void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
      pollfd pfd{fd_, POLLIN, 0};
      const int r = ::poll(&pfd, 1, 100);
      if (stop_) return false;
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) continue;
      const ssize_t got = ::recv(fd_, p, n, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }

  void Run() {
    std::vector<int16_t> heard, played;
    for (;;) {
      SimFrameHeader h;
      if (!ReadAll(&h, sizeof h)) break;
      if (h.type != kSimAudio || h.count > kSimMaxSamples) {
        SoundNote("channel simulator sent a bad frame; leaving it");
        break;
      }
      heard.resize(h.count);
      played.resize(h.count);
      if (!ReadAll(heard.data(), h.count * sizeof(int16_t))) break;
      {
        std::lock_guard<std::mutex> l(m_);
        if (in_) DeliverCapture(in_, heard.data(), h.count);
        if (out_) {
          PullPlayback(out_, played.data(), h.count);
        } else {
          std::fill(played.begin(), played.end(), 0);
        }
      }
      const SimFrameHeader reply{kSimAudio, h.count};
      std::lock_guard<std::mutex> l(send_m_);
      if (!WriteAll(fd_, &reply, sizeof reply) ||
          !WriteAll(fd_, played.data(), h.count * sizeof(int16_t)))
        break;
    }
    if (!stop_) SoundNote("lost the channel simulator at " + path_);
  }

  std::string path_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_, send_m_;
  WaveIn* in_ = nullptr;
  WaveOut* out_ = nullptr;
};

// One connection per socket path while a device uses it.
std::mutex g_conn_mutex;
std::map<std::string, std::weak_ptr<SimConnection>> g_connections;

int GetConnection(const std::string& path, std::shared_ptr<SimConnection>* out) {
  std::lock_guard<std::mutex> l(g_conn_mutex);
  if (auto c = g_connections[path].lock()) {
    *out = std::move(c);
    return kWaveOk;
  }
  auto c = std::make_shared<SimConnection>(path);
  const int rc = c->Connect();
  if (rc != kWaveOk) return rc;
  g_connections[path] = c;
  *out = std::move(c);
  return kWaveOk;
}

class SimInput : public InputDriver {
 public:
  SimInput(std::shared_ptr<SimConnection> c, WaveIn* in) : conn_(std::move(c)) { conn_->SetInput(in); }
  ~SimInput() override { conn_->SetInput(nullptr); }

 private:
  std::shared_ptr<SimConnection> conn_;
};

class SimOutput : public OutputDriver {
 public:
  SimOutput(std::shared_ptr<SimConnection> c, WaveOut* out) : conn_(std::move(c)) {
    conn_->SetOutput(out);
  }
  ~SimOutput() override {
    conn_->SetOutput(nullptr);
    conn_->SendKey(false);
  }
  void SetKeyed(bool keyed) override { conn_->SendKey(keyed); }

 private:
  std::shared_ptr<SimConnection> conn_;
};

}  // namespace

int OpenSimInput(WaveIn* in, const std::string& socket, uint32_t rate,
                 std::unique_ptr<InputDriver>* driver) {
  if (rate != 48000) return kWaveBadFormat;
  std::shared_ptr<SimConnection> c;
  const int rc = GetConnection(socket, &c);
  if (rc == kWaveOk) *driver = std::make_unique<SimInput>(std::move(c), in);
  return rc;
}

int OpenSimOutput(WaveOut* out, const std::string& socket, uint32_t rate,
                  std::unique_ptr<OutputDriver>* driver) {
  if (rate != 48000) return kWaveBadFormat;
  std::shared_ptr<SimConnection> c;
  const int rc = GetConnection(socket, &c);
  if (rc == kWaveOk) *driver = std::make_unique<SimOutput>(std::move(c), out);
  return rc;
}

}  // namespace platform
