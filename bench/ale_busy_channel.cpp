// Ten stations on one busy simulated channel: every call and AMD the
// operators give ends in a line, and no link outlives its station's silence.
//
// Each trial is ten ale-station processes (ST0..ST9, TWA 120 s, scanning
// their one channel) on a tools/hfchannel of its own (CCIR Poor, 12 dB, its
// own seed and socket, stations in folders of their own). Every station
// gives, every 10 to 40 s at random, CALL X, AMD X <token> or CLEAR X (in
// the ratio 3 : 5 : 2) for a random other station X (AMD and CLEAR prefer
// the station it last linked with), the next one only once the last has an
// outcome (or after 90 s).
// Half the clears are a KORAL client's DISCONNECT instead (each station has
// its client on the TCP/IP text interface), judged as a CLEAR of the
// station it last linked with.
// The stations run in real time, so ten simulated minutes do not fit in the
// five a benchmark may take: five trials run at once for 120 s of traffic,
// then 150 s of quiet (the TWA, and the exchanges still under way when the
// traffic stops) in which every link must end.
//
// Outcome of a CALL or AMD: after the command, a line at the caller that
// says what became of it (LINKED X, FAILED, NO HANDSHAKE, CALL IN PROGRESS,
// NOT WHILE CONNECTED, SORRY NOT LINKED, UNKNOWN ADDRESS), or X showing
// LINKED with the caller or the AMD's token, or another station showing the
// caller's frame to X (it went on the air: an exchange inside a link that
// went well leaves no line at the caller).
//
// Stale link: a station's TIME OUT for X (a blank TIME OUT ends every link
// it holds) after the last sign that X sent to it: its LINKED X line, X's
// tokens shown there, its own tokens shown at X (X answers them), or any
// station showing X's frame to it. Goal: at most the TWA and one frame. A
// link still up at the end (no TIME OUT, CLEARED or own CLEAR) counts to
// then.
//
// Clears at the moments operators give them: besides the random CLEAR, a
// station that gave an AMD or a CALL clears its station 0 to 5 s later now
// and then (right after its AMD, while its call is being placed), and the
// station an AMD is for clears the sender 1 to 4 s after it was given (while
// the AMD is on the air). Outcome of a CLEAR X: CLEARED X, NOT LINKED X,
// CALL ABANDONED X or TIME OUT X at the station after it, or a refusal line
// (UNKNOWN ADDRESS; for a DISCONNECT with no link, NOT LINKED unnamed); one without any whose link with X still stood 10 s
// after it (a LINKED X then with no CLEARED or TIME OUT X after it) is
// without outcome.
//
// An AMD shown at a station it was not addressed to: an [AMD] line with its
// sender and token at any station but the one it named. A false link line:
// LINKED X at a station while X was not shown linked with it and showed no
// LINKED with it within 60 s, or FAILED X after an AMD whose token X showed.
//
// Options: --station PATH (default: this tree's ale-station), --seed N
// (first channel seed, default 1; trial i uses N + i), --trials N, --active
// S (seconds of traffic), --quiet S (seconds after it). Prints per trial, the
// KORAL DISCONNECT among the clears without outcome, then
//   calls_without_outcome: k of n (95 % upper bound b %)
//   clears_without_outcome: k of n (95 % upper bound b %)
//   amds_at_wrong_station: k of n (95 % upper bound b %)
//   false_link_lines: k of n (LINKED lines and AMDs delivered; 95 % upper
//   bound b %)
//   stale_link_seconds_max: s s
//   stations_not_scanning_at_end: k of n (neither of two STATUS looks, 2 s
//   apart, at the end says SCANNING)
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/binomial_bound.h"
#include "tests/fixtures/koral_client.h"
#include "tests/fixtures/station_processes.h"

namespace {

using namespace e2e;

constexpr int kStations = 10;
constexpr int kTwaSeconds = 120;
constexpr int kOutcomeWaitSeconds = 90;

// Seconds of the UTC day, as the console's [HH:MM:SS] stamps give them.
int NowSecondOfDay() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// The stamp of the line around position at, -1 when none.
int StampAt(const std::string& text, size_t at) {
  const size_t start = text.rfind('\n', at);
  const size_t b = start == std::string::npos ? 0 : start + 1;
  int h, m, s;
  if (std::sscanf(text.c_str() + b, "[%2d:%2d:%2d]", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

struct Command {
  int station = 0;
  std::string kind;  // CALL, AMD, CLEAR, DISCONNECT (a KORAL client's)
  int target = 0;
  std::string token;
  size_t offset = 0;  // the caller's console length when it was given
  int sent_at = 0;    // second of the day
  bool outcome = false;
};

// A CLEAR to be given at a moment of another command's exchange.
struct FollowUp {
  double at = 0;  // s since the start of the traffic
  int station = 0;
  int target = 0;
};

struct Trial : ChannelTrial {
  int seed = 0;
  std::vector<std::unique_ptr<KoralClient>> clients;  // per station, null when it did not connect
  std::vector<int> ports;
  std::vector<Command> commands;
  std::vector<FollowUp> follow_ups;
  std::vector<int> pending;  // per station: its command awaiting an outcome, -1 none
  std::vector<double> next_action;
  std::vector<std::string> text;  // consoles as last read
};

std::string Name(int i) { return "ST" + std::to_string(i); }

std::string Padded(const std::string& name) {
  char b[20];
  std::snprintf(b, sizeof b, "%-15s", name.c_str());
  return b;
}

// The latest stamp in [from, until] at which a station other than p showed
// a frame from p to s ("[TO ][s][TIS][p]": the bystanders hear it), -1 when
// none.
int FrameHeard(const Trial& t, int p, int s, int from, int until) {
  const std::string tag = "[TO ][" + Padded(Name(s)) + "][TIS][" + Padded(Name(p)) + "]";
  int best = -1;
  for (int i = 0; i < kStations; ++i) {
    if (i == p) continue;
    const std::string& text = t.text[size_t(i)];
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      const int st = StampAt(text, at);
      if (st >= from && st <= until) best = std::max(best, st);
    }
  }
  return best;
}

bool IsClear(const Command& c) { return c.kind == "CLEAR" || c.kind == "DISCONNECT"; }

// Whether a "[CLEARED ][...]" line in text names station x among the
// stations it lists (a clear of several links names them all in one line).
bool ClearedNames(const std::string& text, int x) {
  const std::string tag = "][CLEARED ][";
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    const size_t b = at + tag.size();
    const std::string names = text.substr(b, text.find(']', b) - b);
    if ((" " + names + " ").find(" " + Name(x) + " ") != std::string::npos) return true;
  }
  return false;
}

bool HasOutcome(Trial& t, const Command& c) {
  const std::string& own = t.text[size_t(c.station)];
  const std::string tail = own.size() > c.offset ? own.substr(c.offset) : "";
  const std::string x = Name(c.target);
  if (IsClear(c)) {
    if (ClearedNames(tail, c.target)) return true;
    // A DISCONNECT names no station: with no link it says so unnamed.
    if (c.kind == "DISCONNECT" && tail.find("][NOT LINKED][" + std::string(15, ' ') + "]") != std::string::npos)
      return true;
    for (const std::string& m : {"][NOT LINKED][" + x + " ", "][CALL ABANDONED][" + x + " ",
                                 "][TIME OUT][" + x + " ", std::string("UNKNOWN ADDRESS")})
      if (tail.find(m) != std::string::npos) return true;
    return false;
  }
  for (const std::string& m : {"][LINKED  ][" + Padded(x), "][FAILED  ][" + x + " ", std::string("NO HANDSHAKE"),
                               "][CALL ABANDONED][" + x + " ",
                               std::string("* CALL IN PROGRESS"), std::string("* NOT WHILE CONNECTED"),
                               std::string("* SORRY NOT LINKED"), std::string("UNKNOWN ADDRESS")})
    if (tail.find(m) != std::string::npos) return true;
  // The other side: linked with the caller, or showing the AMD's token.
  const std::string& other = t.text[size_t(c.target)];
  for (size_t at = other.find("][LINKED  ][" + Padded(Name(c.station))); at != std::string::npos;
       at = other.find("][LINKED  ][" + Padded(Name(c.station)), at + 1))
    if (StampAt(other, at) >= c.sent_at) return true;
  if (!c.token.empty() && other.find(c.token) != std::string::npos) return true;
  // Its frame went on the air: others heard the caller's frame to X (an
  // exchange inside a link that went well leaves no line at the caller).
  return FrameHeard(t, c.station, c.target, c.sent_at, 1 << 30) >= 0;
}

// The station last linked with, -1 when none shown.
int LastLinked(const std::string& text) {
  const size_t at = text.rfind("][LINKED  ][ST");
  if (at == std::string::npos) return -1;
  return text[at + 14] - '0';
}

// Calls line(text, stamp) for each stamped line of the console, in order,
// until it returns false.
template <typename Line>
void ForEachStampedLine(const std::string& text, Line line) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    const std::string one = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    const int stamp = StampAt(one, 0);
    if (stamp >= 0 && !line(one, stamp)) return;
  }
}

// Whether the console shows the station linked with x at stamp: a LINKED x
// line by then with no CLEARED or TIME OUT x (or blank TIME OUT) after it.
bool ShownLinkedAt(const std::string& text, int x, int stamp) {
  bool linked = false;
  const std::string name = Padded(Name(x));
  ForEachStampedLine(text, [&](const std::string& line, int st) {
    if (st > stamp) return false;
    if (line.find("][LINKED  ][" + name) != std::string::npos) linked = true;
    if (ClearedNames(line, x) || line.find("][TIME OUT][" + name) != std::string::npos ||
        line.find("][TIME OUT][               ]") != std::string::npos || line.find("][KILLED  ][") != std::string::npos)
      linked = false;
    return true;
  });
  return linked;
}

// The AMD's token shown in an [AMD] line from its sender at station i.
bool AmdShownAt(const Trial& t, const Command& c, int i) {
  return t.text[size_t(i)].find("][AMD][" + Padded(Name(c.station)) + "][" + c.token) != std::string::npos;
}

// LINKED lines at station s whose peer was not shown linked with s then and
// showed no LINKED with it within 60 s; *lines counts the LINKED lines.
int LonelyLinkedLines(const Trial& t, int s, int* lines) {
  const std::string& text = t.text[size_t(s)];
  int n = 0;
  for (size_t at = text.find("][LINKED  ][ST"); at != std::string::npos; at = text.find("][LINKED  ][ST", at + 1)) {
    const int x = text[at + 14] - '0';
    if (x < 0 || x >= kStations) continue;
    ++*lines;
    const int st = StampAt(text, at);
    const std::string& other = t.text[size_t(x)];
    const std::string tag = "][LINKED  ][" + Padded(Name(s));
    bool seen = ShownLinkedAt(other, s, st);
    for (size_t o = other.find(tag); o != std::string::npos && !seen; o = other.find(tag, o + 1))
      seen = std::abs(StampAt(other, o) - st) <= 60;
    if (!seen) {
      ++n;
      std::printf("  %s: LINKED %s at %02d:%02d:%02d, not linked there\n", Name(s).c_str(), Name(x).c_str(), st / 3600,
                  st / 60 % 60, st % 60);
    }
  }
  return n;
}

// How long station s's link with p outlived p's last sign; one past the
// goal is shown.
double Stale(int s, int p, int last_sign, int end, const char* how) {
  const int stale = end - last_sign;
  if (stale > kTwaSeconds + 5)
    std::printf("  %s with %s: %s %d s after its last sign (%02d:%02d:%02d)\n", Name(s).c_str(), Name(p).c_str(), how,
                stale, last_sign / 3600, last_sign / 60 % 60, last_sign % 60);
  return stale;
}

// Links of station s and how long each outlived the last sign of its peer.
double StaleSeconds(Trial& t, int s, int end_stamp, int* open_at_end) {
  const std::string& text = t.text[size_t(s)];
  // last sign of each peer, and whether linked
  std::vector<int> heard(kStations, -1);
  std::vector<bool> linked(kStations, false);
  double worst = 0;
  // Signs of the peer beyond this console: s's own tokens shown at the peer,
  // the peer's tokens shown here.
  auto signs_until = [&](int p, int until) {
    int best = std::max(heard[size_t(p)], FrameHeard(t, p, s, 0, until));
    for (const Command& c : t.commands) {
      if (c.token.empty()) continue;
      if (c.station == s && c.target == p) {
        const std::string& o = t.text[size_t(p)];
        const size_t at = o.find(c.token);
        if (at != std::string::npos) {
          const int st = StampAt(o, at);
          if (st <= until) best = std::max(best, st);
        }
      }
      if (c.station == p && c.target == s) {
        const size_t at = text.find(c.token);
        if (at != std::string::npos) {
          const int st = StampAt(text, at);
          if (st <= until) best = std::max(best, st);
        }
      }
    }
    return best;
  };
  // This station's own CLEAR X takes X out of its table at once (with
  // other stations still linked, no line says so).
  std::vector<const Command*> clears;
  for (const Command& c : t.commands)
    if (c.station == s && IsClear(c)) clears.push_back(&c);
  size_t next_clear = 0;
  auto clears_until = [&](int stamp) {
    for (; next_clear < clears.size() && clears[next_clear]->sent_at <= stamp; ++next_clear) {
      if (clears[next_clear]->kind == "DISCONNECT") linked.assign(kStations, false);  // every link
      else linked[size_t(clears[next_clear]->target)] = false;
    }
  };
  ForEachStampedLine(text, [&](const std::string& line, int stamp) {
    clears_until(stamp);
    auto peer_of = [&](const char* tag) {
      const size_t at = line.find(tag);
      if (at == std::string::npos) return -2;
      const size_t name = at + std::strlen(tag);
      if (line.compare(name, 2, "ST") == 0 && name + 2 < line.size() && std::isdigit(uint8_t(line[name + 2])))
        return line[name + 2] - '0';
      return -1;  // blank or another name
    };
    const int l = peer_of("][LINKED  ][");
    if (l >= 0) {
      linked[size_t(l)] = true;
      heard[size_t(l)] = std::max(heard[size_t(l)], stamp);
      return true;
    }
    if (line.find("][CLEARED ][") != std::string::npos)
      for (int p = 0; p < kStations; ++p)
        if (ClearedNames(line, p)) linked[size_t(p)] = false;
    const int o = peer_of("][TIME OUT][");
    if (o == -2) return true;
    for (int p = 0; p < kStations; ++p) {
      if (!linked[size_t(p)] || (o >= 0 && o != p)) continue;
      worst = std::max(worst, Stale(s, p, signs_until(p, stamp), stamp, "time-out"));
      linked[size_t(p)] = false;
    }
    return true;
  });
  clears_until(end_stamp);
  for (int p = 0; p < kStations; ++p) {
    if (!linked[size_t(p)]) continue;
    ++*open_at_end;
    worst = std::max(worst, Stale(s, p, signs_until(p, end_stamp), end_stamp, "still linked at the end"));
  }
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  std::string station_exe = ALE_STATION_EXE;
  int first_seed = 1, trials_n = 5, active = 120, quiet = kTwaSeconds + 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--station") station_exe = argv[i + 1];
    else if (a == "--seed") first_seed = std::atoi(argv[i + 1]);
    else if (a == "--trials") trials_n = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--active") active = std::max(10, std::atoi(argv[i + 1]));
    else if (a == "--quiet") quiet = std::max(0, std::atoi(argv[i + 1]));
  }
  std::printf("%d trials of %d stations, CCIR Poor 12 dB, TWA %d s: %d s of traffic, %d s of quiet\n", trials_n,
              kStations, kTwaSeconds, active, quiet);
  std::vector<std::string> names;
  for (int i = 0; i < kStations; ++i) names.push_back(Name(i));

  std::vector<std::unique_ptr<Trial>> trials;
  for (int k = 0; k < trials_n; ++k) {
    trials.push_back(std::make_unique<Trial>());
    Trial& t = *trials.back();
    t.seed = first_seed + k;
    if (!t.StartChannel("/tmp/ale_busy_bench_XXXXXX",
                        {"--snr", "12", "--channel", "poor", "--seed", std::to_string(t.seed)})) {
      std::fprintf(stderr, "no channel simulator\n");
      return 1;
    }
    t.stations.reserve(kStations);
    for (int i = 0; i < kStations; ++i) {
      t.ports.push_back(FreePort());
      t.AddStation(Name(i), names, {"SET INACTIVITY " + std::to_string(kTwaSeconds)},
                   {"-P" + std::to_string(t.ports.back())}, station_exe);
    }
    t.pending.assign(kStations, -1);
    t.text.assign(kStations, "");
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  for (auto& t : trials)
    for (int i = 0; i < kStations; ++i) {
      auto client = std::make_unique<KoralClient>();
      if (client->Connect(t->ports[size_t(i)], 10)) {
        t->clients.push_back(std::move(client));
      } else {
        std::printf("  seed %d: %s: no KORAL client, its clears are all console CLEAR\n", t->seed, Name(i).c_str());
        t->clients.push_back(nullptr);
      }
    }

  using Seconds = std::chrono::duration<double>;
  const auto start = Clock::now();
  auto elapsed = [&] { return Seconds(Clock::now() - start).count(); };
  std::mt19937 rng(uint32_t(first_seed) * 7919u);
  std::uniform_real_distribution<double> gap(10.0, 40.0), unit(0.0, 1.0);
  for (auto& t : trials)
    for (int i = 0; i < kStations; ++i) t->next_action.push_back(unit(rng) * 20.0);
  int token_n = 0;
  auto give = [&](Trial& t, Command c, const std::string& line) {
    c.offset = t.text[size_t(c.station)].size();
    c.sent_at = NowSecondOfDay();
    t.stations[size_t(c.station)].process.Send(line);
    t.commands.push_back(c);
  };
  // A clear of x by station i: CLEAR x, or half the time the client's
  // DISCONNECT (every link of i), judged against the station i last linked
  // with.
  auto give_clear = [&](Trial& t, int i, int x) {
    Command c;
    c.station = i;
    c.target = x;
    KoralClient* client = t.clients[size_t(i)].get();
    if (client && unit(rng) < 0.5) {
      c.kind = "DISCONNECT";
      const int last = LastLinked(t.text[size_t(i)]);
      if (last >= 0 && last != i) c.target = last;
      c.offset = t.text[size_t(i)].size();
      c.sent_at = NowSecondOfDay();
      client->Send("DISCONNECT");
      t.commands.push_back(c);
      return;
    }
    c.kind = "CLEAR";
    give(t, c, "CLEAR " + Name(x));
  };
  double next_keepalive = 30;
  while (elapsed() < active) {
    if (elapsed() >= next_keepalive) {
      // The interface drops a client idle for 60 s; the line sets nothing.
      for (auto& t : trials)
        for (auto& client : t->clients)
          if (client) {
            client->Send("RXAUTOFILL:");
            client->Got();
          }
      next_keepalive = elapsed() + 30;
    }
    for (auto& tp : trials) {
      Trial& t = *tp;
      for (size_t f = 0; f < t.follow_ups.size();) {
        const FollowUp u = t.follow_ups[f];
        if (elapsed() < u.at) {
          ++f;
          continue;
        }
        t.follow_ups.erase(t.follow_ups.begin() + long(f));
        t.text[size_t(u.station)] = t.stations[size_t(u.station)].Console();
        give_clear(t, u.station, u.target);
      }
      for (int i = 0; i < kStations; ++i) {
        if (elapsed() < t.next_action[size_t(i)]) continue;
        t.text[size_t(i)] = t.stations[size_t(i)].Console();
        if (const int p = t.pending[size_t(i)]; p >= 0) {
          Command& c = t.commands[size_t(p)];
          t.text[size_t(c.target)] = t.stations[size_t(c.target)].Console();
          if (!HasOutcome(t, c) && NowSecondOfDay() - c.sent_at < kOutcomeWaitSeconds) {
            t.next_action[size_t(i)] = elapsed() + 1.0;
            continue;
          }
          t.pending[size_t(i)] = -1;
        }
        Command c;
        c.station = i;
        const double r = unit(rng);
        c.kind = r < 0.3 ? "CALL" : r < 0.8 ? "AMD" : "CLEAR";
        const int last = LastLinked(t.text[size_t(i)]);
        int x = int(unit(rng) * (kStations - 1));
        if (x >= i) ++x;
        if (c.kind != "CALL" && last >= 0 && last != i && unit(rng) < 0.7) x = last;
        c.target = x;
        if (c.kind == "CLEAR") {
          give_clear(t, i, x);
          t.next_action[size_t(i)] = elapsed() + gap(rng);
          continue;
        }
        std::string line = c.kind + " " + Name(x);
        if (c.kind == "AMD") {
          char tok[16];
          std::snprintf(tok, sizeof tok, "Z%c%03d", char('A' + (t.seed % 26)), token_n++ % 1000);
          c.token = tok;
          line += " " + c.token;
        }
        give(t, c, line);
        t.pending[size_t(i)] = int(t.commands.size()) - 1;
        // The clears operators give around it: its own station's, right
        // after it, and the station's its AMD is for, while it is on the air.
        if (unit(rng) < (c.kind == "AMD" ? 0.4 : 0.25))
          t.follow_ups.push_back({elapsed() + unit(rng) * 5.0, i, x});
        if (c.kind == "AMD" && unit(rng) < 0.25) t.follow_ups.push_back({elapsed() + 1.0 + unit(rng) * 3.0, x, i});
        t.next_action[size_t(i)] = elapsed() + gap(rng);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::seconds(quiet));
  // Asked twice: a scanning station may be pausing on noise at one look.
  for (int look = 0; look < 2; ++look) {
    for (auto& t : trials)
      for (auto& s : t->stations) s.process.Send("STATUS");
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  const int end_stamp = NowSecondOfDay();

  int n = 0, k = 0, not_scanning = 0, open_links = 0;
  int clears_n = 0, clears_k = 0, disconnects_n = 0, disconnects_k = 0, amds_n = 0, amds_wrong = 0, false_lines = 0;
  int false_lines_n = 0;  // LINKED lines, and AMDs delivered (a FAILED for one is false)
  double stale = 0;
  for (auto& tp : trials) {
    Trial& t = *tp;
    for (int i = 0; i < kStations; ++i) t.text[size_t(i)] = t.stations[size_t(i)].Console();
    int tn = 0, tk = 0, open = 0, tclears = 0, tclears_k = 0, tclears_silent = 0, tamds = 0, tfalse = 0;
    int tdelivered = 0, tlinked_lines = 0;
    for (size_t ci = 0; ci < t.commands.size(); ++ci) {
      const Command& c = t.commands[ci];
      if (IsClear(c)) {
        ++tclears;
        const bool disconnect = c.kind == "DISCONNECT";
        disconnects_n += disconnect;
        if (HasOutcome(t, c)) continue;
        ++tclears_silent;
        if (!ShownLinkedAt(t.text[size_t(c.station)], c.target, c.sent_at + 10)) continue;
        ++tclears_k;
        disconnects_k += disconnect;
        std::printf("  seed %d: %s %s %s at %02d:%02d:%02d: no line, the link stood\n", t.seed,
                    Name(c.station).c_str(), disconnect ? "DISCONNECT (linked with)" : "CLEAR",
                    Name(c.target).c_str(), c.sent_at / 3600, c.sent_at / 60 % 60, c.sent_at % 60);
        continue;
      }
      if (c.kind == "AMD") {
        ++tamds;
        bool wrong = false;
        for (int i = 0; i < kStations; ++i)
          if (i != c.target && AmdShownAt(t, c, i)) wrong = true;
        if (wrong) {
          ++amds_wrong;
          std::printf("  seed %d: %s AMD %s %s shown at another station\n", t.seed, Name(c.station).c_str(),
                      Name(c.target).c_str(), c.token.c_str());
        }
        // FAILED for it at the sender, before its next command, while X showed it.
        size_t until = std::string::npos;
        for (size_t cj = ci + 1; cj < t.commands.size(); ++cj)
          if (t.commands[cj].station == c.station) {
            until = t.commands[cj].offset;
            break;
          }
        const std::string& own = t.text[size_t(c.station)];
        const std::string tail =
            own.size() > c.offset ? own.substr(c.offset, until == std::string::npos ? std::string::npos : until - c.offset)
                                  : "";
        if (AmdShownAt(t, c, c.target)) ++tdelivered;
        if (AmdShownAt(t, c, c.target) && tail.find("][FAILED  ][" + Name(c.target) + " ") != std::string::npos) {
          ++tfalse;
          std::printf("  seed %d: %s AMD %s %s delivered, FAILED shown\n", t.seed, Name(c.station).c_str(),
                      Name(c.target).c_str(), c.token.c_str());
        }
      }
      ++tn;
      if (!HasOutcome(t, c)) {
        ++tk;
        std::printf("  seed %d: %s %s %s at %02d:%02d:%02d: no outcome\n", t.seed, Name(c.station).c_str(),
                    c.kind.c_str(), Name(c.target).c_str(), c.sent_at / 3600, c.sent_at / 60 % 60, c.sent_at % 60);
      }
    }
    double tstale = 0;
    int tns = 0;
    for (int i = 0; i < kStations; ++i) {
      tfalse += LonelyLinkedLines(t, i, &tlinked_lines);
      tstale = std::max(tstale, StaleSeconds(t, i, end_stamp, &open));
      const std::string& text = t.text[size_t(i)];
      const size_t last = text.rfind("[STATUS: ");
      const size_t before = last == std::string::npos || last == 0 ? std::string::npos : text.rfind("[STATUS: ", last - 1);
      bool scanning = false;
      for (const size_t at : {last, before})
        if (at != std::string::npos && text.substr(at, text.find('\n', at) - at).find("  SCANNING ") != std::string::npos)
          scanning = true;
      if (!scanning) ++tns;
    }
    std::printf("seed %d: %d of %d calls and AMDs without outcome, stale link max %.0f s, %d links open at the end, "
                "%d stations not scanning; %d of %d clears without outcome (%d with no line), %d false link lines\n",
                t.seed, tk, tn, tstale, open, tns, tclears_k, tclears, tclears_silent, tfalse);
    n += tn;
    k += tk;
    clears_n += tclears;
    clears_k += tclears_k;
    amds_n += tamds;
    false_lines += tfalse;
    false_lines_n += tdelivered + tlinked_lines;
    stale = std::max(stale, tstale);
    not_scanning += tns;
    open_links += open;
    t.Stop();
    if (tk == 0 && tns == 0 && tclears_k == 0 && tfalse == 0 && std::getenv("ALE_BENCH_KEEP") == nullptr)
      std::filesystem::remove_all(t.dir);
    else std::printf("  kept %s\n", t.dir.c_str());
  }
  std::printf("KORAL DISCONNECT among the clears: %d of %d without outcome\n", disconnects_k, disconnects_n);
  std::printf("calls_without_outcome: %d of %d (95 %% upper bound %.1f %%)\n", k, n, 100.0 * bench::Upper95(k, n));
  std::printf("clears_without_outcome: %d of %d (95 %% upper bound %.1f %%)\n", clears_k, clears_n,
              100.0 * bench::Upper95(clears_k, clears_n));
  std::printf("amds_at_wrong_station: %d of %d (95 %% upper bound %.1f %%)\n", amds_wrong, amds_n,
              100.0 * bench::Upper95(amds_wrong, amds_n));
  std::printf("false_link_lines: %d of %d (95 %% upper bound %.1f %%)\n", false_lines, false_lines_n,
              100.0 * bench::Upper95(false_lines, false_lines_n));
  std::printf("stale_link_seconds_max: %.0f s\n", stale);
  std::printf("stations_not_scanning_at_end: %d of %d\n", not_scanning, trials_n * kStations);
  return 0;
}
