// Audio recorder: WAV writer and the station's one recording.
#include "dsp/sound/audio_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "core/display/display.h"

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool WavFile::OpenForWrite(const char* path, const char* title) {
  Close();
  // Never through a link planted under the name (the samples would go
  // wherever it points) and without blocking on a pipe; a regular file is
  // emptied once known to be one, a device such as /dev/null takes them.
  const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return false;
  struct stat st {};
  const bool fits = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode));
  const int flags = ::fcntl(fd, F_GETFL);
  if (!fits || (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (file_ = ::fdopen(fd, "w+b")) == nullptr) {
    ::close(fd);
    return false;
  }
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 0);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);      // PCM
  PutLe16(h + 22, 1);      // mono
  PutLe32(h + 24, 8000);
  PutLe32(h + 28, 16000);  // byte rate
  PutLe16(h + 32, 2);      // block align
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, 0);
  data_chunk_pos_ = 36;
  title_ = title ? title : "";
  if (title_.size() > 1026) title_.resize(1026);
  open_for_write_ = true;
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
    Close();
    return false;
  }
  return true;
}

bool WavFile::WriteSamples(const int16_t* samples, int32_t count) {
  if (!file_ || count <= 0) return file_ != nullptr;
  uint8_t buf[2 * 256];
  while (count > 0) {
    const int32_t n = count < 256 ? count : 256;
    for (int32_t i = 0; i < n; ++i) PutLe16(buf + 2 * i, static_cast<uint16_t>(samples[i]));
    if (std::fwrite(buf, 2, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) return false;
    samples += n;
    count -= n;
  }
  return true;
}

bool WavFile::WriteAt(long offset, uint32_t value) {
  uint8_t b[4];
  PutLe32(b, value);
  return std::fseek(file_, offset, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file_) == 4;
}

bool WavFile::WriteChunkText(const char* id, const std::string& text) {
  uint8_t h[8];
  std::memcpy(h, id, 4);
  const uint32_t size = static_cast<uint32_t>(text.size() + 1);
  PutLe32(h + 4, size);
  bool ok = std::fwrite(h, 1, 8, file_) == 8 && std::fwrite(text.c_str(), 1, size, file_) == size;
  if (ok && (size & 1u)) ok = std::fputc(0, file_) != EOF;  // chunks stay word-aligned
  return ok;
}

bool WavFile::Finish() {
  if (!file_) return false;
  // The end of the samples is taken from the file itself, so that after a
  // failed write (disk full) the sizes still describe what is on disk.
  bool ok = std::fflush(file_) == 0;
  long end = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : 44;
  if (end < 44) end = 44;
  const long end_of_data = 44 + ((end - 44) & ~1L);  // whole samples only
  ok = WriteAt(data_chunk_pos_ + 4, static_cast<uint32_t>(end_of_data - data_chunk_pos_ - 8)) && ok;
  long total = end_of_data;
  if (!title_.empty() && std::fseek(file_, end_of_data, SEEK_SET) == 0) {
    static const uint8_t head[12] = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
    const bool list = std::fwrite(head, 1, sizeof head, file_) == sizeof head &&
                      WriteChunkText("INAM", title_) && WriteChunkText("ISFT", kSoftware);
    if (list) {
      total = std::ftell(file_);
      ok = WriteAt(end_of_data + 4, static_cast<uint32_t>(total - end_of_data - 8)) && ok;
    } else {
      ok = false;  // no room for the title: the file ends with its samples
    }
  }
  ok = WriteAt(4, static_cast<uint32_t>(total - 8)) && ok;
  ok = std::fflush(file_) == 0 && ok;
  if (ftruncate(fileno(file_), total) != 0) ok = false;  // drop a half sample or half chunk
  return ok;
}

void WavFile::Close() {
  if (!file_) return;
  if (open_for_write_) {
    Finish();
    open_for_write_ = false;
  }
  std::fclose(file_);
  file_ = nullptr;
}

namespace AudioRecorder {
namespace {

struct Recorder {
  std::mutex lock;  // Append runs on the audio worker, Start and Stop on the worker
  std::unique_ptr<WavFile> wav;
  std::string path;
  std::atomic<bool> active{false};
  std::atomic<bool> enabled{false};
  std::string folder;
  int32_t max_samples = 240000;
  int32_t samples_written = 0;
};

Recorder& R() {
  static Recorder r;
  return r;
}

void StopLocked(Recorder& r) {
  r.active = false;
  if (r.wav) {
    r.wav->Close();
    r.wav.reset();
  }
}

bool IsPlainName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strstr(name, "..");
}

}  // namespace

void Append(const int16_t* samples, int32_t count) {
  Recorder& r = R();
  if (!r.active || !r.enabled) return;
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.active || !r.wav) return;
  if (!r.wav->WriteSamples(samples, count)) {
    // Disk full or gone: keep what was written, with its sizes, and say so once.
    DisplayPrintf("RECORDER: WRITE FAILED, RECORDING %s ENDED\n", r.path.c_str());
    StopLocked(r);
    return;
  }
  r.samples_written += count;
  if (r.samples_written > r.max_samples) StopLocked(r);
}

void Start(const char* file_name, const char* title) {
  Recorder& r = R();
  if (!r.enabled) return;
  std::lock_guard<std::mutex> g(r.lock);
  StopLocked(r);
  if (!IsPlainName(file_name)) {
    DisplayPrintf("RECORDER: FILE NAME REFUSED\n");
    return;
  }
  auto wav = std::make_unique<WavFile>();
  const std::string path = r.folder + file_name;
  if (!wav->OpenForWrite(path.c_str(), title)) {
    const bool link = errno == ELOOP;
    DisplayPrintf("RECORDER: UNABLE TO CREATE %s%s\n", path.c_str(), link ? " (A SYMBOLIC LINK)" : "");
    return;
  }
  r.wav = std::move(wav);
  r.path = path;
  r.samples_written = 0;
  r.active = true;
}

void Stop() {
  std::lock_guard<std::mutex> g(R().lock);
  StopLocked(R());
}

void Enable() { R().enabled = true; }
void Disable() { R().enabled = false; }
bool IsEnabled() { return R().enabled; }
bool IsActive() { return R().active; }

void SetFolder(const char* folder) {
  std::lock_guard<std::mutex> g(R().lock);
  R().folder = folder ? folder : "";
}

void SetMaxSeconds(int seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds > 86400) seconds = 86400;
  std::lock_guard<std::mutex> g(R().lock);
  R().max_samples = seconds * 8000;
}

}  // namespace AudioRecorder
