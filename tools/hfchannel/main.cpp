// hfchannel: the HF channel simulator that stations with ALE_AUDIO=sim:PATH
// join. Listens on a Unix socket, runs the 48 kHz audio clock in real time
// (10 ms steps), sends each station what it hears and takes back what it
// plays (one frame in answer to each), and runs them all through one
// ChannelHub. Runs until SIGINT or SIGTERM.
//
//   hfchannel --socket PATH [--snr DB] [--channel awgn|good|moderate|poor|poor-ale]
//             [--offset HZ] [--seed N] [--tap-dir DIR]
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_sim_protocol.h"
#include "tools/channel/channel_hub.h"

namespace {

constexpr size_t kStep = 480;          // 10 ms at 48 kHz
constexpr size_t kMaxBacklog = 4 * kStep;  // of a station's playback
constexpr size_t kMaxOutgoing = 48000 * 2 * 2;  // bytes: 2 s of heard audio

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

struct Connection {
  int fd = -1;
  int id = 0;
  std::vector<uint8_t> in;   // bytes not yet parsed
  std::vector<uint8_t> out;  // bytes not yet sent
  std::deque<int16_t> played;
  bool dead = false;
};

void Usage() {
  std::fprintf(stderr,
               "usage: hfchannel --socket PATH [--snr DB] "
               "[--channel awgn|good|moderate|poor|poor-ale] [--offset HZ] [--seed N] "
               "[--tap-dir DIR]\n");
}

bool ParseDouble(const char* s, double* out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s, &end);
  if (errno || end == s || *end) return false;
  *out = v;
  return true;
}

int Listen(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    std::fprintf(stderr, "hfchannel: socket path too long\n");
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // A socket left by an earlier run goes; any other file stays.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      std::fprintf(stderr, "hfchannel: %s exists and is not a socket\n", path.c_str());
      return -1;
    }
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, 16) != 0) {
    std::fprintf(stderr, "hfchannel: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
    return -1;
  }
  return fd;
}

// Reads what is there and takes out whole frames.
void ReadFrames(Connection& c, hfsim::ChannelHub& hub) {
  uint8_t buf[65536];
  for (;;) {
    const ssize_t r = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (r > 0) {
      c.in.insert(c.in.end(), buf, buf + r);
      continue;
    }
    if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) c.dead = true;
    break;
  }
  size_t pos = 0;
  while (c.in.size() - pos >= sizeof(platform::SimFrameHeader)) {
    platform::SimFrameHeader h;
    std::memcpy(&h, &c.in[pos], sizeof h);
    if (h.type == platform::kSimKey) {
      hub.SetKeyed(c.id, h.count != 0);
      pos += sizeof h;
      continue;
    }
    if (h.type != platform::kSimAudio || h.count > platform::kSimMaxSamples) {
      std::fprintf(stderr, "hfchannel: station %d sent a bad frame; dropping it\n", c.id);
      c.dead = true;
      return;
    }
    const size_t bytes = h.count * sizeof(int16_t);
    if (c.in.size() - pos - sizeof h < bytes) break;
    const auto* s = reinterpret_cast<const int16_t*>(&c.in[pos + sizeof h]);
    for (size_t i = 0; i < h.count; ++i) {
      int16_t v;
      std::memcpy(&v, s + i, sizeof v);
      c.played.push_back(v);
    }
    pos += sizeof h + bytes;
  }
  c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(pos));
  // A station that fell far behind is brought back to the present.
  while (c.played.size() > kMaxBacklog) c.played.pop_front();
}

void SendPending(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t w = ::send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (w > 0) {
      c.out.erase(c.out.begin(), c.out.begin() + w);
      continue;
    }
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    c.dead = true;
    return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string socket_path;
  hfsim::HubOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double d = 0;
    if (a == "--socket" && v) {
      socket_path = v;
    } else if (a == "--snr" && v && ParseDouble(v, &d)) {
      options.snr_db = d;
    } else if (a == "--channel" && v && hfsim::ParseProfile(v, &options.profile)) {
    } else if (a == "--offset" && v && ParseDouble(v, &d)) {
      options.offset_hz = d;
    } else if (a == "--seed" && v && ParseDouble(v, &d) && d >= 0) {
      options.seed = static_cast<uint64_t>(d);
    } else if (a == "--tap-dir" && v) {
      options.tap_dir = v;
    } else {
      Usage();
      return 2;
    }
    ++i;
  }
  if (socket_path.empty()) {
    Usage();
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);

  const int listen_fd = Listen(socket_path);
  if (listen_fd < 0) return 1;
  hfsim::ChannelHub hub(options);
  std::fprintf(stderr, "hfchannel: on %s, channel %s, %s, offset %.1f Hz, seed %llu\n",
               socket_path.c_str(), hfsim::ProfileName(options.profile),
               options.snr_db ? ("SNR " + std::to_string(*options.snr_db) + " dB in 3 kHz").c_str()
                              : "no noise",
               options.offset_hz, static_cast<unsigned long long>(options.seed));

  std::map<int, Connection> conns;
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::microseconds(10000);
  auto next = Clock::now();
  std::map<int, std::vector<int16_t>> played, heard;
  while (!g_stop) {
    next += step;
    std::this_thread::sleep_until(next);
    // After a long stall (the process was stopped), start the clock afresh
    // rather than racing to catch up.
    if (Clock::now() - next > std::chrono::milliseconds(200)) next = Clock::now();

    for (;;) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      Connection c;
      c.fd = fd;
      c.id = hub.AddStation();
      std::fprintf(stderr, "hfchannel: station %d joined\n", c.id);
      conns.emplace(c.id, std::move(c));
    }
    played.clear();
    for (auto& [id, c] : conns) {
      ReadFrames(c, hub);
      std::vector<int16_t>& p = played[id];
      const size_t k = std::min(kStep, c.played.size());
      p.assign(c.played.begin(), c.played.begin() + static_cast<std::ptrdiff_t>(k));
      c.played.erase(c.played.begin(), c.played.begin() + static_cast<std::ptrdiff_t>(k));
    }
    hub.Step(played, &heard, kStep);
    for (auto& [id, c] : conns) {
      const std::vector<int16_t>& h = heard[id];
      if (c.out.size() < kMaxOutgoing) {
        const platform::SimFrameHeader fh{platform::kSimAudio, static_cast<uint32_t>(h.size())};
        const auto* b = reinterpret_cast<const uint8_t*>(&fh);
        c.out.insert(c.out.end(), b, b + sizeof fh);
        const auto* s = reinterpret_cast<const uint8_t*>(h.data());
        c.out.insert(c.out.end(), s, s + h.size() * sizeof(int16_t));
      }
      SendPending(c);
    }
    for (auto it = conns.begin(); it != conns.end();) {
      if (it->second.dead) {
        std::fprintf(stderr, "hfchannel: station %d left\n", it->first);
        ::close(it->second.fd);
        hub.RemoveStation(it->first);
        it = conns.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [id, c] : conns) ::close(c.fd);
  ::close(listen_fd);
  ::unlink(socket_path.c_str());
  return 0;
}
