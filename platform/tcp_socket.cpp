#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

std::string AddressText(uint32_t address_be) {
  char ip[INET_ADDRSTRLEN] = "?";
  in_addr a{};
  a.s_addr = address_be;
  inet_ntop(AF_INET, &a, ip, sizeof ip);
  return ip;
}

namespace {
bool Wait(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}
}  // namespace

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

int TcpSocket::Listen(uint32_t address_be, uint16_t port, const char** step) {
  Close();
  const char* unused;
  if (!step) step = &unused;
  *step = "SOCKET";
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return errno;
  const int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address_be;
  a.sin_port = htons(port);
  *step = "BIND";
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    const int e = errno;
    Close();
    return e;
  }
  *step = "LISTEN";
  if (listen(fd_, 1) != 0) {
    const int e = errno;
    Close();
    return e;
  }
  return 0;
}

TcpSocket TcpSocket::Accept(int timeout_ms, uint32_t* peer_be) {
  if (fd_ < 0 || !Wait(fd_, POLLIN, timeout_ms)) return TcpSocket();
  sockaddr_in a{};
  socklen_t len = sizeof a;
  const int c = accept4(fd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  if (peer_be) *peer_be = a.sin_addr.s_addr;
  if (c >= 0) {
    // Sends must never block a server thread behind a client that stops reading.
    fcntl(c, F_SETFL, fcntl(c, F_GETFL) | O_NONBLOCK);
  }
  return TcpSocket(c);
}

long TcpSocket::Receive(void* buffer, size_t size, int timeout_ms) {
  if (fd_ < 0) return -1;
  if (!Wait(fd_, POLLIN, timeout_ms)) return 0;
  for (;;) {
    const ssize_t n = recv(fd_, buffer, size, 0);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return -1;
  }
}

bool TcpSocket::PeerClosed() const {
  if (fd_ < 0) return true;
  pollfd p{fd_, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void TcpSocket::SendAndClose(const std::string& reply) {
  SendAll(reply, 500);
  char junk[512];
  for (int i = 0; i < 8 && Receive(junk, sizeof junk, 20) > 0; ++i) {
  }
  Close();
}

bool TcpSocket::SendAll(const void* data, size_t size, int timeout_ms) {
  const auto* p = static_cast<const char*>(data);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (size > 0) {
    if (fd_ < 0) return false;
    const ssize_t n = send(fd_, p, size, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Wait(fd_, POLLOUT, static_cast<int>(left.count()))) return false;
      continue;
    }
    return false;
  }
  return true;
}

void TcpSocket::EnableKeepAlive() {
  if (fd_ < 0) return;
  const int on = 1, idle = 60, interval = 10, count = 3;
  setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

uint16_t TcpSocket::LocalPort() const {
  if (fd_ < 0) return 0;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

void TcpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
