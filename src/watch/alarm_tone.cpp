// A pull-mode audio sink reads the beep loop for as long as the alarm sounds; stopping it and
// dropping the sink releases the sound card, so a silent alarm holds no audio stream open.
#include "watch/alarm_tone.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pelorix::watch {

namespace {

constexpr double pitch_hz = 2000;  // where small speakers are loudest and the ear most sensitive
constexpr double beep_s = 0.25;
constexpr double pause_s = 0.25;
constexpr double fade_s = 0.005;  // no click at the beep's edges
constexpr double amplitude = 0.6 * 32767;
constexpr double buffer_seconds = 0.5;

QByteArray make_period() {
  const int beep = static_cast<int>(BeepLoop::sample_rate * beep_s);
  const int total = beep + static_cast<int>(BeepLoop::sample_rate * pause_s);
  const double fade = BeepLoop::sample_rate * fade_s;
  QByteArray pcm(total * 2, '\0');
  auto* samples = reinterpret_cast<qint16*>(pcm.data());
  for (int i = 0; i < beep; ++i) {
    const double envelope = std::min({1.0, i / fade, (beep - i) / fade});
    const double t = double(i) / BeepLoop::sample_rate;
    samples[i] = static_cast<qint16>(
        std::lround(amplitude * envelope * std::sin(2 * std::numbers::pi * pitch_hz * t)));
  }
  return pcm;
}

}  // namespace

BeepLoop::BeepLoop(QObject* parent) : QIODevice(parent), period_(make_period()) {}

qint64 BeepLoop::bytesAvailable() const {
  return period_.size() + QIODevice::bytesAvailable();
}

qint64 BeepLoop::readData(char* data, qint64 max_size) {
  max_size -= max_size % 2;  // whole samples only
  qint64 done = 0;
  while (done < max_size) {
    const qint64 n = std::min(max_size - done, period_.size() - at_);
    std::memcpy(data + done, period_.constData() + at_, static_cast<std::size_t>(n));
    done += n;
    at_ = (at_ + n) % period_.size();
  }
  return done;
}

AlarmTone::AlarmTone(QObject* parent) : QObject(parent) {}

AlarmTone::~AlarmTone() {
  if (sink_) sink_->stop();
}

void AlarmTone::set_sounding(bool sounding) {
  if (sounding == sounding_) return;
  sounding_ = sounding;
  if (!sounding) {
    sink_->stop();
    sink_.reset();
    delete beeps_;
    beeps_ = nullptr;
    return;
  }
  QAudioFormat format;
  format.setSampleRate(BeepLoop::sample_rate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
  // A long buffer lets the sink wake up a few times a second instead of every few milliseconds:
  // an alarm may sound for hours.
  sink_->setBufferSize(static_cast<qsizetype>(buffer_seconds * BeepLoop::sample_rate * 2));
  beeps_ = new BeepLoop(this);
  beeps_->open(QIODevice::ReadOnly);
  sink_->start(beeps_);
}

}  // namespace pelorix::watch
