// The alarm's tone through the sound card: generated here, so there is no sound file to ship.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;

namespace pelorix::watch {

// What the window needs of a tone; a test puts a recording one in its place where it checks
// only when the window asks for sound.
class Tone {
 public:
  virtual ~Tone() = default;
  virtual void set_sounding(bool sounding) = 0;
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

// The default audio output of the user's sound server, opened when the alarm first sounds.
class AlarmTone : public QObject, public Tone {
  Q_OBJECT

 public:
  explicit AlarmTone(QObject* parent = nullptr);
  ~AlarmTone() override;

  void set_sounding(bool sounding) override;

 private:
  std::unique_ptr<QAudioSink> sink_;
  BeepLoop* beeps_ = nullptr;
  QTimer refill_;
  bool sounding_ = false;
};

}  // namespace pelorix::watch
