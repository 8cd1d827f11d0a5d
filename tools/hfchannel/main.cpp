// hfchannel: the HF channel simulator that stations with ALE_AUDIO=sim:PATH
// join. Listens on a Unix socket, runs the 48 kHz audio clock in real time
// (10 ms steps), sends each station what it hears and takes back what it
// plays (one frame in answer to each), and runs them all through one
// ChannelHub. Runs until SIGINT or SIGTERM.
//
//   hfchannel --socket PATH [--snr DB] [--channel awgn|good|moderate|poor|poor-ale]
//             [--offset HZ] [--seed N] [--tap-dir DIR] [--lead-ms MS]
//
// Each station's playback goes on the air --lead-ms (default 150) behind its
// answers, so that a station whose process is scheduled late does not put
// gaps into its own transmission; a station that still ran short while keyed
// is counted, and the count is printed when it leaves. A station that leaves
// (or dies) while keyed audio of its own is still queued stays on the air
// until that is out.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_sim_protocol.h"
#include "tools/channel/channel_hub.h"
#include "tools/channel/playback_queue.h"

namespace {

constexpr size_t kStep = 480;  // 10 ms at 48 kHz
constexpr size_t kMaxOutgoing = 48000 * 2 * 2;  // bytes: 2 s of heard audio

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

struct Connection {
  int fd = -1;
  int id = 0;
  std::vector<uint8_t> in;   // bytes not yet parsed
  std::vector<uint8_t> out;  // bytes not yet sent
  hfsim::PlaybackQueue played;
  bool dead = false;
  Connection(int fd_, int id_, size_t lead_steps) : fd(fd_), id(id_), played(kStep, lead_steps) {}
};

constexpr const char kUsage[] =
    "usage: hfchannel --socket PATH [--snr DB] [--channel awgn|good|moderate|poor|poor-ale]\n"
    "                 [--offset HZ] [--seed N] [--tap-dir DIR] [--lead-ms MS]\n"
    "       hfchannel --help\n";

constexpr const char kHelp[] =
    "\n"
    "The HF channel simulator: stations started with ALE_AUDIO=sim:PATH join it\n"
    "on the Unix socket PATH and hear each other through the channel, in real\n"
    "time. Runs until SIGINT or SIGTERM.\n"
    "\n"
    "  --socket PATH   the socket the stations join (an old socket there goes)\n"
    "  --snr DB        signal-to-noise ratio in 3 kHz (absent: no noise)\n"
    "  --channel NAME  awgn (default), good, moderate, poor, or poor-ale (the\n"
    "                  2.2 ms variant of poor used for ALE tests)\n"
    "  --offset HZ     frequency offset of each path between two stations\n"
    "  --seed N        seed of the noise and fading (default 1)\n"
    "  --tap-dir DIR   write what each station hears as DIR/station-N.wav\n"
    "  --lead-ms MS    how far (0 to 1000 ms, default 150) each station's sound\n"
    "                  goes on the air behind its answers, so that a station\n"
    "                  scheduled late puts no gaps into its own transmission\n"
    "  --help          print this text and exit\n"
    "\n"
    "Exit status: 0 when stopped by a signal, 1 when the socket cannot be made,\n"
    "2 for an unknown option or a bad value.\n";

// A refused word is named before the usage line.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "hfchannel: %s\n%s", why.c_str(), kUsage);
  return 2;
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
void ReadFrames(Connection& c) {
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
      c.played.Key(h.count != 0);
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
    std::vector<int16_t> samples(h.count);
    std::memcpy(samples.data(), &c.in[pos + sizeof h], bytes);
    c.played.Push(samples.data(), samples.size());
    pos += sizeof h + bytes;
  }
  c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(pos));
}

void ReportLeaving(const Connection& c) {
  std::fprintf(stderr, "hfchannel: station %d left (%zu short steps while keyed, %zu ms dropped)\n", c.id,
               c.played.Gaps(), c.played.Dropped() * 1000 / 48000);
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
  size_t lead_steps = hfsim::kDefaultLeadSteps;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double d = 0;
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    static const char* const kTakeValue[] = {"--socket", "--snr", "--channel", "--offset",
                                             "--seed", "--tap-dir", "--lead-ms"};
    if (std::find(std::begin(kTakeValue), std::end(kTakeValue), a) == std::end(kTakeValue))
      return Refuse("unknown option " + a);
    if (v == nullptr) return Refuse(a + " needs a value");
    if (a == "--socket") {
      socket_path = v;
    } else if (a == "--snr" && ParseDouble(v, &d)) {
      options.snr_db = d;
    } else if (a == "--channel" && hfsim::ParseProfile(v, &options.profile)) {
    } else if (a == "--offset" && ParseDouble(v, &d)) {
      options.offset_hz = d;
    } else if (a == "--seed" && ParseDouble(v, &d) && d >= 0) {
      options.seed = static_cast<uint64_t>(d);
    } else if (a == "--tap-dir") {
      options.tap_dir = v;
    } else if (a == "--lead-ms" && ParseDouble(v, &d) && d >= 0 && d <= 1000) {
      lead_steps = static_cast<size_t>(d / 10 + 0.5);
    } else {
      return Refuse(a + " " + v + ": not a value it takes");
    }
    ++i;
  }
  if (socket_path.empty()) return Refuse("--socket PATH is needed");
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
  Clock::duration behind{};
  while (!g_stop) {
    next += step;
    std::this_thread::sleep_until(next);
    // After a long stall (the process was stopped), start the clock afresh
    // rather than racing to catch up. The time given up is counted: a channel
    // that cannot keep up runs its air behind the stations' own clocks, which
    // squeezes their timed responses together.
    if (const auto late = Clock::now() - next; late > std::chrono::milliseconds(200)) {
      behind += late;
      next = Clock::now();
    }

    for (;;) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) break;
      const int id = hub.AddStation();
      std::fprintf(stderr, "hfchannel: station %d joined\n", id);
      conns.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(fd, id, lead_steps));
    }
    played.clear();
    for (auto& [id, c] : conns) {
      if (!c.dead) ReadFrames(c);
      bool keyed = false;
      c.played.Take(&played[id], &keyed);
      hub.SetKeyed(id, keyed);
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
      if (!c.dead) SendPending(c);
    }
    for (auto it = conns.begin(); it != conns.end();) {
      if (it->second.dead) it->second.played.Leave();
      if (it->second.dead && !it->second.played.KeyedAudioQueued()) {
        ReportLeaving(it->second);
        ::close(it->second.fd);
        hub.RemoveStation(it->first);
        it = conns.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [id, c] : conns) {
    ReportLeaving(c);
    ::close(c.fd);
  }
  std::fprintf(stderr, "hfchannel: %lld ms behind real time\n",
               static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(behind).count()));
  ::close(listen_fd);
  ::unlink(socket_path.c_str());
  return 0;
}
