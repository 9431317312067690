// One thread and a queue of closures: batches come every ten seconds, so nothing finer is needed.
#include "history/history_writer.h"

#include <algorithm>
#include <set>
#include <utility>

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

// The batch that failed before, under the one handed now: a minute handed again holds all it
// held then and what came since. What fell out of the last 24 hours meanwhile is not kept, nor
// what lies after now once the clock went back: the history dropped it too.
std::vector<Block> with_unwritten(std::vector<Block> unwritten, std::vector<Block> blocks,
                                  Seconds now) {
  std::set<std::pair<Key, Seconds>> handed;
  for (const Block& b : blocks) handed.emplace(b.key, b.start);
  for (Block& b : unwritten) {
    const bool kept = b.start > now - kept_seconds - block_seconds && b.start <= now;
    if (kept && !handed.contains({b.key, b.start})) {
      blocks.push_back(std::move(b));
    }
  }
  return blocks;
}

}  // namespace

HistoryWriter::HistoryWriter(std::string path, HistoryStore::Options options, Seconds now,
                             std::vector<Key> first, Loaded loaded, Told told)
    : told_(std::move(told)), thread_([this] { run(); }) {
  post([this, path = std::move(path), options, now, first = std::move(first),
        loaded = std::move(loaded)] {
    store_ = std::make_unique<HistoryStore>(path, options);
    const HistoryStore::Ahead ahead = store_->sort_out_ahead(now);
    if (ahead.kept + ahead.empty > 0 && told_) {
      told_({.kind = Notice::Kind::ahead, .at = now, .why = {}, .ahead = ahead});
    }
    const auto read = [&](const std::vector<Key>& keys, bool whole_day) {
      auto kept = std::make_unique<History>(store_->load(now, keys));
      tell_if_not_kept();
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

// An empty batch is handed too, so that one that failed goes again although nothing new came.
void HistoryWriter::save(std::vector<Block> blocks, Seconds now) {
  post([this, blocks = std::move(blocks), now]() mutable { write(std::move(blocks), now); });
}

void HistoryWriter::write(std::vector<Block> blocks, Seconds now) {
  if (!store_->is_open()) return;
  blocks = with_unwritten(std::move(unwritten_), std::move(blocks), now);
  unwritten_.clear();
  if (blocks.empty()) return;
  if (store_->save(blocks, now)) {
    if (stopped_ && told_) {
      told_({.kind = Notice::Kind::resumed, .at = now, .why = {}, .ahead = {}});
    }
    stopped_ = false;
    return;
  }
  unwritten_ = std::move(blocks);
  if (!stopped_ && told_) {
    told_({.kind = Notice::Kind::stopped, .at = now, .why = store_->fault(), .ahead = {}});
  }
  stopped_ = true;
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

void HistoryWriter::tell_if_not_kept() {
  if (not_kept_told_ || store_->is_open()) return;
  not_kept_told_ = true;
  if (told_) told_({.kind = Notice::Kind::not_kept, .at = 0, .why = store_->fault(), .ahead = {}});
}

}  // namespace pelorix::history
