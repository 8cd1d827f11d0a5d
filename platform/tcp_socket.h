// POSIX TCP sockets for the station's text servers (the TCP/IP text interface,
// the mail responders): a listener on one IPv4 address and port, and clients
// served one at a time. Every wait has a time-out so that a server thread can
// see its stop flag; nothing here blocks for ever.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An IPv4 address (network byte order) in dotted form, as the console
// names a client.
std::string AddressText(uint32_t address_be);

class TcpSocket {
 public:
  TcpSocket() = default;
  explicit TcpSocket(int fd) : fd_(fd) {}
  ~TcpSocket() { Close(); }
  TcpSocket(TcpSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  TcpSocket& operator=(TcpSocket&& o) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Listens on address (IPv4, network byte order; 0 every interface) and
  // port. 0 when listening, else the errno of the step that failed, with the
  // step's name ("SOCKET", "BIND", "LISTEN") in *step.
  int Listen(uint32_t address_be, uint16_t port, const char** step);
  // A client within timeout_ms: a connected socket, or one that is not open.
  // *peer_be gets the client's IPv4 address (network byte order).
  TcpSocket Accept(int timeout_ms, uint32_t* peer_be = nullptr);
  // TCP keep-alive probes after a minute of silence, so a client that
  // vanished without closing is noticed.
  void EnableKeepAlive();
  // Bytes within timeout_ms: > 0 received, 0 nothing yet, -1 closed or failed.
  long Receive(void* buffer, size_t size, int timeout_ms);
  // Whether the peer has closed its side (or the connection failed), even
  // with bytes it sent before still unread. Does not wait.
  bool PeerClosed() const;
  // Sends everything, waiting at most timeout_ms for room; false on failure.
  bool SendAll(const void* data, size_t size, int timeout_ms = 2000);
  bool SendAll(const std::string& text, int timeout_ms = 2000) { return SendAll(text.data(), text.size(), timeout_ms); }
  // Sends a last reply and closes. What the peer sent meanwhile is read
  // first, as far as it has arrived: closing over unread bytes would reset
  // the connection and could lose the reply.
  void SendAndClose(const std::string& reply);
  // The port actually bound (after Listen with port 0), 0 when not listening.
  uint16_t LocalPort() const;
  bool is_open() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace platform
