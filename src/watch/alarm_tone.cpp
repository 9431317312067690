// A pull-mode audio sink reads the beep loop for as long as the alarm sounds; dropping the sink
// when it stops releases the sound card, so a silent alarm holds no audio stream open.
// Qt's PulseAudio sink pulls on a 20 ms timer for as long as its source has data, whatever the
// buffer (and in push mode keeps that timer running regardless); when a read returns nothing the
// timer stops until the source's readyRead. So the loop hands out only what the sink's buffer has
// room for, every two seconds: the sink fills its 4 s buffer in one burst and then sleeps, instead
// of waking fifty times a second for hours.
// That buffer is why the tone is ended with reset(), never stop(): Qt 6.4's PulseAudio sink
// (Debian 12) disconnects its stream on either and the server drops what it held, but from Qt 6.7
// on (Debian 13 has 6.8) stop() first drains the stream, waiting on this thread until the server
// has played everything it was handed, up to the whole 4 s buffer of beeps after Silence; reset()
// flushes the stream and disconnects it at once in both.
#include "watch/alarm_tone.h"

#include <QAudioDevice>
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
constexpr double buffer_seconds = 4;
constexpr int refill_ms = 2000;  // half the buffer: it never runs dry, even on a late timer

const QString no_output = QStringLiteral("no sound device or sound server found");

// Why a sink that stopped by itself is silent. An underrun is no fault: the sink reports one each
// time it has played what the loop allowed and waits for the next refill.
QString stopped_fault(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return QStringLiteral("the sound device could not be opened");
    case QAudio::IOError:
      return QStringLiteral("the sound device failed while playing");
    case QAudio::FatalError:
      return QStringLiteral("the sound server failed or went away");
    case QAudio::NoError:
    case QAudio::UnderrunError:
      break;
  }
  return QStringLiteral("the sound output stopped");
}

QAudioFormat beep_format() {
  QAudioFormat format;
  format.setSampleRate(BeepLoop::sample_rate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  return format;
}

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
  return allowed_ + QIODevice::bytesAvailable();
}

void BeepLoop::allow(qint64 bytes) {
  allowed_ = bytes - bytes % 2;  // whole samples only
  emit readyRead();
}

qint64 BeepLoop::readData(char* data, qint64 max_size) {
  max_size = std::min(max_size, allowed_);
  max_size -= max_size % 2;
  qint64 done = 0;
  while (done < max_size) {
    const qint64 n = std::min(max_size - done, period_.size() - at_);
    std::memcpy(data + done, period_.constData() + at_, static_cast<std::size_t>(n));
    done += n;
    at_ = (at_ + n) % period_.size();
  }
  allowed_ -= done;
  return done;
}

AlarmTone::AlarmTone(QObject* parent) : QObject(parent) {
  refill_.setInterval(refill_ms);
  connect(&refill_, &QTimer::timeout, this, [this] { beeps_->allow(sink_->bytesFree()); });
}

AlarmTone::~AlarmTone() {
  hush();
}

QString AlarmTone::fault_now() const {
  return QMediaDevices::defaultAudioOutput().isNull() ? no_output : QString();
}

void AlarmTone::set_sounding(bool sounding) {
  if (sounding == sounding_) return;
  sounding_ = sounding;
  if (sounding) {
    start();
  } else {
    hush();
  }
}

void AlarmTone::start() {
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull()) {
    report_fault(no_output);
    return;
  }
  sink_ = std::make_unique<QAudioSink>(output, beep_format());
  sink_->setBufferSize(static_cast<qsizetype>(buffer_seconds * BeepLoop::sample_rate * 2));
  beeps_ = new BeepLoop(this);
  // Unbuffered: QIODevice's own read-ahead would take more than the sink has asked for.
  beeps_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  sink_->start(beeps_);
  if (sink_->state() == QAudio::StoppedState) {
    const QString fault = stopped_fault(sink_->error());
    hush();
    report_fault(fault);
    return;
  }
  connect(sink_.get(), &QAudioSink::stateChanged, this, &AlarmTone::judge_sink);
  beeps_->allow(sink_->bytesFree());
  refill_.start();
  report_fault({});
}

// A sink that stops while the alarm sounds has failed (the server went away, the device broke);
// it is kept, silent, until the alarm stops sounding, since it is the sender of this signal.
void AlarmTone::judge_sink() {
  if (sink_->state() != QAudio::StoppedState) return;
  refill_.stop();
  report_fault(stopped_fault(sink_->error()));
}

void AlarmTone::hush() {
  refill_.stop();
  if (sink_) {
    sink_->disconnect(this);
    sink_->reset();  // not stop(): see the top of this file
    sink_.reset();
  }
  delete beeps_;
  beeps_ = nullptr;
}

}  // namespace pelorix::watch
