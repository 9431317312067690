// One thread and a queue of closures: batches come every ten seconds, so nothing finer is needed.
#include "history/history_writer.h"

#include <algorithm>

namespace pelorix::history {

namespace {

// Every quantity with a history that is not in `first`.
std::vector<Key> all_but(const std::vector<Key>& first) {
  std::vector<Key> rest;
  for (const quantity::Row& row : quantity::rows) {
    if (has_history(row.key) && std::find(first.begin(), first.end(), row.key) == first.end()) {
      rest.push_back(row.key);
    }
  }
  return rest;
}

}  // namespace

HistoryWriter::HistoryWriter(std::string path, HistoryStore::Options options, Seconds now,
                             std::vector<Key> first, Loaded loaded, Fault fault)
    : fault_(std::move(fault)), thread_([this] { run(); }) {
  post([this, path = std::move(path), options, now, first = std::move(first),
        loaded = std::move(loaded)] {
    store_ = std::make_unique<HistoryStore>(path, options);
    const auto read = [&](const std::vector<Key>& keys, bool whole_day) {
      auto kept = std::make_unique<History>(store_->load(now, keys));
      report();
      loaded(std::move(kept), whole_day);
    };
    read(first, false);
    read(all_but(first), true);
  });
}

HistoryWriter::~HistoryWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void HistoryWriter::save(std::vector<Block> blocks, Seconds now) {
  if (blocks.empty()) return;
  post([this, blocks = std::move(blocks), now] {
    if (store_->is_open()) store_->save(blocks, now);
    report();
  });
}

void HistoryWriter::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void HistoryWriter::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

// Runs the queue until it is empty and the writer is ending: what was handed over before the end
// is written.
void HistoryWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    work();
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void HistoryWriter::report() {
  if (fault_told_ || store_->fault().empty()) return;
  fault_told_ = true;
  if (fault_) fault_(store_->fault());
}

}  // namespace pelorix::history
