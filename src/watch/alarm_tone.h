// The alarm's tone through the sound card: generated here, so there is no sound file to ship.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QAudioSink;

namespace pelorix::watch {

// What the window needs of a tone; a test puts a recording one in its place where it checks
// only when the window asks for sound.
class Tone {
 public:
  // Why the tone cannot be heard, in a few words, or an empty text once it plays.
  using FaultReport = std::function<void(const QString& fault)>;

  virtual ~Tone() = default;
  virtual void set_sounding(bool sounding) = 0;
  // Why no tone could be heard here now, found without sounding one; empty when nothing is
  // known to stand in its way.
  virtual QString fault_now() const = 0;
  // Where a sounding tone tells whether it plays: on starting, and when it fails later.
  void report_faults_to(FaultReport report) { report_ = std::move(report); }

 protected:
  void report_fault(const QString& fault) const {
    if (report_) report_(fault);
  }

 private:
  FaultReport report_;
};

// Endless beeps, a quarter second of 2 kHz and a quarter of silence, as PCM, handed out only as
// far as allowed: a reader that finds nothing allowed stops asking until readyRead.
class BeepLoop : public QIODevice {
  Q_OBJECT

 public:
  static constexpr int sample_rate = 44100;
  explicit BeepLoop(QObject* parent);

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;
  // Lets the reader have `bytes` more and tells it so.
  void allow(qint64 bytes);

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray period_;  // one beep and its pause, 16-bit mono samples
  qint64 at_ = 0;
  qint64 allowed_ = 0;
};

// The default audio output of the user's sound server, opened each time the alarm sounds and
// let go when it stops.
class AlarmTone : public QObject, public Tone {
  Q_OBJECT

 public:
  explicit AlarmTone(QObject* parent = nullptr);
  ~AlarmTone() override;

  void set_sounding(bool sounding) override;
  QString fault_now() const override;

 private:
  void start();
  void hush();
  void judge_sink();

  std::unique_ptr<QAudioSink> sink_;
  BeepLoop* beeps_ = nullptr;
  QTimer refill_;
  bool sounding_ = false;
};

}  // namespace pelorix::watch
