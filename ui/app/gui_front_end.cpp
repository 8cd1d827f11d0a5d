// GuiFrontEnd: engine calls marshalled to the GUI thread. See gui_front_end.h.
#include "ui/app/gui_front_end.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "ui/app/alarm_sound.h"
#include "ui/frame/main_frame.h"

GuiFrontEnd::GuiFrontEnd() = default;
GuiFrontEnd::~GuiFrontEnd() = default;

void GuiFrontEnd::SetFrame(MainFrame* frame) {
  frame_ = frame;
  if (!frame_) alarms_.reset();
  // What came before there was a frame is delivered now.
  if (frame_ && pending_.load() != 0) Mark(0);
}

void GuiFrontEnd::Mark(unsigned what) {
  pending_.fetch_or(what, std::memory_order_acq_rel);
  if (queued_.exchange(true, std::memory_order_acq_rel)) return;
  if (wxTheApp)
    wxTheApp->CallAfter([this] { Deliver(); });
  else
    queued_.store(false);
}

void GuiFrontEnd::MessageBox(const char* text, const char* caption) {
  {
    std::lock_guard<std::mutex> g(boxes_lock_);
    if (boxes_.size() >= kMaxBoxes) {
      ++boxes_dropped_;
    } else {
      boxes_.emplace_back(text ? text : "", caption ? caption : "");
    }
  }
  Mark(kBoxes);
}

void GuiFrontEnd::PostMessage(int message, intptr_t, intptr_t) {
  switch (message) {
    case kWmRefreshStatus: Mark(kStatus); break;
    case kWmRefreshMeters: Mark(kMeters); break;
    case kWmSetRecordingText: Mark(kRecording); break;
    case kWmSetDataLinkText: Mark(kDataLink); break;
    case kWmSetAleModeText: Mark(kAleMode); break;
    default: break;
  }
}

void GuiFrontEnd::PromptOwnAddress() {
  // At start-up the prompt comes on the GUI thread and runs before the
  // banner, as the operator expects; from anywhere else it is queued.
  if (wxIsMainThread() && frame_) {
    frame_->PromptOwnAddress();
    return;
  }
  Mark(kPrompt);
}

void GuiFrontEnd::Alarm(int kind) {
  if (kind == kCallAlarm) Mark(kCallAlarmSound);
  if (kind == kAmdAlarm) Mark(kAmdAlarmSound);
}

void GuiFrontEnd::EnableDataDialogBar(int flag) {
  {
    std::lock_guard<std::mutex> g(bar_lock_);
    if (bar_notices_.size() >= kMaxBarNotices) bar_notices_.pop_front();
    bar_notices_.push_back(flag);
  }
  Mark(kBarNotices);
}

void GuiFrontEnd::ConsoleText(int pane, const char*) {
  // A text at the console's end (the interface trace) is console text too:
  // taken for the data pane's, it never refreshed the console pane.
  Mark(pane == kPaneData ? kData : kConsole);
}

void GuiFrontEnd::Deliver() {
  queued_.store(false, std::memory_order_release);
  if (!frame_) return;  // kept pending for the frame to come
  const unsigned what = pending_.exchange(0, std::memory_order_acq_rel);
  if (what == 0) return;
  MainFrame& f = *frame_;
  if (what & (kConsole | kData)) f.RefreshViews((what & kConsole) != 0, (what & kData) != 0);
  if (what & kStatus) f.OnRefreshStatus();
  if (what & kMeters) f.OnRefreshMeters();
  if (what & kRecording) f.OnSetRecordingText();
  if (what & kDataLink) f.OnSetDataLinkText();
  if (what & kAleMode) f.OnSetAleModeText();
  if (what & kBarNotices) {
    std::deque<int> notices;
    {
      std::lock_guard<std::mutex> g(bar_lock_);
      notices.swap(bar_notices_);
    }
    for (int flag : notices) f.EnableDataDialogBar(flag);
  }
  for (const auto& [bit, kind] : {std::pair{kCallAlarmSound, kCallAlarm}, std::pair{kAmdAlarmSound, kAmdAlarm}}) {
    if (!(what & bit)) continue;
    if (!alarms_) alarms_ = std::make_unique<AlarmPlayer>();
    alarms_->Play(kind);
  }
  if (what & kBoxes) {
    std::deque<std::pair<std::string, std::string>> boxes;
    size_t dropped;
    {
      std::lock_guard<std::mutex> g(boxes_lock_);
      boxes.swap(boxes_);
      dropped = boxes_dropped_;
      boxes_dropped_ = 0;
    }
    for (const auto& b : boxes) f.ShowMessageBox(b.first, b.second);
    if (dropped)
      f.ShowMessageBox(std::to_string(dropped) + " more messages not shown", "");
  }
  if (what & kPrompt) f.PromptOwnAddress();
}
