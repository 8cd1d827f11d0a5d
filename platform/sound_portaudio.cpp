// The sound card back end through PortAudio: one stream per direction, 16-bit
// mono at the open rate, device numbers are PortAudio device indices. Without
// PortAudio at build time every open reports that there is no driver.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/sound_backend.h"

#ifdef ALE_HAVE_PORTAUDIO
#include <portaudio.h>
#endif

namespace platform {

#ifdef ALE_HAVE_PORTAUDIO
namespace {

// Pa_Initialize and Pa_Terminate are counted: one per open stream.
std::mutex g_pa_mutex;
int g_pa_users = 0;

// PortAudio's probe of every ALSA and JACK host API prints dozens of lines on
// standard error when a device is missing (any machine without a sound card).
// Errors that matter come back as PortAudio results, so the probe's chatter
// is hidden unless ALE_AUDIO_DEBUG is set.
PaError QuietInitialize() {
  const char* debug = std::getenv("ALE_AUDIO_DEBUG");
  if (debug && *debug) return Pa_Initialize();
  const int saved = dup(STDERR_FILENO);
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null_fd < 0) {
    if (saved >= 0) close(saved);
    if (null_fd >= 0) close(null_fd);
    return Pa_Initialize();
  }
  dup2(null_fd, STDERR_FILENO);
  const PaError e = Pa_Initialize();
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(null_fd);
  return e;
}

bool PaAcquire() {
  std::lock_guard<std::mutex> l(g_pa_mutex);
  if (g_pa_users == 0) {
    const PaError e = QuietInitialize();
    if (e != paNoError) {
      SoundNote(std::string("PortAudio: ") + Pa_GetErrorText(e));
      return false;
    }
  }
  ++g_pa_users;
  return true;
}

void PaRelease() {
  std::lock_guard<std::mutex> l(g_pa_mutex);
  if (--g_pa_users == 0) Pa_Terminate();
}

int ToWaveResult(PaError e) {
  switch (e) {
    case paNoError: return kWaveOk;
    case paInvalidDevice:
    case paInvalidChannelCount: return kWaveBadDeviceId;
    case paDeviceUnavailable: return kWaveAllocated;
    case paInsufficientMemory: return kWaveNoMem;
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paIncompatibleStreamHostApi: return kWaveBadFormat;
    case paNotInitialized:
    case paHostApiNotFound:
    case paInvalidHostApi:
    case paUnanticipatedHostError: return kWaveNoDriver;
    default: return kWaveInvalParam;
  }
}

// Checks the device number and fills the stream parameters.
int ChooseDevice(int device, bool input, PaStreamParameters* p) {
  PaDeviceIndex idx = device;
  if (device == kWaveMapper) {
    idx = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    if (idx == paNoDevice) return kWaveNoDriver;
  }
  if (idx < 0 || idx >= Pa_GetDeviceCount()) return kWaveBadDeviceId;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(idx);
  if (!info || (input ? info->maxInputChannels : info->maxOutputChannels) < 1)
    return kWaveBadDeviceId;
  p->device = idx;
  p->channelCount = 1;
  p->sampleFormat = paInt16;
  p->suggestedLatency = input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
  p->hostApiSpecificStreamInfo = nullptr;
  return kWaveOk;
}

class PaStreamHolder {
 public:
  ~PaStreamHolder() {
    if (stream_) {
      Pa_StopStream(stream_);  // waits for the callback to finish
      Pa_CloseStream(stream_);
    }
    if (acquired_) PaRelease();
  }
  int Open(int device, bool input, uint32_t rate, PaStreamCallback* cb, void* user) {
    if (!PaAcquire()) return kWaveNoDriver;
    acquired_ = true;
    PaStreamParameters p{};
    int rc = ChooseDevice(device, input, &p);
    if (rc != kWaveOk) return rc;
    PaError e = Pa_OpenStream(&stream_, input ? &p : nullptr, input ? nullptr : &p, rate,
                              paFramesPerBufferUnspecified, paNoFlag, cb, user);
    if (e != paNoError) {
      stream_ = nullptr;
      return ToWaveResult(e);
    }
    e = Pa_StartStream(stream_);
    if (e != paNoError) return ToWaveResult(e);
    return kWaveOk;
  }

 private:
  PaStream* stream_ = nullptr;
  bool acquired_ = false;
};

class PaInput : public InputDriver {
 public:
  explicit PaInput(WaveIn* in) : in_(in) {}
  int Open(int device, uint32_t rate) { return holder_.Open(device, true, rate, &Callback, this); }

 private:
  static int Callback(const void* input, void*, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    auto* self = static_cast<PaInput*>(user);
    if (input) DeliverCapture(self->in_, static_cast<const int16_t*>(input), frames);
    return paContinue;
  }
  WaveIn* in_;
  PaStreamHolder holder_;  // last: stopped before in_ goes
};

class PaOutput : public OutputDriver {
 public:
  explicit PaOutput(WaveOut* out) : out_(out) {}
  int Open(int device, uint32_t rate) { return holder_.Open(device, false, rate, &Callback, this); }

 private:
  static int Callback(const void*, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    auto* self = static_cast<PaOutput*>(user);
    PullPlayback(self->out_, static_cast<int16_t*>(output), frames);
    return paContinue;
  }
  WaveOut* out_;
  PaStreamHolder holder_;
};

}  // namespace

int OpenPortAudioInput(WaveIn* in, int device, uint32_t rate, std::unique_ptr<InputDriver>* driver) {
  auto d = std::make_unique<PaInput>(in);
  const int rc = d->Open(device, rate);
  if (rc == kWaveOk) *driver = std::move(d);
  return rc;
}

int OpenPortAudioOutput(WaveOut* out, int device, uint32_t rate,
                        std::unique_ptr<OutputDriver>* driver) {
  auto d = std::make_unique<PaOutput>(out);
  const int rc = d->Open(device, rate);
  if (rc == kWaveOk) *driver = std::move(d);
  return rc;
}

std::vector<SoundDeviceInfo> ListPortAudioDevices(bool input) {
  std::vector<SoundDeviceInfo> list;
  if (!PaAcquire()) return list;
  const PaDeviceIndex def = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || (input ? info->maxInputChannels : info->maxOutputChannels) < 1) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    std::string name = info->name ? info->name : "?";
    if (api && api->name) name = std::string(api->name) + ": " + name;
    list.push_back({i, name, i == def});
  }
  PaRelease();
  return list;
}

#else  // no PortAudio

int OpenPortAudioInput(WaveIn*, int, uint32_t, std::unique_ptr<InputDriver>*) {
  SoundNote("built without PortAudio: set ALE_AUDIO to use files or the channel simulator");
  return kWaveNoDriver;
}
int OpenPortAudioOutput(WaveOut*, int, uint32_t, std::unique_ptr<OutputDriver>*) {
  SoundNote("built without PortAudio: set ALE_AUDIO to use files or the channel simulator");
  return kWaveNoDriver;
}
std::vector<SoundDeviceInfo> ListPortAudioDevices(bool) { return {}; }

#endif

}  // namespace platform
